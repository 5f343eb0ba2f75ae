#pragma once
// The integer and text encoding of the older import files: 4-byte
// little-endian integers and texts of a count and that many Windows-1252
// bytes. Every count is checked against the bytes left, so a damaged file
// fails cleanly instead of reading past its end.
#include "import/typesXLSImport.h"

#include <QByteArray>
#include <QString>
#include <vector>

class ELegacyMacroError : public EMacroException { public: using EMacroException::EMacroException; };

class TLegacyReader {
public:
    explicit TLegacyReader(const QByteArray& bytes) : m_bytes(bytes) {}
    int32_t ReadInt();
    QString ReadText();
    // A count of items of at least itemBytes each that must fit in what is left.
    int32_t ReadCount(int itemBytes);
    qsizetype Left() const { return m_bytes.size() - m_pos; }

private:
    [[noreturn]] void Fail(const char* what) const;
    QByteArray m_bytes;
    qsizetype m_pos = 0;
};

class TLegacyWriter {
public:
    void WriteInt(int32_t v);
    void WriteText(const QString& s);
    const QByteArray& Bytes() const { return m_bytes; }

private:
    QByteArray m_bytes;
};

// A tag names a record kind by its first three letters; its fourth letter
// is the record's version (a three-letter tag has none).
bool TagIs(const QString& tag, const char* kind);
bool TagVersionAtLeast(const QString& tag, char letter);

// Everything an older import macro holds, read and checked; nothing of it
// is applied yet.
struct TLegacyMacroData {
    struct Cell {
        int32_t Col, Row, Sequence;
    };
    int Version = 0;
    QString WorkbookName;
    bool MergePerSheet = false;
    std::vector<Cell> Selected;
    bool Interleave = false;
    std::vector<Cell> Interleaved;
    bool PrefixFlag = false, SuffixFlag = false;
    int32_t PrefixCount = 0, SuffixCount = 0;
    bool MergeSeparator = false;
    bool IncludeBlanks = false;
    int32_t QuantityCol = 0;
};

// Reads the version and the workbook name (the caller may stop there) and
// then the rest; "Invalid XLI file format. Cannot load this file." for an
// unknown version, ELegacyMacroError for a damaged file.
void ReadLegacyMacroHead(TLegacyReader& in, TLegacyMacroData& data);
void ReadLegacyMacroBody(TLegacyReader& in, TLegacyMacroData& data);
