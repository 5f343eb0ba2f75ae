/*
 * Shows the selected label field or template in a modeless window and writes a change back as soon
 * as it is made. SetField picks the item and links it to this window; Refresh chooses the panels,
 * settles the units and has ValuesFromField fill the controls. A user's change goes through
 * controlChanged to ValuesToField, which sets the item, has the picture redrawn and calls
 * OnModify. FUpdating marks changes the window makes itself, so they are not taken for input.
 * FShown keeps the text last filled into or written from a measure box, so only edited measures
 * are written.
 */
#include "editing/FieldEdit.h"
#include "editing/LabMan.h"

#include "barcodes/BarData.h"
#include "document/BarCodeField.h"
#include "document/GraphicField.h"
#include "document/LabSet.h"
#include "document/LabSetHelpers.h"
#include "document/ShapeFields.h"
#include "document/TextField.h"
#include "document/TmpSet.h"
#include "editing/BaseBuildForm.h"
#include "editing/EditingShell.h"
#include "editing/PrnOpts.h"
#include "foundation/ui/OnOff.h"
#include "foundation/PrnRec.h"
#include "foundation/Utils.h"
#include "foundation/regutils.h"
#include "platform/rtl/Format.h"

#include <QCheckBox>
#include <QColorDialog>
#include <QEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QSlider>
#include <QVBoxLayout>

#include <algorithm>
#include <limits>

namespace {

// A QPointer turns null when the window is deleted, by whatever route, so the accessors at the end
// cannot return a dangling pointer.
QPointer<TfrmFieldEdit> g_fieldEdit;

// Beyond these a length leaves the micrometre range of the model (the
// conversions would overflow).
constexpr double kFieldEditMaxInches = 84000.0;
// At 1000 micrometres to the millimetre this is 2,147,000,000, just under the 32-bit limit of
// 2,147,483,647; 84000 inches at 25400 each give 2,133,600,000.
constexpr double kFieldEditMaxMM = 2147000.0;

QString fieldEditMuText(int32_t mu, int unitsCode)
{
    return plat::FloatToStr(unitsCode == 0 ? MuToInch(mu) : MuToMM(mu));
}

// A text that is not a signed decimal number is 0.
int32_t fieldEditTextMu(const QString& text, int unitsCode)
{
    if (!IsSignedDecimal(text))
        return 0;
    const double v = DecimalTextToFloat(text);
    if (unitsCode == 0)
        return InchToMu(std::clamp(v, -kFieldEditMaxInches, kFieldEditMaxInches));
    return MMToMu(std::clamp(v, -kFieldEditMaxMM, kFieldEditMaxMM));
}

// The label definition set holding the field (job or pre-print definitions).
TLabelDefinitionSet* fieldEditDefinitionSet(TQzBaseField& field)
{
    // The search starts at the parent and climbs until a set is found; a field outside any set
    // gives nullptr, which the caller must check.
    for (plat::WinControl* p = field.parent(); p; p = p->parent())
        if (auto* set = dynamic_cast<TLabelDefinitionSet*>(p))
            return set;
    return nullptr;
}

QString fieldEditKind(const TDocItem& item)
{
    if (const TQzBaseField* f = item.field) {
        if (dynamic_cast<const TQzLineField*>(f))
            return QStringLiteral("Line");
        // Bar code is tested before text because one field can pass both casts, and it should then
        // be named a bar code. Refresh separates the two in the same way.
        if (dynamic_cast<const TQzBarCodeField*>(f))
            return QStringLiteral("BarCode");
        if (dynamic_cast<const TQzTextField*>(f))
            return QStringLiteral("Text");
        if (dynamic_cast<const TQzGraphicField*>(f))
            return QStringLiteral("Graphic");
        if (dynamic_cast<const TQzShapeField*>(f) || dynamic_cast<const TQzBaseShapeField*>(f))
            return QStringLiteral("Shape");
    } else {
        if (dynamic_cast<const TUserTemplate*>(item.brick))
            return QStringLiteral("User");
        if (dynamic_cast<const TCutTemplate*>(item.brick))
            return QStringLiteral("Cut");
    }
    return QStringLiteral("General");
}

// A caption and its box in a row of a panel's grid.
QLineEdit* fieldEditBox(QGridLayout* grid, int row, int column, const QString& caption, const char* name)
{
    // The grid must already be installed on its panel, since the panel is taken from it as parent
    // for the box and the label.
    QWidget* panel = grid->parentWidget();
    auto* box = new QLineEdit(panel);
    box->setObjectName(QString::fromLatin1(name));
    auto* label = new plat::Label(caption, panel);
    label->SetFocusControl(box);
    grid->addWidget(label, row, column);
    grid->addWidget(box, row, column + 1);
    return box;
}

plat::Panel* fieldEditPanel(QWidget* parent, const char* name)
{
    auto* p = new plat::Panel(parent);
    p->setObjectName(QString::fromLatin1(name));
    return p;
}

QGridLayout* fieldEditGrid(QWidget* panel)
{
    auto* g = new QGridLayout(panel);
    g->setContentsMargins(10, 4, 10, 4);
    g->setHorizontalSpacing(8);
    g->setVerticalSpacing(4);
    return g;
}

} // namespace

bool TPropFontDialog::Execute(QWidget* parent) { return RunFieldFontDialog(parent, Font); }

TPropColorDialog::THook& TPropColorDialog::Hook()
{
    static THook hook;
    return hook;
}

bool TPropColorDialog::Execute(QWidget* parent)
{
    // A hook, when set, replaces the Qt colour dialog and its result is returned as it is.
    if (Hook())
        return Hook()(parent, Color);
    // Cancelling gives an invalid colour, and Color then keeps its former value.
    const QColor chosen = QColorDialog::getColor(plat::ToQColor(Color), parent, QStringLiteral("Colour"));
    if (!chosen.isValid())
        return false;
    Color = plat::RGB(chosen.red(), chosen.green(), chosen.blue());
    return true;
}

// FBoxUnits is the unit the box texts are written in, with 0 for inches and 2 for millimetres. It
// can differ from the switch for a moment, which is how unitsChanged knows what to convert from.
TfrmFieldEdit::TfrmFieldEdit(QWidget* parent) : TfrmQzOK(parent), FBoxUnits(UnitsCode() == 0 ? 0 : 2)
{
    setObjectName(QStringLiteral("frmFieldEdit"));
    setWindowTitle(QStringLiteral("Field editor"));
    SetPrompt(QStringLiteral("Edit field"));
    setModal(false);
    // There is nothing to confirm, because changes reach the item as they are made.
    pnlButtons->hide();
    resize(ScaleForDpi(330), height());

    auto* v = new QVBoxLayout(pnlMain);
    v->setContentsMargins(0, 4, 0, 4);
    v->setSpacing(0);

    pnlFixed = fieldEditPanel(pnlMain, "pnlFixed");
    edFixed = fieldEditBox(fieldEditGrid(pnlFixed), 0, 0, QStringLiteral("&Fixed Text"), "edFixed");
    v->addWidget(pnlFixed);

    pnlPosition = fieldEditPanel(pnlMain, "pnlPosition");
    QGridLayout* pg = fieldEditGrid(pnlPosition);
    edLeft = fieldEditBox(pg, 0, 0, QStringLiteral("&Left"), "edLeft");
    edTop = fieldEditBox(pg, 0, 2, QStringLiteral("&Top"), "edTop");
    edWidth = fieldEditBox(pg, 1, 0, QStringLiteral("&Width"), "edWidth");
    edHeight = fieldEditBox(pg, 1, 2, QStringLiteral("&Height"), "edHeight");
    v->addWidget(pnlPosition);

    pnlRotation = fieldEditPanel(pnlMain, "pnlRotation");
    auto* rl = new QHBoxLayout(pnlRotation);
    rl->setContentsMargins(10, 4, 10, 4);
    auto* rotLabel = new QLabel(QStringLiteral("Rotation"), pnlRotation);
    btnRotate = new plat::Button(QStringLiteral("0"), pnlRotation);
    btnRotate->setObjectName(QStringLiteral("btnRotate"));
    btnRotate->setToolTip(QStringLiteral("Rotate by 90 degrees"));
    btnRotate->setContextMenuPolicy(Qt::NoContextMenu);
    // An auto-default button would be pressed by Enter in a dialog, so finishing a number with
    // Enter could turn the item.
    btnRotate->setAutoDefault(false);
    // The tag holds the rotation that ValuesToField writes; the caption only displays it.
    plat::SetTag(btnRotate, 0);
    rl->addWidget(rotLabel);
    rl->addWidget(btnRotate);
    rl->addStretch();
    v->addWidget(pnlRotation);

    pnlStretch = fieldEditPanel(pnlMain, "pnlStretch");
    auto* sl = new QHBoxLayout(pnlStretch);
    sl->setContentsMargins(10, 4, 10, 4);
    cbxStretch = new QCheckBox(QStringLiteral("&Stretch"), pnlStretch);
    cbxStretch->setObjectName(QStringLiteral("cbxStretch"));
    sl->addWidget(cbxStretch);
    sl->addStretch();
    v->addWidget(pnlStretch);

    pnlCharRotation = fieldEditPanel(pnlMain, "pnlCharRotation");
    edCharRotate = fieldEditBox(fieldEditGrid(pnlCharRotation), 0, 0, QStringLiteral("&Character Rotation"),
                                "edCharRotate");
    edCharRotate->setToolTip(QStringLiteral("Set the character rotation in degrees"));
    v->addWidget(pnlCharRotation);

    pnlLine = fieldEditPanel(pnlMain, "pnlLine");
    QGridLayout* lg = fieldEditGrid(pnlLine);
    edLineLength = fieldEditBox(lg, 0, 0, QStringLiteral("&Length"), "edLineLength");
    edLineWidth = fieldEditBox(lg, 0, 2, QStringLiteral("&Thickness"), "edLineWidth");
    v->addWidget(pnlLine);

    pnlUnits = fieldEditPanel(pnlMain, "pnlUnits");
    pnlUnits->setToolTip(QStringLiteral("Change the units"));
    auto* ul = new QHBoxLayout(pnlUnits);
    ul->setContentsMargins(10, 4, 10, 4);
    ul->addWidget(new QLabel(QStringLiteral("Set Units"), pnlUnits));
    selUnits = new TOnOff(pnlUnits);
    selUnits->setObjectName(QStringLiteral("selUnits"));
    selUnits->setToolTip(QStringLiteral("Change the units"));
    selUnits->SetOffPrompt(QStringLiteral("&Inches"));
    selUnits->SetOnPrompt(QStringLiteral("&Millimeters"));
    selUnits->FTrackBar->setFocusPolicy(Qt::StrongFocus);
    // The prompts' Alt keys move the switch (their mnemonics reach this
    // filter as shortcut events).
    selUnits->FOffPrompt->setBuddy(selUnits->FTrackBar);
    selUnits->FOnPrompt->setBuddy(selUnits->FTrackBar);
    selUnits->FOffPrompt->installEventFilter(this);
    selUnits->FOnPrompt->installEventFilter(this);
    selUnits->setFixedSize(ScaleForDpi(200), ScaleForDpi(30));
    selUnits->Arrange(true);
    ul->addWidget(selUnits);
    ul->addStretch();
    v->addWidget(pnlUnits);

    for (QLineEdit* box : measureBoxes()) {
        plat::SetTag(box, 1);
        box->setContextMenuPolicy(Qt::NoContextMenu);
    }
    // textEdited comes from typing alone, not from setText, so filling the boxes from code does
    // not start a write.
    for (QLineEdit* box : {edFixed, edLeft, edTop, edWidth, edHeight, edCharRotate, edLineLength, edLineWidth})
        connect(box, &QLineEdit::textEdited, this, [this, box] { controlChanged(box); });
    // Unlike textEdited, toggled also fires when code sets the check mark, so ValuesFromField
    // relies on FUpdating to keep it from writing back.
    connect(cbxStretch, &QCheckBox::toggled, this, [this] { controlChanged(cbxStretch); });
    btnRotate->OnClick = [this] { btnRotateClick(); };
    selUnits->OnChange = [this](QObject*) {
        if (!FUpdating)
            unitsChanged();
    };

    setTabOrder(edFixed, edLeft);
    setTabOrder(edLeft, edTop);
    setTabOrder(edTop, edWidth);
    setTabOrder(edWidth, edHeight);
    setTabOrder(edHeight, btnRotate);
    setTabOrder(btnRotate, cbxStretch);
    setTabOrder(cbxStretch, edCharRotate);
    setTabOrder(edCharRotate, edLineLength);
    setTabOrder(edLineLength, edLineWidth);
    setTabOrder(edLineWidth, selUnits->FTrackBar);

    FontDialogPROP.Font = BarcodeDefaultFont();
    // A job being replaced takes its fields with it.
    connect(&JobEvents(), &TJobEvents::JobClosed, this, [this] { SetField({}); });
    connect(&JobEvents(), &TJobEvents::JobLoaded, this, [this] { SetField({}); });
    Refresh();
}

// Each link is cleared only if it still points to this window; an editor that has since taken over
// the item or the label editor's slot keeps its place.
TfrmFieldEdit::~TfrmFieldEdit()
{
    // The label editor holds this window as its field editor.
    if (LabManFieldEditor().Editor == this)
        LabManFieldEditor() = {};
    // The item must not call a window that is gone.
    if (FField.field && FField.field->MyFieldEditor == this)
        FField.field->MyFieldEditor = nullptr;
    if (FField.brick && FField.brick->myFieldEditor == this)
        FField.brick->myFieldEditor = nullptr;
}

QList<QLineEdit*> TfrmFieldEdit::measureBoxes() const
{
    return {edLeft, edTop, edWidth, edHeight, edLineLength, edLineWidth};
}

TQzBaseField* TfrmFieldEdit::GetBaseField() const { return FField.field; }
TQzTextField* TfrmFieldEdit::GetTextField() const { return dynamic_cast<TQzTextField*>(FField.field); }
TQzLineField* TfrmFieldEdit::GetLineField() const { return dynamic_cast<TQzLineField*>(FField.field); }
TQzGraphicField* TfrmFieldEdit::GetGraphicField() const { return dynamic_cast<TQzGraphicField*>(FField.field); }
TTemplateBrick* TfrmFieldEdit::GetTemplate() const { return dynamic_cast<TTemplateBrick*>(FField.brick); }

// Makes item the edited one, or none if it is null or a brick that is not a template. The old
// item's link is dropped before the new one is set, so at most one item is tied here by this
// method.
void TfrmFieldEdit::SetField(TDocItem item)
{
    // The brick kinds this window edits are the templates.
    if (item.brick && !dynamic_cast<TTemplateBrick*>(item.brick))
        item = {};
    if (item.field == FField.field && item.brick == FField.brick) {
        // An item reporting the change this window is writing: the boxes
        // already hold it (and the one typed into keeps its text).
        if (!FUpdating)
            Refresh();
        return;
    }
    if (FField.field && FField.field->MyFieldEditor == this)
        FField.field->MyFieldEditor = nullptr;
    if (FField.brick && FField.brick->myFieldEditor == this)
        FField.brick->myFieldEditor = nullptr;
    FField = item;
    if (item.field)
        item.field->MyFieldEditor = this;
    if (item.brick)
        item.brick->myFieldEditor = this;
    // Runs after FField and the link are set, because the panels and values are read from FField.
    Refresh();
}

// The steps build on each other: panel visibility decides the height, and the units must be
// settled before ValuesFromField formats any length.
void TfrmFieldEdit::Refresh()
{
    const TQzBaseField* f = FField.field;
    const bool none = FField.isNull();
    const bool text = dynamic_cast<const TQzTextField*>(f) != nullptr;
    const bool barcode = dynamic_cast<const TQzBarCodeField*>(f) != nullptr;
    const bool line = dynamic_cast<const TQzLineField*>(f) != nullptr;
    const bool picture = dynamic_cast<const TQzGraphicField*>(f) != nullptr;
    // A text field that takes its content from a named counter offers rotation alone; the
    // position, text, stretch and units panels are hidden for it. Bar codes are excepted and keep
    // the full set.
    const bool rotationOnly = text && !barcode && !f->CounterName().isEmpty();

    if (none)
        SetPrompt(QStringLiteral("(No selection)"));
    else if (rotationOnly)
        SetPrompt(QStringLiteral("Field Rotation"));
    else
        SetPrompt(fieldEditKind(FField) + (f ? QStringLiteral(" field") : QStringLiteral(" template"))
                  + QStringLiteral(" editor"));

    // With nothing selected the text panels stay up, showing empty or zero values.
    const bool textish = text || none;
    pnlPosition->setHidden(rotationOnly);
    pnlUnits->setHidden(rotationOnly);
    pnlFixed->setVisible(textish && !rotationOnly);
    pnlCharRotation->setVisible(textish && !rotationOnly);
    pnlStretch->setVisible(textish && !rotationOnly);
    pnlRotation->setVisible(none || line || picture || text || FField.brick);
    pnlLine->setVisible(line);

    // FUpdating holds back the switch's OnChange here. The direct call to unitsChanged below does
    // the work once, even if the position did not move.
    FUpdating = true;
    selUnits->SetPosition(UnitsCode() == 0 ? 0 : 1);
    FUpdating = false;
    unitsChanged();
    fitHeight();
    ValuesFromField();
}

void TfrmFieldEdit::fitHeight()
{
    // The layout must be recalculated first, or its size hint could still count panels that were
    // just hidden. Only the height changes; the width stays as the user left it.
    pnlMain->layout()->activate();
    resize(width(), pnlTop->height() + pnlMain->layout()->sizeHint().height());
}

// Text and FShown are set together, so a box filled this way counts as not edited.
void TfrmFieldEdit::setBox(QLineEdit* box, const QString& text)
{
    box->setText(text);
    box->setModified(false);
    FShown[box] = text;
}

void TfrmFieldEdit::setMeasure(QLineEdit* box, int32_t mu) { setBox(box, fieldEditMuText(mu, FBoxUnits)); }

// Compares texts, not the modified flag: a box typed into and then put back to its shown text has
// nothing to write.
bool TfrmFieldEdit::edited(const QLineEdit* box) const { return box->text() != FShown.value(box); }

void TfrmFieldEdit::setRotationShown(int32_t degrees)
{
    plat::SetTag(btnRotate, degrees);
    btnRotate->setText(QString::number(degrees));
}

void TfrmFieldEdit::ValuesFromField()
{
    // The former state is put back at the end instead of false, so a caller that is itself
    // updating stays protected.
    const bool was = FUpdating;
    FUpdating = true;
    if (TQzBaseField* f = FField.field) {
        setMeasure(edLeft, f->muLeft());
        setMeasure(edTop, f->muTop());
        setMeasure(edWidth, f->muWidth());
        setMeasure(edHeight, f->muHeight());
        cbxStretch->setChecked(f->StretchToBorder);
        setRotationShown(f->Rotation());
        if (auto* t = dynamic_cast<TQzTextField*>(f)) {
            setBox(edFixed, t->FixedText());
            setBox(edCharRotate, QString::number(t->CharRotation()));
        }
        if (auto* l = dynamic_cast<TQzLineField*>(f)) {
            setMeasure(edLineLength, l->muLineLength());
            setMeasure(edLineWidth, l->muLineWidth());
        }
        // A graphic has its own stretch setting, which overrides the border flag put into the same
        // check box above.
        if (auto* g = dynamic_cast<TQzGraphicField*>(f))
            cbxStretch->setChecked(g->Stretch());
    } else if (auto* b = dynamic_cast<TTemplateBrick*>(FField.brick)) {
        setMeasure(edLeft, b->muLeft());
        setMeasure(edTop, b->muTop());
        setMeasure(edWidth, b->GetmuWidth());
        setMeasure(edHeight, b->GetmuHeight());
        setRotationShown(b->GetRotation());
    } else {
        for (QLineEdit* box : measureBoxes())
            setMeasure(box, 0);
        cbxStretch->setChecked(false);
        setBox(edFixed, QString());
        setRotationShown(0);
        setBox(edCharRotate, QStringLiteral("0"));
    }
    FUpdating = was;
}

void TfrmFieldEdit::ValuesToField()
{
    // Only boxes the user changed are written: in inches a box shows the
    // value rounded to 1/1000 in, and writing that back would move every
    // other edge of the item by a few micrometres.
    auto measure = [this](QLineEdit* box, auto&& set) {
        // For example, 1000 micrometres shows as 0.039 in, which would read back as about 991. An
        // untouched box is skipped, so the 1000 stays.
        if (edited(box))
            set(fieldEditTextMu(box->text(), FBoxUnits));
    };
    if (TQzBaseField* f = FField.field) {
        measure(edLeft, [f](int32_t v) { f->SetmuLeft(v); });
        measure(edTop, [f](int32_t v) { f->SetmuTop(v); });
        measure(edWidth, [f](int32_t v) { f->SetmuWidth(v); });
        measure(edHeight, [f](int32_t v) { f->SetmuHeight(v); });
        // The flag is written directly by the model; the field is marked
        // here so that the change counts as one to save.
        if (f->StretchToBorder != cbxStretch->isChecked()) {
            f->StretchToBorder = cbxStretch->isChecked();
            f->Altered = true;
        }
        // Rotation has no edited test; the button's tag is written on every pass, so it must match
        // the item before any other control triggers a write.
        f->SetRotation(plat::Tag(btnRotate));
        if (auto* t = dynamic_cast<TQzTextField*>(f)) {
            t->SetFixedText(edFixed->text());
            const QString cr = edCharRotate->text().trimmed();
            bool ok = false;
            // Text that is no whole number, such as a lone minus sign while typing, leaves the old
            // character rotation in place. So does 3000000000, which fits 64 bits but not the
            // model's 32.
            const qlonglong degrees = cr.toLongLong(&ok);
            if (IsSignedInteger(cr) && ok && degrees >= std::numeric_limits<int32_t>::min()
                && degrees <= std::numeric_limits<int32_t>::max())
                t->SetCharRotation(int32_t(degrees));
            // Refitting comes after the text and both rotations are set, so it works from the new
            // values. A field outside a definition set is not refitted.
            if (t->GetFitMe())
                if (TLabelDefinitionSet* set = fieldEditDefinitionSet(*t))
                    TLabelDefinitionSetHelper::RefitField(*set, *t);
        }
        if (auto* l = dynamic_cast<TQzLineField*>(f)) {
            measure(edLineLength, [l](int32_t v) { l->SetmuLineLength(v); });
            measure(edLineWidth, [l](int32_t v) { l->SetmuLineWidth(v); });
        }
        // For a graphic the one check box drives two settings: the border flag above and its own
        // stretch.
        if (auto* g = dynamic_cast<TQzGraphicField*>(f))
            g->SetStretch(cbxStretch->isChecked());
    } else if (auto* b = dynamic_cast<TTemplateBrick*>(FField.brick)) {
        measure(edLeft, [b](int32_t v) { b->SetmuLeft(v); });
        measure(edTop, [b](int32_t v) { b->SetmuTop(v); });
        measure(edWidth, [b](int32_t v) { b->SetmuWidth(v); });
        measure(edHeight, [b](int32_t v) { b->SetmuHeight(v); });
        b->SetRotation(plat::Tag(btnRotate));
    } else {
        // With nothing to edit, neither the redraw nor OnModify is reached.
        return;
    }
    // What the boxes hold now is written, so later passes skip them until their text changes
    // again. The texts themselves are left alone, which keeps the cursor and half-typed numbers
    // intact.
    for (QLineEdit* box : measureBoxes())
        FShown[box] = box->text();

    // The label editor is asked first; the page view is refreshed only if that callback is unset
    // or returns false.
    if (!(RefreshLabelEditor && RefreshLabelEditor()))
        EditingShell().RefreshImage();
    if (OnModify)
        OnModify();
}

// Entry point for changes made by the user; sender is the control that changed.
void TfrmFieldEdit::controlChanged(QWidget* sender)
{
    if (FUpdating)
        return;
    // Stays set through the writes, because the item may report its change back through SetField,
    // and a Refresh then would overwrite the box being typed into.
    FUpdating = true;
    for (QLineEdit* box : findChildren<QLineEdit*>())
        if (box != sender)
            box->setModified(false);
    ValuesToField();
    // A line's general size and its length follow each other along the
    // line's direction. The copy is written at once: the line is drawn from
    // its length, so a width typed alone would not show.
    if (TQzLineField* l = GetLineField()) {
        // The remainder keeps its sign in C++, so -90 gives -90, then 270 after adding 360; the
        // second remainder brings 450, which is 90 plus 360, back to 90.
        const int32_t r = ((l->Rotation() % 360) + 360) % 360;
        // An upright line runs along its height, a level one along its width. At other angles
        // neither side equals the length, so nothing is copied.
        QLineEdit* along = r == 90 || r == 270 ? edHeight : r == 0 || r == 180 ? edWidth : nullptr;
        QLineEdit* copy = nullptr;
        if (along && sender == along)
            copy = edLineLength;
        else if (along && sender == edLineLength)
            copy = along;
        // A copy is chosen only when sender is one of the two boxes, which is what makes the cast
        // to QLineEdit valid.
        if (copy && copy->text() != static_cast<QLineEdit*>(sender)->text()) {
            // setText leaves FShown at the old text, so the copy counts as edited and the second
            // pass writes it. The sender's box was marked as written by the first pass and is
            // skipped.
            copy->setText(static_cast<QLineEdit*>(sender)->text());
            ValuesToField();
        }
    }
    FUpdating = false;
}

void TfrmFieldEdit::btnRotateClick()
{
    if (FField.isNull())
        return;
    int32_t r = plat::Tag(btnRotate);
    switch (r) {
    case 0: r = 90; break;
    case 90: r = 180; break;
    case 180: r = 270; break;
    case 270: r = 0; break;
    default: break; // another value stays
    }
    // The new angle must be in the tag before controlChanged runs, since ValuesToField takes the
    // rotation from there.
    setRotationShown(r);
    controlChanged(btnRotate);
}

// Brings the shared units code and the box texts in line with the switch. The item is not written,
// since its micrometres do not depend on the display unit.
void TfrmFieldEdit::unitsChanged()
{
    const uint8_t old = FBoxUnits;
    // Switch positions 0 and 1 become the codes 0 and 2 used for FBoxUnits.
    const uint8_t now = uint8_t(selUnits->Position() * 2);
    UnitsCode() = now;
    FBoxUnits = now;
    // Refresh calls this each time, so an unchanged unit must not touch the texts or the stored
    // setting.
    if (now == old)
        return;
    WriteRegString(0, QStringLiteral("settings"), QStringLiteral("Units"),
                   now == 0 ? QStringLiteral("inches") : QStringLiteral("millimeters"));
    const bool was = FUpdating;
    FUpdating = true;
    for (QLineEdit* box : measureBoxes()) {
        // Has to be read before the text is replaced, because edited compares the current text
        // with FShown.
        const bool keep = edited(box);
        // The conversion goes through micrometres: 1 in inches is read as 25400 and shown as 25.4
        // in millimetres.
        const QString converted = fieldEditMuText(fieldEditTextMu(box->text(), old), now);
        box->setText(converted);
        // A box typed into but not written yet stays one to write.
        if (!keep)
            FShown[box] = converted;
    }
    FUpdating = was;
}

void TfrmFieldEdit::DoShow()
{
    // The units or the item's values may have changed while the window was hidden, so the controls
    // are filled again before it appears.
    Refresh();
    TfrmQzOK::DoShow();
}

bool TfrmFieldEdit::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::Shortcut && (watched == selUnits->FOffPrompt || watched == selUnits->FOnPrompt)) {
        selUnits->SetPosition(watched == selUnits->FOnPrompt ? 1 : 0);
        selUnits->FTrackBar->setFocus(Qt::ShortcutFocusReason);
        // Taking the event stops the label's own response, which would only move the focus to its
        // buddy and leave the switch where it was.
        return true;
    }
    return TfrmQzOK::eventFilter(watched, event);
}

// Makes the window on first use, and again after FreeFrmFieldEdit; use frmFieldEditIfMade where
// asking must not create one, and expect nullptr from it.
TfrmFieldEdit* frmFieldEdit()
{
    if (!g_fieldEdit)
        g_fieldEdit = new TfrmFieldEdit(nullptr);
    return g_fieldEdit.data();
}

TfrmFieldEdit* frmFieldEditIfMade() { return g_fieldEdit.data(); }

// Deleting a null pointer does nothing, so this may be called when the window was never made or is
// already gone.
void FreeFrmFieldEdit() { delete g_fieldEdit.data(); }
