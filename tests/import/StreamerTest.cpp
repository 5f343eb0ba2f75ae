#include "import/classCellImport.h"
#include "import/classRTTIObjectStreamer.h"

#include <QJsonDocument>
#include <gtest/gtest.h>

TEST(PropertyStreamer, SetsAsBracketedNames)
{
    TCellList list;
    QJsonObject o;
    TRttiObjectStreamer::WritePropsToJson(o, &list);
    EXPECT_EQ(o.value("Options").toString(), "[ooShowLineNumber,ooDrawHorzGridLine,ooShowBorders]");

    TCellList other;
    other.SetOptions({});
    QJsonObject in;
    in["Options"] = "ooShowLineNumber,ooDrawHorzGridLine,ooShowBorders";
    TRttiObjectStreamer::ReadPropsFromJson(in, &other);
    EXPECT_EQ(other.Options(), list.Options());

    // An unknown member leaves the set unchanged and the reading goes on.
    in["Options"] = "[ooShowLineNumber,ooNoSuchOption]";
    in["MergeSeparator"] = "-";
    TRttiObjectStreamer::ReadPropsFromJson(in, &other);
    EXPECT_EQ(other.Options(), list.Options());
    EXPECT_EQ(other.MergeSeparator(), "-");
}

TEST(PropertyStreamer, BooleansOrdinalsAndOmittedValues)
{
    TSelectedCell cell(0, 0, 3, 4, 1, "x");
    QJsonObject o;
    TRttiObjectStreamer::WritePropsToJson(o, &cell);
    EXPECT_FALSE(o.contains("TabIndex"));
    EXPECT_FALSE(o.contains("Sheet"));
    EXPECT_FALSE(o.contains("Alignment"));
    EXPECT_EQ(o.value("IsNumeric").toInt(-1), 0);
    EXPECT_EQ(o.value("ColChars").toString(), "C");

    TSelectedCell target(7, 2, 1, 1, 1, "y");
    QJsonObject in;
    in["IsNumeric"] = 1;
    in["InterleaveMode"] = 1;
    TRttiObjectStreamer::ReadPropsFromJson(in, &target);
    EXPECT_TRUE(target.IsNumeric());
    EXPECT_EQ(target.InterleaveMode(), cilInterleaved);
    EXPECT_EQ(target.TabIndex(), 7); // absent: kept
    in["IsNumeric"] = false;
    TRttiObjectStreamer::ReadPropsFromJson(in, &target);
    EXPECT_FALSE(target.IsNumeric());
    in["IsNumeric"] = true;
    TRttiObjectStreamer::ReadPropsFromJson(in, &target);
    EXPECT_TRUE(target.IsNumeric());

    TEditCell edit(0, 0, 1, 1, 1, "a");
    QJsonObject e;
    TRttiObjectStreamer::WritePropsToJson(e, &edit);
    EXPECT_FALSE(e.contains("OldValue"));
}

TEST(PropertyStreamer, SixtyFourBitValuesKeepTheirWidth)
{
    TQuantityCellList list;
    list.SetDefaultQuantity(int64_t(1) << 40);
    QJsonObject o;
    TRttiObjectStreamer::WritePropsToJson(o, &list);
    const QByteArray text = QJsonDocument(o).toJson(QJsonDocument::Compact);
    EXPECT_TRUE(text.contains("\"DefaultQuantity\":1099511627776")) << text.constData();
    TQuantityCellList back;
    TRttiObjectStreamer::ReadPropsFromJson(QJsonDocument::fromJson(text).object(), &back);
    EXPECT_EQ(back.DefaultQuantity(), int64_t(1) << 40);
}

TEST(PropertyStreamer, MismatchStopsWithConversionError)
{
    TSelectedCell cell(0, 0, 1, 1, 1, "x");
    const struct { const char* key; QJsonValue value; } bad[] = {
        {"Row", QJsonValue("seven")}, {"Row", QJsonValue(1.5)}, {"Row", QJsonValue(double(1LL << 40))},
        {"InterleaveMode", QJsonValue(9)}, {"Value", QJsonValue(3)},
    };
    for (const auto& b : bad) {
        QJsonObject in;
        in[b.key] = b.value;
        EXPECT_THROW(TRttiObjectStreamer::ReadPropsFromJson(in, &cell), plat::EConvertError) << b.key;
    }
    EXPECT_EQ(cell.Row(), 1);
    EXPECT_EQ(cell.Value(), "x");
}
