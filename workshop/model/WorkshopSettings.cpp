/*
 * Moves the designer's view settings between the members of TWorkshopSettings and the per-user
 * registry, and answers questions about a label stock from prefix lists kept there. Loading passes
 * the present member values as fallbacks, while saving writes the members back under the same
 * names. The label colour is stored per stock, so QzPartNum must be set before either call;
 * neither one reads or writes the part number itself. The prefix lists bypass the members and are
 * read afresh at each query.
 */
#include "workshop/model/WorkshopSettings.h"

#include "foundation/regutils.h"
#include "platform/gdi/ColorNames.h"
#include "platform/rtl/Format.h"

namespace {

const QString kKey = QString::fromLatin1(TWorkshopSettings::Key);

bool readBool(const char* name, bool current) { return ReadRegBool(kKey, QLatin1String(name), current); }
void writeBool(const char* name, bool v) { WriteRegBool(kKey, QLatin1String(name), v); }
QString readText(const char* name, const QString& current)
{
    return ReadRegString(0, kKey, QLatin1String(name), current);
}

// One value per stock: part number "AB1" gives "labelColour_AB1".
QString colourName(const QString& partNumber) { return QStringLiteral("labelColour_") + partNumber; }

QStringList prefixList(const char* name)
{
    QStringList out;
    // Blank entries must go, because every string starts with an empty prefix and a stray comma
    // would then match every stock. " AB, ,CD" gives "AB" and "CD"; an unset list gives no
    // entries.
    for (const QString& p : ReadRegString(0, kKey, QLatin1String(name)).split(QLatin1Char(',')))
        if (!p.trimmed().isEmpty())
            out << p.trimmed();
    return out;
}

bool startsWithAny(const QString& partNumber, const QStringList& prefixes)
{
    if (partNumber.isEmpty())
        return false;
    for (const QString& p : prefixes)
        if (partNumber.startsWith(p, Qt::CaseSensitive))
            return true;
    return false;
}

} // namespace

void TWorkshopSettings::LoadFromRegistry()
{
    FieldOutline = readBool("fieldOutline", FieldOutline);
    FieldColouring = readBool("useBuildColours", FieldColouring);
    LabelOutline = readBool("labelOutline", LabelOutline);
    LabelColouring = readBool("labelColouring", LabelColouring);
    Rulers = readBool("showRulers", Rulers);
    plat::Color colour = plat::clWhite;
    // Unlike the other settings, a missing or unreadable colour does not keep the member's value
    // but becomes white, so one stock's colour is not carried over to the next.
    if (!plat::TryTextToColor(ReadRegString(0, kKey, colourName(QzPartNum), QStringLiteral("clWhite")), colour))
        colour = plat::clWhite;
    LabelColour = colour;
    PermalignGuides = readBool("PermalignGuides", PermalignGuides);
    Grid = readBool("Grid", Grid);
    // The older millimetre value wins once and goes; the new one is written
    // by the next save.
    int32_t oldMM = 0;
    // A missing value reads as "0" and unreadable text is set to 0, so both fall through to
    // GridSizeMu below. A stored 5 becomes 5000 micrometres.
    if (!plat::TryStrToInt(readText("GridSizeMM", QStringLiteral("0")), oldMM))
        oldMM = 0;
    if (oldMM > 0) {
        GridSizeMu = oldMM * 1000;
        DeleteRegValue(0, kKey, QStringLiteral("GridSizeMM"));
    } else {
        // Parsed into a local so that unreadable text leaves the current grid size alone.
        int32_t mu = GridSizeMu;
        if (plat::TryStrToInt(readText("GridSizeMu", QString::number(GridSizeMu)), mu))
            GridSizeMu = mu;
    }
    Guides = readBool("Guides", Guides);
    ObjectListAutoOpen = readBool("ObjectListAutoOpen", ObjectListAutoOpen);
    LiveUpdateTemplate = readBool("LiveUpdateTemplate", LiveUpdateTemplate);
    ImageFolder = readText("ImageFolder", ImageFolder);
    LogoFolder = readText("LogoFolder", LogoFolder);
    ShowObjectList = readBool("objectList", ShowObjectList);
}

void TWorkshopSettings::SaveToRegistry() const
{
    writeBool("fieldOutline", FieldOutline);
    writeBool("useBuildColours", FieldColouring);
    writeBool("labelOutline", LabelOutline);
    writeBool("labelColouring", LabelColouring);
    writeBool("showRulers", Rulers);
    // White is stored as no value at all, which loads as white again; deleting also clears a
    // colour saved earlier for this stock.
    if (LabelColour == plat::clWhite)
        DeleteRegValue(0, kKey, colourName(QzPartNum));
    else
        WriteRegString(0, kKey, colourName(QzPartNum), plat::ColorToText(LabelColour));
    writeBool("PermalignGuides", PermalignGuides);
    writeBool("Grid", Grid);
    WriteRegString(0, kKey, QStringLiteral("GridSizeMu"), QString::number(GridSizeMu));
    writeBool("Guides", Guides);
    writeBool("ObjectListAutoOpen", ObjectListAutoOpen);
    writeBool("LiveUpdateTemplate", LiveUpdateTemplate);
    WriteRegString(0, kKey, QStringLiteral("ImageFolder"), ImageFolder);
    WriteRegString(0, kKey, QStringLiteral("LogoFolder"), LogoFolder);
    writeBool("objectList", ShowObjectList);
}

// Switching colouring off only masks LabelColour; the chosen colour stays and is still saved.
plat::Color TWorkshopSettings::getActiveLabelColour() const { return LabelColouring ? LabelColour : plat::clWhite; }

bool TWorkshopSettings::GetFullPageColour() const { return startsWithAny(QzPartNum, FullPageColourPrefixes()); }

QStringList TWorkshopSettings::FullPageColourPrefixes() { return prefixList("FullPageColourPrefixes"); }

QStringList TWorkshopSettings::StretchWidthPrefixes() { return prefixList("StretchWidthPrefixes"); }

bool TWorkshopSettings::StretchesPageWidth(const QString& partNumber)
{
    return startsWithAny(partNumber, StretchWidthPrefixes());
}
