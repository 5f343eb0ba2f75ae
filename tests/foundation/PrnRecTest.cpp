/*
 * Tests the current print record and the code that depends on it: the stack object that swaps
 * records, the length conversions that read its DPI, and InitPrnRec, which refills a record from
 * settings and features. PrnRec() refers to shared state, so the conversion test sets the DPI
 * before it converts. Further tests pass command-line arguments through the filter and on to a
 * listening instance, and stream a font wrapper out and back.
 */
#include "foundation/Features.h"
#include "foundation/PrnRec.h"
#include "SettingsFixture.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <thread>

TEST(PrnRec, StackMakesRecordCurrentAndHandsBackExtents)
{
    PrnRec().DPI = 96;
    PrnRec().MaxX = 5;
    TPrnRec mine;
    mine.DPI = 300;
    {
        // Construction makes the values of mine current. At the end of the block the earlier 96
        // and 5 return, and the gathered MaxX goes to mine.
        TPrnRecStack stack(&mine);
        EXPECT_EQ(PrnRec().DPI, 300);
        PrnRec().MaxX = 1234; // gathered while drawing
    }
    EXPECT_EQ(PrnRec().DPI, 96);
    EXPECT_EQ(PrnRec().MaxX, 5);
    EXPECT_EQ(mine.MaxX, 1234);
    TPrnRecStack::MakeCurrent(nullptr); // nothing
    TPrnRecStack::Copy(mine, nullptr);
}

TEST(PrnRec, LengthConversions)
{
    PrnRec().DPI = 300;
    EXPECT_EQ(InchToMu(1), 25400);
    EXPECT_EQ(MMToMu(2.5), 2500);
    EXPECT_DOUBLE_EQ(MuToInch(25400), 1.0);
    EXPECT_DOUBLE_EQ(MuToMM(1500), 1.5);
    EXPECT_EQ(MuToDevicePixels(25400), 300);
    EXPECT_EQ(DevicePixelsToMu(300), 25400);
    // At 100 DPI a pixel is 254 units: 127 is 0.5 pixel and rounds to 0, 381 is 1.5 and rounds to
    // 2.
    PrnRec().DPI = 100;
    EXPECT_EQ(MuToDevicePixels(127), 0); // halves to even
    EXPECT_EQ(MuToDevicePixels(381), 2);
    // Lengths are compared after rounding to pixels, so 127 and 0 are the same while 381 and 127
    // are not.
    EXPECT_TRUE(SameInPixels(127, 0));
    EXPECT_FALSE(SameInPixels(381, 127));
    PrnRec().DPI = 0; // the screen's (96 in tests)
    EXPECT_EQ(MuToDevicePixels(25400), 96);
}

class PrnRecSettings : public SettingsFixture {};

TEST_F(PrnRecSettings, InitReadsOptionsAndKeepsSomeFields)
{
    WriteRegInteger(0, "settings\\Options", "Underline8", 1);
    WriteRegInteger(0, "settings\\Options", "AllLines", 1);
    ReplaceFeatures(DefaultFeatures());
    TPrnRec r;
    r.DPI = 203;
    r.FirstPage = 4;
    r.ScaleX = 7;
    r.ListName = "x";
    // DPI and FirstPage belong to the caller and survive; ScaleX and ListName go back to their
    // defaults.
    InitPrnRec(r);
    EXPECT_EQ(r.DPI, 203);
    EXPECT_EQ(r.FirstPage, 4);
    EXPECT_EQ(r.ScaleX, 1.0);
    EXPECT_TRUE(r.ListName.isEmpty());
    EXPECT_TRUE(r.Underline8);
    EXPECT_FALSE(r.Underline6);
    EXPECT_TRUE(r.AllLines);
    // A registered query outranks the stored option, and the swAllLines feature added below
    // outranks both.
    SetAllLinesQuery([] { return false; }); // the options window answers
    InitPrnRec(r);
    EXPECT_FALSE(r.AllLines);
    SetFeatures({swAllLines}, fmAdd);
    InitPrnRec(r);
    EXPECT_TRUE(r.AllLines);
    // The query is global, so it is removed before the test ends.
    SetAllLinesQuery(nullptr);
}

TEST_F(PrnRecSettings, HandedOverArgumentsAreChecked)
{
    const QString job = root.path() + "/job.qzj";
    const QString other = root.path() + "/other.qzj";
    QFile(job).open(QIODevice::WriteOnly);
    QFile(other).open(QIODevice::WriteOnly);
    // Known switches are matched without regard to case and returned in upper case. Unknown ones,
    // switches with trailing text, relative paths and missing files are dropped.
    const QStringList got = FilterHandedOverArguments(
        {"-nosplash+", "/CUTTER-", "-DEFAULTS", job, other, "-UNKNOWN+", "-NOSPLASH+x", "relative.qzj", "/etc/passwd-no",
         "--exec=rm", root.path() + "/missing.qzj"});
    // Two job files: the later one is opened, as on the program's own command line.
    EXPECT_EQ(got, (QStringList{"-NOSPLASH+", "/CUTTER-", "-DEFAULTS", QFileInfo(other).canonicalFilePath()}));
    // The job file comes after the switches even when it was given first.
    EXPECT_EQ(FilterHandedOverArguments({job, "-NOSPLASH-"}),
              (QStringList{"-NOSPLASH-", QFileInfo(job).canonicalFilePath()}));
}

TEST_F(PrnRecSettings, HandOverReachesListener)
{
    QStringList received;
    ASSERT_TRUE(StartHandOverListener([&](const QStringList& a) { received = a; }));
    // In-process stand-in for the second start: the listener needs the event
    // loop, so the sender runs on a worker thread.
    bool handed = false;
    std::thread t([&] { handed = HandOverToRunningInstance({"-NOSPLASH+", "junk"}); });
    QElapsedTimer timer;
    timer.start();
    while (received.isEmpty() && timer.elapsed() < 5000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    // The worker writes handed, so it is read only after the join.
    t.join();
    EXPECT_TRUE(handed);
    EXPECT_EQ(received, QStringList{"-NOSPLASH+"});
    StopHandOverListener();
    EXPECT_FALSE(HandOverToRunningInstance({}));
}

#include "foundation/FoundationClasses.h"
#include "platform/vcl/ComponentStream.h"

TEST(FontWrapper, FontStreamsThroughTheWrapper)
{
    // The reader can create the wrapper from the stream only once its class is registered.
    registerFoundationClasses();
    TFontWrapper w(nullptr);
    w.Font().Name = "Courier New";
    w.Font().Height = -21;
    w.Font().Style = plat::fsBold | plat::fsItalic;
    w.Font().FontColor = plat::clRed;
    const QByteArray bytes = plat::WriteComponent(w);
    EXPECT_TRUE(bytes.contains("Font.Name"));
    EXPECT_FALSE(bytes.contains("Font.Charset")); // default not written
    auto back = plat::ReadNewComponent(bytes);
    auto* fw = dynamic_cast<TFontWrapper*>(back.get());
    ASSERT_NE(fw, nullptr);
    EXPECT_EQ(fw->Font().Name, "Courier New");
    EXPECT_EQ(fw->Font().Height, -21);
    EXPECT_EQ(fw->Font().Style, plat::fsBold | plat::fsItalic);
    EXPECT_EQ(fw->Font().FontColor, plat::clRed);
}
