/*
 * Checks the binary component stream against records assembled by hand, and then the class
 * registry, property tables, casts and ownership rules it rests on. Byte helpers build the
 * expected record, WriteComponent must produce it and ReadComponent must take it back, so a
 * mistake shared by writer and reader cannot hide. Classes have to be registered before a record
 * names them; the fixture does that once and clears the shared load order before each of its
 * tests. Tests that switch the look-up or reading shortcuts off turn them on again, because the
 * switches outlive the test.
 */
#include "VclTestClasses.h"

#include "platform/vcl/PropertyAccess.h"

#include <QBuffer>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <memory>

using namespace vcltest;

namespace {

// A short string as the stream holds it: one length byte, then the characters. "Count" becomes 05
// and five letters. One byte holds the length, so names here must stay under 256 bytes.
QByteArray ps(const QByteArray& s) { return char(s.size()) + s; }
QByteArray hex(const char* h) { return QByteArray::fromHex(h); }
// A whole record is the signature, the class name, an empty component name, the properties and the
// children, with a zero byte closing each of the last two. The zero must be added as a char: the
// literal "\0" would be taken as an empty string and add nothing.
QByteArray record(const QByteArray& cls, const QByteArray& body, const QByteArray& children = QByteArray())
{
    return "TPF0" + ps(cls) + ps("") + body + '\0' + children + '\0';
}
// A child is laid out like the root but without the signature. Its own children are entries again,
// so nested calls build a tree.
QByteArray entry(const QByteArray& cls, const QByteArray& name, const QByteArray& body,
                 const QByteArray& children = QByteArray())
{
    return ps(cls) + ps(name) + body + '\0' + children + '\0';
}

class ComponentStream : public ::testing::Test {
protected:
    // Registration is needed once for the suite, but the load order is a static list that would
    // keep nodes of earlier tests, hence the clearing in SetUp.
    static void SetUpTestSuite() { registerTestClasses(); }
    void SetUp() override { TTestNode::loadOrder.clear(); }
};

} // namespace

TEST_F(ComponentStream, ValueTypeChoicesMatchHandCheckedBytes)
{
    // Count appears in each expected body, even at 0, while other properties vanish at their
    // defaults. Integers take the narrowest form, low byte first: 127 is 02 7f, 128 is 03 80 00,
    // and 32768 needs the four bytes after 04. The form 13 with eight bytes is used only when 32
    // bits are too few, so -1 in the 64-bit Big is still 02 ff.
    const QByteArray count0 = ps("Count") + hex("0200");
    struct Case {
        const char* what;
        std::function<void(TTestItem&)> set;
        QByteArray body;
    };
    // Text takes the shorter form. "aé" needs 3 bytes as UTF-8 (type 14) and 4 as wide characters
    // (type 12), so UTF-8 wins. "é" needs 2 either way and goes wide, as does the euro sign with 2
    // against 3. The length after 12 counts characters, the one after 14 bytes. ASCII has a
    // one-byte length after 06 and a four-byte one after 0c, which the 300 letters need.
    const Case cases[] = {
        {"all defaults", [](TTestItem&) {}, count0},
        {"int8 max", [](TTestItem& i) { i.count = 127; }, ps("Count") + hex("027f")},
        {"int8 min", [](TTestItem& i) { i.count = -128; }, ps("Count") + hex("0280")},
        {"int16", [](TTestItem& i) { i.count = 128; }, ps("Count") + hex("038000")},
        {"int16 min", [](TTestItem& i) { i.count = -32768; }, ps("Count") + hex("030080")},
        {"int32", [](TTestItem& i) { i.count = 32768; }, ps("Count") + hex("0400800000")},
        {"int32 min", [](TTestItem& i) { i.count = INT32_MIN; }, ps("Count") + hex("0400000080")},
        {"int64 wide", [](TTestItem& i) { i.big = int64_t(1) << 32; }, count0 + ps("Big") + hex("130000000001000000")},
        {"int64 narrow", [](TTestItem& i) { i.big = -1; }, count0 + ps("Big") + hex("02ff")},
        {"tag first", [](TTestItem& i) { i.setTag(5); }, ps("Tag") + hex("0205") + count0},
        {"at default", [](TTestItem& i) { i.step = 1; }, count0},
        {"off default", [](TTestItem& i) { i.step = 2; }, count0 + ps("Step") + hex("0202")},
        {"byte", [](TTestItem& i) { i.charset = 200; }, count0 + ps("Charset") + hex("03c800")},
        {"ascii", [](TTestItem& i) { i.text = "abc"; }, count0 + ps("Text") + hex("0603616263")},
        {"long ascii", [](TTestItem& i) { i.text = QString(300, 'a'); },
         count0 + ps("Text") + hex("0c2c010000") + QByteArray(300, 'a')},
        {"one accented char is wide", [](TTestItem& i) { i.text = QString::fromUtf8("é"); },
         count0 + ps("Text") + hex("1201000000e900")},
        {"mostly ascii is utf8", [](TTestItem& i) { i.text = QString::fromUtf8("aé"); },
         count0 + ps("Text") + hex("140300000061c3a9")},
        {"euro is wide", [](TTestItem& i) { i.text = QString::fromUtf8("€"); },
         count0 + ps("Text") + hex("1201000000ac20")},
        {"true", [](TTestItem& i) { i.flag = true; }, count0 + ps("Flag") + hex("09")},
        {"enumeration", [](TTestItem& i) { i.shade = shDark; }, count0 + ps("Shade") + hex("07") + ps("shDark")},
        {"set", [](TTestItem& i) { i.style = 5; },
         count0 + ps("Style") + hex("0b") + ps("sBold") + ps("sUnderline") + hex("00")},
        {"empty set off default", [](TTestItem& i) { i.style = 0; }, count0},
        {"extended", [](TTestItem& i) { i.scale = 1.0; }, count0 + ps("Scale") + hex("050000000000000080ff3f")},
        {"extended 0.1", [](TTestItem& i) { i.scale = 0.1; }, count0 + ps("Scale") + hex("0500d0cccccccccccc" "fb3f")},
        {"single", [](TTestItem& i) { i.ratio = 0.5f; }, count0 + ps("Ratio") + hex("0f0000003f")},
        {"char", [](TTestItem& i) { i.symbol = QChar(u'A'); }, count0 + ps("Symbol") + hex("060141")},
        {"strings", [](TTestItem& i) { i.notes = QStringList{"x", ""}; },
         count0 + ps("Notes.Strings") + hex("01060178120000000000")},
        {"binary", [](TTestItem& i) { i.picture = hex("010203"); },
         count0 + ps("Picture.Data") + hex("0a03000000010203")},
        {"sub-object", [](TTestItem& i) { i.font.name = "Arial"; i.font.color = 0xFFFFFF; i.font.size = 8; },
         count0 + ps("Font.Color") + hex("07") + ps("clWhite") + ps("Font.Name") + hex("0605") + "Arial"
             + ps("Font.Size") + hex("0208")},
        {"colour without a name", [](TTestItem& i) { i.font.color = 5; }, count0 + ps("Font.Color") + hex("0205")},
        {"not stored", [](TTestItem& i) { i.hidden = 9; }, count0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TTestItem item(nullptr);
        c.set(item);
        const QByteArray bytes = plat::WriteComponent(item);
        // Compared as hex text, so that a mismatch prints bytes a reader can follow.
        EXPECT_EQ(bytes.toHex(' ').toStdString(), record("TTestItem", c.body).toHex(' ').toStdString());

        TTestItem back(nullptr);
        // The result is the number of bytes consumed, here the whole record. The second write is
        // compared by bytes and not by fields, since a property that is not stored, such as
        // hidden, is not carried by the record at all.
        EXPECT_EQ(plat::ReadComponent(bytes, back), bytes.size());
        EXPECT_EQ(plat::WriteComponent(back), bytes);
    }
}

TEST_F(ComponentStream, TreeOfEveryKindIsByteExact)
{
    TTestItem root(nullptr);
    root.count = 1;
    root.text = "root";
    root.flag = true;
    root.shade = shLight;
    root.style = 2;
    auto* a = new TTestItem(&root);
    // The constructor argument sets the owner and setParent the place in the tree. The two are
    // separate, and a component without a parent would not be a child control.
    a->setParent(&root);
    a->count = 300;
    a->scale = -2.5;
    a->notes = {"n"};
    auto* b = new TTestItem(&root);
    b->setParent(&root);
    b->setName("B");
    b->picture = hex("ff00");
    b->step = 1; // the default: left out
    // Owned by the root but parented to b. The nesting in the record follows the parent, so its
    // entry stands inside that of B.
    auto* b1 = new TTestItem(&root);
    b1->setParent(b);
    b1->big = 70000;

    // Worked values: 300 is hex 012c and is written 03 2c 01; 70000 is hex 11170 and is written 04
    // 70 11 01 00. Children follow in the order they were given their parent, and those without a
    // name have a zero length byte there.
    const QByteArray expected = record(
        "TTestItem",
        ps("Count") + hex("0201") + ps("Text") + hex("0604") + "root" + ps("Flag") + hex("09") + ps("Shade") + hex("07")
            + ps("shLight") + ps("Style") + hex("0b") + ps("sItalic") + hex("00"),
        entry("TTestItem", "", ps("Count") + hex("032c01") + ps("Scale") + hex("0500000000000000a000c0") + ps("Notes.Strings")
                                   + hex("0106016e00"))
            + entry("TTestItem", "B", ps("Count") + hex("0200") + ps("Picture.Data") + hex("0a02000000ff00"),
                    entry("TTestItem", "", ps("Count") + hex("0200") + ps("Big") + hex("0470110100"))));
    const QByteArray bytes = plat::WriteComponent(root);
    EXPECT_EQ(bytes.toHex(' ').toStdString(), expected.toHex(' ').toStdString());

    TTestItem back(nullptr);
    plat::ReadComponent(bytes, back);
    EXPECT_EQ(plat::WriteComponent(back), bytes);
    ASSERT_EQ(back.controlCount(), 2);
    EXPECT_EQ(static_cast<TTestItem*>(back.control(0))->scale, -2.5);
    EXPECT_EQ(static_cast<TTestItem*>(back.control(1))->picture, hex("ff00"));
}

TEST_F(ComponentStream, ValuesSurviveTheRoundTrip)
{
    TTestItem item(nullptr);
    item.count = -7;
    item.big = -(int64_t(1) << 40);
    item.text = QString::fromUtf8("Grüße, \"A\"");
    item.flag = true;
    item.shade = shLight;
    item.style = 6;
    // Must come back exactly, not nearly: the ten-byte float in the stream has room for every bit
    // of a double.
    item.scale = -1234.5678e-3;
    item.ratio = 0.25f;
    item.symbol = QChar(0x263A);
    item.notes = {"one", QString::fromUtf8("zwei ü"), ""};
    // The length is given because the data starts with a zero byte, where a plain C string would
    // end.
    item.picture = QByteArray("\0\1\2", 3);
    item.font.name = "Courier New";
    TTestItem back(nullptr);
    plat::ReadComponent(plat::WriteComponent(item), back);
    EXPECT_EQ(back.count, -7);
    EXPECT_EQ(back.big, item.big);
    EXPECT_EQ(back.text, item.text);
    EXPECT_TRUE(back.flag);
    EXPECT_EQ(back.shade, shLight);
    EXPECT_EQ(back.style, 6u);
    EXPECT_EQ(back.scale, item.scale);
    EXPECT_EQ(back.ratio, 0.25f);
    EXPECT_EQ(back.symbol, QChar(0x263A));
    EXPECT_EQ(back.notes, item.notes);
    EXPECT_EQ(back.picture, item.picture);
    EXPECT_EQ(back.font.name, "Courier New");
}

TEST_F(ComponentStream, TreeRoundTripKeepsChildrenOwnersAndOrder)
{
    TTestNode root(nullptr);
    root.caption = "root";
    auto* a = new TTestNode(&root);
    a->setParent(&root);
    a->setName("A");
    a->caption = "a";
    a->value = 3;
    auto* a1 = new TTestNode(&root);
    a1->setParent(a);
    a1->caption = "a1";
    auto* b = new TTestNode(&root);
    b->setParent(&root);
    b->setName("B");
    // The link points to a component that comes later in the record. While A is being read, B does
    // not exist yet, so only the name can be kept until the end.
    a->link = b; // resolved after the whole record
    // Being declared after root, stranger is destroyed first and takes the foreign node with it,
    // while the root it is parented to is still alive.
    TTestNode stranger(nullptr);
    auto* foreign = new TTestNode(&stranger); // parented here, owned elsewhere: not written
    foreign->setParent(&root);

    const QByteArray bytes = plat::WriteComponent(root);
    const QByteArray expected = record(
        "TTestNode", ps("Caption") + hex("0604") + "root",
        entry("TTestNode", "A", ps("Caption") + hex("0601") + "a" + ps("Value") + hex("0203") + ps("Link") + hex("07") + ps("B"),
              entry("TTestNode", "", ps("Caption") + hex("0602") + "a1"))
            + entry("TTestNode", "B", QByteArray()));
    EXPECT_EQ(bytes.toHex(' ').toStdString(), expected.toHex(' ').toStdString());

    TTestNode copy(nullptr);
    QBuffer buf;
    // The extra bytes show that the reader stops at the closing zero and does not drain the
    // device, so records can follow one another.
    buf.setData(bytes + "trailing");
    buf.open(QIODevice::ReadOnly);
    plat::ReadComponent(buf, copy);
    EXPECT_EQ(buf.pos(), bytes.size()); // the device is left just after the record
    ASSERT_EQ(copy.controlCount(), 2);
    auto* ca = dynamic_cast<TTestNode*>(copy.control(0));
    auto* cb = dynamic_cast<TTestNode*>(copy.control(1));
    ASSERT_TRUE(ca && cb);
    EXPECT_EQ(ca->name(), "A");
    EXPECT_EQ(ca->value, 3);
    // The component read into becomes the owner of all that is read, nested nodes included, as the
    // check on ca1 shows. The link must point at the new B, not at the one in the tree that was
    // written.
    EXPECT_EQ(ca->owner(), &copy);
    EXPECT_EQ(ca->link, cb);
    ASSERT_EQ(ca->controlCount(), 1);
    auto* ca1 = dynamic_cast<TTestNode*>(ca->control(0));
    ASSERT_TRUE(ca1);
    EXPECT_EQ(ca1->caption, "a1");
    EXPECT_EQ(ca1->owner(), &copy);
    EXPECT_EQ(copy.componentCount(), 3);
    // Loading while the setters run, loaded hooks afterwards: root first.
    EXPECT_TRUE(ca1->loadingWhenSet);
    EXPECT_FALSE(ca1->isLoading());
    // Parents come before their children and a whole branch before the next sibling: the root, A,
    // the node inside A, then B.
    EXPECT_EQ(TTestNode::loadOrder, (std::vector<TTestNode*>{&copy, ca, ca1, cb}));
    EXPECT_EQ(plat::WriteComponent(copy), bytes);

    // A record read by class name creates its root.
    std::unique_ptr<plat::Component> made = plat::ReadNewComponent(bytes);
    ASSERT_TRUE(dynamic_cast<TTestNode*>(made.get()));
    EXPECT_EQ(plat::WriteComponent(*made), bytes);
}

TEST_F(ComponentStream, ReadErrorsAndClassNotFoundAreTold)
{
    struct Case {
        const char* what;
        QByteArray bytes;
        const char* message;
        bool classNotFound;
    };
    // Each record breaks one rule. The huge length claims 2147483647 bytes where two follow, and
    // the negative one reads as -1; both must fail on the length itself. The value for the byte
    // property is hex 012c, or 300. The bad signature is made by cutting the four right bytes off
    // and putting others in front.
    const Case cases[] = {
        {"unknown property", record("TTestNode", ps("Bogus") + hex("0201")), "Property Bogus does not exist", false},
        {"unknown sub-property", record("TTestItem", ps("Font.Weight") + hex("0201")), "Property Weight does not exist", false},
        {"wrong type", record("TTestNode", ps("Value") + hex("0603616263")), "Invalid property value", false},
        {"32-bit property given 64 bits", record("TTestNode", ps("Value") + hex("130100000000000000")), "Invalid property value", false},
        {"out of range for a byte", record("TTestItem", ps("Charset") + hex("032c01")), "Invalid property value", false},
        {"unknown enumeration name", record("TTestItem", ps("Shade") + hex("07") + ps("shPink")), "Invalid property value", false},
        {"unknown set member", record("TTestItem", ps("Style") + hex("0b") + ps("sWavy") + hex("00")), "Invalid property value", false},
        {"two characters for a char", record("TTestItem", ps("Symbol") + hex("06024142")), "Invalid property value", false},
        {"defined property of another class", record("TTestNode", ps("BarCode") + hex("0201")), "Property BarCode does not exist", false},
        {"bad signature", "TPF1" + record("TTestNode", QByteArray()).mid(4), "Invalid stream format", false},
        {"empty", QByteArray(), "Invalid stream format", false},
        {"huge length", record("TTestNode", ps("Caption") + hex("14ffffff7f6161")), "ends early", false},
        {"negative length", record("TTestNode", ps("Caption") + hex("12ffffffff")), "Stream read error", false},
        {"unknown value type", record("TTestNode", ps("Value") + hex("63")), "Invalid property value", false},
        {"setter refuses the value", record("TTestItem", ps("Positive") + hex("02ff")), "must not be negative", false},
        {"unregistered class", record("TTestNode", QByteArray(), entry("TNoSuchNode", "", QByteArray())),
         "Class TNoSuchNode not found", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TTestNode node(nullptr);
        TTestItem item(nullptr);
        // The class name starts at offset 5, after four signature bytes and its length byte, and
        // "TTestItem" is nine letters long. Any other record, the empty one included, goes to the
        // node.
        plat::Component& target = c.bytes.mid(5, 9) == "TTestItem" ? static_cast<plat::Component&>(item) : node;
        try {
            plat::ReadComponent(c.bytes, target);
            // Reaching this line means that a bad record was taken. An exception of a type other
            // than the two below leaves the loop and fails the test as well.
            ADD_FAILURE() << "accepted";
        } catch (const plat::EClassNotFound& e) {
            EXPECT_TRUE(c.classNotFound);
            EXPECT_EQ(e.ClassName(), "EClassNotFound");
            EXPECT_TRUE(e.Message().contains(c.message)) << e.Message().toStdString();
        } catch (const plat::EReadError& e) {
            EXPECT_FALSE(c.classNotFound);
            EXPECT_EQ(e.ClassName(), "EReadError");
            EXPECT_TRUE(e.Message().contains(c.message)) << e.Message().toStdString();
        }
        // A failed read must still end the loading state, or the component would go on behaving as
        // if its values were being streamed in.
        EXPECT_FALSE(target.isLoading());
    }
}

// The reader's shortcuts (property search from the last one found, a
// sub-object's property looked up in place) against the plain path: records in
// table order and out of it, repeated, in other cases, through sub-objects,
// lists and pictures, and every kind of error.
TEST_F(ComponentStream, ShortcutsReadAsThePlainPath)
{
    const QByteArray font = ps("Font.Name") + hex("0602") + "Fx" + ps("Font.Size") + hex("020c");
    // Good and failing bodies stand side by side, since a shortcut must neither accept more nor
    // fail differently. Some values end too early: 07 ff announces 255 letters and has two, and 04
    // 80 has one of the four bytes of its integer.
    const QByteArray bodies[] = {
        ps("Count") + hex("0201") + ps("Text") + hex("0601") + "t" + ps("Flag") + hex("09") + font,
        font + ps("Text") + hex("0601") + "t" + ps("Count") + hex("0203") + ps("Count") + hex("0204"),
        ps("COUNT") + hex("0201") + ps("font.name") + hex("0601") + "a" + ps("FONT.COLOR") + hex("07") + ps("clWhite"),
        ps("Notes.Strings") + hex("0106016e00") + ps("Picture.Data") + hex("0a02000000ff00") + font,
        ps("Font.Weight") + hex("0201"),
        ps("Font.") + hex("0201"),
        ps(".Name") + hex("0201"),
        ps("Font.Name.X") + hex("0201"),
        ps("Count.Name") + hex("0201"),
        ps("Bogus.Name") + hex("0201"),
        ps("Font.Size") + hex("0603616263"),
        ps("Fon\xc3\xbc.Name") + hex("0201"),
        ps("Positive") + hex("02ff"),
        ps("Count") + hex("0201") + ps("Bogus") + hex("0201"),
        // Identifiers as they lie in the record: any case, unknown, not
        // ASCII, cut short; an integer written as an identifier.
        ps("Shade") + hex("07") + ps("shDark") + ps("Count") + hex("0201"),
        ps("Shade") + hex("07") + ps("SHLIGHT"),
        ps("Shade") + hex("07") + ps("shPurple"),
        ps("Shade") + hex("07") + ps("sh\xc3\xbc"),
        ps("Shade") + hex("07ff") + "sh",
        ps("Font.Color") + hex("07") + ps("CLWHITE") + ps("Font.Color") + hex("07") + ps("clNowhere"),
        // Each value form an expected property takes at once, and those it
        // leaves to the general path: other widths and types, values out of
        // range or refused, values cut short.
        ps("Count") + hex("03ff7f") + ps("Text") + hex("0c01000000") + "y" + ps("Flag") + hex("08"),
        ps("Count") + hex("0478563412") + ps("Text") + hex("0600") + ps("Flag") + hex("07") + ps("True"),
        ps("Count") + hex("0601") + "x" + ps("Flag") + hex("0201"),
        ps("Count") + hex("13" "0100000000000000"),
        ps("Positive") + hex("0205") + ps("Positive") + hex("03ffff"),
        ps("Count") + hex("0480"),
        ps("Text") + hex("06ff") + "ab",
        // Declaration order with gaps, then back to the start.
        ps("Count") + hex("0201") + ps("Symbol") + hex("0601") + "x" + ps("Positive") + hex("0203") + ps("Count")
            + hex("0202") + ps("Text") + hex("0601") + "u",
    };
    // A sub-object whose class changes from one instance to the next.
    const QByteArray shapes[] = {
        ps("Kind") + hex("0200") + ps("Part.Size") + hex("0203") + ps("Part.Name") + hex("0601") + "n",
        ps("Kind") + hex("0201") + ps("Part.Size") + hex("0203") + ps("Part.Stretch") + hex("0205"),
        ps("Kind") + hex("0202") + ps("Part.Size") + hex("0203"),
        ps("Part.Size") + hex("0204") + ps("Kind") + hex("0201") + ps("Part.Stretch") + hex("0206"),
    };
    // Turns either outcome into text: the bytes of the component written again, or the class and
    // message of the error. Two ways of reading then agree only if they give the same result or
    // the very same error.
    const auto read = [](const QByteArray& bytes) -> std::string {
        try {
            const std::unique_ptr<plat::Component> back = plat::ReadNewComponent(bytes);
            return plat::WriteComponent(*back).toHex(' ').toStdString();
        } catch (const plat::EFilerError& e) {
            return (e.ClassName() + QStringLiteral(": ") + e.Message()).toStdString();
        }
    };
    // Each instance is read after one of the same class read another body:
    // what the reader remembers of the one before decides nothing.
    const auto compare = [&](const QByteArray& cls, const QByteArray& a, const QByteArray& b) {
        // The root and the last child carry body a, and the child between them carries b. One
        // record thus holds the change from a to b and the change back.
        const QByteArray bytes = record(cls, a, entry(cls, "", b) + entry(cls, "", a));
        SCOPED_TRACE(bytes.toHex(' ').toStdString());
        const std::string quick = read(bytes);
        // Three readings of the same bytes: everything on, only the trails off, and the shortcuts
        // off as the reference. Each switch is put back straight away, because the next pair
        // starts with everything on.
        plat::StreamReadTrails() = false;
        const std::string guessed = read(bytes);
        plat::StreamReadTrails() = true;
        plat::StreamReadShortcuts() = false;
        const std::string plain = read(bytes);
        plat::StreamReadShortcuts() = true;
        EXPECT_EQ(quick, plain);
        EXPECT_EQ(guessed, plain);
    };
    // Every ordered pair is tried, a body with itself included, so each one is read both after
    // itself and after each of the others.
    for (const QByteArray& a : bodies)
        for (const QByteArray& b : bodies)
            compare("TTestItem", a, b);
    // The four shapes give 16 records. One of them sets Part.Size before Kind and another property
    // of Part after it, so anything remembered about the sub-object's class has to be dropped in
    // the middle of an instance.
    for (const QByteArray& a : shapes)
        for (const QByteArray& b : shapes)
            compare("TTestShape", a, b);
}

TEST_F(ComponentStream, EveryTruncationIsAReadError)
{
    TTestNode root(nullptr);
    root.caption = QString::fromUtf8("wurzel ü");
    auto* a = new TTestNode(&root);
    a->setParent(&root);
    // 100000 needs a four-byte integer and the 400 letters below a four-byte length, so some of
    // the cuts fall inside those fields and not just between them.
    a->value = 100000;
    auto* inner = new TTestNode(&root);
    inner->setParent(a);
    inner->caption = QString(400, 'x');
    const QByteArray bytes = plat::WriteComponent(root);
    // Runs from no bytes at all up to one byte short of the whole. The full record is left out
    // because it is valid.
    for (qsizetype n = 0; n < bytes.size(); ++n) {
        TTestNode back(nullptr);
        EXPECT_THROW(plat::ReadComponent(bytes.left(n), back), plat::EReadError) << n;
        // The tree has a single child below the root, so a broken read may leave that one or none
        // but never more.
        EXPECT_EQ(back.controlCount() <= 1, true);
    }
}

TEST_F(ComponentStream, DeepNestingIsRejectedWithoutOverflow)
{
    const int levels = 5000;
    QByteArray body = "TPF0";
    for (int i = 0; i < levels; ++i)
        body += ps("TTestNode") + ps("") + '\0';
    // Enough zero bytes to close every level. The record is therefore not cut short, and the error
    // has to come from the depth of the nesting.
    body += QByteArray(levels + 1, '\0');
    TTestNode root(nullptr);
    EXPECT_THROW(plat::ReadComponent(body, root), plat::EReadError);
    EXPECT_EQ(root.controlCount(), 0); // the half-read child is freed
}

TEST_F(ComponentStream, HandledErrorsAreSkipped)
{
    const QByteArray bytes = record(
        "TTolerantNode",
        ps("Bogus") + hex("01" "0603616263" "0201" "00") // a list value, skipped whole
            + ps("BarCode") + hex("0603616263")             // defined property, dropped
            + ps("Value") + hex("0603616263")               // wrong type, skipped
            + ps("Caption") + hex("0602") + "ok",
        entry("TNoSuchNode", "", ps("X") + hex("0201"), entry("TTestNode", "", QByteArray()))
            + entry("TTestNode", "kept", ps("Value") + hex("0209")));
    TTolerantNode node(nullptr);
    // A skipped value must be passed over to its exact end. Otherwise the Caption after the bad
    // properties, or the child "kept" after the unknown class, would be read from the wrong place.
    plat::ReadComponent(bytes, node);
    EXPECT_EQ(node.caption, "ok");
    EXPECT_EQ(node.value, 0);
    // Three errors fit the unknown property, the wrong type and the missing class.
    EXPECT_EQ(node.errors.size(), 3) << node.errors.join("\n").toStdString();
    // The unknown class is skipped with its whole subtree. The valid TTestNode inside it is not
    // moved up to the root, so only "kept" is there.
    ASSERT_EQ(node.controlCount(), 1);
    EXPECT_EQ(node.control(0)->name(), "kept");
    EXPECT_EQ(static_cast<TTestNode*>(node.control(0))->value, 9);
}

TEST_F(ComponentStream, OldRecordsWithFlagsAndAnsiText)
{
    // Child position prefix, a Windows-1252 long string and an integer float.
    const QByteArray bytes = record("TTestNode", QByteArray(),
                                    hex("f2" "0201") + entry("TTestNode", "", ps("Caption") + hex("0c02000000" "80e9")));
    TTestNode node(nullptr);
    plat::ReadComponent(bytes, node);
    ASSERT_EQ(node.controlCount(), 1);
    // The text has one byte per character: 80 is the euro sign in Windows-1252 and e9 is é. Read
    // as UTF-8, these two bytes would be invalid.
    EXPECT_EQ(static_cast<TTestNode*>(node.control(0))->caption, QString::fromUtf8("€é"));

    TTestItem item(nullptr);
    // An integer is accepted for a floating-point property, and a boolean may be spelled as the
    // identifier True in place of its own value type.
    plat::ReadComponent(record("TTestItem", ps("Scale") + hex("0207") + ps("Flag") + hex("07") + ps("True")), item);
    EXPECT_EQ(item.scale, 7.0);
    EXPECT_TRUE(item.flag);
}

TEST(ExtendedFloat, ConvertsBothWays)
{
    // Includes the edges of a double: 4.9e-324 is the smallest value above zero and
    // 2.2250738585072014e-308 the smallest with a full mantissa. The ten-byte form has a wider
    // exponent, so it can hold both without loss.
    const double values[] = {0.0, -0.0, 1.0, -2.5, 0.1, 1e300, -1e-300, 4.9e-324, 2.2250738585072014e-308,
                             123456.789, INFINITY};
    for (double v : values) {
        uint8_t b[10];
        plat::DoubleToExtended(v, b);
        const double back = plat::ExtendedToDouble(b);
        EXPECT_EQ(back, v) << v;
        // 0.0 and -0.0 compare equal, so only the sign bit shows whether the minus survived.
        EXPECT_EQ(std::signbit(back), std::signbit(v)) << v;
    }
    uint8_t b[10];
    plat::DoubleToExtended(-2.5, b);
    // -2.5 is -1.25 x 2. The mantissa is a0 followed by zeros, its top bit being the written-out
    // leading 1. The exponent is hex 3fff + 1 = 4000, and the sign bit makes it c000. With the low
    // byte first this gives seven zeros, a0, 00, c0.
    EXPECT_EQ(QByteArray(reinterpret_cast<char*>(b), 10).toHex(), QByteArray("00000000000000a000c0"));
    plat::DoubleToExtended(NAN, b);
    // NaN is never equal to itself, so it cannot go through the comparison loop above.
    EXPECT_TRUE(std::isnan(plat::ExtendedToDouble(b)));
}

TEST(ClassRegistry, FindsWithoutCaseAndRefusesAnotherClassOfTheSameName)
{
    registerTestClasses();
    registerTestClasses(); // again: nothing happens
    EXPECT_EQ(plat::FindClass("ttestnode"), &TTestNode::staticClassInfo());
    EXPECT_EQ(plat::FindClass("TNothing"), nullptr);
    EXPECT_THROW(plat::GetClass("TNothing"), plat::EClassNotFound);

    // The same name in other case but a different ClassInfo. Accepting it would make the class a
    // record gets depend on which was registered last, and this object is gone when the test ends.
    const plat::ClassInfo impostor("TTESTNODE", nullptr);
    EXPECT_THROW(plat::RegisterClass(impostor), plat::EFilerError);

    TTestNode owner(nullptr);
    // The owner passed in frees the new component, so the test does not delete it.
    plat::Component* made = plat::CreateComponent("TTestNode", &owner);
    EXPECT_EQ(made->owner(), &owner);
    EXPECT_TRUE(made->inheritsFrom(plat::WinControl::staticClassInfo()));

    // The registry is shared by all tests in the program, so the class is put back at the end.
    plat::UnRegisterClass<TTolerantNode>();
    EXPECT_EQ(plat::FindClass("TTolerantNode"), nullptr);
    plat::RegisterClass<TTolerantNode>();
    EXPECT_NE(plat::FindClass("TTolerantNode"), nullptr);
}

TEST(PropertyTable, DerivedDeclarationKeepsTheBasePlace)
{
    const auto& props = TTestNode::staticClassInfo().properties();
    QStringList names;
    for (const auto& p : props)
        names << p.name;
    // The base class's properties come first, and TTestNode's own declaration of Left replaces the
    // entry in its old place and does not add one after Link. The order matters because properties
    // are written in table order.
    EXPECT_EQ(names, (QStringList{"Name", "Tag", "Left", "Top", "Width", "Height", "Caption", "Value", "Link"}));
    EXPECT_FALSE(TTestNode::staticClassInfo().findProperty("left")->stored);
    // The derived class works on its own copy of the entry: turning storing off there must leave
    // the base class's Left stored.
    EXPECT_TRUE(plat::Control::staticClassInfo().findProperty("Left")->stored);
}

// Property names match as Qt compares them without case, the Kelvin sign
// folding to "k" included; a record may spell them in any case.
TEST(PropertyTable, NamesMatchWithoutCase)
{
    const plat::ClassInfo& info = TTestNode::staticClassInfo();
    // "Captio" and "Captions" differ from a real name only in length, so a match on a common
    // beginning is not enough. A null in the second column means that nothing may be found.
    const struct {
        const char16_t* name;
        const char* found;
    } cases[] = {
        {u"Caption", "Caption"}, {u"cAPTION", "Caption"}, {u"Captio", nullptr}, {u"Captions", nullptr},
        {u"Link", "Link"},       {u"lin\u212A", "Link"}, {u"Lin@", nullptr},   {u"Top", "Top"},
        {u"T\u00D6p", nullptr}, {u"", nullptr},
    };
    for (const auto& k : cases) {
        const QString name = QString::fromUtf16(k.name);
        const plat::PropInfo* p = info.findProperty(name);
        EXPECT_EQ(p ? p->name : QString(), QString::fromLatin1(k.found)) << name.toStdString();
        // The Latin-1 overload can only be asked about characters below 0x100, which leaves out
        // the Kelvin sign. The empty name passes this test and is tried too, and the answer must
        // be the same with hashing on and off.
        if (std::all_of(name.begin(), name.end(), [](QChar c) { return c.unicode() < 0x100; })) {
            const QByteArray latin1 = name.toLatin1();
            EXPECT_EQ(info.findProperty(QLatin1StringView(latin1)), p) << name.toStdString();
            plat::ClassInfo::HashedLookup() = false;
            EXPECT_EQ(info.findProperty(QLatin1StringView(latin1)), p) << name.toStdString();
            plat::ClassInfo::HashedLookup() = true;
        }
    }
    TTestNode node(nullptr);
    node.setName(QStringLiteral("N"));
    node.caption = QStringLiteral("kept");
    // The patched name has the same number of letters, so the length byte in front stays right and
    // the rest of the record does not move.
    QByteArray record = plat::WriteComponent(node);
    // "\x07" "C...": a hex escape would swallow the "Ca" of the name.
    record.replace("\x07" "Caption", "\x07" "CAPTION");
    ASSERT_TRUE(record.contains("CAPTION"));
    TTestNode back(nullptr);
    plat::ReadComponent(record, back);
    EXPECT_EQ(back.caption, QStringLiteral("kept"));
}

// The hashed look-up against comparing one by one: every property of a large
// table in any case, names that are not there, names that hash alike, and a
// table holding a name that is not ASCII (looked up one by one).
TEST(PropertyTable, HashedLookupFindsWhatTheScanFinds)
{
    // These tables are filled by hand and belong to no registered class, which lets them hold 600
    // names or spellings that a real class would not declare.
    plat::ClassInfo wide(QStringLiteral("TWide"), nullptr);
    plat::ClassInfo odd(QStringLiteral("TOdd"), nullptr);
    QStringList names;
    for (int i = 0; i < 300; ++i)
        names << QStringLiteral("Prop%1").arg(i) << QStringLiteral("p%1_x").arg(i);
    for (const QString& n : names) {
        plat::PropInfo p;
        p.name = n;
        wide.mutableProperties().push_back(p);
    }
    for (const char16_t* n : {u"Size", u"Lin\u212A", u"Stra\u00DFe"}) {
        plat::PropInfo p;
        p.name = QString::fromUtf16(n);
        odd.mutableProperties().push_back(p);
    }
    QStringList queries = names;
    // Besides other cases, each name is tried one letter longer and one shorter. Some of these
    // exist after all: "Prop10" cut short is "Prop1". The expected answer is therefore taken from
    // the scan and not written down.
    for (const QString& n : names)
        queries << n.toUpper() << n.toLower() << n + QLatin1Char('y') << n.left(n.size() - 1);
    queries << QString() << QStringLiteral("SIZE") << QStringLiteral("link") << QStringLiteral("STRA\u00DFE")
            << QStringLiteral("strasse") << QStringLiteral("Siz@") << QStringLiteral("Prop1\u00DF")
            << QStringLiteral("\u00B5") << QStringLiteral("\u00C0rop1");
    for (const plat::ClassInfo* info : {&wide, &odd}) {
        for (const QString& q : queries) {
            const QByteArray latin1 = q.toLatin1();
            const plat::PropInfo* hashed = info->findProperty(QLatin1StringView(latin1));
            plat::ClassInfo::HashedLookup() = false;
            const plat::PropInfo* scanned = info->findProperty(QLatin1StringView(latin1));
            plat::ClassInfo::HashedLookup() = true;
            EXPECT_EQ(hashed, scanned) << q.toStdString();
        }
    }
    // The loop only compares the two look-ups with each other and would pass if both found
    // nothing. These two lines make sure that they do find names.
    EXPECT_NE(wide.findProperty(QLatin1StringView("PROP299")), nullptr);
    EXPECT_NE(odd.findProperty(QLatin1StringView("LINK")), nullptr); // the Kelvin sign folds to k
}

// The guess from a hint against the full look-up, from every hint: a name
// declared twice (in another case) is never taken at its second place, a
// dotted name never as one property, a sub-object keeps the hint on itself.
TEST(PropertyTable, PredictedLookupFindsWhatTheScanFinds)
{
    // Places used below: Size is 0, Mode 1, SIZE 2, A.B 3 and Font 4. The two long names differ
    // only in the case of their last letter, so a comparison that stops early would not notice.
    plat::ClassInfo info(QStringLiteral("TGuess"), nullptr);
    for (const char* n : {"Size", "Mode", "SIZE", "A.B", "Font", "LongerNameThanEight", "LongerNameThanEighT"}) {
        plat::PropInfo p;
        p.name = QString::fromLatin1(n);
        p.kind = QByteArray(n) == "Font" ? plat::PropKind::Object : plat::PropKind::Integer;
        info.mutableProperties().push_back(p);
    }
    const char* queries[] = {"Size", "SIZE", "size", "Mode", "A.B", "A", "Font", "Fon", "LongerNameThanEight",
                             "LongerNameThanEighT", "LongerNameThanEigh", "", "Sizes"};
    for (const char* q : queries) {
        const QLatin1StringView name(q);
        const plat::PropInfo* found = info.findProperty(name);
        // With seven properties the hints run from 0 to 8, and the last two point past the table.
        // They must be handled as hints with no guess behind them, not used as an index.
        for (size_t hint = 0; hint <= info.properties().size() + 1; ++hint) {
            size_t after = hint;
            const plat::PropInfo* guessed = info.predictProperty(name, after);
            SCOPED_TRACE(std::string(q) + " from " + std::to_string(hint));
            // The guess may decline at any time, and must then leave the hint alone so that the
            // caller can fall back on the full look-up. Once it answers, the answer has to be the
            // one the full look-up gives.
            if (!guessed) {
                EXPECT_EQ(after, hint);
                continue;
            }
            EXPECT_EQ(guessed, found);
            EXPECT_EQ(after, info.hintAfter(found));
        }
    }
    size_t hint = 0;
    EXPECT_EQ(info.predictProperty(QLatin1StringView("SIZE"), hint), nullptr); // "Size" comes first
    hint = 4;
    EXPECT_EQ(info.predictProperty(QLatin1StringView("Font"), hint), &info.properties()[4]);
    // For an ordinary property the hint would move on. Font is a sub-object, so it stays at 4,
    // ready for a further name that begins with Font.
    EXPECT_EQ(hint, 4u);
    // An assignment yields the variable itself, so the call gets the hint set back to 0 and can
    // still change it. The table does hold a property called "A.B", but a name with a dot is left
    // to the full look-up.
    EXPECT_EQ(info.predictProperty(QLatin1StringView("A.B"), hint = 0), nullptr);
}

TEST(ClassCast, AgreesWithTheRunTimeType)
{
    // Below a class with class information, without any of its own.
    struct TPlainItem : TTestItem {
        using TTestItem::TTestItem;
    };
    TTestItem item(nullptr);
    TTestNode node(nullptr);
    TTolerantNode tolerant(nullptr);
    TPlainItem plain(nullptr);
    // dynamic_cast is the measure for ClassCast here, for matching, unrelated and derived classes
    // alike. The null entry must give null from both.
    plat::Component* all[] = {&item, &node, &tolerant, &plain, nullptr};
    for (plat::Component* c : all) {
        EXPECT_EQ(plat::ClassCast<TTestItem>(c), dynamic_cast<TTestItem*>(c));
        EXPECT_EQ(plat::ClassCast<TTestNode>(c), dynamic_cast<TTestNode*>(c));
        EXPECT_EQ(plat::ClassCast<TTolerantNode>(c), dynamic_cast<TTolerantNode*>(c));
        EXPECT_EQ(plat::ClassCast<plat::WinControl>(c), dynamic_cast<plat::WinControl*>(c));
    }
    const plat::Component* constant = &tolerant;
    EXPECT_EQ(plat::ClassCast<TTestNode>(constant), &tolerant);
}

TEST(PropertyAccess, GetsAndSetsByName)
{
    TTestItem item(nullptr);
    plat::SetPropValue(item, "count", 42);
    plat::SetPropText(item, "COUNT", "43");
    EXPECT_EQ(item.count, 43);
    plat::SetPropText(item, "Shade", "shdark");
    EXPECT_EQ(item.shade, shDark);
    // Blanks after the comma are accepted but not written back. The value 5 is bit 0 for sBold
    // plus bit 2 for sUnderline; sItalic between them is 2.
    plat::SetPropText(item, "Style", "[sBold, sUnderline]");
    EXPECT_EQ(item.style, 5u);
    EXPECT_EQ(plat::GetPropText(item, "Style"), "[sBold,sUnderline]");
    plat::SetPropText(item, "Flag", "True");
    EXPECT_TRUE(item.flag);
    plat::SetPropText(item, "Font.Name", "Arial");
    EXPECT_EQ(item.font.name, "Arial");
    plat::SetPropText(item, "Font.Color", "clWhite");
    EXPECT_EQ(item.font.color, 0xFFFFFF);
    plat::SetPropValue(item, "Scale", 2.5);
    EXPECT_EQ(plat::GetPropValue(item, "scale").toDouble(), 2.5);
    // An enumeration is read as its name, not as its number.
    EXPECT_EQ(plat::GetPropValue(item, "Shade").toString(), "shDark");

    EXPECT_THROW(plat::SetPropValue(item, "Nope", 1), plat::EPropertyError);
    EXPECT_THROW(plat::SetPropText(item, "Count", "x"), plat::EPropertyError);
    // 300 does not fit the byte behind Charset and must be refused, not cut down to 44.
    EXPECT_THROW(plat::SetPropText(item, "Charset", "300"), plat::EPropertyError);
    EXPECT_THROW(plat::SetPropText(item, "Shade", "shPink"), plat::EPropertyError);
    EXPECT_THROW(plat::SetPropText(item, "Font", "x"), plat::EPropertyError);
    // Asking whether a property exists gives false for an unknown part of a path, where setting it
    // would throw.
    EXPECT_FALSE(plat::HasProperty(item, "Font.Nope"));
    EXPECT_TRUE(plat::HasProperty(item, "font.size"));
}

TEST(ComponentTree, FreeingUnlinksOwnersAndParents)
{
    auto* root = new TTestNode(nullptr);
    auto* a = new TTestNode(root);
    a->setParent(root);
    auto* other = new TTestNode(nullptr);
    auto* b = new TTestNode(other); // owned by other, parented to a
    b->setParent(a);
    // b sits below a and a below root, so this would close a ring in which no control is the top
    // one.
    EXPECT_THROW(root->setParent(b), plat::Exception); // no cycles
    delete root; // frees a, and b with it as a child control
    // b was freed through its parent, so its owner must have dropped it from its list. Otherwise
    // deleting other would free b a second time.
    EXPECT_EQ(other->componentCount(), 0);
    delete other;

    TTestNode p(nullptr);
    auto* x = new TTestNode(&p);
    x->setParent(&p);
    auto* y = new TTestNode(&p);
    y->setParent(&p);
    // Moves y in front of x, although x was given its parent first.
    p.setChildOrder(y, 0);
    EXPECT_EQ(p.control(0), y);
    delete x;
    // Deleting x by hand takes it off both lists of p, the child controls and the owned
    // components. p is a local object and frees what is left on them when the test ends.
    EXPECT_EQ(p.controlCount(), 1);
    EXPECT_EQ(p.componentCount(), 1);
    // Plain controls come before the windowed ones, whenever they were added.
    auto* plain = new plat::Control(&p);
    plain->setParentComponent(&p);
    ASSERT_EQ(p.controlCount(), 2);
    EXPECT_EQ(p.control(0), plain);
    EXPECT_EQ(p.control(1), y);
    // A null child must be tolerated and do nothing.
    p.setChildOrder(nullptr, 0);
    EXPECT_EQ(plain->asWinControl(), nullptr);
    EXPECT_EQ(y->asWinControl(), y);
}
