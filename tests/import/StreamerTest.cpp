/*
 * Checks how an object's properties become JSON members and return, through TRttiObjectStreamer's
 * WritePropsToJson and ReadPropsFromJson. Writing leaves out some properties at their default;
 * reading sets those it finds and leaves the others as they were. A value of the wrong kind
 * throws, while an unknown name inside a set only skips that set. The order of members is checked
 * too, and so is access by name, which works from the same tables.
 */
#include "import/classCellImport.h"
#include "import/classRTTIObjectStreamer.h"
#include "tests/import/ImportTestSupport.h"
#include "platform/vcl/PropertyAccess.h"

#include <gtest/gtest.h>

TEST(PropertyStreamer, SetsAsBracketedNames)
{
    TCellList list;
    plat::JsonObject o;
    TRttiObjectStreamer::WritePropsToJson(o, &list);
    EXPECT_EQ(o.getString("Options"), "[ooShowLineNumber,ooDrawHorzGridLine,ooShowBorders]");

    TCellList other;
    // The set is emptied first, so the match below can only come from the reading. The text has no
    // brackets here: they are written but not required.
    other.SetOptions({});
    plat::JsonObject in;
    in.set("Options", "ooShowLineNumber,ooDrawHorzGridLine,ooShowBorders");
    TRttiObjectStreamer::ReadPropsFromJson(in, &other);
    EXPECT_EQ(other.Options(), list.Options());

    // An unknown member leaves the set unchanged and the reading goes on.
    in.set("Options", "[ooShowLineNumber,ooNoSuchOption]");
    in.set("MergeSeparator", "-");
    TRttiObjectStreamer::ReadPropsFromJson(in, &other);
    EXPECT_EQ(other.Options(), list.Options());
    EXPECT_EQ(other.MergeSeparator(), "-");
}

TEST(PropertyStreamer, BooleansOrdinalsAndOmittedValues)
{
    TSelectedCell cell(0, 0, 3, 4, 1, "x");
    plat::JsonObject o;
    TRttiObjectStreamer::WritePropsToJson(o, &cell);
    // Tab, sheet and alignment are at their defaults and are left out. IsNumeric is written even
    // when false; the fallback of -1 tells a stored 0 from a missing member.
    EXPECT_FALSE(o.contains("TabIndex"));
    EXPECT_FALSE(o.contains("Sheet"));
    EXPECT_FALSE(o.contains("Alignment"));
    EXPECT_EQ(o.getInt("IsNumeric", -1), 0);
    // The letters are derived from the column number: 3 gives "C".
    EXPECT_EQ(o.getString("ColChars"), "C");

    TSelectedCell target(7, 2, 1, 1, 1, "y");
    plat::JsonObject in;
    // A boolean is read from a number as well as from true or false, both of which follow below.
    in.set("IsNumeric", 1);
    in.set("InterleaveMode", 1);
    TRttiObjectStreamer::ReadPropsFromJson(in, &target);
    EXPECT_TRUE(target.IsNumeric());
    EXPECT_EQ(target.InterleaveMode(), cilInterleaved);
    EXPECT_EQ(target.TabIndex(), 7); // absent: kept
    in.set("IsNumeric", false);
    TRttiObjectStreamer::ReadPropsFromJson(in, &target);
    EXPECT_FALSE(target.IsNumeric());
    in.set("IsNumeric", true);
    TRttiObjectStreamer::ReadPropsFromJson(in, &target);
    EXPECT_TRUE(target.IsNumeric());

    TEditCell edit(0, 0, 1, 1, 1, "a");
    plat::JsonObject e;
    TRttiObjectStreamer::WritePropsToJson(e, &edit);
    EXPECT_FALSE(e.contains("OldValue"));
}

TEST(PropertyStreamer, SixtyFourBitValuesKeepTheirWidth)
{
    TQuantityCellList list;
    // 2 to the power of 40 is 1099511627776, too large for 32 bits. The text is checked as well as
    // the value read back, so that the number must be written in full digits.
    list.SetDefaultQuantity(int64_t(1) << 40);
    plat::JsonObject o;
    TRttiObjectStreamer::WritePropsToJson(o, &list);
    const QByteArray text = o.toJson();
    EXPECT_TRUE(text.contains("\"DefaultQuantity\":1099511627776")) << text.constData();
    TQuantityCellList back;
    TRttiObjectStreamer::ReadPropsFromJson(plat::JsonObject::parse(text), &back);
    EXPECT_EQ(back.DefaultQuantity(), int64_t(1) << 40);
}

TEST(PropertyStreamer, MismatchStopsWithConversionError)
{
    TSelectedCell cell(0, 0, 1, 1, 1, "x");
    // Row is tried with text, with a fraction and with a number beyond 32 bits. The others are an
    // ordinal outside the enumeration and a number where text belongs.
    const struct { const char* key; plat::JsonValue value; } bad[] = {
        {"Row", plat::JsonValue("seven")}, {"Row", plat::JsonValue(1.5)}, {"Row", plat::JsonValue(1LL << 40)},
        {"InterleaveMode", plat::JsonValue(9)}, {"Value", plat::JsonValue(3)},
    };
    for (const auto& b : bad) {
        plat::JsonObject in;
        in.set(b.key, b.value);
        EXPECT_THROW(TRttiObjectStreamer::ReadPropsFromJson(in, &cell), plat::EConvertError) << b.key;
    }
    // The same cell went through all the failed readings, so a refused value must not be stored
    // even in part.
    EXPECT_EQ(cell.Row(), 1);
    EXPECT_EQ(cell.Value(), "x");
}

TEST(PropertyStreamer, MemberOrderOfTheMacroFile)
{
    // Tab, sheet and alignment are given values other than their defaults; otherwise they would be
    // left out and their place in the order could not be checked.
    TSelectedCell cell(2, 1, 3, 4, 7, "v");
    cell.SetAlignment(caRight);
    const plat::JsonObject o = cell.asJSON();
    QStringList keys;
    for (const plat::JsonMember& m : o)
        keys << m.key;
    EXPECT_EQ(keys, (QStringList{"InterleaveMode", "Alignment", "TabIndex", "Sheet", "Sequence", "Value", "IsNumeric",
                                 "Row", "Col", "ColChars"}));
    TCellList list;
    QStringList listKeys;
    for (const plat::JsonMember& m : list.asJSON())
        listKeys << m.key;
    // A list writes its own properties first and then the nested cells, transforms and intervals.
    EXPECT_EQ(listKeys, (QStringList{"Longest", "MaxRow", "MaxCol", "SortOrder", "Interleave", "MergeMode",
                                     "MergeSeparator", "Options", "SequenceNumberDisplay", "StringReduceOption",
                                     "Cells", "Transforms", "Intervals"}));
}

// The streamer's tables are platform/vcl's: the same properties reach
// vcl's access by name, with the names and values the JSON form uses.
TEST(PropertyStreamer, TablesServeVclPropertyAccess)
{
    TSelectedCell cell(2, 1, 3, 4, 1, "x");
    EXPECT_EQ(cell.className(), QStringLiteral("TSelectedCell"));
    // The lookup ignores case: the property is written InterleaveMode in the JSON.
    EXPECT_TRUE(plat::HasProperty(cell, QStringLiteral("interleavemode")));
    EXPECT_EQ(plat::GetPropValue(cell, QStringLiteral("TabIndex")).toLongLong(), 2);
    EXPECT_EQ(plat::GetPropValue(cell, QStringLiteral("Value")).toString(), QStringLiteral("x"));
    plat::SetPropValue(cell, QStringLiteral("Value"), QStringLiteral("y"));
    EXPECT_EQ(cell.Value(), QStringLiteral("y"));
    TCellList list;
    EXPECT_EQ(plat::GetPropText(list, QStringLiteral("Options")), QStringLiteral("[ooShowLineNumber,ooDrawHorzGridLine,ooShowBorders]"));
    // A base-class property declared once: the cell's table holds Col from TBaseCell.
    EXPECT_TRUE(plat::HasProperty(cell, QStringLiteral("Col")));
}
