// The main window's Help menu driven through its actions: the documents and
// web pages reach the desktop's document opener (recorded here), never a
// program start; addresses of other kinds are refused; the about box is the
// finished splash.
#include "tests/shell/ShellTestSupport.h"

#include "foundation/ProductInfo.h"
#include "foundation/regutils.h"
#include "platform/shell/Shell.h"
#include "shell/MainHelpCommands.h"
#include "shell/MainJobCommands.h"
#include "shell/MainPrint.h"
#include "foundation/Features.h"
#include "shell/Splash.h"
#include "shell/Startup.h"
#include "tests/support/ModalSupport.h"
#include "webupdate/senddata/ProbReport.h"

#include <QAction>
#include <QLabel>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QUrl>

using namespace shelltest;

namespace {

// Addresses handed to the opener since the last clear, in order. Tests compare the whole list, so
// they clear it before each new case; one leftover entry would fail the comparison.
QStringList g_helpCommandOpened;
bool recordHelpCommandOpen(const QString& url)
{
    const QUrl u(url);
    g_helpCommandOpened << (u.isLocalFile() ? u.toLocalFile() : url);
    return true;
}

// Points the data folders, brand, web address and document opener at test values. All of these
// outlive a single test, so whatever SetUp changes, TearDown has to put back.
class HelpCommands : public ShellTest {
protected:
    void SetUp() override
    {
        ShellTest::SetUp();
        ASSERT_TRUE(dir.isValid());
        // The old value is saved before it is overwritten. qgetenv gives a null array for a
        // variable that was not set, and TearDown relies on that difference.
        for (const char* name : {"QV_USER_DIR", "QV_DATA_DIR"}) {
            saved.emplace_back(name, qgetenv(name));
            const QString folder = dir.path() + QLatin1Char('/') + QLatin1String(name) + QLatin1Char('/');
            QDir().mkpath(folder);
            qputenv(name, folder.toLocal8Bit());
        }
        // Has to follow the qputenv calls, or a folder worked out from the old environment could
        // still be handed out. TearDown repeats it for the same reason after restoring the
        // variables.
        ResetDataFolderCache();
        brand = ProductInfo().OEMVersion;
        web = ProductInfo().WebAddress;
        ProductInfo().WebAddress = QStringLiteral("https://www.brand.test");
        g_helpCommandOpened.clear();
        plat::SetDocumentOpener(&recordHelpCommandOpen);
        InstallMainJobCommands(*main);
        main->UpdateMenus();
    }
    void TearDown() override
    {
        plat::SetDocumentOpener(nullptr);
        ProductInfo().OEMVersion = brand;
        ProductInfo().WebAddress = web;
        // The web page test writes these two settings. They are deleted so that a later test sees
        // the built-in defaults.
        for (const char* name : {"MakerWebAddress", "WhatsAppSupport"})
            DeleteRegValue(0, QStringLiteral("settings"), QLatin1String(name));
        for (const auto& [name, value] : saved) {
            // Null means the variable did not exist before. Putting back an empty value instead
            // would leave it set, which is not the same state.
            if (value.isNull())
                qunsetenv(name);
            else
                qputenv(name, value);
        }
        ResetDataFolderCache();
        ShellTest::TearDown();
    }
    // Makes a small file together with its missing parent folders. It returns void because
    // ASSERT_TRUE needs that; a failed assertion leaves only this helper, not the calling test.
    static void touch(const QString& path)
    {
        QDir().mkpath(QFileInfo(path).path());
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("%PDF-1.4\n");
        f.close();
        // Marked executable: it is still only opened as a document.
        f.setPermissions(f.permissions() | QFileDevice::ExeOwner);
    }
    QTemporaryDir dir;
    std::vector<std::pair<const char*, QByteArray>> saved;
    TOEMVersion brand = oemQz;
    QString web;
};

TEST_F(HelpCommands, DocumentsOpenAsDocumentsFromTheirFolders)
{
    const QString news = GetUserDataFolder() + QStringLiteral("Video/News/");
    const struct {
        const char* action;
        TOEMVersion brand;
        QString file; // made before the command; empty: made nowhere
    } cases[] = {
        {"actHelpBrochure", oemQz, news + QStringLiteral("Orlenby Brochure.pdf")},
        {"actHelpBrochure", oemQuessor, news + QStringLiteral("Quessor Brochure.pdf")},
        {"actHelpBrochure", oemVandrel, news + QStringLiteral("Vandrel Brochure.pdf")},
        {"actHelpLicence", oemQz, news + QStringLiteral("EULA.pdf")},
        {"actHelpReadme", oemQz, GetProgramDataFolder() + QStringLiteral("ReadMe.txt")},
    };
    // Each row runs its command twice, first with the file absent and then with it present, so one
    // row covers both the message and the opening.
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.action) + " " + c.file.toStdString());
        ProductInfo().OEMVersion = c.brand;
        g_helpCommandOpened.clear();
        prompts.clear();
        // Missing: said so, nothing opened.
        QFile::remove(c.file);
        // The result says that the command was run, not that a document was opened: it is true
        // here although the file is missing.
        ASSERT_TRUE(main->ExecuteMainAction(QLatin1String(c.action)));
        EXPECT_TRUE(g_helpCommandOpened.isEmpty());
        ASSERT_EQ(prompts.size(), 1);
        EXPECT_TRUE(prompts[0].contains(QFileInfo(c.file).fileName()));
        touch(c.file);
        ASSERT_TRUE(main->ExecuteMainAction(QLatin1String(c.action)));
        // The missing-file run recorded nothing, so the list must now hold exactly this one path.
        EXPECT_EQ(g_helpCommandOpened, QStringList{c.file});
    }
}

TEST_F(HelpCommands, WebPagesFollowTheBrandAndTheSettings)
{
    const struct {
        const char* action;
        TOEMVersion brand;
        const char* setting; // value of the named setting, or nullptr
        const char* value;
        QString opened;      // empty: nothing may be opened
    } cases[] = {
        {"actHelpWelkorWeb", oemQz, nullptr, nullptr, QStringLiteral("https://www.brand.test")},
        {"actHelpOrderLabels", oemQz, nullptr, nullptr, QStringLiteral("https://www.brand.test/freeware_ord.htm")},
        {"actHelpOrderLabels", oemTormaque, nullptr, nullptr,
         QStringLiteral("https://www.brand.test/tormaque/tormaque_ord.htm")},
        {"actHelpOrderLabels", oemVandrel, nullptr, nullptr, QStringLiteral("https://www.brand.test")},
        {"actHelpContactList", oemQz, nullptr, nullptr, DefaultMakerWebAddress() + QStringLiteral("/pages/distributors")},
        {"actHelpContactList", oemQz, "MakerWebAddress", "https://maker.test/", QStringLiteral("https://maker.test/pages/distributors")},
        {"actHelpWhatsApp", oemQz, nullptr, nullptr, DefaultWhatsAppSupportLink()},
        {"actHelpWhatsApp", oemQz, "WhatsAppSupport", "https://wa.me/4400", QStringLiteral("https://wa.me/4400")},
        // A setting is no way to start a program or open a local file.
        {"actHelpWhatsApp", oemQz, "WhatsAppSupport", "/usr/bin/xterm", QString()},
        {"actHelpContactList", oemQz, "MakerWebAddress", "file:///bin", QString()},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.action) + " " + c.opened.toStdString());
        ProductInfo().OEMVersion = c.brand;
        // Both settings go before every row, because a value written for one row would otherwise
        // still be there when a later row expects the default.
        for (const char* name : {"MakerWebAddress", "WhatsAppSupport"})
            DeleteRegValue(0, QStringLiteral("settings"), QLatin1String(name));
        if (c.setting)
            WriteRegString(0, QStringLiteral("settings"), QLatin1String(c.setting), QLatin1String(c.value));
        g_helpCommandOpened.clear();
        // Hidden commands too ("O&rder Labels" is hidden in every mode).
        ASSERT_TRUE(main->ExecuteMainAction(QLatin1String(c.action)));
        // A refused address must give an empty list. QStringList{QString()} would hold one empty
        // entry and so would not match.
        EXPECT_EQ(g_helpCommandOpened, c.opened.isEmpty() ? QStringList() : QStringList{c.opened});
    }
}

TEST_F(HelpCommands, TheStartTilesBrochureAndAboutRunThroughTheActionTable)
{
    // The brochure has to exist before the command runs, since a missing one only brings up a
    // message.
    touch(HelpDocumentsFolder() + BrochureFileName(CurrentOEMVersion()));
    ASSERT_TRUE(main->ExecuteMainAction(QStringLiteral("actHelpBrochure")));
    EXPECT_EQ(g_helpCommandOpened, QStringList{HelpDocumentsFolder() + BrochureFileName(CurrentOEMVersion())});

    EXPECT_EQ(main->Action(QStringLiteral("actHelpAbout"))->shortcut(), QKeySequence(QStringLiteral("Alt+F1")));
    InstallSplashWindows();
    auto* splash = static_cast<TfrmSplash*>(StartupHooks().CreateSplash());
    ASSERT_NE(splash, nullptr);
    // While the start-up splash runs, the about box waits for it.
    splash->show();
    // trigger() does nothing on a disabled action, so the action is enabled by hand to make sure
    // the command is reached.
    main->Action(QStringLiteral("actHelpAbout"))->setEnabled(true);
    MainHooks().SplashVisible = {}; // the command itself is what is tested
    main->Action(QStringLiteral("actHelpAbout"))->trigger();
    // The first trigger came while the splash was showing and must leave it in splash mode. Only
    // after HideComplete does the second trigger bring the same window back as the about box.
    EXPECT_TRUE(splash->SplashMode());
    splash->HideComplete();
    ASSERT_FALSE(splash->isVisible());
    main->Action(QStringLiteral("actHelpAbout"))->trigger();
    EXPECT_TRUE(splash->isVisible());
    EXPECT_FALSE(splash->SplashMode());
    delete frmSplash.data();
}

TEST_F(HelpCommands, FeedbackOpensTheReportWindowInFeedbackMode)
{
    QString header, message;
    // Starts as the other mode, so the test fails if the window never appears and the callback
    // never runs.
    sdMode mode = sdProblem;
    // Registered before the trigger, because the trigger does not return while the modal window is
    // open. The callback copies what it needs and then closes the window, which lets the test go
    // on.
    qvtest::WhenModal<TfrmProbReport>([&](TfrmProbReport& w) {
        header = w.lblHeader->text();
        message = w.lblFixedMessage->text();
        mode = w.Mode();
        w.close();
    });
    main->Action(QStringLiteral("actHelpFeedback"))->trigger();
    EXPECT_EQ(mode, sdFeedBack);
    EXPECT_EQ(header, QStringLiteral("Software/Label feedback"));
    EXPECT_EQ(message, QStringLiteral("I have the following feedback on the software/labels:"));
    EXPECT_TRUE(g_helpCommandOpened.isEmpty());
}

// Records the address first, so a test can still see what was handed over, and then reports that
// nothing opened it.
bool refuseHelpCommandOpen(const QString& url)
{
    recordHelpCommandOpen(url);
    return false;
}

// A first use on a desktop that opens nothing: the document or the
// introduction is handed over, and the user is told nothing opened it.
TEST_F(HelpCommands, WhatNoDesktopProgramOpenedIsSaid)
{
    const QString readme = GetProgramDataFolder() + QStringLiteral("ReadMe.txt");
    touch(readme);
    // Replaces the accepting opener that SetUp installed; the file exists, so the refusal alone
    // causes the message.
    plat::SetDocumentOpener(&refuseHelpCommandOpen);
    ASSERT_TRUE(main->ExecuteMainAction(QStringLiteral("actHelpReadme")));
    EXPECT_EQ(g_helpCommandOpened, QStringList{readme});
    ASSERT_EQ(prompts.size(), 1);
    EXPECT_EQ(prompts[0], QStringLiteral("No program of this desktop opened \"ReadMe.txt\"."));
    g_helpCommandOpened.clear();
    prompts.clear();
    ASSERT_TRUE(main->ExecuteMainAction(QStringLiteral("actHelpIntro")));
    ASSERT_EQ(g_helpCommandOpened.size(), 1);
    // Only the end of the address is checked, so the test does not depend on the folder the
    // introduction is taken from.
    EXPECT_TRUE(g_helpCommandOpened[0].endsWith(QLatin1String("Introduction.mp4")));
    ASSERT_EQ(prompts.size(), 1);
    EXPECT_TRUE(prompts[0].contains(QLatin1String("\"Introduction.mp4\" could not be opened")));
    plat::SetDocumentOpener(nullptr);
    QFile::remove(readme);
}

TEST_F(HelpCommands, RFIDLabelInfoSaysWhyThereIsNothingToShow)
{
    // The feature is added before UpdateMenus so that the menu state takes it into account; SetUp
    // had updated the menus without it.
    SetFeatures(TFeatureSet{swRFID}, fmAdd);
    main->UpdateMenus();
    const struct {
        bool printing;
        QString prompt;
    } cases[] = {
        {true, QStringLiteral("Please wait for current print run to complete before attempting to read the RFID tag")},
        {false, QStringLiteral("There is no RFID tag currently in front of the reader to display informtaion for")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.printing);
        prompts.clear();
        // Raised only around the trigger and lowered before the check, so a failed expectation
        // cannot leave a print run marked as active.
        ThermalRunActive = c.printing;
        QAction* a = main->Action(QStringLiteral("actHelpRFIDInfo"));
        ASSERT_TRUE(a->isEnabled());
        a->trigger();
        ThermalRunActive = false;
        EXPECT_EQ(prompts, QStringList{c.prompt});
    }
    // Takes back exactly the feature added above, so that later tests do not start with it.
    SetFeatures(TFeatureSet{swRFID}, fmRemove);
}

} // namespace
