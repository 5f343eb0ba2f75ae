/*
 * Gives the workshop's canvas items their behaviour: how they draw, when they report a change, and
 * how their values travel to and from the job field they point to. Setters that affect the display
 * mostly compare first, store, then call Changed(), and direct pen and brush edits sit between
 * BeginStyleUpdate and EndStyleUpdate. toField and toFieldValues write to the job field,
 * fromFieldValues reads from it; each value copy first casts the field to the class it knows and
 * is skipped when the cast fails, so an unbound item stays usable. Registration at the end ties
 * class names to classes and has to run before items are created by name.
 */
#include "designitems/Design_Ridurado_Items.h"

#include "designer/DesignBox.h"
#include "designer/DesignBoxRegistry.h"
#include "designer/DesignBoxUnits.h"
#include "document/GraphicField.h"
#include "document/ShapeFields.h"
#include "document/TextField.h"
#include "platform/json/Json.h"
#include "platform/rtl/Exception.h"

#include <QCoreApplication>

namespace {

// Qt returns the source text when it finds no translation, so each string is both the lookup key
// and the fallback shown to the user. Rewording one also detaches it from its existing
// translations.
QString tr(const char* text) { return QCoreApplication::translate("designitems", text); }

} // namespace

// ---- variants ----

TDesignBoxItemTextQz::TDesignBoxItemTextQz(TDesignBox* box) : TWorkshopJson<TDesignBoxItemText>(box)
{
    BeginStyleUpdate();
    FPen.SetColor(clWhite);
    FPen.SetStyle(TPenStyle::psClear);
    FBrush.SetStyle(TBrushStyle::bsSolid);
    EndStyleUpdate();
}

// ---- templates ----

void TDesignBaseTemplate::Setusername(const QString& v)
{
    // An equal name returns early, so Changed() is raised for real changes only.
    if (v == fUserName)
        return;
    fUserName = v;
    Changed();
}

QString TDesignBaseTemplate::getClassDescription() const { return tr("Label Area"); }

TDesignCutTemplate::TDesignCutTemplate(TDesignBox* box) : TDesignBaseTemplate(box)
{
    fStaticPenWidth = true;
}

// Writes the index and the four definition flags on top of the base values. The data and cut
// template pointers are not written here, so whoever loads a template has to set them again.
void TDesignCutTemplate::SaveToJson(plat::JsonObject& json) const
{
    TDesignBaseTemplate::SaveToJson(json);
    json.set(QStringLiteral("itemIndex"), fIndex);
    json.set(QStringLiteral("isLabelListDef"), FisLabelListDef);
    json.set(QStringLiteral("isAGrid"), FisAGrid);
    json.set(QStringLiteral("isHeaderDef"), FisHeaderDef);
    json.set(QStringLiteral("isLineDef"), FisLineDef);
}

void TDesignCutTemplate::LoadFromJson(const plat::JsonObject& json)
{
    TDesignBaseTemplate::LoadFromJson(json);
    const plat::JsonValue* index = json.find(QStringLiteral("itemIndex"));
    // The index doubles as the sign that template values are present: without it the flags are not
    // looked at either, and the item keeps its current values.
    if (!index)
        return;
    // Accepts a whole number or a fraction; a fraction is cut towards zero, so 2.7 gives 2. An
    // entry that is not a number leaves the index alone, but the flags are still read.
    if (index->isNumber())
        fIndex = index->isInt() ? int32_t(index->toInt64()) : int32_t(index->toDouble());
    // A flag that is absent or not a boolean keeps its current value.
    auto flag = [&json](const char* key, bool& out) {
        if (const plat::JsonValue* v = json.find(QLatin1String(key)); v && v->isBool())
            out = v->toBool();
    };
    flag("isLabelListDef", FisLabelListDef);
    flag("isAGrid", FisAGrid);
    flag("isHeaderDef", FisHeaderDef);
    flag("isLineDef", FisLineDef);
}

TDesignLabelBrick::TDesignLabelBrick(TDesignBox* box) : TDesignBaseTemplate(box)
{
    BeginStyleUpdate();
    FPen.SetColor(clWhite);
    FBrush.SetColor(clWhite);
    FPen.SetStyle(TPenStyle::psSolid);
    EndStyleUpdate();
    // Drops whatever options the base constructors chose in favour of a default set.
    fOptions = TItemOptions{};
    fStaticPenWidth = true;
    // Both handle styles are switched off, so a selected brick shows no grab handles whether or
    // not it can be sized.
    FSelectionStyle.SetGrabHandleCanSize(TDesignSelectionGrabHandleStyle::ghsNone);
    FSelectionStyle.SetGrabHandleNoSize(TDesignSelectionGrabHandleStyle::ghsNone);
}

void TDesignLabelBrick::SetisHeader(bool v)
{
    fIsHeader = v;
    // GetisHeader accepts either the flag or index -1. Setting the index too keeps code that reads
    // only the data index, such as isDataLabel, in agreement with the flag.
    if (v)
        fDataIndex = diHeader;
}

void TDesignLabelBrick::SetShowShading(bool v)
{
    if (v == fShowShading)
        return;
    fShowShading = v;
    Changed();
}

// Markers get a name made of their kind and build, while the header, data labels and indexes below
// -5 use the general workshop name.
QString TDesignLabelBrick::ItemName() const
{
    const char* marker = nullptr;
    if (fDataIndex == -5 || fDataIndex == -4)
        marker = "job end marker";
    else if (fDataIndex == -3 || fDataIndex == -2)
        marker = "build offset marker";
    if (!marker)
        return WorkshopItemName(*this);
    // The build index counts from 0 and is shown from 1: data index -3 with build index 0 gives,
    // untranslated, "build offset marker - Build 1". The first arg call fills %1 and %2 together,
    // which leaves %3 for the number.
    return QStringLiteral("%1 - %2 %3").arg(tr(marker), QStringLiteral("Build")).arg(fBuildIndex + 1);
}

void TDesignLabelBrick::Paint(plat::Canvas& canvas)
{
    // A label is always drawn upright; its angle stays a value the bridge reads.
    BeginStyleUpdate();
    // Pen and brush are copied because the drawing below changes the item's own members; without
    // the copies the marker shading would stay on the item after the paint.
    const TDesignPen pen = FPen;
    const TDesignBrush brush = FBrush;
    FPen.SetWidth(1);
    fStaticPenWidth = true;
    // Shading applies to data indexes -5 to -2 only. Header and data labels keep their own brush
    // and pen.
    if (fShowShading && IsMarkerIndex(fDataIndex)) {
        FBrush.SetStyle(TBrushStyle::bsBDiagonal);
        FBrush.SetColor(plat::RGB(128, 128, 128));
        FPen.SetStyle(TPenStyle::psClear);
    }
    // The member is written directly, so the temporary zero does not pass through SetAngle, and it
    // is put back as soon as the rectangle is drawn.
    const int32_t angle = fAngle;
    fAngle = 0;
    TDesignBoxItemRectangleQz::Paint(canvas);
    fAngle = angle;
    // Restored before the style update ends, so the marker look exists only inside the bracket.
    FPen.Assign(pen);
    FBrush.Assign(brush);
    EndStyleUpdate();
}

// ---- the data field ----

TDesignTextField::TDesignTextField(TDesignBox* box) : TWorkshopFieldItem<TDesignBoxItemVirtualTextQz>(box)
{
    BeginStyleUpdate();
    FSelectionStyle.SetColor(clBlack);
    FSelectionStyle.InactiveColor = plat::RGB(47, 79, 79);
    // Must match the initial row index of 0: SetRowIndex returns early for an unchanged row, so a
    // field that stays on row 0 would otherwise never get its colour.
    fBuildColour = getBuildColour(0);
    fStaticPenWidth = true;
    FPen.SetWidth(1);
    fTextAutoSize = TDesignTextAutoSize::tasNone;
    SetClipped(true);
    FBrush.SetStyle(TBrushStyle::bsClear);
    FPen.SetStyle(TPenStyle::psClear);
    fBrushColour = FBrush.Color();
    fTextBackgroundStyle = TTextBackgroundStyle::tbsClear;
    EndStyleUpdate();
}

QString TDesignTextField::getClassDescription() const { return tr("Data field"); }

// Unlike the setter in the field item base, this one reports the change. The fUserName used here
// is that base's member, the one Getusername returns; the text class beneath declares another of
// the same name.
void TDesignTextField::Setusername(const QString& v)
{
    if (v == fUserName)
        return;
    fUserName = v;
    Changed();
}

void TDesignTextField::SetRowIndex(int32_t v)
{
    if (v == fRowIndex)
        return;
    fRowIndex = v;
    // A negative row has no colour of its own, so the last one stays: going from row 2 to -1 keeps
    // the colour of row 2. The brush is not touched here; Paint brings it up to date while build
    // colours are shown.
    if (v >= 0)
        fBuildColour = getBuildColour(v);
    Changed();
}

void TDesignTextField::SetCounterName(const QString& v)
{
    if (v == fCounterName)
        return;
    fCounterName = v;
    Changed();
}

void TDesignTextField::SetShowOutlines(bool v)
{
    if (v == fShowOutlines)
        return;
    fShowOutlines = v;
    BeginStyleUpdate();
    // The outline takes the selection colour as it is at this moment. Hiding only clears the pen
    // style, so colour and width stay set.
    FPen.SetColor(FSelectionStyle.Color());
    FPen.SetWidth(1);
    FPen.SetStyle(v ? TPenStyle::psSolid : TPenStyle::psClear);
    EndStyleUpdate();
    Changed();
}

void TDesignTextField::SetUseBuildColours(bool v)
{
    // More than a shortcut: switching on twice would save the build colour as the item's own
    // brush, and the real one would be lost.
    if (v == fUseBuildColours)
        return;
    BeginStyleUpdate();
    if (v) {
        // Save before overwriting. BrushColour, toField and the switch back all rely on these two
        // values while build colours are shown.
        fBrushColour = FBrush.Color();
        fBrushStyle = FBrush.Style();
        FBrush.SetColor(fBuildColour);
        // A build colour needs a solid brush to be visible, and the constructor leaves the brush
        // clear.
        if (FBrush.Style() != TBrushStyle::bsSolid)
            FBrush.SetStyle(TBrushStyle::bsSolid);
    } else {
        FBrush.SetColor(fBrushColour);
        FBrush.SetStyle(fBrushStyle);
    }
    FPen.SetColor(FSelectionStyle.Color());
    fUseBuildColours = v;
    EndStyleUpdate();
    Changed();
}

// Asks the item's text callback for the current text. Without a callback the old text stays; a
// callback that leaves the string untouched empties the text.
void TDesignTextField::RefreshData()
{
    if (const TDesignGetText& get = GetOnGetText()) {
        QString s;
        get(this, s);
        TDesignBoxItemVirtualTextQz::SetText(s);
    }
}

// A bound text field has the say. The item's own flag answers only when there is no field or it is
// of another class.
bool TDesignTextField::GetOwnFont() const
{
    if (auto* tf = dynamic_cast<TQzTextField*>(fBaseField))
        return tf->OwnFont();
    return FOwnFont;
}

void TDesignTextField::SetOwnFont(bool v)
{
    if (auto* tf = dynamic_cast<TQzTextField*>(fBaseField))
        tf->SetOwnFont(v);
    // Stored in the item as well, so the value is still there when no text field is bound.
    FOwnFont = v;
}

void TDesignTextField::SetMaxString(const QString& v)
{
    if (v == fMaxString)
        return;
    fMaxString = v;
    // Refits only when there is a string to fit and fitting is on. Clearing the string leaves the
    // font at its present size.
    if (!v.isEmpty() && FSizeToMax)
        UpdateFontSize();
}

void TDesignTextField::SetSizeToMax(bool v)
{
    if (v == FSizeToMax)
        return;
    FSizeToMax = v;
    // Fits before Changed(), so whoever reacts to the change sees the new font. Switching off does
    // not bring back an earlier size.
    if (v)
        UpdateFontSize();
    Changed();
}

namespace {

// Font fitting measures on the design box's own drawing surface when there is one.
template <class F>
void withMeasureCanvas(F&& f)
{
    // A single pixel is enough, since the canvas serves for measuring and nothing drawn on it is
    // kept. The image is declared first because the canvas points to it and must be destroyed
    // before it.
    QImage img(1, 1, QImage::Format_RGB32);
    plat::Canvas canvas(&img);
    f(canvas);
}

} // namespace

void TDesignTextField::UpdateFontSize()
{
    // Without a design box no fitting is done, and the font stays as it is.
    if (!FDesignBox)
        return;
    withMeasureCanvas([this](plat::Canvas& c) { FitTextItemFont(this, c, true); });
}

void TDesignTextField::SetSize(double widthMM, double heightMM)
{
    // The base takes the new size first, because the fit has to measure against it.
    TWorkshopFieldItem<TDesignBoxItemVirtualTextQz>::SetSize(widthMM, heightMM);
    UpdateFontSize();
}

void TDesignTextField::BoundsChanged()
{
    // As in SetSize, the base settles the new bounds before the font is fitted to them.
    TWorkshopFieldItem<TDesignBoxItemVirtualTextQz>::BoundsChanged();
    if (FDesignBox)
        withMeasureCanvas([this](plat::Canvas& c) { FitTextItemFont(this, c, true); });
}

void TDesignTextField::SetAlignment(TAlignment a)
{
    TWorkshopFieldItem<TDesignBoxItemVirtualTextQz>::SetAlignment(a);
    // The job's text field follows at once instead of waiting for the next toField.
    if (auto* tf = dynamic_cast<TQzTextField*>(fBaseField))
        tf->SetAlignment(AlignmentText(a));
}

void TDesignTextField::Paint(plat::Canvas& canvas)
{
    // With a size offset on either axis the font is fitted again on the very canvas being painted,
    // before the text is drawn.
    if (SizeOffset().x != 0 || SizeOffset().y != 0)
        FitTextItemFont(this, canvas, false);
    if (fUseBuildColours) {
        // Picks up a row change made since the last paint, because SetRowIndex updates only
        // fBuildColour.
        FBrush.SetColor(fBuildColour);
        const TRect r = RectPixels();
        canvas.brush = plat::Brush{fBuildColour, plat::bsSolid};
        // Fills the whole item rectangle before the base paints, so the text lands on top of the
        // row colour.
        canvas.FillRect(toPlatRect(r));
    }
    TWorkshopFieldItem<TDesignBoxItemVirtualTextQz>::Paint(canvas);
}

void TDesignTextField::toField()
{
    auto* tf = dynamic_cast<TQzTextField*>(fBaseField);
    if (!tf)
        return;
    if (!fUseBuildColours) {
        TextItemToField(this, tf);
        return;
    }
    // Build colours only show the row: the field keeps the item's own brush.
    BeginStyleUpdate();
    // TextItemToField is handed the item itself, so the own brush has to be in place while it
    // runs. With an own clear brush and a solid row colour, the item shows clear during the copy
    // and the row colour afterwards; without the swap the row colour would end up in the job.
    const TColor shownColour = FBrush.Color();
    const TBrushStyle shownStyle = FBrush.Style();
    FBrush.SetColor(fBrushColour);
    FBrush.SetStyle(fBrushStyle);
    TextItemToField(this, tf);
    FBrush.SetColor(shownColour);
    FBrush.SetStyle(shownStyle);
    EndStyleUpdate();
}

void TDesignTextField::SaveToJson(plat::JsonObject& json) const
{
    TWorkshopFieldItem<TDesignBoxItemVirtualTextQz>::SaveToJson(json);
    json.set(QStringLiteral("showOutlines"), fShowOutlines);
}

void TDesignTextField::LoadFromJson(const plat::JsonObject& json)
{
    TWorkshopFieldItem<TDesignBoxItemVirtualTextQz>::LoadFromJson(json);
    // Goes through the setter so that the pen follows the flag, and runs after the base load so
    // that nothing read there overwrites that pen. If the flag already matches, the pen stays as
    // loaded.
    if (const plat::JsonValue* v = json.find(QStringLiteral("showOutlines")); v && v->isBool())
        SetShowOutlines(v->toBool());
}

// ---- fixed and header text ----

TDesignFixedText::TDesignFixedText(TDesignBox* box) : TWorkshopFieldItem<TDesignBoxItemTextQz>(box)
{
    fTextBackgroundStyle = TTextBackgroundStyle::tbsClear;
    FTextHint = QStringLiteral("Type here\u2026");
}

QString TDesignFixedText::getClassDescription() const { return tr("Fixed text"); }

// Updates the item, then the bound text field, then the field's altered flag. SetAltered stores
// into the job field, so for an unbound item nothing is marked.
void TDesignFixedText::SetFixedText(const QString& v)
{
    // Setting the text it already has leaves the altered flag as it was.
    if (v == GetText())
        return;
    SetText(v);
    if (auto* tf = dynamic_cast<TQzTextField*>(fBaseField))
        tf->SetFixedText(v);
    SetAltered(true);
}

void TDesignFixedText::SetSizeToMax(bool v)
{
    if (v == FSizeToMax)
        return;
    // Stores the wish only; no font is fitted here. GetSizeToMax combines it with the maximum
    // string: with the wish on and the string empty it answers false, and it turns true once a
    // string is set.
    FSizeToMax = v;
    Changed();
}

bool TDesignFixedText::GetOwnFont() const
{
    if (auto* tf = dynamic_cast<TQzTextField*>(fBaseField))
        return tf->OwnFont();
    return FOwnFont;
}

void TDesignFixedText::SetOwnFont(bool v)
{
    if (auto* tf = dynamic_cast<TQzTextField*>(fBaseField))
        tf->SetOwnFont(v);
    FOwnFont = v;
}

void TDesignFixedText::SetAlignment(TAlignment a)
{
    TWorkshopFieldItem<TDesignBoxItemTextQz>::SetAlignment(a);
    if (auto* tf = dynamic_cast<TQzTextField*>(fBaseField))
        tf->SetAlignment(AlignmentText(a));
}

void TDesignFixedText::toField()
{
    // No brush swap is needed as in the data field, because a fixed text has no build colours.
    if (auto* tf = dynamic_cast<TQzTextField*>(fBaseField))
        TextItemToField(this, tf);
}

// Copies the workshop values only when the target is a fixed text too; the base part is copied for
// any target. Job field and container are not handed over here, so a copy has to be bound
// separately.
void TDesignFixedText::AssignTo(TDesignBoxBaseItem& dest) const
{
    if (auto* d = dynamic_cast<TDesignFixedText*>(&dest)) {
        d->fUserName = fUserName;
        d->fBuildIndex = fBuildIndex;
        d->fListIndex = fListIndex;
        d->fMaxString = fMaxString;
        d->FSizeToMax = FSizeToMax;
        // Written directly: SetZOrder on the target would also pass the value on through
        // SetFieldZOrder.
        d->fZOrder = fZOrder;
    }
    TWorkshopFieldItem<TDesignBoxItemTextQz>::AssignTo(dest);
}

TDesignHeaderText::TDesignHeaderText(TDesignBox* box) : TDesignFixedText(box)
{
    // The fixed text constructor has already run, so this replaces its hint.
    FTextHint = QStringLiteral("Header (type here)");
}

// ---- pictures ----

TDesignGraphicFixed::TDesignGraphicFixed(TDesignBox* box) : TWorkshopFieldItem<TDesignBoxItemGraphicQz>(box) {}

QString TDesignGraphicFixed::getClassDescription() const { return tr("Graphic"); }

void TDesignGraphicFixed::Paint(plat::Canvas& canvas)
{
    // While there is no picture, each paint asks the callback for the data again. Bytes that
    // failed before are not decoded a second time: if A fails, a later paint that gets A skips the
    // load, while one that gets B tries it.
    if (FPicture.isNull() && fWriteToStream) {
        fStreamData.clear();
        QBuffer stream(&fStreamData);
        stream.open(QIODevice::WriteOnly);
        fWriteToStream(this, stream);
        // Closing and opening again for reading puts the buffer back at its start; reading on from
        // the write position would find nothing.
        stream.close();
        // Nothing written: the field has no picture to show.
        if (!fStreamData.isEmpty() && fStreamData != fFailedData) {
            stream.open(QIODevice::ReadOnly);
            try {
                LoadFromStream(stream, true);
                // A load that worked clears the memory of the failed data.
                fFailedData.clear();
            } catch (const plat::Exception& e) {
                // A paint cannot ask: the item says in its place why it is empty.
                fFailedData = fStreamData;
                fNoGraphicText = QString::fromUtf8(e.what());
            }
        }
    }
    TWorkshopFieldItem<TDesignBoxItemGraphicQz>::Paint(canvas);
}

void TDesignGraphicFixed::toField()
{
    // Only layout settings go back to the job field; the picture data is not written here.
    if (auto* g = dynamic_cast<TQzGraphicField*>(fBaseField)) {
        g->SetLockAspect(LockAspect());
        g->SetStretch(Stretch());
        g->Center = Centre();
    }
}

QString TDesignGraphicField::getClassDescription() const { return tr("Graphic"); }

void TDesignGraphicField::toField()
{
    // Passes on the aspect lock alone, where the fixed picture also passes stretch and centring.
    if (auto* g = dynamic_cast<TQzGraphicField*>(fBaseField))
        g->SetLockAspect(LockAspect());
}

// ---- shapes ----

QString TDesignRectangleField::getClassDescription() const { return tr("Rectangle"); }
// True for TQzShapeField and anything derived from it; false when no field is bound.
bool TDesignRectangleField::QzLegacy() const { return dynamic_cast<TQzShapeField*>(fBaseField) != nullptr; }
void TDesignRectangleField::fromFieldValues()
{
    // The field keeps the radius in thousandths of a millimetre as a whole number: 2500 becomes
    // 2.5 mm.
    if (auto* f = dynamic_cast<TQzRectangleField*>(fBaseField))
        SetRoundnessMm(f->CornerRadiusMu / 1000.0);
}
void TDesignRectangleField::toFieldValues()
{
    // The small addition keeps truncation from losing a unit to floating-point error: 1.005 *
    // 1000.0 comes out just below 1005 and would be cut to 1004, but with the addition it gives
    // 1005.
    if (auto* f = dynamic_cast<TQzRectangleField*>(fBaseField))
        f->CornerRadiusMu = int32_t(std::trunc(RoundnessMm() * 1000.0 + 1e-9));
}

QString TDesignEllipseField::getClassDescription() const { return tr("Ellipse"); }
bool TDesignEllipseField::QzLegacy() const { return dynamic_cast<TQzShapeField*>(fBaseField) != nullptr; }
// An ellipse has no values beyond those the shared toField already passes on. Both bodies must
// still exist, because the class macro declares the overrides.
void TDesignEllipseField::fromFieldValues() {}
void TDesignEllipseField::toFieldValues() {}

QString TDesignTriangleField::getClassDescription() const { return tr("Triangle"); }
void TDesignTriangleField::fromFieldValues() {}
void TDesignTriangleField::toFieldValues() {}

QString TDesignPolygonField::getClassDescription() const { return tr("Polygon"); }
void TDesignPolygonField::fromFieldValues()
{
    // Side count and stretch setting are copied one for one in both directions, without scaling.
    if (auto* f = dynamic_cast<TQzPolygonField*>(fBaseField)) {
        Setsides(f->Sides);
        SetStretch(f->StretchToBorder);
    }
}
void TDesignPolygonField::toFieldValues()
{
    if (auto* f = dynamic_cast<TQzPolygonField*>(fBaseField)) {
        f->Sides = sides();
        f->StretchToBorder = Stretch();
    }
}

QString TDesignLineField::getClassDescription() const { return tr("Line"); }
void TDesignLineField::fromFieldValues()
{
    // Called whatever class the field has, and before the cast below, so that the line's own pen
    // width is set last and wins over the general style.
    ApplyShapeFieldStyle(this, fBaseField);
    if (auto* f = dynamic_cast<TQzLineFieldEx*>(fBaseField)) {
        SetPenWidthMM(f->LinePenWidthMu / 1000.0);
        // One diagonal is tested for and any other value becomes top left to bottom right, here
        // and on the way back.
        SetOrientation(f->Orientation == ldTopRightBottomLeft ? TDesignLineOrientation::ldTopRightBottomLeft
                                                              : TDesignLineOrientation::ldTopLeftBottomRight);
    }
}
void TDesignLineField::toFieldValues()
{
    if (auto* f = dynamic_cast<TQzLineFieldEx*>(fBaseField)) {
        // Same scaling and rounding guard as the rectangle's corner radius.
        f->LinePenWidthMu = int32_t(std::trunc(PenWidthMM() * 1000.0 + 1e-9));
        f->Orientation = Orientation() == TDesignLineOrientation::ldTopRightBottomLeft ? ldTopRightBottomLeft
                                                                                      : ldTopLeftBottomRight;
    }
}

QString TDesignDividerField::getClassDescription() const { return tr("Divider"); }
void TDesignDividerField::fromFieldValues()
{
    if (auto* f = dynamic_cast<TQzDividerField*>(fBaseField)) {
        // Anything that is not vertical is taken as horizontal, in both directions.
        SetOrientation(f->Orientation == doVert ? TDesignOrientation::doVert : TDesignOrientation::doHorz);
        SetDividerWidthMM(f->DividerWidthMu / 1000.0);
    }
}
void TDesignDividerField::toFieldValues()
{
    if (auto* f = dynamic_cast<TQzDividerField*>(fBaseField)) {
        f->Orientation = Orientation() == TDesignOrientation::doVert ? doVert : doHorz;
        f->DividerWidthMu = int32_t(std::trunc(DividerWidthMM() * 1000.0 + 1e-9));
        // The divider's colour is handed over separately, after ShapeItemToField has already run
        // in toField.
        f->SetColour(Colour());
    }
}

QString TDesignArrowField::getClassDescription() const { return tr("Arrow"); }
void TDesignArrowField::fromFieldValues()
{
    if (auto* f = dynamic_cast<TQzArrowField*>(fBaseField)) {
        SetStemRatio(f->StemRatio);
        SetHeadRatio(f->HeadRatio);
        // Converted by number, so both direction enums must list their values in the same order.
        // Inserting a direction in one of them alone would turn arrows the wrong way;
        // toFieldValues relies on the same match.
        SetDirection(TDesignDirection(int(f->Direction)));
    }
}
void TDesignArrowField::toFieldValues()
{
    if (auto* f = dynamic_cast<TQzArrowField*>(fBaseField)) {
        f->StemRatio = StemRatio();
        f->HeadRatio = HeadRatio();
        f->Direction = TArrowDirection(int(Direction()));
    }
}

QString TDesignStarField::getClassDescription() const { return tr("Star"); }
void TDesignStarField::fromFieldValues()
{
    // Unlike widths and radii, the point count and delta are passed on unscaled.
    if (auto* f = dynamic_cast<TQzStarField*>(fBaseField)) {
        SetPoints(f->Points);
        SetDelta(f->Delta());
    }
}
void TDesignStarField::toFieldValues()
{
    if (auto* f = dynamic_cast<TQzStarField*>(fBaseField)) {
        f->Points = Points();
        f->SetDelta(Delta());
    }
}

QString TDesignGridField::getClassDescription() const { return tr("Grid"); }
void TDesignGridField::fromFieldValues()
{
    // Columns and rows are plain counts and are copied unchanged both ways.
    if (auto* f = dynamic_cast<TQzGridField*>(fBaseField)) {
        SetColumns(f->Columns);
        SetRows(f->Rows);
    }
}
void TDesignGridField::toFieldValues()
{
    if (auto* f = dynamic_cast<TQzGridField*>(fBaseField)) {
        f->Columns = Columns();
        f->Rows = Rows();
    }
}

// Not passed through tr, so this description stays the same in each language; the ground symbol
// does likewise.
QString TDesignThunderboltField::getClassDescription() const { return QStringLiteral("Electrical Warning Symbol"); }
void TDesignThunderboltField::fromFieldValues()
{
    if (auto* f = dynamic_cast<TQzThunderboltField*>(fBaseField))
        SetShowPointer(f->ShowPointer);
}
void TDesignThunderboltField::toFieldValues()
{
    if (auto* f = dynamic_cast<TQzThunderboltField*>(fBaseField))
        f->ShowPointer = ShowPointer();
}

QString TDesignElectricalGroundField::getClassDescription() const { return QStringLiteral("Electrical Ground"); }
void TDesignElectricalGroundField::fromFieldValues()
{
    // The fourth bar is the only value this symbol exchanges beyond what the shared shape code
    // handles.
    if (auto* f = dynamic_cast<TQzElectricGroundField*>(fBaseField))
        SetShowFourthBar(f->FourBars);
}
void TDesignElectricalGroundField::toFieldValues()
{
    if (auto* f = dynamic_cast<TQzElectricGroundField*>(fBaseField))
        f->FourBars = ShowFourthBar();
}

// ---- registration ----

void registerDesignItemsItemClasses()
{
    RegisterDesignItemClass<TDesignBoxItemRectangleQz>(QStringLiteral("TDesignBoxItemRectangleQz"));
    RegisterDesignItemClass<TDesignBoxItemEllipseQz>(QStringLiteral("TDesignBoxItemEllipseQz"));
    RegisterDesignItemClass<TDesignBoxItemTriangleQz>(QStringLiteral("TDesignBoxItemTriangleQz"));
    RegisterDesignItemClass<TDesignBoxItemPolygonQz>(QStringLiteral("TDesignBoxItemPolygonQz"));
    RegisterDesignItemClass<TDesignBoxItemArrowQz>(QStringLiteral("TDesignBoxItemArrowQz"));
    RegisterDesignItemClass<TDesignBoxItemStarQz>(QStringLiteral("TDesignBoxItemStarQz"));
    RegisterDesignItemClass<TDesignBoxItemDividerQz>(QStringLiteral("TDesignBoxItemDividerQz"));
    RegisterDesignItemClass<TDesignBoxItemLineQz>(QStringLiteral("TDesignBoxItemLineQz"));
    RegisterDesignItemClass<TDesignBoxItemGridQz>(QStringLiteral("TDesignBoxItemGridQz"));
    RegisterDesignItemClass<TDesignBoxItemGraphicQz>(QStringLiteral("TDesignBoxItemGraphicQz"));
    RegisterDesignItemClass<TDesignBoxItemTextQz>(QStringLiteral("TDesignBoxItemTextQz"));
    RegisterDesignItemClass<TDesignBoxItemVirtualTextQz>(QStringLiteral("TDesignBoxItemVirtualTextQz"));
    RegisterDesignItemClass<TDesignBaseTemplate>(QStringLiteral("TDesignBaseTemplate"));
    RegisterDesignItemClass<TDesignCutTemplate>(QStringLiteral("TDesignCutTemplate"));
    RegisterDesignItemClass<TDesignLabelBrick>(QStringLiteral("TDesignLabelBrick"));
    RegisterDesignItemClass<TDesignTextField>(QStringLiteral("TDesignTextField"));
    RegisterDesignItemClass<TDesignFixedText>(QStringLiteral("TDesignFixedText"));
    RegisterDesignItemClass<TDesignGraphicField>(QStringLiteral("TDesignGraphicField"));
    RegisterDesignItemClass<TDesignGraphicFixed>(QStringLiteral("TDesignGraphicFixed"));
    RegisterDesignItemClass<TDesignRectangleField>(QStringLiteral("TDesignRectangleField"));
    RegisterDesignItemClass<TDesignEllipseField>(QStringLiteral("TDesignEllipseField"));
    RegisterDesignItemClass<TDesignTriangleField>(QStringLiteral("TDesignTriangleField"));
    RegisterDesignItemClass<TDesignPolygonField>(QStringLiteral("TDesignPolygonField"));
    RegisterDesignItemClass<TDesignArrowField>(QStringLiteral("TDesignArrowField"));
    RegisterDesignItemClass<TDesignDividerField>(QStringLiteral("TDesignDividerField"));
    RegisterDesignItemClass<TDesignStarField>(QStringLiteral("TDesignStarField"));
    RegisterDesignItemClass<TDesignLineField>(QStringLiteral("TDesignLineField"));
    RegisterDesignItemClass<TDesignGridField>(QStringLiteral("TDesignGridField"));
    RegisterDesignItemClass<TDesignThunderboltField>(QStringLiteral("TDesignThunderboltField"));
    RegisterDesignItemClass<TDesignElectricalGroundField>(QStringLiteral("TDesignElectricalGroundField"));
    RegisterDesignItemClass<TDesignHeaderText>(QStringLiteral("TDesignHeaderText"));
}
