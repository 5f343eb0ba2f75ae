#include "editing/BuildSettingsControls.h"

#include "foundation/classGraphicUtils.h"
#include "platform/gdi/Bitmap.h"
#include "platform/rtl/Format.h"

#include <QFontDatabase>
#include <QPainter>
#include <cmath>

namespace {

QColor buttonFaceColour() { return plat::ToQColor(plat::clBtnFace); }

QString faceOrArial(const QString& face)
{
    return QFontDatabase::hasFamily(face) ? face : QStringLiteral("Arial");
}

} // namespace

QColor BuildLineColour(int index)
{
    static constexpr int rgb[8][3] = {{244, 164, 96},  {86, 169, 207},  {152, 251, 152}, {255, 182, 193},
                                      {250, 250, 210}, {175, 238, 238}, {65, 105, 225},  {255, 255, 194}};
    const int i = (index < 0 || index == 999) ? 0 : index % 8;
    return QColor(rgb[i][0], rgb[i][1], rgb[i][2]);
}

// --- the split picture ------------------------------------------------------

QString TSplitButtonUtils::SplitHint(int rows, int columns, const QString& single, const QString& lead,
                                     const QString& rowsWord, const QString& joinWord, const QString& columnsWord)
{
    if (rows + columns < 3)
        return single;
    QString hint = lead;
    if (rows > 1)
        hint += QString::number(rows) + rowsWord;
    if (rows > 1 && columns > 1)
        hint += joinWord;
    if (columns > 1)
        hint += QString::number(columns) + columnsWord;
    return hint;
}

QString TSplitButtonUtils::CellText(int row, int column, int rows, int columns)
{
    if (rows == 1 && columns == 1)
        return QStringLiteral("1 x 1");
    if (columns == 1)
        return QString::number(column * rows + row + 1);
    switch (row % 5) {
    case 0:
        return QString::number(column + 1);
    case 1:
        return QString(QChar(u'A' + column));
    case 2:
        return QString(QChar(u'a' + column));
    case 3:
        return QString(QChar(u'Z' - (columns - 1) + column));
    default:
        return QString(QChar(u'z' - (columns - 1) + column));
    }
}

void TSplitButtonUtils::DrawSplitGlyph(QImage& target, const QRect& client, int columns, int rows, int pixelsPerInch,
                                       TSplitLabelType labelType, const QString& heightText, bool pressed,
                                       bool enabledWithoutBadge, const QString& badge, QColor badgeColor)
{
    columns = std::max(1, columns);
    rows = std::max(1, rows);
    const int w = client.width() - 4, h = client.height() - 4;
    if (w <= 0 || h <= 0) {
        target = QImage();
        return;
    }
    QImage work(w, h, QImage::Format_RGB32);
    work.fill(buttonFaceColour());
    const int ppi = pixelsPerInch > 0 ? pixelsPerInch : 96;
    {
        QPainter p(&work);
        QFont font(faceOrArial(labelType == ltMeasurement ? QStringLiteral("Arial Narrow") : QStringLiteral("Segoe UI")));
        font.setBold(pressed && labelType != ltMeasurement);
        const int cellH = (h - 2) / rows, cellW = (w - 2) / columns;
        for (int r = 0; r < rows; ++r)
            for (int c = 0; c < columns; ++c) {
                const QRect cell(c * cellW, r * cellH, cellW, cellH);
                QColor brush = buttonFaceColour();
                if (pressed) {
                    brush = BuildLineColour(r);
                    if (!enabledWithoutBadge)
                        brush = plat::ToQColor(TGraphicUtils::adjustLuminance(
                            plat::RGB(brush.red(), brush.green(), brush.blue()), 50));
                }
                p.fillRect(cell, brush);
                QString text;
                if (labelType == ltMeasurement && !heightText.isEmpty())
                    text = heightText;
                else if (labelType == ltNumbering)
                    text = CellText(r, c, rows, columns);
                if (!text.isEmpty()) {
                    double factor = rows < 3 ? 0.5 : 0.65;
                    if (text.size() > 3)
                        factor -= 0.2;
                    else if (text.size() >= 2)
                        factor -= 0.1;
                    int px = int(std::lround(cellH * 96.0 / ppi * factor));
                    // Not below 6 points.
                    px = std::max(px, int(std::lround(6.0 * ppi / 72.0)));
                    font.setPixelSize(std::max(1, px));
                    p.setFont(font);
                    p.setPen(Qt::black);
                    const QFontMetrics fm(font);
                    const int tx = cell.left() + (cellW - fm.horizontalAdvance(text)) / 2;
                    const int ty = cell.top() + (cellH - fm.height()) / 2 + fm.ascent();
                    p.drawText(tx, ty, text);
                }
                p.setPen(QPen(Qt::black, 1));
                p.setBrush(Qt::NoBrush);
                p.drawRect(cell.adjusted(0, 0, -1, -1));
            }
    }
    if (!badge.isEmpty()) {
        plat::Bitmap bmp;
        bmp.Assign(work);
        TGraphicUtils::BadgeBitmap(bmp, badge, plat::RGB(badgeColor.red(), badgeColor.green(), badgeColor.blue()));
        work = bmp.Image().convertToFormat(QImage::Format_RGB32);
    }
    target = work;
}

// --- panels -----------------------------------------------------------------

TBaseLWPanel::TBaseLWPanel(QWidget* owner) : QFrame(owner)
{
    setFrameShape(QFrame::NoFrame);
    setLineWidth(0);
    setAutoFillBackground(true);
}

void TBaseLWPanel::SetSelected(bool value)
{
    setFrameShape(QFrame::Panel);
    setLineWidth(2);
    if (value == fSelected)
        return;
    fSelected = value;
    setFrameShadow(value ? QFrame::Sunken : QFrame::Raised);
}

void TBaseLWPanel::SnapshotPos() { fOriginal = geometry(); }

void TBaseLWPanel::Scale(double vScale, double hScale)
{
    setGeometry(int(std::trunc(fOriginal.left() * hScale)), int(std::trunc(fOriginal.top() * vScale)),
                int(std::trunc(hScale * fOriginal.width())), int(std::trunc(vScale * fOriginal.height())));
}

void TListPanel::SetSelected(bool value)
{
    TBaseLWPanel::SetSelected(value);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, value ? QColor(Qt::white) : buttonFaceColour());
    setPalette(pal);
}

void TListPanel::Scale(double vScale, double hScale)
{
    TBaseLWPanel::Scale(vScale, hScale);
    // Widened about its centre.
    if (width() < MinWidth)
        setGeometry(x() - (MinWidth - width()) / 2, y(), MinWidth, height());
}

QString TFieldPanel::GetCaption() const { return QStringLiteral("(%1,%2)").arg(HorzPos).arg(VertPos); }

// --- split buttons ------------------------------------------------------------

TSplitButtonBase::TSplitButtonBase(QWidget* owner) : QToolButton(owner) { setCheckable(true); }

QString TSplitButtonBase::FormatHeight() const
{
    const double v = double(fHeightMu) / fSplitDown / 1000.0;
    return plat::Format(v != std::trunc(v) ? QStringLiteral("%2.1F%s") : QStringLiteral("%2.0F%s"), v, fUnitString);
}

void TSplitButtonBase::SetSplitAcross(int v)
{
    if (v == fSplitAcross)
        return;
    fSplitAcross = v;
    MakeHint();
    DrawGlyph();
}

void TSplitButtonBase::SetSplitDown(int v)
{
    if (v == fSplitDown)
        return;
    fSplitDown = v;
    MakeHeightText();
    MakeHint();
    DrawGlyph();
}

void TSplitButtonBase::SetHeightMu(int v)
{
    if (v == fHeightMu)
        return;
    fHeightMu = v;
    MakeHeightText();
}

void TSplitButtonBase::SetUnitString(const QString& v)
{
    if (v == fUnitString)
        return;
    fUnitString = v;
    MakeHeightText();
}

// Only a repaint: the glyph keeps what it was drawn with until DrawGlyph.
void TSplitButtonBase::SetLabelType(TSplitLabelType v)
{
    if (v == fLabelType)
        return;
    fLabelType = v;
    update();
}

void TSplitButtonBase::SetBadge(const QString& v)
{
    if (v == fBadge)
        return;
    fBadge = v;
    DrawGlyph();
}

void TSplitButtonBase::SetBadgeColor(QColor v)
{
    if (v == fBadgeColor)
        return;
    fBadgeColor = v;
    DrawGlyph();
}

void TSplitButtonBase::SetPixelsPerInch(int v)
{
    if (v == fPixelsPerInch)
        return;
    fPixelsPerInch = v;
    DrawGlyph();
}

void TSplitButtonBase::paintEvent(QPaintEvent* e)
{
    QToolButton::paintEvent(e);
    if (!isChecked())
        return;
    QPainter p(this);
    p.setPen(QPen(palette().color(QPalette::Highlight), 2));
    p.setBrush(Qt::NoBrush);
    p.drawRect(QRectF(rect()).adjusted(1, 1, -1, -1));
}

void TSplitButtonBase::DrawGlyph()
{
    TSplitButtonUtils::DrawSplitGlyph(fGlyph, rect(), fSplitAcross, fSplitDown, fPixelsPerInch, fLabelType,
                                      fHeightText, isChecked(), isEnabled() && fBadge.isEmpty(), fBadge,
                                      fBadgeColor);
    if (fGlyph.isNull())
        return;
    setIcon(QIcon(QPixmap::fromImage(fGlyph)));
    setIconSize(fGlyph.size());
}

TSplitSpeedButton::TSplitSpeedButton(QWidget* owner) : TSplitButtonBase(owner) { MakeHint(); }

QString TSplitSpeedButton::GetName() const
{
    return QStringLiteral("Button%1%2").arg(fSplitDown).arg(fSplitAcross);
}

void TSplitSpeedButton::MakeHint()
{
    setToolTip(TSplitButtonUtils::SplitHint(fSplitDown, fSplitAcross, QStringLiteral("One label without divisions"),
                                            QStringLiteral("Divide the labels into "), QStringLiteral(" Rows"),
                                            QStringLiteral(" && "), QStringLiteral(" Labels")));
}

void TSplitSpeedButton::MakeHeightText()
{
    if (fSplitDown > 0)
        fHeightText = FormatHeight();
}

TAdvSplitToolbarButton::TAdvSplitToolbarButton(QWidget* owner) : TSplitButtonBase(owner)
{
    setAutoRaise(false);
    setToolButtonStyle(Qt::ToolButtonIconOnly);
    MakeHint();
}

void TAdvSplitToolbarButton::MakeHint()
{
    setToolTip(TSplitButtonUtils::SplitHint(fSplitDown, fSplitAcross, QStringLiteral("One label without sub-divisions"),
                                            QStringLiteral("Sub-divide the labels into "), QStringLiteral(" rows"),
                                            QStringLiteral(" and "), QStringLiteral(" columns")));
}

void TAdvSplitToolbarButton::MakeHeightText()
{
    // Below 4 mm the previous text stays.
    if (fHeightMu >= 4000 && fSplitDown > 0 && !fUnitString.isEmpty())
        fHeightText = FormatHeight().trimmed();
}

void TAdvSplitToolbarButton::setSplitString(const QString& s)
{
    const int half = int(s.size()) / 2;
    const int across = plat::StrToInt(s.left(half));
    const int down = plat::StrToInt(s.mid(half));
    SetSplitAcross(across);
    SetSplitDown(down);
    if (down == 1 && across > 1)
        fOrientation = spAcrossVert;
    else if (across == 1)
        fOrientation = spDownHorz;
    else
        fOrientation = spBoth;
    setToolTip(TSplitButtonUtils::SplitHint(down, across, QStringLiteral("One label with a single field"),
                                            QStringLiteral("Sub-divide the labels into "), QStringLiteral(" fields"),
                                            QStringLiteral(" and "), QStringLiteral(" labels")));
}

TAdvBuildToolbarButton::TAdvBuildToolbarButton(QWidget* owner) : QToolButton(owner)
{
    setToolButtonStyle(Qt::ToolButtonTextOnly);
    setCheckable(true);
    setAutoExclusive(true);
    QFont f(QStringLiteral("Segoe UI"));
    f.setPointSize(18);
    setFont(f);
}

// --- field pad background -----------------------------------------------------

TLabelBackgroundShape::TLabelBackgroundShape(QWidget* owner) : QWidget(owner) {}

void TLabelBackgroundShape::SnapshotSize()
{
    originalWidth = width();
    originalHeight = height();
}

void TLabelBackgroundShape::ScaleBy(double vRatio, double hRatio)
{
    resize(int(std::trunc(hRatio * originalWidth)), int(std::trunc(vRatio * originalHeight)));
}

void TLabelBackgroundShape::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setPen(QPen(Qt::white));
    p.setBrush(QBrush(QColor(0xC0, 0xC0, 0xC0), Qt::BDiagPattern));
    p.drawRect(rect().adjusted(0, 0, -1, -1));
}
