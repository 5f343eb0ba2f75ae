// The print path of a panel job: qv-panel lays a two-panel design out and
// makes its job, qv-job prints it as a 300 dpi thermal stream, and the
// printer's pictures (carved out by an independent reader) must carry every
// label and mark at the dots its micrometres give.
#include <QFile>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPainter>
#include <QProcess>
#include <QTransform>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace {

struct ToolRun {
    int exitCode = -1;
    QByteArray out, err;
};

ToolRun runTool(const QString& program, const QStringList& args)
{
    QProcess p;
    p.start(program, args);
    p.closeWriteChannel();
    ToolRun r;
    if (!p.waitForFinished(120000))
        return r;
    r.exitCode = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    r.out = p.readAllStandardOutput();
    r.err = p.readAllStandardError();
    return r;
}

// Micrometres to 300 dpi dots, exactly: 300 / 25400 dots a micrometre.
int printDots(int32_t mu) { return int(std::lround(double(mu) * 300 / 25400)); }

struct MuRect {
    int32_t x, y, w, h;
};

// Two panels of one row, two groups of two ports, ten data lines, strips 20
// mm high at 5 and 25 mm across the 50 mm roll (left margin 5 mm).
const char* const TwoPanelDesign = R"({"type": "patch",
 "panel": {"UserRowsPerPanel": 1, "UserGroupsPerRow": 2, "UserPortsPerGroup": 2, "buildConfigs": [{"BuildIndex": 0}]},
 "labels": {"RollHeightMM": 50.0, "LeftMarginMM": 5.0, "RightMarginMM": 5.0, "StripCount": 2,
            "StripHeightMu": 20000, "CutMarks": "[cmGroup,cmJobStart,cmJobEnd,cmPanel]",
            "buildConfigs": [{"BuildIndex": 0}]},
 "lines": ["A01", "A02", "A03", "A04", "A05", "A06", "A07", "A08", "A09", "A10"]})";

const int32_t StripTops[] = {5000, 25000}, StripHeight = 20000;
// Ports 15750 wide, 2000 apart, groups 5000 apart, panels after a 5000 lead-in:
// labels are placed panel by panel, top strip first.
const int32_t PortLefts[2][4] = {{5000, 22750, 43500, 61250}, {82000, 99750, 120500, 138250}};
const int32_t PortWidth = 15750;
// Group cut marks (350 wide) at each group's edges; panel 2 has no labels on strip 2.
const int32_t GroupMarks[2][4] = {{4650, 38500, 43500, 77000}, {81650, 115500, 120500, 154000}};
const int32_t MarkWidth = 350;

// The marks' bars: a group cut mark is two bars at 3/10 and 6/10 of its
// strip, a tenth high; the job marks the same over the roll's 50000; the
// panel cut mark one bar a third of the strip from a quarter down, on both strips.
std::vector<MuRect> printedMarkBars()
{
    std::vector<MuRect> bars;
    const int32_t tenth = StripHeight / 10;
    for (int s = 0; s < 2; ++s)
        for (int p = 0; p < (s == 0 ? 2 : 1); ++p)
            for (int32_t x : GroupMarks[p]) {
                bars.push_back({x, StripTops[s] + 3 * tenth, MarkWidth, tenth});
                bars.push_back({x, StripTops[s] + 6 * tenth, MarkWidth, tenth});
            }
    for (int32_t x : {100, 158650}) {
        bars.push_back({x, StripTops[0] + 15000, MarkWidth, 5000});
        bars.push_back({x, StripTops[0] + 30000, MarkWidth, 5000});
    }
    for (int32_t top : StripTops)
        bars.push_back({79325, top + StripHeight / 4, MarkWidth, StripHeight / 3});
    return bars;
}

bool dotInked(const QImage& img, int x, int y)
{
    return x >= 0 && y >= 0 && x < img.width() && y < img.height() && qGray(img.pixel(x, y)) < 128;
}

// Rows of a column's ink within [from, to).
std::vector<std::pair<int, int>> inkRuns(const QImage& img, int x, int from, int to)
{
    std::vector<std::pair<int, int>> out;
    for (int y = from; y < to; ++y)
        if (dotInked(img, x, y) && (out.empty() || out.back().second != y))
            out.push_back({y, y + 1});
        else if (dotInked(img, x, y))
            ++out.back().second;
    return out;
}

class PanelPrintPath : public ::testing::Test {
protected:
    QTemporaryDir dir;
    QString path(const QString& name) const { return dir.filePath(name); }
};

TEST_F(PanelPrintPath, LabelsAndMarksLandAtTheirDotsOnThePrintersPages)
{
    ASSERT_TRUE(dir.isValid());
    QFile design(path(QStringLiteral("design.json")));
    ASSERT_TRUE(design.open(QIODevice::WriteOnly));
    design.write(TwoPanelDesign);
    design.close();
    ToolRun r = runTool(QStringLiteral(QV_BIN_DIR "/qv-panel"), {design.fileName(), QStringLiteral("--out"), dir.path()});
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    EXPECT_EQ(r.out.trimmed(), QByteArray("PP/K4-20/50X2TW"));
    const QString job = path(QStringLiteral("job.qzj")), dpl = path(QStringLiteral("job.dpl"));
    r = runTool(QStringLiteral(QV_BIN_DIR "/qv-job"), {QStringLiteral("thermal"), job, QStringLiteral("--out"), dpl});
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    r = runTool(QStringLiteral("python3"),
            {QStringLiteral(QV_SOURCE_DIR "/tests/designitems/dpl_pictures.py"), dpl, dir.path()});
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();

    // The pages follow each other along the roll: 591 dots across 50 mm.
    const QJsonArray pages = QJsonDocument::fromJson(r.out).array();
    ASSERT_FALSE(pages.isEmpty());
    std::vector<QImage> pictures;
    int width = 0;
    for (const QJsonValue& v : pages) {
        // The strips run along the roll: the printer gets each page turned a
        // quarter to the left, across its head.
        const QImage turned(v.toObject().value(QStringLiteral("file")).toString());
        ASSERT_EQ(turned.width(), printDots(50000));
        pictures.push_back(turned.transformed(QTransform().rotate(90)));
        ASSERT_EQ(pictures.back().height(), printDots(50000));
        width += pictures.back().width();
    }
    EXPECT_EQ(width, printDots(159000));
    QImage roll(width, printDots(50000), QImage::Format_RGB32);
    roll.fill(Qt::white);
    {
        QPainter painter(&roll);
        int x = 0;
        for (const QImage& p : pictures) {
            painter.drawImage(x, 0, p);
            x += p.width();
        }
    }
    roll.save(QStringLiteral(QV_BIN_DIR "/panels-shots/print-path-roll.png"));

    // Every bar at its dots: down a column within a dot of its middle, a run
    // of ink centred within a dot of the bar's middle. (The printer draws a
    // 350 um bar 2 dots wide and about 2 dots longer than its length.)
    const std::vector<MuRect> bars = printedMarkBars();
    for (const MuRect& b : bars) {
        const int column = printDots(b.x + b.w / 2);
        const double middle = double(b.y + b.h / 2) * 300 / 25400, length = double(b.h) * 300 / 25400;
        bool matched = false;
        std::string seen;
        for (int x = column - 1; x <= column + 1; ++x)
            for (const auto& [top, bottom] : inkRuns(roll, x, 0, roll.height())) {
                seen += " " + std::to_string(x) + ":" + std::to_string(top) + ".." + std::to_string(bottom);
                matched = matched || (std::abs((top + bottom) / 2.0 - middle) <= 1 &&
                                      std::abs((bottom - top) - length) <= 3);
            }
        EXPECT_TRUE(matched) << "bar at " << b.x << "," << b.y << ":" << seen;
    }

    // Each label with a data line has ink, and only inside its rectangle;
    // the two without (ports 11 and 12) have none. Ink is nowhere but in
    // labels and bars.
    std::vector<MuRect> labels;
    for (int p = 0; p < 2; ++p)
        for (int s = 0; s < 2; ++s)
            for (int32_t x : PortLefts[p])
                labels.push_back({x, StripTops[s], PortWidth, StripHeight});
    auto inside = [](const MuRect& m, int x, int y, int slack) {
        return printDots(m.x) - slack <= x && x <= printDots(m.x + m.w) + slack && printDots(m.y) - slack <= y &&
               y <= printDots(m.y + m.h) + slack;
    };
    std::vector<int> labelInk(labels.size(), 0);
    int stray = 0;
    for (int y = 0; y < roll.height(); ++y)
        for (int x = 0; x < roll.width(); ++x) {
            if (!dotInked(roll, x, y))
                continue;
            bool placed = false;
            for (const MuRect& b : bars)
                placed = placed || inside(b, x, y, 2);
            for (size_t l = 0; l < labels.size() && !placed; ++l)
                if (inside(labels[l], x, y, 1)) {
                    ++labelInk[l];
                    placed = true;
                }
            stray += placed ? 0 : 1;
        }
    EXPECT_EQ(stray, 0);
    // Panel 1: strip 1 ports 1-4, strip 2 ports 5-8; panel 2: strip 1 ports 9, 10.
    const std::vector<bool> printed = {true, true, true, true, true, true, true, true,
                                       true, true, false, false, false, false, false, false};
    for (size_t l = 0; l < labels.size(); ++l)
        EXPECT_EQ(labelInk[l] > 100, printed[l]) << "label at " << labels[l].x << "," << labels[l].y;

    // The page qv-job draws at 300 dpi is the printer's page.
    r = runTool(QStringLiteral(QV_BIN_DIR "/qv-job"),
            {QStringLiteral("render"), job, QStringLiteral("--page"), QStringLiteral("1"), QStringLiteral("--dpi"),
             QStringLiteral("300"), QStringLiteral("--out"), path(QStringLiteral("render.png"))});
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    const QImage render(path(QStringLiteral("render.png")));
    ASSERT_EQ(render.size(), roll.size());
    int inked = 0, differ = 0;
    for (int y = 0; y < roll.height(); ++y)
        for (int x = 0; x < roll.width(); ++x) {
            inked += dotInked(roll, x, y) ? 1 : 0;
            differ += dotInked(roll, x, y) != dotInked(render, x, y) ? 1 : 0;
        }
    EXPECT_LT(differ, inked / 50) << differ << " of " << inked;
}

} // namespace
