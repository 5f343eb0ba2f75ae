/*
 * Gives the designer its shape items, a family of siblings under one base whose Paint prepares the
 * canvas or shows a placeholder before a derived Paint adds its figure. Settings sit in private
 * fields beside the inherited pen, brush and geometry, and the inline setters call Changed() when
 * a value really differs. An item with settings of its own overrides AssignTo, SaveToJson and
 * LoadFromJson together, so a new field has to go into all three or it is lost on copy or reload.
 * The static outline functions work from their arguments alone and need neither an item nor a
 * canvas.
 */
#pragma once
// Geometric items: ellipse, rounded rectangle, capsule, grid of cells, block
// arrow, triangle, regular polygon, divider bar and star. Each draws itself
// into its pixel rectangle; the outline geometry is exposed for callers that
// need the points (hit tests, exports, tests).
#include "designer/DesignBoxItemSizable.h"

#include <vector>

// Held per capsule; TDesignBoxItemCapsule has one static outline function for each of the two
// values.
enum class TDesignSideArcDrawMethod { saSine, saArc };
// The strings stand in the same order as the enumerators, so a new value goes into both lists at
// the same place.
QV_ENUM_NAMES(TDesignSideArcDrawMethod, "saSine", "saArc")

class TDesignBoxItemBaseShape : public TDesignBoxItemFilledShape {
public:
    explicit TDesignBoxItemBaseShape(TDesignBox* box) : TDesignBoxItemFilledShape(box) {}
    QString ClassName() const override { return QStringLiteral("TDesignBoxItemBaseShape"); }
    // Placeholder or the prepared canvas; derived shapes draw after it unless
    // the placeholder is shown.
    void Paint(plat::Canvas& canvas) override;
};

// Adds no settings, so the inherited copying and JSON code serve it unchanged.
class TDesignBoxItemEllipse : public TDesignBoxItemBaseShape {
public:
    explicit TDesignBoxItemEllipse(TDesignBox* box) : TDesignBoxItemBaseShape(box) {}
    QString ClassName() const override { return QStringLiteral("TDesignBoxItemEllipse"); }
    void Paint(plat::Canvas& canvas) override;
};

class TDesignBoxItemRectangle : public TDesignBoxItemBaseShape {
public:
    explicit TDesignBoxItemRectangle(TDesignBox* box) : TDesignBoxItemBaseShape(box) {}
    QString ClassName() const override { return QStringLiteral("TDesignBoxItemRectangle"); }
    void Paint(plat::Canvas& canvas) override;
    void AssignTo(TDesignBoxBaseItem& dest) const override;
    void SaveToJson(plat::JsonObject& json) const override;
    void LoadFromJson(const plat::JsonObject& json) override;
    // Dividing by 1000.0 rather than 1000 keeps the fraction: 1500 stored gives 1.5 mm.
    double RoundnessMm() const { return FRoundnessMu / 1000.0; }
    void SetRoundnessMm(double mm);
    int32_t RoundnessMu() const { return FRoundnessMu; }

private:
    // Held in thousandths of a millimetre, as a whole number that compares and saves exactly.
    int32_t FRoundnessMu = 0;
};

class TDesignBoxItemCapsule : public TDesignBoxItemBaseShape {
public:
    explicit TDesignBoxItemCapsule(TDesignBox* box) : TDesignBoxItemBaseShape(box) {}
    QString ClassName() const override { return QStringLiteral("TDesignBoxItemCapsule"); }
    void Paint(plat::Canvas& canvas) override;
    void AssignTo(TDesignBoxBaseItem& dest) const override;
    void SaveToJson(plat::JsonObject& json) const override;
    void LoadFromJson(const plat::JsonObject& json) override;
    int32_t SideArcRadius() const { return FSideArcRadius; }
    // Setting the present value again returns without Changed(), so repeated assignments cause no
    // extra notifications.
    void SetSideArcRadius(int32_t r) { if (r != FSideArcRadius) { FSideArcRadius = r; Changed(); } }
    TDesignSideArcDrawMethod DrawMethod() const { return FDrawMethod; }
    void SetDrawMethod(TDesignSideArcDrawMethod m) { if (m != FDrawMethod) { FDrawMethod = m; Changed(); } }
    static std::vector<plat::Point> SineOutline(const TRect& r, int32_t radius);
    static std::vector<plat::Point> ArcOutline(const TRect& r, int32_t radius);

private:
    int32_t FSideArcRadius = 20;
    TDesignSideArcDrawMethod FDrawMethod = TDesignSideArcDrawMethod::saSine;
};

class TDesignBoxItemGrid : public TDesignBoxItemBaseShape {
public:
    explicit TDesignBoxItemGrid(TDesignBox* box) : TDesignBoxItemBaseShape(box) {}
    QString ClassName() const override { return QStringLiteral("TDesignBoxItemGrid"); }
    void Paint(plat::Canvas& canvas) override;
    void AssignTo(TDesignBoxBaseItem& dest) const override;
    void SaveToJson(plat::JsonObject& json) const override;
    void LoadFromJson(const plat::JsonObject& json) override;
    int32_t Rows() const { return FRows; }
    int32_t Columns() const { return FColumns; }
    void SetRows(int32_t n);
    void SetColumns(int32_t n);
    // x positions of the vertical lines (columns + 1) and y of the horizontal ones.
    static std::vector<int32_t> LinePositions(int32_t start, int32_t end, int32_t count);

private:
    // With the default of two rows and two columns a new grid has three lines in each direction,
    // outer edges included.
    int32_t FRows = 2;
    int32_t FColumns = 2;
};

class TDesignBoxItemArrow : public TDesignBoxItemBaseShape {
public:
    explicit TDesignBoxItemArrow(TDesignBox* box);
    QString ClassName() const override { return QStringLiteral("TDesignBoxItemArrow"); }
    void Paint(plat::Canvas& canvas) override;
    void AssignTo(TDesignBoxBaseItem& dest) const override;
    void SaveToJson(plat::JsonObject& json) const override;
    void LoadFromJson(const plat::JsonObject& json) override;
    // The arrow turns by its direction instead of an angle, which is why its Outline takes a
    // TDesignDirection where triangle, polygon and star take degrees.
    TDesignRotationType supportsRotation() const override { return TDesignRotationType::drtNone; }
    // Receives one direction per axis, while the item keeps a single FDirection.
    void SetDrawDirection(TDesignDirection horizontal, TDesignDirection vertical) override;
    void ApplyDrawDirection();
    TDesignDirection Direction() const { return FDirection; }
    void SetDirection(TDesignDirection d);
    int32_t StemRatio() const { return FStemRatio; }
    int32_t HeadRatio() const { return FHeadRatio; }
    void SetStemRatio(int32_t v);
    void SetHeadRatio(int32_t v);
    static std::vector<plat::Point> Outline(const TRect& r, TDesignDirection d, int32_t stem, int32_t head);

private:
    TDesignDirection FDirection = TDesignDirection::adRight;
    int32_t FStemRatio = 45;
    int32_t FHeadRatio = 33;
};

class TDesignBoxItemTriangle : public TDesignBoxItemBaseShape {
public:
    explicit TDesignBoxItemTriangle(TDesignBox* box) : TDesignBoxItemBaseShape(box) {}
    QString ClassName() const override { return QStringLiteral("TDesignBoxItemTriangle"); }
    void Paint(plat::Canvas& canvas) override;
    // The class has no fields of its own, so angle and constrain have to come from the caller or
    // inherited state, and no AssignTo or JSON override is needed.
    static std::vector<plat::Point> Outline(const TRect& r, int32_t angle, bool constrain);
};

class TDesignBoxItemPolygon : public TDesignBoxItemBaseShape {
public:
    // Three is the fewest sides that enclose an area.
    static constexpr int32_t MinSides = 3;
    static constexpr int32_t MaxSides = 25;
    explicit TDesignBoxItemPolygon(TDesignBox* box) : TDesignBoxItemBaseShape(box) {}
    QString ClassName() const override { return QStringLiteral("TDesignBoxItemPolygon"); }
    void Paint(plat::Canvas& canvas) override;
    void AssignTo(TDesignBoxBaseItem& dest) const override;
    void SaveToJson(plat::JsonObject& json) const override;
    void LoadFromJson(const plat::JsonObject& json) override;
    int32_t sides() const { return fSides; }
    void Setsides(int32_t n);
    bool Stretch() const { return fStretch; }
    void SetStretch(bool v) { if (v != fStretch) { fStretch = v; Changed(); } }
    static std::vector<plat::Point> Outline(const TRect& r, int32_t sides, bool stretch, int32_t angle);

private:
    int32_t fSides = 5;
    bool fStretch = false;
};

class TDesignBoxItemDivider : public TDesignBoxItemBaseShape {
public:
    explicit TDesignBoxItemDivider(TDesignBox* box);
    QString ClassName() const override { return QStringLiteral("TDesignBoxItemDivider"); }
    void Paint(plat::Canvas& canvas) override;
    void AssignTo(TDesignBoxBaseItem& dest) const override;
    void SaveToJson(plat::JsonObject& json) const override;
    void LoadFromJson(const plat::JsonObject& json) override;
    // A divider has no free angle: it stands or lies by fOrientation, and ReportedAngle turns that
    // into 90 or 0 for callers that expect degrees.
    TDesignRotationType supportsRotation() const override { return TDesignRotationType::drtNone; }
    TDesignOrientation Orientation() const { return fOrientation; }
    void SetOrientation(TDesignOrientation o) { if (o != fOrientation) { fOrientation = o; Changed(); } }
    double DividerWidthMM() const { return fDividerWidthMu / 1000.0; }
    void SetDividerWidthMM(double mm);
    // Reads the inherited brush instead of a field of its own, so the divider's colour and its
    // brush colour cannot drift apart, and this class has no separate colour to copy or save.
    TColor Colour() const { return FBrush.Color(); }
    void SetColour(TColor c);
    // The angle the divider reports to rotation callers.
    int32_t ReportedAngle() const { return fOrientation == TDesignOrientation::doVert ? 90 : 0; }
    void ApplyDrawOrientation();
    // The bar inside r at the given zoom.
    TRect BarRect(const TRect& r) const;

private:
    TDesignOrientation fOrientation = TDesignOrientation::doVert;
    // Thousandths of a millimetre, so a new divider is 0.5 mm wide.
    int32_t fDividerWidthMu = 500;
};

class TDesignBoxItemStar : public TDesignBoxItemBaseShape {
public:
    explicit TDesignBoxItemStar(TDesignBox* box) : TDesignBoxItemBaseShape(box) {}
    QString ClassName() const override { return QStringLiteral("TDesignBoxItemStar"); }
    void Paint(plat::Canvas& canvas) override;
    void AssignTo(TDesignBoxBaseItem& dest) const override;
    void SaveToJson(plat::JsonObject& json) const override;
    void LoadFromJson(const plat::JsonObject& json) override;
    int32_t Points() const { return fPoints; }
    // The comparison comes first so that Changed() reports real changes and nothing else.
    void SetPoints(int32_t n) { if (n != fPoints) { fPoints = n; Changed(); } }
    int32_t Delta() const { return fDelta; }
    void SetDelta(int32_t d);
    // Takes the two star settings and the angle as arguments, so a caller can compute an outline
    // for values the item does not hold.
    static std::vector<plat::Point> Outline(const TRect& r, int32_t points, int32_t delta, int32_t angle);

private:
    int32_t fPoints = 5;
    int32_t fDelta = 38;
};

// Registers the drawn item classes (shapes, lines, text, pictures) by name.
void registerDesignerDrawingClasses();
