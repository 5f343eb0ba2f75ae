/*
 * Pins down what text TDump writes to the error log and when. A piece passed with false as its
 * last argument waits in the pending text, and a call with true completes the line, logs it and
 * returns it. The fixture installs a query that reads switchOn, so a test can turn writing off,
 * and lines() reads the log back without its time prefixes.
 */
#include "SettingsFixture.h"

#include "foundation/Version.h"
#include "foundation/dump.h"
#include "platform/rtl/DateTime.h"
#include "platform/rtl/Exception.h"

#include <QFileInfo>

class Dump : public SettingsFixture {
protected:
    void SetUp() override
    {
        SettingsFixture::SetUp();
        // The query captures this, so TearDown must clear it before the fixture object goes away.
        SetDumpSwitchQuery([this] { return switchOn; });
        d.SetDumpName(QString());
    }
    void TearDown() override
    {
        SetDumpSwitchQuery(nullptr);
        SettingsFixture::TearDown();
    }
    // Lines of the log without their time prefix.
    QStringList lines() const
    {
        QStringList out;
        // Skipping empty parts drops the piece after the last line end; a blank line in the log
        // would vanish too.
        for (QString l : errorLog().split("\r\n", Qt::SkipEmptyParts)) {
            // "dd/mm/yyyy hh:nn:ss:zzz " is 24 characters.
            out << l.mid(24);
        }
        return out;
    }
    bool switchOn = true;
    TDump d;
};

TEST_F(Dump, NothingIsWrittenWithTheSwitchOff)
{
    switchOn = false;
    // Pieces still gather with the switch off; Perform empties them without creating the log file.
    d.Dump("a", QString("b"), false);
    EXPECT_EQ(d.PendingText(), "a b");
    d.Perform();
    EXPECT_EQ(d.PendingText(), "");
    TDumpableObj obj;
    // With the switch off Dumped answers true but leaves the object unmarked, so it still counts
    // as new later.
    EXPECT_TRUE(d.Dumped("x", "T", &obj));
    EXPECT_FALSE(obj.FDumped);
    d.Dump("list", QStringList{"one"});
    EXPECT_FALSE(QFileInfo::exists(root.path() + "/user/Error.log"));
}

TEST_F(Dump, PiecesLevelsAndValueForms)
{
    d.Push();
    d.Push();
    d.Dump("a", QString("1"), false);
    d.Dump("b", int32_t(2), false);
    // The line is completed two levels deep, hence its two leading spaces; a third Pop finds no
    // level left and throws.
    d.Dump("c", true, true);
    d.Pop();
    d.Pop();
    EXPECT_THROW(d.Pop(), plat::Exception);
    // The right edge is left plus width, 1 + 2 = 3, unlike QRect::right(), which would give 2.
    EXPECT_EQ(d.Dump("size", QRect(1, 2, 2, 2), true), "size( L1, T2, R3, B4)");
    EXPECT_EQ(d.Dump("at", QPoint(5, -6), true), "at( X5, Y-6)");
    EXPECT_EQ(d.Dump("f", 2.345, true), "f 2.35");
    EXPECT_EQ(d.Dump("pen", psDashDot, true), "pen psDashDot");
    EXPECT_EQ(d.Dump("pen", TDumpPenStyle(42), true), "pen (unknown)");
    EXPECT_EQ(d.DumpHex("h", 255, 4, true), "h $00FF");
    EXPECT_EQ(d.Dump("", QString("bare"), true), "bare");
    EXPECT_EQ(d.DumpAnsi("ansi", QByteArray("caf\xE9"), true), QString::fromUtf8("ansi caf\u00E9"));
    EXPECT_EQ(d.DumpDateTime("when", plat::EncodeDate(2026, 1, 2), true), "when02/01/2026");
    EXPECT_EQ(lines(), (QStringList{"  a 1 b 2 c Yes", "size( L1, T2, R3, B4)", "at( X5, Y-6)", "f 2.35",
                                    "pen psDashDot", "pen (unknown)", "h $00FF", "bare",
                                    QString::fromUtf8("ansi caf\u00E9"), "when02/01/2026"}));
}

TEST_F(Dump, StructuredForms)
{
    d.Dump("items", QStringList{"x", "y"});
    d.DumpDump("raw", QString("a\tb"));
    d.DumpStr("code", QString("AB"));
    EXPECT_EQ(lines(), (QStringList{"items", " 0 x", " 1 y", "raw  a[x09]b", "code    $4142"}));
}

TEST_F(Dump, BlockBreaksAfterSixtyFourColumns)
{
    const QByteArray data(40, 'x');
    d.DumpBlock("blk", data.constData(), int(data.size()));
    const QStringList l = lines();
    ASSERT_EQ(l.size(), 2);
    // An x takes two columns: 32 of them make 64 and the 33rd passes it, so 7 of the 40 move on.
    // The caption is not counted.
    EXPECT_EQ(l[0], "blk  " + QString("x ").repeated(33));
    EXPECT_EQ(l[1], " ...  " + QString("x ").repeated(7)); // one level deeper, dots as long as the caption
    d.DumpBlock("b", "\x01\x7F\x80", 3);
    // 0x7F goes out as itself, while 0x01 and 0x80 become hex.
    EXPECT_EQ(lines().last(), "b  01 \x7F 80 ");
}

TEST_F(Dump, DumpedMarksObjectsSeenBefore)
{
    TDumpableObj obj;
    EXPECT_FALSE(d.Dumped("field ", "TQzText", &obj));
    EXPECT_TRUE(d.Dumped("field ", "TQzText", &obj));
    bool flag = false;
    EXPECT_FALSE(d.Dumped("list ", "TLabelList", flag, "Build 1"));
    EXPECT_TRUE(flag);
    obj.UnDump();
    EXPECT_FALSE(obj.FDumped);
    EXPECT_EQ(lines(), (QStringList{"field TQzText ", "field TQzText  (See above)", "list TLabelList Build 1"}));
}

TEST_F(Dump, ObjectsAndVersionsDumpThemselves)
{
    TVersionNumber v("4.1.2.345");
    v.Dump("written by", true);
    EXPECT_EQ(lines(), (QStringList{"TVersionNumber written by", "written by 4.1.2.345"}));
}

TEST_F(Dump, FileNameAndTimePrefix)
{
    d.Dump("x", QString("y"), true);
    const QString log = root.path() + "/user/Error.log";
    d.SetDumpName("Error.log"); // the current name: nothing is deleted
    EXPECT_TRUE(QFileInfo::exists(log));
    { QFile f(root.path() + "/user/Trace.log"); f.open(QIODevice::WriteOnly); f.write("old"); }
    // Changing to another name deletes a file already there under that name.
    d.SetDumpName("Trace.log");
    EXPECT_FALSE(QFileInfo::exists(root.path() + "/user/Trace.log"));
    d.Dump("t", QString("1"), true);
    EXPECT_TRUE(QString::fromLatin1(readFile(root.path() + "/user/Trace.log")).endsWith("t 1\r\n"));

    EXPECT_EQ(TDump::TimePrefix(plat::EncodeDateTime(2026, 12, 14, 18, 32, 48, 5)), "14/12/2026 18:32:48:005 ");
    // At exactly midnight the time part is missing, so this prefix has 15 characters, not the 24
    // that lines() cuts.
    EXPECT_EQ(TDump::TimePrefix(plat::EncodeDate(2026, 12, 14)), "14/12/2026:000 ");
}
