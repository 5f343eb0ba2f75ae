// The in-program software update of the WEBUPDATE switch, wired as the
// start-up wires it, against the stand-in update service over TLS: "Check
// for update" runs the check on the update thread and follows it in the
// download window, then offers the downloaded update.
#include "foundation/ui/Confirm.h"
#include "foundation/Features.h"
#include "foundation/regutils.h"
#include "platform/rtl/DateTime.h"
#include "shell/Download.h"
#include "shell/Main.h"
#include "shell/ShellWindowHooks.h"
#include "shell/Startup.h"
#include "shell/UpdateCheck.h"
#include "tests/webupdate/WebUpdateFixture.h"

#include <QApplication>
#include <QLabel>
#include <QTcpServer>
#include <QTimer>
#include <functional>

namespace {

class EmbeddedUpdateTest : public WebUpdateFixture {
protected:
    void SetUp() override
    {
        WebUpdateFixture::SetUp();
        ReplaceFeatures(DefaultFeatures());
        MainHooks() = TMainHooks();
        UpdateCheckHooks() = TUpdateCheckHooks();
        SetDialogAutomation([this](TfrmConfirm& d) {
            const QString prompt = d.GetPrompt().simplified();
            prompts << prompt;
            // "&Ignore and update later": nothing is installed here.
            return prompt.contains(QLatin1String("ready to install")) ? int(plat::mrCancel) : DefaultButtonResult(d);
        });
        WriteRegString(0, QStringLiteral("WebUpdate"), QStringLiteral("ServiceAddress"), server->Base());
        WriteRegString(0, QStringLiteral("WebUpdate"), QStringLiteral("CAFile"), server->CAFile());
        TUpdateObject::SetDownloadFolder(root.path() + QStringLiteral("/downloads"));
        // What the program's start-up does before its message loop.
        RegisterProgramClasses();
        registerShellWindowHooks();
        main.reset(CreateProgramWindows());
        main->QuitOnClose = false;
        InstallUpdateCheck(*main);
        // The first showing's start-up check finds nothing due: the tests
        // count the checks they ask for.
        WriteRegString(0, QStringLiteral("WebUpdate"), QStringLiteral("WebUpdDownCount"), QStringLiteral("0"));
        WriteRegString(0, QStringLiteral("WebUpdate"), QStringLiteral("WebUpdLastCheck"), QString::number(int(plat::Date())));
        main->show(); // commands run only in the shown window
        QApplication::processEvents();
    }
    void TearDown() override
    {
        if (MainHooks().StopUpdateThreads)
            MainHooks().StopUpdateThreads();
        main.reset();
        MainHooks() = TMainHooks();
        UpdateCheckHooks() = TUpdateCheckHooks();
        SetDialogAutomation(nullptr);
        ReplaceFeatures(DefaultFeatures());
        TUpdateObject::SetDownloadFolder(QString());
        WebUpdateFixture::TearDown();
    }
    std::unique_ptr<TformMain> main;
    QStringList prompts;
};

// Hands over the text of the download window's prompt each time it paints.
class TPromptPaints : public QObject {
public:
    explicit TPromptPaints(std::function<void(const QString&)> seen) : fSeen(std::move(seen)) {}
    bool eventFilter(QObject* o, QEvent* e) override
    {
        if (e->type() == QEvent::Paint && o->objectName() == QLatin1String("lblPrompt"))
            if (auto* label = qobject_cast<QLabel*>(o); label && dynamic_cast<TfrmDownload*>(label->window()))
                fSeen(label->text());
        return false;
    }

private:
    std::function<void(const QString&)> fSeen;
};

TEST_F(EmbeddedUpdateTest, CheckForUpdateRunsInTheProgramAndShowsTheDownloadWindow)
{
    const QByteArray setup = makeServedFile(QStringLiteral("Setup.run"), 70000, 5);
    ASSERT_TRUE(server->SetInventory(
        QStringLiteral("update:70000:%1:9.0.0.1:Setup.run\r\nend\r\n").arg(md5Hex(setup)).toLatin1()));
    SetFeatures({swWebUpdateMenu, swWebUpdate}, fmAdd);
    WriteRegString(0, QStringLiteral("WebUpdate"), QStringLiteral("WebUpdReadyAndWaiting"), QStringLiteral("0"));

    // What the download window says while the check runs: every prompt it
    // paints (a timer sampling the label misses a prompt the next one
    // replaces before the timer is due).
    QStringList shown;
    TPromptPaints paints([&](const QString& text) {
        if (shown.isEmpty() || shown.last() != text)
            shown << text;
    });
    qApp->installEventFilter(&paints);
    main->ExecuteMainAction(QStringLiteral("actHelpWebUpdate"));
    qApp->removeEventFilter(&paints);

    auto* window = dynamic_cast<TfrmDownload*>(StartupWindow(QStringLiteral("TfrmDownload")));
    ASSERT_NE(window, nullptr) << "the start-up registers the download window";
    EXPECT_FALSE(window->isVisible()) << "hidden again after the check";
    EXPECT_EQ(window->windowTitle(), QStringLiteral("Web Update")) << "the check's caption";
    ASSERT_FALSE(shown.isEmpty());
    EXPECT_EQ(shown.first(), QStringLiteral("Software update check.."));
    EXPECT_EQ(shown.last(), QStringLiteral("Update download completed")) << shown.join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(main->hWndUpdate, 0) << "no update tool was started";

    // The download is whole and waits to be installed; the user was asked.
    EXPECT_EQ(readAll(root.path() + QStringLiteral("/downloads/Setup.run")), setup);
    EXPECT_EQ(ReadRegString(0, QStringLiteral("WebUpdate"), QStringLiteral("WebUpdReadyAndWaiting")), QStringLiteral("1"));
    EXPECT_TRUE(prompts.contains(QStringLiteral("A software update has been downloaded and is ready to install.")))
        << prompts.join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(server->Requests(QStringLiteral("SoftwareUpdateQuery.php")).size(), 1);
}

// What the download window says at the end of a check that found nothing:
// an answered query means no update; a check the service did not answer, or
// refused, says that it failed, and a message tells the user why.
TEST_F(EmbeddedUpdateTest, ACheckThatReachedNoServiceDoesNotClaimThereIsNoUpdate)
{
    SetFeatures({swWebUpdateMenu, swWebUpdate}, fmAdd);
    QTcpServer closed;
    ASSERT_TRUE(closed.listen(QHostAddress::LocalHost));
    const QString refused = QStringLiteral("https://127.0.0.1:%1/").arg(closed.serverPort());
    closed.close();
    // Takes the connection and never answers.
    QTcpServer silent;
    ASSERT_TRUE(silent.listen(QHostAddress::LocalHost));
    const struct {
        const char* name;
        QString address;
        const char* answer;
        const char* last;
        const char* told; // the message after the window, if any
    } cases[] = {
        {"answered, nothing newer", server->Base(), "end\r\n", "No update available", nullptr},
        {"refused by the service", server->Base(), "ERROR unknown product\r\n", "Update check failed",
         "The update check failed: the update service refused the query: ERROR unknown product"},
        {"no service address set", QString(), "end\r\n", "Update check failed",
         "The update check failed: no valid address of the update service"},
        {"no service at the address", refused, "end\r\n", "Update check failed",
         "The update check failed: connection refused (no update service answers at the address)"},
        {"a service that never answers", QStringLiteral("https://127.0.0.1:%1/").arg(silent.serverPort()), "end\r\n",
         "Update check failed", "The update check failed: the connection timed out"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(server->SetInventory(c.answer));
        WriteRegString(0, QStringLiteral("WebUpdate"), QStringLiteral("ServiceAddress"), c.address);
        QString last;
        QTimer watch;
        QObject::connect(&watch, &QTimer::timeout, [&] {
            auto* w = dynamic_cast<TfrmDownload*>(StartupWindow(QStringLiteral("TfrmDownload")));
            if (w && w->isVisible())
                last = w->lblPrompt->text();
        });
        watch.start(5);
        prompts.clear();
        main->ExecuteMainAction(QStringLiteral("actHelpWebUpdate"));
        watch.stop();
        EXPECT_EQ(last, QLatin1String(c.last));
        EXPECT_EQ(prompts, c.told ? QStringList{QLatin1String(c.told)} : QStringList())
            << prompts.join(QLatin1Char('|')).toStdString();
    }
    auto* window = dynamic_cast<TfrmDownload*>(StartupWindow(QStringLiteral("TfrmDownload")));
    ASSERT_NE(window, nullptr);
    window->SetPrompt(QStringLiteral("Update check failed"));
    window->show();
    QApplication::processEvents();
    EXPECT_GE(window->lblPrompt->width(), window->lblPrompt->sizeHint().width());
    EXPECT_TRUE(window->grab().save(QStringLiteral(QV_BIN_DIR "/shell-update-check-failed.png")));
    window->hide();
}

} // namespace
