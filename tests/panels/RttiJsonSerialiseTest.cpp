// The property serialiser on a small class of every kind it writes, and on
// the patch-panel designer's set.
#include "panels/model/Designer_Panel.h"
#include "panels/model/classRttiJsonSerialise.h"
#include "platform/json/Json.h"
#include "platform/rtl/Exception.h"
#include "tests/panels/PanelsTestSupport.h"

namespace {

enum TShade { shLight, shDark };

// One field for each kind of property. The starting values are not zero, so a value that was read
// can be told from one left alone.
class TSample : public plat::Persistent {
    PLAT_CLASS(TSample, plat::Persistent)
public:
    int32_t count = 3;
    bool flag = true;
    TShade shade = shDark;
    double ratio = 1.5;
    QString text = QStringLiteral("abc");
    uint32_t members = 3;
    int32_t readOnly = 7;
    int32_t hidden = 9;
    QString kind = QStringLiteral("TSample");
};

// The order of these declarations is the order in which values are written to JSON and set from
// it.
PLAT_DEFINE_CLASS(TSample)
void TSample::declareProperties(plat::PropertyTable<TSample>& p)
{
    p.integer("Count", &TSample::count);
    p.boolean("Flag", &TSample::flag);
    p.enumeration("Shade", &TSample::shade, {"shLight", "shDark"});
    p.floating("Ratio", &TSample::ratio);
    p.string("Text", &TSample::text);
    // Each name stands for one bit in the order given: mA is 1, mB is 2 and mC is 4, so the
    // starting value 3 is written as [mA,mB].
    p.setOf("Members", &TSample::members, {"mA", "mB", "mC"});
    // With no setter the property can be written to JSON but not set from it.
    p.integer("ReadOnly", [](const TSample& s) { return s.readOnly; }, nullptr);
    p.integer("Hidden", &TSample::hidden).dontWriteJson();
    p.string("Kind", &TSample::kind).classReference();
}

class RttiJson : public PanelsTest {};

TEST_F(RttiJson, WritesEveryKindAsTheFormatSays)
{
    TSample s;
    plat::JsonObject all, writable;
    RttiObjectToJson(all, &s, false, false, rjoProperties | rjoClassName);
    // The true leaves out properties that have no setter, which is why ReadOnly is missing from
    // this object alone.
    RttiObjectToJson(writable, &s, true, false, rjoProperties);
    EXPECT_EQ(all.toJsonString(),
              QStringLiteral(R"({"className":"TSample","Count":3,"Flag":1,"Shade":1,"Ratio":1.5,"Text":"abc",)"
                             R"("Members":"[mA,mB]","ReadOnly":7,"classRef:Kind":"Class Reference - to do"})"));
    EXPECT_FALSE(writable.contains(QStringLiteral("ReadOnly")));
    plat::JsonObject none;
    // All three calls share one object, so output from any of them would show. The last asks for
    // properties but with mvPublic as the visibility, which matches none of these.
    RttiObjectToJson(none, &s, false, false, 0);
    RttiObjectToJson(none, nullptr, false, false, rjoProperties);
    RttiObjectToJson(none, &s, false, false, rjoProperties, mvPublic);
    EXPECT_TRUE(none.isEmpty());
}

TEST_F(RttiJson, ReadsBackThroughTheSetters)
{
    TSample s;
    // Unknown names, read-only and unwritten properties and class references are passed over
    // without an error, whatever their values. A whole number does for the floating-point Ratio.
    const auto json = plat::JsonObject::parse(QByteArray(
        R"({"Count":12,"Flag":0,"Shade":0,"Ratio":2,"Text":"x","Members":"[mC]","ReadOnly":99,"Nothing":1,)"
        R"("Hidden":null,"classRef:Kind":"y"})"));
    RttiObjectFromJson(json, &s, rjoProperties);
    EXPECT_EQ(s.count, 12);
    EXPECT_FALSE(s.flag);
    EXPECT_EQ(s.shade, shLight);
    EXPECT_EQ(s.ratio, 2.0);
    EXPECT_EQ(s.text, QStringLiteral("x"));
    EXPECT_EQ(s.members, 4u);
    EXPECT_EQ(s.readOnly, 7);
    EXPECT_EQ(s.hidden, 9);
    EXPECT_EQ(s.kind, QStringLiteral("TSample"));
    // The writer puts 1 or 0 for a boolean, but the reader takes true as well.
    RttiObjectFromJson(plat::JsonObject::parse(QByteArray(R"({"Flag":true})")), &s, rjoProperties);
    EXPECT_TRUE(s.flag);
}

TEST_F(RttiJson, AValueOfTheWrongKindStopsTheReading)
{
    // Properties are set in table order: Text comes before Members, so a bad
    // set leaves the text read.
    struct Case {
        const char* json;
        const char* textAfter;
    } cases[] = {
        {R"({"Count":1,"Flag":"yes","Text":"late"})", "abc"},
        {R"({"Count":1,"Shade":2,"Text":"late"})", "abc"},
        {R"({"Count":1,"Shade":-1,"Text":"late"})", "abc"},
        {R"({"Count":1,"Flag":2,"Text":"late"})", "abc"},
        {R"({"Count":1,"Members":"[mA,mZ]","Text":"late"})", "late"},
        {R"({"Count":1,"Ratio":"wide","Text":"late"})", "abc"},
        {R"({"Count":1,"Text":5})", "abc"},
        {R"({"Count":1.5})", "abc"},
    };
    // Properties set before the bad one keep their new values; there is no rollback. The bad
    // property itself stays as it was: [mA,mZ] must not leave mA set alone, which would turn
    // members from 3 into 1.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.json);
        TSample s;
        EXPECT_THROW(RttiObjectFromJson(plat::JsonObject::parse(QByteArray(c.json)), &s, rjoProperties),
                     plat::EConvertError);
        EXPECT_EQ(s.shade, shDark);
        EXPECT_EQ(s.members, 3u);
        EXPECT_EQ(s.text, QLatin1String(c.textAfter));
    }
}

TEST_F(RttiJson, NudgeOptionsTravelAsTheirSetText)
{
    TPatchPanelDesigner d(nullptr, false);
    d.SetNudgeOptions({nudgeAllRows, nudgeBothMargins});
    plat::JsonObject json;
    RttiObjectToJson(json, &d, true, false, rjoProperties);
    EXPECT_EQ(json.getString(QStringLiteral("NudgeOptions")), QStringLiteral("[nudgeAllRows,nudgeBothMargins]"));
    // Emptied first, so the options found afterwards can only have come from the JSON.
    d.SetNudgeOptions({});
    RttiObjectFromJson(json, &d, rjoProperties);
    EXPECT_EQ(d.NudgeOptions(), (TNudgeOptions{nudgeAllRows, nudgeBothMargins}));
}

} // namespace
