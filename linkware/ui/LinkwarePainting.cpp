/*
 * Paints the rows of the import list and fills the asset grid and the status check list.
 * TImportItemDelegate turns Qt's style option into a list style and an owner-draw state and hands
 * them to DrawImportItem, which paints in layers: background, check glyph, text, number box, then
 * the status or hardware type in the space left over, and the focus frame last. These layers share
 * one canvas, whose font, pen and brush carry over from one step to the next, so the order of the
 * settings matters. The grid and check list helpers keep enum values and pointers inside the
 * widgets' items and read them back from there.
 */
#include "linkware/ui/LinkwarePainting.h"

#include "foundation/classArrayHelpers.h"
#include "foundation/classGraphicUtils.h"
#include "platform/rtl/DateTime.h"
#include "foundation/ui/StringGrid.h"

#include <QApplication>
#include <QFontMetrics>
#include <QListWidget>
#include <QLocale>
#include <QPainter>
#include <QStyle>
#include <QStyleOptionButton>
#include <algorithm>

namespace {

constexpr plat::Color kSilver = plat::RGB(192, 192, 192);
constexpr plat::Color kGrey = plat::RGB(128, 128, 128);
constexpr plat::Color kWhite = plat::RGB(255, 255, 255);
constexpr plat::Color kNumberGreen = plat::RGB(80, 200, 120);

// Both sides go through ColorToRGB so that a system colour such as clWindow can match a plain RGB
// value.
bool sameColour(plat::Color a, plat::Color b)
{
    return plat::ColorToRGB(a) == plat::ColorToRGB(b);
}

// Text drawn with a clear background; the brush comes back as it was.
void clearTextOut(plat::Canvas& c, int x, int y, const QString& text)
{
    const plat::Brush saved = c.brush;
    c.brush.Style = plat::bsClear;
    c.TextOut(x, y, text);
    c.brush = saved;
}

void drawCheckGlyph(plat::Canvas& c, const QWidget* widget, bool checked, const plat::Rect& item)
{
    // Without a widget the application's style and palette stand in, so the glyph can be drawn for
    // a list that has none.
    QStyle* style = widget ? widget->style() : QApplication::style();
    QStyleOptionButton o;
    const int w = style->pixelMetric(QStyle::PM_IndicatorWidth, nullptr, widget);
    const int h = style->pixelMetric(QStyle::PM_IndicatorHeight, nullptr, widget);
    // The left edge is a fixed 2 and not item.Left, because the item rectangle passed by the
    // delegate starts to the right of the check area. Only the vertical place comes from the item:
    // a 16 pixel glyph in a 20 pixel row sits 2 pixels down.
    o.rect = QRect(2, item.Top + (item.Height() - h) / 2, w, h);
    o.state = checked ? (QStyle::State_On | QStyle::State_Enabled) : QStyle::State_Off;
    if (widget)
        o.palette = widget->palette();
    else
        o.palette = QApplication::palette();
    style->drawPrimitive(QStyle::PE_IndicatorCheckBox, &o, c.Painter(), widget);
}

} // namespace

// White also serves as the mark for "no pill": DrawLabelStatus compares the result with kWhite and
// then draws text alone. Giving a status a colour here therefore also gives it a pill and white
// upright text.
plat::Color LabelStatusColour(const TLinkwareLabel& aLabel)
{
    switch (aLabel.LabelStatus()) {
    case 1: return plat::RGB(217, 83, 79);   // Fail
    case 4: return plat::RGB(40, 128, 208);  // Pass*
    case 5: return plat::RGB(92, 184, 92);   // Pass
    case 6: return plat::RGB(128, 0, 0);     // Info
    default: return kWhite;
    }
}

// Reads the row's background from the canvas brush, so the caller must set the brush colour first;
// the font height is also taken as the caller left it. Returns false when the cell is too narrow
// and force is off, in which case no text or pill has been drawn but the font, pen and brush
// colour have already changed.
bool DrawLabelStatus(const TLinkwareLabel& aLabel, plat::Canvas& aCanvas, const plat::Rect& aCell, bool force,
                     TLinkwareStatusAlignment aAlignment)
{
    aCanvas.font.Name = QStringLiteral("Arial Narrow");
    aCanvas.font.Style = plat::fsBold;
    const plat::Color background = aCanvas.brush.BrushColor;
    plat::Color fill = LabelStatusColour(aLabel);
    const bool plain = sameColour(fill, kWhite);
    if (!aLabel.Enabled() && !plain)
        fill = kSilver;
    // The pen takes the background colour so that the outline of the pill blends into the row.
    aCanvas.pen.PenColor = background;
    aCanvas.brush.BrushColor = fill;
    // White text would vanish on a window-coloured row without a pill, so grey is used there, or
    // silver when the label is disabled. On a selected row or on a pill the text stays white.
    if (sameColour(background, plat::clWindow) && plain)
        aCanvas.font.FontColor = aLabel.Enabled() ? kGrey : kSilver;
    else
        aCanvas.font.FontColor = kWhite;
    if (plain)
        aCanvas.font.Style = plat::fsBold | plat::fsItalic;

    // The box is as wide as the longest status text, whatever this label's status is, so the
    // statuses line up from row to row. It is measured after the font name and style are set,
    // since both change the width.
    const int W = aCanvas.TextWidth(QStringLiteral("ACCEPTABLE"));
    plat::Rect box;
    switch (aAlignment) {
    case lsaLeft: box.Left = 2; break;
    // With a cell from 100 to 300 and W of 80, the box runs from 216 to 296, which keeps 4 pixels
    // free at the right.
    case lsaRight: box.Left = aCell.Left + aCell.Width() - W - 4; break;
    case lsaCenter: box.Left = aCell.Left + (aCell.Width() - W) / 2; break;
    }
    box.Right = aCell.Left + aCell.Width() - 4;
    box.Top = aCell.Top + 2;
    box.Bottom = aCell.Top + aCell.Height() - 2;
    if (!force && aCell.Width() < box.Width())
        return false;

    // The pill is sized on "PASS*" and not on the actual text, so every coloured status gets a
    // pill of the same width.
    const int P = aCanvas.TextWidth(QStringLiteral("PASS*"));
    plat::Rect pill;
    pill.Left = box.Left + (box.Width() - (P + 4)) / 2;
    pill.Right = pill.Left + P + 4 + TGraphicUtils::DPIScale(8);
    pill.Top = aCell.Top + 2;
    pill.Bottom = aCell.Bottom;
    if (!plain) {
        const int corner = TGraphicUtils::DPIScale(4);
        aCanvas.RoundRect(pill.Left, pill.Top, pill.Right, pill.Bottom, corner, corner);
    }
    const QString text = QLocale().toUpper(aLabel.LabelStatusText());
    const plat::Size ext = aCanvas.TextExtent(text);
    clearTextOut(aCanvas, box.Left + (box.Width() - ext.cx) / 2, box.Top + (box.Height() - ext.cy) / 2, text);
    return true;
}

// Draws the hardware type at the right end of the cell, or returns false without drawing when the
// cell is narrower than the box. The box is measured on "MAIN UNIT" for every asset, so the texts
// share one centre line down the list.
bool DrawAssetHWType(const TLinkwareAsset& aAsset, plat::Canvas& aCanvas, const plat::Rect& aCell)
{
    aCanvas.font.Name = QStringLiteral("Arial Narrow");
    aCanvas.font.Style = plat::fsBold | plat::fsItalic;
    aCanvas.font.FontColor = plat::RGB(211, 211, 211);
    aCanvas.font.Height = aCell.Height() - 4;
    aCanvas.brush.Style = plat::bsClear;
    const int W = aCanvas.TextWidth(QStringLiteral("MAIN UNIT"));
    // The box is W + 4 wide and ends 4 pixels before the cell does: with a cell from 100 to 300
    // and W of 60 it runs from 232 to 296.
    const plat::Rect box(aCell.Left + aCell.Width() - W - 8, aCell.Top + 2, aCell.Left + aCell.Width() - W - 8 + W + 4,
                         aCell.Top + 2 + aCell.Height() - 2);
    if (aCell.Width() < box.Width())
        return false;
    const QString text = QLocale().toUpper(aAsset.HWTypeText);
    const plat::Size ext = aCanvas.TextExtent(text);
    aCanvas.TextOut(box.Left + (box.Width() - ext.cx) / 2, box.Top + (box.Height() - ext.cy) / 2, text);
    aCanvas.brush.Style = plat::bsSolid;
    return true;
}

// The number follows the item's own index and not its row, so a record with index 6 shows 7
// wherever it stands in the list. Transform lists use -1 and -2 as marks, shown as H and F. The
// row number is used only for objects of neither kind.
QString ImportItemNumberText(const TLinkwareImportBase& aImport, int index)
{
    TObjectBase* o = aImport.GetObject(index);
    if (TLinkwareAPIBaseClass* rec = TLinkwareImportBase::AsRecord(o))
        return QString::number(rec->Index() + 1);
    if (auto* t = dynamic_cast<TOutputItemTransformList*>(o)) {
        if (t->Index == -1)
            return QStringLiteral("H");
        if (t->Index == -2)
            return QStringLiteral("F");
        return QString::number(t->Index + 1);
    }
    return QString::number(index + 1);
}

void DrawImportItem(const TLinkwareImportBase& aImport, const TLinkwareListStyle& aList, plat::Canvas& aCanvas,
                    int index, TLinkwareImportOptions aOptions, TOwnerDrawState aState, const plat::Rect& aRect)
{
    // The whole item is cleared first because R starts 2 pixels further right; that strip would
    // otherwise keep what was there before.
    aCanvas.brush.BrushColor = aList.Color;
    aCanvas.brush.Style = plat::bsSolid;
    aCanvas.FillRect(aRect);
    aCanvas.font = aList.Font;

    const QString S = aImport.GetString(index);
    TObjectBase* O = aImport.GetObject(index);
    TLinkwareAPIBaseClass* record = TLinkwareImportBase::AsRecord(O);
    // Items that are not records have nothing to switch off, so they count as included and get no
    // check glyph.
    const bool included = !record || record->Enabled();
    if (record)
        drawCheckGlyph(aCanvas, aList.Widget, included, aRect);

    const plat::Rect R(aRect.Left + 2, aRect.Top, aRect.Right + 2, aRect.Bottom);
    const bool selected = aState.contains(odSelected), focused = aState.contains(odFocused);
    plat::Color background = plat::clWindow;
    plat::Color text = plat::clWindowText;
    // Grey marks a selection in a list without focus, the highlight colour one with focus. The
    // silver of an excluded record is applied afterwards and so overrides the text colour in both
    // cases.
    if (selected && !focused) {
        background = kGrey;
        text = plat::clWindow;
    } else if (selected && focused) {
        background = plat::clHighlight;
        text = plat::clWindow;
    }
    if (!included)
        text = kSilver;
    aCanvas.brush.BrushColor = background;
    aCanvas.FillRect(R);
    aCanvas.font = aList.Font;
    aCanvas.font.FontColor = text;
    // An empty text is measured as "X", which gives a normal line height for the centring.
    const int textHeight = aCanvas.TextHeight(S.isEmpty() ? QStringLiteral("X") : S);
    clearTextOut(aCanvas, R.Left + 4, R.Top + (R.Height() - textHeight) / 2, S);

    // Stays 0 when line numbers are off, and the flags below then reach to the right edge of R.
    int numberWidth = 0;
    if (aOptions.contains(lwioShowLineNumbers)) {
        aCanvas.font.Name = QStringLiteral("Arial Narrow");
        aCanvas.font.Style = 0;
        // The digits scale with the row: an ItemHeight of 20 gives a height of -14.
        aCanvas.font.Height = -(aList.ItemHeight - 6);
        aCanvas.font.FontColor = kWhite;
        const plat::Color box = included ? kNumberGreen : kSilver;
        aCanvas.brush.BrushColor = box;
        aCanvas.pen.PenColor = box;
        // A fixed width for four digits keeps the boxes of all rows in one column. An excluded
        // record still gets its box, in silver and without a number.
        numberWidth = aCanvas.TextWidth(QStringLiteral("9999"));
        const plat::Rect nb(R.Right - numberWidth, R.Top, R.Right, R.Bottom);
        aCanvas.Rectangle(nb);
        if (included) {
            const QString n = ImportItemNumberText(aImport, index);
            const plat::Size ext = aCanvas.TextExtent(n);
            clearTextOut(aCanvas, nb.Left + (nb.Width() - ext.cx) / 2, nb.Top + (nb.Height() - ext.cy) / 2, n);
        }
    }
    if (aOptions.contains(lwioDrawFlags) && record) {
        // The number box has changed the font, so the list font is set again; otherwise S would be
        // measured in another font than the one it was drawn in.
        aCanvas.font = aList.Font;
        const int textWidth = aCanvas.TextWidth(S);
        // The text was drawn from R.Left + 4, so this left edge is exactly where it ends. A long
        // text leaves a narrow rectangle, and the drawing routines then refuse it, so the flag is
        // dropped instead of covering the text.
        const plat::Rect flags(R.Left + textWidth + 4, R.Top, R.Right - numberWidth, R.Bottom);
        // DrawLabelStatus takes this brush colour as the row background; without this line it
        // would see the colour of the number box.
        aCanvas.brush.BrushColor = background;
        if (auto* label = dynamic_cast<TLinkwareLabel*>(record)) {
            aCanvas.font.Name = QStringLiteral("Arial Narrow");
            aCanvas.font.Style = 0;
            DrawLabelStatus(*label, aCanvas, flags, false, lsaRight);
        } else if (auto* asset = dynamic_cast<TLinkwareAsset*>(record)) {
            DrawAssetHWType(*asset, aCanvas, flags);
        }
    }
    // Drawn last so that neither the row background nor the number box covers the frame.
    if (aState.contains(odFocused) && aList.Widget) {
        QStyleOptionFocusRect f;
        f.rect = aRect.ToQRect();
        f.palette = aList.Widget->palette();
        aList.Widget->style()->drawPrimitive(QStyle::PE_FrameFocusRect, &f, aCanvas.Painter(), aList.Widget);
    }
}

// A null list is treated like an empty one and leaves only the header row, which is then not
// fixed. The column order here, the headers and TEquipmentProp must agree, because
// AssetGridColumnProp derives the property from the column number stored in the header.
void FillAssetGrid(const TLinkwareAssets* aAssets, plat::StringGrid& aGrid)
{
    const int n = aAssets ? aAssets->GetCount() : 0;
    aGrid.BeginUpdate();
    aGrid.Reset();
    aGrid.SetColCount(4);
    aGrid.SetRowCount(n + 1);
    aGrid.SetFixedCols(0);
    aGrid.SetFixedRows(n > 0 ? 1 : 0);
    static const char* const headers[] = {"Model", "Serial", "First Used", "Calibration Date"};
    for (int c = 0; c < 4; ++c) {
        aGrid.SetCell(c, 0, QString::fromLatin1(headers[c]));
        // The column number is its TEquipmentProp; +1 keeps eModel apart from "none".
        aGrid.SetObject(c, 0, reinterpret_cast<void*>(intptr_t(c + 1)));
    }
    auto date = [](plat::TDateTime d) {
        // A date of 0 or less counts as not set and leaves the cell empty.
        return d > 0 ? plat::FormatDateTime(QStringLiteral("dd-mmm-yy"), d) : QString();
    };
    for (int i = 0; i < n; ++i) {
        const TLinkwareAsset* a = aAssets->GetAsset(i);
        aGrid.SetCell(0, i + 1, a->Model);
        aGrid.SetCell(1, i + 1, a->SerialNumber);
        aGrid.SetCell(2, i + 1, date(a->FirstUseDate));
        aGrid.SetCell(3, i + 1, date(a->CalibrationDate));
    }
    aGrid.EndUpdate();
    const int extra = aGrid.style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, &aGrid);
    for (int c = 0; c < 4; ++c) {
        QStringList texts;
        // Row 0 is included, so a column is never narrower than its header. A widest text of 90
        // pixels with a scroll bar extent of 16 gives 90 + 16 + 8 = 114.
        for (int r = 0; r < aGrid.RowCount(); ++r)
            texts << aGrid.Cell(c, r);
        QFont bold = aGrid.font();
        bold.setBold(true);
        aGrid.SetColWidth(c, TGraphicUtils::WidestText(texts, bold) + extra + 8); // 8: the cell padding
    }
}

// Undoes the +1 that FillAssetGrid stores: column 0 holds 1 and gives 0, which is eModel. A column
// outside the grid or a header without an object gives -1, so test for that before casting to
// TEquipmentProp.
int AssetGridColumnProp(const plat::StringGrid& aGrid, int aCol)
{
    if (aCol < 0 || aCol >= aGrid.ColCount() || aGrid.RowCount() < 1)
        return -1;
    return int(reinterpret_cast<intptr_t>(aGrid.Object(aCol, 0))) - 1;
}

// The item holds the address of the label as a quintptr under UserRole and does not own it, so the
// label must live as long as its row. A row outside the list, or one with no address stored, gives
// null.
TLinkwareLabel* StatusRowLabel(const QListWidget& aList, int aRow)
{
    const QListWidgetItem* item = aList.item(aRow);
    return item ? reinterpret_cast<TLinkwareLabel*>(item->data(Qt::UserRole).value<quintptr>()) : nullptr;
}

// Copies from the filter to the list only. Rows without a label keep their check state. In Qt,
// setCheckState can emit itemChanged, so a handler that writes checks back to the filter has to be
// blocked or tolerate being called in the middle of this loop.
void SyncStatusChecks(const TLinkwareImportCableIDFilter& aFilter, QListWidget& aList)
{
    for (int i = 0; i < aList.count(); ++i)
        if (const TLinkwareLabel* sample = StatusRowLabel(aList, i))
            aList.item(i)->setCheckState(
                TArrayFunctions<int>::InArray(aFilter.LabelStatusArray(), sample->LabelStatus()) ? Qt::Checked
                                                                                                 : Qt::Unchecked);
}

// Takes functions instead of values, so each paint asks for the current import and options and a
// change needs only a repaint. Either function may be empty.
TImportItemDelegate::TImportItemDelegate(std::function<const TLinkwareImportBase*()> aImport,
                                         std::function<TLinkwareImportOptions()> aOptions, QObject* parent)
    : QStyledItemDelegate(parent), m_import(std::move(aImport)), m_options(std::move(aOptions))
{
}

void TImportItemDelegate::paint(QPainter* p, const QStyleOptionViewItem& o, const QModelIndex& index) const
{
    const TLinkwareImportBase* imp = m_import ? m_import() : nullptr;
    if (!imp)
        return;
    TLinkwareListStyle list;
    list.Color = plat::clWindow;
    list.Font = plat::Font();
    list.Font.Name = o.font.family();
    // Qt reports a pixel size of -1 for fonts set in points, which are then converted at 96 dots
    // per inch: 9 points become 9 * 96 / 72 = 12, stored as -12.
    list.Font.Height = o.font.pixelSize() > 0 ? -o.font.pixelSize() : -int(std::lround(o.font.pointSizeF() * 96 / 72.0));
    list.Font.Style = o.font.bold() ? plat::FontStyles(plat::fsBold) : plat::FontStyles(0);
    list.ItemHeight = ItemHeight;
    list.Widget = o.widget;
    TOwnerDrawState state;
    if (o.state & QStyle::State_Selected)
        state += odSelected;
    // Qt gives State_HasFocus to the current row only. Selected rows count as focused too while
    // the list has the focus, so a multiple selection is highlighted throughout instead of turning
    // grey.
    if ((o.state & QStyle::State_HasFocus) || ((o.state & QStyle::State_Selected) && o.widget && o.widget->hasFocus()))
        state += odFocused;
    // As in a check list box, the item starts after the check area, where
    // the glyph of a record row goes.
    const QStyle* style = o.widget ? o.widget->style() : QApplication::style();
    // The 4 leaves 2 pixels on each side of the glyph, which drawCheckGlyph places at 2: a 16
    // pixel indicator makes an area of 20. It is filled here because DrawImportItem clears only
    // the rectangle it is given.
    const int checkArea = style->pixelMetric(QStyle::PM_IndicatorWidth, nullptr, o.widget) + 4;
    p->fillRect(QRect(o.rect.left(), o.rect.top(), checkArea, o.rect.height()), plat::ToQColor(list.Color));
    plat::Canvas c(p);
    // The view's row is used directly as the index into the import, so the model must list the
    // import's items one for one and in the same order.
    DrawImportItem(*imp, list, c, index.row(), m_options ? m_options() : TLinkwareImportOptions{}, state,
                   plat::Rect::FromQRect(o.rect.adjusted(checkArea, 0, 0, 0)));
}

QSize TImportItemDelegate::sizeHint(const QStyleOptionViewItem&, const QModelIndex&) const
{
    return QSize(ItemWidth > 0 ? ItemWidth : 10, ItemHeight);
}

// Coordinates are fractions of px, so the shapes scale with the requested size. A name that
// matches no branch gets the chain link picture and not an empty pixmap.
QPixmap LinkwareImage(const QString& aName, int px)
{
    QPixmap pm(px, px);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    // One pixel is kept free all round so that the smoothed edges are not cut off.
    const QRectF r(1, 1, px - 2, px - 2);
    if (aName == QLatin1String("warning")) {
        return QApplication::style()->standardIcon(QStyle::SP_MessageBoxWarning).pixmap(px, px);
    } else if (aName == QLatin1String("symbol") || aName == QLatin1String("symbol-cancel")) {
        const bool ok = aName == QLatin1String("symbol");
        p.setPen(Qt::NoPen);
        p.setBrush(ok ? QColor(92, 184, 92) : QColor(192, 192, 192));
        p.drawEllipse(r);
        QPen pen(Qt::white, px / 8.0, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
        p.setPen(pen);
        if (ok) {
            p.drawPolyline(QPolygonF({QPointF(px * 0.28, px * 0.52), QPointF(px * 0.44, px * 0.68),
                                      QPointF(px * 0.72, px * 0.34)}));
        } else {
            p.drawLine(QPointF(px * 0.32, px * 0.32), QPointF(px * 0.68, px * 0.68));
            p.drawLine(QPointF(px * 0.68, px * 0.32), QPointF(px * 0.32, px * 0.68));
        }
    } else if (aName.startsWith(QLatin1String("double-angle-"))) {
        const bool up = aName.endsWith(QLatin1String("up"));
        p.setPen(QPen(QColor(64, 64, 64), px / 10.0, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        // Screen y grows downwards, so an upward angle has its tip at the smaller value: for 0.3
        // the ends lie at 0.45 and the tip at 0.3. Any ending other than "up" points down.
        for (double y : {0.3, 0.55}) {
            const double a = up ? y + 0.15 : y, b = up ? y : y + 0.15;
            p.drawPolyline(QPolygonF({QPointF(px * 0.25, px * a), QPointF(px * 0.5, px * b), QPointF(px * 0.75, px * a)}));
        }
    } else if (aName == QLatin1String("clipboard-cut-font")) {
        p.setPen(QPen(QColor(30, 63, 117), px / 16.0));
        p.setBrush(Qt::white);
        p.drawRoundedRect(QRectF(px * 0.18, px * 0.12, px * 0.64, px * 0.78), px / 12.0, px / 12.0);
        QFont f(QStringLiteral("Liberation Sans"));
        f.setPixelSize(px / 3);
        f.setBold(true);
        p.setFont(f);
        p.drawText(QRectF(px * 0.18, px * 0.2, px * 0.64, px * 0.5), Qt::AlignCenter, QStringLiteral("Abc"));
        p.drawLine(QPointF(px * 0.3, px * 0.72), QPointF(px * 0.7, px * 0.72));
    } else { // "LinkWareLive": two chain links on white
        p.setBrush(Qt::white);
        p.setPen(Qt::NoPen);
        p.drawRoundedRect(r, px / 5.0, px / 5.0);
        p.setPen(QPen(QColor(30, 63, 117), px / 10.0));
        p.setBrush(Qt::NoBrush);
        // At px 100 the links run from 12 to 54 and from 46 to 88, so they overlap by 8 and look
        // joined. A corner radius of h / 2 rounds their ends fully.
        const double w = px * 0.42, h = px * 0.28;
        p.drawRoundedRect(QRectF(px * 0.12, px * 0.36, w, h), h / 2, h / 2);
        p.drawRoundedRect(QRectF(px * 0.46, px * 0.36, w, h), h / 2, h / 2);
    }
    return pm;
}
