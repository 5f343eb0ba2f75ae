// The help picture pop-up: fitting to the screen's resolution, the timed
// sequence on a virtual clock, the folders searched and the links opened.
#include "PrintTestSupport.h"

#include "printing/ui/ImageView.h"
#include "document/GraphicPool.h"
#include "document/JobSet.h"
#include "foundation/ui/Confirm.h"

#include <QApplication>
#include <QDir>
#include <QLabel>
#include <QPainter>
#include <QTemporaryDir>

// The expected sizes fit a scale of dpi / 96, with the longer side then held to 500 * dpi / 96 and
// the proportions kept. At 144 dpi a 1000 x 400 picture would grow to 1500 x 600 and is limited to
// 750 x 300; 300 x 200 stays under the limit and becomes 450 x 300.
TEST(HelpPictureFit, ScaledToTheScreenThenLimited)
{
    struct Case {
        QSize in;
        int dpi;
        QSize out;
    } cases[] = {{{1000, 400}, 96, {500, 200}}, {{1000, 400}, 144, {750, 300}}, {{300, 200}, 96, {300, 200}},
                 {{300, 200}, 144, {450, 300}}, {{400, 1000}, 96, {200, 500}}};
    for (const Case& c : cases)
        EXPECT_EQ(FitHelpPicture(c.in, c.dpi), c.out) << c.in.width() << "x" << c.in.height() << "@" << c.dpi;
}

class ImageViewTest : public PrintingTest {
protected:
    void SetUp() override
    {
        PrintingTest::SetUp();
        ASSERT_TRUE(dir.isValid());
        QDir(dir.path()).mkpath(QStringLiteral("news"));
        // The paths are relative to the temporary folder, while the tests name pictures without a
        // folder. "one.png" can therefore be found through the second entry of Folders only.
        for (const char* name : {"dials.png", "news/one.png", "news/two.png"}) {
            QImage img(400, 240, QImage::Format_RGB32);
            img.fill(QColor(0x2060a0));
            QPainter p(&img);
            p.setPen(Qt::white);
            p.drawText(img.rect(), Qt::AlignCenter, QString::fromLatin1(name));
            p.end();
            ASSERT_TRUE(img.save(dir.filePath(QString::fromLatin1(name))));
        }
        view = std::make_unique<TfrmImageView>();
        // Both callbacks capture the fixture, which has to outlive the view. OpenLink records the
        // address instead of starting a browser.
        view->Folders = [this] { return QStringList{dir.path(), dir.filePath(QStringLiteral("news"))}; };
        view->OpenLink = [this](const QString& url) { opened << url; };
    }
    void TearDown() override
    {
        // The view goes first, while the base fixture's set-up and the members its callbacks use
        // still exist.
        view.reset();
        PrintingTest::TearDown();
    }

    QTemporaryDir dir;
    std::unique_ptr<TfrmImageView> view;
    QStringList opened;
};

TEST_F(ImageViewTest, TheLastOfTwoTimedPicturesLeavesRoomForTheFade)
{
    view->SetCallingFrm(nullptr);
    view->SetImage(QStringLiteral("one.png"), std::make_shared<TAdImageData>(QString(), 10));
    view->SetImage(QStringLiteral("two.png"), std::make_shared<TAdImageData>(QString(), 10));
    // A name found in neither folder adds no entry, hence the list size of two.
    view->SetImage(QStringLiteral("missing.png"));
    ASSERT_EQ(view->FImageList.size(), 2);
    view->show();
    EXPECT_EQ(view->FTrkImage, 10000);
    // A picture with another one after it gets its full 10 seconds. The last one starts at 10000
    // and runs 512 ms short, so it ends at 19488.
    clock = 10000;
    view->Tick();
    EXPECT_EQ(view->FIndex, 1);
    EXPECT_EQ(view->FTrkImage - clock, 10000 - 512);
    // One millisecond before the end (19487) the window must still be up; the next millisecond
    // hides it.
    clock += 10000 - 513;
    view->Tick();
    EXPECT_TRUE(view->isVisible());
    clock += 1;
    view->Tick();
    EXPECT_FALSE(view->isVisible());
}

// News links arrive with updates: only web addresses open.
TEST_F(ImageViewTest, OnlyWebLinksOpen)
{
    const struct {
        const char* link;
        bool opens;
    } cases[] = {{"https://example.com/news?id=3", true}, {"http://example.com/", true},
                 {"file:///etc/passwd", false},         {"/usr/bin/xterm", false},
                 {"javascript:alert(1)", false},        {"calc.exe", false},
                 {"https://", false}};
    view->SetImage(QStringLiteral("dials.png"));
    view->show();
    for (const auto& c : cases) {
        // Clearing per case makes the count belong to this link alone.
        opened.clear();
        view->SetLink(QLatin1String(c.link));
        view->ImageClicked();
        EXPECT_EQ(opened.size(), c.opens ? 1 : 0) << c.link;
    }
}

TEST_F(ImageViewTest, UntimedPictureShowsCloseButtonAndClosesOnClick)
{
    view->SetCallingFrm(nullptr);
    view->SetImage(QStringLiteral("dials.png"));
    EXPECT_EQ(view->GetImageFile(), QStringLiteral("dials.png"));
    view->SetPosition(10, 10);
    view->show();
    EXPECT_TRUE(view->pnlClose->isVisibleTo(view.get()));
    // Without a time-out, repeated ticks must neither hide the picture nor lower its alpha.
    for (int i = 0; i < 200; ++i)
        view->Tick();
    EXPECT_EQ(view->FAlpha, 255);
    EXPECT_TRUE(view->GetIsShowing());
    EXPECT_EQ(view->imgHelp->size(), FitHelpPicture({400, 240}, 96));
    QApplication::processEvents();
    const QImage shot = view->grab().toImage();
    // The shot is written for viewing; the test checks that it can be saved, not what it shows.
    ASSERT_TRUE(shot.save(QDir(QStringLiteral(QV_BIN_DIR)).absoluteFilePath(QStringLiteral("printing-imageview.png"))));
    view->ImageClicked();
    EXPECT_FALSE(view->isVisible());
}

// The window fades in fast and slows down; a timed picture that runs out
// fades out (slow, then faster) before the window hides, and the window
// that opened the viewer is in front again.
TEST_F(ImageViewTest, FadesInAndOutAndHandsTheFrontBack)
{
    QWidget opener;
    opener.resize(200, 100);
    opener.show();
    view->SetCallingFrm(&opener);
    view->SetImage(QStringLiteral("one.png"), std::make_shared<TAdImageData>(QString(), 10));
    view->show();
    // The window starts fully transparent, so it cannot flash up before the fade begins.
    EXPECT_EQ(view->windowOpacity(), 0.0);
    QApplication::processEvents(); // the posted fade-in starts
    ASSERT_TRUE(view->Fading());
    std::vector<int> in{view->FadeLevel()};
    while (view->FadeTick())
        in.push_back(view->FadeLevel());
    // FadeTick returns false on its last step, so the final level is added after the loop.
    in.push_back(view->FadeLevel());
    EXPECT_EQ(in[1], 12);
    EXPECT_EQ(in[2], 23);
    EXPECT_EQ(in.back(), 255);
    // Each step may be at most as large as the one before it: 12 to 23 is a step of 11, and later
    // steps may not grow again.
    for (size_t i = 2; i < in.size(); ++i)
        EXPECT_LE(in[i] - in[i - 1], in[i - 1] - in[i - 2]) << i;
    EXPECT_DOUBLE_EQ(view->windowOpacity(), 1.0);

    // The only picture's time-out leaves room for the fade-out, which the
    // hiding waits for on the clock.
    clock = 10000 - 512;
    const int64_t before = clock;
    // The fade-out runs inside this one call: on return the level is 0 and the clock has moved on,
    // by less than 2000 ms.
    view->Tick();
    EXPECT_FALSE(view->isVisible());
    EXPECT_EQ(view->FadeLevel(), 0);
    EXPECT_GT(clock, before);
    EXPECT_LT(clock - before, 2000);
    QApplication::processEvents();
    EXPECT_TRUE(opener.isActiveWindow());
}

namespace {

// A splash on the screen gives way to the help picture.
TEST_F(ImageViewTest, AVisibleSplashHidesWhileThePictureShows)
{
    bool splashUp = true;
    int hidden = 0;
    TSplashHooks hooks;
    hooks.IsVisible = [&splashUp] { return splashUp; };
    // Hide also changes what IsVisible answers, as a real splash would, and the counter shows that
    // it is called once.
    hooks.Hide = [&] {
        ++hidden;
        splashUp = false;
    };
    SetSplashHooks(hooks);
    view->SetImage(QStringLiteral("dials.png"));
    view->show();
    // The hooks refer to locals of this test, so they are taken out before those go out of scope.
    SetSplashHooks({});
    EXPECT_EQ(hidden, 1);
    EXPECT_FALSE(splashUp);
}

} // namespace

namespace {

// The picture comes through the graphic pool: one the pool holds under the
// file's name is what shows.
TEST_F(ImageViewTest, PicturesComeThroughTheGraphicPool)
{
    TJobSet job(nullptr);
    SetCurrentJob(&job);
    TGraphicPool* pool = CurrentGraphicPool();
    ASSERT_TRUE(pool);
    // The file on disk is filled with 0x2060a0 (red 32, blue 160). The red and blue bounds below
    // therefore tell the pool's picture from the file's.
    QImage red(400, 240, QImage::Format_RGB32);
    red.fill(Qt::red);
    plat::Bitmap bmp;
    bmp.Assign(red);
    // The pool entry is stored under the full path, although SetImage is given the bare name.
    const QString file = dir.filePath(QStringLiteral("dials.png"));
    pool->AddNamedImage(file, bmp);
    // The test keeps its own reference to the data, to look at the picture that SetImage puts into
    // it.
    auto data = std::make_shared<TAdImageData>();
    view->SetImage(QStringLiteral("dials.png"), data);
    ASSERT_EQ(view->FImageList.size(), 1);
    ASSERT_FALSE(data->FImage.isNull());
    const QColor centre = data->FImage.pixelColor(data->FImage.width() / 2, data->FImage.height() / 2);
    EXPECT_GT(centre.red(), 200);
    EXPECT_LT(centre.blue(), 60);
    // The job is a local, so it must stop being the current one before it is destroyed.
    SetCurrentJob(nullptr);
}

} // namespace
