/*
 * Checks how feature switches are set, toggled, persisted and reset. The current set is shared
 * state outside the fixture, and a switch moved away from its default on the command line also
 * gets a value under settings, named feat plus the switch name. ApplyEditionDefaults rebuilds the
 * set from the defaults and those stored values. The last test covers files named on the command
 * line.
 */
#include "foundation/Features.h"
#include "foundation/ProductInfo.h"
#include "SettingsFixture.h"

#include <QDir>
#include <QFile>

namespace {

class Features : public SettingsFixture {
protected:
    void SetUp() override
    {
        SettingsFixture::SetUp();
        SetStartupArguments({});
        ReplaceFeatures(DefaultFeatures());
    }
    // The fallback text tells a missing value from a stored 0.
    QString feat(const char* name) { return ReadRegString(0, "settings", QString("feat") + name, "<none>"); }
    void sw(const QString& arg)
    {
        QString d;
        ApplyCommandLineSwitch(arg, d);
        lastDescription = d;
    }
    QString lastDescription;
};

} // namespace

TEST_F(Features, DefaultSetOfOwnBrand)
{
    const TFeatureSet d = DefaultFeatures();
    for (int n = 0; n < FeatureCount; ++n) {
        const bool on = QList<int>{1, 2, 4, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 20, 21, 22, 25, 29, 36, 37, 38, 40, 42}
                            .contains(n);
        EXPECT_EQ(d.Has(n), on) << n;
    }
    // Within byte 0, switch n is bit n: 2 + 4 + 16 = 22 for switches 1, 2 and 4.
    EXPECT_EQ(d.Bytes()[0], 0b00010110 | 0); // 1, 2, 4
    EXPECT_FALSE(d.Has(56));
    EXPECT_FALSE(d.Has(-1));
}

TEST_F(Features, CommandLineForms)
{
    struct Case {
        const char* arg;
        int sw;
        bool on;
        const char* stored; // "<none>" when no value
    };
    // The rows share state and run in order. NOSPLASH is off by default, so on stores 1 and off
    // deletes the value; CUTTER is on by default, so off stores 0 and on deletes it. The x row
    // shows that a single character other than + switches off.
    const std::vector<Case> cases = {
        {"NOSPLASH+", swNoSplash, true, "1"},
        {"NOSPLASH-", swNoSplash, false, "<none>"},
        {"nosplash+", swNoSplash, true, "1"},
        {"NOSPLASHx", swNoSplash, false, "<none>"},
        {"CUTTER-", swCutter, false, "0"},
        {"CUTTER+", swCutter, true, "<none>"},
    };
    for (const Case& k : cases) {
        sw(k.arg);
        EXPECT_EQ(HasFeature(k.sw), k.on) << k.arg;
        EXPECT_EQ(feat(k.sw == swCutter ? "CUTTER" : "NOSPLASH"), k.stored) << k.arg;
    }
    // No character after the name toggles the persisted state.
    sw("NOSPLASH+");
    sw("NOSPLASH");
    EXPECT_FALSE(HasFeature(swNoSplash));
    EXPECT_EQ(feat("NOSPLASH"), "<none>");
    sw("NOSPLASH");
    EXPECT_TRUE(HasFeature(swNoSplash));
    EXPECT_EQ(lastDescription, "Splash screen suppression");
    // More than one character after the name toggles too.
    sw("NOSPLASH++");
    EXPECT_FALSE(HasFeature(swNoSplash));
}

TEST_F(Features, LoggingSwitchesDriveTheDiagnosticSwitch)
{
    // On the command line one logging switch is enough to turn diagnostics on, and they stay on
    // until the last one goes off.
    ProcessCommandLine({"/LOGTHERM+"});
    EXPECT_TRUE(HasFeature(swLogTherm));
    EXPECT_TRUE(HasFeature(swDiagnostic));
    ProcessCommandLine({"-LOGCOMMS+"});
    ProcessCommandLine({"/LOGTHERM-"});
    EXPECT_FALSE(HasFeature(swLogTherm));
    EXPECT_TRUE(HasFeature(swDiagnostic)); // LOGCOMMS still on
    ProcessCommandLine({"-LOGCOMMS-"});
    EXPECT_FALSE(HasFeature(swDiagnostic));

    // The update server's command needs all four.
    QString d;
    ApplyFeatureCommand("logcomms", true, d);
    EXPECT_TRUE(HasFeature(swLogComms));
    EXPECT_FALSE(HasFeature(swDiagnostic));
    EXPECT_EQ(d, "Comms logging");
    // LOGCOMMS is still on from above, so these three complete the four.
    for (const char* n : {"LOGRFDATA", "LOGTHERM", "LOGFINDTHERM"})
        ApplyFeatureCommand(n, true, d);
    EXPECT_TRUE(HasFeature(swDiagnostic));
}

TEST_F(Features, DefaultsResetSwitchesAndValues)
{
    sw("CUTTER-");
    sw("BITMAP+");
    sw("VIVOR+");
    EXPECT_EQ(feat("BITMAP"), "1");
    sw("DEFAULTS");
    EXPECT_EQ(CurrentFeatures(), DefaultFeatures());
    EXPECT_TRUE(lastDescription.isEmpty());
    for (const char* n : {"CUTTER", "BITMAP", "VIVOR"})
        EXPECT_EQ(feat(n), "<none>") << n;

    sw("BITMAP+");
    QString d;
    ApplyFeatureCommand("DEFAULTS", true, d);
    EXPECT_EQ(d, "All switches applicable to this version");
    EXPECT_EQ(feat("BITMAP"), "<none>");
}

TEST_F(Features, PersistedValuesReturnWithEditionDefaults)
{
    sw("BITMAP+");
    sw("CUTTER-");
    // Emptying the set leaves the stored values alone, so what returns below comes from the
    // defaults and the store.
    ReplaceFeatures({});
    ApplyEditionDefaults();
    EXPECT_TRUE(HasFeature(swBitmapPreview));
    EXPECT_FALSE(HasFeature(swCutter));
    EXPECT_TRUE(HasFeature(swBarcode));
    // Vuvizerod set while such a job is open: 20 on, cutter off.
    SetFeatures({swVuvizerod}, fmAdd);
    // With the stored 0 gone, the cutter being off below can come only from swVuvizerod.
    sw("CUTTER+"); // back to default: value deleted
    ApplyEditionDefaults();
    EXPECT_TRUE(HasFeature(swVuvizerod));
    EXPECT_TRUE(HasFeature(swThermal));
    EXPECT_FALSE(HasFeature(swCutter));
    EXPECT_TRUE(HasFeature(swBitmapPreview)); // persisted
}

TEST_F(Features, SetFeaturesModes)
{
    ReplaceFeatures({});
    // fmToggle treats the list as one group: when all are on it removes them and returns false,
    // otherwise it adds them all and returns true.
    EXPECT_TRUE(SetFeatures({3, 5}, fmToggle));
    EXPECT_TRUE(HasAllFeatures({3, 5}));
    EXPECT_FALSE(SetFeatures({3, 5}, fmToggle));
    EXPECT_FALSE(HasAnyFeature({3, 5}));
    SetFeatures({3}, fmAdd);
    EXPECT_TRUE(SetFeatures({3, 5}, fmToggle)); // not all on: adds
    EXPECT_FALSE(SetFeatures({5}, fmRemove));
    EXPECT_TRUE(HasFeature(3));
    EXPECT_FALSE(HasFeature(5));
}

TEST_F(Features, CommandLineFilesAndImports)
{
    const QString a = root.path() + "/a.qzj";
    const QString b = root.path() + "/b.qzj";
    const QString tag = root.path() + "/stock.QZR";
    for (const QString& f : {a, b, tag})
        QFile(f).open(QIODevice::WriteOnly);
    QStringList imported;
    // The hook captures a local by reference, so it must be cleared before the test returns.
    SetVozeRuvImportHook([&](const QString& f) {
        imported << f;
        return true;
    });
    // The later of the two job files wins, the name without a file is passed over, and the .QZR
    // file goes to the import hook instead.
    EXPECT_TRUE(ProcessCommandLine({a, "not-a-file", b, tag}));
    EXPECT_EQ(CommandLineFileToOpen(), b);
    EXPECT_EQ(imported, QStringList{tag});
    // An empty command line also forgets the file found earlier.
    EXPECT_FALSE(ProcessCommandLine({}));
    EXPECT_TRUE(CommandLineFileToOpen().isEmpty());
    SetVozeRuvImportHook(nullptr);
}
