/*
 * Checks the names that place a control in a job, such as "Build 2 List 5 Row 7". The first tests
 * read numbers and kind texts out of plain strings, tell file paths apart from names, and read
 * composed names back to show that both directions agree. The later ones apply the same rules to
 * fields, which are read through their counter name, and to a list searched by build, list and
 * row. DocumentHooks is shared between tests, so the test that replaces a hook resets it
 * afterwards.
 */
#include "document/Fieldobj.h"
#include "document/DocumentHooks.h"
#include "document/NamedControlHelper.h"
#include "platform/rtl/Exception.h"

#include <gtest/gtest.h>

namespace {

using H = TNamedControlHelper;

TEST(NameParsing, NumbersOfNames)
{
    // The rows fix what a missing part yields. "Build 3" has no list part and gives list 1 with an
    // empty kind, while a kind without a number, as in "Build 1 List", gives list 0. A text
    // without a build number, such as "Header", is itself the kind and gives build 0, and a
    // missing row is 1. File paths give 1 for all three numbers and no kind.
    const struct {
        const char* name;
        int build;
        const char* kind;
        int list, row;
    } cases[] = {
        {"Build 3", 3, "", 1, 1},
        {"Build 2 List 5 Row 7", 2, "List", 5, 7},
        {"Build 2 List 3 Row 1", 2, "List", 3, 1},
        {"build 4 row 2", 4, "", 1, 2},
        {"Build 1 Stream 2", 1, "Stream", 2, 1},
        {"Build 3 List2", 3, "List", 2, 1},
        {"Build 3 List2 Row 2", 3, "List", 2, 2},
        {"Header", 0, "Header", 0, 1},
        {"Build 1 Job Details", 1, "Job Details", 0, 1},
        {"Job Details", 0, "Job Details", 0, 1},
        {"C:\\Labels\\logo.png", 1, "", 1, 1},
        {"/home/user/Labels/logo.png", 1, "", 1, 1},
        {"Series1", 1, "Series", 1, 1},
        {"Build x", 0, "x", 0, 1},
        {"Build 1 List", 1, "List", 0, 1},
    };
    for (const auto& k : cases) {
        const QString name = QString::fromLatin1(k.name);
        EXPECT_EQ(H::BuildNumberOfName(name), k.build) << k.name;
        EXPECT_EQ(H::ListKindTextOfName(name), QString::fromLatin1(k.kind)) << k.name;
        EXPECT_EQ(H::ListNumberOfName(name), k.list) << k.name;
        EXPECT_EQ(H::RowNumberOfName(name), k.row) << k.name;
    }
}

TEST(NameParsing, FilePaths)
{
    // A drive path needs colon and backslash but nothing after them, and may contain spaces. A
    // rooted path starts with exactly one slash, so "//server" is refused, as are "C:/" with a
    // forward slash and a path holding a "|".
    for (const char* yes : {"C:\\Labels\\logo.png", "d:\\", "C:\\a b\\c.bmp", "/srv/pictures/logo.png", "/logo"})
        EXPECT_TRUE(IsFilePath(QString::fromLatin1(yes))) << yes;
    for (const char* no : {"Build 1", "C:logo.png", "C:\\a|b\\c", "logo.png", "C:/Labels/logo.png", "//server", ""})
        EXPECT_FALSE(IsFilePath(QString::fromLatin1(no))) << no;
}

TEST(NameParsing, MakingNamesMatchesReadingThem)
{
    EXPECT_EQ(MakeBuildName(1), QStringLiteral("Build 1"));
    EXPECT_EQ(MakeBuildName(2, QStringLiteral("List 3")), QStringLiteral("Build 2 List 3"));
    EXPECT_EQ(MakeRowName(MakeBuildName(2, QStringLiteral("List 3")), 1), QStringLiteral("Build 2 List 3 Row 1"));
    // Row 0 means no row part, so the name comes back unchanged.
    EXPECT_EQ(MakeRowName(QStringLiteral("Build 1"), 0), QStringLiteral("Build 1"));
    EXPECT_EQ(MakeFieldName(12), QStringLiteral("Field12"));
    // Composes and reads back, for example, "Build 7 List 2 Row 4", which must give 7, 2 and 4
    // again. A change to the wording on one side alone fails here.
    for (int b : {1, 7})
        for (int l : {1, 2})
            for (int r : {1, 4}) {
                const QString n = MakeRowName(MakeBuildName(b, QStringLiteral("List %1").arg(l)), r);
                EXPECT_EQ(H::BuildNumberOfName(n), b) << n.toStdString();
                EXPECT_EQ(H::ListNumberOfName(n), l) << n.toStdString();
                EXPECT_EQ(H::RowNumberOfName(n), r) << n.toStdString();
            }
}

TEST(NameParsing, RowNumbersAreRewritten)
{
    EXPECT_EQ(H::SetRowNumberOfName(QStringLiteral("Build 1 List 2 Row 3"), 5), QStringLiteral("Build 1 List 2 Row 5"));
    // Row 0 removes the row part, a name without one gets it appended, and a path stays as it is
    // even though it contains "row".
    EXPECT_EQ(H::SetRowNumberOfName(QStringLiteral("Build 1 List 2 Row 3"), 0), QStringLiteral("Build 1 List 2"));
    EXPECT_EQ(H::SetRowNumberOfName(QStringLiteral("Build 1"), 2), QStringLiteral("Build 1 Row 2"));
    EXPECT_EQ(H::SetRowNumberOfName(QStringLiteral("C:\\x\\row.png"), 2), QStringLiteral("C:\\x\\row.png"));

    TQzBaseField f(nullptr);
    f.SetCounterName(QStringLiteral("Build 1 List 2 Row 3"));
    // Cleared so that the flag checked below can only come from SetRowNumber.
    f.Altered = false;
    H::SetRowNumber(f, 5);
    EXPECT_EQ(f.CounterName(), QStringLiteral("Build 1 List 2 Row 5"));
    EXPECT_TRUE(f.Altered);
    // A plain control has no counter name, so here the new text goes into the user name.
    TNamedControl node(nullptr);
    node.FUserName = QStringLiteral("Build 4 Row 1");
    H::SetRowNumber(node, 0);
    EXPECT_EQ(node.UserName(), QStringLiteral("Build 4"));
}

TEST(NameParsing, FieldsUseTheirCounterName)
{
    TQzBaseField f(nullptr);
    f.FUserName = QStringLiteral("Field12");
    EXPECT_EQ(H::FieldNumber(f), 12);
    f.SetCounterName(QStringLiteral("Build 1 List 2 Row 4"));
    EXPECT_TRUE(H::MatchesNumbers(f, 1, 2, 4));
    // The list number appears as the stream only when the name has a list part; "Build 3 Row 2"
    // below is described by its row alone.
    EXPECT_EQ(H::Description(f), QStringLiteral("Data field 4 (stream 2)"));
    f.SetCounterName(QStringLiteral("Build 3 Row 2"));
    EXPECT_EQ(H::Description(f), QStringLiteral("Data field 2"));
    f.SetCounterName(QStringLiteral("C:\\Labels\\logo.png"));
    EXPECT_TRUE(H::HasImage(f));
    EXPECT_EQ(H::Description(f), QStringLiteral("Graphic"));
    EXPECT_EQ(H::BuildNumber(f), 1); // a path falls back to the field's own name
    // Without a counter name the description falls back to the user name.
    f.SetCounterName(QString());
    EXPECT_EQ(H::Description(f), QStringLiteral("Field12"));

    // "logo" is no path, so only the hook can make it a graphic. The reset below keeps this answer
    // from reaching later tests.
    DocumentHooks().GraphicExists = [](const QString& n) { return n == QLatin1String("logo"); };
    f.SetCounterName(QStringLiteral("logo"));
    EXPECT_EQ(H::Description(f), QStringLiteral("Graphic"));
    ResetDocumentHooks();

    TQzBaseField t(nullptr);
    // A field whose user name lacks the "Field" prefix has number 0 despite its digit, whereas
    // asking a control that is no field throws. HasImage accepts such a control and answers false.
    t.FUserName = QStringLiteral("Text1");
    EXPECT_EQ(H::FieldNumber(t), 0);
    TNamedControl node(nullptr);
    EXPECT_THROW(H::FieldNumber(node), plat::Exception);
    EXPECT_FALSE(H::HasImage(node));
}

TEST(NameParsing, FieldListByBuild)
{
    TQzBaseField a(nullptr), b(nullptr);
    a.SetCounterName(QStringLiteral("Build 1 List 1 Row 1"));
    b.SetCounterName(QStringLiteral("Build 2 List 1 Row 2"));
    TQzBaseFieldList list;
    list.push_back(&a);
    list.push_back(&b);
    // The arguments count from 0 while the names count from 1: (1, 0, 1) finds "Build 2 List 1 Row
    // 2". A build that no field has gives null.
    EXPECT_EQ(list.byBuild(1, 0, 1), &b);
    EXPECT_EQ(list.byBuild(0, 0, 0), &a);
    EXPECT_EQ(list.byBuild(2, 0, 0), nullptr);
}

} // namespace
