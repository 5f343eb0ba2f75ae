// The please-wait window's progress state and the template-folder window.
#include "shell/SelTemplateFolder.h"
#include "foundation/ui/PleaseWait.h"
#include "tests/shell/CatalogueTestSupport.h"
#include "tests/support/ModalSupport.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QProgressBar>
#include <QTest>

using namespace shelltest;

TEST(PleaseWait, TockTickAndMarquee)
{
    TfrmPleaseWait w;
    w.SetMaxValue(100);
    w.SetMinValue(10);
    // Each row is a Tock and the position it must leave in the range 10 to 100: 5 is raised to 10,
    // 150 is cut to 100, and 50 and 10 pass unchanged.
    struct Case {
        int position, shown;
    } tocks[] = {{5, 10}, {50, 50}, {150, 100}, {10, 10}};
    for (const Case& c : tocks) {
        w.Tock(c.position);
        EXPECT_EQ(w.GetPosition(), c.shown) << c.position;
    }
    // The last Tock left the bar at 10, so a Tick of -200 has nowhere lower to go. StepBy then
    // counts from that 10 to reach 17.
    w.Tick(-200);
    EXPECT_EQ(w.GetPosition(), 10);
    w.StepBy(7);
    EXPECT_EQ(w.GetPosition(), 17);
    w.Tock(100);
    w.MarqueeTick(5); // at the maximum: from the minimum
    EXPECT_EQ(w.GetPosition(), 15);
    w.Tock(98);
    w.MarqueeTick(5); // the bar keeps within its range
    EXPECT_EQ(w.GetPosition(), 100);
}

TEST(PleaseWait, TimerFollowsARunningTotal)
{
    TfrmPleaseWait w;
    w.show();
    // The arguments are the maximum, the minimum and the position. A zero total gives no range to
    // show, so the bar stays hidden while the window itself is shown.
    w.Timer(0, 0, 0);
    EXPECT_TRUE(w.pbProgress->isHidden());
    w.Timer(100, 100, 5); // no minimum below the maximum
    EXPECT_TRUE(w.pbProgress->isHidden());
    // The first usable range brings the bar out. Position 1 lies below the minimum of 10 and is
    // shown as 10.
    w.Timer(100, 10, 1);
    EXPECT_FALSE(w.pbProgress->isHidden());
    EXPECT_EQ(w.GetMinValue(), 10);
    EXPECT_EQ(w.GetMaxValue(), 100);
    EXPECT_EQ(w.GetPosition(), 10);
    w.Timer(100, 10, 40);
    EXPECT_EQ(w.GetPosition(), 40);
}

TEST(PleaseWait, DisplayShowsPromptAndCaption)
{
    TfrmPleaseWait w;
    w.Display();
    EXPECT_TRUE(w.isVisible());
    EXPECT_EQ(w.windowTitle(), "Processing");
    EXPECT_EQ(w.lblPrompt->text(), "Processing .. please wait");
    // The feature set outlives this window, so its state is kept here and put back after the
    // colour check, whether the feature was on or off before.
    const bool vuvizerod = HasFeature(swVuvizerod);
    SetFeatures(TFeatureSet{swVuvizerod}, fmAdd);
    w.Display(QStringLiteral("Loading templates"), QStringLiteral("Browser"));
    EXPECT_EQ(w.BarColour(), QColor(0, 255, 255));
    SetFeatures(TFeatureSet{swVuvizerod}, vuvizerod ? fmAdd : fmRemove);
    EXPECT_EQ(w.windowTitle(), "Browser");
    EXPECT_EQ(w.lblPrompt->text(), "Loading templates");
    w.SetMaxValue(500);
    w.Tock(180);
    SaveShot(w, QStringLiteral("shell-please-wait.png"));
    EXPECT_EQ(CreatePleaseWaitWindow(), CreatePleaseWaitWindow());
    EXPECT_FALSE(frmPleaseWait->isVisible());
    // The global is cleared along with the delete, so that later tests don't find a pointer to a
    // dead window.
    delete frmPleaseWait;
    frmPleaseWait = nullptr;
}

class SelTemplateFolder : public CatalogueTest {};

TEST_F(SelTemplateFolder, RefusesAFolderWithoutCatalogueFiles)
{
    const QString empty = userDir() + QStringLiteral("Empty");
    QDir().mkpath(empty);
    WriteXml(QStringLiteral("Templates.xml"), QStringLiteral("<Templates dir=\"Templates\\\"/>"));
    TfrmSelTemplateFolder w;
    EXPECT_EQ(w.windowTitle(), "Select User Template folder");
    bool stayed = false;
    // The steps are set up before ShowModal, which doesn't return until the window closes. The
    // first click must be refused and leave it open; the second, with the user folder, ends it
    // with mrOk. The visible state is kept in a variable because it can only be read in between.
    qvtest::WhenModal<TfrmSelTemplateFolder>([&](TfrmSelTemplateFolder& d) {
        d.SetDir(empty);
        QTest::mouseClick(d.btnOk, Qt::LeftButton);
        stayed = d.isVisible();
        d.SetDir(userDir());
        QTest::mouseClick(d.btnOk, Qt::LeftButton);
    });
    EXPECT_EQ(w.ShowModal(), plat::mrOk);
    EXPECT_TRUE(stayed);
    // Exactly one prompt also shows that the second folder was taken without a message.
    EXPECT_EQ(prompts, QStringList{"This folder doesn't appear to contain templates"});
    EXPECT_EQ(headers, QStringList{"Unable to select folder"});
    EXPECT_EQ(w.GetDir(), userDir());
    qvtest::WhenModal<TfrmSelTemplateFolder>([](TfrmSelTemplateFolder& d) { QTest::mouseClick(d.btnCancel, Qt::LeftButton); });
    EXPECT_EQ(w.ShowModal(), plat::mrCancel);
}
