/*
 * Builds a whole job through the job's own Make calls: first the templates, then a counter, GS1
 * data, a label definition with its fields, a brick and a picture. The counter, the GS1 data, the
 * fields and the brick are tied by the one name "Build 1", so change it in all of them together.
 * The GS1 data goes into the shared GS1JobCollection() and not into the job, so a caller that
 * drops the job must clear that collection too.
 */
#include "SampleJob.h"

#include "barcodes/SymbolsClass.h"
#include "barcodes/classGS1Data.h"
#include "document/CNTSet.h"
#include "document/Fieldobj.h"
#include "document/GraphicPool.h"
#include "document/JobSet.h"
#include "document/LabSet.h"
#include "document/TmpSet.h"
#include "platform/vcl/ClassRegistry.h"

#include <QDir>
#include <QImage>

#include <memory>

void FillSampleJob(TJobSet& j, const QString& dir)
{
    j.MakeNewTemplate(100000, 60000);
    TTemplateSet* ts = j.TemplateSet;
    TLabelDefinition* pre = ts->MakePrePrintLabelDefinition(40000, 20000, QStringLiteral("Logo"));
    pre->MakeField(plat::FindClass(QStringLiteral("TQzTextField")), 1000, 1000, 8000, 4000, QString());
    ts->MakeCutTemplate(5000, 5000, 40000, 20000)->SetLabelDefinition(pre);
    ts->MakeUserTemplate(6000, 6000, 30000, 15000, 0, QStringLiteral("List1"));
    ts->MakeNewUTLS(QStringLiteral("Two"));
    ts->MakeUserTemplate(6000, 6000, 10000, 15000, 0, QStringLiteral("List1"));
    ts->MakeCurrentUTLS(0);
    TCounter* c = j.CounterSet->MakeNewCounter(QStringLiteral("Build 1"));
    c->MakeNewWheel(QString())->SetCommaText(QStringLiteral("A,B,C"));
    TSymObject sym(QStringLiteral("Wingdings"));
    c->MakeNewWheel(QString())->SetSymObj(&sym);
    auto data = std::make_unique<TGS1BuildData>();
    data->SetBuildNumber(1);
    data->SetCounterUserName(QStringLiteral("Build 1"));
    data->Add(std::make_unique<TGS1DataItem>(QStringLiteral("01"), QStringLiteral("09506000134352")));
    GS1JobCollection().Add(std::move(data));
    TLabelDefinition* d = j.MakeLabelDefinition(30000, 15000, 0, QStringLiteral("Build 1"));
    const char* kinds[] = {"TQzTextField", "TQzBarCodeField", "TQzGraphicField", "TQzLineField", "TQzStarField"};
    int32_t left = 500;
    for (const char* k : kinds) {
        if (const plat::ClassInfo* info = plat::FindClass(QString::fromLatin1(k)))
            d->MakeField(info, left, 1000, 4000, 4000, QString())->SetCounterName(QStringLiteral("Build 1"));
        // Steps on even when a class is not registered and its field is left out, so the others
        // keep their places: 500, 5500, 10500, 15500 and 20500.
        left += 5000;
    }
    j.MakeLabelBrick(6000, 6000, 30000, 15000, 0, QStringLiteral("Build 1"), d->UserName());
    QImage img(6, 4, QImage::Format_RGB32);
    img.fill(Qt::red);
    const QString png = QDir(dir).filePath(QStringLiteral("logo.png"));
    // The picture must be on disk before the pool loads it by path; save() does not create dir.
    img.save(png, "PNG");
    j.GraphicPool->GraphicFromFile(png, true, false);
}

