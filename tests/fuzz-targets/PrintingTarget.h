#pragma once
// Set-up shared by the label-stock targets (VozeRuv files, RFID tag data,
// the print log): the program's dialogs answered with their default button
// and a private shared data folder.
#include "FuzzSupport.h"

#include "foundation/ui/Confirm.h"
#include "foundation/FoundationClasses.h"
#include "printing/Material.h"

#include <QDir>

namespace qvfuzz {

inline void StartPrinting(int* argc, char*** argv)
{
    Start(argc, argv);
    registerFoundationClasses();
    const QString shared = Sandbox() + QStringLiteral("/shared");
    QDir().mkpath(shared);
    qputenv("QV_SHARED_DATA_DIR", shared.toLocal8Bit());
    qputenv("QV_DATA_DIR", shared.toLocal8Bit());
    SetDialogAutomation([](TfrmConfirm& d) { return DefaultButtonResult(d); });
}

// A material record with every field the stock files and tags hold.
inline void FillSampleMaterial(TMaterial& r, std::initializer_list<int> used)
{
    r.SetOrderCode(QStringLiteral("QZ-ORDER-0042"));
    r.SetSoftware(QStringLiteral("QZ1701-300"));
    r.SetDescription(QStringLiteral("Cable wraps 25 x 38"));
    r.SetQuantity(12000);
    r.SetBatchCode(QStringLiteral("BATCH-77"));
    r.SetnVertical(2);
    r.SetnHorizontal(3);
    r.SetBuffer(120);
    r.SetOEMStamp(17);
    r.SetStampedBy(QStringLiteral("jd"));
    r.SetWastage(3);
    r.SetVersionText(QStringLiteral("6.1.0.12"));
    r.SetURLYouTube(QStringLiteral("yt01"));
    r.SetURLBuyUK(QStringLiteral("uk2"));
    r.SetURLBuyUS(QStringLiteral("us03"));
    for (int u : used)
        r.Box().PutRollInBox(1000, u);
    r.CalcAbsQty(int32_t(used.size()));
}

} // namespace qvfuzz
