// The label designer end to end on the real main window: a job written by
// qv-job make is opened with Open Job, F6 on page 2 opens the data entry
// with the designer in it, its page and build controls are used, a second
// build's offset is set and saved, and the designer's page image and
#include "tests/shell/WorkshopShellTest.h"

#include "designer/DesignBoxUnits.h"
#include "designer/ui/DesignBoxWidget.h"
#include "designitems/DesignBoxHelper.h"
#include "designitems/Design_Ridurado_Items.h"
#include "document/JobSet.h"
#include "document/LabSet.h"
#include "document/LabSetHelpers.h"
#include "document/TextField.h"
#include "editing/BuildSettingsControls.h"
#include "editing/DataEntry.h"
#include "editing/OpenFileDialog.h"
#include "foundation/Features.h"
#include "foundation/regutils.h"
#include "tests/barcodes/Decode2D.h"
#include "tests/support/ModalSupport.h"
#include "tests/support/TestSupport.h"
#include "shell/MainJobCommands.h"
#include "tools/qv-job/JobTool.h"
#include "workshop/WorkshopClasses.h"
#include "workshop/frmGotoPage.h"
#include "workshop/frmWorkshop.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QDir>
#include <QFileInfo>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProcess>
#include <QScrollBar>
#include <QSpinBox>
#include <QTest>
#include <QTimer>
#include <QToolButton>

using namespace shelltest;
using qvtest::WhenModal;

namespace {

QStringList code128In(const QImage& image) { return decode2d::ZxingCode128Texts(image); }

// The Code 128 of each label position of the sample's sheet, row by row,
// read from a page image of the whole sheet; "" where none reads.
QStringList sheetCodes(const QImage& page)
{
    const jobtool::SampleLayout g = jobtool::SampleGeometry(false);
    // Pixels per millimetre, taken from the image's own width because the geometry is in
    // micrometres. The same code therefore reads the designer's preview and a 200 dpi render,
    // provided the image spans the full paper width. An A4 page at 200 dpi is about 1654 pixels
    // over 210 mm, or 7.87 pixels per millimetre.
    const double px = page.width() / (g.paperW / 1000.0);
    QStringList codes;
    for (int r = 0; r < g.down; ++r)
        for (int c = 0; c < g.across; ++c) {
            // The casts cut fractions off, so one pixel is added to width and height to keep the
            // cell from losing its last column or row.
            const QRect cell(int((g.left + c * g.pitchX) / 1000.0 * px), int((g.top + r * g.pitchY) / 1000.0 * px),
                             int(g.labelW / 1000.0 * px) + 1, int(g.labelH / 1000.0 * px) + 1);
            const QStringList found = code128In(page.copy(cell));
            // A cell with no code, or with more than one, still adds an entry. The list keeps down
            // * across entries, and an index keeps pointing at the same label position.
            codes << (found.size() == 1 ? found.first() : QString());
        }
    return codes;
}

// Consecutive numbers as text, the form the sample's labels carry: numbers(201, 50) gives "201" to
// "250".
QStringList numbers(int first, int count)
{
    QStringList out;
    for (int i = 0; i < count; ++i)
        out << QString::number(first + i);
    return out;
}

using WorkshopEndToEndTest = WorkshopShellTest;

// The data labels of the designer's page, top to bottom, left to right.
std::vector<TDesignLabelBrick*> pageLabels(TDesignBoxWidget& box)
{
    TDesignBoxItemArray items = TDesignBoxHelper::GetLabelBricks(box, false);
    // Callers compare by index and take front() as the first label, so the bricks are put in
    // reading order before they are filtered.
    TDesignBoxItemArrayHelper::SortByPosition(items, TDesignOrientation::doVert);
    std::vector<TDesignLabelBrick*> out;
    for (TDesignBoxBaseItem* i : items)
        if (auto* l = dynamic_cast<TDesignLabelBrick*>(i); l && l->isDataLabel())
            out.push_back(l);
    return out;
}

// One entry per data label, in the order of pageLabels. The texts of a label's text fields are
// joined with "|", other kinds of field are passed over, and a label without a text field gives
// "". A plain "101" therefore also shows that the label has no second text field.
QStringList labelTexts(TDesignBoxWidget& box)
{
    QStringList out;
    const std::vector<TDesignLabelBrick*> labels = pageLabels(box);
    const TDesignBoxItemArray fields = TDesignBoxHelper::GetFieldItems(box, false);
    for (TDesignLabelBrick* l : labels) {
        QStringList texts;
        for (TDesignBoxBaseItem* f : fields)
            if (auto* fo = dynamic_cast<IFieldObject*>(f); fo && fo->GetContainer() == l)
                if (auto* t = dynamic_cast<TDesignTextField*>(f))
                    texts << t->GetText();
        out << texts.join(QLatin1Char('|'));
    }
    return out;
}

// With 100 labels to a sheet, 250 labels make pages 1-100, 101-200 and 201-250. The steps inside
// the data entry run in the WhenModal handler, which is set up before F6 because the window is
// modal. The handler leaves its results in hosted and designerPage for the checks that follow.
TEST_F(WorkshopEndToEndTest, SampleJobOnPageTwoWithTheDesignerThenASecondBuildsOffsetSavedAndReopened)
{
    const QString file = QDir(qvtest::sandboxDir()).filePath(QStringLiteral("workshop/end to end.qzj"));
    QDir().mkpath(QFileInfo(file).absolutePath());
    // A job left by an earlier run must not be taken for the one made here.
    QFile::remove(file);
    ASSERT_EQ(RunJobTool({QStringLiteral("make"), file, QStringLiteral("--labels"), QStringLiteral("250")}), 0);
    openWithOpenJob(file);
    ASSERT_EQ(CurrentJob()->PageCount(false), 3);
    main->NextPage();
    QApplication::processEvents();
    // PageNumMain counts from 0, so 1 is the second page.
    ASSERT_EQ(main->PageNumMain, 1);

    bool hosted = false;
    QImage designerPage;
    WhenModal<TfrmDataEntry>([&](TfrmDataEntry& w) {
        auto* ed = dynamic_cast<TfrmWorkshop*>(w.Editor());
        hosted = ed && w.Editor()->objectName().startsWith(QStringLiteral("TfrmWorkshop"));
        if (!hosted) {
            ADD_FAILURE() << "editor " << (w.Editor() ? w.Editor()->objectName() : QString()).toStdString();
            // The window has to close for the F6 key click to return. hosted stays false, and the
            // assertion after the key click then ends the test.
            w.reject();
            return;
        }
        w.setWindowState(Qt::WindowNoState);
        w.resize(1024, 740);
        // The data entry fills the designer's data once it shows.
        WaitFor([&] { return labelTexts(ed->DesignBox()).value(0) == QStringLiteral("101"); });
        // PageIndex counts from 0 and follows the main window's page, while the button's text
        // counts from 1.
        EXPECT_EQ(ed->PageIndex(), 1);
        EXPECT_EQ(ed->Footer().spdGotoPage->text(), QStringLiteral("Page 2/3"));
        EXPECT_EQ(labelTexts(ed->DesignBox()), numbers(101, 100));
        // The caller owns the returned image, and it may be null. It is taken now, before the page
        // controls are tried, because the end of the test compares it with page 2 of the saved
        // job.
        std::unique_ptr<QImage> preview(ed->createPreviewImage());
        if (preview)
            designerPage = *preview;

        // The current page rebuilds nothing; the slider, the scroll bar, the
        // next-page button and go-to-page change it.
        const int refreshes = ed->RefreshCount();
        ed->SetPageIndex(1);
        EXPECT_EQ(ed->RefreshCount(), refreshes);
        // The slider, the scroll bar and the go-to-page box count from 1, so 3 here means page
        // index 2.
        ed->Footer().trackPages->setValue(3);
        EXPECT_EQ(ed->PageIndex(), 2);
        // The last page holds the remaining 50 of the 250 labels, so just the first 50 entries are
        // compared.
        EXPECT_EQ(labelTexts(ed->DesignBox()).mid(0, 50), numbers(201, 50));
        ed->Footer().sbPages->setValue(1);
        EXPECT_EQ(ed->PageIndex(), 0);
        EXPECT_EQ(labelTexts(ed->DesignBox()), numbers(1, 100));
        QTest::mouseClick(ed->Footer().btnNextPage, Qt::LeftButton);
        EXPECT_EQ(ed->PageIndex(), 1);
        // The handler must be in place before the button is clicked, since the dialog it answers
        // opens during that click.
        WhenModal<TfrmGotoPage>([](TfrmGotoPage& d) {
            d.edPage->setValue(3);
            QTest::keyClick(&d, Qt::Key_Return);
        });
        QTest::mouseClick(ed->Footer().spdGotoPage, Qt::LeftButton);
        EXPECT_EQ(ed->PageIndex(), 2);

        // A second build from the strip's add button, its offset "Next Line";
        // the strip and the build box go between the builds.
        QTest::mouseClick(ed->spdAddBuild, Qt::LeftButton);
        EXPECT_EQ(ed->BuildCount(), 2);
        EXPECT_EQ(ed->CurrentBuild(), 2);
        const int line = ed->cmbOffset->findText(QStringLiteral("Next Line"));
        EXPECT_GE(line, 0);
        ed->cmbOffset->setCurrentIndex(line);
        // Qt sends activated when a user picks an entry, not on setCurrentIndex, so the test sends
        // it by hand to act as a user's choice. The same holds for cmbBuilds below.
        emit ed->cmbOffset->activated(line);
        for (TAdvBuildToolbarButton* b : ed->BuildStripButtons())
            if (b->BuildNumber == 1) {
                QTest::mouseClick(b, Qt::LeftButton);
                break;
            }
        EXPECT_EQ(ed->CurrentBuild(), 1);
        EXPECT_EQ(ed->PageIndex(), 0);
        // The combo box index counts from 0 and CurrentBuild from 1, so index 1 is build 2.
        ed->cmbBuilds->setCurrentIndex(1);
        emit ed->cmbBuilds->activated(1);
        EXPECT_EQ(ed->CurrentBuild(), 2);
        // Build 1 was current in between, so this shows that the offset was kept with build 2 and
        // is shown again on return.
        EXPECT_EQ(ed->cmbOffset->currentText(), QStringLiteral("Next Line"));
        QTest::mouseClick(w.btnFinish, Qt::LeftButton);
    });
    main->UpdateMenus();
    ASSERT_TRUE(main->Action(QStringLiteral("actEditDavivUredozer"))->isEnabled());
    main->activateWindow();
    // The F6 shortcut needs an active window, so the test waits for activation before it sends the
    // key.
    ASSERT_TRUE(QTest::qWaitForWindowActive(main.get()));
    QTest::keyClick(main.get(), Qt::Key_F6);
    ASSERT_TRUE(hosted) << "the data entry hosts the designer";
    EXPECT_EQ(main->DataEntryWindow(), nullptr);

    // Triggering a disabled action does nothing, so an unsaved job would otherwise show up only as
    // a puzzling failure after reopening.
    ASSERT_TRUE(main->Action(QStringLiteral("actFileSave"))->isEnabled());
    main->Action(QStringLiteral("actFileSave"))->trigger();
    // Opening the file again makes the offset below come from the saved job and not from the one
    // edited in memory.
    openWithOpenJob(file);
    const TLabelList* second = TLabelsetHelper::GetLabelListByBuildList(*CurrentJob()->Labelset, 2, 1);
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(second->FOffsetTo, OS_Line);

    // The designer's page 2 and qv-job's page 2 of the saved job carry the
    // same codes in the same places.
    ASSERT_FALSE(designerPage.isNull());
    const QString png = QDir(qvtest::sandboxDir()).filePath(QStringLiteral("workshop/page2.png"));
    ASSERT_EQ(RunJobTool({QStringLiteral("render"), file, QStringLiteral("--page"), QStringLiteral("2"),
                          QStringLiteral("--dpi"), QStringLiteral("200"), QStringLiteral("--out"), png}),
              0);
    const QStringList printed = sheetCodes(QImage(png));
    // The printed page is checked against the expected numbers first, then the designer's page
    // against the printed one, so a failure tells which of the two differs.
    EXPECT_EQ(printed, numbers(101, 100));
    EXPECT_EQ(sheetCodes(designerPage), printed);
}


// ---- editing on the canvas reaches the job ----

// Leftmost dark column of the text band (the top 0.4 to 4.6 mm) of the
// sheet's first label, in micrometres from the label's left edge; -1 for none.
int32_t textLeftOfFirstLabel(const QImage& page)
{
    const jobtool::SampleLayout g = jobtool::SampleGeometry(false);
    const double px = page.width() / (g.paperW / 1000.0);
    // The band starts 400 micrometres below the label's top edge and is 4200 high, which gives the
    // 0.4 to 4.6 mm named above.
    const int x0 = int(g.left / 1000.0 * px), y0 = int((g.top + 400) / 1000.0 * px);
    const int w = int(g.labelW / 1000.0 * px), h = int(4200 / 1000.0 * px);
    // Columns are scanned from the left, so the first dark pixel met is the leftmost one. The two
    // pixels at either side of the label are left out.
    for (int x = x0 + 2; x < x0 + w - 2; ++x)
        for (int y = y0; y < y0 + h; ++y)
            if (qGray(page.pixel(x, y)) < 100)
                return int32_t((x - x0) / px * 1000.0);
    // A null image ends here too: its width of 0 makes the scale and w 0, and the loop does not
    // run. Callers can thus catch a failed load by the negative result.
    return -1;
}

// The text's left edge is measured on a print made before the edits and again on one made after
// saving, so the drag is followed from the mouse to the printed page. In between, the job is
// reopened to check the positions read from the file.
TEST_F(WorkshopEndToEndTest, DragPenAngleFontSizeReachFieldAndTwinsAndTheSavedJobPrintsThem)
{
    const QString file = QDir(qvtest::sandboxDir()).filePath(QStringLiteral("workshop/edited.qzj"));
    QDir().mkpath(QFileInfo(file).absolutePath());
    QFile::remove(file);
    ASSERT_EQ(RunJobTool({QStringLiteral("make"), file, QStringLiteral("--labels"), QStringLiteral("100")}), 0);
    const QString before = QDir(qvtest::sandboxDir()).filePath(QStringLiteral("workshop/edited-before.png"));
    ASSERT_EQ(RunJobTool({QStringLiteral("render"), file, QStringLiteral("--page"), QStringLiteral("1"),
                          QStringLiteral("--dpi"), QStringLiteral("200"), QStringLiteral("--out"), before}),
              0);
    const int32_t leftBefore = textLeftOfFirstLabel(QImage(before));
    ASSERT_GT(leftBefore, 0);
    openWithOpenJob(file);

    TQzBaseField* moved = nullptr;
    // Kept as a number because the reopened job has field objects of its own. moved is merely
    // checked for null once the window has closed.
    int32_t fieldLeft = 0;
    bool ran = false;
    WhenModal<TfrmDataEntry>([&](TfrmDataEntry& w) {
        auto* ed = dynamic_cast<TfrmWorkshop*>(w.Editor());
        if (!ed) {
            w.reject();
            return;
        }
        ran = true;
        w.setWindowState(Qt::WindowNoState);
        w.resize(1024, 740);
        TDesignBoxWidget& box = ed->DesignBox();
        WaitFor([&] { return labelTexts(box).value(0) == QStringLiteral("1"); });
        ed->Settings().Guides = ed->Settings().PermalignGuides = false;
        ed->ApplyViewSettings();
        const std::vector<TDesignLabelBrick*> labels = pageLabels(box);
        ASSERT_FALSE(labels.empty());
        TDesignTextField* text = nullptr;
        // The loop does not stop at a match: if the first label held several text items, the last
        // one found would be used.
        for (TDesignBoxBaseItem* i : TDesignBoxHelper::GetFieldItems(box, false))
            if (auto* t = dynamic_cast<TDesignTextField*>(i); t && t->GetContainer() == labels.front())
                text = t;
        ASSERT_NE(text, nullptr);
        moved = text->GetBaseField();
        const int32_t left0 = moved->muLeft();
        const TDesignBoxItemArray twins = TDesignBoxHelper::GetTwinItems(box, text);
        // Makes sure that the loops over twins below really compare something; with an empty list
        // they would pass unnoticed.
        ASSERT_GT(twins.size(), 50u);
        // Item positions are on the page while muLeft is within the label, so the label's own
        // position is taken off before the two are compared.
        const auto offsetIn = [](TDesignBoxBaseItem* i) {
            return i->muPos().x - dynamic_cast<IFieldObject*>(i)->GetContainer()->muPos().x;
        };

        // A 5 mm drag with the mouse.
        QWidget* surface = box.viewport();
        // Turns an item's canvas rectangle into a viewport point for the mouse: add the page
        // offset, take off the scroll position. With Left 100, Right 140, an offset of 20 and a
        // scroll value of 50, x is 120 + 20 - 50 = 90.
        const auto centre = [&](TDesignBoxBaseItem* i) {
            const TRect r = i->RectPixels().Normalized();
            const TPoint off = box.PageOffset();
            return QPoint((r.Left + r.Right) / 2 + off.x - box.horizontalScrollBar()->value(),
                          (r.Top + r.Bottom) / 2 + off.y - box.verticalScrollBar()->value());
        };
        const QPoint from = centre(text);
        // 5000 micrometres are converted to unzoomed pixels and then multiplied by the zoom, so
        // the drag covers 5 mm of label at any scale.
        const QPoint to = from + QPoint(int(std::lround(DesignMuToPixels(5000) * box.ScaleFactor())), 0);
        QTest::mousePress(surface, Qt::LeftButton, {}, from);
        QTest::mouseEvent(QTest::MouseMove, surface, Qt::NoButton, {}, from + QPoint(3, 0));
        QTest::mouseEvent(QTest::MouseMove, surface, Qt::NoButton, {}, to);
        QTest::mouseRelease(surface, Qt::LeftButton, {}, to);
        QApplication::processEvents();
        fieldLeft = moved->muLeft();
        // The mouse moves in whole pixels, so the distance is checked to within 0.15 mm. The item
        // and its twins must then match the field exactly.
        EXPECT_NEAR(fieldLeft - left0, 5000, 150);
        EXPECT_EQ(offsetIn(text), fieldLeft);
        for (TDesignBoxBaseItem* t : twins)
            EXPECT_EQ(offsetIn(t), fieldLeft);
        // The panel shows millimetres; the tolerance leaves room for a value rounded to two
        // decimals.
        EXPECT_NEAR(ed->PropertyPanel().edtLeft->value(), fieldLeft / 1000.0, 0.006);

        // Pen width, angle and font size on the item, its field and its twins.
        ed->SelectItem(text, true);
        ed->PropertyPanel().spinPenWidth->setValue(0.5);
        const int32_t pen = text->Pen().Width();
        EXPECT_EQ(pen, DesignMuToPixels(500));
        auto* field = dynamic_cast<TQzTextField*>(moved);
        ASSERT_NE(field, nullptr);
        EXPECT_GT(field->Pen().Width, 1);
        for (TDesignBoxBaseItem* t : twins)
            EXPECT_EQ(dynamic_cast<TDesignTextField*>(t)->Pen().Width(), pen);
        ed->PropertyPanel().trackAngle->setValue(180);
        EXPECT_EQ(text->Angle(), 180);
        EXPECT_EQ(moved->Rotation(), 180);
        for (TDesignBoxBaseItem* t : twins)
            EXPECT_EQ(dynamic_cast<TDesignTextField*>(t)->Angle(), 180);
        // Back to 0 before the job is saved, because the printed text is measured later by its
        // left edge.
        ed->PropertyPanel().trackAngle->setValue(0);
        EXPECT_EQ(moved->Rotation(), 0);
        const int32_t sizeBefore = field->GetFont().Size();
        ed->PropertyPanel().spinFontSize->setValue(5.0);
        EXPECT_NE(field->GetFont().Size(), sizeBefore);
        EXPECT_NEAR(text->GetFontSizeMM(), 5.0, 0.3);
        EXPECT_EQ(text->Font().Size(), field->GetFont().Size());
        for (TDesignBoxBaseItem* t : twins)
            EXPECT_EQ(dynamic_cast<TDesignTextField*>(t)->Font().Size(), text->Font().Size());

        // A letter typed on the data field reaches the data entry's list.
        box.setFocus();
        QTest::keyClick(&box, Qt::Key_X, Qt::NoModifier);
        QApplication::processEvents();
        auto* memo = qobject_cast<QPlainTextEdit*>(QApplication::focusWidget());
        ASSERT_NE(memo, nullptr) << "the data entry's list takes the focus";
        EXPECT_TRUE(memo->toPlainText().endsWith(QLatin1Char('x')));
        // Takes the letter out again, so the data is back to 1 to 100 for the label texts and
        // printed codes checked later.
        QTest::keyClick(memo, Qt::Key_Backspace);
        // The changed data lays the page out again on the data entry's timer,
        // with new label bricks: the ones read above are gone.
        QTest::qWait(700);
        // The old layout can also start with "1", so this condition alone could be met before the
        // new layout exists; the fixed wait has to come first.
        WaitFor([&] { return labelTexts(box).value(0) == QStringLiteral("1"); });
        const std::vector<TDesignLabelBrick*> relaid = pageLabels(box);
        ASSERT_FALSE(relaid.empty());

        // Empty canvas: the first data label is current, nothing to delete.
        QTest::mouseClick(surface, Qt::LeftButton, {}, centre(relaid.front()) - QPoint(0, 200));
        // Three pixels in from the page's top left corner, worked out from page offset and scroll
        // position as in centre.
        QTest::mouseClick(surface, Qt::LeftButton, {},
                          QPoint(box.PageOffset().x - box.horizontalScrollBar()->value() + 3,
                                 box.PageOffset().y - box.verticalScrollBar()->value() + 3));
        QApplication::processEvents();
        EXPECT_EQ(box.SelCount(), 0);
        // Compared with the bricks read after the new layout, since the pointers in labels are no
        // longer valid.
        EXPECT_EQ(ed->CurrentBrick(), relaid.front());
        EXPECT_EQ(ed->CurrentBaseField(), nullptr);
        EXPECT_FALSE(ed->actDeleteItems->isEnabled());
        EXPECT_TRUE(ed->DesignModified());
        QTest::mouseClick(w.btnFinish, Qt::LeftButton);
    });
    main->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(main.get()));
    QTest::keyClick(main.get(), Qt::Key_F6);
    ASSERT_TRUE(ran);
    ASSERT_NE(moved, nullptr);

    main->Action(QStringLiteral("actFileSave"))->trigger();
    openWithOpenJob(file);
    bool reopened = false;
    WhenModal<TfrmDataEntry>([&](TfrmDataEntry& w) {
        auto* ed = dynamic_cast<TfrmWorkshop*>(w.Editor());
        if (!ed) {
            w.reject();
            return;
        }
        reopened = true;
        TDesignBoxWidget& box = ed->DesignBox();
        WaitFor([&] { return labelTexts(box).value(0) == QStringLiteral("1"); });
        int checked = 0;
        // The edited fields are found again by their saved left position. The count at the end
        // keeps the test from passing when none match.
        for (TDesignBoxBaseItem* i : TDesignBoxHelper::GetFieldItems(box, false))
            if (auto* t = dynamic_cast<TDesignTextField*>(i); t && t->GetBaseField()->muLeft() == fieldLeft) {
                EXPECT_EQ(t->muPos().x - t->GetContainer()->muPos().x, fieldLeft);
                ++checked;
            }
        EXPECT_GT(checked, 50);
        QTest::mouseClick(w.btnFinish, Qt::LeftButton);
    });
    main->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(main.get()));
    QTest::keyClick(main.get(), Qt::Key_F6);
    ASSERT_TRUE(reopened);

    const QString after = QDir(qvtest::sandboxDir()).filePath(QStringLiteral("workshop/edited-after.png"));
    ASSERT_EQ(RunJobTool({QStringLiteral("render"), file, QStringLiteral("--page"), QStringLiteral("1"),
                          QStringLiteral("--dpi"), QStringLiteral("200"), QStringLiteral("--out"), after}),
              0);
    const QImage printed(after);
    // At 200 dpi a pixel is 25.4 / 200 = 0.127 mm, so 600 micrometres is a little under five
    // pixels. The changed font size and pen width can also shift the first dark column slightly.
    EXPECT_NEAR(textLeftOfFirstLabel(printed) - leftBefore, 5000, 600);
    // The edits to the text must leave the codes readable, in place and with their numbers
    // unchanged.
    EXPECT_EQ(sheetCodes(printed), numbers(1, 100));
}

} // namespace
