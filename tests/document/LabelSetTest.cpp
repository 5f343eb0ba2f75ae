/*
 * Tests the part of a job that holds labels: definitions with their fields, the lists of bricks
 * that refer to them, and the builds that group the lists. Bricks point to a shared definition,
 * which gives them their size and counts its references, and fields take values from counters by
 * name. Several tests follow a change through these links, such as a definition being destroyed or
 * its names being written and read again. The fixture's label set belongs to its job, and message
 * and font hooks replaced by a test are put back at its end.
 */
#include "DocumentTestSupport.h"
#include "RecordedMessages.h"
#include "document/TextField.h"

#include "barcodes/BarData.h"
#include "document/CNTSet.h"
#include "document/JobInfo.h"
#include "document/JobSet.h"
#include "document/LabSet.h"
#include "foundation/PrnRec.h"
#include "platform/vcl/ClassRegistry.h"
#include "platform/vcl/ComponentStream.h"

#include <optional>

namespace {

using qvdoc::DocumentTest;

class LabelSetTest : public DocumentTest {
protected:
    void SetUp() override
    {
        job.MakeNewTemplate(210000, 297000);
        // Just a shortcut: the label set belongs to the job and is freed with it.
        ls = job.Labelset;
        SetCurrentJob(&job);
    }
    TQzBaseField* baseField(TLabelDefinition* d, int32_t l, int32_t t, int32_t w, int32_t h, const QString& name = {})
    {
        return d->MakeField(&TQzBaseField::staticClassInfo(), l, t, w, h, name);
    }
    QStringList fieldNames(const TLabelDefinition* d) const
    {
        // Names are listed in the order of the field list, front-most first, so a newly made field
        // appears at the start.
        QStringList names;
        for (TQzBaseField* f : d->FieldSet->FieldList)
            names << f->UserName();
        return names;
    }
    // A definition whose field shows a counter of `values` values.
    TLabelDefinition* definitionNeeding(int values, const QString& counter)
    {
        // The counter, the definition and the field's counter name all share one string; the
        // field's counter name is what links the definition to the values.
        qvdoc::MakeCounter(job, counter, values);
        TLabelDefinition* d = ls->MakeLabelDefinition(20000, 10000, 0, counter);
        baseField(d, 0, 0, 10000, 5000)->SetCounterName(counter);
        return d;
    }
    TJobSet job{nullptr};
    TLabelset* ls = nullptr;
};

// Names compare as their upper-case forms, "ß" as "SS" included.
TEST_F(LabelSetTest, DefinitionsAreFoundByNameWithoutCase)
{
    TLabelDefinition* plain = ls->MakeLabelDefinition(20000, 10000, 0, QStringLiteral("Build 1"));
    TLabelDefinition* sharp = ls->MakeLabelDefinition(20000, 10000, 0, QStringLiteral("Straße 1"));
    TLabelDefinition* sign = ls->MakeLabelDefinition(20000, 10000, 0, QStringLiteral("Item@A 1"));
    // Making a definition can renumber the name asked for, so the test first makes sure that all
    // three were taken over unchanged.
    ASSERT_EQ(QStringList({plain->UserName(), sharp->UserName(), sign->UserName()}),
              QStringList({"Build 1", "Straße 1", "Item@A 1"}));
    // A trailing blank, a shorter name or a longer one is no match. The characters @ and ` differ
    // by the same single bit as A and a, so they show that the comparison does not simply mask
    // that bit.
    const struct {
        const char* name;
        TLabelDefinition* found;
    } cases[] = {
        {"Build 1", plain},   {"bUILD 1", plain},  {"Build 1 ", nullptr}, {"Build", nullptr},
        {"Build 11", nullptr}, {"Build_1", nullptr}, {"STRASSE 1", sharp}, {"straße 1", sharp},
        {"Strasse 1", sharp}, {"Strase 1", nullptr}, {"ITEM@a 1", sign},   {"item`a 1", nullptr},
    };
    // The names are decoded as UTF-8 because "ß" takes two bytes there; Latin-1 would make two
    // letters of it.
    for (const auto& k : cases)
        EXPECT_EQ(ls->GetLabelDefinitionByUserName(QString::fromUtf8(k.name)), k.found) << k.name;
}

TEST_F(LabelSetTest, FieldNamesTakeTheSmallestFreeNumber)
{
    TLabelDefinition* d = ls->MakeLabelDefinition(50000, 30000, 0, QStringLiteral("Build 1"));
    // Becomes "Field1", since a field name gets a number even when none was asked for.
    baseField(d, 0, 0, 1000, 1000, QStringLiteral("Field"));
    // A requested name is numbered from 1 whatever number it carries.
    TQzBaseField* second = baseField(d, 0, 0, 1000, 1000, QStringLiteral("Field3"));
    EXPECT_EQ(fieldNames(d), (QStringList{QStringLiteral("Field2"), QStringLiteral("Field1")}));
    // Written straight to the member, past the numbering, to leave a gap: 1 and 3 are taken, 2 is
    // free.
    second->FUserName = QStringLiteral("Field3");
    // Any number in the request is dropped and the smallest free one is used. Taken names are
    // compared without case, but the result keeps the spelling asked for: "field1" becomes
    // "field2". No name at all uses the stem "Field".
    const struct {
        const char* asked;
        const char* given;
    } cases[] = {{"Field", "Field2"}, {"Field7", "Field2"}, {"", "Field2"}, {"Text", "Text1"}, {"field1", "field2"}};
    for (const auto& c : cases)
        EXPECT_EQ(d->GetFieldUniqueUserName(QString::fromLatin1(c.asked)), QString::fromLatin1(c.given)) << c.asked;

    // Definitions: numbering starts at the list number the name carries.
    const struct {
        // "Build 1 List 3" carries a list number and keeps it. "Build 2" has none, so its 2 is
        // dropped and the count starts at 1.
        const char* asked;
        const char* given;
    } defs[] = {{"Build 1 List 3", "Build 1 List 3"}, {"Build 2", "Build 1"}, {"", "Definition1"}, {"Pre", "Pre1"}};
    // An empty set used for every case: asking for a name does not reserve it, so the cases do not
    // affect each other.
    TLabelDefinitionSet set(nullptr);
    for (const auto& c : defs)
        EXPECT_EQ(set.GetLabelDefinitionUniqueUserName(QString::fromLatin1(c.asked)), QString::fromLatin1(c.given))
            << c.asked;
    // "Build 1" is taken now: the next free number follows.
    EXPECT_EQ(ls->GetLabelDefinitionUniqueUserName(QStringLiteral("Build 1")), QStringLiteral("Build 2"));
}

TEST_F(LabelSetTest, NearestFieldCountsEdgesAndPrefersTheFront)
{
    TLabelDefinition* d = ls->MakeLabelDefinition(100000, 100000, 0, QStringLiteral("D"));
    // Without fields the lookup finds nothing and the required value is -1, which differs from a
    // real value of 0.
    EXPECT_EQ(d->GetFieldAtXY(10, 10), nullptr);
    EXPECT_EQ(d->MaxValueRequired(), -1);
    EXPECT_FALSE(d->AnyFieldExists());
    TQzBaseField* back = baseField(d, 0, 0, 10000, 10000);      // made first: behind
    TQzBaseField* front = baseField(d, 20000, 0, 10000, 10000); // the front-most
    // The distance is measured to the nearest edge. At x = 15000 both fields are 5000 away and the
    // front one wins; at 14000 it is 4000 against 6000, so the back one is found. There is no
    // limit: a point far from both still finds a field.
    const struct {
        int32_t x, y;
        TQzBaseField* found;
    } cases[] = {
        {10000, 10000, back},  // the bottom-right corner is inside
        {0, 0, back},          {20000, 5000, front}, {15000, 5000, front}, // equally far: the front one
        {14000, 5000, back},   {16000, 99999, front}, {50000, 50000, front},
    };
    for (const auto& c : cases)
        EXPECT_EQ(d->GetFieldAtXY(c.x, c.y), c.found) << c.x << "," << c.y;
}

TEST_F(LabelSetTest, RotationKeepsItsSign)
{
    TLabelDefinition* d = ls->MakeLabelDefinition(1000, 1000, 0, QStringLiteral("D"));
    // Full turns are taken off with a remainder that keeps the sign, as % does in C++: -450 leaves
    // -90 and not 270.
    const struct {
        int32_t set, stored;
    } cases[] = {{450, 90}, {-90, -90}, {-450, -90}, {360, 0}, {270, 270}};
    for (const auto& c : cases) {
        d->SetRotation(c.set);
        EXPECT_EQ(d->Rotation(), c.stored) << c.set;
    }
}

TEST_F(LabelSetTest, FieldsAreRenumberedRestackedAndConverted)
{
    // The rotation of 90 matters further down, where a new text field must take it over.
    TLabelDefinition* d = ls->MakeLabelDefinition(50000, 30000, 90, QStringLiteral("D"));
    TQzBaseField* serial = baseField(d, 0, 0, 1000, 1000, QStringLiteral("Serial"));
    TQzBaseField* title = baseField(d, 0, 0, 1000, 1000, QStringLiteral("Title"));
    baseField(d, 0, 0, 1000, 1000, QStringLiteral("Logo"));
    // Position order is front to back.
    EXPECT_EQ(fieldNames(d), (QStringList{QStringLiteral("Logo1"), QStringLiteral("Title1"), QStringLiteral("Serial1")}));
    // With three fields the back is position 2 and the front position 0. After both moves the
    // order is title, logo, serial.
    d->SendFieldToBack(title);
    EXPECT_EQ(title->Position(), 2);
    d->BringFieldToFront(title);
    EXPECT_EQ(title->Position(), 0);
    // Index 1 is the logo by now. Destroying a field through the definition renames the others
    // from front to back, so "Title1" and "Serial1" lose their own stems.
    EXPECT_TRUE(d->DestroyField(d->FieldSet->getField(1)));
    EXPECT_EQ(fieldNames(d), (QStringList{QStringLiteral("Field1"), QStringLiteral("Field2")}));
    EXPECT_EQ(serial->Position(), 1);
    EXPECT_FALSE(d->DestroyField(nullptr));

    // A text field made here takes the job font and the definition's rotation.
    TQzBaseField* text = d->MakeTextField(0, 0, 5000, 5000, QString());
    ASSERT_TRUE(text);
    auto* t = dynamic_cast<ITextFieldAccess*>(text);
    ASSERT_TRUE(t);
    EXPECT_FALSE(t->GetOwnFont());
    EXPECT_EQ(text->Rotation(), 90);
    // Into a barcode: the new field lands in front; back into text: it keeps its place.
    d->SendFieldToBack(text);
    // The text field was sent to the back first, so the index 0 checked below must come from the
    // conversion and not from its old place.
    TQzBaseField* bc = d->MakeTextIntoBarCodeField(text, int(bcCode128));
    ASSERT_TRUE(bc);
    EXPECT_EQ(d->FieldSet->IndexOf(bc), 0);
    // A conversion makes a second field and keeps the first, so for a while two fields share one
    // name. The caller deletes the old one afterwards.
    EXPECT_EQ(bc->UserName(), text->UserName());
    EXPECT_EQ(dynamic_cast<IBarCodeFieldAccess*>(bc) != nullptr, true);
    delete text;
    d->SendFieldToBack(bc);
    // The place is noted before converting back, because this direction must keep it, whereas the
    // barcode moved to the front.
    const int at = d->FieldSet->IndexOf(bc);
    TQzBaseField* again = d->MakeBarCodeIntoTextField(bc);
    ASSERT_TRUE(again);
    EXPECT_EQ(d->FieldSet->IndexOf(again), at);
    EXPECT_EQ(again->UserName(), bc->UserName());
    delete bc;
    EXPECT_EQ(d->NumOfFields(), 3);
    // Deleting a field directly must also close the gap: the stored positions still match the list
    // indexes.
    for (int i = 0; i < d->NumOfFields(); ++i)
        EXPECT_EQ(d->FieldSet->getField(i)->Position(), i);
}

TEST_F(LabelSetTest, DefinitionFontsReachFieldsWithoutTheirOwn)
{
    TLabelDefinition* d = ls->MakeLabelDefinition(50000, 30000, 0, QStringLiteral("D"));
    auto* plain = dynamic_cast<TQzTextField*>(d->MakeTextField(0, 0, 5000, 5000, QString()));
    auto* own = dynamic_cast<TQzTextField*>(d->MakeTextField(0, 0, 5000, 5000, QString()));
    ASSERT_TRUE(plain && own);
    plat::Font courier;
    courier.Name = QStringLiteral("Courier New");
    // This gives the field a font of its own, which a font set on the definition must not replace.
    own->SetFont(&courier);
    int refits = 0;
    // The hook is shared by the process and refers to a local counter, so the test ends by putting
    // an empty function in its place.
    FitTextFieldHook() = [&](TLabelDefinition&, TQzBaseField&) { ++refits; };
    plat::Font times;
    times.Name = QStringLiteral("Times New Roman");
    // Cleared so that the check further down shows that SetFont marks the definition as altered.
    d->SetAltered(false);
    // True means that at least one field was changed. Only the field without its own font takes
    // the new one, so one refit is counted.
    EXPECT_TRUE(d->SetFont(&times));
    EXPECT_EQ(plain->GetFont().Name, QStringLiteral("Times New Roman"));
    // A field that takes the definition's font counts as having its own from then on, and later
    // font changes to the definition pass it by.
    EXPECT_TRUE(plain->OwnFont());
    EXPECT_EQ(own->GetFont().Name, QStringLiteral("Courier New"));
    EXPECT_EQ(refits, 1);
    EXPECT_TRUE(d->GetAltered());
    EXPECT_EQ(d->GetFFont().Name, QStringLiteral("Times New Roman"));
    // The job font and nil give the job's font.
    job.JobInfo->GetFont().Name = QStringLiteral("Arial Narrow");
    EXPECT_FALSE(d->SetFont(nullptr)); // both fields now hold fonts of their own
    // Even when no field changes, the definition itself goes back to the job's font.
    EXPECT_EQ(d->GetFFont().Name, QStringLiteral("Arial Narrow"));
    EXPECT_TRUE(d->SetAlignment(1));
    // The alignment reaches this field although it now has a font of its own; that only blocks
    // fonts.
    EXPECT_EQ(plain->Alignment(), QStringLiteral("Right"));
    FitTextFieldHook() = [](TLabelDefinition&, TQzBaseField&) {};
}

TEST_F(LabelSetTest, LabelsAndPagesAListNeeds)
{
    TLabelDefinition* data = definitionNeeding(25, QStringLiteral("Build 1"));
    TLabelDefinition* empty = ls->MakeLabelDefinition(20000, 10000, 0, QStringLiteral("Empty"));
    struct Case {
        const char* what;
        int leading; // bricks of the fieldless definition first
        int step, repeat, offset, volume;
        bool autoVolume, autoOffset, allBuilds;
        int labels, pages;
    };
    // Step 2 takes every second of 25 values, 13 in all, and repeat 3 makes 39 labels on 4 pages.
    // An offset of 7 counts towards the pages but not the labels: 25 + 7 = 32 needs 4 pages. An
    // automatic offset is left out unless all builds are counted.
    const Case cases[] = {
        {"25 values on 10 bricks", 0, 1, 1, 0, 0, true, false, false, 25, 3},
        {"six fieldless bricks first", 6, 1, 1, 0, 0, true, false, false, 25, 2},
        {"step 2 repeat 3", 0, 2, 3, 0, 0, true, false, false, 39, 4},
        {"fixed volume 0", 0, 1, 1, 0, 0, false, false, false, 0, 0},
        {"volume 0 with offset 5", 0, 1, 1, 5, 0, false, false, false, 0, 1},
        {"offset 7 counted", 0, 1, 1, 7, 0, true, false, false, 25, 4},
        {"auto offset left out", 0, 1, 1, 7, 0, true, true, false, 25, 3},
        {"auto offset for all builds", 0, 1, 1, 7, 0, true, true, true, 25, 4},
    };
    for (const Case& c : cases) {
        // A list without a parent, new for each case. It belongs to no build but still uses the
        // definitions of the fixture's label set.
        TLabelList list(nullptr);
        for (int i = 0; i < 10; ++i)
            list.MakeLabelBrick(i * 20000 % 200000, 0, i < c.leading ? empty : data);
        list.SetStepValue(c.step);
        list.SetRepeatValue(c.repeat);
        list.SetOffset(c.offset);
        list.SetVolume(c.volume);
        list.SetAutoVolume(c.autoVolume);
        list.SetAutoOffset(c.autoOffset);
        EXPECT_EQ(list.MaxLabelsRequired(), c.labels) << c.what;
        EXPECT_EQ(list.MaxPagesRequired(c.allBuilds), c.pages) << c.what;
    }
    // The worked case of step 2 and repeat 3 on values 0 ... 9: 15 labels.
    TLabelDefinition* ten = definitionNeeding(10, QStringLiteral("Ten"));
    TLabelList list(nullptr);
    list.MakeLabelBrick(0, 0, ten);
    list.SetStepValue(2);
    list.SetRepeatValue(3);
    EXPECT_EQ(list.MaxLabelsRequired(), 15);
    // A step set to 0 after loading is no divisor.
    list.SetStepValue(0);
    // Step 0 works like step 1, so all 10 values are used three times. With a single brick each
    // label needs a page, which makes 30 pages too.
    EXPECT_EQ(list.MaxLabelsRequired(), 30);
    EXPECT_EQ(list.MaxPagesRequired(false), 30);
    TLabelList unbound(nullptr);
    // A brick without a definition shows no values: the label count is -1, but the page count is
    // 0.
    unbound.MakeBrick(0, 0, 0, 0, 0);
    EXPECT_EQ(unbound.MaxLabelsRequired(), -1);
    EXPECT_EQ(unbound.MaxPagesRequired(false), 0);
}

TEST_F(LabelSetTest, BrickDefinitionNamesStreamAndBind)
{
    TLabelDefinition* d = ls->MakeLabelDefinition(20000, 10000, 0, QStringLiteral("Build 1"));
    for (int i = 0; i < 4; ++i)
        ls->MakeLabelBrick(i * 25000, 0, 0, 0, 0, QStringLiteral("Build 1"), QStringLiteral("Build 1"));
    TLabelList* list = ls->GetLabelListByUserName(QStringLiteral("Build 1"));
    ASSERT_TRUE(list);
    list->MakeBrick(0, 50000, 0, 0, 0); // unbound
    // The names are shortened to runs: an empty entry repeats the name before it, and @ stands for
    // a brick without a definition.
    EXPECT_EQ(list->GetALL_LDUN(), QStringLiteral("Build 1,,,,@,"));
    // Only bricks that refer to the definition are counted; the fifth has none.
    EXPECT_EQ(d->ReferenceCount(), 4);
    EXPECT_EQ(list->GetLabelBrick(2)->GetmuWidth(), 20000);

    TJobSet other(nullptr);
    // Pointers cannot be streamed, so the bricks are written with names and bound again on
    // reading. A second job is used because the bricks must find the new definition there and not
    // the old one.
    plat::ReadComponent(plat::WriteComponent(*ls), *other.Labelset);
    TLabelList* back = other.Labelset->GetLabelListByUserName(QStringLiteral("Build 1"));
    ASSERT_TRUE(back);
    TLabelDefinition* backDef = other.Labelset->GetLabelDefinitionByUserName(QStringLiteral("Build 1"));
    ASSERT_TRUE(backDef);
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(back->GetLabelBrick(i)->LabelDefinition, backDef) << i;
    EXPECT_EQ(back->GetLabelBrick(4)->LabelDefinition, nullptr);
    EXPECT_EQ(backDef->ReferenceCount(), 4);
    EXPECT_EQ(back->GetLabelBrick(3)->FmuLeft, 75000);

    // The size of a label brick is its definition's.
    back->GetLabelBrick(0)->SetmuWidth(30000);
    // The width was set on the first brick but stored in the shared definition, so the fourth
    // shows it as well.
    EXPECT_EQ(back->GetLabelBrick(3)->GetmuWidth(), 30000);
    QStringList props;
    back->GetLabelBrick(1)->GetProperties(props);
    // A label brick offers just its position as properties. Its size belongs to the definition,
    // which is why setting a width this way is refused.
    EXPECT_EQ(props, (QStringList{QStringLiteral("muLeft,PT_Integer,25000,NONE"), QStringLiteral("muToP,PT_Integer,0,NONE")}));
    EXPECT_FALSE(back->GetLabelBrick(1)->SetProperty(QStringLiteral("muWidth,PT_Integer,5,NONE")));
}

// A list's definition names are read as runs: names in any order, a name in
// another case, "@" and a name no definition has, each run binding its own
// bricks and no other.
TEST_F(LabelSetTest, BrickDefinitionRunsBindTheirOwnBricks)
{
    TLabelDefinition* a = ls->MakeLabelDefinition(20000, 10000, 0, QStringLiteral("Build 1"));
    ls->MakeLabelDefinition(30000, 10000, 0, QStringLiteral("Build 2"));
    TLabelList* list = ls->GetLabelListSet()->PMakeLabelList(QStringLiteral("L"));
    // Eight bricks with one definition give the shortest form, a name followed by empty entries,
    // which is easy to find in the written bytes.
    for (int i = 0; i < 8; ++i)
        list->MakeLabelBrick(i * 1000, 0, a);
    const QByteArray written = plat::WriteComponent(*ls);
    const QByteArray old = QByteArrayLiteral("Build 1,,,,,,,,");
    ASSERT_EQ(list->GetALL_LDUN().toLatin1(), old);
    // The string is stored behind a single length byte. Searching for both together finds the
    // property itself and not the same text elsewhere.
    const qsizetype at = written.indexOf(char(old.size()) + old);
    ASSERT_GE(at, 0);
    // Eight entries for eight bricks. At 44 characters the text is longer than the old 15, so
    // length byte and text have to be replaced together; the length still fits into one byte.
    const QByteArray names = QByteArrayLiteral("build 2,Build 1,,Build 2,@,,Nowhere,Build 1,");
    QByteArray bytes = written;
    bytes.replace(at, old.size() + 1, char(names.size()) + names);
    TJobSet other(nullptr);
    plat::ReadComponent(bytes, *other.Labelset);
    TLabelList* back = other.Labelset->GetLabelListByUserName(QStringLiteral("L"));
    ASSERT_TRUE(back);
    TLabelDefinition* backA = other.Labelset->GetLabelDefinitionByUserName(QStringLiteral("Build 1"));
    TLabelDefinition* backB = other.Labelset->GetLabelDefinitionByUserName(QStringLiteral("Build 2"));
    ASSERT_TRUE(backA && backB);
    // The empty entry after @ repeats "no definition", and an unknown name also leaves its brick
    // unbound. The last name must still bind its brick after these three.
    const TLabelDefinition* expected[] = {backB, backA, backA, backB, nullptr, nullptr, nullptr, backA};
    ASSERT_EQ(back->Count(), 8);
    for (int i = 0; i < 8; ++i)
        EXPECT_EQ(back->GetLabelBrick(i)->LabelDefinition, expected[i]) << i;
    EXPECT_EQ(backA->ReferenceCount(), 3);
    EXPECT_EQ(backB->ReferenceCount(), 2);
    // Written again, the names use the definition's own spelling, and the three unbound bricks
    // form one run. The unknown name is not kept.
    EXPECT_EQ(back->GetALL_LDUN(), QStringLiteral("Build 2,Build 1,,Build 2,@,,,Build 1,"));
    EXPECT_FALSE(back->GetLabelBrick(0)->Altered); // binding what was read alters nothing
}

TEST_F(LabelSetTest, ListsAcrossBuilds)
{
    TLabelDefinition* d = ls->MakeLabelDefinition(20000, 10000, 0, QStringLiteral("D"));
    TLabelBrick* only = ls->GetLabelListSet()->PMakeLabelList(QStringLiteral("A"))->MakeLabelBrick(0, 0, d);
    ls->GetLabelListSet()->PMakeLabelList(QStringLiteral("B"));
    // The target list is named, not passed as a pointer. Moving the last brick out of a list also
    // frees that list, so pointers to it must not be used afterwards.
    ls->MoveBrickSToList({only}, QStringLiteral("B"));
    EXPECT_EQ(ls->GetLabelListByUserName(QStringLiteral("A")), nullptr); // emptied and freed
    EXPECT_EQ(ls->GetLabelListByUserName(QStringLiteral("B"))->Count(), 1);

    QStringList shown;
    // Kept in an optional so that the recording can be ended by hand with reset().
    std::optional<qvdoc::RecordedMessages> told;
    // Line breaks and repeated blanks are reduced to single blanks, so the checks do not depend on
    // how the message is laid out.
    told.emplace([&](const char*, const TUserMessage& m) { shown << m.Prompt.simplified(); });
    // An empty name takes the next build number, and the new build becomes the current one. List B
    // now lies in another build, which the next calls need.
    EXPECT_TRUE(ls->MakeNewLLS(QString()));
    EXPECT_EQ(ls->GetLabelListSet()->UserName(), QStringLiteral("Build 2"));
    // List names must be unique across all builds, not just within the current one. The refusal
    // returns null and shows one message.
    EXPECT_EQ(ls->MakeLabelList(QStringLiteral("B")), nullptr);
    ASSERT_EQ(shown.size(), 1);
    EXPECT_TRUE(shown[0].startsWith(QStringLiteral("Error : Cannot create new LabelList with Name = \"B\""))) << shown[0].toStdString();
    ls->MakeLabelList(QStringLiteral("C"));
    ls->MakeLabelList(QStringLiteral("E"));
    EXPECT_FALSE(ls->RenameList(QStringLiteral("C"), QStringLiteral("E"))); // used in this build: no message
    EXPECT_EQ(shown.size(), 1);
    // A name used in another build is refused with a message, while a clash within the same build
    // just returns false.
    EXPECT_FALSE(ls->RenameList(QStringLiteral("C"), QStringLiteral("B")));
    ASSERT_EQ(shown.size(), 2);
    EXPECT_TRUE(shown[1].contains(QStringLiteral("Error : Cannot rename list because \"B\" exists in another build.")))
        << shown[1].toStdString();
    EXPECT_TRUE(ls->RenameList(QStringLiteral("C"), QStringLiteral("F")));
    EXPECT_EQ(ls->MakeLabelList(QString())->UserName(), QStringLiteral("Build 1")); // no list has that name yet
    told.reset();
}

TEST_F(LabelSetTest, Builds)
{
    // A new label set already holds one build, so the current set is there from the start.
    EXPECT_EQ(ls->NumOfLLS(), 1);
    EXPECT_EQ(ls->GetLabelListSet()->UserName(), QStringLiteral("Build 1"));
    EXPECT_EQ(ls->MaxPagesRequired(true), 0);
    ls->MakeNewLLS(QStringLiteral("Build 2"));
    // Without a name the build is numbered; the next call shows that a given name need not follow
    // the pattern.
    ls->MakeNewLLS(QString());
    EXPECT_EQ(ls->GetLabelListSet()->UserName(), QStringLiteral("Build 3"));
    ls->MakeNewLLS(QStringLiteral("Extra"));
    EXPECT_EQ(ls->GetLabelListSet()->UserName(), QStringLiteral("Extra"));
    // Index 3 is "Extra", the current build. Asking to destroy it changes nothing, so there is
    // always a current build left here.
    ls->DestroyLLS(3); // the current build stays
    EXPECT_EQ(ls->NumOfLLS(), 4);
    ls->DestroyLLS(2);
    EXPECT_EQ(ls->NumOfLLS(), 3);
    QStringList names;
    // The return value is the index of the current build, not the number of names: 2 for "Extra"
    // among three.
    EXPECT_EQ(ls->GetLLSNames(names), 2);
    EXPECT_EQ(names, (QStringList{QStringLiteral("Build 1"), QStringLiteral("Build 2"), QStringLiteral("Extra")}));

    // A target beyond the end is moved back to the last position, 2. The builds in between close
    // up, which makes "Build 2" the first.
    EXPECT_TRUE(ls->MoveLLSFromTo(0, 9));
    EXPECT_EQ(ls->GetLLSByUserName(QStringLiteral("Build 1"))->FPosition, 2);
    EXPECT_EQ(ls->GetLLSByUserName(QStringLiteral("Build 2"))->FPosition, 0);
    // False means that nothing moved; making the current build current again answers false in the
    // same way.
    EXPECT_FALSE(ls->MoveLLSFromTo(2, 2));
    EXPECT_TRUE(ls->MakeCurrentLLS(2));
    EXPECT_EQ(ls->GetLabelListSet()->UserName(), QStringLiteral("Build 1"));
    EXPECT_FALSE(ls->MakeCurrentLLS(2));
    EXPECT_EQ(ls->GetCurrentLLSnum(), 2);
}

TEST_F(LabelSetTest, PrimaryListAndPageZeroValues)
{
    TLabelDefinition* d = ls->MakeLabelDefinition(1000, 1000, 0, QStringLiteral("D"));
    TLabelListSet* build = ls->GetLabelListSet();
    // Without any list there is no value on the first page, shown as -1.
    EXPECT_EQ(build->MaxValueONPageZero(), -1);
    TLabelList* small = build->PMakeLabelList(QStringLiteral("Small"));
    TLabelList* big = build->PMakeLabelList(QStringLiteral("Big"));
    small->MakeLabelBrick(0, 0, d);
    for (int i = 0; i < 3; ++i)
        big->MakeLabelBrick(2000 * (i + 1), 0, d);
    big->SetStepValue(2);
    small->SetRepeatValue(2);
    // step x (bricks - (1 div repeat)): Big 2 x (3 - 1), Small 1 x (1 - 0).
    EXPECT_EQ(build->MaxValueONPageZero(), 4);
    // Cleared to show that the next call, though it reads like a plain getter, changes the build:
    // with no primary list set, it chooses one, marks it and sets the altered flag.
    build->SetAltered(false);
    EXPECT_EQ(build->GetPrimaryListName(), QStringLiteral("Big"));
    EXPECT_TRUE(big->PrimaryList);
    EXPECT_TRUE(build->GetAltered());
    // An unknown name is ignored, and the earlier choice stays.
    build->SetPrimaryListByName(QStringLiteral("Nothing"));
    EXPECT_TRUE(big->PrimaryList);
    build->SetPrimaryListByName(QStringLiteral("Small"));
    EXPECT_EQ(build->PrimaryList(), small);
    // Choosing another list takes the mark from the one before, so one list at a time is primary.
    EXPECT_FALSE(big->PrimaryList);
}

TEST_F(LabelSetTest, DestroyingADefinitionTakesItsBricks)
{
    TLabelDefinition* d = ls->MakeLabelDefinition(1000, 1000, 0, QStringLiteral("D"));
    TLabelDefinition* keep = ls->MakeLabelDefinition(1000, 1000, 0, QStringLiteral("K"));
    ls->GetLabelListSet()->PMakeLabelList(QStringLiteral("L"))->MakeLabelBrick(0, 0, d);
    ls->GetLabelListByUserName(QStringLiteral("L"))->MakeLabelBrick(5000, 0, keep);
    ls->MakeNewLLS(QString());
    // The second brick of the definition lies in another build, so its count of 2 and its removal
    // must both reach beyond the current build.
    ls->MakeLabelList(QStringLiteral("M"))->MakeLabelBrick(0, 0, d);
    EXPECT_EQ(d->ReferenceCount(), 2);
    EXPECT_TRUE(ls->DestroyLabelDefinition(d));
    EXPECT_EQ(ls->NumOfLabelDefinitions(), 1);
    EXPECT_EQ(ls->GetLabelListByUserName(QStringLiteral("L"))->Count(), 1);
    // The list stays although it lost its last brick, unlike a list emptied by MoveBrickSToList.
    EXPECT_EQ(ls->GetLabelListByUserName(QStringLiteral("M"))->Count(), 0);
    EXPECT_EQ(keep->ReferenceCount(), 1);
    ls->MakeLabelDefinition(1000, 1000, 0, QStringLiteral("Unused"));
    // "Unused" has no bricks and goes; the other definition still has one reference and stays.
    ls->DestroyUnusedLabelDefinitions();
    EXPECT_EQ(ls->NumOfLabelDefinitions(), 1);
}

} // namespace
