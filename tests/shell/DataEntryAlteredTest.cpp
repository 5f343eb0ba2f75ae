// The job's altered flag after a data-entry session with the label designer,
// closed with the designer's own Close: values typed there make the job
// ask to be saved; a session saved from the designer's header does not.
#include "tests/shell/WorkshopShellTest.h"

#include "document/CNTSet.h"
#include "document/JobSet.h"
#include "editing/DataEntryActions.h"
#include "editing/DataEntryClasses.h"
#include "import/interfaces_Kestrin.h"
#include "tests/support/ModalSupport.h"
#include "tests/support/TestSupport.h"
#include "workshop/frmWorkshop.h"

#include <QDir>
#include <QPlainTextEdit>
#include <QToolButton>

using namespace shelltest;
using qvtest::WhenModal;

namespace {

// A spreadsheet import window that gives these values for the first line.
class TGivenImport : public IDataEntryImportWindow, public IQzBaseMultiLineImport {
public:
    // Only the strings count here; no object is attached to any of them.
    explicit TGivenImport(const QStringList& values)
    {
        for (const QString& v : values)
            fValues.AddObject(v, nullptr);
    }
    bool Execute() override { return true; }
    // One object is both the window and its result, so the result lives exactly as long as the
    // window.
    IQzBaseMultiLineImport& Result() override { return *this; }
    void SetBounds(int, int, int, int) override {}
    bool getAddToStream(int) override { return false; }
    // One output holding all the values: for I-1 and I-2 there is one output with a total of two
    // lines.
    int OutputCount() override { return 1; }
    int TotalLineCount() override { return fValues.Count(); }
    // Points to the member, which this object keeps owning.
    TStringObjectList* Output(int) override { return &fValues; }

private:
    TStringObjectList fValues;
};

// Adds a whole data-entry session as one call. The steps to run inside are registered before the
// action is triggered, because they have to act while the window is modal.
class DataEntryAlteredTest : public WorkshopShellTest {
protected:
    // F6 with the designer; body runs inside, then the designer's header
    // Close ends the session.
    void session(const std::function<void(TfrmDataEntry&, TfrmWorkshop&)>& body)
    {
        // Tells a session that ran from one that never opened or had no designer; without it a
        // test could pass with its body skipped.
        bool ran = false;
        WhenModal<TfrmDataEntry>([&](TfrmDataEntry& w) {
            auto* ed = dynamic_cast<TfrmWorkshop*>(w.Editor());
            if (!ed) {
                ADD_FAILURE() << "the data entry hosts no designer";
                // Ends the modal window, which otherwise would stay open with nobody to close it.
                w.reject();
                return;
            }
            ran = true;
            QApplication::processEvents();
            body(w, *ed);
            auto* close = ed->Control<QToolButton>(QStringLiteral("spdClose"));
            ASSERT_NE(close, nullptr);
            QTest::mouseClick(close, Qt::LeftButton);
        });
        main->Action(QStringLiteral("actEditDavivUredozer"))->trigger();
        ASSERT_TRUE(WaitFor([] { return !QApplication::activeModalWidget(); }));
        ASSERT_TRUE(ran);
    }
    static void type(TfrmDataEntry& w, const QStringList& lines)
    {
        // Types into the first panel of the current layer, one value to a line.
        TBuild* line = w.Layers() ? w.Layers()->CurrentLayer() : nullptr;
        ASSERT_NE(line, nullptr);
        auto* memo = reinterpret_cast<QPlainTextEdit*>(line->getPanel(0)->Memo());
        memo->setFocus();
        // With everything selected, the first key replaces the old text instead of adding to it.
        memo->selectAll();
        for (int i = 0; i < lines.size(); ++i) {
            // Return goes between values, not after the last: T-1 and T-2 take one Return.
            if (i > 0)
                QTest::keyClick(memo, Qt::Key_Return);
            QTest::keyClicks(memo, lines[i]);
        }
        // Called directly so that the typed text is handled before the session is closed, without
        // waiting for a timer.
        w.RunBufferTimer();
        QApplication::processEvents();
    }
};

} // namespace

TEST_F(DataEntryAlteredTest, TypedValuesAskToBeSavedAndASavedSessionDoesNot)
{
    const QString file = QDir(qvtest::sandboxDir()).filePath(QStringLiteral("altered-session/job.qzj"));
    QDir().mkpath(QFileInfo(file).absolutePath());
    QFile::remove(file);
    ASSERT_EQ(RunJobTool({QStringLiteral("make"), file, QStringLiteral("--labels"), QStringLiteral("4")}), 0);
    openWithOpenJob(file);
    // The starting point must be unaltered, or the check after the first session would prove
    // nothing.
    ASSERT_FALSE(CurrentJob()->GetAltered());

    session([](TfrmDataEntry& w, TfrmWorkshop&) { type(w, {QStringLiteral("T-1"), QStringLiteral("T-2")}); });
    EXPECT_TRUE(CurrentJob()->GetAltered()) << "typed values";
    EXPECT_TRUE(main->Action(QStringLiteral("actFileSave"))->isEnabled());
    main->Action(QStringLiteral("actFileSave"))->trigger();
    // Saving clears the flag again, so the imported values below have to set it by themselves.
    ASSERT_TRUE(WaitFor([] { return !CurrentJob()->GetAltered(); }));

    // Imported values.
    const QString book = QDir(qvtest::sandboxDir()).filePath(QStringLiteral("altered-session/book.xlsx"));
    // An empty file is enough, since TGivenImport supplies the values and never reads it.
    QFile(book).open(QIODevice::WriteOnly);
    SetImportFileDialog([book](const QString&, const TImportDialogSettings&) { return book; });
    QRect placed;
    // Keeps a reference to a local variable, so the standard imports must be registered again
    // before the test ends.
    RegisterDataEntryImport(ikSpreadsheet, [&placed](const TDataEntryImportRequest& r) {
        placed = r.MainRect;
        return std::make_unique<TGivenImport>(QStringList{QStringLiteral("I-1"), QStringLiteral("I-2")});
    });
    session([](TfrmDataEntry& w, TfrmWorkshop&) { w.actSegImpXLSExecute(); });
    SetImportFileDialog(nullptr);
    RegisterStandardDataEntryImports();
    EXPECT_EQ(placed, main->geometry()) << "the spreadsheet window takes the main window's bounds";
    // Counted from 0, so index 1 is the second imported value.
    EXPECT_EQ(CurrentJob()->CounterSet->getCounter(0)->GetString(1), QStringLiteral("I-2"));
    EXPECT_TRUE(CurrentJob()->GetAltered()) << "imported values";
    EXPECT_TRUE(main->Action(QStringLiteral("actFileSave"))->isEnabled());

    session([](TfrmDataEntry& w, TfrmWorkshop& ed) {
        type(w, {QStringLiteral("S-1")});
        auto* save = ed.Control<QToolButton>(QStringLiteral("spdSave"));
        ASSERT_NE(save, nullptr);
        QTest::mouseClick(save, Qt::LeftButton);
        QApplication::processEvents();
    });
    // The flag was still set from the import when this session began. False here means that the
    // designer's save cleared it and that the Close after it did not set it again.
    EXPECT_FALSE(CurrentJob()->GetAltered()) << "saved from the designer";
    // Drops prompts of the earlier steps, so that only a question asked on closing can fail the
    // check.
    prompts.clear();
    main->Action(QStringLiteral("actFileClose"))->trigger();
    QApplication::processEvents();
    EXPECT_TRUE(prompts.isEmpty()) << prompts.join('|').toStdString();
    // Read back from disk, which shows that the designer's save reached the job file and not just
    // the job in memory.
    openWithOpenJob(file);
    EXPECT_EQ(CurrentJob()->CounterSet->getCounter(0)->GetString(0), QStringLiteral("S-1"));
}
