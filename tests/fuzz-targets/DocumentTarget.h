#pragma once
// Set-up shared by the job, template, counter and fine-tune targets: the
// document classes registered, the program's dialogs answered with their
// default button, and an open job (the current one) that loads replace.
// Seeds are the node records of the sample job, as the program saves them.
#include "FuzzSupport.h"

#include "SampleJob.h"
#include "barcodes/BarCodes.h"
#include "barcodes/classGS1Data.h"
#include "document/DocumentClasses.h"
#include "document/JobSet.h"
#include "foundation/ui/Confirm.h"
#include "foundation/FileUtil.h"
#include "foundation/FoundationClasses.h"
#include "foundation/ProductInfo.h"

#include <QDir>

namespace qvfuzz {

inline TJobSet* g_job = nullptr;

inline void StartDocument(int* argc, char*** argv)
{
    Start(argc, argv);
    registerFoundationClasses();
    registerBarcodeClasses();
    registerDocumentClasses();
    ProductInfo().FileVersion = QStringLiteral("6.1.2.30");
    SetDialogAutomation([](TfrmConfirm& d) { return DefaultButtonResult(d); });
    g_job = new TJobSet(nullptr);
    SetCurrentJob(g_job);
}

// The plain content of a file the program saved (its container unlocked).
inline QByteArray SavedContent(const QString& path)
{
    TLockedStream s;
    s.LoadFromFile(path, DataFileKey());
    return s.Content();
}

// The sample job saved as a job, template and counter file; the paths.
struct SampleFiles {
    QString job, templ, counter;
};
inline SampleFiles SaveSample()
{
    const QDir dir(Sandbox());
    auto* source = new TJobSet(nullptr);
    SetCurrentJob(source);
    FillSampleJob(*source, Sandbox());
    SampleFiles f{dir.filePath(QStringLiteral("sample.qzj")), dir.filePath(QStringLiteral("sample.qzt")),
                  dir.filePath(QStringLiteral("Build 1.qzc"))};
    source->SaveTofile(f.job);
    source->SaveTemplateSet(f.templ);
    source->SaveCounterTofile(f.counter);
    SetCurrentJob(g_job);
    delete source;
    GS1JobCollection().Clear();
    return f;
}

} // namespace qvfuzz
