#pragma once
// Shared pieces of the shell tests: a fixture with a shown main window whose
// dialogs answer from a queue, job files written by the real job model, and
// helpers to wait, to drive the page view and to save screenshots.
#include "shell/Main.h"
#include "tests/shell/PrintQString.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <functional>
#include <gtest/gtest.h>
#include <memory>
#include <ostream>

namespace shelltest {

// A job of the sample layout (A4, 5 x 20 labels), written once per process.
QString SampleJobFile();
// Another copy of it under a name of the sandbox (folder made as needed).
QString CopyOfSampleJob(const QString& relativeName);
// A job file of A4 with three 50 x 20 mm templates in one list "List1";
// with labels, a 40 x 15 mm label ("Wide") in the first and a 20 x 10 mm
// one ("Narrow") in the second.
QString ThreeTemplateJob(const QString& path, bool labels = false);

class ShellTest : public ::testing::Test {
protected:
    static void SetUpTestSuite();
    void SetUp() override;
    void TearDown() override;

    // Opens a job file as the file named at start-up would be.
    void OpenJob(const QString& file);
    // Runs pending refreshes until the page was drawn again.
    bool WaitForRedraw();
    void SaveShot(const QString& name);

    // Page-view gestures in page pixels.
    void Press(int x, int y, Qt::KeyboardModifiers mods = Qt::NoModifier, Qt::MouseButton b = Qt::LeftButton);
    void Move(int x, int y, Qt::KeyboardModifiers mods = Qt::NoModifier);
    void Release(int x, int y, Qt::KeyboardModifiers mods = Qt::NoModifier, Qt::MouseButton b = Qt::LeftButton);

    std::unique_ptr<TformMain> main;
    QStringList prompts;
    QList<int> answers; // modal results for the next dialogs, then the default button
};

bool WaitFor(const std::function<bool()>& done, int ms = 5000);

} // namespace shelltest
