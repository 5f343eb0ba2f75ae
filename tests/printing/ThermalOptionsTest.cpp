/*
 * Exercises the thermal printer options: defaults, change tracking, copying, storage, unit
 * conversion and the counting of tagged stock. Most tests build a TThermalOptions, drive its
 * setters or fields and read the fields back. The stock tests put a FakeTag into the options and
 * steer the outcome through the VerifyMaterial hook, then read the tag's counters and PrintAbort.
 * The hooks live outside the options object, so a test that sets one puts it back to nullptr at
 * its end.
 */
#include "PrintTestSupport.h"

#include "printing/options/ThermalOptions.h"
#include "printing/ThermalPrinter.h"

#include "foundation/regutils.h"

namespace {

// Material held in memory whose answers are set through public members. It keeps two separate
// counts: used sums the amounts passed to Use, written counts the attempts to record them, so a
// test can tell use counted in memory from use stored on the tag.
class FakeTag : public TThermalMaterial {
public:
    // An id of 0 makes HasTagId false; the default arguments give an identified tag that is not in
    // use.
    explicit FakeTag(bool inUse = false, int id = 1) : inUse(inUse), id(id) {}
    bool IsTag() const override { return true; }
    bool HasTagId() const override { return id != 0; }
    bool GetInUse() const override { return inUse; }
    // The copy takes the counters and flags along but is a separate object, so comparing addresses
    // tells a clone from a shared tag.
    std::shared_ptr<TThermalMaterial> Clone() const override { return std::make_shared<FakeTag>(*this); }
    bool GetLeadinPrinted() const override { return leadin; }
    void SetLeadinPrinted(bool v) override { leadin = v; }
    int32_t Wastage() const override { return wastage; }
    bool SoldByLength() const override { return false; }
    int32_t GetPageHeight() const override { return 0; }
    void SetPageHeight(int32_t) override {}
    void Use(int32_t n) override { used += n; }
    bool WriteUsedRollData() override
    {
        // Counted before the answer is given, so a refused write shows up in written too.
        ++written;
        return recorded;
    }
    bool inUse;
    int id;
    bool leadin = false;
    int wastage = 2;
    int used = 0;
    int written = 0;
    bool recorded = true;
};

} // namespace

class ThermalOptionsTest : public PrintingTest {};

TEST_F(ThermalOptionsTest, DefaultsAndClear)
{
    TThermalOptions o;
    EXPECT_EQ(o.Port, QStringLiteral("USB001"));
    EXPECT_EQ(o.FDevice, tptCitizen300);
    EXPECT_EQ(o.FSpeed, 2);
    EXPECT_EQ(o.FSensor, tseNone);
    EXPECT_EQ(o.FSensitivity, tsvHigh);
    EXPECT_EQ(o.FDelay, 5000);
    EXPECT_FALSE(o.FCutter);
    EXPECT_EQ(o.FCutterAction, QStringLiteral("THROUGH"));
    EXPECT_EQ(o.FCutPos, 120);
    EXPECT_EQ(o.FCutFreq, 1);
    EXPECT_EQ(o.FRunOff, 70);
    EXPECT_EQ(o.FDarkness, 25);
    // Sizes are in thousandths of a millimetre: 210000 by 297000 is an A4 sheet of 210 by 297 mm.
    EXPECT_EQ(o.FPaperMuWidth, 210000);
    EXPECT_EQ(o.FPaperMuHeight, 297000);
    EXPECT_FALSE(o.FFeed);
    EXPECT_FALSE(o.FRotated);
    EXPECT_FALSE(o.FDoubleHeat);
    EXPECT_EQ(o.FDoublePrint, 75);
    EXPECT_TRUE(o.FRollBack);
    EXPECT_FALSE(o.FAltered);

    // Without forced defaults and no open job: the same values, run-off 0.
    o.SetDarkness(40);
    o.QzPartNum = QStringLiteral("AB-1");
    o.Clear(false);
    EXPECT_EQ(o.FDarkness, 25);
    EXPECT_EQ(o.FRunOff, 0);
    EXPECT_FALSE(o.FAltered);
    EXPECT_EQ(o.QzPartNum, QStringLiteral("AB-1")); // not touched

    // With an open job the template set's values are taken.
    ThermalStockHooks().LoadFromOpenJob = [](TThermalOptions& t) {
        t.FDarkness = 31;
        return true;
    };
    o.Clear(false);
    EXPECT_EQ(o.FDarkness, 31);
    // Forced defaults win over the open job: the hook is still set and would give 31, yet darkness
    // returns to 25.
    o.Clear(true);
    EXPECT_EQ(o.FDarkness, 25);
    ThermalStockHooks().LoadFromOpenJob = nullptr;
}

// The setters compare with the current value first, so writing the same value again does not mark
// the options as altered.
TEST_F(ThermalOptionsTest, SettersRaiseAlteredOnlyOnChange)
{
    TThermalOptions o;
    // These three values are the constructor's defaults, so none of the calls is a change.
    o.SetCutterAction(QStringLiteral("THROUGH"));
    o.SetDarkness(25);
    o.SetRollBack(true);
    EXPECT_FALSE(o.Altered());
    o.SetCutterAction(QStringLiteral("PARTIAL"));
    EXPECT_TRUE(o.Altered());
    o.SetAltered(false);
    o.SetOffsetY(-3);
    EXPECT_TRUE(o.Altered());
    o.SetAltered(false);
    // Putting in a tag is not an edit of the options and leaves the flag down.
    o.SetRFIDTag(std::make_shared<FakeTag>());
    EXPECT_FALSE(o.Altered());
}

TEST_F(ThermalOptionsTest, JobIsAndWasteLength)
{
    struct Case {
        const char* part;
        // The match is case-sensitive and anchored at the start of the part number, and the slash
        // in the prefix need not be there: AB/C also finds ABC-9. An empty part number matches
        // nothing here.
        bool expect;
    } cases[] = {{"AB/C/1234", true}, {"ABC-9", true}, {"ab/c/1234", false}, {"", false}, {"XAB/C", false}};
    TThermalOptions o;
    for (const Case& c : cases) {
        o.QzPartNum = QString::fromLatin1(c.part);
        EXPECT_EQ(o.JobIs(QStringLiteral("AB/C")), c.expect) << c.part;
    }
    // The static form takes a pointer and answers false for null, so a caller without options need
    // not check first.
    EXPECT_FALSE(TThermalOptions::JobIs(nullptr, QStringLiteral("AB")));
    o.SetCutPos(125);
    // The cut position is divided by ten and 12.5 is not rounded up: 125 gives 12.
    EXPECT_EQ(o.GetWasteLength(), 12);
}

TEST_F(ThermalOptionsTest, AssignCopiesEverythingButATagInUse)
{
    TThermalOptions src;
    src.Port = QStringLiteral("USB004:");
    src.JobName = QStringLiteral("Run");
    src.QzPartNum = QStringLiteral("P-7");
    src.SetDevice(tptCitizen200);
    src.SetSpeed(4);
    src.SetSensor(tseSeeThrough);
    src.SetOffsetX(11);
    src.SetOffsetY(-22);
    src.SetDoubleHeat(true);
    src.SetRollBack(false);
    src.SetRFIDTag(std::make_shared<FakeTag>(false, 5));
    // The setters above raised the flag. Lowering it here lets the test see that Assign copies the
    // flag and does not raise it through its own changes.
    src.SetAltered(false);

    TThermalOptions dst;
    dst.Assign(src);
    EXPECT_EQ(dst.Port, src.Port);
    EXPECT_EQ(dst.JobName, src.JobName);
    EXPECT_EQ(dst.QzPartNum, src.QzPartNum);
    EXPECT_EQ(dst.FDevice, tptCitizen200);
    EXPECT_EQ(dst.FSpeed, 4);
    EXPECT_EQ(dst.FSensor, tseSeeThrough);
    EXPECT_EQ(dst.FOffsetX, 11);
    EXPECT_EQ(dst.FOffsetY, -22);
    EXPECT_TRUE(dst.FDoubleHeat);
    EXPECT_FALSE(dst.FRollBack);
    EXPECT_FALSE(dst.FAltered); // exactly as the source has it
    ASSERT_TRUE(dst.GetRFIDTag());
    EXPECT_NE(dst.GetRFIDTag(), src.GetRFIDTag()); // a copy

    auto inUse = std::make_shared<FakeTag>(true, 9);
    TThermalOptions busy;
    busy.SetRFIDTag(inUse);
    busy.Assign(src);
    // The destination's tag is in use, so Assign keeps that very object and does not replace it
    // with a clone of the source's tag 5.
    EXPECT_EQ(busy.GetRFIDTag(), inUse.get());
}

TEST_F(ThermalOptionsTest, RegistryRoundTripAndForeignPartNumber)
{
    TThermalOptions o;
    o.Port = QStringLiteral("USB002:");
    // The part number is saved with the options and decides at loading whether the remaining
    // values apply.
    o.QzPartNum = QStringLiteral("T-100");
    o.SetDevice(tptCitizen200);
    o.SetCutter(true);
    o.SetCutterAction(QStringLiteral("PARTIAL"));
    o.SetCutPos(150);
    // A value far above 16 bits shows that the frequency survives storage in full.
    o.SetCutFreq(16777215);
    o.SetRunOff(33);
    o.SetDarkness(40);
    o.SetSpeed(3);
    o.RegSave();
    EXPECT_EQ(PrintServices().ReadString(QStringLiteral("settings\\Options"), QStringLiteral("ThermalPrintCutterOn"), QString()),
              QStringLiteral("1"));

    TThermalOptions same;
    // Must be set before RegLoad, which compares it with the stored part number.
    same.QzPartNum = QStringLiteral("T-100");
    same.RegLoad();
    EXPECT_EQ(same.Port, QStringLiteral("USB002:"));
    EXPECT_EQ(same.FDevice, tptCitizen200);
    EXPECT_TRUE(same.FCutter);
    EXPECT_EQ(same.FCutterAction, QStringLiteral("PARTIAL"));
    EXPECT_EQ(same.FCutPos, 150);
    EXPECT_EQ(same.FCutFreq, 16777215);
    EXPECT_EQ(same.FRunOff, 33);
    EXPECT_EQ(same.FDarkness, 40);
    EXPECT_EQ(same.FSpeed, 3);

    // Saved for another template: only port and printer type are taken.
    TThermalOptions other;
    other.QzPartNum = QStringLiteral("T-200");
    other.RegLoad();
    EXPECT_EQ(other.Port, QStringLiteral("USB002:"));
    EXPECT_EQ(other.FDevice, tptCitizen200);
    // T-200 differs from the stored T-100, so cutter and darkness keep the constructor's values
    // instead of the saved ones.
    EXPECT_FALSE(other.FCutter);
    EXPECT_EQ(other.FDarkness, 25);

    // Nothing stored: port with the colon, darkness 28, roll-back per template.
    settings.clear();
    PrintServices().TemplateFileName = [] { return QStringLiteral("Cable"); };
    // The override is stored under the template's name; 0 turns roll-back off although its default
    // is on.
    PrintServices().WriteString(QStringLiteral("settings\\RollBackOverride"), QStringLiteral("Cable"), QStringLiteral("0"));
    TThermalOptions fresh;
    fresh.RegLoad();
    EXPECT_EQ(fresh.Port, QStringLiteral("USB001:"));
    EXPECT_EQ(fresh.FDarkness, 28);
    EXPECT_FALSE(fresh.FRollBack);
    // A stored printer type that names no printer gives none.
    PrintServices().WriteString(QStringLiteral("settings\\Options"), QStringLiteral("ThermalPrinterType"), QStringLiteral("9"));
    fresh.RegLoad();
    EXPECT_EQ(fresh.FDevice, tptPaxar);
}

TEST_F(ThermalOptionsTest, PrinterDotConversions)
{
    struct Case {
        int32_t mu, dpi, dots;
    } cases[] = {{50000, 300, 591}, {25400, 300, 300}, {25400, 200, 200}, {100000, 300, 1181}, {0, 300, 0}};
    for (const Case& c : cases)
        EXPECT_EQ(TThermalOptions::muToPrnPix(c.mu, c.dpi), c.dots) << c.mu;
    EXPECT_EQ(TThermalOptions::PrnPixToMu(300, 300), 25400);
    // The exact value is 84.67, so rounding that to nearest would give 85. Going through 0.0033 in
    // gives 83.82 and so 84.
    EXPECT_EQ(TThermalOptions::PrnPixToMu(1, 300), 84); // 0.0033 in
    // A resolution of zero gives 0 instead of a division by zero.
    EXPECT_EQ(TThermalOptions::PrnPixToMu(5, 0), 0);
}

// Verification comes before counting: a refusal leaves the tag untouched, an approval uses one
// label, writes the tag and marks the lead-in as printed.
TEST_F(ThermalOptionsTest, UseRfidMaterialNeedsVerifiedStock)
{
    TThermalOptions o;
    auto tag = std::make_shared<FakeTag>();
    o.SetRFIDTag(tag);
    // No stock utility yet: not verified, the run is stopped.
    EXPECT_FALSE(o.UseRFIDMaterial());
    EXPECT_TRUE(PrintAbort);
    EXPECT_EQ(tag->used, 0);
    // The refusal left the abort flag set; it is lowered so that the second call starts as a
    // running job.
    PrintAbort = false;
    ThermalStockHooks().VerifyMaterial = [](TThermalMaterial&) { return true; };
    EXPECT_TRUE(o.UseRFIDMaterial());
    // Only the page is counted at this level; the tag's wastage of 2 is added by the printer
    // driver, not by the options.
    EXPECT_EQ(tag->used, 1);
    EXPECT_EQ(tag->written, 1);
    EXPECT_TRUE(tag->leadin);
    ThermalStockHooks().VerifyMaterial = nullptr;
}

TEST_F(ThermalOptionsTest, UseNotRecordedOnTheTagStopsTheRun)
{
    TThermalOptions o;
    auto tag = std::make_shared<FakeTag>();
    // Verification will pass, so the failed write to the tag is the one cause left for the stop.
    tag->recorded = false;
    o.SetRFIDTag(tag);
    ThermalStockHooks().VerifyMaterial = [](TThermalMaterial&) { return true; };
    EXPECT_FALSE(o.UseRFIDMaterial());
    EXPECT_TRUE(PrintAbort);
    EXPECT_EQ(tag->used, 1); // the page was printed and counted in memory
    EXPECT_EQ(tag->written, 1);
    ThermalStockHooks().VerifyMaterial = nullptr;
}

TEST_F(ThermalOptionsTest, DriverCountsLeadInOnceThenEachPage)
{
    features[featRFID] = true;
    ThermalStockHooks().VerifyMaterial = [](TThermalMaterial&) { return true; };
    TThermalOptions o;
    o.Port.clear();
    auto p = ThermalPrinter::CreatePrinter(o, false, false);
    auto tag = std::make_shared<FakeTag>();
    p->ThermOptsRef().SetRFIDTag(tag);
    EXPECT_TRUE(p->UseRFIDMaterial());
    EXPECT_EQ(tag->used, 3); // two lead-in labels and the page
    // The lead-in was marked as printed by the first call, so this one adds the page alone: 3 + 1
    // = 4.
    EXPECT_TRUE(p->UseRFIDMaterial());
    EXPECT_EQ(tag->used, 4);
    // The second side of double-sided labels uses no material.
    p->bSecondSide = true;
    EXPECT_TRUE(p->UseRFIDMaterial());
    EXPECT_EQ(tag->used, 4);
    // Stock that is no longer verified stops the run and is not counted.
    p->bSecondSide = false;
    // Earlier approvals are not remembered: the check runs again for this page.
    ThermalStockHooks().VerifyMaterial = [](TThermalMaterial&) { return false; };
    EXPECT_FALSE(p->UseRFIDMaterial());
    EXPECT_TRUE(PrintAbort);
    ThermalStockHooks().VerifyMaterial = nullptr;
}

TEST(ThermalOptionsStore, SavesToTheProgramSettings)
{
    ResetPrintServices();
    TThermalOptions o;
    o.Port = QStringLiteral("USB007:");
    o.QzPartNum = QStringLiteral("Q-1");
    o.SetDarkness(33);
    o.RegSave();
    // Read past PrintServices to show that the value reached the program settings. Darkness is
    // stored under the contrast key, and renaming that key would lose saved values.
    EXPECT_EQ(ReadRegString(0, QStringLiteral("settings\\Options"), QStringLiteral("ThermalPrintContrast")), QStringLiteral("33"));
    TThermalOptions back;
    // Without the matching part number the darkness would stay at 25.
    back.QzPartNum = QStringLiteral("Q-1");
    back.RegLoad();
    EXPECT_EQ(back.Port, QStringLiteral("USB007:"));
    EXPECT_EQ(back.FDarkness, 33);
}
