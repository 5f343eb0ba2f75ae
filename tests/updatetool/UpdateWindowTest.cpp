// The update window in this process, driven offscreen: its texts, its three
// looks and their settings, the progress display, and a real download and
// the settings window against the stand-in service, with screenshots.
#include "foundation/TimeTrack.h"
#include "tests/updatetool/UpdateToolFixture.h"
#include "webupdate/ConWebUpdate.h"
#include "webupdate/ui/settings.h"

#include <QAction>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QStatusBar>
#include <QTcpServer>
#include <QTest>
#include <QTimer>
#include <QUrl>

namespace {

// Builds TfrmUpdate windows inside the test process and drives them by their actions, labels and
// callbacks. UpdateWindow tests need a settings sandbox and no service, while UpdateWindowOnline
// tests add the HTTPS server and the result-code listener of UpdateToolTest. A check begins in
// FormCreate and goes on in the event loop, so a test waits there until Reason() is filled or the
// SetOnEnd callback has fired. What one window stores when it closes is read back by a second
// window, from the settings, or by the real tool started as a process.
const QString kShots = QStringLiteral(QV_BIN_DIR "/updatetool-shots");

// Returns false when the picture could not be written, which the callers check. grab() paints the
// widget into a pixmap itself, so no real screen is needed.
bool saveShot(QWidget& w, const char* name)
{
    // QPixmap::save does not create folders. mkpath also succeeds when the folder is there
    // already, so each shot can call it.
    QDir().mkpath(kShots);
    return w.grab().save(kShots + QLatin1Char('/') + QLatin1String(name));
}

TEST(UpdateTexts, ElapsedTimesAndTheTrayTip)
{
    // 3725000 ms are 3725 s, that is 1 h, 2 min and 5 s. The hours appear from 3600000 ms on, and
    // 59999 ms give 00:59 because part seconds are cut off, not rounded.
    const struct {
        int64_t ms;
        const char* text;
    } times[] = {
        {3725000, "01:02:05"}, {65000, "01:05"},      {0, "00:00"},
        {59999, "00:59"},      {3600000, "01:00:00"}, {61 * 3600000LL, "01:00:00"}, // hours wrap at 60
    };
    for (const auto& t : times)
        EXPECT_EQ(FormatElapsed(t.ms), QLatin1String(t.text)) << t.ms;

    EXPECT_EQ(TrayTip(QStringLiteral("Quibrel Vextane - Advanced")), QStringLiteral("Quibrel Vextane - Advanced Web Update"));
    // This title has 72 characters by itself, so the cut at 63 falls inside it and nothing of the
    // "Web Update" suffix remains.
    const QString longTitle = QStringLiteral("Quibrel Vextane - Advanced - C:/Jobs/Building 7/Patch panels level 3.qzj");
    const QString tip = TrayTip(longTitle);
    EXPECT_EQ(tip.size(), 63);
    EXPECT_EQ(tip, longTitle.left(63));
}

class UpdateWindow : public WebUpdateSandbox {};

TEST_F(UpdateWindow, TheCommandLine)
{
    // A refused case has no check, since its window holds a reason instead of parsed values.
    const struct Case {
        const char* name;
        QStringList args;
        bool accepted;
        std::function<void(const TfrmUpdate&)> check;
    } cases[] = {
        {"names ignore case, values keep it", {"/Version=5.2", "/TITLE=Quibrel Vextane - Advanced"}, true,
         [](const TfrmUpdate& w) {
             EXPECT_EQ(w.Version, QStringLiteral("5.2"));
             EXPECT_EQ(w.sWinTitle, QStringLiteral("Quibrel Vextane - Advanced"));
         }},
        {"flags take any value, even 0", {"/perform=0", "/show=", "/test=no"}, true,
         [](const TfrmUpdate& w) { EXPECT_TRUE(w.bPerform && w.bShow && w.bTest); }},
        {"the caller's quotes and blanks", {"  /from=\"/opt/Quibrel Vextane/quibrel-vextane\"  ", "/oem=\"Orlenby\""}, true,
         [](const TfrmUpdate& w) {
             // The blanks around the argument and the quotes around the value are gone, but the
             // blank inside the path stays.
             EXPECT_EQ(w.sCallingExe, QStringLiteral("/opt/Quibrel Vextane/quibrel-vextane"));
             EXPECT_EQ(w.Brand, QStringLiteral("Orlenby"));
         }},
        {"a value runs to the end of the argument", {"/regkey=Software\\A=B\\C Software", "/product=x=y"}, true,
         [](const TfrmUpdate& w) {
             // The first '=' alone separates name and value: "/product=x=y" gives the name
             // "product" and the value "x=y".
             EXPECT_EQ(w.RegKey, QStringLiteral("Software\\A=B\\C Software"));
             EXPECT_EQ(w.Product, QStringLiteral("x=y"));
         }},
        {"'=' is required", {"/version=5.2.0.30", "/perform"}, false, {}},
        {"a name must be whole", {"/versions=1"}, false, {}},
        {"an argument without '/'", {"show"}, false, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new window for each case, so that no flag or value of the case before can satisfy a
        // check.
        TfrmUpdate w;
        bool ended = false;
        w.SetOnEnd([&] { ended = true; });
        EXPECT_EQ(w.ParseCommandLine(c.args), c.accepted);
        // Calling an empty std::function throws, so the cases without a check are skipped here.
        if (c.check)
            c.check(w);
        if (c.accepted) {
            EXPECT_FALSE(ended);
            continue;
        }
        // An unknown argument ends the tool once its window has said so.
        EXPECT_FALSE(ended);
        // The test never calls show(), so ParseCommandLine itself must have opened the window.
        EXPECT_TRUE(w.isVisible());
        EXPECT_TRUE(w.Reason().startsWith(QStringLiteral("Unknown argument"))) << w.Reason().toStdString();
        EXPECT_EQ(w.lblTagline->text(), w.Reason());
        w.close();
        EXPECT_TRUE(ended);
    }
    // An overlong value is shortened, not refused: of 20000 characters the first 9999 are kept.
    TfrmUpdate w;
    ASSERT_TRUE(w.ParseCommandLine({QStringLiteral("/title=") + QString(20000, QLatin1Char('t'))}));
    EXPECT_EQ(w.sWinTitle.size(), 9999);
}

TEST_F(UpdateWindow, DetailsCyclesThroughThreeLooksThatTheNextRunKeeps)
{
    // Describes a look in three characters: "DC-" means Details checked, captions shown, status
    // bar hidden. isHidden() is asked because it reports the widget's own state, whereas
    // isVisible() is also false while the parent window is not shown.
    auto looks = [](const TfrmUpdate& w) {
        return QStringLiteral("%1%2%3")
            .arg(w.actDetails->isChecked() ? 'D' : '-')
            .arg(w.pnlCaptions->isHidden() ? '-' : 'C')
            .arg(w.StatusBar->isHidden() ? '-' : 'S');
    };
    // The heights are compared with each other, not with fixed numbers, because they depend on the
    // style and fonts of the machine. The third one outlives the block for the comparison with the
    // second window.
    int plain = 0, captions = 0, status = 0;
    {
        TfrmUpdate w;
        w.LoadWindowSettings();
        w.show();
        EXPECT_EQ(looks(w), QStringLiteral("---"));
        plain = w.height();
        w.actDetails->trigger();
        EXPECT_EQ(looks(w), QStringLiteral("DC-"));
        captions = w.height();
        w.actDetails->trigger();
        EXPECT_EQ(looks(w), QStringLiteral("DCS"));
        status = w.height();
        w.actDetails->trigger();
        EXPECT_EQ(looks(w), QStringLiteral("---"));
        // Back at the first look the window must have its exact old height, or it would grow with
        // each round of Details.
        EXPECT_EQ(w.height(), plain);
        EXPECT_LT(plain, captions);
        EXPECT_LT(captions, status);
        EXPECT_GE(w.width(), 410);

        // Two steps from "---" lead to "DCS". With this look and a moved position, restored
        // settings can be told from the defaults.
        w.actDetails->trigger();
        w.actDetails->trigger();
        w.move(120, 90);
        w.close(); // the tool ends and saves its window
        EXPECT_TRUE(w.Ended());
    }
    // A second window in the same process stands for the next run: it knows the look, height and
    // position from the stored settings alone.
    TfrmUpdate again;
    again.LoadWindowSettings();
    again.show();
    EXPECT_EQ(looks(again), QStringLiteral("DCS"));
    EXPECT_EQ(again.height(), status);
    EXPECT_EQ(again.pos(), QPoint(120, 90));
}

TEST_F(UpdateWindow, TheSettingsFileOfOlderVersionsIsReadOnceThenDeleted)
{
    // FormLeft is x and FormTop is y, hence QPoint(50, 40) below. Details=1 stands for the middle
    // look, with captions but no status bar.
    ASSERT_TRUE(writeFile(TConnectionSettings::LegacyFileName(), "[Main]\r\nFormTop=40\r\nFormLeft=50\r\nDetails=1\r\n"));
    TfrmUpdate w;
    w.LoadWindowSettings();
    w.show();
    EXPECT_EQ(w.pos(), QPoint(50, 40));
    EXPECT_FALSE(w.pnlCaptions->isHidden());
    EXPECT_TRUE(w.StatusBar->isHidden());
    EXPECT_FALSE(QFileInfo::exists(TConnectionSettings::LegacyFileName()));
}

TEST_F(UpdateWindow, ProgressShowsSizeTimeAndRateSinceTheDownloadBegan)
{
    // The test's own clock. The tick source reads this variable by reference, so moving it forward
    // replaces waiting.
    uint32_t now = 5000;
    SetTickCountSource([&] { return now; });
    auto e = TUpdateObject::CreateTyped(0, QStringLiteral("update:1048576:abc:5.2.0.31:Setup.run"));
    ASSERT_TRUE(e);
    // Fresh: 262144 bytes in 2 s are 128Kb/s, and the missing 786432 bytes take 6 s more. Resumed:
    // only the new 131072 bytes count, again 128Kb/s, with 393216 bytes or 3 s to go. Last: 32768
    // bytes in half a second are 64Kb/s, and with nothing left the "left" part is dropped.
    const struct {
        const char* name;
        int64_t from, to; // received at the first and the second report
        uint32_t ms;      // between them
        const char* time;
        const char* rate;
        const char* size;
    } cases[] = {
        {"a fresh download", 0, 262144, 2000, "00:02 elapsed, 00:06 left", "128Kb/s", "256Kb of 1024Kb"},
        // A resumed one: the bytes of the earlier run do not count as speed.
        {"a resumed download", 524288, 655360, 1000, "00:01 elapsed, 00:03 left", "128Kb/s", "640Kb of 1024Kb"},
        {"the last chunk", 1015808, 1048576, 500, "00:00", "64Kb/s", "1024Kb of 1024Kb"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TfrmUpdate w;
        e->SetReceived(c.from);
        // The first report a window gets fixes the tick and the byte count from which time and
        // rate are measured. This is why each case has its own window.
        w.ProgressCallBack(e.get());
        now += c.ms;
        // The transfer moves the entry's own start tick at every chunk.
        e->SetTixStart(now);
        e->SetReceived(c.to);
        w.ProgressCallBack(e.get());
        EXPECT_EQ(w.lblTime->text(), QLatin1String(c.time));
        EXPECT_EQ(w.StatusPanels[2]->text(), QLatin1String(c.rate));
        EXPECT_EQ(w.lblSize->text(), QLatin1String(c.size));
        // Compares value/maximum with received/size by cross multiplication, which avoids
        // rounding. The 64-bit factor is needed because the product can exceed an int.
        EXPECT_EQ(w.Gauge->value() * int64_t(1048576), c.to * w.Gauge->maximum());
        EXPECT_EQ(w.lblFile->text(), QStringLiteral("Setup.run"));
        EXPECT_EQ(w.lblVersion->text(), QStringLiteral("5.2.0.31"));
    }
    // An entry without a file name (the query) measures from its first
    // report too, not from the machine's start.
    now = 16000000; // about 4 h 27 min after the start
    e->SetFileName(QString());
    e->SetReceived(0);
    e->SetTixStart(now);
    TfrmUpdate w;
    w.ProgressCallBack(e.get());
    now += 3000;
    w.ProgressCallBack(e.get());
    EXPECT_EQ(w.lblTime->text(), QStringLiteral("00:03"));
    // The source refers to the local variable now, so it has to be taken out before this function
    // returns.
    SetTickCountSource({});
}

TEST_F(UpdateWindow, WithoutANotificationAreaHidingMinimises)
{
    TfrmUpdate w;
    w.LoadWindowSettings();
    w.InstallTrayIcon(); // none offscreen
    w.show();
    ASSERT_EQ(w.TrayIcon, nullptr);
    // Without a tray icon the user could not bring a hidden window back, so the same action has to
    // leave it on the task bar.
    w.actTrayShowHideExecute();
    EXPECT_TRUE(w.isMinimized());
    EXPECT_FALSE(w.isHidden());
    // The window must be restored first, or the minimised state checked after Escape could still
    // be that of the action above.
    w.showNormal();
    QTest::keyClick(&w, Qt::Key_Escape);
    EXPECT_TRUE(w.isMinimized());
    EXPECT_FALSE(w.Ended()); // Escape never closes the tool
}

// With the service: a download in this process, and the settings window.
class UpdateWindowOnline : public UpdateToolTest {};

// Started alone, a check whose answer lists nothing newer says so; only a
// query the service did not answer, or refused, is a failed check.
TEST_F(UpdateWindowOnline, ACheckThatFoundNothingNewerIsNoFailure)
{
    // A refusal is quoted in full behind the fixed lead-in, so the user sees the service's own
    // words. An answer with nothing but "end" is a complete, empty list.
    const struct {
        const char* name;
        QByteArray answer;
        const char* reason;
    } cases[] = {{"nothing newer", "end\r\n", "No updates available at this time"},
                 {"refused", "ERROR unknown product\r\n",
                  "The update check failed: The update service refused the query: ERROR unknown product"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(server->SetInventory(c.answer));
        TfrmUpdate w;
        bool ended = false;
        w.SetOnEnd([&] { ended = true; });
        w.FormCreate({QStringLiteral("/version=5.2.0.30"), QStringLiteral("/regkey=") + regKey});
        w.show();
        // Also stops at ended, so a window that closes by itself fails at the next line at once
        // instead of after the whole timeout.
        ASSERT_TRUE(QTest::qWaitFor([&] { return !w.Reason().isEmpty() || ended; }, 20000));
        EXPECT_FALSE(ended);
        EXPECT_EQ(w.Reason(), QLatin1String(c.reason));
        EXPECT_EQ(w.lblTagline->text(), w.Reason());
        EXPECT_EQ(server->Requests(QStringLiteral("SoftwareUpdateQuery.php")).size(), 1);
        if (c.answer.startsWith("end")) {
            EXPECT_TRUE(saveShot(w, "update-nothing-newer.png"));
        }
        w.actClose->trigger();
        EXPECT_TRUE(ended);
        // Clears the recorded requests, on which the count of one query in the next round depends.
        ASSERT_TRUE(server->Reset());
    }
}

// No service at the address: the reason is the refused connection, not a
// socket error number.
TEST_F(UpdateWindowOnline, ARefusedConnectionIsWordedAsSuch)
{
    // Listening without a port number lets the system pick a free one. Once the listener is
    // closed, a connection to that port is refused at once and does not time out.
    QTcpServer closed;
    ASSERT_TRUE(closed.listen(QHostAddress::LocalHost));
    // Has to be read before close(), after which serverPort() returns 0.
    const quint16 port = closed.serverPort();
    closed.close();
    // Replaces the address of the running service that SetUp wrote, and must come before
    // FormCreate starts the check.
    WriteRegString(0, QStringLiteral("WebUpdate"), QStringLiteral("ServiceAddress"),
                   QStringLiteral("https://127.0.0.1:%1/").arg(port));
    TfrmUpdate w;
    w.FormCreate({QStringLiteral("/version=5.2.0.30"), QStringLiteral("/regkey=") + regKey});
    w.show();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !w.Reason().isEmpty(); }, 20000));
    EXPECT_EQ(w.Reason(), "The update check failed: connection refused (no update service answers at the address)");
    EXPECT_FALSE(w.lblTagline->text().contains("10061"));
    EXPECT_FALSE(w.lblTagline->text().contains("Socket"));
    w.actClose->trigger();
}

TEST_F(UpdateWindowOnline, ThePlainWindowTheCaptionsAndTheStatusBarDuringADownload)
{
    offerServed(QStringLiteral("Setup.run"), 400000);
    // Three chunks, then the service stalls: the shots show a download under way.
    ASSERT_TRUE(server->SetFaults(R"([{"kind":"stall","at":100000,"seconds":15}])"));

    TfrmUpdate w;
    bool ended = false;
    w.SetOnEnd([&] { ended = true; });
    w.FormCreate({QStringLiteral("/version=5.2.0.30"), QStringLiteral("/regkey=") + regKey});
    ASSERT_FALSE(w.Ended());
    w.show();

    QStringList shot;
    int heights[3] = {};
    QString state, rate, buffer, size;
    QTimer poll;
    poll.setInterval(20);
    QObject::connect(&poll, &QTimer::timeout, [&] {
        // Waits for the third chunk and takes the shots once: later ticks find the list filled and
        // return.
        if (!shot.isEmpty() || w.Gauge->value() < 3 * 32768)
            return;
        EXPECT_TRUE(w.InProgress());
        const char* names[] = {"update-window.png", "update-window-captions.png", "update-window-status.png"};
        for (int i = 0; i < 3; ++i) {
            if (i > 0)
                w.actDetails->trigger();
            // Layout and resizing are finished in the event loop. Without this call the height and
            // the picture could still show the look before.
            QCoreApplication::processEvents();
            heights[i] = w.height();
            EXPECT_TRUE(saveShot(w, names[i]));
            shot << QLatin1String(names[i]);
        }
        // Read while the transfer still runs, since stopping it may change what the panels say.
        state = w.StatusPanels[0]->text();
        rate = w.StatusPanels[2]->text();
        buffer = w.StatusPanels[3]->text();
        size = w.lblSize->text();
        w.actClose->trigger(); // Stop
    });
    poll.start();
    // Stopping is enough to end the tool: no second click on the action follows.
    EXPECT_TRUE(waitFor([&] { return ended; }, 20000));
    poll.stop();
    // If the download never reached the third chunk, the heights are still zero and the checks
    // below would mean nothing.
    ASSERT_EQ(shot.size(), 3);
    EXPECT_LT(heights[0], heights[1]);
    EXPECT_LT(heights[1], heights[2]);
    EXPECT_FALSE(state.trimmed().isEmpty());
    EXPECT_TRUE(rate.endsWith(QStringLiteral("/s"))) << rate.toStdString();
    EXPECT_TRUE(buffer.startsWith(QStringLiteral(" Buf: "))) << buffer.toStdString();
    // 98304 / 1024 is 96, and 400000 / 1024 is 390.625, shown with two decimals as 390.62.
    EXPECT_EQ(size, QStringLiteral("96Kb of 390.62Kb"));
    // Stopped, the download resumes at the next run.
    EXPECT_EQ(setting(QStringLiteral("Received"), QStringLiteral("update1")), QString::number(3 * 32768));
}

TEST_F(UpdateWindowOnline, TheShowArgumentOpensTheSettingsAndTheNextRunUsesThem)
{
    const int proxyPort = server->Port("proxy");
    bool edited = false;
    TfrmUpdate w;
    // Must be queued before FormCreate, which returns only after the settings window is closed.
    // The timer fires in that window's event loop and plays the user.
    QTimer::singleShot(0, [&] {
        TfrmUpdateSettings* s = w.UpdateSettings();
        ASSERT_TRUE(s);
        EXPECT_TRUE(s->isVisible());
        // The enum value serves as list index, so the order of the list must follow the enum. It
        // is also the number stored, "1" below.
        s->cboPtype->setCurrentIndex(ptHttp);
        // keyClicks types into the text already there, so both fields are emptied first.
        s->ProxyServer->clear();
        QTest::keyClicks(s->ProxyServer, QStringLiteral("127.0.0.1"));
        s->ProxyPort->clear();
        QTest::keyClicks(s->ProxyPort, QString::number(proxyPort));
        QTest::mouseClick(s->btnOk, Qt::LeftButton);
        edited = true;
    });
    w.FormCreate({QStringLiteral("/regkey=") + regKey, QStringLiteral("/show=1")});
    EXPECT_TRUE(edited);
    EXPECT_FALSE(w.Ended()); // the window stays for the user
    EXPECT_TRUE(w.actUpdate->isEnabled());
    w.close();
    ASSERT_TRUE(w.Ended());
    EXPECT_EQ(setting(QStringLiteral("SocketProxyType")), QStringLiteral("1"));
    EXPECT_EQ(setting(QStringLiteral("SocketProxyPort")), QString::number(proxyPort));

    offer(QStringLiteral("Setup.run"), installerScript());
    // A separate process, which can know the proxy only from the stored settings because the
    // arguments do not name it.
    const Run r = run(callerArgs());
    ASSERT_TRUE(r.finished);
    EXPECT_EQ(r.exit, 0) << r.err.toStdString();
    // The query and the download, each through a tunnel of the proxy (https).
    QStringList proxied;
    // The log mixes proxy entries with those of the service, and only the former have a "proxy"
    // key.
    for (const QJsonValue& v : server->Log())
        if (v.toObject().contains(QStringLiteral("proxy")))
            proxied << v.toObject().value(QStringLiteral("proxy")).toString() + QLatin1Char(' ')
                           + v.toObject().value(QStringLiteral("target")).toString();
    const QString tunnel = QStringLiteral("CONNECT ") + QUrl(server->Base()).authority();
    EXPECT_EQ(proxied, (QStringList{tunnel, tunnel}));
    // One query and one download at the service match the two tunnels, so neither request went
    // around the proxy.
    EXPECT_EQ(server->Requests(QStringLiteral("SoftwareUpdateQuery.php")).size(), 1);
    EXPECT_EQ(server->Requests(QStringLiteral("SoftwareDownloadFile.php")).size(), 1);
    EXPECT_EQ(md5Hex(readAll(downloads() + QStringLiteral("/Setup.run"))), md5Hex(installerScript()));
}

} // namespace

namespace {

// A run that did nothing says why: the window shows the reason (no service
// address is set), stays until the user closes it, and Details shows what
// the run logged.
TEST_F(UpdateWindow, ARunThatDidNothingShowsWhyAndItsDetails)
{
    TfrmUpdate w;
    bool ended = false;
    w.SetOnEnd([&] { ended = true; });
    w.FormCreate({QStringLiteral("/version=5.2.0.30"), QStringLiteral("/regkey=Software\\Orlenby\\Quibrel Vextane Software")});
    w.show();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !w.Reason().isEmpty() || ended; }, 10000));
    EXPECT_FALSE(ended);
    EXPECT_TRUE(w.isVisible());
    EXPECT_TRUE(w.Reason().contains(QStringLiteral("No valid address of the update service"))) << w.Reason().toStdString();
    EXPECT_EQ(w.lblTagline->text(), w.Reason());
    EXPECT_TRUE(w.pnlDetails->isHidden());
    EXPECT_TRUE(saveShot(w, "update-reason.png"));

    w.actDetails->trigger();
    EXPECT_FALSE(w.pnlCaptions->isHidden());
    EXPECT_FALSE(w.pnlDetails->isHidden());
    EXPECT_TRUE(w.mmoDetails->toPlainText().contains(QStringLiteral("No valid address of the update service")));
    // The window has to grow with the details, or their lower edge would be cut off.
    EXPECT_GE(w.height(), w.pnlDetails->geometry().bottom());
    EXPECT_TRUE(saveShot(w, "update-reason-details.png"));

    w.actClose->trigger(); // "Close"
    EXPECT_TRUE(ended);
}

// The calling program's own check at its start: a failed check ends without
// a window, the reason in the log only.
TEST_F(UpdateWindow, AFailedStartUpCheckOfTheCallerEndsWithoutAWindow)
{
    TfrmUpdate w;
    bool ended = false;
    w.SetOnEnd([&] { ended = true; });
    w.FormCreate({QStringLiteral("/version=5.2.0.30"), QStringLiteral("/regkey=Software\\Orlenby\\Quibrel Vextane Software"),
                  QStringLiteral("/startup=1")});
    EXPECT_TRUE(w.bStartup);
    // Set by hand because no calling program runs here. It must be set before the event loop runs,
    // where the check fails and the window decides whether to stay.
    w.CallerFound = true; // as when the program that started it answers
    w.show();
    ASSERT_TRUE(QTest::qWaitFor([&] { return ended; }, 10000));
    // show() had made it visible, so ending must have hidden it again.
    EXPECT_FALSE(w.isVisible());
}

} // namespace
