// The data entry with the label designer on qv-job's A4 sample fits a
// 1024 x 768 screen with its data-entry box showing: the window's least
// width and height are within the screen, and at 1024 x 740 the box, the
// ribbon and the designer's page all have room.
#include "tests/shell/WorkshopShellTest.h"

#include "designer/ui/DesignBoxWidget.h"
#include "editing/DataEntry.h"
#include "tests/support/ModalSupport.h"
#include "tests/support/TestSupport.h"
#include "workshop/frmWorkshop.h"

#include <QDir>

using namespace shelltest;

namespace {

class WorkshopFit : public WorkshopShellTest {};

TEST_F(WorkshopFit, TheA4SampleWithItsDataEntryBoxFitsA1024By768Screen)
{
    const QString file = QDir(qvtest::sandboxDir()).filePath(QStringLiteral("workshop-fit.qzj"));
    ASSERT_EQ(RunJobTool({QStringLiteral("make"), file}), 0);
    openWithOpenJob(file);
    bool designed = false;
    qvtest::WhenModal<TfrmDataEntry>([&](TfrmDataEntry& w) {
        auto* ed = dynamic_cast<TfrmWorkshop*>(w.Editor());
        ASSERT_NE(ed, nullptr);
        designed = true;
        w.setWindowState(Qt::WindowNoState);
        w.resize(1024, 740);
        QApplication::processEvents();
        EXPECT_FALSE(w.pnlDataEntry->isHidden()) << "the data-entry box shows";
        EXPECT_LE(w.minimumSizeHint().width(), 1024);
        EXPECT_LE(w.minimumSizeHint().height(), 740);
        EXPECT_EQ(w.size(), QSize(1024, 740));
        const QRect box(w.pnlDataEntry->mapTo(&w, QPoint()), w.pnlDataEntry->size());
        const QRect page(ed->DesignBox().mapTo(&w, QPoint()), ed->DesignBox().size());
        EXPECT_TRUE(w.rect().contains(box));
        EXPECT_TRUE(w.rect().contains(page));
        EXPECT_FALSE(box.intersects(page));
        EXPECT_GE(page.width(), 400);
        const QString dir = QStringLiteral(QV_BIN_DIR "/workshop-shots");
        QDir().mkpath(dir);
        w.grab().save(dir + QStringLiteral("/a4-sample-1024.png"));
        QTest::mouseClick(ed->spdClose, Qt::LeftButton);
    });
    main->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(main.get()));
    QTest::keyClick(main.get(), Qt::Key_F6);
    ASSERT_TRUE(WaitFor([&] { return !QApplication::activeModalWidget(); }, 15000));
    EXPECT_TRUE(designed);
}

} // namespace
