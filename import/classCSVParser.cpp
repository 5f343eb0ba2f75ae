#include "import/classCSVParser.h"

#include "import/classWorksheetImport.h"

#include <QByteArray>
#include <QFile>
#include <QFileInfo>
#include <algorithm>
#include <cstring>
#include <typeinfo>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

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

QString readError(const QFile& f)
{
    return QStringLiteral("Unable to read %1: %2").arg(QFileInfo(f.fileName()).fileName(), f.errorString());
}

// The bytes of [p, p + n) up to the last whole UTF-8 character: a lead byte
// whose sequence runs past the end starts the next piece.
qsizetype wholeCharacters(const char* p, qsizetype n)
{
    for (qsizetype k = n - 1; k >= 0 && k >= n - 3; --k) {
        const auto b = uchar(p[k]);
        if ((b & 0xC0) == 0x80)
            continue;
        const qsizetype length = b >= 0xF0 ? 4 : b >= 0xE0 ? 3 : b >= 0xC0 ? 2 : 1;
        return k + length > n ? k : n;
    }
    return n; // only continuation bytes: not UTF-8, which the check finds
}

// A file in pieces of whole characters, read into one buffer that is reused.
class TUtf8FilePieces {
public:
    static constexpr qsizetype Block = 32768;
    explicit TUtf8FilePieces(QFile& f) : m_file(f), m_raw(size_t(Block)) {}

    // The next piece; empty at the end of the file (a cut-off last
    // character is a piece of its own, which the check refuses).
    QByteArrayView Next()
    {
        std::memmove(m_raw.data(), m_raw.data() + m_cut, size_t(m_len - m_cut));
        m_len -= m_cut;
        while (!m_eof && m_len < Block) {
            const qint64 n = m_file.read(m_raw.data() + m_len, Block - m_len);
            if (n < 0)
                throw plat::EStreamError(readError(m_file));
            m_eof = n == 0;
            m_len += qsizetype(n);
        }
        m_cut = m_eof ? m_len : wholeCharacters(m_raw.data(), m_len);
        return QByteArrayView(m_raw.data(), m_cut);
    }

private:
    QFile& m_file;
    std::vector<char> m_raw;
    qsizetype m_len = 0, m_cut = 0;
    bool m_eof = false;
};

// A UTF-8 file decoded piece by piece into a buffer that is reused: it
// stays in the cache, and no page of a whole copy is touched.
class TCSVUtf8FileTextReader : public TCSVTextReader {
public:
    explicit TCSVUtf8FileTextReader(std::unique_ptr<QFile> f)
        : m_file(std::move(f)), m_pieces(*m_file), m_buffer(size_t(TUtf8FilePieces::Block))
    {
    }

protected:
    bool Fill() override
    {
        for (;;) {
            const QByteArrayView piece = m_pieces.Next();
            if (piece.isEmpty())
                return false;
            const qsizetype n = DecodeUtf8Into(piece, m_buffer.data());
            if (n < 0) // checked whole before: the file changed underneath
                throw plat::EStreamError(QStringLiteral("Unable to read %1: it changed while it was read")
                                             .arg(QFileInfo(m_file->fileName()).fileName()));
            m_p = m_buffer.data();
            m_end = m_p + n;
            if (n > 0)
                return true;
        }
    }

private:
    std::unique_ptr<QFile> m_file;
    TUtf8FilePieces m_pieces;
    std::vector<char16_t> m_buffer;
};

// A UTF-8 file handed out in its bytes, piece by piece, in a buffer that is
// reused.
class TCSVUtf8FileByteReader : public TCSVTextReader {
public:
    explicit TCSVUtf8FileByteReader(std::unique_ptr<QFile> f) : m_file(std::move(f)), m_pieces(*m_file)
    {
        m_bytes = true;
    }

protected:
    bool FillBytes() override
    {
        const QByteArrayView piece = m_pieces.Next();
        m_bp = reinterpret_cast<const unsigned char*>(piece.data());
        m_bend = m_bp + piece.size();
        return !piece.isEmpty();
    }

private:
    std::unique_ptr<QFile> m_file;
    TUtf8FilePieces m_pieces;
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
void TrfcCSVReader::SetValuesOnDemand(bool v) { setOption(m_onDemand, v, activeError("ValuesOnDemand")); }
void TrfcCSVReader::SetReadRuns(bool v) { setOption(m_runs, v, activeError("ReadRuns")); }

bool TrfcCSVReader::DefaultReadRuns()
{
    static const bool on = qgetenv("QV_CSV_RUNS") != "0";
    return on;
}

void TrfcCSVReader::SetFieldCount(int n)
{
    if (n < 0 || n == FieldCount()) return;
    if (m_active && !m_detecting)
        throw ECSVParserException(QStringLiteral("Modifying field count.\rCannot change properties whilst CSV Reader is active"));
    while (FieldCount() < n)
        m_fields.push_back(std::make_unique<Slot>());
    m_fields.resize(size_t(n));
}


void TrfcCSVReader::fill(Slot& s, size_t index)
{
    // The object's own storage, reused from record to record unless
    // somebody shares it: no allocation per value.
    const QStringView v = valueOf(index);
    s.field.Value.resize(0);
    s.field.Value.append(v.data(), v.size());
    s.filled = m_recordNo;
}

TrfcCSVField& TrfcCSVReader::Fields(int index)
{
    if (index < 0 || index >= FieldCount()) outOfRange();
    Slot& s = *m_fields[size_t(index)];
    if (m_onDemand && s.filled != m_recordNo) fill(s, size_t(index));
    return s.field;
}

void TrfcCSVReader::outOfRange()
{
    throw ECSVArgumentOutOfRange(QStringLiteral("Argument out of range"));
}

// Every value empty, the objects' too.
void TrfcCSVReader::clearValues()
{
    m_recordLength = 0;
    ++m_recordNo;
    for (auto& f : m_fields) {
        f->end = 0;
        f->field.Value.clear();
        f->filled = m_recordNo;
    }
}

void TrfcCSVReader::reset()
{
    m_detecting = false;
    m_reader.reset();
    for (auto& f : m_fields) f->field.Name.clear();
    clearValues();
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
    buildRunTables();
    m_ownFieldEnds = typeid(*this) == typeid(TrfcCSVFileReader) || typeid(*this) == typeid(TrfcCSVStringReader);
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

// Which characters below 128 each kind of run takes, from the classes the
// state machine gives them: outside quotes the ordinary ones; inside
// quotes every one the quoted state appends (line ends and the separator
// too), so a quoted field is one run but for its quotes.
void TrfcCSVReader::buildRunTables()
{
    for (int c = 0; c < 128; ++c) {
        m_fieldRun[c] = runTakes(char16_t(c), false);
        m_quotedRun[c] = runTakes(char16_t(c), true);
    }
}

bool TrfcCSVReader::runTakes(char16_t c, bool quoted) const
{
    if (c == 13 || c == 10 || c == m_separator) return quoted;
    if (c == m_quote) return false;
    return c >= 32 && (!m_asciiOnly || c <= 126);
}

// Hands the position back to the text reader before anything that may
// throw or end the record.
template <class Unit>
inline void TrfcCSVReader::syncInput(const Unit* p, TCSVParserState state)
{
    if (m_reader) {
        if constexpr (sizeof(Unit) == 1) m_reader->m_bp = p;
        else m_reader->m_p = p;
    }
    m_state = state;
}

template <class Unit>
inline void TrfcCSVReader::endOfField(const Unit* p, TCSVParserState state, bool endsRecord)
{
    // The usual field, in the loop: its end noted, its value left for
    // whoever asks; nothing that may throw.
    if (!endsRecord && m_ownFieldEnds && !m_detecting && !m_readingHeader && m_onDemand
        && m_lastField < FieldCount() - 1) {
        m_fields[size_t(++m_lastField)]->end = qsizetype(m_recordLength);
        return;
    }
    syncInput(p, state);
    EndOfField();
    if (endsRecord) EndOfRecord();
}

template <class Unit>
void TrfcCSVReader::formatError(const Unit* p)
{
    syncInput(p, psChkBegOfRecord);
    parserError(QStringLiteral("Wrong format of field value."));
}

template <class Unit>
void TrfcCSVReader::invalidCharacter(const Unit* p, TCSVParserState state, int c)
{
    syncInput(p, state);
    parserError(QStringLiteral("Invalid character (HexCode = %1). Input file is invalid.")
                    .arg(uint(c), 8, 16, QLatin1Char('0')));
}

void TrfcCSVReader::growRecord(size_t n)
{
    const size_t cap = std::max({m_recordLength + n, m_recordCapacity * 2, size_t(256)});
    auto grown = std::make_unique_for_overwrite<char16_t[]>(cap);
    std::copy(m_recordText.get(), m_recordText.get() + m_recordLength, grown.get());
    m_recordText = std::move(grown);
    m_recordCapacity = cap;
}

// A run of whole UTF-8 characters, decoded into the record: ASCII (nearly
// every value) widened as it is copied, anything else through the strict
// decoder, which refuses bytes that changed since the file was checked.
void TrfcCSVReader::appendUtf8(const unsigned char* from, const unsigned char* to)
{
    const size_t n = size_t(to - from);
    if (m_recordCapacity - m_recordLength < n) growRecord(n);
    char16_t* out = m_recordText.get() + m_recordLength;
    size_t i = 0;
    unsigned high = 0;
#if defined(__SSE2__)
    const __m128i zero = _mm_setzero_si128();
    for (; i + 16 <= n; i += 16) {
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(from + i));
        high |= unsigned(_mm_movemask_epi8(v));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + i), _mm_unpacklo_epi8(v, zero));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + i + 8), _mm_unpackhi_epi8(v, zero));
    }
#endif
#pragma GCC unroll 1
    for (; i < n; ++i) {
        high |= from[i] & 0x80u;
        out[i] = from[i];
    }
    if (!high) {
        m_recordLength += n;
        return;
    }
    const qsizetype k = DecodeUtf8Into(QByteArrayView(reinterpret_cast<const char*>(from), qsizetype(n)), out);
    if (k < 0) throw plat::EStreamError(QStringLiteral("Unable to read the file: it changed while it was read"));
    m_recordLength += size_t(k);
}

void TrfcCSVReader::readRecord()
{
    if (m_reader && m_reader->m_bytes) readRecordIn<unsigned char>();
    else readRecordIn<char16_t>();
}

// The state machine with its input and state in locals (helpers get them
// as arguments, so they stay in registers); runs of characters that every
// state inside a field just appends are taken in one step. In bytes, the
// separator and quote are ASCII and every byte of a character beyond it is
// taken by a run (no ASCIIonly): a run is whole characters, decoded as it
// is appended; one character at a time only ASCII is met.
template <class Unit>
void TrfcCSVReader::readRecordIn()
{
    constexpr bool bytes = sizeof(Unit) == 1;
    m_stop = false;
    // The values of this record replace the previous record's.
    m_recordLength = 0;
    ++m_recordNo;
    const char16_t sep = char16_t(m_separator), quote = char16_t(m_quote);
    const bool ascii = m_asciiOnly;
    TCSVParserState state = m_state;
    TCSVTextReader* in = m_reader.get();
    const Unit* p = nullptr;
    const Unit* end = nullptr;
    if (in) {
        if constexpr (bytes) {
            p = in->m_bp;
            end = in->m_bend;
        } else {
            p = in->m_p;
            end = in->m_end;
        }
    }
    auto append = [this](char16_t c) {
        if (m_recordLength == m_recordCapacity) growRecord(1);
        m_recordText[m_recordLength++] = c;
    };
    // The state after an opening quote.
    auto openQuote = [this, &append](char16_t c) {
        if (m_useQuoting) return psQuoted;
        append(c);
        return psNotQuoted;
    };
#if defined(__SSE2__)
    // Eight units (sixteen bytes) at a time: the classes of runTakes as lane masks.
    auto stops = [&](const Unit* q, bool quoted) {
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(q));
        if constexpr (bytes) {
            const __m128i isSep = _mm_cmpeq_epi8(v, _mm_set1_epi8(char(sep)));
            // Below 32; bytes from 128 up belong to characters runs take.
            const __m128i control = _mm_cmpeq_epi8(_mm_min_epu8(v, _mm_set1_epi8(31)), v);
            const __m128i stop = _mm_or_si128(control, _mm_cmpeq_epi8(v, _mm_set1_epi8(char(quote))));
            if (!quoted) return _mm_movemask_epi8(_mm_or_si128(stop, isSep));
            const __m128i taken = _mm_or_si128(isSep, _mm_or_si128(_mm_cmpeq_epi8(v, _mm_set1_epi8(13)),
                                                                   _mm_cmpeq_epi8(v, _mm_set1_epi8(10))));
            return _mm_movemask_epi8(_mm_andnot_si128(taken, stop));
        } else {
            const __m128i vZero = _mm_setzero_si128();
            const __m128i vAscii = ascii ? _mm_set1_epi16(-1) : vZero;
            const __m128i control = _mm_cmpeq_epi16(_mm_subs_epu16(v, _mm_set1_epi16(31)), vZero); // below 32
            const __m128i high = _mm_and_si128(
                vAscii, _mm_xor_si128(_mm_cmpeq_epi16(_mm_subs_epu16(v, _mm_set1_epi16(126)), vZero),
                                      _mm_set1_epi16(-1))); // above 126
            const __m128i isSep = _mm_cmpeq_epi16(v, _mm_set1_epi16(short(sep)));
            __m128i stop = _mm_or_si128(_mm_or_si128(control, high), _mm_cmpeq_epi16(v, _mm_set1_epi16(short(quote))));
            if (!quoted) return _mm_movemask_epi8(_mm_or_si128(stop, isSep));
            // Inside quotes line ends and the separator are taken, whatever else they are.
            const __m128i taken = _mm_or_si128(isSep, _mm_or_si128(_mm_cmpeq_epi16(v, _mm_set1_epi16(13)),
                                                                   _mm_cmpeq_epi16(v, _mm_set1_epi16(10))));
            return _mm_movemask_epi8(_mm_andnot_si128(taken, stop));
        }
    };
#endif
    auto runLength = [&](const Unit* from, const Unit* to, bool quoted) {
        const bool* table = quoted ? m_quotedRun : m_fieldRun;
        const Unit* q = from;
#if defined(__SSE2__)
        constexpr std::ptrdiff_t lanes = 16 / sizeof(Unit);
        while (to - q >= lanes) {
            if (const int m = stops(q, quoted)) return q + (__builtin_ctz(unsigned(m)) / int(sizeof(Unit)));
            q += lanes;
        }
#endif
        while (q != to && (*q < 128 ? table[*q] : bytes || runTakes(char16_t(*q), quoted))) ++q;
        return q;
    };
    auto appendRun = [&](const Unit* from, const Unit* to) {
        if constexpr (bytes) {
            // Most values are short ASCII: widened sixteen at a time (the
            // lanes past the run are overwritten later), not in a call.
            const size_t n = size_t(to - from);
#if defined(__SSE2__)
            if (n <= 16 && end - from >= 16 && m_recordCapacity - m_recordLength >= 16) {
                const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(from));
                if (!(unsigned(_mm_movemask_epi8(v)) & ((1u << n) - 1u))) {
                    char16_t* out = m_recordText.get() + m_recordLength;
                    _mm_storeu_si128(reinterpret_cast<__m128i*>(out), _mm_unpacklo_epi8(v, _mm_setzero_si128()));
                    _mm_storeu_si128(reinterpret_cast<__m128i*>(out + 8), _mm_unpackhi_epi8(v, _mm_setzero_si128()));
                    m_recordLength += n;
                    return;
                }
            }
#endif
            if (n <= 16 && m_recordCapacity - m_recordLength >= n) {
                char16_t* out = m_recordText.get() + m_recordLength;
                unsigned high = 0;
#pragma GCC unroll 1
                for (size_t i = 0; i < n; ++i) {
                    high |= from[i];
                    out[i] = from[i];
                }
                if (!(high & 0x80u)) {
                    m_recordLength += n;
                    return;
                }
            }
            appendUtf8(from, to);
        } else {
            const size_t n = size_t(to - from);
            if (m_recordCapacity - m_recordLength < n) growRecord(n);
            char16_t* out = m_recordText.get() + m_recordLength;
            // Most values are short: a loop, not a call.
            if (n <= 16) {
#pragma GCC unroll 1
                for (size_t i = 0; i < n; ++i) out[i] = from[i];
            } else {
                std::copy(from, to, out);
            }
            m_recordLength += n;
        }
    };
    // The separator and the quote keep their own classes (not a line end,
    // not each other), so the steps above may take them.
    const bool sepEnds = sep != 13 && sep != 10;
    const bool quoteEnds = sepEnds && quote != 13 && quote != 10 && quote != sep;
    while (!m_stop) {
        // A run of characters the state appends: inside a field they are
        // appended; at the start of a field or record the first one opens
        // an unquoted field, which appends the rest.
        if (m_runs && state == psQuoted) {
            for (;;) {
                const Unit* run = p;
                p = runLength(p, end, true);
                appendRun(run, p);
                // A doubled quote is one quote, as the two states it passes
                // through make it. (A quote classed as a line end or the
                // separator never opens a quoted field.)
                if (end - p < 2 || p[0] != quote || p[1] != quote) break;
                append(quote);
                p += 2;
            }
            // The closing quote and a separator end the field, as the
            // states they pass through would.
            if (quoteEnds && end - p >= 2 && p[0] == quote && p[1] == sep) {
                p += 2;
                endOfField(p, psChkIntrnQuote, false);
                state = psChkBegOfField;
                continue;
            }
        } else if (m_runs && state != psChkIntrnQuote && p != end) {
            const Unit* run = p;
            // An empty or quoted field has no run to look for.
            if (*p != sep && *p != quote) p = runLength(p, end, false);
            if (p != run) {
                appendRun(run, p);
                state = psNotQuoted;
            }
            // A separator ends the field; a quote at a field's start opens it.
            if (p != end && *p == sep && sepEnds) {
                ++p;
                endOfField(p, state, false);
                state = psChkBegOfField;
                continue;
            }
            if (p != end && *p == quote && quoteEnds && m_useQuoting
                && (state == psChkBegOfField || state == psChkBegOfRecord || state == psChkAfterCR)) {
                ++p;
                state = psQuoted;
                continue;
            }
        }
        // The next character and its class.
        CharClass cc;
        char16_t c = 0;
        bool toRun = false;
        for (;;) {
            if (p == end) {
                if (in) {
                    bool more;
                    if constexpr (bytes) {
                        in->m_bp = p;
                        more = in->FillBytes();
                        p = in->m_bp;
                        end = in->m_bend;
                    } else {
                        in->m_p = p;
                        more = in->Fill();
                        p = in->m_p;
                        end = in->m_end;
                    }
                    if (more) continue;
                }
                cc = ccEnd;
                break;
            }
            // In bytes a character beyond ASCII after a skipped one goes to
            // the runs, which decode it (it could only be appended or, in a
            // quote left open, be a format error).
            if (bytes && *p >= 128 && state != psChkIntrnQuote) {
                toRun = true;
                break;
            }
            c = *p++;
            if (c == 13) cc = ccCR;
            else if (c == 10) cc = ccLF;
            else if (c == sep) cc = ccSeparator;
            else if (c == quote) cc = ccQuote;
            else if (c >= 32 && (!ascii || c <= 126)) cc = ccOrdinary;
            // A NUL is a character like any other control character: ending
            // the input there would drop every record after it without a word.
            else if (m_ignoreSpecial) continue;
            else invalidCharacter(p, state, c);
            break;
        }
        if (toRun) continue;
        switch (state) {
        case psChkBegOfRecord:
        case psChkAfterCR: {
            const bool afterCR = state == psChkAfterCR;
            switch (cc) {
            case ccOrdinary: append(c); state = psNotQuoted; break;
            case ccQuote: state = openQuote(c); break;
            case ccSeparator: endOfField(p, state, false); state = psChkBegOfField; break;
            case ccCR:
                if (!m_ignoreEmptyLines) endOfField(p, state, true);
                state = psChkAfterCR;
                break;
            case ccLF:
                if (!afterCR && !m_ignoreEmptyLines) endOfField(p, state, true);
                state = psChkBegOfRecord;
                break;
            case ccEnd:
                m_eof = true;
                m_reader.reset();
                in = nullptr;
                p = end = nullptr;
                clearValues();
                state = psChkBegOfRecord;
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
                if (state == psChkIntrnQuote) formatError(p);
                append(c);
                state = psNotQuoted;
                break;
            case ccQuote:
                if (state == psChkBegOfField) {
                    state = openQuote(c);
                } else {
                    append(c);
                    if (state == psChkIntrnQuote) state = psQuoted;
                }
                break;
            case ccSeparator: endOfField(p, state, false); state = psChkBegOfField; break;
            case ccCR: endOfField(p, state, true); state = psChkAfterCR; break;
            case ccLF:
            case ccEnd: endOfField(p, state, true); state = psChkBegOfRecord; break;
            }
            break;
        case psQuoted:
            if (cc == ccQuote) state = psChkIntrnQuote;
            else if (cc == ccEnd) formatError(p);
            else append(c);
            break;
        }
    }
    syncInput(p, state);
    m_bof = false;
}

void TrfcCSVReader::EndOfField()
{
    if (m_detecting)
        m_fields.push_back(std::make_unique<Slot>());
    if (m_lastField >= FieldCount() - 1)
        parserError(QStringLiteral("Wrong number of fields."));
    ++m_lastField;
    Slot& s = *m_fields[size_t(m_lastField)];
    s.end = qsizetype(m_recordLength);
    if (m_readingHeader) {
        // Names only: the values stay as they were.
        const QStringView name = valueOf(size_t(m_lastField));
        s.field.Name = name.toString();
        s.end -= name.size();
        m_recordLength = size_t(s.end);
    } else if (!m_onDemand) {
        fill(s, size_t(m_lastField));
    }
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

void TrfcCSVFileReader::SetFileName(const QString& aPath)
{
    if (Active())
        throw ECSVParserException(QStringLiteral("Modifying input CSV file.\rCannot change properties whilst CSV Reader is active"));
    m_path = aPath;
    m_decoded.clear();
}

void TrfcCSVFileReader::SetReadBytes(bool v)
{
    if (Active())
        throw ECSVParserException(QStringLiteral("Modifying ReadBytes input parameter.\rCannot change properties whilst CSV Reader is active"));
    m_readBytes = v;
}

bool TrfcCSVFileReader::DefaultReadBytes()
{
    static const bool on = qgetenv("QV_CSV_BYTES") != "0";
    return on;
}

std::unique_ptr<TCSVTextReader> TrfcCSVFileReader::CreateTextReader()
{
    auto f = std::make_unique<QFile>(m_path);
    if (!f->open(QIODevice::ReadOnly | QIODevice::Unbuffered))
        throw plat::EStreamError(readError(*f));
    // Strict UTF-8 without a byte-order mark throughout, as IsTextFileUtf8
    // has it, checked in the pieces it is then decoded in.
    bool utf8 = true;
    {
        TUtf8FilePieces pieces(*f);
        QByteArrayView piece = pieces.Next();
        utf8 = !piece.startsWith("\xEF\xBB\xBF") && !piece.startsWith("\xFF\xFE") && !piece.startsWith("\xFE\xFF");
        for (; utf8 && !piece.isEmpty(); piece = pieces.Next())
            utf8 = IsStrictUtf8(piece);
    }
    if (!f->seek(0))
        throw plat::EStreamError(readError(*f));
    // In bytes when every character the state machine tells apart is ASCII.
    if (utf8 && m_readBytes && ReadRuns() && !ASCIIonly() && FieldSeparatorCharCode() < 128 && QuoteCharCode() < 128)
        return std::make_unique<TCSVUtf8FileByteReader>(std::move(f));
    if (utf8)
        return std::make_unique<TCSVUtf8FileTextReader>(std::move(f));
    const QByteArray bytes = f->readAll();
    if (f->error() != QFileDevice::NoError)
        throw plat::EStreamError(readError(*f));
    m_decoded = DecodeTextFile(bytes);
    return std::make_unique<TCSVStringTextReader>(m_decoded);
}
