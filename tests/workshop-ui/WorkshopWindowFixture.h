#pragma once
// The data entry hosting the label designer on a job the test makes: no
// vivor mode, no stored designer settings, no modifier keys held, and every
// message answered (answer, else the default button) and recorded.
#include "designer/ui/DesignBoxWidget.h"
#include "document/JobSet.h"
#include "editing/DataEntry.h"
#include "editing/EditingClasses.h"
#include "foundation/Features.h"
#include "foundation/regutils.h"
#include "foundation/ui/Confirm.h"
#include "tools/qv-job/JobTool.h"
#include "workshop/WorkshopClasses.h"
#include "workshop/frmWorkshop.h"

#include <QApplication>
#include <QDir>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace wstest {

class DesignerWindowTest : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        jobtool::InitJobTool();
        registerEditingClasses();
        registerWorkshopClasses();
    }
    void SetUp() override
    {
        EraseRegKey(0, QStringLiteral("Designer"));
        features = CurrentFeatures();
        TFeatureSet f = features;
        f.Set(swVivor, false);
        ReplaceFeatures(f);
        SetDataEntryKeyboardQuery([] { return Qt::KeyboardModifiers(Qt::NoModifier); });
        SetDialogAutomation([this](TfrmConfirm& d) {
            // The dialog breaks long lines: compared with their breaks as blanks.
            prompts.push_back(d.GetPrompt().simplified().toStdString());
            return answer >= 0 ? answer : DefaultButtonResult(d);
        });
    }
    void TearDown() override
    {
        window.reset();
        SetCurrentJob(nullptr);
        job.reset();
        SetDialogAutomation(nullptr);
        SetDataEntryKeyboardQuery(nullptr);
        ReplaceFeatures(features);
    }
    // The data entry on `job`, shown at 1024 x 740, hosting the designer.
    void openWindow()
    {
        job->SetAltered(false);
        window = std::make_unique<TfrmDataEntry>(nullptr);
        window->OpenSession(false, 0);
        window->resize(1024, 740);
        window->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
        QApplication::processEvents();
        ed = dynamic_cast<TfrmWorkshop*>(window->Editor());
        ASSERT_NE(ed, nullptr);
        QTest::qWait(50);
    }
    TDesignBoxWidget& box() { return ed->DesignBox(); }
    bool prompted(const std::string& part) const
    {
        for (const std::string& p : prompts)
            if (p.find(part) != std::string::npos)
                return true;
        return false;
    }
    // build/bin/workshop-shots/<name>.png
    static void shot(QWidget& w, const QString& name)
    {
        const QString dir = QStringLiteral(QV_BIN_DIR) + QStringLiteral("/workshop-shots");
        QDir().mkpath(dir);
        QApplication::processEvents();
        w.grab().save(dir + QLatin1Char('/') + name + QStringLiteral(".png"));
    }

    TFeatureSet features;
    std::unique_ptr<TJobSet> job;
    std::unique_ptr<TfrmDataEntry> window;
    TfrmWorkshop* ed = nullptr;
    std::vector<std::string> prompts;
    int answer = -1;
};

} // namespace wstest
