/*
 * Translates layer button kinds and builds the texts and colour index shown for an object list
 * entry. Each function works alone on its arguments; the JSON readers check whether a key is
 * present where a missing key must act differently from a default value.
 */
#include "workshop/model/WorkshopObjectList.h"

#include "platform/json/Json.h"
#include "platform/rtl/Format.h"

namespace workshop {

int32_t LayerCommandOfListKind(int32_t listKind)
{
    // The two numberings run in opposite directions.
    switch (listKind) {
    case olSendToBack:
        return 3;
    case olSendBackward:
        return 2;
    case olBringForward:
        return 1;
    case olBringToFront:
        return 0;
    default:
        return -1;
    }
}

QString EntryDescription(const plat::JsonObject& json)
{
    QString description = json.getString(QStringLiteral("classDescription"));
    // "isHeader" decides whenever it is present, even when false; "inHeader" is read only without
    // it.
    const bool header = json.contains(QStringLiteral("isHeader")) ? json.getBool(QStringLiteral("isHeader"))
                                                                   : json.getBool(QStringLiteral("inHeader"));
    if (header)
        description = description.isEmpty() ? QStringLiteral("Header") : description + QStringLiteral(" - Header");
    return description;
}

QString ObjectListSelectedText(const plat::JsonObject& json)
{
    QString text = json.getString(QStringLiteral("itemName"));
    // Tests for the key, not its content, so an empty description still adds brackets.
    if (json.contains(QStringLiteral("classDescription")))
        text = plat::Format(QStringLiteral("%s (%s)"), text, json.getString(QStringLiteral("classDescription")));
    // Wraps the text built so far, so build index 0 and list index 1 give "Build 1 - List 2 - Name
    // (Description)".
    if (json.contains(QStringLiteral("buildIndex")))
        text = plat::Format(QStringLiteral("%s %d - %s %d - %s"), QStringLiteral("Build"),
                            json.getInt(QStringLiteral("buildIndex")) + 1, QStringLiteral("List"),
                            json.getInt(QStringLiteral("listIndex")) + 1, text);
    return text;
}

QString OutputHeaderText(const QString& itemName, int32_t rows)
{
    return plat::Format(QStringLiteral("%s - %d %s"), itemName, rows,
                        rows == 1 ? QStringLiteral("label") : QStringLiteral("labels"));
}

int32_t OutputHeaderColourIndex(const plat::JsonObject& json)
{
    if (!json.contains(QStringLiteral("rowIndex")))
        return -1;
    const int32_t row = json.getInt(QStringLiteral("rowIndex"), -1);
    // Rows 0 to 7 take their own entry and row 8 starts again at 0; the negative test comes first
    // because % would keep the sign.
    return row < 0 ? -1 : row % 8;
}

} // namespace workshop
