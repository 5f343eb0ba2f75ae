// Template files: a component resource of a template set loaded into the
// open job's template.
#include "DocumentTarget.h"

namespace {
QString g_file;
}

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    qvfuzz::StartDocument(argc, argv);
    g_file = qvfuzz::Sandbox() + QStringLiteral("/input.qzt");
    if (qvfuzz::WritingSeeds()) {
        const qvfuzz::SampleFiles f = qvfuzz::SaveSample();
        qvfuzz::WriteSeed(QStringLiteral("sample"), qvfuzz::SavedContent(f.templ));
        qvfuzz::SeedsDone();
    }
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    qvfuzz::WriteFile(QStringLiteral("input.qzt"), qvfuzz::Input(data, size));
    qvfuzz::g_job->LoadTemplateSet(g_file);
    return 0;
}
