/*
 * Binds the stream test classes' property names to their members and builds two sample records.
 * Each declareProperties fills a table that says how a property is read and set, which value is
 * its default and whether it is stored. The two Sample functions fill components in memory and
 * return what WriteComponent makes of them, so a change to a table can change their bytes.
 */
#include "VclTestClasses.h"

namespace vcltest {

PLAT_DEFINE_CLASS(TTestFont)

void TTestFont::declareProperties(plat::PropertyTable<TTestFont>& p)
{
    p.integer("Color", &TTestFont::color).def(0).identifiers({{"clBlack", 0}, {"clWhite", 0xFFFFFF}});
    p.string("Name", &TTestFont::name);
    p.integer("Size", &TTestFont::size).def(0);
}

PLAT_DEFINE_CLASS(TTestItem)

void TTestItem::declareProperties(plat::PropertyTable<TTestItem>& p)
{
    p.integer("Left", &TTestItem::left, &TTestItem::setLeft).stored(false);
    p.integer("Top", &TTestItem::top, &TTestItem::setTop).stored(false);
    p.integer("Width", &TTestItem::width, &TTestItem::setWidth).stored(false);
    p.integer("Height", &TTestItem::height, &TTestItem::setHeight).stored(false);
    p.integer("Count", &TTestItem::count);
    // A default must equal the field's initial value. With def(0) here, a Step of 0 would be left
    // out of the record and read back as 1.
    p.integer("Step", &TTestItem::step).def(1);
    p.integer("Big", &TTestItem::big).def(0);
    p.integer("Charset", &TTestItem::charset).def(1);
    p.string("Text", &TTestItem::getText, &TTestItem::setText);
    p.boolean("Flag", &TTestItem::flag).def(false);
    // The names stand in the order of TShade, so shDark, which is 2, is the third.
    p.enumeration("Shade", &TTestItem::shade, {"shNone", "shLight", "shDark"}).def(shNone);
    // One bit for each name, from the lowest: the 3 in SampleItemRecord is sBold and sItalic.
    p.setOf("Style", &TTestItem::style, {"sBold", "sItalic", "sUnderline"}).def(0);
    p.floating("Scale", &TTestItem::scale);
    p.floating("Ratio", &TTestItem::ratio, plat::FloatKind::Single);
    p.character("Symbol", &TTestItem::symbol).def(u'J');
    p.strings("Notes", &TTestItem::notes);
    p.binary("Picture", &TTestItem::picture, &TTestItem::picture);
    p.integer("Hidden", &TTestItem::hidden).stored(false);
    p.object("Font", &TTestItem::font);
    p.reference("Buddy", &TTestItem::buddy, &TTestItem::buddy);
    // Goes through the setter, which throws on a negative value, so a bad record can raise an
    // error in the middle of reading.
    p.integer("Positive", &TTestItem::positive, &TTestItem::setPositive).def(0);
    p.integer("Tag2", &plat::Component::tag, &plat::Component::setTag).stored(false); // a base class's accessors
}

PLAT_DEFINE_CLASS(TTestNode)

void TTestNode::declareProperties(plat::PropertyTable<TTestNode>& p)
{
    // Set through setCaption and not the field, because the setter also notes whether the node was
    // loading.
    p.string("Caption", &TTestNode::caption, &TTestNode::setCaption);
    p.integer("Value", &TTestNode::value).def(0);
    p.reference("Link", &TTestNode::link, &TTestNode::link);
    // Geometry of test nodes is not part of their records.
    p.integer("Left", &TTestNode::left, &TTestNode::setLeft).stored(false);
    p.integer("Top", &TTestNode::top, &TTestNode::setTop).stored(false);
    p.integer("Width", &TTestNode::width, &TTestNode::setWidth).stored(false);
    p.integer("Height", &TTestNode::height, &TTestNode::setHeight).stored(false);
}

PLAT_DEFINE_CLASS(TTestWideFont)

void TTestWideFont::declareProperties(plat::PropertyTable<TTestWideFont>& p)
{
    // The same name as the base class's property but another field: a Size of 12 belongs in
    // wideSize and leaves size alone.
    p.integer("Size", &TTestWideFont::wideSize).def(0);
    p.integer("Stretch", &TTestWideFont::stretch).def(0);
}

PLAT_DEFINE_CLASS(TTestShape)

void TTestShape::declareProperties(plat::PropertyTable<TTestShape>& p)
{
    // Kind has to stay ahead of Part. part() chooses its object by the current kind, so with Part
    // first, a record of kind 1 would be read into narrow while kind is still 0.
    p.integer("Kind", &TTestShape::kind);
    p.object("Part", &TTestShape::part);
    p.integer("Left", &TTestShape::left, &TTestShape::setLeft).stored(false);
    p.integer("Top", &TTestShape::top, &TTestShape::setTop).stored(false);
    p.integer("Width", &TTestShape::width, &TTestShape::setWidth).stored(false);
    p.integer("Height", &TTestShape::height, &TTestShape::setHeight).stored(false);
}

// Adds no properties to the table; its "BarCode" comes from defineProperties.
PLAT_DEFINE_CLASS(TTolerantNode)

void TTolerantNode::declareProperties(plat::PropertyTable<TTolerantNode>&) {}

// The two font classes are not registered: they are members held by value in their nodes, not
// components of the tree.
void registerTestClasses()
{
    plat::RegisterClass<TTestItem>();
    plat::RegisterClass<TTestNode>();
    plat::RegisterClass<TTolerantNode>();
    plat::RegisterClass<TTestShape>();
}

// The values reach past the small encodings: -70000 does not fit 16 bits, 300 characters exceed a
// one-byte length, and the euro sign lies outside Latin-1. The root owns both nodes, but b's
// parent is a, so owner and parent differ.
QByteArray SampleTreeRecord()
{
    TTestNode root(nullptr);
    root.caption = QString::fromUtf8("Wurzel ü €");
    root.value = -70000;
    auto* a = new TTestNode(&root);
    a->setParent(&root);
    a->setName("A");
    a->caption = QString(300, 'x');
    auto* b = new TTolerantNode(&root);
    b->setParent(a);
    b->setName("B");
    a->link = b;
    return plat::WriteComponent(root);
}

QByteArray SampleItemRecord()
{
    TTestItem item(nullptr);
    item.count = 1234567;
    item.big = int64_t(1) << 40;
    item.text = QString::fromUtf8("aé");
    item.flag = true;
    item.shade = shDark;
    item.style = 3;
    item.scale = 0.1;
    item.ratio = 2.5f;
    item.symbol = QChar(u'€');
    item.notes = {"a", "", QString::fromUtf8("ü")};
    item.picture = QByteArray(20, '\x42');
    item.font.name = "Arial";
    item.font.color = 0xFFFFFF;
    return plat::WriteComponent(item);
}

} // namespace vcltest
