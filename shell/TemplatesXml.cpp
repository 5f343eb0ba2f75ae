#include "shell/TemplatesXml.h"

#include "foundation/FileUtil.h"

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
        if (v > int64_t(INT32_MAX) + 1)
            return false;
        ++i;
    }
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

bool Flag(const QString& text) { return text == QLatin1String("Y"); }

QChar FirstLetter(const QString& text) { return text.isEmpty() ? QLatin1Char('N') : text.at(0).toUpper(); }

int32_t WholeNumber(const QString& text, const QString& element)
{
    int32_t v = 0;
    if (!parseWholeNumber(text, true, v))
        throw ETemplateCatalogueError(
            QStringLiteral("'%1' is not a valid integer value in element %2").arg(text, element));
    return v;
}

int32_t NumberOrZero(const QString& text)
{
    int32_t v = 0;
    return parseWholeNumber(text, false, v) ? v : 0;
}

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

bool TXMLNodeType::Has(const char* name) const { return !Child(name).isNull(); }

QDomElement TXMLNodeType::Child(const char* name) const
{
    return FElement.isNull() ? QDomElement() : FElement.firstChildElement(QLatin1String(name));
}

QString TXMLNodeType::Text(const char* name) const { return Child(name).text(); }

int32_t TXMLNodeType::Number(const char* name, int32_t def) const
{
    const QDomElement e = Child(name);
    return e.isNull() ? def : CatalogueValue::WholeNumber(e.text(), QLatin1String(name));
}

int TXMLNodeType::ChildCount(const char* name) const
{
    int n = 0;
    for (QDomElement e = Child(name); !e.isNull(); e = e.nextSiblingElement(QLatin1String(name)))
        ++n;
    return n;
}

QDomElement TXMLNodeType::ChildAt(const char* name, int index) const
{
    QDomElement e = Child(name);
    for (int i = 0; i < index && !e.isNull(); ++i)
        e = e.nextSiblingElement(QLatin1String(name));
    return e;
}

QString TXMLThermalType::Dials() const
{
    const QString d = Text("Dials");
    return d.isEmpty() ? QStringLiteral("0,0") : d;
}

TXMLItemType TXMLItemTypeList::operator[](int i) const { return TXMLItemType(ChildAt("Item", i)); }

TXMLTemplatesType::TXMLTemplatesType(const QDomDocument& doc) : TXMLNodeType(doc.documentElement()), FDocument(doc) {}

TXMLTemplatesType ParseTemplatesXML(const QByteArray& content, const QString& fileName)
{
    QDomDocument doc;
    QString error;
    int line = 0, column = 0;
    // QDomDocument takes the encoding from the XML declaration (or the
    // byte-order mark), as the file itself says.
    if (!doc.setContent(content, &error, &line, &column))
        throw ETemplateCatalogueError(
            QStringLiteral("%1: %2 (line %3, column %4)").arg(fileName, error).arg(line).arg(column));
    TXMLTemplatesType root(doc);
    if (root.Element().tagName() != QLatin1String("Templates"))
        throw ETemplateCatalogueError(QStringLiteral("%1: the root element is not Templates").arg(fileName));
    if (!root.HasDir())
        throw ETemplateCatalogueError(QStringLiteral("%1: Templates has no dir attribute").arg(fileName));
    return root;
}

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
    return ParseTemplatesXML(stream.Content(), fileName);
}
