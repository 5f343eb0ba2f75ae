// The splash (greeting, wrapped lines, fade and scroll, hiding), the about
// box and the exit window of the shut-down, driven offscreen; screenshots in
// build/bin/.
#include "foundation/Features.h"
#include "foundation/ProductInfo.h"
#include "shell/ExitWindow.h"
#include "shell/Splash.h"
#include "shell/Startup.h"
#include "foundation/ui/Confirm.h"
#include "foundation/regutils.h"
#include "tests/shell/ShellTestSupport.h"

#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QElapsedTimer>
#include <QLabel>
#include <QTemporaryDir>
#include <QTest>

using namespace shelltest;

namespace {

// Pending events are handled first so that the grab shows the window laid out and painted. The
// ASSERT lines end only this helper when they fail, so the calling test runs on with the failure
// recorded.
void saveWindowShot(QWidget& w, const QString& name)
{
    QApplication::processEvents();
    const QImage img = w.grab().toImage();
    ASSERT_FALSE(img.isNull());
    ASSERT_TRUE(img.save(QDir(QStringLiteral(QV_BIN_DIR)).absoluteFilePath(name)));
}

// Each boundary is tested from both sides, 11 and 12, then 18 and 19. The function gets the bare
// hour, so 11:59 still counts as 11 and gives the morning text.
TEST(SplashTextTest, GreetingFollowsTheHour)
{
    const std::pair<int, const char*> table[] = {
        {0, "Good morning"}, {11, "Good morning"},     // 11:59
        {12, "Good afternoon"}, {18, "Good afternoon"}, // 12:00, 18:59
        {19, "Good evening"}, {23, "Good evening"},     // 19:00
    };
    for (const auto& [hour, text] : table)
        EXPECT_EQ(SplashGreeting(hour), QString::fromLatin1(text)) << hour;
}

// The limit is inclusive: "alpha beta" has exactly 10 characters and stays whole at 10, and the
// blank at the break is dropped. A cut word gives up one place to its hyphen, so at 5 it goes in
// fours, "abcd-", "efgh-", and its last piece has no hyphen. A long word starts on a line of its
// own rather than filling up the line of "ab", and breaks already in the text are kept.
TEST(SplashTextTest, LinesWrapAtABlankAndCutLongWordsWithAHyphen)
{
    const struct {
        const char* text;
        int perLine;
        const char* wrapped;
    } table[] = {
        {"alpha beta gamma", 10, "alpha beta\r\ngamma"},
        {"alpha beta gamma", 16, "alpha beta gamma"},
        {"abcdefghijkl", 5, "abcd-\r\nefgh-\r\nijkl"},
        {"ab cdefghijkl", 5, "ab\r\ncdef-\r\nghij-\r\nkl"},
        {"one\r\ntwo three", 5, "one\r\ntwo\r\nthree"},
    };
    for (const auto& c : table)
        EXPECT_EQ(WrapSplashText(QString::fromLatin1(c.text), c.perLine), QString::fromLatin1(c.wrapped)) << c.text;
}

class SplashTest : public ShellTest {
protected:
    void SetUp() override
    {
        ShellTest::SetUp();
        InstallSplashWindows();
    }
    void TearDown() override
    {
        // Both windows go before the base fixture is taken down. Deleting a null pointer does
        // nothing, so tests that never made one of them pass through here as well.
        delete frmExit.data();
        delete frmSplash.data();
        ShellTest::TearDown();
    }
};

TEST_F(SplashTest, AWideLineBecomesSeveralLinesThatKeepTheirParts)
{
    TfrmSplash splash;
    // The constructor may already have put lines in, so the added ones are those from this index
    // on.
    const int before = splash.LineCount();
    const QString regular = QStringLiteral("A rather long regular text that cannot fit the panel ");
    splash.AddInfoText(regular, QStringLiteral("and a bold end Supercalifragilisticexpialidociousandmore"), 2, 0, 12);
    ASSERT_GT(splash.LineCount() - before, 2);
    QString back;
    // Both parts of each added line are joined in order into one string. Only its beginning and
    // the hyphen are compared, because the breaks may have changed the blanks in between.
    for (int i = before; i < splash.LineCount(); ++i)
        back += splash.GetText(i)->Text1 + splash.GetText(i)->Text2;
    EXPECT_TRUE(back.startsWith(QStringLiteral("A rather long regular")));
    EXPECT_TRUE(back.contains(QLatin1Char('-'))); // the long word was cut
    EXPECT_FALSE(splash.GetText(before)->Text1.isEmpty());
    EXPECT_FALSE(splash.GetText(splash.LineCount() - 1)->Text2.isEmpty());
    // Out of range: nothing, no change.
    EXPECT_EQ(splash.GetText(-1), nullptr);
    EXPECT_EQ(splash.GetText(splash.LineCount()), nullptr);
    // The index one past the last line is the nearest one out of range. The call has to leave the
    // text alone, which the next check tests against the copy joined before it.
    splash.SetText(splash.LineCount(), TInfoData{QStringLiteral("x"), QString()});
    EXPECT_EQ(splash.GetText(before)->Text1, back.left(splash.GetText(before)->Text1.size()));
}

TEST_F(SplashTest, TheSplashFadesScrollsAndHidesOnceComplete)
{
    // The window is made through the start-up hook, so the pointer it returns and the global
    // frmSplash have to be the same object. TearDown deletes it through that global.
    auto* splash = static_cast<TfrmSplash*>(StartupHooks().CreateSplash());
    ASSERT_EQ(splash, frmSplash.data());
    // Hidden: HideComplete returns at once.
    QElapsedTimer t;
    t.start();
    splash->HideComplete();
    EXPECT_LT(t.elapsed(), 100);

    splash->show();
    ASSERT_TRUE(splash->SplashMode());
    ASSERT_NE(splash->GetText(0), nullptr);
    // All three greetings begin with "Good ", so the check holds at whatever hour the test runs.
    EXPECT_TRUE(splash->GetText(0)->Text2.startsWith(QStringLiteral("Good ")));
    EXPECT_EQ(splash->GetText(1)->Text2, QStringLiteral("Welcome to"));
    EXPECT_GT(splash->Offs(), 0);
    // Read straight after show, before the event loop can run a timer. The position starts at the
    // panel's height plus Offs and falls to 0 as the text scrolls, so half of the start value
    // catches it on its way.
    const int start = splash->Pos();
    EXPECT_EQ(start, splash->AboutRect().height() + splash->Offs());
    EXPECT_FALSE(splash->GetComplete());
    EXPECT_TRUE(MainHooks().SplashVisible());
    ASSERT_TRUE(WaitFor([&] { return splash->Pos() < start / 2; }));
    saveWindowShot(*splash, QStringLiteral("shell-splash-scrolling.png"));
    // The scroll and the fade are separate values, so the end picture waits until both have
    // arrived.
    ASSERT_TRUE(WaitFor([&] { return splash->Pos() == 0 && splash->Alpha() == 255; }, 10000));
    saveWindowShot(*splash, QStringLiteral("shell-splash-end.png"));
    // Behind a dialog and back, still showing.
    splash->ToBack();
    EXPECT_TRUE(splash->isVisible());
    // Qt hides a shown window when setWindowFlags changes its flags, until it is shown again.
    // Visibility is therefore checked next to the flag after each switch.
    EXPECT_FALSE(splash->windowFlags() & Qt::WindowStaysOnTopHint);
    splash->ToFront();
    EXPECT_TRUE(splash->isVisible());
    EXPECT_TRUE(splash->windowFlags() & Qt::WindowStaysOnTopHint);
    MainHooks().WaitForSplash();
    EXPECT_FALSE(splash->isVisible());
    EXPECT_FALSE(splash->SplashMode());
}

TEST_F(SplashTest, TheAboutBoxHasNoGreetingAndHidesWhenTheMainWindowIsClicked)
{
    TfrmSplash* splash = static_cast<TfrmSplash*>(StartupHooks().CreateSplash());
    splash->ShowAbout();
    ASSERT_TRUE(splash->isVisible());
    EXPECT_EQ(splash->Offs(), 0);
    EXPECT_NE(splash->GetText(0)->Text2.left(5), QStringLiteral("Good "));
    EXPECT_EQ(splash->GetText(0)->Size, 12);
    bool mail = false;
    for (int i = 0; i < splash->LineCount(); ++i)
        mail = mail || splash->GetText(i)->Text1 == ProductInfo().SupportEmail;
    // The address line is expected only when the product has an address, and "No Data" counts as
    // having none. The check therefore holds for either kind of product data.
    EXPECT_EQ(mail, !ProductInfo().SupportEmail.isEmpty() && ProductInfo().SupportEmail != QLatin1String("No Data"));
    ASSERT_TRUE(WaitFor([&] { return splash->Pos() == 0 && splash->Alpha() == 255; }, 10000));
    saveWindowShot(*splash, QStringLiteral("shell-about.png"));
    // The click lands near the lower left corner of the main window. The box may hide a little
    // later, hence the wait, whereas the right-click further down has to hide it before it
    // returns.
    QTest::mouseClick(main.get(), Qt::LeftButton, Qt::NoModifier, QPoint(5, main->height() - 5));
    EXPECT_TRUE(WaitFor([&] { return !splash->isVisible(); }, 2000));

    // A right-click copies the software information and closes.
    splash->ShowAbout();
    QTest::mouseClick(splash, Qt::RightButton, Qt::NoModifier, splash->AboutRect().center());
    EXPECT_FALSE(splash->isVisible());
    EXPECT_EQ(QGuiApplication::clipboard()->text(), TfrmSplash::SoftwareInformation());
    EXPECT_TRUE(TfrmSplash::SoftwareInformation().contains(QStringLiteral("\r\nReleased:")));
    EXPECT_EQ(prompts.last(), QStringLiteral("Software information has been copied to the clipboard"));
}

TEST_F(SplashTest, TheExitWindowShowsTheShutDownStepsInOrder)
{
    ReplaceFeatures(DefaultFeatures());
    ASSERT_FALSE(HasFeature(swNoSplash));
    QStringList steps;
    // The installed hook is kept and called first, so the exit window still gets its text. The
    // step is then read back from the window, which records what is on show and not just what was
    // passed in.
    const auto doing = MainHooks().ExitWindowDoing;
    QImage shot;
    MainHooks().ExitWindowDoing = [&](const QString& text) {
        doing(text);
        steps << frmExit->Doing();
        // The shut-down is held inside this step until the text has scrolled more than half way
        // up, so that the picture has text in it. A failed wait leaves only the lambda; the null
        // picture is then caught at the end.
        if (text == QLatin1String("Save closed jobs...")) {
            ASSERT_TRUE(WaitFor([] { return frmExit->Pos() < frmExit->AboutRect().height() / 2; }));
            shot = frmExit->grab().toImage();
        }
    };
    // The shut-down steps run inside close, so the list is complete when it returns.
    ASSERT_TRUE(main->close());
    ASSERT_TRUE(frmExit);
    EXPECT_EQ(frmExit->windowTitle(), QStringLiteral("Closing Down..."));
    EXPECT_EQ(frmExit->GetText(0)->Text2, QStringLiteral("Goodbye"));
    EXPECT_EQ(frmExit->GetText(1)->Text2, QStringLiteral("Thank you for choosing"));
    const QStringList expected{"Saving print log...",        "Checking for updates...",  "Saving browser path data...",
                               "Clean up job data...",       "Save closed jobs...",      "Terminating Printer ID task...", "Save template edit data...",
                               "Save Desktop settings...",   "Save General settings...", "Save File Info settings...",
                               "Shutdown Complete"};
    EXPECT_EQ(steps, expected);
    EXPECT_FALSE(frmExit->isVisible()); // hidden once its scroll ended
    // QRect's bottom is the last row inside the rectangle. In a window 300 high the label would
    // end at row 295, leaving the 4 rows 296 to 299 free below it.
    EXPECT_EQ(frmExit->lblHeader->geometry().bottom(), frmExit->height() - 1 - 4);
    ASSERT_FALSE(shot.isNull());
    ASSERT_TRUE(shot.save(QDir(QStringLiteral(QV_BIN_DIR)).absoluteFilePath(QStringLiteral("shell-exit-window.png"))));
}

} // namespace

namespace {

TEST(SplashStartupTest, StartUpShowsTheSplashAndTheFirstShowingWaitsForIt)
{
    RegisterProgramClasses();
    // Confirmations are answered with their default button, because a box waiting for a user would
    // hold the test.
    SetDialogAutomation([](TfrmConfirm& d) { return DefaultButtonResult(d); });
    {
        ReplaceFeatures(DefaultFeatures());
        SetStartupArguments({});
        ClearCommandLineFileToOpen();
        // A switch stored by an earlier second start would hide it.
        DeleteRegValue(0, QStringLiteral("settings"), QStringLiteral("featNOSPLASH"));
        InstallSplashWindows();
        std::unique_ptr<TformMain> main(CreateProgramWindows());
        main->QuitOnClose = false;
        ASSERT_TRUE(frmSplash);
        ASSERT_FALSE(HasFeature(swNoSplash));
        EXPECT_TRUE(frmSplash->isVisible());
        // The main window's first showing waits for the splash and hides it.
        main->show();
        EXPECT_TRUE(WaitFor([] { return !frmSplash->isVisible(); }, 10000));
        EXPECT_EQ(frmSplash->Pos(), 0); // it had finished its scroll
        // The windows go first, then both hook tables are emptied, so that later tests find no
        // hooks left over from this start.
        main.reset();
        delete frmSplash.data();
        MainHooks() = TMainHooks();
        StartupHooks() = TStartupHooks();
    }
    SetDialogAutomation(nullptr);
    ReplaceFeatures(DefaultFeatures());
}

} // namespace

namespace {

TEST_F(SplashTest, ASplashPictureInTheProgramFolderReplacesTheBuiltInOne)
{
    QTemporaryDir program;
    ASSERT_TRUE(program.isValid());
    // The data folders are cached, so the new variable counts only once the cache is reset. The
    // same pair at the end puts things back.
    qputenv("QV_DATA_DIR", program.path().toLocal8Bit());
    ResetDataFolderCache();
    // Samples the middle of the window's width, half way down the space above the text panel,
    // where the picture lies.
    auto picturePixel = [](TfrmSplash& s) {
        const QImage img = s.grab().toImage();
        return img.pixelColor(s.width() / 2, s.AboutRect().top() / 2);
    };
    {
        // Taken before the files exist, this shows that the sampled pixel is not red anyway.
        TfrmSplash builtIn;
        builtIn.show();
        EXPECT_NE(picturePixel(builtIn), QColor(Qt::red));
    }
    // ".jpg" comes after ".png": the first existing extension wins.
    QImage red(240, 80, QImage::Format_RGB32), green(240, 80, QImage::Format_RGB32);
    red.fill(Qt::red);
    green.fill(Qt::green);
    ASSERT_TRUE(red.save(program.filePath(QStringLiteral("Splash.png"))));
    ASSERT_TRUE(green.save(program.filePath(QStringLiteral("Splash.jpg"))));
    // The test pictures are 3 to 1. In a window 480 wide, the margin would be 20, the picture 440
    // wide and 146 high, and the panel would start at 20 + 146 + 10 = 176.
    TfrmSplash splash;
    splash.show();
    // PNG keeps colours exactly, so the pixel can be compared with pure red. Green would mean that
    // the ".jpg" had been taken.
    EXPECT_EQ(picturePixel(splash), QColor(Qt::red));
    // The picture keeps its proportions across the window.
    EXPECT_NEAR(splash.AboutRect().top(), splash.width() / 24 + (splash.width() - 2 * (splash.width() / 24)) / 3 + 10, 2);
    qunsetenv("QV_DATA_DIR");
    ResetDataFolderCache();
}

} // namespace
