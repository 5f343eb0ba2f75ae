/*
 * Builds a sample job, opens it in a data entry window and hands tests the label designer found
 * inside as ed. A test calls open() first, since job, window and ed are empty until then. TearDown
 * then releases the window before the job it works on.
 */
#pragma once
// The label designer as the data entry hosts it, on a sample job of a given
// page geometry; screenshots go to build/bin/workshop-shots.
#include "document/JobSet.h"
#include "editing/DataEntry.h"
#include "editing/EditingClasses.h"
#include "foundation/regutils.h"
#include "foundation/ui/Confirm.h"
#include "tests/workshop/WorkshopTestJob.h"
#include "tools/qv-job/JobTool.h"
#include "workshop/WorkshopClasses.h"
#include "workshop/frmWorkshop.h"

#include <QApplication>
#include <QDir>
#include <QTest>

#include <memory>

#include <gtest/gtest.h>

namespace wstest {

inline QString ShotPath(const QString& name)
{
    const QString dir = QStringLiteral(QV_BIN_DIR) + QStringLiteral("/workshop-shots");
    QDir().mkpath(dir);
    return dir + QLatin1Char('/') + name + QStringLiteral(".png");
}

// A page of 2 x 2 labels, each w x h millimetres with 2 mm gaps and margins.
inline jobtool::SampleLayout FourLabelPage(int pageWmm, int pageHmm)
{
    // In micrometres: two margins and one gap take 6000, and the labels share the rest. A 210 mm
    // wide page gives (210000 - 6000) / 2 = 102000 per label, with a step of 104000.
    const int32_t lw = (pageWmm * 1000 - 6000) / 2, lh = (pageHmm * 1000 - 6000) / 2;
    return {pageWmm * 1000, pageHmm * 1000, 2, 2, 2000, 2000, lw + 2000, lh + 2000, lw, lh};
}

class HostedDesignerTest : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        jobtool::InitJobTool();
        registerEditingClasses();
        registerWorkshopClasses();
    }
    void SetUp() override
    {
        // Stored designer settings are erased so that an earlier test cannot change how this one
        // starts.
        EraseRegKey(0, QStringLiteral("Designer"));
        // Confirmations answer themselves with their default button; otherwise a modal dialog
        // would block the test.
        SetDialogAutomation([](TfrmConfirm& d) { return DefaultButtonResult(d); });
    }
    void TearDown() override
    {
        window.reset();
        // The current job is cleared before the job object is destroyed, so it is not left
        // pointing at freed memory.
        SetCurrentJob(nullptr);
        job.reset();
        SetDialogAutomation(nullptr);
    }
    void open(int values, const jobtool::SampleLayout& g, bool thermal = false)
    {
        job = std::make_unique<TJobSet>(nullptr);
        MakeDesignerJob(*job, values, g, thermal);
        job->SetAltered(false);
        window = std::make_unique<TfrmDataEntry>(nullptr);
        window->OpenSession(false, 0);
        window->resize(1024, 740);
        window->show();
        // A failure here returns from open() only, leaving ed null in the calling test.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
        QTest::qWait(100);
        ed = dynamic_cast<TfrmWorkshop*>(window->Editor());
        ASSERT_NE(ed, nullptr);
    }
    void open(int values) { open(values, jobtool::SampleGeometry(false)); }
    std::unique_ptr<TJobSet> job;
    std::unique_ptr<TfrmDataEntry> window;
    TfrmWorkshop* ed = nullptr;
};

} // namespace wstest
