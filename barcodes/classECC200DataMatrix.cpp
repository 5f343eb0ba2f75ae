/*
 * Turns bytes into an ECC 200 Data Matrix symbol and paints it with optional text below.
 * CalculateBytes stores the request in members, a stream builder picks encodation modes and pads
 * the codewords to a symbol's data capacity, Reed-Solomon adds error codewords, and
 * PlaceAndAssemble lays the bits out with the finder borders. The builder writes the size and mode
 * it settled on back into the owner, and the later steps read them there. RenderTo needs a
 * finished matrix and also sets the block size that Bitmap uses. The end of the code loads, saves
 * and describes the whitespace settings.
 */
#include "barcodes/classECC200DataMatrix.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include <QPainter>

#include "barcodes/classReedSolomon.h"
#include "foundation/regutils.h"
#include "panels/symbols/classDiagrams.h"
#include "platform/gdi/RasterImage.h"

namespace {

// Bound on the codewords that put accepts. It lies well above the 1558 data codewords of the
// largest symbol, so it stops hopeless input early without refusing anything that could fit.
constexpr int kBufferLimit = 5000;

// Codewords as ASCII encodation reads them, except cwUnlatch, which ends C40, Text and X12.
// EDIFACT ends with the six-bit value 31 instead, and Base 256 ends by its length count.
enum : uint8_t {
    cwPad = 129,
    cwLatchC40 = 230,
    cwLatchBase256 = 231,
    cwFNC1 = 232,
    cwUpperShift = 235,
    cwLatchX12 = 238,
    cwLatchText = 239,
    cwLatchEDIFACT = 240,
    cwUnlatch = 254,
};

inline bool isDigit(uint8_t c) { return c >= '0' && c <= '9'; }
inline bool isExtended(uint8_t c) { return c >= 128; }
inline bool isX12(uint8_t c)
{
    return c == 13 || c == '*' || c == '>' || c == ' ' || isDigit(c) || (c >= 'A' && c <= 'Z');
}
inline bool isNativeC40(uint8_t c) { return c == ' ' || isDigit(c) || (c >= 'A' && c <= 'Z'); }
inline bool isNativeText(uint8_t c) { return c == ' ' || isDigit(c) || (c >= 'a' && c <= 'z'); }
// The upper bound is 94 because EDIFACT keeps the low six bits: 94 gives 30, while 95 would give
// 31, the unlatch value.
inline bool isEdifact(uint8_t c) { return c >= 32 && c <= 94; }

// Sizes 1 to 6 are the rectangles and 7 to 30 the squares; any other shape value spans both
// ranges. The search helpers below depend on this numbering of the size table.
int shapeFirst(TECC200Shape shape) { return shape == shape_Square ? 7 : 1; }
int shapeLast(TECC200Shape shape) { return shape == shape_Rectangle ? 6 : 30; }

// ASCII and automatic have no latch codeword and give 0, so callers must not write the result for
// them.
uint8_t latchOf(TEncodeMode m)
{
    switch (m) {
    case encC40: return cwLatchC40;
    case encText: return cwLatchText;
    case encX12: return cwLatchX12;
    case encEDIFACT: return cwLatchEDIFACT;
    case encBase256: return cwLatchBase256;
    default: return 0;
    }
}

// C40 (text = false) or Text (text = true) values of one character.
int c40Values(uint8_t c, bool text, int* out)
{
    // Returns how many values were written, at most four, so out needs room for four. A byte from
    // 128 up first gets the pair 1, 30 (upper shift) and is then coded as its low half: 233 in C40
    // gives 1, 30, 2, 9.
    int n = 0;
    if (isExtended(c)) {
        out[n++] = 1;
        out[n++] = 30;
        c = uint8_t(c - 128);
    }
    if (c == ' ') {
        out[n++] = 3;
    } else if (isDigit(c)) {
        out[n++] = c - '0' + 4;
    } else if (!text && c >= 'A' && c <= 'Z') {
        out[n++] = c - 'A' + 14;
    } else if (text && c >= 'a' && c <= 'z') {
        out[n++] = c - 'a' + 14;
    } else if (c < 32) {
        out[n++] = 0;
        out[n++] = c;
    } else if (c <= 47) {
        out[n++] = 1;
        out[n++] = c - 33;
    } else if (c <= 64) {
        out[n++] = 1;
        // Continues the shift 2 numbering: '!' to '/' take 0 to 14, so ':' is 15 and '@' is 21.
        // The characters from '[' to '_' follow with 22 to 26.
        out[n++] = c - 58 + 15;
    } else if (c <= 95) {
        if (text && c <= 90) { // upper case in Text: shift 3
            out[n++] = 2;
            out[n++] = c - 'A' + 1;
        } else {
            out[n++] = 1;
            out[n++] = c - 91 + 22;
        }
    } else {
        // 96..127: C40 shift 3 values 0..31; Text has a..z in its basic set.
        out[n++] = 2;
        // In Text the shift 3 slots 1 to 26 belong to the upper case letters, so the backquote
        // gets 0 and '{' to 127 get 27 to 31.
        if (!text)
            out[n++] = c - 96;
        else
            out[n++] = c == 96 ? 0 : c - 123 + 27;
    }
    return n;
}

} // namespace

// ---------------------------------------------------------------------------

class TEcc200DataMatrix::TStreamBuilder {
public:
    // Keeps a bare pointer into data, so the array must outlive the builder; BuildStream uses the
    // builder within a single call.
    TStreamBuilder(TEcc200DataMatrix& owner, const QByteArray& data)
        : o(owner), d(reinterpret_cast<const uint8_t*>(data.constData())), len(int(data.size()))
    {
        cw.reserve(size_t(std::min(len * 2 + 16, kBufferLimit)));
    }

    TEcc200ByteArray Build();
    TEcc200ByteArray BuildOnce(bool* misread);

private:
    TEcc200DataMatrix& o;
    const uint8_t* d;
    int len;
    // Next input byte to encode. All encoders share it, each going on where the previous one
    // stopped, and BuildOnce uses it to see whether data is left.
    int pos = 0;
    TEcc200ByteArray cw;
    // A reader takes the last one or two codewords of a symbol as ASCII
    // when an EDIFACT group starts there, so a short EDIFACT group (an
    // unlatch with fewer than three values) must not start that late.
    // Starts of such groups, the smallest capacity a retry allows, and
    // whether EDIFACT is left out altogether.
    std::vector<int> shortGroups;
    int minCapacity = 0;
    bool noEdifact = false;

    void put(uint8_t v)
    {
        // Every codeword goes through here, so this one test bounds the stream whichever mode is
        // running.
        if (cw.size() >= size_t(kBufferLimit))
            throw EMatrixTooSmall(QStringLiteral("Data too long for a Data Matrix symbol"));
        cw.push_back(v);
    }
    void putAscii(uint8_t c)
    {
        if (isExtended(c)) {
            put(cwUpperShift);
            // The shifted character is its value less 128, plus the usual ASCII offset of 1. Byte
            // 233 becomes 235, 106.
            put(uint8_t(c - 127));
        } else {
            put(uint8_t(c + 1));
        }
    }
    // Capacities the end of a segment is measured against: those of the
    // shape, or only the fixed size's when a size is set.
    int nextCapacityAbove(int n) const
    {
        // A result of 0 means there is no larger capacity. The difference N - n in the encoders is
        // then zero or negative, and their tests for room left must allow for that.
        if (o.fSize != ecc200_autosize) {
            const int c = Ecc200Param(o.fSize).DataLength;
            return c > n ? c : 0;
        }
        // Subtracting 1 lets minCapacity itself count as a capacity above n. Without a retry
        // minCapacity is 0 and n decides alone.
        return NextCapacityAbove(o.fShape, std::max(n, minCapacity - 1));
    }
    bool isSymbolCapacity(int n) const
    {
        if (o.fSize != ecc200_autosize)
            return Ecc200Param(o.fSize).DataLength == n;
        // On a retry, capacities below the floor do not count as full, since the final symbol will
        // be larger than they are.
        return n >= minCapacity && IsSymbolCapacity(o.fShape, n);
    }

    TEncodeMode lookAhead(int s, TEncodeMode m) const;
    // The look-ahead may name X12 or EDIFACT where the next characters do
    // not belong to that set; latching there would make no progress and
    // the encoders would hand the position back and forth for ever.
    bool canTake(TEncodeMode m) const
    {
        // encodeX12 writes whole triplets only, so three X12 characters must follow for the latch
        // to be of use.
        if (m == encX12)
            return len - pos >= 3 && isX12(d[pos]) && isX12(d[pos + 1]) && isX12(d[pos + 2]);
        if (m == encEDIFACT)
            return pos < len && isEdifact(d[pos]);
        return true;
    }
    TEncodeMode switchTo(int s, TEncodeMode self) const
    {
        // Treats the look-ahead as a proposal: a mode that is barred or cannot take the next
        // characters leaves the current mode in force.
        TEncodeMode next = lookAhead(s, self);
        if (next == encEDIFACT && noEdifact)
            next = self;
        return (next != self && canTake(next)) ? next : self;
    }
    TEncodeMode encodeAscii();
    TEncodeMode encodeC40Text(bool text);
    TEncodeMode encodeX12();
    TEncodeMode encodeEdifact();
    TEncodeMode encodeBase256();
    // Used for a fixed mode; the automatic loop in BuildOnce calls the encoders directly. Each
    // encoder consumes input from pos, writes the latch or unlatch its way out needs, and returns
    // the mode to go on in.
    TEncodeMode run(TEncodeMode m)
    {
        switch (m) {
        case encC40: return encodeC40Text(false);
        case encText: return encodeC40Text(true);
        case encX12: return encodeX12();
        case encEDIFACT: return encodeEdifact();
        case encBase256: return encodeBase256();
        default: return encodeAscii();
        }
    }
};

// Estimates what each mode would cost in codewords from position s on, and names the mode that
// leads by enough. The running cost of mode m starts lower than the others because staying needs
// no latch.
TEncodeMode TEcc200DataMatrix::TStreamBuilder::lookAhead(int s, TEncodeMode m) const
{
    // With a mode set by the caller the look-ahead always answers "stay", which keeps switchTo
    // from ever leaving that mode.
    if (o.fOriginalEncodeMode != 0)
        return m;
    // The order must follow TEncodeMode with ASCII as 1, because the current mode's entry is
    // addressed below as m - 1.
    enum { A, C, T, X, E, B };
    TEcc200ModeCounts c;
    if (m == encASCII || m == encAuto) {
        // Costs of getting into each mode from ASCII: one latch, with 0.25 more for Base 256. From
        // another mode one unlatch comes on top, hence the 1 and 2 in the other branch.
        c = {0.0f, 1.0f, 1.0f, 1.0f, 1.0f, 1.25f};
    } else {
        c = {1.0f, 2.0f, 2.0f, 2.0f, 2.0f, 2.25f};
        c[size_t(m - 1)] = 0.0f;
    }
    // The comparison is strict, so a tie with any other mode fails and the next rule is tried.
    auto lessThanAll = [&](int k, float v) {
        for (int i = 0; i < 6; ++i)
            if (i != k && !(v < c[size_t(i)]))
                return false;
        return true;
    };
    int counted = 0;
    for (int i = s;; ++i) {
        if (i >= len) {
            // At the end of the data only whole codewords count. ASCII wins ties here: "AB" from
            // ASCII costs 2 against 1 + 4/3, rounded up to 3, in C40, so no latch is written.
            for (float& v : c)
                v = std::ceil(v);
            bool asciiBest = true;
            for (int k = 1; k < 6; ++k)
                if (c[A] > c[size_t(k)])
                    asciiBest = false;
            if (asciiBest)
                return encASCII;
            if (lessThanAll(B, c[B]))
                return encBase256;
            if (lessThanAll(E, c[E]))
                return encEDIFACT;
            if (lessThanAll(T, c[T]))
                return encText;
            if (lessThanAll(X, c[X]))
                return encX12;
            return encC40;
        }
        // Each character adds its share of a codeword. Two digits share one in ASCII, so a digit
        // costs 0.5, and another character first rounds up because a lone digit fills a codeword.
        // Three C40 values fill two codewords, so a native character costs 2/3, a shifted one 4/3
        // and an extended one up to four values, 8/3. Four EDIFACT values fill three codewords,
        // hence 3/4.
        const uint8_t ch = d[i];
        const bool ext = isExtended(ch);
        // ASCII
        if (isDigit(ch))
            c[A] += 0.5f;
        else
            c[A] = std::ceil(c[A]) + (ext ? 2.0f : 1.0f);
        // C40
        c[C] += isNativeC40(ch) ? 2.0f / 3.0f : ext ? 8.0f / 3.0f : 4.0f / 3.0f;
        // Text
        c[T] += isNativeText(ch) ? 2.0f / 3.0f : ext ? 8.0f / 3.0f : 4.0f / 3.0f;
        // X12
        c[X] += isX12(ch) ? 2.0f / 3.0f : ext ? 13.0f / 3.0f : 10.0f / 3.0f;
        // EDIFACT
        c[E] += isEdifact(ch) ? 3.0f / 4.0f : ext ? 17.0f / 4.0f : 13.0f / 4.0f;
        // Base 256
        c[B] += 1.0f;

        // No mode is chosen before five characters are counted, unless the data ends first. From
        // then on the rules run after every character, and if none applies the loop takes in one
        // more.
        if (++counted < 5)
            continue;
        bool asciiRule = true;
        for (int k = 1; k < 6; ++k)
            if (!(c[A] + 1.0f <= c[size_t(k)]))
                asciiRule = false;
        if (asciiRule)
            return encASCII;
        if (c[A] >= c[B] + 1.0f || (c[B] <= c[C] && c[B] <= c[T] && c[B] <= c[X] && c[B] <= c[E]))
            return encBase256;
        if (lessThanAll(E, c[E] + 1.0f))
            return encEDIFACT;
        if (lessThanAll(T, c[T] + 1.0f))
            return encText;
        if (lessThanAll(X, c[X] + 1.0f))
            return encX12;
        // X12 is left out of this test because it can tie with C40 on characters both sets hold.
        // On a tie X12 is chosen only if the current character is CR, '*' or '>', which C40 would
        // have to shift, and more data follows.
        const float c1 = c[C] + 1.0f;
        if (c1 < c[A] && c1 < c[B] && c1 < c[E] && c1 < c[T]) {
            if (c[C] != c[X])
                return encC40;
            if ((ch == 13 || ch == '*' || ch == '>') && i + 1 < len)
                return encX12;
            return encC40;
        }
    }
}

TEncodeMode TEcc200DataMatrix::TStreamBuilder::encodeAscii()
{
    while (pos < len) {
        // Digit pairs go before any thought of switching, as no mode beats two digits in one
        // codeword. "42" becomes 130 + 42 = 172.
        if (pos + 1 < len && isDigit(d[pos]) && isDigit(d[pos + 1])) {
            put(uint8_t(130 + (d[pos] - '0') * 10 + (d[pos + 1] - '0')));
            pos += 2;
            continue;
        }
        // GS1 data never switches and stays in ASCII to the end.
        if (o.fDataMatrixType == dmStandard) {
            const TEncodeMode next = switchTo(pos, encASCII);
            if (next != encASCII) {
                put(latchOf(next));
                return next;
            }
        }
        putAscii(d[pos++]);
    }
    return encASCII;
}

// Collects C40 or Text values and writes two codewords for every three. A character may give up to
// four values, so triplets need not end with a character; vals and owner hold the leftover values
// and the input positions they came from.
TEncodeMode TEcc200DataMatrix::TStreamBuilder::encodeC40Text(bool text)
{
    const TEncodeMode self = text ? encText : encC40;
    int vals[3];
    int owner[3];
    int pending = 0;
    for (;;) {
        if (pos >= len) {
            const int n = int(cw.size());
            const int N = nextCapacityAbove(n);
            if (pending == 0) {
                // After a complete triplet the unlatch can be dropped if the symbol is full or has
                // a single codeword left, since a reader returns to ASCII by itself for a last
                // lone codeword. With more room the padding needs the unlatch before it.
                if (!isSymbolCapacity(n) && N - n > 1) {
                    put(cwUnlatch);
                    return encASCII;
                }
                return self;
            }
            if (pending == 1) {
                const uint8_t ch = d[owner[0]];
                // Without unlatch only when the character is one codeword
                // and fills the symbol; otherwise a decoder would read it
                // as part of a triplet.
                if (!(N - n == 1 && !isExtended(ch)))
                    put(cwUnlatch);
                putAscii(ch);
                return encASCII;
            }
            // two pending values
            if (N - n == 2) {
                // Exactly two codewords remain, so the third value is filled with 0 (shift 1) and
                // the triplet ends the symbol without an unlatch. A pending "AB" gives 1600 * 14 +
                // 40 * 15 + 1 = 23001, written as 89, 217.
                const int v = 1600 * vals[0] + 40 * vals[1] + 0 + 1;
                put(uint8_t(v >> 8));
                put(uint8_t(v & 0xFF));
                return self;
            }
            put(cwUnlatch);
            putAscii(d[owner[0]]);
            // Both values may come from one shifted character, such as '!' with 1 and 0. It must
            // then be written only once.
            if (owner[1] != owner[0])
                putAscii(d[owner[1]]);
            return encASCII;
        }
        if (pending == 0) {
            // A mode change is considered only between triplets, because values still pending
            // would be lost by the unlatch.
            const TEncodeMode next = switchTo(pos, self);
            if (next != self) {
                put(cwUnlatch);
                if (next != encASCII)
                    put(latchOf(next));
                return next;
            }
        }
        int cv[4];
        const int k = c40Values(d[pos], text, cv);
        for (int j = 0; j < k; ++j) {
            vals[pending] = cv[j];
            owner[pending] = pos;
            if (++pending == 3) {
                // The values are 0 to 39, so the sum is at most 64000 and the high byte at most
                // 250, which cannot be taken for the unlatch 254. "ABC" gives 14, 15, 16, thus
                // 23017, written as 89, 233.
                const int v = 1600 * vals[0] + 40 * vals[1] + vals[2] + 1;
                put(uint8_t(v >> 8));
                put(uint8_t(v & 0xFF));
                pending = 0;
            }
        }
        ++pos;
    }
}

TEncodeMode TEcc200DataMatrix::TStreamBuilder::encodeX12()
{
    // Has no way to reject a character: whatever the tests do not catch is treated as 'A' to 'Z',
    // so callers check isX12 first.
    auto x12Value = [](uint8_t c) -> int {
        if (c == 13) return 0;
        if (c == '*') return 1;
        if (c == '>') return 2;
        if (c == ' ') return 3;
        if (isDigit(c)) return c - '0' + 4;
        return c - 'A' + 14;
    };
    // Stays in X12 as long as full triplets follow, without asking the look-ahead. A remainder of
    // one or two characters, or a foreign character, goes on in ASCII.
    while (len - pos >= 3 && isX12(d[pos]) && isX12(d[pos + 1]) && isX12(d[pos + 2])) {
        const int v = 1600 * x12Value(d[pos]) + 40 * x12Value(d[pos + 1]) + x12Value(d[pos + 2]) + 1;
        put(uint8_t(v >> 8));
        put(uint8_t(v & 0xFF));
        pos += 3;
    }
    const int n = int(cw.size());
    const int N = nextCapacityAbove(n);
    const int left = len - pos;
    if (left == 0) {
        // Same rule as for C40: no unlatch when the symbol is full or has one codeword left.
        if (isSymbolCapacity(n) || N - n == 1)
            return encX12;
        put(cwUnlatch);
        return encASCII;
    }
    if (left == 1) {
        const uint8_t ch = d[pos++];
        // A single last character needs no unlatch when it is one codeword and exactly fills the
        // symbol. An extended one takes two codewords and always gets the unlatch.
        if (!(N - n == 1 && !isExtended(ch)))
            put(cwUnlatch);
        putAscii(ch);
        return encASCII;
    }
    put(cwUnlatch);
    return encASCII;
}

// Packs four six-bit values into three codewords. The mode is left by the value 31 inside a group,
// so every way out that unlatches also has to write a group that may be incomplete.
TEncodeMode TEcc200DataMatrix::TStreamBuilder::encodeEdifact()
{
    int vals[4];
    int k = 0;
    auto writeGroup = [&]() {
        uint32_t bits = 0;
        // Unused places are zero bits, and only the bytes that hold values are written: one value
        // needs one byte, two need two, three or four need three. "DATA" has the values 4, 1, 20,
        // 1 and becomes 16, 21, 1.
        for (int i = 0; i < 4; ++i)
            bits = (bits << 6) | uint32_t(i < k ? vals[i] : 0);
        const int bytes = k == 1 ? 1 : k == 2 ? 2 : 3;
        // Remembers where the short group begins. Whether that is too near the end is known only
        // when BuildOnce has settled the capacity.
        if (bytes < 3)
            shortGroups.push_back(int(cw.size()));
        for (int i = 0; i < bytes; ++i)
            put(uint8_t(bits >> (16 - 8 * i)));
        k = 0;
    };
    for (;;) {
        if (pos >= len) {
            const int n = int(cw.size());
            const int N = nextCapacityAbove(n);
            if (k == 0) {
                // With one or two codewords left a decoder reads them as
                // ASCII, so an unlatch there would decode as a character.
                if (isSymbolCapacity(n) || (N - n >= 1 && N - n <= 2))
                    return encEDIFACT;
                vals[k++] = 31;
                writeGroup();
                return encASCII;
            }
            if (k <= 2) {
                // The characters go as ASCII without unlatch only when they
                // fit the room left; a decoder reads them as ASCII then.
                if (N - n <= 2 && k <= N - n) {
                    // The k pending characters are the last k of the input. They all passed
                    // isEdifact, so each takes one ASCII codeword and k is also the room they
                    // need.
                    for (int i = len - k; i < len; ++i)
                        putAscii(d[i]);
                    return encASCII;
                }
                vals[k++] = 31;
                writeGroup();
                return encASCII;
            }
            // Three characters are pending here, so the unlatch completes a full group of three
            // codewords, which cannot be a short one.
            vals[k++] = 31;
            writeGroup();
            return encASCII;
        }
        if (k == 0) {
            const TEncodeMode next = switchTo(pos, encEDIFACT);
            if (next != encEDIFACT) {
                // At a group boundary the unlatch stands alone and takes one codeword, 31 << 2 =
                // 124. The latch of the next mode must come after it.
                vals[k++] = 31;
                writeGroup();
                if (next != encASCII)
                    put(latchOf(next));
                return next;
            }
        }
        const uint8_t ch = d[pos];
        if (!isEdifact(ch)) {
            // The unlatch takes the next free place in the group, and pos still points at the
            // character that does not fit, so ASCII picks it up.
            vals[k++] = 31;
            writeGroup();
            return encASCII;
        }
        vals[k++] = ch & 0x3F;
        ++pos;
        if (k == 4)
            writeGroup();
    }
}

// Measures the segment first and writes it afterwards, since the length stands before the bytes.
// No unlatch is needed at the end because the length tells a reader where ASCII resumes.
TEncodeMode TEcc200DataMatrix::TStreamBuilder::encodeBase256()
{
    const int start = pos;
    int count = 0;
    while (pos < len) {
        // The first byte is taken without asking: a segment of no bytes
        // would write the length 0, which a reader takes as "to the end of
        // the symbol".
        if (count > 0 && lookAhead(pos, encBase256) != encBase256)
            break;
        // With the latch and two length codewords, 1555 bytes make 1558, the data capacity of the
        // largest symbol.
        if (count == 1555)
            throw EDataMatrixException(pos + 1 == len ? QStringLiteral("Base256 character out of range")
                                                      : QStringLiteral("Base 256 character out of range"));
        ++pos;
        ++count;
    }
    // The scrambling depends on the 1-based place of the codeword in the stream. It is taken from
    // cw just before the push, so length and bytes must be written strictly in order.
    auto putRandomised = [&](int v) { put(uint8_t(Randomise255State(v, int(cw.size()) + 1))); };
    if (count == 0) {
        // Reached only when no input was left on entry, as with empty data in fixed Base 256 mode.
        putRandomised(0);
    } else if (count < 250) {
        putRandomised(count);
    } else {
        // Lengths from 250 take two codewords: 600 is written as 600 / 250 + 249 = 251 and 600 %
        // 250 = 100, read back as 2 * 250 + 100.
        putRandomised(count / 250 + 249);
        putRandomised(count % 250);
    }
    for (int i = 0; i < count; ++i)
        putRandomised(d[start + i]);
    return encASCII;
}

// Runs BuildOnce and repeats it while a short EDIFACT group starts where a reader would already
// expect ASCII. A larger symbol moves the end away from the group; with a fixed size that is no
// option, so EDIFACT is dropped at once.
TEcc200ByteArray TEcc200DataMatrix::TStreamBuilder::Build()
{
    const TEncodeMode requestedMode = o.fEncodeMode;
    const TECC200Size requestedSize = o.fSize;
    // BuildOnce overwrites the owner's mode and size, so both are restored before each repeat.
    // Without this a second automatic run would treat the size just chosen as fixed. The retry
    // settings minCapacity and noEdifact are deliberately not touched here.
    auto reset = [&] {
        pos = 0;
        cw.clear();
        shortGroups.clear();
        o.fEncodeMode = requestedMode;
        o.fSize = requestedSize;
    };
    bool misread = false;
    TEcc200ByteArray result = BuildOnce(&misread);
    // Larger automatic sizes first, then the same data without EDIFACT.
    for (int attempt = 0; misread && attempt < 4; ++attempt) {
        // The result is padded to the capacity chosen, so its size is that capacity and the next
        // one above it is the new floor.
        const int next = requestedSize == ecc200_autosize ? NextCapacityAbove(o.fShape, int(result.size())) : 0;
        if (next == 0)
            break;
        minCapacity = next;
        reset();
        result = BuildOnce(&misread);
    }
    if (misread) {
        minCapacity = 0;
        noEdifact = true;
        reset();
        // noEdifact only steers mode switches, and a fixed mode makes none. A caller's fixed
        // EDIFACT therefore has to be replaced by ASCII here.
        if (o.fOriginalEncodeMode == encEDIFACT)
            o.fEncodeMode = encASCII;
        result = BuildOnce(&misread);
    }
    return result;
}

// Encodes all data once, settles the symbol size and pads the stream to its capacity. For a fixed
// size that is too small it throws; when no automatic size fits it returns an empty array and
// leaves fSize automatic, which CalculateBytes tests for.
TEcc200ByteArray TEcc200DataMatrix::TStreamBuilder::BuildOnce(bool* misread)
{
    *misread = false;
    // FNC1 as the first codeword marks GS1 data. The mode is forced to ASCII, so a fixed mode
    // asked for by the caller has no effect on GS1 data.
    if (o.fDataMatrixType == dmGS1) {
        put(cwFNC1);
        o.fEncodeMode = encASCII;
    }
    if (o.fOriginalEncodeMode != 0) {
        if (o.fEncodeMode != encASCII)
            put(latchOf(o.fEncodeMode));
        TEncodeMode m = run(o.fEncodeMode);
        // A fixed mode that cannot take the rest (X12, EDIFACT at a
        // character outside their sets) continues in ASCII.
        if (pos < len) {
            o.fEncodeMode = encASCII;
            m = encodeAscii();
        }
        o.fEncodeMode = m;
    } else {
        // Each encoder returns the mode for the next stretch, and the tests run in enum order, so
        // one pass may go through several modes. The loop ends because every round consumes at
        // least one input byte.
        TEncodeMode m = encASCII;
        while (pos < len) {
            if (m == encASCII && pos < len)
                m = encodeAscii();
            if (m == encC40 && pos < len)
                m = encodeC40Text(false);
            if (m == encText && pos < len)
                m = encodeC40Text(true);
            if (m == encX12 && pos < len)
                m = encodeX12();
            if (m == encEDIFACT && pos < len)
                m = encodeEdifact();
            if (m == encBase256 && pos < len)
                m = encodeBase256();
        }
        o.fEncodeMode = m;
    }

    const int L = int(cw.size());
    int capacity;
    if (o.fSize != ecc200_autosize) {
        capacity = Ecc200Param(o.fSize).DataLength;
        if (capacity < L) {
            const TECC200Param& p = Ecc200Param(o.fSize);
            throw EMatrixTooSmall(QStringLiteral("%1x%2 is too small").arg(p.Rows).arg(p.Cols));
        }
    } else {
        TECC200Size size = ecc200_autosize;
        capacity = FindFittingSize(o.fShape, std::max(L, minCapacity), &size);
        if (size == ecc200_autosize)
            return {};
        o.fSize = size;
    }
    // A group that starts with two or fewer codewords left would be read as ASCII. At capacity 12
    // a group starting at index 10 is misread, while one at index 9 has three left and is fine.
    for (int g : shortGroups)
        if (capacity - g <= 2)
            *misread = true;
    TEcc200ByteArray result(static_cast<size_t>(capacity));
    for (int i = 0; i < L && i < capacity; ++i)
        result[size_t(i)] = cw[size_t(i)];
    if (L < capacity) {
        // The first pad is the plain 129, which tells a reader that the data is over. Those after
        // it are scrambled by their 1-based position: at position 5 the pad is 129 + 239 + 1 - 254
        // = 115.
        result[size_t(L)] = cwPad;
        for (int i = L + 1; i < capacity; ++i)
            result[size_t(i)] = uint8_t(Randomise253State(cwPad, i + 1));
    }
    return result;
}

// ---------------------------------------------------------------------------

TEcc200DataMatrix::TEcc200DataMatrix()
{
    fTextFont.Name = QStringLiteral("Arial");
    fTextFont.SetSize(11);
    fTextFont.Style = plat::fsBold;
}

TEcc200DataMatrix::~TEcc200DataMatrix() = default;

// The result stays within 1 to 254 for the pad value, so a scrambled pad is never 0 or 255.
int TEcc200DataMatrix::Randomise253State(int value, int position)
{
    int r = value + ((149 * position) % 253) + 1;
    if (r > 254)
        r -= 254;
    return r;
}

// Wraps over the full byte range, as Base 256 bytes can be anything. The value 1 at position 2
// gives 1 + 43 + 1 = 45.
int TEcc200DataMatrix::Randomise255State(int value, int position)
{
    return (value + ((149 * position) % 255) + 1) % 256;
}

int TEcc200DataMatrix::FindFittingSize(TECC200Shape shape, int n, TECC200Size* size)
{
    // A later size of equal capacity wins, so a square beats a rectangle.
    int bestDiff = 1558;
    int bestCap = 0;
    TECC200Size bestSize = ecc200_autosize;
    for (int s = shapeFirst(shape); s <= shapeLast(shape); ++s) {
        const int cap = Ecc200Param(s).DataLength;
        if (cap >= n && cap - n <= bestDiff) {
            bestDiff = cap - n;
            bestCap = cap;
            bestSize = TECC200Size(s);
        }
    }
    // If nothing fits, size receives ecc200_autosize and the return value is 0. A null size is
    // allowed when only the capacity matters.
    if (size)
        *size = bestSize;
    return bestCap;
}

// The whole range is scanned for the minimum because capacities do not rise steadily once
// rectangles and squares are both included. Returns 0 if none is larger than n.
int TEcc200DataMatrix::NextCapacityAbove(TECC200Shape shape, int n)
{
    int best = 0;
    for (int s = shapeFirst(shape); s <= shapeLast(shape); ++s) {
        const int cap = Ecc200Param(s).DataLength;
        if (cap > n && (best == 0 || cap < best))
            best = cap;
    }
    return best;
}

bool TEcc200DataMatrix::IsSymbolCapacity(TECC200Shape shape, int n)
{
    for (int s = shapeFirst(shape); s <= shapeLast(shape); ++s)
        if (Ecc200Param(s).DataLength == n)
            return true;
    return false;
}

TEcc200ByteArray TEcc200DataMatrix::BuildStream(const QByteArray& data)
{
    TStreamBuilder builder(*this, data);
    return builder.Build();
}

TEcc200ByteArray TEcc200DataMatrix::Calculate(const QString& Data, TECC200Size aSize, TECC200Shape aShape,
                                              TEncodeMode aEncodeMode, TEcc200ByteArray& EncodeStream,
                                              TDataMatrixType aDataMatrixType, const QString& aHumanReadableText)
{
    // One byte per UTF-16 unit, of which only the low eight bits are kept: U+00E9 stays 0xE9,
    // while U+20AC becomes 0xAC.
    QByteArray bytes(Data.size(), Qt::Uninitialized);
    for (qsizetype i = 0; i < Data.size(); ++i)
        bytes[i] = char(Data[i].unicode() & 0xFF);
    TEcc200ByteArray result = CalculateBytes(bytes, aSize, aShape, aEncodeMode, EncodeStream, aDataMatrixType,
                                             aHumanReadableText);
    // CalculateBytes has set fData from the reduced bytes. The full string is put back afterwards
    // because RenderTo prints it when no separate text is given.
    fData = Data;
    return result;
}

TEcc200ByteArray TEcc200DataMatrix::CalculateBytes(const QByteArray& Data, TECC200Size aSize, TECC200Shape aShape,
                                                   TEncodeMode aEncodeMode, TEcc200ByteArray& EncodeStream,
                                                   TDataMatrixType aDataMatrixType,
                                                   const QString& aHumanReadableText)
{
    EncodeStream.clear();
    // A failed encode leaves no symbol of other data behind.
    fMatrix.clear();
    fMatrixRows = fMatrixCols = 0;
    aSize = ClampEcc200Size(aSize);
    aShape = ClampEcc200Shape(aShape);
    aEncodeMode = ClampEncodeMode(aEncodeMode);
    // Keeps the caller's choice, with 0 for automatic, because fEncodeMode changes during
    // encoding. These members must be set before BuildStream, which reads them through the
    // builder.
    fOriginalEncodeMode = uint8_t(aEncodeMode);
    fEncodeMode = aEncodeMode;
    fSize = aSize;
    fShape = aShape;
    fDataMatrixType = aDataMatrixType == dmGS1 ? dmGS1 : dmStandard;
    fHumanReadable = aHumanReadableText;
    fData = QString::fromLatin1(Data);

    TEcc200ByteArray stream = BuildStream(Data);
    // A size still automatic means that no rectangle holds the data. All shapes are then allowed,
    // and the mode is set back because the first run has changed it.
    if (fSize == ecc200_autosize && fShape == shape_Rectangle) {
        fShape = shape_auto;
        fEncodeMode = aEncodeMode;
        stream = BuildStream(Data);
    }
    EncodeStream = TReedSolomon::Encode(stream, fSize);
    PlaceAndAssemble(EncodeStream);
    return fMatrix;
}

// Works on a mapping matrix that holds only data modules, fills it codeword by codeword, then
// copies it into the full symbol and draws the borders round each region.
void TEcc200DataMatrix::PlaceAndAssemble(const TEcc200ByteArray& stream)
{
    const TECC200Param& p = Ecc200Param(fSize);
    const int nrow = p.MatrixRows, ncol = p.MatrixCols;
    // A stream too short for the size leaves the matrix empty, since the placement reads codewords
    // without further checks.
    if (nrow <= 0 || ncol <= 0 || stream.size() < size_t(p.DataLength + p.ErrorLength))
        return;
    // Mapping matrix: 0 unset, 1 light, 2 dark.
    std::vector<uint8_t> map(size_t(nrow) * ncol, 0);
    const uint8_t* cw = stream.data();
    // Sets one bit of a codeword, with bit 1 as the highest. Positions off the top or left come
    // back on the opposite side, shifted by an amount that depends on the matrix size: with 10
    // rows, row -2 and column 2 become row 8 and column 0.
    auto module = [&](int row, int col, int chr, int bit) {
        if (row < 0) {
            row += nrow;
            col += 4 - ((nrow + 4) % 8);
        }
        if (col < 0) {
            col += ncol;
            row += 4 - ((ncol + 4) % 8);
        }
        const uint8_t v = (cw[chr] >> (8 - bit)) & 1;
        map[size_t(row) * ncol + col] = uint8_t(1 + v);
    };
    // The usual eight-module shape of a codeword. The position given is its lower right module,
    // which holds the lowest bit.
    auto utah = [&](int row, int col, int chr) {
        module(row - 2, col - 2, chr, 1);
        module(row - 2, col - 1, chr, 2);
        module(row - 1, col - 2, chr, 3);
        module(row - 1, col - 1, chr, 4);
        module(row - 1, col, chr, 5);
        module(row, col - 2, chr, 6);
        module(row, col - 1, chr, 7);
        module(row, col, chr, 8);
    };
    // The four corner shapes replace the usual one where the diagonal walk meets a corner in a way
    // that depends on the matrix size. Each splits one codeword over distant corners.
    auto corner1 = [&](int chr) {
        module(nrow - 1, 0, chr, 1);
        module(nrow - 1, 1, chr, 2);
        module(nrow - 1, 2, chr, 3);
        module(0, ncol - 2, chr, 4);
        module(0, ncol - 1, chr, 5);
        module(1, ncol - 1, chr, 6);
        module(2, ncol - 1, chr, 7);
        module(3, ncol - 1, chr, 8);
    };
    auto corner2 = [&](int chr) {
        module(nrow - 3, 0, chr, 1);
        module(nrow - 2, 0, chr, 2);
        module(nrow - 1, 0, chr, 3);
        module(0, ncol - 4, chr, 4);
        module(0, ncol - 3, chr, 5);
        module(0, ncol - 2, chr, 6);
        module(0, ncol - 1, chr, 7);
        module(1, ncol - 1, chr, 8);
    };
    auto corner3 = [&](int chr) {
        module(nrow - 3, 0, chr, 1);
        module(nrow - 2, 0, chr, 2);
        module(nrow - 1, 0, chr, 3);
        module(0, ncol - 2, chr, 4);
        module(0, ncol - 1, chr, 5);
        module(1, ncol - 1, chr, 6);
        module(2, ncol - 1, chr, 7);
        module(3, ncol - 1, chr, 8);
    };
    auto corner4 = [&](int chr) {
        module(nrow - 1, 0, chr, 1);
        module(nrow - 1, ncol - 1, chr, 2);
        module(0, ncol - 3, chr, 3);
        module(0, ncol - 2, chr, 4);
        module(0, ncol - 1, chr, 5);
        module(1, ncol - 3, chr, 6);
        module(1, ncol - 2, chr, 7);
        module(1, ncol - 1, chr, 8);
    };
    // Walks diagonally up to the right and then down to the left from row 4, column 0. chr
    // advances with each shape placed, so the order of the tests and sweeps decides where each
    // codeword lands and must match what readers expect. Modules already set are passed over.
    int chr = 0;
    int row = 4, col = 0;
    do {
        if (row == nrow && col == 0)
            corner1(chr++);
        if (row == nrow - 2 && col == 0 && (ncol % 4))
            corner2(chr++);
        if (row == nrow - 2 && col == 0 && (ncol % 8 == 4))
            corner3(chr++);
        if (row == nrow + 4 && col == 2 && !(ncol % 8))
            corner4(chr++);
        do {
            if (row < nrow && col >= 0 && !map[size_t(row) * ncol + col])
                utah(row, col, chr++);
            row -= 2;
            col += 2;
        } while (row >= 0 && col < ncol);
        row += 1;
        col += 3;
        do {
            if (row >= 0 && col < ncol && !map[size_t(row) * ncol + col])
                utah(row, col, chr++);
            row += 2;
            col -= 2;
        } while (row < nrow && col >= 0);
        row += 3;
        col += 1;
    } while (row < nrow || col < ncol);
    // Some sizes leave four modules in the lower right corner without a codeword. A 10 by 10
    // mapping has 100 modules, but 12 codewords cover only 96. They get a fixed pattern, dark on
    // the diagonal that ends in the corner.
    if (!map[size_t(nrow) * ncol - 1]) {
        map[size_t(nrow) * ncol - 1] = 2;
        map[size_t(nrow - 1) * ncol - 2] = 2;
        map[size_t(nrow - 1) * ncol - 1] = 1;
        map[size_t(nrow) * ncol - 2] = 1;
    }

    const int R = p.Rows, C = p.Cols;
    fMatrix.assign(size_t(R) * C, 0);
    fMatrixRows = R;
    fMatrixCols = C;
    const int rr = p.RegionRows, rc = p.RegionCols;
    for (int r = 0; r < nrow; ++r) {
        // Every region is framed by one module on each side, so each earlier region adds two rows
        // and the own frame one. With regions of 14 rows, mapping row 14 lands in symbol row 16 +
        // 0 + 1 = 17.
        const int tr = (r / rr) * (rr + 2) + (r % rr) + 1;
        uint8_t* out = fMatrix.data() + size_t(tr) * C;
        const uint8_t* in = map.data() + size_t(r) * ncol;
        for (int c = 0; c < ncol; ++c)
            out[(c / rc) * (rc + 2) + (c % rc) + 1] = in[c] == 2;
    }
    // The left edge of each region is solid and the right edge alternates, dark in odd rows. A
    // reader takes the solid edges for orientation and the alternating ones for the module grid.
    for (int k = 0; k < p.RegionHCount; ++k) {
        const int left = k * (rc + 2), right = (k + 1) * (rc + 2) - 1;
        for (int r = 0; r < R; ++r) {
            fMatrix[size_t(r) * C + left] = 1;
            if (r % 2 == 1)
                fMatrix[size_t(r) * C + right] = 1;
        }
    }
    // The bottom edge is solid and the top one dark in even columns. This runs after the vertical
    // edges and also writes light modules, so the horizontal edges decide the shared corners.
    for (int l = 0; l < p.RegionVCount; ++l) {
        const int bottom = (l + 1) * (rr + 2) - 1, top = l * (rr + 2);
        for (int c = 0; c < C; ++c) {
            fMatrix[size_t(bottom) * C + c] = 1;
            fMatrix[size_t(top) * C + c] = (c % 2 == 0) ? 1 : 0;
        }
    }
}

// ---------------------------------------------------------------------------
// Painting

void TEcc200DataMatrix::SetTempColors(plat::Color aFalseColor, plat::Color aTrueColor)
{
    // These colours last for one RenderTo only, which resets them to white and black however it
    // returns.
    fWhite = aFalseColor;
    fBlack = aTrueColor;
}

void TEcc200DataMatrix::ResetColors()
{
    fWhite = plat::clWhite;
    fBlack = plat::clBlack;
}

// Square modules written straight into the rows: each module row is built
// once as a scan line (dark runs on light) and copied down its block; with
// block reduction, only the light modules that grow into their dark
// neighbours are painted again. The same pixels as one fill per module.
bool TEcc200DataMatrix::growsLightModules(int bs) const
{
    // The growth must stay below a third of the block in whole pixels, so that dark modules keep a
    // core. One pixel needs a block of at least 6, as 5 / 3 is 1 and 1 < 1 fails.
    return FBlockReductionPx > 0 && fBlockReductionActive && bs > 1 && FBlockReductionPx < bs / 3;
}

void TEcc200DataMatrix::paintSquares(QImage& into, int bs) const
{
    const int rows = fMatrixRows, cols = fMatrixCols;
    // Alpha is forced to opaque because the pixels are written raw, with no blending.
    const QRgb light = plat::ToQColor(fWhite).rgb() | 0xFF000000u, dark = plat::ToQColor(fBlack).rgb() | 0xFF000000u;
    const int w = into.width();
    for (int r = 0; r < rows; ++r) {
        auto* first = reinterpret_cast<QRgb*>(into.scanLine(r * bs));
        const uint8_t* m = fMatrix.data() + size_t(r) * size_t(cols);
        for (int c = 0; c < cols;) {
            const bool on = m[c] != 0;
            int e = c + 1;
            while (e < cols && (m[e] != 0) == on)
                ++e;
            std::fill(first + c * bs, first + e * bs, on ? dark : light);
            c = e;
        }
        for (int k = 1; k < bs; ++k)
            std::memcpy(into.scanLine(r * bs + k), first, size_t(w) * sizeof(QRgb));
    }
    if (!growsLightModules(bs))
        return;
    // Everything outside the matrix counts as light, so a module on the edge has fewer neighbours
    // that can be dark.
    auto darkAt = [&](int r, int c) { return r >= 0 && c >= 0 && r < rows && c < cols && Module(r, c); };
    const int g = FBlockReductionPx, h = into.height();
    for (int r = 0; r < rows; ++r)
        for (int c = 0; c < cols; ++c) {
            // Only a light module with at least three dark neighbours grows, since such gaps are
            // the first to close when dark areas spread. With a block of 9 and 2 pixels of growth
            // it becomes 13 pixels wide, cut off at the image edge.
            if (Module(r, c) || darkAt(r - 1, c) + darkAt(r + 1, c) + darkAt(r, c - 1) + darkAt(r, c + 1) < 3)
                continue;
            const int l = std::max(0, c * bs - g), rr = std::min(w, (c + 1) * bs + g);
            for (int y = std::max(0, r * bs - g), b = std::min(h, (r + 1) * bs + g); y < b; ++y) {
                auto* line = reinterpret_cast<QRgb*>(into.scanLine(y));
                std::fill(line + l, line + rr, light);
            }
        }
}

bool TEcc200DataMatrix::drawModulesInto(QImage& img, const QRect& target, int bs) const
{
    // The direct path knows only plain modules of equal size. Returning false makes RenderTo go
    // through the work bitmap, where paintSquares can grow the light ones.
    if (growsLightModules(bs))
        return false;
    return plat::StretchDrawModulesNearest(img, target, fMatrix.data(), fMatrixCols, fMatrixRows, bs,
                                           plat::ToQColor(fBlack).rgb(), plat::ToQColor(fWhite).rgb());
}

QImage TEcc200DataMatrix::Bitmap() const
{
    // Block size and pixel mode come from the last RenderTo. If that found no room for the symbol,
    // the block size is 0 and the image is empty.
    const int bs = fBlockSize;
    if (bs < 1 || fMatrixRows <= 0 || fMatrixCols <= 0)
        return {};
    QImage img(fMatrixCols * bs, fMatrixRows * bs, QImage::Format_RGB32);
    if (fPixelMode == pmDotPeen)
        paintDots(img, bs);
    else
        paintSquares(img, bs);
    return img;
}

// Dot-peen modules: antialiased dots, light ones over their neighbours.
void TEcc200DataMatrix::paintDots(QImage& into, int bs) const
{
    const int rows = fMatrixRows, cols = fMatrixCols;
    const QColor light = plat::ToQColor(fWhite), dark = plat::ToQColor(fBlack);
    into.fill(light);
    QPainter p(&into);
    p.setPen(Qt::NoPen);
    p.setRenderHint(QPainter::Antialiasing);
    auto paintModule = [&](int r, int c, const QColor& colour) {
        // An antialiased circle one pixel wide would come out pale, so single pixels are filled
        // whole.
        if (bs == 1) {
            p.fillRect(QRect(c, r, 1, 1), colour);
        } else {
            p.setBrush(colour);
            p.drawEllipse(QRect(c * bs, r * bs, bs, bs));
        }
    };
    for (int r = 0; r < rows; ++r)
        for (int c = 0; c < cols; ++c)
            if (Module(r, c))
                paintModule(r, c, dark);
    if (FBlockReductionPx > 0)
        for (int r = 0; r < rows; ++r)
            for (int c = 0; c < cols; ++c)
                if (!Module(r, c))
                    paintModule(r, c, light);
}

plat::Rect TEcc200DataMatrix::RenderTo(plat::Canvas* aCanvas, int aQuietZone, const plat::Rect& aClipRect,
                                       TPixelMode aPixelMode, TBarCodeAlignment aAlignment)
{
    fAlignment = ClampAlignment(aAlignment);
    FQuietZone = std::clamp(aQuietZone, 0, 100);
    fTargetRect = aClipRect.Normalized();
    fCanvas = aCanvas;
    // Early returns report the whole target; only a finished drawing narrows this to the symbol's
    // own rectangle.
    fUsedRect = fTargetRect;
    const plat::Rect target = fTargetRect;
    // The destructor resets the colours on every way out, exceptions included, so temporary
    // colours cannot leak into the next drawing.
    struct ColourReset {
        TEcc200DataMatrix* o;
        ~ColourReset() { o->ResetColors(); }
    } reset{this};
    fBlockSize = 0;
    if (!aCanvas || target.IsEmpty() || fMatrixRows <= 0 || fMatrixCols <= 0)
        return fUsedRect;

    const plat::Pen savedPen = aCanvas->pen;
    const plat::Brush savedBrush = aCanvas->brush;
    const plat::Font savedFont = aCanvas->font;

    // Text band under the symbol.
    const QString text = fHumanReadable.isEmpty() ? fData : fHumanReadable;
    const bool withText = FShowHumanReadable && !text.isEmpty();
    plat::Font font = fTextFont;
    font.FontColor = fBlack;
    int textHeight = 0;
    if (withText) {
        aCanvas->font = font;
        textHeight = aCanvas->TextHeight(text);
    }
    plat::Rect area = target;
    // Text taller than the target gives an area of height 0, not a negative one, which then leads
    // to the warning symbol.
    area.Bottom = std::max(area.Top, target.Bottom - textHeight);

    const int rows = fMatrixRows, cols = fMatrixCols;
    // Whole pixels per module, limited by the tighter direction. The rest of the area is made up
    // by the stretch below: 18 modules in 200 pixels give blocks of 11, a bitmap of 198 and a
    // scale of 200 / 198.
    fBlockSize = std::min(area.Width() / cols, area.Height() / rows);
    if (fBlockSize < 1) {
        // Too small for one pixel per module: the warning triangle instead.
        TWarningSymbol().DrawTo(aCanvas, target, fBlack, fWhite);
        aCanvas->pen = savedPen;
        aCanvas->brush = savedBrush;
        aCanvas->font = savedFont;
        return fUsedRect;
    }
    const int bs = fBlockSize;
    fPixelMode = aPixelMode;
    const int bw = cols * bs, bh = rows * bs;

    // Fit the bitmap into the symbol area, keeping its proportions.
    const double scale = std::min(double(area.Height()) / bh, double(area.Width()) / bw);
    const int fw = int(std::lround(bw * scale));
    const int fh = int(std::lround(bh * scale));
    int left = area.Left, top = area.Top;
    if (fAlignment == bcaCentre) {
        left += (area.Width() - fw) / 2;
        top += (area.Height() - fh) / 2;
    }
    plat::Rect r(left, top, left + fw, top + fh);
    int q = 0;
    if (FQuietZone > 0) {
        // The quiet zone is a percentage of the drawn symbol and is taken from inside it, so the
        // symbol shrinks: 10 percent of 200 pixels removes 20 on each side and leaves 160. The
        // smaller of both directions keeps the margin even.
        q = std::min(int(std::lround(fw / 100.0 * FQuietZone)), int(std::lround(fh / 100.0 * FQuietZone)));
        r = plat::InflateRect(r, -q, -q);
    }
    if (fAlignment == bcaRight)
        r = plat::OffsetRect(r, area.Right - q - r.Right, 0);
    // Centred symbols already have their vertical place; left and right alignment are centred
    // vertically only here, after the quiet zone has changed the height.
    if (fAlignment == bcaLeft || fAlignment == bcaRight)
        r = plat::OffsetRect(r, 0, area.Top + (area.Height() - r.Height()) / 2 - r.Top);
    // A quiet zone of 50 percent or more uses up the symbol. Nothing is drawn then, but the canvas
    // state is still restored.
    if (r.IsEmpty()) {
        aCanvas->pen = savedPen;
        aCanvas->brush = savedBrush;
        aCanvas->font = savedFont;
        return fUsedRect;
    }

    // Square modules on a plain image go straight to their place at the
    // final scale, with the pixels the stretch of the work bitmap gives.
    bool drawn = false;
    if (aPixelMode != pmDotPeen && aCanvas->copyMode == plat::cmSrcCopy && !aCanvas->smoothStretch)
        if (QImage* img = aCanvas->DirectImage())
            drawn = drawModulesInto(*img, r.ToQRect(), bs);
    if (!drawn) {
        // The work bitmap is a member reused between calls, so it is brought to the current size
        // before every painting.
        plat::FitRasterImage(fBitmap, bw, bh);
        if (aPixelMode == pmDotPeen)
            paintDots(fBitmap, bs);
        else
            paintSquares(fBitmap, bs);
        aCanvas->StretchDraw(r, fBitmap);
    }
    if (withText) {
        aCanvas->font = font;
        // The text shrinks point by point until it fits the symbol's width or reaches size 6. The
        // band kept free was measured at the full font size, so the smaller text still has room.
        while (aCanvas->TextWidth(text) > r.Width() && font.Size() > 6) {
            font.SetSize(font.Size() - 1);
            aCanvas->font = font;
        }
        const int tw = aCanvas->TextWidth(text);
        aCanvas->brush.Style = plat::bsClear;
        const int y = r.Bottom;
        // Still too wide at the smallest size, the text starts at the left edge and ends in an
        // ellipsis instead of running past the symbol.
        if (tw >= r.Width()) {
            plat::Rect band(r.Left, y, r.Right, y + aCanvas->TextHeight(text));
            aCanvas->DrawText(text, band, plat::DT_SINGLELINE | plat::DT_NOPREFIX | plat::DT_END_ELLIPSIS | plat::DT_LEFT);
        } else {
            int x;
            switch (fAlignment) {
            case bcaLeft: x = r.Left + q + (r.Width() - tw) / 2; break;
            case bcaRight: x = r.Left + r.Width() - tw - q; break;
            default: x = r.Left + (r.Width() - tw) / 2; break;
            }
            aCanvas->TextOut(x, y, text);
        }
    }
    aCanvas->pen = savedPen;
    aCanvas->brush = savedBrush;
    aCanvas->font = savedFont;
    fUsedRect = r;
    return fUsedRect;
}

// ---------------------------------------------------------------------------
// Dark-area control defaults

namespace {
const QString kSection = QStringLiteral("DataMatrix");
// Limits applied when settings are loaded: a stored threshold of 25 becomes 10, and a stored
// amount of 5 becomes 3.
constexpr int kMinThresholdMM = 4, kMaxThresholdMM = 10;
constexpr int kMinAmount = 0, kMaxAmount = 3;
} // namespace

TDatamatrixWhitespace TDatamatrixWhitespace::New()
{
    TDatamatrixWhitespace w;
    w.LoadValues();
    return w;
}

void TDatamatrixWhitespace::LoadValues()
{
    active = ReadRegBool(kSection, QStringLiteral("PixelReductionActive"), active);
    // Values from the settings store stay within what the dialog offers.
    ThresholdMM = std::clamp(ReadRegInteger(0, kSection, QStringLiteral("PixelReductionThresholdMM"), ThresholdMM),
                             kMinThresholdMM, kMaxThresholdMM);
    AmountPixels = std::clamp(ReadRegInteger(0, kSection, QStringLiteral("PixelReductionAmountPx"), AmountPixels),
                              kMinAmount, kMaxAmount);
}

// Writes the fields as they are under the names LoadValues reads, so both must change together.
// The limits are applied only on loading.
void TDatamatrixWhitespace::SaveDefaults() const
{
    WriteRegBool(kSection, QStringLiteral("PixelReductionActive"), active);
    WriteRegInteger(0, kSection, QStringLiteral("PixelReductionThresholdMM"), ThresholdMM);
    WriteRegInteger(0, kSection, QStringLiteral("PixelReductionAmountPx"), AmountPixels);
}

// With a threshold of 6 and an amount of 1 this reads "Under 6mm, increase whitespace by 1
// pixels", followed by "(Not active)" when the setting is off.
QString TDatamatrixWhitespace::Summary() const
{
    return QStringLiteral("Under %1mm, increase whitespace by %2 pixels %3")
        .arg(ThresholdMM)
        .arg(AmountPixels)
        .arg(active ? QString() : QStringLiteral("(Not active)"));
}

TDatamatrixWhitespace& DatamatrixWhitespaceDefaults()
{
    // One object for the whole program, created on first use and handed out by reference, so a
    // change made by one caller is seen by all. The stored settings are not read here; that takes
    // a call of LoadValues.
    static TDatamatrixWhitespace defaults;
    return defaults;
}
