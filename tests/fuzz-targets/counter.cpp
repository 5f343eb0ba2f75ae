// Counter files: one counter set record holding the counter named like the
// file, loaded into the open job.
#include "DocumentTarget.h"

namespace {
QString g_file;
}

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    qvfuzz::StartDocument(argc, argv);
    g_file = qvfuzz::Sandbox() + QStringLiteral("/Build 1.qzc");
    const qvfuzz::SampleFiles f = qvfuzz::SaveSample();
    if (qvfuzz::WritingSeeds()) {
        qvfuzz::WriteSeed(QStringLiteral("sample"), qvfuzz::SavedContent(f.counter));
        qvfuzz::SeedsDone();
    }
    // The open job has the counter the file replaces.
    qvfuzz::g_job->LoadFromFile(f.job, false);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    qvfuzz::WriteFile(QStringLiteral("Build 1.qzc"), qvfuzz::Input(data, size));
    qvfuzz::g_job->LoadCounterFromFile(g_file);
    return 0;
}
