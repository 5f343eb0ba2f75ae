// The feedback window: the composed report, delivery by mail through the
// recording double, saving as UTF-16 text (read back by python3), the web
// post of its fields to the stand-in service, and screenshots of its modes.
#include "foundation/ui/Confirm.h"
#include "foundation/FieldDefs.h"
#include "foundation/ProductInfo.h"
#include "foundation/regutils.h"
#include "platform/mail/Mail.h"
#include "foundation/Features.h"
#include "foundation/dump.h"
#include "foundation/regutils.h"
#include "platform/shell/Shell.h"
#include "tests/webupdate/WebUpdateFixture.h"
#include "webupdate/ConDataPost.h"
#include "webupdate/senddata/ProbReport.h"

#include <QAction>
#include <QApplication>
#include <QElapsedTimer>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QPlainTextEdit>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTimer>
#include <QtTest/QTest>

namespace {

// The QV_BIN_DIR macro is joined to the literal at compile time, so the path does not depend on
// the working directory. The directory need not exist yet: the screenshot test creates it, because
// saving a pixmap does not.
const QString kShots = QStringLiteral(QV_BIN_DIR "/senddata-shots");

// Every test gets its own window, with the ways out of the process replaced: mail lands in a
// record file, confirmations are answered by a hook, and the save dialog is answered from a queue.
// The service double comes from the base fixture. Tests drive the window, then compare what those
// replacements recorded.
class FeedbackWindow : public WebUpdateFixture {
protected:
    // The base runs first because the server and the root folder used here are its work. The hooks
    // capture this fixture, so TearDown has to undo each of them.
    void SetUp() override
    {
        WebUpdateFixture::SetUp();
        WriteRegString(0, "WebUpdate", "ServiceAddress", server->Base());
        WriteRegString(0, "WebUpdate", "CAFile", server->CAFile());
        WriteRegString(0, "Support", "EmailAddress", "help@orlenby.test");
        WriteRegString(0, "Support", "WebAddress", "https://www.orlenby.test/support");
        mailRecord = root.path() + "/mail.jsonl";
        plat::SetMailRecordFile(mailRecord);
        // The text is logged before the answer is chosen, so a refused question is recorded too. A
        // button text containing Yes marks a question, which answerYes decides; other dialogs are
        // plain notices and get mrOk.
        SetDialogAutomation([this](TfrmConfirm& d) {
            shown << d.Header() + " | " + d.GetPrompt() + " | " + d.windowTitle();
            if (d.btnOk->text().contains("Yes"))
                return int(answerYes ? plat::mrOk : plat::mrCancel);
            return int(plat::mrOk);
        });
        // An empty queue yields a null string, which the window takes as a cancelled dialog. The
        // request is kept either way, so a test can inspect the proposed name and folder without
        // saving anything.
        TfrmSendData::SetSaveDialog([this](const TSaveDialogRequest& r) {
            requests.push_back(r);
            return chosen.isEmpty() ? QString() : chosen.takeFirst();
        });
        // The window is built last, when the settings and hooks it may consult are in place.
        w = std::make_unique<TfrmProbReport>();
    }
    // The window goes first, while the hooks it might still call are valid. The hooks are cleared
    // next because they point into this fixture, and the base cleans up last.
    void TearDown() override
    {
        w.reset();
        plat::SetMailRecordFile(QString());
        plat::SetMailProgram(QString());
        TfrmSendData::SetSaveDialog({});
        SetDialogAutomation({});
        WebUpdateFixture::TearDown();
    }
    // Shows the window without DoContact, which would block until the window closes. The header is
    // set by hand because the expected file names and mail subjects end in its words. Processing
    // events lets the show and its layout take effect before a test looks at sizes.
    void openIn(sdMode mode, const QString& header)
    {
        w->SetMode(mode);
        w->lblHeader->setText(header);
        w->show();
        QApplication::processEvents();
    }
    // The record holds one JSON object per line and grows during a test, so each call returns all
    // mails so far and a later step has to compare against an earlier count. Empty pieces are
    // skipped: the newline after the last record would otherwise count as a mail.
    QList<QJsonObject> mails() const
    {
        QList<QJsonObject> out;
        for (const QByteArray& l : readAll(mailRecord).split('\n'))
            if (!l.isEmpty())
                out << QJsonDocument::fromJson(l).object();
        return out;
    }
    // Runs code in a separate interpreter, so files are checked by a reader that shares nothing
    // with the writer. The args arrive as sys.argv[1] onward. Standard error is appended to the
    // result, so a traceback ends up in the comparison and is printed with the failure.
    static QString python(const QString& code, const QStringList& args)
    {
        QProcess p;
        p.start("python3", QStringList{"-c", code} + args);
        p.waitForFinished(20000);
        return QString::fromUtf8(p.readAllStandardOutput()) + QString::fromUtf8(p.readAllStandardError());
    }
    // The dialog breaks its prompt into lines: compared without white space.
    static QString squash(QString s) { return s.remove(QRegularExpression("\\s|\\\\n")); }
    // Both sides are squashed, so an expected text may spell a line break as a backslash and an n:
    // "outbox.\\nPlease" and a prompt broken after "outbox." both become "outbox.Please". The
    // match is by substring, which lets a test name just the telling part of a message.
    bool shownHas(const QString& text) const
    {
        for (const QString& s : shown)
            if (squash(s).contains(squash(text)))
                return true;
        return false;
    }

    std::unique_ptr<TfrmProbReport> w;
    QString mailRecord;
    // One entry for each dialog, as "header | prompt | title". Tests clear it before a step whose
    // messages must not be confused with earlier ones.
    QStringList shown;
    bool answerYes = true;
    QStringList chosen;
    std::vector<TSaveDialogRequest> requests;
};

TEST_F(FeedbackWindow, TheReportLeavesOutPromptsAndCarriesTheErrorLogOfAProblem)
{
    const QString saveName = TfrmSendData::CompanyPrefix() + SoftwareTitleText();
    const QString prompts = TfrmProbReport::PromptLines().join('\n');
    // The body is an addressee line, the report's file name, a blank line, then "Comments: " only
    // if text is left after cleaning. Problem mode adds 50 dashes and the log, and the dashes stay
    // even without a log. Line ends become CRLF throughout: the log "line one\r\nline two\n" comes
    // out with both lines ending alike.
    const struct {
        const char* name;
        sdMode mode;
        QString comment;
        QByteArray log; // null: no error log
        QString body;
        QString memoAfter;
    } cases[] = {
        {"support with prompts and blank lines only", sdSupport, "\n" + prompts + "\n\n  \n", {},
         "FAO Orlenby Technical Support\r\n" + saveName + " Support request.txt\r\n\r\n", ""},
        {"feedback keeps the text between blank lines", sdFeedBack, "\n\nGreat\n\nwork\n\n", {},
         "FAO Orlenby Software/Label Feedback\r\n" + saveName + " Software/Label feedback.txt\r\n\r\nComments: Great\r\n\r\nwork\r\n\r\n",
         "Great\n\nwork"},
        {"a problem carries the log", sdProblem, prompts + "\nIt crashed", "line one\r\nline two\n",
         "FAO Orlenby Technical Support\r\n" + saveName + " Problem report.txt\r\n\r\nComments: It crashed\r\n\r\n"
             + QString(50, '-') + "\r\nline one\r\nline two\r\n",
         "It crashed"},
        {"a problem without a log yet", sdProblem, "", {},
         "FAO Orlenby Technical Support\r\n" + saveName + " Problem report.txt\r\n\r\n" + QString(50, '-') + "\r\n", ""},
        {"a prompt not first stays", sdSupport, "Mine\n" + TfrmProbReport::PromptLines()[0], {},
         "FAO Orlenby Technical Support\r\n" + saveName + " Support request.txt\r\n\r\nComments: Mine\r\n"
             + TfrmProbReport::PromptLines()[0] + "\r\n\r\n",
         "Mine\n" + TfrmProbReport::PromptLines()[0]},
    };
    // Indexed by the mode itself, so the order here has to match the values of sdProblem,
    // sdFeedBack and sdSupport.
    const char* headers[] = {"Problem report", "Software/Label feedback", "Support request"};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The log outlives a case, so it is removed each time; otherwise the problem case without
        // a log would pick up the one written just before it.
        QFile::remove(ErrorLogFileName());
        if (!c.log.isNull()) {
            ASSERT_TRUE(writeFile(ErrorLogFileName(), c.log));
        }
        w->SetMode(c.mode);
        w->lblHeader->setText(headers[c.mode]);
        w->SetText(c.comment);
        // TextBody has to run before Text is checked, because composing the body also cleans the
        // memo. For "\n\nGreat\n\nwork\n\n" the outer blank lines go and the inner one stays,
        // leaving "Great\n\nwork" in the memo.
        EXPECT_EQ(w->TextBody(), c.body);
        EXPECT_EQ(w->Text(), c.memoAfter) << "the memo itself is cleaned";
    }
}

TEST_F(FeedbackWindow, MailGoesThroughTheMailClientWithSubjectBodyAndRecipient)
{
    openIn(sdFeedBack, "Software/Label feedback");
    w->SetText("Nice labels");
    // Taken before sending, since delivery empties the memo and a body composed afterwards would
    // have no comment. It also shows that composing twice gives the same text, as the send
    // composes its own.
    const QString body = w->TextBody();
    w->btnDoneClick(smEmail);
    ASSERT_EQ(mails().size(), 1);
    const QStringList args = mails()[0]["arguments"].toVariant().toStringList();
    const QString subject = TfrmSendData::CompanyPrefix() + ProductInfo().ApplicationTitle + "  Release "
                            + ProductInfo().FileVersion + " Software/Label feedback";
    // The slash in "Software/Label" would name a subfolder, so the file on disk has a dash there,
    // while the header and the mail subject keep the slash.
    const QString attached = GetUserDataFolder() + "Reports/" + TfrmSendData::CompanyPrefix() + SoftwareTitleText()
                             + " Software-Label feedback.txt";
    // The whole list is compared, so order counts as well: the options come in pairs and the
    // recipient stands bare at the end.
    EXPECT_EQ(args,
              (QStringList{"--utf8", "--subject", subject, "--body", body, "--attach", attached, "help@orlenby.test"}));
    EXPECT_EQ(mails()[0]["program"].toString(), QStringLiteral("xdg-email"));
    EXPECT_TRUE(shownHas("A message has been placed in your email outbox.\\nPlease make sure that it is sent."));
    EXPECT_TRUE(w->FSaved);
    EXPECT_TRUE(w->isHidden()) << "delivered: the window closes";
    EXPECT_TRUE(w->Text().isEmpty()) << "the next report starts afresh";

    // The attachment travels as an argument of its own.
    EXPECT_EQ(plat::MailArguments({"a@b.test", "S", "B", "/tmp/x y.sje", ""}),
              (QStringList{"--utf8", "--subject", "S", "--body", "B", "--attach", "/tmp/x y.sje", "a@b.test"}));
    // The recipient is passed last with no option name before it, so a leading dash would make the
    // mail program read it as a switch. SendMail refuses it instead.
    EXPECT_FALSE(plat::SendMail({"-x@b.test", "S", "B", "", ""})) << "a recipient that reads as an option";

    // A mail client that fails keeps the window open for another method.
    plat::SetMailRecordFile(QString());
    // The standard command "false" starts normally and exits with an error, which stands for a
    // mail client that was found but failed. The record file is unset first so that a program is
    // run at all.
    plat::SetMailProgram("false");
    shown.clear();
    openIn(sdFeedBack, "Software/Label feedback");
    w->SetText("Again");
    w->btnDoneClick(smEmail);
    EXPECT_FALSE(w->FSaved);
    EXPECT_TRUE(w->isVisible());
    EXPECT_TRUE(shownHas("Unable to send mail using MAPI\\nPlease select another sending method"));
    EXPECT_EQ(w->Text(), QStringLiteral("Again"));

    // A problem report whose error log cannot be read is not mailed.
    plat::SetMailRecordFile(mailRecord);
    // The record still holds the mail from the first step, so the check is that this count does
    // not grow.
    const int mailed = int(mails().size());
    shown.clear();
    // A directory in the log's place exists but cannot be read as a file. Unlike removed
    // permissions, this also works when the tests run as root.
    ASSERT_TRUE(QDir().mkpath(ErrorLogFileName()));
    openIn(sdProblem, "Problem report");
    w->btnDoneClick(smEmail);
    EXPECT_FALSE(w->FSaved);
    EXPECT_EQ(int(mails().size()), mailed);
    EXPECT_TRUE(shownHas(ErrorLogFileName()));
    QDir().rmdir(ErrorLogFileName());
}

TEST_F(FeedbackWindow, AProblemReportReachesTheSupportAddressWithTheFileItNames)
{
    // The shipped support address, not a placeholder, when no setting names one.
    DeleteRegValue(0, "Support", "EmailAddress");
    ASSERT_TRUE(writeFile(ErrorLogFileName(), "12:00 Error 7 the printer went away\r\n"));
    openIn(sdProblem, "Problem report");
    w->SetText("Labels came out blank");
    w->btnDoneClick(smEmail);
    ASSERT_EQ(mails().size(), 1);
    const QStringList args = mails()[0]["arguments"].toVariant().toStringList();
    ASSERT_FALSE(args.isEmpty());
    EXPECT_EQ(args.last(), QStringLiteral("support@orlenby.com"));
    EXPECT_FALSE(args.join(' ').contains("No Data"));

    // The body names the report file; that file travels with the mail.
    const QString name = TfrmSendData::CompanyPrefix() + SoftwareTitleText() + " Problem report.txt";
    // Asserted because the next lookup depends on it: a missing option gives -1, and value(at + 1)
    // would then quietly return the first argument, "--utf8".
    const qsizetype at = args.indexOf("--attach");
    ASSERT_GE(at, 0);
    const QString attached = args.value(at + 1);
    EXPECT_EQ(QFileInfo(attached).fileName(), name);
    const QString body = args.value(args.indexOf("--body") + 1);
    EXPECT_TRUE(body.contains(name));
    // The bytes are decoded as little-endian UTF-16 by name, so Python does not look for a byte
    // order mark or drop one; a mark would stay in the text as an extra character and break the
    // comparison with the body.
    const QString decoded = python("import sys\nsys.stdout.write(open(sys.argv[1],'rb').read().decode('utf-16-le'))",
                                   {attached});
    EXPECT_EQ(decoded, body);
    EXPECT_TRUE(decoded.contains("Error 7 the printer went away"));

    // A failed web post names the same address.
    shown.clear();
    // The scripted reply begins with ERROR, and the window has to treat that as a failed post even
    // though the service answered.
    ASSERT_TRUE(server->SetSubmit(QJsonObject{{"replies", QJsonArray{QJsonObject{{"topic", "frmProbReport"}, {"body", "ERROR closed\r\n"}}}}}));
    openIn(sdProblem, "Problem report");
    w->SetText("Again");
    w->btnDoneClick(smSubmit);
    EXPECT_TRUE(shownHas("save to desktop then e-mail to support@orlenby.com")) << shown.join('\n').toStdString();

    // No mail program on this machine: said so, in its words.
    plat::SetMailRecordFile(QString());
    // This path does not exist, so the program cannot be started at all. That is a different
    // failure from a program that starts and returns an error, and it has its own message without
    // the word MAPI.
    plat::SetMailProgram(root.path() + "/no-such-xdg-email");
    shown.clear();
    openIn(sdProblem, "Problem report");
    w->btnDoneClick(smEmail);
    EXPECT_FALSE(w->FSaved);
    EXPECT_TRUE(w->isVisible());
    EXPECT_TRUE(shownHas("Unable to send mail: no e-mail program was found")) << shown.join('\n').toStdString();
    EXPECT_FALSE(shownHas("MAPI"));
}

TEST_F(FeedbackWindow, SavingWritesUtf16WithoutMarkAndNeverLosesTheOldFile)
{
    // Prints whether a byte order mark is present and the length modulo 2, then the decoded text.
    // A good file therefore reads back as "noBOM 0", a newline and the body; an odd length would
    // mean a cut UTF-16 unit.
    const QString path = root.path() + "/report.txt";
    const QString readBack = "import sys\nd=open(sys.argv[1],'rb').read()\n"
                             "print('BOM' if d[:2] in (b'\\xff\\xfe', b'\\xfe\\xff') else 'noBOM', len(d) % 2)\n"
                             "sys.stdout.write(d.decode('utf-16-le'))";
    openIn(sdSupport, "Support request");
    // The accented letter lies outside ASCII and the euro sign outside Latin-1, so a narrower
    // encoding could not carry both. In the file they are the byte pairs E9 00 and AC 20.
    w->SetText(QString::fromUtf8("Caf\xc3\xa9 \xe2\x82\xac 10"));
    const QString body = w->TextBody();
    chosen = {path};
    w->btnDoneClick(smHDDSave);
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].FileName, TfrmSendData::CompanyPrefix() + SoftwareTitleText() + " Support request.txt");
    EXPECT_EQ(requests[0].DefaultExt, QStringLiteral("txt"));
    const QString desktop = QStandardPaths::writableLocation(QStandardPaths::DesktopLocation);
    // The proposed folder is the desktop if it exists and the home folder otherwise, so the test
    // holds on machines without a desktop folder.
    EXPECT_EQ(requests[0].Folder, QDir(desktop).exists() ? desktop : QDir::homePath());
    EXPECT_TRUE(w->FSaved);
    EXPECT_EQ(python(readBack, {path}), "noBOM 0\n" + body);
    EXPECT_TRUE(shownHas("Information saved to file | Your data has been saved to file as:\\n" + path
                         + "\\n\\nYou must now manually handle its delivery.\\n\\nSend, copy or pass the file on to the "
                           "intended recipient. | Feedback/Support"));

    // Each row sets the answer to the overwrite question and the path the dialog returns. A null
    // message means that no dialog may appear, which is the rule for a cancelled save.
    const struct {
        const char* name;
        bool yes;
        QString target;
        bool saved;
        const char* message;
    } cases[] = {
        {"overwrite refused", false, path, false, "Unable to save file"},
        {"overwrite accepted", true, path, true, "Your data has been saved"},
        {"a folder that is missing", true, root.path() + "/missing/r.txt", false, "Unable to save file"},
        {"cancelled", true, QString(), false, nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        shown.clear();
        // Restored for each case, so there is an existing file to overwrite and a known content to
        // find again after a refusal or failure.
        ASSERT_TRUE(writeFile(path, "old"));
        answerYes = c.yes;
        openIn(sdSupport, "Support request");
        w->SetText("New text");
        chosen = c.target.isEmpty() ? QStringList() : QStringList{c.target};
        w->btnDoneClick(smHDDSave);
        EXPECT_EQ(w->FSaved, c.saved);
        // An equality of two conditions: the old content must be gone exactly when the save
        // succeeded onto this path. With the missing folder, saved is false, so the file must
        // still read "old".
        EXPECT_EQ(readAll(path) == "old", !(c.saved && c.target == path));
        if (c.message)
            EXPECT_TRUE(shownHas(c.message)) << shown.join('\n').toStdString();
        else
            EXPECT_TRUE(shown.isEmpty());
        EXPECT_EQ(w->isVisible(), !c.saved);
    }
    EXPECT_TRUE(QFileInfo(root.path()).dir().entryList({"report.txt.*"}).isEmpty()) << "no temporary left";

    // The remembered folder comes first.
    WriteRegString(0, "Files", "LastDriveSavePath", root.path());
    // The path queue is empty at this point, so the next click is cancelled and only the folder in
    // its request is examined.
    requests.clear();
    w->btnDoneClick(smHDDSave);
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].Folder, root.path());

    // A problem report whose log cannot be read is not saved.
    shown.clear();
    // A plain file at this path would make mkpath fail, so it is removed before the directory
    // takes its place.
    QFile::remove(ErrorLogFileName());
    ASSERT_TRUE(QDir().mkpath(ErrorLogFileName()));
    openIn(sdProblem, "Problem report");
    chosen = {root.path() + "/problem.txt"};
    w->btnDoneClick(smHDDSave);
    EXPECT_FALSE(w->FSaved);
    EXPECT_FALSE(QFileInfo::exists(root.path() + "/problem.txt"));
    EXPECT_TRUE(shownHas("Unable to save file"));
    QDir().rmdir(ErrorLogFileName());
}

TEST_F(FeedbackWindow, AWebPostSendsEachCommentLineAndTheCount)
{
    // Every line of text becomes a numbered field, and Comment carries their number. A fixed
    // message counts as the first: "Label 4 failed" with one line of comment gives Comment1,
    // Comment2 and Comment=2. Without text, the count 0 is still sent.
    const struct {
        const char* name;
        QString fixed;
        QString comment;
        QStringList expect; // the fields after the two version fields
    } cases[] = {
        {"three lines", "", "one\ntwo & more\nthree", {"Comment1=one", "Comment2=two & more", "Comment3=three", "Comment=3"}},
        {"a fixed message goes first", "Label 4 failed", "see above",
         {"Comment1=Label 4 failed", "Comment2=see above", "Comment=2"}},
        {"no comment", "", "", {"Comment=0"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Starts each case with no recorded posts, which is what lets the check below demand
        // exactly one.
        ASSERT_TRUE(server->Reset());
        shown.clear();
        w->SetMessage(c.fixed);
        openIn(sdFeedBack, "Software/Label feedback");
        w->SetText(c.comment);
        // A real click rather than a call to btnDoneClick, so the connection from the button to
        // the submit is covered as well.
        QTest::mouseClick(w->btnSubmit, Qt::LeftButton);
        const QJsonArray posts = server->Posts("frmProbReport");
        ASSERT_EQ(posts.size(), 1);
        QStringList fields;
        for (const auto& f : qvtest::TestUpdateServer::Fields(posts[0]).mid(3))
            fields << f.first + "=" + f.second;
        EXPECT_EQ(fields, c.expect);
        EXPECT_TRUE(w->FSaved);
        EXPECT_TRUE(shownHas("Your information was submitted sucessfully"));
        EXPECT_TRUE(w->lblFixedMessage->text().isEmpty()) << "delivered: the message is done with";
        EXPECT_TRUE(w->lblFixedMessage->isEnabled());
    }

    // Refused: the comment and message stay, the save panel shows.
    ASSERT_TRUE(server->SetSubmit(QJsonObject{{"replies", QJsonArray{QJsonObject{{"topic", "frmProbReport"}, {"body", "ERROR closed\r\n"}}}}}));
    shown.clear();
    w->SetMessage("Fixed");
    openIn(sdFeedBack, "Software/Label feedback");
    w->SetText("keep me");
    // The panel must start hidden, or the later growth in height would prove nothing. The short
    // height is taken in this state for that comparison.
    ASSERT_TRUE(w->pnlSave->isHidden());
    const int shortHeight = w->height();
    // The action is triggered here instead of the button, so both routes to the submit are
    // exercised in this test.
    w->actSubmit->trigger();
    EXPECT_FALSE(w->FSaved);
    EXPECT_EQ(w->Text(), QStringLiteral("keep me")) << "the fixed message is taken out again";
    EXPECT_EQ(w->lblFixedMessage->text(), QStringLiteral("Fixed"));
    EXPECT_FALSE(w->pnlSave->isHidden());
    EXPECT_GT(w->height(), shortHeight);
    EXPECT_TRUE(shownHas("Form submission failed. Please try again or save to desktop then e-mail to help@orlenby.test"));
}

TEST_F(FeedbackWindow, CancellingTheWaitAbortsThePost)
{
    // The service stays silent for 6 seconds, while the cancel comes after 400 milliseconds.
    // Returning within 2500 therefore shows that the cancel ended the wait and not the server.
    ASSERT_TRUE(server->SetFaults(R"([{"kind":"silent","seconds":6,"script":"submit"}])"));
    openIn(sdSupport, "Support request");
    w->SetText("slow");
    // Armed before the click because the submit does not return until the wait is over; the timer
    // fires inside its event loop. If no progress window is up by then, nothing is cancelled and
    // the time check below fails.
    QTimer::singleShot(400, [] {
        if (TfrmConfirm* f = OperationInProgressForm())
            f->EndWith(plat::mrCancel);
    });
    QElapsedTimer clock;
    clock.start();
    w->btnDoneClick(smSubmit);
    EXPECT_LT(clock.elapsed(), 2500);
    EXPECT_FALSE(w->FSaved);
    EXPECT_FALSE(w->pnlSave->isHidden());
    EXPECT_EQ(OperationInProgressForm(), nullptr);
}

// Kept outside the fixture because the opener lambda captures nothing and so cannot reach a
// member.
QStringList g_opened;

TEST_F(FeedbackWindow, TheWebLinkShowsTheSupportAddressAndOpensIt)
{
    plat::SetDocumentOpener([](const QString& url) {
        g_opened << url;
        return true;
    });
    WriteRegString(0, "Support", "WebAddress", "https://www.orlenby.test/help");
    openIn(sdSupport, "Support request");
    EXPECT_TRUE(w->lblWebLink->text().contains("https://www.orlenby.test/help"));
    // Emits the label's own signal, as a click on the link would, without having to find the
    // link's position in the text.
    emit w->lblWebLink->linkActivated("https://www.orlenby.test/help");
    plat::SetDocumentOpener(nullptr);
    EXPECT_EQ(g_opened, QStringList{"https://www.orlenby.test/help"});

    // Without the setting the maker's site, never the version block's "No Data".
    DeleteRegValue(0, "Support", "WebAddress");
    // show() on a visible widget sends no show event, so the window is hidden first to make the
    // next opening a real one.
    w->hide();
    openIn(sdSupport, "Support request");
    EXPECT_FALSE(w->lblWebLink->text().contains("No Data")) << w->lblWebLink->text().toStdString();
    EXPECT_TRUE(w->lblWebLink->text().contains("https://www.orlenby.com"));
}

TEST_F(FeedbackWindow, DoContactShowsTheModeAndRestoresTheHeader)
{
    w->lblHeader->setText("Kept");
    QString headerSeen;
    // DoContact blocks until the window closes, so the steps are scheduled beforehand and run
    // inside it. The header is read first, because it is put back by the time DoContact returns.
    // Capturing by reference works since the locals outlive that call.
    QTimer::singleShot(200, [&] {
        headerSeen = w->lblHeader->text();
        w->SetText("Hello");
        w->actEmail->trigger();
    });
    EXPECT_TRUE(w->DoContact(sdSupport));
    EXPECT_EQ(headerSeen, QStringLiteral("Support request"));
    EXPECT_EQ(w->lblHeader->text(), QStringLiteral("Kept"));
    ASSERT_EQ(mails().size(), 1);

    // A problem report starts with the prompts; Escape closes without delivery.
    QString promptSeen;
    // The prompts are read before Escape is pressed, while the window is still open. The false
    // result below is what tells the caller that nothing was delivered.
    QTimer::singleShot(200, [&] {
        promptSeen = w->Text();
        QTest::keyClick(w.get(), Qt::Key_Escape);
    });
    EXPECT_FALSE(w->DoContact(sdProblem));
    EXPECT_EQ(promptSeen, TfrmProbReport::PromptLines().join('\n'));
}

TEST_F(FeedbackWindow, ScreenshotsOfTheThreeModesAfterAFailedPost)
{
    QDir().mkpath(kShots);
    // Three failures with status 503, one for each mode posted below.
    ASSERT_TRUE(server->SetFaults(R"([{"kind":"fail","status":503,"script":"submit","times":3}])"));
    // Set once for all three shots: a failed post leaves the message in place, so it is still
    // there for the next mode.
    w->SetMessage("The label printer reported an error while printing job \"Rack A\".");
    const struct {
        sdMode mode;
        const char* header;
        const char* file;
    } modes[] = {{sdProblem, "Problem report", "feedback-problem.png"},
                 {sdFeedBack, "Software/Label feedback", "feedback-feedback.png"},
                 {sdSupport, "Support request", "feedback-support.png"}};
    for (const auto& m : modes) {
        SCOPED_TRACE(m.file);
        openIn(m.mode, m.header);
        if (m.mode != sdProblem)
            w->SetText("The barcode on the second label is too small to scan.");
        QTest::mouseClick(w->btnSubmit, Qt::LeftButton);
        QApplication::processEvents();
        // Asserted so that no picture is saved of a window that is not in the state after a
        // failure.
        ASSERT_FALSE(w->pnlSave->isHidden());
        EXPECT_TRUE(w->grab().save(kShots + "/" + m.file));
        w->hide();
    }
}

} // namespace

namespace {

// With the diagnostic switch on, the mail the window sends is logged as
// the program's other mails are.
TEST_F(FeedbackWindow, MailIsLoggedUnderTheDiagnosticSwitch)
{
    SetFeatures(TFeatureSet{swDiagnostic}, fmAdd);
    const QString log = GetUserDataFolder() + Dumper().DumpName();
    // A log from earlier activity could already hold these lines, so the file has to begin with
    // this mail.
    QFile::remove(log);
    openIn(sdFeedBack, "Software/Label feedback");
    w->SetText("Logged");
    w->btnDoneClick(smEmail);
    // The switch applies to the whole process. It is taken off before the first assertion, since a
    // failed one leaves the test at once and would pass the switch on to later tests.
    SetFeatures(TFeatureSet{swDiagnostic}, fmRemove);
    ASSERT_EQ(mails().size(), 1);
    QFile f(log);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QString text = QString::fromUtf8(f.readAll());
    for (const char* line : {"MAPI - about to send", "MapiMessage Subject", "MapiMessage MsgType", "MapiSendMail Done"})
        EXPECT_TRUE(text.contains(QLatin1String(line))) << line;
}

} // namespace
