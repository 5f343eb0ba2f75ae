/*
 * Draws list cells into small off-screen images and judges the result by counting pixels of exact
 * colours, so no window has to be shown or compared with a stored picture. The helpers at the top
 * make a white image, paint one status into it and count the ink; the tests vary the status, cell
 * width, selection state or exclusion and compare the counts. Drawing is ended, by a closing brace
 * or by End(), before an image is read. The last two tests read grid texts and tick marks instead
 * of pixels.
 */
#include <gtest/gtest.h>

#include "linkware/ui/LinkwarePainting.h"
#include "foundation/ui/StringGrid.h"
#include "tests/linkware/LinkwareTestSupport.h"

#include <QImage>
#include <QListWidget>

namespace {

// Qt leaves the pixels of a new QImage uninitialised, so without the fill the counts would start
// from garbage.
QImage whiteImage(int w, int h)
{
    QImage img(w, h, QImage::Format_RGB32);
    img.fill(Qt::white);
    return img;
}

// The mask drops the top byte, so alpha plays no part. The match is exact: pixels blended at
// smoothed edges of text or a pill are not counted, so the tests compare with thresholds rather
// than exact areas.
int countColour(const QImage& img, QRgb c)
{
    int n = 0;
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x)
            n += (img.pixel(x, y) & 0xFFFFFF) == (c & 0xFFFFFF);
    return n;
}

// Non-white pixels of the rows above and below the text, where only a pill reaches.
int edgeRowInk(const QImage& img)
{
    int n = 0;
    // For the 22-pixel cells used here these are rows 3 and 20, so the result can reach 600 in a
    // 300-pixel-wide image.
    for (int y : {3, img.height() - 2})
        for (int x = 0; x < img.width(); ++x)
            n += (img.pixel(x, y) & 0xFFFFFF) != 0xFFFFFF;
    return n;
}

int countNonWhite(const QImage& img)
{
    return img.width() * img.height() - countColour(img, qRgb(255, 255, 255));
}

// The status drawn right-aligned into a 300 x 22 cell on the window colour.
QImage drawStatus(const TLinkwareLabel& l, int cellWidth = 300, bool force = false, bool* painted = nullptr)
{
    QImage img = whiteImage(300, 22);
    {
        // The canvas lives in its own block so that it is destroyed, and the painting finished,
        // before the image is returned.
        plat::Canvas c(&img);
        c.brush.BrushColor = plat::clWindow;
        c.font.Height = -13;
        // The right edge stays at 300 and the cell shrinks from the left: a cellWidth of 30 gives
        // a cell from x = 270 to 300.
        const bool r = DrawLabelStatus(l, c, plat::Rect(300 - cellWidth, 0, 300, 22), force, lsaRight);
        if (painted)
            *painted = r;
    }
    return img;
}

TEST(ListPainting, StatusPillsCarryTheirColours)
{
    const QRgb silver = qRgb(192, 192, 192);
    struct Case {
        int status;
        // Zero cannot clash with a real colour, because qRgb sets the alpha byte and even black is
        // non-zero.
        QRgb pill; // 0: no pill
    } cases[] = {{1, qRgb(217, 83, 79)}, {4, qRgb(40, 128, 208)}, {5, qRgb(92, 184, 92)}, {6, qRgb(128, 0, 0)},
                 {0, 0},  {3, 0},  {100, 0}, {200, 0}};
    for (const Case& k : cases) {
        SCOPED_TRACE(k.status);
        TLinkwareLabel l;
        l.SetLabelStatus(k.status);
        // Comparing the two conditions checks both directions: white is returned for a status
        // without a pill, and not for one with a pill.
        EXPECT_EQ(LabelStatusColour(l) == plat::RGB(255, 255, 255), k.pill == 0);
        const QImage in = drawStatus(l);
        // The same label is drawn before and after it is disabled, so exclusion is the one
        // difference between the two images.
        l.SetEnabled(false);
        const QImage out = drawStatus(l);
        if (k.pill) {
            EXPECT_GT(countColour(in, k.pill), 100);
            EXPECT_GT(edgeRowInk(in), 20);
            // Excluded: the same pill in silver, none of its colour.
            EXPECT_EQ(countColour(out, k.pill), 0);
            EXPECT_GT(countColour(out, silver), 100);
        } else {
            // A plain status is only its grey (silver when excluded) text.
            EXPECT_EQ(edgeRowInk(in), 0);
            EXPECT_GT(countColour(in, qRgb(128, 128, 128)), 0);
            EXPECT_EQ(countColour(out, qRgb(128, 128, 128)), 0);
            EXPECT_GT(countColour(out, silver), 0);
        }
    }
}

TEST(ListPainting, PlainStatusIsWhiteOnAHighlightedBackground)
{
    TLinkwareLabel l;
    l.SetLabelStatus(3);
    QImage img(300, 22, QImage::Format_RGB32);
    img.fill(qRgb(0, 0, 128));
    {
        plat::Canvas c(&img);
        // The brush tells the painting routine which background it is on. Here it matches the dark
        // fill, and the plain status, grey on the window colour, is expected in white.
        c.brush.BrushColor = plat::RGB(0, 0, 128);
        c.font.Height = -13;
        ASSERT_TRUE(DrawLabelStatus(l, c, plat::Rect(0, 0, 300, 22), false, lsaRight));
    }
    EXPECT_GT(countColour(img, qRgb(255, 255, 255)), 10);
    EXPECT_EQ(countColour(img, qRgb(128, 128, 128)), 0);
}

TEST(ListPainting, NarrowCellsSkipTheStatusUnlessForced)
{
    TLinkwareLabel l;
    l.SetLabelStatus(1);
    // Starts as true so that the check for false below proves the result was really written.
    bool painted = true;
    EXPECT_EQ(countNonWhite(drawStatus(l, 30, false, &painted)), 0);
    EXPECT_FALSE(painted);
    EXPECT_GT(countNonWhite(drawStatus(l, 30, true, &painted)), 0);
    EXPECT_TRUE(painted);

    TLinkwareAsset a;
    a.HWTypeText = "Main Unit";
    // Width 30 leaves a cell from x = 270 to 300, too narrow for the text, and nothing may be
    // painted; width 300 is the whole image.
    for (int w : {30, 300}) {
        QImage img = whiteImage(300, 22);
        plat::Canvas c(&img);
        const bool r = DrawAssetHWType(a, c, plat::Rect(300 - w, 0, 300, 22));
        // The canvas is still in scope when the pixels are counted, so it has to be ended by hand.
        c.End();
        EXPECT_EQ(r, w == 300) << w;
        EXPECT_EQ(countNonWhite(img) > 0, w == 300) << w;
    }
}

TEST(ListPainting, RowsShowNumbersChecksAndExclusion)
{
    auto list = MakeCableIds({{"A-001", 5}, {"A-002", 1}, {"A-003", 3}});
    TLinkwareImportCableID imp;
    auto* header = new TNthOutput;
    header->SetText("TOP");
    header->SetIntervalActive(false);
    header->SetOutputAtTop(true);
    auto* footer = new TNthOutput;
    footer->SetText("END");
    footer->SetIntervalActive(false);
    footer->SetOutputAtTail(true);
    imp.Intervals.Add(header);
    imp.Intervals.Add(footer);
    // Index 1 is A-002. It remains in the imported list below and loses only its number.
    list->GetLabel(1)->SetEnabled(false);
    imp.UpdateFrom(list.get());
    ASSERT_EQ(imp.List().ToStringList(), (QStringList{"TOP", "A-001", "A-002", "A-003", "END"}));
    // The header occupies index 0, which moves the cable IDs up by one: index 3 is A-003, not
    // A-002.
    const QStringList numbers = {ImportItemNumberText(imp, 0), ImportItemNumberText(imp, 1), ImportItemNumberText(imp, 3),
                                 ImportItemNumberText(imp, 4)};
    // The excluded A-002 takes no number: A-003 is the second imported.
    EXPECT_EQ(numbers, (QStringList{"H", "1", "2", "F"}));

    TLinkwareListStyle style;
    style.Font.Height = -13;
    const QRgb green = qRgb(80, 200, 120), silver = qRgb(192, 192, 192);
    // The index counts rows of the import list including the header, so row 1 is A-001 and row 2
    // the excluded A-002.
    auto row = [&](int i, TOwnerDrawState state) {
        QImage img = whiteImage(300, 22);
        plat::Canvas c(&img);
        DrawImportItem(imp, style, c, i, {lwioShowLineNumbers, lwioDrawFlags}, state, plat::Rect(0, 0, 300, 22));
        // Must come before the return, since the canvas would otherwise still be painting on the
        // image while it is handed out.
        c.End();
        return img;
    };
    const QImage included = row(1, {});
    EXPECT_GT(countColour(included, green), 100);
    EXPECT_GT(countColour(included, qRgb(92, 184, 92)), 100); // the Pass pill
    const QImage excluded = row(2, {});
    EXPECT_EQ(countColour(excluded, green), 0);
    EXPECT_GT(countColour(excluded, silver), 300); // empty number box and pill
    EXPECT_EQ(countColour(excluded, qRgb(217, 83, 79)), 0);
    // Selected in an unfocused list: grey row; selected and focused: highlight.
    EXPECT_GT(countColour(row(1, {odSelected}), qRgb(128, 128, 128)), 1000);
    // The highlight colour depends on the platform, so it is looked up rather than written as a
    // number.
    const QColor hl = plat::ToQColor(plat::clHighlight);
    EXPECT_GT(countColour(row(1, {odSelected, odFocused}), hl.rgb()), 1000);
}

TEST(ListPainting, AssetGridLeavesMissingDatesEmpty)
{
    TLinkwareAssets assets;
    // Each asset lacks a different date, so both date columns are tested once filled and once
    // empty.
    assets.LoadFromResponse(plat::JsonValue::parse(QStringLiteral(R"({"items":[
        {"id":"1","type":1,"model":"DSX-8000","serial_number":"S1","first_use_date":"2022-05-04T12:00:00Z",
         "calibration_date":null},
        {"id":"2","type":2,"model":"CFP2","serial_number":"S2","first_use_date":null,
         "calibration_date":"2024-02-01T12:00:00Z"}]})")));
    plat::StringGrid grid;
    FillAssetGrid(&assets, grid);
    // One heading row and two assets. Cell takes the column first, then the row.
    EXPECT_EQ(grid.RowCount(), 3);
    EXPECT_EQ(grid.FixedRows(), 1);
    EXPECT_EQ((QStringList{grid.Cell(0, 0), grid.Cell(1, 0), grid.Cell(2, 0), grid.Cell(3, 0)}),
              (QStringList{"Model", "Serial", "First Used", "Calibration Date"}));
    EXPECT_EQ((QStringList{grid.Cell(0, 1), grid.Cell(1, 1), grid.Cell(2, 1), grid.Cell(3, 1)}),
              (QStringList{"DSX-8000", "S1", "04-May-22", ""}));
    EXPECT_EQ(grid.Cell(2, 2), "");
    EXPECT_EQ(grid.Cell(3, 2), "01-Feb-24");
    for (int c = 0; c < 4; ++c)
        EXPECT_EQ(AssetGridColumnProp(grid, c), c);

    TLinkwareAssets none;
    // Filling the same grid again shows that the old rows go: three rows shrink to the heading
    // alone, which is then no longer fixed.
    FillAssetGrid(&none, grid);
    EXPECT_EQ(grid.RowCount(), 1);
    EXPECT_EQ(grid.FixedRows(), 0);
}

TEST(ListPainting, StatusChecksFollowTheFilter)
{
    QListWidget list;
    std::vector<std::unique_ptr<TLinkwareLabel>> samples;
    for (int s : {0, 1, 3, 4, 5, 6, 100, 200}) {
        // The items store bare addresses of the labels. Holding the labels by unique_ptr keeps
        // those addresses valid when the vector grows.
        samples.push_back(std::make_unique<TLinkwareLabel>());
        samples.back()->SetLabelStatus(s);
        auto* item = new QListWidgetItem(samples.back()->LabelStatusText(), &list);
        item->setData(Qt::UserRole, QVariant::fromValue(quintptr(samples.back().get())));
        item->setCheckState(Qt::Unchecked);
    }
    // An item without a label address must be passed over and stay unticked.
    new QListWidgetItem("no sample", &list);
    TLinkwareImportCableIDFilter f;
    // Removing these six leaves statuses 4 and 5, which stand at positions 3 and 4 of the list
    // built above.
    for (int s : {0, 1, 3, 6, 100, 200})
        f.RemoveStatus(s);
    SyncStatusChecks(f, list);
    QList<int> ticked;
    for (int i = 0; i < list.count(); ++i)
        if (list.item(i)->checkState() == Qt::Checked)
            ticked << i;
    EXPECT_EQ(ticked, (QList<int>{3, 4})); // Pass* and Pass
}

} // namespace
