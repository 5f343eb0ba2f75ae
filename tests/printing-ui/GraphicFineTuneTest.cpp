// The graphical fine tune window on a small job: dragging and the arrow
// keys give the shifts and stop at the limit, Done saves them beside the
// template (and they come back with the job), Cancel and the test print
// leave the fine tune as it was, template editing restores an invalid
// template, a screenshot of the window, and a job from qv-job make shows its
// own label in the copies and the sample.
#include "PrintTestSupport.h"

#include "document/CNTSet.h"
#include "foundation/ui/Arrow.h"
#include "document/DocumentHooks.h"
#include "document/JobInfo.h"
#include "document/JobSet.h"
#include "document/LabSet.h"
#include "document/TextField.h"
#include "document/TmpSet.h"
#include "foundation/ui/Confirm.h"
#include "foundation/ui/OnOff.h"
#include "printing/ui/GraphicFineTune.h"
#include "printing/PrintShellHooks.h"
#include "tests/support/TestSupport.h"
#include "tools/qv-job/JobTool.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QPainter>
#include <QPlainTextEdit>
#include <QTest>

#include <algorithm>
#include <cmath>

namespace {

constexpr int32_t kLabelW = 40000, kLabelH = 20000, kPitchX = 45000, kPitchY = 25000;

// A sheet of 40 x 20 mm labels, 2 across and 4 down, each showing its value.
void makeFineTuneJob(TJobSet& job, const QString& templateFile)
{
    jobtool::InitJobTool();
    SetCurrentJob(&job);
    job.MakeNewTemplate(100000, 120000);
    TTemplateSet* ts = job.TemplateSet;
    ts->SetQzPartNum(QStringLiteral("QZ-4020"));
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 2; ++c) {
            ts->MakeCutTemplate(5000 + c * kPitchX, 5000 + r * kPitchY, kLabelW, kLabelH);
            ts->MakeUserTemplate(5000 + c * kPitchX, 5000 + r * kPitchY, kLabelW, kLabelH, 0, QStringLiteral("List1"));
        }
    // Builds name their lists, definitions and series as the data entry does.
    const QString build = QStringLiteral("Build 1");
    QStringList values;
    for (int v = 1; v <= 8; ++v)
        values << QStringLiteral("A%1").arg(v);
    job.CounterSet->MakeNewCounter(build)->MakeNewWheel(QString())->Cogs = values;
    TLabelDefinition* d = job.MakeLabelDefinition(kLabelW, kLabelH, 0, build);
    TQzBaseField* f = d->MakeTextField(2000, 2000, 30000, 12000, QString());
    f->SetCounterName(build);
    if (auto* t = dynamic_cast<TQzTextField*>(f)) {
        t->SetFitMe(false);
        t->SetAlignment(QStringLiteral("Left"));
    }
    for (int p = 0; p < 8; ++p)
        job.MakeLabelBrick(5000 + (p % 2) * kPitchX, 5000 + (p / 2) * kPitchY, kLabelW, kLabelH, 0, build,
                           d->UserName());
    job.JobInfo->SetJobInfo_Template_FullFileName(templateFile);
    job.SetAltered(false);
}

// Our own picture of the stock: grey die-cut labels on a white sheet.
QImage stockPicture(int32_t muW, int32_t muH)
{
    QImage img(muW / 200, muH / 200, QImage::Format_RGB32);
    img.fill(QColor(250, 250, 245));
    QPainter p(&img);
    p.setPen(QColor(150, 150, 150));
    p.setBrush(QColor(235, 235, 230));
    p.drawRoundedRect(QRectF(1, 1, img.width() - 3, img.height() - 3), 6, 6);
    return img;
}

class GraphicFineTuneTest : public PrintingTest {
protected:
    void SetUp() override
    {
        PrintingTest::SetUp();
        ResetPrintShellHooks();
        ResetDocumentHooks();
        folder = QDir(qvtest::sandboxDir()).filePath(QStringLiteral("finetune"));
        QDir(folder).removeRecursively();
        QDir().mkpath(folder);
        CurrentFineTune().Clear();
        makeFineTuneJob(job, QDir(folder).filePath(QStringLiteral("Stock.qzt")));
        SetDialogAutomation([](TfrmConfirm& d) { return DefaultButtonResult(d); });
        form = std::make_unique<TfrmGraphicFineTune>();
        form->LoadMediaPicture = [](const QString&) { return stockPicture(kLabelW, kLabelH); };
    }
    void TearDown() override
    {
        form.reset();
        SetDialogAutomation(nullptr);
        SetCurrentJob(nullptr);
        CurrentFineTune().Clear();
        ResetDocumentHooks();
        ResetPrintShellHooks();
        PrintingTest::TearDown();
    }
    void show()
    {
        form->show();
        QApplication::processEvents();
        form->FormResize();
    }
    // A mouse drag of the label copy by (dx, dy) pixels in small steps; the
    // copy moves under the mouse, so each event is placed relative to it.
    void drag(QWidget* mover, int dx, int dy)
    {
        QWidget* parent = mover->parentWidget();
        const QPoint start = mover->geometry().center();
        auto send = [&](QEvent::Type type, QPoint at, Qt::MouseButton button, Qt::MouseButtons buttons) {
            QMouseEvent e(type, QPointF(at - mover->pos()), parent->mapToGlobal(QPointF(at)), button, buttons,
                          Qt::NoModifier);
            QApplication::sendEvent(mover, &e);
        };
        send(QEvent::MouseButtonPress, start, Qt::LeftButton, Qt::LeftButton);
        const int steps = 5;
        for (int i = 1; i <= steps; ++i)
            send(QEvent::MouseMove, start + QPoint(dx * i / steps, dy * i / steps), Qt::NoButton, Qt::LeftButton);
        send(QEvent::MouseButtonRelease, start + QPoint(dx, dy), Qt::LeftButton, Qt::NoButton);
    }
    QString fineFile() const { return QDir(folder).filePath(QStringLiteral("Stock.qzf")); }
    // Micrometres of one pixel of the label copy.
    double perPixel() const { return double(kLabelW) / form->pnlMoverTop->width(); }

    QString folder;
    TJobSet job{nullptr};
    std::unique_ptr<TfrmGraphicFineTune> form;
};

} // namespace

// A drag of the first label to the left gives a positive left shift of the
// dragged pixels; the last label moves with it, so no stretch.
TEST_F(GraphicFineTuneTest, DraggingTheFirstLabelMovesBothAndGivesTheShift)
{
    show();
    ASSERT_GT(form->pnlMoverTop->width(), 20);
    const QPoint top0 = form->pnlMoverTop->pos(), bot0 = form->pnlMoverBot->pos();
    EXPECT_EQ(top0, QPoint(form->BaseLeft, form->BaseTop));
    drag(form->pnlMoverTop, -10, 4);
    EXPECT_EQ(form->pnlMoverTop->pos(), top0 + QPoint(-10, 4));
    EXPECT_EQ(form->pnlMoverBot->pos(), bot0 + QPoint(-10, 4));
    EXPECT_EQ(form->FNudge.muLeftShift(), std::lround(perPixel() * 10));
    EXPECT_EQ(form->FNudge.muTopShift(), -std::lround(double(kLabelH) / form->pnlMoverTop->height() * 4));
    EXPECT_EQ(form->FNudge.muWidthShift(), 0);
    EXPECT_EQ(form->FNudge.muHeightShift(), 0);
    EXPECT_EQ(form->edLeft->text(), FineTuneText(form->FNudge.muLeftShift(), false));
    EXPECT_TRUE(form->btnReset->isEnabled());

    // Dragging the last label alone stretches; the keys move by a pixel.
    drag(form->pnlMoverBot, 6, 0);
    EXPECT_EQ(form->FNudge.muWidthShift(), -std::lround(perPixel() * 6));
    const int32_t height = form->FNudge.muHeightShift();
    form->pnlMoverBot->setFocus();
    QTest::keyClick(form->pnlMoverBot, Qt::Key_Up);
    QTest::keyClick(form->pnlMoverBot, Qt::Key_Up);
    EXPECT_EQ(form->FNudge.muHeightShift(), height + std::lround(double(kLabelH) / form->pnlMoverBot->height() * 2));
    EXPECT_EQ(form->FNudge.muWidthShift(), -std::lround(perPixel() * 6));

    // The units switch shows the same shifts in inches and stores the unit.
    form->selUnits->SetPosition(0);
    EXPECT_EQ(settings.value(QStringLiteral("settings/units")), QStringLiteral("inches"));
    EXPECT_EQ(form->edLeft->text(), FineTuneText(form->FNudge.muLeftShift(), true));
    EXPECT_EQ(form->lblUnitLeft->text(), QStringLiteral("in."));
    form->selUnits->SetPosition(1);
    EXPECT_EQ(form->lblUnitLeft->text(), QStringLiteral("mm."));

    QTest::mouseClick(form->btnReset, Qt::LeftButton);
    EXPECT_TRUE(form->FNudge.IsZero());
    EXPECT_EQ(form->pnlMoverTop->pos(), top0);
    EXPECT_FALSE(form->btnReset->isEnabled());
}

// Without a template limit a 40 mm label moves at most 15 %: 6 mm, the
// saved shift included; the box turns red.
TEST_F(GraphicFineTuneTest, ShiftsStopAtTheLimit)
{
    const struct {
        int32_t saved, maxX;
        int32_t limit;
    } cases[] = {{0, 0, 6000}, {2000, 0, 4000}, {0, 3000, 3000}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.saved);
        form->hide();
        job.TemplateSet->SetMaxFineTuneX(c.maxX);
        CurrentFineTune().Clear();
        CurrentFineTune().SetmuLeftShift(c.saved);
        show();
        drag(form->pnlMoverTop, -400, 0);
        EXPECT_NEAR(form->FNudge.muLeftShift(), c.limit, perPixel());
        EXPECT_LE(form->FNudge.muLeftShift(), c.limit);
        EXPECT_TRUE(form->edLeft->property("clamped").toBool());
        drag(form->pnlMoverTop, 30, 0);
        EXPECT_FALSE(form->edLeft->property("clamped").toBool());
    }
}

// Done keeps the shifts beside the template; the job's fine tune comes back
// when the job is opened again.
TEST_F(GraphicFineTuneTest, DoneSavesTheShiftsThatComeBackWithTheJob)
{
    show();
    drag(form->pnlMoverTop, -8, -5);
    const int32_t left = form->FNudge.muLeftShift(), top = form->FNudge.muTopShift();
    ASSERT_GT(left, 0);
    QTest::mouseClick(form->btnOk, Qt::LeftButton);
    EXPECT_EQ(form->GetModalResult(), plat::mrOk);
    EXPECT_TRUE(QFile::exists(fineFile()));
    EXPECT_EQ(messages, QStringList{QStringLiteral("Fine tune adjustments: Adjustments saved for QZ-4020")});
    EXPECT_EQ(job.GetTemplatemuLeftShift(), left);
    EXPECT_EQ(job.GetTemplatemuTopShift(), top);

    const QString jobFile = QDir(folder).filePath(QStringLiteral("job.qzj"));
    ASSERT_TRUE(job.SaveTofile(jobFile));
    CurrentFineTune().Clear();
    TJobSet reloaded(nullptr);
    SetCurrentJob(&reloaded);
    ASSERT_TRUE(reloaded.LoadFromFile(jobFile, false));
    ASSERT_TRUE(CurrentFineTune().Load());
    EXPECT_EQ(CurrentFineTune().muLeftShift(), left);
    EXPECT_EQ(CurrentFineTune().muTopShift(), top);
    TfrmGraphicFineTune::ApplyFineTune(reloaded);
    EXPECT_EQ(reloaded.GetTemplatemuLeftShift(), left);
    SetCurrentJob(&job);

    // The next visit starts from the saved shifts; Done with the visit's
    // shifts equal to the saved ones saves nothing, other ones add up.
    form->hide();
    show();
    EXPECT_TRUE(form->FAdjustment.Equals(CurrentFineTune()));
    EXPECT_TRUE(form->btnDefault->isEnabled());
    EXPECT_EQ(form->edLeft->text(), FineTuneText(left, false));
    messages.clear();
    form->FNudge.Assign(form->FAdjustment);
    form->actOkExecute();
    EXPECT_EQ(CurrentFineTune().muLeftShift(), left);
    EXPECT_TRUE(messages.isEmpty());
    form->hide();
    show();
    form->FNudge.Assign(form->FAdjustment);
    form->FNudge.SetmuLeftShift(left + 100);
    form->actOkExecute();
    EXPECT_EQ(CurrentFineTune().muLeftShift(), 2 * left + 100);
}

// Return is Done and Escape Cancel, also from a label copy just dragged or
// moved with the arrow keys (Return did nothing there).
TEST_F(GraphicFineTuneTest, ReturnIsDoneAndEscapeCancel)
{
    for (const Qt::Key key : {Qt::Key_Escape, Qt::Key_Return, Qt::Key_Enter}) {
        SCOPED_TRACE(testing::Message() << key);
        CurrentFineTune().Clear();
        TfrmGraphicFineTune::ApplyFineTune(job);
        messages.clear();
        form->hide();
        show();
        form->SetModalResult(plat::mrNone);
        drag(form->pnlMoverTop, -6, 0);
        QTest::keyClick(form->pnlMoverTop, Qt::Key_Left);
        const int32_t left = form->FNudge.muLeftShift();
        ASSERT_GT(left, 0);
        QTest::keyClick(form->pnlMoverTop, key);
        const bool done = key != Qt::Key_Escape;
        EXPECT_EQ(form->GetModalResult(), done ? plat::mrOk : plat::mrCancel);
        EXPECT_EQ(CurrentFineTune().muLeftShift(), done ? left : 0);
        EXPECT_EQ(QFile::exists(fineFile()), done);
    }
}

TEST_F(GraphicFineTuneTest, DoneWithoutAMoveDeletesAnEmptyFineTuneFile)
{
    TFineTune stale;
    stale.SetmuLeftShift(300);
    ASSERT_TRUE(stale.Save());
    CurrentFineTune().Clear(); // this template's shifts are 0
    show();
    QTest::mouseClick(form->btnOk, Qt::LeftButton);
    EXPECT_FALSE(QFile::exists(fineFile()));
    EXPECT_TRUE(messages.isEmpty());

    // Saved shifts and no move: the file stays as it was.
    ASSERT_TRUE(stale.Save());
    CurrentFineTune().Assign(stale);
    form->hide();
    show();
    QTest::mouseClick(form->btnOk, Qt::LeftButton);
    EXPECT_TRUE(QFile::exists(fineFile()));
}

// Cancel forgets the visit; a test print runs with the visit's shifts in
// force and takes them out again; Clear all empties everything.
TEST_F(GraphicFineTuneTest, CancelTestPrintAndClearAll)
{
    CurrentFineTune().SetmuLeftShift(500);
    TfrmGraphicFineTune::ApplyFineTune(job);
    int32_t printedWith = 0;
    void* sender = nullptr;
    PrintShellHooks().PrintTest = [&](void* s) {
        sender = s;
        printedWith = CurrentJob()->GetTemplatemuLeftShift();
    };
    show();
    drag(form->pnlMoverTop, -10, 0);
    const int32_t nudge = form->FNudge.muLeftShift();
    QTest::mouseClick(form->Button1, Qt::LeftButton);
    EXPECT_EQ(sender, form.get());
    EXPECT_EQ(printedWith, 500 + nudge);
    EXPECT_EQ(job.GetTemplatemuLeftShift(), 500);
    EXPECT_EQ(CurrentFineTune().muLeftShift(), 500);

    QTest::mouseClick(form->btnCancel, Qt::LeftButton);
    EXPECT_EQ(form->GetModalResult(), plat::mrCancel);
    EXPECT_EQ(CurrentFineTune().muLeftShift(), 500);

    form->hide();
    show();
    QTest::mouseClick(form->btnDefault, Qt::LeftButton); // the question's default: Clear All
    EXPECT_TRUE(CurrentFineTune().IsZero());
    EXPECT_TRUE(form->FAdjustment.IsZero());
    EXPECT_EQ(job.GetTemplatemuLeftShift(), 0);
    EXPECT_FALSE(form->btnDefault->isEnabled());
}

// In template editing the shifts go into the template; one that would leave
// the paper is refused and the template comes back as it was.
TEST_F(GraphicFineTuneTest, TemplateEditingCommitsOrRestores)
{
    DocumentHooks().TemplateMode = [] { return true; };
    const int32_t left0 = job.TemplateSet->CutTemplateList->GetBrick(0)->muLeft();
    show();
    drag(form->pnlMoverTop, 6, 0); // printed too far right: move left
    const int32_t nudge = form->FNudge.muLeftShift();
    ASSERT_LT(nudge, 0);
    form->actOkExecute();
    EXPECT_EQ(job.TemplateSet->CutTemplateList->GetBrick(0)->muLeft(), left0 + nudge);
    EXPECT_EQ(job.GetTemplatemuLeftShift(), 0);
    EXPECT_FALSE(QFile::exists(fineFile()));

    // Beyond the paper's left edge: refused, the template as it was.
    CurrentFineTune().Clear();
    job.TemplateSet->SetMaxFineTuneX(20000);
    form->hide();
    show();
    drag(form->pnlMoverTop, 200, 0);
    ASSERT_LT(form->FNudge.muLeftShift(), -(left0 + nudge));
    form->actOkExecute();
    EXPECT_EQ(messages.last(), QStringLiteral("Not a valid Templateset!"));
    ASSERT_TRUE(job.TemplateSet->CutTemplateList);
    EXPECT_EQ(job.TemplateSet->CutTemplateList->GetBrick(0)->muLeft(), left0 + nudge);
    EXPECT_TRUE(job.TemplateValid());
}

TEST_F(GraphicFineTuneTest, LayoutsAndScreenshot)
{
    const struct {
        GFTFormat layout;
        bool bottom, stretch;
        const char* topText;
    } cases[] = {{gftSingle, false, false, nullptr}, {gftVertical, true, true, "Top label"},
                 {gftAcross, true, true, "First label"}, {gftPaged, true, true, "Top left"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(int(c.layout));
        job.TemplateSet->FGFTLayout = c.layout;
        form->hide();
        show();
        EXPECT_EQ(form->pnlMoverBot->isVisible(), c.bottom);
        EXPECT_EQ(form->faTopLabel->isVisible(), c.bottom);
        EXPECT_EQ(form->edWidth->isVisible(), c.stretch);
        EXPECT_EQ(form->edHeight->isVisible(), c.stretch);
        if (c.topText) {
            EXPECT_EQ(form->faTopLabel->GetArrowText(), QLatin1String(c.topText));
        }
    }
    // The last label of the sheet shows the eighth value.
    EXPECT_EQ(form->LastLabel, 7);
    EXPECT_EQ(form->windowTitle(), QStringLiteral("Print Alignment"));
    drag(form->pnlMoverTop, -6, -3);
    drag(form->pnlMoverBot, 4, 2);
    QApplication::processEvents();
    const QImage shot = form->grab().toImage();
    ASSERT_TRUE(shot.save(QDir(QStringLiteral(QV_BIN_DIR)).absoluteFilePath(QStringLiteral("printing-finetune.png"))));

    // The instructions fold away and stay folded for the next visit.
    ASSERT_TRUE(form->mmoInstructions->isVisible());
    QTest::mouseClick(form->pnlToggle, Qt::LeftButton);
    EXPECT_FALSE(form->mmoInstructions->isVisible());
    EXPECT_EQ(settings.value(QStringLiteral("settings\\options/gfinetunehelp")), QStringLiteral("0"));
    form->hide();
    show();
    EXPECT_FALSE(form->mmoInstructions->isVisible());
}

// The value boxes follow the drags and cannot be typed in: they look like a
// display, not like an edit that refuses the keys.
TEST_F(GraphicFineTuneTest, TheValueBoxesAreDisplays)
{
    show();
    drag(form->pnlMoverTop, -6, -3);
    for (QLineEdit* box : {form->edLeft, form->edTop, form->edWidth, form->edHeight}) {
        SCOPED_TRACE(box->objectName().toStdString());
        EXPECT_TRUE(box->isReadOnly());
        EXPECT_EQ(box->focusPolicy(), Qt::NoFocus);
        EXPECT_FALSE(box->hasFrame()) << "no edit frame";
        EXPECT_EQ(box->cursor().shape(), Qt::ArrowCursor) << "no text cursor over it";
    }
    const QString before = form->edLeft->text();
    EXPECT_FALSE(before.isEmpty());
    QTest::keyClicks(form->edLeft, "7");
    EXPECT_EQ(form->edLeft->text(), before);
}

// Without a job the default label stands in; nothing divides by zero and
// Done changes nothing.
TEST_F(GraphicFineTuneTest, WithoutAJobTheDefaultLabelStandsIn)
{
    SetCurrentJob(nullptr);
    CurrentFineTune().Clear();
    show();
    EXPECT_GT(form->pnlMoverTop->width(), form->pnlMoverTop->height());
    drag(form->pnlMoverTop, -5, 0);
    EXPECT_GT(form->FNudge.muLeftShift(), 0);
    QTest::mouseClick(form->btnOk, Qt::LeftButton);
    EXPECT_EQ(form->GetModalResult(), plat::mrOk);
    EXPECT_TRUE(CurrentFineTune().IsZero());
}

namespace {
// Dark pixels of a label's picture: what the label copy shows of the job.
int darkPixels(const QLabel* l)
{
    const QImage img = l->pixmap().toImage().convertToFormat(QImage::Format_ARGB32);
    int n = 0;
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x)
            if (const QRgb c = img.pixel(x, y); qAlpha(c) > 200 && std::max({qRed(c), qGreen(c), qBlue(c)}) < 100)
                ++n;
    return n;
}
} // namespace

// A job from qv-job make, with no picture of its stock: both label copies and
// the "All labels should be printed like this" sample show the job's label.
TEST_F(GraphicFineTuneTest, ASampleJobShowsItsLabels)
{
    TJobSet sample{nullptr};
    jobtool::MakeSampleJob(sample, 30, false);
    form = std::make_unique<TfrmGraphicFineTune>();
    show();
    const QImage shot = form->grab().toImage();
    ASSERT_TRUE(
        shot.save(QDir(QStringLiteral(QV_BIN_DIR)).absoluteFilePath(QStringLiteral("printing-finetune-sample-job.png"))));
    // The dashed frame is blue: the black is the label's text and code.
    EXPECT_GT(darkPixels(form->imgMoverTop), 50);
    EXPECT_GT(darkPixels(form->imgMoverBot), 50);
    EXPECT_GT(darkPixels(form->imgLabel), 50);
    SetCurrentJob(&job);
}
