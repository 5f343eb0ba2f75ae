// A patch-panel job of New Job printed through the main window into the
// capture spooler: what its port labels carry beside their text reaches
// the printer. The printer's page pictures are carved out of the DPL stream
// by an independent reader (dpl_pictures.py); a symbol wheel on the ports'
// line prints on every label, and the line's field made a Code 128 prints
// codes that zxing-cpp reads back as the ports' values.
#include "tests/shell/PanelShellTest.h"
#include "tests/shell/PatchPanelJobSupport.h"
#include "tests/shell/ShellTestSupport.h"
#include "tests/shell/ThermalCaptureSupport.h"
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
#include "panels/frmPatchPanel1.h"
#include "platform/spooler/CaptureSpooler.h"
#include "printing/ThermalPrinter.h"
#include "shell/PrintStockHooks.h"

#include <QApplication>
#include <QDir>
#include <QImage>
#include <QTest>

using namespace shelltest;

namespace {

const QString kPanelQueue = QStringLiteral("QvThermalPanel");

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
        SetUpCatalogue(QStringLiteral("patch-panel-print"), QStringLiteral("Patch panel"), MakePatchPanelTemplate,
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
            ASSERT_TRUE(ChooseStartupStock(*ed, 50000, 9000));
            ASSERT_TRUE(TypePortLines(w, *ed, lines));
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
        answers = {plat::mrOk};
        return CarvedDplPages(PrintWholeJobToCapture(*main, *spooler));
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
