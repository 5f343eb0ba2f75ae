// Edits from the design into the job: the layer order of a label's fields,
// a new page size for design and job together, options, hiding and
// deleting items.
#include "designer/DesignBox.h"
#include "designer/DesignBoxFontObject.h"
#include "designer/DesignBoxShapes.h"
#include "designitems/DesignBoxHelper.h"
#include "document/JobSet.h"
#include "document/LabSet.h"
#include "document/TextField.h"
#include "document/TmpSet.h"
#include "tests/designitems/JobDesignTestSupport.h"

#include <gtest/gtest.h>

namespace {

// A field item that draws in a font of its own without being a text item.
class FontedShapeField : public TDesignBoxItemRectangle, public IFieldObject, public IFontObject {
public:
    using TDesignBoxItemRectangle::TDesignBoxItemRectangle;
    // Answers with the item itself, so a caller reaches ItemFont() without knowing the item's
    // class.
    IFontObject* AsFontObject() override { return this; }
    TDesignFont& ItemFont() override { return font; }
    TDesignBoxBaseItem* GetContainer() const override { return nullptr; }
    void SetContainer(TDesignBoxBaseItem*) override {}
    // The field is held as a plain pointer and never deleted here, so it must outlive its use
    // through this item.
    TQzBaseField* GetBaseField() const override { return field; }
    void SetBaseField(TQzBaseField* f) override { field = f; }
    bool GetAltered() const override { return false; }
    void SetAltered(bool) override {}
    int32_t GetZOrder() const override { return 0; }
    void SetZOrder(int32_t) override {}
    bool ConstrainToContainer() override { return false; }
    void toField() override {}

    TDesignFont font;
    TQzBaseField* field = nullptr;
};

// Every test gets a fresh job with a 100 x 50 mm page and an empty box. The job is also made the
// current one, which has to be undone before it is destroyed.
class DesignEdits : public ::testing::Test {
protected:
    static void SetUpTestSuite() { RegisterJobDesignClasses(); }
    void SetUp() override
    {
        job.MakeNewTemplate(100000, 50000);
        SetCurrentJob(&job);
    }
    // Runs before the members are destroyed, so the current job never points at a dead object.
    void TearDown() override { SetCurrentJob(nullptr); }

    // Members are destroyed in reverse order: the box with its items goes first, while the job and
    // the fields those items may point to still exist.
    TJobSet job{nullptr};
    TDesignBox box;
};

// Fields named by letters, written back to front ("ABC": A at the back, C
// in front) as the user sees the stack.
struct Stack {
    TLabelDefinition* def;
    std::map<QChar, TQzBaseField*> fields;

    // Builds one label holding a text field per letter. The letters must differ, since a repeated
    // one would replace the earlier field in the map.
    Stack(TJobSet& job, const QString& backToFront)
    {
        def = job.MakeLabelDefinition(20000, 10000, 0, QStringLiteral("Build 1"));
        // A new field goes to the front.
        for (QChar c : backToFront)
            fields[c] = def->MakeTextField(0, 0, 1000, 1000, QString(c));
    }
    // Turns letters into fields in the order given, because some moves depend on that order. A '-'
    // becomes a null entry, and a letter outside the stack makes at() throw.
    std::vector<TQzBaseField*> pick(const QString& names) const
    {
        std::vector<TQzBaseField*> r;
        for (QChar c : names)
            r.push_back(c == QLatin1Char('-') ? nullptr : fields.at(c));
        return r;
    }
    // Index 0 of FieldList is the front-most field, so the list is walked from its end to read
    // from back to front.
    QString backToFront() const
    {
        QString s;
        const auto& list = def->FieldSet->FieldList;
        for (auto it = list.rbegin(); it != list.rend(); ++it)
            s += (*it)->UserName().front(); // the definition numbers names: "A1"
        return s;
    }
    // Each field also stores its own place. This must equal its list index after a move, or the
    // stored layer order and the list would disagree.
    bool positionsNumbered() const
    {
        const auto& list = def->FieldSet->FieldList;
        for (size_t i = 0; i < list.size(); ++i)
            if (list[i]->Position() != int32_t(i))
                return false;
        return true;
    }
};

// Each case builds a stack, moves some of its fields and reads the stack back. One-step moves keep
// the given fields in their order among themselves whatever the array order, while moves to an end
// follow the array order.
TEST_F(DesignEdits, LayerMovesOfFields)
{
    using Move = void (*)(TFieldSet*, const std::vector<TQzBaseField*>&);
    const struct {
        const char* what;
        Move move;
        const char* stack;
        const char* given; // '-' for a missing entry
        // Read from back to front, as the stack is. Raising A and C in "ABCDE" lets C pass D and A
        // pass B, giving "BADCE". With B and C given in "ABC", C is already in front and B may not
        // pass it, so nothing moves. Sending C and D to the back of "ABCD" puts C there first and
        // then D behind it, giving "DCAB".
        const char* result;
    } cases[] = {
        {"forward: adjacent fields move together", &TDesignBoxHelper::BringFieldsForward, "ABC", "AB", "CAB"},
        {"forward: whatever the array order", &TDesignBoxHelper::BringFieldsForward, "ABCD", "BA", "CABD"},
        {"forward: the front-most stays", &TDesignBoxHelper::BringFieldsForward, "ABC", "C", "ABC"},
        {"forward: held back by a front-most given", &TDesignBoxHelper::BringFieldsForward, "ABC", "BC", "ABC"},
        {"forward: apart, each one place", &TDesignBoxHelper::BringFieldsForward, "ABCDE", "AC", "BADCE"},
        {"backward: adjacent fields move together", &TDesignBoxHelper::SendFieldsBackward, "ABC", "BC", "BCA"},
        {"backward: the back-most stays", &TDesignBoxHelper::SendFieldsBackward, "ABC", "A", "ABC"},
        {"backward: held back by a back-most given", &TDesignBoxHelper::SendFieldsBackward, "ABC", "AB", "ABC"},
        {"to front: the first given ends in front", &TDesignBoxHelper::BringFieldsToFront, "ABCD", "AB", "CDBA"},
        {"to back: the last given ends at the back", &TDesignBoxHelper::SendFieldsToBack, "ABCD", "CD", "DCAB"},
        {"missing entries are skipped", &TDesignBoxHelper::BringFieldsToFront, "ABC", "-A-", "BCA"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Drops the label of the previous case, as each Stack makes its label under the same name.
        job.ClearLabelset();
        Stack s(job, QString::fromUtf8(c.stack));
        c.move(s.def->FieldSet, s.pick(QString::fromUtf8(c.given)));
        EXPECT_EQ(s.backToFront(), QString::fromUtf8(c.result));
        // Order alone is not enough: a move that left the stored positions as they were would pass
        // the check above.
        EXPECT_TRUE(s.positionsNumbered());
    }
    // No list or no fields: nothing at all.
    job.ClearLabelset();
    Stack s(job, QStringLiteral("AB"));
    TDesignBoxHelper::BringFieldsForward(nullptr, s.pick(QStringLiteral("A")));
    TDesignBoxHelper::SendFieldsToBack(s.def->FieldSet, {});
    EXPECT_EQ(s.backToFront(), QStringLiteral("AB"));
}

// A page resize hands the change in page size on to the templates and labels, in the job and in
// the design alike. Sizes passed to ResizePage are in millimetres, those in the job in
// micrometres.
TEST_F(DesignEdits, ResizePageMovesJobAndDesignTogether)
{
    job.MakeCutTemplate(5000, 5000, 40000, 30000);
    job.MakeUserTemplate(6000, 6000, 38000, 28000, 0, QStringLiteral("List1"));
    TUserTemplate* mark = job.MakeUserTemplate(0, 0, 1000, 1000, 0, QStringLiteral("Marks"));
    job.MakeLabelBrick(6000, 6000, 38000, 28000, 0, QStringLiteral("Build 1"), QStringLiteral("Build 1"));
    TDesignPageLayout layout;
    ASSERT_TRUE(TDesignBoxHelper::loadTemplateMB(box, job, 0, 0, clWhite, false, true, false, false, layout));
    // The whole design as text, to show later that a refused resize left nothing changed.
    const QString was = box.asJson();

    // The page already measures 100 x 50 mm, so the call reports false and touches neither side.
    EXPECT_FALSE(TDesignBoxHelper::ResizePage(box, job, 100, 50));
    EXPECT_EQ(box.asJson(), was);
    EXPECT_EQ(job.PapermuWidth(), 100000);

    ASSERT_TRUE(TDesignBoxHelper::ResizePage(box, job, 110, 56));
    EXPECT_EQ(box.PageWidthMM(), 110);
    EXPECT_EQ(box.PageHeightMM(), 56);
    EXPECT_EQ(job.PapermuWidth(), 110000);
    EXPECT_EQ(job.PapermuHeight(), 56000);
    TCutTemplate* cut = job.TemplateSet->GetCutTemplateList()->GetCutTemplate(0);
    // The page grows by 10 mm in width and 6 mm in height, and the template grows by the same
    // amounts rather than in proportion: 40000 + 10000 and 30000 + 6000.
    EXPECT_EQ(cut->GetmuWidth(), 50000);
    EXPECT_EQ(cut->GetmuHeight(), 36000);
    const TDesignBoxItemArray cuts = TDesignBoxHelper::GetCutTemplates(box, false);
    ASSERT_EQ(cuts.size(), 1u);
    // The item in the design must end with the same size as its template in the job.
    EXPECT_EQ(cuts[0]->muSize(), (TSize{50000, 36000}));
    TUserTemplate* user = job.TemplateSet->GetUserTemplateListSet()->GetUserTemplateListBYName(QStringLiteral("List1"))->GetUserTemplate(0);
    EXPECT_EQ(user->GetmuWidth(), 48000);
    EXPECT_EQ(user->GetmuHeight(), 34000);
    // A template of 1000 µm or less marks a position and keeps its size.
    EXPECT_EQ(mark->GetmuWidth(), 1000);
    EXPECT_EQ(mark->GetmuHeight(), 1000);
    TLabelDefinition* def = job.GetLabelDefinitionByUserName(QStringLiteral("Build 1"));
    // The label definition follows by the same amounts: 38000 + 10000 and 28000 + 6000.
    EXPECT_EQ(def->muWidth, 48000);
    EXPECT_EQ(def->muHeight, 34000);
    const TDesignBoxItemArray labels = TDesignBoxHelper::GetLabelBricks(box, false);
    ASSERT_FALSE(labels.empty());
    EXPECT_EQ(labels[0]->muSize(), (TSize{48000, 34000}));
}

// The steps build on each other: options set in one part decide what the later calls hide, delete
// or keep, so the order of the blocks matters.
TEST_F(DesignEdits, OptionsHidingAndUnusedItems)
{
    job.MakeCutTemplate(5000, 5000, 40000, 30000);
    TDesignPageLayout layout;
    ASSERT_TRUE(job.MakeLabelBrick(6000, 6000, 38000, 28000, 0, QStringLiteral("Build 1"), QStringLiteral("Build 1")));
    ASSERT_TRUE(TDesignBoxHelper::loadTemplateMB(box, job, 0, 0, clWhite, false, true, false, false, layout));
    auto* fixed = new TDesignFixedText(&box);
    box.Items().Add(fixed, {10, 10, 30, 15});
    fixed->SetOptions(TItemOptions{TItemOption::canSelect});
    auto* shape = new TDesignBoxItemRectangle(&box);
    box.Items().Add(shape, {10, 20, 30, 25});
    auto* hidden = new TDesignBoxItemRectangle(&box);
    box.Items().Add(hidden, {10, 20, 30, 25});
    hidden->SetVisible(false);
    // Taken after the item is hidden, so that the comparison below shows only what SetFieldOptions
    // does to it.
    const TItemOptions hiddenOptions = hidden->Options();
    const TItemOptions moveOnly{TItemOption::canSelect, TItemOption::canMove};

    // Replaces the options of visible items that are not templates. Hidden items are passed over,
    // and template items end without any option.
    TDesignBoxHelper::SetFieldOptions(box, moveOnly);
    TItemOptions fixedExpected = moveOnly;
    fixedExpected.Include(TItemOption::canEdit);
    EXPECT_EQ(fixed->Options(), fixedExpected); // a fixed text always ends editable
    EXPECT_EQ(shape->Options(), moveOnly);
    EXPECT_EQ(hidden->Options(), hiddenOptions);
    for (auto* t : TDesignBoxHelper::GetTemplateItems(box, true))
        EXPECT_TRUE(t->Options().IsEmpty());

    // Hidden and shown again, the design looks as before.
    auto* stock = new TDesignBoxItemRectangle(&box);
    box.Items().Add(stock, {1, 1, 2, 2});
    // It can be printed but not selected, which makes it the one item to be hidden next.
    stock->SetOptions(TItemOptions{TItemOption::canPrint});
    // The result lists just what this call hid. The item that was already invisible is not in it,
    // nor are the template items, which stay visible although they have no options.
    const TDesignBoxItemArray gone = TDesignBoxHelper::HideNonSelectableItems(box);
    ASSERT_EQ(gone.size(), 1u);
    EXPECT_EQ(gone[0], stock);
    EXPECT_FALSE(stock->Visible());
    for (auto* t : TDesignBoxHelper::GetTemplateItems(box, true))
        EXPECT_TRUE(t->Visible());

    // Invisible without options goes; invisible with any option stays.
    auto* unused = new TDesignBoxItemRectangle(&box);
    box.Items().Add(unused, {1, 1, 2, 2});
    unused->SetOptions(TItemOptions{});
    unused->SetVisible(false);
    const int count = box.Items().Count();
    // Both conditions are needed: stock is invisible but still has canPrint, and the template
    // items have no options but are visible.
    EXPECT_EQ(TDesignBoxHelper::DeleteUnusedItems(box), 1);
    EXPECT_EQ(box.Items().Count(), count - 1);
    EXPECT_GE(box.Items().IndexOf(stock), 0);
    EXPECT_GE(box.Items().IndexOf(hidden), 0);

    // Colours come back from the job's text field.
    auto* field = static_cast<TQzTextField*>(
        job.GetLabelDefinitionByUserName(QStringLiteral("Build 1"))->MakeTextField(0, 0, 5000, 5000, QString()));
    field->GetFont().FontColor = plat::RGB(0, 0, 200);
    field->SetBGColor(plat::RGB(250, 250, 0));
    field->SetBackgroundType(TTextBackgroundStyle::tbsFullRect);
    // The base field is the link by which the refresh finds the job's colours for this item.
    fixed->SetBaseField(field);
    TDesignBoxHelper::RefreshFieldColours(box);
    EXPECT_EQ(fixed->Font().Color(), TColor(plat::RGB(0, 0, 200)));
    EXPECT_EQ(fixed->Brush().Color(), TColor(plat::RGB(250, 250, 0)));
    EXPECT_EQ(fixed->TextBackgroundStyle(), TTextBackgroundStyle::tbsFullRect);
    // Any item with a font takes the colour; a shape keeps its own brush.
    auto* fonted = new FontedShapeField(&box);
    box.Items().Add(fonted, {10, 30, 30, 35});
    fonted->SetBaseField(field);
    // Differs from the field's background, so a brush overwritten by the refresh would show.
    fonted->Brush().SetColor(plat::RGB(1, 2, 3));
    TDesignBoxHelper::RefreshFieldColours(box);
    EXPECT_EQ(fonted->font.Color(), TColor(plat::RGB(0, 0, 200)));
    EXPECT_EQ(fonted->Brush().Color(), TColor(plat::RGB(1, 2, 3)));

    // A plain rectangle does not count as a field and survives, while the fixed text goes. IndexOf
    // is negative for an item no longer in the list.
    TDesignBoxHelper::ClearFields(box, true);
    EXPECT_LT(box.Items().IndexOf(fixed), 0);
    EXPECT_GE(box.Items().IndexOf(shape), 0);
    TDesignBoxHelper::ClearTemplates(box, true);
    EXPECT_TRUE(TDesignBoxHelper::GetTemplateItems(box, true).empty());
}

} // namespace
