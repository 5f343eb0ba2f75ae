// Feeds mutated and cut-short records to the component-stream reader and
// mutated texts to the JSON parser. Every input must either read or raise
// the reader's own error; whatever reads must write back to a form that reads
// and writes again unchanged. Runs under the sanitizers; a fixed seed keeps
// failures reproducible (argument 2 changes it).
#include "VclTestClasses.h"

#include "platform/json/Json.h"

#include <cstdio>
#include <cstdlib>
#include <random>

using namespace vcltest;

namespace {

// All random choices draw from this one generator, so adding or removing a single draw changes
// every later input made from the same seed.
std::mt19937 rng;

// Gives 0 to n - 1. n must be at least 1, as the distribution's range would otherwise be reversed;
// that is why mutate tests the size before picking a position.
int pick(int n) { return int(std::uniform_int_distribution<int>(0, n - 1)(rng)); }

QByteArray mutate(QByteArray b)
{
    static const char interesting[] = {0, 1, 2, 5, 6, 7, 10, 11, 12, 14, 18, 19, 20, 0x7f, char(0x80), char(0xf0), char(0xff)};
    // One to four changes are stacked on the same bytes. The size is read again each round,
    // because a round may have grown, shortened or emptied them.
    const int rounds = 1 + pick(4);
    for (int r = 0; r < rounds; ++r) {
        const int n = int(b.size());
        switch (pick(7)) {
        case 0: if (n) b[pick(n)] = char(pick(256)); break;
        case 1: if (n) b[pick(n)] = interesting[pick(int(sizeof interesting))]; break;
        // The one change that also works on empty bytes; picking from n + 1 positions lets it
        // append at the end.
        case 2: b.insert(n ? pick(n + 1) : 0, char(pick(256))); break;
        case 3: if (n) b.remove(pick(n), 1 + pick(4)); break;
        case 4: if (n) b.truncate(pick(n)); break;
        // Copies 1 to 16 bytes from one place to another. With n = 5 the start can only be 0, and
        // mid stops at the end of the data when fewer bytes are left.
        case 5: if (n > 4) { const int at = pick(n - 4); b.insert(pick(n), b.mid(at, 1 + pick(16))); } break;
        // Writes FF FF FF 7F, which a little-endian 32-bit reader takes as 2147483647, the largest
        // signed value: a likely trouble spot for lengths and counts.
        case 6: if (n > 4) { const int at = pick(n - 4); for (int i = 0; i < 4; ++i) b[at + i] = char(0xff - (i == 3 ? 0x80 : 0)); } break;
        }
    }
    return b;
}

std::unique_ptr<plat::Component> makeRoot(int kind)
{
    switch (kind) {
    case 0: return std::make_unique<TTestNode>(nullptr);
    case 1: return std::make_unique<TTolerantNode>(nullptr);
    default: return std::make_unique<TTestItem>(nullptr);
    }
}

// Reads bytes into a fresh root; on success the canonical form is written,
// read and written again and must not change.
bool checkRecord(const QByteArray& bytes, int kind)
{
    QByteArray canonical;
    try {
        auto root = makeRoot(kind);
        plat::ReadComponent(bytes, *root);
        canonical = plat::WriteComponent(*root);
    } catch (const plat::Exception&) {
        // Refusing the input with the reader's own error counts as a pass; only bytes that were
        // accepted must survive the round trip below.
        return true;
    }
    try {
        auto again = makeRoot(kind);
        plat::ReadComponent(canonical, *again);
        if (plat::WriteComponent(*again) != canonical) {
            std::fprintf(stderr, "record not stable: %s\n", bytes.toHex().constData());
            return false;
        }
        std::unique_ptr<plat::Component> made = plat::ReadNewComponent(canonical);
    } catch (const plat::Exception& e) {
        std::fprintf(stderr, "canonical form not readable: %s (%s)\n", e.what(), bytes.toHex().constData());
        return false;
    }
    return true;
}

bool checkJson(const QByteArray& text)
{
    plat::JsonValue v;
    try {
        v = plat::JsonValue::parse(text);
    } catch (const plat::EJsonError&) {
        return true;
    }
    // The value must survive both layouts. Parsed values are compared, not texts, because the
    // input may be spaced or escaped differently from the output.
    for (const plat::JsonFormat& f : {plat::JsonFormat::compact(), plat::JsonFormat::indented(2)}) {
        try {
            if (!(plat::JsonValue::parse(v.toJson(f)) == v)) {
                std::fprintf(stderr, "JSON not stable: %s\n", text.toHex().constData());
                return false;
            }
        } catch (const plat::EJsonError& e) {
            std::fprintf(stderr, "JSON output not readable: %s (%s)\n", e.what(), text.toHex().constData());
            return false;
        }
    }
    return true;
}

} // namespace

int main(int argc, char** argv)
{
    const int iterations = argc > 1 ? std::atoi(argv[1]) : 4000;
    rng.seed(argc > 2 ? unsigned(std::atoi(argv[2])) : 20261216u);
    registerTestClasses();

    struct Seed { QByteArray bytes; int kind; };
    std::vector<Seed> seeds = {{SampleTreeRecord(), 0}, {SampleTreeRecord(), 1}, {SampleItemRecord(), 2}};
    // The tolerant root reads a tree record with its class renamed.
    seeds[1].bytes.replace(5, 9, "TTolerantNode");
    // The class name starts at byte 5, after the four of "TPF0" and its length byte. "TTestNode"
    // has 9 characters and "TTolerantNode" 13, so the length has to change along with the name.
    seeds[1].bytes[4] = char(13);

    int failures = 0;
    for (const Seed& s : seeds) {
        // Tries every prefix, from no bytes at all up to the whole record, so the last pass checks
        // the seed unchanged.
        for (qsizetype n = 0; n <= s.bytes.size(); ++n)
            failures += !checkRecord(s.bytes.left(n), s.kind);
        for (int i = 0; i < iterations; ++i)
            failures += !checkRecord(mutate(s.bytes), s.kind);
    }
    // Up to 63 random bytes follow a valid signature, so the reader gets past it and into the
    // record itself. By default this makes 1000 inputs.
    for (int i = 0; i < iterations / 4; ++i) {
        QByteArray noise(pick(64), '\0');
        for (auto& c : noise)
            c = char(pick(256));
        failures += !checkRecord("TPF0" + noise, pick(3));
    }

    const QByteArray jsonSeeds[] = {
        R"({"a":[1,2.5,-3e10,true,false,null],"b":{"c":"d\u00fc\n","c":"dup"},"e":[],"f":{}})",
        R"([{"id":9223372036854775807,"x":-0.0,"s":"\"\\\/\b\f\r\t"},[[["deep"]]]])",
        "\xEF\xBB\xBF{\"bom\":1}",
    };
    for (const QByteArray& j : jsonSeeds) {
        for (qsizetype n = 0; n <= j.size(); ++n)
            failures += !checkJson(j.left(n));
        for (int i = 0; i < iterations; ++i)
            failures += !checkJson(mutate(j));
    }
    // Nesting this deep must end in EJsonError, not in an exhausted stack. The braces below fail
    // sooner, as an object's first key must be a string.
    failures += !checkJson(QByteArray(100000, '['));
    failures += !checkJson(QByteArray(100000, '{'));

    if (failures)
        std::fprintf(stderr, "%d failing inputs\n", failures);
    // The count itself is not returned: an exit status keeps only its low 8 bits on POSIX systems,
    // so 256 failures would look like success.
    return failures ? 1 : 0;
}
