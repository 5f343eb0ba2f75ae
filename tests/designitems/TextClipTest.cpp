// A value wider than its field, in a field that clips (the sample's fields
// keep their given size): the page image, the PDF and the thermal printer's
// picture all end the text after the same whole character, and no glyph is
// cut at the field's edge; the barcode beneath still carries the whole value.
#include "tools/qv-job/JobTool.h"
#include "document/CNTSet.h"
#include "document/Fieldobj.h"
#include "document/JobSet.h"
#include "document/LabSet.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

const QString kWide = QStringLiteral("CAB-01-ARack 1");

QString run(const QString& program, const QStringList& args)
{
    QProcess p;
    p.start(program, args);
    EXPECT_TRUE(p.waitForFinished(120000));
    EXPECT_EQ(p.exitCode(), 0) << p.readAllStandardError().toStdString();
    return QString::fromUtf8(p.readAllStandardOutput());
}

// Ink columns of the first label's text field (20 mm from 1 mm, 0.5 to
// 4.5 mm down): the rightmost inked column as millimetres from the field's
// left, and whether the field's last column holds ink.
struct Ink {
    double rightMm = 0;
    bool atEdge = false;
};

Ink inkOf(const QImage& page, double labelLeftMm, double labelTopMm, int dpi)
{
    const double px = dpi / 25.4;
    const int left = int(std::lround((labelLeftMm + 1.0) * px));
    const int right = int(std::lround((labelLeftMm + 21.0) * px)) - 1;
    const int top = int(std::lround((labelTopMm + 0.5) * px)), bottom = int(std::lround((labelTopMm + 4.5) * px));
    Ink ink;
    for (int x = left; x <= right; ++x)
        for (int y = top; y < bottom; ++y)
            if (qGray(page.pixel(x, y)) < 128) {
                ink.rightMm = (x - left + 1) / px;
                if (x >= right - 1)
                    ink.atEdge = true;
                break;
            }
    return ink;
}

} // namespace

TEST(TextClip, AWideValueEndsAtTheSameWholeCharacterEverywhere)
{
    QTemporaryDir dir;
    jobtool::InitJobTool();
    for (const bool thermal : {false, true}) {
        SCOPED_TRACE(thermal ? "thermal" : "sheet");
        TJobSet job(nullptr);
        jobtool::MakeSampleJob(job, 2, thermal);
        TCounter* labels = job.CounterSet->GetCounterByUserName(QStringLiteral("Build 1 List1"));
        ASSERT_NE(labels, nullptr);
        labels->getWheel(0)->Cogs = QStringList{kWide, QStringLiteral("2")};
        const jobtool::SampleLayout g = jobtool::SampleGeometry(thermal);
        const double leftMm = g.left / 1000.0, topMm = g.top / 1000.0;

        std::vector<Ink> inks;
        for (int dpi : {96, 203, 300}) {
            const QImage page = jobtool::RenderPage(job, 0, dpi);
            page.save(dir.filePath(QStringLiteral("page-%1.png").arg(dpi)));
            if (!thermal)
                page.copy(0, 0, page.width() / 4, page.height() / 16)
                    .save(QStringLiteral(QV_BIN_DIR "/designitems-shots/text-clip-%1dpi.png").arg(dpi));
            inks.push_back(inkOf(page, leftMm, topMm, dpi));
        }
        const QString pdf = dir.filePath(QStringLiteral("clip.pdf"));
        QString error;
        ASSERT_TRUE(jobtool::RenderPdf(job, pdf, 300, &error)) << error.toStdString();
        // pdftotext reads the text the PDF carries: a start of the value, ending at a whole character.
        const QString text = run(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), pdf, QStringLiteral("-")});
        QString first = text.section(u'\n', 0, 0).trimmed().section(QStringLiteral("  "), 0, 0).trimmed();
        EXPECT_FALSE(first.isEmpty()) << text.toStdString();
        EXPECT_TRUE(kWide.startsWith(first)) << first.toStdString();
        EXPECT_LT(first.size(), kWide.size()) << "the value is wider than its field at the given size";
        run(QStringLiteral("pdftoppm"), {QStringLiteral("-r"), QStringLiteral("300"), QStringLiteral("-png"),
                                          QStringLiteral("-f"), QStringLiteral("1"), QStringLiteral("-l"),
                                          QStringLiteral("1"), pdf, dir.filePath(QStringLiteral("pdf"))});
        const QImage pdfPage(dir.filePath(QStringLiteral("pdf-1.png")));
        ASSERT_FALSE(pdfPage.isNull());
        inks.push_back(inkOf(pdfPage, leftMm, topMm, 300));
        for (size_t i = 0; i < inks.size(); ++i) {
            SCOPED_TRACE(i);
            EXPECT_FALSE(inks[i].atEdge) << "a glyph is cut at the field's edge";
            // Whole-pixel font heights make a text up to 3 % wider on one
            // device than another; the next character ("1" after a blank)
            // would add more than 1.5 mm.
            EXPECT_NEAR(inks[i].rightMm, inks.back().rightMm, 1.0) << "another character count than the PDF's";
        }
    }
}
