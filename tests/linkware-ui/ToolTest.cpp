/*
 * Runs the command-line program as a separate process against the fixture's server and checks its
 * exit code, its output lines and its error text. A sign-in reads the password from standard input
 * and leaves a session file, which later runs depend on, so tests of the record commands sign in
 * first. Records come back as tab-separated lines whose field positions are part of what is
 * checked.
 */
#include "linkware/ui/frmLinkwareLogin1.h"
#include "platform/ipc/LocalInstance.h"
#include "tests/linkware/LinkwareTestSupport.h"

#include <QFile>
#include <QProcess>

namespace {

using namespace lwdata;

struct ToolRun {
    // Stays at -1 when the process did not finish, which matches neither the success code 0 nor
    // the failure code 1.
    int exit = -1;
    QStringList lines; // standard output
    QString err;
};

class Tool : public LinkwareServerFixture {
protected:
    ToolRun run(const QStringList& command, const QByteArray& input = QByteArray())
    {
        QProcess p;
        // The server address and its certificate file go before the command, so the tests pass
        // just the command and its own options.
        const QStringList args = QStringList{"--host", "https://" + server().host(), "--ca", server().caFile()} + command;
        p.start(QStringLiteral(QV_BIN_DIR "/qv-linkware"), args);
        p.write(input);
        // Signals end of input; a program that reads its input to the end would otherwise wait
        // until the timeout.
        p.closeWriteChannel();
        ToolRun r;
        // Also false when the program could not be started. Returning destroys the QProcess, which
        // kills a process that is still running.
        if (!p.waitForFinished(30000))
            return r;
        r.exit = p.exitCode();
        const QString out = QString::fromUtf8(p.readAllStandardOutput());
        // Drops the empty piece after the last newline. A record with empty fields is kept,
        // because its line still contains tabs.
        r.lines = out.split('\n', Qt::SkipEmptyParts);
        r.err = QString::fromUtf8(p.readAllStandardError());
        return r;
    }
    void signIn()
    {
        // A failure here ends this helper but not the test that called it.
        const ToolRun r = run({"signin", "alice"}, "correct horse\n");
        ASSERT_EQ(r.exit, 0) << r.err.toStdString();
    }
};

TEST_F(Tool, SignInListsThePersonasAndKeepsTheSignIn)
{
    // The spaces around the name must not reach the saved user name, checked below.
    const ToolRun r = run({"signin", " alice "}, "correct horse\n");
    ASSERT_EQ(r.exit, 0) << r.err.toStdString();
    EXPECT_EQ(r.lines, (QStringList{"p-100\tAcme Cabling\tAdmin,Manager", "p-200\tBeta Networks\tTech"}));
    EXPECT_EQ(LinkwareSavedUserName(), "alice");

    QFile session(plat::InstanceEndpointFolder() + "/linkware-session.json");
    ASSERT_TRUE(session.open(QIODevice::ReadOnly));
    // The session file may be readable by neither its group nor other users.
    EXPECT_EQ(session.permissions() & (QFileDevice::ReadGroup | QFileDevice::ReadOther), 0);
    const QByteArray kept = session.readAll();
    // None of the tokens may appear in the file as plain text.
    for (const QString& secret : {AcmeToken, BetaToken, UserToken})
        EXPECT_FALSE(kept.contains(secret.toUtf8())) << secret.toStdString();

    const ToolRun wrong = run({"signin", "alice"}, "wrong\n");
    EXPECT_EQ(wrong.exit, 1);
    EXPECT_EQ(wrong.err, "Invalid username or password\n");
    EXPECT_TRUE(wrong.lines.isEmpty());
}

TEST_F(Tool, RecordsInTheirFieldOrderAfterEveryPage)
{
    signIn();
    const ToolRun projects = run({"projects", "--persona", AcmeId});
    ASSERT_EQ(projects.exit, 0) << projects.err.toStdString();
    ASSERT_EQ(projects.lines.size(), 40);
    // The 40 projects need two requests, so this proves that the second page was fetched and
    // joined to the first.
    EXPECT_EQ(requestsTo("/v1/projects").size(), 2);
    const QStringList p0 = projects.lines[0].split('\t');
    ASSERT_EQ(p0.size(), 20);
    // ID, number, description, name, parent, customer, children, address 2, address 1, start, 7 sums, updated, status, parent name
    EXPECT_EQ(p0.mid(0, 10), (QStringList{"org-1-prj-00", "PN-000", "", "Project 00", "", "Customer A", "2", "",
                                          "0 Fibre Street", "2024-01-01T00:00:00Z"}));
    EXPECT_EQ(p0.mid(10, 7), (QStringList{"10", "0", "1", "0", "11", "20", "0"}));
    EXPECT_TRUE(p0[17].endsWith('Z'));
    // Project 5 has a parent: field 4 holds the parent's ID and field 19 its name, both counted
    // from 0.
    const QStringList p5 = projects.lines[5].split('\t');
    EXPECT_EQ(p5[2], "Building 5 fit-out");
    EXPECT_EQ(p5[4], "org-1-prj-00");
    EXPECT_EQ(p5[18], "active");
    EXPECT_EQ(p5[19], "Campus");

    const ToolRun sets = run({"labelsets", "--persona", AcmeId, "--project", "org-1-prj-01"});
    ASSERT_EQ(sets.exit, 0) << sets.err.toStdString();
    EXPECT_EQ(sets.lines, (QStringList{"A-004\tA-001\tsequence\tls-1\tFloor 1\t4\torg-1-prj-01",
                                       "0\t0\tlist\tls-2\t\t3\torg-1-prj-01"}));

    const ToolRun one = run({"cableids", "--persona", AcmeId, "--project", "org-1-prj-01", "--labelset", "ls-2"});
    ASSERT_EQ(one.exit, 0) << one.err.toStdString();
    EXPECT_EQ(one.lines, (QStringList{"PP1-01\t100\t\t\tUntested", "PP1-02\t0\t\t\tNot set",
                                      "PP1-03\t4\tOTDR\tISO 14763-3\tPass*"}));
    const ToolRun all = run({"cableids", "--persona", AcmeId, "--project", "org-1-prj-01"});
    ASSERT_EQ(all.exit, 0) << all.err.toStdString();
    ASSERT_EQ(all.lines.size(), 7);
    EXPECT_EQ(all.lines[2], "A-003\t2\t\t\tUnknown");
    EXPECT_EQ(all.lines[4], one.lines[0]);

    const ToolRun gear = run({"equipment", "--persona", AcmeId});
    ASSERT_EQ(gear.exit, 0) << gear.err.toStdString();
    ASSERT_EQ(gear.lines.size(), 3);
    QStringList g0 = gear.lines[0].split('\t');
    ASSERT_EQ(g0.size(), 14);
    g0[7] = "-"; // updated just now
    EXPECT_EQ(g0, (QStringList{"", "B", "1", "eq-1", "DSX-8000", "org-1", "1234567", "-", "7.2",
                               "2024-02-01T00:00:00Z", "2022-05-04T08:00:00Z", "2024-03-01T10:30:00Z", "t-9",
                               "Main Unit"}));
    // Missing values leave empty fields, so the 13 tabs still separate 14 columns and the type
    // text stays last.
    EXPECT_EQ(gear.lines[1], "\t\t2\teq-2\tCFP2-Q-QUAD\torg-1\t77-1\t\t\t\t\t\t\tModule");
}

TEST_F(Tool, FailuresExitWith1AndOneLine)
{
    // Without the session file the program counts as signed out, and its message must name the
    // command to run.
    QFile::remove(plat::InstanceEndpointFolder() + "/linkware-session.json");
    const ToolRun before = run({"projects", "--persona", AcmeId});
    EXPECT_EQ(before.exit, 1);
    EXPECT_TRUE(before.err.contains("signin")) << before.err.toStdString();

    signIn();
    struct Case {
        QByteArray control;
        QStringList command;
        QString message;
    };
    const Case cases[] = {
        {R"({"revoked": ["tok-ACME-7f3a9c1e5b"]})", {"projects", "--persona", AcmeId}, "Invalid or revoked token\n"},
        {R"({"fail": {"/v1/equipment": "500"}})", {"equipment", "--persona", AcmeId}, "Internal Server Error (500)\n"},
        {"{}", {"projects", "--persona", "p-999"}, "no persona p-999 in the sign-in\n"},
        {"{}", {"labelsets", "--persona", AcmeId}, "labelsets needs --project ID\n"},
        {"{}", {"cableids", "--persona", AcmeId, "--project", "x", "--labelset", "nope"}, "No such labelset\n"},
    };
    for (const Case& c : cases) {
        // Set afresh for each case. "{}" asks for no failure, so those cases fail through their
        // arguments alone.
        server().setControl(c.control);
        const ToolRun r = run(c.command);
        EXPECT_EQ(r.exit, 1) << c.command.join(' ').toStdString();
        EXPECT_EQ(r.err, c.message);
    }

    server().setControl(R"({"fail": {"/v1/projects": "drop"}})");
    const ToolRun dropped = run({"projects", "--persona", AcmeId});
    EXPECT_EQ(dropped.exit, 1);
    // Only the form is checked here, one non-empty line, and not the wording of a connection
    // error.
    EXPECT_EQ(dropped.err.count('\n'), 1);
    EXPECT_FALSE(dropped.err.trimmed().isEmpty());
}

} // namespace
