/*
 * Passes colour text conversion in both directions to the plat colour functions; only
 * StringToColor adds to it, turning a failed parse into an EConvertError that quotes the text.
 */
#include "designer/DesignColors.h"

#include "platform/gdi/ColorNames.h"
#include "platform/rtl/Exception.h"

QString ColorToString(TColor color) { return plat::ColorToText(color); }

bool TryStringToColor(const QString& text, TColor& color) { return plat::TryTextToColor(text, color); }

TColor StringToColor(const QString& text)
{
    TColor c = 0;
    if (!TryStringToColor(text, c))
        throw plat::EConvertError(QStringLiteral("'%1' is not a valid integer value").arg(text));
    return c;
}
