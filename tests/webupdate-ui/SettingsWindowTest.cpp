// The connection settings: where their values come from, how they are
// stored, and the window that edits them, driven offscreen.
#include "platform/ini/IniFile.h"
#include "tests/webupdate/WebUpdateFixture.h"
#include "webupdate/ui/settings.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QTest>

namespace {

// Runs on the sandbox's own store and older settings file, so each layer that Load combines can be
// set up by itself.
class ConnectionSettings : public WebUpdateSandbox {
protected:
    void legacy(const QByteArray& text) { ASSERT_TRUE(writeFile(TConnectionSettings::LegacyFileName(), text)); }
    // Reads the raw stored text and bypasses Load, which shows what is really in the store and not
    // what the settings object makes of it.
    static QString stored(const char* name) { return ReadRegString(0, QStringLiteral("WebUpdate"), QLatin1String(name)); }
    // Joins the content of all files in the store's directory. A search for a password in clear
    // then does not depend on which file the value went to.
    static QByteArray settingsFile()
    {
        QByteArray all;
        for (const QFileInfo& fi : QDir(qEnvironmentVariable("QV_REGISTRY_DIR")).entryInfoList(QDir::Files))
            all += readAll(fi.filePath());
        return all;
    }
};

TEST_F(ConnectionSettings, TheDesktopProxyTheOlderSettingsFileAndTheStoredValues)
{
    struct Case {
        const char* name;
        const char* http_proxy;
        QByteArray legacy; // empty: no such file
        int type;
        const char* server;
        const char* port;
        int level;
    } cases[] = {
        {"no older file empties the desktop's proxy", "http://proxy1:8080/", "", ptNone, "", "", 2},
        {"an older file without a server keeps the desktop's", "http://proxy1:8080", "[Socket]\r\nSocketLogging=1\r\n",
         ptHttp, "proxy1", "8080", 1},
        {"a bare host and port", "proxy2:3128", "[Socket]\r\n", ptHttp, "proxy2", "3128", 2},
        {"the older file wins over the desktop", "http://proxy1:8080",
         "[Socket]\r\nSocketProxyType=4\r\nSocketProxyServer=socks.lan\r\nSocketProxyPort=1080\r\n", ptSocks5,
         "socks.lan", "1080", 2},
        {"no desktop proxy", "", "[Socket]\r\nSocketProxyServer=old.lan\r\n", ptNone, "old.lan", "", 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case decides anew whether the file exists, and its mere presence changes the
        // result, so the one from the previous case has to go.
        QFile::remove(TConnectionSettings::LegacyFileName());
        if (!c.legacy.isEmpty())
            legacy(c.legacy);
        qputenv("http_proxy", c.http_proxy);
        const TConnectionSettings s = TConnectionSettings::Load();
        EXPECT_EQ(s.ProxyType, c.type);
        EXPECT_EQ(s.ProxyServer, QLatin1String(c.server));
        EXPECT_EQ(s.ProxyPort, QLatin1String(c.port));
        EXPECT_EQ(s.LogLevel, c.level);
    }
    // The variable belongs to the whole process and would otherwise feed the desktop layer of
    // every later Load.
    qunsetenv("http_proxy");

    // Stored values come last and win.
    legacy("[Socket]\r\nSocketProxyType=1\r\nSocketProxyServer=old.lan\r\nSocketProxyUser=bob\r\n"
           "SocketProxyPass=legacy-pass\r\n");
    // Only the server is stored, so the layers are seen to merge value by value: new.lan replaces
    // old.lan, while type, user and password still come from the older file.
    WriteRegString(0, QStringLiteral("WebUpdate"), QStringLiteral("SocketProxyServer"), QStringLiteral("new.lan"));
    const TConnectionSettings s = TConnectionSettings::Load();
    EXPECT_EQ(s.ProxyType, ptHttp);
    EXPECT_EQ(s.ProxyServer, QStringLiteral("new.lan"));
    EXPECT_EQ(s.ProxyUser, QStringLiteral("bob"));
    EXPECT_EQ(s.ProxyPass, QStringLiteral("legacy-pass"));
}

TEST_F(ConnectionSettings, ThePasswordIsNeverStoredInClear)
{
    // An older version stored it in clear: read as it is, protected at the next save.
    WriteRegString(0, QStringLiteral("WebUpdate"), QStringLiteral("SocketProxyPass"), QStringLiteral("plain-Secret1"));
    TConnectionSettings s = TConnectionSettings::Load();
    EXPECT_EQ(s.ProxyPass, QStringLiteral("plain-Secret1"));
    ASSERT_TRUE(s.Save());
    EXPECT_FALSE(settingsFile().contains("plain-Secret1"));
    // Checks the value itself as well as the files, so a password missing from the files for some
    // other reason would not be enough. Loading it again must still give the original text.
    EXPECT_NE(stored("SocketProxyPass"), QStringLiteral("plain-Secret1"));
    EXPECT_EQ(TConnectionSettings::Load().ProxyPass, QStringLiteral("plain-Secret1"));
    // Flags and levels are stored as text: false becomes "0", and the level nobody set is the
    // default 2.
    EXPECT_EQ(stored("SocketProxyAuth"), QStringLiteral("0"));
    EXPECT_EQ(stored("SocketLogging"), QStringLiteral("2"));
}

// Starts each test from a full set of stored values that differ from the defaults, so a field the
// window failed to load would stand out.
class SettingsWindow : public ConnectionSettings {
protected:
    void SetUp() override
    {
        ConnectionSettings::SetUp();
        TConnectionSettings s;
        s.ProxyType = ptSocks5;
        s.ProxyServer = QStringLiteral("socks.lan");
        s.ProxyPort = QStringLiteral("1080");
        s.ProxyAuth = true;
        s.ProxyUser = QStringLiteral("alice");
        s.ProxyPass = QStringLiteral("Secret-9");
        s.LogLevel = 1;
        // A fatal failure in SetUp keeps the test body from running, so no test judges the window
        // against values that were not stored.
        ASSERT_TRUE(s.Save());
        QFile::remove(TConnectionSettings::LegacyFileName());
        legacy("[Socket]\r\n"); // keeps the stored values' defaults from being emptied
    }
    // The order is server, port, login box, user and password, and the lists in the tests have to
    // follow it.
    static QList<bool> enabled(const TfrmUpdateSettings& w)
    {
        return {w.ProxyServer->isEnabled(), w.ProxyPort->isEnabled(), w.cbxProxyAuth->isEnabled(),
                w.ProxyUser->isEnabled(), w.ProxyPass->isEnabled()};
    }
    // Uses arrow keys so the box reports the change as it does for a user. At most one of the two
    // loops has work to do. The index must exist in the box: past either end the keys change
    // nothing and the loop would not finish.
    static void choose(QComboBox* box, int index)
    {
        box->setFocus();
        while (box->currentIndex() < index)
            QTest::keyClick(box, Qt::Key_Down);
        while (box->currentIndex() > index)
            QTest::keyClick(box, Qt::Key_Up);
    }
    // Selecting everything first makes the first key replace the old text instead of adding to it.
    // The field has to be enabled, as a disabled one takes no keys.
    static void retype(QLineEdit* edit, const QString& text)
    {
        edit->setFocus();
        edit->selectAll();
        QTest::keyClicks(edit, text);
    }
};

TEST_F(SettingsWindow, ShowsTheStoredValues)
{
    TfrmUpdateSettings w;
    w.show();
    EXPECT_EQ(w.windowTitle(), QStringLiteral("Update Settings"));
    // The fields are filled when the window is shown, so they are checked after show() and not
    // right after construction.
    EXPECT_EQ(w.GetProxyType(), ptSocks5);
    EXPECT_EQ(w.cboPtype->currentText(), QStringLiteral("Socks 5"));
    EXPECT_EQ(w.cboLog->currentText(), QStringLiteral("Highlights"));
    EXPECT_EQ(w.ProxyServer->text(), QStringLiteral("socks.lan"));
    EXPECT_EQ(w.ProxyPass->text(), QStringLiteral("Secret-9"));
    EXPECT_EQ(w.ProxyPass->echoMode(), QLineEdit::Password);
    EXPECT_TRUE(w.cbxProxyAuth->isChecked());
    EXPECT_EQ(enabled(w), (QList<bool>{true, true, true, true, true}));
}

TEST_F(SettingsWindow, EnablingFollowsTheTypeAndTheLoginBox)
{
    TfrmUpdateSettings w;
    w.show();
    // Each step continues from the state the previous one left. Server, port and login box depend
    // on the type alone; user and password also need the login ticked. So ptNone disables all five
    // even with the login on, and ptHttp without login leaves the first three enabled.
    struct Step {
        int type;
        bool login;
        QList<bool> enabled; // server, port, login box, user, password
    } steps[] = {
        {ptNone, true, {false, false, false, false, false}},
        {ptHttp, true, {true, true, true, true, true}},
        {ptHttp, false, {true, true, true, false, false}},
        {ptSocks4, false, {true, true, true, false, false}},
        {ptNone, false, {false, false, false, false, false}},
        {ptSocks4a, true, {true, true, true, true, true}},
    };
    for (const Step& s : steps) {
        choose(w.cboPtype, s.type);
        if (w.cbxProxyAuth->isChecked() != s.login) {
            // A disabled box ignores clicks, so its state can then only be set directly.
            if (w.cbxProxyAuth->isEnabled())
                QTest::mouseClick(w.cbxProxyAuth, Qt::LeftButton);
            else
                w.cbxProxyAuth->setChecked(s.login);
        }
        EXPECT_EQ(enabled(w), s.enabled) << s.type << " " << s.login;
    }
}

TEST_F(SettingsWindow, OkSavesTheEdits)
{
    TfrmUpdateSettings w;
    w.show();
    choose(w.cboPtype, ptHttp);
    retype(w.ProxyServer, QStringLiteral("proxy.lan"));
    retype(w.ProxyPort, QStringLiteral("3128"));
    // Typed while the login box is still ticked; once it is off, the password field is disabled
    // and would not accept the keys.
    retype(w.ProxyPass, QStringLiteral("New-Pass"));
    choose(w.cboLog, 3);
    QTest::mouseClick(w.cbxProxyAuth, Qt::LeftButton); // off: the login texts stay and are saved
    EXPECT_FALSE(w.ProxyUser->isEnabled());
    QTest::mouseClick(w.btnOk, Qt::LeftButton);
    EXPECT_FALSE(w.isVisible());
    EXPECT_EQ(w.GetModalResult(), plat::mrOk);
    // Read back through Load after the window has closed, so the check covers what was stored and
    // not what the fields showed.
    const TConnectionSettings s = TConnectionSettings::Load();
    EXPECT_EQ(s.ProxyType, ptHttp);
    EXPECT_EQ(s.ProxyServer, QStringLiteral("proxy.lan"));
    EXPECT_EQ(s.ProxyPort, QStringLiteral("3128"));
    EXPECT_FALSE(s.ProxyAuth);
    EXPECT_EQ(s.ProxyUser, QStringLiteral("alice"));
    EXPECT_EQ(s.ProxyPass, QStringLiteral("New-Pass"));
    EXPECT_EQ(s.LogLevel, 3);
    EXPECT_FALSE(settingsFile().contains("New-Pass"));
}

TEST_F(SettingsWindow, CancelEscapeAndTheCloseBoxPutTheLoadedValuesBackAndSaveThem)
{
    // The three passes are the button, Escape and the close box. Each builds a new window, and
    // each ends with the original values stored again, which is what the next pass starts from.
    for (int way = 0; way < 3; ++way) {
        TfrmUpdateSettings w;
        w.show();
        choose(w.cboPtype, ptNone);
        retype(w.ProxyServer, QStringLiteral("changed.lan"));
        EXPECT_FALSE(w.ProxyServer->isEnabled());
        // An edit stored behind the window's back is overwritten: the
        // window saves what it loaded.
        WriteRegString(0, QStringLiteral("WebUpdate"), QStringLiteral("SocketProxyType"), QStringLiteral("1"));
        if (way == 0)
            QTest::mouseClick(w.btnCancel, Qt::LeftButton);
        else if (way == 1)
            QTest::keyClick(&w, Qt::Key_Escape);
        else
            w.close();
        EXPECT_FALSE(w.isVisible()) << way;
        EXPECT_EQ(w.GetProxyType(), ptSocks5) << way;
        EXPECT_EQ(w.ProxyServer->text(), QStringLiteral("socks.lan")) << way;
        // The number 4 is ptSocks5. If closing merely put the fields back without saving, the 1
        // written above would still be stored.
        EXPECT_EQ(stored("SocketProxyType"), QStringLiteral("4")) << way;
        EXPECT_EQ(stored("SocketProxyServer"), QStringLiteral("socks.lan")) << way;
    }
}

TEST_F(SettingsWindow, EveryShowReloadsAndTheLayoutFollowsTheWidth)
{
    TfrmUpdateSettings w;
    w.show();
    retype(w.ProxyServer, QStringLiteral("unsaved.lan"));
    // hide() sends no close event, so the values are neither put back nor saved on this way out,
    // and the next show has to discard the typed text by itself.
    w.hide();
    WriteRegString(0, QStringLiteral("WebUpdate"), QStringLiteral("SocketProxyServer"), QStringLiteral("other.lan"));
    w.show();
    EXPECT_EQ(w.ProxyServer->text(), QStringLiteral("other.lan"));

    const int height = w.height();
    // Asks for more width and more height at once: the extra width must reach the fields, while
    // the extra height is refused.
    w.resize(w.minimumWidth() + 200, height + 100);
    QApplication::processEvents();
    EXPECT_EQ(w.height(), height) << "the window keeps its height";
    // The fields end two pixels before the window's edge. QRect::right() is the last pixel inside,
    // hence the 1 added below: in a window 400 wide, a field whose right() is 397 ends at 398.
    const int right = w.width() - 2;
    for (QWidget* edge : std::initializer_list<QWidget*>{w.cboPtype, w.ProxyPort, w.ProxyPass})
        EXPECT_EQ(edge->geometry().right() + 1, right);
    EXPECT_LT(w.lblPort->geometry().right(), w.ProxyPort->geometry().left());
    EXPECT_LT(w.ProxyServer->geometry().right(), w.lblPort->geometry().left());
    EXPECT_EQ(w.ProxyServer->width(), w.ProxyUser->width());

    const QString dir = QStringLiteral(QV_BIN_DIR "/webupdate-shots");
    QDir().mkpath(dir);
    // Back to the narrowest size for the pictures, with the events processed so the layout has
    // settled before the grab.
    w.resize(w.minimumWidth(), height);
    QApplication::processEvents();
    EXPECT_TRUE(w.grab().save(dir + QStringLiteral("/update-settings.png")));
    choose(w.cboPtype, ptNone);
    EXPECT_TRUE(w.grab().save(dir + QStringLiteral("/update-settings-no-proxy.png")));
}

TEST_F(SettingsWindow, APlainHttpServiceAddressIsRefusedAndTheWindowSaysWhy)
{
    TfrmUpdateSettings w;
    w.show();
    EXPECT_TRUE(w.lblService->isHidden()) << "no address set: nothing to say";
    // The height without the note is the reference for both later checks: the window must grow
    // when the note appears and return to exactly this when it goes.
    const int height = w.height();

    WriteRegString(0, QStringLiteral("WebUpdate"), QStringLiteral("ServiceAddress"),
                   QStringLiteral("http://updates.orlenby.test/"));
    // The address is looked at when the window is shown, so a change in the store needs a new show
    // to take effect.
    w.hide();
    w.show();
    ASSERT_FALSE(w.lblService->isHidden());
    EXPECT_TRUE(w.lblService->text().contains(QLatin1String("\"https://\""))) << w.lblService->text().toStdString();
    EXPECT_TRUE(w.lblService->text().contains(QLatin1String("Updates and problem reports are off")));
    EXPECT_GT(w.height(), height);
    EXPECT_LE(w.lblService->geometry().bottom(), w.lblLog->geometry().top()) << "the note pushes the rows down";
    EXPECT_GE(w.lblService->geometry().top(), w.lblWarning->geometry().bottom());
    // The note wraps, so the height it needs depends on its width. A smaller label would cut off
    // its last lines.
    EXPECT_GE(w.lblService->height(), w.lblService->heightForWidth(w.lblService->width())) << "every line shows";
    // The buttons move down with the rows, so the window has to grow enough to keep them inside.
    EXPECT_LE(w.pnlButtons->geometry().bottom(), w.height());
    const QString dir = QStringLiteral(QV_BIN_DIR "/webupdate-shots");
    QDir().mkpath(dir);
    EXPECT_TRUE(w.grab().save(dir + QStringLiteral("/update-settings-http-refused.png")));

    WriteRegString(0, QStringLiteral("WebUpdate"), QStringLiteral("ServiceAddress"),
                   QStringLiteral("https://updates.orlenby.test/"));
    w.hide();
    w.show();
    EXPECT_TRUE(w.lblService->isHidden());
    EXPECT_EQ(w.height(), height);
}

} // namespace
