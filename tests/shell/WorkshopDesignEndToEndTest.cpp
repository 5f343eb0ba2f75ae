// A label designed from nothing on the real main window: a job of 2 x 2
// labels of 90 x 50 mm without fields, written through the job model, is
// opened with Open Job; in the designer (F6) a text and a Code 128 data field
// come from their ribbon buttons, four lines are typed into the data entry,
// a position is typed, a fixed text is added and deleted and the barcode is
// raised to the front from the object list, and the job saved from the file
// pane (qv-job prints what it wrote). The deletion names the fields again in z order; after
// it and after saving and reopening, each data field still shows its own
// lines in the designer and the data entry, the object list lists each field
// once and the PNG export is true size; and qv-job's print of the saved job
// reads each label's line back with zxing-cpp.
#include "tests/shell/WorkshopShellTest.h"

#include "designer/DesignBoxText.h"
#include "designer/ui/DesignBoxWidget.h"
#include "designitems/DesignBoxHelper.h"
#include "designitems/Design_Ridurado_Barcodes.h"
#include "designitems/Design_Ridurado_Items.h"
#include "document/BarCodeField.h"
#include "document/CNTSet.h"
#include "document/JobSet.h"
#include "document/LabSet.h"
#include "document/TextField.h"
#include "document/TmpSet.h"
#include "editing/DataEntry.h"
#include "editing/DataEntryClasses.h"
#include "editing/OpenFileDialog.h"
#include "foundation/Features.h"
#include "foundation/regutils.h"
#include "foundation/ui/Confirm.h"
#include "foundation/ui/Ribbon.h"
#include "shell/MainJobCommands.h"
#include "tests/barcodes/Decode2D.h"
#include "tests/support/ModalSupport.h"
#include "tests/support/TestSupport.h"
#include "tools/qv-job/JobTool.h"
#include "workshop/WorkshopClasses.h"
#include "workshop/frameRibbonBackstagePane.h"
#include "workshop/frmWorkshop.h"
#include "workshop/frmWorkshopObjectList.h"

#include <QAction>
#include <QCommandLinkButton>
#include <QApplication>
#include <QDir>
#include <QDoubleSpinBox>
#include <QFileInfo>
#include <QPlainTextEdit>
#include <QProcess>
#include <QTest>
#include <QTimer>

using namespace shelltest;
using qvtest::WhenModal;

namespace {

constexpr int32_t kLabelW = 90000, kLabelH = 50000, kLeft = 10000, kTop = 20000, kPitchX = 100000,
                  kPitchY = 60000;

QString designShotDir()
{
    const QString dir = QStringLiteral(QV_BIN_DIR) + QStringLiteral("/workshop-shots");
    QDir().mkpath(dir);
    return dir;
}

// A4, 2 x 2 labels of 90 x 50 mm, one list, no fields; up to four rows.
void writeEmptyJob(const QString& file)
{
    TJobSet job(nullptr);
    SetCurrentJob(&job);
    job.MakeNewTemplate(210000, 297000);
    job.TemplateSet->SetSplits(QStringLiteral("11,12,13,14"), QString());
    const QString list = QStringLiteral("Build 1");
    TLabelDefinition* d = job.MakeLabelDefinition(kLabelW, kLabelH, 0, list);
    for (int r = 0; r < 2; ++r)
        for (int c = 0; c < 2; ++c) {
            const int32_t l = kLeft + c * kPitchX, t = kTop + r * kPitchY;
            job.TemplateSet->MakeCutTemplate(l, t, kLabelW, kLabelH);
            job.TemplateSet->MakeUserTemplate(l, t, kLabelW, kLabelH, 0, QStringLiteral("List1"));
            job.MakeLabelBrick(l, t, kLabelW, kLabelH, 0, list, d->UserName());
        }
    ASSERT_TRUE(job.SaveTofile(file));
    SetCurrentJob(nullptr);
}

// The Code 128 read in each label of a sheet image, row by row.
QStringList designLabelCodes(const QImage& page)
{
    const double px = page.width() / 210.0;
    QStringList codes;
    for (int r = 0; r < 2; ++r)
        for (int c = 0; c < 2; ++c) {
            const QRect cell(int((kLeft + c * kPitchX) / 1000.0 * px), int((kTop + r * kPitchY) / 1000.0 * px),
                             int(kLabelW / 1000.0 * px) + 1, int(kLabelH / 1000.0 * px) + 1);
            const QStringList found = decode2d::ZxingCode128Texts(page.copy(cell));
            codes << (found.size() == 1 ? found.first() : QString());
        }
    return codes;
}

class WorkshopDesignEndToEnd : public WorkshopShellTest {
protected:
    // F6 with the designer: body runs inside the data entry.
    void inDesigner(const std::function<void(TfrmDataEntry&, TfrmWorkshop&)>& body)
    {
        bool ran = false;
        WhenModal<TfrmDataEntry>([&](TfrmDataEntry& w) {
            auto* ed = dynamic_cast<TfrmWorkshop*>(w.Editor());
            if (!ed) {
                ADD_FAILURE() << "the data entry hosts no designer";
                w.reject();
                return;
            }
            ran = true;
            w.setWindowState(Qt::WindowNoState);
            w.resize(1024, 740);
            QApplication::processEvents();
            body(w, *ed);
            QTest::mouseClick(w.btnFinish, Qt::LeftButton);
        });
        main->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(main.get()));
        QTest::keyClick(main.get(), Qt::Key_F6);
        ASSERT_TRUE(ran);
    }
};

TDesignBoxBaseItem* designItemOn(TDesignBoxWidget& box, const TQzBaseField* field, int labelIndex)
{
    TDesignBoxItemArray labels = TDesignBoxHelper::GetLabelBricks(box, false);
    for (TDesignBoxBaseItem* i : TDesignBoxHelper::GetItemsOfField(box, field))
        if (auto* f = dynamic_cast<IFieldObject*>(i); i->Visible() && f && f->GetContainer() &&
                                                     dynamic_cast<ILabelObject*>(f->GetContainer())->GetDataIndex() ==
                                                         labelIndex)
            return i;
    return nullptr;
}

// The texts a field's items show on the four labels.
QStringList shownOnLabels(TDesignBoxWidget& box, const TQzBaseField* field)
{
    QStringList shown;
    for (int l = 0; l < 4; ++l) {
        auto* t = dynamic_cast<TDesignBoxItemBaseText*>(designItemOn(box, field, l));
        shown << (t ? t->GetText() : QStringLiteral("<no item>"));
    }
    return shown;
}

// Each data field of the definition shows its own lines: the barcode the
// typed ones, every other data field none of them; and the data entry's
// list for the barcode holds the typed lines.
void expectEachFieldShowsItsOwnLines(TfrmDataEntry& w, TfrmWorkshop& ed, TLabelDefinition& def, TQzBaseField* barcode,
                                     const QStringList& lines)
{
    TDesignBoxWidget& box = ed.DesignBox();
    EXPECT_EQ(shownOnLabels(box, barcode), lines);
    for (TQzBaseField* f : def.FieldSet->FieldList) {
        if (f == barcode || f->CounterName().isEmpty())
            continue;
        for (const QString& shown : shownOnLabels(box, f))
            EXPECT_FALSE(lines.contains(shown)) << f->UserName().toStdString() << " shows " << shown.toStdString();
    }
    TDesignBoxBaseItem* bc = designItemOn(box, barcode, 0);
    ASSERT_NE(bc, nullptr);
    box.Items().DeselectAll();
    bc->SetSelected(true);
    ed.SelectItem(bc, false);
    QApplication::processEvents();
    TBuild* line = w.Layers() ? w.Layers()->CurrentLayer() : nullptr;
    ASSERT_NE(line, nullptr);
    EXPECT_EQ(line->CounterName(), barcode->CounterName()) << "the selected barcode's list is the current one";
    ASSERT_FALSE(line->Panels().empty());
    EXPECT_EQ(line->Panels().front()->Memo()->Lines(), lines);
}

TEST_F(WorkshopDesignEndToEnd, ALabelDesignedFromNothingIsSavedReopenedAndPrinted)
{
    SetDialogAutomation([](TfrmConfirm& d) { return DefaultButtonResult(d); });
    const QString file = QDir(qvtest::sandboxDir()).filePath(QStringLiteral("workshop/designed.qzj"));
    QDir().mkpath(QFileInfo(file).absolutePath());
    QFile::remove(file);
    writeEmptyJob(file);
    openWithOpenJob(file);

    const QStringList lines{QStringLiteral("CAB-001"), QStringLiteral("CAB-002"), QStringLiteral("CAB-003"),
                            QStringLiteral("CAB-004")};
    int32_t barcodeLeft = -1;
    int dataFields = 0;
    QString barcodeCounter;
    inDesigner([&](TfrmDataEntry& w, TfrmWorkshop& ed) {
        TDesignBoxWidget& box = ed.DesignBox();
        TLabelDefinition* def = CurrentJob()->Labelset->GetLabelDefinition(0);
        ASSERT_NE(def, nullptr);
        // The data entry gives the list its first row's field.
        dataFields = def->DataFieldCount();
        ed.Action(QStringLiteral("actAddDataField"))->trigger();
        ed.Action(QStringLiteral("actBarCode128Field"))->trigger();
        ASSERT_EQ(def->DataFieldCount(), dataFields + 2);
        TQzBaseField* barcode = nullptr;
        for (int i = 0; i < def->NumOfFields(); ++i)
            if (dynamic_cast<TQzBarCodeField*>(def->FieldSet->getField(i)))
                barcode = def->FieldSet->getField(i);
        ASSERT_NE(barcode, nullptr);
        // Four lines typed into the data entry for the barcode's field.
        TDesignBoxBaseItem* bc = designItemOn(box, barcode, 0);
        ASSERT_NE(bc, nullptr);
        box.Items().DeselectAll();
        bc->SetSelected(true);
        ed.SelectItem(bc, false);
        box.setFocus();
        QTest::keyClick(&box, Qt::Key_C);
        QApplication::processEvents();
        auto* memo = qobject_cast<QPlainTextEdit*>(QApplication::focusWidget());
        ASSERT_NE(memo, nullptr) << "the data entry's list takes the focus";
        memo->selectAll();
        for (int i = 0; i < lines.size(); ++i) {
            QTest::keyClicks(memo, lines[i]);
            if (i + 1 < lines.size())
                QTest::keyClick(memo, Qt::Key_Return);
        }
        QApplication::processEvents();
        QTest::qWait(100);
        // A typed position: the barcode 2 mm from its label's left edge.
        bc = designItemOn(box, barcode, 0);
        ASSERT_NE(bc, nullptr);
        box.Items().DeselectAll();
        bc->SetSelected(true);
        ed.SelectItem(bc, false);
        ed.edtLeft->setValue(2.0);
        ed.ApplyDimensionEdits(1);
        barcodeLeft = barcode->muLeft();
        EXPECT_EQ(barcodeLeft, 2000);
        // A fixed text added and deleted again; the barcode to the front.
        const int fields = def->NumOfFields();
        ed.AddFixedText(nullptr, false);
        ASSERT_EQ(def->NumOfFields(), fields + 1);
        ed.Action(QStringLiteral("actDeleteItems"))->trigger();
        EXPECT_EQ(def->NumOfFields(), fields);
        barcodeCounter = barcode->CounterName();
        expectEachFieldShowsItsOwnLines(w, ed, *def, barcode, lines);
        bc = designItemOn(box, barcode, 0);
        ASSERT_NE(bc, nullptr);
        box.Items().DeselectAll();
        bc->SetSelected(true);
        ed.SelectItem(bc, false);
        // Raised from the object list, which shows the barcode chosen.
        ASSERT_NE(ed.ObjectList(), nullptr);
        ASSERT_NE(ed.ObjectList()->ChosenEntry(), nullptr);
        ed.ObjectList()->actBringToFront->trigger();
        EXPECT_EQ(def->FieldSet->FieldList.front(), barcode);
        QApplication::processEvents();
        w.grab().save(designShotDir() + QStringLiteral("/design-end-to-end.png"));
        // "Save" from the file pane writes the job and closes the pane.
        QTest::mouseClick(ed.Ribbon1->FileButton(), Qt::LeftButton);
        ASSERT_TRUE(ed.Backstage() && ed.Backstage()->isVisible());
        QTest::mouseClick(ed.Backstage()->btnSave, Qt::LeftButton);
        EXPECT_FALSE(ed.Backstage()->isVisible());
    });
    ASSERT_GE(barcodeLeft, 0);
    {
        // What the pane saved prints every label's line.
        const QString saved = QDir(qvtest::sandboxDir()).filePath(QStringLiteral("workshop/pane-saved.png"));
        ASSERT_EQ(RunJobTool({QStringLiteral("render"), file, QStringLiteral("--page"), QStringLiteral("1"),
                              QStringLiteral("--dpi"), QStringLiteral("200"), QStringLiteral("--out"), saved}),
                  0);
        EXPECT_EQ(designLabelCodes(QImage(saved)), lines);
    }
    main->Action(QStringLiteral("actFileSave"))->trigger();

    openWithOpenJob(file);
    inDesigner([&](TfrmDataEntry& w, TfrmWorkshop& ed) {
        QTest::qWait(200);
        w.grab().save(designShotDir() + QStringLiteral("/design-end-to-end-reopened.png"));
        TLabelDefinition* def = CurrentJob()->Labelset->GetLabelDefinition(0);
        ASSERT_EQ(def->DataFieldCount(), dataFields + 2);
        TQzBaseField* front = def->FieldSet->FieldList.front();
        ASSERT_TRUE(dynamic_cast<TQzBarCodeField*>(front));
        EXPECT_EQ(front->muLeft(), barcodeLeft);
        // The deletion renamed the fields in z order; the reopened job
        // still binds each to its own series.
        EXPECT_EQ(front->CounterName(), barcodeCounter);
        expectEachFieldShowsItsOwnLines(w, ed, *def, front, lines);
        for (int l = 0; l < 4; ++l) {
            TDesignBoxBaseItem* i = designItemOn(ed.DesignBox(), front, l);
            ASSERT_NE(i, nullptr) << l;
            EXPECT_EQ(i->muPos().x - dynamic_cast<IFieldObject*>(i)->GetContainer()->muPos().x, barcodeLeft);
        }
        // The object list: the label and its fields, each once.
        ed.UpdateObjectList();
        EXPECT_EQ(ed.ObjectList()->Entries().size(), size_t(1 + def->NumOfFields()));
        // The page as a true-size picture: A4 at 96 dpi.
        const QString png = QDir(qvtest::sandboxDir()).filePath(QStringLiteral("workshop/designed-export.png"));
        QFile::remove(png);
        TfrmWorkshop::SetSaveDialog([&](QWidget*, const QString&, const QString&, const QString&, const QString&,
                                        const QString&) { return png; });
        ed.ExportPng();
        TfrmWorkshop::SetSaveDialog(nullptr);
        EXPECT_EQ(QImage(png).size(), QSize(794, 1123));
        EXPECT_EQ(designLabelCodes(QImage(png).scaled(QSize(794, 1123) * 2)), lines);
    });

    const QString png = QDir(qvtest::sandboxDir()).filePath(QStringLiteral("workshop/designed.png"));
    ASSERT_EQ(RunJobTool({QStringLiteral("render"), file, QStringLiteral("--page"), QStringLiteral("1"),
                          QStringLiteral("--dpi"), QStringLiteral("200"), QStringLiteral("--out"), png}),
              0);
    EXPECT_EQ(designLabelCodes(QImage(png)), lines);
    SetDialogAutomation(nullptr);
}

} // namespace
