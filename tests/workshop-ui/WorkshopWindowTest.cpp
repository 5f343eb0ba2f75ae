// The label designer hosted by the data entry on jobs made by the
// developers' sample: the page it shows (texts, and Code 128 read back with
// zxing-cpp), page and build navigation, offsets, the host parameters, the
// settings stored on OK only, and screenshots of the window and its dialogs.
#include "designer/ui/DesignBoxWidget.h"
#include "designitems/DesignBoxHelper.h"
#include "designitems/Design_Ridurado_Barcodes.h"
#include "designitems/Design_Ridurado_Functions.h"
#include "designitems/Design_Ridurado_Items.h"
#include "barcodes/BarData2D.h"
#include "barcodes/functions_ecc200.h"
#include "barcodes/ui/functions_ecc200Ui.h"
#include "document/BarCodeField.h"
#include "document/TextField.h"
#include "document/DataStreams.h"
#include "document/ListData.h"
#include "document/JobSet.h"
#include "document/LabSet.h"
#include "document/LabSetHelpers.h"
#include "editing/DataEntry.h"
#include "editing/EditingClasses.h"
#include "editing/EditingShell.h"
#include "foundation/ui/Confirm.h"
#include "foundation/ui/Ribbon.h"
#include "foundation/Features.h"
#include "foundation/regutils.h"
#include "tests/barcodes/Decode2D.h"
#include "tests/support/ModalSupport.h"
#include "tests/support/TestSupport.h"
#include "tests/workshop/WorkshopTestJob.h"
#include "tools/qv-job/JobTool.h"
#include "workshop/WorkshopClasses.h"
#include "workshop/dlgRadio.h"
#include "workshop/frmGotoPage.h"
#include "workshop/frmSelectBarCodeType.h"
#include "workshop/frmWorkshop.h"

#include <QApplication>
#include <QButtonGroup>
#include <QAbstractButton>
#include <QComboBox>
#include <QCheckBox>
#include <QDoubleSpinBox>
#include <QTabWidget>
#include <QDir>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QScrollBar>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>

#include <set>
#include <tuple>

#include <gtest/gtest.h>

namespace {

// Returns a list, so a comparison with a one-element list fails on an unread symbol as well as on
// a second one in the same picture.
QStringList code128In(const QImage& image) { return decode2d::ZxingCode128Texts(image); }

QString shotDir()
{
    // QV_BIN_DIR has to be a string literal given by the build, because QStringLiteral joins it at
    // compile time. mkpath also succeeds when the folder is already there, so each shot may call
    // this.
    const QString dir = QStringLiteral(QV_BIN_DIR) + QStringLiteral("/workshop-shots");
    QDir().mkpath(dir);
    return dir;
}

void shot(QWidget* w, const QString& name)
{
    // Pending layout and paint work is done first, otherwise the picture could show the widget
    // before its last change. The result of saving is not checked: pictures are for people to look
    // at and decide no test.
    QApplication::processEvents();
    w->grab().save(shotDir() + QLatin1Char('/') + name + QStringLiteral(".png"));
}

// Gives each test a fresh job, window and editor with a neutral environment. A test calls open()
// first, which fills window and ed; the helpers box(), labels() and expectPageShows() go through
// ed and so need that call before them.
class WorkshopWindowTest : public ::testing::Test {
protected:
    // Runs once per test suite. WorkshopDialogsTest inherits it, so in a full run these
    // registrations happen a second time in the same process and must stand being repeated.
    static void SetUpTestSuite()
    {
        jobtool::InitJobTool();
        registerEditingClasses();
        registerWorkshopClasses();
    }
    void SetUp() override
    {
        // Starts each test without designer settings left by an earlier one. Only the "Designer"
        // key is erased; a test that writes under another key has to put its value back itself.
        EraseRegKey(0, QStringLiteral("Designer"));
        TFeatureSet f = CurrentFeatures();
        // The copy is taken before swVivor is switched off, so TearDown can give the following
        // tests the feature set found here.
        features = f;
        f.Set(swVivor, false);
        ReplaceFeatures(f);
        // Modifier keys really held down on the machine running the tests would otherwise reach
        // the data entry.
        SetDataEntryKeyboardQuery([] { return Qt::KeyboardModifiers(Qt::NoModifier); });
        // Answers each confirmation with its default button, so that no prompt waits for a user.
        // Tests that care about the answer install their own function over this one.
        SetDialogAutomation([](TfrmConfirm& d) { return DefaultButtonResult(d); });
    }
    void TearDown() override
    {
        // The order matters: the window works on the job and goes first, then the global pointer
        // to the job is cleared, and only then is the job freed. The automation is removed after
        // the window, so a prompt raised while the window is destroyed still gets its answer.
        window.reset();
        SetCurrentJob(nullptr);
        job.reset();
        SetDialogAutomation(nullptr);
        SetDataEntryKeyboardQuery(nullptr);
        ReplaceFeatures(features);
    }
    // The data entry on a sample job, opened on a page as F6 opens it.
    void open(int labels = 250, bool thermal = false, int pageIndex = 1, bool toolSample = false)
    {
        // A test may call open() again to see what a second window finds. The old window must be
        // gone before the assignment to job below frees the job it was showing.
        window.reset();
        job = std::make_unique<TJobSet>(nullptr);
        if (toolSample)
            jobtool::MakeSampleJob(*job, labels, thermal);
        else
            wstest::MakeDesignerJob(*job, labels, thermal);
        // Building the sample changes the job; clearing the mark lets the session start from a job
        // that counts as unaltered.
        job->SetAltered(false);
        window = std::make_unique<TfrmDataEntry>(nullptr);
        window->OpenSession(false, pageIndex);
        // In a maximised or full-screen state the fixed size set next would not hold, and the
        // checks on widths depend on it.
        window->setWindowState(Qt::WindowNoState);
        window->resize(1024, 740);
        window->show();
        // The ASSERT macros return from the function they stand in and so need one returning void.
        // That is why open() hands over its results in window and ed.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
        QApplication::processEvents();
        // The host knows its editor only through a general type. The cast yields null if another
        // editor class was created, which the next line reports.
        ed = dynamic_cast<TfrmWorkshop*>(window->Editor());
        ASSERT_NE(ed, nullptr);
        // The data entry fills the editor's streams once it shows.
        for (int i = 0; i < 200 && ed->DataStreams().GetSplitStream(0, 0, 0) &&
                        ed->DataStreams().GetSplitStream(0, 0, 0)->Count() == 0;
             ++i)
            QTest::qWait(10);
        // The loop above ends once the first stream holds items, when there is no such stream, or
        // after 200 waits of 10 ms, about 2 seconds. This last pause lets work started by the
        // filling finish.
        QTest::qWait(50);
    }
    TDesignBoxWidget& box() { return ed->DesignBox(); }
    // The data labels of the page, top to bottom, left to right.
    std::vector<TDesignLabelBrick*> labels()
    {
        // The pointers belong to the design box. Code that refreshes the page calls this again
        // afterwards instead of keeping bricks from before.
        TDesignBoxItemArray items = TDesignBoxHelper::GetLabelBricks(box(), false);
        // The position sort is what ties an index to a value: expectPageShows() expects brick i to
        // hold the first value plus i, whatever order the box keeps its items in.
        TDesignBoxItemArrayHelper::SortByPosition(items, TDesignOrientation::doVert);
        std::vector<TDesignLabelBrick*> out;
        for (TDesignBoxBaseItem* i : items)
            if (auto* l = dynamic_cast<TDesignLabelBrick*>(i); l && l->isDataLabel())
                out.push_back(l);
        return out;
    }
    // Text and Code 128 of every label, read from the page image.
    void expectPageShows(int firstValue, size_t count = 100)
    {
        // The caller owns the returned image, hence the unique_ptr.
        std::unique_ptr<QImage> page(ed->createPreviewImage());
        ASSERT_TRUE(page && !page->isNull());
        // Pixels per millimetre. On a page 210 mm wide an image of 1680 pixels gives 8.
        const double px = page->width() / double(box().PageWidthMM());
        const std::vector<TDesignLabelBrick*> bricks = labels();
        if (bricks.size() != 100u)
            for (TDesignBoxBaseItem* i : TDesignBoxHelper::GetLabelBricks(box(), true))
                if (auto* l = dynamic_cast<TDesignLabelBrick*>(i))
                    std::fprintf(stderr, "brick %d %d %d\n", l->GetDataIndex(), l->GetBuildIndex(), l->GetListIndex());
        // Guards the indexing below. More bricks than count are accepted, since a last page is
        // asked only for the labels that have a value.
        ASSERT_GE(bricks.size(), count);
        for (size_t i = 0; i < count; ++i) {
            // Values run on by one from label to label: with firstValue 101, the third label (i =
            // 2) must show 103.
            const QString want = QString::number(firstValue + int(i));
            QStringList texts;
            for (TDesignBoxBaseItem* f : TDesignBoxHelper::GetFieldItems(box(), false))
                if (auto* fo = dynamic_cast<IFieldObject*>(f); fo && fo->GetContainer() == bricks[i])
                    if (auto* t = dynamic_cast<TDesignTextField*>(f))
                        texts << t->GetText();
            // Compares the list of texts on this label, so a missing text and a surplus one fail
            // just as a wrong one does.
            EXPECT_EQ(texts, QStringList{want}) << i;
            // Converting to int cuts the fraction off, so one pixel is added to keep the right and
            // bottom edges inside. At 8 pixels per millimetre a width of 38.1 mm is 304.8, cut to
            // 304 and widened to 305.
            const QRect r(int(bricks[i]->LeftMM() * px), int(bricks[i]->TopMM() * px),
                          int(bricks[i]->WidthMM() * px) + 1, int(bricks[i]->HeightMM() * px) + 1);
            // Only this label's part of the page is decoded, so a neighbour's symbol cannot stand
            // in for one that is missing here.
            EXPECT_EQ(code128In(page->copy(r)), QStringList{want}) << i;
        }
    }

    // The feature set found by SetUp, kept for TearDown to restore.
    TFeatureSet features;
    // Declared before window, so the window is destroyed first even where the members are only
    // released by their destructors.
    std::unique_ptr<TJobSet> job;
    std::unique_ptr<TfrmDataEntry> window;
    // Not owned: it points to the editor inside window, and after window.reset() it must not be
    // used until open() has set it again.
    TfrmWorkshop* ed = nullptr;
};

TEST_F(WorkshopWindowTest, HostedOnTheAskedPageEveryLabelShowsItsValue)
{
    // The defaults give 250 labels and page index 1. Indexes count from 0 and the captions from 1:
    // at 100 labels a page, 250 labels need 3 pages, and index 1 reads "Page 2/3".
    open();
    // Only the first 12 characters, the length of "TfrmWorkshop", are compared, so the object name
    // may carry a suffix.
    EXPECT_EQ(window->Editor()->objectName().left(12), QStringLiteral("TfrmWorkshop"));
    EXPECT_EQ(ed->PageIndex(), 1);
    EXPECT_EQ(ed->LabelsPerPage(), 100);
    EXPECT_EQ(ed->TemplatesAcross(), 5);
    EXPECT_EQ(ed->TemplatesDown(), 20);
    EXPECT_EQ(box().PageWidthMM(), 210);
    EXPECT_EQ(box().PageHeightMM(), 297);
    EXPECT_EQ(ed->Footer().spdGotoPage->text(), QStringLiteral("Page 2/3"));
    // isVisibleTo() asks whether the panel would show if ed did, so the answer does not depend on
    // the state of the windows above.
    EXPECT_TRUE(ed->Footer().pnlNavScroll->isVisibleTo(ed));
    // The first page holds 1 to 100, so the page at index 1 starts with 101.
    expectPageShows(101);
    // The host window, resized to a laptop screen's width, is not held wider.
    EXPECT_LE(window->width(), 1024);
    // The width alone could be right by chance of the moment; the minimum hint shows that the
    // layout does not demand more than 1024 either.
    EXPECT_LE(window->minimumSizeHint().width(), 1024);
    shot(window.get(), QStringLiteral("data-entry-designer"));
    ed->Ribbon1->SetActivePage(ed->pageSettings);
    shot(window.get(), QStringLiteral("data-entry-designer-settings"));
}

// Two lists on one sheet: every tenth position holds the other list's label.
TEST_F(WorkshopWindowTest, TheJobToolsSampleShowsBothListsLabels)
{
    // The last argument picks the job tool's own sample in place of the designer's test job.
    open(250, false, 1, true);
    // Each list's fields show its own counter; no counter of the build alone.
    EXPECT_EQ(job->CounterSet->GetCounterByUserName(QStringLiteral("Build 1")), nullptr);
    EXPECT_EQ(ed->LabelsPerPage(), 100);
    EXPECT_EQ(ed->Footer().spdGotoPage->text(), QStringLiteral("Page 2/3"));
    // The values must run from 101 to 200 over the page without a gap, although two lists supply
    // them.
    expectPageShows(101);
}

TEST_F(WorkshopWindowTest, SliderScrollBarAndGoToPageChangePagesAndTheCurrentIndexRebuildsNothing)
{
    open();
    // Counted after open(), so only refreshes caused by the next call can raise it.
    const int refreshes = ed->RefreshCount();
    ed->SetPageIndex(1);
    EXPECT_EQ(ed->RefreshCount(), refreshes);
    std::vector<int> pagesSeen;
    // Installed after the call with the unchanged index, and it records the page numbers as
    // reported, counted from 1.
    ed->AfterPageChange = [&](TfrmBaseBuildSettings*, int page) { pagesSeen.push_back(page); };
    ed->Footer().sbPages->setValue(3);
    EXPECT_EQ(ed->PageIndex(), 2);
    // The slider has to follow the scroll bar. The list checked at the end shows that this
    // following is not reported as another page change.
    EXPECT_EQ(ed->Footer().trackPages->value(), 3);
    // Two full pages take 200 of the 250 labels, so the last page has 50 values, 201 to 250.
    expectPageShows(201, 50);
    ed->Footer().trackPages->setValue(1);
    EXPECT_EQ(ed->PageIndex(), 0);
    EXPECT_EQ(ed->Footer().sbPages->value(), 1);
    QTest::mouseClick(ed->Footer().btnNextPage, Qt::LeftButton);
    EXPECT_EQ(ed->PageIndex(), 1);
    // Prepared before the click, because the click does not return until the modal dialog has
    // closed.
    qvtest::WhenModal<TfrmGotoPage>([](TfrmGotoPage& d) {
        EXPECT_EQ(d.edPage->maximum(), 3);
        d.edPage->setValue(3);
        shot(&d, QStringLiteral("go-to-page"));
        QTest::keyClick(&d, Qt::Key_Return);
    });
    QTest::mouseClick(ed->Footer().spdGotoPage, Qt::LeftButton);
    EXPECT_EQ(ed->PageIndex(), 2);
    // One entry per action: 3 from the scroll bar, 1 from the slider, 2 from the next button, 3
    // from the dialog. The brackets around the vector keep the macro from splitting it at its
    // commas.
    EXPECT_EQ((pagesSeen), (std::vector<int>{3, 1, 2, 3}));
    EXPECT_EQ(ed->Footer().sbPages->pageStep(), 2);
    EXPECT_EQ(ed->Footer().btnPageRight->toolTip(), QStringLiteral("Jump 2 pages forward"));
}

TEST_F(WorkshopWindowTest, BuildStripAndBoxesChangeTheBuildAndOfferItsOffsets)
{
    open();
    // Counts the strip buttons that stand for a build. A button whose BuildNumber is 0 or less
    // adds nothing, so other buttons on the strip do not disturb the count.
    const auto numbered = [&] {
        int n = 0;
        for (TAdvBuildToolbarButton* b : ed->BuildStripButtons())
            n += b->BuildNumber > 0;
        return n;
    };
    EXPECT_EQ(numbered(), 1);
    window->Editor()->AddBuild();
    QApplication::processEvents();
    ASSERT_EQ(ed->BuildCount(), 2);
    // Adding a build also makes it the current one; the layout and the offset choices read below
    // are therefore those of build 2.
    EXPECT_EQ(ed->CurrentBuild(), 2);
    EXPECT_EQ(numbered(), 2);
    EXPECT_EQ(ed->TemplatesAcross(), 5);
    EXPECT_EQ(ed->TemplatesDown(), 20);
    EXPECT_EQ(ed->cmbBuilds->count(), 2);
    QStringList offered;
    for (int i = 0; i < ed->cmbOffset->count(); ++i)
        offered << ed->cmbOffset->itemText(i);
    EXPECT_EQ(offered, (QStringList{"Next Label", "Next Line", "Next Page"}));
    // Back to build 1 with its strip button, then to build 2 with the box.
    for (TAdvBuildToolbarButton* b : ed->BuildStripButtons())
        if (b->BuildNumber == 1)
            QTest::mouseClick(b, Qt::LeftButton);
    // Clicking the strip button switches the build and also leaves the page opened at index 1 for
    // index 0.
    EXPECT_EQ(ed->CurrentBuild(), 1);
    EXPECT_EQ(ed->PageIndex(), 0);
    // isHidden() reads the widget's own hidden state. A visibility check would also be false when
    // the ribbon page around it is not the active one.
    EXPECT_TRUE(ed->tbOffset->isHidden());
    ed->cmbBuilds->setCurrentIndex(1);
    // Qt emits activated() only for a user's choice, not for setCurrentIndex(), so the signal is
    // sent by hand to act as the user. The offset box below needs the same.
    emit ed->cmbBuilds->activated(1);
    EXPECT_EQ(ed->CurrentBuild(), 2);
    EXPECT_FALSE(ed->tbOffset->isHidden());

    // The new build has a label list of its own to hold its offset, and the
    // saved job keeps it.
    const int line = ed->cmbOffset->findText(QStringLiteral("Next Line"));
    ASSERT_GE(line, 0);
    ed->cmbOffset->setCurrentIndex(line);
    emit ed->cmbOffset->activated(line);
    // Asks for list 1 of build 2; both numbers count from 1 here.
    const TLabelList* built = TLabelsetHelper::GetLabelListByBuildList(*job->Labelset, 2, 1);
    ASSERT_NE(built, nullptr);
    EXPECT_EQ(built->FOffsetTo, OS_Line);
    EXPECT_EQ(built->FBrickList.size(), 100u);
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("two builds.qzj"));
    ASSERT_TRUE(job->SaveTofile(file));
    // The same order as in TearDown: the window, the current job, then the job itself. After this
    // only the saved file can supply the offset.
    window.reset();
    SetCurrentJob(nullptr);
    job = std::make_unique<TJobSet>(nullptr);
    SetCurrentJob(job.get());
    ASSERT_TRUE(job->LoadFromFile(file, false));
    const TLabelList* reread = TLabelsetHelper::GetLabelListByBuildList(*job->Labelset, 2, 1);
    ASSERT_NE(reread, nullptr);
    EXPECT_EQ(reread->FOffsetTo, OS_Line);
    const TLabelList* first = TLabelsetHelper::GetLabelListByBuildList(*job->Labelset, 1, 1);
    ASSERT_NE(first, nullptr);
    // The offset was chosen for build 2 alone, so build 1 must come back with its label offset and
    // not with OS_Line.
    EXPECT_EQ(first->FOffsetTo, OS_Label);
}

TEST_F(WorkshopWindowTest, ParamsFollowLiveUpdateAndFieldColouring)
{
    // 20 labels fit on one page, so the only page index is 0.
    open(20, false, 0);
    EXPECT_EQ(ed->GetParams(), 52);
    ed->Settings().LiveUpdateTemplate = true;
    EXPECT_EQ(ed->GetParams(), 52 + 8);
    ed->Settings().FieldColouring = true;
    // The parameters are a sum of independent bits. 52 is 32 + 16 + 4, so 8 and 256 are not in it
    // yet, and both options together give 316.
    EXPECT_EQ(ed->GetParams(), 52 + 8 + 256);
    ed->Settings().LiveUpdateTemplate = false;
    // Switching live update off takes away only its 8; the 256 of the colouring stays, giving 308.
    EXPECT_EQ(ed->GetParams(), 52 + 256);
    // Code 128 shows its text: no barcode data of its own.
    for (TDesignBoxBaseItem* i : TDesignBoxHelper::GetFieldItems(box(), false))
        if (auto* b = dynamic_cast<TDesignBarCodeField*>(i)) {
            // QString treats a null and an empty string as equal, so either result passes.
            EXPECT_EQ(ed->GetItemBarcodeData(b), QString());
        }
    // One page: no navigation.
    EXPECT_FALSE(ed->Footer().pnlNavScroll->isVisibleTo(ed));
    EXPECT_FALSE(ed->Footer().spdGotoPage->isVisibleTo(ed));
}

TEST_F(WorkshopWindowTest, CancelStoresNoSettingsOkStoresThemForTheNextWindow)
{
    open(20, false, 0);
    // These values differ from what a new window starts with, so a setting stored by mistake would
    // show up after the second open().
    ed->Settings().Grid = true;
    ed->Settings().GridSizeMu = 2000;
    for (int i = 1; i <= 12; ++i)
        ed->RecentFonts() << QStringLiteral("Font%1").arg(i);
    // A session on a job that is not new always closes accepted; a cancel is
    // the host closing rejected.
    QApplication::postEvent(window.get(), new TDataEntryCloseRequest(QDialog::Rejected));
    QApplication::processEvents();
    EXPECT_FALSE(window->isVisible());
    open(20, false, 0);
    // The fallback "none" comes back only if no value is stored. As this runs after the second
    // open(), it also shows that opening a window writes nothing.
    EXPECT_EQ(ReadRegString(0, QStringLiteral("Designer"), QStringLiteral("Grid"), QStringLiteral("none")),
              QStringLiteral("none"));
    EXPECT_FALSE(ed->Settings().Grid);
    ed->Settings().Grid = true;
    ed->Settings().GridSizeMu = 2000;
    ed->SetNeverAskDesignQuestion(true);
    for (int i = 1; i <= 12; ++i)
        ed->RecentFonts() << QStringLiteral("Font%1").arg(i);
    // Calls the editor's own closing step with an accepted result, without closing the host
    // window. The open() further down then replaces that window.
    ed->FormClose(QDialog::Accepted);
    // Of the 12 fonts added, the first 10 are stored in the order they were added; Font11 and
    // Font12 are dropped.
    EXPECT_EQ(ReadRegString(0, QStringLiteral("Designer"), QStringLiteral("RecentFonts")),
              QStringLiteral("Font1,Font2,Font3,Font4,Font5,Font6,Font7,Font8,Font9,Font10"));
    EXPECT_TRUE(ReadRegBool(QStringLiteral("settings"), QStringLiteral("NeverAskAgainLW2DesignQuestion"), false));
    open(20, false, 0);
    EXPECT_TRUE(ed->Settings().Grid);
    EXPECT_EQ(ed->Settings().GridSizeMu, 2000);
    EXPECT_EQ(ed->RecentFonts().size(), 10);
    EXPECT_TRUE(ed->NeverAskDesignQuestion());
    // The stored setting must reach the action's check mark too, not only the settings object.
    EXPECT_TRUE(ed->actShowGrid->isChecked());
    // This flag lies under "settings", which SetUp does not erase. Without this line it would stay
    // set for the tests that run later.
    WriteRegBool(QStringLiteral("settings"), QStringLiteral("NeverAskAgainLW2DesignQuestion"), false);
}

TEST_F(WorkshopWindowTest, ThermalJobHasAHatchedPage)
{
    // 40 labels of the thermal job, opened on the first page.
    open(40, true, 0);
    EXPECT_EQ(box().PageStyle(), TBrushStyle::bsBDiagonal);
    EXPECT_EQ(box().PageColor(), plat::RGB(220, 220, 220));
    EXPECT_GE(box().Scale(), 1.0);
    shot(window.get(), QStringLiteral("data-entry-designer-thermal"));
}

TEST_F(WorkshopWindowTest, NavigatingToADataItemWithoutALayoutDoesNothing)
{
    open(20, false, 0);
    // Before any layout there is nothing to divide by.
    TfrmWorkshop fresh(nullptr, nullptr, nullptr);
    EXPECT_EQ(fresh.LabelsPerPage(), 0);
    // Working out the page of a data item means dividing by the labels per page, which is 0 here.
    // The call must return early and leave the page index at 0.
    fresh.NavigateToDataItem(1, 1, 5, 0);
    EXPECT_EQ(fresh.PageIndex(), 0);
    fresh.GotoBuild(1, true);
    EXPECT_EQ(fresh.PageIndex(), 0);
}

// --- the small dialogs ------------------------------------------------------

class WorkshopDialogsTest : public WorkshopWindowTest {};

TEST_F(WorkshopDialogsTest, BarcodeDialogListsTypesAndRefusesOkWithoutAChoice)
{
    TfrmSelectBarCodeType d(nullptr);
    // Reads the list anew at each call, because the options set below change what it holds.
    const auto names = [&] {
        QStringList out;
        for (int i = 0; i < d.lstBarcodes->count(); ++i)
            out << d.lstBarcodes->item(i)->text();
        return out;
    };
    // Seven types as long as text is not offered. The QR entry carries the registered sign, which
    // is written as UTF-8 and therefore decoded explicitly.
    EXPECT_EQ(names(), (QStringList{"Code 128", "Code 2 of 5", "Code 3 of 9", "EAN-13", "EAN-8",
                                    QString::fromUtf8("QR Code\u00AE"), "Datamatrix"}));
    d.SetBarCodeType(bcDataMatrix);
    d.SetShowTextOption(true);
    EXPECT_EQ(names().first(), QStringLiteral("Text"));
    // "Text" goes in at the top and moves the others down, Datamatrix from row 6 to row 7. The
    // choice must follow the type and not stay on the old row number.
    EXPECT_EQ(d.BarCodeType(), bcDataMatrix);
    d.SetConvertExisting(true);
    EXPECT_EQ(d.tabs->tabText(0), QStringLiteral("Convert selected"));
    EXPECT_EQ(d.BarCodeType(), bcDataMatrix);
    d.show();
    shot(&d, QStringLiteral("barcode-type"));
    // Row -1 clears the choice, which leads to the refusal: the dialog stays open and explains
    // itself in its label.
    d.lstBarcodes->setCurrentRow(-1);
    QTest::mouseClick(d.btnOK, Qt::LeftButton);
    EXPECT_TRUE(d.isVisible());
    EXPECT_EQ(d.lblInfo->text(), QStringLiteral("Please select a barcode type"));
    // With "Text" in row 0, row 1 is Code 128: any valid choice lets OK close the dialog.
    d.lstBarcodes->setCurrentRow(1);
    QTest::mouseClick(d.btnOK, Qt::LeftButton);
    EXPECT_FALSE(d.isVisible());
    EXPECT_EQ(d.GetModalResult(), plat::mrOk);

    bcFontType type = bcCode39;
    qvtest::WhenModal<TfrmSelectBarCodeType>([](TfrmSelectBarCodeType& s) {
        // Execute() shows the type passed in as the starting choice and writes the new one back
        // through the same variable.
        EXPECT_EQ(s.BarCodeType(), bcCode39);
        s.SetBarCodeType(bcCodeEAN8);
        // Return must work as OK, since Execute() reports true only for an accepted dialog.
        QTest::keyClick(&s, Qt::Key_Return);
    });
    EXPECT_TRUE(TBarCodeSelector::Execute(type, false, false));
    EXPECT_EQ(type, bcCodeEAN8);
}

TEST_F(WorkshopDialogsTest, GoToPageThumbnailsAndJumps)
{
    TfrmGotoPage d(nullptr);
    d.SetPageCount(9);
    d.SetPageNumber(4);
    // Thumbnails count from 0 and pages from 1, so thumbnail 6 selects page 7 and replaces the 4
    // set before.
    d.ThumbnailClick(6);
    EXPECT_EQ(d.PageNumber(), 7);
    EXPECT_EQ(d.edPage->value(), 7);
    // No handler: the jump does nothing and the dialog stays.
    d.show();
    QTest::mouseClick(d.btnLongest, Qt::LeftButton);
    EXPECT_TRUE(d.isVisible());
    bool longest = false;
    // With a handler in place the same click runs it and ends the dialog with mrNo. A caller can
    // thus tell a jump from a page confirmed with mrOk.
    d.OnLongestClick = [&](QObject*) { longest = true; };
    QTest::mouseClick(d.btnLongest, Qt::LeftButton);
    EXPECT_TRUE(longest);
    EXPECT_EQ(d.GetModalResult(), plat::mrNo);
    TfrmGotoPage e(nullptr);
    e.SetPageCount(9);
    e.show();
    // A double click chooses and confirms in one go: index 2 becomes page 3 and the result is mrOk
    // without a press of OK.
    e.ThumbnailDoubleClick(2);
    EXPECT_EQ(e.PageNumber(), 3);
    EXPECT_EQ(e.GetModalResult(), plat::mrOk);
}

TEST_F(WorkshopDialogsTest, RadioChoiceReturnsTheChosenIndex)
{
    qvtest::WhenModal<TdlgRadio>([](TdlgRadio& d) {
        EXPECT_EQ(d.lblHeader->text(), QStringLiteral("Arrange Item Types"));
        EXPECT_EQ(d.IconShown(), 1);
        EXPECT_EQ(d.ItemIndex(), 0);
        shot(&d, QStringLiteral("radio-choice"));
        // The group's button ids are the indexes of the choices, so id 2 is "Pictures" and comes
        // back as 2.
        d.fGroup->button(2)->click();
        QTest::keyClick(&d, Qt::Key_Return);
    });
    // No choice has the index -5, so the check below cannot pass on a variable that was never
    // written.
    int chosen = -5;
    EXPECT_TRUE(ShowRadioChoice(nullptr, QStringLiteral("Arrange Item Types"),
                                QStringLiteral("Select which type of items to arrange"), 1,
                                {QStringLiteral("Text"), QStringLiteral("Barcodes"), QStringLiteral("Pictures"),
                                 QStringLiteral("Shapes")},
                                0, chosen));
    EXPECT_EQ(chosen, 2);
    qvtest::WhenModal<TdlgRadio>([](TdlgRadio& d) {
        EXPECT_EQ(d.IconShown(), 0); // beyond the icons: the first
        QTest::keyClick(&d, Qt::Key_Escape);
    });
    EXPECT_FALSE(ShowRadioChoice(nullptr, QStringLiteral("H"), QStringLiteral("C"), 99, {QStringLiteral("A")}, 0,
                                 chosen));
    // The variable is written on a cancel too: it held 2 from the first dialog and now holds 0.
    EXPECT_EQ(chosen, 0);
}


// ---- the property pages ----

// The first text and barcode items of the page's first data label.
template <class Item>
Item* firstOnLabel(TDesignBoxWidget& box, TDesignLabelBrick* label)
{
    // Each item is asked twice: through IFieldObject for the label that contains it, then for the
    // wanted kind. An item of another kind on the same label is passed over, and the result is
    // null when none fits.
    for (TDesignBoxBaseItem* i : TDesignBoxHelper::GetFieldItems(box, false))
        if (auto* f = dynamic_cast<IFieldObject*>(i); f && f->GetContainer() == label)
            if (auto* item = dynamic_cast<Item*>(i))
                return item;
    return nullptr;
}

TEST_F(WorkshopWindowTest, PropertyPagesFollowTheSelectionInMillimetresAndInches)
{
    open();
    auto* label = labels().front();
    auto* text = firstOnLabel<TDesignTextField>(box(), label);
    auto* code = firstOnLabel<TDesignBarCode>(box(), label);
    ASSERT_TRUE(text && code);
    // The rectangle and the arrow are added straight to the design box and have no job field
    // behind them.
    auto* rect = new TDesignBoxItemRectangleQz(&box());
    box().Items().Append(rect);
    // Positions and sizes are in thousandths of a millimetre: the rectangle lies 30 mm to the
    // right of the label's corner and 1 mm below it, and measures 6 by 4 mm.
    rect->SetMuBounds(label->muPos().x + 30000, label->muPos().y + 1000, 6000, 4000);
    rect->SetOptions(TfrmWorkshop::FieldItemOptions());
    auto* arrow = new TDesignBoxItemArrowQz(&box());
    box().Items().Append(arrow);
    arrow->SetMuBounds(label->muPos().x + 1000, label->muPos().y + 1000, 5000, 3000);
    arrow->SetOptions(TfrmWorkshop::FieldItemOptions());
    // 25400 units are 25.4 mm, exactly one inch, so the width box must read 25.40 in one unit and
    // 1.000 in the other. The height is passed back unchanged.
    SetItemMuBounds(text, text->muPos().x, text->muPos().y, 25400, text->HeightMu());
    // Clears the selection first, so the pages answer to this item alone, and then lets the ribbon
    // catch up before anything is checked.
    const auto pick = [&](TDesignBoxBaseItem* item) {
        box().Items().DeselectAll();
        ed->SelectItem(item, true);
        QApplication::processEvents();
    };
    const auto pageShown = [&](plat::TRibbonPage* page) { return ed->Ribbon1->PageVisible(page); };
    for (TDesignMeasurementUnit unit : {unitMM, unitInch}) {
        ed->SetMeasurementUnit(unit);
        const QString suffix = unit == unitMM ? QStringLiteral("mm") : QStringLiteral("in");
        pick(text);
        EXPECT_TRUE(pageShown(ed->pageTextFormat));
        EXPECT_FALSE(pageShown(ed->pageShapes));
        ed->Ribbon1->SetActivePage(ed->pageObjectProps);
        shot(window.get(), QStringLiteral("props-size-position-") + suffix);
        if (unit == unitInch) {
            EXPECT_EQ(ed->PropertyPanel().edtWidth->text(), QStringLiteral("1.000"));
            // Compared as text with three decimals, because the minimum is a converted
            // floating-point number and need not equal 0.01 exactly.
            EXPECT_EQ(QString::number(ed->PropertyPanel().edtWidth->minimum(), 'f', 3), QStringLiteral("0.010"));
            EXPECT_EQ(ed->PropertyPanel().edtWidth->decimals(), 3);
        } else {
            EXPECT_EQ(ed->PropertyPanel().edtWidth->text(), QStringLiteral("25.40"));
            EXPECT_DOUBLE_EQ(ed->PropertyPanel().spinPenWidth->singleStep(), 0.25);
        }
        ed->Ribbon1->SetActivePage(ed->pageTextFormat);
        shot(window.get(), QStringLiteral("props-text-") + suffix);
        pick(code);
        EXPECT_TRUE(pageShown(ed->pageBarCodeProperties));
        EXPECT_EQ(ed->PropertyPanel().cmbBarCodeType->currentText(), QStringLiteral("Code 128"));
        EXPECT_EQ(ed->PropertyPanel().cmbBarCodeType->count(), 8);
        ed->Ribbon1->SetActivePage(ed->pageBarCodeProperties);
        shot(window.get(), QStringLiteral("props-barcode-") + suffix);
        pick(rect);
        EXPECT_TRUE(pageShown(ed->pageShapes));
        // One page serves the shapes, and the groups on it change with the kind: a rectangle shows
        // its own group and hides the arrow's.
        EXPECT_FALSE(ed->PropertyPanel().tbRectangleProps->isHidden());
        EXPECT_TRUE(ed->PropertyPanel().tbArrowProps->isHidden());
        ed->Ribbon1->SetActivePage(ed->pageShapes);
        shot(window.get(), QStringLiteral("props-shapes-") + suffix);
        ed->Ribbon1->SetActivePage(ed->pageSettings);
        shot(window.get(), QStringLiteral("props-options-") + suffix);
    }
    // Inches came last in the loop, so the unit switch must now stand on them: bold caption,
    // toggle not checked.
    EXPECT_TRUE(ed->PropertyPanel().lblInches->font().bold());
    EXPECT_FALSE(ed->PropertyPanel().toggleUnits->isChecked());

    // The arrow head marks the design modified only when an arrow changed.
    pick(text);
    // The steps above may already have marked the design as modified, so the state is compared
    // with this one and not with false.
    const bool before = ed->DesignModified();
    ed->PropertyPanel().spinArrowHead->setValue(50);
    EXPECT_EQ(ed->DesignModified(), before);
    pick(arrow);
    // Selecting the arrow loads its own ratio into the spin box in place of the 50 typed before.
    // That is needed for the next line, since setValue() signals only a real change.
    EXPECT_EQ(ed->PropertyPanel().spinArrowHead->value(), arrow->HeadRatio());
    ed->PropertyPanel().spinArrowHead->setValue(50);
    EXPECT_EQ(arrow->HeadRatio(), 50);
    EXPECT_TRUE(ed->DesignModified());
}

TEST_F(WorkshopWindowTest, ShowingTheSelectionWritesNoCharacterAngleBack)
{
    open();
    auto* a = firstOnLabel<TDesignTextField>(box(), labels()[0]);
    auto* b = firstOnLabel<TDesignTextField>(box(), labels()[1]);
    ASSERT_TRUE(a && b);
    // Two different angles on purpose: the track bar can show only one of them, so a write-back
    // would level the other.
    a->SetCharAngle(10);
    b->SetCharAngle(20);
    box().Items().DeselectAll();
    a->SetSelected(true);
    b->SetSelected(true);
    ed->SelectItem(a, false);
    EXPECT_EQ(ed->PropertyPanel().trackCharRotation->value(), 10);
    // Setting the track bar to 10 raises its change signal. If that were taken for a user's move,
    // 10 would go to the whole selection and the second text would lose its 20.
    EXPECT_EQ(b->CharAngle(), 20) << "filling the controls changed the selection";
    // The user's own move of the track bar does apply.
    ed->PropertyPanel().trackCharRotation->setValue(45);
    EXPECT_EQ(a->CharAngle(), 45);
    EXPECT_EQ(b->CharAngle(), 45);
    // The angle must reach the job field behind the item as well, not only the item drawn on the
    // page.
    auto* field = dynamic_cast<TQzTextField*>(a->GetBaseField());
    ASSERT_NE(field, nullptr);
    EXPECT_EQ(field->CharRotation(), 45);
}

TEST_F(WorkshopWindowTest, PointsChosenInTheSizeBoxReachTheSelectionAndStopFitting)
{
    open();
    auto* a = firstOnLabel<TDesignTextField>(box(), labels()[0]);
    ASSERT_TRUE(a);
    box().Items().DeselectAll();
    a->SetSelected(true);
    ed->SelectItem(a, false);
    // Fitting is switched on first, so that the checks below can show that a chosen size switches
    // it off.
    ed->PropertyPanel().actFontAutoSize->setChecked(true);
    ed->PropertyPanel().cmbFontSize->setCurrentText(QStringLiteral("14"));
    EXPECT_EQ(a->Font().Size(), 14);
    EXPECT_FALSE(ed->PropertyPanel().actFontAutoSize->isChecked());
    EXPECT_FALSE(ed->FieldFont().AutoSize());
    // The chosen 14 is kept as the given size of the field's font, in agreement with the item's
    // own font and the box.
    EXPECT_EQ(ed->FieldFont().GivenSize(), 14);
    EXPECT_EQ(ed->PropertyPanel().cmbFontSize->currentText(), QStringLiteral("14"));
    // Anything but a positive number changes nothing.
    ed->PropertyPanel().cmbFontSize->setCurrentText(QStringLiteral("x"));
    EXPECT_EQ(a->Font().Size(), 14);
}

TLabelDefinition* definitionOfLabel(TDesignLabelBrick* label)
{
    // The static_cast checks nothing, so the label's data has to be a TBrick or null. The
    // dynamic_cast then yields null for a null pointer and for a brick of another kind, and the
    // function passes that on.
    auto* brick = dynamic_cast<TLabelBrick*>(static_cast<TBrick*>(label->GetData()));
    return brick ? brick->LabelDefinition : nullptr;
}

// A text data field made a Code 128 field and back, as the data entry and
// the conversion commands do it: on every label the item changes kind in
// place, keeps its identifier, position and selection, and shows its value;
// the replaced items wait hidden for the clean-up.
TEST_F(WorkshopWindowTest, ConvertingAFieldChangesItsItemOnEveryLabel)
{
    open();
    TDesignLabelBrick* third = labels()[2];
    auto* item = firstOnLabel<TDesignTextField>(box(), third);
    ASSERT_NE(item, nullptr);
    TLabelDefinition* def = definitionOfLabel(third);
    ASSERT_NE(def, nullptr);
    TQzBaseField* text = item->GetBaseField();
    // One item per label, 100 in number. The array keeps the old items within reach after the
    // conversion has put others in their place.
    const TDesignBoxItemArray before = TDesignBoxHelper::GetItemsOfField(box(), text);
    ASSERT_EQ(before.size(), 100u);
    // Kept as a set, so the comparison after each conversion does not depend on the order in which
    // the box lists its items.
    std::set<int64_t> ids;
    for (TDesignBoxBaseItem* i : before)
        ids.insert(i->ItemID());
    const TPoint at = item->muPos();
    const TSize textSize = item->muSize();
    box().Items().DeselectAll();
    item->SetSelected(true);
    ed->SelectItem(item, false);
    const int count = box().Items().Count();

    // The order counts: the items are moved from the old field to the new one first, and only then
    // is the old field deleted. The caller deletes it because making the new field leaves the old
    // one alive.
    const auto convert = [&](TQzBaseField* old, TQzBaseField* made) {
        ASSERT_NE(made, nullptr);
        ed->ReplaceField(old, made);
        ed->ConvertField(old, made);
        delete old; // detached by its definition
    };
    TQzBaseField* code = def->MakeTextIntoBarCodeField(text, int(bcCode128));
    convert(text, code);
    // This has to come before the wait below, since the clean-up takes these items away. Their
    // base field must be null, because the field they showed has just been deleted.
    for (TDesignBoxBaseItem* old : before) {
        EXPECT_FALSE(old->Visible());
        EXPECT_TRUE(old->Options().IsEmpty());
        EXPECT_EQ(dynamic_cast<IFieldObject*>(old)->GetBaseField(), nullptr);
    }
    const auto itemsOf = [&](TQzBaseField* f) {
        std::set<int64_t> out;
        for (TDesignBoxBaseItem* i : TDesignBoxHelper::GetItemsOfField(box(), f))
            out.insert(i->ItemID());
        return out;
    };
    // The new items took over the identifiers of the old ones, so anything that refers to an item
    // by its identifier still finds it.
    EXPECT_EQ(itemsOf(code), ids);
    const auto itemOn = [&](TQzBaseField* f) -> TDesignBoxBaseItem* {
        for (TDesignBoxBaseItem* i : TDesignBoxHelper::GetItemsOfField(box(), f))
            if (dynamic_cast<IFieldObject*>(i)->GetContainer() == third)
                return i;
        return nullptr;
    };
    auto* bc = dynamic_cast<TDesignBarCodeField*>(itemOn(code));
    ASSERT_NE(bc, nullptr);
    EXPECT_EQ(bc->BarcodeType(), int(bcCode128));
    EXPECT_EQ(bc->muPos(), at);
    EXPECT_EQ(box().getSelectedItemsArray(), TDesignBoxItemArray{bc});
    EXPECT_EQ(ed->CurrentBaseField(), code);
    // Page index 1 starts at 101, so the third label shows 103, now as a barcode.
    EXPECT_EQ(bc->GetText(), QStringLiteral("103"));
    // For a while both generations are in the box: the 100 replaced items, hidden, and the 100 new
    // ones.
    EXPECT_EQ(box().Items().Count(), count + 100);
    // The clean-up takes the replaced items away.
    QTest::qWait(600);
    EXPECT_EQ(box().Items().Count(), count);

    // And back: a text again, of the size the text had.
    TQzBaseField* again = def->MakeBarCodeIntoTextField(code);
    convert(code, again);
    EXPECT_EQ(itemsOf(again), ids);
    auto* t = dynamic_cast<TDesignTextField*>(itemOn(again));
    ASSERT_NE(t, nullptr);
    // The size is the one the text had before it became a barcode, not one derived from the
    // barcode.
    EXPECT_EQ(t->muSize(), textSize);
    EXPECT_EQ(t->GetText(), QStringLiteral("103"));
    EXPECT_TRUE(t->Selected());
    expectPageShows(101);
}

// The Data Matrix list of sizes and shapes asks before a size the data does
// not fit; the size, the pixel mode and the symbol's alignment reach every
// label's barcode and the job field.
TEST_F(WorkshopWindowTest, DataMatrixSizePixelModeAndAlignmentReachEveryLabel)
{
    open();
    auto* code = firstOnLabel<TDesignBarCode>(box(), labels()[0]);
    ASSERT_NE(code, nullptr);
    auto* field = dynamic_cast<TQzBarCodeField*>(code->GetBaseField());
    ASSERT_NE(field, nullptr);
    // A fixed Data Matrix too long for the smallest sizes.
    const QString data = QStringLiteral("0123456789ABCDEFGHIJ0123456789ABCDEFGHIJ0123456789");
    field->SetBarCodeType(bcDataMatrix);
    field->SetCounterName(QString());
    field->SetFixedText(data);
    // The barcodes are collected only after this refresh, which applies the changed field to the
    // page; the item found at the top is not used again.
    ed->RefreshPage(false);
    std::vector<TDesignBarCode*> codes;
    for (TDesignLabelBrick* l : labels())
        if (auto* c = firstOnLabel<TDesignBarCode>(box(), l))
            codes.push_back(c);
    ASSERT_EQ(codes.size(), 100u);
    TDesignBarCode* dm = codes.front();
    box().Items().DeselectAll();
    dm->SetSelected(true);
    ed->SelectItem(dm, true);
    ASSERT_TRUE(ed->Ribbon1->PageVisible(ed->pageBarCodeProperties));
    EXPECT_FALSE(ed->RibbonGroup(QStringLiteral("tbDataMatrixProps"))->isHidden());
    QComboBox* list = ed->PropertyPanel().cmbDMShapeSize;
    EXPECT_EQ(list->currentText(), QStringLiteral("Auto"));
    // The first entry that is too small and the first that fits. Each stays -1 if the list has
    // none, and the assertions below then stop the test.
    int small = -1, fits = -1;
    for (int i = 0; i < list->count(); ++i)
        if (list->itemData(i, ecc200KindRole).toInt() == 1) {
            const bool can = list->itemData(i, ecc200CanFitRole).toBool();
            if (!can && small < 0)
                small = i;
            if (can && fits < 0)
                fits = i;
        }
    ASSERT_GE(small, 0);
    ASSERT_GE(fits, 0);
    QStringList asked;
    int answer = plat::mrNo;
    // Replaces the fixture's default answers: records each prompt and answers No.
    SetDialogAutomation([&](TfrmConfirm& d) {
        asked << d.GetPrompt();
        return answer;
    });
    // Remembered to show that a No leaves the barcode as it was.
    const TECC200Size sizeBefore = static_cast<TDataMatrixProps*>(dm->Properties())->Size();
    ed->cmbDMShapeSizeSelect(small);
    ASSERT_EQ(asked.size(), 1);
    // The dialog breaks long prompts into lines; simplified() turns the breaks into single blanks.
    EXPECT_EQ(asked.front().simplified(), QStringLiteral("Your data may not fit into the selected barcode type and "
                                                         "could result in data loss. Continue anyway?"));
    EXPECT_EQ(static_cast<TDataMatrixProps*>(dm->Properties())->Size(), sizeBefore);
    // After the No the list must return to the size in force and not stay on the refused entry.
    EXPECT_EQ(list->currentText(), QStringLiteral("Auto"));
    // A size that fits asks nothing and reaches every label.
    const TECC200Size want = TECC200Size(list->itemData(fits, ecc200ValueRole).toInt());
    ed->cmbDMShapeSizeSelect(fits);
    // Still one prompt in total, so the fitting size was applied without a question.
    EXPECT_EQ(asked.size(), 1);
    for (TDesignBarCode* c : codes)
        EXPECT_EQ(static_cast<TDataMatrixProps*>(c->Properties())->Size(), want);
    EXPECT_EQ(list->currentIndex(), fits);
    EXPECT_TRUE(ed->DesignModified());

    ed->cmbPixelModeSelect(1);
    ed->Action(QStringLiteral("actBarCodeLeft"))->trigger();
    for (TDesignBarCode* c : codes) {
        auto* p = static_cast<TDataMatrixProps*>(c->Properties());
        EXPECT_EQ(p->PixelMode(), pmDotPeen);
        EXPECT_EQ(p->Alignment(), bcaLeft);
    }
    // The job field carries them, so the printed label follows.
    auto* printed = dynamic_cast<TBarCodeDataMatrix*>(field->BarCode());
    ASSERT_NE(printed, nullptr);
    EXPECT_EQ(printed->Size(), want);
    EXPECT_EQ(printed->PixelMode(), pmDotPeen);
    EXPECT_EQ(printed->Alignment(), bcaLeft);
    // Shown again, the controls read the barcode back.
    box().Items().DeselectAll();
    // Another label's barcode than the one edited, so the controls show what reached the rest of
    // the page.
    codes[5]->SetSelected(true);
    ed->SelectItem(codes[5], true);
    EXPECT_EQ(ed->PropertyPanel().cmbPixelMode->currentIndex(), 1);
    EXPECT_TRUE(ed->Action(QStringLiteral("actBarCodeLeft"))->isChecked());
    EXPECT_FALSE(ed->Action(QStringLiteral("actBarCodeCentre"))->isChecked());
    EXPECT_EQ(list->currentIndex(), FindShapeSizeItem(list, shape_auto, want));
    ed->Ribbon1->SetActivePage(ed->pageBarCodeProperties);
    shot(window.get(), QStringLiteral("props-datamatrix"));
}

// A data field gives its own build and list and its field's row; an item
// with no data numbers of its own (a fixed text) reads all three from its
// job field's name; the data entry is told the row it moves to.
TEST_F(WorkshopWindowTest, SelectingAnItemTakesItsRowFromItsFieldsName)
{
    open();
    TDesignLabelBrick* label = labels()[0];
    auto* text = firstOnLabel<TDesignTextField>(box(), label);
    ASSERT_NE(text, nullptr);
    int build = 0, list = 0, row = 0;
    QString counter;
    ed->ItemDataPosition(text, build, list, row, counter);
    // Comparing tuples checks build, list, row and counter name in one step and shows the four
    // together on a failure.
    EXPECT_EQ(std::make_tuple(build, list, row, counter), std::make_tuple(1, 1, 1, QStringLiteral("Build 1")));

    auto* field = static_cast<TQzTextField*>(
        definitionOfLabel(label)->MakeTextField(30000, 500, 10000, 3000, QString()));
    // Named as the data entry names a third row's field; no counter of that name.
    field->SetUsername(QStringLiteral("Build 1 Row 3"));
    field->SetCounterName(QStringLiteral("Build 1 Row 3"));
    ed->RefreshPage(false);
    // Fetched again, because the bricks taken before the refresh may no longer be the ones on the
    // page.
    label = labels()[0];
    TDesignFixedText* fixed = nullptr;
    for (TDesignBoxBaseItem* i : TDesignBoxHelper::GetItemsOfField(box(), field))
        if (dynamic_cast<IFieldObject*>(i)->GetContainer() == label)
            fixed = dynamic_cast<TDesignFixedText*>(i);
    ASSERT_NE(fixed, nullptr);
    ed->ItemDataPosition(fixed, build, list, row, counter);
    // The row comes from the "Row 3" in the name, and the name is returned as the counter although
    // no such counter exists.
    EXPECT_EQ(std::make_tuple(build, list, row, counter), std::make_tuple(1, 1, 3, QStringLiteral("Build 1 Row 3")));

    std::vector<std::tuple<int, int, int>> told;
    // The data entry's own handler is kept and called from the recording one, so the host still
    // moves as it would in use.
    const TFieldChangedEvent host = ed->OnFieldChanged;
    ed->OnFieldChanged = [&](TfrmBaseBuildSettings* s, int split, int b, int l) {
        told.emplace_back(split, b, l);
        if (host)
            host(s, split, b, l);
    };
    box().Items().DeselectAll();
    fixed->SetSelected(true);
    ed->SelectItem(fixed, false);
    // Rows in names count from 1 and split indexes from 0, so row 3 becomes 2.
    EXPECT_EQ(ed->CurrentSplitIndex(), 2);
    ASSERT_EQ(told.size(), 1u);
    // The host gets zero-based numbers throughout: row 3, build 1 and list 1 arrive as 2, 0 and 0,
    // in one single call.
    EXPECT_EQ(told.front(), std::make_tuple(2, 0, 0));
    // Back on the data field: its own first row.
    box().Items().DeselectAll();
    text = firstOnLabel<TDesignTextField>(box(), label);
    text->SetSelected(true);
    ed->SelectItem(text, false);
    EXPECT_EQ(ed->CurrentSplitIndex(), 0);
    // The closed side bar is titled with the object list's chosen entry.
    EXPECT_EQ(ed->lblObjectListTitleVert->text().remove(QLatin1Char('\n')),
              QStringLiteral("Build 1 - List 1 - ") + WorkshopItemName(*text) + QStringLiteral(" (Data field)"));
    // A fixed text named as no list of the job moves the data entry nowhere.
    field->SetUsername(QStringLiteral("Field 7"));
    ed->RefreshPage(false);
    // Keeps the item of whichever label comes last. That is enough here, because only the field's
    // name matters.
    for (TDesignBoxBaseItem* i : TDesignBoxHelper::GetItemsOfField(box(), field))
        fixed = dynamic_cast<TDesignFixedText*>(i);
    ASSERT_NE(fixed, nullptr);
    told.clear();
    box().Items().DeselectAll();
    fixed->SetSelected(true);
    ed->SelectItem(fixed, false);
    EXPECT_TRUE(told.empty());
    EXPECT_EQ(ed->CurrentListIndex(), 0);
    // The recording handler refers to local variables of this test, while the window lives on
    // until TearDown. The host's handler therefore goes back before they end.
    ed->OnFieldChanged = host;
}

// On a 1024 x 768 screen with the object list open the page controls keep
// room (they go to a row of their own), and the contextual tabs of a shape
// without a job field are captioned with its kind, not a class name.
TEST_F(WorkshopWindowTest, OpenObjectListKeepsThePageSliderAndShapesShowTheirKind)
{
    open();
    window->resize(1024, 768);
    QApplication::processEvents();
    // Used for the closed, the open and the closed-again list, so the same demands hold in each
    // state.
    const auto footerFits = [&] {
        QApplication::processEvents();
        const QRect footer = ed->Footer().rect();
        for (QWidget* w : {static_cast<QWidget*>(ed->Footer().trackPages), static_cast<QWidget*>(ed->Footer().sbPages),
                           static_cast<QWidget*>(ed->Footer().btnZoomIn), static_cast<QWidget*>(ed->Footer().spdGotoPage)}) {
            EXPECT_TRUE(w->isVisibleTo(ed)) << w->objectName().toStdString();
            // Brings the control's rectangle into the footer's coordinates, since a control may
            // sit inside a nested panel; it must lie wholly within the footer.
            const QRect r(w->mapTo(&ed->Footer(), QPoint(0, 0)), w->size());
            EXPECT_TRUE(footer.contains(r)) << w->objectName().toStdString();
        }
        // Being inside is not enough: squeezed below 160 pixels the slider would be of little use.
        EXPECT_GE(ed->Footer().trackPages->width(), 160);
    };
    footerFits();
    // Measured with the list closed, as the height to exceed when it opens and to return to when
    // it closes.
    const int oneRow = ed->Footer().height();
    ed->pnlDesign->Open(false);
    QApplication::processEvents();
    ASSERT_TRUE(ed->pnlDesign->Opened());
    footerFits();
    EXPECT_GT(ed->Footer().height(), oneRow);
    shot(window.get(), QStringLiteral("designer-object-list-open"));
    ed->pnlDesign->Close(false);
    QApplication::processEvents();
    footerFits();
    // The second row must go away again, so opening and closing the list leaves no change behind.
    EXPECT_EQ(ed->Footer().height(), oneRow);

    TDesignLabelBrick* label = labels().front();
    auto* rect = new TDesignBoxItemRectangleQz(&box());
    box().Items().Append(rect);
    rect->SetMuBounds(label->muPos().x + 30000, label->muPos().y + 1000, 6000, 4000);
    rect->SetOptions(TfrmWorkshop::FieldItemOptions());
    box().Items().DeselectAll();
    rect->SetSelected(true);
    ed->SelectItem(rect, true);
    EXPECT_EQ(ed->Ribbon1->ContextualCaption(), QStringLiteral("Rectangle"));
    ed->Ribbon1->SetActivePage(ed->pageShapes);
    shot(window.get(), QStringLiteral("designer-shape-tabs"));
    auto* text = firstOnLabel<TDesignTextField>(box(), label);
    box().Items().DeselectAll();
    text->SetSelected(true);
    ed->SelectItem(text, true);
    // A text with a job field is captioned with the item's own name, in contrast to the shape
    // above.
    EXPECT_EQ(ed->Ribbon1->ContextualCaption(), text->ItemName());
}

} // namespace
