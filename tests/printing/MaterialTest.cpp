/*
 * Checks the record of a label material, first in memory and then on a simulated RFID card. The
 * memory tests cover defaults, setter rules, units, the allowance per roll, consumption,
 * comparison and cloning. The tag tests write a record through the reader to three zones of the
 * card, read it back into a fresh record and also compare the raw card with a separate decoder.
 * They then damage zones, swap or remove the card and inject errors, to show which copy wins and
 * when a used count is refused. The simulated card is shared state within a test, so each write
 * builds on what the earlier ones left.
 */
#include "RFIDTestSupport.h"

#include "foundation/regutils.h"
#include "printing/Material.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <cmath>

namespace {

// The RFID feature is on for these tests, so a box starts empty and holds just the rolls that a
// test puts in.
class MaterialRecord : public PrintingTest {
protected:
    void SetUp() override
    {
        PrintingTest::SetUp();
        features[featRFID] = true;
    }
};

// Rolls of these used counts, absolute quantity 1000 each, all in use.
void fillBox(TMaterial& m, std::initializer_list<int> used)
{
    // PutRollInBox hands back the new roll, and that roll is entered as in use, so what a run
    // consumes can be read from the box as well.
    for (int u : used)
        m.Box().InUse().Add(m.Box().PutRollInBox(1000, u));
    // The run needs as many rolls as are in use; WriteUsedRollData fails if it needs more.
    m.Box().SetJobRolls(int32_t(used.size()));
}

} // namespace

TEST_F(MaterialRecord, ClearGivesTheDefaults)
{
    TMaterial m;
    // The fields are first moved away from their defaults, so that Clear has something to undo.
    m.SetOrderCode("X");
    m.SetBuffer(7);
    m.SetPageHeight(30);
    fillBox(m, {1, 2});
    m.SetLeadinPrinted(false);
    m.Clear();
    EXPECT_EQ(m.Source(), TMaterialNew);
    EXPECT_TRUE(m.TagID().isEmpty());
    EXPECT_TRUE(m.OrderCode().isEmpty());
    EXPECT_EQ(m.Quantity(), 0);
    EXPECT_EQ(m.PageHeight(), 50);
    EXPECT_EQ(m.Buffer(), 100);
    EXPECT_FALSE(m.InUse());
    EXPECT_TRUE(m.LeadinPrinted());
    EXPECT_EQ(m.OEMStamp(), 208);
    EXPECT_EQ(m.Wastage(), 1);
    EXPECT_EQ(m.AbsQty(), 0);
    EXPECT_EQ(m.Box().Count(), 0);
    EXPECT_EQ(m.VersionText(), TVersionNumber().GetVersion());
    // Days are the unit, so the stamp may differ from now by less than one hour.
    EXPECT_LT(std::fabs(m.DateStamp() - plat::Now()), 1.0 / 24);

    // Without tagged stock the box keeps its unlimited roll.
    features[featRFID] = false;
    TMaterial plain;
    plain.Clear();
    ASSERT_EQ(plain.Box().Count(), 1);
    EXPECT_EQ(plain.Box().GetRoll(1)->FAbsQty, 10000000);
}

TEST_F(MaterialRecord, SettersKeepTheirRules)
{
    TMaterial m;
    // Values from 0 to 255 are kept, and anything outside falls back to 100. Zero is a real
    // choice, no allowance at all, and must not be taken for unset.
    const std::pair<int, int> buffers[] = {{300, 100}, {0, 0}, {255, 255}, {256, 100}, {-1, 100}, {100, 100}};
    for (auto [given, stored] : buffers) {
        m.SetBuffer(given);
        EXPECT_EQ(m.Buffer(), stored) << given;
    }
    // Initials come out as exactly two capitals: longer text is cut and shorter text filled up
    // with X, so j gives JX and empty text XX.
    const std::pair<QString, QString> initials[] = {{"j", "JX"}, {"abc", "AB"}, {"", "XX"}, {"Ab", "AB"}};
    for (const auto& [given, stored] : initials) {
        m.SetStampedBy(given);
        EXPECT_EQ(m.StampedBy(), stored) << given.toStdString();
    }
    // A count of zero or less is taken as one, so 0 by 3 gives 3 labels and -1 by -1 gives 1,
    // never zero or a negative page.
    const struct {
        int v, h, perPage;
    } pages[] = {{0, 3, 3}, {4, 0, 4}, {2, 3, 6}, {-1, -1, 1}, {0, 0, 1}, {1, 5, 5}};
    for (const auto& c : pages) {
        m.SetnVertical(c.v);
        m.SetnHorizontal(c.h);
        EXPECT_EQ(m.LabelsPerPage(), c.perPage) << c.v << "x" << c.h;
    }
    // A short code is put behind the common address, a full link is kept as it is, and an empty
    // code stays empty instead of becoming a bare address.
    const std::pair<QString, QString> links[] = {{"", ""},
                                                 {"ab12", QString::fromLatin1(MaterialLinkAddress) + "ab12"},
                                                 {"https://youtu.be/x", "https://youtu.be/x"}};
    for (const auto& [code, link] : links) {
        m.SetURLBuyUK(code);
        EXPECT_EQ(m.URLBuyUK(), link);
    }
}

// Lengths are held in millimetres and shown in metres: 1234 gives 1.23. The cut goes downwards, so
// 1999 gives 1.99 and not 2.00. Without an argument the record's own quantity is used.
TEST_F(MaterialRecord, UnitsOfMaterialSoldByLengthOrByLabel)
{
    TMaterial m;
    m.SetQuantity(5000);
    m.SetLong(5000);
    EXPECT_TRUE(m.ByLength());
    EXPECT_EQ(m.UnitText(), "metres");
    EXPECT_DOUBLE_EQ(m.GetUnitQty(1234), 1.23);
    EXPECT_DOUBLE_EQ(m.GetUnitQty(1999), 1.99); // cut to whole centimetres
    EXPECT_DOUBLE_EQ(m.GetUnitQty(), 5.0);
    m.SetLong(0);
    EXPECT_FALSE(m.ByLength());
    EXPECT_EQ(m.UnitText(), "labels");
    EXPECT_DOUBLE_EQ(m.GetUnitQty(1234), 1234.0);
}

// The buffer is in thousandths of the quantity and is shared among the rolls. For 1000 labels,
// buffer 100 and 2 rolls, each roll gets 50; with 4 labels a page that is cut to 48, so the total
// is 1000 + 2 * 48 = 1096. By length the cut is to whole pitches: 500 at 30 mm leaves 480, hence
// 5480.
TEST_F(MaterialRecord, AbsoluteQuantityAllowsWholePagesPerRoll)
{
    const struct {
        int quantity, buffer, rolls, down, across, length, pageHeight, absQty;
    } cases[] = {
        {1000, 100, 2, 4, 1, 0, 0, 1096},  // allowance 50 cut to 48
        {1000, 100, 2, 1, 1, 0, 0, 1100},
        {1000, 100, 0, 4, 1, 0, 0, 1100},  // no rolls counts as one
        {1250, 100, 2, 1, 1, 0, 0, 1374},  // 62.5 rounds to even 62
        {1750, 100, 2, 1, 1, 0, 0, 1926},  // 87.5 rounds to even 88
        {5000, 100, 1, 1, 1, 5000, 30, 5480}, // by length: 500 cut to whole pitches of 30
        {5000, 100, 1, 1, 1, 5000, 0, 5500},  // the unset pitch reads 50
        {1000, 0, 3, 2, 2, 0, 0, 1000},
    };
    for (const auto& c : cases) {
        TMaterial m;
        m.SetQuantity(c.quantity);
        m.SetBuffer(c.buffer);
        m.SetnVertical(c.down);
        m.SetnHorizontal(c.across);
        m.SetLong(c.length);
        m.SetPageHeight(c.pageHeight);
        // Called after all the setters, since the allowance depends on the quantity, the buffer,
        // the page layout, the length and the pitch.
        m.CalcAbsQty(c.rolls);
        EXPECT_EQ(m.AbsQty(), c.absQty) << c.quantity << "/" << c.rolls;
    }
}

TEST_F(MaterialRecord, UseAndRemaining)
{
    TMaterial m;
    m.SetQuantity(100);
    m.SetnVertical(2);
    m.SetnHorizontal(3);
    fillBox(m, {0, 0});
    m.Use(2); // 2 pages of 6 labels on each roll of the run
    EXPECT_EQ(m.GetUsed(1), 12);
    EXPECT_EQ(m.TotalUsed(), 24);
    // Both rolls of the run are charged 12, so 100 - 24 leaves 76, which is also the percentage.
    EXPECT_EQ(m.Remaining(), 76);
    EXPECT_EQ(m.PercentLeft(), 76);
    m.SetLong(100);
    m.SetPageHeight(40);
    // Three pages of 40 mm add 120 to the 12 already on each roll, which makes 132. The two rolls
    // then exceed the quantity of 100, and the rest stops at 0.
    m.Use(3); // by length: millimetres
    EXPECT_EQ(m.GetUsed(2), 132);
    EXPECT_EQ(m.Remaining(), 0); // never below 0
    dumps.clear();
    // Asking for a roll that is not in the box gives 0 and leaves a line in the dump. Rolls are
    // numbered from 1, so GetRoll(0) gives null.
    EXPECT_EQ(m.GetUsed(3), 0);
    EXPECT_EQ(dumps, QStringList{"Trying to use material from unsupported Roll 3"});
    EXPECT_EQ(m.GetRoll(0), nullptr);
    EXPECT_EQ(m.GetRoll(2)->FNumber, 2);
    // A record without a quantity has to give 0 here rather than divide by it.
    EXPECT_EQ(TMaterial().PercentLeft(), 0);
}

// Matches is the looser test: the software and the OEM stamp must agree, while another order code
// or page layout is accepted. Equals needs those to agree too. Case and punctuation are ignored,
// so QZ 17/01 and QZ1701 are the same software.
TEST_F(MaterialRecord, EqualsAndMatches)
{
    auto make = [](const char* order, const char* soft, int v, int h, int oem) {
        auto m = std::make_unique<TMaterial>();
        m->SetOrderCode(order);
        m->SetSoftware(soft);
        m->SetnVertical(v);
        m->SetnHorizontal(h);
        m->SetOEMStamp(oem);
        return m;
    };
    const auto base = make("QZ-100", "QZ 17/01", 2, 3, 208);
    const struct {
        std::unique_ptr<TMaterial> other;
        bool equals, matches;
    } cases[] = {
        {make("QZ100", "QZ1701", 2, 3, 208), true, true}, // letters and digits only
        {make("QZ-101", "QZ1701", 2, 3, 208), false, true},
        {make("QZ-100", "QZ1701", 1, 3, 208), false, true},
        {make("QZ-100", "QZ1701", 2, 3, 7), false, false},
        {make("QZ-100", "QZ1702", 2, 3, 208), false, false},
        {make("qz-100", "qz1701", 2, 3, 208), true, true}, // case does not count
    };
    for (const auto& c : cases) {
        EXPECT_EQ(base->Equals(*c.other), c.equals) << c.other->OrderCode().toStdString();
        EXPECT_EQ(base->Matches(*c.other), c.matches) << c.other->Software().toStdString();
    }
}

TEST_F(MaterialRecord, CloneIsATagRecordWithItsOwnBox)
{
    TMaterial m;
    m.SetTagID("ABCD");
    m.SetOrderCode("QZ-7");
    m.SetQuantity(600);
    m.SetBuffer(50);
    m.SetURLYouTube("v1");
    fillBox(m, {5, 6, 7});
    // Taking the first roll out of use leaves rolls 2 and 3. The copy must carry over that
    // selection, not just the box, so its first used roll is number 2.
    m.Box().InUse().Delete(0);
    m.Box().SetJobRolls(2);
    m.CalcAbsQty(3);
    auto copy = m.CloneMaterial();
    // The copy is a tag record although the source is a plain one.
    ASSERT_TRUE(dynamic_cast<TRFIDTagData*>(copy.get()));
    EXPECT_TRUE(copy->IsTag());
    EXPECT_FALSE(m.IsTag());
    EXPECT_EQ(copy->TagID(), "ABCD");
    EXPECT_EQ(copy->OrderCode(), "QZ-7");
    EXPECT_EQ(copy->PageHeight(), 50);
    EXPECT_EQ(copy->AbsQty(), m.AbsQty());
    EXPECT_EQ(copy->URLYouTubeCode(), "v1");
    ASSERT_EQ(copy->Box().Count(), 3);
    // The rolls themselves are copied; if they were shared, consumption on the copy would also be
    // charged to the original.
    EXPECT_NE(copy->Box().GetRoll(1), m.Box().GetRoll(1));
    EXPECT_EQ(copy->Box().JobRolls(), 2);
    ASSERT_EQ(copy->Box().InUse().Count(), 2);
    EXPECT_EQ(copy->GetUsedRoll(1)->FNumber, 2);
    EXPECT_TRUE(copy->Equals(m));

    // Material sold by length takes the allowance for its rolls.
    m.SetLong(600);
    auto byLength = std::static_pointer_cast<TMaterial>(m.Clone());
    // The buffer of 50 gives 30 mm for 600 mm, or 10 mm for each of the three rolls. No whole
    // pitch fits into that, so nothing is added.
    EXPECT_EQ(byLength->AbsQty(), 600 + 3 * 0); // 10 per roll, less than a 50 mm pitch
}

TEST_F(MaterialRecord, PanelDesignersBuildAStockRecord)
{
    // An order code of a panel designer turned into label stock: three rolls
    // of 25 metres.
    TMaterial m;
    m.SetOrderCode("PP-24-K4");
    m.SetSoftware("QZ1701");
    m.SetDescription("Patch panel strips");
    m.SetPageHeight(12);
    m.SetWastage(1);
    m.SetBuffer(100);
    m.SetLong(3 * 25000);
    // Must come before the rolls are put in, because each of them is given a third of the absolute
    // quantity worked out here.
    m.RollQty(3 * 25000, 3);
    for (int i = 0; i < 3; ++i)
        m.Box().PutRollInBox(m.AbsQty() / 3, 0);
    m.SetVersionText("6.1.0.12");
    m.SetURLYouTube("pp24");
    EXPECT_TRUE(m.ByLength());
    // A tenth of 25000 is 2500, and 208 pitches of 12 mm make 2496. The total is 82488, which is
    // 27496 for each roll.
    EXPECT_EQ(m.AbsQty(), 75000 + 3 * 2496); // 2500 per roll, whole 12 mm pitches
    EXPECT_EQ(m.Box().GetRoll(3)->FAbsQty, (75000 + 3 * 2496) / 3);
    // The allowance is left out: what remains is counted from the quantity sold, not from the
    // absolute quantity.
    EXPECT_EQ(m.GetRemaining(), 75000);
    EXPECT_EQ(m.UnitText(), "metres");
    EXPECT_EQ(m.Version().FBld, 12);
    // Spreads the absolute quantity over the rolls already in the box, an equal share for each.
    m.SetAbsQty();
    EXPECT_EQ(m.Box().GetRoll(1)->FAbsQty, m.AbsQty() / 3);
}

TEST_F(MaterialRecord, RollDataOfTheRun)
{
    TMaterial m;
    fillBox(m, {1, 2});
    dumps.clear();
    // A plain record has nowhere to store the counts. Its WriteUsedData only dumps a line, once
    // for each of the two rolls, and the run still counts as written.
    EXPECT_TRUE(m.WriteUsedRollData());
    EXPECT_EQ(dumps.count("WriteUsedData not overriden. That is not correct! "), 2);
    m.Box().SetJobRolls(3); // fewer rolls in use than the run needs
    EXPECT_FALSE(m.WriteUsedRollData());
}

// ------------------------------------------------------------ on the tag

namespace {

// Each test starts with one simulated card in the field and a reader on it. The helpers write,
// read back, decode or damage that card.
class TagRecord : public RFIDTest {
protected:
    void SetUp() override
    {
        RFIDTest::SetUp();
        sim->insertCard(TestCardId);
        reader = makeReader();
    }

    // A record of every field the tag holds.
    std::unique_ptr<TRFIDTagData> sample(std::initializer_list<int> used)
    {
        // The pitch and the length are left unset on purpose, so the tests also see how the
        // defaults are stored. The rolls are in the box but not in use; a test that charges
        // material has to select them itself.
        auto r = std::make_unique<TRFIDTagData>();
        r->SetOrderCode("QZ-ORDER-0042");
        r->SetSoftware("QZ1701-300");
        r->SetQuantity(12000);
        r->SetBatchCode("BATCH-77");
        r->SetnVertical(2);
        r->SetnHorizontal(3);
        r->SetBuffer(120);
        r->SetOEMStamp(17);
        r->SetStampedBy("jd");
        r->SetWastage(3);
        r->SetVersionText("6.1.0.12");
        r->SetURLYouTube("yt01");
        r->SetURLBuyUK("uk2");
        r->SetURLBuyUS("us03");
        for (int u : used)
            r->Box().PutRollInBox(1000, u);
        r->CalcAbsQty(int32_t(used.size()));
        return r;
    }

    void expectSameRecord(const TMaterial& want, const TMaterial& got)
    {
        EXPECT_EQ(got.TagID(), want.TagID());
        EXPECT_EQ(got.VersionText(), want.VersionText());
        EXPECT_EQ(got.OrderCode(), want.OrderCode());
        EXPECT_EQ(got.Software(), want.Software());
        EXPECT_EQ(got.Quantity(), want.Quantity());
        EXPECT_EQ(got.BatchCode(), want.BatchCode());
        EXPECT_EQ(got.PageHeight(), want.PageHeight());
        EXPECT_EQ(got.nVertical(), want.nVertical());
        EXPECT_EQ(got.nHorizontal(), want.nHorizontal());
        EXPECT_EQ(got.Long(), want.Long());
        EXPECT_EQ(got.Buffer(), want.Buffer());
        EXPECT_EQ(got.OEMStamp(), want.OEMStamp());
        EXPECT_EQ(got.StampedBy(), want.StampedBy());
        EXPECT_EQ(got.Wastage(), want.Wastage());
        // The card holds only the whole day, so the time of day is cut off on both sides.
        EXPECT_EQ(int(got.DateStamp()), int(want.DateStamp()));
        EXPECT_EQ(got.URLYouTubeCode(), want.URLYouTubeCode());
        EXPECT_EQ(got.URLBuyUKCode(), want.URLBuyUKCode());
        EXPECT_EQ(got.URLBuyUSCode(), want.URLBuyUSCode());
        EXPECT_EQ(got.AbsQty(), want.AbsQty());
        ASSERT_EQ(got.Box().Count(), want.Box().Count());
        for (int i = 1; i <= want.Box().Count(); ++i) {
            EXPECT_EQ(got.GetUsed(i), want.GetUsed(i)) << "roll " << i;
            // The card has no quantity per roll. Reading divides the absolute quantity evenly, so
            // the 1000 given to the rolls in sample does not come back.
            EXPECT_EQ(got.GetRoll(i)->FAbsQty, want.AbsQty() / want.Box().Count());
        }
    }

    // The read leaves the reader set in the record, which is why tests can call WriteUsedData on
    // the result without setting one. A failed read is reported, but the record is still returned.
    std::unique_ptr<TRFIDTagData> readBack()
    {
        auto back = std::make_unique<TRFIDTagData>();
        EXPECT_TRUE(back->DoReadData(reader.get()));
        return back;
    }

    QJsonObject decodedZones(uint32_t uid = TestCardId, QJsonArray* trailers = nullptr)
    {
        const QByteArray json = DecodeTagImage(sim->dump(uid), SettingsScrambleKey(), TestTagDataKey);
        const QJsonObject doc = QJsonDocument::fromJson(json).object();
        EXPECT_FALSE(doc.isEmpty()) << json.toStdString();
        if (trailers)
            *trailers = doc["trailers"].toArray();
        QJsonObject byZone;
        const QJsonArray zones = doc["zones"].toArray();
        // Zones are keyed by their sector offset 0, 4 or 8, the same numbers that the tests add to
        // sector 3.
        for (int i = 0; i < zones.size(); ++i)
            byZone[QString::number(i * 4)] = zones[i];
        return byZone;
    }

    // Changes one decoded byte of a block on the card: the scramble keeps
    // a byte's place, so a byte XORed on the card is the same XOR decoded.
    void flipDecodedByte(int sector, int block, int at, uint8_t from, uint8_t to)
    {
        QByteArray image = sim->dump(TestCardId);
        // A sector has 4 blocks of 16 bytes, so sector 3, block 1, byte 0 is at (3 * 4 + 1) * 16 =
        // 208. The from value must be what the byte decodes to now; otherwise the result is not
        // the to value.
        image[(sector * 4 + block) * 16 + at] = char(uint8_t(image[(sector * 4 + block) * 16 + at]) ^ from ^ to);
        sim->loadCard(TestCardId, image);
    }

    std::unique_ptr<TRFIDDuAPIReader> reader;
};

} // namespace

TEST_F(TagRecord, WrittenRecordReadsBackAndTheIndependentDecoderAgrees)
{
    auto record = sample({0, 10, 20, 30, 40, 50, 60});
    ASSERT_TRUE(record->DoWriteData(reader.get()));
    EXPECT_TRUE(messages.isEmpty()) << messages.join("|").toStdString();
    EXPECT_EQ(record->TagID(), QString::fromLatin1("\xA1\xB2\xC3\xD4"));

    auto back = readBack();
    expectSameRecord(*record, *back);
    EXPECT_EQ(back->Source(), TMaterialRFID);
    // Names the count sector of the first zone, whichever copy was read. The other zones have
    // theirs 4 and 8 sectors further on.
    EXPECT_EQ(back->UsedSector, 6);
    EXPECT_EQ(back->UsedBlock, 0);
    // Reading fills the box but selects nothing for a run.
    EXPECT_EQ(back->Box().InUse().Count(), 0);

    QJsonArray trailers;
    const QJsonObject zones = decodedZones(TestCardId, &trailers);
    // Three zones of four sectors take sectors 3 to 14. Every one of them must end up with both
    // keys and the access bytes in its trailer.
    for (int s = 3; s <= 14; ++s)
        EXPECT_EQ(trailers[s].toString(), QString(TestTagKeyA) + " 78 77 88 69 " + TestTagKeyB) << s;
    for (const QString& z : {QStringLiteral("0"), QStringLiteral("4"), QStringLiteral("8")}) {
        SCOPED_TRACE("zone " + z.toStdString());
        const QJsonObject d = zones[z].toObject();
        EXPECT_EQ(d["layout"].toString(), "current");
        EXPECT_EQ(d["version"].toString(), "6.1.0.12");
        EXPECT_EQ(d["oem"].toInt(), 17);
        EXPECT_EQ(d["buffer"].toInt(), 120);
        EXPECT_EQ(d["day"].toInt(), int(record->DateStamp()));
        EXPECT_EQ(d["stampedBy"].toString(), "JD");
        EXPECT_EQ(d["wastage"].toInt(), 3);
        EXPECT_EQ(d["orderCode"].toString(), "QZ-ORDER-0042");
        EXPECT_EQ(d["software"].toString(), "QZ1701-300");
        EXPECT_EQ(d["quantity"].toInt(), 12000);
        EXPECT_EQ(d["pageHeight"].toInt(), 50); // unset reads 50 and is stored so
        EXPECT_EQ(d["rolls"].toInt(), 7);
        EXPECT_EQ(d["nVertical"].toInt(), 2);
        EXPECT_EQ(d["nHorizontal"].toInt(), 3);
        EXPECT_EQ(d["long"].toInt(), 0);
        EXPECT_EQ(d["batchCode"].toString(), "BATCH-77");
        EXPECT_EQ(d["links"].toArray(), (QJsonArray{"yt01", "uk2", "us03"}));
        EXPECT_EQ(d["used"].toArray(), (QJsonArray{0, 10, 20, 30, 40, 50, 60}));
    }
}

// A block holds five counts, so 7 rolls need two blocks and 15 rolls fill all three. The unneeded
// third block must not be written.
TEST_F(TagRecord, SevenRollsUseTwoOfTheThreeCountBlocks)
{
    auto record = sample({1, 2, 3, 4, 5, 6, 7});
    ASSERT_TRUE(record->DoWriteData(reader.get()));
    const QVector<int32_t> written = sim->writtenBlocks();
    for (int sector : {6, 10, 14}) {
        EXPECT_TRUE(written.contains(sector * 4 + 0)) << sector;
        EXPECT_TRUE(written.contains(sector * 4 + 1)) << sector;
        EXPECT_FALSE(written.contains(sector * 4 + 2)) << sector;
        EXPECT_EQ(sim->block(TestCardId, sector, 2), QByteArray(16, '\0'));
    }
}

TEST_F(TagRecord, EmptyTextsAndFullBoxesRoundTrip)
{
    // A text is stored behind a length byte: 31 characters and the length fill the two blocks of
    // the order code, and 15 fill the one block of the batch code. Longer texts are cut on
    // writing. The last row also covers a box without rolls.
    const struct {
        const char* what;
        QString order, batch;
        int rolls;
    } cases[] = {
        {"empty order code", "", "B", 1},
        {"longest texts", QString(31, 'O'), QString(15, 'B'), 15},
        {"texts cut to their fields", QString(40, 'o'), QString(20, 'b'), 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        auto record = sample({});
        record->SetOrderCode(c.order);
        record->SetBatchCode(c.batch);
        for (int i = 0; i < c.rolls; ++i)
            record->Box().PutRollInBox(1000, 100 + i);
        record->CalcAbsQty(c.rolls);
        ASSERT_TRUE(record->DoWriteData(reader.get()));
        auto back = readBack();
        EXPECT_EQ(back->OrderCode(), c.order.left(31));
        EXPECT_EQ(back->BatchCode(), c.batch.left(15));
        EXPECT_EQ(back->Box().Count(), c.rolls);
        EXPECT_EQ(back->GetUsed(c.rolls), c.rolls ? 100 + c.rolls - 1 : 0);
        const QJsonObject z = decodedZones()["4"].toObject();
        // The separate decoder must find the cut length too, so the stored length byte is never
        // larger than the text kept.
        EXPECT_EQ(z["orderCodeLength"].toInt(), c.order.left(31).size());
    }
}

TEST_F(TagRecord, TheMostUsedCopyWinsAndATieGoesToTheLaterZone)
{
    // Each zone of one card comes from a record written with other counts.
    const struct {
        // The used count of the second roll in each zone; the first roll has 1 everywhere. With 9,
        // 9 and 5 the first two zones tie for the highest, and the later of them, zone 4, wins.
        int used[3];
        const char* winner;
    } cases[] = {
        {{5, 9, 7}, "zone 4"},
        {{5, 5, 5}, "zone 8"},
        {{9, 5, 5}, "zone 0"},
        {{5, 9, 9}, "zone 8"},
        {{9, 9, 5}, "zone 4"},
    };
    for (const auto& c : cases) {
        QByteArray image;
        for (int zone = 0; zone < 3; ++zone) {
            auto record = sample({1, c.used[zone]});
            // The batch code names the zone it was written for, so the record read back tells
            // which copy was chosen.
            record->SetBatchCode(QStringLiteral("zone %1").arg(zone * 4));
            ASSERT_TRUE(record->DoWriteData(reader.get()));
            const QByteArray written = sim->dump(TestCardId);
            if (zone == 0)
                image = written;
            // A sector has 64 bytes, so zone 4 starts at byte 7 * 64 = 448 and runs for 256. The
            // first dump is the base, and each later write gives only its own zone.
            const int from = (3 + zone * 4) * 64, size = 4 * 64;
            image.replace(from, size, written.mid(from, size));
        }
        sim->loadCard(TestCardId, image);
        auto back = readBack();
        EXPECT_EQ(back->BatchCode(), c.winner) << c.used[0] << c.used[1] << c.used[2];
    }
}

TEST_F(TagRecord, BrokenCopiesFailAndNeverReadPastTheirBlocks)
{
    // The from values are what sample stores: 13 characters of order code, 8 of batch code and 2
    // rolls. The limits are tried from both sides: 31 characters or 15 rolls can be read, 32 or 16
    // make the copy invalid.
    const struct {
        const char* what;
        int sectorInZone, block, at;
        uint8_t from, to;
        bool readable;
    } cases[] = {
        {"order code longer than its two blocks", 0, 1, 0, 13, 32, false},
        {"order code filling its two blocks", 0, 1, 0, 13, 31, true},
        {"batch code longer than its block", 2, 0, 0, 8, 16, false},
        {"16 rolls in a box", 1, 2, 4, 2, 16, false},
        {"15 rolls in a box", 1, 2, 4, 2, 15, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        auto record = sample({4, 6});
        ASSERT_TRUE(record->DoWriteData(reader.get()));
        // All three zones are damaged in the same way, as one good copy would be enough for the
        // read to succeed.
        for (int zone : {0, 4, 8})
            flipDecodedByte(3 + zone + c.sectorInZone, c.block, c.at, c.from, c.to);
        TRFIDTagData back;
        // A known value shows that a failed read leaves the record as it was, not half filled.
        back.SetOrderCode("before");
        EXPECT_EQ(back.DoReadData(reader.get()), c.readable);
        if (!c.readable) {
            EXPECT_EQ(back.OrderCode(), "before"); // the earlier values stay
        }
    }
}

TEST_F(TagRecord, UsedCountOfOneRollGoesIntoEveryZone)
{
    auto record = sample({0, 0, 0, 0, 0, 0, 0});
    ASSERT_TRUE(record->DoWriteData(reader.get()));
    auto tag = readBack();
    sim->clearLog();
    tag->GetRoll(6)->FUsed = 321;
    ASSERT_TRUE(tag->WriteUsedData(6));
    EXPECT_TRUE(messages.isEmpty());
    // Roll 6 is the first count of the second block. In sector 6 that is block 6 * 4 + 1 = 25, and
    // the other zones follow 16 blocks apart.
    EXPECT_EQ(sim->writtenBlocks(), (QVector<int32_t>{25, 41, 57}));
    const QJsonObject zones = decodedZones();
    // The block also holds the counts of neighbouring rolls, so these must still read 0 after the
    // write.
    for (const QString& z : {QStringLiteral("0"), QStringLiteral("4"), QStringLiteral("8")})
        EXPECT_EQ(zones[z].toObject()["used"].toArray(), (QJsonArray{0, 0, 0, 0, 0, 321, 0})) << z.toStdString();
    EXPECT_EQ(readBack()->GetUsed(6), 321);

    // Rolls the tag has no place for are refused before anything is written.
    sim->clearLog();
    // Just below the range, just above its 15 rolls, and negative.
    for (int roll : {0, 16, -3})
        EXPECT_FALSE(tag->WriteUsedData(roll)) << roll;
    EXPECT_TRUE(sim->writtenBlocks().isEmpty());
}

TEST_F(TagRecord, UsedCountThatReachesNoZoneStopsThePrintRun)
{
    auto record = sample({0});
    ASSERT_TRUE(record->DoWriteData(reader.get()));
    auto tag = std::shared_ptr<TRFIDTagData>(readBack().release());
    tag->Box().InUse().Add(tag->GetRoll(1));
    tag->Box().SetJobRolls(1);

    // One zone failing is told, the others carry the count.
    sim->injectStatus(_DEA_WRITE, 15);
    tag->GetRoll(1)->FUsed = 5;
    EXPECT_TRUE(tag->WriteUsedRollData());
    EXPECT_EQ(messages, QStringList{"Error writing used material count (5) to :zone 1"});
    // The first zone still has the old 0, and the read gets 5 because the highest count wins.
    EXPECT_EQ(readBack()->GetUsed(1), 5);

    // The card gone: nothing is written, the user is told, the run stops.
    messages.clear();
    TThermalOptions options;
    options.SetRFIDTag(tag);
    // The check of the material is made to accept the stock, so that the run goes on to the
    // writing of the counts.
    ThermalStockHooks().VerifyMaterial = [](TThermalMaterial&) { return true; };
    sim->removeCard();
    EXPECT_FALSE(options.UseRFIDMaterial());
    EXPECT_TRUE(PrintAbort);
    EXPECT_EQ(tag->GetUsed(1), 5); // no card, no charge
    // The current block is read before it is changed, so without a card each zone fails at that
    // read and all three are told in one message.
    EXPECT_EQ(messages, QStringList{"Error writing used material count (5) to "
                                    "Unable to read current Used data for Roll 1\r\n:zone 1\r\n"
                                    "Unable to read current Used data for Roll 1\r\n:zone 2\r\n"
                                    "Unable to read current Used data for Roll 1\r\n:zone 3"});
}

TEST_F(TagRecord, UsedCountNeedsAReaderAndARecordThatWasRead)
{
    TRFIDTagData fresh;
    fresh.Box().PutRollInBox(10, 1);
    // The reader is checked first. Once there is one, a UsedSector of 0 shows that the record was
    // not read from a card, so there is no known place for the count.
    EXPECT_FALSE(fresh.WriteUsedData(1));
    EXPECT_EQ(messages, QStringList{"Unable to write used material - no Reader device set"});
    fresh.SetReader(reader.get());
    EXPECT_FALSE(fresh.WriteUsedData(1));
    // The spelling belongs to the log text itself, so the two have to be changed together.
    EXPECT_TRUE(log().contains("RFID :rfid:WriteUsedData skipped - UsedSector 0 UsedBloack0"));
    EXPECT_TRUE(sim->writtenBlocks().isEmpty());
}

TEST_F(TagRecord, WriteErrorsAreShownOnce)
{
    auto record = sample({1});
    sim->removeCard();
    EXPECT_FALSE(record->DoWriteData(reader.get()));
    EXPECT_TRUE(record->TagID().isEmpty());
    sim->insertCard(TestCardId);
    // Two failures are injected, one for the attempt with each key; with only one, the other key
    // would still open the sector.
    sim->injectStatus(_DEA_REQ_ANTI_AUTH, 2, 0, 2); // neither key opens sector 3
    EXPECT_FALSE(record->DoWriteData(reader.get()));
    // No fault is pending here, so a complete record gets onto the card before the next error is
    // injected.
    ASSERT_TRUE(record->DoWriteData(reader.get()));
    // Zone 0's order code cannot be written: the second write of the record.
    sim->injectStatus(_DEA_WRITE, 15, /*skip*/ 1);
    EXPECT_FALSE(record->DoWriteData(reader.get()));
    // The three failed writes leave one message each, in this order, and the good write between
    // them adds none.
    EXPECT_EQ(messages, (QStringList{"Write error: RFID tag not available", "Write error: RFID tag not initialised",
                                     "Write error: template order code Sect 3, Block 1"}));
    EXPECT_EQ(readBack()->OrderCode(), record->OrderCode()); // the other copies were written
}

TEST_F(TagRecord, TheProgramsOwnVersionIsWrittenAsTheCurrentLayout)
{
    auto record = sample({3});
    record->SetVersionText("1.0.0.0"); // this build
    ASSERT_TRUE(record->DoWriteData(reader.get()));
    EXPECT_EQ(decodedZones()["0"].toObject()["version"].toString(), "5.6.0.29");
    auto back = readBack();
    EXPECT_EQ(back->UsedLayout(), TTagLayout::Current);
    EXPECT_EQ(back->OrderCode(), record->OrderCode());
    EXPECT_EQ(back->GetUsed(1), 3);
}

TEST_F(TagRecord, OlderLayoutReadsAndKeepsItsBatchCodeWhenTheCountIsWritten)
{
    QFile fixture(QV_FIXTURES_DIR "/rfid/older-tag.bin");
    ASSERT_TRUE(fixture.open(QIODevice::ReadOnly));
    sim->loadCard(TestCardId, fixture.readAll());
    auto tag = readBack();
    EXPECT_EQ(tag->UsedLayout(), TTagLayout::Older);
    EXPECT_EQ(tag->VersionText(), "5.4.0.29");
    EXPECT_EQ(tag->OrderCode(), "QZ-OLD-1234");
    EXPECT_EQ(tag->Software(), "QZ1701");
    EXPECT_EQ(tag->OEMStamp(), 33);
    EXPECT_EQ(tag->Buffer(), 120);
    EXPECT_EQ(tag->Quantity(), 2000);
    EXPECT_EQ(tag->PageHeight(), 25);
    EXPECT_EQ(tag->nVertical(), 2);
    EXPECT_EQ(tag->nHorizontal(), 1);
    EXPECT_EQ(tag->Long(), 100);
    EXPECT_EQ(tag->BatchCode(), "B-2011-07-15/A");
    EXPECT_EQ(tag->URLYouTube(), "https://youtu.be/dQw4w9");
    EXPECT_TRUE(tag->URLBuyUK().isEmpty());
    EXPECT_EQ(tag->UsedSector, 6);
    // The older layout keeps its count in block 1 of the sector, where the current one starts at
    // block 0.
    EXPECT_EQ(tag->UsedBlock, 1);
    // A buffer of 120 on 2000 gives 240. The length of 100 does not make this a record sold by
    // length: whole pitches of 25 mm would have left 225.
    EXPECT_EQ(tag->AbsQty(), 2240); // 240 allowance in whole pages of 2
    ASSERT_EQ(tag->Box().Count(), 1);
    EXPECT_EQ(tag->GetUsed(1), 150); // the highest of the three copies
    EXPECT_EQ(tag->GetRoll(1)->FAbsQty, 2240);

    tag->GetRoll(1)->FUsed = 1234;
    sim->clearLog();
    ASSERT_TRUE(tag->WriteUsedData(1));
    // These are the blocks that roll 6 has in the current layout, but here they hold the count of
    // the one roll. The layout found on reading has to decide the place.
    EXPECT_EQ(sim->writtenBlocks(), (QVector<int32_t>{25, 41, 57}));
    const QJsonObject zones = decodedZones();
    for (const QString& z : {QStringLiteral("0"), QStringLiteral("4"), QStringLiteral("8")}) {
        const QJsonObject d = zones[z].toObject();
        EXPECT_EQ(d["batchCode"].toString(), "B-2011-07-15/A") << z.toStdString();
        EXPECT_EQ(d["used"].toInt(), 1234) << z.toStdString();
    }
    auto again = readBack();
    EXPECT_EQ(again->BatchCode(), "B-2011-07-15/A");
    EXPECT_EQ(again->GetUsed(1), 1234);
    EXPECT_FALSE(tag->WriteUsedData(2)); // the older layout counts one roll

    // Written anew, the record is in the current layout from then on.
    ASSERT_TRUE(again->DoWriteData(reader.get()));
    EXPECT_EQ(again->UsedLayout(), TTagLayout::Current);
    // Writing must move the count's place along with the layout, or a later WriteUsedData would
    // put it into the block of the older one.
    EXPECT_EQ(again->UsedBlock, 0);
    auto current = readBack();
    EXPECT_EQ(current->UsedLayout(), TTagLayout::Current);
    EXPECT_EQ(current->BatchCode(), "B-2011-07-15/A");
    // The count is carried over too, so converting a tag does not make used material look new.
    EXPECT_EQ(current->GetUsed(1), 1234);
}

TEST_F(TagRecord, UseChargesOnlyTheCardTheRecordCameFrom)
{
    auto record = sample({0});
    ASSERT_TRUE(record->DoWriteData(reader.get()));
    auto tag = readBack();
    // Only rolls in use are charged, and reading a tag selects none, so the roll is entered here.
    tag->Box().InUse().Add(tag->GetRoll(1));
    tag->Box().SetJobRolls(1);
    tag->Use(2);
    // Two pages of 2 by 3 labels make 12.
    EXPECT_EQ(tag->GetUsed(1), 12);
    EXPECT_TRUE(log().contains("RFID :rfid:Used 2 total 12 = 1:12 "));

    // Another, blank card: the re-read fails and nothing is charged.
    sim->insertCard(0x01020304);
    // Use compares the card in the field with the record's TagID before charging. The mismatch
    // leads to a new read, which fails on the blank card, so both the count and the old TagID
    // stay.
    tag->Use(2);
    EXPECT_EQ(tag->GetUsed(1), 12);
    EXPECT_TRUE(log().contains("RFID :rfid:CardID mismatch! Re-read"));
    EXPECT_EQ(tag->TagID(), QString::fromLatin1("\xA1\xB2\xC3\xD4"));
    sim->removeCard();
    // With no card at all GetTag also clears the TagID, unlike the failed read of another card
    // above.
    EXPECT_FALSE(tag->GetTag());
    EXPECT_TRUE(tag->TagID().isEmpty());
}
