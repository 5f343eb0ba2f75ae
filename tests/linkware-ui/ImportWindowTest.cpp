/*
 * Drives the Linkware import window through its own widgets against a test server and checks what
 * it shows, what it requests and what it hands back as output. The ImportWindow fixture logs in,
 * replaces the window's hooks with recorders and clears the server log, so a test counts requests
 * from the opening onwards. Tests call open(), pick label sets or asset properties, and compare
 * output texts with the server's request log. Dialogs would block a test, so Answers replies to
 * messages and WhenModal handlers, set before the triggering click, operate the other dialogs.
 * Line indexes in the code count from 0, captions from 1.
 */
#include "foundation/ui/Confirm.h"
#include "import/ui/frmEveryNth.h"
#include "import/ui/frmXLSIntervalText.h"
#include "import/ui/frmXLSSelectOutput.h"
#include "linkware/ui/frmLinkwareAPIMain1.h"
#include "linkware/ui/frmTrimOutput1.h"
#include "platform/shell/Shell.h"
#include "foundation/ui/StringGrid.h"
#include "tests/linkware/LinkwareTestSupport.h"
#include "tests/support/ModalSupport.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QJsonObject>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QListWidget>
#include <QSlider>
#include <QSpinBox>
#include <QSplitter>
#include <QStackedWidget>
#include <QTabBar>
#include <QTest>
#include <QTimer>
#include <QTimerEvent>
#include <QToolButton>
#include <QUrlQuery>

namespace {

using namespace lwdata;
using qvtest::WhenModal;

// The answers are the modal results a message dialog would return for its OK and Cancel buttons.
constexpr int kYes = plat::mrOk;
constexpr int kNo = plat::mrCancel;

// Answers every message dialog, first from the queue, then with Yes.
class Answers {
public:
    // The handler holds this, so the object must live as long as dialogs can appear. Prompt and
    // default button are recorded before the answer is picked, so an answer of No leaves its trace
    // too.
    Answers()
    {
        SetDialogAutomation([this](TfrmConfirm& d) {
            prompts << d.GetPrompt();
            defaults << DefaultButtonResult(d);
            return queue.isEmpty() ? kYes : queue.takeFirst();
        });
    }
    ~Answers() { SetDialogAutomation({}); }
    // Texts of the dialogs met so far, in order. Tests clear the list between steps to count only
    // the next ones.
    QStringList prompts;
    // The result each dialog's default button would give, at the same index as its prompt until a
    // test clears the prompts alone.
    QList<int> defaults;
    // Answers used up from the front, one per dialog. With {kNo}, the first dialog gets No and the
    // second Yes.
    QList<int> queue;
};

QString normalised(QString s)
{
    s.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    s.replace(u'\n', u' ');
    return s.simplified();
}

// Delivers the timer's own event at once, so its timeout slots run before sendEvent returns and
// the test need not wait out the interval. The timer must be running, because a stopped one has no
// id to match. A failed ASSERT leaves this helper only, not the calling test.
void fire(QTimer* timer)
{
    ASSERT_TRUE(timer->isActive());
    QTimerEvent e(timer->timerId());
    QCoreApplication::sendEvent(timer, &e);
}

// Reads one parameter from a logged request, with percent codes decoded, so "name%20ASC" compares
// as "name ASC". A missing key gives an empty string, the same as an empty value.
QString query(const QJsonObject& r, const QString& key)
{
    return QUrlQuery(r.value("query").toString()).queryItemValue(key, QUrl::FullyDecoded);
}

QStringList outputTexts(TfrmLinkwareAPIMain& w, int line)
{
    return w.Output(line)->ToStringList();
}

// Owns the login and the window under test. The window gets a pointer to login, so login is
// declared first and outlives it.
class ImportWindow : public LinkwareServerFixture {
protected:
    TLinkwareAPILogin login;
    std::unique_ptr<TfrmLinkwareAPIMain> w;
    // Calls to the two wait hooks. Equal counts mean that the wait message shown was also taken
    // down.
    int pleaseWaitShown = 0, pleaseWaitHidden = 0;
    QStringList videos;

    // The base fixture comes first, since the login talks to its server. Clearing the log last
    // keeps the login's requests out of the tests' counts.
    void SetUp() override
    {
        LinkwareServerFixture::SetUp();
        ASSERT_TRUE(login.Login(AliceUser, AlicePassword));
        login.SetActivePersonaIndex(0);
        LinkwareWindowHooks().ShowPleaseWait = [this](const QString& prompt, const QString&, TColor) {
            EXPECT_EQ(prompt, QString::fromUtf8("Please wait while we access data from Linkware\u2122 Live"));
            ++pleaseWaitShown;
        };
        LinkwareWindowHooks().HidePleaseWait = [this] { ++pleaseWaitHidden; };
        LinkwareWindowHooks().ShowVideo = [this](const QString& f) { videos << f; };
        server().clearLog();
    }
    // The window goes first, while its hooks still work. The hooks hold this and must be emptied
    // before the fixture is destroyed.
    void TearDown() override
    {
        w.reset();
        LinkwareWindowHooks() = {};
        LinkwareServerFixture::TearDown();
    }

    // Three lines of cable IDs (existing data on lines 1 and 3), shown and loaded.
    void open(TLinkwareDataType type = lwLabels, int lines = 3, std::vector<int> existing = {5, 0, 7},
              QRect clientRect = QRect(0, 0, 1180, 720))
    {
        w = std::make_unique<TfrmLinkwareAPIMain>(nullptr, &login, type, lines, 0, std::vector<QFont>{}, existing,
                                                  std::vector<int>{}, clientRect, QStringLiteral("Line"), true);
        w->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(w.get()));
        // Loading goes on after show(), so events are pumped for up to 100 x 20 ms, about two
        // seconds. Labels are ready when Projects() is set, assets when the grid has a row below
        // its header. Running out of time is no failure here; it shows in the caller's first
        // checks.
        for (int i = 0; i < 100 && (type == lwLabels ? !w->Projects() : w->grdAssets->RowCount() < 2); ++i)
            QTest::qWait(20);
        QApplication::processEvents();
    }
    // The first label set of a project row on the current line.
    void chooseLabelSet(int projectRow, int labelSetRow)
    {
        // The project has to be clicked first, because it fills the label set grid that the second
        // row number refers to. Both grids have their header in row 0, so data rows start at 1.
        w->ClickProject(projectRow);
        w->ClickLabelSet(labelSetRow);
    }
    int rowOf(const QString& projectName) const
    {
        // Searches only the page now in the grid, skipping the header in row 0. The name is
        // matched as a prefix because the cell may hold more text after it.
        for (int r = 1; r < w->grdProjects->RowCount(); ++r)
            if (w->grdProjects->Cell(0, r).startsWith(projectName))
                return r;
        // Not on this page. Callers pass the result on as a row, so they ask for projects of the
        // first page.
        return -1;
    }
    // Saves a picture of the window for people to look at; nothing compares it. Pending events run
    // first so that the picture shows the latest state, and a picture of the same name is
    // overwritten.
    void shoot(const QString& name)
    {
        QApplication::processEvents();
        const QString dir = QStringLiteral(QV_BIN_DIR "/linkware-shots");
        QDir().mkpath(dir);
        EXPECT_TRUE(w->grab().save(dir + '/' + name));
    }
};

// Opened over a 1024 x 768 screen's main window, the window fits it, for
// cable IDs and for assets, with one line or several, and a long
// organisation name does not widen it.
TEST_F(ImportWindow, FitsTheMainWindowOfA1024By768Screen)
{
    for (TLinkwareDataType type : {lwLabels, lwEquipment})
        for (int lines : {1, 3}) {
            // No line has existing data here: the vector holds one zero per line.
            open(type, lines, std::vector<int>(size_t(lines), 0), QRect(0, 0, 1024, 720));
            QTest::qWait(50); // the layout settles on the loaded captions
            EXPECT_LE(w->width(), 1024) << int(type) << ' ' << lines;
            EXPECT_LE(w->height(), 720) << int(type) << ' ' << lines;
            // A layout minimum above the screen width would push the window wider at the next
            // resize, even if it fits now.
            EXPECT_LE(w->minimumSizeHint().width(), 1024) << int(type) << ' ' << lines;
            w->lblProjectsHeader->setText(QStringLiteral("Projects for Northern Structured Cabling and Data Centre Services"));
            QTest::qWait(50);
            EXPECT_LE(w->minimumSizeHint().width(), 1024) << int(type) << ' ' << lines;
            // Each combination starts with a fresh window, so the long caption does not carry
            // over.
            w.reset();
        }
}

TEST_F(ImportWindow, ProjectsComeTenToAPageAndAgeWithTheClock)
{
    open();
    ASSERT_EQ(w->pgLeft->currentWidget(), w->tabLabelSets);
    EXPECT_EQ(w->windowTitle().left(21), QString::fromUtf8("Linkware\u2122 Live Import"));
    // Ten projects and the header row.
    EXPECT_EQ(w->grdProjects->RowCount(), 11);
    EXPECT_TRUE(w->grdProjects->Cell(0, 1).startsWith("Project 00"));
    EXPECT_EQ(w->lblProjectsHeader->text(), "Projects for Acme Cabling");
    EXPECT_EQ(w->lblSortedBy->text(), "sorted by updated at [desc]");
    EXPECT_EQ(w->pnlProjectsPage->text(), "1 to 10");
    EXPECT_FALSE(w->btnPrevProjects->isEnabled());
    EXPECT_TRUE(w->btnNextProjects->isEnabled());
    QList<QJsonObject> r = requestsTo("/v1/projects");
    ASSERT_EQ(r.size(), 1);
    EXPECT_EQ(query(r[0], "limit"), "10");
    EXPECT_EQ(query(r[0], "offset"), "0");
    EXPECT_EQ(query(r[0], "show_sites"), "true");
    // One wait message for the one request of the opening, taken down again.
    EXPECT_EQ(pleaseWaitShown, 1);
    EXPECT_EQ(pleaseWaitHidden, 1);

    // Pages 2 to 4 from the service, then back to a page already read.
    for (int page = 2; page <= 4; ++page)
        w->btnNextProjects->click();
    EXPECT_EQ(w->pnlProjectsPage->text(), "31 to 40");
    // Names count from 00, so the fortieth project, in row 10 of page 4, is Project 39.
    EXPECT_TRUE(w->grdProjects->Cell(0, 10).startsWith("Project 39"));
    // A full last page cannot tell it is the last: the empty page after it
    // completes the list and the window stays on page 4.
    EXPECT_TRUE(w->btnNextProjects->isEnabled());
    w->btnNextProjects->click();
    EXPECT_EQ(w->pnlProjectsPage->text(), "31 to 40");
    EXPECT_FALSE(w->btnNextProjects->isEnabled());
    w->btnPrevProjects->click();
    EXPECT_EQ(w->pnlProjectsPage->text(), "21 to 30");
    r = requestsTo("/v1/projects");
    // Offsets 0, 10, 20, 30 and the empty page at 40 make five requests. Going back to page 3 adds
    // none.
    ASSERT_EQ(r.size(), 5);
    EXPECT_EQ(query(r[3], "offset"), "30");
    EXPECT_EQ(query(r[4], "offset"), "40");

    // The data age rises with the clock while the window is open.
    EXPECT_EQ(w->lblCacheInfo->text(), "Data last fetched 0 minutes ago");
    // Times are counted in days, so 3.0 / (24 * 60) is three minutes. Moving the fetch time back
    // ages the data without waiting, and the timer then refreshes the caption.
    w->Projects()->SetLastFetched(w->Projects()->LastFetched() - 3.0 / (24 * 60));
    fire(w->tmrLastFetched);
    EXPECT_EQ(w->lblCacheInfo->text(), "Data last fetched 3 minutes ago");
    // Taken from the time already moved, so the age adds up to 3 + 1 = 4 minutes.
    w->Projects()->SetLastFetched(w->Projects()->LastFetched() - 1.0 / (24 * 60));
    fire(w->tmrLastFetched);
    EXPECT_EQ(w->lblCacheInfo->text(), "Data last fetched 4 minutes ago");

    // Enter on the empty row of a page does nothing; Help plays the video.
    server().clearLog();
    w->ClickProject(0);
    EXPECT_TRUE(server().requests().isEmpty());
    w->btnHelp->click();
    EXPECT_EQ(videos, QStringList{"QZ_Fluke.mp4"});
}

TEST_F(ImportWindow, SearchAsksFirstAndSortingSendsOnlyForANewOrder)
{
    open();
    Answers answers;
    // The first search is refused. The queue is empty after that, so the second search and the
    // later sort change are answered with Yes.
    answers.queue = {kNo};
    w->txtSearch->setFocus();
    QTest::keyClicks(w->txtSearch, "Project 1");
    QTest::keyClick(w->txtSearch, Qt::Key_Return);
    ASSERT_EQ(answers.prompts.size(), 1);
    EXPECT_EQ(normalised(answers.prompts[0]),
              "Searching requires accessing all projects which may take some time. Continue?");
    EXPECT_EQ(requestsTo("/v1/projects").size(), 1) << "No sends nothing";
    EXPECT_TRUE(w->isVisible()) << "Enter in the search box is not Import";

    QTest::keyClick(w->txtSearch, Qt::Key_Return);
    const QList<QJsonObject> r = requestsTo("/v1/projects");
    // The opening's request and the search's. The refused search left no entry.
    ASSERT_EQ(r.size(), 2);
    EXPECT_EQ(query(r[1], "limit"), "") << "a search reads every project";
    // Project 01, 10-19, 21 and 31 hold both words.
    EXPECT_EQ(w->grdProjects->RowCount(), 1 + 13);
    EXPECT_EQ(w->lblSearchInfo->text(), "Showing 13 of 40 projects");
    EXPECT_TRUE(w->pnlSearchInfo->isVisibleTo(w.get()));
    EXPECT_FALSE(w->btnNextProjects->isVisibleTo(w.get()));
    w->btnClearSearch->click();
    // Back to the first ten of the list and the header.
    EXPECT_EQ(w->grdProjects->RowCount(), 11);
    EXPECT_FALSE(w->pnlSearchInfo->isVisibleTo(w.get()));

    // The current order is only reported; a new one reloads after asking.
    server().clearLog();
    answers.prompts.clear();
    // This is the order the window opened with, as the "sorted by" caption shows in the test
    // above.
    w->ApplySortOrder(pobUpdatedAtDESC);
    EXPECT_EQ(answers.prompts, QStringList{"This is the current sort order"});
    EXPECT_TRUE(server().requests().isEmpty());
    w->ShowFilterPage();
    EXPECT_EQ(w->lbSortOrder->item(1)->text(), "Updated at [desc] (Current)");
    w->ApplySortOrder(pobNameASC);
    const QList<QJsonObject> sorted = requestsTo("/v1/projects");
    ASSERT_EQ(sorted.size(), 1);
    EXPECT_EQ(query(sorted[0], "orderBy"), "name ASC");
    EXPECT_EQ(w->pgLeft->currentWidget(), w->tabLabelSets);
    EXPECT_EQ(w->lblSortedBy->text(), "sorted by name [asc]");
}

TEST_F(ImportWindow, LabelSetsStayWithTheirLines)
{
    open();
    // Both rows are looked up once on the first page and stay valid, since the test neither turns
    // the page nor sorts.
    const int p2 = rowOf("Project 02"), p1 = rowOf("Project 01");
    ASSERT_GT(p2, 0);
    w->ClickProject(p2);
    EXPECT_EQ(query(requestsTo("/v1/labelsets").constLast(), "project_id"), "org-1-prj-02");
    EXPECT_EQ(w->grdLabelSets->Cell(0, 1), "CAB-01-A-001");
    EXPECT_EQ(w->lblLabelSetsHeader->text(), "Project 02: select labels for line 1");
    w->ClickLabelSet(1);
    // The labels are fetched once, by the id of the label set clicked.
    EXPECT_EQ(requestsTo("/v1/labelsets/ls-20/labels").size(), 1);
    EXPECT_EQ(w->CurrentImport()->Count(), 20);
    EXPECT_EQ(w->lbOutput->model()->rowCount(), 20);
    EXPECT_EQ(w->lblFooterCount->text(), "20 rows to import on line 1");
    EXPECT_EQ(w->tabSplits->tabText(0), "Line 1");

    w->tabSplits->setCurrentIndex(1);
    EXPECT_EQ(w->CurrentLine(), 1);
    EXPECT_EQ(w->lblLabelSetsHeader->text(), "Select labels for line 2");
    EXPECT_EQ(normalised(w->pnlNoData->property("message").toString()),
              "Select a label set from the list to see Cable IDs");
    chooseLabelSet(p1, 2);
    EXPECT_EQ(outputTexts(*w, 1), (QStringList{"PP1-01", "PP1-02", "PP1-03"}));
    w->btnFilterSort->click();
    EXPECT_EQ(w->lblFilterTitle->text(), "Filter Line 2 Cable IDs");
    w->btnBackToList->click();
    shoot("window-label-sets.png");

    server().clearLog();
    w->tabSplits->setCurrentIndex(0);
    EXPECT_EQ(w->lblLabelSetsHeader->text(), "Project 02: select labels for line 1");
    EXPECT_EQ(w->grdLabelSets->Cell(0, 2), "P1");
    EXPECT_EQ(w->grdProjects->selectionModel()->selectedRows().value(0).row(), p2);
    EXPECT_EQ(w->CurrentImport()->Count(), 20);
    EXPECT_TRUE(server().requests().isEmpty()) << "the line's own label sets, from memory";
}

TEST_F(ImportWindow, StatusAndRangeFiltersNarrowTheRows)
{
    open();
    chooseLabelSet(rowOf("Project 02"), 1);
    ASSERT_EQ(w->CurrentImport()->Count(), 20);
    w->btnFilterSort->click();
    ASSERT_EQ(w->pgLeft->currentWidget(), w->tabFilter);
    EXPECT_EQ(w->lblFilterTitle->text(), "Filter Line 1 Cable IDs");

    w->btnStatusPass->click();
    // Gathers the positions of the ticked statuses, to show that the Pass button ticks its two
    // rows and clears all others.
    QList<int> ticked;
    for (int i = 0; i < w->lbCableStatusFilter->count(); ++i)
        if (w->lbCableStatusFilter->item(i)->checkState() == Qt::Checked)
            ticked << i;
    EXPECT_EQ(ticked, (QList<int>{3, 4})) << "exactly Pass* and Pass";
    // Statuses cycle Pass, Pass*, Fail, ... : six of twenty pass.
    EXPECT_EQ(outputTexts(*w, 0), (QStringList{"CAB-01-A-001", "CAB-01-A-002", "CAB-01-A-009", "CAB-01-A-010",
                                               "CAB-01-A-017", "CAB-01-A-018"}));
    EXPECT_GT(w->lblFiltering->height(), 0);
    shoot("window-filter-page.png");

    w->btnStatusNone->click();
    EXPECT_EQ(w->CurrentImport()->Count(), 0);
    EXPECT_TRUE(w->pnlNoData->isVisibleTo(w.get()));
    EXPECT_EQ(w->pnlNoData->property("message").toString(),
              "There are no Cable IDs to display\r\n\r\nCheck your filter settings");
    w->btnStatusAll->click();
    EXPECT_EQ(w->CurrentImport()->Count(), 20);

    // Start and count wait for the filter timer.
    w->edtStart->setFocus();
    w->edtStart->selectAll();
    QTest::keyClicks(w->edtStart, "3");
    // Typing alone changes nothing yet. The rows follow when tmrFilter fires, which the test
    // triggers itself.
    EXPECT_EQ(w->CurrentImport()->Count(), 20);
    fire(w->tmrFilter);
    // Starting at 3 drops the first two of twenty.
    EXPECT_EQ(w->CurrentImport()->Count(), 18);
    EXPECT_EQ(outputTexts(*w, 0).value(0), "CAB-01-A-003");
    // With "to the end" ticked there is no count to enter, so its box is disabled. Unticking it
    // below opens the box for typing.
    EXPECT_TRUE(w->chkToTheEnd->isChecked());
    EXPECT_FALSE(w->edtCount->isEnabled());
    w->chkToTheEnd->click();
    QTest::keyClicks(w->edtCount, "5");
    fire(w->tmrFilter);
    // Five rows from number 3 are 003 to 007.
    EXPECT_EQ(outputTexts(*w, 0).constLast(), "CAB-01-A-007");
    EXPECT_EQ(w->CurrentImport()->Count(), 5);
    w->chkToTheEnd->click();
    EXPECT_TRUE(w->edtCount->text().isEmpty());
    EXPECT_FALSE(w->edtCount->isEnabled());
    // The filter's count goes back to 0, meaning no limit, at once. The rows follow only when the
    // timer fires: 18 again, as the start is still 3.
    EXPECT_EQ(w->CurrentImport()->GetFilter()->Count(), 0);
    fire(w->tmrFilter);
    EXPECT_EQ(w->CurrentImport()->Count(), 18);
    // Clearing does not wait for the timer: all twenty rows are back straight after the click.
    w->btnClearFilter->click();
    EXPECT_EQ(w->CurrentImport()->Count(), 20);
    EXPECT_EQ(w->edtStart->text(), "1");
    w->btnBackToList->click();
    EXPECT_EQ(w->pgLeft->currentWidget(), w->tabLabelSets);
}

// Statuses the filter list does not name (2 here) are shown as "Unknown" and
// go with that row: every cable ID the service sent is counted or filtered
// out in plain sight.
TEST_F(ImportWindow, NoCableIdVanishesUnseenWhateverItsStatus)
{
    open();
    chooseLabelSet(rowOf("Project 01"), 1);
    EXPECT_EQ(outputTexts(*w, 0), (QStringList{"A-001", "A-002", "A-003", "A-004"}));
    EXPECT_EQ(w->CurrentImport()->Count(), 4);
    EXPECT_EQ(w->TotalLineCount(), 4);
    // Index 2 is the third row, A-003. The cast reaches the raw status, which the output text does
    // not show.
    const auto* a003 = dynamic_cast<TLinkwareLabel*>(w->CurrentImport()->GetObject(2));
    ASSERT_TRUE(a003);
    EXPECT_EQ(a003->LabelStatus(), 2);
    EXPECT_EQ(a003->LabelStatusText(), "Unknown");

    w->btnFilterSort->click();
    QListWidgetItem* unknown = w->lbCableStatusFilter->item(7);
    ASSERT_TRUE(unknown);
    EXPECT_EQ(unknown->text(), "Unknown");
    // A-003 and A-004 go together, as both statuses belong to this one row of the list.
    unknown->setCheckState(Qt::Unchecked);
    EXPECT_EQ(outputTexts(*w, 0), (QStringList{"A-001", "A-002"})) << "the Unknown row holds status 2 and 200";
    EXPECT_TRUE(w->CurrentImport()->GetFilter()->Active());
    unknown->setCheckState(Qt::Checked);
    EXPECT_EQ(w->CurrentImport()->Count(), 4);
    // Ticks a group that takes in the Unknown row but not the statuses of A-001 and A-002.
    w->btnStatusMisc->click();
    EXPECT_EQ(outputTexts(*w, 0), (QStringList{"A-003", "A-004"}));
}

TEST_F(ImportWindow, TrimInsertTextCopyMoveAndClear)
{
    Answers answers;
    open();
    chooseLabelSet(rowOf("Project 02"), 1);

    // The handler is set before the click, because the click returns only once the dialog has
    // closed.
    WhenModal<TfrmTrimOutput>([](TfrmTrimOutput& d) {
        // Cuts four characters from the left: "CAB-01-A-001" becomes "01-A-001".
        d.trackLeft->setValue(4);
        d.btnOK->click();
    });
    w->btnTrim->click();
    EXPECT_EQ(outputTexts(*w, 0).value(0), "01-A-001");

    // Two dialogs deep: Add() opens the second one and waits for it, so the inner handler must be
    // in place before that call.
    WhenModal<TfrmXLSIntervalText>([](TfrmXLSIntervalText& d) {
        WhenModal<TfrmEveryNth>([](TfrmEveryNth& n) {
            n.edtText->setText(QStringLiteral("--"));
            n.spnInterval->setValue(10);
            n.btnOK->click();
        });
        d.Add();
        d.btnClose->click();
    });
    w->btnInsertText->click();
    EXPECT_EQ(w->btnInsertText->toolTip(), "Manage interval texts (1 items)");
    // One text for every ten of the 20 labels adds two rows, and the total counts them as well.
    EXPECT_EQ(w->TotalLineCount(), 20 + 2);
    EXPECT_EQ(outputTexts(*w, 0).value(9), "--"); // every tenth text of the line

    // Copy line 1 to line 3, then move line 3 to line 2.
    WhenModal<TfrmXLSSelectOutput>([](TfrmXLSSelectOutput& d) {
        d.SetFromIndex(0);
        d.SetToIndex(2);
        d.btnCopy->click();
        d.btnClose->click();
    });
    w->btnCopyMove->click();
    EXPECT_EQ(outputTexts(*w, 2), outputTexts(*w, 0));
    bool moved = false;
    w->MoveCopyLines(nullptr, 2, {1}, soMove, &moved);
    EXPECT_TRUE(moved);
    EXPECT_EQ(outputTexts(*w, 1), outputTexts(*w, 0));
    EXPECT_TRUE(outputTexts(*w, 2).isEmpty());
    // moved is still true from the call before, so the false below shows that cancelling sets it.
    // Neither line is touched.
    w->MoveCopyLines(nullptr, 0, {2}, soCancel, &moved);
    EXPECT_FALSE(moved);
    EXPECT_TRUE(outputTexts(*w, 2).isEmpty());

    // Clearing asks with the row count.
    answers.queue = {kNo, kYes};
    w->btnClearLine->click();
    // The answer No keeps all 22 rows: 20 labels and two interval texts.
    EXPECT_EQ(w->CurrentImport()->Count(), 22);
    w->btnClearLine->click();
    ASSERT_EQ(answers.prompts.size(), 2);
    EXPECT_EQ(normalised(answers.prompts[1]), "This will remove 22 import items from line 1. Continue?");
    EXPECT_EQ(w->CurrentImport()->Count(), 0);
    EXPECT_TRUE(outputTexts(*w, 0).isEmpty());
    EXPECT_EQ(outputTexts(*w, 1).size(), 22);

    // Nothing to trim: a message, no dialog.
    answers.prompts.clear();
    w->btnTrim->click();
    EXPECT_EQ(normalised(answers.prompts.value(0)), "Please add a labelset from the left before selecting this option");
}

TEST_F(ImportWindow, ClosingAsksAboutAbandonAndOverwrite)
{
    Answers answers;
    open();
    chooseLabelSet(rowOf("Project 02"), 1);
    // Unticks the first five of 20 labels, which leaves the 15 named in the prompt.
    for (int row : {0, 1, 2, 3, 4})
        w->ToggleRow(row);
    EXPECT_EQ(w->TotalLineCount(), 15);
    // One No for Cancel, so the window stays open and the test can go on with the same selection.
    answers.queue = {kNo};
    w->btnCancel->click();
    EXPECT_EQ(answers.prompts, QStringList{"Abandon the import of 15 labels?"});
    EXPECT_EQ(answers.defaults.value(0), kNo) << "No is focused";
    EXPECT_TRUE(w->isVisible());

    // Rows on lines 1 and 3, both over existing data.
    w->tabSplits->setCurrentIndex(2);
    chooseLabelSet(rowOf("Project 01"), 1);
    // The 7 comes from the existing counts {5, 0, 7} that open() passes by default.
    EXPECT_EQ(w->lblLineHeader->text(), "Line 3 (overwrites 7 existing labels)");
    EXPECT_TRUE(w->chkAddToStream->isVisibleTo(w.get()));
    EXPECT_EQ(w->chkAddToStream->toolTip(), "Lines 1,3 have existing data");
    EXPECT_EQ(w->chkAddToStream->text(), "Replaces existing data");
    answers.prompts.clear();
    answers.queue = {kNo};
    w->btnImport->click();
    ASSERT_EQ(answers.prompts.size(), 1);
    EXPECT_EQ(normalised(answers.prompts[0]), "WARNING: Importing will overwrite data on line(s): 1,3 Continue?");
    EXPECT_TRUE(w->isVisible());

    answers.prompts.clear();
    // From here on, rows are added to the existing data, so nothing is overwritten and Import has
    // no reason to ask.
    w->chkAddToStream->click();
    EXPECT_EQ(w->chkAddToStream->text(), "Adds to existing data");
    // The handler waits for the import window itself, which Execute() runs as a modal dialog. It
    // is hidden first because open() has already shown it without blocking.
    WhenModal<TfrmLinkwareAPIMain>([](TfrmLinkwareAPIMain& d) { d.btnImport->click(); });
    w->hide();
    EXPECT_TRUE(w->Execute());
    EXPECT_TRUE(answers.prompts.isEmpty());
    for (int i = 0; i < 3; ++i)
        EXPECT_TRUE(w->getAddToStream(i));
    EXPECT_EQ(w->OutputCount(), 3);
    EXPECT_EQ(w->Output(0)->Count(), 15);
    // A-003's status 2 counts with the unknown ones: it is imported too.
    EXPECT_EQ(outputTexts(*w, 2), (QStringList{"A-001", "A-002", "A-003", "A-004"}));
    EXPECT_EQ(w->TotalLineCount(), 19);
    EXPECT_EQ(w->ActivePersonaIndex(), 0);
    // Not logged out: the projects stay cached for the next opening.
    EXPECT_FALSE(TLinkwareCache::GetProjectsJson(0).isEmpty());
}

TEST_F(ImportWindow, PersonaSwitchAsksFirst)
{
    Answers answers;
    open();
    chooseLabelSet(rowOf("Project 02"), 1);
    w->tabSplits->setCurrentIndex(1);
    chooseLabelSet(rowOf("Project 01"), 1);
    server().clearLog();
    // No must undo the whole switch: the login, the combo box and the selections stay as they
    // were, and no request goes out.
    answers.queue = {kNo};
    w->ChoosePersona(1);
    ASSERT_EQ(answers.prompts.size(), 1);
    EXPECT_EQ(normalised(answers.prompts[0]), "This will remove selections from lines 1,2 Are you sure you want to continue?");
    EXPECT_EQ(answers.defaults.value(0), kNo);
    EXPECT_EQ(login.ActivePersonaIndex(), 0);
    EXPECT_EQ(w->cmbPersonas->currentIndex(), 0);
    EXPECT_EQ(w->Imports().Items(0)->Count(), 20);
    EXPECT_TRUE(server().requests().isEmpty());

    // The queue is empty now, so the same question is answered with Yes.
    w->ChoosePersona(1);
    EXPECT_EQ(login.ActivePersonaIndex(), 1);
    // The labels belonged to the old persona, so no line keeps a selection.
    EXPECT_EQ(w->Imports().EnabledCount(), 0);
    const QList<QJsonObject> r = requestsTo("/v1/projects");
    ASSERT_EQ(r.size(), 1);
    EXPECT_EQ(w->lblProjectsHeader->text(), "Projects for Beta Networks");
    EXPECT_EQ(w->grdProjects->RowCount(), 11);
    // The outgoing persona's projects were kept for it.
    EXPECT_FALSE(TLinkwareCache::GetProjectsJson(0).isEmpty());
}

TEST_F(ImportWindow, FailedRequestShowsTheErrorPageAndRetryRepeatsIt)
{
    Answers answers;
    open();
    // Makes the server refuse this token from now on, so the next request fails with 401 although
    // the window opened normally.
    server().setControl(QStringLiteral(R"({"revoked": ["%1"]})").arg(AcmeToken).toUtf8());
    server().clearLog();
    // Page 2 has not been read yet, so this click must send a request and meet the error.
    w->btnNextProjects->click();
    ASSERT_EQ(answers.prompts.size(), 1);
    EXPECT_TRUE(normalised(answers.prompts[0]).startsWith("Error accessing Linkware Live data for user alice - "));
    EXPECT_TRUE(normalised(answers.prompts[0]).endsWith("(401)"));
    EXPECT_EQ(w->pgLeft->currentWidget(), w->tabError);
    EXPECT_TRUE(w->lblError->text().endsWith("\r\n\r\n(401)"));
    EXPECT_TRUE(w->btnRetry->isEnabled());
    // The line tabs are locked while the error page is up and come back after a good retry.
    EXPECT_FALSE(w->tabSplits->isEnabled());
    shoot("window-error-page.png");

    // The server accepts the token again, otherwise the retry would fail the same way.
    server().clearControl();
    w->btnRetry->click();
    const QList<QJsonObject> r = requestsTo("/v1/projects");
    ASSERT_EQ(r.size(), 2);
    EXPECT_EQ(r[1].value("query"), r[0].value("query")) << "the same request again";
    EXPECT_EQ(w->pgLeft->currentWidget(), w->tabLabelSets);
    // The retry finishes the page change that had failed, instead of going back to page 1.
    EXPECT_EQ(w->pnlProjectsPage->text(), "11 to 20");
    EXPECT_TRUE(w->tabSplits->isEnabled());

    // Without an answer at all: the error page, Retry still offered.
    server().setControl(R"({"fail": {"/v1/labelsets": "drop"}})");
    answers.prompts.clear();
    w->ClickProject(1);
    EXPECT_EQ(w->pgLeft->currentWidget(), w->tabError);
}

TEST_F(ImportWindow, EquipmentPropertiesAndTicksApplyToEveryLine)
{
    // Two lines without existing data. open() then waits for the asset grid instead of the
    // projects.
    open(lwEquipment, 2, {0, 0});
    ASSERT_EQ(w->pgLeft->currentWidget(), w->tabAssets);
    EXPECT_EQ(requestsTo("/v1/equipment").size(), 1);
    // Three assets below the header row.
    EXPECT_EQ(w->grdAssets->RowCount(), 4);
    EXPECT_EQ(w->lblAssetsHeader->text(),
              "Assets for Acme Cabling. Click a column header to include/exclude asset property.");
    EXPECT_EQ(w->pnlNoData->property("message").toString(), "Please select asset properties from the left to import");
    EXPECT_FALSE(w->btnFilterSort->isEnabled());

    // Clicked columns are joined with a hyphen: "DSX-8000" and "1234567" give "DSX-8000-1234567".
    w->ClickAssetHeader(0);
    w->ClickAssetHeader(1);
    EXPECT_EQ(outputTexts(*w, 0), (QStringList{"DSX-8000-1234567", "CFP2-Q-QUAD-77-1", "Cat6A PL adapter-A3"}));
    EXPECT_TRUE(w->btnFilterSort->isEnabled());
    shoot("window-assets.png");
    w->tabSplits->setCurrentIndex(1);
    EXPECT_EQ(requestsTo("/v1/equipment").size(), 1) << "every line sees the equipment fetched once";
    w->ClickAssetHeader(0);
    EXPECT_EQ(outputTexts(*w, 1), (QStringList{"DSX-8000", "CFP2-Q-QUAD", "Cat6A PL adapter"}));
    w->tabSplits->setCurrentIndex(0);
    w->ToggleRow(2);
    EXPECT_EQ(outputTexts(*w, 0), (QStringList{"DSX-8000-1234567", "CFP2-Q-QUAD-77-1"}));
    EXPECT_EQ(outputTexts(*w, 1), (QStringList{"DSX-8000", "CFP2-Q-QUAD"}));

    // The asset type filter.
    w->btnFilterSort->click();
    EXPECT_EQ(w->lblFilterTitle->text(), "Filter Line 1 Assets");
    EXPECT_FALSE(w->pnlStatus->isVisibleTo(w.get()));
    w->cmbFilterHWType->setCurrentIndex(2);
    // setCurrentIndex does not emit activated, which Qt sends for a user's choice, so the test
    // emits it to set the filter going.
    emit w->cmbFilterHWType->activated(2);
    EXPECT_EQ(outputTexts(*w, 0), (QStringList{"CFP2-Q-QUAD-77-1"}));
    EXPECT_EQ(outputTexts(*w, 1), (QStringList{"DSX-8000", "CFP2-Q-QUAD"}));
    EXPECT_EQ(w->TotalLineCount(), 3);
}

} // namespace

namespace {

// Kept outside the test because the opener is a plain function, which cannot capture a test's
// variables.
QStringList openedDocuments;
// Stands in for opening a document: notes the address and reports success, so no browser starts.
bool recordOpen(const QString& url)
{
    openedDocuments << url;
    return true;
}

TEST_F(ImportWindow, OneLineTextOptionsFindAndTheNextOpening)
{
    // Set before the window is built, as its title already contains the address.
    SetLinkwareWebsiteAddress("https://live.example.test");
    // A single line with no existing data, so Import below closes the window without a question
    // and the test needs no Answers.
    open(lwLabels, 1, {0});
    EXPECT_TRUE(w->windowTitle().endsWith(" Import - " + GetWebsiteURL())) << w->windowTitle().toStdString();
    EXPECT_EQ(w->OutputCount(), 1);
    EXPECT_FALSE(w->tabSplits->isVisibleTo(w.get())) << "one line shows no tabs";
    EXPECT_FALSE(w->btnCopyMove->isVisibleTo(w.get()));
    EXPECT_EQ(w->pnlColourStrip->palette().window().color(), w->palette().base().color());
    EXPECT_EQ(w->LineColour(), plat::RGB(255, 255, 255));
    chooseLabelSet(rowOf("Project 02"), 1);

    // Text options: cable IDs are one column, so no separator row.
    w->btnTextOptions->click();
    EXPECT_TRUE(w->pnlTextOptions->isVisibleTo(w.get()));
    EXPECT_FALSE(w->pnlSeparatorRow->isVisibleTo(w.get()));
    // Prefix and suffix act on the output at each key, with no timer to fire, unlike the start and
    // count filters.
    QTest::keyClicks(w->edtPrefix, "<");
    QTest::keyClicks(w->edtSuffix, ">");
    EXPECT_EQ(outputTexts(*w, 0).value(0), "<CAB-01-A-001>");
    w->edtPrefix->clear();
    EXPECT_EQ(outputTexts(*w, 0).value(0), "CAB-01-A-001>");

    // Find: Enter selects the first match and stays in the window.
    w->txtFind->setFocus();
    QTest::keyClicks(w->txtFind, "a-013");
    QTest::keyClick(w->txtFind, Qt::Key_Return);
    // The search ignores case: "a-013" finds "CAB-01-A-013", the thirteenth row, at index 12.
    EXPECT_EQ(w->lbOutput->currentIndex().row(), 12);
    EXPECT_TRUE(w->isVisible());

    // Select/Unselect all.
    w->chkSelectAll->click();
    // With every row unticked there is nothing to import, so the button is disabled until the
    // second click ticks them again.
    EXPECT_EQ(w->TotalLineCount(), 0);
    EXPECT_FALSE(w->btnImport->isEnabled());
    w->chkSelectAll->click();
    EXPECT_EQ(w->TotalLineCount(), 20);
    EXPECT_EQ(w->lblFooterCount->text(), "20 rows to import on line 1");

    // The footer link opens the service's site.
    plat::SetDocumentOpener(recordOpen);
    QTest::mouseClick(w->lblURL, Qt::LeftButton);
    // Takes the recorder out again, so that later tests do not write to the list.
    plat::SetDocumentOpener(nullptr);
    EXPECT_EQ(openedDocuments, QStringList{GetWebsiteURL()});
    EXPECT_TRUE(GetWebsiteURL().startsWith("https://live.example.test"));

    w->btnImport->click();
    EXPECT_FALSE(w->isVisible());
    // The output can still be read after the window has closed, but not once it is destroyed, so
    // this comes before the reset.
    EXPECT_EQ(outputTexts(*w, 0).size(), 20);
    w.reset();

    // The next opening starts from the cached projects; logging out drops them.
    server().clearLog();
    // login is still logged in, and the cache is held outside the window, so the projects appear
    // without a request.
    open(lwLabels, 1, {0});
    EXPECT_EQ(w->grdProjects->RowCount(), 11);
    EXPECT_TRUE(requestsTo("/v1/projects").isEmpty());
    // The tick takes effect when the window closes, even by Cancel. The cached projects go with
    // the login.
    w->chkLogout->setChecked(true);
    w->btnCancel->click();
    EXPECT_FALSE(login.isLoggedIn(false));
    EXPECT_TRUE(TLinkwareCache::GetProjectsJson(0).isEmpty());
}

} // namespace

namespace {

TEST_F(ImportWindow, LabelSetPagesKeepTheirProjectThroughASearch)
{
    Answers answers;
    open();
    w->ClickProject(rowOf("Project 03"));
    // The page size is read from the grid, less the header, and not fixed in the test. The limits
    // below only make sure that a second page exists and the first is not empty.
    const int rows = w->grdLabelSets->RowCount() - 1;
    ASSERT_GT(rows, 1);
    ASSERT_LT(rows, 30);
    EXPECT_EQ(w->pnlLabelsetsPage->text(), QStringLiteral("1 to %1").arg(rows));
    EXPECT_FALSE(w->btnPrevLabelsets->isEnabled());
    ASSERT_TRUE(w->btnNextLabelsets->isEnabled());
    const QList<QJsonObject> first = requestsTo("/v1/labelsets");
    // The number of rows shown is also the number the window asked for, so this was a full page.
    EXPECT_EQ(query(first.constLast(), "limit"), QString::number(rows));

    // A search that leaves the project out frees its record; its label
    // sets still page under its name.
    w->Search("Project 1", soAnd);
    ASSERT_EQ(w->lblSearchInfo->text(), "Showing 13 of 40 projects");
    w->btnNextLabelsets->click();
    const QList<QJsonObject> next = requestsTo("/v1/labelsets");
    ASSERT_EQ(next.size(), first.size() + 1);
    // The second page starts right after the rows already shown.
    EXPECT_EQ(query(next.constLast(), "offset"), QString::number(rows));
    // The number is padded to two digits: after a page of 8 the first name is "F3-09", after a
    // page of 12 "F3-13".
    EXPECT_EQ(w->grdLabelSets->Cell(0, 1), QStringLiteral("F3-%1").arg(rows + 1, 2, 10, QLatin1Char('0')));
    EXPECT_EQ(w->lblLabelSetsHeader->text(), "Project 03: select labels for line 1");
    EXPECT_TRUE(w->btnPrevLabelsets->isEnabled());
}

} // namespace

// Given the data-entry window's bounds on a 1024 x 768 screen, the window
// keeps to them: the projects header shows the organisation whole and the
// search box gives way instead.
TEST_F(ImportWindow, FitsTheDataEntryWindowOnA1024Screen)
{
    // Built here and not by open(), which passes "Line" as the caption of a line where this case
    // needs "Field".
    w = std::make_unique<TfrmLinkwareAPIMain>(nullptr, &login, lwLabels, 1, 0, std::vector<QFont>{}, std::vector<int>{0},
                                              std::vector<int>{}, QRect(0, 0, 1024, 749), QStringLiteral("Field"), true);
    w->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(w.get()));
    // The same wait as in open(), up to about two seconds, but here a missing project list stops
    // the test.
    for (int i = 0; i < 100 && !w->Projects(); ++i)
        QTest::qWait(20);
    ASSERT_TRUE(w->Projects());
    QApplication::processEvents();
    EXPECT_EQ(w->lblProjectsHeader->text(), QStringLiteral("Projects for Acme Cabling"));
    auto* split = w->findChild<QSplitter*>();
    ASSERT_TRUE(split);
    // The splitter holds the two sides of the window, and its minimum must not force the window
    // beyond 1024.
    EXPECT_LE(split->minimumSizeHint().width(), 1024);
    EXPECT_EQ(w->width(), 1024);
    // A label narrower than its size hint would cut the text off.
    EXPECT_GE(w->lblProjectsHeader->width(), w->lblProjectsHeader->sizeHint().width());
    QWidget* page = w->txtSearch->parentWidget();
    EXPECT_LE(w->txtSearch->geometry().right(), page->width());
    // The box may shrink from its full 220 pixels, but not below 120, so that it stays usable.
    EXPECT_GE(w->txtSearch->width(), 120);
    shoot(QStringLiteral("import-1024.png"));
    // On a wider window the search box keeps its full width at the right.
    w->resize(1180, 720);
    QApplication::processEvents();
    EXPECT_EQ(w->txtSearch->width(), 220);
    // At most 20 pixels are left between the box and the right edge of the page.
    EXPECT_GE(w->txtSearch->geometry().right(), page->width() - 20);
}
