/*
 * Reads a catalogue file into a tree of elements and gives typed access to its texts, numbers and
 * lists. LoadTemplatesXML fetches the plain bytes, looks for an earlier parse of the same bytes in
 * a small cache, and otherwise has ParseTemplatesXML build the tree. Callers get light wrappers
 * over that tree; a wrapper without an element answers with empty text, zero children or the given
 * default. The cache is shared by all threads and guarded by its own lock, and its trees are const
 * because several callers may hold the same one.
 */
#include "shell/TemplatesXml.h"

#include "foundation/FileUtil.h"

#include <QFileInfo>
#include <QXmlStreamReader>
#include <algorithm>
#include <deque>
#include <mutex>

namespace {

// Optional blanks, an optional sign, decimal digits, nothing after them
// unless trailing blanks are allowed; false outside the 32-bit range.
bool parseWholeNumber(const QString& text, bool trailingBlanks, int32_t& value)
{
    qsizetype i = 0;
    const qsizetype n = text.size();
    while (i < n && text[i].isSpace())
        ++i;
    bool negative = false;
    if (i < n && (text[i] == QLatin1Char('-') || text[i] == QLatin1Char('+')))
        negative = text[i++] == QLatin1Char('-');
    const qsizetype digits = i;
    int64_t v = 0;
    while (i < n && text[i] >= QLatin1Char('0') && text[i] <= QLatin1Char('9')) {
        v = v * 10 + (text[i].unicode() - '0');
        // Allows 2147483648, one above the maximum, so that "-2147483648" gets through; the range
        // test after the sign is applied refuses it when positive. Checking at each digit also
        // keeps v far from overflowing 64 bits.
        if (v > int64_t(INT32_MAX) + 1)
            return false;
        ++i;
    }
    // Blanks or a sign alone are not a number.
    if (i == digits)
        return false;
    if (trailingBlanks)
        while (i < n && text[i].isSpace())
            ++i;
    if (i != n)
        return false;
    v = negative ? -v : v;
    if (v > INT32_MAX || v < INT32_MIN)
        return false;
    value = int32_t(v);
    return true;
}

} // namespace

namespace CatalogueValue {

// Exactly "Y": "y" and "Yes" count as false.
bool Flag(const QString& text) { return text == QLatin1String("Y"); }

QChar FirstLetter(const QString& text) { return text.isEmpty() ? QLatin1Char('N') : text.at(0).toUpper(); }

// Strict reading for elements that must hold a number: " 12 " gives 12, while empty text and
// "12mm" throw with the element's name.
int32_t WholeNumber(const QString& text, const QString& element)
{
    int32_t v = 0;
    if (!parseWholeNumber(text, true, v))
        throw ETemplateCatalogueError(
            QStringLiteral("'%1' is not a valid integer value in element %2").arg(text, element));
    return v;
}

// The lenient counterpart of WholeNumber: whatever does not parse is 0. Trailing blanks are not
// accepted, so " 12" gives 12 but "12 " gives 0.
int32_t NumberOrZero(const QString& text)
{
    int32_t v = 0;
    return parseWholeNumber(text, false, v) ? v : 0;
}

// Without a comma only x is set and y keeps the caller's value. "3,-12" gives x 3 and y -12; at
// most five characters after the comma are read for y.
void Offset(const QString& text, int32_t& x, int32_t& y)
{
    const qsizetype comma = text.indexOf(QLatin1Char(','));
    if (comma < 0) {
        x = NumberOrZero(text);
        return;
    }
    x = NumberOrZero(text.left(comma));
    y = NumberOrZero(text.mid(comma + 1, 5));
}

// The prefix is case-sensitive, and the letter after it decides in either case. The two longer
// reversed names must match in full: "gftpagedreversed" gives gftPaged. The length test keeps
// at(3) in range.
GFTFormat Layout(const QString& text)
{
    if (!text.startsWith(QLatin1String("gft")) || text.size() < 4)
        return gftPaged;
    switch (text.at(3).toUpper().unicode()) {
    case 'A':
        return gftAcross;
    case 'M':
        return gftMultiRoll;
    case 'P':
        return text == QLatin1String("gftPagedReversed") ? gftPagedReversed : gftPaged;
    case 'R':
        return gftReversed;
    case 'S':
        return gftSingle;
    case 'V':
        return text == QLatin1String("gftVerticalReversed") ? gftVerticalReversed : gftVertical;
    default:
        return gftPaged;
    }
}

} // namespace CatalogueValue

// ---------------------------------------------------------------- nodes

QString TXMLElement::Attribute(const QString& name) const
{
    for (const auto& a : Attributes)
        if (a.first == name)
            return a.second;
    return QString();
}

// Tells an attribute that is missing from one that is empty, which Attribute cannot.
bool TXMLElement::HasAttribute(const QString& name) const
{
    return std::any_of(Attributes.begin(), Attributes.end(), [&](const auto& a) { return a.first == name; });
}

// Finds the first direct child of that name. The pointer belongs to the tree and lives no longer
// than it.
const TXMLElement* TXMLElement::Child(QLatin1String name) const
{
    for (const auto& c : Children)
        if (c->Name == name)
            return c.get();
    return nullptr;
}

const TXMLElement* TXMLNodeType::Child(const char* name) const
{
    return FElement ? FElement->Child(QLatin1String(name)) : nullptr;
}

QString TXMLNodeType::Text(const char* name) const
{
    const TXMLElement* e = Child(name);
    return e ? e->Text : QString();
}

QString TXMLNodeType::Attribute(const char* name) const
{
    return FElement ? FElement->Attribute(QLatin1String(name)) : QString();
}

// The default stands in only for a missing element; one that is present but empty throws, as other
// text would.
int32_t TXMLNodeType::Number(const char* name, int32_t def) const
{
    const TXMLElement* e = Child(name);
    return e ? CatalogueValue::WholeNumber(e->Text, QLatin1String(name)) : def;
}

int TXMLNodeType::ChildCount(const char* name) const
{
    if (!FElement)
        return 0;
    const QLatin1String n(name);
    return int(std::count_if(FElement->Children.begin(), FElement->Children.end(),
                             [&](const auto& c) { return c->Name == n; }));
}

const TXMLElement* TXMLNodeType::ChildAt(const char* name, int index) const
{
    if (!FElement || index < 0)
        return nullptr;
    const QLatin1String n(name);
    // The index counts down only on a matching name, since && skips the decrement otherwise. For
    // index 1 in A, Split, B, Split the first Split lowers it to 0 and the second is returned.
    for (const auto& c : FElement->Children)
        if (c->Name == n && index-- == 0)
            return c.get();
    return nullptr;
}

QString TXMLSplitsType::Split(int i) const
{
    const TXMLElement* e = ChildAt("Split", i);
    return e ? e->Text : QString();
}

QString TXMLAliasesType::Alias(int i) const
{
    const TXMLElement* e = ChildAt("Alias", i);
    return e ? e->Text : QString();
}

// Empty text becomes "0,0"; readItem asks HasDials first, so a missing element does not bring that
// value into an entry.
QString TXMLThermalType::Dials() const
{
    const QString d = Text("Dials");
    return d.isEmpty() ? QStringLiteral("0,0") : d;
}

TXMLItemType TXMLItemTypeList::operator[](int i) const { return Wrap<TXMLItemType>(ChildAt("Item", i)); }

// Gathers the items in one pass, whereas operator[] counts from the first child at each call.
std::vector<TXMLItemType> TXMLItemTypeList::All() const
{
    std::vector<TXMLItemType> items;
    if (FElement)
        for (const auto& c : FElement->Children)
            if (c->Name == QLatin1String("Item"))
                items.push_back(Wrap<TXMLItemType>(c.get()));
    return items;
}

namespace {

// Items nest to any depth in the format; a file nested deeper than this is
// refused rather than walked (the tiles are built recursively).
constexpr int kMaxCatalogueDepth = 64;

// Element names repeat thousands of times in a catalogue: one shared text
// per name instead of an allocation per element.
QString internedName(QStringView name)
{
    // Per thread, so no lock is needed. QString shares its data between copies, so a repeated name
    // costs no allocation. The limit of 256 bounds the linear search; further names are simply
    // allocated.
    static thread_local std::vector<QString> names;
    for (const QString& n : names)
        if (n == name)
            return n;
    if (names.size() < 256)
        names.push_back(name.toString());
    return name.toString();
}

} // namespace

TXMLTemplatesType ParseTemplatesXML(const QByteArray& content, const QString& fileName)
{
    // The reader takes the encoding from the XML declaration (or the
    // byte-order mark), as the file itself says.
    QXmlStreamReader reader(content);
    auto root = std::make_shared<TXMLElement>();
    // The chain of elements not yet closed, innermost last. The raw pointers stay valid while
    // Children grows, because each element is held by its own unique_ptr.
    std::vector<TXMLElement*> open;
    bool seenRoot = false;
    while (!reader.atEnd()) {
        switch (reader.readNext()) {
        case QXmlStreamReader::StartElement: {
            TXMLElement* e;
            if (open.empty()) {
                if (seenRoot)
                    reader.raiseError(QStringLiteral("more than one root element"));
                seenRoot = true;
                e = root.get();
            } else {
                // Level 64 is accepted and level 65 refused. The raised error ends the loop, so
                // the element that was not pushed never meets its end tag.
                if (int(open.size()) >= kMaxCatalogueDepth) {
                    reader.raiseError(QStringLiteral("elements nested too deeply"));
                    break;
                }
                open.back()->Children.push_back(std::make_unique<TXMLElement>());
                e = open.back()->Children.back().get();
            }
            e->Name = internedName(reader.name());
            for (const QXmlStreamAttribute& a : reader.attributes())
                e->Attributes.emplace_back(a.qualifiedName().toString(), a.value().toString());
            open.push_back(e);
            break;
        }
        case QXmlStreamReader::EndElement:
            open.pop_back();
            break;
        // Text is appended because the reader may deliver it in several pieces. Blanks are dropped
        // only once the element has a child, so an element holding nothing but blanks keeps them.
        case QXmlStreamReader::Characters:
            // The layout between elements is no element's text.
            if (!open.empty() && !(reader.isWhitespace() && !open.back()->Children.empty()))
                open.back()->Text += reader.text();
            break;
        default:
            break;
        }
    }
    // Catches the errors raised above as well as malformed or truncated XML; the partly built tree
    // is released.
    if (reader.hasError())
        throw ETemplateCatalogueError(QStringLiteral("%1: %2 (line %3, column %4)")
                                          .arg(fileName, reader.errorString())
                                          .arg(reader.lineNumber())
                                          .arg(reader.columnNumber()));
    if (!seenRoot || root->Name != QLatin1String("Templates"))
        throw ETemplateCatalogueError(QStringLiteral("%1: the root element is not Templates").arg(fileName));
    TXMLTemplatesType templates(root);
    if (!templates.HasDir())
        throw ETemplateCatalogueError(QStringLiteral("%1: Templates has no dir attribute").arg(fileName));
    return templates;
}

namespace {

// A parsed catalogue file: the content it was parsed from (the plain bytes,
// after the container) and its tree.
struct TParsedCatalogue {
    QString Path;
    // Compared in full on a lookup, so a changed file is noticed without relying on its time
    // stamp.
    QByteArray Content;
    // Shared with the callers: a tree pushed out of the cache lives on while a wrapper still holds
    // it.
    std::shared_ptr<const TXMLElement> Root;
};

// A browser reads the root catalogue, its sub-catalogues and the layouts.
constexpr size_t kKeptCatalogues = 8;

struct TCatalogueCache {
    std::mutex Lock;
    bool Enabled = true;
    std::deque<TParsedCatalogue> Files; // most recently used first
};

TCatalogueCache& catalogueCache()
{
    static TCatalogueCache cache;
    return cache;
}

} // namespace

// Switching off keeps the stored trees. They may serve again after switching on, since a hit still
// needs equal content.
void SetTemplatesXmlCacheEnabled(bool on)
{
    TCatalogueCache& c = catalogueCache();
    std::lock_guard<std::mutex> lock(c.Lock);
    c.Enabled = on;
}

bool TemplatesXmlCacheEnabled()
{
    TCatalogueCache& c = catalogueCache();
    std::lock_guard<std::mutex> lock(c.Lock);
    return c.Enabled;
}

// The file is read on every call; a cache hit saves only the parsing. Read errors leave as
// ETemplateCatalogueError, so callers have one type to catch.
TXMLTemplatesType LoadTemplatesXML(const QString& fileName)
{
    TLockedStream stream;
    try {
        if (!stream.LoadFromFile(fileName, DataFileKey()))
            throw ETemplateCatalogueError(QStringLiteral("Unable to read %1").arg(fileName));
    } catch (const ETemplateCatalogueError&) {
        throw;
    } catch (const plat::Exception& e) {
        throw ETemplateCatalogueError(e.Message());
    }
    const QByteArray content = stream.Content();
    // Made absolute so that a relative and an absolute spelling of one file share an entry.
    const QString path = QFileInfo(fileName).absoluteFilePath();
    TCatalogueCache& cache = catalogueCache();
    {
        std::lock_guard<std::mutex> lock(cache.Lock);
        if (!cache.Enabled)
            return ParseTemplatesXML(content, fileName);
        for (auto it = cache.Files.begin(); it != cache.Files.end(); ++it)
            if (it->Path == path && it->Content == content) {
                // Copied before the erase, which invalidates the iterator; the entry then moves to
                // the front as the most recently used.
                TParsedCatalogue hit = *it;
                cache.Files.erase(it);
                cache.Files.push_front(hit);
                return TXMLTemplatesType(hit.Root);
            }
    }
    // Parsed outside the lock; a file that fails is not kept.
    const TXMLTemplatesType parsed = ParseTemplatesXML(content, fileName);
    std::lock_guard<std::mutex> lock(cache.Lock);
    // The lock was free during the parse, so the switch is tested again and another thread may
    // have stored this path. Erasing by path first leaves one entry per file.
    if (cache.Enabled) {
        std::erase_if(cache.Files, [&](const TParsedCatalogue& f) { return f.Path == path; });
        cache.Files.push_front({path, content, parsed.Root()});
        // One entry was added, so dropping the least recently used one is enough to return to the
        // limit.
        if (cache.Files.size() > kKeptCatalogues)
            cache.Files.pop_back();
    }
    return parsed;
}
