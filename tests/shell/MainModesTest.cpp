// The command-update rules over the modes, recent-file menus, the page box
// and the zoom bar.
#include "tests/shell/ShellTestSupport.h"

#include "document/CNTSet.h"
#include "document/JobInfo.h"
#include "document/JobSet.h"
#include "document/LabSet.h"
#include "foundation/Features.h"
#include "foundation/regutils.h"

#include <QApplication>
#include <QFile>
#include <QFileInfo>
#include <QStatusBar>
#include <QLabel>
#include <QLayout>
#include <QAction>
#include <QIcon>
#include <QImage>
#include <QToolBar>
#include <QToolButton>
#include <QTabBar>
#include <QLineEdit>
#include <QMenu>
#include <QSlider>
#include <QTest>

using namespace shelltest;

namespace {

// Drives a live main window through its modes, menus, bars and boxes and reads the result back
// from its actions and widgets. A test sets features, opens a job or calls a method of the window,
// then brings the window up to date with UpdateMenus, UpdateBuildTabs or the event loop before it
// compares. The window, its current job and the prompts it raised come from the ShellTest base.
// Checks that lean on layout or timers first let events run, because sizes and saves settle only
// then. The larger tables hold expected values, so a changed rule or caption has to be changed
// there too.
class MainModesTest : public ShellTest {};

// The values index the pairs in RuleRow::expected, so their order must stay the order of the
// columns: Template is 2 and picks the third pair.
enum Mode { NoJob, Job, Template, Vuvizerod };

// Visible and enabled by the rules, one pair per mode: no job, job,
// template, Vuvizerod.
struct RuleRow {
    // Object name of the action; the same string looks up the rule, the QAction and the handler.
    const char* command;
    const char* expected; // "VE" pairs: V/- visible, E/- enabled, per mode
};

// The pairs give what the rule answers, not the final state of the action. For actFileNew the last
// pair is "-E": the rule says enabled though hidden, and the action itself must then be disabled.
const RuleRow kRules[] = {
    {"actFileNew", "VE VE V- -E"},
    {"actFileOpen", "VE VE VE VE"},
    {"actFileReopen", "V- VE V- VE"},
    {"actFileSaveAs", "V- VE VE --"},
    {"actFileClose", "V- VE VE VE"},
    {"actEditNotes", "V- VE V- VE"},
    {"actFileFineTune", "-- VE -- VE"},
    {"actFilePrint", "V- VE V- VE"},
    {"actFileCopy", "V- VE V- -E"},
    {"actEditDavivUredozer", "V- VE V- --"},
    {"actEditColourCoding", "V- VE V- V-"},
    {"actEditSetFont", "VE VE VE --"},
    {"actEditProperties", "V- VE VE VE"},
    {"actEditHeader", "-- -- -- --"},
    {"actFileTFineTune", "-- -- VE --"},
    {"actTempCutCreate", "-- -- VE --"},
    {"actTempNew", "-- -- VE --"},
    {"actViewLists", "-- -E VE -E"},
    {"actViewFields", "VE VE V- VE"},
    {"actTempReloadXML", "VE VE VE VE"},
};

} // namespace

// One window walks through the four modes in turn, so the order matters: NoJob has to come before
// a job is opened, and Template and Vuvizerod run with the job that the Job turn opened.
TEST_F(MainModesTest, CommandRulesOverTheModes)
{
    const QString job = CopyOfSampleJob(QStringLiteral("modes/job.qzj"));
    for (Mode mode : {NoJob, Job, Template, Vuvizerod}) {
        SCOPED_TRACE(int(mode));
        // Starts each turn from the same features, so nothing switched on for the previous mode
        // carries over.
        ReplaceFeatures(DefaultFeatures());
        // The feature is removed outright in the other modes, which keeps the turn independent of
        // whether the defaults contain it.
        SetFeatures(TFeatureSet{swTemplateEdit}, mode == Template ? fmAdd : fmRemove);
        SetFeatures(TFeatureSet{swVuvizerod}, mode == Vuvizerod ? fmAdd : fmRemove);
        main->SetTemplateMode(mode == Template);
        // Opened on this turn only. The job stays open afterwards, and the Vuvizerod turn needs it
        // to count as job mode.
        if (mode == Job)
            OpenJob(job);
        // The actions are read below, so they must first be brought in line with the features and
        // mode just set.
        main->UpdateMenus();
        // Template mode wins over the open job: on the third turn a job is still loaded, yet
        // JobMode must be false.
        EXPECT_EQ(main->JobMode(), mode == Job || mode == Vuvizerod);
        EXPECT_EQ(main->GetTemplateMode(), mode == Template);
        for (const RuleRow& r : kRules) {
            // Splits the row at the spaces and takes the pair of this mode. "VE VE V- -E" with
            // Template (2) gives "V-", so cell[0] asks for visible and cell[1] for not enabled.
            const QString cell = QString::fromLatin1(r.expected).split(QLatin1Char(' '))[mode];
            const TformMain::TCommandRule rule = main->CommandRule(QLatin1String(r.command));
            EXPECT_EQ(rule.Visible, cell[0] == QLatin1Char('V')) << r.command;
            EXPECT_EQ(rule.Enabled, cell[1] == QLatin1Char('E')) << r.command;
            QAction* a = main->Action(QLatin1String(r.command));
            // Asserted rather than expected, because the pointer is dereferenced in the checks
            // that follow.
            ASSERT_NE(a, nullptr) << r.command;
            EXPECT_EQ(a->isVisible(), rule.Visible) << r.command;
            // Only a command somebody runs is ever enabled (and a hidden
            // action is never enabled).
            EXPECT_EQ(a->isEnabled(), rule.Visible && rule.Enabled &&
                                          (main->HasCommandHandler(QLatin1String(r.command)) || a->menu()))
                << r.command;
        }
        // The Edit menu goes as a whole in Vuvizerod mode, whatever the rules say of its single
        // commands.
        EXPECT_EQ(main->mnuEdit->menuAction()->isVisible(), mode != Vuvizerod);
        EXPECT_EQ(main->mnuTemplate->menuAction()->isVisible(), mode == Template);
    }
    // A command gets its handler later and is then enabled by its rule.
    main->SetCommandHandler(QStringLiteral("actFilePrint"), [] {});
    // The loop ended in Vuvizerod mode, where the row of actFilePrint ends in "VE". UpdateMenus is
    // not called again, so SetCommandHandler itself has to refresh the enabled state.
    EXPECT_TRUE(main->Action(QStringLiteral("actFilePrint"))->isEnabled());
}

// Runs the same two steps, SetAltered(true) and UpdateMenus, before and after locking the job, so
// the lock is the only difference between the two results.
TEST_F(MainModesTest, ChangedJobEnablesSaveUnlessLocked)
{
    OpenJob(CopyOfSampleJob(QStringLiteral("modes/save.qzj")));
    CurrentJob()->SetAltered(true);
    main->UpdateMenus();
    EXPECT_TRUE(main->CommandRule(QStringLiteral("actFileSave")).Enabled);
    CurrentJob()->JobInfo->FLock = true;
    // Asks for the altered state again under the lock; by the end of UpdateMenus the job must read
    // as unaltered, so there is nothing to save.
    CurrentJob()->SetAltered(true);
    main->UpdateMenus();
    EXPECT_FALSE(main->CommandRule(QStringLiteral("actFileSave")).Enabled);
    EXPECT_FALSE(CurrentJob()->GetAltered());
}

// The first check runs before a job is opened and covers the plain caption. With a job the caption
// must end in " - " and the full path, here one with a space in the file name.
TEST_F(MainModesTest, CaptionFollowsTheMode)
{
    EXPECT_TRUE(main->windowTitle().contains(QStringLiteral("Quibrel Vextane - v")));
    const QString job = CopyOfSampleJob(QStringLiteral("modes/caption job.qzj"));
    OpenJob(job);
    EXPECT_TRUE(main->windowTitle().endsWith(QStringLiteral(" - ") + job)) << main->windowTitle().toStdString();
}

// Opens eleven different jobs, so the menu holds job 11 at the top down to job 1. Reopening the
// fifth, job 7, must give 7, 11, 10, 9, 8, 6 and so on, still eleven entries.
TEST_F(MainModesTest, ReopenMenuKeepsElevenAndMovesAReopenedJobToTheTop)
{
    QStringList files;
    for (int i = 1; i <= 11; ++i) {
        files << CopyOfSampleJob(QStringLiteral("recent/job %1.qzj").arg(i));
        OpenJob(files.last());
    }
    // Newest first: the file opened last is at the front and the first one at the back.
    QList<QAction*> entries = main->mnuReopen->actions();
    ASSERT_EQ(entries.size(), 11);
    EXPECT_EQ(entries.front()->text(), files.last());
    EXPECT_EQ(entries.back()->text(), files.first());
    // Choosing the fifth entry opens that job and puts it on top, once.
    const QString fifth = entries[4]->text();
    // The text was copied beforehand and the list is fetched again afterwards, because reopening
    // may rebuild the menu and leave the old action pointers invalid.
    entries[4]->trigger();
    entries = main->mnuReopen->actions();
    EXPECT_EQ(main->JobFullFileName(), fifth);
    ASSERT_EQ(entries.size(), 11);
    EXPECT_EQ(entries.front()->text(), fifth);
    // Exactly one match shows that the entry was moved, not added a second time.
    EXPECT_EQ(std::count_if(entries.begin(), entries.end(), [&](QAction* a) { return a->text() == fifth; }), 1);
}

// Reopen lists only files a job was read from, and keeps them in the
// settings at once (a crash loses none); a damaged file is told by its name
// and joins neither.
TEST_F(MainModesTest, ReopenListsOnlyJobsThatOpenedAndKeepsThemAtOnce)
{
    const QString good = CopyOfSampleJob(QStringLiteral("reopen-kept/good.qzj"));
    OpenJob(good);
    QStringList stored;
    ASSERT_TRUE(ReadRegStrings(0, ClosedFilesKey(), QStringLiteral("Job"), stored));
    // value(0) gives an empty string for an empty list, so a missing entry fails the comparison
    // instead of reading out of range.
    EXPECT_EQ(stored.value(0), good);
    // The open job is also kept under a second key as the current file, already written while the
    // job is still open.
    EXPECT_EQ(ReadRegString(0, CurrentFilesKey(), QStringLiteral("Job")), good);

    const QString damaged = QFileInfo(good).absolutePath() + QStringLiteral("/damaged.qzj");
    {
        // The block closes both files at its end, so the shortened copy is fully on disk before
        // the window tries to read it.
        QFile f(damaged);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        QFile in(good);
        ASSERT_TRUE(in.open(QIODevice::ReadOnly));
        // Keeps the first 600 bytes only: the file starts like a real job and then breaks off.
        f.write(in.readAll().left(600));
    }
    // The damaged file comes in by way of the command line instead of OpenJob; the checks below
    // read the menu, the settings and the prompts after FileOpenMessage has run.
    ProcessCommandLine({damaged});
    main->FileOpenMessage();
    QStringList entries;
    for (QAction* a : main->mnuReopen->actions())
        entries << a->text();
    EXPECT_FALSE(entries.contains(damaged)) << entries.join('|').toStdString();
    EXPECT_TRUE(entries.contains(good));
    // The list still holds the first reading; emptying it makes the check below depend on the
    // second reading alone.
    stored.clear();
    ReadRegStrings(0, ClosedFilesKey(), QStringLiteral("Job"), stored);
    EXPECT_FALSE(stored.contains(damaged)) << stored.join('|').toStdString();
    // The quote directly before the name means that the message gives the file name without its
    // folder. Other prompts may stand beside it, as one match is enough.
    EXPECT_TRUE(std::any_of(prompts.begin(), prompts.end(), [](const QString& p) {
        return p.contains(QLatin1String("\"damaged.qzj\"")) && p.startsWith(QLatin1String("Problems were found"));
    })) << prompts.join('|').toStdString();
}

// The window's place and size are written soon after they change, not
// only at the exit: a crash keeps them.
TEST_F(MainModesTest, TheWindowStateIsWrittenWhenItChanges)
{
    int saved = 0;
    // The hook is shared beyond this test, so the previous one is kept here and put back at the
    // end.
    auto kept = MainHooks().SaveDesktopSettings;
    // The replacement only counts. It refers to the local counter, so it must not stay installed
    // once the test has returned.
    MainHooks().SaveDesktopSettings = [&saved] { ++saved; };
    // The test is about changes after startup; during startup a size change need not lead to a
    // save.
    ASSERT_FALSE(main->m_bStartup);
    // Changes relative to the present geometry make sure that both the size and the place really
    // differ. The two changes should share one save.
    main->resize(main->width() - 40, main->height() - 30);
    main->move(main->x() + 25, main->y() + 15);
    EXPECT_TRUE(WaitFor([&] { return saved > 0; }, 3000));
    // Two saves here would mean that the resize and the move were each written for themselves.
    EXPECT_EQ(saved, 1) << "one write for the changes together";
    MainHooks().SaveDesktopSettings = kept;
}

// The tool bars show what fits: a main-bar command hides behind its "››"
// only when the template bar beside it is down to its own "››".
TEST_F(MainModesTest, TheToolBarsShowWhatFits)
{
    // The template bar appears with this feature, and the test needs it there because it competes
    // with the main bar for the width.
    SetFeatures(TFeatureSet{swTemplateEdit}, fmAdd);
    main->UpdateMenus();
    ASSERT_FALSE(main->pnlTempBar->isHidden());
    for (const int width : {1024, 1280}) {
        SCOPED_TRACE(width);
        main->resize(width, 700);
        QApplication::processEvents();
        // Lets the bars settle after the resize; the visibility and widths read below belong to
        // the new layout only then.
        QTest::qWait(50);
        QStringList hidden;
        // Collects commands that their rule shows but that have no visible button, which are the
        // ones pushed behind the extension button. Separators and commands hidden by rule do not
        // count.
        for (QAction* act : main->tbarMain->actions())
            if (act->isVisible() && !act->isSeparator())
                if (QWidget* b = main->tbarMain->widgetForAction(act); !b || !b->isVisible())
                    hidden << act->objectName();
        // The space that the neighbours cannot give up: the page control as it is and the template
        // bar at its smallest.
        const int others = main->tbPageControl->width() + main->tbTempMan->minimumSizeHint().width();
        // Hiding is allowed only when the row is full to within 4 pixels. If the neighbours need
        // 300 at a width of 1024, the main bar must be at least 720 wide before a command may
        // disappear.
        if (!hidden.isEmpty())
            EXPECT_GE(main->tbarMain->width() + others, main->width() - 4)
                << hidden.join(',').toStdString() << " hidden while the main bar is " << main->tbarMain->width();
        // The opposite limit: the bar may not take more than it wants, as that room would be
        // missing from the template bar.
        EXPECT_LE(main->tbarMain->width(), main->tbarMain->sizeHint().width() + 4) << "no empty room at its end";
        SaveShot(QStringLiteral("shell-toolbars-%1.png").arg(width));
    }
}

// Types into the box, then sets its text directly, then pages by command; with a one-page job
// every way has to end on page 1.
TEST_F(MainModesTest, PageBoxRefusesTextAndClampsNumbers)
{
    OpenJob(CopyOfSampleJob(QStringLiteral("modes/pages.qzj")));
    // With the whole text selected, an accepted letter would replace the "1", so the check below
    // would notice it.
    main->edPageNum->selectAll();
    QTest::keyClicks(main->edPageNum, QStringLiteral("abc"));
    // Only a lower bound, since the number of beeps for three refused letters is not fixed here.
    EXPECT_GE(main->BeepCount, 1);
    EXPECT_EQ(main->edPageNum->text(), QStringLiteral("1"));
    // The cursor ends up behind the "1" and the selection does not stay at the start of the box.
    EXPECT_EQ(main->edPageNum->cursorPosition(), 1);
    main->edPageNum->setText(QStringLiteral("7"));
    // PageNumMain counts from 0 while the box counts from 1, so 7 is cut back to page index 0 and
    // shown as "1".
    EXPECT_EQ(main->PageNumMain, 0); // the sample job has one page
    EXPECT_EQ(main->edPageNum->text(), QStringLiteral("1"));
    const int beeps = main->BeepCount;
    main->NextPage();
    main->PrevPage();
    // On a single page there is neither a next nor a previous one, so both calls beep once.
    EXPECT_EQ(main->BeepCount, beeps + 2);
    main->LastPage();
    EXPECT_EQ(main->edPageNum->text(), QStringLiteral("1"));
}

// Slider positions are percent, so 260 means a zoom of 2.6. With Shift the position goes to a
// whole hundred: 260 becomes 300, 140 becomes 100, and the halfway 250 goes down to 200. 50 ends
// at 100, not at 0, and Ctrl with Shift gives 100 from 330.
TEST_F(MainModesTest, ShiftSnapsTheZoomToWholeSteps)
{
    struct {
        int position;
        Qt::KeyboardModifiers mods;
        // Slider position expected afterwards, which differs from the one put in when a modifier
        // snaps it.
        int bar;
        double zoom;
    } cases[] = {
        {260, Qt::NoModifier, 260, 2.6},     {260, Qt::ShiftModifier, 300, 3.0},
        {140, Qt::ShiftModifier, 100, 1.0},  {250, Qt::ShiftModifier, 200, 2.0},
        {390, Qt::ShiftModifier, 400, 4.0},  {50, Qt::ShiftModifier, 100, 1.0},
        {330, Qt::ControlModifier | Qt::ShiftModifier, 100, 1.0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.position);
        {
            // Without the blocker, moving the slider would itself change the zoom; blocked,
            // SetZoomPosition is the only call that acts, with the modifiers of this case.
            const QSignalBlocker block(main->tbViewScale);
            main->tbViewScale->setValue(c.position);
        }
        main->SetZoomPosition(c.position, c.mods);
        EXPECT_EQ(main->tbViewScale->value(), c.bar);
        EXPECT_DOUBLE_EQ(main->Zoom, c.zoom);
        // The label says the zoom unless the "100%" button beside it does.
        EXPECT_EQ(main->lblZoom->text(), c.bar == 100 ? QString() : QString::number(c.bar) + QLatin1Char('%'));
    }
    // The last case left the slider at 100, so one step in has to be 50.
    main->ZoomIn();
    EXPECT_EQ(main->tbViewScale->value(), 150);
    EXPECT_EQ(main->lblZoom->text(), QStringLiteral("150%"));
    main->Zoom100();
    EXPECT_DOUBLE_EQ(main->Zoom, 1.0);
    // Back at 100 the label must be empty again, as the "100%" button already tells it.
    EXPECT_EQ(main->lblZoom->text(), QString());
}

// At 1024 pixels the status bar's panels are wide enough for their texts.
TEST_F(MainModesTest, StatusPanelsAreWideEnoughForTheirTexts)
{
    main->resize(1024, 700);
    main->show();
    // Long examples of what the panels may show, one for each of the three panels checked.
    const QString texts[3] = {QStringLiteral("Page 12 of 340"), QStringLiteral("12 UserTemplates Selected"),
                              QStringLiteral("USB port not identified. The printer spooler (CUPS) is not running")};
    for (int i = 0; i < 3; ++i)
        main->StatusPanels[i]->setText(texts[i]);
    QApplication::processEvents();
    // Forces the layout to be worked out now, so that the widths below already answer to the new
    // texts.
    main->StatusBarMAIN->layout()->activate();
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        QLabel* panel = main->StatusPanels[i];
        // Compares with the width of the text in the panel's own font, so a different font on the
        // machine does not upset the test.
        EXPECT_GE(panel->width(), panel->fontMetrics().horizontalAdvance(texts[i]));
        // A panel may not buy its width by running out of the bar on the right.
        EXPECT_LE(panel->geometry().right(), main->StatusBarMAIN->width());
    }
    for (QLabel* panel : main->StatusPanels)
        panel->clear();
}

// The boxes above the page fill the window's width as it changes, and a
// long description shrinks them all rather than leaving the window.
TEST_F(MainModesTest, TheTemplateBoxesStayInsideTheWindow)
{
    OpenJob(CopyOfSampleJob(QStringLiteral("modes/boxes.qzj")));
    main->resize(700, 600);
    main->show();
    QApplication::processEvents();
    ASSERT_TRUE(main->pnlTemplateInfo->isVisible());
    // Finds the right edge of the last box in use. Hidden boxes are passed over because their
    // geometry may be left from an earlier layout.
    auto rightmost = [this] {
        int right = 0;
        for (QWidget* p : {main->PanelJobDESCBASE1, main->PanelQZPBASE1, main->PanelAPPBASE1, main->PanelTYPBASE1})
            if (!p->isHidden())
                right = std::max(right, p->geometry().right());
        return right;
    };
    // A text that fits easily and one of 300 wide letters that cannot; each is tried narrow, then
    // wide, so growing the window after a squeeze is covered too.
    for (const QString& description : {QStringLiteral("Short"), QString(300, QLatin1Char('W'))}) {
        SCOPED_TRACE(description.size());
        main->EditTyp1->setText(description);
        for (int width : {700, 1024}) {
            main->resize(width, 600);
            QApplication::processEvents();
            // Read after the events have run, since the panel follows the window's new width only
            // then.
            const int room = main->pnlTemplateInfo->width();
            // Together with the next check this leaves a band of 12 pixels: with a room of 680 the
            // last edge must lie from 668 to 680.
            EXPECT_LE(rightmost(), room);
            EXPECT_GE(rightmost(), room - 12); // the boxes use the width they get
            // Checked by name as well, because rightmost() would pass over this box if it were
            // hidden.
            EXPECT_LE(main->PanelTYPBASE1->geometry().right(), room);
        }
    }
}

// The strip of build tabs is shown only when there is a choice. With one build it has a single tab
// and its panel is hidden; a second build brings the panel out.
TEST_F(MainModesTest, BuildTabsFollowTheJobsBuilds)
{
    OpenJob(CopyOfSampleJob(QStringLiteral("modes/builds.qzj")));
    SetFeatures(TFeatureSet{swTemplateEdit}, fmAdd);
    main->UpdateBuildTabs();
    EXPECT_EQ(main->TabControlBuild->count(), 1);
    EXPECT_TRUE(main->PanelBuildBase->isHidden());
    ASSERT_TRUE(CurrentJob()->Labelset->MakeNewLLS(QStringLiteral("Second")));
    // Adding a build to the job does not count on the tabs following by themselves; they are
    // rebuilt by this call.
    main->UpdateBuildTabs();
    ASSERT_EQ(main->TabControlBuild->count(), 2);
    EXPECT_FALSE(main->PanelBuildBase->isHidden());
    // Choosing a tab must reach the job: the current LLS number becomes the tab's index, and the
    // view is on the first page.
    main->TabControlBuild->setCurrentIndex(1);
    EXPECT_EQ(CurrentJob()->Labelset->GetCurrentLLSnum(), 1);
    EXPECT_EQ(main->PageNumMain, 0);
}

// Every command of the main tool bar shows its picture, a
// resource of the program; only Use a VozeRuv, Vuzer Ovodirod, Graphics and
// Layout and Graphical Fine Tune show their captions beside it.
TEST_F(MainModesTest, TheMainToolBarShowsPicturesAndFourCaptions)
{
    const QStringList captioned = {QStringLiteral("actFileReadGOOJ"), QStringLiteral("actEditDavivUredozer"),
                                   QStringLiteral("actEditLayout"), QStringLiteral("actFileFineTune")};
    QList<QAction*> actions;
    QStringList names;
    for (QAction* act : main->tbarMain->actions())
        if (!act->isSeparator()) {
            actions << act;
            names << act->objectName();
        }
    // Compares the whole list, so a missing, added or moved command fails here.
    EXPECT_EQ(names, QStringList({"actFileNew", "actFileOpen", "actFileReadGOOJ", "actFileSave", "actFileSaveAs",
                                  "actEditNotes", "actFilePrint", "actTempReloadXML", "actFileCopy", "actEditStartAt",
                                  "actEditDavivUredozer", "actEditLayout", "actFileFineTune", "actSetOptions",
                                  "actFileSendToSat"}));
    for (QAction* act : actions) {
        SCOPED_TRACE(act->objectName().toStdString());
        // The picture is found by the action's object name, actFileNew giving
        // ":/actions/actFileNew.png", so renaming an action means renaming its picture.
        const QIcon resource(QStringLiteral(":/actions/%1.png").arg(act->objectName()));
        // An icon made from a file name is not null even when the file is missing; the list of
        // sizes shows whether a picture was really loaded.
        ASSERT_FALSE(resource.availableSizes().isEmpty()) << "the program holds the picture";
        EXPECT_FALSE(act->icon().isNull());
        const QImage shown = act->icon().pixmap(32, 32).toImage();
        // Compared pixel by pixel at one size, which also catches a command that carries the
        // picture of another.
        EXPECT_EQ(shown, resource.pixmap(32, 32).toImage()) << "the command shows its own picture";
        auto* button = qobject_cast<QToolButton*>(main->tbarMain->widgetForAction(act));
        ASSERT_NE(button, nullptr);
        EXPECT_EQ(button->toolButtonStyle(),
                  captioned.contains(act->objectName()) ? Qt::ToolButtonTextBesideIcon : Qt::ToolButtonIconOnly);
    }
    // Pictures of different commands differ.
    EXPECT_NE(actions[0]->icon().pixmap(32, 32).toImage(), actions[1]->icon().pixmap(32, 32).toImage());
    SaveShot(QStringLiteral("shell-main-toolbar.png"));
}

// A counter of more than 2^31 values: the window pages and redraws without
// an exception leaving an event, and says once what is wrong.
TEST_F(MainModesTest, ACounterTooLargeToCountIsToldAndSurvived)
{
    OpenJob(SampleJobFile());
    TJobSet* job = CurrentJob();
    // The test builds on a counter that the sample job already has; without one there would be
    // nothing to enlarge.
    ASSERT_TRUE(job && job->CounterSet && job->CounterSet->NumOfCounters() > 0);
    TCounter* c = job->CounterSet->getCounter(0);
    // Ten wheels of ten values make 10,000,000,000 combinations, above the 2,147,483,647 of a
    // signed 32-bit number. Nine such wheels alone would give 1,000,000,000 and still fit.
    for (int i = 0; i < 10; ++i)
        c->MakeNewWheel(QString())->SetCommaText(QStringLiteral("0,1,2,3,4,5,6,7,8,9"));
    // Emptied here so that the single prompt counted at the end must come from the calls below.
    prompts.clear();
    EXPECT_NO_THROW(main->UpdateMenus());
    // The count answers 0 in place of an overflowed number, and Print is disabled along with it.
    EXPECT_EQ(main->PageCount(), 0);
    EXPECT_FALSE(main->Action(QStringLiteral("actFilePrint"))->isEnabled());
    main->RefreshImage();
    // The redraw runs from a timer, so an exception in it would come out of the event loop and not
    // out of RefreshImage.
    EXPECT_TRUE(WaitFor([&] { return !main->tmrRefresh->isActive(); }));
    EXPECT_NO_THROW(main->LastPage());
    QApplication::processEvents();
    QApplication::processEvents();
    // Menus, redraw and paging all met the same counter, yet the user is told once and not by each
    // of them.
    ASSERT_EQ(prompts.size(), 1) << prompts.join(QLatin1Char('|')).toStdString();
    EXPECT_TRUE(prompts[0].contains(QStringLiteral("too many values"))) << prompts[0].toStdString();
}

// The template, help and development commands carry their captions with
// their mnemonics.
TEST_F(MainModesTest, TemplateHelpAndDevelopmentCaptionsKeepTheirMnemonics)
{
    // Qt takes the letter after "&" as the mnemonic, so "Te&mplates" answers to M. A few entries
    // have none, and the comparison is exact, which makes a mnemonic added to them fail as well.
    const std::pair<const char*, const char*> captions[] = {
        {"actTempNew", "&New Template"},
        {"actTempOpen", "&Open"},
        {"actTempReopen", "&Reopen Template"},
        {"actTempReloadXML", "Reload template &XML"},
        {"actTempRefresh", "Refresh display"},
        {"actTempNotes", "&Edit Details"},
        {"actTempCutCreate", "Create Cut Te&mplates"},
        {"actTempUserCreate", "Create &User Templates"},
        {"actTempEditSel", "Edit Selected &Templates"},
        {"actTempCutSelAll", "Select &All Cut Templates"},
        {"actTempListMan", "Template &List Manager"},
        {"actTempConfigManager", "Con&figurations Manager"},
        {"actTempConvTypeToQzPN", "Con&vert [Type] to QZ Part Num"},
        {"actTempCreatePPLabel", "&Create Pre-print Label"},
        {"actTempApplyLabel", "&Apply Label to Template(s)"},
        {"actTempShowCut", "Sho&w Cut Templates"},
        {"actTempShowUser", "Show User Tem&plates"},
        {"actSetOutputDev", "Output Settin&gs (DEV)"},
        {"actDevObjToText", "&Obj to Text"},
        {"actDevSaveTemplateFromJob", "&Save Template From Job"},
        {"actDevAddPrintLog", "&Add Print Log Entry"},
        {"actDevTestForm", "Test &Form"},
        {"actDevTimeout", "&TIMEOUT"},
        {"actHelpAbout", "&About"},
        {"actHelpIntro", "&Introduction"},
        {"actVidOverview", "Software Overview"},
        {"actHelpWelkorWeb", "&Orlenby Website"},
        {"actHelpFeedback", "&Feedback/Support"},
        {"actHelpWhatsApp", "&Support via WhatsApp"},
        {"actHelpOrderLabels", "&Order Labels"},
        {"actHelpBrochure", "Brochure"},
        {"actHelpContactList", "&Distributors"},
        {"actHelpReadme", "&Release Notes"},
        {"actHelpLicence", "&Licence Agreement"},
        {"actHelpRFIDInfo", "RFID Label &Info"},
        {"actHelpWebUpdate", "&Check for update"},
        {"actHelpUpdateFromWeb", "Update from the We&b"},
    };
    for (const auto& [name, caption] : captions) {
        QAction* a = main->Action(QLatin1String(name));
        ASSERT_TRUE(a) << name;
        EXPECT_EQ(a->text(), QString::fromUtf8(caption)) << name;
    }
}

// The window carries the edition's icon (the brand's, or its Vuvizerod
// variant), as does the application.
TEST_F(MainModesTest, TheEditionIconIsApplied)
{
    // Both images are brought to ARGB32, so the pixel values compare alike whatever format the
    // file or the icon engine delivers.
    const QImage expected = QImage(QStringLiteral(":/icons/") + EditionIconResource(false)).convertToFormat(QImage::Format_ARGB32);
    ASSERT_FALSE(expected.isNull());
    const QImage shown = main->windowIcon().pixmap(expected.size()).toImage().convertToFormat(QImage::Format_ARGB32);
    // An icon may hand out a smaller pixmap than asked for; the pixels below are comparable only
    // at equal size.
    ASSERT_EQ(shown.size(), expected.size());
    // Two sample points stand for the whole picture, one near the top and one further down the
    // same column.
    EXPECT_EQ(shown.pixel(32, 10), expected.pixel(32, 10));
    EXPECT_EQ(shown.pixel(32, 32), expected.pixel(32, 32));
    EXPECT_FALSE(QApplication::windowIcon().isNull());
    // For the Vuvizerod variant it is enough that the picture loads; it is not applied to the
    // window here.
    EXPECT_FALSE(QImage(QStringLiteral(":/icons/") + EditionIconResource(true)).isNull());
}
