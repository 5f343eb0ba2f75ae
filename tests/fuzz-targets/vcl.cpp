// The component-stream reader ("TPF0" node records) over the test classes
// of the platform suite: whatever reads must write back to a record that
// reads and writes again unchanged. The first byte picks the root's class.
#include "FuzzSupport.h"

#include "VclTestClasses.h"

#include <cstdio>
#include <cstdlib>
#include <memory>

using namespace vcltest;

namespace {

// The remainder lets every byte value choose a root: 7 % 3 is 1 and gives a TTolerantNode, 255 % 3
// is 0 and gives a TTestNode.
std::unique_ptr<plat::Component> makeRoot(int kind)
{
    switch (kind % 3) {
    case 0: return std::make_unique<TTestNode>(nullptr);
    case 1: return std::make_unique<TTolerantNode>(nullptr);
    default: return std::make_unique<TTestItem>(nullptr);
    }
}

void seeds()
{
    // The byte put before each record is the class selector that the run strips off again: 0 for a
    // TTestNode root, 2 for a TTestItem.
    qvfuzz::WriteSeed(QStringLiteral("tree"), '\0' + SampleTreeRecord());
    qvfuzz::WriteSeed(QStringLiteral("item"), '\2' + SampleItemRecord());
    TTestShape shape(nullptr);
    shape.kind = 1;
    shape.wide.name = "Courier New";
    shape.wide.stretch = 5;
    qvfuzz::WriteSeed(QStringLiteral("shape"), '\0' + plat::WriteComponent(shape));
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    qvfuzz::Start(argc, argv);
    registerTestClasses();
    if (qvfuzz::WritingSeeds()) {
        seeds();
        qvfuzz::SeedsDone();
    }
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // An empty input has no selector byte, and size - 1 below would wrap round to a huge length.
    if (size < 1)
        return 0;
    const int kind = data[0];
    const QByteArray bytes = qvfuzz::Input(data + 1, size - 1);
    QByteArray canonical;
    // A refusal here is an ordinary outcome for fuzzed bytes and ends the run quietly. From the
    // next try block on, the bytes are the writer's own, so the same exception aborts.
    try {
        auto root = makeRoot(kind);
        plat::ReadComponent(bytes, *root);
        canonical = plat::WriteComponent(*root);
    } catch (const plat::Exception&) {
        return 0;
    }
    try {
        auto again = makeRoot(kind);
        plat::ReadComponent(canonical, *again);
        if (plat::WriteComponent(*again) != canonical) {
            std::fprintf(stderr, "written record reads differently: %s\n", canonical.toHex().constData());
            std::abort();
        }
        // Here the reader gets no root and must make the object itself. The result is dropped, as
        // only a failure to read matters.
        std::unique_ptr<plat::Component> made = plat::ReadNewComponent(canonical);
    } catch (const plat::Exception& e) {
        std::fprintf(stderr, "written record does not read: %s\n", e.what());
        std::abort();
    }
    return 0;
}
