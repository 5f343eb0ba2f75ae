// The classic label editor driven with mouse and key events on a real job:
// fields dragged out, moved and stretched, the zoom, label navigation, the
// Build combo, deleting fields and definitions, barcodes and dropped
// pictures; the edits are read back from a saved job file.
#include "tests/editing/EditingTestSupport.h"

#include "barcodes/BarData.h"
#include "barcodes/ui/frmBarcodeType.h"
#include "document/BarCodeField.h"
#include "document/CNTSet.h"
#include "document/GraphicField.h"
#include "document/LabSet.h"
#include "document/TextField.h"
#include "designitems/DesignFieldPainter.h"
#include "editing/BaseBuildForm.h"
#include "editing/EdObj.h"
#include "editing/LabMan.h"
#include "foundation/Features.h"
#include "foundation/PrnRec.h"
#include "foundation/Utils.h"

#include <QComboBox>
#include <QDragEnterEvent>
#include <QFile>
#include <QIcon>
#include <QImage>
#include <QLineEdit>
#include <QMimeData>
#include <QPushButton>
#include <QSlider>
#include <QScreen>
#include <QTest>
#include <QToolBar>
#include <QToolButton>
#include <QUrl>
#include <cmath>

using namespace edtest;

namespace {

// The model's field editor as the label editor drives it.
struct RecordingFieldEditor : IItemEditor {
    // Each item the form hands over, in call order, so back() is what the editor shows now.
    std::vector<TDocItem> shown;
    // Filled by the callback installed in SetUp, not by this struct: one entry for each time the
    // form turns the editor on or off.
    std::vector<bool> visible;
    void SetField(TDocItem item) override { shown.push_back(item); }
};

// Fixture with a fresh job whose "Build 1" definition is on show. The tests work in micrometres on
// the document side and in panel pixels on the mouse side, and px() joins the two.
class LabManTest : public EditingTest {
protected:
    void SetUp() override
    {
        EditingTest::SetUp();
        // Fixed before a form exists, because the expected panel widths are worked out with
        // MuToDevicePixels at this resolution.
        SetScreenPixelsPerInch(96);
        InstallDesignFieldPainter();
        // Taken before SetFeatures changes the set, so that TearDown can put back exactly what was
        // there.
        m_features = CurrentFeatures();
        SetFeatures({swBarcode}, fmAdd);
        job = MakeLabelJob();
        SetCurrentJob(job);
        def = job->GetLabelDefinitionByUserName(QStringLiteral("Build 1"));
        // The callback captures this fixture and the address of its editor, so TearDown has to
        // empty the hook before the fixture goes away.
        LabManFieldEditor() = {&editor, [this](bool on) { editor.visible.push_back(on); }};
    }
    void TearDown() override
    {
        // The form goes first, while the hook and the features it was opened with are still in
        // place; the base class is torn down last, after this class has undone its own settings.
        FreeFormLabMan();
        LabManFieldEditor() = {};
        ReplaceFeatures(m_features);
        EditingTest::TearDown();
    }

    // Shows the editor at 200 %. The scale is set before show() so that the panel already has its
    // enlarged size when a test calculates mouse positions. A test that needs extra definitions or
    // counters on show makes them before calling this.
    TFormLabMan& open()
    {
        TFormLabMan* f = FormLabMan();
        f->ViewingScaleLM = 2.0;
        f->show();
        Activate(*f);
        return *f;
    }
    QWidget* panel() { return FormLabMan()->PanelLabel; }
    // Turns a label position into panel pixels with the form's present scale, so it is valid only
    // while a label is shown and must be called again after a zoom. With a 50000 wide label drawn
    // 378 pixels wide, ScaleX is 0.00756 and 10000 becomes 75.6, rounded to 76. There is no origin
    // offset, so it converts distances as well as positions.
    QPoint px(int32_t muX, int32_t muY)
    {
        const TFormLabMan* f = FormLabMan();
        return {int(std::lround(muX * f->ScaleX)), int(std::lround(muY * f->ScaleY))};
    }
    // Sends a halfway move before the final one, so the form sees a drag in progress and not just
    // a jump to the end. The modifiers go with the press and the release; QTest::mouseMove takes
    // none.
    void drag(QWidget* w, QPoint from, QPoint to, Qt::KeyboardModifiers mods = {})
    {
        QTest::mousePress(w, Qt::LeftButton, mods, from);
        QTest::mouseMove(w, from + (to - from) / 2);
        QTest::mouseMove(w, to);
        QTest::mouseRelease(w, Qt::LeftButton, mods, to);
    }
    // Reads from def, not from the label the form shows, so a test that switches label must use
    // that label's own field set. A newly made field is found at index 0.
    TQzBaseField* field(int i) { return def->FieldSet->getField(i); }
    // Makes a counter with a single wheel. The comma list gives its values in order, one label for
    // each: "A,B,C" gives three.
    TCounter* counter(const QString& name, const char* values)
    {
        TCounter* c = job->CounterSet->MakeNewCounter(name);
        c->MakeNewWheel(QString())->SetCommaText(QString::fromLatin1(values));
        return c;
    }

    // The job that is current in the editor. A test that replaces it must make the new job current
    // before deleting this one, and look def up again.
    TJobSet* job = nullptr;
    // Points into job and is not owned here; it dangles once the definition or the job is deleted.
    TLabelDefinition* def = nullptr;
    RecordingFieldEditor editor;
    TFeatureSet m_features;
};

TEST_F(LabManTest, ShowsTheCurrentDefinitionEnlarged)
{
    // The fixed text gives the field something to draw, as no counter is linked to it.
    dynamic_cast<TQzTextField*>(field(0))->SetFixedText(QStringLiteral("PP-01 / A12"));
    def->MakeShapeField(34000, 4000, 12000, 12000, QString());
    def->MakeLineField(2000, 22000, 44000, 4000, QString());
    TFormLabMan& f = open();
    EXPECT_EQ(f.edPosition->text(), QStringLiteral("1")) << "fields without data still show label 1";
    EXPECT_EQ(f.windowTitle(), QStringLiteral("Graphics and Layout"));
    ASSERT_EQ(f.CurrentLabel(), def);
    // 50 x 30 mm at 96 dpi, twice.
    EXPECT_EQ(f.PanelLabel->width(), int(std::lround(MuToDevicePixels(50000) * 2.0)));
    // The scale comes from the panel width after rounding to whole pixels, not from the nominal
    // zoom, so positions calculated with it match the panel as drawn.
    EXPECT_DOUBLE_EQ(f.ScaleX, double(f.PanelLabel->width()) / 50000);
    // The slider counts in percent: 2.0 is 200.
    EXPECT_EQ(f.tbViewScale->value(), 200);
    // The first field is selected when the definition is shown, and the
    // label canvas is the one the fields recognise.
    EXPECT_TRUE(DocumentHooks().IsLabelEditorCanvas(f.SetLabScrPrnRec().Canvas));
    f.actSetOutlines->trigger();
    // The first field covers 2000 to 32000 across and 2000 to 10000 down, so this point lies well
    // inside it.
    QTest::mouseClick(panel(), Qt::LeftButton, {}, px(10000, 5000));
    EXPECT_TRUE(f.SelectedFields->SingleSelectedBox.IsShown());
    SaveShot(f, QStringLiteral("editing-graphics-and-layout.png"));
}

TEST_F(LabManTest, NewFieldsTakeTheDraggedRectangleOrTheMinimumSize)
{
    // The table checks width and height apart. In "narrow drag" the 500 wide side is too small and
    // becomes 10000, while the 12000 high side is kept as dragged.
    struct Case {
        const char* name;
        QToolButton* TFormLabMan::*button;
        int32_t dxMu, dyMu;       // drag in micrometres
        int32_t wantW, wantH;     // 0: the dragged size
    } cases[] = {
        {"click", &TFormLabMan::btnText, 0, 0, 10000, 5000},
        {"short drag", &TFormLabMan::btnText, 600, 400, 10000, 5000},
        {"narrow drag", &TFormLabMan::btnShape, 500, 12000, 10000, 0},
        {"full drag", &TFormLabMan::btnLine, 20000, 12000, 0, 0},
    };
    TFormLabMan& f = open();
    // All cases run on the same form and the fields pile up, so the count is taken afresh for each
    // case.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const int before = def->NumOfFields();
        QTest::mouseClick(f.*c.button, Qt::LeftButton);
        ASSERT_TRUE((f.*c.button)->isChecked());
        const QPoint from = px(5000, 14000), to = px(5000 + c.dxMu, 14000 + c.dyMu);
        // A drag of no length is sent as a plain click, which is how the first case reaches the
        // minimum size.
        if (from == to) {
            QTest::mouseClick(panel(), Qt::LeftButton, {}, from);
        } else {
            drag(panel(), from, to);
        }
        ASSERT_EQ(def->NumOfFields(), before + 1);
        // The new field goes to the front of the field set, so index 0 is the one just drawn.
        TQzBaseField* made = field(0);
        // Mouse positions are whole pixels, and at this zoom one pixel is about 132 micrometres
        // (50000 / 378). The margin of 200 allows for a pixel of rounding.
        EXPECT_NEAR(made->muLeft(), 5000, 200);
        EXPECT_NEAR(made->muTop(), 14000, 200);
        // A minimum size is set by the form and must match exactly; a dragged size has been
        // through pixels and can only be near.
        if (c.wantW)
            EXPECT_EQ(made->muWidth(), c.wantW);
        else
            EXPECT_NEAR(made->muWidth(), c.dxMu, 200);
        if (c.wantH)
            EXPECT_EQ(made->muHeight(), c.wantH);
        else
            EXPECT_NEAR(made->muHeight(), c.dyMu, 200);
        EXPECT_FALSE((f.*c.button)->isChecked()) << "the creation button is released";
        EXPECT_EQ(f.SelectedFields->GetCount(), 1);
        EXPECT_EQ(f.SelectedFields->BrickList().front().field, made);
    }
    EXPECT_TRUE(job->GetAltered());
}

TEST_F(LabManTest, MoveAndStretchChangeTheFieldAndSurviveSaveAndReload)
{
    TFormLabMan& f = open();
    TQzBaseField* text = field(0);
    const QString name = text->UserName();
    ASSERT_EQ(text->muLeft(), 2000);
    // Move by 5 x 3 mm.
    drag(panel(), px(10000, 5000), px(15000, 8000));
    // With a 378 pixel panel, 10000 and 15000 become pixels 76 and 113. The 37 pixels between them
    // are about 4894 micrometres, so the field ends near 6894 and not at exactly 7000.
    EXPECT_NEAR(text->muLeft(), 7000, 200);
    EXPECT_NEAR(text->muTop(), 5000, 200);
    EXPECT_EQ(text->muWidth(), 30000);
    // Stretch by the bottom-right handle, 4 mm wider and 2 mm higher.
    ASSERT_EQ(f.SelectedFields->GetCount(), 1);
    // Handle 8 sits on the bottom-right corner, and there is a box with handles to take it from
    // only while a single field is selected, hence the count check before it.
    TSSSquare* handle = f.SelectedFields->SingleSelectedBox.Handle(8);
    ASSERT_TRUE(handle->isVisible());
    // A point inside the small handle, in the handle's own coordinates; the mouse events below go
    // to the handle, not to the panel.
    const QPoint at(2, 2);
    // Used as a distance here: the pixels that 4 mm and 2 mm take up at the present scale.
    const QPoint by = px(4000, 2000);
    QTest::mousePress(handle, Qt::LeftButton, {}, at);
    QTest::mouseMove(handle, at + by);
    QTest::mouseRelease(handle, Qt::LeftButton, {}, at + by);
    EXPECT_NEAR(text->muWidth(), 34000, 300);
    EXPECT_NEAR(text->muHeight(), 10000, 300);
    EXPECT_NEAR(text->muLeft(), 7000, 200) << "the other corner stays";
    EXPECT_TRUE(f.pnlDetails->text().startsWith(QStringLiteral("Text Field: ")));

    // Kept after the edits, so the reloaded values can be compared exactly: the pixel rounding has
    // already happened, and saving must add none of its own.
    const int32_t left = text->muLeft(), width = text->muWidth(), height = text->muHeight();
    const QString file = WriteJob(*job, path(QStringLiteral("moved.qzj")));
    TJobSet reread(nullptr);
    ASSERT_TRUE(reread.LoadFromFile(file, false));
    TLabelDefinition* d = reread.GetLabelDefinitionByUserName(QStringLiteral("Build 1"));
    ASSERT_TRUE(d);
    // Found by name, since the reloaded job holds objects of its own.
    TQzBaseField* back = d->GetFieldByUserName(name);
    ASSERT_TRUE(back);
    EXPECT_EQ(back->muLeft(), left);
    EXPECT_EQ(back->muWidth(), width);
    EXPECT_EQ(back->muHeight(), height);
}

TEST_F(LabManTest, CtrlDragSelectsTheFieldsInsideTheBand)
{
    // The band runs from 1000 to 33000 across and to 21000 down. This field ends at 12000 by 20000
    // and lies wholly inside. The next one starts at 30000 by 20000, so the band cuts its corner
    // but does not hold it: a field must be enclosed, not just touched, to be selected.
    def->MakeTextField(2000, 15000, 10000, 5000, QString());
    def->MakeTextField(30000, 20000, 10000, 5000, QString());
    TFormLabMan& f = open();
    // A band over the left half holds the first two fields only.
    drag(panel(), px(1000, 1000), px(33000, 21000), Qt::ControlModifier);
    std::vector<QString> names;
    for (const TDocItem& i : f.SelectedFields->BrickList())
        names.push_back(i.field ? i.field->UserName() : QString());
    ASSERT_EQ(names.size(), 2u);
    // Releasing the button ends the band; if the flag stayed set, the form would still count as
    // selecting a group.
    EXPECT_FALSE(f.GroupSelecting);
    EXPECT_EQ(f.pnlDetails->text(), QStringLiteral("(multiple object selected)"));
}

TEST_F(LabManTest, ZoomModifiersRoundOrReset)
{
    struct Case {
        const char* name;
        // The scale and the slider start describe the same zoom, 2.37 and 237, because each is set
        // on its own below.
        double scale;
        int start;
        Qt::KeyboardModifiers mods;
        int wantPosition;
        double wantScale;
    } cases[] = {
        {"shift rounds", 2.37, 237, Qt::ShiftModifier, 200, 2.0},
        {"shift rounds up", 3.6, 360, Qt::ShiftModifier, 400, 4.0},
        {"ctrl resets", 5.0, 500, Qt::ControlModifier, 200, 2.0},
        {"plain step", 2.0, 200, Qt::NoModifier, 210, 2.1},
    };
    TFormLabMan& f = open();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        {
            // Without the blocker, setValue would signal the form, which could change the zoom
            // before the key press under test.
            const QSignalBlocker block(f.tbViewScale);
            f.tbViewScale->setValue(c.start);
        }
        f.ViewingScaleLM = c.scale;
        // The slider gets a real key press, so the modifier arrives with the event. Shift takes
        // the zoom to the nearest whole factor (2.37 to 2, 3.6 to 4), Ctrl goes back to 200, and a
        // bare key moves by 10.
        QTest::keyClick(f.tbViewScale, Qt::Key_Right, c.mods);
        EXPECT_EQ(f.tbViewScale->value(), c.wantPosition);
        EXPECT_DOUBLE_EQ(f.ViewingScaleLM, c.wantScale);
        EXPECT_TRUE(f.tbViewScale->toolTip().startsWith(QString::number(c.wantPosition) + QStringLiteral("%")));
    }
    // The last case left the zoom at 2.1, and the panel must have been resized to match.
    EXPECT_EQ(f.PanelLabel->width(), int(std::lround(MuToDevicePixels(50000) * 2.1)));
}

TEST_F(LabManTest, NavigationStaysWithinTheLabels)
{
    // Three values make three labels, at positions 0 to 2, which is why LastFieldTag is expected
    // to be 2.
    counter(QStringLiteral("Build 1"), "A,B,C");
    field(0)->SetCounterName(QStringLiteral("Build 1"));
    TFormLabMan& f = open();
    ASSERT_EQ(f.LastFieldTag, 2);
    // A step either calls a command or, when the command is null, types into the position box. The
    // steps build on each other, each starting where the one before ended.
    struct Step {
        void (TFormLabMan::*command)();
        const char* typed;
        int wantPosition;
        const char* wantText;
    } steps[] = {
        {&TFormLabMan::FieldPrev, nullptr, 0, "1"},  // Previous on the first does nothing
        {&TFormLabMan::FieldNext, nullptr, 1, "2"},
        {&TFormLabMan::FieldLast, nullptr, 2, "3"},
        {&TFormLabMan::FieldNext, nullptr, 2, "3"},  // Next on the last does nothing
        {nullptr, "2", 1, "2"},
        {nullptr, "x", 0, "1"},                      // not a number: label 1
        {&TFormLabMan::FieldFirst, nullptr, 0, "1"},
    };
    for (const Step& s : steps) {
        if (s.command) {
            (f.*s.command)();
        } else {
            // With the whole text selected, the typed character replaces it; otherwise "2" would
            // be added to the number already there.
            f.edPosition->selectAll();
            QTest::keyClicks(f.edPosition, QString::fromLatin1(s.typed));
        }
        // Position counts from 0 while the box shows the label number from 1, so position 1 reads
        // "2".
        EXPECT_EQ(f.Position, s.wantPosition) << (s.typed ? s.typed : "command");
        EXPECT_EQ(f.edPosition->text(), QString::fromLatin1(s.wantText));
        // The record used for drawing has to follow as well, or the panel would show the data of
        // another label.
        EXPECT_EQ(f.SetLabScrPrnRec().Value, s.wantPosition);
    }
}

TEST_F(LabManTest, BuildComboOffersOnlyConsecutiveBuildsWithoutHeaders)
{
    // With "Build 1" from SetUp, "Build 2" continues the run. "Build 4" is left out because there
    // is no build 3, and the header and job names are left out whatever their case.
    for (const char* name : {"Build 2", "Build 4", "Job header", "HEADER 1", "job 3"})
        job->MakeLabelDefinition(40000, 20000, 0, QString())->SetUsername(QString::fromLatin1(name));
    TFormLabMan& f = open();
    QStringList captions, names;
    for (int i = 0; i < f.cboBuildNames->count(); ++i) {
        captions << f.cboBuildNames->itemText(i);
        names << f.cboBuildNames->itemData(i).toString();
    }
    EXPECT_EQ(captions, QStringList({"1", "2"}));
    EXPECT_EQ(names, QStringList({"Build 1", "Build 2"}));
    // BuildNames is checked apart from the combo, since a header name kept there would not show in
    // the captions.
    for (const QString& n : f.BuildNames)
        EXPECT_FALSE(n.startsWith(QStringLiteral("job"), Qt::CaseInsensitive) ||
                     n.startsWith(QStringLiteral("header"), Qt::CaseInsensitive))
            << n.toStdString();
    EXPECT_FALSE(f.pnlBuild->isHidden());
    // Choosing build 2 edits its definition.
    f.cboBuildNames->setCurrentIndex(1);
    // Changing the index from code does not emit activated(), which Qt sends only for a choice by
    // the user, so the test sends it.
    emit f.cboBuildNames->activated(1);
    ASSERT_TRUE(f.CurrentLabel());
    EXPECT_EQ(f.CurrentLabel()->UserName(), QStringLiteral("Build 2"));
    // Build 2 is 40000 wide, so the panel must have been resized for the new definition at the
    // same zoom.
    EXPECT_EQ(f.PanelLabel->width(), int(std::lround(MuToDevicePixels(40000) * 2.0)));
}

TEST_F(LabManTest, DeletingADefinitionNamesItsLabels)
{
    struct Case {
        // Relative to the two labels the job starts with: -1 leaves one and checks the singular
        // wording, 1 makes three and checks the plural.
        int extraBricks;
        const char* prompt;
    } cases[] = {
        {-1, "This definition is used by 1 label. Are you sure you want to delete it?"},
        {1, "This definition is used by 3 labels. Are you sure you want to delete it?"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.prompt);
        // The order matters: the new job is made current before the old one is deleted, so the
        // current job never points at freed memory. def belonged to the old job and is looked up
        // again.
        TJobSet* j = MakeLabelJob();
        SetCurrentJob(j);
        delete job;
        job = j;
        def = job->GetLabelDefinitionByUserName(QStringLiteral("Build 1"));
        if (c.extraBricks < 0)
            job->DestroyBrick(def->LDBrickList.back());
        for (int i = 0; i < c.extraBricks; ++i)
            job->MakeLabelBrick(10000, 50000, 50000, 30000, 0, QStringLiteral("List1"), def->UserName());
        TFormLabMan& f = open();
        // The form is only hidden between the cases, so its list may still come from the job just
        // deleted; the refresh rebuilds it from the new one.
        f.RefreshLabNamesCombo(QString());
        ASSERT_EQ(f.CurrentLabel(), def);
        prompts.clear();
        // The reply is set before the command runs, because the prompt is answered while
        // EditDelLabel is still on the stack.
        answers = {plat::mrNo};
        f.EditDelLabel();
        ASSERT_EQ(prompts.size(), 1);
        EXPECT_EQ(prompts.front(), QString::fromLatin1(c.prompt));
        EXPECT_TRUE(job->GetLabelDefinitionByUserName(QStringLiteral("Build 1"))) << "No keeps it";
        answers = {plat::mrYes};
        f.EditDelLabel();
        EXPECT_FALSE(job->GetLabelDefinitionByUserName(QStringLiteral("Build 1")));
        // The labels placed with the definition go with it; none may be left naming a definition
        // that no longer exists.
        EXPECT_EQ(job->NumOfLabelBricks(), 0);
        EXPECT_EQ(f.CurrentLabel(), nullptr);
        EXPECT_TRUE(f.PanelLabelBase->isHidden());
        f.hide();
    }
}

// Arms the answer to the next barcode dialog, so call it before the action that opens the dialog:
// the modal call does not return until the dialog closes.
void chooseBarcode(bcFontType type)
{
    WhenModal<TfrmBarcodeType>([type](TfrmBarcodeType& d) {
        // The type is looked up by the item's data, so neither the order nor the wording of the
        // list matters.
        const int i = d.cboBarCode->findData(int(type));
        d.cboBarCode->setCurrentIndex(i);
        emit d.cboBarCode->activated(i);
        d.btnOK->click();
    });
}

TEST_F(LabManTest, BarQRCodeTurnsFieldsIntoBarcodesAndBack)
{
    TFormLabMan& f = open();
    // Names are used as the handle throughout: turning a field into another kind means a new
    // object of another class, and a pointer to the old one would no longer be valid.
    const QString name = field(0)->UserName();
    const TQzBaseField* other = def->MakeTextField(2000, 20000, 20000, 5000, QString());
    const QString otherName = other->UserName();
    f.SelectedFields->Replacewith({nullptr, def->GetFieldByUserName(name)});
    // The selection was changed from code, so the form is told to bring its actions into line
    // before the checked state is read.
    f.UpdateFieldMan();
    ASSERT_FALSE(f.actEditBarCode->isChecked());

    chooseBarcode(bcCode128);
    f.actEditBarCode->trigger();
    auto* bc = dynamic_cast<TQzBarCodeField*>(def->GetFieldByUserName(name));
    ASSERT_TRUE(bc) << "a text field becomes a barcode field";
    EXPECT_EQ(bc->GetBarCodeType(), bcCode128);
    EXPECT_TRUE(f.actEditBarCode->isChecked());
    // The selection must hold the new object; an entry for the field it replaced would point at
    // something gone from the label.
    EXPECT_EQ(f.SelectedFields->BrickList().front().field, bc);
    EXPECT_EQ(def->GetFieldByUserName(otherName)->className(), QStringLiteral("TQzTextField"));

    // No barcode turns the barcode field back; the other text field stays.
    f.SelectedFields->Add({nullptr, def->GetFieldByUserName(otherName)}, false);
    // Both fields are selected now, one barcode and one plain text. Choosing no barcode acts on
    // the barcode field alone.
    chooseBarcode(bcNone);
    f.actEditBarCode->trigger();
    EXPECT_EQ(def->GetFieldByUserName(name)->className(), QStringLiteral("TQzTextField"));
    EXPECT_EQ(def->GetFieldByUserName(otherName)->className(), QStringLiteral("TQzTextField"));
    // Two fields went in, and one is left selected afterwards.
    EXPECT_EQ(f.SelectedFields->GetCount(), 1);
    EXPECT_TRUE(job->GetAltered());

    // Nothing that can be turned: the message names the kinds.
    f.SelectedFields->Clear();
    prompts.clear();
    f.actEditBarCode->trigger();
    ASSERT_EQ(prompts.size(), 1);
    EXPECT_EQ(prompts.front(), QStringLiteral("Please select a Text field to turn into a Barcode field first"));
    EXPECT_EQ(headers.back(), QStringLiteral("Field not selected"));
}

TEST_F(LabManTest, DroppedImagesAddOnePictureThatFillsTheLabelHeight)
{
    TFormLabMan& f = open();
    // Twice as wide as high, so the aspect check further down can tell the two sides apart.
    QImage picture(40, 20, QImage::Format_RGB32);
    picture.fill(Qt::blue);
    const QString a = path(QStringLiteral("a.png")), b = path(QStringLiteral("b.png"));
    ASSERT_TRUE(picture.save(a));
    ASSERT_TRUE(picture.save(b));
    // Sends enter, move and drop straight to the panel, in the order Qt delivers them in a real
    // drag. sendEvent returns only after the event is handled, so the local mime data lives long
    // enough.
    auto drop = [&](const QStringList& files) {
        QMimeData data;
        QList<QUrl> urls;
        for (const QString& file : files)
            urls << QUrl::fromLocalFile(file);
        data.setUrls(urls);
        const QPoint at(100, 50);
        QDragEnterEvent enter(at, Qt::CopyAction, &data, Qt::LeftButton, {});
        QApplication::sendEvent(panel(), &enter);
        QDragMoveEvent move(at, Qt::CopyAction, &data, Qt::LeftButton, {});
        QApplication::sendEvent(panel(), &move);
        QDropEvent e(QPointF(at), Qt::CopyAction, &data, Qt::LeftButton, {});
        QApplication::sendEvent(panel(), &e);
    };
    const int before = def->NumOfFields();
    // Two files are refused as a whole; the first is not taken in place of both.
    drop({a, b});
    EXPECT_EQ(prompts, QStringList({"You can drop only one image file at a time!"}));
    EXPECT_EQ(def->NumOfFields(), before);

    drop({a});
    ASSERT_EQ(def->NumOfFields(), before + 1);
    auto* pic = dynamic_cast<TQzGraphicField*>(field(0));
    ASSERT_TRUE(pic);
    // A picture field keeps the path of its file as its counter name.
    EXPECT_EQ(pic->CounterName(), a);
    EXPECT_NEAR(pic->muHeight(), def->muHeight, 300) << "the picture fills the label's height";
    // At the full height of 30000 the picture is about 60000 wide, more than the 50000 of the
    // label. Only the height is fitted; the width follows from the aspect.
    EXPECT_NEAR(pic->muWidth(), 2 * pic->muHeight(), 400) << "aspect kept";
    // The picture starts 20 pixels left of the drop point. With a ScaleX of 0.00756, 80 / 0.00756
    // gives 10582 after the fraction is cut off.
    EXPECT_NEAR(pic->muLeft(), int(std::trunc((100 - 20) / f.ScaleX)), 2);

    // The name ends in .png but the content is text, so the refusal has to come from reading the
    // file and not from its suffix.
    const QString text = path(QStringLiteral("notes.png"));
    QFile bad(text);
    ASSERT_TRUE(bad.open(QIODevice::WriteOnly));
    bad.write("not a picture");
    bad.close();
    prompts.clear();
    drop({text});
    EXPECT_EQ(prompts, QStringList({"Unsupported image file, or not an image!"}));
    EXPECT_EQ(def->NumOfFields(), before + 1);
}

TEST_F(LabManTest, APictureNeedsALabelWithASize)
{
    // A definition with width but no height gives a vertical scale of 0, and turning pixels back
    // into micrometres would divide by it.
    TLabelDefinition* flat = job->MakeLabelDefinition(40000, 0, 0, QStringLiteral("Build 2"));
    flat->MakeTextField(0, 0, 1000, 0, QString());
    TFormLabMan& f = open();
    f.SetCurrentLabel(flat);
    EXPECT_EQ(f.ScaleY, 0.0);
    QImage picture(10, 10, QImage::Format_RGB32);
    picture.fill(Qt::red);
    ASSERT_TRUE(picture.save(path(QStringLiteral("p.png"))));
    // The picture itself is sound, so the refusal comes from the label. Nothing may be added
    // before the check fails.
    EXPECT_FALSE(f.AddPictureFile(path(QStringLiteral("p.png")), QPoint(0, 0)));
    EXPECT_EQ(flat->NumOfFields(), 1);
    // Nothing on an empty label can be hit either.
    QTest::mouseClick(panel(), Qt::LeftButton, {}, QPoint(0, 0));
    EXPECT_EQ(flat->NumOfFields(), 1);
}

TEST_F(LabManTest, DeleteKeyAsksAndDeletesTheSelection)
{
    TFormLabMan& f = open();
    const QString only = field(0)->UserName();
    // The only field stays.
    QTest::mouseClick(panel(), Qt::LeftButton, {}, px(10000, 5000));
    ASSERT_EQ(f.SelectedFields->GetCount(), 1);
    // The key goes to the form, not to the panel that was clicked.
    QTest::keyClick(&f, Qt::Key_Delete);
    EXPECT_EQ(prompts, QStringList({"Unable to remove only remaining data field"}));
    EXPECT_TRUE(def->GetFieldByUserName(only));

    // A field bound to a data stream stays.
    TQzBaseField* bound = def->MakeTextField(2000, 20000, 10000, 5000, QString());
    // The counter has to exist under the name the field is given next; that link is what blocks
    // the deletion.
    counter(QStringLiteral("Build 1"), "1,2");
    bound->SetCounterName(QStringLiteral("Build 1"));
    f.SelectedFields->Replacewith({nullptr, bound});
    prompts.clear();
    QTest::keyClick(&f, Qt::Key_Delete);
    ASSERT_EQ(prompts.size(), 1);
    EXPECT_TRUE(prompts.front().startsWith(QStringLiteral("Can't delete a field linked to a data stream")));
    EXPECT_EQ(def->NumOfFields(), 2);

    // An empty name unlinks the field. It is still selected, so the next key press gets as far as
    // the question.
    bound->SetCounterName(QString());
    prompts.clear();
    answers = {plat::mrCancel};
    QTest::keyClick(&f, Qt::Key_Delete);
    EXPECT_EQ(prompts, QStringList({"Are you sure?"}));
    EXPECT_EQ(headers.back(), QStringLiteral("Delete Field"));
    EXPECT_EQ(def->NumOfFields(), 2);
    answers = {plat::mrOk};
    QTest::keyClick(&f, Qt::Key_Delete);
    EXPECT_EQ(def->NumOfFields(), 1);
    EXPECT_TRUE(def->GetFieldByUserName(only));
    EXPECT_EQ(f.SelectedFields->GetCount(), 0);
    EXPECT_TRUE(f.pnlDetails->text().isEmpty());

    // The deletion must reach the file too, not just the definition in memory.
    const QString file = WriteJob(*job, path(QStringLiteral("deleted.qzj")));
    TJobSet reread(nullptr);
    ASSERT_TRUE(reread.LoadFromFile(file, false));
    EXPECT_EQ(reread.GetLabelDefinitionByUserName(QStringLiteral("Build 1"))->NumOfFields(), 1);
}

TEST_F(LabManTest, SelectionDrivesTheFieldEditorAndTheDetails)
{
    TFormLabMan& f = open();
    // Unit code 2 gives the millimetres expected in the details text below.
    UnitsCode() = 2;
    // Drops whatever opening the form sent, so an entry found later comes from the click.
    editor.shown.clear();
    QTest::mouseClick(panel(), Qt::LeftButton, {}, px(10000, 5000));
    ASSERT_FALSE(editor.shown.empty());
    EXPECT_EQ(editor.shown.back().field, field(0));
    ASSERT_FALSE(editor.visible.empty());
    EXPECT_TRUE(editor.visible.back()) << "a text field shows the field editor";
    EXPECT_EQ(f.pnlDetails->text(),
              QStringLiteral("Text Field:  Left=2mm  Top=2mm  Width=30mm  Height=8mm "));
    // A click away from the fields picks the nearest; Shift adds another.
    TQzBaseField* second = def->MakeTextField(30000, 20000, 15000, 5000, QString());
    // The second field ends at 45000 by 25000, so the point is 2000 below its bottom edge and much
    // further from the first field, which ends at 10000 down.
    QTest::mouseClick(panel(), Qt::LeftButton, Qt::ShiftModifier, px(45000, 27000));
    EXPECT_EQ(f.SelectedFields->GetCount(), 2);
    EXPECT_EQ(f.SelectedFields->BrickList().back().field, second);
    EXPECT_EQ(f.pnlDetails->text(), QStringLiteral("(multiple object selected)"));
    EXPECT_TRUE(editor.shown.back().isNull()) << "several fields: the editor shows none";
}

TEST_F(LabManTest, FontStretchAndAutofitActOnTheSelectedTextFields)
{
    TFormLabMan& f = open();
    // This pointer stays good for the whole test, as the commands here change the field in place.
    auto* text = dynamic_cast<TQzTextField*>(field(0));
    // Nothing selected: each command says what it needs.
    struct Refusal {
        void (TFormLabMan::*command)();
        const char* prompt;
    } refusals[] = {
        {&TFormLabMan::EditStretch, "Please select a text field to stretch first"},
        {&TFormLabMan::SetFieldFont, "No Text fields are selected"},
    };
    for (const Refusal& r : refusals) {
        prompts.clear();
        (f.*r.command)();
        EXPECT_EQ(prompts, QStringList({QString::fromLatin1(r.prompt)}));
    }

    QTest::mouseClick(panel(), Qt::LeftButton, {}, px(10000, 5000));
    ASSERT_EQ(f.SelectedFields->GetCount(), 1);
    f.actEditStretch->trigger();
    EXPECT_TRUE(text->StretchToBorder);
    // trigger() flips a checkable action, so starting from checked it arrives at off, and the
    // field must stop fitting its text.
    f.actSetAutofit->setChecked(true);
    f.actSetAutofit->trigger();
    EXPECT_FALSE(text->FitMe());

    QString seeded;
    // Stands in for the font dialog. The font comes in by reference, so the edits go back to the
    // form, and returning true counts as OK.
    SetFieldFontDialog([&](QWidget*, plat::Font& font) {
        seeded = font.Name;
        font.Name = QStringLiteral("Courier New");
        font.SetSize(20);
        return true;
    });
    f.actSetFont->trigger();
    // The function captures a local by reference, so it is removed before the test ends.
    SetFieldFontDialog(nullptr);
    EXPECT_FALSE(seeded.isEmpty()) << "the field's font seeds the dialog";
    EXPECT_TRUE(text->GetOwnFont());
    EXPECT_EQ(text->GetFont().Name, QStringLiteral("Courier New"));
    f.actSetNoFont->trigger();
    EXPECT_FALSE(text->GetOwnFont());

    const QString file = WriteJob(*job, path(QStringLiteral("font.qzj")));
    TJobSet reread(nullptr);
    ASSERT_TRUE(reread.LoadFromFile(file, false));
    auto* back = dynamic_cast<TQzTextField*>(
        reread.GetLabelDefinitionByUserName(QStringLiteral("Build 1"))->GetFieldByUserName(text->UserName()));
    ASSERT_TRUE(back);
    EXPECT_TRUE(back->StretchToBorder);
    EXPECT_FALSE(back->FitMe());
}

TEST_F(LabManTest, TemplateModeEditsThePrePrintDefinitions)
{
    // Pre-print definitions are kept apart from the job's own, so the same drag could change
    // either; the last check makes sure that def stayed as it was.
    TLabelDefinition* pre = job->MakePreprintLabelDefinition(50000, 30000, QStringLiteral("PrePrint"));
    ASSERT_TRUE(pre);
    TQzBaseField* line = pre->MakeTextField(1000, 1000, 20000, 6000, QString());
    // Set before the form opens, as the caption, the list and the hidden Apply action are checked
    // straight after opening.
    shell.SetTemplateMode(true);
    TFormLabMan& f = open();
    EXPECT_EQ(f.lblBuild->text(), QStringLiteral("Pre-print"));
    ASSERT_EQ(f.CurrentLabel(), pre);
    EXPECT_EQ(f.cboBuildNames->itemText(0), pre->UserName());
    EXPECT_FALSE(f.actEditApply->isVisible());
    // The press falls inside the field, and the drag is 4000 by 2000. Added to the start at 1000
    // by 1000, that gives 5000 by 3000.
    drag(panel(), px(5000, 3000), px(9000, 5000));
    EXPECT_NEAR(line->muLeft(), 5000, 200) << "moved through the pre-print resize";
    EXPECT_NEAR(line->muTop(), 3000, 200);
    EXPECT_EQ(def->FieldSet->getField(0)->muLeft(), 2000) << "the job's definition is untouched";
}

// A new template has no pre-print label: Text (and Image) say how to get
// one instead of arming a click that makes nothing; once the label exists,
// Text draws on it and the template counts as changed (so exit asks).
TEST_F(LabManTest, AnEmptyTemplateSaysWhereItsLabelComesFrom)
{
    shell.SetTemplateMode(true);
    // Cleared first, so the change found at the end was made within this test.
    job->TemplateSet->SetAltered(false);
    ASSERT_FALSE(job->TemplateSetAltered());
    TFormLabMan& f = open();
    ASSERT_EQ(f.CurrentLabel(), nullptr);
    prompts.clear();
    f.actEditText->trigger();
    EXPECT_FALSE(f.btnText->isChecked());
    ASSERT_EQ(prompts.size(), 1);
    EXPECT_TRUE(prompts.front().contains("Create Pre-print Label")) << prompts.front().toStdString();
    prompts.clear();
    f.actImage->trigger();
    EXPECT_EQ(prompts.size(), 1);

    TLabelDefinition* pre = job->MakePreprintLabelDefinition(40000, 10000, QStringLiteral("PrePrint"));
    ASSERT_TRUE(pre);
    // The label was made in the job behind the form's back; the refresh lists it and selects it by
    // name.
    f.RefreshLabNamesCombo(QStringLiteral("PrePrint"));
    ASSERT_EQ(f.CurrentLabel(), pre);
    prompts.clear();
    f.actEditText->trigger();
    EXPECT_TRUE(f.btnText->isChecked());
    EXPECT_TRUE(prompts.isEmpty());
    // The armed button turns this drag into a new field, 20000 wide, on a label that had none.
    drag(panel(), px(5000, 2000), px(25000, 8000));
    ASSERT_EQ(pre->NumOfFields(), 1);
    EXPECT_NEAR(pre->FieldSet->getField(0)->muWidth(), 20000, 300);
    EXPECT_TRUE(job->TemplateSetAltered()) << "exit asks to save the template";
}

// Wider than a 1024 x 768 screen the editor would stand off its edges.
TEST_F(LabManTest, TheEditorFitsASmallScreen)
{
    TFormLabMan& f = open();
    // The limits come from the screen the form is on, less the parts the desktop keeps for itself,
    // so the test does not depend on one screen size.
    const QRect screen = f.screen()->availableGeometry();
    EXPECT_LE(f.width(), screen.width());
    EXPECT_GE(f.x(), screen.left());
    // QRect::right() is the last column inside the rectangle. For a 1024 wide screen starting at 0
    // it is 1023, so the 1 makes it the true edge.
    EXPECT_LE(f.x() + f.width(), screen.right() + 1);
}

} // namespace

// The action bar (captions hidden) shows each command's picture,
// a resource of the program, with the caption left to the tool tip.
TEST_F(LabManTest, TheActionBarShowsPicturesWithoutCaptions)
{
    TFormLabMan& f = open();
    // The comparison below covers the order of the commands as well as their names; only the
    // separators are skipped.
    const QList<QAction*> actions = f.actBar->actions();
    QStringList names;
    for (QAction* act : actions)
        if (!act->isSeparator())
            names << act->objectName();
    EXPECT_EQ(names, QStringList({"actSetProperties", "actSetFont", "actSetNoFont", "actSetAutofit", "actEditStretch",
                                  "actSetColour", "actImage", "actWarningSymbols", "actEditBarCode", "actHelpVideo",
                                  "actFileClose"}));
    EXPECT_EQ(f.actBar->toolButtonStyle(), Qt::ToolButtonIconOnly);
    QList<QImage> seen;
    for (QAction* act : actions) {
        if (act->isSeparator())
            continue;
        SCOPED_TRACE(act->objectName().toStdString());
        const QIcon resource(QStringLiteral(":/labman/%1.png").arg(act->objectName()));
        // An icon made from an absent file has no sizes. Without this check, two empty pictures
        // could compare as equal below.
        ASSERT_FALSE(resource.availableSizes().isEmpty()) << "the program holds the picture";
        // Compared as images of the same size, because QImage compares the pixels while QIcon has
        // no such comparison.
        const QImage shown = act->icon().pixmap(32, 32).toImage();
        EXPECT_EQ(shown, resource.pixmap(32, 32).toImage());
        EXPECT_FALSE(seen.contains(shown)) << "each command has a picture of its own";
        seen << shown;
        // The bar makes a button for each action. Its style is checked as well, since a single
        // button can be set differently from the bar.
        auto* button = qobject_cast<QToolButton*>(f.actBar->widgetForAction(act));
        ASSERT_NE(button, nullptr);
        EXPECT_EQ(button->toolButtonStyle(), Qt::ToolButtonIconOnly);
    }
    SaveShot(f, QStringLiteral("editing-action-bar.png"));
}
