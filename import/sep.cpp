/*
 * Converts separator settings to and from a legacy record: flag, count, then texts.
 */
#include "import/sep.h"

#include "import/LegacyStream.h"

void TSepData::streamIn(TLegacyReader& inFile)
{
    const bool cogged = inFile.ReadInt() != 0;
    const int32_t n = inFile.ReadCount(4);
    // Collected locally so that an exception while reading leaves both members unchanged.
    QStringList texts;
    for (int32_t i = 0; i < n; ++i)
        texts << inFile.ReadText();
    Cogged = cogged;
    Texts = texts;
}

void TSepData::streamOut(TLegacyWriter& outFile) const
{
    outFile.WriteText(QStringLiteral("xsep"));
    outFile.WriteInt(Cogged ? 1 : 0);
    // Must precede the texts: streamIn loops by it.
    outFile.WriteInt(int32_t(Texts.size()));
    for (const QString& s : Texts)
        outFile.WriteText(s);
}
