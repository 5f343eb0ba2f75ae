// The label designer end to end on the real main window: a job written by
// qv-job make is opened with Open Job, F6 on page 2 opens the data entry
// with the designer in it, its page and build controls are used, a second
// build's offset is set and saved, and the designer's page image and
#include "tests/shell/ShellTestSupport.h"

#include "designer/ui/DesignBoxWidget.h"
#include "designitems/DesignBoxHelper.h"
#include "designitems/Design_Ridurado_Items.h"
#include "document/JobSet.h"
#include "document/LabSet.h"
#include "document/LabSetHelpers.h"
#include "editing/BuildSettingsControls.h"
#include "editing/DataEntry.h"
#include "editing/OpenFileDialog.h"
#include "foundation/Features.h"
#include "foundation/regutils.h"
#include "tests/barcodes/Decode2D.h"
#include "tests/support/ModalSupport.h"
#include "tests/support/TestSupport.h"
#include "shell/MainJobCommands.h"
#include "tools/qv-job/JobTool.h"
#include "workshop/WorkshopClasses.h"
#include "workshop/frmGotoPage.h"
#include "workshop/frmWorkshop.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QLineEdit>
#include <QProcess>
#include <QScrollBar>
#include <QSpinBox>
#include <QTest>
#include <QTimer>
#include <QToolButton>

using namespace shelltest;
using qvtest::WhenModal;

namespace {

QStringList code128In(const QImage& image) { return decode2d::ZxingCode128Texts(image); }

// The Code 128 of each label position of the sample's sheet, row by row,
// read from a page image of the whole sheet; "" where none reads.
QStringList sheetCodes(const QImage& page)
{
    const jobtool::SampleLayout g = jobtool::SampleGeometry(false);
    const double px = page.width() / (g.paperW / 1000.0);
    QStringList codes;
    for (int r = 0; r < g.down; ++r)
        for (int c = 0; c < g.across; ++c) {
            const QRect cell(int((g.left + c * g.pitchX) / 1000.0 * px), int((g.top + r * g.pitchY) / 1000.0 * px),
                             int(g.labelW / 1000.0 * px) + 1, int(g.labelH / 1000.0 * px) + 1);
            const QStringList found = code128In(page.copy(cell));
            codes << (found.size() == 1 ? found.first() : QString());
        }
    return codes;
}

QStringList numbers(int first, int count)
{
    QStringList out;
    for (int i = 0; i < count; ++i)
        out << QString::number(first + i);
    return out;
}

int runJobTool(const QStringList& args)
{
    QProcess p;
    p.start(QStringLiteral(QV_BIN_DIR "/qv-job"), args);
    if (!p.waitForFinished(120000))
        return -1;
    EXPECT_TRUE(p.readAllStandardError().isEmpty());
    return p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
}

class WorkshopEndToEndTest : public ShellTest {
protected:
    static void SetUpTestSuite()
    {
        ShellTest::SetUpTestSuite();
        // The program's own designer, whatever an earlier suite registered.
        registerWorkshopClasses();
    }
    void SetUp() override
    {
        ShellTest::SetUp();
        InstallMainJobCommands(*main);
        EraseRegKey(0, QStringLiteral("Designer"));
        TFeatureSet f = CurrentFeatures();
        f.Set(swVivor, false);
        ReplaceFeatures(f);
        SetDataEntryKeyboardQuery([] { return Qt::KeyboardModifiers(Qt::NoModifier); });
    }
    void TearDown() override
    {
        SetDataEntryKeyboardQuery(nullptr);
        ShellTest::TearDown();
    }
    // "Open Job", choosing the file in the open dialog.
    void openWithOpenJob(const QString& file)
    {
        QTimer timer;
        timer.setInterval(5);
        QObject::connect(&timer, &QTimer::timeout, [&] {
            if (auto* d = dynamic_cast<TfrmOpenFileDialog*>(QApplication::activeModalWidget()); d && d->isVisible()) {
                d->SetFolder(QFileInfo(file).absolutePath());
                d->SetFileName(QFileInfo(file).fileName());
                QTest::mouseClick(d->btnOpenFile, Qt::LeftButton);
            } else if (auto* w = QApplication::activeModalWidget(); w && w->isVisible()) {
                // The job's notes: nothing to add.
                if (auto* skip = w->findChild<QAbstractButton*>(QStringLiteral("btnSkip")))
                    QTest::mouseClick(skip, Qt::LeftButton);
            }
        });
        timer.start();
        main->Action(QStringLiteral("actFileOpen"))->trigger();
        timer.stop();
        ASSERT_EQ(QFileInfo(main->JobFullFileName()).canonicalFilePath(), QFileInfo(file).canonicalFilePath());
        ASSERT_TRUE(WaitForRedraw());
    }
};

// The data labels of the designer's page, top to bottom, left to right.
std::vector<TDesignLabelBrick*> pageLabels(TDesignBoxWidget& box)
{
    TDesignBoxItemArray items = TDesignBoxHelper::GetLabelBricks(box, false);
    TDesignBoxItemArrayHelper::SortByPosition(items, TDesignOrientation::doVert);
    std::vector<TDesignLabelBrick*> out;
    for (TDesignBoxBaseItem* i : items)
        if (auto* l = dynamic_cast<TDesignLabelBrick*>(i); l && l->isDataLabel())
            out.push_back(l);
    return out;
}

QStringList labelTexts(TDesignBoxWidget& box)
{
    QStringList out;
    const std::vector<TDesignLabelBrick*> labels = pageLabels(box);
    const TDesignBoxItemArray fields = TDesignBoxHelper::GetFieldItems(box, false);
    for (TDesignLabelBrick* l : labels) {
        QStringList texts;
        for (TDesignBoxBaseItem* f : fields)
            if (auto* fo = dynamic_cast<IFieldObject*>(f); fo && fo->GetContainer() == l)
                if (auto* t = dynamic_cast<TDesignTextField*>(f))
                    texts << t->GetText();
        out << texts.join(QLatin1Char('|'));
    }
    return out;
}

TEST_F(WorkshopEndToEndTest, SampleJobOnPageTwoWithTheDesignerThenASecondBuildsOffsetSavedAndReopened)
{
    const QString file = QDir(qvtest::sandboxDir()).filePath(QStringLiteral("workshop/end to end.qzj"));
    QDir().mkpath(QFileInfo(file).absolutePath());
    QFile::remove(file);
    ASSERT_EQ(runJobTool({QStringLiteral("make"), file, QStringLiteral("--labels"), QStringLiteral("250")}), 0);
    openWithOpenJob(file);
    ASSERT_EQ(CurrentJob()->PageCount(false), 3);
    main->NextPage();
    QApplication::processEvents();
    ASSERT_EQ(main->PageNumMain, 1);

    bool hosted = false;
    QImage designerPage;
    WhenModal<TfrmDataEntry>([&](TfrmDataEntry& w) {
        auto* ed = dynamic_cast<TfrmWorkshop*>(w.Editor());
        hosted = ed && w.Editor()->objectName().startsWith(QStringLiteral("TfrmWorkshop"));
        if (!hosted) {
            ADD_FAILURE() << "editor " << (w.Editor() ? w.Editor()->objectName() : QString()).toStdString();
            w.reject();
            return;
        }
        w.setWindowState(Qt::WindowNoState);
        w.resize(1024, 740);
        // The data entry fills the designer's data once it shows.
        WaitFor([&] { return labelTexts(ed->DesignBox()).value(0) == QStringLiteral("101"); });
        EXPECT_EQ(ed->PageIndex(), 1);
        EXPECT_EQ(ed->spdGotoPage->text(), QStringLiteral("Page 2/3"));
        EXPECT_EQ(labelTexts(ed->DesignBox()), numbers(101, 100));
        std::unique_ptr<QImage> preview(ed->createPreviewImage());
        if (preview)
            designerPage = *preview;

        // The current page rebuilds nothing; the slider, the scroll bar, the
        // next-page button and go-to-page change it.
        const int refreshes = ed->RefreshCount();
        ed->SetPageIndex(1);
        EXPECT_EQ(ed->RefreshCount(), refreshes);
        ed->trackPages->setValue(3);
        EXPECT_EQ(ed->PageIndex(), 2);
        EXPECT_EQ(labelTexts(ed->DesignBox()).mid(0, 50), numbers(201, 50));
        ed->sbPages->setValue(1);
        EXPECT_EQ(ed->PageIndex(), 0);
        EXPECT_EQ(labelTexts(ed->DesignBox()), numbers(1, 100));
        QTest::mouseClick(ed->btnNextPage, Qt::LeftButton);
        EXPECT_EQ(ed->PageIndex(), 1);
        WhenModal<TfrmGotoPage>([](TfrmGotoPage& d) {
            d.edPage->setValue(3);
            QTest::keyClick(&d, Qt::Key_Return);
        });
        QTest::mouseClick(ed->spdGotoPage, Qt::LeftButton);
        EXPECT_EQ(ed->PageIndex(), 2);

        // A second build from the strip's add button, its offset "Next Line";
        // the strip and the build box go between the builds.
        QTest::mouseClick(ed->spdAddBuild, Qt::LeftButton);
        EXPECT_EQ(ed->BuildCount(), 2);
        EXPECT_EQ(ed->CurrentBuild(), 2);
        const int line = ed->cmbOffset->findText(QStringLiteral("Next Line"));
        EXPECT_GE(line, 0);
        ed->cmbOffset->setCurrentIndex(line);
        emit ed->cmbOffset->activated(line);
        for (TAdvBuildToolbarButton* b : ed->BuildStripButtons())
            if (b->BuildNumber == 1) {
                QTest::mouseClick(b, Qt::LeftButton);
                break;
            }
        EXPECT_EQ(ed->CurrentBuild(), 1);
        EXPECT_EQ(ed->PageIndex(), 0);
        ed->cmbBuilds->setCurrentIndex(1);
        emit ed->cmbBuilds->activated(1);
        EXPECT_EQ(ed->CurrentBuild(), 2);
        EXPECT_EQ(ed->cmbOffset->currentText(), QStringLiteral("Next Line"));
        QTest::mouseClick(w.btnFinish, Qt::LeftButton);
    });
    main->UpdateMenus();
    ASSERT_TRUE(main->Action(QStringLiteral("actEditDavivUredozer"))->isEnabled());
    main->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(main.get()));
    QTest::keyClick(main.get(), Qt::Key_F6);
    ASSERT_TRUE(hosted) << "the data entry hosts the designer";
    EXPECT_EQ(main->DataEntryWindow(), nullptr);

    ASSERT_TRUE(main->Action(QStringLiteral("actFileSave"))->isEnabled());
    main->Action(QStringLiteral("actFileSave"))->trigger();
    openWithOpenJob(file);
    const TLabelList* second = TLabelsetHelper::GetLabelListByBuildList(*CurrentJob()->Labelset, 2, 1);
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(second->FOffsetTo, OS_Line);

    // The designer's page 2 and qv-job's page 2 of the saved job carry the
    // same codes in the same places.
    ASSERT_FALSE(designerPage.isNull());
    const QString png = QDir(qvtest::sandboxDir()).filePath(QStringLiteral("workshop/page2.png"));
    ASSERT_EQ(runJobTool({QStringLiteral("render"), file, QStringLiteral("--page"), QStringLiteral("2"),
                          QStringLiteral("--dpi"), QStringLiteral("200"), QStringLiteral("--out"), png}),
              0);
    const QStringList printed = sheetCodes(QImage(png));
    EXPECT_EQ(printed, numbers(101, 100));
    EXPECT_EQ(sheetCodes(designerPage), printed);
}

} // namespace
