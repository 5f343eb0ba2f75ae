#pragma once
// The "ANSI code page" of the original platform: Windows-1252. Files that
// were written as 8-bit text (logs, exported text) go through these.
#include <QByteArray>
#include <QString>

namespace plat {

// Each byte to its character; the five undefined bytes map to the control
// characters of the same code, as the platform does.
QString FromAnsi(const QByteArray& bytes);
QChar AnsiToChar(unsigned char byte);

// True when no byte is above 0x7F (checked eight at a time).
bool IsAscii(const char* data, qsizetype n);

// Each character to its byte; a character outside the code page becomes "?".
QByteArray ToAnsi(const QString& text);
// The byte of c, or false when the code page has none.
bool CharToAnsi(QChar c, unsigned char& byte);

} // namespace plat
