/*
 * Checks small independent parts one by one: software information in JSON, the developer folders,
 * the development build switch, view flags and event types, and the filling of crash report
 * fields. Environment variables and the build override are shared by the whole process, so the
 * tests that set them put them back at the end.
 */
#include "foundation/CrashFields.h"
#include "foundation/QzEventTypes.h"
#include "foundation/QzJsonCommon.h"

#include <QDir>
#include <gtest/gtest.h>

TEST(SoftwareInfo, WrittenAndReadBack)
{
    plat::JsonObject o;
    o.add("name", "design");
    TQzJsonCommon::AddSoftwareInfoToJson(o, qzAllSoftwareInfo);
    // The name already present plus three new keys, which are appended behind it.
    ASSERT_EQ(o.count(), 4);
    EXPECT_EQ(o.keyAt(1), "OEM");
    EXPECT_EQ(o.keyAt(2), "Edition");
    EXPECT_EQ(o.keyAt(3), "Version");
    QString oem, version, edition;
    // The results come in the order oem, version, edition, unlike the keys. All three are strings,
    // so a mix-up would still compile.
    TQzJsonCommon::GetSoftwareInfoFromJson(o, oem, version, edition);
    EXPECT_EQ(oem, "oemQz");
    EXPECT_EQ(edition, "verExtreme");
    EXPECT_FALSE(version.isEmpty());

    plat::JsonObject partial;
    TQzJsonCommon::AddSoftwareInfoToJson(partial, qzOEM | qzEdition);
    EXPECT_FALSE(partial.contains("Version"));
    TQzJsonCommon::GetSoftwareInfoFromJson(partial, oem, version, edition);
    // The variable still held the version read before, so this shows that a missing one is
    // replaced by the default.
    EXPECT_EQ(version, "4.0.0.0");
    plat::JsonObject none;
    TQzJsonCommon::GetSoftwareInfoFromJson(none, oem, version, edition);
    // Missing texts are emptied rather than left at their earlier values; only the version has a
    // default.
    EXPECT_TRUE(oem.isEmpty());
    EXPECT_TRUE(edition.isEmpty());
    EXPECT_EQ(version, "4.0.0.0");
}

TEST(SoftwareInfo, DumpsFolderUnderDeveloperRoot)
{
    const QString root = qEnvironmentVariable("QV_TEST_SANDBOX") + "/dev";
    qputenv("QZROOT", root.toLocal8Bit());
    EXPECT_EQ(GetDeveloperRoot(), root + "/");
    EXPECT_EQ(GetDumpsFolder(), root + "/~SCDumps/");
    // The test never makes this folder itself; asking for its name is expected to do so.
    EXPECT_TRUE(QDir(root + "/~SCDumps").exists());
    qunsetenv("QZROOT");
}

TEST(SoftwareInfo, DevelopmentBuildFollowsOptionAndOverride)
{
#ifdef QV_TEST_DEVELOPMENT_BUILD
    EXPECT_TRUE(IsDevelopmentBuild());
#else
    EXPECT_FALSE(IsDevelopmentBuild());
#endif
    SetDevelopmentBuildOverride(0);
    EXPECT_FALSE(IsDevelopmentBuild());
    SetDevelopmentBuildOverride(1);
    EXPECT_TRUE(IsDevelopmentBuild());
    // 0 and 1 force the answer; -1 forces neither, so later tests in this process are not
    // affected.
    SetDevelopmentBuildOverride(-1);
}

TEST(EventTypes, ViewFlags)
{
    TViewFlags f;
    f.SetAll(0);
    // 2 hides whatever the current state is, while the 0 set for the other flags passes the
    // current state through.
    f.PrePrinting = 2;
    EXPECT_FALSE(f.ShowPrePrinting());
    EXPECT_FALSE(TViewFlags::Apply(f.PrePrinting, true)); // hides
    EXPECT_TRUE(TViewFlags::Apply(f.Templates, true));    // left alone
    f.SetAll(1);
    EXPECT_TRUE(f.ShowFields());
    EXPECT_EQ(TIntegerObject(7).fID, 7);
    EXPECT_EQ(StreamOperationPastText(soMove), "Moved");
    TMoveCopyEvent ev = [](QObject*, int from, const std::vector<int32_t>& to, TStreamOperation op) {
        return from == 1 && to.size() == 2 && op == soCopy;
    };
    EXPECT_TRUE(ev(nullptr, 1, {2, 3}, soCopy));
    int got = 0;
    TIntegerValueEvent iv = [&](QObject*, int32_t v) { got = v; };
    iv(nullptr, 5);
    EXPECT_EQ(got, 5);
}

TEST(CrashReport, FieldsBlankedAndCopied)
{
    TCrashReport r;
    r.Fields["process id"] = "1234";
    r.Fields["exception message"] = "Access violation";
    r.Fields["Contact name"] = "from dialog";
    r.AdditionalFields["Name"] = "";
    r.AdditionalFields["Email"] = "a@b.c";
    r.AdditionalFields["Template"] = "/data/Templates/QZ-1.qzt";
    // One call works in both directions: user details move from the additional fields into the
    // report, and the exception message is copied out as "Error".
    HandleCrashReport(r);
    EXPECT_EQ(r.Fields["process id"], "");
    EXPECT_EQ(r.Fields["Contact name"], "from dialog"); // empty additional field leaves it
    EXPECT_EQ(r.Fields["Contact email"], "a@b.c");
    EXPECT_EQ(r.Fields["Active Template"], "/data/Templates/QZ-1.qzt");
    EXPECT_EQ(r.AdditionalFields["Error"], "Access violation");
    TCrashReport noJob;
    HandleCrashReport(noJob);
    // Without a template the field is not added at all. contains is used because indexing would
    // insert the key.
    EXPECT_FALSE(noJob.Fields.contains("Active Template"));
}
