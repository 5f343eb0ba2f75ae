/*
 * Reads old macro files of several versions into output streams and checks what arrives, what is
 * refused and what stays untouched. A Python script writes the sample files once; each test loads
 * their bytes and passes them through Target, which supplies a workbook, two streams and the
 * callbacks. A failed or declined read must leave the streams as they were, so the tests look at
 * the streams after failures too. The last tests cover locked files and the single sequence and
 * separator records.
 */
#include "import/LegacyStream.h"
#include "import/classLegacyMacro.h"
#include "import/classSequencer.h"
#include "import/sep.h"
#include "foundation/FileUtil.h"
#include "tests/import/ImportTestSupport.h"
#include "tests/import/WorkbookTestSupport.h"

#include <QFile>
#include <QProcess>
#include <gtest/gtest.h>

namespace {

// The static value is set on the first call only, so the script runs once per test process and
// later calls reuse the folder.
QString XliFolder()
{
    static const QString dir = [] {
        const QString d = wbtest::tempPath(QStringLiteral("xli"));
        QProcess p;
        p.start(QStringLiteral("/usr/bin/python3"), {QStringLiteral(QV_SOURCE_DIR "/tests/import/write_xli.py"), d});
        p.waitForFinished(60000);
        return d;
    }();
    return dir;
}

QByteArray Xli(const char* name)
{
    QFile f(XliFolder() + QLatin1Char('/') + QLatin1String(name));
    f.open(QIODevice::ReadOnly);
    return f.readAll();
}

// The macro gets pointers to the workbook and the streams. Members are built in the order they are
// declared, so both must stay above it.
struct Target {
    TQzWorkbook wb;
    TOutputStreamList streams;
    TWorksheetImportMacro macro{&wb, &streams};
    int asked = 0;
    bool answer = true;
    Target()
    {
        streams.push_back(std::make_unique<TOutputStream>());
        streams.push_back(std::make_unique<TOutputStream>());
    }
    TOutputStream& stream(int i) { return *streams[size_t(i)]; }
    // The text callback answers with column/row, so "2/1" in an expected list means column 2, row
    // 1. Index -1 fills the first stream here. The counter shows how often the confirmation
    // callback ran.
    bool read(const QByteArray& bytes, int streamIndex = -1, const QString& current = QStringLiteral("/home/u/book.xls"))
    {
        return ReadLegacyMacroBytes(
            &macro, bytes, 2, streamIndex, [](TWorksheetImportMacro*, int c, int r, QString& t) { t = QStringLiteral("%1/%2").arg(c).arg(r); },
            [this](TWorksheetImportMacro*, const QString&, const QString&) { ++asked; return answer; }, current, 3, 1, {}, {});
    }
};

QStringList Listed(const TBaseCellList& l)
{
    QStringList r;
    for (int i = 0; i < l.Count(); ++i) {
        const TWorksheetCell* c = l.GetItem(i);
        // Quantity cells give null here and so are listed without a mark; a star marks an
        // interleaved selected cell.
        const auto* s = dynamic_cast<const TSelectedCell*>(c);
        r << QStringLiteral("%1%2").arg(c->Value(), s && s->InterleaveMode() == cilInterleaved ? QStringLiteral("*") : QString());
    }
    return r;
}

} // namespace

TEST(LegacyMacro, EachVersionReadsTheItemsItHas)
{
    const struct {
        const char* file;
        QStringList selected, quantity;
        TCellListMergeMode merge;
        bool interleave, blanks, prefixOn;
        const char* separator;
    } cases[] = {
        {"v1201.xli", {"1/1", "2/1"}, {}, clmmMergePerSheet, false, false, false, ""},
        {"v1205.xli", {"3/2", "1/3*"}, {"2/1", "2/2", "2/3"}, clmmNone, true, true, false, " "},
        {"prefix.xli", {"1/1", "2/2*"}, {}, clmmNone, true, false, true, ""},
        {"noqty.xli", {"1/1"}, {}, clmmNone, false, false, false, ""},
    };
    for (const auto& c : cases) {
        Target t;
        ASSERT_TRUE(t.read(Xli(c.file))) << c.file;
        const TCellList& sel = *t.stream(0).Selected();
        EXPECT_EQ(Listed(sel), c.selected) << c.file;
        EXPECT_EQ(Listed(*t.stream(0).Quantity()), c.quantity) << c.file;
        EXPECT_EQ(sel.Interleave(), c.interleave) << c.file;
        // Interleaving suspends the merge mode, so the mode says something about the file only
        // when interleaving is off.
        if (!c.interleave) {
            EXPECT_EQ(sel.MergeMode(), c.merge) << c.file;
        }
        EXPECT_EQ(sel.Options().contains(ooIncludeBlankCells), c.blanks) << c.file;
        EXPECT_EQ(sel.MergeSeparator(), QString::fromLatin1(c.separator)) << c.file;
        EXPECT_EQ(t.stream(0).Decorators()->Prefixes()->Enabled(), c.prefixOn) << c.file;
        EXPECT_EQ(t.stream(0).Decorators()->Prefixes()->Count(), 0) << c.file;
        EXPECT_EQ(t.stream(1).Count(), 0) << c.file;
        if (sel.Count() > 0) {
            EXPECT_EQ(sel.GetItem(0)->TabIndex(), 2);
            EXPECT_EQ(sel.GetItem(0)->Sheet(), 1);
        }
    }
    Target second;
    // An explicit index sends the cells to that stream alone and leaves the first one empty.
    ASSERT_TRUE(second.read(Xli("v1201.xli"), 1));
    EXPECT_EQ(second.stream(0).Count(), 0);
    EXPECT_EQ(second.stream(1).Selected()->Count(), 2);
}

TEST(LegacyMacro, TheWorkbookIsConfirmedOnlyWhenItsNameDiffers)
{
    const struct { const char* current; int asked; } cases[] = {
        {"/home/u/BOOK.xls", 0}, // case and folder do not count
        {"/home/u/other.xls", 1},
        {"", 1},
    };
    for (const auto& c : cases) {
        Target t;
        ASSERT_TRUE(t.read(Xli("v1201.xli"), -1, QString::fromLatin1(c.current)));
        EXPECT_EQ(t.asked, c.asked) << c.current;
    }
    Target refused;
    // A refusal makes the read return false without an exception, and nothing is loaded.
    refused.answer = false;
    EXPECT_FALSE(refused.read(Xli("v1201.xli"), -1, QStringLiteral("/x/other.xls")));
    EXPECT_EQ(refused.stream(0).Count(), 0);
}

TEST(LegacyMacro, BadFilesFailWithoutTouchingTheStream)
{
    Target t;
    try {
        t.read(Xli("v1200.xli"));
        FAIL();
    } catch (const plat::Exception& e) {
        EXPECT_EQ(e.Message(), "Invalid XLI file format. Cannot load this file.");
    }
    // Every cut of a full file, and counts and lengths beyond its end.
    const QByteArray full = Xli("v1205.xli");
    // The same target is used for all the cuts, so the checks at the end of the test would show
    // anything a single failed read had left behind.
    for (qsizetype n = 0; n < full.size(); ++n)
        EXPECT_THROW(t.read(full.left(n)), ELegacyMacroError) << n;
    TLegacyWriter hugeCount; // a selected-cell count far beyond the file
    hugeCount.WriteInt(1205);
    hugeCount.WriteText(QStringLiteral("b.xls"));
    hugeCount.WriteText(QString());
    // The fourth number claims 2147483647 cells, yet only three numbers follow. The reader has to
    // fail on this.
    for (int32_t v : {0, 0, 0, 0x7FFFFFFF, 1, 2, 3})
        hugeCount.WriteInt(v);
    EXPECT_THROW(t.read(hugeCount.Bytes()), ELegacyMacroError);
    QByteArray longText = full.left(4);
    // The first four bytes keep a valid version. The length after them claims at least 16 bytes in
    // either byte order, but only three follow.
    longText += QByteArray::fromHex("00000010") + "abc";
    EXPECT_THROW(t.read(longText), ELegacyMacroError);
    QByteArray negative = full.left(4);
    // These four bytes have their top bit set in either byte order, so they are a negative length
    // as a signed number.
    negative += QByteArray::fromHex("feffffff");
    EXPECT_THROW(t.read(negative), ELegacyMacroError);
    EXPECT_EQ(t.stream(0).Count(), 0);
    EXPECT_EQ(t.stream(0).Selected()->MergeMode(), clmmNone);
}

TEST(LegacyMacro, LockedFilesOpenWithTheLegacyKey)
{
    const QString path = wbtest::tempPath(QStringLiteral("locked.xli"));
    TLockedStream s;
    s.SetContent(Xli("v1205.xli"));
    // The file is locked with the legacy key, but the read below is given only the path, so it
    // must find and apply the key by itself.
    ASSERT_TRUE(s.SaveToFile(path, LegacyMacroKey()));
    Target t;
    ASSERT_TRUE(ReadLegacyMacro(&t.macro, path, 0, 0, {}, {}, QString(), 2, 1, 1, {}, {}));
    EXPECT_EQ(t.stream(0).Selected()->Count(), 2);
    EXPECT_EQ(t.stream(0).Quantity()->Count(), 2);
}

TEST(LegacyMacro, SequenceAndSeparatorRecords)
{
    TLegacyReader seqIn(Xli("xseq.bin"));
    // The tag has to be read first, since streamIn starts right behind it.
    ASSERT_EQ(seqIn.ReadText(), "xseq");
    TSeqData seq;
    seq.streamIn(seqIn);
    EXPECT_EQ(seq.FStart, "A001");
    EXPECT_EQ(seq.FEnd, "A100");
    EXPECT_EQ(seq.nMod, 65);
    // The record stores its ends whole, so "A001" keeps its letter and the base is 36, unlike a
    // seeded sequence that splits off the prefix.
    EXPECT_EQ(seq.nBase, 36);
    EXPECT_EQ(seq.FStep, 3);
    EXPECT_EQ(seq.FRepeat, 2);
    EXPECT_TRUE(seq.Fill);
    EXPECT_TRUE(seq.Cogged);
    TLegacyWriter seqOut;
    seq.streamOut(seqOut);
    // The output equals the whole file, tag included, so streamOut writes the tag itself.
    EXPECT_EQ(seqOut.Bytes(), Xli("xseq.bin"));

    TLegacyReader sepIn(Xli("xsep.bin"));
    ASSERT_TRUE(TagIs(sepIn.ReadText(), "xse"));
    TSepData sep;
    sep.streamIn(sepIn);
    EXPECT_EQ(sep.Texts, QStringList({"-", "café"}));
    EXPECT_TRUE(sep.Cogged);
    TLegacyWriter sepOut;
    sep.streamOut(sepOut);
    EXPECT_EQ(sepOut.Bytes(), Xli("xsep.bin"));

    // A damaged record leaves the object as it was.
    TLegacyReader cut(Xli("xseq.bin").left(20));
    cut.ReadText();
    TSeqData kept;
    EXPECT_THROW(kept.streamIn(cut), ELegacyMacroError);
    // The step is still the 1 of a new object and not the 3 in the record.
    EXPECT_EQ(kept.FStep, 1);
    // The fourth character is the version, and "c" is at least "b". A tag of three characters has
    // no version and fails even for "a".
    EXPECT_TRUE(TagVersionAtLeast(QStringLiteral("trSc"), 'b'));
    EXPECT_FALSE(TagVersionAtLeast(QStringLiteral("trS"), 'a'));
}
