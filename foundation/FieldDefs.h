#pragma once
// Property text of bricks and fields, and the error log.
#include <QString>
#include <cstdint>

// Part n (from 1) of a property text 'name,TYPE,value,NONE': "," ends a
// part, "\" takes the next character literally; a missing part is empty.
QString GetPropertyPart(const QString& text, int n);
// "\" before every "\" and ",".
QString EscapePropertyValue(const QString& value);
QString GetPropertyName(const QString& text);
QString GetPropertyString(const QString& text);
// The third part as a 32-bit integer; raises plat::EConvertError when it is not one.
int32_t GetPropertyInt(const QString& text);
// The third part, upper-cased, begins with "T".
bool GetPropertyBool(const QString& text);

// Appends 'dd/mm/yyyy hh:nn:ss.zzz[ (code)]: message' (CR LF, Windows-1252)
// to "Error.log" in the per-product folder (GetUserDataFolder). False when
// the line was not written: a call made while another is in progress, or a
// failure, which is told through IErrorLogHost::LogFileFailed.
bool LogError(int32_t code, const QString& message);
// The file LogError appends to; a program with a log of its own (the update
// tool) sets it at start-up, empty restores "Error.log" of the per-product folder.
void SetErrorLogFileName(const QString& path);
QString ErrorLogFileName();
// LogError, then when show is true IErrorLogHost::ShowLoggedError.
bool LogAndShowError(int32_t code, const QString& message, bool show);
// The line LogError writes for a moment (without CR LF).
QString FormatErrorLine(double now, int32_t code, const QString& message);
