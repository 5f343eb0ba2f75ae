#pragma once
// A CSV reader driven by an explicit state machine: configurable separator
// and quote, quoted fields holding separators, quotes and line breaks, CR,
// LF or CRLF line ends, an optional header row and a field count that is
// fixed or learnt from the first record. Errors name the 1-based record and
// field. Set the options while inactive, Open (which reads the first data
// record), read Fields(i), call Next until Eof.
#include "platform/rtl/Exception.h"

#include <QString>
#include <QStringView>
#include <algorithm>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

class EBaseCSVException : public plat::Exception {
public:
    using plat::Exception::Exception;
};
class ECSVParserException : public EBaseCSVException {
public:
    using EBaseCSVException::EBaseCSVException;
};
// Fields(i) with i out of range.
class ECSVArgumentOutOfRange : public plat::Exception {
public:
    using plat::Exception::Exception;
};

enum TCSVParserState { psChkBegOfRecord, psChkBegOfField, psNotQuoted, psQuoted, psChkIntrnQuote, psChkAfterCR };

struct TrfcCSVField {
    QString Value;
    QString Name;
};

// Source of characters; -1 when exhausted. Buffered: a reader hands out
// runs of characters through Fill, so a character costs no call. A source
// of strict UTF-8 may hand out its bytes instead (Bytes: FillBytes, runs of
// whole characters), which the reader parses without decoding them first.
class TCSVTextReader {
public:
    virtual ~TCSVTextReader() = default;
    int Read() { return m_p < m_end || Fill() ? int(*m_p++) : -1; }
    int Peek()
    {
        if (m_bytes) return m_bp < m_bend || FillBytes() ? int(*m_bp) : -1;
        return m_p < m_end || Fill() ? int(*m_p) : -1;
    }
    bool Bytes() const { return m_bytes; }

protected:
    friend class TrfcCSVReader; // reads the runs in place
    // Sets the next run into m_p .. m_end; false at the end of the input.
    virtual bool Fill() { return false; }
    // The same for a source of bytes, into m_bp .. m_bend.
    virtual bool FillBytes() { return false; }
    const char16_t* m_p = nullptr;
    const char16_t* m_end = nullptr;
    const unsigned char* m_bp = nullptr;
    const unsigned char* m_bend = nullptr;
    bool m_bytes = false;
};

class TrfcCSVReader {
public:
    TrfcCSVReader();
    virtual ~TrfcCSVReader();
    TrfcCSVReader(const TrfcCSVReader&) = delete;
    TrfcCSVReader& operator=(const TrfcCSVReader&) = delete;

    bool Active() const { return m_active; }
    void SetActive(bool v);
    void Open() { SetActive(true); }
    void Close() { SetActive(false); }
    void Next();

    TrfcCSVField& Fields(int index);
    // The current record's value of a field without a copy; valid until Next.
    QStringView FieldValue(int index) const
    {
        if (index < 0 || index >= FieldCount()) outOfRange();
        return valueOf(size_t(index));
    }
    int FieldCount() const { return int(m_fields.size()); }
    void SetFieldCount(int n);

    bool FieldCount_AutoDetect() const { return m_autoDetect; }
    void SetFieldCount_AutoDetect(bool v);
    bool HeaderPresent() const { return m_headerPresent; }
    void SetHeaderPresent(bool v);
    int FieldSeparatorCharCode() const { return m_separator; }
    void SetFieldSeparatorCharCode(int v);
    bool UseFieldQuoting() const { return m_useQuoting; }
    void SetUseFieldQuoting(bool v);
    int QuoteCharCode() const { return m_quote; }
    void SetQuoteCharCode(int v);
    bool IgnoreEmptyLines() const { return m_ignoreEmptyLines; }
    void SetIgnoreEmptyLines(bool v);
    bool ASCIIonly() const { return m_asciiOnly; }
    void SetASCIIonly(bool v);
    bool IgnoreSpecialCharacters() const { return m_ignoreSpecial; }
    void SetIgnoreSpecialCharacters(bool v);
    // Off: every value is copied into its field object as it is read. On:
    // Fields(i) fills the object when asked for, so a caller that takes
    // FieldValue views copies nothing. Either way the same values.
    bool ValuesOnDemand() const { return m_onDemand; }
    void SetValuesOnDemand(bool v);
    // Off: every character goes through the state machine one at a time,
    // the plain path that reading runs in one step must match. On unless
    // QV_CSV_RUNS=0.
    bool ReadRuns() const { return m_runs; }
    void SetReadRuns(bool v);

    // The input is parsed in its bytes (see TrfcCSVFileReader::ReadBytes).
    bool ReadingBytes() const { return m_reader && m_reader->Bytes(); }
    bool Bof() const { return m_bof; }
    bool Eof() const { return m_eof; }
    int RecordCountProcessedSoFar() const { return m_lastRecord + 1; }

    std::function<void(TrfcCSVReader* Sender)> OnFieldCountAutoDetectComplete;

    static bool DefaultReadRuns();

protected:
    virtual std::unique_ptr<TCSVTextReader> CreateTextReader() = 0;
    virtual void EndOfField();
    virtual void EndOfRecord();
    virtual bool IsAutoDetectingFieldCount() const { return m_detecting; }
    virtual void DoFieldCountAutoDetectComplete();

private:
    enum CharClass { ccOrdinary, ccQuote, ccSeparator, ccCR, ccLF, ccEnd };
    // A field object, the end of its value in m_record, and the record its
    // Value was last filled from.
    struct Slot {
        TrfcCSVField field;
        qsizetype end = 0;
        uint64_t filled = 0;
    };
    void reset();
    void clearValues();
    void openReader();
    void readRecord();
    // Unit: char16_t for decoded text, unsigned char for UTF-8 bytes.
    template <class Unit>
    void readRecordIn();
    void buildRunTables();
    bool runTakes(char16_t c, bool quoted) const;
    template <class Unit>
    void syncInput(const Unit* p, TCSVParserState state);
    template <class Unit>
    void endOfField(const Unit* p, TCSVParserState state, bool endsRecord);
    template <class Unit>
    [[noreturn]] void formatError(const Unit* p);
    template <class Unit>
    [[noreturn]] void invalidCharacter(const Unit* p, TCSVParserState state, int c);
    void growRecord(size_t n);
    void appendUtf8(const unsigned char* from, const unsigned char* to);
    // Fields past the one being read still hold the previous record's
    // ends: clamped, they are empty.
    QStringView valueOf(size_t index) const
    {
        const qsizetype size = qsizetype(m_recordLength);
        const qsizetype start = std::min(index ? m_fields[index - 1]->end : 0, size);
        const qsizetype end = std::clamp(m_fields[index]->end, start, size);
        return QStringView(m_recordText.get() + start, end - start);
    }
    [[noreturn]] static void outOfRange();
    void fill(Slot& s, size_t index);
    [[noreturn]] void parserError(const QString& text) const;
    template <class T>
    void setOption(T& field, T v, const QString& error);

    std::vector<std::unique_ptr<Slot>> m_fields;
    std::unique_ptr<TCSVTextReader> m_reader;
    // The values of the record being read, one after the other: a value is
    // appended run by run and copied out only when someone asks for it.
    std::unique_ptr<char16_t[]> m_recordText;
    size_t m_recordLength = 0, m_recordCapacity = 0;
    uint64_t m_recordNo = 1; // changes with every record, so Fields refills
    TCSVParserState m_state = psChkBegOfRecord;
    int m_lastField = -1;
    int m_lastRecord = -1;
    bool m_active = false;
    bool m_autoDetect = true;
    bool m_headerPresent = false;
    int m_separator = 44;
    bool m_useQuoting = true;
    int m_quote = 34;
    bool m_ignoreEmptyLines = false;
    bool m_asciiOnly = false;
    bool m_ignoreSpecial = false;
    bool m_onDemand = false;
    bool m_runs = DefaultReadRuns();
    bool m_bof = false;
    bool m_eof = false;
    bool m_readingHeader = false;
    bool m_stop = false;
    bool m_detecting = false;
    // This reader's EndOfField is the one above (no subclass of its own
    // replaces it), so the parsing loop may note a field's end itself.
    bool m_ownFieldEnds = false;
    bool m_fieldRun[128] = {}, m_quotedRun[128] = {};
};

// Reads a text file as DecodeTextFile decodes its bytes. A UTF-8 file (the
// usual one) is read and decoded a piece at a time into buffers that are
// reused (checked whole first, in the same pieces), so neither the file nor
// a decoded copy of it is held; a file in another encoding is read and
// decoded whole. plat::EStreamError when the file cannot be read.
class TrfcCSVFileReader : public TrfcCSVReader {
public:
    void SetFileName(const QString& aPath);
    // On: a UTF-8 file read with a separator and quote below 128 and
    // without ASCIIonly is parsed in its bytes, each value decoded once as
    // it is stored. Off: decoded piece by piece first, the path the bytes
    // must read as. On unless QV_CSV_BYTES=0.
    bool ReadBytes() const { return m_readBytes; }
    void SetReadBytes(bool v);
    static bool DefaultReadBytes();

protected:
    std::unique_ptr<TCSVTextReader> CreateTextReader() override;

private:
    QString m_path;
    QString m_decoded; // a file in another encoding, decoded whole
    bool m_readBytes = DefaultReadBytes();
};

// Reads from DataString.
class TrfcCSVStringReader : public TrfcCSVReader {
public:
    const QString& DataString() const { return m_data; }
    void SetDataString(const QString& v);

protected:
    std::unique_ptr<TCSVTextReader> CreateTextReader() override;

private:
    QString m_data;
};
