// A patch-panel job of New Job printed through the main window into the
// capture spooler: what its port labels carry beside their text reaches
// the printer. The printer's page pictures are carved out of the DPL stream
// by an independent reader (dpl_pictures.py); a symbol wheel on the ports'
// line prints on every label, and the line's field made a Code 128 prints
// codes that zxing-cpp reads back as the ports' values.
#include "tests/shell/PanelShellTest.h"
#include "tests/shell/ShellTestSupport.h"
#include "tests/shell/VirtualPrintClock.h"
#include "tests/barcodes/Decode2D.h"

#include "barcodes/BarData.h"
#include "barcodes/SymbolsClass.h"
#include "document/CNTSet.h"
#include "document/CntSetHelpers.h"
#include "document/DataStreams.h"
#include "document/JobSet.h"
#include "document/LabSet.h"
#include "document/LabSetHelpers.h"
#include "document/TextField.h"
#include "document/TmpSet.h"
#include "editing/DataEntry.h"
#include "foundation/regutils.h"
#include "panels/PanelViewController.h"
#include "panels/frmPatchPanel1.h"
#include "panels/model/Designer_Labels.h"
#include "panels/model/Designer_Panel.h"
#include "panels/model/classQzThermalRollPapers.h"
#include "platform/spooler/CaptureSpooler.h"
#include "printing/ThermalPrinter.h"
#include "printing/ui/FormOptions.h"
#include "shell/PrintStockHooks.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QTransform>

using namespace shelltest;

namespace {

const QString kPanelQueue = QStringLiteral("QvThermalPanel");

// The page pictures of a DPL stream as dpl_pictures.py carves them, turned
// from across the print head to along the roll.
std::vector<QImage> panelPrintedPages(const QByteArray& stream)
{
    QTemporaryDir dir;
    QFile f(dir.filePath(QStringLiteral("panel.dpl")));
    if (stream.isEmpty() || !f.open(QIODevice::WriteOnly) || f.write(stream) != stream.size()) {
        ADD_FAILURE() << "nothing printed";
        return {};
    }
    f.close();
    QProcess p;
    p.start(QStringLiteral("python3"),
            {QStringLiteral(QV_SOURCE_DIR "/tests/designitems/dpl_pictures.py"), f.fileName(), dir.path()});
    if (!p.waitForFinished(120000) || p.exitCode() != 0) {
        ADD_FAILURE() << p.readAllStandardError().toStdString();
        return {};
    }
    std::vector<QImage> pages;
    for (const QJsonValue& v : QJsonDocument::fromJson(p.readAllStandardOutput()).array())
        pages.push_back(QImage(v.toObject().value(QStringLiteral("file")).toString())
                            .transformed(QTransform().rotate(90)));
    if (pages.empty())
        ADD_FAILURE() << "no pictures";
    return pages;
}

int inkOf(const std::vector<QImage>& pages)
{
    int ink = 0;
    for (const QImage& page : pages)
        for (int y = 0; y < page.height(); ++y)
            for (int x = 0; x < page.width(); ++x)
                ink += qGray(page.pixel(x, y)) < 128 ? 1 : 0;
    return ink;
}

class PatchPanelPrint : public PanelCatalogueTest {
protected:
    void SetUp() override
    {
        SetUpCatalogue(QStringLiteral("patch-panel-print"), QStringLiteral("Patch panel"),
                       [](TTemplateSet& ts) {
                           ts.SetPaperMuWidth(100000);
                           ts.SetPaperMuHeight(50000);
                           ts.SetApplication(QStringLiteral("Patch Panels"));
                           ts.SetTemplateName(QStringLiteral("Patch panel 50mm"));
                           ts.SetQzPartNum(QStringLiteral("PP/K4-06/50X2TW"));
                           ts.MakeCutTemplate(5000, 5000, 20000, 9000);
                           ts.MakeUserTemplate(5000, 5000, 20000, 9000, 0, QStringLiteral("List1"));
                           ts.MakeCutTemplate(30000, 5000, 20000, 9000);
                           ts.MakeUserTemplate(30000, 5000, 20000, 9000, 0, QStringLiteral("List2"));
                       },
                       {QStringLiteral("PatchPanel"), QStringLiteral("Designer")});
        spooler = std::make_shared<plat::CaptureSpooler>();
        spooler->addPrinter(kPanelQueue);
        plat::setDefaultSpooler(spooler);
        ThermalPrinter::SetSpoolerPrinterName(kPanelQueue);
        WriteRegString(0, QStringLiteral("Printers"), QStringLiteral("ThermalInitDelay"), QStringLiteral("0"));
        printClock.Install();
        PrintStockHooks() = {};
        PrintStockHooks().Log = [](int32_t, int32_t, const QString&, TMaterial&, int, int32_t) {};
        main->FPort = kPanelQueue;
    }
    void TearDown() override
    {
        PanelCatalogueTest::TearDown();
        printClock.Restore();
        plat::setDefaultSpooler(nullptr);
        ThermalPrinter::SetSpoolerPrinterName(QString());
        PrintStockHooks() = {};
    }
    static void chooseData(QComboBox* c, void* data)
    {
        const int i = c->findData(QVariant::fromValue(data));
        ASSERT_GE(i, 0);
        c->setCurrentIndex(i);
        emit c->activated(i);
    }
    // New Job on the panel stock: 9 mm strips, the ports' line typed.
    void newPanelJob(const QStringList& lines)
    {
        ChooseTileWhenShown(QStringLiteral("Patch panel"));
        bool hosted = false;
        qvtest::WhenModal<TfrmDataEntry>([&](TfrmDataEntry& w) {
            auto* ed = dynamic_cast<TfrmPatchPanel*>(w.Editor());
            hosted = ed != nullptr;
            if (!ed) {
                w.reject();
                return;
            }
            w.resize(1024, 740);
            ASSERT_TRUE(WaitFor([&] { return ed->StartupPanelShown(); }));
            TQzPaperSize* roll = ThermalRollPapers().FindByHeightMu(50000);
            chooseData(ed->cmbRollHeight2, roll);
            chooseData(ed->cmbStripHeight2, roll->FindLayoutByHeightMu(9000));
            QTest::mouseClick(ed->btnContinue, Qt::LeftButton);
            ed->SelectPanelSplit(&ed->PanelDesigner(), &ed->LabelDesigner(), &ed->ViewController(), 1, 0, 0, true);
            QApplication::processEvents();
            ASSERT_TRUE(typeIntoCurrentLine(w, lines));
            ASSERT_TRUE(WaitFor([&] {
                TSplitDataStream* s = ed->DataStreams().GetSplitStream(0, 0, 0);
                return s && s->Count() == lines.size();
            }));
            ed->UpdateTemplate();
            QTest::mouseClick(w.btnFinish, Qt::LeftButton);
        });
        run("actFileNew");
        ASSERT_TRUE(WaitFor([&] { return !QApplication::activeModalWidget(); }));
        ASSERT_TRUE(hosted) << "not the patch-panel designer";
    }
    // The whole job printed once: the pages the printer got.
    std::vector<QImage> print()
    {
        spooler->clear();
        answers = {plat::mrOk};
        QTimer options;
        options.setInterval(5);
        QObject::connect(&options, &QTimer::timeout, [&] {
            if (auto* o = dynamic_cast<TFormOptions*>(QApplication::activeModalWidget())) {
                options.stop();
                o->edCopies->setText(QStringLiteral("1"));
                o->btnOKClick();
            }
        });
        options.start();
        main->UpdateMenus();
        EXPECT_TRUE(main->Action(QStringLiteral("actFilePrint"))->isEnabled());
        main->Action(QStringLiteral("actFilePrint"))->trigger();
        options.stop();
        QByteArray stream;
        for (const auto& d : spooler->documents())
            stream += d.bytes();
        return panelPrintedPages(stream);
    }
    static TCounter* portCounter()
    {
        return TCounterSetHelper::GetCounterByBuildListRow(*CurrentJob()->CounterSet, 1, 1, 1);
    }
    static TQzBaseField* portField()
    {
        return TLabelDefinitionSetHelper::GetFieldByBuildListRow(*CurrentJob()->Labelset->LabelDefinitionSet, 1, 1,
                                                                 1);
    }

    std::shared_ptr<plat::CaptureSpooler> spooler;
    VirtualPrintClock printClock;
};

TEST_F(PatchPanelPrint, APortLinesSymbolAndBarcodePrint)
{
    const QStringList values{QStringLiteral("11"), QStringLiteral("22"), QStringLiteral("33"),
                             QStringLiteral("44")};
    newPanelJob(values);
    ASSERT_NE(portCounter(), nullptr);
    ASSERT_NE(dynamic_cast<TQzTextField*>(portField()), nullptr);
    const std::vector<QImage> plain = print();
    ASSERT_FALSE(plain.empty());
    plain.front().save(shotPath(QStringLiteral("printed-port-plain.png")));
    const int plainInk = inkOf(plain);
    ASSERT_GT(plainInk, 0);

    // A symbol on the ports' line, the values emptied: every label prints it.
    TWheel* text = portCounter()->getWheel(0);
    ASSERT_NE(text, nullptr);
    ASSERT_FALSE(text->HasObject());
    const TCogList kept = text->Cogs;
    text->Cogs = QStringList{QString(), QString(), QString(), QString()};
    TSymObject sym(QStringLiteral("DejaVu Sans"));
    sym.SetSymbol(QChar(0x25A0)); // a black square
    portCounter()->MakeNewWheel(QStringLiteral("S"))->SetSymObj(&sym);
    const std::vector<QImage> withSymbol = print();
    ASSERT_FALSE(withSymbol.empty());
    withSymbol.front().save(shotPath(QStringLiteral("printed-port-symbols.png")));
    const int symbolInk = inkOf(withSymbol);
    EXPECT_GT(symbolInk, plainInk) << "four squares, each darker than a two-digit value";
    text->Cogs = kept;

    // Without it, the line's field made a Code 128: the codes print.
    TCounter* c = portCounter();
    c->DestroyWheel(QStringLiteral("S"));
    TLabelDefinition* def = TLabelDefinitionSetHelper::GetLabelDefinitionByBuildList(
        *CurrentJob()->Labelset->LabelDefinitionSet, 0, 0);
    ASSERT_NE(def, nullptr);
    ASSERT_NE(def->MakeTextIntoBarCodeField(portField(), int(bcCode128)), nullptr);
    const std::vector<QImage> coded = print();
    ASSERT_FALSE(coded.empty());
    QStringList codes;
    for (size_t i = 0; i < coded.size(); ++i) {
        coded[i].save(shotPath(QStringLiteral("printed-port-codes-%1.png").arg(i)));
        codes << decode2d::ZxingCode128Texts(coded[i]);
    }
    for (const QString& v : values)
        EXPECT_TRUE(codes.contains(v)) << v.toStdString() << " in " << codes.join(',').toStdString();
}

} // namespace
