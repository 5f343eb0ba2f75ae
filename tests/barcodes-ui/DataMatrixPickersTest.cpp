/*
 * Checks the lists and combo boxes from which a Data Matrix size, shape, alignment or pixel mode
 * is picked. The fill functions write into containers that the test owns, and the lookups turn a
 * shape and size back into a row. Fit is judged in two ways that differ at the limit: the size
 * list drops 10 x 10 for six digits, while DataFitsSymbolSize accepts them.
 */
#include <gtest/gtest.h>

#include <QComboBox>

#include "barcodes/functions_ecc200.h"
#include "barcodes/ui/functions_ecc200Ui.h"

namespace {

TEST(DataMatrixPickers, SizeEntriesAndFit)
{
    TEcc200Strings list;
    std::vector<TECC200Param> params;
    FillSymbolSizeList(list, QStringLiteral("12345"), params, false, true, false, true);
    ASSERT_GE(list.size(), 2u);
    EXPECT_EQ(list[0].Text, QStringLiteral("Auto"));
    // Five digits fit 10 x 10 (5 < 6): every size is listed, 30 plus Auto.
    EXPECT_EQ(list.size(), 31u);
    EXPECT_EQ(params.size(), 31u);
    EXPECT_EQ(list[1].Text, QStringLiteral("8 x 18 (Rectangle)"));

    list.clear();
    FillSymbolSizeList(list, QStringLiteral("123456"), params, false, false, false, true);
    for (const auto& e : list)
        EXPECT_NE(e.Text, QStringLiteral("10 x 10")); // 6 is not less than 6

    list.clear();
    // These flags leave out the Auto entry and keep the sizes that are too small, which are marked
    // through CanFit instead of being dropped.
    FillSymbolSizeList(list, QStringLiteral("123456"), params, true, false, true, true);
    EXPECT_EQ(list.size(), 30u);
    EXPECT_EQ(list[0].Text, QStringLiteral("Rectangle: 8 x 18 (6 x 16) [5 data, 7 ecc] {1 blocks}"));
    // The first call left 31 entries and the test clears only list, so the fill function must
    // reset params itself.
    EXPECT_TRUE(params.empty()); // long format gives no params
    const auto* tenByTen = dynamic_cast<const TEcc200SizeObject*>(list[6].Object.get());
    ASSERT_NE(tenByTen, nullptr);
    EXPECT_EQ(tenByTen->Size(), ecc200_10x10);
    EXPECT_FALSE(tenByTen->CanFit());
}

TEST(DataMatrixPickers, TrialEncoding)
{
    EXPECT_TRUE(DataFitsSymbolSize(QString(), ecc200_10x10, shape_auto, encAuto));
    // The automatic size is accepted whatever the length: 5000 letters exceed even the largest
    // Data Matrix symbol.
    EXPECT_TRUE(DataFitsSymbolSize(QString(5000, QChar(u'x')), ecc200_autosize, shape_auto, encAuto));
    // Digits are packed in pairs, so six take the 3 data codewords of 10 x 10 and a seventh needs
    // a fourth.
    EXPECT_TRUE(DataFitsSymbolSize(QStringLiteral("123456"), ecc200_10x10, shape_auto, encAuto));
    EXPECT_FALSE(DataFitsSymbolSize(QStringLiteral("1234567"), ecc200_10x10, shape_auto, encAuto));
    std::vector<TECC200Param> fitting;
    // Text encodation packs three lower-case letters into two codewords, so 40 letters need about
    // 28. The 22 codewords of 20 x 20 are too few, and the next capacity is 30.
    GetFittingSymbolSizes(QString(40, QChar(u'a')), encAuto, fitting);
    ASSERT_FALSE(fitting.empty());
    EXPECT_EQ(fitting[0].Size, 0); // the automatic entry always fits
    for (size_t i = 1; i < fitting.size(); ++i)
        EXPECT_GE(fitting[i].DataLength, 30);
}

TEST(DataMatrixPickers, ShapeEntriesAndLookups)
{
    QComboBox shapes;
    std::vector<TECC200Param> params{Ecc200Param(0), Ecc200Param(ecc200_20x20)};
    // Rectangle is offered only once params holds a rectangular size, so the automatic entry and
    // 20 x 20 give two rows.
    FillSymbolShapeCombo(&shapes, params, true);
    ASSERT_EQ(shapes.count(), 2);
    EXPECT_EQ(shapes.itemText(0), QStringLiteral("Square"));
    EXPECT_EQ(shapes.itemText(1), QStringLiteral("Auto"));
    params.push_back(Ecc200Param(ecc200_16x48));
    shapes.clear();
    FillSymbolShapeCombo(&shapes, params, true);
    EXPECT_EQ(shapes.count(), 3);
    EXPECT_EQ(shapes.maxVisibleItems(), 3);

    QComboBox both;
    FillSymbolShapeSizeCombo(&both, true, QStringLiteral("abc"));
    EXPECT_EQ(both.itemText(3), QStringLiteral("-"));
    // Three shapes, the separator at row 3, then the sizes from row 4 on, with no second Auto
    // among them.
    EXPECT_EQ(both.count(), 3 + 1 + 30);
    // Every size says whether the data fits it: seven digits are too many for 10 x 10.
    QComboBox digits;
    FillSymbolShapeSizeCombo(&digits, true, QStringLiteral("1234567"));
    const int ten = FindShapeSizeItem(&digits, shape_auto, ecc200_10x10);
    const int twelve = FindShapeSizeItem(&digits, shape_auto, ecc200_12x12);
    EXPECT_FALSE(digits.itemData(ten, ecc200CanFitRole).toBool());
    EXPECT_TRUE(digits.itemData(twelve, ecc200CanFitRole).toBool());
    // A size entry wins over a shape entry.
    const int i = FindShapeSizeItem(&both, shape_Square, ecc200_12x12);
    EXPECT_EQ(both.itemText(i), QStringLiteral("12 x 12"));
    // No size entry matches 99, so the lookup falls back to the shape, and Rectangle is row 1.
    EXPECT_EQ(FindShapeSizeItem(&both, shape_Rectangle, TECC200Size(99)), 1);
    SelectComboItemByValue(&both, ecc200_16x48);
    EXPECT_EQ(both.currentText(), QStringLiteral("16 x 48 (Rectangle)"));

    TEcc200Strings list{{QStringLiteral("Square"), std::make_shared<TEcc200ShapeObject>(shape_Square)},
                        {QStringLiteral("10 x 10"), std::make_shared<TEcc200SizeObject>(ecc200_10x10)}};
    // The list overload follows the same order: a matching size first, then the shape, then -1
    // when neither is present.
    EXPECT_EQ(FindShapeSizeItem(list, shape_Square, ecc200_10x10), 1);
    EXPECT_EQ(FindShapeSizeItem(list, shape_Square, ecc200_12x12), 0);
    EXPECT_EQ(FindShapeSizeItem(list, shape_auto, ecc200_12x12), -1);
}

TEST(DataMatrixPickers, NameLists)
{
    QStringList names{QStringLiteral("old")};
    // The list starts with an entry so that the comparison shows it is replaced, not appended to.
    FillAlignmentNames(names);
    EXPECT_EQ(names, (QStringList{"Left", "Right", "Centre"}));
    FillPixelModeNames(names);
    EXPECT_EQ(names, (QStringList{"Standard (Square)", "Dot peen"}));
    QComboBox combo;
    FillPixelModeCombo(&combo);
    EXPECT_EQ(combo.count(), 2);
    // The combo writes a capital P where the name list has a small one, so exact text from one
    // does not match the other.
    EXPECT_EQ(combo.itemText(1), QStringLiteral("Dot Peen"));
    EXPECT_EQ(ShapeNames(), (QStringList{"Square", "Rectangle", "Auto"}));
    EXPECT_TRUE(IsRectangularParam(Ecc200Param(ecc200_8x32)));
    EXPECT_FALSE(IsRectangularParam(Ecc200Param(ecc200_autosize)));
}

} // namespace
