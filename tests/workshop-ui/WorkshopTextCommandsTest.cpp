// The designer's text and colour commands in the window on the sample job
// (a text and a Code 128 field of the list's value on every label): size
// steps, fitting, the character marks kept by the program, the barcode
// edit, the barcode text switches, text colour on a colour-coded job, and
// the black-or-white choice of thermal jobs; screenshots of the text page
// and of the thermal colour dialog.
#include "designer/ui/DesignBoxWidget.h"
#include "designitems/DesignBoxHelper.h"
#include "designitems/Design_Ridurado_Barcodes.h"
#include "designitems/Design_Ridurado_Items.h"
#include "barcodes/BarData.h"
#include "document/BarCodeField.h"
#include "document/JobInfo.h"
#include "document/JobSet.h"
#include "document/LabSet.h"
#include "document/TextField.h"
#include "editing/DataEntry.h"
#include "editing/EditingClasses.h"
#include "foundation/Features.h"
#include "foundation/PrnRec.h"
#include "foundation/regutils.h"
#include "foundation/ui/Confirm.h"
#include "foundation/ui/Ribbon.h"
#include "barcodes/ui/frmDataMatrixWhiteOptions.h"
#include "printing/ui/FormOptions.h"
#include "tests/support/ModalSupport.h"
#include "tests/support/TestSupport.h"
#include "tests/workshop/WorkshopTestJob.h"
#include "tools/qv-job/JobTool.h"
#include "workshop/WorkshopClasses.h"
#include "workshop/frmThermalColourOptions.h"
#include "workshop/frmWorkshop.h"
#include "workshop/model/WorkshopText.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QSlider>
#include <QDir>
#include <QLabel>
#include <QAbstractItemView>
#include <QFontComboBox>
#include <QLineEdit>
#include <QTest>

#include <gtest/gtest.h>

namespace {

// Two layers are checked throughout: the field in the job's label definition, reached by field(),
// and the items that draw it on the labels, reached by itemsOf(). A command has worked when both
// agree. Dialogs are answered through hooks that read answer and colourAnswer, so a test sets
// those before it triggers a command.
class WorkshopTextCommands : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        jobtool::InitJobTool();
        registerEditingClasses();
        registerWorkshopClasses();
    }
    void SetUp() override
    {
        // Stored settings would carry over from one test to the next; the options key in
        // particular is written when the character marks are switched.
        EraseRegKey(0, QStringLiteral("Designer"));
        EraseRegKey(0, QStringLiteral("settings\\Options"));
        // These switches live in a process-wide record, so erasing the stored settings does not
        // reset them. TearDown clears them once more for whatever runs next.
        PrnRec().Underline6 = PrnRec().Underline8 = PrnRec().Underline9 = PrnRec().SubZero = false;
        features = CurrentFeatures();
        TFeatureSet f = features;
        f.Set(swVivor, false);
        ReplaceFeatures(f);
        SetDataEntryKeyboardQuery([] { return Qt::KeyboardModifiers(Qt::NoModifier); });
        SetDialogAutomation([this](TfrmConfirm& d) {
            prompts.push_back(d.GetPrompt().simplified());
            // The default of -1 means "press the default button"; a test that wants another button
            // puts its result code into answer, and that code then serves each further question
            // until it is changed.
            return answer >= 0 ? answer : DefaultButtonResult(d);
        });
        // No colour dialog unless a test answers it.
        TfrmWorkshop::SetColourDialog([this](QWidget*, TColor& c, const QString& title) {
            // The title is noted before the answer is looked at, so a declined dialog counts as
            // shown too. Without a colourAnswer the hook returns false, as a cancelled dialog
            // would, and leaves the colour alone.
            colourTitles << title;
            if (!colourAnswer)
                return false;
            c = *colourAnswer;
            return true;
        });
    }
    // Frees the window before the job it works on, with the current job pointer cleared in
    // between. The hooks must not outlive the test, since they capture the fixture or locals of
    // the test body.
    void TearDown() override
    {
        window.reset();
        SetCurrentJob(nullptr);
        job.reset();
        SetDialogAutomation(nullptr);
        SetDataEntryKeyboardQuery(nullptr);
        TfrmWorkshop::SetColourDialog(nullptr);
        SetThermalColourDialogHook(nullptr);
        ReplaceFeatures(features);
        PrnRec().Underline6 = PrnRec().Underline8 = PrnRec().Underline9 = PrnRec().SubZero = false;
    }
    // Can be called again within one test to act as a new run of the program. Stored settings stay
    // as they are, because erasing them is left to SetUp.
    void open(bool thermal = false)
    {
        // On a second call the old window has to go before the job it shows is replaced.
        window.reset();
        job = std::make_unique<TJobSet>(nullptr);
        wstest::MakeDesignerJob(*job, 250, thermal);
        // The freshly built job starts as unchanged, so that a modification seen later comes from
        // the test's own commands.
        job->SetAltered(false);
        window = std::make_unique<TfrmDataEntry>(nullptr);
        window->OpenSession(false, 0);
        window->setWindowState(Qt::WindowNoState);
        window->resize(1024, 740);
        window->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
        QApplication::processEvents();
        ed = dynamic_cast<TfrmWorkshop*>(window->Editor());
        ASSERT_NE(ed, nullptr);
        QTest::qWait(50);
    }
    TDesignBoxWidget& box() { return ed->DesignBox(); }
    // Returns the first field of the first label definition that is a barcode, or the first that
    // is not, and null if there is none. With false it would return a picture just as well;
    // callers cast the result to a text field because the sample job's other field is a text.
    TQzBaseField* field(bool barcode)
    {
        TLabelDefinition* d = job->Labelset->GetLabelDefinition(0);
        for (int i = 0; i < d->NumOfFields(); ++i)
            if (TQzBaseField* f = d->FieldSet->getField(i); (dynamic_cast<TQzBarCodeField*>(f) != nullptr) == barcode)
                return f;
        return nullptr;
    }
    // Hidden items are left out, so loops over the result cover what the page really shows of this
    // field.
    TDesignBoxItemArray itemsOf(const TQzBaseField* f)
    {
        TDesignBoxItemArray r;
        for (TDesignBoxBaseItem* i : TDesignBoxHelper::GetItemsOfField(box(), f))
            if (i->Visible())
                r.push_back(i);
        return r;
    }
    // The item on the first label, selected and current.
    template <class T>
    T* selectFirst(bool barcode)
    {
        // The template argument has to match the field asked for: the cast at the end gives null
        // for an item of another class, which the callers check.
        const TDesignBoxItemArray items = itemsOf(field(barcode));
        EXPECT_FALSE(items.empty());
        box().Items().DeselectAll();
        // Marking an item and making it the editor's current one are separate steps, and the
        // commands may look at either, so both are done.
        items.front()->SetSelected(true);
        ed->SelectItem(items.front(), false);
        QApplication::processEvents();
        return dynamic_cast<T*>(items.front());
    }
    // QAction::trigger does nothing on a disabled action, so commands that need a selection have
    // to be preceded by selectFirst(). A wrong name fails here with the name in the message.
    void trigger(const char* name)
    {
        QAction* a = ed->Action(QLatin1String(name));
        ASSERT_NE(a, nullptr) << name;
        a->trigger();
        QApplication::processEvents();
    }
    // Takes the widget to picture as an argument, because dialogs and the open list of a combo box
    // are windows of their own.
    void shot(QWidget* w, const QString& name)
    {
        const QString dir = QStringLiteral(QV_BIN_DIR) + QStringLiteral("/workshop-shots");
        QDir().mkpath(dir);
        QApplication::processEvents();
        w->grab().save(dir + QLatin1Char('/') + name + QStringLiteral(".png"));
    }

    TFeatureSet features;
    std::unique_ptr<TJobSet> job;
    std::unique_ptr<TfrmDataEntry> window;
    TfrmWorkshop* ed = nullptr;
    QStringList prompts, colourTitles;
    int answer = -1;
    // Empty means that the colour dialog is declined, which differs from any real colour, black
    // included.
    std::optional<TColor> colourAnswer;
};

TEST_F(WorkshopTextCommands, FivePointTextStepsDownToFourAndStaysOnEveryLabel)
{
    open();
    auto* text = selectFirst<TDesignTextField>(false);
    ASSERT_NE(text, nullptr);
    auto* f = static_cast<TQzTextField*>(field(false));
    // Automatic fitting would choose a size of its own and hide the steps, so it is switched off
    // first. The field and the item hold separate fonts, and both are set to 5 to start from the
    // same size.
    f->SetFitMe(false);
    f->SetOwnFont(false);
    f->GetFont().SetSize(5);
    text->Font().SetSize(5);
    trigger("actFontSizeDec");
    EXPECT_EQ(text->Font().Size(), 4);
    EXPECT_EQ(f->GetFitSize(), 4);
    // 4 is the lower end: the first step went from 5 to 4, and this second one has to leave the
    // item and the field where they are.
    trigger("actFontSizeDec");
    EXPECT_EQ(text->Font().Size(), 4);
    EXPECT_EQ(f->GetFitSize(), 4);
    EXPECT_FALSE(f->FitMe());
    for (TDesignBoxBaseItem* i : itemsOf(f))
        EXPECT_EQ(static_cast<TDesignTextField*>(i)->Font().Size(), 4);
    EXPECT_EQ(ed->PropertyPanel().cmbFontSize->currentText(), QStringLiteral("4"));
    EXPECT_TRUE(ed->DesignModified());
    // One step up from 4 gives 6 and not 5, so the steps follow a row of sizes and are not plain
    // additions of one.
    trigger("actFontSizeInc");
    EXPECT_EQ(text->Font().Size(), 6);
}

// A font name typed into the font box as a person types it, then Return:
// the box keeps what was typed and the field and its twins take that font.
TEST_F(WorkshopTextCommands, ATypedFontNameReachesTheFieldWhole)
{
    open();
    auto* text = selectFirst<TDesignTextField>(false);
    ASSERT_NE(text, nullptr);
    auto* f = static_cast<TQzTextField*>(field(false));
    // lineEdit() is null for a combo box that cannot be edited, and the lines below use it
    // unchecked.
    ASSERT_TRUE(ed->PropertyPanel().cmbFontName->isEditable());
    // Two names, so that the second has to replace a name that was itself typed. Both must be
    // known to Qt on the machine, since an unknown name is refused, as the end of the test shows.
    for (const QString& typed : {QStringLiteral("Liberation Sans"), QStringLiteral("DejaVu Serif")}) {
        QLineEdit* edit = ed->PropertyPanel().cmbFontName->lineEdit();
        edit->setFocus();
        edit->selectAll();
        // The keys come 5 ms apart, which gives completion a chance to run between them. The text
        // is compared before Return as well, to catch a completion that changed it while typing.
        QTest::keyClicks(edit, typed, Qt::NoModifier, 5);
        EXPECT_EQ(edit->text().toStdString(), typed.toStdString());
        QTest::keyClick(edit, Qt::Key_Return);
        QApplication::processEvents();
        EXPECT_EQ(ed->PropertyPanel().cmbFontName->currentText().toStdString(), typed.toStdString());
        EXPECT_EQ(f->GetFont().Name.toStdString(), typed.toStdString());
        for (TDesignBoxBaseItem* i : itemsOf(f))
            EXPECT_EQ(static_cast<TDesignTextField*>(i)->Font().Name().toStdString(), typed.toStdString());
    }
    // A name no font has leaves the field's font as it was.
    QLineEdit* edit = ed->PropertyPanel().cmbFontName->lineEdit();
    edit->selectAll();
    QTest::keyClicks(edit, QStringLiteral("Nofont"));
    QTest::keyClick(edit, Qt::Key_Return);
    QApplication::processEvents();
    EXPECT_EQ(f->GetFont().Name.toStdString(), "DejaVu Serif");
    EXPECT_EQ(ed->PropertyPanel().cmbFontName->currentText().toStdString(), "DejaVu Serif");
}

TEST_F(WorkshopTextCommands, AutoSizeOnThenOffKeepsTheFittedSize)
{
    open();
    auto* text = selectFirst<TDesignTextField>(false);
    ASSERT_NE(text, nullptr);
    auto* f = static_cast<TQzTextField*>(field(false));
    trigger("actFontAutoSize");
    EXPECT_TRUE(f->FitMe());
    EXPECT_TRUE(text->GetSizeToMax());
    // The size found by fitting is kept, because switching the fitting off must write it into the
    // field and not fall back to the size from before.
    const int32_t fitted = text->Font().Size();
    // A result above 4 rules out that the fitting merely ended at the smallest size.
    ASSERT_GT(fitted, 4);
    trigger("actNoTextAutosize");
    EXPECT_FALSE(f->FitMe());
    EXPECT_FALSE(ed->PropertyPanel().actFontAutoSize->isChecked());
    EXPECT_EQ(f->GetFitSize(), fitted);
    EXPECT_EQ(text->Font().Size(), fitted);
    ed->Ribbon1->SetActivePage(ed->pageTextFormat);
    shot(window.get(), QStringLiteral("text-page"));
}

TEST_F(WorkshopTextCommands, Underline6MarksEveryTextAndIsStillOnInANewWindow)
{
    open();
    QAction* u6 = ed->Action(QStringLiteral("actUnderline6"));
    ASSERT_FALSE(u6->isChecked());
    // setChecked changes the state without running the command, whereas trigger() flips the state
    // and runs it. The pair therefore ends with the mark off, and the condition below triggers
    // once more. Whatever the state in between, the command has last run with the mark on.
    u6->setChecked(true);
    u6->trigger(); // a checkable action's trigger toggles it back off first
    if (!u6->isChecked())
        u6->trigger();
    QApplication::processEvents();
    ASSERT_TRUE(u6->isChecked());
    int texts = 0;
    for (TDesignBoxBaseItem* i : box().Items())
        if (auto* t = dynamic_cast<TDesignBoxItemBaseText*>(i);
            t && i->Visible() && i->Options().Contains(TItemOption::canSelect)) {
            ++texts;
            EXPECT_TRUE(t->CharMods().Contains(TDesignCharMod::cmUnderline6));
        }
    // Guards the loop above: without a count it would pass on a page with no texts at all.
    EXPECT_GE(texts, 200);
    EXPECT_EQ(ReadRegString(0, QStringLiteral("settings\\Options"), QStringLiteral("Underline6")), QStringLiteral("1"));
    // The neighbouring switch is stored as "0" although it was not touched, so the switches are
    // written together.
    EXPECT_EQ(ReadRegString(0, QStringLiteral("settings\\Options"), QStringLiteral("SubZero")), QStringLiteral("0"));
    // A new run reads the switch from the settings.
    window.reset();
    // With the flag cleared in memory, the new window can get it back from the stored settings
    // alone.
    PrnRec().Underline6 = false;
    open();
    EXPECT_TRUE(ed->Action(QStringLiteral("actUnderline6"))->isChecked());
    EXPECT_TRUE(PrnRec().Underline6);
}

// The panel's own actions and colour buttons reach the selection through
// the window, and what was applied shows on both Lock Aspect actions.
TEST_F(WorkshopTextCommands, ThePanelsActionsAndColourButtonsReachTheSelection)
{
    open();
    TWorkshopPropertyPanel& panel = ed->PropertyPanel();
    auto* text = selectFirst<TDesignTextField>(false);
    ASSERT_NE(text, nullptr);
    ASSERT_FALSE(text->LockAspect());
    // Lock aspect is one setting on the two pages that show it.
    for (const bool on : {true, false}) {
        // Each trigger flips the action, so the two rounds go from off to on and back to off, and
        // the action on the image page has to follow both times.
        panel.actLockAspect->trigger();
        EXPECT_EQ(text->LockAspect(), on);
        EXPECT_EQ(panel.actImageLockAspect->isChecked(), on);
    }
    for (QAction* a : {panel.actItalic, panel.actStrikeOut}) {
        // Starting from unchecked, the trigger is certain to switch the style on, whatever the
        // selection had set before.
        a->setChecked(false);
        a->trigger();
    }
    EXPECT_TRUE(text->Font().Style().Contains(TFontStyle::fsItalic));
    EXPECT_TRUE(text->Font().Style().Contains(TFontStyle::fsStrikeOut));
    EXPECT_FALSE(text->Font().Style().Contains(TFontStyle::fsUnderline));
    EXPECT_TRUE(ed->DesignModified());

    // The same window now gets a barcode as its selection, so the colour button has to act on the
    // newly selected item.
    auto* code = selectFirst<TDesignBarCode>(true);
    ASSERT_NE(code, nullptr);
    ASSERT_NE(code->Properties(), nullptr);
    colourAnswer = plat::RGB(200, 0, 0);
    ASSERT_NE(panel.btnBarCodeColour, nullptr);
    panel.btnBarCodeColour->click();
    EXPECT_EQ(code->Properties()->BarCodeColour(), plat::RGB(200, 0, 0));
    // The shape button asks for its colour too; declined, nothing changes.
    colourAnswer.reset();
    ASSERT_NE(panel.colorLegacyShape, nullptr);
    panel.colorLegacyShape->click();
    // Both titles are there, in the order of the clicks, though the second dialog was declined.
    EXPECT_EQ(colourTitles, QStringList({QStringLiteral("Barcode colour"), QStringLiteral("Shape colour")}));
    EXPECT_EQ(code->Properties()->BarCodeColour(), plat::RGB(200, 0, 0));
}

TEST_F(WorkshopTextCommands, TheBarcodeEditUpdatesTheTextEditAndTheLengthAtOnce)
{
    open();
    // setText alone is enough: the edits and the length follow each change of the text, with no
    // Return and no loss of focus. "ABC12" has five characters, hence Length=5.
    ed->PropertyPanel().txtBarCode->setText(QStringLiteral("ABC12"));
    EXPECT_EQ(ed->PropertyPanel().txtTextField->text(), QStringLiteral("ABC12"));
    ASSERT_NE(ed->PropertyPanel().lblBarcodeLength, nullptr);
    EXPECT_EQ(ed->PropertyPanel().lblBarcodeLength->text(), QStringLiteral("Length=5"));
    ed->PropertyPanel().txtBarCode->setText(QString());
    EXPECT_EQ(ed->PropertyPanel().lblBarcodeLength->text(), QStringLiteral("Length=0"));
    // A fixed barcode takes the typed text, and so do its copies.
    ed->AddFixedBarCodeItem(bcCode128);
    QApplication::processEvents();
    // The new barcode is the selection after it was added, so what is typed now goes to it.
    ed->PropertyPanel().txtBarCode->setText(QStringLiteral("QZ-7"));
    int fixed = 0;
    for (TDesignBoxBaseItem* i : box().getSelectedItemsArray())
        if (auto* f = dynamic_cast<IFixedTextFieldObject*>(i)) {
            ++fixed;
            EXPECT_EQ(f->GetFixedText(), QStringLiteral("QZ-7"));
            for (TDesignBoxBaseItem* twin : TDesignBoxHelper::GetTwinItems(box(), i))
                if (auto* t = dynamic_cast<IFixedTextFieldObject*>(twin)) {
                    EXPECT_EQ(t->GetFixedText(), QStringLiteral("QZ-7"));
                }
        }
    // The checks above run inside conditions, and this count makes sure that at least one fixed
    // barcode went through them.
    EXPECT_GE(fixed, 1);
    ed->Ribbon1->SetActivePage(ed->pageBarCodeProperties);
    shot(window.get(), QStringLiteral("barcode-text"));
}

TEST_F(WorkshopTextCommands, TextBelowOffClearsCutInTextOnTheBarcodeAndItsTwins)
{
    open();
    auto* bc = selectFirst<TDesignBarCode>(true);
    ASSERT_NE(bc, nullptr);
    ed->PropertyPanel().actTextBelow->setChecked(true);
    ed->PropertyPanel().actCutInText->setChecked(true);
    // The argument tells which of the two switches was changed: true for text below, false for
    // cut-in text. The other one then gives way. WideText is the opposite of cut-in, so cut-in on
    // has to read back as false.
    ed->actBarCodeTextExecute(false);
    ASSERT_TRUE(bc->Properties()->TextBelow());
    ASSERT_FALSE(bc->Properties()->WideText());
    ed->PropertyPanel().actTextBelow->setChecked(false);
    // Text below was switched off, so cut-in text cannot stay: the action is unchecked and
    // WideText turns true, on the copies as well as on the selected barcode.
    ed->actBarCodeTextExecute(true);
    EXPECT_FALSE(ed->PropertyPanel().actCutInText->isChecked());
    for (TDesignBoxBaseItem* i : itemsOf(field(true))) {
        auto* b = static_cast<TDesignBarCode*>(i);
        EXPECT_FALSE(b->Properties()->TextBelow());
        EXPECT_TRUE(b->Properties()->WideText());
    }
    // Cut-in text on brings text below back.
    ed->PropertyPanel().actCutInText->setChecked(true);
    ed->actBarCodeTextExecute(false);
    EXPECT_TRUE(ed->PropertyPanel().actTextBelow->isChecked());
    EXPECT_TRUE(bc->Properties()->TextBelow());
}

TEST_F(WorkshopTextCommands, ATextColourOnAColourCodedJobAsksThenEndsTheCoding)
{
    open();
    auto* text = selectFirst<TDesignTextField>(false);
    ASSERT_NE(text, nullptr);
    // The scheme is written straight into the job, which does not repaint anything;
    // ApplyColourSchemeToItems carries it to the items.
    job->JobInfo->FColourCoded = true;
    job->JobInfo->FColourType = 0;
    ed->ApplyColourSchemeToItems();
    ASSERT_TRUE(text->ColourCoded());
    colourAnswer = plat::RGB(200, 0, 0);
    // The colour is already waiting in colourAnswer, so it is this refusal alone that keeps the
    // text from taking it.
    answer = plat::mrCancel; // "No"
    trigger("actFontColour");
    ASSERT_EQ(prompts.size(), 1u);
    EXPECT_EQ(prompts.front(),
              QStringLiteral("Register colour coding is currently active, do you want to disable this?"));
    EXPECT_TRUE(job->JobInfo->FColourCoded);
    EXPECT_TRUE(colourTitles.isEmpty()) << "No asks nothing more";
    answer = plat::mrOk; // "Yes"
    trigger("actFontColour");
    // The coding survived the first answer, so the question comes a second time, and now the
    // colour dialog follows it.
    ASSERT_EQ(prompts.size(), 2u);
    ASSERT_EQ(colourTitles.size(), 1);
    EXPECT_FALSE(job->JobInfo->FColourCoded);
    EXPECT_EQ(text->Font().Color(), plat::RGB(200, 0, 0));
    EXPECT_EQ(static_cast<TQzTextField*>(field(false))->GetFont().FontColor, plat::RGB(200, 0, 0));
    // Every text of the page lost its coding, the twins took the colour.
    for (TDesignBoxBaseItem* i : itemsOf(field(false))) {
        auto* t = static_cast<TDesignTextField*>(i);
        EXPECT_FALSE(t->ColourCoded());
        EXPECT_FALSE(t->TextMods().Contains(TDesignTextMod::tmResistorCoding));
        EXPECT_EQ(t->Font().Color(), plat::RGB(200, 0, 0));
    }
}

TEST_F(WorkshopTextCommands, ThermalJobsChooseBlackOrWhiteABlueTextPreselectsBlack)
{
    open(true);
    ASSERT_TRUE(job->GetThermal());
    auto* text = selectFirst<TDesignTextField>(false);
    ASSERT_NE(text, nullptr);
    // A colour that is neither black nor white, to see which of the two the dialog offers for it.
    ed->SetFontColor(plat::RGB(63, 71, 204));
    struct Seen {
        QString title;
        TColor preselected;
        QStringList panels;
    };
    std::vector<Seen> seen;
    bool shotTaken = false;
    // Stands in for running the dialog: it records what a person would see, chooses white and
    // reports OK. The command then reads the colour from the dialog, so SetSelected has to come
    // before the return.
    SetThermalColourDialogHook([&](TfrmThermalColourOptions& d) {
        QStringList panels;
        // Picks out the colour panels by the beginning of their object names, leaving out the
        // title and other labels.
        for (QLabel* l : d.findChildren<QLabel*>())
            if (l->objectName().startsWith(QLatin1String("pnl")))
                panels << l->text();
        seen.push_back({d.lblTitle->text(), d.Selected(), panels});
        if (!shotTaken) {
            d.show();
            shot(&d, QStringLiteral("thermal-colour-options"));
            d.hide();
            shotTaken = true;
        }
        d.SetSelected(plat::clWhite);
        return int(plat::mrOk);
    });
    trigger("actFontColour");
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].title, QStringLiteral("Select Text Colour"));
    // The text was blue, and anything but white counts as black here.
    EXPECT_EQ(seen[0].preselected, plat::clBlack);
    EXPECT_EQ(text->Font().Color(), plat::clWhite);
    // The fill colour: black and white only, no colour dialog; a blue fill
    // preselects black.
    ASSERT_TRUE(ed->SetBrushColor(plat::RGB(63, 71, 204)));
    trigger("actBrushColour");
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_EQ(seen[1].title, QStringLiteral("Select Fill Colour"));
    EXPECT_EQ(seen[1].preselected, plat::clBlack);
    EXPECT_EQ(seen[1].panels, (QStringList{QStringLiteral("Black"), QStringLiteral("White")}));
    EXPECT_EQ(text->Brush().Color(), plat::clWhite);
    trigger("actPenColour");
    ASSERT_EQ(seen.size(), 3u);
    EXPECT_EQ(seen[2].title, QStringLiteral("Select Outline Colour"));
    // On a thermal job the general colour dialog must not appear for any of the three commands.
    EXPECT_TRUE(colourTitles.isEmpty());
}

TEST(WorkshopTextRules, TheBarcodeTextSwitchesFollowEachOther)
{
    // The flag belowChanged decides which switch leads. In the first case text below was just
    // switched off, so cut-in goes from true to false. In the third, cut-in was just switched on,
    // so text below goes from false to true. The other two already agree and stay as they are.
    struct Case {
        bool below, cutIn, belowChanged, wantBelow, wantCutIn;
    } cases[] = {{false, true, true, false, false},
                 {true, true, true, true, true},
                 {false, true, false, true, true},
                 {true, false, false, true, false}};
    for (const Case& c : cases) {
        bool below = c.below, cutIn = c.cutIn;
        workshop::FollowTextBelow(below, cutIn, c.belowChanged);
        EXPECT_EQ(below, c.wantBelow);
        EXPECT_EQ(cutIn, c.wantCutIn);
    }
    EXPECT_EQ(workshop::ThermalPreselection(plat::clWhite), plat::clWhite);
    EXPECT_EQ(workshop::ThermalPreselection(plat::RGB(63, 71, 204)), plat::clBlack);
}

} // namespace

namespace {

TEST_F(WorkshopTextCommands, TheDefaultFontSparesOwnFontFieldsAndChangesTheOthersOnEveryLabel)
{
    open();
    // A copy, because BarcodeDefaultFont() gives access to the shared font itself, which the
    // command changes; the last line of the test writes the copy back.
    const plat::Font before = BarcodeDefaultFont();
    // Acts as a person who picks another font name and leaves size, style and colour alone.
    SetFieldFontDialog([](QWidget*, plat::Font& font) {
        font.Name = QStringLiteral("Courier New");
        return true;
    });
    auto* f = static_cast<TQzTextField*>(field(false));
    const TDesignBoxItemArray items = itemsOf(f);
    ASSERT_GE(items.size(), 100u);
    const QString ownName = static_cast<TDesignTextField*>(items.front())->Font().Name();
    // If the texts already had this font, neither half of the test could tell a changed item from
    // a spared one.
    ASSERT_NE(ownName, QStringLiteral("Courier New"));
    // The field and each item carry the flag separately, so it is set on both; the second half
    // clears it in the same way.
    f->SetOwnFontValue(true);
    for (TDesignBoxBaseItem* i : items)
        static_cast<TDesignTextField*>(i)->SetOwnFont(true);
    trigger("actGlobalFont");
    for (TDesignBoxBaseItem* i : items)
        EXPECT_EQ(static_cast<TDesignTextField*>(i)->Font().Name(), ownName);
    // The choice is stored and given to the job even though the fields kept their own font.
    EXPECT_TRUE(ReadRegString(0, QStringLiteral("settings"), QStringLiteral("defaultFont"))
                    .contains(QStringLiteral("Courier New")));
    EXPECT_EQ(job->Font().Name, QStringLiteral("Courier New"));

    f->SetOwnFontValue(false);
    for (TDesignBoxBaseItem* i : items)
        static_cast<TDesignTextField*>(i)->SetOwnFont(false);
    trigger("actGlobalFont");
    for (TDesignBoxBaseItem* i : items)
        EXPECT_EQ(static_cast<TDesignTextField*>(i)->Font().Name(), QStringLiteral("Courier New"));
    EXPECT_EQ(f->GetFont().Name, QStringLiteral("Courier New"));
    SetFieldFontDialog(nullptr);
    BarcodeDefaultFont() = before;
}

TEST_F(WorkshopTextCommands, TheGlobalFontIsRefusedOnLockedJobs)
{
    open();
    job->JobInfo->FLock = true;
    bool asked = false;
    // The assignment is also the return value, so the hook would note the call and accept the
    // font. On a locked job it must not be reached at all.
    SetFieldFontDialog([&asked](QWidget*, plat::Font&) { return asked = true; });
    trigger("actGlobalFont");
    EXPECT_FALSE(asked);
    ASSERT_EQ(prompts.size(), 1u);
    EXPECT_EQ(prompts.front(), QStringLiteral("This feature is disabled for locked jobs"));
    SetFieldFontDialog(nullptr);
}

} // namespace

namespace {

TEST_F(WorkshopTextCommands, ColourOptionsShowTheSchemeOnTheTextsAndResetTheOptionsWindow)
{
    open();
    bool inColourMode = false, listening = false;
    TFormOptions* seen = nullptr;
    // Set up before the trigger, because the command does not return until its modal window has
    // closed. The handler works inside that window and ends it with OK.
    qvtest::WhenModal<TFormOptions>([&](TFormOptions& o) {
        seen = &o;
        // The mode and the listener are copied while the window is open, since both are put back
        // when it closes.
        inColourMode = o.FOptMode == optColour;
        listening = bool(o.fOnColourChanged);
        o.cbxColourCode->click();
        o.SetModalResult(plat::mrOk);
    });
    trigger("actColourOptions");
    EXPECT_TRUE(inColourMode);
    EXPECT_TRUE(listening);
    ASSERT_TRUE(job->JobInfo->FColourCoded);
    for (TDesignBoxBaseItem* i : itemsOf(field(false)))
        EXPECT_TRUE(static_cast<TDesignTextField*>(i)->ColourCoded());
    // Whichever window served, it is back in its options mode, deaf again.
    if (TFormOptions* o = FormOptions()) {
        EXPECT_EQ(o->FOptMode, optOptions);
        EXPECT_FALSE(o->fOnColourChanged);
    }
    // Shows that the handler ran. The pointer is just compared with null, as the window it named
    // may be gone.
    EXPECT_NE(seen, nullptr);
}

} // namespace

namespace {

TEST_F(WorkshopTextCommands, DataMatrixOptionsReachEveryDataMatrixOfThePage)
{
    open();
    ed->AddFixedBarCodeItem(bcDataMatrix);
    QApplication::processEvents();
    std::vector<TDesignBarCode*> codes;
    for (TDesignBoxBaseItem* i : box().Items())
        if (auto* b = dynamic_cast<TDesignBarCode*>(i); b && i->Visible() && b->BarcodeType() == bcDataMatrix)
            codes.push_back(b);
    // The code was added once, yet there has to be more than one on the page, or the test could
    // not tell "all" from "the selected one".
    ASSERT_GE(codes.size(), 2u);
    qvtest::WhenModal<TfrmDataMatrixWhiteOptions>([](TfrmDataMatrixWhiteOptions& d) {
        d.chkActive->setChecked(true);
        d.trackHeightMM->setValue(7);
        d.accept();
    });
    trigger("actDataMatrixOptions");
    for (TDesignBarCode* b : codes) {
        auto* p = dynamic_cast<TBase2DBarCodeProps*>(b->Properties());
        ASSERT_NE(p, nullptr);
        EXPECT_TRUE(p->PixelReductionActive());
        // The slider counts millimetres and the property thousandths of them, so 7 becomes 7000.
        EXPECT_EQ(p->PixelReductionThresholdMu(), 7000);
    }
    EXPECT_TRUE(ed->DesignModified());
}

} // namespace

namespace {

TEST_F(WorkshopTextCommands, TheColourSchemeOnTheTextsByItsType)
{
    open();
    const TDesignBoxItemArray texts = itemsOf(field(false));
    ASSERT_FALSE(texts.empty());
    auto* t = static_cast<TDesignTextField*>(texts.front());
    // Type 0 codes the characters themselves, with a clear background and the foreground colour in
    // the brush. Type 3 fills the whole rectangle instead. The cases run one after another on the
    // same item, so the last one also shows that switching the scheme off clears the coded mark.
    struct Case {
        bool coded;
        int type;
        bool resistor;
        TTextBackgroundStyle background;
    } cases[] = {{true, 0, true, TTextBackgroundStyle::tbsClear},
                 {true, 3, false, TTextBackgroundStyle::tbsFullRect},
                 {false, 0, false, TTextBackgroundStyle::tbsFullRect}};
    for (const Case& c : cases) {
        job->JobInfo->FColourCoded = c.coded;
        job->JobInfo->FColourType = c.type;
        job->JobInfo->FColourFG = plat::clWhite;
        job->JobInfo->FColourBG = plat::RGB(0, 0, 128);
        ed->ColourSchemeChanged();
        EXPECT_EQ(t->ColourCoded(), c.coded) << c.type;
        EXPECT_EQ(t->TextMods().Contains(TDesignTextMod::tmResistorCoding), c.resistor) << c.type;
        EXPECT_EQ(t->TextBackgroundStyle(), c.background) << c.type;
        // The scheme's background colour is compared in the coded cases alone; without a scheme
        // the item's value is left open.
        if (c.coded) {
            EXPECT_EQ(t->ColourSchemeBG(), plat::RGB(0, 0, 128));
        }
        if (c.resistor) {
            EXPECT_EQ(t->Brush().Color(), plat::clWhite);
        }
    }
}

TEST_F(WorkshopTextCommands, CaseAndResetReachTheFieldAndTheTwins)
{
    open();
    auto* text = selectFirst<TDesignTextField>(false);
    ASSERT_NE(text, nullptr);
    auto* f = static_cast<TQzTextField*>(field(false));
    trigger("actCaseUpper");
    EXPECT_EQ(f->TextCase(), ttcUpper);
    for (TDesignBoxBaseItem* i : itemsOf(f))
        EXPECT_EQ(static_cast<TDesignTextField*>(i)->TextCase(), TDesignTextCase::tcUpper);
    trigger("actCaseNormal");
    EXPECT_EQ(f->TextCase(), ttcNone);

    // Alignment and layout are moved away from the centre first, otherwise the reset to centre
    // would show no effect.
    trigger("actAlignLeft");
    trigger("actLayoutTop");
    ASSERT_EQ(text->Alignment(), TAlignment::taLeftJustify);
    trigger("actResetFont");
    EXPECT_TRUE(ed->FieldFont().AutoSize());
    EXPECT_FALSE(ed->FieldFont().OwnFont());
    EXPECT_EQ(f->BGColor(), plat::clWhite);
    for (TDesignBoxBaseItem* i : itemsOf(f)) {
        auto* t = static_cast<TDesignTextField*>(i);
        EXPECT_EQ(t->Alignment(), TAlignment::taCenter);
        EXPECT_EQ(t->Layout(), TTextLayout::tlCenter);
        EXPECT_EQ(t->TextHintColour(), plat::RGB(0xD3, 0xD3, 0xD3));
    }
    // No text selected: the font dialog is not offered.
    box().Items().DeselectAll();
    ed->NothingSelected();
    bool asked = false;
    SetFieldFontDialog([&asked](QWidget*, plat::Font&) { return asked = true; });
    // Drops what earlier commands may have asked, so that the count below covers this one
    // question.
    prompts.clear();
    // The action is disabled without a selection; the command still refuses.
    EXPECT_FALSE(ed->Action(QStringLiteral("actSetFont"))->isEnabled());
    // Called directly, because a trigger on the disabled action would do nothing and the refusal
    // would never be seen.
    ed->actSetFontExecute();
    EXPECT_FALSE(asked);
    ASSERT_EQ(prompts.size(), 1u);
    EXPECT_EQ(prompts.front(), QStringLiteral("Please select a text item on the design"));
    SetFieldFontDialog(nullptr);
}

} // namespace

namespace {

TEST_F(WorkshopTextCommands, ALineStyleChosenByNameReachesTheTwinsAndAColourTheLines)
{
    open();
    auto* text = selectFirst<TDesignTextField>(false);
    ASSERT_NE(text, nullptr);
    // Entries are found by the stored name, not by the text shown, which reads "Dash". findData
    // gives -1 for a name that is not in the list.
    const int dash = ed->PropertyPanel().cmbPenStyle->findData(QStringLiteral("psDash"));
    ASSERT_GE(dash, 0);
    EXPECT_EQ(ed->PropertyPanel().cmbPenStyle->itemText(dash), QStringLiteral("Dash"));
    // Hands over the index as the box would after a choice; the check of currentIndex below makes
    // sure that the box ends up on the same entry.
    ed->cmbPenStyleChange(dash);
    for (TDesignBoxBaseItem* i : itemsOf(field(false)))
        EXPECT_EQ(static_cast<TDesignTextField*>(i)->Pen().Style(), TPenStyle::psDash);
    EXPECT_EQ(ed->PropertyPanel().cmbPenStyle->currentIndex(), dash);
    // A page-printer job asks the colour dialog, from the pen's colour.
    colourAnswer = plat::RGB(0, 128, 0);
    trigger("actPenColour");
    // The title differs from the "Select Outline Colour" that the thermal dialog shows for the
    // same command, which tells the two ways apart.
    ASSERT_EQ(colourTitles, QStringList{QStringLiteral("Line Colour")});
    for (TDesignBoxBaseItem* i : itemsOf(field(false)))
        EXPECT_EQ(static_cast<TDesignTextField*>(i)->Pen().Color(), plat::RGB(0, 128, 0));
    // The entries draw their sample lines.
    ed->PropertyPanel().cmbPenStyle->showPopup();
    QApplication::processEvents();
    // The open list sits in a top-level window of its own, so a picture of the main window would
    // not contain it.
    shot(ed->PropertyPanel().cmbPenStyle->view()->window(), QStringLiteral("line-styles"));
    ed->PropertyPanel().cmbPenStyle->hidePopup();
}

} // namespace

namespace {

TEST(ThermalColourDialog, APanelClickSelectsItADoubleClickOnBlackConfirms)
{
    TfrmThermalColourOptions d(nullptr);
    EXPECT_EQ(d.lblTitle->text(), QStringLiteral("Thermal Colour Options"));
    // The dialog is not shown yet, and isVisible() would be false for everything in it;
    // isVisibleTo tells whether the button was hidden on purpose.
    EXPECT_FALSE(d.btnHelp->isVisibleTo(&d));
    EXPECT_TRUE(d.btnOK->isDefault());
    EXPECT_EQ(d.Selected(), plat::clBlack);
    EXPECT_TRUE(d.pnlBlack->font().underline());
    d.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&d));
    QTest::mouseClick(d.pnlWhite, Qt::LeftButton);
    EXPECT_EQ(d.Selected(), plat::clWhite);
    // The underline marks the chosen panel. Both captions are bold whichever is chosen, so weight
    // says nothing about the selection.
    EXPECT_TRUE(d.pnlWhite->font().underline());
    EXPECT_TRUE(d.pnlWhite->font().bold());
    EXPECT_FALSE(d.pnlBlack->font().underline());
    EXPECT_TRUE(d.pnlBlack->font().bold());
    // Double-clicking white only selects it.
    QTest::mouseDClick(d.pnlWhite, Qt::LeftButton);
    EXPECT_TRUE(d.isVisible());
    QTest::mouseDClick(d.pnlBlack, Qt::LeftButton);
    EXPECT_EQ(d.Selected(), plat::clBlack);
    // Double-clicking black both selects and confirms, so the dialog ends with OK and needs no
    // press of the button.
    EXPECT_EQ(d.GetModalResult(), plat::mrOk);
}

} // namespace

namespace {

// What the text commands give a field is what the saved job holds.
TEST_F(WorkshopTextCommands, FontStyleColourAlignmentAndBackgroundSurviveSaveAndReload)
{
    open();
    auto* text = selectFirst<TDesignTextField>(false);
    ASSERT_NE(text, nullptr);
    // Unchecked first, so that the trigger is sure to end with bold on.
    ed->PropertyPanel().actBold->setChecked(false);
    ed->PropertyPanel().actBold->trigger();
    ASSERT_TRUE(ed->PropertyPanel().actBold->isChecked());
    ed->SetFontColor(plat::RGB(0, 0, 200));
    trigger("actAlignRight");
    trigger("actTBSFull");
    trigger("actCaseLower");
    const QString file = QDir(qvtest::sandboxDir()).filePath(QStringLiteral("text-commands.job"));
    ASSERT_TRUE(job->SaveTofile(file));
    // The position is remembered and not the pointer, because the field is destroyed with the old
    // job. The same index finds its counterpart in the loaded one.
    const int fieldIndex = [&] {
        TLabelDefinition* d = job->Labelset->GetLabelDefinition(0);
        for (int i = 0; i < d->NumOfFields(); ++i)
            if (d->FieldSet->getField(i) == field(false))
                return i;
        return -1;
    }();
    ASSERT_GE(fieldIndex, 0);
    // Same order as in TearDown: window, current job pointer, job. The new job is made current
    // before it loads its file.
    window.reset();
    SetCurrentJob(nullptr);
    job = std::make_unique<TJobSet>(nullptr);
    SetCurrentJob(job.get());
    ASSERT_TRUE(job->LoadFromFile(file, false));
    auto* f = dynamic_cast<TQzTextField*>(job->Labelset->GetLabelDefinition(0)->FieldSet->getField(fieldIndex));
    ASSERT_NE(f, nullptr);
    // Style is a set of bits here, so the mask tests bold alone and ignores other styles.
    EXPECT_TRUE(f->GetFont().Style & plat::fsBold);
    EXPECT_EQ(f->GetFont().FontColor, plat::RGB(0, 0, 200));
    EXPECT_EQ(f->Alignment(), QStringLiteral("Right"));
    EXPECT_EQ(f->BackgroundType(), TTextBackgroundStyle::tbsFullRect);
    EXPECT_EQ(f->TextCase(), ttcLower);
}

} // namespace
