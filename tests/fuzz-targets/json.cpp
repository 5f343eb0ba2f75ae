// The JSON parser every document, reply and setting goes through: whatever
// parses must write back, compact and indented, to text that parses to the
// same value.
#include "FuzzSupport.h"

#include "platform/json/Json.h"

#include <cstdio>
#include <cstdlib>

// Prepares seeds for a round-trip check: an input is parsed, written in two layouts, and each text
// is parsed again and compared with the first value. Text the parser refuses ends the run quietly,
// while a difference or a refusal of written text aborts, which the fuzzer records as a crash.
extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    qvfuzz::Start(argc, argv);
    if (qvfuzz::WritingSeeds()) {
        plat::JsonObject o;
        o.add(QStringLiteral("name"), QStringLiteral("caf\u00e9 \"\\\n"));
        o.add(QStringLiteral("count"), 9223372036854775807LL);
        o.add(QStringLiteral("ratio"), 0.1);
        // The name "count" is added a second time, after the largest signed 64-bit value, so `add`
        // also meets a name already in use.
        o.add(QStringLiteral("count"), -3);
        plat::JsonArray a;
        a.add(true);
        a.add(plat::JsonValue());
        a.add(1e300);
        a.add(-0.0);
        o.add(QStringLiteral("items"), a);
        qvfuzz::WriteSeed(QStringLiteral("written-compact.json"), o.toJson());
        qvfuzz::WriteSeed(QStringLiteral("written-indented.json"), o.toJson(plat::JsonFormat::indented(2)));
        qvfuzz::WriteSeed(QStringLiteral("bom.json"), "\xEF\xBB\xBF[1,2.5e-3,\"\\u00fc\"]");
        // Number limits: an integer far beyond 64 bits, the largest finite double and the smallest
        // one above zero.
        qvfuzz::WriteSeed(QStringLiteral("numbers.json"),
                          "[0,-0,1E2,0.000001,123456789012345678901234567890,1.7976931348623157e308,5e-324]");
        qvfuzz::SeedsDone();
    }
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    plat::JsonValue v;
    try {
        v = plat::JsonValue::parse(qvfuzz::Input(data, size));
    } catch (const plat::EJsonError&) {
        return 0;
    }
    for (const plat::JsonFormat& f : {plat::JsonFormat::compact(), plat::JsonFormat::indented(1, '\t')}) {
        const QByteArray text = v.toJson(f);
        try {
            // Values are compared, not texts, so spacing and the spelling of a number may differ.
            if (!(plat::JsonValue::parse(text) == v)) {
                std::fprintf(stderr, "written JSON reads differently: %s\n", text.constData());
                std::abort();
            }
        } catch (const plat::EJsonError& e) {
            std::fprintf(stderr, "written JSON does not read: %s\n%s\n", e.what(), text.constData());
            std::abort();
        }
    }
    return 0;
}
