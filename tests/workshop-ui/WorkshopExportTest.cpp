// The designer's design files and picture exports, read back by independent
// tools: the one-label design and the page design with python3's json (key
// order kept), the PNG and JPEG with ImageMagick's identify and zxing-cpp;
// the overwrite question, and the canvas as it was after an export.
#include "designer/ui/DesignBoxWidget.h"
#include "designitems/DesignBoxHelper.h"
#include "designitems/Design_Ridurado_Items.h"
#include "document/JobSet.h"
#include "foundation/ui/Confirm.h"
#include "tests/barcodes/Decode2D.h"
#include "tests/support/TestSupport.h"
#include "tests/workshop-ui/WorkshopHostFixture.h"
#include "foundation/ui/Ribbon.h"
#include "workshop/frameRibbonBackstagePane.h"

#include <QFile>
#include <QPushButton>
#include <QTest>
#include <QToolButton>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// Runs a program; its standard output, empty when it failed.
QString runTool(const QString& program, const QStringList& args)
{
    QProcess p;
    p.start(program, args);
    // waitForFinished is false when the program could not start as well as when it runs longer
    // than 30 seconds. In the second case the destructor of p ends the process.
    if (!p.waitForFinished(30000) || p.exitCode() != 0)
        return QString();
    // Trimming takes off the final newline, so a result compares with a plain string and splits
    // into exactly its lines.
    return QString::fromUtf8(p.readAllStandardOutput()).trimmed();
}

// python3 reads the file keeping the order of keys: "key,key,..." of the
// top level, then the number of items, then the extra expression.
QString pythonJson(const QString& file, const QString& expression = QStringLiteral("''"))
{
    // The expression is inserted as Python source, so it can read the parsed file as d. With the
    // default the third line is blank and trimmed away.
    const QString script = QStringLiteral(
        "import json,sys\n"
        "d=json.load(open(sys.argv[1],encoding='utf-8'),object_pairs_hook=lambda p:dict(p))\n"
        "print(','.join(d.keys()))\n"
        "print(len(d.get('items',[])))\n"
        "print(%1)\n").arg(expression);
    // The arguments go to python3 without a shell, so neither script nor path needs quoting, and
    // the file arrives as sys.argv[1].
    return runTool(QStringLiteral("python3"), {QStringLiteral("-c"), script, file});
}

// Puts a function in place of the save dialog that records each request and returns answer. A test
// sets answer to the path the user would pick, or leaves it empty for a cancelled dialog.
class WorkshopExportTest : public wstest::HostedDesignerTest {
protected:
    void SetUp() override
    {
        HostedDesignerTest::SetUp();
        ASSERT_TRUE(dir.isValid());
        TfrmWorkshop::SetSaveDialog([this](QWidget*, const QString&, const QString& folder, const QString& name,
                                           const QString& filter, const QString& suffix) {
            asked.push_back({folder, name, filter, suffix});
            return answer;
        });
    }
    void TearDown() override
    {
        // The function is set for the whole form class and holds a pointer to this test, so it
        // must be removed before the test object goes.
        TfrmWorkshop::SetSaveDialog(nullptr);
        HostedDesignerTest::TearDown();
    }
    struct Asked {
        QString folder, name, filter, suffix;
    };
    std::vector<Asked> asked;
    QString answer;
    QTemporaryDir dir;
};

TEST_F(WorkshopExportTest, OneLabelDesignHoldsTheFirstLabelAndItsGeometry)
{
    open(8, wstest::FourLabelPage(102, 60));
    job->SetQzPartNum(QStringLiteral("QZ/102:4"));
    answer = dir.filePath(QStringLiteral("label.json"));
    ed->Action(QStringLiteral("actSaveDesign"))->trigger();
    ASSERT_TRUE(QFile::exists(answer));
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_TRUE(asked[0].filter.isEmpty());
    // Joins the part number and four measures into one line. They are in micrometres, so the page
    // width of 102 mm reads 102000.
    const QStringList out = pythonJson(answer, QStringLiteral(
                                                   "d['QzPartNum']+' '+str(d['pageWidthMu'])+' '+str(d['brickLeftMu'])"
                                                   "+' '+str(d['brickWidthMu'])+' '+str(d['ctHeightMu'])"))
                                .split('\n');
    // The lines are the keys, the number of items and the expression. A failed run gives a single
    // empty line, and the test stops before it reads past the end.
    ASSERT_EQ(out.size(), 3) << out.join('|').toStdString();
    EXPECT_EQ(out[0], QStringLiteral("items,QzPartNum,pageWidthMu,pageHeightMu,ctWidthMu,ctHeightMu,brickLeftMu,"
                                     "brickTopMu,brickWidthMu,brickHeightMu"));
    // The text and the barcode of the first label only, of four labels.
    EXPECT_EQ(out[1], QStringLiteral("2"));
    // The same call that laid out the page supplies the expected place and size of the label.
    const jobtool::SampleLayout g = wstest::FourLabelPage(102, 60);
    EXPECT_EQ(out[2], QStringLiteral("QZ/102:4 102000 %1 %2 %3").arg(g.left).arg(g.labelW).arg(g.labelH));
}

TEST_F(WorkshopExportTest, OneLabelDesignWithoutALabelWritesNothingAndSaysWhy)
{
    open(8, wstest::FourLabelPage(102, 60));
    // Takes the labels off the canvas while the data entry stays open, which leaves nothing to
    // save.
    TDesignBoxHelper::ClearTemplates(ed->DesignBox(), true);
    QStringList shown;
    SetDialogAutomation([&](TfrmConfirm& d) {
        shown << d.GetPrompt();
        return DefaultButtonResult(d);
    });
    answer = dir.filePath(QStringLiteral("none.json"));
    ed->SaveLabelDesign();
    EXPECT_FALSE(QFile::exists(answer));
    // The label is looked for before the dialog opens, so the user is not asked for a name that
    // could not be used.
    EXPECT_TRUE(asked.empty());
    ASSERT_EQ(shown.size(), 1);
    EXPECT_EQ(shown[0], QStringLiteral("The page has no data label to save the design of."));
}

TEST_F(WorkshopExportTest, PageDesignAsksBeforeOverwritingAndLeavesTheCanvasAsItWas)
{
    open(8, wstest::FourLabelPage(102, 60));
    job->SetQzPartNum(QStringLiteral("QZ1702"));
    TDesignBox& box = ed->DesignBox();
    struct State {
        bool visible;
        bool printable;
    };
    // Records both flags in the order of the items, so that two snapshots can be compared index by
    // index.
    auto snapshot = [&box] {
        std::vector<State> s;
        for (TDesignBoxBaseItem* i : box.Items())
            s.push_back({i->Visible(), i->Options().Contains(TItemOption::canPrint)});
        return s;
    };
    const std::vector<State> before = snapshot();
    answer = dir.filePath(QStringLiteral("page.json"));
    {
        // The inner scope closes the file, so its content is on disk before the designer looks for
        // it.
        QFile f(answer);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("old");
    }
    int questions = 0;
    SetDialogAutomation([&](TfrmConfirm& d) {
        ++questions;
        EXPECT_EQ(d.GetPrompt(), QStringLiteral("File page already exists"));
        return int(plat::mrCancel); // No
    });
    ed->SaveRequest(2);
    EXPECT_EQ(questions, 1);
    QFile old(answer);
    ASSERT_TRUE(old.open(QIODevice::ReadOnly));
    EXPECT_EQ(old.readAll(), QByteArray("old"));
    // Closed before the second request writes to the same path.
    old.close();
    SetDialogAutomation([&](TfrmConfirm&) {
        ++questions;
        return int(plat::mrOk); // the question's Yes button
    });
    ed->SaveRequest(2);
    EXPECT_EQ(questions, 2);
    // Each request asked for a name, the refused one too: the overwrite question comes after the
    // dialog.
    ASSERT_EQ(asked.size(), 2u);
    EXPECT_EQ(asked[1].name, QStringLiteral("QZ1702"));
    EXPECT_EQ(asked[1].filter, QStringLiteral("DesignBox Files (*.json)"));
    // A missing devVersion would make the script fail and leave one line instead of three.
    const QStringList out = pythonJson(answer, QStringLiteral("d['devVersion']")).split('\n');
    ASSERT_EQ(out.size(), 3) << out.join('|').toStdString();
    EXPECT_TRUE(out[0].endsWith(QStringLiteral(",QzPartNum"))) << out[0].toStdString();
    const std::vector<State> after = snapshot();
    ASSERT_EQ(after.size(), before.size());
    for (size_t i = 0; i < after.size(); ++i) {
        EXPECT_EQ(after[i].visible, before[i].visible) << i;
        EXPECT_EQ(after[i].printable, before[i].printable) << i;
    }
}

TEST_F(WorkshopExportTest, PicturesAreTrueSizeAndTheirBarcodesDecode)
{
    if (QStandardPaths::findExecutable(QStringLiteral("identify")).isEmpty())
        QV_SKIP_UNLESS_CI("ImageMagick identify");
    open(8, wstest::FourLabelPage(100, 50));
    answer = dir.filePath(QStringLiteral("page.png"));
    ed->SaveRequest(4);
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_EQ(asked[0].filter, QStringLiteral("PNG Images (*.png)"));
    // 100 by 50 mm at 96 dots per inch: 100 / 25.4 * 96 is 377.95, rounded to 378, and 50 / 25.4 *
    // 96 is 188.98, rounded to 189.
    EXPECT_EQ(runTool(QStringLiteral("identify"), {QStringLiteral("-format"), QStringLiteral("%m %w %h"), answer}),
              QStringLiteral("PNG 378 189"));
    answer = dir.filePath(QStringLiteral("page.jpg"));
    ed->SaveRequest(3);
    EXPECT_EQ(runTool(QStringLiteral("identify"), {QStringLiteral("-format"), QStringLiteral("%m %Q"), answer}),
              QStringLiteral("JPEG 80"));
    QImage jpeg(answer);
    ASSERT_FALSE(jpeg.isNull());
    // One label at a time, scaled up so the narrow bars stay apart.
    QStringList codes;
    // The labels stand two by two, so each quarter holds one. A picture of 378 by 189 pixels gives
    // quarters of 189 by 94, without the odd last row.
    for (const QRect& r : {QRect(0, 0, jpeg.width() / 2, jpeg.height() / 2),
                           QRect(jpeg.width() / 2, 0, jpeg.width() / 2, jpeg.height() / 2),
                           QRect(0, jpeg.height() / 2, jpeg.width() / 2, jpeg.height() / 2),
                           QRect(jpeg.width() / 2, jpeg.height() / 2, jpeg.width() / 2, jpeg.height() / 2)})
        codes << decode2d::ZxingCode128Texts(jpeg.copy(r).scaled(r.size() * 2));
    for (const char* v : {"1", "2", "3", "4"})
        EXPECT_TRUE(codes.contains(QLatin1String(v))) << v << " in " << codes.join(',').toStdString();
    // A cancelled dialog writes nothing.
    answer.clear();
    // The earlier export is removed first, so that a file found afterwards could only come from
    // the cancelled one.
    QFile::remove(dir.filePath(QStringLiteral("page.png")));
    ed->ExportPng();
    EXPECT_FALSE(QFile::exists(dir.filePath(QStringLiteral("page.png"))));
}

// A picture export from the file pane ends, as every save request does,
// with the pane closed and the designer shown again.
TEST_F(WorkshopExportTest, APictureExportFromTheFilePaneWritesTheFileAndClosesThePane)
{
    open(8, wstest::FourLabelPage(100, 50));
    struct Case {
        const char* file;
        // A pointer to member, because the pane is fetched anew on each pass and the button is
        // then reached through it.
        QPushButton* TframeRibbonBackstagePane::*button;
        const char* magic;
    } cases[] = {{"page.png", &TframeRibbonBackstagePane::btnPNG, "\x89PNG"},
                 {"page.jpg", &TframeRibbonBackstagePane::btnJPEG, "\xFF\xD8\xFF"}};
    for (const Case& c : cases) {
        // The pane has to be opened for each case, since the export before has closed it.
        QTest::mouseClick(ed->Ribbon1->FileButton(), Qt::LeftButton);
        TframeRibbonBackstagePane* pane = ed->Backstage();
        ASSERT_NE(pane, nullptr);
        ASSERT_TRUE(pane->isVisible());
        answer = dir.filePath(QLatin1String(c.file));
        QTest::mouseClick(pane->*c.button, Qt::LeftButton);
        QFile f(answer);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly)) << c.file;
        // The first bytes tell the real format whatever the file is called. Four are read, and
        // startsWith also fits the JPEG mark of three.
        EXPECT_TRUE(f.read(4).startsWith(QByteArray(c.magic))) << c.file;
        EXPECT_FALSE(pane->isVisible()) << c.file;
        EXPECT_TRUE(ed->DesignBox().isVisible());
    }
}

} // namespace
