#include "import/classCSVParser.h"

namespace {

// The whole string is one run.
class TCSVStringTextReader : public TCSVTextReader {
public:
    explicit TCSVStringTextReader(const QString& s)
    {
        m_p = reinterpret_cast<const char16_t*>(s.constData());
        m_end = m_p + s.size();
    }
};

QString activeError(const char* what)
{
    return QStringLiteral("Modifying %1 input parameter.\rCannot change properties whilst CSV Reader is active")
        .arg(QLatin1String(what));
}

} // namespace

TrfcCSVReader::TrfcCSVReader() = default;

TrfcCSVReader::~TrfcCSVReader() { reset(); }

// Options change only while the reader is inactive; an equal value is no change.
template <class T>
void TrfcCSVReader::setOption(T& field, T v, const QString& error)
{
    if (v == field) return;
    if (m_active) throw ECSVParserException(error);
    field = v;
}

void TrfcCSVReader::SetFieldCount_AutoDetect(bool v) { setOption(m_autoDetect, v, activeError("FieldCount_AutoDetect")); }
void TrfcCSVReader::SetHeaderPresent(bool v) { setOption(m_headerPresent, v, activeError("HeaderPresent")); }
void TrfcCSVReader::SetFieldSeparatorCharCode(int v) { setOption(m_separator, v & 0xFFFF, activeError("FieldSeparatorCharCode")); }
void TrfcCSVReader::SetUseFieldQuoting(bool v) { setOption(m_useQuoting, v, activeError("UseFieldDblQuoting")); }
void TrfcCSVReader::SetQuoteCharCode(int v) { setOption(m_quote, v & 0xFFFF, activeError("QuoteCharCode")); }
// The misspelling is the program's own message.
void TrfcCSVReader::SetIgnoreEmptyLines(bool v)
{
    setOption(m_ignoreEmptyLines, v,
              QStringLiteral("Modifuing IgnoreEmptyLines input parameter.\rCannot change properties whilst CSV Reader is active"));
}
void TrfcCSVReader::SetASCIIonly(bool v) { setOption(m_asciiOnly, v, activeError("ASCIIonly")); }
void TrfcCSVReader::SetIgnoreSpecialCharacters(bool v) { setOption(m_ignoreSpecial, v, activeError("IgnoreSpecialCharacters")); }

void TrfcCSVReader::SetFieldCount(int n)
{
    if (n < 0 || n == FieldCount()) return;
    if (m_active && !m_detecting)
        throw ECSVParserException(QStringLiteral("Modifying field count.\rCannot change properties whilst CSV Reader is active"));
    while (FieldCount() < n)
        m_fields.push_back(std::make_unique<TrfcCSVField>());
    m_fields.resize(size_t(n));
}

TrfcCSVField& TrfcCSVReader::Fields(int index)
{
    if (index < 0 || index >= FieldCount())
        throw ECSVArgumentOutOfRange(QStringLiteral("Argument out of range"));
    return *m_fields[size_t(index)];
}

void TrfcCSVReader::reset()
{
    m_detecting = false;
    m_reader.reset();
    for (auto& f : m_fields) {
        f->Name.clear();
        f->Value.clear();
    }
    m_buffer.clear();
    m_lastField = -1;
    m_lastRecord = -1;
    m_bof = m_eof = false;
    m_readingHeader = false;
    m_state = psChkBegOfRecord;
}

void TrfcCSVReader::SetActive(bool v)
{
    if (v == m_active) return;
    if (!v) {
        reset();
        m_active = false;
        return;
    }
    try {
        openReader();
    } catch (...) {
        reset();
        m_active = false;
        throw;
    }
}

void TrfcCSVReader::openReader()
{
    reset();
    m_reader = CreateTextReader();
    m_active = true;
    m_bof = true;
    const bool empty = !m_reader || m_reader->Peek() < 0;
    m_eof = empty;
    if (m_autoDetect && !empty) {
        m_detecting = true;
        m_fields.clear();
    }
    if (m_headerPresent && !empty) {
        m_readingHeader = true;
        readRecord();
        m_readingHeader = false;
    }
    if (!m_eof)
        readRecord();
}

void TrfcCSVReader::Next()
{
    if (!m_active)
        throw ECSVParserException(QStringLiteral("Getting next record.\rCannot change properties whilst CSV Reader is inactive"));
    if (m_eof) return;
    try {
        readRecord();
    } catch (...) {
        Close();
        throw;
    }
}

void TrfcCSVReader::parserError(const QString& text) const
{
    throw ECSVParserException(text + QStringLiteral("\r\nRecord #: %1; Field #: %2 (both start from 1)")
                                         .arg(m_lastRecord + 2)
                                         .arg(m_lastField + 2));
}

TrfcCSVReader::CharClass TrfcCSVReader::readChar()
{
    for (;;) {
        const int c = m_reader ? m_reader->Read() : -1;
        m_lastChar = c;
        if (c < 0) return ccEnd;
        if (c == 13) return ccCR;
        if (c == 10) return ccLF;
        if (c == m_separator) return ccSeparator;
        if (c == m_quote) return ccQuote;
        // A NUL is a character like any other control character: ending the
        // input there would drop every record after it without a word.
        const bool special = c < 32 || (m_asciiOnly && c > 126);
        if (!special) return ccOrdinary;
        if (m_ignoreSpecial) continue;
        parserError(QStringLiteral("Invalid character (HexCode = %1). Input file is invalid.")
                        .arg(uint(c), 8, 16, QLatin1Char('0')));
    }
}

void TrfcCSVReader::readRecord()
{
    m_stop = false;
    auto append = [this] { m_buffer.push_back(char16_t(m_lastChar)); };
    auto openQuote = [this, &append] {
        if (m_useQuoting) {
            m_state = psQuoted;
        } else {
            append();
            m_state = psNotQuoted;
        }
    };
    auto endRecord = [this] {
        EndOfField();
        EndOfRecord();
    };
    auto emptyLine = [this, &endRecord] {
        if (!m_ignoreEmptyLines) endRecord();
    };
    auto formatError = [this] {
        m_state = psChkBegOfRecord;
        parserError(QStringLiteral("Wrong format of field value."));
    };
    // Characters that every state inside a field just appends.
    const auto plain = [sep = char16_t(m_separator), quote = char16_t(m_quote), ascii = m_asciiOnly](char16_t c) {
        return c >= 32 && c != sep && c != quote && (!ascii || c <= 126);
    };
    while (!m_stop) {
        if (m_reader && (m_state == psNotQuoted || m_state == psQuoted)) {
            const std::u16string_view run = m_reader->ReadWhile(plain);
            m_buffer.append(run);
        }
        const CharClass cc = readChar();
        switch (m_state) {
        case psChkBegOfRecord:
        case psChkAfterCR: {
            const bool afterCR = m_state == psChkAfterCR;
            switch (cc) {
            case ccOrdinary: append(); m_state = psNotQuoted; break;
            case ccQuote: openQuote(); break;
            case ccSeparator: EndOfField(); m_state = psChkBegOfField; break;
            case ccCR: emptyLine(); m_state = psChkAfterCR; break;
            case ccLF:
                if (!afterCR) emptyLine();
                m_state = psChkBegOfRecord;
                break;
            case ccEnd:
                m_eof = true;
                m_reader.reset();
                for (auto& f : m_fields) f->Value.clear();
                m_state = psChkBegOfRecord;
                m_stop = true;
                break;
            }
            break;
        }
        case psChkBegOfField:
        case psNotQuoted:
        case psChkIntrnQuote:
            switch (cc) {
            case ccOrdinary:
                if (m_state == psChkIntrnQuote) formatError();
                append();
                m_state = psNotQuoted;
                break;
            case ccQuote:
                if (m_state == psChkBegOfField) {
                    openQuote();
                } else {
                    append();
                    if (m_state == psChkIntrnQuote) m_state = psQuoted;
                }
                break;
            case ccSeparator: EndOfField(); m_state = psChkBegOfField; break;
            case ccCR: endRecord(); m_state = psChkAfterCR; break;
            case ccLF:
            case ccEnd: endRecord(); m_state = psChkBegOfRecord; break;
            }
            break;
        case psQuoted:
            if (cc == ccQuote) m_state = psChkIntrnQuote;
            else if (cc == ccEnd) formatError();
            else append();
            break;
        }
    }
    m_bof = false;
}

void TrfcCSVReader::EndOfField()
{
    if (m_detecting)
        m_fields.push_back(std::make_unique<TrfcCSVField>());
    if (m_lastField >= FieldCount() - 1)
        parserError(QStringLiteral("Wrong number of fields."));
    ++m_lastField;
    TrfcCSVField& f = *m_fields[size_t(m_lastField)];
    // Copied into the field's own storage, which the next record reuses
    // when nobody shares it: no allocation per value.
    QString& target = m_readingHeader ? f.Name : f.Value;
    target.resize(0);
    target.append(reinterpret_cast<const QChar*>(m_buffer.data()), qsizetype(m_buffer.size()));
    m_buffer.clear();
}

void TrfcCSVReader::EndOfRecord()
{
    if (FieldCount() != m_lastField + 1)
        parserError(QStringLiteral("Wrong number of fields."));
    m_lastField = -1;
    ++m_lastRecord;
    m_stop = true;
    if (m_detecting) {
        m_detecting = false;
        DoFieldCountAutoDetectComplete();
    }
}

void TrfcCSVReader::DoFieldCountAutoDetectComplete()
{
    if (OnFieldCountAutoDetectComplete) OnFieldCountAutoDetectComplete(this);
}

void TrfcCSVStringReader::SetDataString(const QString& v)
{
    if (Active())
        throw ECSVParserException(QStringLiteral("Modifying input CSV string.\rCannot change properties whilst CSV Reader is active"));
    m_data = v;
}

std::unique_ptr<TCSVTextReader> TrfcCSVStringReader::CreateTextReader()
{
    return std::make_unique<TCSVStringTextReader>(m_data);
}
