// Job files: the node records of a job (plain, as the container holds them)
// loaded into the open job; a job that loads must save again.
#include "DocumentTarget.h"

#include <QBuffer>

#include <cstdio>
#include <cstdlib>

namespace {
QString g_file;
}

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    qvfuzz::StartDocument(argc, argv);
    g_file = qvfuzz::Sandbox() + QStringLiteral("/input.qzj");
    if (qvfuzz::WritingSeeds()) {
        const qvfuzz::SampleFiles f = qvfuzz::SaveSample();
        qvfuzz::WriteSeed(QStringLiteral("sample"), qvfuzz::SavedContent(f.job));
        TJobSet empty(nullptr);
        SetCurrentJob(&empty);
        empty.MakeNewTemplate(210000, 297000);
        const QString path = qvfuzz::Sandbox() + QStringLiteral("/empty.qzj");
        empty.SaveTofile(path);
        SetCurrentJob(qvfuzz::g_job);
        qvfuzz::WriteSeed(QStringLiteral("new-page"), qvfuzz::SavedContent(path));
        qvfuzz::SeedsDone();
    }
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    qvfuzz::WriteFile(QStringLiteral("input.qzj"), qvfuzz::Input(data, size));
    if (qvfuzz::g_job->LoadFromFile(g_file, true)) {
        QBuffer out;
        out.open(QIODevice::ReadWrite);
        if (!qvfuzz::g_job->JobToStream(out, false)) {
            std::fprintf(stderr, "a job that loaded does not save\n");
            std::abort();
        }
    }
    return 0;
}
