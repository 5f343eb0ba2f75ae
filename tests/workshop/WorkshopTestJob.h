#pragma once
// A label job the designer lays out: the developers' sample sheet (A4, 5 x
// 20 labels, or the 104 mm roll) with one list "Build 1" (the name the data
// entry gives a build's only list) whose labels hold a text and a Code 128
// field of their value, and `values` values 1 ... values in the list's
// counter; more fixed texts per label for the benchmark.
#include "barcodes/BarData.h"
#include "document/CNTSet.h"
#include "document/JobSet.h"
#include "document/LabSet.h"
#include "document/TextField.h"
#include "document/TmpSet.h"
#include "tools/qv-job/JobTool.h"

#include <QStringList>

namespace wstest {

// The same on a page of the given geometry.
inline void MakeDesignerJob(TJobSet& job, int values, const jobtool::SampleLayout& g, bool thermal = false,
                            int fieldsPerLabel = 2)
{
    jobtool::InitJobTool();
    SetCurrentJob(&job);
    job.MakeNewTemplate(g.paperW, g.paperH);
    TTemplateSet* ts = job.TemplateSet;
    if (thermal)
        ts->FMedia = QStringLiteral("T");
    const QString list = QStringLiteral("Build 1");
    QStringList cogs;
    for (int v = 1; v <= values; ++v)
        cogs << QString::number(v);
    job.CounterSet->MakeNewCounter(list)->MakeNewWheel(QString())->Cogs = cogs;
    TLabelDefinition* d = job.MakeLabelDefinition(g.labelW, g.labelH, 0, list);
    auto* text = static_cast<TQzTextField*>(d->MakeTextField(1000, 500, 20000, 4000, QString()));
    text->SetCounterName(list);
    text->SetFitMe(false);
    d->MakeBarCodeField(1000, 5000, g.labelW - 2000, g.labelH - 5500, QString(), bcCode128)->SetCounterName(list);
    // More fields for the benchmark's busier labels.
    for (int f = 2; f < fieldsPerLabel; ++f)
        static_cast<TQzTextField*>(d->MakeTextField(22000, 500 + (f - 2) * 1500, 10000, 1400, QString()))
            ->SetFixedText(QStringLiteral("F%1").arg(f));
    for (int r = 0; r < g.down; ++r)
        for (int c = 0; c < g.across; ++c) {
            const int32_t l = g.left + c * g.pitchX, t = g.top + r * g.pitchY;
            ts->MakeCutTemplate(l, t, g.labelW, g.labelH);
            ts->MakeUserTemplate(l, t, g.labelW, g.labelH, 0, QStringLiteral("List1"));
            job.MakeLabelBrick(l, t, g.labelW, g.labelH, 0, list, d->UserName());
        }
    job.SetAltered(false);
}

inline void MakeDesignerJob(TJobSet& job, int values, bool thermal = false, int fieldsPerLabel = 2)
{
    MakeDesignerJob(job, values, jobtool::SampleGeometry(thermal), thermal, fieldsPerLabel);
}

} // namespace wstest
