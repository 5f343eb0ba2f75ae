#pragma once
// The label designer inside the data entry on a job the test makes: the
// designers' sample (one list, a text and a Code 128 data field per label)
// or qv-job's (two lists on the page); no vivor mode, no stored designer
// settings, no modifier keys; every question is recorded and answered.
#include "designer/ui/DesignBoxWidget.h"
#include "designitems/DesignBoxHelper.h"
#include "designitems/Design_Ridurado_Interfaces.h"
#include "document/JobSet.h"
#include "document/LabSet.h"
#include "document/TmpSet.h"
#include "editing/DataEntry.h"
#include "editing/EditingClasses.h"
#include "foundation/Features.h"
#include "foundation/regutils.h"
#include "foundation/ui/Confirm.h"
#include "tests/workshop/WorkshopTestJob.h"
#include "tests/workshop-ui/WorkshopWindowFixture.h"
#include "tools/qv-job/JobTool.h"
#include "workshop/WorkshopClasses.h"
#include "workshop/frmWorkshop.h"

#include <QApplication>
#include <QDir>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace wstest {

class WorkshopDataEntryTest : public DesignerWindowTest {
protected:
    void SetUp() override
    {
        DesignerWindowTest::SetUp();
        TFeatureSet f = CurrentFeatures();
        f.Set(swCustomSplit, customSplit);
        ReplaceFeatures(f);
    }
    // The designers' sample, or with twoLists qv-job's.
    void open(bool twoLists = false)
    {
        job = std::make_unique<TJobSet>(nullptr);
        if (twoLists) {
            SetCurrentJob(job.get());
            jobtool::MakeSampleJob(*job, 40, false);
        } else {
            MakeDesignerJob(*job, 250);
        }
        // Up to four rows of data fields; two columns on the second tool bar.
        job->TemplateSet->SetSplits(splits.first, splits.second);
        openWindow();
    }
    TLabelDefinition* def() { return job->Labelset->GetLabelDefinition(0); }
    // The visible items of a field, one per label, in page order.
    TDesignBoxItemArray itemsOf(const TQzBaseField* field)
    {
        TDesignBoxItemArray r;
        for (TDesignBoxBaseItem* i : TDesignBoxHelper::GetItemsOfField(box(), field))
            if (i->Visible())
                r.push_back(i);
        return r;
    }
    TDesignBoxBaseItem* container(TDesignBoxBaseItem* i) { return dynamic_cast<IFieldObject*>(i)->GetContainer(); }
    void selectOnly(const TDesignBoxItemArray& items)
    {
        box().Items().DeselectAll();
        for (TDesignBoxBaseItem* i : items)
            i->SetSelected(true);
        ed->SelectItem(items.front(), false);
    }
    void shot(const QString& name) { DesignerWindowTest::shot(*window, name); }

    bool customSplit = false;
    std::pair<QString, QString> splits{QStringLiteral("11,12,13,14"), QStringLiteral("21,22")};
};

} // namespace wstest
