// The patch-panel designer's field-font row (size, auto size, bold, italic,
// underline, alignment, layout) reaching the job's field and coming back
// after the job is saved and opened again; the rulers and the left margin
// offset kept for the next window; the help icons; the canvases' context
// menu; the collapsible settings area and the pictures; the data-entry
// map's offset chevron and the arrow beside the active line.
#include "tests/shell/ShellTestSupport.h"

#include "designer/DesignBoxText.h"
#include "designer/ui/DesignBoxWidget.h"
#include "document/DataStreams.h"
#include "document/JobSet.h"
#include "document/TextField.h"
#include "foundation/regutils.h"
#include "panels/frmPatchPanel1.h"
#include "panels/model/Designer_Labels.h"
#include "panels/model/Designer_Panel.h"
#include "panels/model/classPanelJob.h"
#include "panels/model/classQzThermalRollPapers.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QSlider>
#include <QStackedWidget>
#include <QTableWidget>
#include <QTest>

#include <climits>
#include <map>
#include <QTimer>
#include <QToolButton>

using namespace shelltest;

namespace {

// Gives the path of a screenshot and creates its folder on demand. The folder is joined to
// QV_BIN_DIR at compile time, so that macro has to be a string literal.
QString shot(const QString& name)
{
    const QString dir = QStringLiteral(QV_BIN_DIR "/panels-shots");
    QDir().mkpath(dir);
    return dir + QLatin1Char('/') + name;
}

// Each test calls open() for its window, and may drop it and open another on the same job. The
// path in `file` is kept so that a test can save the job and load it again.
class PatchPanelControls : public ShellTest {
protected:
    void SetUp() override
    {
        ShellTest::SetUp();
        DeleteRegKeyTree(0, QStringLiteral("PatchPanel"));
        DeleteRegKeyTree(0, QStringLiteral("Designer"));
        ThermalRollPapers().ResetToBuiltIn();
        // The reset table is stored as well, because a new window reads the stored one: a left
        // offset saved by another test would otherwise come back here.
        ThermalRollPapers().Save();
        TPanelJob::InitJob();
        // The counter lives as long as the process, so the tests work on "controls 1.qzj",
        // "controls 2.qzj" and so on, and none opens a job that another has changed.
        static int n = 0;
        file = CopyOfSampleJob(QStringLiteral("patch-panel/controls %1.qzj").arg(++n));
        OpenJob(file);
        CurrentJob()->SetQzPartNum(QStringLiteral("PP/K4-06/50X2TW"));
    }
    void TearDown() override
    {
        // The window works on the job and the roll table, so it goes before either is reset.
        w.reset();
        TPanelJob::InitJob();
        ThermalRollPapers().ResetToBuiltIn();
        ShellTest::TearDown();
    }
    // A new window on the current job; a new job gets the 50 mm roll's 9 mm strips.
    TfrmPatchPanel& open(bool newJob = true)
    {
        // A caller that reopens empties w first; otherwise the new window would be built while the
        // old one still exists.
        w = std::make_unique<TfrmPatchPanel>(nullptr, nullptr, nullptr);
        w->resize(1024, 740);
        EXPECT_TRUE(w->Execute(newJob));
        w->show();
        // Gives the start-up panel time to appear. Whether it does depends on the job, so the
        // choice below is made only when it is there.
        QTest::qWait(150);
        if (w->StartupPanelShown()) {
            TQzPaperSize* roll = ThermalRollPapers().FindByHeightMu(50000);
            // The list items carry the addresses of the table's own entries, so the lookup works
            // only with pointers taken from the live roll table.
            choose(w->cmbRollHeight2, w->cmbRollHeight2->findData(QVariant::fromValue<void*>(roll)));
            choose(w->cmbStripHeight2,
                   w->cmbStripHeight2->findData(QVariant::fromValue<void*>(roll->FindLayoutByHeightMu(9000))));
            QTest::mouseClick(w->btnContinue, Qt::LeftButton);
        }
        EXPECT_FALSE(w->StartupPanelShown());
        // Makes the first line of build 1 current, the last index counting from 0, so that
        // CurrentField() has a field to give.
        w->SelectPanelSplit(&w->PanelDesigner(), &w->LabelDesigner(), nullptr, 1, 0, 0, false);
        return *w;
    }
    static void choose(QComboBox* c, int i)
    {
        // A lookup that found nothing arrives here as -1 and fails the test. The ASSERT leaves
        // only this helper, so the caller still runs on.
        ASSERT_GE(i, 0);
        c->setCurrentIndex(i);
        // setCurrentIndex does not emit activated, which Qt keeps for a choice made by the user,
        // so the signal is sent by hand.
        emit c->activated(i);
    }
    static void chooseText(QComboBox* c, const QString& text) { choose(c, c->findText(text)); }

    QString file;
    std::unique_ptr<TfrmPatchPanel> w;
};

// Changes each font setting through its control and checks the field itself, then saves, drops the
// window, reloads and checks both the field and the row. Pointers to the field are good only until
// the reload.
TEST_F(PatchPanelControls, TheFontRowReachesTheJobFieldAndComesBackAfterReopening)
{
    open();
    TQzTextField* field = w->CurrentField();
    ASSERT_NE(field, nullptr);
    const QString fieldName = field->UserName();
    w->ShowSettingsPage(2);

    // Only digits reach the size box.
    QLineEdit* size = w->cmbFontSize->lineEdit();
    // The letter and the point are refused as they are typed, so "1x4." leaves 14, and Return then
    // applies it to the field.
    size->clear();
    QTest::keyClicks(size, QStringLiteral("1x4."));
    EXPECT_EQ(size->text(), QStringLiteral("14"));
    QTest::keyClick(size, Qt::Key_Return);
    // The size box's completion list closes with the next click anywhere.
    if (QApplication::activePopupWidget())
        QApplication::activePopupWidget()->close();
    EXPECT_EQ(field->GetFont().Size(), 14);
    // Entering a size also ends auto size, both in the field and in the action's check mark.
    EXPECT_FALSE(field->FitMe());
    EXPECT_FALSE(w->actAutoSizeFont->isChecked());

    // The buttons show the field's styles; each click flips one of them.
    w->UpdateFieldFontInfo();
    // The starting styles are read, not assumed, and the later checks compare with their
    // opposites. Italic alone is expected to start off.
    const bool bold = field->GetFont().Bold(), underline = field->GetFont().Underline();
    EXPECT_EQ(w->btnBold->isChecked(), bold);
    EXPECT_EQ(w->btnUnderline->isChecked(), underline);
    QTest::mouseClick(w->btnBold, Qt::LeftButton);
    QTest::mouseClick(w->btnUnderline, Qt::LeftButton);
    EXPECT_EQ(field->GetFont().Bold(), !bold);
    EXPECT_EQ(field->GetFont().Underline(), !underline);
    // Flipping bold and underline must leave italic alone; the size is checked in the same way
    // after the italic clicks.
    EXPECT_FALSE(field->GetFont().Italic());
    QTest::mouseClick(w->btnItalic, Qt::LeftButton);
    EXPECT_TRUE(field->GetFont().Italic());
    QTest::mouseClick(w->btnItalic, Qt::LeftButton);
    EXPECT_FALSE(field->GetFont().Italic());
    EXPECT_EQ(field->GetFont().Size(), 14);

    choose(w->cmbAlign, 0);
    choose(w->cmbLayout, 2);
    EXPECT_EQ(field->Alignment(), QStringLiteral("Left"));
    EXPECT_EQ(field->Layout(), tlBottom);
    // The line's items on the panel preview show it.
    int shown = 0;
    // Only the selected text items belong to the current line. The count afterwards keeps the test
    // from passing when no item was selected and the loop checked nothing.
    for (int i = 0; i < w->PanelBox().Items().Count(); ++i)
        if (auto* t = dynamic_cast<TDesignBoxItemBaseText*>(w->PanelBox().Items().Items(i)); t && t->Selected()) {
            EXPECT_EQ(t->Layout(), tlBottom);
            EXPECT_EQ(t->Alignment(), TAlignment::taLeftJustify);
            ++shown;
        }
    EXPECT_GT(shown, 0);

    // A size typed after auto size releases it again.
    QTest::mouseClick(w->btnAutoSize, Qt::LeftButton);
    EXPECT_TRUE(field->FitMe());
    EXPECT_TRUE(w->actAutoSizeFont->isChecked());
    // The second click turns auto size off, so the size chosen next is set with it already off and
    // has to leave it so.
    QTest::mouseClick(w->btnAutoSize, Qt::LeftButton);
    EXPECT_FALSE(field->FitMe());
    choose(w->cmbFontSize, w->cmbFontSize->findText(QStringLiteral("16")));
    EXPECT_EQ(field->GetFont().Size(), 16);
    EXPECT_FALSE(w->actAutoSizeFont->isChecked());
    w->LabelBox().grab().save(shot(QStringLiteral("controls-bold-underline-strips.png")));
    w->grab().save(shot(QStringLiteral("controls-font-row.png")));

    // Saved and opened again: the same field, the same font; the row shows it.
    w->SaveSettings();
    ASSERT_TRUE(CurrentJob()->SaveTofile(file));
    TPanelJob::SaveJobCompanionFile(file);
    // The window is destroyed before the job beneath it is replaced. From here on `field` must not
    // be used, which is why the name was copied earlier.
    w.reset();
    TPanelJob::InitJob();
    OpenJob(file);
    // The companion file is loaded after the job and before the window opens, so the window is
    // built on the restored state.
    TPanelJob::LoadJobCompanionFile(file);
    open(false);
    TQzTextField* again = w->CurrentField();
    ASSERT_NE(again, nullptr);
    // The reloaded field is a new object, so it is recognised by its name and not by its address.
    EXPECT_EQ(again->UserName(), fieldName);
    EXPECT_EQ(again->GetFont().Size(), 16);
    EXPECT_EQ(again->GetFont().Bold(), !bold);
    EXPECT_EQ(again->GetFont().Underline(), !underline);
    EXPECT_FALSE(again->GetFont().Italic());
    EXPECT_EQ(again->Alignment(), QStringLiteral("Left"));
    EXPECT_EQ(again->Layout(), tlBottom);
    // The data entry takes the font information from the line it focuses.
    w->UpdateFieldFontInfo();
    EXPECT_EQ(w->btnBold->isChecked(), !bold);
    EXPECT_EQ(w->btnUnderline->isChecked(), !underline);
    EXPECT_FALSE(w->btnItalic->isChecked());
    EXPECT_FALSE(w->actAutoSizeFont->isChecked());
    EXPECT_EQ(w->cmbFontSize->currentText(), QStringLiteral("16"));
    EXPECT_EQ(w->cmbAlign->currentIndex(), 0);
    EXPECT_EQ(w->cmbLayout->currentIndex(), 2);
}

// The rulers are kept in the settings and the offset in the roll table, so the two travel to the
// next window by different ways.
TEST_F(PatchPanelControls, RulersAndTheLeftOffsetAreKeptForTheNextWindow)
{
    open();
    // Rulers: shown with units, metric for millimetres; the settings follow.
    w->actRulersPanel->setChecked(false);
    EXPECT_FALSE(w->PanelBox().RulerOptions().Visible());
    // The default passed is the opposite of the expected value, so a setting that was never
    // written fails the check. The read of LabelPreviewRuler below does the same.
    EXPECT_FALSE(ReadRegBool(QStringLiteral("Designer"), QStringLiteral("patchPanelRuler"), true));
    // Off and then on, because setChecked to the state already held emits nothing and the handler
    // would not run.
    w->actRulersLabel->setChecked(false);
    w->actRulersLabel->setChecked(true);
    EXPECT_TRUE(w->LabelBox().RulerOptions().Visible());
    EXPECT_TRUE(w->LabelBox().RulerOptions().ShowUnits());
    EXPECT_EQ(w->LabelBox().RulerOptions().MeasurementSystem(), MeasurementUnitToSystem(unitMM));
    EXPECT_TRUE(ReadRegBool(QStringLiteral("Designer"), QStringLiteral("LabelPreviewRuler"), false));

    // The offset: into the label designer and the strip layout at once, the
    // strips again 900 ms after the last move.
    TQzPaperLayout* layout = ThermalRollPapers().FindByHeightMu(50000)->FindLayoutByHeightMu(9000);
    ASSERT_NE(layout, nullptr);
    // The slider counts in thousandths of a millimetre and is symmetric about 0, reaching at least
    // 3 mm to each side.
    EXPECT_GE(w->trkLeftOffset->maximum(), 3000);
    EXPECT_EQ(w->trkLeftOffset->minimum(), -w->trkLeftOffset->maximum());
    // 500 is half a millimetre, shown as "0.50mm". The table now differs from the stored one,
    // hence Modified().
    w->trkLeftOffset->setValue(500);
    EXPECT_EQ(w->LabelDesigner().LeftOffsetMu(), 500);
    EXPECT_EQ(layout->leftOffsetMu(), 500);
    EXPECT_TRUE(ThermalRollPapers().Modified());
    EXPECT_EQ(w->lblLeftOffset->text(), QStringLiteral("0.50mm"));
    EXPECT_TRUE(w->timerCustomChanges.isActive());
    // The delayed rebuild has to be over before the count below is taken, or it could be added to
    // the one that the reset makes.
    ASSERT_TRUE(WaitFor([&] { return !w->timerCustomChanges.isActive(); }, 3000));

    // Reset: 0, the table saved, the template rebuilt.
    const int before = w->TemplateUpdateCount();
    QTest::mouseClick(w->btnResetLeftOffset, Qt::LeftButton);
    EXPECT_EQ(w->trkLeftOffset->value(), 0);
    EXPECT_EQ(w->LabelDesigner().LeftOffsetMu(), 0);
    EXPECT_FALSE(ThermalRollPapers().Modified());
    // Exactly one rebuild: the slider's jump from 500 to 0 must not bring a second one of its own.
    EXPECT_EQ(w->TemplateUpdateCount(), before + 1);

    // Closing saves a changed table; the next window reads both back.
    w->trkLeftOffset->setValue(-750);
    w->close();
    EXPECT_FALSE(ThermalRollPapers().Modified());
    w.reset();
    // Puts the table in memory back to its built-in values, so the -750 found below can only come
    // from the stored table.
    ThermalRollPapers().ResetToBuiltIn();
    // Opened as for a new job; the 9 mm strips chosen again on the 50 mm roll bring the offset
    // stored with that layout.
    open();
    EXPECT_FALSE(w->actRulersPanel->isChecked());
    EXPECT_FALSE(w->PanelBox().RulerOptions().Visible());
    EXPECT_TRUE(w->actRulersLabel->isChecked());
    EXPECT_EQ(w->LabelDesigner().LeftOffsetMu(), -750);
    EXPECT_EQ(w->trkLeftOffset->value(), -750);
    EXPECT_EQ(w->lblLeftOffset->text(), QStringLiteral("-0.75mm"));
}

// The same option is toggled from two pages in turn, and each time the model, the stored setting
// and the other page's button have to agree.
TEST_F(PatchPanelControls, TheUnitsAndSettingsPageTogglesPageBreaksAndTheRulers)
{
    open();
    auto* page = w->pagesRibbon->findChild<QWidget*>(QStringLiteral("tabSettings"));
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(page->accessibleName(), QStringLiteral("Units & Settings"));
    // Finds a button of this page by its caption and gives null when there is none, so each use is
    // checked before the button is clicked.
    const auto button = [&](const QString& text) -> QToolButton* {
        for (QToolButton* b : page->findChildren<QToolButton*>())
            if (b->text() == text)
                return b;
        return nullptr;
    };
    // The option is "Panel breaks" on this page and "Page breaks" on the
    // label design page; either toggles it and the other follows.
    QToolButton* breaks = button(QStringLiteral("Panel breaks"));
    ASSERT_NE(breaks, nullptr);
    EXPECT_TRUE(breaks->isCheckable());
    auto* labelPage = w->pagesRibbon->findChild<QWidget*>(QStringLiteral("tabLabelDesign"));
    ASSERT_NE(labelPage, nullptr);
    auto* pageBreaks = labelPage->findChild<QToolButton*>(QStringLiteral("btnPageBreaks"));
    ASSERT_NE(pageBreaks, nullptr);
    EXPECT_EQ(pageBreaks->text(), QStringLiteral("Page breaks"));
    EXPECT_TRUE(pageBreaks->isCheckable());
    // Everything below is relative to this starting value: the first click inverts it and the
    // second, on the other page, restores it.
    const bool was = w->LabelDesigner().VisualOptions().ShowPageBreaks();
    EXPECT_EQ(pageBreaks->isChecked(), was);
    int updates = w->TemplateUpdateCount();
    breaks->click();
    EXPECT_EQ(w->LabelDesigner().VisualOptions().ShowPageBreaks(), !was);
    // Reading with the old value as default means that a missing key cannot pass for a stored
    // change.
    EXPECT_EQ(ReadRegBool(QStringLiteral("Designer"), QStringLiteral("ShowPageBreaks"), was), !was);
    EXPECT_GT(w->TemplateUpdateCount(), updates) << "the strips are laid out again";
    EXPECT_EQ(pageBreaks->isChecked(), !was) << "the label page's toggle follows";
    EXPECT_EQ(pageBreaks->text(), QStringLiteral("Page breaks")) << "and keeps its own caption";
    updates = w->TemplateUpdateCount();
    pageBreaks->click();
    EXPECT_EQ(w->LabelDesigner().VisualOptions().ShowPageBreaks(), was);
    EXPECT_EQ(ReadRegBool(QStringLiteral("Designer"), QStringLiteral("ShowPageBreaks"), !was), was);
    EXPECT_GT(w->TemplateUpdateCount(), updates);
    EXPECT_EQ(breaks->isChecked(), was);

    // The rulers' two toggles under their caption.
    bool captioned = false;
    for (QLabel* l : page->findChildren<QLabel*>())
        captioned = captioned || l->text() == QStringLiteral("Rulers");
    EXPECT_TRUE(captioned);
    ASSERT_NE(button(QStringLiteral("…on Panel Preview")), nullptr);
    ASSERT_NE(button(QStringLiteral("…on Print Preview")), nullptr);
    // The two rulers have toggles of their own; this one is judged by whether the panel canvas's
    // ruler flips, whatever its state was.
    const bool shown = w->PanelBox().RulerOptions().Visible();
    button(QStringLiteral("…on Panel Preview"))->click();
    EXPECT_EQ(w->PanelBox().RulerOptions().Visible(), !shown);
}

TEST_F(PatchPanelControls, HelpIconsShowWhileTheirCountIsOne)
{
    open();
    // isVisible() is true only when all parents are shown too, so the page with the icons has to
    // be in front.
    w->ShowSettingsPage(1);
    chooseText(w->cmbRowCount, QStringLiteral("1"));
    chooseText(w->cmbPortsPerGroup, QStringLiteral("1"));
    chooseText(w->cmbGroupCount, QStringLiteral("1"));
    QApplication::processEvents();
    EXPECT_TRUE(w->btnHelpPortSpacing->isVisible());
    EXPECT_TRUE(w->btnHelpGroupSpacing->isVisible());
    EXPECT_TRUE(w->btnHelpDataOrder->isVisible());
    // The icons take up room in the row. If they raised the minimum width above 1024, the window
    // could no longer keep the size it was given.
    EXPECT_LE(w->minimumSizeHint().width(), 1024);
    EXPECT_EQ(w->width(), 1024);
    w->grab().save(shot(QStringLiteral("controls-help-icons.png")));
    const struct {
        QToolButton* icon;
        const char* text;
    } cases[] = {
        {w->btnHelpPortSpacing, "Set Ports per Group to more than 1 to enable Spacing Between Ports"},
        {w->btnHelpGroupSpacing, "Set Groups per Row to more than 1 to enable Spacing Between Groups"},
        {w->btnHelpDataOrder, "Set Rows per Panel to more than 1 to enable Numbering Direction"},
    };
    for (const auto& c : cases) {
        // Cleared in each round, so comparing the whole list proves one prompt per click and no
        // other.
        prompts.clear();
        QTest::mouseClick(c.icon, Qt::LeftButton);
        EXPECT_EQ(prompts, QStringList{QString::fromLatin1(c.text)});
        EXPECT_EQ(c.icon->toolTip(), QString::fromLatin1(c.text));
    }
    // Each count is now above 1 (2 rows, 12 ports, 2 groups), which takes away the reason for each
    // of the three icons.
    chooseText(w->cmbRowCount, QStringLiteral("2"));
    chooseText(w->cmbPortsPerGroup, QStringLiteral("12"));
    chooseText(w->cmbGroupCount, QStringLiteral("2"));
    EXPECT_FALSE(w->btnHelpPortSpacing->isVisible());
    EXPECT_FALSE(w->btnHelpGroupSpacing->isVisible());
    EXPECT_FALSE(w->btnHelpDataOrder->isVisible());
}

TEST_F(PatchPanelControls, ContextMenuSettingsAreaAndPictures)
{
    open();
    // The canvases' menu.
    QStringList items;
    // Armed before the event is sent, so the menu is read and closed even if showing it blocks
    // sendEvent in a loop of its own.
    QTimer::singleShot(100, [&] {
        if (w->mnuCanvas->isVisible())
            for (QAction* a : w->mnuCanvas->actions())
                if (!a->isSeparator())
                    items << a->text();
        w->mnuCanvas->close();
    });
    // The canvas scrolls, so the event goes to its viewport, with the same point given in local
    // and in screen coordinates.
    QWidget* viewport = w->LabelBox().viewport();
    QContextMenuEvent menu(QContextMenuEvent::Mouse, QPoint(40, 40), viewport->mapToGlobal(QPoint(40, 40)));
    QApplication::sendEvent(viewport, &menu);
    // If the menu never showed, the list stays empty and this wait fails after two seconds.
    ASSERT_TRUE(WaitFor([&] { return !items.isEmpty(); }, 2000));
    EXPECT_EQ(items, (QStringList{"Panel Preview", "Print Preview", "Manage Favourites…", "Add to Favourites",
                                  "Reset Font"}));
    w->actLabelPreview->trigger();
    EXPECT_EQ(w->pagesDesigner->currentIndex(), 1);

    // The settings area collapses and expands; a page button expands it.
    const int canvasHeight = w->pagesDesigner->height();
    QTest::mouseClick(w->btnExpand, Qt::LeftButton);
    QApplication::processEvents();
    EXPECT_TRUE(w->SettingsCollapsed());
    EXPECT_FALSE(w->pagesRibbon->isVisible());
    EXPECT_GT(w->pagesDesigner->height(), canvasHeight);
    // QIcon has no comparison of its own, so the cache keys are compared. That works only while
    // PatchPanelImage gives the same key each time for the same name.
    EXPECT_EQ(w->btnExpand->icon().cacheKey(), PatchPanelImage(QStringLiteral("angle-down-bold")).cacheKey());
    w->grab().save(shot(QStringLiteral("controls-settings-collapsed.png")));
    // One click has to do two things: expand the area and bring page 2 to the front.
    QTest::mouseClick(w->pageButtons[2], Qt::LeftButton);
    QApplication::processEvents();
    EXPECT_FALSE(w->SettingsCollapsed());
    EXPECT_TRUE(w->pagesRibbon->isVisible());
    EXPECT_EQ(w->pagesRibbon->currentIndex(), 2);
    EXPECT_EQ(w->btnExpand->icon().cacheKey(), PatchPanelImage(QStringLiteral("angle-up-bold")).cacheKey());
    EXPECT_EQ(w->pagesDesigner->height(), canvasHeight);

    // Pictures: every named one is drawn, an unknown name gives none.
    for (const char* name : {"double-angle-left", "double-angle-right", "save", "printer", "star-add", "star-cancel",
                             "network_ethernet", "margins-wide", "star-list", "gear", "angle-up-bold",
                             "angle-down-bold", "movie-filled-help", "LinkWareLive", "close-window", "help"})
        EXPECT_FALSE(PatchPanelImage(QString::fromLatin1(name)).isNull()) << name;
    EXPECT_TRUE(PatchPanelImage(QStringLiteral("no such picture")).isNull());
    EXPECT_EQ(w->pageButtons[4]->toolButtonStyle(), Qt::ToolButtonIconOnly);
    EXPECT_FALSE(w->pageButtons[4]->icon().isNull());
    // The data-entry switch shows which way the panel goes.
    const qint64 left = PatchPanelImage(QStringLiteral("double-angle-left")).cacheKey();
    const qint64 right = PatchPanelImage(QStringLiteral("double-angle-right")).cacheKey();
    EXPECT_EQ(w->actDataEntry->icon().cacheKey(), left);
    QList<bool> shown;
    // A recorder takes the place of the real switch, so the test sees the value passed on without
    // a data-entry window.
    w->ToggleDataEntry = [&](TfrmBaseBuildSettings*, bool on) { shown << on; };
    w->actDataEntry->trigger();
    // The entry counts as open at first, so the first trigger reports false and turns the arrow to
    // the right; the second turns it back.
    EXPECT_EQ(shown, QList<bool>{false});
    EXPECT_EQ(w->actDataEntry->icon().cacheKey(), right);
    EXPECT_EQ(w->btnDataEntry->icon().cacheKey(), right);
    w->actDataEntry->trigger();
    EXPECT_EQ(w->actDataEntry->icon().cacheKey(), left);
    w->grab().save(shot(QStringLiteral("controls-toolbar.png")));
}

// The map is painted, not built from widgets, so the marks are looked for as pixels in a picture
// of the grid.
TEST_F(PatchPanelControls, TheMapShowsTheOffsetChevronAndTheActiveLineArrow)
{
    open();
    // Two lines in build 1 give the arrow a line other than the first to stand beside, and the
    // second build supplies the offset cell.
    ASSERT_TRUE(w->ChangeSplitConfig(1, 2, false, 0, 0, true, true));
    w->AddBuildClicked();
    ASSERT_EQ(w->BuildCount(), 2);
    w->ShowSettingsPage(3);
    QApplication::processEvents();
    w->RefreshDataEntryMap();
    QApplication::processEvents();
    QTableWidget& grid = *w->grdDataEntryMap;
    w->SelectPanelSplit(&w->PanelDesigner(), &w->LabelDesigner(), nullptr, 1, 0, 1, false);
    grid.viewport()->repaint();
    // Item rectangles are in viewport coordinates and serve directly as pixel positions in this
    // picture, which needs a device pixel ratio of 1.
    const QImage img = grid.viewport()->grab().toImage();
    img.save(shot(QStringLiteral("controls-map-arrow-chevron.png")));

    // The chevron at the right of build 2's offset cell, in $A9A9A9.
    const QRect offset = grid.visualItemRect(grid.item(grid.rowCount() - 2, 2));
    const int h = offset.height();
    // The chevron sits in a square as wide as the row is high, at the cell's right end. With h =
    // 20 and right() = 99 the square starts at x = 80, and the point tried is x = 90, 12 below the
    // top.
    const QPoint tip(offset.right() + 1 - h + h / 2, offset.top() + int(0.6 * h));
    bool chevron = false;
    // The eight neighbours are tried as well, so a rounding difference of one pixel does not fail
    // the test.
    for (int dy = -1; dy <= 1 && !chevron; ++dy)
        for (int dx = -1; dx <= 1 && !chevron; ++dx)
            chevron = img.pixelColor(tip + QPoint(dx, dy)) == QColor(0xA9, 0xA9, 0xA9);
    EXPECT_TRUE(chevron);

    // The arrow in column 0 beside line 2 of build 1, in that line's colour.
    int lineRow = -1;
    for (int r = 0; r < grid.rowCount(); ++r)
        if (grid.item(r, 1) && grid.item(r, 1)->text().startsWith(QStringLiteral("Port Line 2")))
            lineRow = r;
    ASSERT_EQ(lineRow, 3);
    // Counts the pixels of exactly build 1's colour in column 0 of a row. Blended edge pixels do
    // not match, so the count is lower than the arrow's visible area.
    auto inkOf = [&](int row) {
        // Column 0 may have no item; the cell beside it then gives the row's top and height, and
        // the horizontal extent comes from the column itself.
        const QRect cell = grid.visualItemRect(grid.item(row, 0) ? grid.item(row, 0) : grid.item(row, 1));
        const QRect c0(grid.columnViewportPosition(0), cell.top(), grid.columnWidth(0), cell.height());
        int n = 0;
        for (int y = c0.top(); y <= c0.bottom(); ++y)
            for (int x = c0.left(); x <= c0.right(); ++x)
                n += img.pixelColor(x, y) == w->getBuildColour(1);
        return n;
    };
    EXPECT_GT(inkOf(lineRow), 10);
    EXPECT_EQ(inkOf(lineRow - 1), 0);
    {
        // It points left: its leftmost ink is the tip, on a row or two, not
        // the stem's end across many rows.
        const QRect cell = grid.visualItemRect(grid.item(lineRow, 1));
        const QRect c0(grid.columnViewportPosition(0), cell.top(), grid.columnWidth(0), cell.height());
        std::map<int, int> leftmost; // row -> x
        for (int y = c0.top(); y <= c0.bottom(); ++y)
            for (int x = c0.left(); x <= c0.right(); ++x)
                if (img.pixelColor(x, y) == w->getBuildColour(1)) {
                    // The scan runs from the left, so the first match in a row is its leftmost ink
                    // and the rest of that row can be skipped.
                    leftmost[y] = x;
                    break;
                }
        // With no ink the minimum would stay INT_MAX and the count 0, which would pass the last
        // check.
        ASSERT_FALSE(leftmost.empty());
        int least = INT_MAX;
        for (const auto& [y, x] : leftmost)
            least = std::min(least, x);
        int rowsAtLeast = 0;
        // Leftmost values of 8, 6, 4, 6, 8 give a minimum of 4 in one row, which is a tip; 4, 4,
        // 4, 4 would count four rows and fail.
        for (const auto& [y, x] : leftmost)
            rowsAtLeast += x == least;
        EXPECT_LE(rowsAtLeast, 3) << "a stem, not a tip, at the left";
    }

    // Laid out behind another page the map holds nothing (no cell may point
    // at a line stream the layout replaced); shown, it is filled again.
    w->ShowSettingsPage(1);
    // Changes the layout while page 1 is in front, which has to empty the hidden map at once.
    w->StepPortWidth(true);
    EXPECT_EQ(grid.rowCount(), 0);
    // A change of the active line while the map is empty must not need its cells.
    w->ActiveSplitChanged();
    w->ShowSettingsPage(3);
    EXPECT_EQ(grid.columnCount(), 3);
    EXPECT_EQ(grid.item(lineRow, 1)->text().left(11), QStringLiteral("Port Line 2"));
}

} // namespace
