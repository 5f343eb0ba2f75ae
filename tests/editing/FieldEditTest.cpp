// The field editor driven with keys and clicks on the fields and templates
// of a real job: what it writes is saved and read back.
#include "tests/editing/EditingTestSupport.h"

#include "barcodes/BarData.h"
#include "document/GraphicField.h"
#include "document/LabSet.h"
#include "document/TextField.h"
#include "document/TmpSet.h"
#include "editing/BaseBuildForm.h"
#include "editing/FieldEdit.h"
#include "editing/PrnOpts.h"
#include "foundation/ui/OnOff.h"
#include "foundation/regutils.h"

#include <QCheckBox>
#include <QClipboard>
#include <QGuiApplication>
#include <QLineEdit>
#include <QSlider>
#include <QTest>

using namespace edtest;

namespace {

// Fills the label definition with one field of every kind the editor tells apart, then opens the
// real editor window on the job. The tests type and click in that window and look at the model,
// the shell's calls or a reloaded file.
class FieldEditTest : public EditingTest {
public: // the case tables reach the fields
    // Belongs to frmFieldEdit and FreeFrmFieldEdit; the fixture just borrows it.
    TfrmFieldEdit* w = nullptr;
    TLabelDefinition* def = nullptr;
    TQzTextField* text = nullptr;   // fixed text, no counter
    TQzTextField* data = nullptr;   // bound to a counter
    TQzLineField* line = nullptr;   // 0 degrees
    TQzGraphicField* picture = nullptr;
    TQzBaseField* shape = nullptr;
    TQzBaseField* barcode = nullptr;

    void SetUp() override
    {
        EditingTest::SetUp();
        // Code 2 is millimetres, so a box showing 2 stands for 2000 micrometres in the model. Code
        // 0 is inches.
        UnitsCode() = 2;
        TJobSet* job = MakeLabelJob();
        def = job->GetLabelDefinitionByUserName(QStringLiteral("Build 1"));
        // The field MakeLabelJob has already put in the definition, at 2000,2000 and 30000 x 8000
        // large.
        text = dynamic_cast<TQzTextField*>(def->FieldSet->getField(0));
        text->SetFixedText(QStringLiteral("Rack"));
        data = dynamic_cast<TQzTextField*>(def->MakeTextField(2000, 12000, 30000, 8000, QStringLiteral("Data")));
        // The counter is what sets this field apart from the plain text one: the editor then
        // offers its rotation and nothing else.
        data->SetCounterName(QStringLiteral("Counter1"));
        line = dynamic_cast<TQzLineField*>(def->MakeLineField(1000, 25000, 20000, 0, QStringLiteral("Line")));
        line->SetmuLineLength(20000);
        picture = dynamic_cast<TQzGraphicField*>(def->MakeGraphicField(35000, 2000, 10000, 10000, QStringLiteral("Pic")));
        picture->SetStretch(false);
        shape = def->MakeShapeField(35000, 15000, 10000, 10000, QStringLiteral("Box"));
        // The conversion hands back the barcode field, and that is the pointer to keep, not the
        // text field it was made from.
        barcode = def->MakeTextIntoBarCodeField(
            def->MakeTextField(2000, 20000, 30000, 6000, QStringLiteral("Code")), int(bcCode128));
        // Building the job marks it as altered. Clearing the mark lets a test see whether its own
        // edits set it.
        job->SetAltered(false);
        SetCurrentJob(job);
        w = frmFieldEdit();
        w->show();
        Activate(*w);
    }
    void TearDown() override
    {
        // The window goes before the base class deletes the job whose items it may still show.
        FreeFrmFieldEdit();
        // The units are the program's: the next suites start from the default.
        DeleteRegValue(0, QStringLiteral("settings"), QStringLiteral("Units"));
        UnitsCode() = 2;
        EditingTest::TearDown();
    }
    static TJobSet& job() { return *CurrentJob(); }
    TCutTemplate* cut() const { return job().TemplateSet->CutTemplateList->GetCutTemplate(0); }
    // Takes the first brick of the first list that has any, passing over empty lists. The result
    // is null when there is no such list or the brick is of another class.
    TUserTemplate* user() const
    {
        TUserTemplateListSet* ls = job().GetUserTemplateListset();
        for (int i = 0; i < ls->GetCount(); ++i)
            if (ls->getUTL(i)->GetAll_Count() > 0)
                return dynamic_cast<TUserTemplate*>(ls->getUTL(i)->GetBrick(0));
        return nullptr;
    }
    static void type(QLineEdit* box, const QString& s)
    {
        box->setFocus();
        // Selecting everything makes the first key replace the old text. Each key is an edit of
        // its own, so typing 42.5 writes 4 and 42 on the way.
        box->selectAll();
        QTest::keyClicks(box, s);
    }
    // The whole text in one edit (typing writes every prefix on the way).
    static void paste(QLineEdit* box, const QString& s)
    {
        QGuiApplication::clipboard()->setText(s);
        box->setFocus();
        box->selectAll();
        QTest::keyClick(box, Qt::Key_V, Qt::ControlModifier);
        // Makes sure the box took the text whole. A failure leaves just this helper, not the test
        // that called it.
        ASSERT_EQ(box->text(), s);
    }
    // Loads the saved file into a second job, which the caller owns. The current job stays open,
    // so its fields can still be asked for their names.
    std::unique_ptr<TJobSet> reloaded()
    {
        const QString file = WriteJob(job(), path(QStringLiteral("fields.qzj")));
        auto j = std::make_unique<TJobSet>(nullptr);
        EXPECT_TRUE(j->LoadFromFile(file, false));
        return j;
    }
    // Null when the definition or the field is missing, so callers check before they use it.
    static TQzBaseField* fieldIn(TJobSet& j, const QString& name)
    {
        TLabelDefinition* d = j.GetLabelDefinitionByUserName(QStringLiteral("Build 1"));
        return d ? d->FieldSet->FieldbyName(name) : nullptr;
    }
    QString shownPanels() const
    {
        // One letter for each panel that is not hidden, in the fixed order F, P, R, S, C, L, U. A
        // line field gives "PRLU".
        QString s;
        const std::pair<plat::Panel*, char> panels[] = {
            {w->pnlFixed, 'F'},   {w->pnlPosition, 'P'}, {w->pnlRotation, 'R'}, {w->pnlStretch, 'S'},
            {w->pnlCharRotation, 'C'}, {w->pnlLine, 'L'}, {w->pnlUnits, 'U'}};
        for (auto [p, c] : panels)
            if (!p->isHidden())
                s += QLatin1Char(c);
        return s;
    }
};

TEST_F(FieldEditTest, HeaderAndPanelsFollowTheKindOfItem)
{
    // The items are functions because the fields and templates exist only once SetUp has run for
    // the test.
    struct Case {
        const char* what;
        std::function<TDocItem(FieldEditTest&)> item;
        const char* header;
        const char* panels;
    };
    // An empty selection keeps the panels of a text field, and a label brick counts as no
    // selection. The row order matters: "text" has to come before "data text", which is compared
    // with its height.
    const Case cases[] = {
        {"none", [](FieldEditTest&) { return TDocItem{}; }, "(No selection)", "FPRSCU"},
        {"text", [](FieldEditTest& t) { return TDocItem{nullptr, t.text}; }, "Text field editor", "FPRSCU"},
        {"data text", [](FieldEditTest& t) { return TDocItem{nullptr, t.data}; }, "Field Rotation", "R"},
        {"barcode", [](FieldEditTest& t) { return TDocItem{nullptr, t.barcode}; }, "BarCode field editor", "FPRSCU"},
        {"line", [](FieldEditTest& t) { return TDocItem{nullptr, t.line}; }, "Line field editor", "PRLU"},
        {"picture", [](FieldEditTest& t) { return TDocItem{nullptr, t.picture}; }, "Graphic field editor", "PRU"},
        {"shape", [](FieldEditTest& t) { return TDocItem{nullptr, t.shape}; }, "Shape field editor", "PU"},
        {"cut", [](FieldEditTest& t) { return TDocItem{t.cut(), nullptr}; }, "Cut template editor", "PRU"},
        {"user", [](FieldEditTest& t) { return TDocItem{t.user(), nullptr}; }, "User template editor", "PRU"},
        {"label brick",
         [](FieldEditTest&) { return TDocItem{job().GetLabelListByUserName(QStringLiteral("List1"))->GetBrick(0), nullptr}; },
         "(No selection)", "FPRSCU"},
    };
    int fullHeight = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        w->SetField(c.item(*this));
        EXPECT_EQ(w->Prompt(), QString::fromLatin1(c.header));
        EXPECT_EQ(shownPanels(), QString::fromLatin1(c.panels));
        if (QLatin1String(c.what) == QLatin1String("text"))
            fullHeight = w->height();
        if (QLatin1String(c.what) == QLatin1String("data text")) {
            EXPECT_LT(w->height(), fullHeight) << "the window fits its visible panels";
        }
    }
    // The kind of item appears in the prompt; the window title stays the same through all rows.
    EXPECT_EQ(w->windowTitle(), QStringLiteral("Field editor"));
    EXPECT_TRUE(w->pnlButtons->isHidden());
}

TEST_F(FieldEditTest, NoSelectionShowsZerosAndTypingChangesNothing)
{
    // A real field is shown first, so the zeros below have to come from the window clearing its
    // boxes.
    w->SetField({nullptr, text});
    w->SetField({});
    for (QLineEdit* box : {w->edLeft, w->edTop, w->edWidth, w->edHeight, w->edCharRotate})
        EXPECT_EQ(box->text(), QStringLiteral("0")) << box->objectName().toStdString();
    EXPECT_TRUE(w->edFixed->text().isEmpty());
    EXPECT_EQ(w->btnRotate->text(), QStringLiteral("0"));
    EXPECT_EQ(text->MyFieldEditor, nullptr) << "the old field lets go of the window";
    // Drops the calls made so far, so that a RefreshImage found at the end could only come from
    // the typing and clicking below.
    shell.calls.clear();
    type(w->edLeft, QStringLiteral("12"));
    type(w->edFixed, QStringLiteral("Changed"));
    QTest::mouseClick(w->cbxStretch, Qt::LeftButton);
    QTest::mouseClick(w->btnRotate, Qt::LeftButton);
    EXPECT_EQ(w->btnRotate->text(), QStringLiteral("0"));
    // Neither the job's mark nor the field shown before may change, as the boxes no longer stand
    // for any item.
    EXPECT_FALSE(job().GetAltered());
    EXPECT_EQ(text->muLeft(), 2000);
    EXPECT_EQ(text->FixedText(), QStringLiteral("Rack"));
    EXPECT_FALSE(shell.calls.contains(QStringLiteral("RefreshImage")));
}

TEST_F(FieldEditTest, DataFieldRotationCyclesWithTheFieldAndIsSaved)
{
    w->SetField({nullptr, data});
    w->btnRotate->setFocus();
    // Steps of 90 that return to 0 after 270. The fifth press ends on 90, so the reloaded file has
    // to show a value other than the starting one.
    for (int expected : {90, 180, 270, 0, 90}) {
        QTest::keyClick(w->btnRotate, Qt::Key_Space);
        EXPECT_EQ(w->btnRotate->text(), QString::number(expected));
        EXPECT_EQ(data->Rotation(), expected);
    }
    EXPECT_TRUE(shell.calls.contains(QStringLiteral("RefreshImage")));
    // The position boxes are hidden for this field, and a rotation must not write their contents
    // into it.
    EXPECT_EQ(data->muLeft(), 2000) << "the hidden boxes write nothing";
    auto j = reloaded();
    TQzBaseField* saved = fieldIn(*j, data->UserName());
    ASSERT_NE(saved, nullptr);
    EXPECT_EQ(saved->Rotation(), 90);

    // A rotation outside the steps stays as it is.
    data->SetRotation(45);
    EXPECT_EQ(w->btnRotate->text(), QStringLiteral("45")) << "the field shows its change in the window";
    QTest::keyClick(w->btnRotate, Qt::Key_Space);
    EXPECT_EQ(data->Rotation(), 45);
}

TEST_F(FieldEditTest, UnitsConvertTheBoxesAndLeaveTheItem)
{
    w->SetField({nullptr, text});
    // 25.4 mm is 25400 micrometres, exactly one inch, so the change of units gives a round number
    // to compare.
    type(w->edWidth, QStringLiteral("25.4"));
    ASSERT_EQ(text->muWidth(), 25400);
    // Alt+I: inches.
    QTest::keyClick(w, Qt::Key_I, Qt::AltModifier);
    EXPECT_EQ(w->selUnits->Position(), 0);
    EXPECT_EQ(w->edWidth->text(), QStringLiteral("1"));
    // The choice reaches the program's setting and the registry as well as this window, which is
    // why TearDown puts both back.
    EXPECT_EQ(UnitsCode(), 0);
    EXPECT_EQ(ReadRegString(0, QStringLiteral("settings"), QStringLiteral("Units")), QStringLiteral("inches"));
    EXPECT_EQ(text->muWidth(), 25400);
    // Changing the units rewrites the texts of the boxes; the item must not take those texts as
    // edits.
    EXPECT_EQ(text->muLeft(), 2000);

    // In inches the left edge shows as 0.079 in; editing another box must
    // not write that rounded value back.
    type(w->edHeight, QStringLiteral("0.5"));
    EXPECT_EQ(text->muHeight(), 12700);
    // 2000 micrometres are 0.0787 inches, shown as 0.079. Written back, that would be about 2007,
    // so the box being edited is the one that may write.
    EXPECT_EQ(text->muLeft(), 2000);
    EXPECT_EQ(text->muTop(), 2000);
    EXPECT_EQ(text->muWidth(), 25400);

    QTest::keyClick(w, Qt::Key_M, Qt::AltModifier);
    EXPECT_EQ(w->edHeight->text(), QStringLiteral("12.7"));
    EXPECT_EQ(ReadRegString(0, QStringLiteral("settings"), QStringLiteral("Units")), QStringLiteral("millimeters"));

    // A new item comes up in the program's units.
    UnitsCode() = 0;
    w->SetField({cut(), nullptr});
    EXPECT_EQ(w->selUnits->Position(), 0);
    EXPECT_EQ(w->edWidth->text(), QStringLiteral("1.969"));
}

TEST_F(FieldEditTest, LineLengthFollowsTheSizeAlongTheLine)
{
    // Points to members of the window, so one loop can type into either box and read the other.
    struct Row {
        const char* what;
        int rotation;
        QLineEdit* TfrmFieldEdit::*typed;
        QLineEdit* TfrmFieldEdit::*follows;
    };
    // Covers both directions of the link: from the size to the length and from the length to the
    // size. At 0 and 180 degrees the size along the line is the width, at 90 and 270 the height.
    const Row rows[] = {
        {"horizontal width", 0, &TfrmFieldEdit::edWidth, &TfrmFieldEdit::edLineLength},
        {"horizontal length", 180, &TfrmFieldEdit::edLineLength, &TfrmFieldEdit::edWidth},
        {"vertical height", 90, &TfrmFieldEdit::edHeight, &TfrmFieldEdit::edLineLength},
        {"vertical length", 270, &TfrmFieldEdit::edLineLength, &TfrmFieldEdit::edHeight},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.what);
        line->SetRotation(r.rotation);
        w->SetField({nullptr, line});
        // The line may already be 42.5 long from the row before. The first key replaces that with
        // 4, so the other box has to follow to get back to 42.5.
        type(w->*r.typed, QStringLiteral("42.5"));
        EXPECT_EQ((w->*r.follows)->text(), QStringLiteral("42.5"));
        EXPECT_EQ(line->muLineLength(), 42500);
        const bool vertical = r.rotation == 90 || r.rotation == 270;
        EXPECT_EQ(vertical ? line->muHeight() : line->muWidth(), 42500);
    }
    // Across the line nothing follows.
    line->SetRotation(0);
    w->SetField({nullptr, line});
    // The height of a horizontal line lies across it, so the length keeps its 42.5.
    type(w->edHeight, QStringLiteral("3"));
    EXPECT_EQ(w->edLineLength->text(), QStringLiteral("42.5"));
    type(w->edLineWidth, QStringLiteral("0.6"));
    // The line width is a value of its own: 0.6 mm is stored as 600 and leaves the length alone.
    EXPECT_EQ(line->muLineWidth(), 600);
    auto j = reloaded();
    auto* l = dynamic_cast<TQzLineField*>(fieldIn(*j, line->UserName()));
    ASSERT_NE(l, nullptr);
    EXPECT_EQ(l->muLineLength(), 42500);
    EXPECT_EQ(l->muLineWidth(), 600);
}

TEST_F(FieldEditTest, CharacterRotationTakesOnlyIntegers)
{
    w->SetField({nullptr, text});
    // The rows build on each other: after 45 the next four are refused, so the field keeps 45.
    // That covers a fraction, letters, an empty box and a number too large for 32 bits. A full
    // turn is taken off, 400 - 360 = 40, while -90 keeps its sign.
    const std::pair<const char*, int32_t> cases[] = {
        {"45", 45}, {"12.5", 45}, {"abc", 45}, {"", 45}, {"99999999999", 45}, {"-90", -90}, {"400", 40},
    };
    for (auto [typed, expected] : cases) {
        SCOPED_TRACE(typed);
        if (*typed) {
            // Pasted in one go, since typing 12.5 would first write 1 and then 12, both valid
            // integers.
            paste(w->edCharRotate, QString::fromLatin1(typed));
        } else {
            w->edCharRotate->selectAll();
            // An empty text cannot be pasted over the old one, so the selected text is deleted
            // instead.
            QTest::keyClick(w->edCharRotate, Qt::Key_Backspace);
        }
        EXPECT_EQ(text->CharRotation(), expected);
    }
}

TEST_F(FieldEditTest, MeasuresThatAreNoNumberReadAsZero)
{
    w->SetField({nullptr, text});
    // Unlike the rotation box, a measure that cannot be read becomes 0 and does not keep the old
    // value. The comma is not taken as a decimal point, so "1,5" gives 0 as well. The large value
    // is held at 2147000000 micrometres, which still fits in 32 bits; negative sizes pass through.
    const std::pair<const char*, int32_t> cases[] = {
        {"12", 12000}, {"x", 0}, {"-3.5", -3500}, {"1,5", 0}, {"99999999999", 2147000000},
    };
    for (auto [typed, expected] : cases) {
        SCOPED_TRACE(typed);
        paste(w->edWidth, QString::fromLatin1(typed));
        EXPECT_EQ(text->muWidth(), expected);
    }
}

TEST_F(FieldEditTest, EditsOfFieldsAndTemplatesSurviveSaveAndReload)
{
    w->SetField({nullptr, text});
    // The model writes the stretch flag without marking; the window marks
    // it so that the job asks to be saved.
    QTest::mouseClick(w->cbxStretch, Qt::LeftButton);
    EXPECT_TRUE(text->StretchToBorder);
    EXPECT_TRUE(job().GetAltered());
    // Back to unchecked, so that the single click by Alt+S further down ends with the flag set.
    QTest::mouseClick(w->cbxStretch, Qt::LeftButton);
    EXPECT_FALSE(text->StretchToBorder);
    // Alt and a caption's letter reach every box.
    QTest::keyClick(w, Qt::Key_L, Qt::AltModifier);
    ASSERT_TRUE(w->edLeft->hasFocus());
    // A caption's letter moves the focus, but the old text has to be selected before the new one
    // can replace it.
    w->edLeft->selectAll();
    QTest::keyClicks(w->edLeft, QStringLiteral("4.5"));
    EXPECT_TRUE(w->edLeft->hasFocus()) << "the box typed into keeps the focus";
    // Tab leads from the left box to the top box, so the usual way through the form is tested too.
    QTest::keyClick(w->edLeft, Qt::Key_Tab);
    ASSERT_TRUE(w->edTop->hasFocus());
    w->edTop->selectAll();
    QTest::keyClicks(w->edTop, QStringLiteral("6"));
    QTest::keyClick(w, Qt::Key_F, Qt::AltModifier);
    w->edFixed->selectAll();
    QTest::keyClicks(w->edFixed, QStringLiteral("Patch 7"));
    QTest::keyClick(w, Qt::Key_S, Qt::AltModifier);
    EXPECT_TRUE(WaitFor([this] { return w->cbxStretch->isChecked(); })) << "a mnemonic clicks after a moment";
    QTest::keyClick(w, Qt::Key_C, Qt::AltModifier);
    w->edCharRotate->selectAll();
    QTest::keyClicks(w->edCharRotate, QStringLiteral("90"));
    EXPECT_TRUE(job().GetAltered());

    // The window now shows another item; what was typed for the text field has to be in the model
    // already, as nothing confirms it later.
    w->SetField({nullptr, picture});
    type(w->edLeft, QStringLiteral("30"));
    EXPECT_FALSE(picture->Stretch()) << "the picture keeps its own stretch flag";

    w->SetField({cut(), nullptr});
    type(w->edLeft, QStringLiteral("12"));
    type(w->edHeight, QStringLiteral("28"));
    // One click takes the template from 0 to 90. Its height must still be the 28 mm just typed
    // when it is read back.
    QTest::mouseClick(w->btnRotate, Qt::LeftButton);
    EXPECT_EQ(cut()->GetRotation(), 90);

    // A single save after all the edits, so the file has to hold the changes to the text, the
    // picture and the template together.
    auto j = reloaded();
    auto* t = dynamic_cast<TQzTextField*>(fieldIn(*j, text->UserName()));
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(t->muLeft(), 4500);
    EXPECT_EQ(t->muTop(), 6000);
    EXPECT_EQ(t->FixedText(), QStringLiteral("Patch 7"));
    EXPECT_TRUE(t->StretchToBorder);
    EXPECT_EQ(t->CharRotation(), 90);
    auto* g = dynamic_cast<TQzGraphicField*>(fieldIn(*j, picture->UserName()));
    ASSERT_NE(g, nullptr);
    EXPECT_EQ(g->muLeft(), 30000);
    EXPECT_FALSE(g->Stretch());
    TCutTemplate* c = j->TemplateSet->CutTemplateList->GetCutTemplate(0);
    EXPECT_EQ(c->muLeft(), 12000);
    EXPECT_EQ(c->GetmuHeight(), 28000);
    EXPECT_EQ(c->GetRotation(), 90);
}

TEST_F(FieldEditTest, ItemsThatChangeOrGoAreFollowed)
{
    w->SetField({nullptr, text});
    // The item points back to the window, and its changes reach the boxes along that link. The
    // rest of the test checks that the link is cut from whichever side goes first.
    EXPECT_EQ(text->MyFieldEditor, w);
    text->SetmuLeft(7000);
    EXPECT_EQ(w->edLeft->text(), QStringLiteral("7"));

    // A field destroyed while shown: the window drops it.
    def->DestroyField(text);
    // The fixture's pointer is cleared along with the field, so nothing later in the test can use
    // it by mistake.
    text = nullptr;
    EXPECT_EQ(w->Prompt(), QStringLiteral("(No selection)"));
    EXPECT_TRUE(w->Field().isNull());

    // A template brick likewise.
    TCutTemplate* c = job().TemplateSet->CutTemplateList->MakeCutTemplate(130000, 10000, 50000, 30000);
    w->SetField({c, nullptr});
    EXPECT_EQ(c->myFieldEditor, w);
    job().TemplateSet->CutTemplateList->DestroyBrick(c);
    EXPECT_TRUE(w->Field().isNull());

    // Closing the job detaches the window before its fields go.
    w->SetField({nullptr, line});
    // The signal is sent by hand while the job stays open. The line therefore still exists, and
    // its back pointer can be checked.
    emit JobEvents().JobClosed();
    EXPECT_TRUE(w->Field().isNull());
    EXPECT_EQ(line->MyFieldEditor, nullptr);

    // The window going leaves no field pointing at it.
    w->SetField({nullptr, line});
    FreeFrmFieldEdit();
    EXPECT_EQ(line->MyFieldEditor, nullptr);
    line->SetmuLeft(3000); // must not reach the freed window
    // A new window replaces the freed one, so w is valid again for the rest of the fixture.
    w = frmFieldEdit();
}

TEST_F(FieldEditTest, WritesRedrawTheLabelEditorWhenItIsShown)
{
    int modified = 0;
    bool labelEditorShown = true;
    int labelRedraws = 0;
    w->OnModify = [&] { ++modified; };
    // The return value says whether the label editor is shown. On true its redraw is enough; on
    // false the window asks the shell to refresh the page image instead.
    w->RefreshLabelEditor = [&] {
        ++labelRedraws;
        return labelEditorShown;
    };
    w->SetField({nullptr, text});
    shell.calls.clear();
    // One digit is one edit, so the counts below can be exact.
    type(w->edTop, QStringLiteral("3"));
    EXPECT_EQ(labelRedraws, 1);
    EXPECT_EQ(modified, 1);
    EXPECT_FALSE(shell.calls.contains(QStringLiteral("RefreshImage")));
    labelEditorShown = false;
    type(w->edTop, QStringLiteral("4"));
    // OnModify runs in both cases, whether or not the label editor took care of the redraw.
    EXPECT_EQ(modified, 2);
    EXPECT_TRUE(shell.calls.contains(QStringLiteral("RefreshImage")));
}

TEST_F(FieldEditTest, DialogsOfOtherWindows)
{
    EXPECT_EQ(w->FontDialogPROP.Font.Name, BarcodeDefaultFont().Name);
    plat::Font f = BarcodeDefaultFont();
    f.Name = QStringLiteral("Courier New");
    // Gives the dialog a font other than the barcode default it started with, so the name seen
    // below can only be this one.
    w->TakeDefaultFont(f);
    QString seeded;
    // Stands in for the font dialog: it notes the font it is handed, changes the size and returns
    // true as if accepted. The change must then be found in the dialog's Font.
    SetFieldFontDialog([&](QWidget*, plat::Font& font) {
        seeded = font.Name;
        font.SetSize(22);
        return true;
    });
    EXPECT_TRUE(w->FontDialogPROP.Execute(w));
    SetFieldFontDialog(nullptr);
    EXPECT_EQ(seeded, QStringLiteral("Courier New"));
    EXPECT_EQ(w->FontDialogPROP.Font.Size(), 22);

    // Cancels the colour dialog when it opens, so Execute returns false and the colour set before
    // must remain.
    WhenModal<QDialog>([](QDialog& d) { d.reject(); });
    w->ColorDialogPROP.Color = plat::clRed;
    EXPECT_FALSE(w->ColorDialogPROP.Execute(w));
    EXPECT_EQ(w->ColorDialogPROP.Color, plat::clRed);
}

TEST_F(FieldEditTest, Screenshots)
{
    // Each picture shows its field's editor, with every shown panel inside
    // the window.
    auto panelsFit = [this] {
        // The bottom of a QRect is its last row, so a panel fits while that is below the window's
        // height; equal would already be one row outside. Hidden panels are skipped, as their
        // place does not matter.
        for (plat::Panel* p : {w->pnlFixed, w->pnlPosition, w->pnlRotation, w->pnlStretch, w->pnlCharRotation, w->pnlLine,
                               w->pnlUnits})
            if (!p->isHidden() && p->geometry().bottom() >= w->height())
                return false;
        return true;
    };
    // After each picture the prompt is checked, so a picture cannot show the editor of another
    // field unnoticed.
    w->SetField({nullptr, text});
    SaveShot(*w, QStringLiteral("editing-field-editor.png"));
    EXPECT_EQ(w->Prompt(), QStringLiteral("Text field editor"));
    EXPECT_EQ(w->edFixed->text(), QStringLiteral("Rack"));
    EXPECT_TRUE(panelsFit());
    w->SetField({nullptr, line});
    SaveShot(*w, QStringLiteral("editing-field-editor-line.png"));
    EXPECT_EQ(w->Prompt(), QStringLiteral("Line field editor"));
    EXPECT_EQ(shownPanels(), QStringLiteral("PRLU"));
    EXPECT_EQ(w->edLineLength->text(), QStringLiteral("20"));
    EXPECT_TRUE(panelsFit());
    // The window is at its smallest with the rotation panel alone, so this is where a height left
    // over or cut short would matter.
    w->SetField({nullptr, data});
    SaveShot(*w, QStringLiteral("editing-field-editor-rotation.png"));
    EXPECT_EQ(w->Prompt(), QStringLiteral("Field Rotation"));
    EXPECT_EQ(shownPanels(), QStringLiteral("R"));
    EXPECT_TRUE(panelsFit());
    w->SetField({nullptr, barcode});
    SaveShot(*w, QStringLiteral("editing-field-editor-barcode.png"));
    EXPECT_EQ(w->Prompt(), QStringLiteral("BarCode field editor"));
    EXPECT_TRUE(panelsFit());
}

} // namespace
