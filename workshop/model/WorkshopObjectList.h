#pragma once
// The object list's rules apart from its window: the layer kinds of its
// buttons turned into the designer's layer commands, the texts of an entry
// and of the chosen entry, the output header and its colour, all read from
// an entry's item JSON.
#include <QString>

#include <cstdint>

namespace plat {
class JsonObject;
}

namespace workshop {

// The list's layer kinds: 0 send to back, 1 send backward, 2 bring forward,
// 3 bring to front.
enum TObjectListLayerKind : int32_t { olSendToBack = 0, olSendBackward = 1, olBringForward = 2, olBringToFront = 3 };

// The designer's LayerCommand kind (0 bring to front, 1 bring forward,
// 2 send backward, 3 send to back) that does what the list's button says;
// -1 for an unknown kind.
int32_t LayerCommandOfListKind(int32_t listKind);

// An entry's description: "classDescription", with " - Header" (or
// "Header" alone) for a header item ("isHeader", else "inHeader").
QString EntryDescription(const plat::JsonObject& json);

// The text of the chosen entry: the name, "%s (%s)" with the description
// when there is one, then "Build %d - List %d - %s" when it has a build.
QString ObjectListSelectedText(const plat::JsonObject& json);

// "%s - %d %s": the item's name, the number of labels, "label" or "labels".
QString OutputHeaderText(const QString& itemName, int32_t rows);

// The build colour entry of the output header: -1 (the window colour) for a
// missing or negative row index, else row index mod 8.
int32_t OutputHeaderColourIndex(const plat::JsonObject& json);

} // namespace workshop
