#pragma once
// Separator texts of the older import: a list of texts, one per alternate
// output line, and whether they repeat for each cell. Streamed as the
// record "xsep" of older files.
#include <QStringList>

class TLegacyReader;
class TLegacyWriter;

class TSepData {
public:
    QStringList Texts;
    bool Cogged = false;

    // The items after the tag.
    void streamIn(TLegacyReader& inFile);
    // The tag, then the items.
    void streamOut(TLegacyWriter& outFile) const;
};
