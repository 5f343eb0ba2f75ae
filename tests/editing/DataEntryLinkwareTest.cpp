// The data-entry window's LinkWare Live import against the stand-in
// service: signing in through the login window, the real import window
// filling a line, the remembered user and persona, the font check and
// signing out. The password and tokens reach no log and no settings file.
#include "document/CNTSet.h"
#include "document/JobSet.h"
#include "document/TmpSet.h"
#include "editing/DataEntry.h"
#include "editing/DataEntryClasses.h"
#include "editing/EdObj.h"
#include "foundation/Features.h"
#include "foundation/regutils.h"
#include "linkware/ui/frmLinkwareAPIMain1.h"
#include "linkware/ui/frmLinkwareLogin1.h"
#include "platform/registry/Registry.h"
#include "foundation/ui/StringGrid.h"
#include "tests/editing/EditingTestSupport.h"
#include "tests/linkware/LinkwareTestSupport.h"

#include <QDirIterator>
#include <QLineEdit>
#include <QCheckBox>
#include <QPointer>
#include <QTimer>
#include <QTest>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace edtest;

namespace {

// Drives a real data-entry window against a local test service, with settings redirected to a
// temporary directory. SetUp signs nothing in: it prepares the server, the feature set and a job
// with a single line, then opens the window. A test queues answerLogin and answerImport first and
// triggers the import action afterwards, because both windows open inside that action's call. The
// callbacks count the windows they answer, and the test compares those counts with the line's
// values, the prompts and the requests the server logged.
class DataEntryLinkwareTest : public EditingTest {
protected:
    void SetUp() override
    {
        EditingTest::SetUp();
        ASSERT_TRUE(registry.isValid());
        // The directory is redirected before the hives are reset, so settings read or written from
        // here on belong to this test. The search for secrets at the end of the first test relies
        // on them landing under this path.
        qputenv("QV_REGISTRY_DIR", registry.path().toLocal8Bit());
        plat::RegistryHive::resetAll();
        LinkwareTestServer& s = LinkwareTestServer::instance();
        ASSERT_TRUE(s.ok()) << s.error().toStdString();
        SetLinkwareApiHost(s.host());
        SetLinkwareCAFile(s.caFile());
        SetLinkwareApiAccount(QString::fromLatin1(LinkwareTestServer::AccountUser),
                              QString::fromLatin1(LinkwareTestServer::AccountPassword));
        // The server is one shared instance, so requests logged by an earlier test would be
        // counted by requests(), and a failure it was told to simulate would still apply.
        s.clearLog();
        s.clearControl();
        TLinkwareCache::InvalidateCache(true);
        // Features are global state. The untouched set is kept for TearDown, and a copy with
        // swVivor off is put in its place.
        features = CurrentFeatures();
        TFeatureSet f = features;
        f.Set(swVivor, false);
        ReplaceFeatures(f);
        SetDataEntryKeyboardQuery([] { return Qt::AltModifier; }); // the classic editor

        TJobSet* job = UseOneLabelJob(shell, selection);
        window = std::make_unique<TfrmDataEntry>(nullptr);
        window->OpenSession(true, 0);
        window->show();
        // values() and the import both work on this one line, so a job with more lines would
        // change what the counts below mean.
        ASSERT_EQ(job->CounterSet->NumOfCounters(), 1);
        line = job->CounterSet->getCounter(0);
        if (line->WheelCount() == 0)
            line->MakeNewWheel(QStringLiteral("W"));
        // The wheel was made directly on the document, so the window's layers have to be brought
        // up to date before a layer is made active.
        window->Layers()->updateFrom(job->CounterSet, true);
        window->Layers()->SetActiveLayer(0, 0, 0);
    }
    void TearDown() override
    {
        // The window goes before the selection it was opened on, and the shell's raw pointer is
        // cleared before the selection it points to is freed.
        window.reset();
        SetDataEntryKeyboardQuery(nullptr);
        ReplaceFeatures(features);
        shell.selection = nullptr;
        selection.reset();
        LinkwareTestServer::instance().clearControl();
        qunsetenv("QV_REGISTRY_DIR");
        plat::RegistryHive::resetAll();
        EditingTest::TearDown();
    }
    // Reads the document line afresh on each call, so it shows what an import really stored. A
    // line without values gives an empty list.
    QStringList values() const
    {
        QStringList out;
        for (int64_t i = 0; i < line->CounterCount(); ++i)
            out << line->GetString(i);
        return out;
    }
    // Counts the requests logged since the last clearLog whose path matches exactly; each
    // comparison adds 1 or 0.
    int requests(const QString& path) const
    {
        int n = 0;
        for (const QJsonObject& r : LinkwareTestServer::instance().requests())
            n += r.value("path").toString() == path;
        return n;
    }
    // The login window signs in as alice (or is cancelled) once it shows.
    void answerLogin(bool signIn, bool remember = true)
    {
        WhenModal<TfrmLinkwareLogin>([this, signIn, remember](TfrmLinkwareLogin& d) {
            ++loginsShown;
            // Taken before the name is filled in below, so it holds what the window itself preset.
            loginUser = d.GetUsername();
            if (!signIn) {
                QTest::keyClick(&d, Qt::Key_Escape);
                return;
            }
            d.txtUsername->setText(lwdata::AliceUser);
            d.SetRememberMe(remember);
            QTest::keyClicks(d.txtPassword, lwdata::AlicePassword);
            SaveShot(d, QStringLiteral("editing-data-entry-linkware-login.png"));
            QTest::mouseClick(d.btnOK, Qt::LeftButton);
        }, 1500);
    }
    // The import window takes the first label set of "Project 02" for the line
    // and imports it. Its requests run in local event loops: the test polls
    // from the event loop rather than waiting inside one of them.
    void answerImport()
    {
        WhenModal<TfrmLinkwareAPIMain>([this](TfrmLinkwareAPIMain& w) {
            ++importsShown;
            // 250 tries at 20 ms apart give the project list about five seconds to arrive before
            // the test gives up.
            pickProject(&w, 250);
        }, 1500); // the sign-in before it takes a few TLS exchanges
    }
    // Polls by rescheduling itself, and does the whole import once the project is listed. The
    // QPointer turns null if the window is destroyed between two tries, which ends the polling.
    void pickProject(QPointer<TfrmLinkwareAPIMain> w, int triesLeft)
    {
        if (!w)
            return;
        int row = -1;
        // Project rows are searched from 1, and the search stops at the first match. Projects() is
        // tested on each pass because the list may not have arrived yet.
        for (int r = 1; w->Projects() && r < w->grdProjects->RowCount() && row < 0; ++r)
            if (w->grdProjects->Cell(0, r).startsWith(QStringLiteral("Project 02")))
                row = r;
        if (row < 0 && triesLeft > 0) {
            QTimer::singleShot(20, [this, w, triesLeft] { pickProject(w, triesLeft - 1); });
            return;
        }
        if (row < 0) {
            ADD_FAILURE() << "no Project 02";
            // Accepts a question the cancelling may raise, so that the modal window closes and the
            // test fails instead of hanging.
            answers = {int(QDialog::Accepted)};
            w->btnCancel->click();
            return;
        }
        w->ClickProject(row);
        w->ClickLabelSet(1);
        // The same 20 lines are expected as the values of the line after the import.
        EXPECT_EQ(w->TotalLineCount(), 20);
        if (!w->btnImport->isEnabled()) {
            ADD_FAILURE() << "Import is disabled";
            w->btnCancel->click();
            return;
        }
        w->btnImport->click();
        // The click can close and destroy the window, so the guarded pointer is tested before it
        // is used again.
        if (w && w->isVisible()) {
            ADD_FAILURE() << "still open after Import: " << prompts.join('|').toStdString();
            answers = {int(QDialog::Accepted)};
            w->btnCancel->click();
        }
    }

    QTemporaryDir registry;
    TFeatureSet features;
    std::unique_ptr<TSelectedBricks> selection;
    std::unique_ptr<TfrmDataEntry> window;
    // Points into the current job's counter set; the fixture does not own it.
    TCounter* line = nullptr;
    int loginsShown = 0, importsShown = 0;
    // The name the login window showed when it last opened, before the test typed into it.
    QString loginUser;
};

TEST_F(DataEntryLinkwareTest, SignInImportRememberAndSignOut)
{
    const QString saved = QStringLiteral("LinkWare");
    // Cancelling the sign-in imports nothing and stays signed out.
    answerLogin(false);
    window->actSegImpLinkwareLiveLabelsExecute();
    EXPECT_EQ(loginsShown, 1);
    EXPECT_EQ(importsShown, 0);
    EXPECT_TRUE(values().isEmpty());
    EXPECT_FALSE(window->Layers()->CurrentLayer()->LinkwareLoggedIn());
    EXPECT_EQ(requests("/v1/projects"), 0);

    // The order of the two rounds matters. The first starts signed out with an empty line; the
    // second starts signed in with 20 values, so it also covers signing out and the overwrite
    // warning.
    struct Case {
        bool remember;
        const char* savedName; // "savedUserName" after the sign-in
    };
    for (const Case& c : {Case{true, "alice"}, Case{false, ""}}) {
        loginsShown = importsShown = 0;
        prompts.clear();
        // Signing out asks first; No keeps the sign-in.
        if (window->LinkwareLogin() && window->LinkwareLogin()->isLoggedIn(false)) {
            answers = {int(QDialog::Rejected)};
            window->actSegLinkwareLogoutExecute();
            EXPECT_TRUE(window->LinkwareLogin()->isLoggedIn(false));
            // With no answer queued the question counts as accepted, so this second attempt does
            // sign out. The three prompts below are the refused question, the accepted one and the
            // confirmation.
            answers.clear();
            window->actSegLinkwareLogoutExecute();
            EXPECT_EQ(prompts, (QStringList{"Logout of Linkware Live account alice ?", "Logout of Linkware Live account alice ?",
                                            "User alice has been logged out of Linkware Live"}));
            EXPECT_FALSE(window->LinkwareLogin()->isLoggedIn(false));
            EXPECT_FALSE(window->Editor()->LinkwareLoggedIn());
            // Signing out must also drop the cached projects, or the next user could be shown
            // those of the previous one.
            EXPECT_TRUE(TLinkwareCache::GetProjectsJson(0).isEmpty());
            prompts.clear();
        }
        // False in the first round, where no warning may appear, and true in the second, where the
        // warning has to be accepted for the import to go on.
        const bool existing = !values().isEmpty();
        if (existing)
            answers = {int(QDialog::Accepted)}; // replace them
        answerLogin(true, c.remember);
        answerImport();
        window->actSegImpLinkwareLiveLabelsExecute();
        EXPECT_EQ(loginsShown, 1);
        EXPECT_EQ(importsShown, 1);
        ASSERT_EQ(values().size(), 20) << c.remember;
        EXPECT_EQ(values().first(), QStringLiteral("CAB-01-A-001"));
        EXPECT_TRUE(window->Layers()->CurrentLayer()->LinkwareLoggedIn());
        EXPECT_TRUE(window->Editor()->LinkwareLoggedIn());
        // Signing in without "remember" blanks the name stored by the round before, while the
        // persona index is stored under the user's own key in both rounds.
        EXPECT_EQ(ReadRegString(0, saved, QStringLiteral("savedUserName")), QString::fromLatin1(c.savedName));
        EXPECT_EQ(ReadRegString(0, saved + QStringLiteral("\\alice"), QStringLiteral("activePersonaIndex")),
                  QStringLiteral("0"));
        EXPECT_EQ(prompts, existing ? QStringList{"WARNING: Importing will overwrite data on line(s): 1 Continue?"}
                                    : QStringList{});
    }
    // The remembered name presets the next sign-in; a valid sign-in needs no window.
    EXPECT_EQ(loginUser, QStringLiteral("alice"));
    // Cleared so that the count of sign-in checks below covers the third import alone.
    LinkwareTestServer::instance().clearLog();
    loginsShown = importsShown = 0;
    answers = {int(QDialog::Accepted)};
    answerImport();
    window->actSegImpLinkwareLiveLabelsExecute();
    EXPECT_EQ(loginsShown, 0);
    EXPECT_EQ(importsShown, 1);
    EXPECT_EQ(requests("/v1/customs"), 1) << "the sign-in is checked with the service";
    EXPECT_EQ(values().size(), 20) << "the window replaced the line's values";

    // No secret in the settings or the log.
    QStringList stored = newLogLines();
    for (QDirIterator it(registry.path(), QDir::Files, QDirIterator::Subdirectories); it.hasNext();) {
        QFile f(it.next());
        // A settings file that cannot be read fails the test, as its content would otherwise go
        // unsearched.
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        stored << QString::fromUtf8(f.readAll());
    }
    for (const QString& secret : {lwdata::AlicePassword, lwdata::AcmeToken, lwdata::BetaToken, lwdata::UserToken})
        EXPECT_FALSE(stored.join('\n').contains(secret)) << secret.toStdString();
}

TEST_F(DataEntryLinkwareTest, EveryLineNeedsItsFontAndAFailedServiceIsSaid)
{
    // A second line without a field: two targets, one font.
    TCounter* second = CurrentJob()->CounterSet->MakeNewCounter(QStringLiteral("Build 1 Row 2"));
    // The new line gets a wheel but no label field, so it counts as an import target without
    // adding a font.
    second->MakeNewWheel(QStringLiteral("W"));
    window->Layers()->updateFrom(CurrentJob()->CounterSet, true);
    window->Layers()->SetActiveLayer(0, 0, 0);
    ASSERT_EQ(window->GetImportTargets().Targets.size(), 2u);
    EXPECT_EQ(window->LinkwareLineFonts().size(), 1u);
    answerLogin(true);
    window->actSegImpLinkwareLiveAssetsExecute();
    EXPECT_EQ(loginsShown, 1);
    EXPECT_EQ(importsShown, 0);
    EXPECT_EQ(prompts, QStringList{"Incorrect number of fonts"});
    // The font count is checked after the sign-in but before anything is fetched, so a mismatch
    // costs no project or asset request.
    EXPECT_EQ(requests("/v1/projects") + requests("/v1/assets"), 0);

    // The service failing the sign-in check: its error is shown, the login window follows.
    prompts.clear();
    headers.clear();
    loginsShown = 0;
    // The first half left the user signed in, so the next import starts by checking that sign-in,
    // and this makes the check fail with status 500.
    LinkwareTestServer::instance().setControl(R"({"fail": {"/v1/customs": "500"}})");
    answerLogin(false);
    window->actSegImpLinkwareLiveLabelsExecute();
    EXPECT_EQ(loginsShown, 1);
    ASSERT_FALSE(prompts.isEmpty());
    EXPECT_TRUE(prompts[0].endsWith(QStringLiteral("(500)"))) << prompts[0].toStdString();
    EXPECT_EQ(headers.value(0), QString::fromUtf8("Linkware\u2122 Live"));
}

} // namespace
