// The designer's text commands (typeface, size steps, fitting, stretching,
// the font dialogs, reset, colour, alignment, layout, clipping, case, the
// program-wide character marks, fixed text typed into the ribbon, the
// barcode text switches) and its colour commands (fill and line colours,
// the job's colour coding, Data Matrix options, legacy shapes). Thermal
// jobs choose black or white in their own dialog. The rules without widgets
// live in workshop/model/WorkshopText.
#include "workshop/frmWorkshop.h"

#include "barcodes/BarData.h"
#include "barcodes/ui/frmDataMatrixWhiteOptions.h"
#include "designer/ui/DesignBoxWidget.h"
#include "designitems/DesignBoxHelper.h"
#include "designitems/Design_Ridurado_Barcodes.h"
#include "designitems/Design_Ridurado_Items.h"
#include "document/JobInfo.h"
#include "document/JobSet.h"
#include "document/TextField.h"
#include "foundation/Features.h"
#include "foundation/PrnRec.h"
#include "foundation/ProductInfo.h"
#include "foundation/RegFont.h"
#include "foundation/classGraphicUtils.h"
#include "foundation/regutils.h"
#include "foundation/ui/Confirm.h"
#include "foundation/ui/Ribbon.h"
#include "platform/rtl/Format.h"
#include "printing/ui/FormOptions.h"
#include "workshop/WorkshopImages.h"
#include "workshop/frmThermalColourOptions.h"
#include "workshop/model/WorkshopText.h"

#include <QAction>
#include <QColorDialog>
#include <QComboBox>
#include <QFontComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPainter>
#include <QStyledItemDelegate>
#include <QToolButton>

#include <memory>

namespace {

// Turns the ribbon's text and colour commands into changes on the design items, the field
// information in fFieldFontInfo and the ribbon's own controls. initTextCommands connects the
// actions; the handlers leave the item changes to workshop or TDesignBoxHelper functions, whose
// results tell whether anything changed and MarkDesignModified is due. Font commands first update
// fFieldFontInfo and then pass its values on through ApplyFieldFont and UpdateDesignItemsFont.
// While code sets a control it holds a TTextWindowUpdate, and handlers that test IsUpdating ignore
// the signals this causes.
const QString kCharMarksKey = QStringLiteral("settings\\Options");
const QString kTextCommandsTitle = QStringLiteral("Vuzer Ovodirod");
const QString kColourCodingQuestion =
    QStringLiteral("Register colour coding is currently active, do you want to disable this?");

// The function-local static is created at first use and shared by the whole program. It is
// returned by reference so that SetColourDialog can assign to it; while it is empty,
// RunColourDialog uses Qt's dialog.
std::function<bool(QWidget*, TColor&, const QString&)>& colourDialogHook()
{
    static std::function<bool(QWidget*, TColor&, const QString&)> hook;
    return hook;
}

// Brackets a stretch of code in which the window sets its own controls, and ends the bracket on
// every return. It has to be a named local variable, because an unnamed temporary would end the
// update in the same statement.
struct TTextWindowUpdate {
    explicit TTextWindowUpdate(TfrmWorkshop* w) : fW(w) { fW->BeginUpdate(); }
    ~TTextWindowUpdate() { fW->EndUpdate(); }
    TfrmWorkshop* fW;
};

// The character marks: action, print record switch, settings value.
struct TCharMark {
    const char* Action;
    // A pointer to member, so the loops can reach the right switch of any record with
    // rec.*m.Switch.
    bool TPrnRec::*Switch;
    const char* Value;
    // The picture for the unchecked state. The code adds 1 for the checked state, so that picture
    // has to follow directly in the image list.
    int Image;
};
// The loops over this table connect, load, apply and store the marks, so a new mark needs a row
// here. The action's object name must equal the Action text, since actTextModsClick looks the row
// up by it.
const TCharMark kCharMarks[] = {{"actUnderline6", &TPrnRec::Underline6, "Underline6", workshop::imgUnderline6},
                                {"actUnderline8", &TPrnRec::Underline8, "Underline8", workshop::imgUnderline8},
                                {"actUnderline9", &TPrnRec::Underline9, "Underline9", workshop::imgUnderline9},
                                {"actSlashZero", &TPrnRec::SubZero, "SubZero", workshop::imgSlashZero}};

// Goes by the order of the selection array and returns null when no text is selected, which
// callers have to test.
TDesignBoxItemBaseText* firstSelectedText(TDesignBox& box)
{
    for (TDesignBoxBaseItem* item : box.getSelectedItemsArray())
        if (auto* t = dynamic_cast<TDesignBoxItemBaseText*>(item))
            return t;
    return nullptr;
}

// A drop-down button of the text page shows the picture of the action it
// last ran beside its caption.
void showActionOn(const TfrmWorkshop* window, const char* button, QAction* action)
{
    // If the button or the action is absent, the button keeps its present picture.
    if (auto* b = window->Control<QToolButton>(QLatin1String(button)); b && action) {
        b->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
        b->setIcon(action->icon());
    }
}

} // namespace

// Replaces the colour dialog for all windows, not only for this one. Passing an empty function
// brings Qt's dialog back.
void TfrmWorkshop::SetColourDialog(std::function<bool(QWidget*, TColor&, const QString&)> dialog)
{
    colourDialogHook() = std::move(dialog);
}

// The colour is both the preselection and the result. With Qt's dialog it is written only after a
// choice, so a cancelled call leaves the caller's value as it was.
bool TfrmWorkshop::RunColourDialog(TColor& colour, const QString& title)
{
    if (colourDialogHook())
        return colourDialogHook()(this, colour, title);
    const QColor chosen = QColorDialog::getColor(plat::ToQColor(colour), this, title);
    // Qt returns an invalid colour when the dialog is cancelled.
    if (!chosen.isValid())
        return false;
    colour = plat::RGB(chosen.red(), chosen.green(), chosen.blue());
    return true;
}

// --- binding --------------------------------------------------------------------

// The points and fitting of the information, the height of the selected text.
static void showTextSize(TfrmWorkshop& w, TDesignBox& box)
{
    w.ShowFieldFontInfo();
    // Without a selected text the height shown before stays in place.
    if (TDesignBoxItemBaseText* t = firstSelectedText(box))
        w.PropertyPanel().ShowFontSize(t->GetFontSizeMM());
}

// Connects the actions and loads the stored character marks. It is meant to run once: a second run
// would add a second set of connections, and each click would then carry out its command twice.
void TfrmWorkshop::initTextCommands()
{
    const auto act = [this](const char* n) { return Action(QLatin1String(n)); };
    // Commands that do nothing while the window sets its controls.
    const auto guarded = [this](QAction* a, std::function<void()> run) {
        // An action the window does not have is left out without a message. Using the window as
        // the connection's context ends the connection when the window is destroyed.
        if (a)
            connect(a, &QAction::triggered, this, [this, run] {
                // The test is made when the action fires, not when it is connected.
                if (!IsUpdating())
                    run();
            });
    };
    const auto always = [this](QAction* a, std::function<void()> run) {
        if (a)
            connect(a, &QAction::triggered, this, [run] { run(); });
    };
    guarded(act("actFontSizeInc"), [this] { AlterFontSize(2); });
    guarded(act("actFontSizeDec"), [this] { AlterFontSize(-2); });
    always(fProps->actFontAutoSize, [this] { actFontAutoSizeExecute(); });
    always(act("actNoTextAutosize"), [this] { actNoTextAutosizeExecute(); });
    always(fProps->actStretchToBorders, [this] { actStretchToBordersExecute(); });
    always(act("actSetFont"), [this] { actSetFontExecute(); });
    always(act("actGlobalFont"), [this] { actGlobalFontExecute(); });
    always(act("actResetFont"), [this] { actResetFontExecute(); });
    always(act("actFontColour"), [this] { actFontColourExecute(); });
    // The three actions share one handler, which learns from the captured action which of them was
    // clicked.
    for (const char* n : {"actAlignLeft", "actAlignCentre", "actAlignRight"}) {
        QAction* a = act(n);
        guarded(a, [this, a] { actAlignExecute(a); });
    }
    for (const char* n : {"actLayoutTop", "actLayoutMiddle", "actLayoutBottom"}) {
        QAction* a = act(n);
        guarded(a, [this, a] { actTextLayoutExecute(a); });
    }
    guarded(act("actClipToRect"), [this] { actClipToRectExecute(); });
    for (const char* n : {"actCaseNormal", "actCaseUpper", "actCaseLower"}) {
        QAction* a = act(n);
        always(a, [this, a] { actTextCaseExecute(a); });
    }
    for (const TCharMark& m : kCharMarks) {
        QAction* a = act(m.Action);
        guarded(a, [this, a] { actTextModsClick(a); });
    }
    // The argument says which of the two switches the user clicked, because FollowTextBelow
    // adjusts the pair differently for each.
    guarded(fProps->actTextBelow, [this] { actBarCodeTextExecute(true); });
    guarded(fProps->actCutInText, [this] { actBarCodeTextExecute(false); });
    always(act("actBrushColour"), [this] { ChooseFillColour(); });
    always(act("actFontBackgroundColour"), [this] { ChooseFillColour(); });
    always(act("actPenColour"), [this] { actPenColourExecute(); });
    always(act("actColourOptions"), [this] { actColourOptionsExecute(); });
    always(act("actDataMatrixOptions"), [this] { EditDataMatrixOptions(); });

    // The character marks are the program's: read them as stored.
    TPrnRec& rec = PrnRec();
    // From here to the end of the method the ticks are set by code, so the update bracket stays
    // open for the whole loop.
    TTextWindowUpdate w(this);
    for (const TCharMark& m : kCharMarks) {
        // The present switch is handed over as the default, so a mark without a stored value keeps
        // its state. A stored value other than 1 switches the mark off.
        rec.*m.Switch = ReadRegString(0, kCharMarksKey, QLatin1String(m.Value), rec.*m.Switch ? QStringLiteral("1")
                                                                                             : QStringLiteral("0")) ==
                        QLatin1String("1");
        if (QAction* a = act(m.Action)) {
            a->setChecked(rec.*m.Switch);
            a->setProperty("ImageIndex", m.Image + (rec.*m.Switch ? 1 : 0));
        }
    }
}

// --- sizes --------------------------------------------------------------------

void TfrmWorkshop::AlterFontSize(int step)
{
    if (IsUpdating())
        return;
    // Declared outside the block because the modified mark is set after the update bracket has
    // closed.
    workshop::TFontSizeStep r;
    {
        TTextWindowUpdate w(this);
        // A size stepped by hand excludes automatic fitting and stretching, so both ticks go and
        // the drop-down button shows the action for no fitting.
        fProps->actFontAutoSize->setChecked(false);
        fProps->actStretchToBorders->setChecked(false);
        showActionOn(this, "btnTextAutoSize", Action(QStringLiteral("actNoTextAutosize")));
        // The qualified name picks the rule function; unqualified, the call would mean this method
        // itself.
        r = workshop::AlterFontSize(*FDesignBox, *fFieldFontInfo, CurrentField(), step);
        if (!r.Changed.empty()) {
            // When texts of different sizes are stepped together, the box can show only one size,
            // and the last changed item provides it, for the points and the millimetres alike.
            fProps->cmbFontSize->setCurrentText(QString::number(r.LastSize));
            if (auto* t = dynamic_cast<TDesignBoxItemBaseText*>(r.Changed.back()))
                fProps->ShowFontSize(t->GetFontSizeMM());
        }
        // The field is told only when it was among the changed texts; otherwise its font must stay
        // as it is.
        if (r.CurrentField)
            ApplyFieldFont(this, &fFieldFontInfo->Font(), false, int(fFieldFontInfo->getAutoSizeFont()));
    }
    if (!r.Changed.empty())
        MarkDesignModified();
}

void TfrmWorkshop::actFontAutoSizeExecute()
{
    // Fitting belongs to a field, so nothing happens without a current one.
    if (!CurrentField())
        return;
    showActionOn(this, "btnTextAutoSize", fProps->actFontAutoSize);
    TTextWindowUpdate w(this);
    // The tick is set, not read: clicking an action that is already on would otherwise switch it
    // off. Fitting ends through actNoTextAutosize, a size entry or a size step.
    fProps->actFontAutoSize->setChecked(true);
    fProps->actStretchToBorders->setChecked(false);
    workshop::FontAutoSizeOn(*FDesignBox, *fFieldFontInfo);
    ApplyFieldFont(this, &fFieldFontInfo->Font(), false, int(fFieldFontInfo->getAutoSizeFont()));
    ShowFont();
    showTextSize(*this, *FDesignBox);
    MarkDesignModified();
}

void TfrmWorkshop::actNoTextAutosizeExecute()
{
    QAction* noAuto = Action(QStringLiteral("actNoTextAutosize"));
    showActionOn(this, "btnTextAutoSize", noAuto);
    TTextWindowUpdate w(this);
    // This comes first because the calls below read the font and the fitting state back from
    // fFieldFontInfo.
    workshop::FontAutoSizeOff(*FDesignBox, *fFieldFontInfo);
    ApplyFieldFont(this, &fFieldFontInfo->Font(), false, int(fFieldFontInfo->getAutoSizeFont()));
    UpdateDesignItemsFont(*fFieldFontInfo);
    MarkDesignModified();
    ShowFont();
    showTextSize(*this, *FDesignBox);
    // The ticks are cleared while the bracket from above is still open, so this does not count as
    // a click.
    fProps->actStretchToBorders->setChecked(false);
    fProps->actFontAutoSize->setChecked(false);
}

void TfrmWorkshop::actStretchToBordersExecute()
{
    showActionOn(this, "btnTextAutoSize", fProps->actStretchToBorders);
    TDesignBoxUpdateGuard update(*FDesignBox);
    TTextWindowUpdate w(this);
    // The click has already switched the action, so its state is the one the user wants now.
    const bool on = fProps->actStretchToBorders->isChecked();
    fFieldFontInfo->SetStretch(on);
    // Stretching and fitting exclude each other. Switching stretching off does not bring fitting
    // back.
    if (on)
        fProps->actFontAutoSize->setChecked(false);
    // The field keeps its own copy of the switch, which has to agree with fFieldFontInfo.
    if (TQzTextField* f = CurrentField())
        f->StretchToBorder = on;
    ApplyFieldFont(this, &fFieldFontInfo->Font(), false, int(fFieldFontInfo->getAutoSizeFont()));
    UpdateDesignItemsFont(*fFieldFontInfo);
    ShowFont();
    showTextSize(*this, *FDesignBox);
    MarkDesignModified();
}

void TfrmWorkshop::cmbFontNameSelectFontName(const QString& name)
{
    // Filling the combo box by code also arrives here; without this test it would overwrite the
    // field's font.
    if (IsUpdating() || name.isEmpty())
        return;
    // A copy in which only the name changes, so size, colour and style survive the new typeface.
    plat::Font font = fFieldFontInfo->Font();
    font.Name = name;
    fFieldFontInfo->SetFont(&font);
    ApplyFieldFont(this, &font, false, int(fFieldFontInfo->getAutoSizeFont()));
    UpdateDesignItemsFont(*fFieldFontInfo);
    ShowFont();
    // Removing the name before putting it in front avoids duplicates: choosing B from A, B, C
    // gives B, A, C.
    fRecentFonts.removeAll(name);
    fRecentFonts.prepend(name);
    MarkDesignModified();
}

// Sends each kind of ribbon entry to its handler. The two text kinds do not use the text argument,
// since txtTextFieldChange reads the edit itself. An unknown font name changes nothing in the
// design.
void TfrmWorkshop::ApplyTextEdit(TTextEdit edit, const QString& text)
{
    switch (edit) {
    case TTextEdit::FontName: cmbFontNameSelectFontName(text); return;
    // The field's font goes back in the box.
    case TTextEdit::UnknownFontName:
        if (!IsUpdating())
            ShowFont();
        return;
    case TTextEdit::FontSize: cmbFontSizeChange(text); return;
    case TTextEdit::FieldText: txtTextFieldChange(fProps->txtTextField); return;
    case TTextEdit::BarcodeText: txtTextFieldChange(fProps->txtBarCode); return;
    }
}

void TfrmWorkshop::cmbFontSizeChange(const QString& text)
{
    if (IsUpdating())
        return;
    bool ok = false;
    int size = text.trimmed().toInt(&ok);
    // Text that is not a whole number counts as no size: " 12 " gives 12, while "abc" and "10.5"
    // give -1. In that case, and for 0, the font keeps its size.
    if (!ok)
        size = -1;
    plat::Font font = fFieldFontInfo->Font();
    if (size > 0) {
        font.SetSize(size);
        fFieldFontInfo->SetFont(&font);
        // The size is recorded as given by the user in addition to being set on the font.
        fFieldFontInfo->SetGivenSize(size);
    }
    // An entry in the size box ends fitting and stretching. Both are cleared before
    // getAutoSizeFont is read for ApplyFieldFont below.
    fFieldFontInfo->SetAutoSize(false);
    fFieldFontInfo->SetStretch(false);
    {
        TTextWindowUpdate w(this);
        fProps->actFontAutoSize->setChecked(false);
        fProps->actStretchToBorders->setChecked(false);
    }
    ApplyFieldFont(this, &font, false, int(fFieldFontInfo->getAutoSizeFont()));
    UpdateDesignItemsFont(*fFieldFontInfo);
    ShowFont();
    showTextSize(*this, *FDesignBox);
    MarkDesignModified();
}

// --- the font dialogs ---------------------------------------------------------------

void TfrmWorkshop::actSetFontExecute()
{
    TQzTextField* f = CurrentField();
    // Both are needed: the field supplies the font, and a selected text has to be there to receive
    // it.
    if (!f || !firstSelectedText(*FDesignBox)) {
        ShowInfo(QStringLiteral("Please select a text item on the design"), QStringLiteral("No text item selected"),
                 ProductInfo().ApplicationTitle);
        return;
    }
    plat::Font font = f->GetFont();
    // The dialog opens with the size the text is fitted to, so the user starts from what is on the
    // design.
    font.SetSize(f->GetFitSize());
    if (!RunFieldFontDialog(this, font))
        return;
    // Only a different size ends fitting. With a fitted size of 14, choosing 18 switches FitMe off
    // and stores 18; leaving 14 keeps the text fitted even if the typeface changes.
    if (font.Size() != f->GetFitSize()) {
        f->SetFitMe(false);
        f->GetFont().SetSize(font.Size());
    }
    // Read after the block above, because a new size may just have switched fitting off.
    fFieldFontInfo->SetAutoSize(f->FitMe());
    fFieldFontInfo->SetOwnFont(false);
    fFieldFontInfo->SetFont(&font);
    UpdateDesignItemsFont(*fFieldFontInfo);
    ApplyFieldFont(this, &font, false, int(fFieldFontInfo->getAutoSizeFont()));
    ShowFont();
    showTextSize(*this, *FDesignBox);
    MarkDesignModified();
}

void TfrmWorkshop::actGlobalFontExecute()
{
    // The job may be null; the default font can still be changed, and only the steps concerning
    // the job are left out.
    TJobSet* job = CurrentJob();
    const auto refuse = [](const QString& text) { ShowInfoOK(text, kTextCommandsTitle, ProductInfo().ApplicationTitle); };
    // Both refusals come before the dialog, so the user does not choose a font in vain.
    if (HasFeature(swVuvizerod)) {
        refuse(QStringLiteral("This feature is disabled for vuvizerod jobs"));
        return;
    }
    if (job && job->JobInfo && job->JobInfo->FLock) {
        refuse(QStringLiteral("This feature is disabled for locked jobs"));
        return;
    }
    // The dialog works on a copy, so cancelling leaves the program's default untouched.
    plat::Font font = BarcodeDefaultFont();
    if (!RunFieldFontDialog(this, font))
        return;
    // The assignment goes through a reference into the program's own font object. It has to come
    // before job->SetFont, which is given that same object.
    BarcodeDefaultFont() = font;
    fFieldFontInfo->SetFont(&font);
    fFieldFontInfo->SetOwnFont(false);
    if (job) {
        // The program's font object itself: fields without their own font
        // keep following it instead of taking a copy as their own.
        job->SetFont(BarcodeDefaultFont());
        job->SetAltered(true);
    }
    WriteRegFont(font, QStringLiteral("settings"), QStringLiteral("defaultFont"));
    SetActionHint(Action(QStringLiteral("actResetFont")), nullptr,
                  plat::Format(QStringLiteral("Reset the selected objects to the default typeface of %s"), font.Name));
    if (OnFontChanged)
        OnFontChanged(this, font, int(fFieldFontInfo->getAutoSizeFont()), false);
    // The job is marked altered in any case, but the design only if at least one item took the new
    // font.
    if (workshop::ApplyDefaultFont(*FDesignBox, font) > 0)
        MarkDesignModified();
}

void TfrmWorkshop::actResetFontExecute()
{
    // The result carries the number of changed items and whether a text field was among them; the
    // two decide separately what is refreshed below.
    const workshop::TResetFont r =
        workshop::ResetFont(*FDesignBox, *fFieldFontInfo, BarcodeDefaultFont(), fSettings->getActiveLabelColour());
    UpdateDesignItemsFont(*fFieldFontInfo);
    // The last argument goes with the kind of button: 0 here for the text colour, 1 for the two
    // fill buttons below, 2 where the line colour is shown.
    fProps->SetColourButtonGlyph(fProps->btnFontColour, fFieldFontInfo->Font().FontColor, 0);
    if (r.TextField) {
        fProps->SetColourButtonGlyph(fProps->btnTextColourBG, plat::clWhite, 1);
        fProps->SetColourButtonGlyph(fProps->btnFillColour, plat::clWhite, 1);
    }
    if (r.Changed > 0) {
        ShowFont();
        showTextSize(*this, *FDesignBox);
        MarkDesignModified();
    }
}

// --- colour ----------------------------------------------------------------------

void TfrmWorkshop::actFontColourExecute()
{
    TDesignBoxItemBaseText* item = firstSelectedText(*FDesignBox);
    if (!item)
        return;
    TJobSet* job = CurrentJob();
    TColor c = item->Font().Color();
    if (job && job->GetThermal()) {
        // The present colour is first turned into a preselection that suits the thermal dialog, as
        // the item may have a colour the dialog does not offer.
        c = workshop::ThermalPreselection(c);
        if (!ChooseThermalColour(this, QStringLiteral("Select Text Colour"), c))
            return;
        SetFontColor(c);
    } else {
        // The question comes before the colour dialog, and answering no leaves both the design and
        // the colour coding as they are.
        if (workshop::ColourCodingAsks(job) && !ConfirmYesNo(kColourCodingQuestion, kTextCommandsTitle, ProductInfo().ApplicationTitle))
            return;
        // A colour-coded job starts the dialog with its own foreground colour instead of that of
        // the selected text.
        if (job && job->JobInfo && job->JobInfo->FColourCoded)
            c = job->JobInfo->FColourFG;
        if (!RunColourDialog(c, QStringLiteral("Text Colour")))
            return;
        SetFontColor(c);
    }
    MarkDesignModified();
}

// Gives the colour to the selected texts and then brings the field, the button and the object list
// into line. The button shows the new colour even when no item changed.
void TfrmWorkshop::SetFontColor(TColor colour)
{
    const workshop::TFontColourChange r =
        workshop::SetFontColour(*FDesignBox, CurrentJob(), colour, CurrentField(), *fFieldFontInfo);
    if (r.CurrentField)
        ApplyFieldFont(this, &fFieldFontInfo->Font(), false, int(fFieldFontInfo->getAutoSizeFont()));
    // fColourCoded is the window's copy of the job's switch, so it has to follow when the change
    // of colour has ended the coding.
    if (r.CodingEnded)
        fColourCoded = false;
    fProps->SetColourButtonGlyph(fProps->btnFontColour, colour, 0);
    const TDesignBoxItemArray selected = FDesignBox->getSelectedItemsArray();
    if (!selected.empty())
        ObjectListSelect(selected.front());
    if (!r.Changed.empty())
        MarkDesignModified();
}

// A swatch already carries its colour and is applied directly; any other menu entry opens the
// dialog belonging to the button. Buttons other than those for text and line colour count as fill
// buttons.
void TfrmWorkshop::ColourButtonChosen(QToolButton* button, bool swatch, TColor colour)
{
    TJobSet* job = CurrentJob();
    // A thermal job chooses black or white, whatever the menu offered.
    if (!swatch || (job && job->GetThermal())) {
        if (button == fProps->btnFontColour)
            actFontColourExecute();
        else if (button == fProps->btnLineColour)
            actPenColourExecute();
        else
            ChooseFillColour();
        return;
    }
    if (button == fProps->btnFontColour) {
        SetFontColor(colour);
    } else if (button == fProps->btnLineColour) {
        // Only the colour carries a choice here. cmbPenStyleChange makes the same call the other
        // way round, with clNone as the colour and a real style.
        if (TDesignBoxHelper::updatePen(*FDesignBox, job, colour, -1, TPenStyle::psUserStyle) > 0) {
            fProps->SetColourButtonGlyph(fProps->btnLineColour, colour, 2);
            MarkDesignModified();
        }
    } else if (SetBrushColor(colour)) {
        MarkDesignModified();
    }
}

// Both outcomes are gathered in changed, so cancelling the dialog and a colour that alters no item
// alike leave the design unmarked.
void TfrmWorkshop::ChooseFillColour()
{
    if (FDesignBox->SelCount() == 0)
        return;
    TJobSet* job = CurrentJob();
    TColor c = workshop::InitialBrushColour(*FDesignBox);
    bool changed = false;
    if (job && job->GetThermal()) {
        c = workshop::ThermalPreselection(c);
        if (ChooseThermalColour(this, QStringLiteral("Select Fill Colour"), c))
            changed = SetBrushColor(c);
    } else {
        if (workshop::ColourCodingAsks(job) && !ConfirmYesNo(kColourCodingQuestion, kTextCommandsTitle, ProductInfo().ApplicationTitle))
            return;
        if (RunColourDialog(c, QStringLiteral("Fill Colour")))
            changed = SetBrushColor(c);
    }
    if (changed)
        MarkDesignModified();
}

void TfrmWorkshop::actPenColourExecute()
{
    if (FDesignBox->SelCount() == 0)
        return;
    TJobSet* job = CurrentJob();
    TColor c = workshop::InitialPenColour(*FDesignBox);
    // The assignment in the argument takes place before the call and yields c itself, so the
    // dialog opens with the preselection and writes its result back into c.
    const bool ok = job && job->GetThermal()
                        ? ChooseThermalColour(this, QStringLiteral("Select Outline Colour"),
                                              c = workshop::ThermalPreselection(c))
                        : RunColourDialog(c, QStringLiteral("Line Colour"));
    if (!ok)
        return;
    if (TDesignBoxHelper::updatePen(*FDesignBox, job, c, -1, TPenStyle::psUserStyle) > 0) {
        fProps->SetColourButtonGlyph(fProps->btnLineColour, c, 2);
        MarkDesignModified();
    }
}

// --- alignment, layout, clipping, case, marks ------------------------------------------

void TfrmWorkshop::actAlignExecute(QAction* action)
{
    // An action without the property gives 0, and the clamp keeps a stray tag inside the three
    // choices.
    const int tag = std::clamp(action->property("Tag").toInt(), 0, 2);
    // The tags do not run from left to right: 0 is left, 1 is right and 2 is centre.
    const TAlignment a = tag == 1 ? TAlignment::taRightJustify : tag == 2 ? TAlignment::taCenter
                                                                          : TAlignment::taLeftJustify;
    // The field information follows only if an item took the alignment; otherwise it would differ
    // from the design.
    if (TDesignBoxHelper::updateTextAlignment(*FDesignBox, a) > 0) {
        fFieldFontInfo->SetAlignment(a);
        MarkDesignModified();
    }
}

void TfrmWorkshop::actTextLayoutExecute(QAction* action)
{
    const int tag = std::clamp(action->property("Tag").toInt(), 0, 2);
    // The tag is cast directly, so the numbers on the actions must follow the order of
    // TTextLayout. The clamp above keeps the cast within 0 to 2.
    if (TDesignBoxHelper::updateTextLayout(*FDesignBox, TTextLayout(tag)) > 0)
        MarkDesignModified();
}

void TfrmWorkshop::actClipToRectExecute()
{
    if (TDesignBoxHelper::updateClipToRect(*FDesignBox, Action(QStringLiteral("actClipToRect"))->isChecked()) > 0)
        MarkDesignModified();
}

void TfrmWorkshop::actTextCaseExecute(QAction* action)
{
    TDesignBoxUpdateGuard update(*FDesignBox);
    // A result of 0 means that no text changed, so the button keeps the picture of the case chosen
    // before.
    if (workshop::SetTextCase(*FDesignBox, action->property("Tag").toInt()) == 0)
        return;
    showActionOn(this, "btnTextCase", action);
    MarkDesignModified();
}

void TfrmWorkshop::actTextModsClick(QAction* action)
{
    TPrnRec& rec = PrnRec();
    // Only the clicked mark's switch changes, but the record as a whole is then applied, since a
    // text can show several marks at once.
    for (const TCharMark& m : kCharMarks)
        if (action->objectName() == QLatin1String(m.Action)) {
            rec.*m.Switch = action->isChecked();
            action->setProperty("ImageIndex", m.Image + (action->isChecked() ? 1 : 0));
        }
    workshop::ApplyCharMods(*FDesignBox, rec);
    MarkDesignModified();
    // Every mark is written, not just the clicked one, in the form that initTextCommands reads
    // back.
    for (const TCharMark& m : kCharMarks)
        WriteRegString(0, kCharMarksKey, QLatin1String(m.Value), rec.*m.Switch ? QStringLiteral("1") : QStringLiteral("0"));
}

// --- fixed text and barcode text --------------------------------------------------------

void TfrmWorkshop::txtTextFieldChange(QLineEdit* edit)
{
    // This comes before the IsUpdating test on purpose: the shape sizes depend on the barcode text
    // even when code has filled the edit.
    if (edit == fProps->txtBarCode)
        UpdateDataMatrixShapeSizes();
    if (IsUpdating())
        return;
    {
        TTextWindowUpdate w(this);
        // The two edits show the same text. Setting the other one calls this method again, and the
        // bracket makes that inner call stop at the IsUpdating test.
        QLineEdit* other = edit == fProps->txtBarCode ? fProps->txtTextField : fProps->txtBarCode;
        if (other->text() != edit->text())
            other->setText(edit->text());
    }
    bool header = false;
    // SetFixedText reports through header whether the text belongs to the job's header, which then
    // has to be updated in the job and on the ribbon as well.
    const int changed = workshop::SetFixedText(*FDesignBox, edit->text(), header);
    if (header) {
        SetJobHeaderText(edit->text());
        UpdateRibbonHeader();
    }
    // Repeated because the items have only now received the new text.
    if (edit == fProps->txtBarCode)
        UpdateDataMatrixShapeSizes();
    if (changed > 0)
        MarkDesignModified();
}

void TfrmWorkshop::actBarCodeTextExecute(bool textBelowChanged)
{
    bool below = fProps->actTextBelow->isChecked();
    bool cutIn = fProps->actCutInText->isChecked();
    // The rule may alter either value so that the pair fits together, which is why both actions
    // are set again afterwards.
    workshop::FollowTextBelow(below, cutIn, textBelowChanged);
    {
        TTextWindowUpdate w(this);
        SetCheckedActionImage(fProps->actTextBelow, below, false);
        SetCheckedActionImage(fProps->actCutInText, cutIn, false);
    }
    // The argument is the opposite of the tick, hence the negation. No colour is chosen here, so
    // clNone is passed; ChooseSymbolColour passes a real one.
    if (TDesignBoxHelper::updateBarCode(*FDesignBox, below, !cutIn, fProps->trackQuietZone->value(), plat::clNone) > 0)
        MarkDesignModified();
}

// --- colour scheme -------------------------------------------------------------------

void TfrmWorkshop::StoreJobColourScheme()
{
    TJobSet* job = CurrentJob();
    // Without a job the window keeps the scheme it stored last.
    if (!job || !job->JobInfo)
        return;
    fColourCoded = job->JobInfo->FColourCoded;
    fColourType = job->JobInfo->FColourType;
    fColourFG = job->JobInfo->FColourFG;
    fColourBG = job->JobInfo->FColourBG;
}

void TfrmWorkshop::actColourOptionsExecute()
{
    StoreJobColourScheme();
    // Declared before reset because locals are destroyed in reverse order: the reset still needs
    // the window when its destructor runs. If an options window exists already, it is used and own
    // stays empty.
    std::unique_ptr<TFormOptions> own;
    TFormOptions* options = OptionsWindow();
    if (!options) {
        own = std::make_unique<TFormOptions>(this);
        options = own.get();
    }
    // The mode and the event go back on every way out.
    struct TReset {
        TFormOptions* O;
        ~TReset()
        {
            O->fOnColourChanged = nullptr;
            O->SetOptMode(optOptions);
        }
    } reset{options};
    options->SetOptMode(optColour);
    // The scheme is applied to the items each time the window reports a change, without waiting
    // for it to close.
    options->fOnColourChanged = [this] { ColourSchemeChanged(); };
    options->ShowModal();
}

void TfrmWorkshop::ColourSchemeChanged() { ApplyColourSchemeToItems(); }

// Brings every item into line with the job's scheme and then refreshes the window's copy of it.
void TfrmWorkshop::ApplyColourSchemeToItems()
{
    TJobSet* job = CurrentJob();
    if (!job || !job->JobInfo)
        return;
    TDesignBoxUpdateGuard update(*FDesignBox);
    for (TDesignBoxBaseItem* item : FDesignBox->Items())
        workshop::ApplyColourSchemeToItem(item, job);
    // Without colour coding, labels and fields go back to the colours from the view settings.
    // ApplyViewSettings opens its own guard, so two guards on the same canvas are nested here.
    if (!job->JobInfo->FColourCoded) {
        ApplyViewSettings();
        TDesignBoxHelper::RefreshFieldColours(*FDesignBox);
    }
    StoreJobColourScheme();
}

// --- Data Matrix options, legacy shapes --------------------------------------------------

void TfrmWorkshop::EditDataMatrixOptions()
{
    if (IsUpdating())
        return;
    TDesignBoxUpdateGuard update(*FDesignBox);
    // The codes are collected from the whole design, not from the selection. The test of the
    // properties' type here is what makes the static casts below valid.
    std::vector<TDesignBarCode*> codes;
    for (TDesignBoxBaseItem* item : FDesignBox->Items())
        if (auto* bc = dynamic_cast<TDesignBarCode*>(item);
            bc && (bc->BarcodeType() == bcDataMatrix || bc->BarcodeType() == bcGS1DataMatrix) &&
            dynamic_cast<TBase2DBarCodeProps*>(bc->Properties()))
            codes.push_back(bc);
    if (codes.empty())
        return;
    // The first code supplies the values shown in the dialog. On acceptance every collected code
    // receives the result, even if their values differed before.
    auto* first = static_cast<TBase2DBarCodeProps*>(codes.front()->Properties());
    TDatamatrixWhitespace record;
    record.active = first->PixelReductionActive();
    record.ThresholdMM = first->PixelReductionThresholdMu() / 1000;
    record.AmountPixels = first->PixelReduction();
    if (!EditDatamatrixWhitespace(this, record, false))
        return;
    for (TDesignBarCode* bc : codes) {
        auto* p = static_cast<TBase2DBarCodeProps*>(bc->Properties());
        p->SetPixelReductionActive(record.active);
        p->SetPixelReductionThresholdMu(record.ThresholdMM * 1000);
        p->SetPixelReduction(record.AmountPixels);
        // The values are passed to the field before the item announces its change.
        bc->toField();
        bc->Changed();
    }
    MarkDesignModified();
}

void TfrmWorkshop::cmbPenStyleChange(int index)
{
    TPenStyle style = TPenStyle::psSolid;
    // The entry's data holds the name of the style. An index of -1 or a name that matches no style
    // ends the method without a change.
    if (IsUpdating() || index < 0 || !EnumFromName(fProps->cmbPenStyle->itemData(index).toString(), style))
        return;
    if (TDesignBoxHelper::updatePen(*FDesignBox, CurrentJob(), plat::clNone, -1, style) > 0) {
        MarkDesignModified();
        // The selection is set again under the bracket so that the box shows the applied style
        // without starting this method anew.
        TTextWindowUpdate w(this);
        fProps->cmbPenStyle->setCurrentIndex(fProps->cmbPenStyle->findData(EnumToName(style)));
    }
}

void TfrmWorkshop::cmbLegacyShapeTypeChange(int index)
{
    if (IsUpdating() || index < 0 || index > 2)
        return;
    // The first flag goes with the shape type and the second with the colour. ChooseSymbolColour
    // uses the same function with the flags reversed.
    if (TDesignBoxHelper::updateLegacyShapeType(*FDesignBox, true, index, false, plat::clNone) > 0)
        MarkDesignModified();
}

void TfrmWorkshop::ChooseSymbolColour(bool barcode)
{
    if (barcode && FDesignBox->SelCount() == 0)
        return;
    // A barcode takes its starting colour from the pen and a shape from the brush.
    TColor c = barcode ? workshop::InitialPenColour(*FDesignBox) : workshop::InitialBrushColour(*FDesignBox);
    TJobSet* job = CurrentJob();
    const bool ok = job && job->GetThermal()
                        ? ChooseThermalColour(this,
                                              barcode ? QStringLiteral("Select Outline Colour")
                                                      : QStringLiteral("Select Fill Colour"),
                                              c = workshop::ThermalPreselection(c))
                        : RunColourDialog(c, barcode ? QStringLiteral("Barcode colour") : QStringLiteral("Shape colour"));
    if (!ok)
        return;
    if (!barcode) {
        // Shapes receive the colour alone. For a barcode the present text and quiet zone settings
        // have to be passed along, because updateBarCode takes them in the same call.
        if (TDesignBoxHelper::updateLegacyShapeType(*FDesignBox, false, 0, true, c) > 0)
            MarkDesignModified();
    } else if (TDesignBoxHelper::updateBarCode(*FDesignBox, fProps->actTextBelow->isChecked(),
                                               !fProps->actCutInText->isChecked(), fProps->trackQuietZone->value(),
                                               c) > 0) {
        fProps->SetColourButtonGlyph(fProps->btnBarCodeColour, c, 2);
        MarkDesignModified();
    }
}

