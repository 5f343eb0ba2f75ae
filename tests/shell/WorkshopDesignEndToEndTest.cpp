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

#include "editing/BuildSettingsControls.h"

#include "designer/DesignBoxText.h"
#include "designer/ui/DesignBoxWidget.h"
#include "designitems/DesignBoxHelper.h"
#include "designitems/Design_Ridurado_Barcodes.h"
#include "designitems/Design_Ridurado_Items.h"
#include "document/BarCodeField.h"
#include "document/CNTSet.h"
#include "document/CntSetHelpers.h"
#include "document/JobSet.h"
#include "document/LabSet.h"
#include "document/TextField.h"
#include "document/TmpSet.h"
#include "editing/BaseBuildForm.h"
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
#include "editing/DataEntryClasses.h"
#include "shell/MainPrint.h"
#include "workshop/frameRibbonBackstagePane.h"
#include "workshop/frmWorkshop.h"
#include "workshop/frmWorkshopCopyData.h"
#include "workshop/frmWorkshopObjectList.h"

#include <QAction>
#include <QCommandLinkButton>
#include <QApplication>
#include <QDir>
#include <QDoubleSpinBox>
#include <QFileInfo>
#include <QFontComboBox>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPlainTextEdit>
#include <QPrinter>
#include <QProcess>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <QTreeWidget>
#include <QContextMenuEvent>
#include <QMenu>
#include <QScrollBar>

#include <climits>
#include <optional>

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

// Selects the field's item on the first label alone, as a click would.
bool selectOnFirstLabel(TfrmWorkshop& ed, const TQzBaseField* field)
{
    TDesignBoxBaseItem* item = designItemOn(ed.DesignBox(), field, 0);
    if (!item)
        return false;
    ed.DesignBox().Items().DeselectAll();
    item->SetSelected(true);
    ed.SelectItem(item, false);
    return true;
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
    ASSERT_TRUE(selectOnFirstLabel(ed, barcode));
    QApplication::processEvents();
    TBuild* line = w.Layers() ? w.Layers()->CurrentLayer() : nullptr;
    ASSERT_NE(line, nullptr);
    EXPECT_EQ(line->CounterName(), barcode->CounterName()) << "the selected barcode's list is the current one";
    ASSERT_FALSE(line->Panels().empty());
    EXPECT_EQ(line->Panels().front()->Memo()->Lines(), lines);
}

// Selects the field's item on the first label, types a key on the canvas
// (the data entry's list takes the focus) and types the lines there.
void typeLines(TfrmWorkshop& ed, TQzBaseField* field, const QStringList& lines)
{
    TDesignBoxWidget& box = ed.DesignBox();
    ASSERT_TRUE(selectOnFirstLabel(ed, field));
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
}

// The Code 128s an independent reader (pdftoppm, then zxing-cpp) finds in
// each label of a PDF page of the sheet.
QStringList pdfLabelCodes(const QString& pdf)
{
    const QString stem = QFileInfo(pdf).absolutePath() + QStringLiteral("/pdfpage");
    QProcess p;
    p.start(QStringLiteral("pdftoppm"), {QStringLiteral("-r"), QStringLiteral("200"), QStringLiteral("-png"),
                                         QStringLiteral("-singlefile"), pdf, stem});
    if (!p.waitForFinished(60000) || p.exitCode() != 0) {
        ADD_FAILURE() << "pdftoppm: " << p.readAllStandardError().toStdString();
        return {};
    }
    return designLabelCodes(QImage(stem + QStringLiteral(".png")));
}

// A point of the canvas's viewport where a click finds the item (the one
// nearest its centre that no other item covers).
QPoint viewportCentre(TDesignBoxWidget& box, TDesignBoxBaseItem* item)
{
    const TRect r = item->RectPixels().Normalized();
    const TPoint off = box.PageOffset();
    const int cx = (r.Left + r.Right) / 2, cy = (r.Top + r.Bottom) / 2;
    QPoint at(cx, cy);
    int best = INT_MAX;
    for (int y = r.Top + 1; y < r.Bottom; y += 2)
        for (int x = r.Left + 1; x < r.Right; x += 2)
            if (const int d = std::abs(x - cx) + std::abs(y - cy); d < best && box.Items().ItemAtPos(x, y) == item) {
                best = d;
                at = QPoint(x, y);
            }
    return {at.x() + off.x - box.horizontalScrollBar()->value(), at.y() + off.y - box.verticalScrollBar()->value()};
}

// A click on an item gives the canvas the keyboard: the arrows move the
// item, Delete acts on it, and the data entry's lines stay as typed. A
// right-click selects the item under the pointer before its menu acts.
TEST_F(WorkshopDesignEndToEnd, AClickOnTheCanvasGivesItTheKeyboard)
{
    QStringList told;
    SetDialogAutomation([&told](TfrmConfirm& d) {
        told << d.GetPrompt();
        // The delete question is answered No: what it asks about is the test.
        return d.GetPrompt().startsWith(QLatin1String("Delete ")) ? int(plat::mrNo) : DefaultButtonResult(d);
    });
    const QString file = QDir(qvtest::sandboxDir()).filePath(QStringLiteral("workshop/keyboard.qzj"));
    QDir().mkpath(QFileInfo(file).absolutePath());
    QFile::remove(file);
    writeEmptyJob(file);
    openWithOpenJob(file);
    const QStringList lines{QStringLiteral("TH-111"), QStringLiteral("TH-112"), QStringLiteral("TH-113"),
                            QStringLiteral("TH-114")};
    inDesigner([&](TfrmDataEntry& w, TfrmWorkshop& ed) {
        TDesignBoxWidget& box = ed.DesignBox();
        TLabelDefinition* def = CurrentJob()->Labelset->GetLabelDefinition(0);
        ASSERT_NE(def, nullptr);
        ed.Action(QStringLiteral("actBarCode128Field"))->trigger();
        TQzBaseField* barcode = nullptr;
        for (int i = 0; i < def->NumOfFields(); ++i)
            if (dynamic_cast<TQzBarCodeField*>(def->FieldSet->getField(i)))
                barcode = def->FieldSet->getField(i);
        ASSERT_NE(barcode, nullptr);
        typeLines(ed, barcode, lines);
        ASSERT_FALSE(::testing::Test::HasFatalFailure());
        TBuild* line = w.Layers() ? w.Layers()->CurrentLayer() : nullptr;
        ASSERT_NE(line, nullptr);
        auto typed = [&] { return line->Panels().front()->Memo()->Lines(); };
        ASSERT_EQ(typed(), lines);

        // Nothing selected: the click is a change of selection.
        box.Items().DeselectAll();
        ed.NothingSelected();
        QApplication::processEvents();
        TDesignBoxBaseItem* item = designItemOn(box, barcode, 0);
        ASSERT_NE(item, nullptr);
        QTest::mouseClick(box.viewport(), Qt::LeftButton, {}, viewportCentre(box, item));
        QApplication::processEvents();
        EXPECT_EQ(QApplication::focusWidget(), &box)
            << (QApplication::focusWidget() ? QApplication::focusWidget()->metaObject()->className() : "none");
        ASSERT_TRUE(item->Selected());
        const TPoint before = item->muPos();
        QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : &box, Qt::Key_Right);
        QApplication::processEvents();
        item = designItemOn(box, barcode, 0);
        ASSERT_NE(item, nullptr);
        EXPECT_GT(item->muPos().x, before.x) << "the arrow moved the item";
        EXPECT_EQ(typed(), lines);

        // A fixed text below the barcode.
        ed.AddFixedText(nullptr, false);
        TQzBaseField* fixed = def->FieldSet->FieldList.back();
        ASSERT_NE(fixed, barcode);
        // The barcode is the selection before the right-click.
        ASSERT_TRUE(selectOnFirstLabel(ed, barcode));
        QApplication::processEvents();

        // The right-click on the fixed text selects it: the menu's command
        // acts on it, not on the barcode selected before.
        TDesignBoxBaseItem* text = designItemOn(box, fixed, 0);
        ASSERT_NE(text, nullptr);
        bool menuShown = false;
        QTimer::singleShot(50, [&] {
            for (QWidget* top : QApplication::topLevelWidgets())
                if (auto* m = qobject_cast<QMenu*>(top); m && m->isVisible() &&
                                                         m->objectName() == QLatin1String("mnuDesigner")) {
                    menuShown = true;
                    m->close();
                }
        });
        // The press reaches the canvas, its release the menu.
        QTest::mousePress(box.viewport(), Qt::RightButton, {}, viewportCentre(box, text));
        QContextMenuEvent menu(QContextMenuEvent::Mouse, viewportCentre(box, text),
                               box.viewport()->mapToGlobal(viewportCentre(box, text)));
        QApplication::sendEvent(box.viewport(), &menu);
        QTest::qWait(150);
        EXPECT_TRUE(menuShown);
        EXPECT_EQ(ed.CurrentBaseField(), fixed) << "the menu acts on the right-clicked item";

        // Delete on the canvas acts on the clicked item (it asks to delete
        // it), never on a letter of label 1.
        item = designItemOn(box, barcode, 0);
        ASSERT_NE(item, nullptr);
        QTest::mouseClick(box.viewport(), Qt::LeftButton, {}, viewportCentre(box, item));
        QApplication::processEvents();
        told.clear();
        QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : &box, Qt::Key_Delete);
        QApplication::processEvents();
        EXPECT_TRUE(told.join('|').contains(QLatin1String("Delete 1 item(s)?"))) << told.join('|').toStdString();
        EXPECT_EQ(typed(), lines) << "no letter of label 1's value went";
    });
}

// Deleting texts on the canvas (Delete, Yes), a fixed text and then a data
// text whose counter the deletion renumbers, leaves the data entry's line
// and its header on the job's own counters, never on a freed one.
TEST_F(WorkshopDesignEndToEnd, DeletingTextsOnTheCanvasKeepsTheDataEntryOnLiveCounters)
{
    SetDialogAutomation([](TfrmConfirm& d) { return DefaultButtonResult(d); });
    const QString file = QDir(qvtest::sandboxDir()).filePath(QStringLiteral("workshop/text delete.qzj"));
    QDir().mkpath(QFileInfo(file).absolutePath());
    QFile::remove(file);
    writeEmptyJob(file);
    openWithOpenJob(file);
    const QStringList lines{QStringLiteral("FX-1"), QStringLiteral("FX-2"), QStringLiteral("FX-3"),
                            QStringLiteral("FX-4")};
    inDesigner([&](TfrmDataEntry& w, TfrmWorkshop& ed) {
        TDesignBoxWidget& box = ed.DesignBox();
        TLabelDefinition* def = CurrentJob()->Labelset->GetLabelDefinition(0);
        ASSERT_NE(def, nullptr);
        ed.Action(QStringLiteral("actBarCode128Field"))->trigger();
        TQzBaseField* barcode = nullptr;
        for (int i = 0; i < def->NumOfFields(); ++i)
            if (dynamic_cast<TQzBarCodeField*>(def->FieldSet->getField(i)))
                barcode = def->FieldSet->getField(i);
        ASSERT_NE(barcode, nullptr);
        typeLines(ed, barcode, lines);
        ASSERT_FALSE(::testing::Test::HasFatalFailure());
        const auto deleteAndCheck = [&](const char* what) {
            SCOPED_TRACE(what);
            const int fields = def->NumOfFields();
            QTest::keyClick(&box, Qt::Key_Delete);
            QTest::qWait(100);
            EXPECT_EQ(def->NumOfFields(), fields - 1);
            TCounter* shown = w.Layers() && w.Layers()->CurrentLayer() ? w.Layers()->CurrentLayer()->Counter() : nullptr;
            ASSERT_NE(shown, nullptr);
            const std::vector<TCounter*> live = TCounterSetHelper::Counters(*CurrentJob()->CounterSet);
            EXPECT_NE(std::find(live.begin(), live.end(), shown), live.end()) << "the data entry holds a freed counter";
            for (int i = 0; w.Layers() && i < w.Layers()->Count(); ++i)
                EXPECT_NE(std::find(live.begin(), live.end(), w.Layers()->Layer(i)->Counter()), live.end())
                    << "layer " << i << " holds a freed counter";
            EXPECT_TRUE(w.DataEntryHeaderText().startsWith(QLatin1String("Data field")))
                << w.DataEntryHeaderText().toStdString();
        };

        // A fixed text: new, it is the canvas's selection.
        const std::vector<TQzBaseField*> before = def->FieldSet->FieldList;
        ed.AddFixedText(nullptr, false);
        TQzBaseField* fixed = nullptr;
        for (TQzBaseField* f : def->FieldSet->FieldList)
            if (std::find(before.begin(), before.end(), f) == before.end())
                fixed = f;
        ASSERT_NE(fixed, nullptr);
        ASSERT_EQ(box.getSelectedItemsArray().size(), 1u);
        ASSERT_EQ(dynamic_cast<IFieldObject*>(box.getSelectedItemsArray().front())->GetBaseField(), fixed);
        box.setFocus();
        deleteAndCheck("fixed text");

        // The last field, a data text, clicked on the canvas.
        TQzBaseField* text = def->FieldSet->FieldList.back();
        ASSERT_NE(text, barcode);
        ASSERT_FALSE(text->CounterName().isEmpty());
        QApplication::processEvents();
        TDesignBoxBaseItem* item = designItemOn(box, text, 0);
        ASSERT_NE(item, nullptr);
        QTest::mouseClick(box.viewport(), Qt::LeftButton, {}, viewportCentre(box, item));
        QApplication::processEvents();
        ASSERT_TRUE(item->Selected());
        deleteAndCheck("data text");
    });
}

// On a job of 30,000 labels the designer still fits 1024 x 768: its title
// bar buttons on the screen and the data-entry column wide enough to type.
TEST_F(WorkshopDesignEndToEnd, TheDesignerFits1024x768OnALargeJob)
{
    SetDialogAutomation([](TfrmConfirm& d) { return DefaultButtonResult(d); });
    const QString file = QDir(qvtest::sandboxDir()).filePath(QStringLiteral("workshop/large.qzj"));
    QDir().mkpath(QFileInfo(file).absolutePath());
    {
        TJobSet job(nullptr);
        jobtool::MakeSampleJob(job, 30000, false);
        ASSERT_TRUE(job.SaveTofile(file));
        SetCurrentJob(nullptr);
    }
    openWithOpenJob(file);
    QSize minimum, shown;
    int column = -1;
    QStringList wide;
    inDesigner([&](TfrmDataEntry& w, TfrmWorkshop& ed) {
        QApplication::processEvents();
        minimum = w.minimumSizeHint().expandedTo(w.minimumSize());
        shown = w.size();
        if (TBuild* line = w.Layers() ? w.Layers()->CurrentLayer() : nullptr)
            column = line->Panels().empty() ? -1 : line->Panels().front()->Memo()->width();
        for (QWidget* c : ed.Controls<QWidget>())
            if (c->isVisible() && c->minimumSizeHint().width() > 500)
                wide << QStringLiteral("%1(%2) %3").arg(QLatin1String(c->metaObject()->className()), c->objectName())
                            .arg(c->minimumSizeHint().width());
        w.grab().save(designShotDir() + QStringLiteral("/design-large-job.png"));
    });
    EXPECT_LE(minimum.width(), 1024) << wide.join(QStringLiteral("; ")).toStdString();
    EXPECT_LE(minimum.height(), 740);
    EXPECT_LE(shown.width(), 1024);
    EXPECT_GE(column, 150) << "the data-entry column";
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
        typeLines(ed, barcode, lines);
        ASSERT_FALSE(::testing::Test::HasFatalFailure());
        // The canvas draws what was typed: it is not held in an update.
        EXPECT_FALSE(box.isUpdating());
        // A typed position: the barcode 2 mm from its label's left edge.
        ASSERT_TRUE(selectOnFirstLabel(ed, barcode));
        ed.PropertyPanel().edtLeft->setValue(2.0);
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
        ASSERT_TRUE(selectOnFirstLabel(ed, barcode));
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
    const QString pdf = QDir(qvtest::sandboxDir()).filePath(QStringLiteral("workshop/designed.pdf"));
    ASSERT_EQ(RunJobTool({QStringLiteral("render"), file, QStringLiteral("--page"), QStringLiteral("1"),
                          QStringLiteral("--dpi"), QStringLiteral("200"), QStringLiteral("--out"), pdf}),
              0);
    EXPECT_EQ(pdfLabelCodes(pdf), lines);
    SetDialogAutomation(nullptr);
}

// The same design steps on a thermal roll made by qv-job: a Code 128 data
// field from its ribbon button, four lines typed, its place and width typed,
// the sample's own barcode deleted, a fixed text added and deleted, the
// barcode raised; saved, the thermal stream's page picture (read by the
// independent DPL reader) shows each label's line in its barcode.
TEST_F(WorkshopDesignEndToEnd, TheSameStepsOnAThermalRollPrintEachLabelsLine)
{
    QStringList asked;
    SetDialogAutomation([&asked](TfrmConfirm& d) {
        asked << d.GetPrompt().simplified();
        return DefaultButtonResult(d);
    });
    const QString dir = QDir(qvtest::sandboxDir()).filePath(QStringLiteral("workshop-roll"));
    QDir().mkpath(dir);
    const QString file = QDir(dir).filePath(QStringLiteral("roll.qzj"));
    QFile::remove(file);
    ASSERT_EQ(RunJobTool({QStringLiteral("make"), file, QStringLiteral("--labels"), QStringLiteral("4"),
                          QStringLiteral("--thermal")}),
              0);
    {
        // Up to four rows of data fields, as a template offers them.
        TJobSet job(nullptr);
        SetCurrentJob(&job);
        ASSERT_TRUE(job.LoadFromFile(file, false));
        job.TemplateSet->SetSplits(QStringLiteral("11,12,13,14"), QString());
        ASSERT_TRUE(job.SaveTofile(file));
        SetCurrentJob(nullptr);
    }
    openWithOpenJob(file);

    const QStringList lines{QStringLiteral("7001"), QStringLiteral("7002"), QStringLiteral("7003"),
                            QStringLiteral("7004")};
    inDesigner([&](TfrmDataEntry& w, TfrmWorkshop& ed) {
        TDesignBoxWidget& box = ed.DesignBox();
        TLabelDefinition* def = CurrentJob()->Labelset->GetLabelDefinition(0);
        ASSERT_NE(def, nullptr);
        TQzBaseField* sampleBarcode = nullptr;
        for (TQzBaseField* f : def->FieldSet->FieldList)
            if (dynamic_cast<TQzBarCodeField*>(f))
                sampleBarcode = f;
        ASSERT_NE(sampleBarcode, nullptr);
        const std::vector<TQzBaseField*> before = def->FieldSet->FieldList;
        ed.Action(QStringLiteral("actBarCode128Field"))->trigger();
        TQzBaseField* barcode = nullptr;
        for (TQzBaseField* f : def->FieldSet->FieldList)
            if (std::find(before.begin(), before.end(), f) == before.end())
                barcode = f;
        ASSERT_TRUE(dynamic_cast<TQzBarCodeField*>(barcode));
        typeLines(ed, barcode, lines);
        ASSERT_FALSE(::testing::Test::HasFatalFailure());
        // Its place and width typed: 1 mm from the left, 36 mm wide.
        ASSERT_TRUE(selectOnFirstLabel(ed, barcode));
        ed.PropertyPanel().edtLeft->setValue(1.0);
        ed.PropertyPanel().edtWidth->setValue(36.0);
        ed.ApplyDimensionEdits(1 | 4);
        EXPECT_EQ(barcode->muLeft(), 1000);
        EXPECT_EQ(barcode->muWidth(), 36000);
        // The sample's own barcode goes, so each label carries one.
        ASSERT_TRUE(selectOnFirstLabel(ed, sampleBarcode));
        ed.Action(QStringLiteral("actDeleteItems"))->trigger();
        EXPECT_EQ(std::count(def->FieldSet->FieldList.begin(), def->FieldSet->FieldList.end(), sampleBarcode), 0);
        const int fields = def->NumOfFields();
        ed.AddFixedText(nullptr, false);
        ASSERT_EQ(def->NumOfFields(), fields + 1);
        ed.Action(QStringLiteral("actDeleteItems"))->trigger();
        EXPECT_EQ(def->NumOfFields(), fields) << asked.join(QLatin1Char('/')).toStdString();
        ASSERT_TRUE(selectOnFirstLabel(ed, barcode));
        ed.Action(QStringLiteral("actBringToFront"))->trigger();
        EXPECT_EQ(def->FieldSet->FieldList.front(), barcode);
        EXPECT_EQ(shownOnLabels(box, barcode), lines);
        QApplication::processEvents();
        w.grab().save(designShotDir() + QStringLiteral("/design-end-to-end-roll.png"));
    });
    main->Action(QStringLiteral("actFileSave"))->trigger();

    const QString dpl = QDir(dir).filePath(QStringLiteral("roll.dpl"));
    ASSERT_EQ(RunJobTool({QStringLiteral("thermal"), file, QStringLiteral("--out"), dpl}), 0);
    QProcess reader;
    reader.start(QStringLiteral("python3"),
                 {QStringLiteral(QV_SOURCE_DIR "/tests/designitems/dpl_pictures.py"), dpl, dir});
    ASSERT_TRUE(reader.waitForFinished(60000));
    ASSERT_EQ(reader.exitCode(), 0) << reader.readAllStandardError().toStdString();
    const QJsonArray pages = QJsonDocument::fromJson(reader.readAllStandardOutput()).array();
    ASSERT_EQ(pages.size(), 1);
    const QImage page(pages[0].toObject().value(QStringLiteral("file")).toString());
    ASSERT_FALSE(page.isNull());
    page.save(designShotDir() + QStringLiteral("/design-end-to-end-roll-print.png"));
    // The roll's page is 150 mm long: its height gives the printer's resolution.
    const double dpi = page.height() * 25.4 / 150.0;
    const auto px = [dpi](int32_t mu) { return int(mu * dpi / 25400.0 + 0.5); };
    const jobtool::SampleLayout g = jobtool::SampleGeometry(true);
    QStringList codes;
    for (int p = 0; p < lines.size(); ++p) {
        const QRect cell(px(g.left + (p % g.across) * g.pitchX - 1000), px(g.top + (p / g.across) * g.pitchY - 700),
                         px(g.labelW + 2000), px(g.labelH + 1400));
        const QStringList found = decode2d::ZxingCode128Texts(page.copy(cell));
        codes << (found.size() == 1 ? found.first() : found.join(QLatin1Char('|')));
    }
    EXPECT_EQ(codes, lines);
    SetDialogAutomation(nullptr);
}

// The data and format commands on the designed job (a text and a Code 128
// data field): a value found among the text field's lines, which are then
// copied into the barcode's field through "Copy between fields"; a fixed text
// pasted onto the second label; the text field, chosen from the object list,
// given a typeface and size, bold, a colour, right alignment and a full
// background from the ribbon. After OK, Save, Open Job and F6 the barcode
// shows the lines and the text field its format, qv-job's dump names the
// typeface, size and background, the job's copied data (qv-job copy, read by
// Python's json) holds the lines, and the main window's print into PDF shows
// them on every label's barcode.
const QString kPastedText = QStringLiteral("PASTED-ONCE");

// The definition's fixed texts that read kPastedText.
int fixedTexts(TLabelDefinition& def)
{
    int n = 0;
    for (TQzBaseField* f : def.FieldSet->FieldList)
        if (auto* t = dynamic_cast<TQzTextField*>(f); t && t->FixedText() == kPastedText)
            ++n;
    return n;
}

// The format the text data field is given from the ribbon.
const QString kTypeface = QStringLiteral("DejaVu Serif");
constexpr int kPoints = 14;
const TColor kTextColour = plat::RGB(170, 20, 60);   // from the colour dialog
const TColor kBackColour = plat::RGB(255, 255, 0);   // the yellow swatch

// Chooses the field's entry in the object list with a click.
bool chooseInObjectList(TfrmWorkshop& ed, const TQzBaseField* field)
{
    ed.UpdateObjectList();
    TfrmWorkshopObjectList* list = ed.ObjectList();
    if (!list)
        return false;
    // The side bar opened with its own button when it is closed.
    if (!list->lvObjects->isVisible())
        QTest::mouseClick(ed.spdToggleSideBar, Qt::LeftButton);
    for (int i = 0; i < 50 && !list->lvObjects->isVisible(); ++i)
        QTest::qWait(10);
    if (!list->lvObjects->isVisible())
        return false;
    for (QTreeWidgetItem* e : list->Entries()) {
        auto* item = dynamic_cast<IFieldObject*>(ed.DesignBox().Items().ItemByID(e->text(0).toLongLong()));
        if (!item || item->GetBaseField() != field)
            continue;
        list->lvObjects->scrollToItem(e);
        QTest::mouseClick(list->lvObjects->viewport(), Qt::LeftButton, {}, list->lvObjects->visualItemRect(e).center());
        QApplication::processEvents();
        return true;
    }
    return false;
}

// Clicks the ribbon's button of a command, on the page that holds it.
void clickRibbon(TfrmWorkshop& ed, const char* name)
{
    QAction* a = ed.Action(QLatin1String(name));
    ASSERT_NE(a, nullptr) << name;
    for (QToolButton* b : ed.Ribbon1->findChildren<QToolButton*>()) {
        if (b->defaultAction() != a)
            continue;
        for (QWidget* w = b; w && w != ed.Ribbon1; w = w->parentWidget())
            if (auto* page = dynamic_cast<plat::TRibbonPage*>(w))
                ed.Ribbon1->SetActivePage(page);
        QApplication::processEvents();
        if (!b->isVisible())
            continue;
        QTest::mouseClick(b, Qt::LeftButton);
        QApplication::processEvents();
        return;
    }
    ADD_FAILURE() << "no visible ribbon button runs " << name;
}

// Picks an entry of a colour button's menu: a swatch by its colour, else
// the colour dialog's "More Colours…".
void pickColour(QToolButton* button, std::optional<TColor> swatch)
{
    ASSERT_TRUE(button && button->menu());
    for (QAction* a : button->menu()->actions())
        if (swatch ? a->data().isValid() && a->data().toUInt() == *swatch : !a->data().isValid() && !a->isSeparator()) {
            a->trigger();
            QApplication::processEvents();
            return;
        }
    ADD_FAILURE() << "no such colour entry";
}

// Typeface and size (font dialog), bold, a text colour, right alignment
// and a full yellow background on the field, chosen from the object list.
void formatFromTheRibbon(TfrmWorkshop& ed, TQzBaseField* field)
{
    ASSERT_TRUE(chooseInObjectList(ed, field));
    ASSERT_EQ(ed.CurrentBaseField(), field) << "the object list's entry makes the field current";
    EXPECT_FALSE(ed.DesignBox().isUpdating()) << "the canvas still redraws after a choice in the object list";
    SetFieldFontDialog([](QWidget*, plat::Font& f) {
        f.Name = kTypeface;
        f.SetSize(kPoints);
        f.Style &= ~plat::FontStyles(plat::fsBold); // a new data field's text is bold
        return true;
    });
    clickRibbon(ed, "actSetFont");
    SetFieldFontDialog(nullptr);
    EXPECT_FALSE(ed.Action(QStringLiteral("actBold"))->isChecked()) << "the ribbon shows the dialog's regular face";
    clickRibbon(ed, "actBold");
    TfrmWorkshop::SetColourDialog([](QWidget*, TColor& c, const QString&) {
        c = kTextColour;
        return true;
    });
    pickColour(ed.PropertyPanel().btnFontColour, std::nullopt);
    TfrmWorkshop::SetColourDialog(nullptr);
    clickRibbon(ed, "actAlignRight");
    // The background kind is a menu entry of its button.
    ed.Action(QStringLiteral("actTBSFull"))->trigger();
    pickColour(ed.PropertyPanel().btnTextColourBG, kBackColour);
}

// The field and its design items carry the format, and the ribbon shows it
// for the field chosen from the object list.
void expectFormatted(TfrmWorkshop& ed, TQzBaseField* field)
{
    auto* text = dynamic_cast<TQzTextField*>(field);
    ASSERT_NE(text, nullptr);
    const plat::Font& f = text->GetFont();
    EXPECT_EQ(f.Name, kTypeface);
    EXPECT_EQ(f.Size(), kPoints);
    EXPECT_TRUE(f.Bold());
    EXPECT_EQ(f.FontColor, kTextColour);
    EXPECT_EQ(text->Alignment(), QStringLiteral("Right"));
    EXPECT_EQ(text->BackgroundType(), TTextBackgroundStyle::tbsFullRect);
    EXPECT_EQ(text->Brush().BrushColor, kBackColour);
    for (int l = 0; l < 4; ++l) {
        auto* item = dynamic_cast<TDesignBoxItemBaseText*>(designItemOn(ed.DesignBox(), field, l));
        ASSERT_NE(item, nullptr) << l;
        EXPECT_EQ(item->Font().Name(), kTypeface) << l;
        EXPECT_TRUE(item->Font().Style().Contains(TFontStyle::fsBold)) << l;
        EXPECT_EQ(item->Font().Color(), kTextColour) << l;
    }
    ASSERT_TRUE(chooseInObjectList(ed, field));
    EXPECT_EQ(ed.PropertyPanel().cmbFontName->currentFont().family(), kTypeface);
    EXPECT_TRUE(ed.Action(QStringLiteral("actBold"))->isChecked());
    EXPECT_TRUE(ed.Action(QStringLiteral("actAlignRight"))->isChecked());
    EXPECT_TRUE(ed.Action(QStringLiteral("actTBSFull"))->isChecked());
}

TEST_F(WorkshopDesignEndToEnd, FoundCopiedAndFormattedDataSurvivesSaveAndPrints)
{
    int answer = -1;
    QStringList prompts;
    SetDialogAutomation([&](TfrmConfirm& d) {
        prompts << d.GetPrompt().simplified();
        return answer >= 0 ? answer : DefaultButtonResult(d);
    });
    const QString file = QDir(qvtest::sandboxDir()).filePath(QStringLiteral("workshop/copied.qzj"));
    QDir().mkpath(QFileInfo(file).absolutePath());
    QFile::remove(file);
    writeEmptyJob(file);
    openWithOpenJob(file);

    const QStringList lines{QStringLiteral("CAB-101"), QStringLiteral("CAB-102"), QStringLiteral("CAB-103"),
                            QStringLiteral("CAB-104")};
    QString sourceName, targetName;
    inDesigner([&](TfrmDataEntry& w, TfrmWorkshop& ed) {
        TDesignBoxWidget& box = ed.DesignBox();
        TLabelDefinition* def = CurrentJob()->Labelset->GetLabelDefinition(0);
        ed.Action(QStringLiteral("actAddDataField"))->trigger();
        ed.Action(QStringLiteral("actBarCode128Field"))->trigger();
        // barcodes[0]: the text data field (the source), [1]: the barcode.
        std::vector<TQzBaseField*> barcodes(2, nullptr);
        for (TQzBaseField* f : def->FieldSet->FieldList)
            if (!f->CounterName().isEmpty())
                barcodes[dynamic_cast<TQzBarCodeField*>(f) ? 1 : 0] = f;
        ASSERT_TRUE(barcodes[0] && barcodes[1]);
        TCounterSet& set = *CurrentJob()->CounterSet;
        TCounter* source = set.GetCounterByUserName(barcodes[0]->CounterName());
        TCounter* target = set.GetCounterByUserName(barcodes[1]->CounterName());
        ASSERT_TRUE(source && target && source != target);
        sourceName = source->UserName();
        targetName = target->UserName();
        if (source->WheelCount() == 0)
            source->MakeNewWheel(QString());
        source->getWheel(0)->Cogs = lines;
        w.Layers()->updateFrom(&set, true);
        ed.FillOutputAll(&set);
        ed.RefreshPage(false);
        EXPECT_EQ(shownOnLabels(box, barcodes[0]), lines);

        // Find: the page's items showing the value are selected.
        ASSERT_TRUE(ed.FindText(QStringLiteral("cab-103"), ed.CurrentBuild() - 1, false));
        const TDesignBoxItemArray found = box.getSelectedItemsArray();
        ASSERT_EQ(found.size(), 1u);
        EXPECT_EQ(dynamic_cast<TDesignBoxItemBaseText*>(found.front())->GetText(), QStringLiteral("CAB-103"));

        // Copy between fields from the found field (the current one) to the new barcode.
        bool copied = false;
        WhenModal<TfrmWorkshopCopyData>([&](TfrmWorkshopCopyData& d) {
            const auto& to = d.DestinationRows();
            for (size_t r = 0; r < to.size(); ++r)
                if (to[r].Counter == target)
                    d.ChooseTo(int(r));
            ASSERT_GE(d.DataFrom(), 0);
            EXPECT_EQ(d.SourceRows()[size_t(d.DataFrom())].Counter, source);
            answer = plat::mrYes;
            d.btnCopyClick();
            answer = -1;
            copied = d.CopiesMade() == 1;
            d.grab().save(designShotDir() + QStringLiteral("/copy-data-end-to-end.png"));
            QTest::mouseClick(d.btnClose, Qt::LeftButton);
        });
        ed.Action(QStringLiteral("actCopyData"))->trigger();
        ASSERT_TRUE(copied);
        EXPECT_EQ(shownOnLabels(box, barcodes[1]), lines);

        // A fixed text typed on the first label, copied, and pasted with
        // the second label's barcode selected.
        const int fields = def->NumOfFields();
        ed.AddFixedText(nullptr, false);
        ASSERT_EQ(def->NumOfFields(), fields + 1);
        ASSERT_EQ(box.getSelectedItemsArray().size(), 1u);
        auto* fixed = dynamic_cast<TQzTextField*>(
            dynamic_cast<IFieldObject*>(box.getSelectedItemsArray().front())->GetBaseField());
        ASSERT_NE(fixed, nullptr);
        fixed->SetFixedText(kPastedText);
        ed.RefreshPage(false);
        ASSERT_TRUE(selectOnFirstLabel(ed, fixed));
        ed.Action(QStringLiteral("actEditCopy"))->trigger();
        TDesignBoxBaseItem* onSecond = designItemOn(box, barcodes[1], 1);
        ASSERT_NE(onSecond, nullptr);
        box.Items().DeselectAll();
        onSecond->SetSelected(true);
        ed.SelectItem(onSecond, false);
        ed.Action(QStringLiteral("actEditPaste"))->trigger();
        // The pasted copy is selected on the second label.
        const TDesignBoxItemArray pasted = box.getSelectedItemsArray();
        ASSERT_EQ(pasted.size(), 1u);
        auto* pastedText = dynamic_cast<TDesignFixedText*>(pasted.front());
        ASSERT_NE(pastedText, nullptr);
        EXPECT_EQ(pastedText->GetText(), kPastedText);
        EXPECT_EQ(dynamic_cast<ILabelObject*>(pastedText->GetContainer())->GetDataIndex(), 1);
        EXPECT_EQ(fixedTexts(*def), 2);

        // The text data field formatted from the ribbon.
        formatFromTheRibbon(ed, barcodes[0]);
        ASSERT_FALSE(::testing::Test::HasFatalFailure());
        expectFormatted(ed, barcodes[0]);
        QApplication::processEvents();
        w.grab().save(designShotDir() + QStringLiteral("/formatted-end-to-end.png"));
    });
    main->Action(QStringLiteral("actFileSave"))->trigger();

    openWithOpenJob(file);
    inDesigner([&](TfrmDataEntry& w, TfrmWorkshop& ed) {
        TCounter* target = CurrentJob()->CounterSet->GetCounterByUserName(targetName);
        ASSERT_NE(target, nullptr);
        TQzBaseField* field = nullptr;
        for (TQzBaseField* f : CurrentJob()->Labelset->GetLabelDefinition(0)->FieldSet->FieldList)
            if (f->CounterName() == targetName)
                field = f;
        ASSERT_NE(field, nullptr);
        EXPECT_EQ(shownOnLabels(ed.DesignBox(), field), lines);
        EXPECT_EQ(fixedTexts(*CurrentJob()->Labelset->GetLabelDefinition(0)), 2);
        TQzBaseField* formatted = nullptr;
        for (TQzBaseField* f : CurrentJob()->Labelset->GetLabelDefinition(0)->FieldSet->FieldList)
            if (f->CounterName() == sourceName)
                formatted = f;
        ASSERT_NE(formatted, nullptr);
        expectFormatted(ed, formatted);
        QApplication::processEvents();
        w.grab().save(designShotDir() + QStringLiteral("/formatted-end-to-end-reopened.png"));
    });

    // qv-job's dump of the saved job: the formatted field's line and its JSON.
    {
        QProcess dump;
        dump.start(QStringLiteral(QV_BIN_DIR "/qv-job"),
                   {QStringLiteral("dump"), file, QStringLiteral("--flags"), QStringLiteral("1")});
        ASSERT_TRUE(dump.waitForFinished(60000));
        ASSERT_EQ(dump.exitCode(), 0) << dump.readAllStandardError().toStdString();
        QFile dumped(QString::fromUtf8(dump.readAllStandardOutput().trimmed()));
        ASSERT_TRUE(dumped.open(QIODevice::ReadOnly)) << dumped.fileName().toStdString();
        const QStringList dumpLines = QString::fromUtf8(dumped.readAll()).split(QLatin1Char('\n'));
        const QString marker = QStringLiteral("CounterName=\"**%1**\"").arg(sourceName);
        QStringList fieldLines;
        for (int i = 0; i + 1 < dumpLines.size(); ++i)
            if (dumpLines[i].contains(marker))
                fieldLines << dumpLines[i].trimmed() + QLatin1Char('|') + dumpLines[i + 1].trimmed();
        // One line per label brick's definition, all of the one definition.
        ASSERT_FALSE(fieldLines.isEmpty());
// The field line names the typeface and size, the JSON below it the
        // background; the dump's field line carries no style, colour or
        // alignment, which the reopened design checked above.
        for (const QString& l : fieldLines) {
            const QString line = l.section(QLatin1Char('|'), 0, 0), json = l.section(QLatin1Char('|'), 1);
            EXPECT_TRUE(line.endsWith(QStringLiteral("; Font=%1,%2").arg(kTypeface).arg(kPoints))) << line.toStdString();
            ASSERT_TRUE(json.startsWith(QStringLiteral("JSON: "))) << json.toStdString();
            const QJsonObject o = QJsonDocument::fromJson(json.mid(6).toUtf8()).object();
            EXPECT_EQ(o.value(QStringLiteral("textBackgroundStyle")).toString(), QStringLiteral("tbsFullRect"));
            EXPECT_EQ(o.value(QStringLiteral("brush")).toObject().value(QStringLiteral("color")).toInt(),
                      int(kBackColour));
        }
    }

    // The saved job's data, read by an independent JSON reader.
    QProcess copy;
    copy.start(QStringLiteral(QV_BIN_DIR "/qv-job"), {QStringLiteral("copy"), file, QStringLiteral("--json")});
    ASSERT_TRUE(copy.waitForFinished(60000));
    QProcess py;
    py.start(QStringLiteral("python3"),
             {QStringLiteral("-c"), QStringLiteral("import json,sys\nd=json.load(sys.stdin)\n"
                                                   "print(json.dumps({c['userName']: c['data'] for c in d['counters']}))")});
    ASSERT_TRUE(py.waitForStarted());
    py.write(copy.readAllStandardOutput());
    py.closeWriteChannel();
    ASSERT_TRUE(py.waitForFinished(60000));
    const QJsonObject data = QJsonDocument::fromJson(py.readAllStandardOutput()).object();
    EXPECT_EQ(data.value(targetName).toArray(), QJsonArray::fromStringList(lines));
    EXPECT_EQ(data.value(sourceName).toArray(), QJsonArray::fromStringList(lines));

    // The main window's print into PDF: each label's barcode reads its line.
    QTemporaryDir dir;
    const QString pdf = dir.filePath(QStringLiteral("copied.pdf"));
    PrintCommandHooks().PrintDialog = [pdf](QPrinter& p, TPrintDialogValues&) {
        p.setOutputFormat(QPrinter::PdfFormat);
        p.setOutputFileName(pdf);
        p.setResolution(200);
        p.setFullPage(true);
        return true;
    };
    answer = plat::mrOk;
    main->Action(QStringLiteral("actFilePrint"))->trigger();
    answer = -1;
    PrintCommandHooks() = {};
    QProcess ppm;
    ppm.start(QStringLiteral("pdftoppm"), {QStringLiteral("-r"), QStringLiteral("200"), QStringLiteral("-f"),
                                           QStringLiteral("1"), QStringLiteral("-l"), QStringLiteral("1"),
                                           QStringLiteral("-png"), pdf, dir.filePath(QStringLiteral("page"))});
    ASSERT_TRUE(ppm.waitForFinished(60000));
    ASSERT_EQ(ppm.exitCode(), 0) << ppm.readAllStandardError().toStdString() << prompts.join('|').toStdString();
    QImage page(dir.filePath(QStringLiteral("page-1.png")));
    if (page.isNull())
        page = QImage(dir.filePath(QStringLiteral("page-01.png")));
    ASSERT_FALSE(page.isNull());
    page.save(designShotDir() + QStringLiteral("/copy-data-printed.png"));
    const double px = page.width() / 210.0;
    for (int r = 0; r < 2; ++r)
        for (int c = 0; c < 2; ++c) {
            const QRect cell(int((kLeft + c * kPitchX) / 1000.0 * px), int((kTop + r * kPitchY) / 1000.0 * px),
                             int(kLabelW / 1000.0 * px) + 1, int(kLabelH / 1000.0 * px) + 1);
            const QString line = lines[r * 2 + c];
            EXPECT_EQ(decode2d::ZxingCode128Texts(page.copy(cell)), QStringList{line}) << r << "," << c;
        }
    SetDialogAutomation(nullptr);
}

} // namespace

// The label divided into one column of two rows from its split button: each
// row has its data field (rows are the list's data fields), and the
// division, the fields' places and the second row's lines come back after
// Save and Open Job.
TEST_F(WorkshopDesignEndToEnd, ALabelDividedIntoTwoRowsKeepsItsDivisionThroughSaveAndReopen)
{
    SetDialogAutomation([](TfrmConfirm& d) { return DefaultButtonResult(d); });
    const QString file = QDir(qvtest::sandboxDir()).filePath(QStringLiteral("workshop/divided.qzj"));
    QDir().mkpath(QFileInfo(file).absolutePath());
    QFile::remove(file);
    writeEmptyJob(file);
    openWithOpenJob(file);
    const QStringList lines{QStringLiteral("ROW-1"), QStringLiteral("ROW-2")};
    // The data fields' tops, in the field list's order.
    const auto dataTops = [] {
        std::vector<int32_t> tops;
        TLabelDefinition* def = CurrentJob()->Labelset->GetLabelDefinition(0);
        for (int i = 0; i < def->NumOfFields(); ++i)
            if (!def->FieldSet->getField(i)->CounterName().isEmpty())
                tops.push_back(def->FieldSet->getField(i)->muTop());
        std::sort(tops.begin(), tops.end());
        return tops;
    };
    const auto secondRow = []() -> TQzBaseField* {
        TLabelDefinition* def = CurrentJob()->Labelset->GetLabelDefinition(0);
        for (int i = 0; i < def->NumOfFields(); ++i)
            if (!def->FieldSet->getField(i)->CounterName().isEmpty() && def->FieldSet->getField(i)->muTop() > 0)
                return def->FieldSet->getField(i);
        return nullptr;
    };
    std::vector<int32_t> tops;
    inDesigner([&](TfrmDataEntry& w, TfrmWorkshop& ed) {
        auto* twoRows = ed.Control<TAdvSplitToolbarButton>(QStringLiteral("btnSplit122"));
        ASSERT_NE(twoRows, nullptr);
        twoRows->click();
        QApplication::processEvents();
        EXPECT_EQ(ed.GetSplitAcross(), 1);
        EXPECT_EQ(ed.GetSplitDown(), 2);
        EXPECT_TRUE(twoRows->isChecked());
        tops = dataTops();
        EXPECT_EQ(tops, (std::vector<int32_t>{0, kLabelH / 2}));
        TQzBaseField* row2 = secondRow();
        ASSERT_NE(row2, nullptr);
        typeLines(ed, row2, lines);
        w.grab().save(designShotDir() + QStringLiteral("/design-divided.png"));
    });
    main->Action(QStringLiteral("actFileSave"))->trigger();
    ASSERT_TRUE(WaitFor([&] { return !CurrentJob()->GetAltered(); }));
    openWithOpenJob(file);
    inDesigner([&](TfrmDataEntry& w, TfrmWorkshop& ed) {
        EXPECT_EQ(ed.GetSplitAcross(), 1);
        EXPECT_EQ(ed.GetSplitDown(), 2);
        auto* twoRows = ed.Control<TAdvSplitToolbarButton>(QStringLiteral("btnSplit122"));
        ASSERT_NE(twoRows, nullptr);
        EXPECT_TRUE(twoRows->isChecked());
        EXPECT_EQ(dataTops(), tops);
        TQzBaseField* row2 = secondRow();
        ASSERT_NE(row2, nullptr);
        ASSERT_TRUE(selectOnFirstLabel(ed, row2));
        QApplication::processEvents();
        TBuild* line = w.Layers() ? w.Layers()->CurrentLayer() : nullptr;
        ASSERT_NE(line, nullptr);
        ASSERT_FALSE(line->Panels().empty());
        EXPECT_EQ(line->Panels().front()->Memo()->Lines(), lines);
        w.grab().save(designShotDir() + QStringLiteral("/design-divided-reopened.png"));
    });
}
