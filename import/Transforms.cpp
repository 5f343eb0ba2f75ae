/*
 * Reads a counted list of tagged records, building a TTransReplace or a TTransSplit according to
 * the tag. The fields carry no markers of their own, so a value's meaning rests on its place: the
 * reads must keep this order and number, or later ones land on the wrong data.
 */
#include "import/Transforms.h"

#include "import/LegacyStream.h"

void TTransformList::streamIn(TLegacyReader& inFile)
{
    const int32_t count = inFile.ReadCount(4); // a record is at least its tag's length
    for (int32_t i = 0; i < count; ++i) {
        const QString tag = inFile.ReadText();
        if (TagIs(tag, "trR")) {
            auto r = std::make_unique<TTransReplace>();
            r->Replace = inFile.ReadText();
            r->Source = inFile.ReadText();
            r->Col = inFile.ReadInt();
            r->Row = inFile.ReadInt();
            Items.push_back(std::move(r));
        } else if (TagIs(tag, "trS")) {
            auto s = std::make_unique<TTransSplit>();
            // The shortest format is three integers of four bytes, kind, insert code and target
            // position: 12.
            const int32_t formats = inFile.ReadCount(12);
            for (int32_t f = 0; f < formats; ++f) {
                if (inFile.ReadInt() == 1) {
                    auto r = std::make_unique<TReformat>();
                    r->Pos = inFile.ReadInt();
                    r->EPos = inFile.ReadInt();
                    r->TargetPos = inFile.ReadInt();
                    s->Formats.push_back(std::move(r));
                } else {
                    auto r = std::make_unique<TRefInsert>();
                    const int32_t code = inFile.ReadInt();
                    // Keeps the low 16 bits as one UTF-16 unit: 0x10041 gives 0x41, the letter A.
                    r->cInsert = code == 0 ? QLatin1Char(' ') : QChar(char16_t(code & 0xFFFF));
                    r->TargetPos = inFile.ReadInt();
                    s->Formats.push_back(std::move(r));
                }
            }
            // Versions add up: a tag at b brings the exemptions and the range but no StripBlanks,
            // and Col and Row follow whatever was read.
            if (TagVersionAtLeast(tag, 'a')) {
                const int32_t n = inFile.ReadCount(4);
                for (int32_t e = 0; e < n; ++e)
                    s->Exemptions << inFile.ReadText();
            }
            if (TagVersionAtLeast(tag, 'b')) {
                s->RangeStart = inFile.ReadInt();
                s->RangeEnd = inFile.ReadInt();
            }
            if (TagVersionAtLeast(tag, 'c'))
                s->StripBlanks = inFile.ReadInt() != 0;
            s->Col = inFile.ReadInt();
            s->Row = inFile.ReadInt();
            Items.push_back(std::move(s));
        }
    }
}
