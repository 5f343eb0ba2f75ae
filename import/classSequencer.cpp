/*
 * Computes the text of the nth value of a sequence whose two ends are kept as text. Iterate()
 * turns the index into an offset from the start, and Render() writes the result in nBase between
 * prefix and suffix. The ends are parsed by sVal() at each use, so nBase has to be set before any
 * arithmetic; Seed() does this after splitting prefix and suffix off the typed ends. Sums run in
 * 128 bits and are clamped to 64 at the end.
 */
#include "import/classSequencer.h"
#include "import/LegacyStream.h"

#include <algorithm>
#include <limits>

namespace {

// ASCII digits only, the ones sVal() can read; QChar::isDigit would accept those of other scripts
// too.
bool IsDigit(QChar c) { return c.unicode() >= '0' && c.unicode() <= '9'; }

int64_t Saturate(__int128 v)
{
    if (v > std::numeric_limits<int64_t>::max())
        return std::numeric_limits<int64_t>::max();
    if (v < std::numeric_limits<int64_t>::min())
        return std::numeric_limits<int64_t>::min();
    return int64_t(v);
}

} // namespace

QString TSeqData::StepErrorText(int step)
{
    return QStringLiteral("%1 is not a valid sequence step: the step must be 1 or more").arg(step);
}

// FStep is a public field, so a bad step can get past SetnStep(); Range() divides by it.
void TSeqData::CheckStep() const
{
    if (FStep < 1)
        throw ESequenceException(StepErrorText(FStep));
}

// Throws before assigning, so a refused step leaves the old one in place.
void TSeqData::SetnStep(int v)
{
    if (v < 1)
        throw ESequenceException(StepErrorText(v));
    FStep = v;
}

void TSeqData::Init()
{
    FStart = QStringLiteral("1");
    FEnd = QStringLiteral("100");
    sPrefix.clear();
    sSuffix.clear();
    FStep = 1;
    FRepeat = 1;
    Cogged = false;
    FAllowPrefSuff = true;
}

// Letters count from a = 1 in base 26 and from a = 10 otherwise: "ab" is 1 * 26 + 2 = 28 in base
// 26, and "z" is 35 in base 36. Case is ignored, a minus counts only in first place, and other
// ASCII signs are skipped.
int64_t TSeqData::sVal(const QString& text) const
{
    if (text.isEmpty())
        return 0;
    const QString s = text.toLower();
    int64_t sign = 1;
    uint64_t value = 0; // wraps instead of overflowing, as 64-bit arithmetic does
    for (qsizetype i = 0; i < s.size(); ++i) {
        const char16_t c = s[i].unicode();
        int64_t digit;
        if (c >= 256)
            digit = c;
        else if ((c >= 'a' && c <= 'z') || c >= 128)
            digit = int64_t(c) - 96 + (nBase != 26 ? 9 : 0);
        else if (c >= '0' && c <= '9')
            digit = c - '0';
        else {
            if (c == '-' && i == 0)
                sign = -1;
            continue;
        }
        // The sign goes into each digit, so "-12" runs through -1 to -12 without a negation at the
        // end.
        value = value * uint64_t(int64_t(nBase)) + uint64_t(digit * sign);
    }
    return int64_t(value);
}

QString TSeqData::Render(int64_t n)
{
    QString sign;
    uint64_t v;
    if (n < 0) {
        sign = QStringLiteral("-");
        // Negated as unsigned, because the smallest int64_t has no positive counterpart.
        v = uint64_t(0) - uint64_t(n);
    } else {
        v = uint64_t(n);
    }
    // Both lengths leave out a minus sign. The start sets the least number of digits, the end the
    // width for front fill.
    const int minLen = int(FStart.size()) - (GetnStart() < 0 ? 1 : 0);
    const int fillLen = int(FEnd.size()) - (GetnEnd() < 0 ? 1 : 0);
    if (nBase == 0)
        nBase = 10;
    // A stored base outside 2..36 would never end the loop or leave the digit range.
    const uint64_t base = uint64_t(std::clamp(nBase, 2, 36));
    const char16_t letter = (nMod == 'A' || nMod == 'a') ? char16_t(nMod) : char16_t('a');
    QString S;
    if (base == 26) {
        // Bijective base 26 (a = 1, z = 26, aa = 27) has no zero letter, so it
        // is not padded with zeros; FrontFill below fills with the first letter.
        while (v > 0) {
            // Taking 1 off first maps 1..26 to a..z: 28 becomes 27, giving b and the rest 1, which
            // then gives a, so "ab".
            --v;
            S.prepend(QChar(char16_t(letter + v % 26)));
            v /= 26;
        }
    } else {
        do {
            const unsigned digit = unsigned(v % base);
            S.prepend(QChar(digit < 10 ? char16_t('0' + digit) : char16_t(letter + digit - 10)));
            // Goes on past v = 0 until the start's length is reached: with start "001", 7 comes
            // out as "007".
            v /= base;
        } while (v != 0 || S.size() < minLen);
    }
    if (fFrontFill) {
        const char16_t fill = nMod >= 32 ? char16_t(nMod) : (base == 26 ? letter : char16_t('0'));
        const int missing = fillLen - int(S.size());
        if (missing > 0)
            S.prepend(QString(missing, QChar(fill)));
    }
    // The sign is added after the filling, so fill characters stand between it and the digits.
    return sPrefix + sign + S + sSuffix;
}

// Derives the base from the characters of both ends: digits give 10, letters 26, both 36. nMod
// takes the case of the last letter met, so the second text overrides the first.
void TSeqData::SetBase(const QString& s1, const QString& s2)
{
    nBase = 0;
    bool letters = false, digits = false;
    for (const QString* s : {&s1, &s2})
        for (QChar ch : *s) {
            const char16_t c = ch.unicode();
            if (c >= 'a' && c <= 'z') {
                nMod = 97;
                letters = true;
            } else if (c >= 'A' && c <= 'Z') {
                nMod = 65;
                letters = true;
            } else if (c >= '0' && c <= '9') {
                digits = true;
            }
        }
    nBase = (digits ? 10 : 0) + (letters ? 26 : 0);
    if (!letters)
        nMod = 48;
}

int64_t TSeqData::Range() const
{
    CheckStep();
    const __int128 span = __int128(GetnEnd()) - GetnStart();
    const __int128 absSpan = span < 0 ? -span : span;
    // The values on the way times the repeats: 1 to 10 by 3 has (9 + 3) / 3 = 4 values, so 8
    // outputs with a repeat of 2.
    return Saturate((absSpan + FStep) / FStep * FRepeat);
}

QString TSeqData::Iterate(int64_t n)
{
    CheckStep();
    // With a repeat of 2, outputs 0 and 1 share the first value. A repeat below 1 leaves n as it
    // is.
    if (FRepeat > 0)
        n /= FRepeat;
    const int64_t start = GetnStart(), end = GetnEnd();
    const __int128 span = end > start ? __int128(end) - start : __int128(start) - end;
    const __int128 step = end > start ? FStep : -__int128(FStep);
    __int128 offset = __int128(n) * step;
    // The remainder is kept, so a wrap need not land on the start: 1 to 10 by 3 runs 1, 4, 7, 10
    // and then 3, since 12 % 10 = 2.
    if (step > 0)
        offset %= (span + 1);
    return Render(Saturate(__int128(start) + offset));
}

// Returns the number part and stores what surrounds it: "12ab" gives 12 and suffix "ab"; "ab12cd"
// gives 12, prefix "ab" and suffix "cd". Only the first run of digits counts.
QString TSeqData::SplitSeed(const QString& text)
{
    const qsizetype L = text.size();
    qsizetype i = 0; // 0-based scan position
    while (i < L && (IsDigit(text[i]) || (i == 0 && text[i] == QLatin1Char('-'))))
        ++i;
    if (i >= L)
        return text; // the whole text is a number; prefix and suffix stay
    QString number;
    if (i > 0) {
        sPrefix.clear();
        sSuffix = text.mid(i);
        number = text.left(i);
    } else {
        qsizetype j = 0;
        while (j < L && !IsDigit(text[j]))
            ++j;
        if (j >= L) {
            number = text;
            sSuffix.clear();
        } else {
            sPrefix = text.left(j);
            qsizetype k = j;
            while (k < L && IsDigit(text[k]))
                ++k;
            if (k < L) {
                sSuffix = text.mid(k);
                number = text.mid(j, k - j);
            } else {
                sSuffix.clear();
                number = text.mid(j);
            }
        }
    }
    // Without prefix and suffix the pieces are joined again, and the whole text is counted on.
    if (!FAllowPrefSuff) {
        number = sPrefix + number + sSuffix;
        sPrefix.clear();
        sSuffix.clear();
    }
    return number;
}

// The affixes of the last text replace those of the first, unless it is a plain number. SetBase()
// must see the split ends: "A1" to "A9" is then base 10 with prefix "A", not base 36. Empty or
// equal ends fall back to the defaults.
void TSeqData::Seed(const QString& first, const QString& last)
{
    sPrefix.clear();
    sSuffix.clear();
    FStart = SplitSeed(first);
    FEnd = SplitSeed(last);
    SetBase(FStart, FEnd);
    if (FStart.isEmpty() || FEnd.isEmpty() || FStart == FEnd)
        Init();
}

void TSeqData::SetFrom(const TSeqData& data)
{
    *this = data;
}

// Unlike SetFrom(), drops the prefix and suffix.
std::unique_ptr<TSeqData> TSeqData::Clone() const
{
    auto c = std::make_unique<TSeqData>(*this);
    c->sPrefix.clear();
    c->sSuffix.clear();
    return c;
}

// Prefix, suffix and FAllowPrefSuff are not compared.
bool TSeqData::IsEqual(const TSeqData& d) const
{
    return FStart == d.FStart && FEnd == d.FEnd && nMod == d.nMod && nBase == d.nBase && FStep == d.FStep
        && FRepeat == d.FRepeat && Fill == d.Fill && Cogged == d.Cogged && fFrontFill == d.fFrontFill;
}

void TSeqData::streamIn(TLegacyReader& inFile)
{
    // Reads into a copy, so an exception leaves this object unchanged. What the record does not
    // hold, such as the prefix and fFrontFill, keeps its present value.
    TSeqData read(*this);
    read.FStart = inFile.ReadText();
    read.FEnd = inFile.ReadText();
    read.nMod = inFile.ReadInt();
    read.nBase = inFile.ReadInt();
    read.FStep = inFile.ReadInt();
    read.FRepeat = inFile.ReadInt();
    read.Fill = inFile.ReadInt() != 0;
    read.Cogged = inFile.ReadInt() != 0;
    if (read.FStep < 1)
        throw ESequenceException(StepErrorText(read.FStep));
    *this = read;
}

// The order of the items must match streamIn(), which reads them by position.
void TSeqData::streamOut(TLegacyWriter& outFile) const
{
    outFile.WriteText(QStringLiteral("xseq"));
    outFile.WriteText(FStart);
    outFile.WriteText(FEnd);
    outFile.WriteInt(nMod);
    outFile.WriteInt(nBase);
    outFile.WriteInt(FStep);
    outFile.WriteInt(FRepeat);
    outFile.WriteInt(Fill ? nMod : 0);
    outFile.WriteInt(Cogged ? 1 : 0);
}
