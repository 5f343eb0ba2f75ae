#pragma once
// Shared pieces of the editing tests: a shell that records what the routines
// ask of the main window, a fixture that registers the classes and answers
// every message dialog, small jobs built with the real model, and helpers to
// act on the next modal window and to save screenshots.
#include "document/JobSet.h"
#include "editing/EditingShell.h"
#include "foundation/ui/Confirm.h"
#include "tests/support/ModalSupport.h"

#include <QApplication>
#include <QDir>
#include <QImage>
#include <QStringList>
#include <QTimer>
#include <functional>
#include <gtest/gtest.h>
#include <memory>
#include <ostream>

#ifndef QV_TEST_QSTRING_PRINTTO // also in tests/foundation/SettingsFixture.h
#define QV_TEST_QSTRING_PRINTTO
inline void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }
#endif

class TSelectedBricks;

namespace edtest {

class RecordingShell : public TBasicEditingShell {
public:
    QStringList calls;
    QImage page;
    bool hasPage = false;
    TSelectedBricks* selection = nullptr;
    // Answers of the platform file dialogs (empty: cancelled).
    QString saveAnswer, templateOpenAnswer;
    QString lastDialogFolder, lastProposedName;

    void SetCaption(bool layout) override { calls << (layout ? "SetCaption(layout)" : "SetCaption"); }
    void UpdateStatusBarMain() override { calls << "UpdateStatusBarMain"; }
    void RefreshImage() override { calls << "RefreshImage"; }
    void SetViewLabels(bool on) override { calls << (on ? "ViewLabels(on)" : "ViewLabels(off)"); }
    void SetViewPrePrinting(bool on) override { calls << (on ? "ViewPrePrinting(on)" : "ViewPrePrinting(off)"); }
    void EditNotes() override { calls << "EditNotes"; }
    void DrawMenu() override { calls << "DrawMenu"; }
    void ShowVideo(const QString& fileName) override { calls << "ShowVideo(" + fileName + ")"; }
    TSelectedBricks* SelectedBricks() override { return selection; }
    QImage* PageImage() override { return hasPage ? &page : nullptr; }
    bool JobSaveDialog(const QString& folder, QString& fileName) override
    {
        lastDialogFolder = folder;
        lastProposedName = fileName;
        if (saveAnswer.isEmpty())
            return false;
        fileName = saveAnswer;
        return true;
    }
    bool TemplateSaveDialog(const QString& folder, QString& fileName) override { return JobSaveDialog(folder, fileName); }
    bool TemplateOpenDialog(const QString& folder, QString& fileName) override
    {
        lastDialogFolder = folder;
        if (templateOpenAnswer.isEmpty())
            return false;
        fileName = templateOpenAnswer;
        return true;
    }
};

class EditingTest : public ::testing::Test {
protected:
    static void SetUpTestSuite();
    void SetUp() override;
    void TearDown() override;

    // A fresh folder of the sandbox for this test.
    QString dir() const { return m_dir; }
    QString path(const QString& name) const { return QDir(m_dir).filePath(name); }
    // The lines the error log gained during this test.
    QStringList newLogLines() const;

    RecordingShell shell;
    QStringList prompts, headers;
    QList<int> answers; // modal results for the next dialogs, then the default button
    QStringList inputs; // texts typed into the next input dialogs

private:
    QString m_dir;
    qint64 m_logSize = 0;
};

// A job on an A4 page: two 50 x 30 mm cut templates with a user template
// each, a label definition with a text field and a label brick in each.
TJobSet* MakeLabelJob(const QString& application = QStringLiteral("Cable Labelling"));

// A job of one 60 x 30 mm label on A4 ("List1"), made current, its template
// selected in the shell's page view through the selection given.
TJobSet* UseOneLabelJob(RecordingShell& shell, std::unique_ptr<TSelectedBricks>& selection);

// Writes a job file with the real model and returns its path.
QString WriteJob(TJobSet& job, const QString& path);

using qvtest::WhenModal;

// Saves the widget's picture as build/bin/<name>.
void SaveShot(QWidget& w, const QString& name);

// Makes the window the active one, as a click on it would (shortcuts and
// the focus need an active window; offscreen nobody clicks).
void Activate(QWidget& w);

// Pumps events until done() or about five seconds passed.
bool WaitFor(const std::function<bool()>& done);

} // namespace edtest
