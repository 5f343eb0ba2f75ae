/*
 * Rearranges and cuts cell texts by positional rules, and works out where interval texts fall
 * among output lines. GetOutput runs the positional transforms in list order; each appends its
 * piece to the result and records itself once per character, so a position in the output leads
 * back to its transform. A piece is found by pattern, by the middle separator or by position, in
 * that order. The lists keep their cross-ferrule state current as items are added, and
 * AddIntervals moves the caller's entry counter along with the texts it inserts. Loading builds
 * each item before adding it, since Add reads its positions.
 */
#include "import/classCellTransforms.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

// Characters of s from 1-based position a, at most n long.
QString Sub(const QString& s, int a, int n)
{
    // Out-of-range requests are trimmed rather than refused: a start below 1 becomes 1 with n
    // unchanged, so Sub("ABCDE", 0, 2) gives "AB", and a start past the end gives an empty text.
    if (n <= 0)
        return QString();
    if (a < 1)
        a = 1;
    if (a > s.size())
        return QString();
    return s.mid(a - 1, n);
}

// Tests for the space character alone, so a tab makes the text non-blank. An empty text counts as
// blank.
bool AllBlanks(const QString& s)
{
    for (QChar c : s)
        if (c != QLatin1Char(' '))
            return false;
    return true;
}

QString RemoveBlanks(const QString& s)
{
    QString r = s;
    r.remove(QLatin1Char(' '));
    return r;
}

const QStringList& ManipulationNames()
{
    static const QStringList names{QStringLiteral("tsmNone"), QStringLiteral("tsmReverse"), QStringLiteral("tsmUpper"),
                                   QStringLiteral("tsmLower")};
    return names;
}

// 1-based position of needle in hay at or after from; 0 when absent.
int PosEx(const QString& needle, const QString& hay, int from)
{
    // Searching on from the last hit plus one lists the occurrences: for "-" in "A-B-C", from 1
    // gives 2, from 3 gives 4 and from 5 gives 0.
    if (needle.isEmpty() || from < 1)
        return 0;
    const qsizetype i = hay.indexOf(needle, from - 1);
    return i < 0 ? 0 : int(i) + 1;
}

} // namespace

// ---- string list with objects -------------------------------------------

int TStringObjectList::AddObject(const QString& s, TObjectBase* obj)
{
    m_lines.push_back({s, obj});
    return int(m_lines.size()) - 1;
}

void TStringObjectList::InsertObject(int index, const QString& s, TObjectBase* obj)
{
    // An index outside the list is moved to the nearest end instead of failing.
    index = std::clamp(index, 0, Count());
    m_lines.insert(m_lines.begin() + index, Line{s, obj});
}

void TStringObjectList::Clear()
{
    // The objects are not deleted, as a line just points at its object; whoever created them has
    // to free them.
    m_lines.clear();
}

QStringList TStringObjectList::ToStringList() const
{
    QStringList r;
    r.reserve(qsizetype(m_lines.size()));
    for (const Line& l : m_lines)
        r << l.Text;
    return r;
}

// ---- transform objects ---------------------------------------------------

const TPropClass& TBaseTransformObject::ClassProps()
{
    static const TPropClass c("TBaseTransformObject", nullptr,
                              {xlsprops::Bool("Enabled", &TBaseTransformObject::Enabled, &TBaseTransformObject::SetEnabled)});
    return c;
}

plat::JsonObject TBaseTransformObject::asJSON() const
{
    plat::JsonObject o;
    TRttiObjectStreamer::WritePropsToJson(o, this);
    return o;
}

void TBaseTransformObject::fromJson(const plat::JsonObject& aJsonValue)
{
    TRttiObjectStreamer::ReadPropsFromJson(aJsonValue, this);
}

const TPropClass& TBasePositionalTransform::ClassProps()
{
    using T = TBasePositionalTransform;
    static const TPropClass c(
        "TBasePositionalTransform", &TBaseTransformObject::ClassProps(),
        {xlsprops::Int<T, int>("TargetPos", &T::TargetPos, &T::SetTargetPos),
         xlsprops::Int<T, int>("Len", &T::Len, &T::SetLen),
         xlsprops::Str("OriginalText", &T::OriginalText, &T::SetOriginalText),
         xlsprops::Str("SampleText", &T::SampleText, &T::SetSampleText),
         // The stored segment, so that a reversed insert text survives a round trip.
         xlsprops::Str("Text", &T::StoredText, &T::SetText),
         xlsprops::Set("StringManipulations", ManipulationNames(), &T::StringManipulations, &T::SetStringManipulations)});
    return c;
}

void TBasePositionalTransform::SetSampleText(const QString& v)
{
    // An unchanged sample keeps the compiled expression. Otherwise text and expression are
    // replaced together, so they stay in step; an empty sample leaves no expression.
    if (v == m_sampleText)
        return;
    m_sampleText = v;
    m_regExText = BuildRegEx(v);
    m_regex = m_regExText.isEmpty() ? nullptr : std::make_unique<TPcreRegex>(m_regExText);
}

QString TBasePositionalTransform::BuildRegEx(const QString& sample)
{
    if (sample.isEmpty())
        return QString();
    // A single character stands for itself, not for its class, and is escaped where needed: "."
    // becomes "\." and "A" stays "A".
    if (sample.size() == 1) {
        static const QString special = QStringLiteral("$()*+./?[]\\^{}|");
        return special.contains(sample[0]) ? QLatin1Char('\\') + sample : sample;
    }
    // Runs of one character class become its token, with "+" for a run of more than one.
    enum Cls { None, Letter, Digit, Punct, Other };
    auto classOf = [](QChar ch) {
        // Just the ASCII letters and digits have classes of their own; other letters fall through
        // to Other.
        const char16_t c = ch.unicode();
        if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'))
            return Letter;
        if (c >= '0' && c <= '9')
            return Digit;
        if (c == '+' || c == '-' || c == '.' || c == '/' || c == ':' || c == '\\')
            return Punct;
        return Other; // the comma included: "\W" matches it
    };
    auto token = [](Cls c) {
        switch (c) {
        case Letter: return QStringLiteral("[A-Za-z]");
        case Digit: return QStringLiteral("\\d");
        case Punct: return QStringLiteral("[+.\\-:/\\\\]");
        default: return QStringLiteral("\\W");
        }
    };
    // For "AB-12" the letters give "[A-Za-z]", the change to "-" adds "+" and the punctuation
    // token, and the digits add "\d" and a closing "+". The result is "[A-Za-z]+[+.\-:/\\]\d+".
    QString r;
    Cls prev = None;
    int run = 0;
    const int L = int(sample.size());
    for (int i = 1; i <= L; ++i) {
        const Cls cls = classOf(sample[i - 1]);
        if (cls != prev || i == L) {
            if (i == L)
                ++run;
            if (prev != None) {
                if (run > 1)
                    r += QLatin1Char('+');
                run = 0;
            }
        }
        if (cls != prev)
            r += token(cls);
        if (i < L)
            ++run;
        prev = cls;
    }
    return r;
}

QString TBasePositionalTransform::Manipulate(const QString& s) const
{
    QString r = s;
    // The order matters: reversing comes first, and with both case options set the text ends up in
    // lower case.
    if (m_manipulations.contains(tsmReverse))
        std::reverse(r.begin(), r.end());
    if (m_manipulations.contains(tsmUpper))
        r = r.toUpper();
    if (m_manipulations.contains(tsmLower))
        r = r.toLower();
    return r;
}

void TBasePositionalTransform::AppendSegment(QString segment, QString& aCurrent, int& aSegmentLenOffset,
                                             TTransformOwnerMap& ObjArray, bool aStripWhiteSpace)
{
    // A segment of nothing but spaces is kept, so a blank can still serve as a separator. "A B"
    // becomes "AB" and lowers the offset by 1.
    if (aStripWhiteSpace && !AllBlanks(segment)) {
        const int before = int(segment.size());
        segment = RemoveBlanks(segment);
        aSegmentLenOffset += int(segment.size()) - before;
    }
    const QString out = Manipulate(segment);
    aCurrent += out;
    // Counts the characters of the manipulated text, since changing case can change the length
    // ("ß" becomes "SS"). Entries and output characters must match one to one.
    ObjArray.insert(ObjArray.end(), size_t(out.size()), this);
    // Stores the segment as it was before the manipulations, so a later Manipulate does not work
    // on text that is already changed.
    SetText(segment);
}

const TPropClass& TPositionalTransform::ClassProps()
{
    using T = TPositionalTransform;
    static const TPropClass c("TPositionalTransform", &TBasePositionalTransform::ClassProps(),
                              {xlsprops::Int<T, int>("StartPos", &T::StartPos, &T::SetStartPos)});
    return c;
}

QString TPositionalTransform::GetSummary() const
{
    return QStringLiteral("Move %1 chars from pos %2 -> pos %3").arg(Len()).arg(m_startPos).arg(TargetPos());
}

int TPositionalTransform::AdjStartPos(int aTextLen) const
{
    // Scales the start to the length of the new text and rounds up: start 3 in a 10-character
    // original becomes 5 in a text of 15 (4.5 rounded up). An empty original cannot be scaled
    // against and returns the start as it is.
    const int o = int(OriginalText().size());
    if (o == 0)
        return m_startPos;
    return int(std::ceil(double(aTextLen) / double(o) * double(m_startPos)));
}

int TPositionalTransform::AdjLen(int aTextLen) const
{
    // Scales like AdjStartPos: a length of 4 from a 10-character original becomes 6 in a text of
    // 15.
    const int o = int(OriginalText().size());
    if (o == 0)
        return Len();
    return int(std::ceil(double(Len()) * (double(aTextLen) / double(o))));
}

bool TPositionalTransform::IsLastSegment() const
{
    // True when the piece reaches the last character of the original. In a text of 10, start 8
    // with length 3 does (11 > 10), while start 7 with length 3 ends at character 9 and does not.
    return int(OriginalText().size()) < Len() + m_startPos;
}

bool TPositionalTransform::PatternSegment(const QString& S, QString& segment) const
{
    const TPcreRegex* re = Compiled();
    // Returning false is no error: TransformText then goes on to find the piece in another way.
    if (!re || !re->IsValid())
        return false;
    // Positive when the text is shorter than the original, negative when it is longer. The two
    // cases move the window differently.
    const int d0 = int(OriginalText().size()) - int(S.size());
    const int len = Len();
    // The window slides from the offset the length difference allows back to
    // the sample's own position; the first match wins.
    int d = d0;
    for (;;) {
        // For a shorter text the window starts d characters early and is d longer, so its right
        // end stays put: start 5, length 2, d 2 gives characters 3 to 6, then 4 to 6, then 5 to 6.
        // For a longer text the start stays and the length grows from len by one each round.
        QString window;
        if (d0 == 0)
            window = Sub(S, m_startPos, len);
        else if (d0 > 0)
            window = Sub(S, std::max(m_startPos - d, 1), len + d);
        else
            window = Sub(S, m_startPos, len + std::abs(d0) - std::abs(d));
        QString matched;
        if (re->Match(window, matched, true)) {
            segment = matched;
            return true;
        }
        // d moves one step towards 0 per round and 0 is the last try, so the loop ends. Equal
        // lengths get a single try.
        if (d == 0)
            return false;
        d += d > 0 ? -1 : 1;
    }
}

QString TPositionalTransform::CrossFerruleSegment(const QString& S, const QString& anchor,
                                                  const TBaseOutputTransformList* aList, int& foundPos) const
{
    foundPos = 0;
    // With three items this is the second one, the separator between the two swapped pieces.
    const auto* M = dynamic_cast<const TBasePositionalTransform*>(aList->items((aList->Count() - 1) / 2));
    if (!M)
        return QString();
    // The separator is its own anchor, so no search is needed; a position other than 0 tells the
    // caller that a piece was found.
    if (M == this) {
        foundPos = m_startPos;
        return anchor;
    }
    const auto* Mp = dynamic_cast<const TPositionalTransform*>(M);
    // Where the separator stands in the original. An inserted separator has no start there, so its
    // target position is used.
    const int m = Mp ? Mp->StartPos() : M->TargetPos();
    const int O = int(OriginalText().size());
    int e, gap;
    if (m_startPos > m) {
        e = m_startPos - m - 1;
        gap = O - (Len() + m_startPos);
    } else {
        // For a left piece, e is the number of characters before it and gap the number between it
        // and the separator. In "A1-B2" with the separator at 3, "A1" has 0 for both.
        e = m_startPos - 1;
        gap = m - (Len() + m_startPos);
    }
    if (O == 0)
        return QString();
    const double r = double(S.size()) / double(O);
    // The separator's expected place in the new text. From "A1-B2" to "A1000-B20" the ratio is
    // 1.8, so 3 becomes 6 (5.4 rounded up), and the search finds "-" right there.
    const int T = int(std::ceil(r * m));
    std::vector<int> candidates;
    for (int p = PosEx(anchor, S, std::max(T, 1)); p > 0; p = PosEx(anchor, S, p + 1))
        candidates.push_back(p);
    int target = 1;
    if (r < 1) {
        // In a shorter text the separator may stand before its expected place, so the part ahead
        // of the first hit is searched as well. Hits can then be out of order, which
        // NearestPosition allows for.
        const QString P = candidates.empty() ? S : S.left(candidates.front() - 1);
        for (int p = PosEx(anchor, P, 1); p > 0; p = PosEx(anchor, P, p + 1))
            candidates.push_back(p);
        target = T;
    }
    const int d = NearestPosition(candidates, target, r);
    foundPos = d;
    if (d > 0 && m_startPos > m)
        return Sub(S, d + e + 1, int(S.size()) - d - e - gap);
    // In "A1000-B20" with the separator at 6, the left piece starts at 1 and has 6 - 0 - 0 - 1 = 5
    // characters, "A1000".
    if (d > 0 && m_startPos < m)
        return Sub(S, e + 1, d - e - gap - 1);
    return QString();
}

void TPositionalTransform::TransformText(const QString& aOriginal, QString& aCurrent,
                                         TTransformTextMode aTransformTextMode, int& aSegmentLenOffset,
                                         TTransformOwnerMap& ObjArray, bool aStripWhiteSpace,
                                         TUserTransformType aTransformType, const TBaseOutputTransformList* aList)
{
    const QString& S = aOriginal;
    const QString O = OriginalText();
    QString anchor;
    if (aTransformType == ttCrossFerrule && aList && aList->Count() > 0) {
        // The anchor is the separator's text: cut from the original when the middle item moves
        // text, or the inserted text itself.
        TBaseTransformObject* mid = aList->items((aList->Count() - 1) / 2);
        if (auto* mp = dynamic_cast<TPositionalTransform*>(mid))
            anchor = Sub(O, mp->StartPos(), mp->Len());
        else if (auto* mi = dynamic_cast<TInsertCharacterTransform*>(mid))
            anchor = mi->Text();
    }
    QString segment;
    bool done = false;
    if (aTransformTextMode == ttmRegEx && !RegEx().isEmpty())
        done = PatternSegment(S, segment);
    // Also reached when a pattern was tried without success. It needs exactly three items and a
    // separator to look for; a found position of 0 leaves the work to the plain positions below.
    if (!done && aTransformType == ttCrossFerrule && aList && aList->Count() == 3 && !anchor.isEmpty()) {
        int found = 0;
        segment = CrossFerruleSegment(S, anchor, aList, found);
        done = found != 0;
    }
    if (!done) {
        int start, length;
        if (aTransformTextMode == ttmProportional) {
            start = AdjStartPos(int(S.size()));
            // A piece at the end of the original runs to the end of the new text. With start 4 and
            // length 2 of 5 characters, a text of 10 gives start 8 and length 3.
            length = IsLastSegment() ? int(S.size()) - start + 1 : AdjLen(int(S.size()));
        } else {
            start = m_startPos;
            length = IsLastSegment() ? int(S.size()) - start + 1 : Len();
        }
        // Asks for at least one character, but the result is still empty when the start lies past
        // the end of the text.
        segment = Sub(S, start, std::max(length, 1));
    }
    AppendSegment(segment, aCurrent, aSegmentLenOffset, ObjArray, aStripWhiteSpace);
}

const TPropClass& TInsertCharacterTransform::ClassProps()
{
    static const TPropClass c("TInsertCharacterTransform", &TBasePositionalTransform::ClassProps(), {});
    return c;
}

QString TInsertCharacterTransform::GetSummary() const
{
    return QStringLiteral("inserts %1 at pos %2").arg(Text()).arg(TargetPos());
}

void TInsertCharacterTransform::TransformText(const QString&, QString& aCurrent, TTransformTextMode, int&,
                                              TTransformOwnerMap& ObjArray, bool aStripWhiteSpace, TUserTransformType,
                                              const TBaseOutputTransformList*)
{
    QString seg = Text();
    // A text of spaces alone disappears here when stripping is on, whereas AppendSegment would
    // keep it.
    if (aStripWhiteSpace)
        seg = RemoveBlanks(seg);
    aCurrent += seg;
    ObjArray.insert(ObjArray.end(), size_t(seg.size()), this);
}

// ---- interval texts -------------------------------------------------------

const TPropClass& TNthOutput::ClassProps()
{
    using T = TNthOutput;
    static const TPropClass c(
        "TNthOutput", &TBaseTransformObject::ClassProps(),
        {xlsprops::Str("Text", &T::Text, &T::SetText),
         xlsprops::Int<T, int>("Interval", &T::Interval, &T::SetInterval),
         xlsprops::Bool("IntervalActive", &T::IntervalActive, &T::SetIntervalActive),
         xlsprops::Enum("StartPos", 2, &T::StartPos, &T::SetStartPos),
         xlsprops::Enum("EndPos", 3, &T::EndPos, &T::SetEndPos),
         xlsprops::Int<T, int>("StartNum", &T::StartNum, &T::SetStartNum),
         xlsprops::Int<T, int>("EndNum", &T::EndNum, &T::SetEndNum),
         xlsprops::Bool("OutputAtTop", &T::OutputAtTop, &T::SetOutputAtTop),
         xlsprops::Bool("OutputAtTail", &T::OutputAtTail, &T::SetOutputAtTail)});
    return c;
}

void TNthOutput::SetInterval(int v)
{
    // IsNth divides by the interval, and an interval of 1 would make each position due. The
    // exception leaves the old value in place.
    if (v < 2)
        throw EInvalidEveryNth(QStringLiteral("%1 is not a valid Nth value").arg(v));
    m_interval = v;
}

void TNthOutput::SetStartPos(TOutputStreamStartPosition v)
{
    m_startPos = v;
    // Resets the number because IsNth adds it to an offset end even when the start is the
    // beginning of the output; an old value would shift that end.
    if (v == sspBOF)
        m_startNum = 0;
}

void TNthOutput::SetEndPos(TOutputStreamEndPosition v)
{
    m_endPos = v;
    if (v == sepEOF)
        m_endNum = 0;
}

// p is a 1-based position, and multiples are counted from 1, not from the start line. Interval 5,
// start 7 and an offset end of 10 allow 7 to 17, so 10 and 15 are due.
bool TNthOutput::IsNth(int p) const
{
    if (!IntervalActive())
        return false;
    if (!(m_startPos == sspBOF || p >= m_startNum))
        return false;
    // The sum is taken in 64 bits, since two large int values could overflow.
    const bool inEnd = m_endPos == sepEOF || (m_endPos == sepExact && p <= m_endNum)
        || (m_endPos == sepOffSet && int64_t(p) <= int64_t(m_startNum) + m_endNum);
    return inEnd && p % m_interval == 0;
}

QString TNthOutput::getOrdinalIndicator(int aPosition)
{
    switch (aPosition % 10) {
    case 1: return QStringLiteral("st entry");
    case 2: return QStringLiteral("nd entry");
    case 3: return QStringLiteral("rd entry");
    default: return QStringLiteral("th entry");
    }
}

QString TNthOutput::GetSummary() const
{
    // Builds a phrase for display: text X every 3 entries that is also a head gives: Text "X",
    // output every 3rd entry, outputs at top.
    const QString textPart = QStringLiteral("Text \"%1\"").arg(m_text);
    QStringList parts;
    if (Enabled() && !IntervalActive() && !m_outputAtTop && !m_outputAtTail)
        parts << textPart + QStringLiteral(" has no options & will produce no output");
    else
        parts << textPart;
    if (IntervalActive()) {
        QString every = QStringLiteral("output every ") + QString::number(m_interval) + getOrdinalIndicator(m_interval);
        if (m_startPos == sspExact)
            every += QStringLiteral(" starting after line %1").arg(m_startNum);
        if (m_endPos == sepOffSet)
            every += QStringLiteral(" ending after %1 entries").arg(m_endNum);
        else if (m_endPos == sepExact)
            every += QStringLiteral(" ending before line %1").arg(m_endNum);
        parts << every;
    }
    if (m_outputAtTop)
        parts << QStringLiteral("outputs at top");
    if (m_outputAtTail)
        parts << QStringLiteral("outputs at bottom");
    QString s = parts.join(QStringLiteral(", "));
    if (!Enabled())
        s += QStringLiteral(" (Disabled)");
    return s;
}

void TNthOutput::Assign(const TNthOutput& Source)
{
    SetInterval(Source.m_interval);
    // Start and end are set directly, since their setters would reset the numbers that belong to
    // them. The text stays as it is.
    m_startPos = Source.m_startPos;
    m_startNum = Source.m_startNum;
    m_endPos = Source.m_endPos;
    m_endNum = Source.m_endNum;
    m_outputAtTop = Source.m_outputAtTop;
    m_outputAtTail = Source.m_outputAtTail;
}

// ---- transform lists -------------------------------------------------------

const TPropClass& TBaseOutputTransformList::ClassProps()
{
    using T = TBaseOutputTransformList;
    static const TPropClass c(
        "TBaseOutputTransformList", nullptr,
        {xlsprops::Bool("Enabled", &T::Enabled, &T::SetEnabled),
         xlsprops::Enum("UserTransformType", 3, &T::UserTransformType, &T::SetUserTransformType),
         xlsprops::Enum("TransformTextMode", 3, &T::TransformTextMode, &T::SetTransformTextMode),
         xlsprops::Bool("CanCrossFerrule", &T::CanCrossFerrule, &T::SetCanCrossFerrule),
         xlsprops::Bool("Modified", &T::Modified, &T::SetModified)});
    return c;
}

TBaseOutputTransformList::~TBaseOutputTransformList()
{
    if (m_ownsObjects)
        for (TBaseTransformObject* o : m_items)
            delete o;
}

int TBaseOutputTransformList::Add(TBaseTransformObject* Value)
{
    m_items.push_back(Value);
    // The original of the positional item added last becomes the sample text, which
    // UpdateCrossFerrule uses as a fallback for the middle position.
    if (auto* p = dynamic_cast<TBasePositionalTransform*>(Value))
        m_sampleText = p->OriginalText();
    m_modified = true;
    UpdateCrossFerrule();
    return Count() - 1;
}

int TBaseOutputTransformList::Remove(TBaseTransformObject* Value)
{
    const int i = IndexOf(Value);
    if (i >= 0) {
        m_items.erase(m_items.begin() + i);
        // An owning list deletes the object, so the caller must not use Value afterwards. With a
        // list that does not own, it stays valid.
        if (m_ownsObjects)
            delete Value;
    }
    m_modified = true;
    UpdateCrossFerrule();
    return i;
}

int TBaseOutputTransformList::Remove(int index)
{
    if (index < 0 || index >= Count())
        return -1;
    TBaseTransformObject* o = m_items[size_t(index)];
    m_items.erase(m_items.begin() + index);
    if (m_ownsObjects)
        delete o;
    m_modified = true;
    return index;
}

void TBaseOutputTransformList::Move(int CurIndex, int NewIndex)
{
    if (CurIndex < 0 || CurIndex >= Count() || NewIndex < 0 || NewIndex >= Count() || CurIndex == NewIndex)
        return;
    TBaseTransformObject* o = m_items[size_t(CurIndex)];
    // NewIndex is the final place, counted after the removal: moving 0 to 2 in A, B, C leaves B, C
    // and then gives B, C, A.
    m_items.erase(m_items.begin() + CurIndex);
    m_items.insert(m_items.begin() + NewIndex, o);
}

int TBaseOutputTransformList::IndexOf(const TBaseTransformObject* Value) const
{
    const auto it = std::find(m_items.begin(), m_items.end(), Value);
    return it == m_items.end() ? -1 : int(it - m_items.begin());
}

void TBaseOutputTransformList::Clear()
{
    // Clearing an empty list does not count as a change, and an earlier change stays marked.
    if (!m_modified)
        m_modified = !m_items.empty();
    if (m_ownsObjects)
        for (TBaseTransformObject* o : m_items)
            delete o;
    m_items.clear();
}

QString TBaseOutputTransformList::OriginalText() const
{
    for (TBaseTransformObject* o : m_items)
        if (auto* p = dynamic_cast<TBasePositionalTransform*>(o))
            return p->OriginalText();
    return QString();
}

void TBaseOutputTransformList::UpdateCrossFerrule()
{
    // Recognises two pieces that swap sides around a one-character separator. "A1-B2" turned into
    // "B2-A1" qualifies: B2 goes from 4 to 1 and A1 from 1 to 4 while "-" stays at 3. The state is
    // reset first, so a list that no longer fits loses it.
    m_userTransformType = ttUserDefined;
    m_canCrossFerrule = false;
    const int count = Count();
    if (count < 3 || count % 2 == 0)
        return;
    const int middle = count / 2;
    auto* M = dynamic_cast<TBasePositionalTransform*>(m_items[size_t(middle)]);
    if (!M)
        return;
    int left = int(m_sampleText.size()) / 2, right = left;
    int middleLen = M->GetLen();
    if (auto* mp = dynamic_cast<TPositionalTransform*>(M)) {
        left = right = mp->StartPos();
    } else {
        // An inserted separator has no start position and counts as one character. The starts of
        // its nearest neighbours stand in as the limits for the two direction tests.
        middleLen = 1;
        for (int i = 1; i <= count / 2; ++i) {
            auto* l = dynamic_cast<TPositionalTransform*>(m_items[size_t(middle - i)]);
            auto* r = dynamic_cast<TPositionalTransform*>(m_items[size_t(middle + i)]);
            if (l)
                left = l->StartPos();
            if (r)
                right = r->StartPos();
            if (l && r)
                break;
        }
    }
    bool forward = false, back = false;
    for (TBaseTransformObject* o : m_items) {
        auto* p = dynamic_cast<TPositionalTransform*>(o);
        if (!p)
            continue;
        // forward means a piece from behind the separator now comes before it, back the opposite.
        // Both are needed, since one alone moves a piece without a swap.
        if (p->StartPos() > right && p->TargetPos() < M->TargetPos())
            forward = true;
        if (p->StartPos() < left && p->TargetPos() > M->TargetPos())
            back = true;
        if (forward && back)
            break;
    }
    if (count == 3 && forward && back && middleLen == 1) {
        m_userTransformType = ttCrossFerrule;
        m_canCrossFerrule = true;
    }
}

const TPropClass& TOutputTransformList::ClassProps()
{
    using T = TOutputTransformList;
    static const TPropClass c("TOutputTransformList", &TBaseOutputTransformList::ClassProps(),
                              {xlsprops::Bool("StripWhitespace", &T::StripWhitespace, &T::SetStripWhitespace),
                               xlsprops::Enum("OutputMode", 2, &T::OutputMode, &T::SetOutputMode),
                               xlsprops::Int<T, int>("StartOutputIndex", &T::StartOutputIndex, &T::SetStartOutputIndex),
                               xlsprops::Int<T, int>("EndOutputIndex", &T::EndOutputIndex, &T::SetEndOutputIndex)});
    return c;
}

void TOutputTransformList::Clear()
{
    TBaseOutputTransformList::Clear();
    // The base Clear leaves the cross-ferrule state alone, so it is worked out again for the empty
    // list. Exclusions are kept.
    UpdateCrossFerrule();
}

bool TOutputTransformList::IndexInRange(int aIndex) const
{
    // A negative end means no upper bound: 3 to -1 takes in 3 and everything above.
    return aIndex >= m_startOutputIndex && (m_endOutputIndex < 0 || aIndex <= m_endOutputIndex);
}

// An index out of range, an excluded text or an empty list returns the input unchanged with
// ObjArray empty, so callers cannot count on an entry per character in those cases.
QString TOutputTransformList::GetOutput(const QString& aInput, int aOutputIndex, TTransformOwnerMap& ObjArray) const
{
    ObjArray.clear();
    if (!IndexInRange(aOutputIndex) || IndexOfExclusion(aInput) >= 0)
        return aInput;
    if (m_items.empty())
        return aInput;
    QString result;
    int offset = 0;
    for (TBaseTransformObject* o : m_items)
        if (auto* p = dynamic_cast<TBasePositionalTransform*>(o))
            p->TransformText(aInput, result, TransformTextMode(), offset, ObjArray, m_stripWhitespace,
                             UserTransformType(), this);
    return result;
}

QString TOutputTransformList::GetOutput(const QString& aInput, int aOutputIndex) const
{
    TTransformOwnerMap map;
    return GetOutput(aInput, aOutputIndex, map);
}

TTransformOwnerMap TOutputTransformList::GetTransformArray(const QString& aInput, int aOutputIndex,
                                                           QString& strOutput) const
{
    TTransformOwnerMap map;
    // Appends to strOutput, while the map covers just the part added here; text already in
    // strOutput has no entries.
    strOutput += GetOutput(aInput, aOutputIndex, map);
    return map;
}

int TOutputTransformList::ExclusionInsertPos(const QString& s, bool& found) const
{
    // The binary search needs the exclusions sorted without regard to case, so new ones must go in
    // at the position returned here.
    const auto it = std::lower_bound(m_exclusions.begin(), m_exclusions.end(), s, [](const QString& a, const QString& b) {
        return a.compare(b, Qt::CaseInsensitive) < 0;
    });
    found = it != m_exclusions.end() && it->compare(s, Qt::CaseInsensitive) == 0;
    return int(it - m_exclusions.begin());
}

void TOutputTransformList::AddExclusion(const QString& aExclusion)
{
    bool found = false;
    const int pos = ExclusionInsertPos(aExclusion, found);
    // Entries that differ in case alone are the same exclusion: after "abc", adding "ABC" changes
    // nothing and the first spelling stays.
    if (!found)
        m_exclusions.insert(pos, aExclusion);
}

void TOutputTransformList::DeleteExclusion(int aIndex)
{
    if (aIndex >= 0 && aIndex < m_exclusions.size())
        m_exclusions.removeAt(aIndex);
}

int TOutputTransformList::IndexOfExclusion(const QString& aText) const
{
    if (m_exclusions.isEmpty())
        return -1;
    bool found = false;
    const int pos = ExclusionInsertPos(aText, found);
    return found ? pos : -1;
}

void TOutputTransformList::SetExcluded(const QString& name, bool v)
{
    const int i = IndexOfExclusion(name);
    if (v && i < 0)
        AddExclusion(name);
    else if (!v && i >= 0)
        DeleteExclusion(i);
}

int TOutputTransformList::IndexOfPos(int aPos, const QString& aSampleText) const
{
    for (int i = 0; i < Count(); ++i) {
        auto* p = dynamic_cast<TPositionalTransform*>(m_items[size_t(i)]);
        if (!p)
            continue;
        // The range runs from a up to but not including b, in 1-based positions, and the first
        // match wins. Start 3 and length 2 cover 3 and 4; in proportional mode an original of 4
        // and a sample of 8 stretch them to 6 to 9.
        int64_t a = p->StartPos(), b = int64_t(p->StartPos()) + p->Len();
        if (TransformTextMode() == ttmProportional && !p->OriginalText().isEmpty()) {
            const double f = double(aSampleText.size()) / double(p->OriginalText().size());
            a = std::llrint(std::nearbyint(double(a) * f));
            b = std::llrint(std::nearbyint(double(b) * f));
        }
        if (a <= aPos && aPos < b)
            return i;
    }
    return -1;
}

plat::JsonObject TOutputTransformList::asJSON() const
{
    plat::JsonObject o;
    auto* self = const_cast<TOutputTransformList*>(this);
    const bool wasModified = Modified();
    // The flag is itself a saved property, so it is lowered while writing; a saved list then reads
    // as unmodified. The caller's value is put back afterwards.
    self->SetModified(false);
    TRttiObjectStreamer::WritePropsToJson(o, this);
    self->SetModified(wasModified);
    plat::JsonArray items;
    for (TBaseTransformObject* t : m_items)
        items.add(t->asJSON());
    o.add(QStringLiteral("Items"), items);
    plat::JsonArray ex;
    for (const QString& s : m_exclusions)
        ex.add(s);
    o.add(QStringLiteral("Exclusions"), ex);
    return o;
}

TBaseTransformObject* TOutputTransformList::CreateItemFor(const plat::JsonObject& item) const
{
    // StartPos must be tested first: moved pieces have a Text key as well, so testing Text first
    // would turn them into insertions.
    if (item.contains(QStringLiteral("StartPos")))
        return new TPositionalTransform;
    if (item.contains(QStringLiteral("Text")))
        return new TInsertCharacterTransform;
    return new TPositionalTransform;
}

void TOutputTransformList::fromJson(const plat::JsonObject& aJsonValue)
{
    TRttiObjectStreamer::ReadPropsFromJson(aJsonValue, this);
    const plat::JsonArray items = JsonArrayMember(aJsonValue, QStringLiteral("Items"));
    // Items are added to those already present; a caller that wants a replacement has to clear the
    // list first.
    for (const plat::JsonValue& v : items) {
        const plat::JsonObject& jo = JsonObjectOf(v);
        std::unique_ptr<TBaseTransformObject> t(CreateItemFor(jo));
        t->fromJson(jo);
        // Add comes after loading because it reads the original text and the positions. Until then
        // the unique_ptr frees the item if loading throws.
        Add(t.release());
    }
    for (const plat::JsonValue& v : JsonArrayMember(aJsonValue, QStringLiteral("Exclusions")))
        if (v.isString())
            AddExclusion(v.toString());
    // Has to come last, since each Add marks the list as modified.
    SetModified(false);
}

QString TOutputTransformList::asJsonString() const
{
    return asJSON().toJsonString();
}

void TOutputTransformList::fromJsonString(const QString& aJsonString)
{
    plat::JsonValue doc;
    try {
        doc = plat::JsonValue::parse(aJsonString);
    } catch (const plat::EJsonError&) {
        // Text that does not parse leaves the list as it was, whereas valid JSON that is not an
        // object, such as an array, throws.
        return; // not JSON: nothing is loaded
    }
    if (!doc.isObject())
        throw plat::EConvertError(QStringLiteral("Invalid class typecast"));
    fromJson(*doc.toObject());
}

const TPropClass& TIntervalTextList::ClassProps()
{
    using T = TIntervalTextList;
    static const TPropClass c("TIntervalTextList", &TOutputTransformList::ClassProps(),
                              {xlsprops::Enum("CollisionPolicy", 3, &T::CollisionPolicy, &T::SetCollisionPolicy)});
    return c;
}

TBaseTransformObject* TIntervalTextList::CreateItemFor(const plat::JsonObject&) const
{
    // The shared loading code calls this, so an interval list gets its own item type whatever keys
    // the object has.
    return new TNthOutput;
}

int TIntervalTextList::ActiveCount() const
{
    int n = 0;
    // Counts the enabled items, including those whose interval is switched off and which serve
    // just as head or tail.
    for (TBaseTransformObject* o : m_items)
        if (o->Enabled())
            ++n;
    return n;
}

void TIntervalTextList::Attach(TStringObjectList& aOutput, TAttachedObjects* aObjects, bool attachObject,
                               TNthOutput* item, int index) const
{
    if (attachObject && aObjects) {
        // The line gets a bare pointer and aObjects the ownership, so aObjects must live at least
        // as long as the output lines.
        auto obj = std::make_unique<TOutputItemTransformList>(item, index);
        aOutput.AddObject(item->Text(), obj.get());
        aObjects->push_back(std::move(obj));
    } else {
        aOutput.AddObject(item->Text(), nullptr);
    }
}

int TIntervalTextList::AddHeaders(TStringObjectList& aOutput, TAttachedObjects* aObjects, bool attachObject) const
{
    int added = 0;
    for (TBaseTransformObject* o : m_items) {
        auto* n = dynamic_cast<TNthOutput*>(o);
        if (n && n->Enabled() && n->OutputAtTop()) {
            Attach(aOutput, aObjects, attachObject, n, -1);
            ++added;
        }
    }
    return added;
}

int TIntervalTextList::AddFooters(TStringObjectList& aOutput, TAttachedObjects* aObjects, int& aLabelIndex,
                                  bool attachObject) const
{
    int added = 0;
    // Goes backwards, so the first text in the list comes out as the last line.
    for (auto it = m_items.rbegin(); it != m_items.rend(); ++it) {
        auto* n = dynamic_cast<TNthOutput*>(*it);
        if (n && n->Enabled() && n->OutputAtTail()) {
            Attach(aOutput, aObjects, attachObject, n, -2);
            ++added;
            if (m_collisionPolicy == ocpFirstIntervalOnly)
                ++aLabelIndex;
        }
    }
    return added;
}

int TIntervalTextList::AddIntervals(TStringObjectList& aOutput, TAttachedObjects* aObjects, int& LabelIndex,
                                    bool attachObject) const
{
    // LabelIndex is the number of entries so far, and the test is for the position after it. With
    // lines A, B, C and X every 2 entries the output is A, X, B, X, C, as X takes positions 2 and
    // 4.
    if (LabelIndex == 0)
        return 0;
    // When every inserted text counts as an entry, texts can keep making the
    // next position due forever (two texts every 2nd entry); no real run adds
    // more than every active text once per position of the longest interval.
    int64_t limit = 1, maxInterval = 2;
    for (TBaseTransformObject* o : m_items)
        if (auto* n = dynamic_cast<TNthOutput*>(o); n && n->Enabled() && n->IntervalActive()) {
            ++limit;
            maxInterval = std::max<int64_t>(maxInterval, n->Interval());
        }
    // Two texts every 2nd entry give (1 + 2) * 2 = 6. Counted one by one they would be due at 2,
    // 4, 6 and so on without end, so the loop stops after three rounds.
    limit *= maxInterval;
    int total = 0;
    for (;;) {
        int c = LabelIndex;
        int added = 0;
        for (TBaseTransformObject* o : m_items) {
            auto* n = dynamic_cast<TNthOutput*>(o);
            // At the largest int, c + 1 would overflow, so nothing is due there.
            if (!n || !n->Enabled() || c == std::numeric_limits<int>::max() || !n->IsNth(c + 1))
                continue;
            Attach(aOutput, aObjects, attachObject, n, c);
            ++added;
            // Moving on at once makes the remaining texts face the next position. With X every 2,
            // Y every 3 and LabelIndex 5, X takes position 6 and Y is tested against 7, so it is
            // not written.
            if (m_collisionPolicy == ocpFirstIntervalOnly)
                ++c;
        }
        if (added > 0) {
            // In the same example this policy writes X and Y and counts them as one entry, ending
            // at 6. Counting each goes to 7, then adds X at 8, Y at 9 and X at 10, and ends there
            // with five texts.
            if (m_collisionPolicy == ocpAllIntervalsAsSingleEntry)
                ++c;
            else if (m_collisionPolicy == ocpAllIntervalsAsMultipleEntries)
                c += added;
        }
        LabelIndex = c;
        total += added;
        if (added == 0 || (m_collisionPolicy == ocpAllIntervalsAsMultipleEntries && total >= limit))
            return total;
    }
}

// ---- free routines ----------------------------------------------------------

QString TStringProcessor::ReduceString(const QString& aInput, TStringReduceOption Option)
{
    auto trim = [](const QString& s) {
        qsizetype a = 0, b = s.size();
        while (a < b && s[a].unicode() <= ' ')
            ++a;
        while (b > a && s[b - 1].unicode() <= ' ')
            --b;
        return s.mid(a, b - a);
    };
    switch (Option) {
    case sroNone:
        return aInput;
    case sroTrim:
        return trim(aInput);
    case sroCompress: {
        QString t = trim(aInput);
        // Tabs become spaces first, so a mixed run shrinks to one space: "A", tab, space, "B"
        // becomes "A B". Line breaks inside the text stay.
        t.replace(QLatin1Char('\t'), QLatin1Char(' '));
        QString r;
        r.reserve(t.size());
        for (QChar c : t)
            if (!(c == QLatin1Char(' ') && !r.isEmpty() && r.back() == QLatin1Char(' ')))
                r += c;
        return r;
    }
    case sroRemove: {
        QString r = aInput;
        // Takes out spaces and tabs but leaves line breaks and other control characters.
        r.remove(QLatin1Char(' '));
        r.remove(QLatin1Char('\t'));
        return r;
    }
    }
    return aInput;
}

int NearestPosition(const std::vector<int>& aPositions, int aTarget, double aFactor)
{
    if (aPositions.empty())
        return 0;
    // A single candidate is taken however far from the target it lies.
    if (aPositions.size() == 1)
        return aPositions.front();
    double best = 2147483647.0;
    int result = aPositions.back();
    for (int p : aPositions) {
        double dist = double(p) - double(aTarget);
        // Positions more than 1 beyond the target are weighted by the factor. For 3 and 8 with
        // target 5 and factor 0.5 the distances are 2 and 1.5, so 8 wins although 3 is nearer.
        if (dist > 1)
            dist *= aFactor;
        // The strict comparison keeps the earlier candidate when two are equally near.
        if (std::fabs(dist) < best) {
            best = std::fabs(dist);
            result = p;
        }
    }
    return result;
}

bool PointInRectInclusive(const QPoint& Point, const QRect& Rect)
{
    // QRect's right and bottom are the last points inside, so a rectangle at 0 with width 10
    // accepts x from 0 to 9.
    return Rect.left() <= Point.x() && Point.x() <= Rect.right() && Rect.top() <= Point.y() && Point.y() <= Rect.bottom();
}

const QStringList& OutputCollisionPolicyNames()
{
    static const QStringList names{QStringLiteral("Only the first matching entry"),
                                   QStringLiteral("All matching entries, count as 1 item"),
                                   QStringLiteral("All matching entries, count each entry")};
    return names;
}

const QStringList& StringReduceOptionNames()
{
    static const QStringList names{QStringLiteral("No action - leave whitespace intact"),
                                   QStringLiteral("Trim leading and trailing space"),
                                   QStringLiteral("Compress multiple spaces into 1 & trim"),
                                   QStringLiteral("Remove all whitespace")};
    return names;
}
