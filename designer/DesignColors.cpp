#include "designer/DesignColors.h"

#include "platform/rtl/Exception.h"

namespace {
struct NamedColor {
    TColor value;
    const char* name;
};

// In the order the names are looked up: the first name of a value wins.
constexpr NamedColor kColors[] = {
    {0x000000, "clBlack"}, {0x000080, "clMaroon"}, {0x008000, "clGreen"}, {0x008080, "clOlive"},
    {0x800000, "clNavy"}, {0x800080, "clPurple"}, {0x808000, "clTeal"}, {0x808080, "clGray"},
    {0xC0C0C0, "clSilver"}, {0x0000FF, "clRed"}, {0x00FF00, "clLime"}, {0x00FFFF, "clYellow"},
    {0xFF0000, "clBlue"}, {0xFF00FF, "clFuchsia"}, {0xFFFF00, "clAqua"}, {0xFFFFFF, "clWhite"},
    {0xC0DCC0, "clMoneyGreen"}, {0xF0CAA6, "clSkyBlue"}, {0xF0FBFF, "clCream"}, {0xA4A0A0, "clMedGray"},
    {clSystemColor | 10, "clActiveBorder"}, {clSystemColor | 2, "clActiveCaption"},
    {clSystemColor | 12, "clAppWorkSpace"}, {clSystemColor | 1, "clBackground"},
    {clSystemColor | 15, "clBtnFace"}, {clSystemColor | 20, "clBtnHighlight"},
    {clSystemColor | 16, "clBtnShadow"}, {clSystemColor | 18, "clBtnText"},
    {clSystemColor | 9, "clCaptionText"}, {clDefault, "clDefault"},
    {clSystemColor | 27, "clGradientActiveCaption"}, {clSystemColor | 28, "clGradientInactiveCaption"},
    {clSystemColor | 17, "clGrayText"}, {clSystemColor | 13, "clHighlight"},
    {clSystemColor | 14, "clHighlightText"}, {clSystemColor | 26, "clHotLight"},
    {clSystemColor | 11, "clInactiveBorder"}, {clSystemColor | 3, "clInactiveCaption"},
    {clSystemColor | 19, "clInactiveCaptionText"}, {clSystemColor | 24, "clInfoBk"},
    {clSystemColor | 23, "clInfoText"}, {clSystemColor | 4, "clMenu"}, {clSystemColor | 30, "clMenuBar"},
    {clSystemColor | 29, "clMenuHighlight"}, {clSystemColor | 7, "clMenuText"}, {clNone, "clNone"},
    {clSystemColor | 0, "clScrollBar"}, {clSystemColor | 21, "cl3DDkShadow"},
    {clSystemColor | 22, "cl3DLight"}, {clSystemColor | 5, "clWindow"},
    {clSystemColor | 6, "clWindowFrame"}, {clSystemColor | 8, "clWindowText"},
};
} // namespace

QString ColorToString(TColor color)
{
    for (const auto& c : kColors)
        if (c.value == color)
            return QString::fromLatin1(c.name);
    return QStringLiteral("$%1").arg(static_cast<uint32_t>(color), 8, 16, QLatin1Char('0')).toUpper();
}

bool TryStringToColor(const QString& text, TColor& color)
{
    const QString t = text.trimmed();
    if (t.isEmpty())
        return false;
    for (const auto& c : kColors) {
        if (t.compare(QLatin1String(c.name), Qt::CaseInsensitive) == 0) {
            color = c.value;
            return true;
        }
    }
    bool ok = false;
    qint64 v = 0;
    if (t.startsWith(QLatin1Char('$')))
        v = t.mid(1).toLongLong(&ok, 16);
    else if (t.startsWith(QLatin1String("0x"), Qt::CaseInsensitive))
        v = t.mid(2).toLongLong(&ok, 16);
    else
        v = t.toLongLong(&ok, 10);
    if (!ok || v < INT32_MIN || v > static_cast<qint64>(UINT32_MAX))
        return false;
    color = static_cast<TColor>(static_cast<uint32_t>(v));
    return true;
}

TColor StringToColor(const QString& text)
{
    TColor c = 0;
    if (!TryStringToColor(text, c))
        throw plat::EConvertError(QStringLiteral("'%1' is not a valid integer value").arg(text));
    return c;
}
