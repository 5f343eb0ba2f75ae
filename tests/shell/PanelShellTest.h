/*
 * Builds a throwaway user and shared folder tree, points two environment variables at it, and
 * starts the base shell fixture only once the templates and their catalogue are on disk. The main
 * window, the browser form and the sandbox root are the state that the helpers and the derived
 * tests share. A test then picks a tile, runs commands by name, types data and saves. Helpers that
 * answer a modal window have to be armed before the call that opens it, because that call returns
 * only after the window closes. TearDown takes the browser down before the base fixture, and the
 * variables after it.
 */
#pragma once
// The main window on a template catalogue of one panel stock (and a wrap,
// so that the browser offers a choice), in a sandbox folder of its own: the
// fixture of the panel designers' end-to-end tests, with the main window's
// commands they run.
#include "tests/shell/ShellTestSupport.h"

#include "document/TmpSet.h"
#include "editing/DataEntry.h"
#include "editing/DataEntryClasses.h"
#include "foundation/regutils.h"
#include "foundation/ui/ImageMenu.h"
#include "panels/model/classPanelJob.h"
#include "panels/model/classQzThermalRollPapers.h"
#include "shell/Browser.h"
#include "shell/EditDetails.h"
#include "shell/MainJobCommands.h"
#include "tests/support/ModalSupport.h"
#include "tests/support/TestSupport.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QLabel>
#include <QPlainTextEdit>
#include <QTest>
#include <QTimer>

#include <functional>

namespace shelltest {

// SetUpCatalogue calls ShellTest::SetUp itself, so a derived fixture calls it from its own SetUp
// override in place of the base one. An ASSERT in it returns from that function only, not from its
// caller.
class PanelCatalogueTest : public ShellTest {
protected:
    // The sandbox `folder`, the catalogue's tile `caption` for the template
    // `makeTemplate` fills, and the settings keys the test starts without.
    void SetUpCatalogue(const QString& folder, const QString& caption,
                        const std::function<void(TTemplateSet&)>& makeTemplate, const QStringList& settingsKeys)
    {
        root = QDir(qvtest::sandboxDir()).filePath(folder);
        // Leftovers of an earlier run go first, or their files would mix with the new catalogue.
        QDir(root).removeRecursively();
        const QString user = root + QStringLiteral("/user/");
        QDir().mkpath(user + QStringLiteral("Templates"));
        QDir().mkpath(root + QStringLiteral("/shared/Browser/Category"));
        qputenv("QV_USER_DIR", user.toLocal8Bit());
        qputenv("QV_SHARED_DATA_DIR", (root + QStringLiteral("/shared/")).toLocal8Bit());
        // Follows the change of both variables, here and in TearDown, so that no folder found
        // under the old values stays in use.
        ResetDataFolderCache();
        {
            TTemplateSet ts(nullptr);
            makeTemplate(ts);
            ASSERT_TRUE(ts.Save(user + QStringLiteral("Templates/panel.qzt")));
            // The second file is the same set saved again with another part number and name; all
            // else that makeTemplate filled is common to both.
            ts.SetQzPartNum(QStringLiteral("QZ-W1"));
            ts.SetTemplateName(QStringLiteral("Wrap"));
            ASSERT_TRUE(ts.Save(user + QStringLiteral("Templates/wraps.qzt")));
        }
        QFile xml(user + QStringLiteral("Templates.xml"));
        ASSERT_TRUE(xml.open(QIODevice::WriteOnly));
        // The caption goes into the XML unescaped, so it must hold no markup characters such as an
        // ampersand.
        xml.write(QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<Templates dir=\"Templates\\\">\n"
                                 "  <Browser caption=\"Choose your labels\"/>\n"
                                 "  <Item><Caption>%1</Caption><TemplateFile>panel.qzt</TemplateFile></Item>\n"
                                 "  <Item><Caption>Wraps</Caption><TemplateFile>wraps.qzt</TemplateFile></Item>\n"
                                 "</Templates>")
                      .arg(caption)
                      .toUtf8());
        xml.close();
        ShellTest::SetUp();
        for (const QString& key : settingsKeys)
            DeleteRegKeyTree(0, key);
        ThermalRollPapers().ResetToBuiltIn();
        TPanelJob::InitJob();
        // A modifier key held on the real keyboard must not change what the data entry does.
        SetDataEntryKeyboardQuery([] { return Qt::KeyboardModifiers(Qt::NoModifier); });
        InstallMainJobCommands(*main);
        browser = std::make_unique<TFormBrowser>();
        browser->FShowProgress = false;
        FormBrowser = browser.get();
    }
    void TearDown() override
    {
        // The global is a bare pointer to the form this fixture owns, so it is cleared before the
        // form is destroyed.
        FormBrowser = nullptr;
        browser.reset();
        SetDataEntryKeyboardQuery(nullptr);
        TPanelJob::InitJob();
        ShellTest::TearDown();
        qunsetenv("QV_USER_DIR");
        qunsetenv("QV_SHARED_DATA_DIR");
        ResetDataFolderCache();
    }
    void run(const char* command)
    {
        QAction* a = main->Action(QString::fromLatin1(command));
        ASSERT_NE(a, nullptr);
        // Brings the enabled state up to date; triggering a disabled action does nothing, so the
        // test would otherwise go on without the command having run.
        main->UpdateMenus();
        ASSERT_TRUE(a->isEnabled()) << command;
        a->trigger();
        QApplication::processEvents();
    }
    // The browser, once it shows, chooses the tile of `caption`.
    static void ChooseTileWhenShown(const QString& caption)
    {
        // The caption is captured by value, since the callback runs after this function has
        // returned.
        qvtest::WhenModal<TFormBrowser>([caption](TFormBrowser& w) {
            QApplication::processEvents();
            for (int i = 0; i < w.ImageMenu->Images().Count(); ++i)
                if (w.ImageMenu->Images().Label(i)->text() == caption) {
                    QTest::mouseClick(w.ImageMenu->Images().Label(i), Qt::LeftButton);
                    return;
                }
            ADD_FAILURE() << "no tile";
            // Without a matching tile the browser is cancelled, as its modal loop would otherwise
            // keep the test waiting.
            w.SetModalResult(plat::mrCancel);
        });
    }
    // "Save As" into `file`, skipping the job's notes: the main window's
    // command, or `via` (a designer's own).
    void saveAs(const QString& file, QAction* via = nullptr)
    {
        QTimer timer;
        timer.setInterval(5);
        // The timer fires inside the dialogs' own event loops while the trigger below is still
        // blocked, and answers whichever modal window is active at that tick.
        QObject::connect(&timer, &QTimer::timeout, [&] {
            if (auto* d = qobject_cast<QFileDialog*>(QApplication::activeModalWidget())) {
                d->selectFile(file);
                // QFileDialog::accept is protected, so it is invoked by name.
                QMetaObject::invokeMethod(d, "accept");
            } else if (auto* notes = dynamic_cast<TFormEditDetails*>(QApplication::activeModalWidget())) {
                QTest::mouseClick(notes->btnSkip, Qt::LeftButton);
            }
        });
        timer.start();
        if (via)
            via->trigger();
        else
            run("actFileSaveAs");
        timer.stop();
    }
    void pressF6()
    {
        main->UpdateMenus();
        main->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(main.get()));
        QTest::keyClick(main.get(), Qt::Key_F6);
    }
    // Types the lines into the data-entry window's current line as a person
    // would, one Return between them, and hands them to the streams.
    static bool typeIntoCurrentLine(TfrmDataEntry& w, const QStringList& lines)
    {
        TBuild* line = w.Layers() ? w.Layers()->CurrentLayer() : nullptr;
        if (!line || !line->getPanel(0)) {
            ADD_FAILURE() << "no current data-entry line";
            return false;
        }
        QPlainTextEdit* memo = line->getPanel(0)->Memo();
        w.activateWindow();
        memo->setFocus();
        for (int i = 0; i < lines.size(); ++i) {
            // Return precedes each line but the first: "A", "B" is typed as A, Return, B, with no
            // empty line at the end.
            if (i > 0)
                QTest::keyClick(memo, Qt::Key_Return);
            QTest::keyClicks(memo, lines[i]);
        }
        // Runs the buffered update now, so the caller need not wait for a timer.
        w.RunBufferTimer();
        return true;
    }
    static QString shotPath(const QString& name)
    {
        const QString dir = QStringLiteral(QV_BIN_DIR "/panels-shots");
        QDir().mkpath(dir);
        return dir + QLatin1Char('/') + name;
    }

    QString root;
    std::unique_ptr<TFormBrowser> browser;
};

} // namespace shelltest
