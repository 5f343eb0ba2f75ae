/*
 * Checks the version number type, the version information read from the program, and that the two
 * agree with the version in the build script. Version numbers are taken through their dotted, hex
 * and four-character forms and compared part by part. The information tests replace the
 * program-wide record, build a fresh reader after each change and put the record back at the end,
 * since other tests share it.
 */
#include "SettingsFixture.h"

#include "foundation/ProductInfo.h"
#include "foundation/Version.h"

#include <QFile>
#include <QRegularExpression>

TEST(VersionNumber, DottedForm)
{
    // Parts after the fourth are dropped and absent ones are 0. An empty part ends the reading, so
    // "4..2.3" loses its 2 and 3, while a part that is no number counts as 0 and reading goes on.
    struct {
        const char* text;
        const char* dotted;
    } cases[] = {
        {"4.1", "4.1.0.0"},       {"4.1.2.345.9", "4.1.2.345"}, {"4..2.3", "4.0.0.0"},
        {"4.x.2.3", "4.0.2.3"},   {".1.2", "0.0.0.0"},          {"12", "12.0.0.0"},
        {"1.2.3.4", "1.2.3.4"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(TVersionNumber(QString::fromUtf8(c.text)).GetVersion(), QString::fromUtf8(c.dotted)) << c.text;
    // A number built without arguments takes the product's own file version.
    EXPECT_EQ(TVersionNumber().GetVersion(), ProductInfo().FileVersion);
    EXPECT_EQ(TVersionNumber(4, 1, 2, 345).GetVersionMessage(), "4.1.2.345");
}

TEST(VersionNumber, HexAndTinyForms)
{
    TVersionNumber v(4, 1, 2, 345);
    // Four hex digits for each part: 345 is 0x159, written 0159.
    EXPECT_EQ(v.GetVersionHex(), "0004000100020159");
    TVersionNumber r;
    r.SetVersionHex("0004000100020159");
    EXPECT_TRUE(r.Equals(v));
    // The shorter text does not keep the 2 and 345 set before; the absent groups are filled in.
    r.SetVersionHex("0004");
    EXPECT_EQ(r.GetVersion(), "4.1.1.0");
    r.SetVersionHex("");
    EXPECT_EQ(r.GetVersion(), "1.1.0.0");
    // The second group is "-00B": the dash takes one of its four places and the other three give
    // 11.
    r.SetVersionHex("000a-00B0002"); // other characters are skipped within a group
    EXPECT_EQ(r.GetVersion(), "10.11.2.1");

    const QString tiny = v.GetVersionTinyHex();
    ASSERT_EQ(tiny.size(), 4);
    // Each part is stored as one UTF-16 unit, so the character's code is the number itself.
    EXPECT_EQ(tiny[3].unicode(), 345);
    r.SetVersionTinyHex(tiny);
    EXPECT_TRUE(r.Equals(v));
    r.SetVersionTinyHex(QString(QChar(7)));
    EXPECT_EQ(r.GetVersion(), QString("7.%1.%2.%3").arg(int('1')).arg(int('1')).arg(int('0')));
}

TEST(VersionNumber, ValidityAndComparison)
{
    EXPECT_FALSE(TVersionNumber(0, 1, 1, 0).IsValid());
    EXPECT_TRUE(TVersionNumber(1, 1, 1, 0).IsValid());
    // 255 is the largest value that can pass here; the first part must also be at least 1.
    EXPECT_FALSE(TVersionNumber(1, 1, 1, 256).IsValid());
    EXPECT_FALSE(TVersionNumber(1, 256, 1, 0).IsValid());
    // The third part decides, although the build number 10 is larger than 0.
    EXPECT_EQ(TVersionNumber(4, 1, 2, 10).VersionCompare(TVersionNumber(4, 1, 3, 0)), -1);
    EXPECT_EQ(TVersionNumber(4, 2, 0, 0).VersionCompare(TVersionNumber(4, 1, 9, 9)), 1);
    // When only the last part differs, the answer is the difference, 10 - 3 = 7, so callers should
    // test the sign rather than compare with 1.
    EXPECT_EQ(TVersionNumber(4, 1, 2, 10).VersionCompare(4, 1, 2, 3), 7);
    EXPECT_EQ(TVersionNumber(4, 1, 2, 10).VersionCompare(4, 1, 2, 10), 0);
    TVersionNumber a(1, 2, 3, 4), b;
    b.Assign(a);
    EXPECT_TRUE(b.Equals(a));
}

TEST(VersionInfo, ProgramStringsAndMissingInformation)
{
    const TProgramVersionInfo saved = ProgramVersionInfo();
    TProgramVersionInfo info;
    info.fileVersion[0] = 4, info.fileVersion[1] = 1, info.fileVersion[2] = 2, info.fileVersion[3] = 345;
    info.strings = {{"FileDescription", "Line1||Line2"}, {"FileVersion", "4.1.2.345"}};
    SetProgramVersionInfo(info);
    {
        TVersionInfo vi;
        EXPECT_TRUE(vi.Valid());
        // A double bar in the stored text stands for a line break.
        EXPECT_EQ(vi.GetVersionData("FileDescription"), "Line1\r\nLine2");
        EXPECT_EQ(vi.GetData("\\StringFileInfo\\080904E4\\FileVersion"), "4.1.2.345");
        EXPECT_EQ(vi.GetVersionData("TelNumber"), "No Data");
        EXPECT_EQ((std::vector<uint32_t>{vi.GetVersionNumMS(), vi.GetVersionNumLS(), vi.GetReleaseNum(), vi.GetBuildNum()}),
                  (std::vector<uint32_t>{4, 1, 2, 345}));
    }
    // The strings and numbers stay filled in, so the empty answers below come from this flag
    // alone.
    info.present = false;
    SetProgramVersionInfo(info);
    {
        TVersionInfo vi;
        EXPECT_FALSE(vi.Valid());
        EXPECT_EQ(vi.GetVersionData("FileDescription"), "No Data");
        EXPECT_EQ(vi.GetVersionNumMS() + vi.GetVersionNumLS() + vi.GetReleaseNum() + vi.GetBuildNum(), 0u);
    }
    // The checks above are all EXPECTs, which do not leave the test, so a failed one cannot skip
    // this.
    SetProgramVersionInfo(saved);
}

// The program runs as the project's version, and that version is one the
// print log and the update service accept.
TEST(VersionInfo, TheProgramsVersionIsTheProjectsAndPassesTheValidityRule)
{
    QFile lists(QStringLiteral(QV_SOURCE_DIR "/CMakeLists.txt"));
    ASSERT_TRUE(lists.open(QIODevice::ReadOnly));
    const QRegularExpressionMatch m =
        QRegularExpression(QStringLiteral(R"(project\(\w+\s+VERSION\s+([0-9.]+))")).match(QString::fromUtf8(lists.readAll()));
    ASSERT_TRUE(m.hasMatch());
    const QString project = m.captured(1);
    // The comparison below always builds four parts, so a shorter project version could not match
    // it.
    ASSERT_EQ(project.count(QLatin1Char('.')), 3) << "four parts";

    // The built-in default is read, not the current record, which a test may have replaced.
    const TProgramVersionInfo built = DefaultProgramVersionInfo();
    EXPECT_EQ(built.strings.value(QStringLiteral("FileVersion")), project);
    EXPECT_EQ(QStringLiteral("%1.%2.%3.%4")
                  .arg(built.fileVersion[0])
                  .arg(built.fileVersion[1])
                  .arg(built.fileVersion[2])
                  .arg(built.fileVersion[3]),
              project);
    EXPECT_TRUE(TVersionNumber(project).IsValid());
}
