/*
 * Turns entry numbers into texts that go before or after an output string, and moves the settings
 * behind them to and from JSON. TCellDecoratorSet holds a prefix list and a suffix list. A list
 * passes a string through its decorators in turn; each decorator asks GetIteration for the text of
 * the entry and joins it on the side its own type names. Separators cycle through a string list,
 * while sequences leave the work to TSeqData. The property tables from ClassProps drive the
 * streaming, and the comma text functions give the separators a one-line form that can be read
 * back.
 */
#include "import/classCellDecorators.h"

#include <algorithm>
#include <limits>

// ---- comma text ------------------------------------------------------------

QString StringsToCommaText(const QStringList& list)
{
    // An empty list also joins to an empty text, so a list of one empty string is written as two
    // quotes; CommaTextToStrings then gives back one empty item instead of none.
    if (list.size() == 1 && list.front().isEmpty())
        return QStringLiteral("\"\"");
    QStringList out;
    out.reserve(list.size());
    for (const QString& s : list) {
        // Blanks, commas and quotes could split or change an unquoted item on the way back, so
        // such an item is quoted and its own quotes are doubled: a b becomes "a b", and c"d
        // becomes "c""d".
        bool quote = false;
        for (QChar c : s)
            if (c.unicode() <= ' ' || c == QLatin1Char('"') || c == QLatin1Char(',')) {
                quote = true;
                break;
            }
        if (quote) {
            QString q = s;
            q.replace(QLatin1String("\""), QLatin1String("\"\""));
            out << QLatin1Char('"') + q + QLatin1Char('"');
        } else {
            out << s;
        }
    }
    return out.join(QLatin1Char(','));
}

// Walks the text item by item: a quoted item runs to its closing quote, an unquoted one to the
// next blank or comma, and blanks around items are skipped. Blanks alone also part items, so a b,c
// gives three.
QStringList CommaTextToStrings(const QString& text)
{
    QStringList r;
    const qsizetype L = text.size();
    qsizetype p = 0;
    auto isSpace = [&](qsizetype i) { return i < L && text[i].unicode() >= 1 && text[i].unicode() <= ' '; };
    while (isSpace(p))
        ++p;
    while (p < L) {
        QString s;
        if (text[p] == QLatin1Char('"')) {
            ++p;
            while (p < L) {
                // A doubled quote stands for one quote inside the item and the walk goes on; a
                // single one closes the item. Without a closing quote the item runs to the end of
                // the text.
                if (text[p] == QLatin1Char('"')) {
                    if (p + 1 < L && text[p + 1] == QLatin1Char('"')) {
                        s += QLatin1Char('"');
                        p += 2;
                        continue;
                    }
                    ++p;
                    break;
                }
                s += text[p++];
            }
        } else {
            const qsizetype start = p;
            while (p < L && text[p].unicode() > ' ' && text[p] != QLatin1Char(','))
                ++p;
            s = text.mid(start, p - start);
        }
        r << s;
        while (isSpace(p))
            ++p;
        if (p < L && text[p] == QLatin1Char(',')) {
            // A comma that ends the text has an empty item after it which the outer loop would not
            // see: "a," gives a and an empty string.
            if (p + 1 >= L)
                r << QString();
            do
                ++p;
            while (isSpace(p));
        }
    }
    return r;
}

// ---- decorators ------------------------------------------------------------

const TPropClass& TBaseCellDecorator::ClassProps()
{
    using T = TBaseCellDecorator;
    static const TPropClass c("TBaseCellDecorator", nullptr,
                              {xlsprops::Bool("Cogged", &T::Cogged, &T::SetCogged),
                               xlsprops::Enum("DecoratorType", 2, &T::DecoratorType, &T::SetDecoratorType),
                               xlsprops::Bool("Enabled", &T::Enabled, &T::SetEnabled)});
    return c;
}

// Copies only what both kinds have. The overrides call this first and then add their own data if
// Dest is of their class, so assigning separators to a sequence moves just the three shared
// settings.
void TBaseCellDecorator::AssignTo(TBaseCellDecorator* Dest) const
{
    if (!Dest)
        throw plat::Exception(QStringLiteral("Cannot assign a decorator to nil"));
    // Cogged goes through the virtual accessors because TCellSequence keeps the flag in its own
    // data, not in m_cogged.
    Dest->SetCogged(Cogged());
    Dest->SetDecoratorType(m_type);
    Dest->SetEnabled(m_enabled);
}

QString TBaseCellDecorator::AddTo(const QString& aInputString, int64_t ArrayIndex)
{
    const QString it = GetIteration(ArrayIndex);
    // A disabled decorator yields an empty text, so the input comes back unchanged.
    return m_type == ltPrefix ? it + aInputString : aInputString + it;
}

plat::JsonObject TBaseCellDecorator::asJSON() const
{
    plat::JsonObject o;
    TRttiObjectStreamer::WritePropsToJson(o, this);
    return o;
}

void TBaseCellDecorator::fromJson(const plat::JsonObject& aJsonValue)
{
    TRttiObjectStreamer::ReadPropsFromJson(aJsonValue, this);
}

const TPropClass& TCellSeparators::ClassProps()
{
    using T = TCellSeparators;
    static const TPropClass c("TCellSeparators", &TBaseCellDecorator::ClassProps(),
                              {xlsprops::Str("CommaText", &T::CommaText, &T::SetCommaText)});
    return c;
}

QString TCellSeparators::GetIteration(int64_t index)
{
    if (m_texts.isEmpty() || !Enabled())
        return QString();
    // Entries wrap round the list, and a negative index counts from the end: with three texts, 4
    // takes the second and -1 gives -1 + 3 = 2, the last. The test for an empty list has to come
    // first, as a remainder by 0 is undefined.
    int64_t i = index % m_texts.size();
    if (i < 0)
        i += m_texts.size();
    return m_texts[qsizetype(i)];
}

QString TCellSeparators::Summary() const
{
    // The three arguments go in together in one pass, so a %1 within the comma text is not taken
    // for a place marker.
    return QStringLiteral("%1 (%2) %3")
        .arg(Cogged() ? QStringLiteral("Repeated Separators") : QStringLiteral("Separators"), CommaText(), CogMark());
}

QString TCellSeparators::ShortSummary() const
{
    return CommaText() + CogMark();
}

void TCellSeparators::AssignTo(TBaseCellDecorator* Dest) const
{
    TBaseCellDecorator::AssignTo(Dest);
    if (auto* d = dynamic_cast<TCellSeparators*>(Dest); d && d != this)
        d->m_texts = m_texts;
}

void TCellSeparators::AddStrings(const QStringList& aValue)
{
    // Empty strings are left out here, whereas Add and SetCommaText keep them.
    for (const QString& s : aValue)
        if (!s.isEmpty())
            m_texts << s;
}

QString TCellSeparators::CommaText() const
{
    return StringsToCommaText(m_texts);
}

void TCellSeparators::SetCommaText(const QString& v)
{
    m_texts = CommaTextToStrings(v);
}

TCellSequence::TCellSequence()
{
    m_seq.FStep = 1;
    m_seq.FRepeat = 1;
    m_seq.nBase = 10;
    m_seq.FStart = QStringLiteral("1");
    m_seq.FEnd = QStringLiteral("100");
}

const TPropClass& TCellSequence::ClassProps()
{
    using T = TCellSequence;
    // TCellDecoratorList::fromJson tells a sequence from separators by the name StartValue, so
    // renaming this property would make stored sequences load as separators.
    static const TPropClass c("TCellSequence", &TBaseCellDecorator::ClassProps(),
                              {xlsprops::Str("StartValue", &T::StartValue, &T::SetStartValue),
                               xlsprops::Str("EndValue", &T::EndValue, &T::SetEndValue),
                               xlsprops::Int<T, int>("StepBy", &T::StepBy, &T::SetStepBy),
                               xlsprops::Int<T, int>("RepeatCount", &T::RepeatCount, &T::SetRepeatCount),
                               xlsprops::Str("Prefix", &T::Prefix, &T::SetPrefix),
                               xlsprops::Str("Suffix", &T::Suffix, &T::SetSuffix),
                               xlsprops::Bool("FrontFill", &T::FrontFill, &T::SetFrontFill),
                               xlsprops::Int<T, int>("nMod", &T::nMod, &T::SetnMod),
                               xlsprops::Int<T, int>("nBase", &T::nBase, &T::SetnBase)});
    return c;
}

QString TCellSequence::GetIteration(int64_t index)
{
    return Enabled() ? m_seq.Iterate(index) : QString();
}

int TCellSequence::GetCount() const
{
    const int64_t r = m_seq.Range();
    // Clamped before the cast: a range of 3000000000 would otherwise turn into -1294967296.
    return int(std::clamp<int64_t>(r, std::numeric_limits<int>::min(), std::numeric_limits<int>::max()));
}

QString TCellSequence::Summary() const
{
    return QStringLiteral("%1 (%2..%3) %4").arg(QStringLiteral("Sequence"), StartValue(), EndValue(), CogMark());
}

QString TCellSequence::ShortSummary() const
{
    return QStringLiteral("%1..%2%3").arg(StartValue(), EndValue(), CogMark());
}

void TCellSequence::AssignTo(TBaseCellDecorator* Dest) const
{
    TBaseCellDecorator::AssignTo(Dest);
    if (auto* d = dynamic_cast<TCellSequence*>(Dest); d && d != this) {
        // The base call has just set Cogged on the target. It is put back after SetFrom, so the
        // flag ends as the base left it, whatever SetFrom does to that field.
        const bool cogged = d->m_seq.Cogged;
        d->m_seq.SetFrom(m_seq);
        d->m_seq.Cogged = cogged;
    }
}

// ---- decorator lists ---------------------------------------------------------

const TPropClass& TCellDecoratorList::ClassProps()
{
    using T = TCellDecoratorList;
    static const TPropClass c("TCellDecoratorList", nullptr,
                              {xlsprops::Bool("Enabled", &T::Enabled, &T::SetEnabled),
                               xlsprops::Enum("ListType", 2, &T::ListType, &T::SetListType)});
    return c;
}

// Returns the index of the new item. The decorator keeps its own type, and AddTo goes by that one,
// so the caller sets it or calls SetListType afterwards.
int TCellDecoratorList::Add(TBaseCellDecorator* aDecorator)
{
    m_items.push_back(aDecorator);
    return Count() - 1;
}

void TCellDecoratorList::Remove(TBaseCellDecorator* aDecorator)
{
    // A pointer that is not in the list is neither removed nor deleted.
    const int i = IndexOf(aDecorator);
    if (i < 0)
        return;
    m_items.erase(m_items.begin() + i);
    if (m_ownsObjects)
        delete aDecorator;
}

void TCellDecoratorList::Move(int CurIndex, int NewIndex)
{
    if (CurIndex < 0 || CurIndex >= Count() || NewIndex < 0 || NewIndex >= Count() || CurIndex == NewIndex)
        return;
    // NewIndex is the place in the finished list, because the item is taken out before it goes
    // back in: moving 0 to 2 in A B C leaves B C and then gives B C A.
    TBaseCellDecorator* d = m_items[size_t(CurIndex)];
    m_items.erase(m_items.begin() + CurIndex);
    m_items.insert(m_items.begin() + NewIndex, d);
}

int TCellDecoratorList::IndexOf(const TBaseCellDecorator* aCellDecorator) const
{
    const auto it = std::find(m_items.begin(), m_items.end(), aCellDecorator);
    return it == m_items.end() ? -1 : int(it - m_items.begin());
}

void TCellDecoratorList::Clear()
{
    if (m_ownsObjects)
        for (TBaseCellDecorator* d : m_items)
            delete d;
    m_items.clear();
}

void TCellDecoratorList::SetListType(TDecoratorListType v)
{
    m_listType = v;
    for (TBaseCellDecorator* d : m_items)
        d->SetDecoratorType(v);
}

QString TCellDecoratorList::AddTo(const QString& aInputString, int64_t ArrayIndex) const
{
    QString s = aInputString;
    // Each decorator wraps the result of the one before, so the first stays nearest the input:
    // prefixes p1 and p2 turn x into p2p1x, suffixes s1 and s2 give xs1s2. The list's Enabled flag
    // plays no part here.
    for (TBaseCellDecorator* d : m_items)
        s = d->AddTo(s, ArrayIndex);
    return s;
}

int TCellDecoratorList::MaxRangeCount()
{
    for (TBaseCellDecorator* d : m_items)
        if (d->Cogged() && d->Count() > m_maxCogged)
            m_maxCogged = d->Count();
    return m_maxCogged;
}

int TCellDecoratorList::MeanCount() const
{
    // The result is at least 1, also for an empty list. The division drops the fraction, so counts
    // 3 and 4 give 3. The sum is 64-bit because a single count can already reach the largest int.
    if (m_items.empty())
        return 1;
    int64_t sum = 0;
    for (TBaseCellDecorator* d : m_items)
        sum += d->Count();
    return int(std::max<int64_t>(sum / int64_t(m_items.size()), 1));
}

plat::JsonObject TCellDecoratorList::AsJson() const
{
    plat::JsonObject o;
    TRttiObjectStreamer::WritePropsToJson(o, this);
    plat::JsonArray items;
    for (TBaseCellDecorator* d : m_items)
        items.add(d->asJSON());
    o.add(QStringLiteral("Items"), items);
    return o;
}

void TCellDecoratorList::fromJson(const plat::JsonValue& aJsonValue)
{
    // Checked before Clear, so a value of the wrong kind leaves the list as it was. A throw
    // further down leaves the items read up to then.
    if (!aJsonValue.isObject())
        throw EJsonLoadException(QStringLiteral("Input value is not object in TCellDecoratorListHelper.fromJson"));
    const plat::JsonObject& o = *aJsonValue.toObject();
    Clear();
    TRttiObjectStreamer::ReadPropsFromJson(o, this);
    for (const plat::JsonValue& v : JsonArrayMember(o, QStringLiteral("Items"))) {
        const plat::JsonObject& jo = JsonObjectOf(v);
        // Holds the decorator while its properties are read, so a throw there frees it; the list
        // takes it over only when it is complete.
        std::unique_ptr<TBaseCellDecorator> d;
        if (jo.contains(QStringLiteral("StartValue")))
            d = std::make_unique<TCellSequence>();
        else
            d = std::make_unique<TCellSeparators>();
        d->fromJson(jo);
        Add(d.release());
    }
}

TCellDecoratorSet::TCellDecoratorSet(TXLSNotifyEvent aOnChangeHandler)
    : OnChange(std::move(aOnChangeHandler)),
      m_prefixes(std::make_unique<TCellDecoratorList>(true)),
      m_suffixes(std::make_unique<TCellDecoratorList>(true))
{
    m_prefixes->SetListType(ltPrefix);
    m_suffixes->SetListType(ltSuffix);
}

void TCellDecoratorSet::Clear()
{
    // OnChange is not called here, unlike in Switch.
    m_prefixes->Clear();
    m_suffixes->Clear();
}

bool TCellDecoratorSet::CanSwitch() const
{
    // One side that is both enabled and filled is enough; the other may be empty, and Switch then
    // just moves the items across.
    return (m_prefixes->Enabled() && m_prefixes->Count() > 0) || (m_suffixes->Enabled() && m_suffixes->Count() > 0);
}

void TCellDecoratorSet::Switch()
{
    // Only the pointers change places, so a list fetched earlier through Prefixes is the suffix
    // list afterwards. The types have to be set again, or the decorators would go on joining on
    // their old side.
    std::swap(m_prefixes, m_suffixes);
    m_prefixes->SetListType(ltPrefix);
    m_suffixes->SetListType(ltSuffix);
    if (OnChange)
        OnChange(this);
}

plat::JsonObject TCellDecoratorSet::AsJson() const
{
    plat::JsonObject o;
    o.add(QStringLiteral("Prefix"), m_prefixes->AsJson());
    o.add(QStringLiteral("Suffix"), m_suffixes->AsJson());
    return o;
}

void TCellDecoratorSet::fromJson(const plat::JsonValue& aJsonValue)
{
    // Takes the place of an absent member, so both halves go through the object check of the list.
    // The prefixes are read first: if the suffixes throw, the prefixes have already been replaced.
    static const plat::JsonValue missing;
    const plat::JsonObject& o = JsonObjectOf(aJsonValue);
    const plat::JsonValue* prefix = o.find(QStringLiteral("Prefix"));
    const plat::JsonValue* suffix = o.find(QStringLiteral("Suffix"));
    m_prefixes->fromJson(prefix ? *prefix : missing);
    m_suffixes->fromJson(suffix ? *suffix : missing);
}
