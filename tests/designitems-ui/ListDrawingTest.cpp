// Owner-drawn workshop lists: the barcode types with their sample symbol and
// badge, and the Data Matrix sizes with the warning on sizes too small.
#include "barcodes/BarCodes.h"
#include "barcodes/functions_ecc200.h"
#include "designitems/ui/DesignItemListDelegates.h"

#include <QImage>
#include <QListWidget>

#include <gtest/gtest.h>

namespace {

// Matches exact colours only, so blended pixels at antialiased edges are left out. qRgb sets alpha
// to 255 and pixel() reports RGB32 pixels the same way, which is why callers convert to that
// format first.
int countColour(const QImage& img, QRgb c)
{
    int n = 0;
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x)
            if (img.pixel(x, y) == c)
                ++n;
    return n;
}

// QImage::copy fills any part beyond the image with zero pixels instead of failing, so a strip
// that misses the image counts none of the colours looked for.
QImage rows(const QImage& img, int top, int height) { return img.copy(0, top, img.width(), height); }

} // namespace

TEST(ListDrawing, BarcodeTypeList)
{
    registerBarcodeClasses();
    QListWidget list;
    QImage noBarcode(24, 24, QImage::Format_RGB32);
    // Magenta serves as a marker: the 24 x 24 picture has 576 such pixels, and the check on the
    // bcNone row asks for more than 100.
    noBarcode.fill(qRgb(255, 0, 255));
    auto* delegate = new TBarCodeListDelegate(&list, noBarcode);
    list.setItemDelegate(delegate);
    for (int t = 0; t < BarCodeTypeCountValue; ++t) {
        // Constructing the item with the list appends it and gives the list ownership, so row t
        // holds type t.
        auto* item = new QListWidgetItem(BarCodeListNames[t], &list);
        item->setData(Qt::UserRole, t);
        item->setSizeHint(QSize(380, 40));
    }
    // A grab shows only what is in view, so the widget is made tall enough for all rows.
    list.resize(400, 40 * BarCodeTypeCountValue + 6);
    list.setCurrentRow(1);
    list.show();
    const QImage img = list.grab().toImage().convertToFormat(QImage::Format_RGB32);
    img.save(QStringLiteral(QV_BIN_DIR "/designitems-barcode-type-list.png"));
    // Row by row: the "Text" type shows its picture; the selected row is aqua;
    // badges in the colour of their kind.
    const int top = list.visualItemRect(list.item(0)).top();
    // Depends on the 40 pixel size hint above: type 2 starts 80 pixels below the first row.
    auto row = [&](int t) { return rows(img, top + 40 * t, 40); };
    EXPECT_GT(countColour(row(bcNone), qRgb(255, 0, 255)), 100);
    EXPECT_GT(countColour(row(bcCode128), qRgb(0, 255, 255)), 100);
    EXPECT_GT(countColour(row(bcGS1DataMatrix), qRgb(3, 46, 110)), 50);
    EXPECT_GT(countColour(row(bcCodeEAN13), qRgb(143, 188, 143)), 50);
    EXPECT_GT(countColour(row(bcCode39), qRgb(30, 144, 255)), 50);
    // The blue counted in the Code 39 row must be absent here.
    EXPECT_EQ(countColour(row(bcNone), qRgb(30, 144, 255)), 0);
}

TEST(ListDrawing, DataMatrixSizeList)
{
    QListWidget list;
    list.setItemDelegate(new TDataMatrixSizeDelegate(&list));
    TEcc200Strings strings;
    std::vector<TECC200Param> params;
    // The text is 36 characters long so that the smallest symbols cannot hold it.
    FillSymbolSizeList(strings, QStringLiteral("A longer Data Matrix text 0123456789"), params, true, true, true, true);
    ASSERT_GT(strings.size(), 4u);
    int fitting = 0, notFitting = 0;
    for (size_t i = 0; i < strings.size() && i < 12; ++i) {
        auto* item = new QListWidgetItem(strings[i].Text, &list);
        // An entry without an object has no size to check and counts as fitting.
        const bool fits = !strings[i].Object || strings[i].Object->CanFit();
        item->setData(ecc200KindRole, strings[i].Object ? 1 : 0);
        item->setData(ecc200CanFitRole, fits);
        item->setSizeHint(QSize(560, 22));
        (fits ? fitting : notFitting)++;
    }
    // Without a size that is too small, the loop below would only ever check that the warning is
    // absent.
    ASSERT_GT(notFitting, 0);
    list.resize(580, 22 * int(list.count()) + 6);
    list.show();
    const QImage img = list.grab().toImage().convertToFormat(QImage::Format_RGB32);
    img.save(QStringLiteral(QV_BIN_DIR "/designitems-datamatrix-size-list.png"));
    const int top = list.visualItemRect(list.item(0)).top();
    for (int i = 0; i < list.count(); ++i) {
        const bool fits = list.item(i)->data(ecc200CanFitRole).toBool();
        // Comparing both sides as booleans checks two rules at once: a size that fits must show no
        // orange pixel at all, one that does not must show at least one.
        EXPECT_EQ(countColour(rows(img, top + 22 * i, 22), qRgb(255, 165, 0)) > 0, !fits) << i;
    }
}
