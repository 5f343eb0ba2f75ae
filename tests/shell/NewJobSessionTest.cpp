// A new user's first job with the label designer: New Job from the shipped
// stock through the real browser, values typed into the data entry, the job
// saved from the designer's header (the save dialog names it) and the
// session closed; the main window then holds the job as saved.
#include "tests/shell/WorkshopShellTest.h"

#include "document/CNTSet.h"
#include "document/JobSet.h"
#include "editing/DataEntryClasses.h"
#include "foundation/ui/ImageMenu.h"
#include "shell/AppSettings.h"
#include "shell/Browser.h"
#include "shell/StockCatalogue.h"
#include "tests/support/ModalSupport.h"
#include "tests/support/TestSupport.h"
#include "workshop/frmWorkshop.h"

#include <QDir>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QToolButton>

using namespace shelltest;
using qvtest::WhenModal;

// Not in an anonymous namespace: the suite's unity batches include this file.
class NewJobSessionTest : public WorkshopShellTest {
protected:
    void SetUp() override
    {
        static int n = 0;
        root = QDir(qvtest::sandboxDir()).filePath(QStringLiteral("shell-new-session-%1").arg(++n));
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

    void chooseTiles(const QStringList& captions)
    {
        WhenModal<TFormBrowser>([captions](TFormBrowser& w) {
            QApplication::processEvents();
            for (const QString& caption : captions) {
                bool found = false;
                for (int i = 0; i < w.ImageMenu->Images().Count() && !found; ++i)
                    if (w.ImageMenu->Images().Label(i)->text().simplified() == caption) {
                        found = true;
                        QTest::mouseClick(w.ImageMenu->Images().Label(i), Qt::LeftButton);
                        QApplication::processEvents();
                    }
                if (!found) {
                    ADD_FAILURE() << "no tile " << caption.toStdString();
                    w.SetModalResult(plat::mrCancel);
                    return;
                }
            }
        });
    }

    std::unique_ptr<TFormBrowser> browser;
    QString root;
};

TEST_F(NewJobSessionTest, ANewJobSavedFromTheDesignerIsNotAlteredAfterTheSession)
{
    const QString file = QDir(root).filePath(QStringLiteral("wraps.qzj"));
    chooseTiles({QStringLiteral("Cable wraps"), QStringLiteral("Laser Printer"), QStringLiteral("A4 wrap 38.1 x 50.8 mm")});
    bool ran = false;
    WhenModal<TfrmDataEntry>([&](TfrmDataEntry& w) {
        auto* ed = dynamic_cast<TfrmWorkshop*>(w.Editor());
        ASSERT_NE(ed, nullptr);
        ran = true;
        QApplication::processEvents();
        TBuild* line = w.Layers() ? w.Layers()->CurrentLayer() : nullptr;
        ASSERT_NE(line, nullptr);
        auto* memo = reinterpret_cast<QPlainTextEdit*>(line->getPanel(0)->Memo());
        w.activateWindow();
        memo->setFocus();
        QTest::keyClicks(memo, QStringLiteral("W-1"));
        QTest::keyClick(memo, Qt::Key_Return);
        QTest::keyClicks(memo, QStringLiteral("W-2"));
        w.RunBufferTimer();
        QApplication::processEvents();
        WhenModal<QFileDialog>([file](QFileDialog& d) {
            d.setDirectory(QFileInfo(file).absolutePath());
            auto* edit = d.findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
            ASSERT_NE(edit, nullptr);
            edit->setFocus();
            edit->selectAll();
            QTest::keyClicks(edit, QFileInfo(file).completeBaseName());
            // Return closes the dialog as it goes down.
            QTest::keyPress(edit, Qt::Key_Return);
        });
        auto* save = ed->findChild<QToolButton*>(QStringLiteral("spdSave"));
        ASSERT_NE(save, nullptr);
        QTest::mouseClick(save, Qt::LeftButton);
        QApplication::processEvents();
        // ... and comes up in the memo, which has the focus again.
        QTest::keyRelease(memo, Qt::Key_Return);
        QApplication::processEvents();
        EXPECT_TRUE(QFileInfo::exists(file));
        EXPECT_FALSE(CurrentJob()->GetAltered()) << "just saved";
        auto* close = ed->findChild<QToolButton*>(QStringLiteral("spdClose"));
        ASSERT_NE(close, nullptr);
        QTest::mouseClick(close, Qt::LeftButton);
    });
    main->Action(QStringLiteral("actFileNew"))->trigger();
    ASSERT_TRUE(WaitFor([] { return !QApplication::activeModalWidget(); }, 15000));
    ASSERT_TRUE(ran);
    ASSERT_TRUE(CurrentJob() && CurrentJob()->TemplateExists());
    EXPECT_EQ(QFileInfo(main->JobFullFileName()).canonicalFilePath(), QFileInfo(file).canonicalFilePath());
    EXPECT_FALSE(CurrentJob()->GetAltered()) << "saved in the session, nothing changed since";
    EXPECT_FALSE(main->Action(QStringLiteral("actFileSave"))->isEnabled());
    prompts.clear();
    main->Action(QStringLiteral("actFileClose"))->trigger();
    QApplication::processEvents();
    EXPECT_TRUE(prompts.isEmpty()) << prompts.join('|').toStdString();
}
