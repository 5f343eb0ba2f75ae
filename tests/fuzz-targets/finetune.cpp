// Fine-tune files (".qzf"): a component resource holding one TFineTune
// record; what reads must write back to the same shifts.
#include "DocumentTarget.h"

#include "document/JobInfo.h"

#include <cstdio>
#include <cstdlib>

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    qvfuzz::StartDocument(argc, argv);
    if (qvfuzz::WritingSeeds()) {
        TFineTune t;
        t.SetmuLeftShift(-1500);
        // The shifts cover both signs, a value beyond 16 bits (70000) and one just above the
        // 32-bit minimum.
        t.SetmuTopShift(250);
        t.SetmuWidthShift(70000);
        t.SetmuHeightShift(-2147483647);
        qvfuzz::WriteSeed(QStringLiteral("shifts"), t.ToFileBytes());
        qvfuzz::WriteSeed(QStringLiteral("zero"), TFineTune().ToFileBytes());
        qvfuzz::SeedsDone();
    }
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    TFineTune t;
    // Refused bytes are a normal outcome; only a record that reads has to survive the round trip.
    if (!t.FromFileBytes(qvfuzz::Input(data, size)))
        return 0;
    TFineTune back;
    // The order matters: back is compared only once it has read the bytes that t wrote.
    if (!back.FromFileBytes(t.ToFileBytes()) || !back.Equals(t)) {
        std::fprintf(stderr, "a fine tune that read does not write back\n");
        std::abort();
    }
    return 0;
}
