#pragma once
// The data entry's panels on a real job: a counter set with series of
// chosen wheels, build layers over a build panel inside a scroll box, and
// a recorder of the events and imports they raise.
#include "document/CNTSet.h"
#include "document/JobInfo.h"
#include "document/JobSet.h"
#include "editing/DataEntryActions.h"
#include "editing/DataEntryClasses.h"
#include "tests/editing/EditingTestSupport.h"

#include <QDragEnterEvent>
#include <QScrollArea>
#include <QTest>
#include <memory>

namespace edtest {

class RecordingImports : public IDataEntryImports {
public:
    QStringList calls;
    void actSegImpIDSExecute() override { calls << "IDS"; }
    void actSegImpCSVExecute() override { calls << "CSV"; }
    void actSegImpGS1Execute() override { calls << "GS1"; }
    void actSegImpXLSExecute() override { calls << "XLS"; }
    void actSegImpLinkwareLiveLabelsExecute() override { calls << "LWLabels"; }
    void actSegImpLinkwareLiveAssetsExecute() override { calls << "LWAssets"; }
    void actSegLinkwareLogoutExecute() override { calls << "LWLogout"; }
    void ImportAEMCSV() override { calls << "AEM"; }
};

// A drag over the widget as the desktop sends it: enter, move, drop.
// Returns whether the drop was accepted.
inline bool SendDrop(QWidget* w, const QMimeData* data, QPoint at = QPoint(10, 60))
{
    QDragEnterEvent enter(at, Qt::CopyAction, data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(w, &enter);
    QDragMoveEvent move(at, Qt::CopyAction, data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(w, &move);
    QDropEvent drop(QPointF(at), Qt::CopyAction, data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(w, &drop);
    return drop.isAccepted();
}

class DataEntryTest : public EditingTest {
protected:
    void SetUp() override
    {
        EditingTest::SetUp();
        job = MakeLabelJob();
        SetCurrentJob(job);
        area = std::make_unique<QScrollArea>();
        area->resize(760, 420);
        area->setWidgetResizable(true);
        buildPanel = new QWidget;
        buildPanel->setObjectName(QStringLiteral("sbDataEntry"));
        buildPanel->setMinimumHeight(380);
        area->setWidget(buildPanel);
        area->show();
        layers = std::make_unique<TBuildLayers>(true, buildPanel);
        actions.SetLayers(layers.get());
        layers->AfterModifyWheel = [this](TBuild*) { ++modified; };
        layers->OnPerformAction = [this](QObject* s, TButtonTagEx t, bool& h, const QString& text) {
            actions.PerformWheelPanelAction(s, t, h, text);
        };
    }
    void TearDown() override
    {
        layers.reset();
        area.reset();
        EditingTest::TearDown();
    }

    // A series with one wheel per list of values.
    TCounter* AddSeries(const QString& name, const std::vector<QStringList>& wheels)
    {
        TCounter* c = job->CounterSet->MakeNewCounter(name);
        for (const QStringList& cogs : wheels) {
            TWheel* w = c->MakeNewWheel(QString());
            w->Cogs = cogs;
        }
        return c;
    }
    void Load()
    {
        layers->loadFrom(job->CounterSet);
        QApplication::processEvents();
    }
    TBuild* Current() const { return layers->CurrentLayer(); }
    TWheelPanel* Panel(int i) const { return Current()->getPanel(i); }
    void Lock(bool on) { job->JobInfo->FLock = on; }

    TJobSet* job = nullptr;
    std::unique_ptr<QScrollArea> area;
    QWidget* buildPanel = nullptr;
    std::unique_ptr<TBuildLayers> layers;
    RecordingImports imports;
    TDataEntryActions actions{&imports, nullptr};
    int modified = 0;
};

} // namespace edtest
