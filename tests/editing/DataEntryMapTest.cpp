// The data-entry map grid filled from a data-stream collection: which lines
// each build's spans show, the offset and edit rows, the selection and the
// width.
#include "document/DataStreams.h"
#include "editing/DataEntryMap.h"
#include "tests/editing/EditingTestSupport.h"

#include <QStyle>
#include <QTableWidget>
#include <gtest/gtest.h>

using namespace edtest;

namespace {

// Fills a table from a three-build stream collection and reads the result back through the split
// and build found for each cell. Column 0 holds the captions and column b + 1 shows build index b.
// The lines start at row 2, and the last two rows hold the offsets and the edit links. SetUp
// prepares the streams alone; each test calls FillDataEntryMap itself, so it can set the active
// split first.
class DataEntryMapTest : public EditingTest {
protected:
    // Three builds of two port lines (24 items in the first) and one title line.
    void SetUp() override
    {
        EditingTest::SetUp();
        streams.SetBuildCount(3);
        for (int b = 0; b < 3; ++b) {
            TBuildDataStream* build = streams.Build(b);
            build->SetListCount(2);
            build->OffsetType = nextRow;
            // List 0 carries the port lines and list 1 the title line. Only split 0 of list 0
            // receives items, hence "24 Ports" on the first line and "0 Ports" on the second.
            build->List(0)->SetSplits(2, {}, false);
            build->List(1)->SetSplits(1, {}, false);
            TSplitDataStream* first = build->List(0)->Split(0);
            auto src = std::make_unique<TSourceList>();
            for (int i = 0; i < 24; ++i)
                src->Add(QString::number(i + 1));
            first->BeginUpdate();
            first->AddList(-1, std::move(src));
            first->EndUpdate();
        }
    }
    // Skips rows without a split in this column, so blank cells and the two closing rows do not
    // appear in the result.
    QStringList column(int c)
    {
        QStringList texts;
        for (int r = 2; r < grid.rowCount(); ++r)
            if (DataEntryMapSplit(grid, r, c))
                texts << grid.item(r, c)->text();
        return texts;
    }
    TDataStreamCollection streams;
    QTableWidget grid;
};

TEST_F(DataEntryMapTest, SpansChooseTheLines)
{
    // Ports only, titles only, both.
    const int width =
        FillDataEntryMap(streams, grid, {spanPort, spanNone, spanPort}, 0, {titleNone, titlePerRow, titlePerGroup});
    grid.resize(width, 260);
    grid.show();
    SaveShot(grid, QStringLiteral("editing-data-entry-map.png"));
    EXPECT_EQ(column(1), (QStringList{"Port Line 1 (24 Ports)", "Port Line 2 (0 Ports)"}));
    EXPECT_EQ(column(2), QStringList{"Title Line 1 (0 Titles)"});
    // With titlePerGroup the title line comes first, above the port lines it belongs to.
    EXPECT_EQ(column(3), (QStringList{"Title Line 1 (0 Titles)", "Port Line 1 (24 Ports)", "Port Line 2 (0 Ports)"}));
    EXPECT_EQ(grid.item(0, 0)->text(), QStringLiteral("Build"));
    EXPECT_EQ(grid.item(0, 2)->text(), QStringLiteral("2"));

    const int offsets = grid.rowCount() - 2;
    EXPECT_EQ(grid.item(offsets, 0)->text(), QStringLiteral("Start build at:"));
    EXPECT_TRUE(grid.item(offsets, 1)->text().isEmpty());
    EXPECT_EQ(DataEntryMapBuild(grid, offsets, 1), nullptr) << "the first build has no offset";
    EXPECT_EQ(grid.item(offsets, 2)->text(), QStringLiteral("Next row"));
    EXPECT_EQ(DataEntryMapBuild(grid, offsets, 2), streams.Build(1));
    const int design = grid.rowCount() - 1;
    EXPECT_EQ(grid.item(design, 0)->text(), QStringLiteral("Label Design: "));
    EXPECT_EQ(grid.item(design, 3)->text(), QStringLiteral("Edit build 3"));
    EXPECT_TRUE(grid.item(design, 3)->font().underline());
    EXPECT_TRUE(DataEntryMapEmptyText().isEmpty());
}

TEST_F(DataEntryMapTest, SelectionFollowsTheActiveSplit)
{
    streams.SetActiveBuildIndex(2);
    streams.Build(2)->SetActiveListIndex(0);
    streams.Build(2)->List(0)->SetActiveRowIndex(1);
    FillDataEntryMap(streams, grid, {}, 0, {});
    ASSERT_EQ(grid.currentColumn(), 3);
    // List 0 with row index 1 means its second port line, Split(1), in the column of the third
    // build.
    EXPECT_EQ(DataEntryMapSplit(grid, grid.currentRow(), 3), streams.Build(2)->List(0)->Split(1));

    // The arguments 2, 0, 1 select build index 1, split 0 and list 1: the build counts from 1
    // here, and the split comes before the list.
    SelectSplitStreamCell(streams, grid, 2, 0, 1);
    EXPECT_EQ(DataEntryMapSplit(grid, grid.currentRow(), grid.currentColumn()), streams.Build(1)->List(1)->Split(0));

    TDataStreamCollection none; // one build whose one list has no split
    none.Build(0)->List(0)->DeleteSplit(0);
    QTableWidget unselected;
    const int width = FillDataEntryMap(none, unselected, {}, 0, {});
    EXPECT_EQ(unselected.currentRow(), -1) << "no active split, no selection";
    EXPECT_TRUE(unselected.selectedItems().isEmpty());
    // The fill returns the same width that DataEntryMapWidth computes from the finished table.
    EXPECT_EQ(width, DataEntryMapWidth(none, unselected));

    // A table with no build column needs its caption column and the scroll bar: 77 pixels plus the
    // style's extent.
    QTableWidget fixedOnly(3, 1);
    fixedOnly.setColumnWidth(0, 77);
    EXPECT_EQ(DataEntryMapWidth(none, fixedOnly),
              77 + fixedOnly.style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, &fixedOnly));
    // The build columns are counted in the table, not in the collection: "none" has one build, yet
    // three column widths are added.
    EXPECT_EQ(DataEntryMapWidth(none, grid),
              grid.columnWidth(0) + grid.style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, &grid)
                  + 3 * grid.columnWidth(1));
}

} // namespace
