/*
 * Builds label-stock files from JSON descriptions, imports them and checks what ends up in the
 * settings, in the lists read from them and in the selection window. An import goes from the spec
 * through writeQzr to a file, then by ImportTag into a record that is saved under its TagID; a
 * later TFiledTagList reads the saved records back, with positions counted from 1. A list marked
 * as modified is saved when it is destroyed, so the place where a block ends matters. The expected
 * counts need a test to start without saved materials.
 */
#include "StockTestSupport.h"

#include "foundation/regutils.h"
#include "platform/registry/Registry.h"
#include "printing/FiledTag.h"
#include "printing/ui/MaterialSel.h"

#include <QFile>
#include <QSaveFile>
#include <QTreeWidget>

namespace {

// Describes a valid file of the current form with four labels to a page (2 down, 2 across). The
// length of used gives the number of rolls unless a test sets "rolls" itself, and the tag is
// repeated in the order code and description so that records can be told apart.
QJsonObject boxSpec(const QString& tag, const QJsonArray& used)
{
    return QJsonObject{{"type", 19715},         {"tag", tag},         {"version", "6.1.0.30"}, {"oem", 208},
                       {"buffer", 100},         {"stampedby", "QZ"},  {"wastage", 2},           {"order", "QZ-ORD-" + tag},
                       {"software", "QZ1701"},  {"description", "Cable wrap " + tag},            {"quantity", 1000},
                       {"pageheight", 25},      {"down", 2},          {"across", 2},            {"long", 0},
                       {"batch", "B-77"},       {"youtube", "yt1"},   {"buyuk", "uk2"},         {"buyus", "us3"},
                       {"used", used}};
}

class VozeRuvTest : public StockTest {
protected:
    // The saved record of a TagID, read back from the settings.
    std::unique_ptr<TFiledTagData> saved(const QString& tag)
    {
        // An unknown TagID makes Find return 0, for which getTag gives null. A record that is
        // found is reached through the local list, so the caller gets a copy that does not depend
        // on it.
        TFiledTagList list;
        TFiledTagData* r = list.getTag(list.Find(tag));
        if (!r)
            return nullptr;
        auto copy = std::make_unique<TFiledTagData>();
        copy->Assign(*r);
        return copy;
    }
    bool import(const QJsonObject& spec, uint16_t key = DefaultVozeRuvFileKey)
    {
        TFiledTagData record;
        return record.ImportTag(writeQzr(spec, key));
    }
};

} // namespace

// The spec holds a purchase link and a wastage of 2 in all three cases; type and version decide
// whether the link is expected to be empty and the wastage to be 1. A new tag per round (VR1 to
// VR3) keeps the records apart, which gives the final count of 3.
TEST_F(VozeRuvTest, ImportedFileIsSavedWithEveryField)
{
    struct Case {
        const char* name;
        int type;
        const char* version;
        int wastage;
        const char* buyUK;
    } cases[] = {
        {"current form", 19715, "6.1.0.30", 2, "uk2"},
        {"older form has no purchase links", 19714, "6.1.0.30", 2, ""},
        {"before 5.6.0.24 no wastage field", 19714, "5.6.0.20", 1, ""},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString tag = QStringLiteral("VR%1").arg(++n);
        QJsonObject spec = boxSpec(tag, {10, 20});
        spec["type"] = c.type;
        spec["version"] = c.version;
        ASSERT_TRUE(import(spec));
        auto r = saved(tag);
        ASSERT_TRUE(r);
        EXPECT_EQ(r->Source(), TMaterialSaved);
        EXPECT_EQ(r->OrderCode(), "QZ-ORD-" + tag);
        EXPECT_EQ(r->Software(), "QZ1701");
        EXPECT_EQ(r->Description(), "Cable wrap " + tag);
        EXPECT_EQ(r->Quantity(), 1000);
        EXPECT_EQ(r->PageHeight(), 25);
        EXPECT_EQ(r->LabelsPerPage(), 4);
        EXPECT_EQ(r->BatchCode(), "B-77");
        EXPECT_EQ(r->Wastage(), c.wastage);
        EXPECT_EQ(r->URLBuyUKCode(), c.buyUK);
        EXPECT_EQ(r->URLYouTubeCode(), "yt1");
        EXPECT_EQ(r->VersionText(), c.version);
        ASSERT_EQ(r->Box().Count(), 2);
        EXPECT_EQ(r->GetUsed(1), 10);
        EXPECT_EQ(r->GetUsed(2), 20);
        EXPECT_EQ(r->GetRoll(1)->FAbsQty, r->AbsQty() / 2);
    }
    EXPECT_EQ(TFiledTagList::MaterialsCount(), 3);
    EXPECT_TRUE(messages.isEmpty()) << messages.join('|').toStdString();
}

// Counts at the ends of their 32-bit range: the products and sums of the
// stock arithmetic once overflowed (undefined behaviour; a release build
// wrapped them round to negative labels per page and remaining material).
TEST_F(VozeRuvTest, CountsAtTheEndsOfTheirRangeNeverWrap)
{
    QJsonObject spec = boxSpec(QStringLiteral("BIG"), {2147483647, 2147483647, 5});
    spec["quantity"] = 2147483647;
    spec["buffer"] = 2147483647;
    spec["down"] = 65536;
    spec["across"] = 65536;
    TFiledTagData r;
    ASSERT_TRUE(r.ImportTag(writeQzr(spec, DefaultVozeRuvFileKey)));
    // 65536 x 65536 is 4294967296, which would be 0 in 32 bits; the result stops at the top of the
    // range instead. So does the total use, whose three counts add up to 4294967299.
    EXPECT_EQ(r.LabelsPerPage(), 2147483647);
    EXPECT_EQ(r.AbsQty(), 2147483647);
    EXPECT_EQ(r.TotalUsed(), 2147483647);
    EXPECT_EQ(r.Remaining(), 0);
    // Each roll holds a third: 2 x (715827882 - 2147483647) + 715827877 is below the range.
    EXPECT_EQ(r.Box().GetRemaining(), -2147483647 - 1);
    EXPECT_EQ(r.PercentLeft(), 0);
    // The new roll is number 4, after the three from the file. Two uses of 2147483647 would add up
    // to 4294967294; the count stays at the top of the range.
    r.Box().PutRollInBox(10, 0)->Use(2147483647);
    r.Box().GetRoll(4)->Use(2147483647);
    EXPECT_EQ(r.GetUsed(4), 2147483647);

    spec = boxSpec(QStringLiteral("NEG"), {-2147483647 - 1, -2147483647 - 1});
    spec["down"] = -5;
    spec["across"] = 3;
    ASSERT_TRUE(import(spec));
    // Needs this->, as the new variable already hides the member function of the same name in its
    // own initialiser.
    auto saved = this->saved(QStringLiteral("NEG"));
    ASSERT_TRUE(saved);
    // -5 down counts as 1, so the result is 1 x 3 and not -15. Two used counts of -2147483648 stop
    // at the bottom of the range, and taking that total from the quantity stops at the top.
    EXPECT_EQ(saved->LabelsPerPage(), 3);
    EXPECT_EQ(saved->TotalUsed(), -2147483647 - 1);
    EXPECT_EQ(saved->Remaining(), 2147483647);
}

TEST_F(VozeRuvTest, UnreadableFilesAreRefusedAndChangeNothing)
{
    // A record saved beforehand shows that a refused file leaves the others alone: the count has
    // to stay 1 in each round.
    ASSERT_TRUE(import(boxSpec("KEEP", {0})));
    struct Case {
        const char* name;
        std::function<void(QJsonObject&)> change;
        uint16_t key;
    } cases[] = {
        {"foreign file type", [](QJsonObject& s) { s["type"] = 19716; }, DefaultVozeRuvFileKey},
        {"another container key", [](QJsonObject&) {}, 0x1111},
        {"cut inside the used counts", [](QJsonObject& s) { s["cut"] = 200; }, DefaultVozeRuvFileKey},
        {"no rolls", [](QJsonObject& s) { s["rolls"] = 0; s["used"] = QJsonArray{}; }, DefaultVozeRuvFileKey},
        {"sixteen rolls", [](QJsonObject& s) { s["rolls"] = 16; }, DefaultVozeRuvFileKey},
        {"cut early", [](QJsonObject& s) { s["cut"] = 40; }, DefaultVozeRuvFileKey},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        messages.clear();
        QJsonObject spec = boxSpec("BAD", {1, 2});
        c.change(spec);
        EXPECT_FALSE(import(spec, c.key));
        EXPECT_EQ(messages, QStringList{"VozeRuv rejected: File data not legible"});
        EXPECT_EQ(shown.last().caption, "VozeRuv import");
        EXPECT_EQ(TFiledTagList::MaterialsCount(), 1);
        EXPECT_FALSE(saved("BAD"));
    }
    TFiledTagData missing;
    EXPECT_FALSE(missing.ImportTag(sharedDir + "absent.qzr"));
}

TEST_F(VozeRuvTest, ImportingTwiceKeepsOneRecordWithTheHigherUse)
{
    ASSERT_TRUE(import(boxSpec("TWICE", {10, 0})));
    ASSERT_TRUE(import(boxSpec("TWICE", {30, 5})));
    auto r = saved("TWICE");
    ASSERT_TRUE(r);
    EXPECT_EQ(r->GetUsed(1), 30);
    EXPECT_EQ(r->GetUsed(2), 5);
    EXPECT_EQ(TFiledTagList::MaterialsCount(), 1);

    // An older file with less use takes the saved counts.
    TFiledTagData older;
    // Imported without the import() helper because the record in memory has to show the raised
    // count too: the file says 20, the settings say 30, and both end at 30.
    ASSERT_TRUE(older.ImportTag(writeQzr(boxSpec("TWICE", {20, 0}), DefaultVozeRuvFileKey)));
    EXPECT_EQ(older.GetUsed(1), 30);
    EXPECT_EQ(saved("TWICE")->GetUsed(1), 30);
}

TEST_F(VozeRuvTest, UsedUpBoxLeavesTheListAndCannotComeBack)
{
    ASSERT_TRUE(import(boxSpec("FIRST", {0})));
    // EMPTY sits between two others so that its removal leaves a gap to close: LAST has to move
    // from place 3 to place 2.
    ASSERT_TRUE(import(boxSpec("EMPTY", {0})));
    ASSERT_TRUE(import(boxSpec("LAST", {0})));
    {
        TFiledTagList list;
        TFiledTagData* r = list.getTag(list.Find("EMPTY"));
        ASSERT_TRUE(r);
        // Using up the single roll uses up the box. WriteUsedData stores the count under the
        // record's own key; the modified mark then makes the list save itself at the end of the
        // block, which takes the empty box out of the index.
        r->GetRoll(1)->FUsed = r->AbsQty();
        ASSERT_TRUE(r->WriteUsedData(1));
        list.SetModified(true);
    } // saved here
    EXPECT_EQ(TFiledTagList::MaterialsCount(), 2);
    {
        TFiledTagList list;
        ASSERT_EQ(list.Count(), 2);
        EXPECT_EQ(list.getTag(1)->TagID(), "FIRST");
        EXPECT_EQ(list.getTag(2)->TagID(), "LAST");
        EXPECT_EQ(list.getTag(3), nullptr);
        EXPECT_EQ(list.Find("EMPTY"), 0);
    }
    // The stale third index entry is gone, the record's own key is not.
    QString value;
    EXPECT_FALSE(ReadRegScrambled("Materials", "Materials3", value));
    ASSERT_TRUE(ReadRegScrambled("MaterialEMPTY", "nUsed1", value));

    // The same file again: the recorded use stands, the box stays out.
    TFiledTagData again;
    ASSERT_TRUE(again.ImportTag(writeQzr(boxSpec("EMPTY", {0}), DefaultVozeRuvFileKey)));
    EXPECT_EQ(again.TotalUsed(), again.AbsQty());
    EXPECT_EQ(TFiledTagList::MaterialsCount(), 2);
}

TEST_F(VozeRuvTest, SavedRecordsThatCannotBeUsedAreDropped)
{
    ASSERT_TRUE(import(boxSpec("GOOD", {0})));
    ASSERT_TRUE(import(boxSpec("ROLLS", {0})));
    ASSERT_TRUE(import(boxSpec("NOCODE", {0})));
    ASSERT_TRUE(WriteRegScrambled("MaterialROLLS", "nRolls", "16"));
    // Value names are stored scrambled as well. WriteRegScrambled takes the plain name, whereas
    // this plain delete has to be given the scrambled one.
    ASSERT_TRUE(DeleteRegValue(plat::HKEY_LOCAL_MACHINE, "MaterialNOCODE", ScrambleString("OrderCode", StatusScrambleKey())));
    TFiledTagList list;
    ASSERT_EQ(list.Count(), 1);
    EXPECT_EQ(list.getTag(1)->TagID(), "GOOD");

    // An unset pitch is stored as the 50 it reads as.
    TFiledTagData r;
    r.SetTagID("PITCH");
    r.SetOrderCode("QZ-P");
    r.Box().PutRollInBox(100, 0);
    ASSERT_TRUE(r.DoWriteData());
    TFiledTagData back;
    ASSERT_TRUE(back.DoReadData("MaterialPITCH"));
    QString stored;
    ReadRegScrambled("MaterialPITCH", "PageHeight", stored);
    EXPECT_EQ(stored, "50");
    EXPECT_EQ(back.PageHeight(), 50);
    EXPECT_EQ(back.TagID(), "PITCH");
}

// The saved list is kept between imports while the settings are unchanged;
// whatever changed them (another program's save, a value written here, a
// changed scramble key) makes the next list read them again.
TEST_F(VozeRuvTest, KeptListFollowsEveryChangeOfTheSettings)
{
    ASSERT_TRUE(import(boxSpec("KA", {0})));
    ASSERT_TRUE(import(boxSpec("KB", {4, 2})));
    const QString ini = TRegIni::IniFileName();
    auto fileBytes = [&] {
        QFile f(ini);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    };
    // Another program's save: a new file in its place.
    auto saveFromOutside = [&](const QByteArray& bytes) {
        // QSaveFile writes a temporary file and puts it in place of the old one on commit, so the
        // settings file is replaced and not edited. A failing ASSERT leaves just the lambda, not
        // the test.
        QSaveFile f(ini);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
        ASSERT_TRUE(f.commit());
    };
    // Flattens the list in order, so comparing two results also covers the number and sequence of
    // the records.
    auto values = [](const TFiledTagList& list) {
        std::vector<std::pair<QString, QString>> all;
        for (int i = 1; i <= list.Count(); ++i) {
            all.emplace_back("TagID", list.getTag(i)->TagID());
            const auto v = list.getTag(i)->StoredValues();
            all.insert(all.end(), v.begin(), v.end());
            all.emplace_back("AbsQty", QString::number(list.getTag(i)->AbsQty()));
        }
        return all;
    };
    const QByteArray before = fileBytes();
    std::vector<std::pair<QString, QString>> kept;
    {
        TFiledTagList list;
        ASSERT_EQ(list.Count(), 2);
        kept = values(list);
    }
    // The same content read from a file written by another program.
    saveFromOutside(before);
    {
        TFiledTagList list;
        EXPECT_EQ(values(list), kept);
    }

    // A value written here is seen by the next list, and so is another
    // program putting the older file back.
    ASSERT_TRUE(WriteRegScrambled("MaterialKB", "nUsed1", "9"));
    EXPECT_EQ(saved("KB")->GetUsed(1), 9);
    saveFromOutside(before);
    EXPECT_EQ(saved("KB")->GetUsed(1), 4);

    // Another status key reads nothing that was saved under the old one.
    ASSERT_TRUE(WriteRegInteger(0, "settings\\Obfuscation", "StatusKey", 0x1234));
    // The saved values themselves stay as they are: with the former key back, both records can be
    // read again.
    EXPECT_EQ(TFiledTagList().Count(), 0);
    ASSERT_TRUE(WriteRegInteger(0, "settings\\Obfuscation", "StatusKey", DefaultStatusScrambleKey));
    EXPECT_EQ(TFiledTagList().Count(), 2);

    // A save of the list writes only what changed, and the kept list is
    // what a fresh read gives.
    ASSERT_TRUE(import(boxSpec("KC", {1})));
    std::vector<std::pair<QString, QString>> afterImport;
    {
        TFiledTagList list;
        ASSERT_EQ(list.Count(), 3);
        afterImport = values(list);
    }
    // Replacing the file with its own bytes makes the next list read it again, so fresh can be
    // compared with the list seen after the import.
    saveFromOutside(fileBytes());
    TFiledTagList fresh;
    EXPECT_EQ(values(fresh), afterImport);
}

TEST_F(VozeRuvTest, SelectionListsTheSavedVozeRuvsAndSelectsOne)
{
    ASSERT_TRUE(import(boxSpec("B0002", {100, 0})));
    // With "long" set, the quantity is shown as a length: 50000 gives 50.00 metres, and 50000 -
    // 2500 gives 47.50. This box is imported second but sorts first, so the order of the rows
    // cannot come from the order of saving.
    QJsonObject byLength = boxSpec("A0001", {2500});
    byLength["order"] = "QZ-ORD-A";
    byLength["quantity"] = 50000;
    byLength["long"] = 50000;
    byLength["description"] = "Continuous sleeve, 50 m";
    ASSERT_TRUE(import(byLength));

    TfrmMaterialSel window;
    window.show();
    QTreeWidget* list = window.lvSavedTags;
    ASSERT_EQ(list->topLevelItemCount(), 2);
    EXPECT_EQ(window.windowTitle(), "Select material");
    // Sorted by order code.
    const QTreeWidgetItem* first = list->topLevelItem(0);
    EXPECT_EQ(first->text(0), "QZ-ORD-A");
    EXPECT_EQ(first->text(1), "A0001");
    EXPECT_EQ(first->text(3), "50.00 metres");
    EXPECT_EQ(first->text(4), "47.50 metres");
    const QTreeWidgetItem* second = list->topLevelItem(1);
    EXPECT_EQ(second->text(0), "QZ-ORD-B0002");
    EXPECT_EQ(second->text(3), "1000 labels");
    EXPECT_EQ(second->text(4), "900 labels");
    list->topLevelItem(1)->setSelected(true);
    SaveStockShot(window, "printing-materialsel.png");

    // Two rows selected: Select does nothing.
    list->topLevelItem(0)->setSelected(true);
    window.btnSelect->click();
    EXPECT_TRUE(window.isVisible());
    EXPECT_FALSE(window.FTagSelected);

    list->clearSelection();
    list->topLevelItem(1)->setSelected(true);
    window.btnSelect->click();
    EXPECT_FALSE(window.isVisible());
    EXPECT_EQ(window.GetModalResult(), plat::mrOk);
    ASSERT_TRUE(window.FTagSelected);
    EXPECT_EQ(window.FTagSelected->TagID(), "B0002");
    EXPECT_EQ(window.FTagSelected->GetUsed(1), 100);

    // The part-number filter, and the import button.
    window.FMaterialType = "OTHER";
    window.show();
    EXPECT_EQ(list->topLevelItemCount(), 0);
    EXPECT_TRUE(window.FMaterialType.isEmpty());
    window.btnImport->click();
    EXPECT_EQ(window.GetModalResult(), TfrmMaterialSel::mrImport);
}
