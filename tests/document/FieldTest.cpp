/*
 * Checks how a field keeps its geometry, turns it into device pixels, draws itself, and passes
 * through property texts, JSON and component streams. The fixture registers the classes once;
 * small stubs then act as the job a field asks for validity and counter counts, and as the editor
 * and selection it notifies. Drawing and measuring take scale and origin from a print record, so a
 * TPrnRecStack is set up before the field is used. Two derived fields carry an extra JSON value
 * that shows whose text was really read. The closing test compares two ways of matching
 * enumeration names.
 */
#include "document/DocumentClasses.h"
#include "document/DocumentHooks.h"
#include "document/FieldJson.h"
#include "document/Fieldobj.h"
#include "foundation/FoundationClasses.h"
#include "foundation/PrnRec.h"
#include "platform/gdi/Canvas.h"
#include "platform/json/Json.h"
#include "platform/vcl/ClassRegistry.h"
#include "platform/vcl/ComponentStream.h"

#include <QImage>
#include <gtest/gtest.h>

namespace {

class FieldTest : public ::testing::Test {
protected:
    // Google Test runs this once before the first test of the suite, so the tests share one
    // registration instead of repeating it.
    static void SetUpTestSuite()
    {
        registerFoundationClasses();
        registerDocumentClasses();
    }
};

// Minimal job for a field to be constructed with. Two answers matter here: ItemValid refuses a
// field whose width is not above zero, and GetCounterCount gives 12 for "Series1" and 0 for other
// names. The rest are fixed replies that complete the interface.
struct Job : plat::Component, TJobAccess {
    Job() : plat::Component(nullptr) {}
    bool ItemValid(TDocItem item) override { return !item.field || item.field->muWidth() > 0; }
    int32_t GetCounterCount(const QString& name) override { return name == QLatin1String("Series1") ? 12 : 0; }
    int32_t PageCount(bool) override { return 1; }
    int32_t NumOfLabelBricks() override { return 0; }
    int32_t CounterSetCount(bool) override { return 0; }
    int32_t CurrentTemplatePosition() override { return 0; }
    int32_t NumofUTLS() override { return 1; }
    bool ListDown() override { return false; }
};

// Plays both the editor and the selection and records the calls. An item with a null field is kept
// too, because that is how a field under destruction announces itself.
struct Editor : IItemEditor, IItemSelection {
    int shown = 0;
    std::vector<TDocItem> items, removed;
    void SetField(TDocItem item) override
    {
        ++shown;
        items.push_back(item);
    }
    void Remove(TDocItem item) override { removed.push_back(item); }
};

// A field class with extended properties, as the later field classes have.
class TJsonField : public TQzBaseField {
    PLAT_CLASS(TJsonField, TQzBaseField)
public:
    using TQzBaseField::TQzBaseField;
    // The starting value 5 is what a field keeps when its text cannot be read, as c does in
    // JsonTextsReadPerField.
    int sides = 5;
    void WriteJson(plat::JsonObject& json) const override
    {
        TQzBaseField::WriteJson(json);
        json.add(QStringLiteral("sides"), sides);
    }
    void ReadJson(const plat::JsonObject& json) override
    {
        TQzBaseField::ReadJson(json);
        // The present value is passed as the default, so an object without "sides" leaves the
        // field as it was.
        sides = json.getInt(QStringLiteral("sides"), sides);
    }
};
PLAT_DEFINE_CLASS(TJsonField)
void TJsonField::declareProperties(plat::PropertyTable<TJsonField>&) {}

TEST_F(FieldTest, RotationAndMarking)
{
    TQzBaseField f(nullptr);
    // Whole turns are dropped and the sign is kept: 450 - 360 = 90 and -450 + 360 = -90, while -90
    // is not turned into 270.
    const struct {
        int in, out;
    } rotations[] = {{450, 90}, {-450, -90}, {360, 0}, {-90, -90}, {270, 270}};
    for (const auto& r : rotations) {
        f.SetRotation(r.in);
        EXPECT_EQ(f.Rotation(), r.out) << r.in;
    }
    Editor ed;
    f.MyFieldEditor = &ed;
    f.Altered = false;
    f.SetmuLeft(f.muLeft()); // equal value: nothing
    EXPECT_FALSE(f.Altered);
    EXPECT_EQ(ed.shown, 0);
    f.SetmuLeft(10);
    EXPECT_TRUE(f.Altered);
    EXPECT_EQ(ed.shown, 1);
    EXPECT_EQ(ed.items[0].field, &f);
    // Locals die in reverse order, so ed goes before f. A field calls its editor from its
    // destructor, hence the pointer must be cleared while ed still exists.
    f.MyFieldEditor = nullptr;
}

TEST_F(FieldTest, IntersectsOnlyWithOverlap)
{
    TQzBaseField f(nullptr);
    // The field covers 1000 to 2000 both ways. Edges are exclusive, so a rectangle starting at
    // 2000 misses it, and the last one below touches only the corner (1000,1000).
    f.SetmuLeft(1000);
    f.SetmuTop(1000);
    f.SetmuWidth(1000);
    f.SetmuHeight(1000);
    EXPECT_FALSE(f.Intersects({2000, 1000, 3000, 2000})); // shares the right edge
    EXPECT_TRUE(f.Intersects({1999, 1000, 3000, 2000}));  // 1 mu overlap
    EXPECT_FALSE(f.Intersects({0, 0, 1000, 1000}));
}

TEST_F(FieldTest, DeviceCoordinatesRoundHalvesToEven)
{
    // 640 / 256 = 2.5 goes down to 2 and 896 / 256 = 3.5 goes up to 4, both to the even neighbour.
    // Plain rounding up would give 3 for the first.
    EXPECT_EQ(TQzBaseField::MuToDev(0, 640, 1.0 / 256), 2);
    EXPECT_EQ(TQzBaseField::MuToDev(0, 896, 1.0 / 256), 4);
    TPrnRec rec;
    rec.X1 = 0;
    // The origin is added before scaling: the top is (512 + 128) / 256 = 2.5, rounded to 2, and
    // the bottom (640 + 128) / 256 = 3.
    rec.Y1 = 128;
    rec.ScaleX = rec.ScaleY = 1.0 / 256;
    TPrnRecStack stack(&rec);
    TQzBaseField f(nullptr);
    f.SetmuLeft(640);
    f.SetmuWidth(256);
    f.SetmuTop(512);
    f.SetmuHeight(128);
    // Right from the summed edge (896 -> 4), not 2 + round(1).
    EXPECT_EQ(f.DevRect(), plat::Rect(2, 2, 4, 3));
}

TEST_F(FieldTest, SelectedFieldDrawsHandles)
{
    QImage img(40, 40, QImage::Format_RGB32);
    img.fill(Qt::white);
    plat::Canvas cv(&img);
    TPrnRec rec;
    rec.Canvas = &cv;
    rec.ScaleX = rec.ScaleY = 0.01; // 100 mu per pixel
    TPrnRecStack stack(&rec);
    TQzBaseField f(nullptr);
    f.SetmuLeft(500);
    f.SetmuTop(500);
    f.SetmuWidth(2000);
    f.SetmuHeight(2000);
    f.Selected = true;
    EXPECT_EQ(f.Print(), 0);
    // Print leaves the device rectangle in PX1 to PY2: 500 * 0.01 = 5 and (500 + 2000) * 0.01 =
    // 25.
    EXPECT_EQ(plat::Rect(f.PX1, f.PY1, f.PX2, f.PY2), plat::Rect(5, 5, 25, 25));
    // Painting has to be finished before the pixels of the image are read.
    cv.End();
    EXPECT_EQ(QColor(img.pixel(7, 7)), QColor(128, 128, 128));   // top-left handle
    // The right and bottom edges are exclusive: with an edge at 25, pixel 24 is the last one
    // inside and already belongs to the handle.
    EXPECT_EQ(QColor(img.pixel(24, 24)), QColor(128, 128, 128)); // bottom-right handle
    EXPECT_EQ(QColor(img.pixel(15, 15)), QColor(Qt::white));     // inside untouched
}

TEST_F(FieldTest, PropertyTextsAndValidation)
{
    Job job;
    auto* f = new TQzBaseField(&job);
    f->SetmuWidth(500);
    // The name holds a comma and a backslash on purpose. Both have meaning in the comma-separated
    // property text, so each must come back with a backslash before it.
    f->SetCounterName(QStringLiteral("Build 1, List\\2"));
    QStringList props;
    f->GetProperties(props);
    ASSERT_EQ(props.size(), 8);
    EXPECT_EQ(props[2], QStringLiteral("muWidth,PT_INTEGER,500,NONE"));
    EXPECT_EQ(props[4], QStringLiteral("StretchToBorder,PT_INTEGER,0,NONE"));
    EXPECT_EQ(props[6], QStringLiteral("CounterName,PT_STRING,Build 1\\, List\\\\2,NONE"));

    // Zero width fails the job's ItemValid, and the refused change must leave the old 500 in
    // place.
    EXPECT_FALSE(f->SetProperty(QStringLiteral("muWidth,PT_INTEGER,0,NONE")));
    EXPECT_EQ(f->muWidth(), 500);
    // Property names match without regard to case.
    EXPECT_TRUE(f->SetProperty(QStringLiteral("muleft,PT_INTEGER,42,NONE")));
    EXPECT_EQ(f->muLeft(), 42);
    EXPECT_TRUE(f->SetProperty(QStringLiteral("StretchToBorder,PT_INTEGER,1,NONE")));
    EXPECT_TRUE(f->StretchToBorder);
    EXPECT_TRUE(f->SetProperty(QStringLiteral("CounterName,PT_STRING,Series1,NONE")));
    // The stub reports 12 values for Series1, and the highest one needed is 12 - 1 = 11.
    EXPECT_EQ(f->MaxValueRequired(), 11);
    // Refused for two different reasons: the base field has no Font property, and an empty text is
    // no integer.
    EXPECT_FALSE(f->SetProperty(QStringLiteral("Font,PT_STRING,Arial,NONE")));
    EXPECT_FALSE(f->SetProperty(QStringLiteral("muTop,PT_INTEGER,,NONE")));
}

TEST_F(FieldTest, JsonTextOfTheBaseAndOfAClass)
{
    TQzBaseField base(nullptr);
    EXPECT_EQ(base.GetJson(), QStringLiteral("{}"));
    TJsonField f(nullptr);
    EXPECT_EQ(f.GetJson(), QStringLiteral("{\"sides\":5}"));
    f.SetJson(QStringLiteral("{\"sides\":7}"));
    EXPECT_EQ(f.sides, 7);
    // Cut-off JSON, an array, plain words and a bare string: none is an object, so sides must stay
    // at the 7 read before.
    for (const char* bad : {"{\"sides\":", "[1,2]", "nonsense", "\"text\""}) {
        f.SetJson(QString::fromLatin1(bad));
        EXPECT_EQ(f.sides, 7) << bad;
    }
}

TEST_F(FieldTest, StreamRoundTripAndAssign)
{
    // The reader creates children from the class name in the stream, so the test's own class has
    // to be known before ReadComponent runs. It is taken out again at the end because the registry
    // outlives the test.
    plat::RegisterClass<TJsonField>();
    TQzBaseField root(nullptr);
    auto* f = new TJsonField(&root);
    // The parent link puts the field among root's controls, where the test looks for it after
    // reading.
    f->setParent(&root);
    f->setName(QStringLiteral("F1"));
    f->FUserName = QStringLiteral("Field3");
    f->SetmuLeft(100);
    f->SetmuTop(0); // always written even at zero
    f->SetmuWidth(3000);
    // Unlike the property text, the setter takes a value below zero, and the stream must keep its
    // sign.
    f->SetmuHeight(-5);
    f->SetRotation(270);
    f->StretchToBorder = true;
    f->SetCounterName(QStringLiteral("Build 2 List 1 Row 3"));
    f->SetWheelName(QStringLiteral("Data Entry1"));
    f->SetPosition(4);
    f->sides = 9;

    TQzBaseField back(nullptr);
    plat::ReadComponent(plat::WriteComponent(root), back);
    ASSERT_EQ(back.controlCount(), 1);
    auto* r = dynamic_cast<TJsonField*>(back.control(0));
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(r->UserName(), QStringLiteral("Field3"));
    EXPECT_EQ(std::tuple(r->muLeft(), r->muTop(), r->muWidth(), r->muHeight(), r->Rotation(), r->Position()),
              std::tuple(100, 0, 3000, -5, 270, 4));
    EXPECT_TRUE(r->StretchToBorder);
    EXPECT_EQ(r->CounterName(), QStringLiteral("Build 2 List 1 Row 3"));
    EXPECT_EQ(r->WheelName(), QStringLiteral("Data Entry1"));
    EXPECT_EQ(r->sides, 9);

    TQzBaseField copy(nullptr);
    // The target is a plain base field, so the values compared are those both classes share; sides
    // has no place in it.
    copy.assign(*f);
    EXPECT_EQ(copy.muWidth(), 3000);
    EXPECT_EQ(copy.CounterName(), f->CounterName());
    EXPECT_EQ(copy.UserName(), QStringLiteral("Field3"));
    EXPECT_FALSE(copy.Selected);
    plat::UnRegisterClass<TJsonField>();
}

// A field whose JSON names another field's JSON, read while its own is.
class TNestingJsonField : public TJsonField {
    PLAT_CLASS(TNestingJsonField, TJsonField)
public:
    using TJsonField::TJsonField;
    TJsonField* inner = nullptr;
    void ReadJson(const plat::JsonObject& json) override
    {
        // The inner text is read before the outer object is used. If parsing it replaced the
        // object behind json, the outer field would pick up 12 instead of its own 11.
        if (inner)
            inner->SetJson(json.getString(QStringLiteral("inner")));
        TJsonField::ReadJson(json);
    }
};
PLAT_DEFINE_CLASS(TNestingJsonField)
void TNestingJsonField::declareProperties(plat::PropertyTable<TNestingJsonField>&) {}

// Texts repeat from field to field, alternate, fail to parse and nest: each
// field reads what its own text says.
TEST_F(FieldTest, JsonTextsReadPerField)
{
    TJsonField a(nullptr), b(nullptr), c(nullptr);
    const struct {
        TJsonField* field;
        const char* json;
        int sides;
    } steps[] = {
        {&a, R"({"sides":7})", 7}, {&b, R"({"sides":7})", 7}, {&a, R"({"sides":3})", 3},
        {&b, "not json", 7},       {&c, "not json", 5},       {&c, R"({"sides":7})", 7},
        {&a, R"([1,2])", 3},       {&b, R"({"sides":3})", 3},
    };
    // The fields keep separate values: a goes 7, 3 and stays at 3 on the array; b stays at 7 on
    // bad text and then takes 3; c keeps its initial 5 until valid text arrives.
    for (const auto& s : steps) {
        s.field->SetJson(QString::fromLatin1(s.json));
        EXPECT_EQ(s.field->sides, s.sides) << s.json;
    }
    TNestingJsonField outer(nullptr);
    outer.inner = &c;
    outer.SetJson(QStringLiteral(R"({"sides":11,"inner":"{\"sides\":12}"})"));
    EXPECT_EQ(std::pair(outer.sides, c.sides), std::pair(11, 12));
    // The same text once more, now that the nested text was the last one parsed; both fields must
    // still get their own number.
    outer.SetJson(QStringLiteral(R"({"sides":11,"inner":"{\"sides\":12}"})"));
    EXPECT_EQ(std::pair(outer.sides, c.sides), std::pair(11, 12));
}

TEST_F(FieldTest, DestroyedFieldLeavesEditorAndSelection)
{
    Editor ed;
    auto* f = new TQzBaseField(nullptr);
    f->MyFieldEditor = &ed;
    f->SelectedBy = &ed;
    // Destruction tells both listeners: the editor receives an empty item, while the selection
    // receives the field's pointer so that it can find the entry to drop. The pointer is compared
    // below, not followed.
    delete f;
    ASSERT_EQ(ed.items.size(), 1u);
    EXPECT_TRUE(ed.items[0].isNull());
    ASSERT_EQ(ed.removed.size(), 1u);
    EXPECT_EQ(ed.removed[0].field, f);
}

} // namespace

// Enumeration names in field settings match without case: the ASCII
// comparison answers as Qt's folding does (the Kelvin sign and the long s
// fold to ASCII letters, "@" and "`" differ only in the bit that folds
// letters, "ß" is no "SS").
TEST(FieldJsonNames, AsciiComparisonMatchesQtFolding)
{
    const char16_t* texts[] = {u"tlCenter", u"TLCENTER", u"tlcenter", u"tlCente", u"tlCenterX", u"", u"@b", u"`b",
                               u"\u212Ab", u"kb", u"\u017Fb", u"sb", u"stra\u00DFe", u"STRASSE", u"t\u00C0", u"t\u00E0"};
    const auto find = [](const QString& text, int& out) {
        const plat::JsonValue v(text);
        return fieldjson::NameIndex(&v, {"tlTop", "tlCenter", "`B", "Kb", "sb", "strasse", "t\xE0"}, out);
    };
    for (const char16_t* t : texts) {
        const QString text = QString::fromUtf16(t);
        // Both start at -1, so the comparison also covers what a failed lookup leaves in out.
        int quick = -1, plain = -1;
        const bool quickFound = find(text, quick);
        // The switch is shared state, turned off for one lookup only and turned on again before
        // the checks.
        fieldjson::AsciiNameCompare() = false;
        const bool plainFound = find(text, plain);
        fieldjson::AsciiNameCompare() = true;
        EXPECT_EQ(quickFound, plainFound) << text.toStdString();
        EXPECT_EQ(quick, plain) << text.toStdString();
    }
    int n = -1;
    EXPECT_TRUE(find(QStringLiteral("TLCENTER"), n));
    EXPECT_EQ(n, 1);
}
