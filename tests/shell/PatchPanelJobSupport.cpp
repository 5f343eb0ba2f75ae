/*
 * Prepares a folder with a two-template catalogue and drives the patch-panel designer through its
 * start-up choices and data entry. Call WritePatchPanelCatalogue before the main window is set up,
 * and ForgetPatchPanelCatalogue at the end, because the folders are passed on through environment
 * variables of the whole process. ChoosePatchPanelTile only sets up a handler, so it comes before
 * New Job; ChooseStartupStock and then TypePortLines run inside the data entry dialog. Helpers
 * that return false for a missing entry also record a test failure.
 */
#include "tests/shell/PatchPanelJobSupport.h"

#include "document/DataStreams.h"
#include "document/TmpSet.h"
#include "editing/DataEntry.h"
#include "editing/DataEntryClasses.h"
#include "editing/EdObj.h"
#include "foundation/regutils.h"
#include "foundation/ui/ImageMenu.h"
#include "panels/frmPatchPanel1.h"
#include "panels/model/classQzThermalRollPapers.h"
#include "shell/Browser.h"
#include "tests/shell/ShellTestSupport.h"
#include "tests/support/ModalSupport.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QComboBox>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>

namespace shelltest {

namespace {

// The file names must match those saved by WritePatchPanelCatalogue, and the first caption is the
// text by which the tile is found.
const char* kPatchPanelCatalogue = R"(<?xml version="1.0" encoding="UTF-8"?>
<Templates dir="Templates\">
  <Browser caption="Choose your labels"/>
  <Item><Caption>Patch panel</Caption><TemplateFile>patch.qzt</TemplateFile></Item>
  <Item><Caption>Wraps</Caption><TemplateFile>wraps.qzt</TemplateFile></Item>
</Templates>)";

} // namespace

void MakePatchPanelTemplate(TTemplateSet& ts)
{
    ts.SetPaperMuWidth(100000);
    ts.SetPaperMuHeight(50000);
    ts.SetApplication(QStringLiteral("Patch Panels"));
    ts.SetTemplateName(QStringLiteral("Patch panel 50mm"));
    ts.SetQzPartNum(QStringLiteral("PP/K4-06/50X2TW"));
    ts.MakeCutTemplate(5000, 5000, 20000, 9000);
    ts.MakeUserTemplate(5000, 5000, 20000, 9000, 0, QStringLiteral("List1"));
    ts.MakeCutTemplate(30000, 5000, 20000, 9000);
    ts.MakeUserTemplate(30000, 5000, 20000, 9000, 0, QStringLiteral("List2"));
}

bool WritePatchPanelCatalogue(const QString& root)
{
    // Everything below root is deleted first, so root must be a folder that belongs to the test
    // alone.
    QDir(root).removeRecursively();
    const QString user = root + QStringLiteral("/user/");
    QDir().mkpath(user + QStringLiteral("Templates"));
    QDir().mkpath(root + QStringLiteral("/shared/Browser/Category"));
    qputenv("QV_USER_DIR", user.toLocal8Bit());
    qputenv("QV_SHARED_DATA_DIR", (root + QStringLiteral("/shared/")).toLocal8Bit());
    // The reset has to follow both variables, or folders worked out earlier could stay in use.
    ResetDataFolderCache();
    TTemplateSet ts(nullptr);
    MakePatchPanelTemplate(ts);
    if (!ts.Save(user + QStringLiteral("Templates/patch.qzt")))
        return false;
    // The same template set is saved twice. Part number and name change; the application and the
    // label rectangles stay those of the panel stock.
    ts.SetQzPartNum(QStringLiteral("QZ-W1"));
    ts.SetTemplateName(QStringLiteral("Wrap"));
    if (!ts.Save(user + QStringLiteral("Templates/wraps.qzt")))
        return false;
    QFile xml(user + QStringLiteral("Templates.xml"));
    return xml.open(QIODevice::WriteOnly) && xml.write(kPatchPanelCatalogue) > 0;
}

void ForgetPatchPanelCatalogue()
{
    qunsetenv("QV_USER_DIR");
    qunsetenv("QV_SHARED_DATA_DIR");
    ResetDataFolderCache();
}

void ChoosePatchPanelTile()
{
    qvtest::WhenModal<TFormBrowser>([](TFormBrowser& w) {
        QApplication::processEvents();
        for (int i = 0; i < w.ImageMenu->Images().Count(); ++i)
            if (w.ImageMenu->Images().Label(i)->text() == QStringLiteral("Patch panel")) {
                QTest::mouseClick(w.ImageMenu->Images().Label(i), Qt::LeftButton);
                return;
            }
        // Cancelling closes the modal browser when the tile is missing, so the test fails instead
        // of hanging.
        ADD_FAILURE() << "no tile";
        w.SetModalResult(plat::mrCancel);
    });
}

bool ChooseStartupStock(TfrmPatchPanel& ed, int32_t rollMu, int32_t stripMu)
{
    TQzPaperSize* roll = ThermalRollPapers().FindByHeightMu(rollMu);
    TQzPaperLayout* layout = roll ? roll->FindLayoutByHeightMu(stripMu) : nullptr;
    if (!layout) {
        ADD_FAILURE() << "no " << rollMu << " roll with " << stripMu << " strips";
        return false;
    }
    // The roll goes first, as the layout belongs to it. The pair's void pointer type makes the
    // variant match the data held by the combo boxes.
    for (auto [combo, data] : {std::pair<QComboBox*, void*>{ed.cmbRollHeight2, roll}, {ed.cmbStripHeight2, layout}}) {
        const int i = combo->findData(QVariant::fromValue(data));
        if (i < 0) {
            ADD_FAILURE() << "not offered on the start-up panel";
            return false;
        }
        combo->setCurrentIndex(i);
        emit combo->activated(i);
    }
    QTest::mouseClick(ed.btnContinue, Qt::LeftButton);
    return !ed.StartupPanelShown();
}

QStringList PortLines(int n)
{
    QStringList out;
    for (int i = 1; i <= n; ++i)
        out << QStringLiteral("P%1").arg(i, 2, 10, QLatin1Char('0'));
    return out;
}

bool TypePortLines(TfrmDataEntry& w, TfrmPatchPanel& ed, const QStringList& lines)
{
    ed.SelectPanelSplit(&ed.PanelDesigner(), &ed.LabelDesigner(), &ed.ViewController(), 1, 0, 0, true);
    QApplication::processEvents();
    TBuild* line = w.Layers() ? w.Layers()->CurrentLayer() : nullptr;
    if (!line) {
        ADD_FAILURE() << "no data entry line";
        return false;
    }
    auto* memo = reinterpret_cast<QPlainTextEdit*>(line->getPanel(0)->Memo());
    w.activateWindow();
    memo->setFocus();
    for (int i = 0; i < lines.size(); ++i) {
        // Return is pressed between lines and not after the last, so that 30 lines give 30 entries
        // without an empty one at the end.
        if (i > 0)
            QTest::keyClick(memo, Qt::Key_Return);
        QTest::keyClicks(memo, lines[i]);
    }
    w.RunBufferTimer();
    // The wait ends when the stream holds exactly as many entries as were typed; a timeout gives
    // false.
    return WaitFor([&] {
        TSplitDataStream* s = ed.DataStreams().GetSplitStream(0, 0, 0);
        return s && s->Count() == lines.size();
    });
}

} // namespace shelltest
