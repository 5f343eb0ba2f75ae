// A job the label designer leaves as it was is not changed: after New Job,
// lines typed and Save in the designer, closing it asks nothing more, and a
// saved job opened, designed (F6) and closed at once is not changed either.
// A real edit in the designer still changes the job.
#include "tests/shell/WorkshopShellTest.h"

#include "document/CNTSet.h"
#include "document/JobSet.h"
#include "editing/DataEntry.h"
#include "editing/DataEntryClasses.h"
#include "shell/AppSettings.h"
#include "shell/Browser.h"
#include "shell/StockCatalogue.h"
#include "foundation/ui/ImageMenu.h"
#include "tests/support/ModalSupport.h"
#include "tests/support/TestSupport.h"
#include "workshop/frmWorkshop.h"

#include <QDir>
#include <QFileInfo>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QToolButton>

using namespace shelltest;

namespace {

// The data entry's memo of the current line.
QPlainTextEdit* currentMemo(TfrmDataEntry& w)
{
    TBuild* line = w.Layers() ? w.Layers()->CurrentLayer() : nullptr;
    return line && line->getPanel(0) ? line->getPanel(0)->Memo() : nullptr;
}

class WorkshopUnchangedJob : public WorkshopShellTest {
protected:
    void SetUp() override
    {
        static int n = 0;
        root = QDir(qvtest::sandboxDir()).filePath(QStringLiteral("workshop-unchanged-%1").arg(++n));
        QDir(root).removeRecursively();
        qputenv("QV_USER_DIR", (root + QStringLiteral("/user/")).toLocal8Bit());
        qputenv("QV_SHARED_DATA_DIR", (root + QStringLiteral("/shared/")).toLocal8Bit());
        ResetDataFolderCache();
        ASSERT_TRUE(InstallStockCatalogue(QStringLiteral(QV_BIN_DIR "/Stock")).Installed);
        WorkshopShellTest::SetUp();
        browser = std::make_unique<TFormBrowser>();
        browser->FShowProgress = false;
        FormBrowser = browser.get();
        AppOptions() = TAppOptions();
    }
    void TearDown() override
    {
        FormBrowser = nullptr;
        browser.reset();
        WorkshopShellTest::TearDown();
        AppOptions() = TAppOptions();
        qunsetenv("QV_USER_DIR");
        qunsetenv("QV_SHARED_DATA_DIR");
        ResetDataFolderCache();
    }

    // Clicks the browser's tiles down to the A4 asset stock.
    static void chooseStock()
    {
        qvtest::WhenModal<TFormBrowser>([](TFormBrowser& w) {
            QApplication::processEvents();
            for (const char* caption : {"Asset labels", "Laser Printer", "A4 asset 50 x 25 mm"}) {
                bool found = false;
                for (int i = 0; i < w.ImageMenu->Images().Count() && !found; ++i)
                    if (w.ImageMenu->Images().Label(i)->text().simplified() == QLatin1String(caption)) {
                        found = true;
                        QTest::mouseClick(w.ImageMenu->Images().Label(i), Qt::LeftButton);
                        QApplication::processEvents();
                    }
                if (!found) {
                    ADD_FAILURE() << "no tile " << caption;
                    w.SetModalResult(plat::mrCancel);
                    return;
                }
            }
        });
    }

    // Types the lines into the designer's data entry.
    static void typeLines(TfrmDataEntry& w, const QStringList& lines)
    {
        QPlainTextEdit* memo = currentMemo(w);
        ASSERT_NE(memo, nullptr);
        w.activateWindow();
        memo->setFocus();
        for (int i = 0; i < lines.size(); ++i) {
            if (i > 0)
                QTest::keyClick(memo, Qt::Key_Return);
            QTest::keyClicks(memo, lines[i]);
        }
        w.RunBufferTimer();
    }

    // Runs the save command of a job never saved: the notes are skipped and
    // the save dialog is given the name.
    static void saveAs(QAction* save, const QString& file)
    {
        QTimer timer;
        timer.setInterval(5);
        QObject::connect(&timer, &QTimer::timeout, [&] {
            QWidget* w = QApplication::activeModalWidget();
            if (!w || !w->isVisible())
                return;
            if (auto* d = qobject_cast<QFileDialog*>(w)) {
                if (auto* edit = d->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"))) {
                    edit->setText(file);
                    QTest::keyClick(edit, Qt::Key_Return);
                }
            } else if (auto* skip = w->findChild<QAbstractButton*>(QStringLiteral("btnSkip"))) {
                QTest::mouseClick(skip, Qt::LeftButton);
            }
        });
        timer.start();
        save->trigger();
        timer.stop();
    }

    QString root;
    std::unique_ptr<TFormBrowser> browser;
};

// New Job on the A4 asset stock, two lines typed, Save in the designer:
// the Return that closes the save dialog is released over the data entry,
// then the designer is closed. The job is as saved, so Close Job asks
// nothing, and the file holds the lines.
TEST_F(WorkshopUnchangedJob, ANewJobSavedInTheDesignerIsNotChangedByClosingIt)
{
    const QString file = QDir(root).filePath(QStringLiteral("assets.qzj"));
    chooseStock();
    bool designed = false;
    qvtest::WhenModal<TfrmDataEntry>([&](TfrmDataEntry& w) {
        QApplication::processEvents();
        auto* ed = dynamic_cast<TfrmWorkshop*>(w.Editor());
        ASSERT_NE(ed, nullptr);
        typeLines(w, {QStringLiteral("A1"), QStringLiteral("A2")});
        ASSERT_TRUE(CurrentJob()->GetAltered());
        saveAs(ed->Action(QStringLiteral("actSave")), file);
        ASSERT_FALSE(CurrentJob()->GetAltered());
        QPlainTextEdit* memo = currentMemo(w);
        ASSERT_NE(memo, nullptr);
        QTest::keyRelease(memo, Qt::Key_Return);
        QApplication::processEvents();
        designed = true;
        QTest::mouseClick(ed->spdClose, Qt::LeftButton);
    });
    main->Action(QStringLiteral("actFileNew"))->trigger();
    ASSERT_TRUE(WaitFor([&] { return !QApplication::activeModalWidget(); }, 15000));
    ASSERT_TRUE(designed);
    EXPECT_EQ(QFileInfo(main->JobFullFileName()).canonicalFilePath(), QFileInfo(file).canonicalFilePath());
    EXPECT_FALSE(CurrentJob()->GetAltered());
    main->Action(QStringLiteral("actFileClose"))->trigger();
    EXPECT_TRUE(prompts.isEmpty()) << prompts.join('|').toStdString();
    EXPECT_FALSE(main->JobMode());
    TJobSet saved(nullptr);
    ASSERT_TRUE(saved.LoadFromFile(file, false));
    ASSERT_EQ(saved.CounterSet->NumOfCounters(), 1);
    TCounter* c = saved.CounterSet->getCounter(0);
    ASSERT_EQ(c->CounterCount(), 2);
    EXPECT_EQ(c->GetString(0), QStringLiteral("A1"));
    EXPECT_EQ(c->GetString(1), QStringLiteral("A2"));
    SetCurrentJob(nullptr);
}

// A saved job opened, designed (F6) and closed: keys in the data entry that
// change no line (cursor keys, a stray release) leave it unchanged; a
// typed character changes it, and Close Job asks.
TEST_F(WorkshopUnchangedJob, KeysThatChangeNoLineLeaveTheJobUnchangedATypedOneChangesIt)
{
    const QString file = QDir(root).filePath(QStringLiteral("made.qzj"));
    ASSERT_EQ(RunJobTool({QStringLiteral("make"), file, QStringLiteral("--labels"), QStringLiteral("20")}), 0);
    openWithOpenJob(file);
    ASSERT_FALSE(CurrentJob()->GetAltered());
    struct Case {
        const char* name;
        std::function<void(QPlainTextEdit*)> keys;
        bool changes;
    };
    const Case cases[] = {
        {"closed at once", [](QPlainTextEdit*) {}, false},
        {"cursor keys",
         [](QPlainTextEdit* m) {
             for (Qt::Key k : {Qt::Key_End, Qt::Key_Home, Qt::Key_PageDown, Qt::Key_PageUp})
                 QTest::keyClick(m, k);
             QTest::keyClick(m, Qt::Key_End, Qt::ControlModifier);
         },
         false},
        {"a release of a key pressed elsewhere", [](QPlainTextEdit* m) { QTest::keyRelease(m, Qt::Key_Return); }, false},
        {"a character typed", [](QPlainTextEdit* m) {
             QTest::keyClick(m, Qt::Key_End, Qt::ControlModifier);
             QTest::keyClicks(m, QStringLiteral("9"));
         }, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        bool designed = false;
        qvtest::WhenModal<TfrmDataEntry>([&](TfrmDataEntry& w) {
            QApplication::processEvents();
            auto* ed = dynamic_cast<TfrmWorkshop*>(w.Editor());
            ASSERT_NE(ed, nullptr);
            QPlainTextEdit* memo = currentMemo(w);
            ASSERT_NE(memo, nullptr);
            w.activateWindow();
            memo->setFocus();
            c.keys(memo);
            w.RunBufferTimer();
            QApplication::processEvents();
            designed = true;
            QTest::mouseClick(ed->spdClose, Qt::LeftButton);
        });
        main->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(main.get()));
        QTest::keyClick(main.get(), Qt::Key_F6);
        ASSERT_TRUE(WaitFor([&] { return !QApplication::activeModalWidget(); }, 15000));
        ASSERT_TRUE(designed);
        EXPECT_EQ(CurrentJob()->GetAltered(), c.changes);
    }
    answers = {plat::mrNo};
    main->Action(QStringLiteral("actFileClose"))->trigger();
    EXPECT_EQ(prompts, QStringList{QStringLiteral("Overwrite currrent saved job? If you want to save this job with "
                                                  "different name, press Cancel then \"Save As\".")});
}

} // namespace
