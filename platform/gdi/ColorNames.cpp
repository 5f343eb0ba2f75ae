/*
 * Turns colours into text and back through one table of names. Writing scans the table by value
 * and falls back to hexadecimal; reading tries the names first and then a number. Whatever the
 * writer produces reads back as the same value, because the table's names are distinct and the
 * number form carries its $ prefix. Neither direction keeps state.
 */
#include "platform/gdi/ColorNames.h"

namespace plat {

namespace {
// Entries built on clSystemColor hold an index instead of an RGB mix, so the text keeps the
// reference and not a fixed shade.
struct NamedColor {
    plat::Color value;
    const char* name;
};

// In the order the names are looked up: the first name of a value wins.
constexpr NamedColor kColors[] = {
    {0x000000, "clBlack"}, {0x000080, "clMaroon"}, {0x008000, "clGreen"}, {0x008080, "clOlive"},
    {0x800000, "clNavy"}, {0x800080, "clPurple"}, {0x808000, "clTeal"}, {0x808080, "clGray"},
    {0xC0C0C0, "clSilver"}, {0x0000FF, "clRed"}, {0x00FF00, "clLime"}, {0x00FFFF, "clYellow"},
    {0xFF0000, "clBlue"}, {0xFF00FF, "clFuchsia"}, {0xFFFF00, "clAqua"}, {0xFFFFFF, "clWhite"},
    {0xC0DCC0, "clMoneyGreen"}, {0xF0CAA6, "clSkyBlue"}, {0xF0FBFF, "clCream"}, {0xA4A0A0, "clMedGray"},
    {plat::clSystemColor | 10, "clActiveBorder"}, {plat::clSystemColor | 2, "clActiveCaption"},
    {plat::clSystemColor | 12, "clAppWorkSpace"}, {plat::clSystemColor | 1, "clBackground"},
    {plat::clSystemColor | 15, "clBtnFace"}, {plat::clSystemColor | 20, "clBtnHighlight"},
    {plat::clSystemColor | 16, "clBtnShadow"}, {plat::clSystemColor | 18, "clBtnText"},
    {plat::clSystemColor | 9, "clCaptionText"}, {plat::clDefault, "clDefault"},
    {plat::clSystemColor | 27, "clGradientActiveCaption"}, {plat::clSystemColor | 28, "clGradientInactiveCaption"},
    {plat::clSystemColor | 17, "clGrayText"}, {plat::clSystemColor | 13, "clHighlight"},
    {plat::clSystemColor | 14, "clHighlightText"}, {plat::clSystemColor | 26, "clHotLight"},
    {plat::clSystemColor | 11, "clInactiveBorder"}, {plat::clSystemColor | 3, "clInactiveCaption"},
    {plat::clSystemColor | 19, "clInactiveCaptionText"}, {plat::clSystemColor | 24, "clInfoBk"},
    {plat::clSystemColor | 23, "clInfoText"}, {plat::clSystemColor | 4, "clMenu"}, {plat::clSystemColor | 30, "clMenuBar"},
    {plat::clSystemColor | 29, "clMenuHighlight"}, {plat::clSystemColor | 7, "clMenuText"}, {plat::clNone, "clNone"},
    {plat::clSystemColor | 0, "clScrollBar"}, {plat::clSystemColor | 21, "cl3DDkShadow"},
    {plat::clSystemColor | 22, "cl3DLight"}, {plat::clSystemColor | 5, "clWindow"},
    {plat::clSystemColor | 6, "clWindowFrame"}, {plat::clSystemColor | 8, "clWindowText"},
};
} // namespace

QString ColorToText(plat::Color color)
{
    for (const auto& c : kColors)
        if (c.value == color)
            return QString::fromLatin1(c.name);
    // Padding to eight digits keeps the top byte visible: 0x123456 gives $00123456.
    return QStringLiteral("$%1").arg(static_cast<uint32_t>(color), 8, 16, QLatin1Char('0')).toUpper();
}

bool TryTextToColor(const QString& text, plat::Color& color)
{
    const QString t = text.trimmed();
    if (t.isEmpty())
        return false;
    // The whole trimmed text must match a name; a part such as clBtn falls through to the decimal
    // branch, which rejects it.
    for (const auto& c : kColors) {
        if (t.compare(QLatin1String(c.name), Qt::CaseInsensitive) == 0) {
            color = c.value;
            return true;
        }
    }
    bool ok = false;
    // 64 bits wide, so $FFFFFFFF parses without overflow and the range check can tell it from
    // larger values.
    qint64 v = 0;
    if (t.startsWith(QLatin1Char('$')))
        v = t.mid(1).toLongLong(&ok, 16);
    else if (t.startsWith(QLatin1String("0x"), Qt::CaseInsensitive))
        v = t.mid(2).toLongLong(&ok, 16);
    else
        v = t.toLongLong(&ok, 10);
    // Signed and unsigned 32-bit spellings both pass; a lone $ has left ok false.
    if (!ok || v < INT32_MIN || v > static_cast<qint64>(UINT32_MAX))
        return false;
    // Negative input wraps: -1 becomes 0xFFFFFFFF, while 255 is 0x0000FF, clRed.
    color = static_cast<plat::Color>(static_cast<uint32_t>(v));
    return true;
}

} // namespace plat
