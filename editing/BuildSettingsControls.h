#pragma once
// The controls the design editors show splits, lists, fields and builds
// with: the list and field panels of the classic editor, the split buttons
// (a speed button and a toolbar button, both QToolButtons) whose glyph is a
// label divided into rows and columns, the build button, the hatched field
// pad background, and the one routine that draws the split picture.
#include <QColor>
#include <QFrame>
#include <QImage>
#include <QString>
#include <QToolButton>
#include <QWidget>

class TListData;

// ltSplitNone: the panel items' line type owns the name ltNone.
enum TSplitLabelType { ltSplitNone, ltNumbering, ltMeasurement };
enum TSplitOrientation { spBoth, spDownHorz, spAcrossVert };

// The build colour of a line (row): eight colours; rows past the eighth take
// row mod 8, a negative row or 999 the first.
QColor BuildLineColour(int index);

class TSplitButtonUtils {
public:
    TSplitButtonUtils() = delete;
    // Draws the split picture into target (resized to the rectangle less 4
    // pixels each way). Columns or rows of 0 count as 1.
    static void DrawSplitGlyph(QImage& target, const QRect& client, int columns, int rows, int pixelsPerInch,
                               TSplitLabelType labelType, const QString& heightText, bool pressed,
                               bool enabledWithoutBadge, const QString& badge, QColor badgeColor);
    // lead + rows + rowsWord when rows > 1, joinWord when both exceed 1,
    // columns + columnsWord when columns > 1; `single` when rows + columns < 3.
    static QString SplitHint(int rows, int columns, const QString& single, const QString& lead,
                             const QString& rowsWord, const QString& joinWord, const QString& columnsWord);
    // The text of cell (row, column) of a numbered picture.
    static QString CellText(int row, int column, int rows, int columns);
};

class TBaseLWPanel : public QFrame {
public:
    explicit TBaseLWPanel(QWidget* owner);
    bool Selected() const { return fSelected; }
    virtual void SetSelected(bool value);
    void SnapshotPos();
    virtual void Scale(double vScale, double hScale);
    int OriginalLeft() const { return fOriginal.left(); }
    int OriginalTop() const { return fOriginal.top(); }
    int OriginalWidth() const { return fOriginal.width(); }
    int OriginalHeight() const { return fOriginal.height(); }

private:
    bool fSelected = false;
    QRect fOriginal;
};

class TListPanel : public TBaseLWPanel {
public:
    using TBaseLWPanel::TBaseLWPanel;
    int ListIndex = 0;
    int BrickIndex = 0;
    int MinWidth = 0;
    void SetSelected(bool value) override;
    void Scale(double vScale, double hScale) override;
};

class TFieldPanel : public TBaseLWPanel {
public:
    using TBaseLWPanel::TBaseLWPanel;
    int HorzPos = 1;
    int VertPos = 1;
    int BrickNum = 0;
    TListData* ListData = nullptr; // not owned
    QString BuildName;
    QString GetCaption() const;
};

// What the two split buttons share: the split, the height text, the cell
// texts, the badge, and the glyph they draw from them.
class TSplitButtonBase : public QToolButton {
public:
    explicit TSplitButtonBase(QWidget* owner);
    int SplitAcross() const { return fSplitAcross; }
    int SplitDown() const { return fSplitDown; }
    int HeightMu() const { return fHeightMu; }
    QString UnitString() const { return fUnitString; }
    QString HeightText() const { return fHeightText; }
    TSplitLabelType LabelType() const { return fLabelType; }
    QString Badge() const { return fBadge; }
    QColor BadgeColor() const { return fBadgeColor; }
    int PixelsPerInch() const { return fPixelsPerInch; }
    void SetSplitAcross(int v);
    void SetSplitDown(int v);
    void SetHeightMu(int v);
    void SetUnitString(const QString& v);
    void SetLabelType(TSplitLabelType v);
    void SetBadge(const QString& v);
    void SetBadgeColor(QColor v);
    void SetPixelsPerInch(int v);
    // Whether every button of the group may be up: a group that does not
    // allow it acts as radio buttons (Qt's auto-exclusive buttons of one parent).
    bool AllowAllUp() const { return !autoExclusive(); }
    void SetAllowAllUp(bool v) { setAutoExclusive(!v); }
    void DrawGlyph();
    const QImage& Glyph() const { return fGlyph; }

protected:
    // The down look: the style's checked face is hidden under the glyph, so a
    // pressed button also gets a frame in the highlight colour.
    void paintEvent(QPaintEvent* e) override;
    virtual void MakeHint() = 0;
    virtual void MakeHeightText() = 0;
    // "%2.1F%s" with a fraction, else "%2.0F%s", of HeightMu / SplitDown / 1000.
    QString FormatHeight() const;
    int fSplitAcross = 1, fSplitDown = 1, fHeightMu = 0, fPixelsPerInch = 0;
    QString fUnitString, fHeightText, fBadge;
    QColor fBadgeColor = Qt::red;
    TSplitLabelType fLabelType = ltSplitNone;
    QImage fGlyph;
};

class TSplitSpeedButton : public TSplitButtonBase {
public:
    explicit TSplitSpeedButton(QWidget* owner);
    // "Button" + rows + columns.
    QString GetName() const;

protected:
    void MakeHint() override;
    void MakeHeightText() override;
};

class TAdvSplitToolbarButton : public TSplitButtonBase {
public:
    explicit TAdvSplitToolbarButton(QWidget* owner);
    TSplitOrientation Orientation() const { return fOrientation; }
    void SetOrientation(TSplitOrientation v) { fOrientation = v; }
    // Columns in the first half, rows in the rest ("23": 2 across, 3 down);
    // a half that is no integer raises.
    void setSplitString(const QString& s);

protected:
    void MakeHint() override;
    void MakeHeightText() override;

private:
    TSplitOrientation fOrientation = spBoth;
};

class TAdvBuildToolbarButton : public QToolButton {
public:
    explicit TAdvBuildToolbarButton(QWidget* owner);
    int BuildNumber = 0;
};

class TLabelBackgroundShape : public QWidget {
public:
    explicit TLabelBackgroundShape(QWidget* owner);
    int originalWidth = 0, originalHeight = 0;
    void SnapshotSize();
    void ScaleBy(double vRatio, double hRatio);

protected:
    void paintEvent(QPaintEvent*) override;
};
