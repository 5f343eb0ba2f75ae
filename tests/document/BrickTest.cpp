/*
 * Exercises bricks and the lists that own them, from allocation through text and stream storage to
 * hit tests, sorting and printing. The fixture gives a test its own empty list, which MakeBrick or
 * grid fills, and the results are read back from the bricks' fields. Storage tests write one list
 * out and load a second one, so nothing can pass just because the old bricks are still there. The
 * allocation mode and the document hooks outlive a single test, so the tests that change them put
 * them back before they end.
 */
#include "document/DocumentClasses.h"
#include "document/DocumentHooks.h"
#include "document/LabSet.h"
#include "document/ListObj.h"
#include "document/ListObjHelper.h"
#include "foundation/FoundationClasses.h"
#include "foundation/PrnRec.h"
#include "platform/gdi/Canvas.h"

#include <QImage>
#include <cstring>
#include <thread>
#include <vector>
#include "platform/rtl/Exception.h"
#include "platform/vcl/ComponentStream.h"

#include <gtest/gtest.h>

namespace {

class BrickTest : public ::testing::Test {
protected:
    // The test framework runs this once, before the suite's first fixture object and its list are
    // constructed, so the classes are registered before any test makes or streams a brick.
    static void SetUpTestSuite()
    {
        registerFoundationClasses();
        registerDocumentClasses();
    }
    TListController list{nullptr};
    // Adds the bricks row by row, left to right, so list order equals reading order. Pitch is the
    // distance between origins, not the gap: grid(3, 4, 2000, 1000, 3000, 1500, 5000) leaves gaps
    // of 1000 across and 500 down, and its last brick lies at left 2 * 3000 = 6000, top 5000 + 3 *
    // 1500 = 9500.
    void grid(int across, int down, int32_t w, int32_t h, int32_t pitchX, int32_t pitchY, int32_t top = 0)
    {
        for (int r = 0; r < down; ++r)
            for (int c = 0; c < across; ++c)
                list.MakeBrick(c * pitchX, top + r * pitchY, w, h, 0);
    }
};

// Bricks come from blocks a thread fills: more bricks than a block holds,
// freed in any order and on another thread than the one that made them, each
// keeping its own values; the same with every brick allocated on its own.
TEST_F(BrickTest, PooledBricksLiveAndDieOnAnyThread)
{
    // PooledAllocation hands out a reference to a setting shared by all bricks, so the value found
    // here is kept and written back after both passes. The checks in the loop are EXPECTs, which
    // carry on after a failure and so still reach that line.
    const bool saved = TBrick::PooledAllocation();
    for (bool pooled : {true, false}) {
        SCOPED_TRACE(pooled);
        TBrick::PooledAllocation() = pooled;
        std::vector<TBrick*> mine, theirs;
        for (int i = 0; i < 3000; ++i) {
            // Odd indexes make the derived class and even ones the base, so both kinds alternate
            // in allocation order and are later deleted through TBrick pointers.
            TBrick* b = i % 2 ? static_cast<TBrick*>(new TLabelBrick) : new TBrick;
            b->FmuLeft = i;
            b->FmuTop = -i;
            mine.push_back(b);
        }
        std::thread maker([&] {
            for (int i = 0; i < 3000; ++i) {
                auto* b = new TBrick;
                b->FmuLeft = 10000 + i;
                theirs.push_back(b);
            }
            // Some of this thread's bricks and some of the other's die here.
            for (int i = 0; i < 1500; ++i) {
                // The maker thread frees the first half of its own bricks and every even index of
                // the main thread's: 2 * i runs from 0 to 2998. What survives is the odd half of
                // mine and theirs from 1500 up, the two ranges checked after the join.
                delete theirs[size_t(i)];
                delete mine[size_t(2 * i)];
            }
        });
        // Neither vector has a lock. The join orders the thread's writes and deletes before the
        // reads below, so it has to come before the first look at mine or theirs.
        maker.join();
        // Each survivor here had neighbours that the other thread freed. Its left and top still
        // have to match its index, which shows that no freed slot was handed out over a live
        // brick.
        for (int i = 1; i < 3000; i += 2) {
            EXPECT_EQ(mine[size_t(i)]->FmuLeft, i);
            EXPECT_EQ(mine[size_t(i)]->FmuTop, -i);
            delete mine[size_t(i)];
        }
        for (int i = 1500; i < 3000; ++i) {
            EXPECT_EQ(theirs[size_t(i)]->FmuLeft, 10000 + i);
            delete theirs[size_t(i)];
        }
    }
    TBrick::PooledAllocation() = saved;
}

TEST_F(BrickTest, CommaTextsRepeatEqualValuesAsEmptyEntries)
{
    for (int32_t left : {0, 5000, 5000, 10000})
        list.MakeBrick(left, 7, 100, 100, 0);
    // The remembered value starts at 0, so the first left, 0, is already written as an empty
    // entry. Then 5000 is new, the second 5000 repeats and 10000 is new. Every entry ends in a
    // comma, which is why four tops of 7 give one number and four commas.
    EXPECT_EQ(list.GetAll_L(), QStringLiteral(",5000,,10000,"));
    EXPECT_EQ(list.GetAll_T(), QStringLiteral("7,,,,"));
    EXPECT_EQ(list.GetAll_W(), QStringLiteral("100,,,,"));

    TListController back(nullptr);
    // The count comes first because it makes the bricks, and the text setters only fill bricks
    // that exist.
    back.SetAll_Count(4);
    back.SetAll_L(QStringLiteral(",5000,,10000,"));
    std::vector<int32_t> lefts;
    for (TBrick* b : back.FBrickList)
        lefts.push_back(b->FmuLeft);
    EXPECT_EQ(lefts, (std::vector<int32_t>{0, 5000, 5000, 10000}));
}

TEST_F(BrickTest, CommaTextsFromFilesAreChecked)
{
    list.SetAll_Count(2);
    list.SetAll_L(QStringLiteral("1,2,3,4,")); // extra entries are ignored
    EXPECT_EQ(list.GetBrick(1)->FmuLeft, 2);
    list.SetAll_T(QStringLiteral("5,6")); // a last entry without its comma
    EXPECT_EQ(list.GetBrick(1)->FmuTop, 6);
    EXPECT_THROW(list.SetAll_L(QStringLiteral("1,x,")), plat::EConvertError);
    EXPECT_THROW(list.SetAll_L(QStringLiteral("1,")), plat::EConvertError); // fewer entries than bricks
    EXPECT_THROW(list.SetAll_L(QString()), plat::EConvertError);
    EXPECT_THROW(list.SetAll_Count(-1), plat::EConvertError);
    // Two billion still fits in 32 bits, so this is refused for its size and not because the
    // number overflows.
    EXPECT_THROW(list.SetAll_Count(2000000000), plat::EConvertError);
}

// A record's brick count is bounded by the bytes left to read: a damaged
// count fails before its bricks are made (a small file never takes a
// million of them), while the lists written by the program read back.
TEST_F(BrickTest, ABrickCountBeyondTheRecordIsRefusedBeforeTheBricksAreMade)
{
    for (int i = 0; i < 3; ++i)
        list.MakeBrick(1000 * i, 7, 100, 100, 0);
    QByteArray bytes;
    // The same bytes are used twice: read intact to show that they form a good record, then
    // patched so that the count is the only thing wrong with them.
    plat::Writer w(bytes);
    w.writeSignature();
    w.writeComponent(list, list);
    {
        TListController back(nullptr);
        plat::Reader r(bytes);
        r.readRootComponent(back);
        EXPECT_EQ(back.Count(), 3);
    }
    // All_Count 3 (a byte) becomes 1,000,000 (four bytes).
    const qsizetype at = bytes.indexOf("All_Count");
    ASSERT_GT(at, 0);
    // The property's value follows its name directly, as a type byte and then the number. The two
    // ASSERTs below confirm that layout before anything is overwritten, so a change of format
    // stops the test instead of corrupting some other byte.
    const qsizetype value = at + qsizetype(std::strlen("All_Count"));
    ASSERT_EQ(uint8_t(bytes[value]), uint8_t(plat::ValueType::Int8));
    ASSERT_EQ(bytes[value + 1], 3);
    // The number is stored low byte first: 0x000F4240 is 1,000,000. The replacement swaps two
    // bytes for five, so the rest of the record moves up by three and stays otherwise unchanged.
    const char million[] = {char(plat::ValueType::Int32), char(0x40), char(0x42), char(0x0F), char(0x00)};
    bytes.replace(value, 2, QByteArray(million, 5));
    ASSERT_LT(bytes.size(), 4096);
    TListController damaged(nullptr);
    plat::Reader r(bytes);
    try {
        r.readRootComponent(damaged);
        // Reached only if the read returns normally; without it a reader that accepted the count
        // would pass the try block unnoticed.
        ADD_FAILURE() << "a count of a million bricks was read";
    } catch (const plat::Exception& e) {
        EXPECT_TRUE(e.Message().contains(QStringLiteral("brick count 1000000"))) << e.Message().toStdString();
    }
    // The list is still empty after the exception, so the count was refused before the first brick
    // was added.
    EXPECT_EQ(damaged.Count(), 0);
}

// Lists are written as plain decimals, but a value reads as StrToInt reads
// it, and an empty entry repeats the value before it, whatever its form.
TEST_F(BrickTest, BrickValuesReadEveryIntegerForm)
{
    // The count is passed separately because the parser is told how many values to deliver. For
    // "$10,,0x1F, 3," and 4 it reads hexadecimal 16, repeats it for the empty entry, reads 31, and
    // accepts the blank before the 3.
    struct Case { const char* text; int count; std::vector<int32_t> values; };
    const Case cases[] = {
        {"10,,-5,", 3, {10, 10, -5}},
        {",7", 2, {0, 7}},
        {"007,-0,", 2, {7, 0}},
        {"$10,,0x1F, 3,", 4, {16, 16, 31, 3}},
        {"2147483647,-2147483648,", 2, {2147483647, -2147483647 - 1}},
        {"999999999,-999999999,", 2, {999999999, -999999999}},
        {"+4,$FFFFFFFF,", 2, {4, -1}},
    };
    for (const Case& k : cases)
        EXPECT_EQ(BrickValuesFromCommaText(QString::fromLatin1(k.text), k.count), k.values) << k.text;
    // In order: a sign without digits, a sign after the digit, one more than the largest 32-bit
    // value, a ten-digit number beyond it, a blank between digits, and a digit from outside ASCII.
    // The last one is two UTF-8 bytes, hence fromUtf8 here where the good cases use fromLatin1.
    for (const char* bad : {"-,", "1-,", "2147483648,", "9999999999,", "1 2,", "\xd9\xa3,"})
        EXPECT_THROW(BrickValuesFromCommaText(QString::fromUtf8(bad), 1), plat::EConvertError) << bad;
}

TEST_F(BrickTest, StreamRoundTrip)
{
    list.FUserName = QStringLiteral("List1");
    list.MakeBrick(0, 0, 5000, 3000, 0);
    list.MakeBrick(5000, 0, 5000, 3000, 0);
    list.MakeBrick(5000, 3000, 4000, 3000, 0);
    TListController back(nullptr);
    plat::ReadComponent(plat::WriteComponent(list), back);
    ASSERT_EQ(back.Count(), 3);
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(back.GetBrick(i)->FmuLeft, list.GetBrick(i)->FmuLeft);
        EXPECT_EQ(back.GetBrick(i)->FmuTop, list.GetBrick(i)->FmuTop);
        EXPECT_EQ(back.GetBrick(i)->GetmuWidth(), list.GetBrick(i)->GetmuWidth());
        EXPECT_EQ(back.GetBrick(i)->GetmuHeight(), list.GetBrick(i)->GetmuHeight());
        // The back pointer is not part of the geometry: a loaded brick has to belong to the list
        // that read it, not to the one it was written from.
        EXPECT_EQ(back.GetBrick(i)->myList, &back);
    }
    EXPECT_EQ(back.UserName(), QStringLiteral("List1"));
}

TEST_F(BrickTest, RotationRepeatAndClassRules)
{
    TBrick* b = list.MakeBrick(0, 0, 10, 10, 90);
    EXPECT_EQ(b->Rotation(), 90);
    // None of these changes the rotation: 45 is no quarter turn, and 360 and 450 are quarter turns
    // but out of range. They are ignored and not reduced, since 450 would otherwise come out as 90
    // and 360 as 0.
    for (int r : {45, 360, 450})
        b->SetRotation(r);
    EXPECT_EQ(b->Rotation(), 90);
    b->SetRotation(-90);
    EXPECT_EQ(b->Rotation(), -90);

    // A negative repeat keeps its magnitude and zero becomes 1, so the stored value stays at 1 or
    // more for these inputs.
    list.SetRepeatValue(-3);
    EXPECT_EQ(list.FRepeatValue, 3);
    list.SetRepeatValue(0);
    EXPECT_EQ(list.FRepeatValue, 1);

    // Being derived from TBrick is not enough for Add, which answers -1 and leaves the count
    // alone. The refused brick stays with its caller, which matters here because other is a local
    // that dies before the fixture's list.
    struct TOther : TBrick {};
    TOther other;
    EXPECT_EQ(list.Add(&other), -1);
    EXPECT_EQ(list.Count(), 1);
}

TEST_F(BrickTest, HitTestsAndOverlap)
{
    TBrick* a = list.MakeBrick(0, 0, 1000, 1000, 0);
    TBrick* b = list.MakeBrick(1000, 0, 1000, 1000, 0); // shares an edge with a
    EXPECT_TRUE(list.BrickValid(a));
    EXPECT_TRUE(list.BrickValid(b));
    EXPECT_TRUE(a->Contains(*a));
    EXPECT_EQ(list.ContainerOf(a), a);
    // The point lies on the edges of both bricks, which count as inside, and the brick added first
    // wins. At x 2001 the point is just past b's right edge at 2000, so nothing is hit.
    EXPECT_EQ(list.GetItemAtXY(1000, 1000), a); // on a's right and bottom edge
    EXPECT_EQ(list.GetItemAtXY(1500, 1000), b);
    EXPECT_EQ(list.GetItemAtXY(2001, 0), nullptr);
    // This brick starts one unit inside a, which is enough to make it invalid, whereas a shared
    // edge is not. It also reports itself among the touched bricks, in list order.
    TBrick* c = list.MakeBrick(999, 0, 10, 10, 0);
    EXPECT_FALSE(list.BrickValid(c));
    std::vector<TBrick*> touched;
    list.GetSameTypeTouchedBy(c, touched);
    EXPECT_EQ(touched, (std::vector<TBrick*>{a, b, c}));
    std::vector<TBrick*> inner;
    // GetItemsin leaves out the brick it is asked about, although Contains holds for a brick and
    // itself.
    list.GetItemsin(a, inner);
    EXPECT_TRUE(inner.empty());
    EXPECT_EQ(list.GetBrick(7), nullptr);
    EXPECT_TRUE(list.DestroyBrick(c));
    // The pointer dangles by now, so DestroyBrick may only compare its address with the list's
    // entries; not finding it gives false.
    EXPECT_FALSE(list.DestroyBrick(c));
}

TEST_F(BrickTest, SortingByOrderStrings)
{
    // Two rows, the second slightly higher on its right (within tolerance).
    list.MakeBrick(5000, 10000, 100, 100, 0);
    list.MakeBrick(0, 10000, 100, 100, 0);
    list.MakeBrick(5000, 0, 100, 100, 0);
    list.MakeBrick(0, 2000, 100, 100, 0); // 2000 < 3500: same row as top 0
    const struct {
        const char* order;
        std::vector<std::pair<int, int>> expect;
    } cases[] = {
        {"LRTB", {{0, 2000}, {5000, 0}, {0, 10000}, {5000, 10000}}},
        {"RLTB", {{5000, 0}, {0, 2000}, {5000, 10000}, {0, 10000}}},
        {"LRBT", {{0, 10000}, {5000, 10000}, {0, 2000}, {5000, 0}}},
        {"TBLR", {{0, 2000}, {0, 10000}, {5000, 0}, {5000, 10000}}},
    };
    // The cases share one list, so each sort starts from the order the previous one left. The
    // first pair of letters gives the direction inside a row or column and the second the order of
    // those groups: LRTB puts (0, 2000) before (5000, 0) because both count as one row.
    for (const auto& k : cases) {
        ASSERT_TRUE(list.SortBrickList(QString::fromLatin1(k.order))) << k.order;
        std::vector<std::pair<int, int>> got;
        for (TBrick* b : list.FBrickList)
            got.emplace_back(b->FmuLeft, b->FmuTop);
        EXPECT_EQ(got, k.expect) << k.order;
    }
    // Rejected for being too short, repeating a letter, being too long and being in lower case.
    for (const char* bad : {"LRT", "LRTT", "LRTBX", "lrtb"})
        EXPECT_FALSE(list.SortBrickList(QString::fromLatin1(bad))) << bad;
}

TEST_F(BrickTest, GridDimensions)
{
    grid(3, 4, 2000, 1000, 3000, 1500, 5000);
    int across = 0, down = 0;
    ASSERT_TRUE(TListControllerHelper::getGridDimensionsEx(list, across, down));
    EXPECT_EQ(std::pair(across, down), std::pair(3, 4));
    // The heading shares the middle column's left, 3000, but sits alone above the first row at
    // 5000. The result stays 3 by 4, so its extra row is not counted.
    list.MakeBrick(3000, 0, 2000, 1000, 0); // a heading centred above
    ASSERT_TRUE(TListControllerHelper::getGridDimensionsEx(list, across, down));
    EXPECT_EQ(std::pair(across, down), std::pair(3, 4));
    EXPECT_TRUE(list.isAGrid());

    TListController one(nullptr);
    one.MakeBrick(0, 0, 10, 10, 0);
    ASSERT_TRUE(TListControllerHelper::getGridDimensionsEx(one, across, down));
    EXPECT_EQ(std::pair(across, down), std::pair(1, 1));
    TListController none(nullptr);
    EXPECT_FALSE(TListControllerHelper::getGridDimensionsEx(none, across, down));
    EXPECT_FALSE(none.isAGrid());

    TListController lefts(nullptr);
    // Three different lefts give two columns: 0 and 150 are close enough to count as one, and 400
    // starts the second.
    for (int32_t l : {0, 150, 400})
        lefts.MakeBrick(l, 0, 10, 10, 0);
    ASSERT_TRUE(TListControllerHelper::getGridDimensions(lefts, across, down));
    EXPECT_EQ(std::pair(across, down), std::pair(2, 1));
}

TEST_F(BrickTest, AdjustByScalesEdges)
{
    list.MakeBrick(1000, 2000, 3000, 4000, 0);
    // The edges are scaled, not the size. The inclusive bottom edge is 2000 + 4000 - 1 = 5999, so
    // the height becomes 2 * 5999 - 4000 + 1 = 7999 and not 8000.
    list.AdjustBy(10, 20, 0.5, 2.0);
    const TBrick* b = list.GetBrick(0);
    EXPECT_EQ(b->FmuLeft, 510);    // 10 + ceil(500)
    EXPECT_EQ(b->FmuTop, 4020);    // 20 + ceil(4000)
    EXPECT_EQ(b->GetmuWidth(), 1500); // floor(0.5 * 3999) - 500 + 1
    EXPECT_EQ(b->GetmuHeight(), 7999);
}

TEST_F(BrickTest, CaptionsAndAlteredFlags)
{
    EXPECT_EQ(TListController::BrickCaption(4, 2, 1, false, QStringLiteral("List1")), QStringLiteral("5 3"));
    EXPECT_EQ(TListController::BrickCaption(4, 2, 1, true, QStringLiteral("List1")), QStringLiteral("List1[5] 3"));
    EXPECT_EQ(TListController::BrickCaption(4, 1, 1, false, QString()), QStringLiteral("5"));

    TBrick* b = list.MakeBrick(0, 0, 1, 1, 0);
    // Clearing the flag on the list clears it on its bricks too, and a later change to one brick
    // is enough for the list to report itself altered.
    list.SetAltered(false);
    EXPECT_FALSE(b->Altered);
    EXPECT_FALSE(list.GetAltered());
    b->SetmuLeft(5);
    EXPECT_TRUE(list.GetAltered());
}

// Stands in for a job: a component, so that it can own a list, and a TJobAccess, so that a brick
// can ask it for approval. ItemValid refuses a brick without width, and the other answers are
// fixed.
struct FakeJob : plat::Component, TJobAccess {
    FakeJob() : plat::Component(nullptr) {}
    bool ItemValid(TDocItem item) override { return !item.brick || item.brick->GetmuWidth() > 0; }
    int32_t GetCounterCount(const QString&) override { return 0; }
    int32_t PageCount(bool) override { return 1; }
    int32_t NumOfLabelBricks() override { return 0; }
    int32_t CounterSetCount(bool) override { return 0; }
    int32_t CurrentTemplatePosition() override { return 0; }
    int32_t NumofUTLS() override { return 1; }
    bool ListDown() override { return false; }
};

TEST_F(BrickTest, SetPropertyRestoresWhatTheJobRejects)
{
    FakeJob job;
    auto* owned = new TListController(&job);
    TBrick* b = owned->MakeBrick(0, 0, 100, 100, 0);
    EXPECT_TRUE(b->SetProperty(QStringLiteral("muLeft,PT_Integer,250,NONE")));
    EXPECT_EQ(b->FmuLeft, 250);
    // The new width is applied, the job refuses it and the old 100 comes back. The next two fail
    // earlier, on an unknown property name and on a value that is no integer.
    EXPECT_FALSE(b->SetProperty(QStringLiteral("muWidth,PT_Integer,0,NONE")));
    EXPECT_EQ(b->GetmuWidth(), 100);
    EXPECT_FALSE(b->SetProperty(QStringLiteral("Colour,PT_Integer,1,NONE")));
    EXPECT_FALSE(b->SetProperty(QStringLiteral("muTop,PT_Integer,abc,NONE")));
    QStringList props;
    b->GetProperties(props);
    EXPECT_EQ(props.at(0), QStringLiteral("muLeft,PT_Integer,250,NONE"));
    EXPECT_EQ(props.size(), 4);
}

// One object plays both the editor and the selection and records what each role is told.
struct RecordingEditor : IItemEditor, IItemSelection {
    std::vector<TDocItem> shown, removed;
    void SetField(TDocItem item) override { shown.push_back(item); }
    void Remove(TDocItem item) override { removed.push_back(item); }
};

TEST_F(BrickTest, DestroyedBrickLeavesEditorAndSelection)
{
    RecordingEditor ed;
    TBrick* b = list.MakeBrick(0, 0, 1, 1, 0);
    b->myFieldEditor = &ed;
    b->Selectedby = &ed;
    list.DestroyBrick(b);
    ASSERT_EQ(ed.shown.size(), 1u);
    // The editor is told to show nothing, while the selection is told which brick to drop. The
    // last check compares only the address, because the brick no longer exists.
    EXPECT_TRUE(ed.shown[0].isNull());
    ASSERT_EQ(ed.removed.size(), 1u);
    EXPECT_EQ(ed.removed[0].brick, b);
}

TEST_F(BrickTest, PrintBrickRefusesForeignBricksAndCancelledPrints)
{
    TBrick* b = list.MakeBrick(0, 0, 1, 1, 0);
    // The stray brick belongs to no list and is refused without any hook set; the listed brick
    // fails only because the hook reports a cancelled print.
    TBrick stray;
    EXPECT_FALSE(list.PrintBrick(&stray));
    DocumentHooks().PrintCancelled = [] { return true; };
    EXPECT_FALSE(list.PrintBrick(b));
    ResetDocumentHooks();
}

} // namespace

namespace {

TEST_F(BrickTest, PrintBrickNumbersAndDrawsTheBrick)
{
    QImage img(100, 100, QImage::Format_RGB32);
    img.fill(Qt::white);
    plat::Canvas cv(&img);
    TPrnRec rec;
    rec.Canvas = &cv;
    // One hundred units make one pixel, so the brick at (1000, 1000) sized 5000 by 3000 covers
    // device pixels 10 to 60 across and 10 to 40 down.
    rec.ScaleX = rec.ScaleY = 0.01;
    rec.ListView = false;
    rec.ShowAllBuilds = true;
    rec.PageNumber = 1;
    rec.LastPage = 2;
    // Makes rec the current print record, which PrintBrick fills in and PrnRec() returns below.
    TPrnRecStack stack(&rec);
    DocumentHooks().TemplateMode = [] { return true; };

    list.FbgColor = plat::RGB(0, 0, 255);
    list.MakeBrick(0, 0, 500, 500, 0);
    TBrick* b = list.MakeBrick(1000, 1000, 5000, 3000, 0);
    list.MakeBrick(9000, 0, 500, 500, 0);
    b->Selected = true;
    ASSERT_TRUE(list.PrintBrick(b));
    // Pages count from 0 here, so PageNumber 1 gives 1 * 3 + 1 = 4. The two small bricks are there
    // to make the page hold three and to give b index 1.
    EXPECT_EQ(PrnRec().Value, 4); // index 1 on the second page of three bricks
    EXPECT_EQ(PrnRec().ListName, list.UserName());
    EXPECT_EQ(b->DeviceRect(), plat::Rect(10, 10, 60, 40));
    // Painting has to be finished before the image's pixels are read.
    cv.End();
    EXPECT_EQ(QColor(img.pixel(12, 12)), QColor(128, 128, 128)); // selection handle
    EXPECT_EQ(QColor(img.pixel(30, 12)), QColor(0, 0, 255));     // list background
    EXPECT_EQ(QColor(img.pixel(70, 20)), QColor(Qt::white));     // outside
    ResetDocumentHooks();
}

} // namespace
