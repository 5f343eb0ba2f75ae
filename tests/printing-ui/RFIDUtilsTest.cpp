/*
 * Tests how label stock is counted: which rolls a run takes, how much it needs, what the user is
 * asked and what is charged to the card. Boxes are written to simulated cards through the
 * fixture's writer, read back through the program's own reader and mounted in the program's
 * thermal options, where RFIDUtils finds them. The calls also depend on shared state, chiefly the
 * run in PrnRec, the PrintAbort flag and the hooks. Each dialog is recorded in shown and answered
 * by the answer function a test installs, so that must be set before the call that prompts.
 */
#include "StockTestSupport.h"

#include "document/JobSet.h"
#include "foundation/ui/Confirm.h"
#include "foundation/PrnRec.h"
#include "printing/CitizenPrinter.h"
#include "printing/FiledTag.h"
#include "printing/ui/MaterialSel.h"
#include "printing/RFIDUtils.h"
#include "printing/ThermalPrinter.h"
#include "printing/options/ThermalOptions.h"

#include <QDir>
#include <QTimer>
#include <QTreeWidget>

namespace {

// A second card, for tests that swap the box on the reader.
constexpr uint32_t OtherCardId = 0x0BADF00D;

class StockAccounting : public StockTest {
protected:
    void SetUp() override
    {
        StockTest::SetUp();
        // The card in the field when each test begins. Inserting another one later changes which
        // card is read and written, but what was written to the first stays on it.
        sim->insertCard(TestCardId);
        writer = makeReader();
        RecreateRFIDUtils();
        InstallRFIDStockHooks();
    }
    void TearDown() override
    {
        // Released before the base class takes down what the reader works on.
        writer.reset();
        StockTest::TearDown();
    }

    // A box of 1000-label rolls (2 x 2 labels a page) with these used counts
    // on the card now in the field.
    std::shared_ptr<TRFIDTagData> writeBox(std::initializer_list<int> used, const QString& software = "QZ1701")
    {
        auto r = std::make_shared<TRFIDTagData>();
        r->SetOrderCode("QZ-ORD-1701");
        r->SetSoftware(software);
        // Each used count stands for one roll of 1000, so {0, 0} makes a box of 2000 labels on two
        // rolls.
        r->SetQuantity(int32_t(1000 * used.size()));
        r->SetnVertical(2);
        r->SetnHorizontal(2);
        r->SetBuffer(0);
        r->SetWastage(2);
        for (int u : used)
            r->Box().PutRollInBox(1000, u);
        r->CalcAbsQty(int32_t(used.size()));
        EXPECT_TRUE(r->DoWriteData(writer.get()));
        return r;
    }
    // The record read from the card as the program mounts it.
    std::shared_ptr<TRFIDTagData> mountCard()
    {
        auto t = std::make_shared<TRFIDTagData>();
        // Read with the program's reader, not the writer, so the record has to come from the card
        // itself.
        EXPECT_TRUE(t->DoReadData(RFIDReader));
        ProgramThermalOptions().SetRFIDTag(t);
        return t;
    }
    void setRun(int first, int last, int page, int copies = 1)
    {
        // The last page is not part of the run: first 2, last 10 and page 4 leave pages 4 to 9,
        // which is six pages.
        PrnRec().FirstPage = first;
        PrnRec().LastPage = last;
        PrnRec().PageNumber = page;
        PrnRec().CollatePrints = copies;
    }
    static QList<int> inUse(const TMaterial& m)
    {
        QList<int> out;
        // The rolls in use are counted from 1. The list returned holds the number each has in the
        // box, not its place in this count.
        for (int i = 1; i <= m.Box().InUse().Count(); ++i)
            out << m.GetUsedRoll(i)->FNumber;
        return out;
    }

    std::unique_ptr<TRFIDDuAPIReader> writer;
};

// Rolls of 500 with these remaining quantities, 4 labels a page.
std::shared_ptr<TMaterial> boxRemaining(std::initializer_list<int> remaining)
{
    auto m = std::make_shared<TRFIDTagData>();
    m->SetSoftware("QZ1701");
    m->SetnVertical(2);
    m->SetnHorizontal(2);
    m->SetQuantity(int32_t(500 * remaining.size()));
    m->SetWastage(2);
    for (int left : remaining)
        m->Box().PutRollInBox(500, 500 - left);
    m->SetBuffer(0);
    m->CalcAbsQty(int32_t(remaining.size()));
    return m;
}

} // namespace

TEST_F(StockAccounting, AllocationChoosesRollsInBoxOrder)
{
    // The box holds 300, 0 and 500 labels, so the empty roll 2 is never chosen. 700 fits in 300 +
    // 500 = 800, while 900 does not and still succeeds with a warning. 296 would fit on roll 1 but
    // for the unprinted lead-in: 296 + 2 * 4 = 304 is over 300. When several rolls print side by
    // side, each needs the whole 250, and only two have it.
    struct Case {
        const char* name;
        int rolls, required;
        bool leadinPrinted, ok;
        QList<int> used;
        const char* message;
    } cases[] = {
        {"one roll over two", 1, 700, true, true, {1, 3}, ""},
        {"short box is a warning", 1, 900, true, true, {1, 3},
         "There is insufficient material in this box to print the entire job. You will be prompted to switch rolls "
         "and change to a new box as the print run progresses."},
        {"lead-in of a fresh roll", 1, 296, false, true, {1, 3}, ""},
        {"nothing needed", 1, 0, true, false, {}, ""},
        {"two rolls each holding the run", 2, 250, true, true, {1, 3}, ""},
        {"three rolls where two hold it", 3, 250, true, false, {},
         "This printout will go over the maximum length for a 3 roll print job.\r\n\r\nYou can reconfigure this job "
         "to be shorter or to run as a single roll output."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new box for each case, since allocating changes its list of rolls in use.
        auto m = boxRemaining({300, 0, 500});
        m->SetLeadinPrinted(c.leadinPrinted);
        // Filled beforehand to show that AllocateRolls clears the message when it has nothing to
        // say.
        QString message = "stale";
        EXPECT_EQ(RFIDUtils->AllocateRolls(m.get(), c.rolls, c.required, message), c.ok);
        EXPECT_EQ(inUse(*m), c.used);
        EXPECT_EQ(message, QString::fromLatin1(c.message));
        // The number of job rolls is stored even when the allocation is refused.
        EXPECT_EQ(m->Box().JobRolls(), c.rolls);
    }
    // AllocateRolls only hands its message back; showing it is left to the caller.
    EXPECT_TRUE(shown.isEmpty());
}

TEST_F(StockAccounting, RequiredMaterialOfTheRestOfTheRun)
{
    auto m = boxRemaining({300, 0, 500});
    ProgramThermalOptions().SetRFIDTag(m);
    setRun(2, 10, 4, 2); // pages 4..9 left, two copies
    // Four labels a page, two copies and six pages make 48.
    EXPECT_EQ(RFIDUtils->CalcRequired(1), 4 * 2 * 6);
    // Rolls already in use: each change costs the lead-in waste.
    for (int n : {1, 2, 3})
        m->Box().InUse().Add(m->Box().GetRoll(n));
    // Three rolls in use mean two changes, each costing two pages of four labels: 48 + 16 = 64.
    EXPECT_EQ(RFIDUtils->CalcRequired(1), 48 + 2 * 4 * 2);
    // Ends the use of the three rolls, so the next sum starts with none in use.
    m->Box().EndUse();
    // A single-roll run that needs two rolls pays one change.
    setRun(0, 150, 0);
    // 150 pages of four labels are 600, more than the 300 on roll 1. The run goes on to a second
    // roll, and that one change adds 8.
    EXPECT_EQ(RFIDUtils->CalcRequired(1), 600 + 4 * 2);
    // Working out the need must not put any roll in use.
    EXPECT_EQ(m->Box().InUse().Count(), 0);

    // Nothing left to print: in print, no check at all.
    setRun(2, 4, 4);
    EXPECT_EQ(RFIDUtils->CalcRequired(1), 0);
    EXPECT_TRUE(RFIDUtils->VerifyQuantity(true));
    EXPECT_FALSE(PrintAbort);
    EXPECT_TRUE(shown.isEmpty());

    // Material sold by length feeds the page height of the options.
    auto length = std::make_shared<TRFIDTagData>();
    length->SetQuantity(50000);
    length->SetLong(50000);
    ProgramThermalOptions().SetPaperMuHeight(38500);
    // The page height of 38500 is divided by 1000 and the fraction dropped, which gives 38.
    EXPECT_EQ(RFIDUtils->FeedLength(length.get()), 38);
    EXPECT_EQ(RFIDUtils->FeedAmount(length.get()), 38);
    EXPECT_EQ(RFIDUtils->WasteLength(length.get()), ProgramThermalOptions().GetWasteLength());
    // Material sold by the label feeds one page of 2 x 2 labels, and its waste is measured by its
    // own page height instead of the options.
    EXPECT_EQ(RFIDUtils->FeedAmount(m.get()), 4);
    EXPECT_EQ(RFIDUtils->WasteLength(m.get()), m->PageHeight());
}

TEST_F(StockAccounting, PollersFollowTheCardOnTheReader)
{
    writeBox({0});
    auto mounted = mountCard();
    sim->insertCard(OtherCardId);
    writeBox({0});
    sim->insertCard(0x00C0FFEE);
    writeBox({0}, "QZ9999");
    // The states run from 0 for the mounted card, through 1 for another box of the same material
    // and 2 for another material, to 3 for an empty reader. Each poller turns them into its own
    // result: the box of the same material is good enough for DetectReqChange, but another
    // material is not.
    struct Case {
        const char* name;
        std::function<void()> place;
        int state, change, reqChange, remount, interval;
    } cases[] = {
        {"the mounted card", [&] { sim->insertCard(TestCardId); }, 0, 0, 0, 1, 1000},
        {"a box of the same material", [&] { sim->insertCard(OtherCardId); }, 1, 2, 1, 1, 1000},
        {"another material", [&] { sim->insertCard(0x00C0FFEE); }, 2, 2, 0, 2, 1000},
        {"no card", [&] { sim->removeCard(); }, 3, 2, 0, 0, 2000},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        c.place();
        EXPECT_EQ(RFIDUtils->CompareMountedTag(mounted.get()), c.state);
        EXPECT_EQ(RFIDUtils->DetectReqChange(), c.reqChange);
        EXPECT_EQ(RFIDUtils->DetectRemount(), c.remount);
        // The timer polls every 1000 while a card is there and slows to 2000 when the reader is
        // empty.
        EXPECT_EQ(frmConfirm()->tmrAutoConfirm->interval(), c.interval);
        // DetectChange comes last, and so does the row without a card, because together they clear
        // the mounted record that the other checks compare with.
        EXPECT_EQ(RFIDUtils->DetectChange(), c.change);
    }
    // DetectChange without a card cleared the mounted record.
    EXPECT_TRUE(mounted->TagID().isEmpty());
    EXPECT_EQ(mounted->Quantity(), 0);
}

TEST_F(StockAccounting, MaterialPromptsNameWhatHappenedToTheBox)
{
    writeBox({0});
    auto mounted = mountCard();
    sim->insertCard(0x00C0FFEE);
    writeBox({0}, "QZ9999");
    struct Case {
        const char* name;
        std::function<void()> place;
        const char* word;
    } cases[] = {
        {"card taken away", [&] { sim->removeCard(); }, "removed from"},
        {"another material", [&] { sim->insertCard(0x00C0FFEE); }, "changed in"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        c.place();
        shown.clear();
        // Set back for each case, as the case before has stopped its run.
        PrintAbort = false;
        // The box comes back while the prompt shows: the poller closes it.
        answer = [&](const ShownDialog&, TfrmConfirm& d) {
            // Calls the poller the way the timer would. Without one installed the answer is 0.
            sim->insertCard(TestCardId);
            return d.FAutoConfirm ? d.FAutoConfirm() : 0;
        };
        // The same box back is not the new one asked for: the run stops.
        EXPECT_FALSE(RFIDUtils->VerifyMaterial(true, true));
        // Only the first prompt is looked at, so further ones may follow it.
        ASSERT_FALSE(shown.isEmpty());
        // simplified() turns line breaks and runs of spaces into single spaces, so the wording is
        // tested but not the layout.
        EXPECT_EQ(shown[0].prompt.simplified(),
                  QString("Please put some QZ1701 in the printer Material %1 the printer").arg(c.word));
        EXPECT_EQ(shown[0].header, "Printing Control");
        EXPECT_EQ(shown[0].caption, "Thermal material error");
    }
    // Without a change asked for, the mounted box put back passes.
    answer = [&](const ShownDialog&, TfrmConfirm& d) {
        sim->insertCard(TestCardId);
        return d.FAutoConfirm ? d.FAutoConfirm() : 0;
    };
    sim->removeCard();
    shown.clear();
    PrintAbort = false;
    EXPECT_TRUE(RFIDUtils->VerifyMaterial(true, false));
    ASSERT_EQ(shown.size(), 1);
    EXPECT_TRUE(shown[0].prompt.contains("Material removed from the printer"));
    EXPECT_FALSE(PrintAbort);

    // Cancel stops the run.
    sim->removeCard();
    answer = [](const ShownDialog&, TfrmConfirm&) { return int(plat::mrCancel); };
    EXPECT_FALSE(RFIDUtils->VerifyMaterial(true, false));
    EXPECT_TRUE(PrintAbort);
}

TEST_F(StockAccounting, VozeRuvWithoutACardPassesAtOnce)
{
    // A mounted TFiledTagData is not looked for on the reader, so an empty reader must lead
    // neither to a prompt nor to a stop, whatever the first argument is.
    auto vozeRuv = std::make_shared<TFiledTagData>();
    vozeRuv->SetTagID("VR-1");
    vozeRuv->SetOrderCode("QZ-VR");
    vozeRuv->Box().PutRollInBox(100, 0);
    ProgramThermalOptions().SetRFIDTag(vozeRuv);
    sim->removeCard();
    EXPECT_TRUE(RFIDUtils->VerifyMaterial(false, false));
    EXPECT_TRUE(RFIDUtils->VerifyMaterial(true, false));
    EXPECT_TRUE(shown.isEmpty());
    EXPECT_FALSE(PrintAbort);
}

TEST_F(StockAccounting, StartingAJobFromTheMountedBox)
{
    // 100 of the 1000 labels are used, which is where the 900 in the first prompt comes from.
    auto full = writeBox({100});
    mountCard();
    int wizards = 0;
    // Counts the wizard instead of running it, so the test needs no window for the new job.
    RFIDUtilsHooks().NewJobFromTag = [&] { ++wizards; };
    QString status;
    RFIDUtilsHooks().ShowMaterial = [&](const QString& s) { status = s; };
    answer = [](const ShownDialog&, TfrmConfirm&) { return int(plat::mrOk); }; // Yes, then New
    EXPECT_TRUE(RFIDUtils->StartJobFromTag());
    EXPECT_EQ(wizards, 1);
    EXPECT_EQ(status, "QZ1701");
    ASSERT_EQ(shown.size(), 2);
    EXPECT_EQ(shown[0].prompt.simplified(),
              "Do you want to use the material currently mounted in the printer? There are 900 labels remaining in "
              "the box");
    EXPECT_EQ(shown[0].header, "QZ-ORD-1701");
    EXPECT_EQ(shown[0].caption, "Thermal printing material detected");
    EXPECT_EQ(shown[1].caption, "Thermal material detected");
    EXPECT_TRUE(RFIDUtils->GetCurrentTag()->InUse());

    // A used-up box: only the empty-box message.
    writeBox({full->AbsQty()});
    mountCard();
    shown.clear();
    // The box was just written with its whole AbsQty as used, so nothing remains. The question
    // about using the material is skipped, and the count below stays at 1 because no job is
    // started.
    EXPECT_FALSE(RFIDUtils->StartJobFromTag());
    ASSERT_EQ(shown.size(), 1);
    EXPECT_EQ(shown[0].caption, "Empty box detected");
    EXPECT_TRUE(shown[0].prompt.startsWith("This box indicates that it is empty"));
    EXPECT_EQ(wizards, 1);
}

TEST_F(StockAccounting, ReadingTheTagAndMountingVozeRuvs)
{
    writeBox({40});
    EXPECT_TRUE(RFIDUtils->ReadRFIDTag());
    TMaterial* t = RFIDUtils->GetCurrentTag();
    ASSERT_TRUE(t);
    EXPECT_EQ(t->TagID(), QString::fromLatin1("\xA1\xB2\xC3\xD4"));
    EXPECT_EQ(t->GetUsed(1), 40);

    // With a usable tag in front of the reader VozeRuvs are refused.
    int messagesSent = 0;
    // Reads the tag on the spot, so the result is there when ReadFile goes on after sending its
    // message.
    RFIDUtilsHooks().SendRFIDMessage = [&] {
        ++messagesSent;
        RFIDUtils->ReadTag(false);
    };
    // The answer is true even though the VozeRuv is refused, since a usable tag is mounted.
    EXPECT_TRUE(RFIDUtils->ReadFile());
    EXPECT_EQ(messagesSent, 1);
    ASSERT_EQ(shown.size(), 1);
    EXPECT_TRUE(shown[0].prompt.startsWith("A hardware tag is detected and usable."));

    // Reader off the box, nothing saved: the file dialog, in a folder that exists.
    sim->removeCard();
    shown.clear();
    QJsonObject spec{{"tag", "VR-77"}, {"version", "6.1.0.30"}, {"order", "QZ-ORD-VR"}, {"software", "QZ1701"},
                     {"quantity", 500}, {"used", QJsonArray{0}}};
    const QString file = writeQzr(spec, DefaultVozeRuvFileKey);
    // Neither gone nor deeper exists under sharedDir, so the dialog has to start in the nearest
    // folder above that does. That is sharedDir itself.
    setSetting("Files\\Current", "InstAllerDir", sharedDir + "gone/deeper/");
    QString startedIn;
    RFIDUtilsHooks().OpenVozeRuvDialog = [&](const QString& folder, QString& name, QString& chosen) {
        startedIn = folder;
        name = file;
        chosen = sharedDir + "picked";
        return true;
    };
    EXPECT_TRUE(RFIDUtils->ReadFile());
    EXPECT_EQ(QDir(startedIn).absolutePath(), QDir(sharedDir).absolutePath()) << startedIn.toStdString();
    // The folder picked in the dialog replaces the setting, which is found here under its
    // lower-case name.
    EXPECT_EQ(settings.value("files\\current/installerdir"), sharedDir + "picked");
    t = RFIDUtils->GetCurrentTag();
    ASSERT_TRUE(dynamic_cast<TFiledTagData*>(t));
    EXPECT_EQ(t->TagID(), "VR-77");
    EXPECT_EQ(TFiledTagList::MaterialsCount(), 1);

    // Saved VozeRuvs: the selection window; its choice is mounted.
    spec["tag"] = "VR-78";
    spec["order"] = "QZ-ORD-VS";
    spec["used"] = QJsonArray{25};
    TFiledTagData second;
    // The import adds a second saved entry, so the window has two to choose from.
    ASSERT_TRUE(second.ImportTag(writeQzr(spec, DefaultVozeRuvFileKey)));
    RFIDUtilsHooks().RunMaterialSel = [](TfrmMaterialSel& w) {
        w.show();
        // Item 1 is the second entry, the one with 25 used. The first has 0 used, so the count
        // checked at the end tells which one was mounted.
        w.lvSavedTags->topLevelItem(1)->setSelected(true);
        w.actSelectExecute();
        return w.GetModalResult();
    };
    EXPECT_TRUE(RFIDUtils->ReadFile());
    t = RFIDUtils->GetCurrentTag();
    ASSERT_TRUE(dynamic_cast<TFiledTagData*>(t));
    EXPECT_EQ(t->GetUsed(1), 25);
}

TEST_F(StockAccounting, PrintRunChargesEveryPageOnTheCard)
{
    // With printing to file switched off the pages go to the spooler, whose documents are checked
    // after the run.
    features[featPRINTTOFILE] = false;
    writeBox({0, 0});
    auto mounted = mountCard();
    TThermalOptions o;
    o.SetDevice(tptCitizen300);
    o.SetPaperMuHeight(25000);
    o.SetPaperMuWidth(50000);
    o.Port = QStringLiteral("USB001");
    o.SetRFIDTag(mounted);
    auto printer = ThermalPrinter::CreatePrinter(o, true, false);
    ASSERT_TRUE(printer);
    PrnRec().ThermPR = printer.get();
    // The record held by the printer's own options, which is the one UseRFIDMaterial charges.
    auto tag = std::dynamic_pointer_cast<TRFIDTagData>(printer->ThermOpts().RFIDTag());
    ASSERT_TRUE(tag);
    EXPECT_FALSE(tag->LeadinPrinted());
    setRun(0, 3, 0);
    QString message;
    ASSERT_TRUE(RFIDUtils->AllocateRolls(tag.get(), 1, RFIDUtils->CalcRequired(1), message));
    // Three pages of four labels and a lead-in of 8 need 20, so the first roll alone is enough.
    EXPECT_EQ(inUse(*tag), (QList<int>{1}));
    // The paper size in dots at 300 to the inch: 25000 / 25400 * 300 is 295 and 50000 / 25400 *
    // 300 is 591.
    printer->SetSize(295, 591);
    ASSERT_TRUE(printer->BeginDoc());
    // The order matters: the quantity is checked before a page is drawn, and its labels are
    // charged only after EndPage has succeeded.
    for (int page = 0; page < 3; ++page) {
        PrnRec().PageNumber = page;
        ASSERT_TRUE(RFIDUtils->VerifyQuantity(true));
        printer->Image().Assign(PrintingTest::testPage(printer->Width(), printer->Height()));
        ASSERT_TRUE(printer->Render());
        ASSERT_TRUE(printer->EndPage());
        ASSERT_TRUE(printer->UseRFIDMaterial());
        // Two lead-in pages of waste once, then four labels a page.
        EXPECT_EQ(tag->GetUsed(1), 2 * 4 + 4 * (page + 1));
    }
    ASSERT_TRUE(printer->EndDoc());
    ASSERT_FALSE(spooler->documents().isEmpty());
    EXPECT_FALSE(PrintAbort);
    // PrnRec holds a plain pointer, so it is cleared before the printer it points to is replaced
    // or released.
    PrnRec().ThermPR = nullptr;

    TRFIDTagData reread;
    ASSERT_TRUE(reread.DoReadData(RFIDReader));
    // Read afresh from the card, which shows that the charges were stored there and not only in
    // memory. Roll 2 was not needed and stays untouched.
    EXPECT_EQ(reread.GetUsed(1), 20);
    EXPECT_EQ(reread.GetUsed(2), 0);
    // The text after << is only evaluated when the check fails, so shown[0] is not reached while
    // the list is empty.
    EXPECT_TRUE(shown.isEmpty()) << shown[0].prompt.toStdString();

    // The box taken away mid-run: the page is not charged, the run stops.
    printer = ThermalPrinter::CreatePrinter(o, true, false);
    PrnRec().ThermPR = printer.get();
    sim->removeCard();
    answer = [](const ShownDialog&, TfrmConfirm&) { return int(plat::mrCancel); };
    EXPECT_FALSE(printer->UseRFIDMaterial());
    EXPECT_TRUE(PrintAbort);
    PrnRec().ThermPR = nullptr;
}

TEST_F(StockAccounting, ShortBoxBeforeARunAsksWhatToDo)
{
    auto m = boxRemaining({100});
    m->SetOrderCode("QZ-SHORT");
    ProgramThermalOptions().SetRFIDTag(m);
    // Set by hand because no AllocateRolls call comes before the check in this test.
    m->Box().SetJobRolls(1);
    setRun(0, 50, 0); // 200 labels for 100 left
    struct Case {
        int choice;
        bool ok;
    } cases[] = {{plat::mrOk, true}, {plat::mrCancel, false}};
    for (const Case& c : cases) {
        shown.clear();
        PrintAbort = false;
        answer = [&](const ShownDialog&, TfrmConfirm&) { return c.choice; };
        // 50 pages need 200 labels and 100 are left. With false, as before a run, the user
        // decides: OK goes on despite the shortage, Cancel stops.
        EXPECT_EQ(RFIDUtils->VerifyQuantity(false), c.ok);
        EXPECT_EQ(bool(PrintAbort), !c.ok);
        ASSERT_EQ(shown.size(), 1);
        EXPECT_EQ(shown[0].header, "Not enough material");
        EXPECT_EQ(shown[0].caption, "Thermal Printing QZ1701");
        EXPECT_EQ(shown[0].prompt.simplified(), "There is insufficient material in this box to print the entire job. "
                                                "You will be prompted to switch rolls and change to a new box as the "
                                                "print run progresses.");
    }
}

TEST_F(StockAccounting, RollMountPromptNamesTheRolls)
{
    auto m = boxRemaining({300, 300, 300, 300, 300, 300, 300});
    // Numbers with gaps, so the prompt must name the rolls themselves rather than count them. It
    // joins them as "2, 5 and 7".
    for (int n : {2, 5, 7})
        m->Box().InUse().Add(m->Box().GetRoll(n));
    m->Box().SetJobRolls(3);
    answer = [](const ShownDialog&, TfrmConfirm& d) {
        // Keeps a picture of the dialog while it is on screen.
        SaveStockShot(d, "printing-rollmount.png");
        return int(plat::mrOk);
    };
    EXPECT_TRUE(m->Box().RollMountPrompt("QZ1701", false, false));
    ASSERT_EQ(shown.size(), 1);
    EXPECT_EQ(shown[0].prompt.simplified(), "When the current run of labels has finished printing, please load the "
                                            "printer using material from Rolls Numbered 2, 5 and 7");
    EXPECT_EQ(shown[0].header, "Optimised Roll Usage");
    EXPECT_EQ(shown[0].caption, "Thermal Printing QZ1701");
}

TEST_F(StockAccounting, RunMovesOnToTheNextRollWithAPrompt)
{
    // Roll 1 has two labels left, less than one page of four, so the run cannot print another page
    // from it.
    auto m = boxRemaining({2, 500});
    ProgramThermalOptions().SetRFIDTag(m);
    for (int n : {1, 2})
        m->Box().InUse().Add(m->Box().GetRoll(n));
    m->Box().SetJobRolls(1);
    setRun(0, 10, 3);
    answer = [](const ShownDialog&, TfrmConfirm&) { return int(plat::mrOk); };
    EXPECT_TRUE(RFIDUtils->VerifyQuantity(true));
    // The finished roll is dropped from the rolls in use, and roll 2 moves to the front.
    EXPECT_EQ(inUse(*m), (QList<int>{2}));
    ASSERT_EQ(shown.size(), 1);
    EXPECT_EQ(shown[0].prompt.simplified(), "When the current run of labels has finished printing, please load the "
                                            "printer using material from Roll Number 2");
    EXPECT_FALSE(PrintAbort);

    // Cancel at the prompt stops the run.
    m->Box().InUse().Clear();
    for (int n : {1, 2})
        m->Box().InUse().Add(m->Box().GetRoll(n));
    shown.clear();
    answer = [](const ShownDialog&, TfrmConfirm&) { return int(plat::mrCancel); };
    EXPECT_FALSE(RFIDUtils->VerifyQuantity(true));
    EXPECT_TRUE(PrintAbort);
}

TEST_F(StockAccounting, CommandUpdateKeepsTheReader)
{
    TRFIDReader* reader = RFIDReader;
    ASSERT_TRUE(reader);
    RecreateRFIDUtils();
    // The pointers are compared: while the feature is on, the same reader object is kept and not
    // opened anew. Only turning featRFID off drops it.
    EXPECT_EQ(RFIDReader, reader);
    features[featRFID] = false;
    RecreateRFIDUtils();
    EXPECT_EQ(RFIDReader, nullptr);
}

TEST_F(StockAccounting, BeginningARunWaitsForTheJobsMaterial)
{
    auto* job = new TJobSet(nullptr);
    job->MakeNewTemplate(104000, 50000);
    job->SetQzPartNum("QZ1701-300");
    SetCurrentJob(job);
    // Works from a destructor so that it also runs when an ASSERT leaves the test early. The
    // current job is cleared before the job is freed, so nothing is left pointing at it.
    struct Cleanup {
        TJobSet* job;
        ~Cleanup()
        {
            SetCurrentJob(nullptr);
            FreeJobSet(job);
        }
    } cleanup{job};

    // A box of another material on the reader: asked for the job's.
    writeBox({0}, "QZ9999");
    sim->insertCard(OtherCardId);
    writeBox({7}, "QZ1701-300");
    // Both boxes are now written, and the wrong one is put back in the field before the run
    // begins.
    sim->insertCard(TestCardId);
    answer = [&](const ShownDialog&, TfrmConfirm& d) {
        sim->insertCard(OtherCardId); // the right box goes on
        return d.FAutoConfirm ? d.FAutoConfirm() : 0;
    };
    EXPECT_TRUE(RFIDUtils->BeginPrinting());
    ASSERT_EQ(shown.size(), 1);
    EXPECT_EQ(shown[0].prompt.simplified(),
              "Please put some QZ1701-300 in the printer Click OK when ready or Cancel to stop");
    EXPECT_EQ(shown[0].header, "IMPORTANT: Material not detected");
    TMaterial* t = RFIDUtils->GetCurrentTag();
    ASSERT_TRUE(t);
    EXPECT_EQ(t->Software(), "QZ1701-300");
    // 7 is the used count of the second box alone, so it shows that the mounted record was read
    // from the right card.
    EXPECT_EQ(t->GetUsed(1), 7);

    // A VozeRuv for the job needs no card at all; Cancel gives up.
    auto vozeRuv = std::make_shared<TFiledTagData>();
    vozeRuv->SetTagID("VR-1");
    // The shorter QZ1701 must pass for the job's part QZ1701-300, so the two need not be equal.
    vozeRuv->SetSoftware("QZ1701");
    ProgramThermalOptions().SetRFIDTag(vozeRuv);
    sim->removeCard();
    shown.clear();
    EXPECT_TRUE(RFIDUtils->BeginPrinting());
    EXPECT_TRUE(shown.isEmpty());
    // With neither a record nor a card there is nothing to print on, so the prompt comes up and
    // Cancel makes BeginPrinting fail.
    ProgramThermalOptions().SetRFIDTag(nullptr);
    answer = [](const ShownDialog&, TfrmConfirm&) { return int(plat::mrCancel); };
    EXPECT_FALSE(RFIDUtils->BeginPrinting());
    // The list was last cleared before the VozeRuv run, which showed nothing, so this one prompt
    // belongs to the cancelled run.
    EXPECT_EQ(shown.size(), 1);
}
