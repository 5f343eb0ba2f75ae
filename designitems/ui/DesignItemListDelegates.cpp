/*
 * Paints the rows of the barcode type and Data Matrix lists. Each delegate reads its row's roles
 * from the model, wraps the Qt painter in a plat::Canvas and hands the drawing to
 * TDesignBoxItemUIFunctions. The barcode delegate also keeps its sample objects between paints, so
 * DrawBarCodeListItem sets their options anew for each drawing. Text and shapes share the canvas's
 * font, pen and brush, which are reset before the steps that need other values.
 */
#include "designitems/ui/DesignItemListDelegates.h"

#include "barcodes/functions_ecc200.h"
#include "designitems/Design_Ridurado_Functions.h"
#include "panels/symbols/classDiagrams.h"
#include "platform/gdi/Canvas.h"

#include <QApplication>
#include <QPalette>

#include <QPainter>
#include <QWidget>

namespace {

// QRect's right() and bottom() are the last pixels inside, while plat::Rect ends one past them: x
// 10 with width 5 has right() 14 and becomes Right 15.
plat::Rect toRect(const QRect& r) { return plat::Rect{r.left(), r.top(), r.right() + 1, r.bottom() + 1}; }

} // namespace

TBarCodeListDelegate::TBarCodeListDelegate(QObject* parent, const QImage& noBarCodeImg)
    : QStyledItemDelegate(parent), fNoBarCodeImg(noBarCodeImg)
{
}

TBarCodeListDelegate::~TBarCodeListDelegate() = default;

void TBarCodeListDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    const int type = index.data(Qt::UserRole).toInt();
    TBarcode* sample = nullptr;
    // The range test guards the array index. A number outside it leaves the sample null, and the
    // row is drawn as the entry for no barcode.
    if (type > bcNone && type < BarCodeTypeCountValue) {
        auto& slot = fSamples[size_t(type)];
        // Samples are created when first painted; fSamples is mutable because paint is const.
        if (!slot)
            slot = TBarcode::CreateTyped(bcFontType(type));
        sample = slot.get();
    }
    plat::Canvas canvas(painter);
    TDesignBoxItemUIFunctions::DrawBarCodeListItem(option.widget, canvas, sample, toRect(option.rect),
                                                   option.state & QStyle::State_Selected, fNoBarCodeImg, Prefix,
                                                   Suffix);
}

QSize TBarCodeListDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    QSize s = QStyledItemDelegate::sizeHint(option, index);
    // The row height is also the side of the sample square, so this minimum keeps the barcode at
    // least 40 pixels wide and high.
    s.setHeight(std::max(s.height(), 40));
    s.setWidth(std::max(s.width(), 320));
    return s;
}

void TDataMatrixSizeDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                                    const QModelIndex& index) const
{
    const int kind = index.data(ecc200KindRole).toInt();
    // A short-lived object that only carries the can-fit flag to the drawing function; its
    // autosize value is not shown, since the text comes from the display role.
    TEcc200SizeObject object(ecc200_autosize);
    const TEcc200BaseObject* obj = nullptr;
    if (kind != 0) {
        object.SetCanFit(index.data(ecc200CanFitRole).toBool());
        obj = &object;
    }
    plat::Canvas canvas(painter);
    TDesignBoxItemUIFunctions::DrawDataMatrixSizeOrShape(option.widget, canvas, index.data(Qt::DisplayRole).toString(),
                                                         obj, toRect(option.rect),
                                                         option.state & QStyle::State_Selected);
}

// ---- owner-drawn lists ----

namespace {

plat::Font controlFont(const QWidget* control, int points, plat::FontStyles style)
{
    plat::Font f;
    // Only the family follows the widget; the size is the caller's, and black is a start value
    // that callers may override.
    f.Name = control ? control->font().family() : QStringLiteral("Segoe UI");
    f.SetSize(points);
    f.Style = style;
    f.FontColor = plat::clBlack;
    return f;
}

plat::Color paletteColour(QPalette::ColorGroup g, QPalette::ColorRole r)
{
    const QColor c = QApplication::palette().color(g, r);
    return plat::RGB(c.red(), c.green(), c.blue());
}

} // namespace

void TDesignBoxItemUIFunctions::DrawBarCodeListItem(const QWidget* control, plat::Canvas& canvas, TBarcode* barcode,
                                                    const plat::Rect& rect, bool selected, const QImage& noBarCodeImg,
                                                    const QString& prefix, const QString& suffix)
{
    canvas.brush = plat::Brush{selected ? plat::RGB(0, 255, 255) : plat::clWhite, plat::bsSolid};
    canvas.pen = plat::Pen{plat::clBlack, 1, plat::psSolid, plat::pmCopy};
    canvas.FillRect(rect);
    const int side = rect.Bottom - rect.Top;
    const plat::Rect square{rect.Left, rect.Top, rect.Left + side, rect.Bottom};
    // A null barcode counts as bcNone, which also selects the name and description drawn further
    // down.
    const bcFontType type = barcode ? barcode->BarCodeType() : bcNone;
    if (type == bcNone || !barcode) {
        if (!noBarCodeImg.isNull())
            canvas.Draw(square.Left + (side - noBarCodeImg.width()) / 2, square.Top + (side - noBarCodeImg.height()) / 2,
                        noBarCodeImg);
    } else {
        barcode->SetIndentPercent(5);
        barcode->SetTextBelow(type == bcCodeEAN13 || type == bcCodeEAN8);
        barcode->SetWideText(false);
        // Only barcodes derived from TBarCodeWithHeight have this alignment; others skip it.
        if (auto* h = dynamic_cast<TBarCodeWithHeight*>(barcode))
            h->SetAlignment(bcaCentre);
        barcode->SetBlackColor(plat::clBlack);
        const plat::Brush keep = canvas.brush;
        // The sample stays in its square (a caption below the bars would run into the name).
        const int saved = canvas.SaveDC();
        canvas.IntersectClipRect(square);
        // A sample that cannot be rendered must not stop the row. Swallowing the exception also
        // lets RestoreDC run; otherwise the clip would stay on the square and cut off the name,
        // badge and description to its right.
        try {
            barcode->Render(BarCodeSampleTexts[type], canvas, square);
        } catch (const plat::Exception&) {
        }
        canvas.RestoreDC(saved);
        canvas.brush = keep;
    }
    canvas.brush.Style = plat::bsClear;
    canvas.font = controlFont(control, 11, 0);
    const QString name = prefix + BarCodeListNames[type] + suffix;
    const int textLeft = square.Right + 8;
    canvas.TextOut(textLeft, rect.Top + 1, name);
    // Measured while the 11 point font is still set, because this extent places both the badge
    // beside the name and the description below it.
    const plat::Size nameExt = canvas.TextExtent(name);
    if (type != bcNone) {
        canvas.font = controlFont(control, 9, plat::fsBold);
        // A fixed sample text gives the badges one width, whatever their label.
        const plat::Size box = canvas.TextExtent(QStringLiteral("XXXXX"));
        QString badge = QStringLiteral("aB12");
        plat::Color colour = plat::RGB(30, 144, 255);
        // The GS1 set is tested first and wins over the EAN check; types in neither group keep the
        // "aB12" badge.
        if (BarCodeTypesGS1.contains(type)) {
            badge = QStringLiteral("GS1");
            colour = plat::RGB(3, 46, 110);
        } else if (type == bcCodeEAN13 || type == bcCodeEAN8) {
            badge = QStringLiteral("123");
            colour = plat::RGB(143, 188, 143);
        }
        // With rect.Left 0, a side of 40 and a name 100 wide, the text starts at 48 and the badge
        // at 48 + 100 + 8 = 156.
        plat::Rect b{textLeft + nameExt.cx + 8, rect.Top + 1, textLeft + nameExt.cx + 8 + box.cx,
                     rect.Top + 1 + box.cy};
        canvas.brush = plat::Brush{colour, plat::bsSolid};
        canvas.pen = plat::Pen{colour, 1, plat::psSolid, plat::pmCopy};
        canvas.RoundRect(b.Left, b.Top, b.Right, b.Bottom, 4, 4);
        canvas.font = controlFont(control, 8, plat::fsBold);
        canvas.font.FontColor = plat::clWhite;
        canvas.brush.Style = plat::bsClear;
        canvas.DrawText(badge, b, plat::DT_CENTER | plat::DT_VCENTER | plat::DT_SINGLELINE);
    }
    canvas.font = controlFont(control, 8, 0);
    canvas.font.FontColor = paletteColour(QPalette::Active, QPalette::Dark);
    canvas.brush.Style = plat::bsClear;
    canvas.TextOut(textLeft, rect.Top + nameExt.cy + 2, BarCodeDescriptions[type]);
}

void TDesignBoxItemUIFunctions::DrawDataMatrixSizeOrShape(const QWidget* control, plat::Canvas& canvas,
                                                          const QString& text, const TEcc200BaseObject* object,
                                                          const plat::Rect& rect, bool selected)
{
    const plat::Color back = selected ? plat::RGB(0, 255, 255) : plat::clWhite;
    canvas.brush = plat::Brush{back, plat::bsSolid};
    canvas.pen = plat::Pen{plat::clBlack, 1, plat::psSolid, plat::pmCopy};
    canvas.FillRect(rect);
    canvas.font = controlFont(control, 9, 0);
    const bool fits = !object || object->CanFit();
    canvas.font.FontColor = fits ? plat::clBlack : paletteColour(QPalette::Disabled, QPalette::Text);
    const plat::Size ext = canvas.TextExtent(text);
    // Centres the text vertically: a row of 40 with text 16 high starts 12 below the top.
    const int top = rect.Top + (rect.Bottom - rect.Top - ext.cy) / 2;
    canvas.brush.Style = plat::bsClear;
    canvas.TextOut(rect.Left + 2, top, text);
    if (!fits) {
        // The warning symbol takes a square as high as the text, 2 pixels after it, so it scales
        // with the font.
        const int left = rect.Left + 2 + ext.cx + 2;
        TWarningSymbol().DrawTo(&canvas, plat::Rect{left, top, left + ext.cy, top + ext.cy}, plat::RGB(255, 165, 0),
                                back);
    }
}
