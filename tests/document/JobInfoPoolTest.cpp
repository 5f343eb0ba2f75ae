/*
 * Tests a job's information record, its fine-tune file and its picture pool, mostly by round
 * trips: values are set, written as component bytes or files, decoded with ReadNodeRecord or read
 * into a second object, and compared. The fixture gives the tests an empty folder and a job
 * installed as the current one. That shared state matters because TFineTune finds its file through
 * the current job's template name, while the pool tests take the pool from the same job. Steps
 * inside a test build on each other, so a file or flag left by one block is often the starting
 * point of the next.
 */
#include "DocumentTestSupport.h"
#include "RecordedMessages.h"

#include "document/GraphicPool.h"
#include "document/JobInfo.h"
#include "document/JobSet.h"
#include "platform/vcl/ComponentStream.h"
#include "tests/support/TestSupport.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QJsonArray>

namespace {

using qvdoc::DocumentTest;

using qvdoc::propsOf;

// The job is a member, so each test starts with a new one; the folder has a fixed name and has to
// be emptied instead.
class JobInfoPoolTest : public DocumentTest {
protected:
    void SetUp() override
    {
        dir = QDir(qvtest::sandboxDir()).filePath(QStringLiteral("pool"));
        // Removing before creating matters: several tests check that a file is absent, and a
        // leftover from an earlier run would change their result.
        QDir(dir).removeRecursively();
        QDir().mkpath(dir);
        // TFineTune::FileName() is static and takes no argument, so without a current job it could
        // not follow the template name set on this one.
        SetCurrentJob(&job);
    }
    // Writes a one-colour picture of w by h pixels and returns its full path. A failed save is
    // recorded as a test failure but does not stop the test, so the path comes back either way.
    QString picture(const char* name, const char* format, int w, int h)
    {
        const QString path = QDir(dir).filePath(QString::fromLatin1(name));
        QImage img(w, h, QImage::Format_RGB32);
        img.fill(QColor(20, 120, 220));
        EXPECT_TRUE(img.save(path, format)) << name;
        return path;
    }
    QString dir;
    TJobSet job{nullptr};
};

TEST_F(JobInfoPoolTest, NewJobInformationWritesOnlyItsAlwaysValues)
{
    TJobInfo info(nullptr);
    QString error;
    const QJsonObject record = qvdoc::ReadNodeRecord(plat::WriteComponent(info), false, &error);
    ASSERT_TRUE(error.isEmpty()) << error.toStdString();
    EXPECT_EQ(record.value(QStringLiteral("class")).toString(), QStringLiteral("TJobInfo"));
    const QJsonObject props = propsOf(record);
    // QJsonObject returns its keys sorted, so this checks which properties are written and not
    // their order in the bytes.
    EXPECT_EQ(props.keys(), (QStringList{QStringLiteral("ColourBG"), QStringLiteral("ColourFG"), QStringLiteral("ColourType"),
                                         QStringLiteral("SizeToFit"), QStringLiteral("Version")}));
    EXPECT_EQ(props.value(QStringLiteral("ColourType")).toInt(), 3);
    EXPECT_EQ(props.value(QStringLiteral("ColourFG")).toInt(), 0);
    // The fallback is the opposite of the expected value, here and in the next check, so an absent
    // property cannot pass as false or 0.
    EXPECT_EQ(props.value(QStringLiteral("SizeToFit")).toBool(true), false);
    EXPECT_EQ(props.value(QStringLiteral("Version")).toInt(-1), 0);

    // Values that differ from the defaults travel; reading alters nothing.
    info.SetLandscape(true);
    info.SetNotesCommaText(QStringLiteral("one,\"two words\""));
    info.GetFont().Name = QStringLiteral("Courier New");
    TJobInfo back(nullptr);
    plat::ReadComponent(plat::WriteComponent(info), back);
    EXPECT_TRUE(back.FLandSCAPE);
    EXPECT_EQ(back.Notes, (QStringList{QStringLiteral("one"), QStringLiteral("two words")}));
    ASSERT_TRUE(back.HasFont());
    EXPECT_EQ(back.GetFont().Name, QStringLiteral("Courier New"));
    EXPECT_FALSE(back.Altered);
}

TEST_F(JobInfoPoolTest, NotesAndDesignerSettings)
{
    TJobInfo info(nullptr);
    // An item is quoted when it holds a space, a comma or a quote, and inner quotes are doubled:
    // say "hi" becomes "say ""hi""". A plain word such as x stays bare. Each row is checked in
    // both directions.
    const struct {
        QStringList items;
        const char* text;
    } cases[] = {{{"plain", "two words"}, "plain,\"two words\""},
                 {{"a,b", "say \"hi\""}, "\"a,b\",\"say \"\"hi\"\"\""},
                 {{"x"}, "x"}};
    for (const auto& c : cases) {
        info.Notes = c.items;
        EXPECT_EQ(info.GetNotesCommaText(), QString::fromLatin1(c.text));
        // Notes already equals the parsed text at this point, so clearing the flag shows that the
        // setter raises it without comparing.
        info.Altered = false;
        info.SetNotesCommaText(QString::fromLatin1(c.text));
        EXPECT_EQ(info.Notes, c.items);
        EXPECT_TRUE(info.Altered); // even for the same text
    }
    info.SetUserDate(QStringLiteral("{\"zoom\":2}"));
    // Text that is not JSON is refused and the former value stays, so {"zoom":2} survives this
    // call. The array below is accepted, so the value need not be an object.
    info.SetUserDate(QStringLiteral("zoom=3"));
    EXPECT_EQ(info.FUserDate, QStringLiteral("{\"zoom\":2}"));
    info.SetUserDate(QStringLiteral("[1]"));
    EXPECT_EQ(info.FUserDate, QStringLiteral("[1]"));

    // The job font starts from the default font; the default itself drops it.
    info.GetFont().Name = QStringLiteral("Times New Roman");
    plat::Font arial;
    info.SetFont(&arial);
    EXPECT_EQ(info.GetFont().Name, QStringLiteral("Arial"));
    info.SetFont(nullptr);
    EXPECT_FALSE(info.HasFont());
}

TEST_F(JobInfoPoolTest, FineTuneFileLayoutAndLifecycle)
{
    const QString templ = QDir(dir).filePath(QStringLiteral("Cable 12.qzt"));
    job.JobInfo->SetJobInfo_Template_FullFileName(templ);
    // The fine-tune file sits beside the template and shares its base name; only the extension
    // changes, from qzt to qzf. The template itself is never created here, only its folder exists.
    const QString file = QDir(dir).filePath(QStringLiteral("Cable 12.qzf"));
    EXPECT_EQ(TFineTune::FileName(), file);

    TFineTune ft;
    ft.SetmuLeftShift(100);
    ft.SetmuTopShift(-50);
    ASSERT_TRUE(ft.Save());
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray bytes = f.readAll();
    f.close();
    // The whole file, byte for byte: resource header, then the record.
    const QByteArray record = QByteArray("TPF0\x09TFineTune\x00", 15) + QByteArray("\x0bmuLeftShift\x02\x64", 14) +
                              QByteArray("\x0amuTopShift\x02\xce", 13) + QByteArray("\x00\x00", 2);
    QByteArray expected("\xff\x0a\x00TFINETUNE\x00\x30\x10", 15);
    const uint32_t n = uint32_t(record.size());
    // The record size follows the header as four bytes, lowest first. Here it is 15 + 14 + 13 + 2
    // = 44, giving 2c 00 00 00.
    expected.append(char(n & 0xFF)).append(char(n >> 8 & 0xFF)).append(char(n >> 16 & 0xFF)).append(char(n >> 24));
    EXPECT_EQ(bytes, expected + record);
    QString error;
    // The flag is true because these bytes start with the resource header; the output of
    // WriteComponent has none and is read with false elsewhere.
    const QJsonObject read = qvdoc::ReadNodeRecord(bytes, true, &error);
    ASSERT_TRUE(error.isEmpty()) << error.toStdString();
    EXPECT_EQ(propsOf(read), (QJsonObject{{QStringLiteral("muLeftShift"), 100}, {QStringLiteral("muTopShift"), -50}}));

    TFineTune& current = CurrentFineTune();
    // The file does not mention this shift, so the 7 must be gone after loading: Load replaces the
    // whole set and does not merge into it.
    current.SetmuWidthShift(7);
    ASSERT_TRUE(current.Load());
    EXPECT_TRUE(current.Equals(ft));
    EXPECT_EQ(current.muWidthShift(), 0);

    // All shifts 0: the file goes and loading gives zeros.
    TFineTune zero;
    // Save returns false here although it did its work: with nothing to store it removes the file
    // written above. Load then also returns false, yet still clears the 100 and -50 that current
    // was holding.
    EXPECT_FALSE(zero.Save());
    EXPECT_FALSE(QFile::exists(file));
    EXPECT_FALSE(current.Load());
    EXPECT_TRUE(current.IsZero());

    // A damaged file is reported and changes nothing.
    QFile bad(file);
    ASSERT_TRUE(bad.open(QIODevice::WriteOnly));
    // The header still announces 44 bytes but only 41 follow: the value of muTopShift and the two
    // closing zero bytes are cut off.
    bad.write(expected + record.left(record.size() - 3));
    bad.close();
    QStringList shown;
    {
        qvdoc::RecordedMessages told([&](const char*, const TUserMessage& m) { shown << m.Prompt.simplified(); });
        EXPECT_FALSE(current.Load());
    }
    EXPECT_EQ(shown, QStringList{QStringLiteral("Invalid .qzf format.")});
    EXPECT_TRUE(current.IsZero());

    // Without a template folder nothing is written.
    job.JobInfo->SetJobInfo_Template_FullFileName(QDir(dir).filePath(QStringLiteral("missing/T.qzt")));
    EXPECT_FALSE(ft.Save());
    EXPECT_FALSE(ft.Delete());
}

TEST_F(JobInfoPoolTest, PoolKeysFindTheSamePicture)
{
    const QString path = picture("Logo.png", "PNG", 20, 10);
    TGraphicPool* pool = job.GraphicPool;
    job.SetAltered(false);
    EXPECT_EQ(pool->FindImage(path), nullptr);
    // The second argument asks for the image to be kept in the pool, which also marks the job as
    // altered; the flag was cleared above to show this.
    TImage* img = pool->Image(QStringLiteral("file:") + path, true);
    ASSERT_TRUE(img);
    EXPECT_TRUE(job.GetAltered());
    EXPECT_EQ(img->name(), TGraphicPool::PoolKey(path));
    // PoolKey ignores the file: prefix, letter case and the kind of slash. This spelling need not
    // exist on disk, since the pool finds the entry by its key.
    QString other = path.toUpper();
    other.replace(QLatin1Char('/'), QLatin1Char('\\'));
    const struct {
        QString name;
    } same[] = {{path}, {QStringLiteral("file:") + path}, {other}};
    for (const auto& c : same) {
        EXPECT_EQ(TGraphicPool::PoolKey(c.name), img->name()) << c.name.toStdString();
        EXPECT_EQ(pool->Image(c.name, true), img) << c.name.toStdString();
    }
    EXPECT_EQ(pool->GetImageCount(), 1);
    EXPECT_EQ(pool->FindImage(path), nullptr); // not reduced: not found
    EXPECT_TRUE(pool->Exists(QStringLiteral("file:") + img->name()));

    // A missing file still makes an image, without a picture.
    job.SetAltered(false);
    TImage* missing = pool->Image(QDir(dir).filePath(QStringLiteral("nope.png")), true);
    ASSERT_TRUE(missing);
    EXPECT_TRUE(job.GetAltered());
    // The entry is in the pool, as the count of 2 below shows, but Exists is false for one without
    // a picture.
    EXPECT_FALSE(pool->Exists(missing->name()));
    // Unsaved: not in the pool.
    pool->Image(picture("Other.png", "PNG", 4, 4), false);
    EXPECT_EQ(pool->GetImageCount(), 2);
}

TEST_F(JobInfoPoolTest, SizedBitmapsKeepTheirAspect)
{
    const QString path = picture("wide.bmp", "BMP", 200, 100);
    TGraphicPool* pool = job.GraphicPool;
    // The source is 200 x 100 and the width leads: 100 wide gives 100 * 100 / 200 = 50 high, and
    // 400 enlarges it to 200 high. Rectangles are given by their edges, so 10 to 210 is 200 wide.
    // At width 1 the height would be 100 / 200, cut to 0, and the picture keeps its own size.
    const struct {
        plat::Rect rect;
        int w, h;
    } cases[] = {{{0, 0, 100, 100}, 100, 50},
                 {{0, 0, 400, 400}, 400, 200},
                 {{10, 10, 210, 110}, 200, 100},
                 {{100, 100, 0, 0}, 100, 50}, // normalised
                 {{0, 0, 1, 1}, 200, 100}};    // the height comes out 0
    for (const auto& c : cases) {
        plat::Bitmap bm;
        ASSERT_TRUE(pool->GetBitmapSized(path, &bm, c.rect));
        EXPECT_EQ(bm.Width(), c.w);
        EXPECT_EQ(bm.Height(), c.h);
    }
    EXPECT_FALSE(pool->GetBitmapSized(path, nullptr, {0, 0, 10, 10}));
    plat::Bitmap none;
    EXPECT_FALSE(pool->GetBitmapSized(QDir(dir).filePath(QStringLiteral("none.bmp")), &none, {0, 0, 10, 10}));
}

TEST_F(JobInfoPoolTest, FileFormatsAreRecognisedByTheirFirstBytes)
{
    // Qt writes no GIF: a 1 x 1 one by hand, also under a PNG name.
    const QByteArray gif("GIF89a\x01\x00\x01\x00\x80\x00\x00\x00\x00\x00\xff\xff\xff,\x00\x00\x00\x00"
                         "\x01\x00\x01\x00\x00\x02\x02" "D\x01\x00;",
                         35);
    for (const char* name : {"a.gif", "gif-named.png"}) {
        // The file object ends with each pass of the loop, which flushes and closes it before the
        // pictures are read below.
        QFile g(QDir(dir).filePath(QString::fromLatin1(name)));
        ASSERT_TRUE(g.open(QIODevice::WriteOnly));
        g.write(gif);
    }
    const struct {
        const char* name;
        const char* format; // written by Qt, or nullptr
        const char* formatClass;
        // The class follows the content and not the extension: gif-named.png holds GIF data and
        // must give TGIFImage. The widths, 1 and 8, show that the picture was really decoded.
        int width;
    } cases[] = {{"a.gif", nullptr, "TGIFImage", 1},
                 {"gif-named.png", nullptr, "TGIFImage", 1},
                 {"b.jpg", "JPG", "TJPEGImage", 8},
                 {"c.png", "PNG", "TPngImage", 8},
                 {"d.bmp", "BMP", "TBitmap", 8}};
    for (const auto& c : cases) {
        const QString path = c.format ? picture(c.name, c.format, 8, 6) : QDir(dir).filePath(QString::fromLatin1(c.name));
        std::unique_ptr<TPicture> p = TGraphicPool::GetFileImage(path);
        ASSERT_TRUE(p) << c.name;
        EXPECT_EQ(p->FormatClass(), QString::fromLatin1(c.formatClass)) << c.name;
        EXPECT_EQ(p->Width(), c.width) << c.name;
        EXPECT_TRUE(TGraphicPool::SupportedFile(path));
    }
    const QString text = QDir(dir).filePath(QStringLiteral("notes.txt"));
    QFile t(text);
    ASSERT_TRUE(t.open(QIODevice::WriteOnly));
    t.write("just some words\n");
    t.close();
    EXPECT_EQ(TGraphicPool::GetFileImage(text), nullptr);
    EXPECT_FALSE(TGraphicPool::SupportedFile(text));
    // A damaged picture of a known format loads empty.
    const QString broken = QDir(dir).filePath(QStringLiteral("broken.png"));
    QFile b(broken);
    ASSERT_TRUE(b.open(QIODevice::WriteOnly));
    // A valid 8-byte PNG signature followed by 7 bytes of junk. The format is recognised, so the
    // result is an object with an empty picture and not null as for the text file; callers have to
    // check both.
    b.write(QByteArray("\x89PNG\r\n\x1a\nrubbish", 15));
    b.close();
    std::unique_ptr<TPicture> p = TGraphicPool::GetFileImage(broken);
    ASSERT_TRUE(p);
    EXPECT_TRUE(p->Empty());

    // The program's own pictures.
    EXPECT_TRUE(TGraphicPool::GetResourceAsJpeg(QStringLiteral("NoSuch"), true));
    EXPECT_FALSE(TGraphicPool::GetResourceAsJpeg(QStringLiteral("NoSuch"), false));
    EXPECT_FALSE(TGraphicPool::GetResourceAsPng(QStringLiteral("NoSuch")));
    plat::Bitmap bmp;
    EXPECT_THROW(TGraphicPool::GetResourceAsBMP(QStringLiteral("NoSuch"), bmp), plat::Exception);
}

TEST_F(JobInfoPoolTest, PoolRecordsKeepEachPictureInItsFormat)
{
    TGraphicPool* pool = job.GraphicPool;
    const QString png = picture("kept.png", "PNG", 12, 7);
    // GraphicFromFile keeps the PNG as a PNG, while Image with a JPEG stores a bitmap. The
    // expected table below depends on this difference and on the order of the two calls.
    ASSERT_TRUE(pool->GraphicFromFile(png, true, false));
    pool->Image(picture("converted.jpg", "JPG", 9, 5), true);
    const QByteArray bytes = plat::WriteComponent(*pool);

    QString error;
    const QJsonObject record = qvdoc::ReadNodeRecord(bytes, false, &error);
    ASSERT_TRUE(error.isEmpty()) << error.toStdString();
    EXPECT_EQ(record.value(QStringLiteral("class")).toString(), QStringLiteral("TGraphicPool"));
    EXPECT_EQ(record.value(QStringLiteral("name")).toString(), QStringLiteral("AllGraphics"));
    const QJsonArray images = record.value(QStringLiteral("children")).toArray();
    ASSERT_EQ(images.size(), 2);
    const struct {
        QString key;
        const char* format;
        const char* file;
    } expected[] = {{TGraphicPool::PoolKey(png), "TPngImage", "PNG"},
                    {TGraphicPool::PoolKey(QDir(dir).filePath(QStringLiteral("converted.jpg"))), "TBitmap", "BMP"}};
    for (int i = 0; i < 2; ++i) {
        const QJsonObject image = images.at(i).toObject();
        EXPECT_EQ(image.value(QStringLiteral("class")).toString(), QStringLiteral("TImage"));
        EXPECT_EQ(image.value(QStringLiteral("name")).toString(), expected[i].key);
        const QJsonObject pic = propsOf(image).value(QStringLiteral("Picture.Data")).toObject();
        EXPECT_EQ(pic.value(QStringLiteral("format")).toString(), QString::fromLatin1(expected[i].format));
        EXPECT_EQ(pic.value(QStringLiteral("file")).toString(), QString::fromLatin1(expected[i].file));
    }

    // Read back: the same pictures, and the same record again.
    TGraphicPool back(nullptr);
    plat::ReadComponent(bytes, back);
    ASSERT_EQ(back.GetImageCount(), 2);
    EXPECT_EQ(back.GetGraphic(0)->Picture->Bytes(), pool->GetGraphic(0)->Picture->Bytes());
    EXPECT_EQ(back.GetGraphic(1)->Picture->Width(), 9);
    // Writing the copy again must give identical bytes, so the order, keys and picture data of
    // both entries survive, beyond the single properties checked above.
    EXPECT_EQ(plat::WriteComponent(back), bytes);
    QByteArray stream;
    // SaveToStream accepts the plain path, unlike FindImage, which needs the reduced key.
    EXPECT_TRUE(back.SaveToStream(png, stream));
    EXPECT_TRUE(stream.startsWith("\x89PNG"));

    // A damaged picture fails the read.
    QByteArray damaged = bytes;
    const int at = damaged.indexOf("TPngImage");
    ASSERT_GT(at, 0);
    // TPngImage becomes TXngImage. The length stays the same, so the record's structure is intact
    // and only the class name is unknown. The check above keeps a failed search, -1, from changing
    // some other byte.
    damaged[at + 1] = 'X';
    TGraphicPool other(nullptr);
    EXPECT_THROW(plat::ReadComponent(damaged, other), plat::Exception);
}

} // namespace
