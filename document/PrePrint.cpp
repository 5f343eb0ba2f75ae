/*
 * Draws template bricks, keeps the layout parameters of a template list, and saves and restores
 * the definition names and rotations of its bricks. Reading works in two steps: the setters first
 * store definition names as text in bricks that already exist, and loaded() later binds them
 * through the owning template set. From then on the pointer in the brick counts, and the name to
 * be written is taken from the definition. Drawing depends on the modes in the shared print
 * record, which choose between the definition and a plain outline.
 */
#include "document/PrePrint.h"

#include "document/LabSet.h"
#include "document/TmpSet.h"
#include "foundation/PrnRec.h"
#include "platform/gdi/Canvas.h"
#include "platform/rtl/Format.h"
#include "platform/rtl/Rtl.h"

#include <algorithm>

// ---------------------------------------------------------------- TTemplateBrick

TTemplateBrick::~TTemplateBrick() { SetLabelDefinition(nullptr); }

// The definition keeps count of its bricks, so binding and unbinding go through here. Assigning
// the pointer directly would leave that count wrong.
void TTemplateBrick::SetLabelDefinition(TLabelDefinition* Value)
{
    BindBrickToDefinition(*this, FLabelDefinition, Value);
}

// The "@" is needed because an empty entry in the streamed text repeats the name before it; a
// brick without a definition would otherwise read back with its neighbour's.
QString TTemplateBrick::GetLDUserName() const
{
    return FLabelDefinition ? FLabelDefinition->UserName() : QStringLiteral("@");
}

void TTemplateBrick::SetLDUserName(const QString& Value)
{
    FLabelDefinitionUserName = Value == QLatin1String("@") ? QString() : Value;
}

// -90 is stored as 270. 360 and -400 (which becomes -40) are out of range and leave the old
// rotation as it was.
void TTemplateBrick::SetRotation(int32_t Value)
{
    if (Value < 0)
        Value += 360;
    if (Value >= 0 && Value <= 359)
        FTemplateRotation = Value;
}

int TTemplateBrick::Print() { return printTemplateBrick(); }

int TTemplateBrick::printTemplateBrick()
{
    TPrnRec& pr = PrnRec();
    // Moving the origin first makes the definition draw from the brick's corner. The shift and the
    // selection marks also happen when the brick has no definition.
    if (pr.ShowPrePrinting) {
        // The list's PrintBrick puts the origin back.
        pr.X1 += FmuLeft;
        pr.Y1 += FmuTop;
        int result = 0;
        if (FLabelDefinition)
            result = FLabelDefinition->Print();
        // Selection marks are the page view's, never the paper's.
        if (Selected && pr.Canvas && !pr.PrinterMode) {
            auto dev = [](int64_t v, double scale) { return int(plat::RoundHalfEven(double(v) * scale)); };
            // Each edge is scaled from its own position, so rounding does not depend on the width
            // alone: at scale 0.1 a left of 4 and a width of 4 give 0 and 1, not 0 and 0. The
            // 64-bit sums cannot overflow.
            PaintSelectionCorners(*pr.Canvas, {dev(pr.X1, pr.ScaleX), dev(pr.Y1, pr.ScaleY),
                                               dev(int64_t(pr.X1) + GetmuWidth(), pr.ScaleX),
                                               dev(int64_t(pr.Y1) + GetmuHeight(), pr.ScaleY)});
        }
        return result;
    }
    if (pr.ListView || pr.ShowTemplates) {
        plat::Canvas* cv = pr.Canvas;
        if (cv && FTemplateRotation != 0) {
            // Font angles are in tenths of a degree, counted counter-clockwise as in GDI, so a
            // template rotation of 90 becomes 2700.
            cv->font.Orientation = 3600 - 10 * FTemplateRotation;
            cv->font.Escapement = cv->font.Orientation;
        }
        // The call names the base class, because a plain Print() would come back to this method
        // without end. Its result is dropped, so an outline reports 0.
        TBrick::Print();
        if (cv) {
            // The canvas is shared, so the angles go back to 0, or the text drawn next would be
            // turned as well.
            cv->font.Orientation = 0;
            cv->font.Escapement = 0;
        }
    }
    return 0;
}

// ---------------------------------------------------------------- TTemplateListParams

void TTemplateListParams::Assign(const TTemplateListParams& p)
{
    // Values are copied one by one, so a value added to the class needs a line here too. Assigning
    // the whole object would also overwrite FByPitch.
    LeftMargin = p.LeftMargin;
    TopMargin = p.TopMargin;
    RightMargin = p.RightMargin;
    BottomMargin = p.BottomMargin;
    LabelWidth = p.LabelWidth;
    LabelHeight = p.LabelHeight;
    HGap = p.HGap;
    VGap = p.VGap;
    HPitch = p.HPitch;
    VPitch = p.VPitch;
    LabelsAcross = p.LabelsAcross;
    LabelsDown = p.LabelsDown;
}

QString TTemplateListParams::EditFieldText(int32_t value)
{
    return plat::FloatToStr(DocumentHooks().MuToUnits(value));
}

PLAT_DEFINE_CLASS(TTemplateListParamsEx)

void TTemplateListParamsEx::declareProperties(plat::PropertyTable<TTemplateListParamsEx>& p)
{
    using P = TTemplateListParamsEx;
    p.integer("PLeftMargin", &P::LeftMargin);
    p.integer("PTopMargin", &P::TopMargin);
    p.integer("PRightMargin", &P::RightMargin);
    p.integer("PBottomMargin", &P::BottomMargin);
    p.integer("PLabelWidth", &P::LabelWidth);
    p.integer("PLabelHeight", &P::LabelHeight);
    p.integer("PHGap", &P::HGap);
    p.integer("PVGap", &P::VGap);
    p.integer("PHPitch", &P::HPitch);
    p.integer("PVPitch", &P::VPitch);
    p.integer("PLabelsAcross", &P::LabelsAcross);
    p.integer("PLabelsDown", &P::LabelsDown);
}

// ---------------------------------------------------------------- TTemplateList

PLAT_DEFINE_CLASS(TTemplateList)

void TTemplateList::declareProperties(plat::PropertyTable<TTemplateList>& p)
{
    // Both setters go by Count() and fill bricks already in the list, so the bricks must have been
    // made before these texts are read.
    p.string("ALL_LDUN", &TTemplateList::GetALL_LDUN, &TTemplateList::SetALL_LDUN);
    p.string("Rotations", &TTemplateList::GetRotations, &TTemplateList::SetRotations);
}

TTemplateList::TTemplateList(plat::Component* AOwner) : TListController(AOwner)
{
    // GetTemplateBrick casts without a check, so a subclass that sets its own factory must still
    // make bricks derived from TTemplateBrick.
    Brickclass = &typeid(TTemplateBrick);
    BrickFactory = [] { return new TTemplateBrick; };
}

TTemplateBrick* TTemplateList::GetTemplateBrick(int I) const { return static_cast<TTemplateBrick*>(GetBrick(I)); }

QString TTemplateList::GetALL_LDUN() const
{
    QStringList names;
    for (int i = 0; i < Count(); ++i)
        names << GetTemplateBrick(i)->GetLDUserName();
    // Bricks named "Logo", "Logo" and "@" give "Logo,,@,".
    return BrickNamesToCommaText(names);
}

void TTemplateList::SetALL_LDUN(const QString& Value)
{
    ForEachBrickName(Value, Count(), QString(), true,
                     [this](int i, const QString& name) { GetTemplateBrick(i)->SetLDUserName(name); });
}

QString TTemplateList::GetRotations() const
{
    // Each value is written out, also when it repeats, because SetRotations reads an empty entry
    // as 0.
    QString text;
    for (int i = 0; i < Count(); ++i)
        text += QString::number(GetTemplateBrick(i)->GetRotation()) + QLatin1Char(',');
    return text;
}

void TTemplateList::SetRotations(const QString& Value)
{
    // "90,,180," gives 90, 0 and 180. A text with too few entries raises here, before a brick has
    // been changed.
    const QStringList entries = BrickEntriesFromCommaText(Value, Count(), QStringLiteral("0"), false);
    for (int i = 0; i < entries.size(); ++i)
        GetTemplateBrick(i)->SetRotation(plat::StrToInt(entries[i]));
}

bool TTemplateList::isHeaderDef(const TTemplateList* list)
{
    if (!list)
        return false;
    // The blank in "JOB " is part of the test: "Job Details" matches, "Jobs" does not.
    const QString name = list->UserName().toUpper();
    return name.contains(QLatin1String("HEADER")) || name.contains(QLatin1String("JOB "));
}

bool TTemplateList::isLineDef(const TTemplateList* list)
{
    return list && list->UserName().toUpper().contains(QLatin1String("LINE"));
}

bool TTemplateList::isLabelListDef(const TTemplateList* list)
{
    return list && !isHeaderDef(list) && !isLineDef(list);
}

void TTemplateList::UnhookAllTemplatesUsingDefinition(const TLabelDefinition* ALabelDefinition)
{
    // The bricks stay in the list and lose only their pointer, which they do not own and which
    // must not outlive the definition.
    for (int i = 0; i < Count(); ++i)
        if (TTemplateBrick* b = GetTemplateBrick(i); b->FLabelDefinition == ALabelDefinition)
            b->SetLabelDefinition(nullptr);
}

void TTemplateList::loaded()
{
    TListController::loaded();
    auto* templateSet = dynamic_cast<TTemplateSet*>(owner());
    for (int i = 0; i < Count(); ++i) {
        TTemplateBrick* b = GetTemplateBrick(i);
        if (!b->FLabelDefinitionUserName.isEmpty() && templateSet) {
            const bool was = b->Altered; // binding what was read alters nothing
            b->SetLabelDefinition(templateSet->GetPrePrintLabelDefinitionBYUserName(b->FLabelDefinitionUserName));
            b->Altered = was;
        }
        // The name is dropped even when the owner is no template set, and the brick then stays
        // without a definition.
        b->FLabelDefinitionUserName.clear();
    }
}
