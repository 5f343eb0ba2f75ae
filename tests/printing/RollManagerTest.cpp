/*
 * Checks how a box numbers its rolls, charges material to them and decides whether enough is left
 * for a run. Most tests build a box with boxWith, put some of its rolls in use, and then look at
 * the quantities, the returned values or the recorded dumps and prompts. The in-use list points at
 * the box's own rolls, and its order matters: a run takes as many rolls from the front as
 * SetJobRolls asks for.
 */
#include "PrintTestSupport.h"

#include "printing/RollManager.h"

namespace {

class RollManagerTest : public PrintingTest {
protected:
    void SetUp() override
    {
        PrintingTest::SetUp();
        // Must be on before a test builds a TBox, because without it a new box starts with a roll
        // of its own and the numbers expected here would shift.
        features[featRFID] = true;
        // Stands in for the confirmation dialog: it joins the texts and image numbers into one
        // string to compare, and replies with whatever the test put in answer.
        PrintServices().ConfirmCustom = [this](const QString& prompt, const QString& header, const QString& caption,
                                              const QString& ok, int okImage, const QString& cancel, int cancelImage) {
            asked << header + "|" + caption + "|" + prompt + "|" + ok + QString::number(okImage) + "|" + cancel +
                         QString::number(cancelImage);
            return answer;
        };
    }
    // A box with rolls of these remaining quantities (absolute 1000 each).
    static std::unique_ptr<TBox> boxWith(std::initializer_list<int> remaining)
    {
        auto box = std::make_unique<TBox>();
        for (int r : remaining)
            box->PutRollInBox(1000, 1000 - r);
        return box;
    }
    static void useRolls(TBox& box, std::initializer_list<int> numbers)
    {
        // Rolls join in the order given, so {3, 1} makes roll 3 the first used roll.
        for (int n : numbers)
            box.InUse().Add(box.GetRoll(n));
    }
    QStringList asked;
    bool answer = true;
};

} // namespace

TEST_F(RollManagerTest, ABoxHoldsFifteenRollsNumberedInOrder)
{
    TBox box;
    for (int i = 1; i <= 15; ++i) {
        TRoll* r = box.PutRollInBox(100 * i, i);
        ASSERT_NE(r, nullptr);
        EXPECT_EQ(r->FNumber, i);
    }
    // A sixteenth roll is refused with null, whether given as quantities or as an existing roll.
    EXPECT_EQ(box.PutRollInBox(5, 0), nullptr);
    EXPECT_EQ(box.Count(), 15);
    TRoll extra(7, 99, 0);
    EXPECT_EQ(box.PutRollInBox(&extra), nullptr);
    EXPECT_EQ(box.GetRoll(15)->FAbsQty, 1500);
    // The used amounts were 1 to 15, which add up to 120.
    EXPECT_EQ(box.GetUsed(), 120);

    // An existing roll takes the number of its new place.
    TRollList list;
    list.PutRollInBox(10, 0);
    // Full quantity 50, number 9 and 5 used: it leaves 45, and its number becomes 2 as the second
    // in the list.
    TRoll moved(50, 9, 5);
    EXPECT_EQ(list.PutRollInBox(&moved), &moved);
    EXPECT_EQ(moved.FNumber, 2);
    EXPECT_EQ(list.GetRemaining(), 10 + 45);
}

TEST_F(RollManagerTest, NumbersOutsideTheBoxGiveThePlaceholder)
{
    auto box = boxWith({100, 200});
    // With two rolls the valid numbers are 1 and 2; these lie just outside on both sides.
    for (int n : {0, 3, -1}) {
        dumps.clear();
        TRoll* r = box->GetRoll(n);
        ASSERT_NE(r, nullptr);
        EXPECT_EQ(r->FNumber, 0);
        EXPECT_EQ(r->Remaining(), 0);
        EXPECT_EQ(dumps, QStringList{QStringLiteral("Invalid Roll number %1 indexing 2 Rolls ").arg(n)});
    }
    // Whatever a caller charged to it, the next caller sees a clean one.
    box->GetRoll(9)->Use(40);
    // The 40 charged a line earlier is gone because fetching the placeholder clears it.
    EXPECT_EQ(box->GetRoll(9)->FUsed, 0);
}

TEST_F(RollManagerTest, PlaceholderOutlivesOtherBoxes)
{
    auto kept = boxWith({100});
    TRoll* placeholder = kept->GetRoll(5);
    {
        auto other = boxWith({100});
        // Each box has its own placeholder, so a pointer from one box does not depend on another
        // box's lifetime.
        EXPECT_NE(other->GetRoll(5), placeholder);
    } // freeing one box never frees what another handed out
    EXPECT_EQ(placeholder->FNumber, 0);
    EXPECT_EQ(placeholder->Remaining(), 0);
    EXPECT_EQ(kept->GetRoll(5), placeholder);
}

TEST_F(RollManagerTest, EnoughMaterial)
{
    // With several rolls running side by side, each needs the full length by itself: 150 and 120
    // cover 100, while 90 does not. With one roll at a time the remainders add up, so 60 + 50 is
    // enough and 60 + 30 is not.
    const struct {
        std::initializer_list<int> remaining;
        int required, rolls;
        bool enough;
    } cases[] = {
        {{150, 90, 120}, 100, 2, true},  // rolls 1 and 3 each hold the run
        {{150, 90, 60}, 100, 2, false},
        {{60, 50}, 100, 1, true},        // one roll after the other
        {{60, 30}, 100, 1, false},
        {{10}, 100, 0, true},            // nothing needed
        {{}, 1, 1, false},
        {{100, 100, 100}, 100, 3, true},
        {{100, 99, 100}, 100, 3, false},
    };
    for (const auto& c : cases) {
        auto box = boxWith(c.remaining);
        EXPECT_EQ(box->EnoughMaterial(c.required, c.rolls), c.enough)
            << c.required << " x " << c.rolls << " over " << c.remaining.size() << " rolls";
        // EnoughLeft takes the number of rolls from the box instead of an argument, and must agree
        // with EnoughMaterial.
        box->SetJobRolls(c.rolls);
        EXPECT_EQ(box->EnoughLeft(c.required), c.enough);
    }
}

TEST_F(RollManagerTest, UseChargesTheRunsRollsOnlyWhenAllAreInUse)
{
    features[featLOGRFDATA] = true;
    auto box = boxWith({1000, 1000, 1000});
    box->SetJobRolls(2);
    // One roll in use against a run of two: the charge is refused as a whole, so roll 3 is not
    // charged either.
    useRolls(*box, {3});
    box->Use(10);
    EXPECT_EQ(box->GetUsed(), 0);
    EXPECT_TRUE(dumps.contains("Trying to use 2"));
    EXPECT_TRUE(dumps.contains("roll(s) where \"InUse\"= 1"));
    // The order of use is now 3, 1, 2, so a run of two charges rolls 3 and 1.
    useRolls(*box, {1, 2});
    box->Use(10);
    EXPECT_EQ(box->GetRoll(3)->FUsed, 10);
    EXPECT_EQ(box->GetRoll(1)->FUsed, 10);
    EXPECT_EQ(box->GetRoll(2)->FUsed, 0); // third in use, not in the run
    EXPECT_EQ(box->GetUsedRoll(1), box->GetRoll(3));
    // Positions count from 1, and one out of range gives null, unlike GetRoll with its
    // placeholder.
    EXPECT_EQ(box->GetUsedRoll(4), nullptr);
    EXPECT_EQ(box->GetUsedRoll(0), nullptr);
}

TEST_F(RollManagerTest, CycleRolls)
{
    // A roll is dropped from use when it holds less than one label: 5 is short of 10, but exactly
    // 10 still serves. With nothing in use there is nothing to cycle, so the result is false and
    // no line is written.
    const struct {
        std::initializer_list<int> remaining; // of the rolls in use, in order
        int labelLength;
        bool cycle;
        int leftInUse;
        const char* line; // always written
    } cases[] = {
        {{5}, 10, true, 0, "Cycle crash! No rolls left to give "},
        {{5, 400}, 10, true, 1, "Cycled to next roll: remaining 400"},
        {{10, 400}, 10, false, 2, nullptr},
        {{}, 10, false, 0, nullptr},
    };
    // Logging is off to show that the cycle lines do not depend on that feature.
    features[featLOGRFDATA] = false;
    for (const auto& c : cases) {
        auto box = boxWith(c.remaining);
        for (int i = 1; i <= box->Count(); ++i)
            box->InUse().Add(box->GetRoll(i));
        dumps.clear();
        EXPECT_EQ(box->CycleRolls(c.labelLength), c.cycle);
        EXPECT_EQ(box->InUse().Count(), c.leftInUse);
        EXPECT_EQ(box->Count(), int(c.remaining.size())); // the rolls stay in the box
        EXPECT_EQ(dumps, c.line ? QStringList{c.line} : QStringList());
    }
}

TEST_F(RollManagerTest, AssignCopiesRollsAndUseByNumber)
{
    auto from = boxWith({100, 200, 300});
    from->SetJobRolls(2);
    useRolls(*from, {3, 1});
    TBox to;
    // The target starts with a roll of its own in use, to show that Assign replaces the old
    // contents instead of adding to them.
    to.PutRollInBox(9, 9);
    useRolls(to, {1});
    to.Assign(*from);
    ASSERT_EQ(to.Count(), 3);
    EXPECT_EQ(to.GetRoll(2)->Remaining(), 200);
    EXPECT_EQ(to.JobRolls(), 2);
    ASSERT_EQ(to.InUse().Count(), 2);
    // The in-use list is rebuilt by number against the copied rolls, keeping the order 3, 1; it
    // must not point into the source box.
    EXPECT_EQ(to.GetUsedRoll(1), to.GetRoll(3));
    EXPECT_EQ(to.GetUsedRoll(2), to.GetRoll(1));
    EXPECT_NE(to.GetRoll(1), from->GetRoll(1));
    to.Clear();
    EXPECT_EQ(to.Count(), 0);
    EXPECT_EQ(to.InUse().Count(), 0);
}

TEST_F(RollManagerTest, WithoutRfidABoxHoldsOneUnlimitedRollInUse)
{
    // The feature is read when a box is built, so it is switched before the constructor runs.
    features[featRFID] = false;
    TBox box;
    ASSERT_EQ(box.Count(), 1);
    EXPECT_EQ(box.GetRoll(1)->FAbsQty, 10000000);
    EXPECT_EQ(box.InUse().Count(), 1);
    EXPECT_EQ(box.JobRolls(), 1);
    box.Use(25);
    EXPECT_EQ(box.GetRoll(1)->Remaining(), 10000000 - 25);
    features[featRFID] = true;
    EXPECT_EQ(TBox().Count(), 0);
}

TEST_F(RollManagerTest, RollMountPrompt)
{
    // The prompt names as many rolls as the run needs, in order of use and unsorted: {4, 1} gives
    // "4 and 1" for two rolls and just 4 for one. The first flag selects between loading now and
    // loading after the current run.
    const struct {
        std::initializer_list<int> inUse;
        int jobRolls;
        bool first;
        QString prompt;
    } cases[] = {
        {{3}, 1, true, "Please load the printer using material\r\nfrom  Roll Number 3"},
        {{2, 5, 7}, 3, false,
         "When the current run of labels has finished printing, please load the printer using material\r\n"
         "from  Rolls Numbered 2, 5 and 7"},
        {{4, 1}, 2, true, "Please load the printer using material\r\nfrom  Rolls Numbered 4 and 1"},
        {{4, 1}, 1, true, "Please load the printer using material\r\nfrom  Roll Number 4"},
    };
    for (const auto& c : cases) {
        // Seven rolls, because the cases name numbers up to 7.
        auto box = boxWith({10, 10, 10, 10, 10, 10, 10});
        box->SetJobRolls(c.jobRolls);
        for (int n : c.inUse)
            box->InUse().Add(box->GetRoll(n));
        asked.clear();
        EXPECT_TRUE(box->RollMountPrompt("QZ1701", false, c.first));
        ASSERT_EQ(asked.size(), 1);
        EXPECT_EQ(asked[0], "Optimised Roll Usage|Thermal Printing QZ1701|" + c.prompt + "|C&ontinue34|&Cancel29");
    }
    EXPECT_FALSE(PrintAbort);
}

TEST_F(RollManagerTest, RollMountPromptCancelAndAccountingError)
{
    auto single = boxWith({10});
    single->InUse().Add(single->GetRoll(1));
    EXPECT_TRUE(single->RollMountPrompt("M", false, true)); // one roll: nothing to choose
    EXPECT_TRUE(asked.isEmpty());
    answer = false;
    // With the second argument true even a single roll is asked about, and cancelling both returns
    // false and sets PrintAbort.
    EXPECT_FALSE(single->RollMountPrompt("M", true, true));
    EXPECT_TRUE(PrintAbort);

    PrintAbort = false;
    auto none = boxWith({10, 0});
    // The result is true even for the accounting error, so PrintAbort is what tells the caller to
    // stop.
    EXPECT_TRUE(none->RollMountPrompt("M", false, false));
    EXPECT_EQ(messages, QStringList{"Roll Usage Error: An accounting error has occured. Please tell Pellam"});
    EXPECT_TRUE(PrintAbort); // material left, yet none in use
    PrintAbort = false;
    // Nothing in use is acceptable when nothing remains: 0 + 0 raises no error, while the 10 left
    // above did.
    auto empty = boxWith({0, 0});
    EXPECT_TRUE(empty->RollMountPrompt("M", false, false));
    EXPECT_FALSE(PrintAbort);
}
