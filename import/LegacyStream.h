#pragma once
// The integer and text encoding of the older import files: 4-byte
// little-endian integers and texts of a count and that many Windows-1252
// bytes. Every count is checked against the bytes left, so a damaged file
// fails cleanly instead of reading past its end.
#include "import/typesXLSImport.h"

#include <QByteArray>
#include <QString>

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
