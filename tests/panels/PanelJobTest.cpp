// Order codes of panel label stock and the panel job's companion and cache
// files.
#include "foundation/FileUtil.h"
#include "foundation/regutils.h"
#include "panels/model/classPanelJob.h"
#include "printing/Material.h"
#include "printing/RollManager.h"
#include "tests/panels/PanelsTestSupport.h"

#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

namespace {

// Adds nothing to PanelsTest and exists to give these tests a suite name of their own.
class PanelOrderCode : public PanelsTest {};

TEST_F(PanelOrderCode, CodesAndTheirParts)
{
    // The strip and roll sizes stand in the code in millimetres and are expected in micrometres,
    // so 06 becomes 6000. X2 means two rolls; without a number after the X, as in XY, the count is
    // 1. The software code is the order code without its final W and without any text in brackets,
    // and a code that has neither stays as it is.
    const struct {
        const char* code;
        const char* material;
        TMaterialType type;
        int32_t strip, roll, rolls;
        const char* software;
    } cases[] = {
        {"PP/K4-06/50X2TW", "K4", matNonAdhesive, 6000, 50000, 2, "PP/K4-06/50X2T"},
        {"PP/G3-12/100TW", "G3", matAdhesive, 12000, 100000, 1, "PP/G3-12/100T"},
        {"PP/K4-06/50T", "K4", matNonAdhesive, 6000, 50000, 1, "PP/K4-06/50T"},
        {"PP/K4-06/50XYTW", "K4", matNonAdhesive, 6000, 50000, 1, "PP/K4-06/50XYT"},
        {"PP/K4-06/50X2TW(2 rolls)", "K4", matNonAdhesive, 6000, 50000, 2, "PP/K4-06/50X2T"},
        // The material code matches without regard to case, in both steps.
        {"PP/k4-06/50X2TW", "k4", matNonAdhesive, 6000, 50000, 2, "PP/k4-06/50X2T"},
        {"PP/g3-12/100TW", "g3", matAdhesive, 12000, 100000, 1, "PP/g3-12/100T"},
    };
    for (const auto& c : cases) {
        const QString code = QString::fromLatin1(c.code);
        TPanelOrderCode o;
        EXPECT_TRUE(o.ReadFromCode(code)) << c.code;
        // The static check has to agree with the full reading, here for accepted codes and below
        // for refused ones.
        EXPECT_TRUE(TPanelOrderCode::isPatchPanel(code)) << c.code;
        EXPECT_EQ(o.MaterialCode(), QString::fromLatin1(c.material)) << c.code;
        EXPECT_EQ(o.MaterialType(), c.type) << c.code;
        EXPECT_EQ(o.StripHeightMu(), c.strip) << c.code;
        EXPECT_EQ(o.RollHeightMu(), c.roll) << c.code;
        EXPECT_EQ(o.RollCount(), c.rolls) << c.code;
        // The code is kept exactly as given, including the lower-case material and the bracketed
        // roll count.
        EXPECT_EQ(o.OrderCode(), code);
        EXPECT_EQ(o.Software(), QString::fromLatin1(c.software)) << c.code;
    }

    // Unlike the material code, the PP prefix must be in capitals. The 11-character code is one
    // short of "PP/K4-06/50T", which is accepted above. 2147484 mm is the first whole millimetre
    // too large for 32 bits: times 1000 it is 2147484000, above the limit of 2147483647.
    const char* refused[] = {
        "pP/G3-12/100TW", "pp/K4-06/50X2TW",
        "PP/K4-06/50",    // 11 characters
        "PP/K4-00/100TW", "PP/XX-06/100TW", "PP/K4-AB/100TW", "PP/K4-06/TW100", "PP/K4-06",
        "TB/G3-12/100TW", // not patch-panel stock
        // Lengths that do not fit in micrometres.
        "PP/K4-2147484/100TW", "PP/K4-06/2147484TW", "PP/K4-06/99999999999999999999TW",
    };
    for (const char* r : refused) {
        // A new object for each code, so nothing read earlier can influence the result.
        TPanelOrderCode o;
        EXPECT_FALSE(o.ReadFromCode(QString::fromLatin1(r))) << r;
        EXPECT_FALSE(TPanelOrderCode::isPatchPanel(QString::fromLatin1(r))) << r;
    }

    // A part number reads back terminal-block codes and the automatic strips.
    TPanelOrderCode part;
    ASSERT_TRUE(part.ReadFromPartNumber(QStringLiteral("TB/G3-12/100TW")));
    EXPECT_TRUE(part.TerminalBlock());
    EXPECT_EQ(part.StripHeightMu(), 12000);
    // The 00 strip that ReadFromCode refuses is valid in a part number and reads as height 0. The
    // same object is reused, so the 12000 of the previous code must be overwritten.
    ASSERT_TRUE(part.ReadFromPartNumber(QStringLiteral("PP/G3-00/100TW")));
    EXPECT_EQ(part.StripHeightMu(), 0);
    EXPECT_FALSE(part.ReadFromPartNumber(QStringLiteral("XX/G3-12/100TW")));
}

TEST_F(PanelOrderCode, StockRecordOfTheCode)
{
    TPanelOrderCode o;
    ASSERT_TRUE(o.ReadFromCode(QStringLiteral("PP/K4-06/50X2TW")));
    EXPECT_EQ(o.DescriptionText(),
              QStringLiteral("Tessaly\u00AE Thermal Patch Panel Labels\r\n6mm strips\r\nNon-adhesive WHITE"));
    TMaterial tag;
    // The record takes its codes and sizes from the order code, while the version and the link
    // texts are passed in and stored as they are. Lengths stay in micrometres, but the page height
    // is in millimetres, 50 for the 50000 roll.
    o.toRFIDTag(tag, QStringLiteral("5.6.1.0"), QStringLiteral("yt"), QStringLiteral("uk"), QStringLiteral("us"));
    EXPECT_EQ(tag.OrderCode(), QStringLiteral("PP/K4-06/50X2TW"));
    EXPECT_EQ(tag.Software(), QStringLiteral("PP/K4-06/50X2T"));
    EXPECT_EQ(tag.Long(), 50000);
    EXPECT_EQ(tag.Quantity(), 50000);
    EXPECT_EQ(tag.PageHeight(), 50);
    EXPECT_EQ(tag.Buffer(), 100);
    EXPECT_EQ(tag.VersionText(), QStringLiteral("5.6.1.0"));
    EXPECT_EQ(tag.URLBuyUKCode(), QStringLiteral("uk"));
    // The X2 in the code makes a box of two rolls. The count is asserted first because the next
    // lines index into the box. Each roll gets half of the total quantity, and roll numbers start
    // at 1, so the second item has number 2.
    ASSERT_EQ(tag.Box().Count(), 2);
    EXPECT_EQ(tag.Box().Items(0)->FAbsQty, tag.AbsQty() / 2);
    EXPECT_EQ(tag.Box().Items(1)->FNumber, 2);
}

// TPanelJob keeps its text in static state shared by all tests, so it is reset before and after
// each one. The cache file lies outside the temporary folder and would outlive a test, which is
// why SetUp removes it as well.
class PanelJobFiles : public PanelsTest {
protected:
    void SetUp() override
    {
        TPanelJob::InitJob();
        TPanelJob::ClearCache();
    }
    void TearDown() override { TPanelJob::InitJob(); }
    QTemporaryDir dir;
};

TEST_F(PanelJobFiles, CompanionNames)
{
    // Just the last extension of the file name is replaced, so "Rack.1.qzj" keeps its ".1". A dot
    // in a folder name such as "jobs.v2" does not count, and a name without an extension has the
    // new one added. Backslash paths follow the same rule.
    const struct {
        const char *job, *companion;
    } names[] = {{"/jobs/Rack 1.qzj", "/jobs/Rack 1.qzpp"},
                 {"/jobs/Rack 1", "/jobs/Rack 1.qzpp"},
                 {"/jobs.v2/Rack", "/jobs.v2/Rack.qzpp"},
                 {"/jobs/Rack.1.qzj", "/jobs/Rack.1.qzpp"},
                 {"C:\\Jobs\\Rack 1.qzj", "C:\\Jobs\\Rack 1.qzpp"}};
    for (const auto& n : names)
        EXPECT_EQ(TPanelJob::CompanionFileName(QString::fromUtf8(n.job)), QString::fromUtf8(n.companion)) << n.job;
}

TEST_F(PanelJobFiles, CompanionRoundTripInTheLockedContainer)
{
    const QString job = dir.filePath(QStringLiteral("Rack 1.qzj"));
    const QString companion = dir.filePath(QStringLiteral("Rack 1.qzpp"));
    // An empty text writes nothing.
    TPanelJob::SaveJobCompanionFile(job);
    EXPECT_FALSE(QFile::exists(companion));

    // The accented letters and the dash take several bytes in UTF-8, and the dash does not exist
    // in Latin-1, so a wrong encoding on either side would change the text.
    const QString text = QStringLiteral("{\"panel\": \"Baie \u00E9t\u00E9 \u2013 1\"}");
    TPanelJob::SetJobJson(text);
    TPanelJob::SaveJobCompanionFile(job);
    ASSERT_TRUE(QFile::exists(companion));
    QFile raw(companion);
    ASSERT_TRUE(raw.open(QIODevice::ReadOnly));
    EXPECT_FALSE(raw.readAll().contains("panel")); // sealed, not plain
    // The container opened with the key gives the UTF-8 text.
    TLockedStream stream;
    ASSERT_TRUE(stream.LoadFromFile(companion, DataFileKey()));
    EXPECT_EQ(QString::fromUtf8(stream.Content()), text);

    // The text in memory is emptied first, so what is found after loading can only have come from
    // the file.
    TPanelJob::InitJob();
    EXPECT_TRUE(TPanelJob::JobJson().isEmpty());
    TPanelJob::LoadJobCompanionFile(job);
    EXPECT_EQ(TPanelJob::JobJson(), text);
    // An empty text leaves the existing file alone.
    TPanelJob::Clear();
    // Saving with no text in memory must not overwrite the file; loading it again brings back the
    // full text as proof.
    TPanelJob::SaveJobCompanionFile(job);
    TPanelJob::LoadJobCompanionFile(job);
    EXPECT_EQ(TPanelJob::JobJson(), text);
    // No companion: nothing changes.
    TPanelJob::LoadJobCompanionFile(dir.filePath(QStringLiteral("Other.qzj")));
    EXPECT_EQ(TPanelJob::JobJson(), text);
    // Companion files and the cache are separate: saving and loading the one does not make the
    // other active.
    EXPECT_FALSE(TPanelJob::PanelJobCacheActive());
}

TEST_F(PanelJobFiles, CacheLiesInThePerUserFolder)
{
    const QString cache = TPanelJob::CacheFilePath();
    // The slash is added because absolutePath() returns the folder without one, while
    // GetUserDataFolder ends with it.
    EXPECT_EQ(QFileInfo(cache).absolutePath() + QLatin1Char('/'), GetUserDataFolder());
    EXPECT_TRUE(cache.endsWith(QStringLiteral("/QZPPCACH-E8FF-4FE5-8BE7-7058AEE574C5.tmp")));
    // SetUp has removed the cache file, so there is nothing to load yet.
    EXPECT_FALSE(TPanelJob::LoadFromCache(true));

    TPanelJob::SetJobJson(QStringLiteral("{\"cached\": 1}"));
    // Saving moves the text: once it is in the cache file, the copy in memory is emptied.
    TPanelJob::SaveToCache();
    EXPECT_TRUE(TPanelJob::JobJson().isEmpty());
    ASSERT_TRUE(QFile::exists(cache));
    TPanelJob::SetJobJson(QStringLiteral("{\"held\": 1}"));
    // With false, a text already held wins: the call reports failure and leaves it untouched. With
    // true, the cached text replaces it.
    EXPECT_FALSE(TPanelJob::LoadFromCache(false));
    EXPECT_EQ(TPanelJob::JobJson(), QStringLiteral("{\"held\": 1}"));
    EXPECT_TRUE(TPanelJob::LoadFromCache(true));
    EXPECT_EQ(TPanelJob::JobJson(), QStringLiteral("{\"cached\": 1}"));
    TPanelJob::ClearCache();
    EXPECT_FALSE(QFile::exists(cache));
}

} // namespace
