// The help windows: fades, the local and server video lookup, the menu files
// with their sub-menus and pictures, the help video menu's dispatch and QR
// decoration (decoded with zxing-cpp), and the mail hand-over.
#include "foundation/ui/Confirm.h"
#include "foundation/Features.h"
#include "foundation/regutils.h"
#include "platform/rtl/DateTime.h"
#include "printing/ui/ImageView.h"
#include "shell/News.h"
#include "shell/HelpWindowHooks.h"
#include "shell/Main.h"
#include "import/ui/frmXLSImport2.h"
#include "linkware/ui/frmLinkwareAPIMain1.h"
#include "printing/PrintShellHooks.h"
#include "webupdate/ConnectionSettings.h"
#include "webupdate/UpdateObj.h"
#include "foundation/ProductInfo.h"
#include "platform/mail/Mail.h"
#include "platform/shell/Shell.h"
#include "foundation/ui/FormFade.h"
#include "foundation/ui/HelpHooks.h"
#include "foundation/ui/HelpLinks.h"
#include "foundation/ui/ImgMessage.h"
#include "shell/VideoMenu.h"
#include "foundation/ui/VideoViewer.h"
#include "foundation/ui/XMLMenu.h"
#include "foundation/ui/ImageMenu.h"
#include "tests/barcodes/Decode2D.h"
#include "tests/shell/PrintQString.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QUrl>
#include <gtest/gtest.h>
#include <cmath>

namespace {

// Checks the help windows, the mail hand-over and the start-up news against files written into a
// temporary data folder, with no desktop program started. The fixture points the shared and user
// data folders there, swaps the document opener for a recorder and answers confirmation dialogs by
// itself. A test then writes videos, menus or pictures, calls the real code, and compares what was
// opened or asked with what it expects. The opener, hooks, brand and folder cache are process-wide
// state, so set-up and tear-down put them back around each test.
QStringList g_helpOpened;
// Stands in for the desktop's opener. A file URL is stored as a plain path, so tests can compare
// it with the path they wrote, while a web address is stored unchanged. Returning true reports a
// successful open, which is why ShowVideo and OpenMenuLink can be expected to return true.
bool recordHelpOpen(const QString& url)
{
    const QUrl u(url);
    g_helpOpened << (u.isLocalFile() ? u.toLocalFile() : url);
    return true;
}

// Creates missing parent folders first, since opening a file for writing does not. An existing
// file is truncated, and the destructor closes the file, so the bytes are on disk when the call
// returns. A failed open ends this helper alone; the calling test runs on.
void writeHelpFile(const QString& path, const QByteArray& bytes)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

// The format has no alpha channel, so a pixel read back equals the rgb() of the fill colour
// exactly.
QImage helpPicture(int w, int h, QColor c)
{
    QImage img(w, h, QImage::Format_RGB32);
    img.fill(c);
    return img;
}

// GoogleTest builds a new fixture object for each test, so the folders and the prompt list start
// empty every time. The global list of opened links does not, which is why SetUp clears it.
class HelpWindows : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        shared = dir.path() + QStringLiteral("/shared/");
        user = dir.path() + QStringLiteral("/user/");
        QDir().mkpath(shared);
        QDir().mkpath(user);
        // The variables must be set before the cache is reset; folders looked up earlier in the
        // process would otherwise stay in use. Both paths end in a slash because the tests append
        // file names directly.
        qputenv("QV_SHARED_DATA_DIR", shared.toLocal8Bit());
        qputenv("QV_USER_DIR", user.toLocal8Bit());
        ResetDataFolderCache();
        g_helpOpened.clear();
        plat::SetDocumentOpener(recordHelpOpen);
        // Empty hooks mean that no server is asked whether an address answers. A test that needs
        // an answer installs its own AddressAnswers.
        HelpHooks() = THelpHooks();
        brand = ProductInfo().OEMVersion;
        // Each confirmation is recorded with its white space collapsed and then answered with its
        // default button, so a message neither blocks a test nor goes unnoticed.
        SetDialogAutomation([this](TfrmConfirm& d) {
            prompts << d.GetPrompt().simplified();
            return DefaultButtonResult(d);
        });
    }
    void TearDown() override
    {
        SetDialogAutomation(nullptr);
        plat::SetDocumentOpener(nullptr);
        HelpHooks() = THelpHooks();
        ProductInfo().OEMVersion = brand;
        // Here too the cache is reset after the variables change, so the next test does not
        // inherit paths into a folder that is about to be deleted.
        qunsetenv("QV_SHARED_DATA_DIR");
        qunsetenv("QV_USER_DIR");
        ResetDataFolderCache();
        // The current fade is static and could otherwise outlive the test together with its
        // reference to a window of that test.
        TFormFade::Stop();
    }
    // Pending layout and paint events are handled before the grab, or the picture could show a
    // half-built window. This also lets due timers fire, which callers with a running timer must
    // allow for.
    void saveShot(QWidget* w, const QString& name)
    {
        QApplication::processEvents();
        ASSERT_TRUE(w->grab().toImage().save(QDir(QStringLiteral(QV_BIN_DIR)).absoluteFilePath(name)));
    }

    // Deletes the folder and all that was written below it when the fixture is destroyed.
    QTemporaryDir dir;
    QString shared, user;
    TOEMVersion brand = oemQz;
    QStringList prompts;
};

// --- fades -----------------------------------------------------------------

TEST_F(HelpWindows, FadesRunTheirCourse)
{
    QWidget w;
    struct Case {
        bool in;
        int ticks, lastInterval, firstInterval;
    };
    // Fading out from 255 with step 12 takes 12, then 13, then 14 and so on. After 13 ticks 234 is
    // gone and 21 remains; the 14th step of 25 passes zero and the level stops at 0. The last two
    // numbers of a case are the last interval and then the first.
    for (const Case c : {Case{false, 14, 145, 18}, Case{true, 189, 1, 1}}) {
        SCOPED_TRACE(c.in ? "in" : "out");
        c.in ? TFormFade::FadeIn(&w, 12) : TFormFade::FadeOut(&w, 12);
        TFormFade* f = TFormFade::Current();
        ASSERT_NE(f, nullptr);
        EXPECT_EQ(f->Level(), c.in ? 0 : 255);
        int ticks = 0, first = -1;
        // Ticks are made by hand, so the count does not depend on real time. The bound of 1000
        // keeps a fade that never ends from hanging the run. The ended fade stays current, so its
        // level and interval can still be read below.
        while (f->Running() && ticks < 1000) {
            f->Tick();
            if (++ticks == 1)
                first = f->Interval();
        }
        EXPECT_EQ(ticks, c.ticks);
        EXPECT_EQ(first, c.firstInterval);
        EXPECT_EQ(f->Interval(), c.lastInterval);
        EXPECT_EQ(f->Level(), c.in ? 255 : 0);
        EXPECT_DOUBLE_EQ(w.windowOpacity(), c.in ? 1.0 : 0.0);
    }
    // A callback ends a fade early; a new fade frees the old one.
    int calls = 0;
    // The callback returns true twice and false on its third call, which stops the fade. The third
    // step still counts: 255 - 12 - 13 - 14 leaves 216.
    TFormFade::FadeOut(&w, 12, [&](int) { return ++calls < 3; });
    TFormFade* f = TFormFade::Current();
    while (f->Running())
        f->Tick();
    EXPECT_EQ(calls, 3);
    EXPECT_EQ(f->Level(), 255 - 12 - 13 - 14);
    // From here on f may point to a freed object and must not be used. Wait runs the new fade to
    // its end and leaves no current one.
    TFormFade::FadeIn(&w, 5);
    EXPECT_NE(TFormFade::Current(), nullptr);
    TFormFade::Wait();
    EXPECT_EQ(TFormFade::Current(), nullptr);
    EXPECT_DOUBLE_EQ(w.windowOpacity(), 1.0);
}

// --- videos ----------------------------------------------------------------

TEST_F(HelpWindows, VideosAreFoundLocallyWithTheBrandCodeOrOnTheServer)
{
    // The two folders hold different name forms: the shared one has the brand code and a space
    // before the name, the user one has names that carry a code themselves. That lets one table
    // reach both folders and both spellings.
    writeHelpFile(shared + QStringLiteral("Video/QZ Intro.mp4"), "v");
    writeHelpFile(user + QStringLiteral("Video/DV_LINES.mp4"), "v");
    writeHelpFile(user + QStringLiteral("Video/QZ_LINES.mp4"), "v");
    struct Case {
        TOEMVersion brand;
        QString name, expected;
    };
    // A name is looked up as given, then with the brand code in front, and goes to the server when
    // neither exists. "Intro.mp4" thus finds "QZ Intro.mp4". The server folder depends on the
    // brand, and one brand has none. A path such as "sub\Missing.mp4" is cut to its last part, and
    // a full web address passes unchanged.
    const Case cases[] = {
        {oemQz, "Intro.mp4", shared + "Video/QZ Intro.mp4"},
        {oemQz, "QZ_LINES.mp4", user + "Video/QZ_LINES.mp4"},
        {oemTormaque, "QZ_LINES.mp4", user + "Video/QZ_LINES.mp4"},
        {oemTormaque, "QZ_LINE.mp4", "https://video.orlenby.com/Video/Dravonel/QZ_LINE.mp4"},
        {oemQz, "Missing.mp4", "https://video.orlenby.com/Video/Quibrel/Missing.mp4"},
        {oemVandrel, "sub\\Missing.mp4", "https://video.orlenby.com/Video/Missing.mp4"},
        {oemQuessor, "Missing.mp4", "https://video.orlenby.com/Video/Merrowin/Missing.mp4"},
        {oemQz, "https://example.test/a.mp4", "https://example.test/a.mp4"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name.toStdString());
        ProductInfo().OEMVersion = c.brand;
        g_helpOpened.clear();
        EXPECT_TRUE(ShowVideo(c.name));
        EXPECT_EQ(g_helpOpened, QStringList{c.expected});
    }
    // The cable maker's brand tries "DV" in place of "QZ" when the name is
    // nowhere as given.
    QFile::remove(user + QStringLiteral("Video/QZ_LINES.mp4"));
    ProductInfo().OEMVersion = oemTormaque;
    EXPECT_EQ(TfrmVideoViewer::FindLocalVideo(QStringLiteral("QZ_LINES.mp4")), user + QStringLiteral("Video/DV_LINES.mp4"));

    // Existence: the per-product folder, else a server that answers.
    ProductInfo().OEMVersion = oemQz;
    EXPECT_TRUE(TfrmVideoViewer::VideoExists(QStringLiteral("DV_LINES.mp4")));
    // With no AddressAnswers hook set, a name that is not on disk counts as missing.
    EXPECT_FALSE(TfrmVideoViewer::VideoExists(QStringLiteral("Other.mp4")));
    QStringList asked;
    HelpHooks().AddressAnswers = [&](const QString& url) {
        asked << url;
        return true;
    };
    EXPECT_TRUE(TfrmVideoViewer::VideoExists(QStringLiteral("Other.mp4")));
    EXPECT_EQ(asked, QStringList{"https://video.orlenby.com/Video/Quibrel/Other.mp4"});
    // An exception from the hook must count as "no answer" and not reach the caller, because a
    // machine without a network is an ordinary case.
    HelpHooks().AddressAnswers = [](const QString&) -> bool { throw std::runtime_error("no network"); };
    EXPECT_FALSE(TfrmVideoViewer::VideoExists(QStringLiteral("Other.mp4")));
}

// --- menu files ------------------------------------------------------------

TEST_F(HelpWindows, MenuFilesBuildTheirTreeWithSubMenusAndPictures)
{
    // Writing an empty file first creates the Browser folder, which QImage::save would not do; the
    // real picture then replaces it.
    writeHelpFile(shared + QStringLiteral("Browser/pic.png"), QByteArray());
    helpPicture(40, 40, Qt::red).save(shared + QStringLiteral("Browser/pic.png"));
    writeHelpFile(shared + QStringLiteral("Help"), "a file named like a resource");
    writeHelpFile(user + QStringLiteral("Video/Sub.fml"),
              "<Menu dir=\"sub\"><Item><Caption>From sub</Caption><Link>Top.xml</Link></Item>"
              "<Item><Caption>Second</Caption><Link>https://b.test/</Link></Item></Menu>");
    // Each item covers one rule: an empty caption falls back to the ID, a link to another menu
    // file becomes a sub-menu, an item can have both a linked file and children of its own, and a
    // link may lead out of the video folder.
    writeHelpFile(user + QStringLiteral("Video/Top.xml"),
              "<Menu dir=\"videos\">"
              "<Item ID=\"A1\"><Caption></Caption><Link>a.mp4</Link><Image>Help</Image></Item>"
              "<Item ID=\"B\"><Caption>Chapter</Caption><Link>Sub.fml</Link><Image>pic.png</Image>"
              "  <Item><Caption>Own</Caption><Link>own.mp4</Link><Image>gone.png</Image></Item></Item>"
              "<Item><Caption>Escapes</Caption><Link>../../outside.xml</Link></Item>"
              "</Menu>");
    // This file really exists where "../../outside.xml" leads from the user's Video folder. The
    // link is therefore refused for its place and not because nothing is there.
    writeHelpFile(dir.path() + QStringLiteral("/outside.xml"), "<Menu dir=\"x\"><Item><Caption>Outside</Caption></Item></Menu>");

    TfrmXMLMenu menu;
    menu.SetDefaultImage(QStringLiteral("Unknown"));
    ASSERT_TRUE(menu.LoadMenu(user + QStringLiteral("Video/Top.xml")));
    EXPECT_EQ(menu.DataPath(), shared + QStringLiteral("sub/")) << "every file read sets it, the sub-menu last";
    TImageMenuItem* a = menu.ImageMenu()->Base();
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a->Caption(), QStringLiteral("A1"));
    EXPECT_EQ(a->Action(), QStringLiteral("a.mp4"));
    EXPECT_EQ(a->ImageId(), QStringLiteral("Help")) << "a name without extension passes unchanged";
    TImageMenuItem* b = a->Next();
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(b->Action(), QString()) << "a sub-menu tile has no action";
    EXPECT_EQ(b->ImageId(), QStringLiteral("file:") + shared + QStringLiteral("Browser/pic.png"));
    QStringList children;
    for (TImageMenuItem* e = b->SubMenu(); e; e = e->Next())
        children << e->Caption();
    EXPECT_EQ(children, (QStringList{"From sub", "Second", "Own"})) << "the file's items first, then the item's own";
    EXPECT_TRUE(b->SubMenu()->Action().isEmpty()) << "the link back to the file being read is a sub-menu tile";
    // Sub.fml links back to Top.xml while Top.xml is still being read. Following that link would
    // recurse without end, so the tile stays without children.
    EXPECT_EQ(b->SubMenu()->SubMenu(), nullptr);
    // The last child is "Own", whose picture gone.png does not exist, so it gets the default set
    // before loading.
    EXPECT_EQ(b->SubMenu()->Last()->ImageId(), QStringLiteral("Unknown"));
    TImageMenuItem* esc = b->Next();
    ASSERT_NE(esc, nullptr);
    EXPECT_EQ(esc->SubMenu(), nullptr) << "a link outside the video folder is not followed";
    EXPECT_EQ(esc->Next(), nullptr);
    EXPECT_TRUE(prompts.isEmpty()) << prompts.join('|').toStdString();

    // Missing, unparseable and dir-less files.
    EXPECT_FALSE(menu.LoadMenu(user + QStringLiteral("Video/None.xml")));
    EXPECT_EQ(prompts, QStringList{"Unable to load video menu"});
    writeHelpFile(user + QStringLiteral("Video/Bad.xml"), "<Menu dir=\"x\"><Item>");
    EXPECT_THROW(menu.LoadMenu(user + QStringLiteral("Video/Bad.xml")), EXMLMenuError);
    writeHelpFile(user + QStringLiteral("Video/NoDir.xml"), "<Menu><Item/></Menu>");
    EXPECT_THROW(menu.LoadMenu(user + QStringLiteral("Video/NoDir.xml")), EXMLMenuError);
}

// Menu files can arrive by web update: their folder, pictures and videos
// resolve inside the program's folders or not at all.
TEST_F(HelpWindows, MenuFoldersPicturesAndVideosStayInTheProgramsFolders)
{
    // The picture and the video lie directly in the temporary folder, beside the shared and user
    // folders, so climbing paths below lead to files that exist.
    helpPicture(10, 10, Qt::blue).save(dir.path() + QStringLiteral("/secret.png"));
    ASSERT_TRUE(QDir().mkpath(shared + QStringLiteral("Browser")));
    ASSERT_TRUE(helpPicture(10, 10, Qt::blue).save(shared + QStringLiteral("Browser/inside.png")));
    writeHelpFile(dir.path() + QStringLiteral("/secret.mp4"), "v");
    writeHelpFile(user + QStringLiteral("Video/Up.xml"), "<Menu dir=\"../..\"><Item><Caption>A</Caption></Item></Menu>");
    writeHelpFile(user + QStringLiteral("Video/Abs.xml"), "<Menu dir=\"/etc\"><Item><Caption>A</Caption></Item></Menu>");
    // Two levels up from the Browser folder lies the real secret.png, and the absolute path names
    // it too, yet both fall back to the default picture. "sub/../inside.png" also contains "..",
    // but it ends inside the folder and is accepted, so the resolved place decides and not the
    // spelling.
    writeHelpFile(user + QStringLiteral("Video/Pics.xml"),
                  "<Menu dir=\"videos\">"
                  "<Item><Caption>Climbs</Caption><Image>../../secret.png</Image></Item>"
                  "<Item><Caption>Back</Caption><Image>..\\..\\..\\secret.png</Image></Item>"
                  "<Item><Caption>Absolute</Caption><Image>" + dir.path().toUtf8() + "/secret.png</Image></Item>"
                  "<Item><Caption>Inside</Caption><Image>sub/../inside.png</Image></Item>"
                  "</Menu>");
    TfrmXMLMenu menu;
    menu.SetDefaultImage(QStringLiteral("Unknown"));
    for (const char* name : {"Video/Up.xml", "Video/Abs.xml"}) {
        SCOPED_TRACE(name);
        EXPECT_THROW(menu.LoadMenu(user + QLatin1String(name)), EXMLMenuError);
    }
    ASSERT_TRUE(menu.LoadMenu(user + QStringLiteral("Video/Pics.xml")));
    QStringList pictures;
    for (TImageMenuItem* e = menu.ImageMenu()->Base(); e; e = e->Next())
        pictures << e->ImageId();
    EXPECT_EQ(pictures, (QStringList{"Unknown", "Unknown", "Unknown", "file:" + shared + "Browser/inside.png"}));

    // A video name that climbs out is not found, and the desktop is handed
    // the service's address of its bare name instead.
    for (const char* name : {"../../secret.mp4", "..\\..\\secret.mp4"}) {
        SCOPED_TRACE(name);
        EXPECT_TRUE(TfrmVideoViewer::FindLocalVideo(QLatin1String(name)).isEmpty());
        EXPECT_FALSE(TfrmVideoViewer::VideoExists(QLatin1String(name)));
        g_helpOpened.clear();
        ShowVideo(QLatin1String(name));
        EXPECT_EQ(g_helpOpened, QStringList{"https://video.orlenby.com/Video/Quibrel/secret.mp4"});
    }
}

TEST_F(HelpWindows, BackWalksUpAndClosesWithRetryAtTheTop)
{
    writeHelpFile(user + QStringLiteral("Video/Top.xml"),
              "<Menu dir=\"v\"><Item><Caption>Cat</Caption><Item><Caption>Leaf</Caption><Link>x.mp4</Link></Item></Item>"
              "<Item><Caption>Other</Caption></Item></Menu>");
    TfrmXMLMenu menu;
    ASSERT_TRUE(menu.LoadMenu(user + QStringLiteral("Video/Top.xml")));
    int result = -1;
    // ShowModal blocks, so the steps are queued beforehand and run inside its event loop. The
    // first Back goes from "Leaf" to the level of "Cat" with the window still open; the second, at
    // the top level, closes it with mrRetry.
    QTimer::singleShot(0, &menu, [&] {
        EXPECT_EQ(menu.btnBack->text(), QStringLiteral("&Close"));
        TImageMenuItem* cat = menu.ImageMenu()->Base();
        menu.ImageMenu()->ShowMenu(cat->SubMenu());
        menu.btnBackClick();
        EXPECT_EQ(menu.ImageMenu()->Current(), cat) << "back shows the parent level";
        EXPECT_TRUE(menu.isVisible());
        QTest::mouseClick(menu.btnBack, Qt::LeftButton);
    });
    result = menu.ShowModal();
    EXPECT_EQ(result, plat::mrRetry);

    // Escape closes.
    QTimer::singleShot(0, &menu, [&] { QTest::keyClick(&menu, Qt::Key_Escape); });
    EXPECT_EQ(menu.ShowModal(), plat::mrCancel);
}

// --- the help video menu ---------------------------------------------------

TEST_F(HelpWindows, VideoMenuHeaderShowsForWebLinksAtAnyDepth)
{
    writeHelpFile(shared + QStringLiteral("Video/Local.xml"),
              "<Menu dir=\"v\"><Item><Caption>A</Caption><Link>a.mp4</Link></Item></Menu>");
    writeHelpFile(user + QStringLiteral("Video/Deep.xml"),
              "<Menu dir=\"v\"><Item><Caption>A</Caption><Item><Caption>B</Caption>"
              "<Link>https://deep.test/</Link></Item></Item></Menu>");
    // "Local" is given without its extension and must still be found. Its one link is a video
    // name, so the header stays hidden; in Deep.xml the web link sits one level down and must be
    // found there.
    for (const auto& [name, header] : {std::pair{"Local", false}, std::pair{"Deep.xml", true}}) {
        SCOPED_TRACE(name);
        TfrmVideoMenu menu;
        menu.SetXMLFile(QString::fromLatin1(name));
        ASSERT_FALSE(menu.XMLFile().isEmpty());
        menu.show();
        QApplication::processEvents();
        EXPECT_EQ(menu.pnlVideoHdr->isVisible(), header);
        menu.hide();
    }
    TfrmVideoMenu none;
    // An unknown name leaves the file name empty, and ShowVideoMenu reports that as false.
    none.SetXMLFile(QStringLiteral("Nowhere"));
    EXPECT_TRUE(none.XMLFile().isEmpty());
    EXPECT_FALSE(ShowVideoMenu(QStringLiteral("Nowhere")));
}

TEST_F(HelpWindows, VideoMenuPlaysOpensOrShowsTheLinkAsQRCode)
{
    helpPicture(120, 120, QColor(40, 90, 200)).save(shared + QStringLiteral("tile.png"));
    // Menu pictures are looked up in the Browser folder, and QFile::copy does not create it.
    QDir().mkpath(shared + QStringLiteral("Browser"));
    QFile::copy(shared + QStringLiteral("tile.png"), shared + QStringLiteral("Browser/tile.png"));
    writeHelpFile(shared + QStringLiteral("Video/Help.xml"),
              "<Menu dir=\"v\">"
              "<Item><Caption>Video</Caption><Link>QZ_LINES.mp4</Link><Image>tile.png</Image></Item>"
              "<Item><Caption>Web page</Caption><Link>https://help.orlenby.test/page</Link><Image>tile.png</Image></Item>"
              "<Item><Caption>Answers</Caption><Link>https://answers.test/</Link><Image>tile.png</Image></Item>"
              "</Menu>");
    // Only the "Answers" address counts as reachable. The "Web page" tile therefore has a web link
    // that stays silent and must take the QR code path.
    HelpHooks().AddressAnswers = [](const QString& url) { return url.startsWith(QLatin1String("https://answers")); };
    TfrmVideoMenu menu;
    menu.resize(700, 500);
    menu.SetXMLFile(QStringLiteral("Help"));
    menu.show();
    QApplication::processEvents();
    TImageMenu* im = menu.ImageMenu();
    ASSERT_NE(im, nullptr);
    ASSERT_EQ(im->Images().Count(), 3);
    EXPECT_TRUE(menu.pnlVideoHdr->isVisible());
    saveShot(&menu, QStringLiteral("shell-video-menu.png"));

    // The decorated tile carries the link's QR code in its lower right.
    QImage tile(120, 120, QImage::Format_RGB32);
    tile.fill(QColor(40, 90, 200));
    TfrmVideoMenu::DecoratePicture(tile, QStringLiteral("https://help.orlenby.test/page"));
    EXPECT_EQ(tile.pixel(10, 10), QColor(40, 90, 200).rgb());
    // Cuts out the lower right 72 pixels, from 48 to 120 on both axes, and enlarges them four
    // times so the decoder has enough pixels per module. The pixel at 10,10 checked above lies
    // outside that area and must keep its colour.
    const QImage corner = tile.copy(120 - 72, 120 - 72, 72, 72).scaled(288, 288);
    const auto decoded = decode2d::ZxingQr(corner);
    ASSERT_TRUE(decoded.ok);
    EXPECT_EQ(decoded.bytes, QByteArray("https://help.orlenby.test/page"));
    QImage local = tile;
    TfrmVideoMenu::DecoratePicture(local, QStringLiteral("local.pdf"));
    EXPECT_EQ(local, tile) << "other links keep their picture";

    // A video plays, an answering link opens, a silent one shows its QR code.
    im->ClickTile(im->MenuItem(0));
    QApplication::processEvents();
    EXPECT_EQ(g_helpOpened, QStringList{"https://video.orlenby.com/Video/Quibrel/QZ_LINES.mp4"});
    g_helpOpened.clear();
    im->ClickTile(im->MenuItem(2));
    QApplication::processEvents();
    EXPECT_EQ(g_helpOpened, QStringList{"https://answers.test/"});
    g_helpOpened.clear();
    QImage shown;
    QTimer poll;
    poll.setInterval(10);
    // The message is modal, so a timer has to find it, take its picture and close it. The poll
    // stops before saveShot, because saveShot handles events and the timer could otherwise fire
    // again inside its own handler.
    QObject::connect(&poll, &QTimer::timeout, [&] {
        auto* msg = dynamic_cast<TfrmImgMessage*>(QApplication::activeModalWidget());
        if (!msg)
            return;
        poll.stop();
        saveShot(msg, QStringLiteral("shell-img-message.png"));
        shown = msg->Image();
        msg->SetModalResult(plat::mrOk);
    });
    poll.start();
    im->ClickTile(im->MenuItem(1));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !shown.isNull(); }, 5000));
    EXPECT_TRUE(g_helpOpened.isEmpty());
    ASSERT_FALSE(shown.isNull());
    EXPECT_EQ(shown.size(), QSize(200, 200));
    const auto qr = decode2d::ZxingQr(shown.scaled(600, 600));
    ASSERT_TRUE(qr.ok);
    EXPECT_EQ(qr.bytes, QByteArray("https://help.orlenby.test/page"));
}

// --- links and mail --------------------------------------------------------

TEST_F(HelpWindows, MenuLinksOpenOnlyWebAddressesAndDocuments)
{
    writeHelpFile(shared + QStringLiteral("guide.pdf"), "%PDF");
    writeHelpFile(shared + QStringLiteral("tool.sh"), "#!/bin/sh\n");
    // The script gets the execute bit, while run.desktop stays a plain file; both have to be
    // refused although they lie in the program's own folder.
    QFile::setPermissions(shared + QStringLiteral("tool.sh"), QFileDevice::ReadOwner | QFileDevice::ExeOwner);
    writeHelpFile(shared + QStringLiteral("run.desktop"), "[Desktop Entry]\n");
    writeHelpFile(user + QStringLiteral("Video/notes.pdf"), "%PDF");
    writeHelpFile(dir.path() + QStringLiteral("/elsewhere.pdf"), "%PDF");
    // The link itself lies in the shared folder but its target does not, so a check of the path's
    // text alone would let it through.
    QFile::link(dir.path() + QStringLiteral("/elsewhere.pdf"), shared + QStringLiteral("linked.pdf"));
    struct Case {
        QString link;
        bool opened;
    };
    // Menu files can come by web update: the files they open are the
    // program's own.
    const Case cases[] = {
        {"https://a.test/x", true},       {shared + "guide.pdf", true}, {"file:" + shared + "guide.pdf", true},
        {user + "Video/notes.pdf", true}, {shared + "tool.sh", false},  {shared + "run.desktop", false},
        {"guide.pdf", false},             {shared + "missing.pdf", false}, {"", false},
        {dir.path() + "/elsewhere.pdf", false}, {shared + "../elsewhere.pdf", false},
        {"file:" + dir.path() + "/elsewhere.pdf", false}, {shared + "linked.pdf", false},
    };
    // The return value and the recorder are checked together: a refused link must neither report
    // success nor reach the opener.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.link.toStdString());
        g_helpOpened.clear();
        EXPECT_EQ(OpenMenuLink(c.link), c.opened);
        EXPECT_EQ(g_helpOpened.size(), c.opened ? 1 : 0);
    }
    g_helpOpened.clear();
    EXPECT_FALSE(OpenLink(QString()));
    EXPECT_TRUE(g_helpOpened.isEmpty());
}

TEST_F(HelpWindows, MailKeepsItsTextsWholeAndNamesTheAttachment)
{
    const QString record = dir.path() + QStringLiteral("/mail.jsonl");
    // While a record file is set, each mail adds one JSON line with the arguments of the mail
    // command, so the test can read back exactly what was passed.
    plat::SetMailRecordFile(record);
    const QString subject = QStringLiteral("Кабель 配線 ä");
    ASSERT_TRUE(SendMapiMailCc(QStringLiteral("support@orlenby.test"), subject, QStringLiteral("Body ü"),
                               QStringLiteral("copy@orlenby.test"), QStringLiteral("/tmp/a job.sje")));
    ASSERT_TRUE(SendMapiMail(QStringLiteral("x@orlenby.test"), QString(), QString(), QString()));
    plat::SetMailRecordFile(QString());
    QFile f(record);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QList<QByteArray> lines = f.readAll().trimmed().split('\n');
    ASSERT_EQ(lines.size(), 2);
    const QStringList first = QJsonDocument::fromJson(lines[0]).object().value("arguments").toVariant().toStringList();
    // Every text is one argument of its own, so the space in the attachment's path and the
    // non-Latin letters need no quoting. The recipient comes last, after the options.
    EXPECT_EQ(first, (QStringList{"--utf8", "--subject", subject, "--body", "Body ü", "--attach", "/tmp/a job.sje", "--cc",
                                  "copy@orlenby.test", "support@orlenby.test"}));
    const QStringList second = QJsonDocument::fromJson(lines[1]).object().value("arguments").toVariant().toStringList();
    ASSERT_GE(second.size(), 3);
    // Index 2 follows "--utf8" and "--subject", so it is the subject's text.
    EXPECT_EQ(second[2], DefaultMailSubject()) << "an empty subject becomes the company and title";
}

// --- the start-up news ----------------------------------------------------

TEST_F(HelpWindows, NewsPlaysItsVideoOnceADayFourTimesThenShowsItsPictures)
{
    const QString news = TUpdateObject::NewsFolder() + QLatin1Char('/');
    writeHelpFile(user + QStringLiteral("Video/News/Startup.mp4"), "video");
    helpPicture(60, 40, Qt::green).save(news + QStringLiteral("Startup2.png"));
    helpPicture(60, 40, Qt::blue).save(news + QStringLiteral("Startup1.jpg"));
    helpPicture(60, 40, Qt::red).save(news + QStringLiteral("Other.png"));
    WriteRegString(0, wu::kWebUpdateKey + QStringLiteral("\\") + TUpdateObject::NewsKeyName(QStringLiteral("Startup1.jpg")),
                   QStringLiteral("Link"), QStringLiteral("https://news.test/1"));
    const QString valueName = TUpdateObject::StartupVideoPlayedValueName();
    const int today = int(std::floor(plat::Date()));
    struct Case {
        int value;
        bool video, pictures;
        int after;
    };
    // The stored number is the day times ten plus the count of plays. If today were day 45000,
    // 449992 would mean two plays, the last one yesterday: the video runs and 450003 is stored.
    // With 450002 it already ran today and nothing happens. A count of four turns to the pictures
    // and leaves the number alone.
    const Case cases[] = {
        {today * 10 + 2, false, false, today * 10 + 2},
        {(today - 1) * 10 + 2, true, false, today * 10 + 3},
        {(today - 1) * 10 + 4, false, true, (today - 1) * 10 + 4},
        {0, true, false, today * 10 + 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value);
        WriteRegInteger(0, wu::kWebUpdateKey, valueName, c.value);
        g_helpOpened.clear();
        // The picture window is shared by all cases. Without hiding and emptying it, the case
        // after the pictures would still find it visible.
        NewsImageView()->hide();
        NewsImageView()->SetImage(QString());
        ShowNews(QStringLiteral("Startup"));
        EXPECT_EQ(g_helpOpened, c.video ? QStringList{user + "Video/News/Startup.mp4"} : QStringList());
        EXPECT_EQ(NewsImageView()->isVisible(), c.pictures);
        if (c.pictures) {
            // Startup1.jpg and Startup2.png belong to the news named "Startup"; Other.png does
            // not. Startup1.jpg comes first although it was written second. Just its link was
            // stored, so the duration of 10 is the default.
            ASSERT_EQ(NewsImageView()->FImageList.size(), 2) << "the picture files of the news, not its video";
            EXPECT_TRUE(NewsImageView()->FImageList[0].first.endsWith(QLatin1String("Startup1.jpg")));
            EXPECT_EQ(NewsImageView()->FImageList[0].second->FLink, QStringLiteral("https://news.test/1"));
            EXPECT_EQ(NewsImageView()->FImageList[0].second->FDuration, 10);
        }
        EXPECT_EQ(ReadRegInteger(0, wu::kWebUpdateKey, valueName, -1), c.after);
    }
    NewsImageView()->hide();

    // Without a splash no start-up news at all.
    const TFeatureSet before = CurrentFeatures();
    TFeatureSet quiet = before;
    quiet.Include(swNoSplash);
    ReplaceFeatures(quiet);
    // With 0 stored the video would play, as the last case above showed, so an empty list and an
    // unchanged 0 prove that swNoSplash stops the news before anything is counted. The features
    // are restored before the checks.
    WriteRegInteger(0, wu::kWebUpdateKey, valueName, 0);
    g_helpOpened.clear();
    ShowNews(QStringLiteral("Startup"));
    ReplaceFeatures(before);
    EXPECT_TRUE(g_helpOpened.isEmpty());
    EXPECT_EQ(ReadRegInteger(0, wu::kWebUpdateKey, valueName, -1), 0);
}

// --- the wiring ------------------------------------------------------------

TEST_F(HelpWindows, EarlierWindowsReachTheViewerAndTheMenus)
{
    // registerHelpWindowHooks writes into hooks of other modules, while TearDown resets just
    // HelpHooks. These copies are put back at the end so later tests find the hooks as they were.
    const TPrintShellHooks print = PrintShellHooks();
    const TXLSImportHooks xls = XLSImportHooks();
    const TLinkwareWindowHooks linkware = LinkwareWindowHooks();
    const TMainHooks mainHooks = MainHooks();
    registerHelpWindowHooks();
    PrintShellHooks().PlayVideo(QStringLiteral("Laser Calibration.mp4"));
    LinkwareWindowHooks().ShowVideo(QStringLiteral("QZ_Fluke.mp4"));
    // No such menu file exists in the temporary folders, so the user is told that there is no help
    // on the topic and nothing is added to the opened links.
    XLSImportHooks().ShowTutorial(QStringLiteral("XLS Import.xml"));
    EXPECT_EQ(g_helpOpened, (QStringList{"https://video.orlenby.com/Video/Quibrel/Laser Calibration.mp4",
                                         "https://video.orlenby.com/Video/Quibrel/QZ_Fluke.mp4"}));
    EXPECT_EQ(prompts, QStringList{"Video help not currently available for this topic"});
    // These two are checked for being set but are not called.
    EXPECT_TRUE(bool(HelpHooks().AddressAnswers));
    EXPECT_TRUE(bool(MainHooks().PlayNews));
    PrintShellHooks() = print;
    XLSImportHooks() = xls;
    LinkwareWindowHooks() = linkware;
    MainHooks() = mainHooks;
}

} // namespace
