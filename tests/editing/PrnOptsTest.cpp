// Display units, the printer settings key, the redraw of the page image and
// of the label editor's image, and the "Print option switcher" window.
#include "tests/editing/EditingTestSupport.h"

#include "document/DocumentHooks.h"
#include "document/LabSet.h"
#include "document/TmpSet.h"
#include "editing/PrnOpts.h"
#include "foundation/PrnRec.h"
#include "platform/gdi/Canvas.h"

#include <QCheckBox>
#include <QLabel>
#include <QTest>
#include <QToolButton>
#include <set>

using namespace edtest;

namespace {

// Checks unit conversion, the printer settings key and the redraws, which paint into images in
// memory. A redraw test sets a job and a page, runs the redraw, then looks at pixels, at the
// shared print record and at the calls noted by the recording shell. Unit code, print record,
// current job, shell and label editor view are global: the unit code goes back to millimetres
// after each test, and a local shell or view is unregistered before it goes out of scope.
class PrnOptsTest : public EditingTest {
protected:
    void TearDown() override
    {
        UnitsCode() = 2;
        EditingTest::TearDown();
    }
};

TEST_F(PrnOptsTest, UnitConversionsAndTheDocumentHook)
{
    // Inches count 25400 mu and millimetres 1000. 8.268 in. is 210007.2 mu and becomes 210007; on
    // the way back 210007 / 25400 = 8.26799 gives 8.268, so the result is rounded to three
    // decimals.
    const struct {
        uint8_t code;
        double units;
        int32_t mu;
        double back; // MuToUnits of mu
    } cases[] = {{0, 8.268, 210007, 8.268}, {0, 1.0, 25400, 1.0}, {2, 210.0, 210000, 210.0}, {2, 0.001, 1, 0.001}};
    for (const auto& c : cases) {
        UnitsCode() = c.code;
        EXPECT_EQ(UnitsToMu(c.units), c.mu) << c.units;
        EXPECT_DOUBLE_EQ(MuToUnits(c.mu), c.back) << c.mu;
    }
    UnitsCode() = 0;
    // 210000 / 25400 is 8.26772, which gives the same 8.268 as 210007 above: converting to inches
    // and back need not return the same mu.
    EXPECT_DOUBLE_EQ(MuToUnits(210000), 8.268);
    EXPECT_EQ(UnitsAbbreviation(), QStringLiteral("in."));
    // Code 1 is not used: the first conversion makes it millimetres.
    UnitsCode() = 1;
    // This conversion must run before the code is read below, since it is the call that turns 1
    // into 2.
    EXPECT_EQ(UnitsToMu(2.5), 2500);
    EXPECT_EQ(UnitsCode(), 2);
    EXPECT_EQ(UnitsName(), QStringLiteral("millimeters"));
    // The model's size texts follow the user's units.
    UnitsCode() = 0;
    EXPECT_DOUBLE_EQ(DocumentHooks().MuToUnits(25400), 1.0);
}

TEST(PrinterKey, ReplacesWhatAKeyCannotHold)
{
    EXPECT_EQ(PrinterSettingsKey(QStringLiteral("HP LaserJet 4")), QStringLiteral("Printers\\HP LaserJet 4"));
    // Each backslash, brace, tab, tilde and the ü becomes one blank, so the name keeps its length:
    // the closing brace, tab and tilde leave the three blanks at the end. Only the separator after
    // Printers stays a backslash.
    EXPECT_EQ(PrinterSettingsKey(QStringLiteral("\\\\srv\\Drucker {Büro}\t~")),
              QStringLiteral("Printers\\  srv Drucker  B ro   "));
}

// The colours of an image, to tell a drawing from an empty page.
std::set<QRgb> colours(const QImage& img)
{
    std::set<QRgb> c;
    const QImage rgb = img.convertToFormat(QImage::Format_RGB32);
    for (int y = 0; y < rgb.height(); y += 2)
        for (int x = 0; x < rgb.width(); x += 2)
            c.insert(rgb.pixel(x, y) | 0xFF000000);
    return c;
}

TEST_F(PrnOptsTest, PageRedrawIsTheJobsOwnDrawing)
{
    TJobSet* job = MakeLabelJob();
    SetCurrentJob(job);
    shell.hasPage = true;
    shell.page = QImage(420, 594, QImage::Format_RGB32);
    ProcRedrawMainImage();
    ASSERT_EQ(shell.page.size(), QSize(420, 594));
    EXPECT_GT(colours(shell.page).size(), 2u) << "templates and labels were drawn";
    EXPECT_EQ(QColor(shell.page.pixel(1, 1)), QColor(0xE0, 0xE0, 0xE0)) << "screen paper";
    EXPECT_DOUBLE_EQ(PrnRec().ScaleX, 420.0 / 210000);
    EXPECT_EQ(PrnRec().Canvas, PageImageCanvas()) << "the view's rubber bands draw on the page";

    // The same record drawn directly gives the same pixels.
    QImage direct(420, 594, QImage::Format_RGB32);
    direct.fill(QColor(0xE0, 0xE0, 0xE0));
    {
        plat::Canvas cv(&direct);
        TPrnRec& rec = PrnRec();
        // The record still has the scale from the redraw, so only the canvas is exchanged. It has
        // to point back at the page canvas before cv goes out of scope, or the global record would
        // keep a dangling pointer.
        rec.Canvas = &cv;
        job->Print(rec);
        cv.End();
        rec.Canvas = PageImageCanvas();
    }
    EXPECT_EQ(shell.page, direct);
    EXPECT_TRUE(shell.calls.contains(QStringLiteral("DrawMenu")));
}

TEST_F(PrnOptsTest, WithoutTemplateOrBufferTheImageStays)
{
    SetCurrentJob(new TJobSet(nullptr));
    shell.hasPage = true;
    shell.page = QImage(40, 30, QImage::Format_RGB32);
    shell.page.fill(Qt::blue);
    const QImage before = shell.page;
    ProcRedrawMainImage();
    EXPECT_EQ(shell.page, before);
    EXPECT_TRUE(shell.calls.contains(QStringLiteral("DrawMenu")));

    // A buffer that cannot be had is logged as out of resources.
    delete CurrentJob();
    SetCurrentJob(MakeLabelJob());
    // A null page and a rectangle two billion units wide ask for a buffer too large to allocate.
    shell.page = QImage();
    PrnRec().X1 = PrnRec().Y1 = 0;
    PrnRec().X2 = PrnRec().Y2 = 2000000000;
    // The first redraw already noted DrawMenu, so the list is cleared to let the last check speak
    // for the second one.
    shell.calls.clear();
    ProcRedrawMainImage();
    EXPECT_TRUE(shell.page.isNull());
    EXPECT_TRUE(newLogLines().join(u'|').contains(QStringLiteral("(801): ProcRedrawMainImage: aBuffer.SetSize(")));
    EXPECT_TRUE(prompts.isEmpty()) << "logged, not shown";
    EXPECT_TRUE(shell.calls.contains(QStringLiteral("DrawMenu")));
}

TEST_F(PrnOptsTest, ThermalPagesAreGrey)
{
    TJobSet* job = MakeLabelJob();
    SetCurrentJob(job);
    QImage buffer;
    PrepareRedrawBuffer(buffer, 30, 20);
    EXPECT_EQ(buffer.format(), QImage::Format_RGB32);
    job->TemplateSet->FMedia = QStringLiteral("THERMAL");
    ASSERT_TRUE(job->GetThermal());
    PrepareRedrawBuffer(buffer, 30, 20);
    EXPECT_EQ(buffer.format(), QImage::Format_Grayscale8);
    // constBits does not detach the image, so an equal address afterwards shows that the pixel
    // memory was reused.
    const uchar* bits = buffer.constBits();
    PrepareRedrawBuffer(buffer, 30, 20);
    EXPECT_EQ(buffer.constBits(), bits) << "kept when size and format agree";

    shell.hasPage = true;
    shell.page = QImage(210, 297, QImage::Format_RGB32);
    ProcRedrawMainImage();
    EXPECT_EQ(shell.page.format(), QImage::Format_Grayscale8);
    EXPECT_GT(colours(shell.page).size(), 1u);
}

class LabelEditorStandIn : public ILabelEditorView {
public:
    QImage image{200, 120, QImage::Format_RGB32};
    TLabelDefinition* definition = nullptr;
    TPrnRec rec;
    bool marks = false;
    QImage* LabelImage() override { return &image; }
    TLabelDefinition* CurrentLabelDefinition() override { return definition; }
    TPrnRec& SetLabScrPrnRec() override
    {
        // The record starts from its defaults on every call, and the outline flag gives the
        // drawing something visible to test for.
        InitPrnRec(rec);
        rec.ShowFieldOutline = true;
        return rec;
    }
    void ShowSelectionMarks() override { marks = true; }
};

TEST_F(PrnOptsTest, LabelEditorImageShowsTheDefinition)
{
    TJobSet* job = MakeLabelJob();
    SetCurrentJob(job);
    LabelEditorStandIn view;
    SetLabelEditorView(&view);
    view.image.fill(Qt::red);
    RedrawLabelEditorImage();
    EXPECT_EQ(QColor(view.image.pixel(0, 0)), QColor(Qt::red)) << "no definition: untouched";
    view.definition = job->GetLabelDefinitionByUserName(QStringLiteral("Build 1"));
    ASSERT_TRUE(view.definition);
    TPrnRec* before = &PrnRec();
    RedrawLabelEditorImage();
    EXPECT_TRUE(view.marks);
    EXPECT_FALSE(colours(view.image).count(QColor(Qt::red).rgb()));
    EXPECT_GT(colours(view.image).size(), 1u) << "the field outline";
    EXPECT_DOUBLE_EQ(view.rec.ScaleX, 200.0 / 50000);
    EXPECT_EQ(&PrnRec(), before);
    // The registered pointer refers to a local object and must be cleared before the test returns.
    SetLabelEditorView(nullptr);
}

class ViewCommandShell : public RecordingShell {
public:
    std::map<QString, bool> checked{{QStringLiteral("actViewTemplates"), true}};
    bool ExecuteMainAction(const QString& name) override
    {
        // An unknown name is inserted as false and so becomes true on its first run, as
        // actViewLabels does below.
        checked[name] = !checked[name];
        return true;
    }
    bool MainActionChecked(const QString& name) const override
    {
        auto it = checked.find(name);
        return it != checked.end() && it->second;
    }
};

TEST_F(PrnOptsTest, SwitcherWindowWritesTheRecordAndMarksChangedCommands)
{
    ViewCommandShell views;
    SetEditingShell(&views);
    SetCurrentJob(MakeLabelJob());
    views.hasPage = true;
    views.page = QImage(210, 297, QImage::Format_RGB32);
    TfrmPrnOpts w;
    w.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
    EXPECT_EQ(PrnOptsWindow(), &w);
    EXPECT_TRUE(w.cbxShowTemplates->isChecked());

    const bool before = PrnRec().ShowFieldOutline;
    // The click lands near the left edge because a check box reacts only over its box and text,
    // which the centre of a wide widget can miss.
    QTest::mouseClick(w.cbxShowFieldOutline, Qt::LeftButton, {}, QPoint(6, w.cbxShowFieldOutline->height() / 2));
    EXPECT_NE(PrnRec().ShowFieldOutline, before);
    EXPECT_TRUE(views.calls.contains(QStringLiteral("DrawMenu"))) << "applied: the page was redrawn";

    // A command run from the window: its marker shows the changed state.
    auto& labels = w.Commands[6];
    ASSERT_EQ(labels.name, QStringLiteral("actViewLabels"));
    EXPECT_EQ(labels.marker->objectName(), QStringLiteral("lblViewLabels"));
    QTest::mouseClick(labels.button, Qt::LeftButton);
    EXPECT_TRUE(views.checked[QStringLiteral("actViewLabels")]);
    EXPECT_TRUE(labels.marker->isVisible());
    EXPECT_EQ(TfrmPrnOpts::MarkerText(labels.marker), QStringLiteral("n"));
    EXPECT_FALSE(w.Commands[1].marker->isVisible()) << "unchanged since the last refresh";
    SaveShot(w, QStringLiteral("editing-print-option-switcher.png"));
    // Keyboard: Alt+R refreshes; nothing changed, so the marker goes.
    QTest::keyClick(&w, Qt::Key_R, Qt::AltModifier);
    // A marker compares a command's state with the one at the last refresh. The click turned
    // actViewLabels on and showed the marker; a further refresh finds it still on and clears it.
    w.Refresh();
    EXPECT_FALSE(labels.marker->isVisible());
    SetEditingShell(&shell);
}

} // namespace
