// Imports in the data-entry window land in the line the user is in: the
// window opened by a double click on label 1, "Import XLSX, XLS & CSV...",
// A2:A7 marked in column order, Import. On the developers' sample
// (lines "Build 1 List1" and "Build 1 List2") and on a job the program's own editor made
// with two builds ("Build 1", "Build 2"); with a CSV and an XLSX file.
#include "tests/shell/ShellTestSupport.h"

#include "document/CNTSet.h"
#include "document/Fieldobj.h"
#include "document/JobSet.h"
#include "document/LabSet.h"
#include "document/TmpSet.h"
#include "editing/DataEntry.h"
#include "editing/DataEntryClasses.h"
#include "foundation/Features.h"
#include "import/ui/frmXLSImport2.h"
#include "import/ui/frmXLSSortOrder.h"
#include "shell/MainJobCommands.h"
#include "tests/import-ui/ImportWindowSupport.h"
#include "tests/support/ModalSupport.h"
#include "tests/support/TestSupport.h"

#include <QAction>
#include <QApplication>
#include <QCommandLinkButton>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTest>

using namespace shelltest;

namespace {

const QStringList kColumnA = {"CAB-01-A", "CAB-01-B", "CAB-01-C", "CAB-01-D", "CAB-01-E", "CAB-01-F"};

// A header row and six rows; column B must not come in.
QString writeCsv(const QString& path)
{
    QFile f(path);
    EXPECT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write("Cable,Rack\n");
    for (int i = 0; i < kColumnA.size(); ++i)
        f.write(QStringLiteral("%1,Rack %2\n").arg(kColumnA[i]).arg(i + 1).toUtf8());
    return path;
}

// The same table as a workbook written by openpyxl.
QString writeXlsx(const QString& path)
{
    QProcess p;
    p.setProcessChannelMode(QProcess::MergedChannels);
    const QString script = QStringLiteral(
        "import sys, openpyxl\n"
        "wb = openpyxl.Workbook(); ws = wb.active; ws.title = 'Cables'\n"
        "ws.append(['Cable', 'Rack'])\n"
        "for i, v in enumerate(sys.argv[2:]): ws.append([v, 'Rack %d' % (i + 1)])\n"
        "wb.save(sys.argv[1])\n");
    p.start(QStringLiteral("/usr/bin/python3"), QStringList{QStringLiteral("-c"), script, path} + kColumnA);
    EXPECT_TRUE(p.waitForFinished(60000));
    EXPECT_EQ(p.exitCode(), 0) << p.readAll().toStdString();
    return path;
}

// A job as the program's editor makes it: one sheet list, two builds, each
// with its own label definition, counter and text field.
QString twoBuildJob(const QString& path)
{
    TJobSet job(nullptr);
    SetCurrentJob(&job);
    job.MakeNewTemplate(210000, 297000);
    for (int i = 0; i < 4; ++i) {
        job.MakeCutTemplate(10000, 10000 + i * 30000, 60000, 25000);
        job.MakeUserTemplate(10000, 10000 + i * 30000, 60000, 25000, 0, QStringLiteral("List1"));
    }
    for (int b = 1; b <= 2; ++b) {
        const QString name = QStringLiteral("Build %1").arg(b);
        TLabelDefinition* d = job.MakeLabelDefinition(60000, 25000, 0, name);
        d->MakeTextField(1000, 1000, 58000, 8000, QString())->SetCounterName(name);
        job.CounterSet->MakeNewCounter(name)->MakeNewWheel(QString())->Cogs =
            QStringList{QStringLiteral("b%1-1").arg(b), QStringLiteral("b%1-2").arg(b)};
    }
    for (int i = 0; i < 4; ++i) {
        const QString name = QStringLiteral("Build %1").arg(i < 2 ? 1 : 2);
        job.MakeLabelBrick(10000, 10000 + i * 30000, 60000, 25000, 0, name, name);
    }
    EXPECT_TRUE(job.SaveTofile(path));
    SetCurrentJob(nullptr);
    return path;
}

struct Values {
    QString name;
    QStringList values;
};

std::vector<Values> counters()
{
    std::vector<Values> out;
    TCounterSet& set = *CurrentJob()->CounterSet;
    for (int i = 0; i < set.NumOfCounters(); ++i) {
        TCounter* c = set.getCounter(i);
        Values v{c->UserName(), {}};
        for (int64_t k = 0; k < c->CounterCount(); ++k)
            v.values << c->GetString(k);
        out.push_back(v);
    }
    return out;
}

class DataEntryImportTargetTest : public ShellTest {
protected:
    void SetUp() override
    {
        ShellTest::SetUp();
        SetFeatures(TFeatureSet{swVivor}, fmRemove);
        SetDataEntryKeyboardQuery([] { return Qt::AltModifier; });
        InstallMainJobCommands(*main);
        SetImportFileDialog([this](const QString&, const TImportDialogSettings&) { return importFile; });
    }
    void TearDown() override
    {
        SetImportFileDialog(nullptr);
        SetDataEntryKeyboardQuery(nullptr);
        ShellTest::TearDown();
    }

    // Double-clicks label 1, imports A2:A7 of the file in column order and
    // closes the window. Returns the current line's name and the texts of
    // its panel as the window showed them after the import.
    void importIntoLabelOne(QString& line, QString& panel, bool import = true)
    {
        TBrick* b = CurrentJob()->Labelset->GetLabelBrick_IJ(0, 0);
        ASSERT_TRUE(b);
        const QPoint c(int((b->muLeft() + b->GetmuWidth() / 2) * main->ScaleX),
                       int((b->muTop() + b->GetmuHeight() / 2) * main->ScaleY));
        bool imported = false;
        qvtest::WhenModal<TfrmDataEntry>([&](TfrmDataEntry& w) {
            QApplication::processEvents();
            if (!import) {
                w.btnFinish->click();
                return;
            }
            qvtest::WhenModal<TfrmXLSImp>([&](TfrmXLSImp& x) {
                // Marking a range asks for its order once.
                qvtest::WhenModal<TfrmXLSSortOrder>([](TfrmXLSSortOrder& d) {
                    for (QCommandLinkButton* o : d.OrderButtons)
                        if (o->text() == QLatin1String("Column Order"))
                            o->click();
                });
                xlstest::drag(*x.grdWorksheet, {QPoint(1, 2), QPoint(1, 7)});
                QTest::mouseClick(x.btnImport, Qt::LeftButton);
            });
            QAction* a = w.findChild<QAction*>(QStringLiteral("actSegImpXLS"));
            if (a)
                a->trigger();
            else
                w.actSegImpXLSExecute();
            imported = true;
            QApplication::processEvents();
            if (TBuild* cur = w.Layers()->CurrentLayer()) {
                line = cur->Counter() ? cur->Counter()->UserName() : QString();
                if (cur->WheelCount() > 0)
                    panel = cur->getPanel(0)->Memo()->toPlainText();
            }
            w.btnFinish->click();
        });
        QTest::mouseDClick(main->PanelPAPER, Qt::LeftButton, {}, c);
        ASSERT_TRUE(WaitFor([] { return !QApplication::activeModalWidget(); }, 20000));
        EXPECT_EQ(imported, import);
    }

    QString importFile;
};

} // namespace

TEST_F(DataEntryImportTargetTest, TheSamplesFirstLineTakesTheValues)
{
    for (const bool xlsx : {false, true}) {
        SCOPED_TRACE(xlsx ? "xlsx" : "csv");
        OpenJob(CopyOfSampleJob(QStringLiteral("targets/sample.qzj")));
        const QString dir = QDir(qvtest::sandboxDir()).filePath(QStringLiteral("targets"));
        importFile = xlsx ? writeXlsx(QDir(dir).filePath(QStringLiteral("cables.xlsx")))
                          : writeCsv(QDir(dir).filePath(QStringLiteral("cables.csv")));
        // The first session gives the sample the classic editor's own empty
        // line ("Build 1"); the import must not add to it.
        QString line, panel;
        importIntoLabelOne(line, panel, false);
        const std::vector<Values> before = counters();
        importIntoLabelOne(line, panel);
        const std::vector<Values> after = counters();
        EXPECT_EQ(line, "Build 1 List1");
        EXPECT_EQ(panel.split(u'\n'), kColumnA);
        ASSERT_EQ(after.size(), before.size());
        for (size_t i = 0; i < after.size(); ++i) {
            EXPECT_EQ(after[i].name, before[i].name);
            EXPECT_EQ(after[i].values, after[i].name == "Build 1 List1" ? kColumnA : before[i].values) << after[i].name.toStdString();
        }
        main->Action(QStringLiteral("actFileClose"))->trigger();
    }
}

TEST_F(DataEntryImportTargetTest, TheFirstBuildOfAProgramsJobTakesTheValues)
{
    for (const bool xlsx : {false, true}) {
        SCOPED_TRACE(xlsx ? "xlsx" : "csv");
        const QString dir = QDir(qvtest::sandboxDir()).filePath(QStringLiteral("targets"));
        QDir().mkpath(dir);
        OpenJob(twoBuildJob(QDir(dir).filePath(QStringLiteral("two builds.qzj"))));
        importFile = xlsx ? writeXlsx(QDir(dir).filePath(QStringLiteral("cables.xlsx")))
                          : writeCsv(QDir(dir).filePath(QStringLiteral("cables.csv")));
        const std::vector<Values> before = counters();
        QString line, panel;
        importIntoLabelOne(line, panel);
        const std::vector<Values> after = counters();
        EXPECT_EQ(line, "Build 1");
        EXPECT_EQ(panel.split(u'\n'), kColumnA);
        ASSERT_EQ(after.size(), before.size());
        for (size_t i = 0; i < after.size(); ++i) {
            EXPECT_EQ(after[i].name, before[i].name);
            EXPECT_EQ(after[i].values, after[i].name == "Build 1" ? kColumnA : before[i].values) << after[i].name.toStdString();
        }
        main->Action(QStringLiteral("actFileClose"))->trigger();
    }
}
