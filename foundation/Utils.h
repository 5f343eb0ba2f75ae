#pragma once
// Small routines every subsystem shares: number and date texts, hex texts,
// decimal tests, path and name clean-up, screen scaling, fitting a caption
// into a rectangle and starting programs (the label, menu and tool-bar parts
// are in foundation/ui/UtilsUi).
#include "platform/gdi/Canvas.h"

#include <QDateTime>
#include <QMargins>
#include <QString>
#include <QStringList>
#include <cstdint>

// Texts and numbers.
QString PadNumber(int64_t n, int width);
inline int PickInt(bool flag, int a, int b) { return flag ? a : b; }
inline QString PickString(bool flag, const QString& a, const QString& b) { return flag ? a : b; }
QString BoolToText(bool b);
bool TextToBool(const QString& text);
QString AlignmentToText(int a);
int TextToAlignment(const QString& text);
double DecimalTextToFloat(const QString& text);
// The date in the user's short date format; an invalid moment means now.
QString DateToText(const QDateTime& moment = QDateTime());
QString ObjectToHex(const void* object);
// A length in millimetres or inches (muPerUnit 1000 or 25400) as whole
// micrometres, truncated toward zero; lengths beyond the int32 range (a
// document can hold any number) stop at its ends and NaN reads as 0.
int32_t LengthToMu(double units, double muPerUnit);

// Hexadecimal texts.
QChar HexDigit(int v);
QString StringToHex(const QString& text, const QString& separator);
QString HexToString(const QString& text);
bool IsHexDigit(QChar c);
int64_t HexToInt64(const QString& text);

// Decimal tests.
bool IsUnsignedDecimal(const QString& text);
bool IsSignedDecimal(const QString& text);
bool IsSignedInteger(const QString& text);
bool IsUnsignedInteger(const QString& text);

// Paths and names. Both "\" and "/" count as trailing delimiters; the
// delimiter added is this system's "/".
QString IncludeBackslash(const QString& path);
bool RemoveTrailingBackslash(QString& path);
// base + relative when the result stays inside base: false for an absolute
// name, one that climbs out with "..", or one whose existing file or folder
// is a link that points out. Names from files use either delimiter.
bool InsideFolder(const QString& base, const QString& relative, QString& out);
QString StripToAlphanumeric(const QString& text, bool lower);
QString StripToIdentifier(const QString& text, int mode);
QString GetUserRegionCode();

// Screen scaling and text measuring.
// The screen's pixels per inch (96 on a standard screen), read once from the
// primary screen; SetScreenPixelsPerInch fixes it (tests, headless tools), 0 clears.
int ScreenPixelsPerInch();
void SetScreenPixelsPerInch(int dpi);
int ScaleForDpi(int v);
int UnscaleForDpi(int v);
QMargins ScaleImageMargins(const QMargins& margins);
int PixelsToPoints(double v);
int PointsToPixels(double v);
// Extent whose width covers the glyphs' overhang of the last character.
plat::Size GetTextExtentABC(plat::Canvas& canvas, const QString& text);
// Largest font size (at most maxSize) at which text fits rect; mode 0 may
// break the text into two lines (text then holds a line feed).
int SplitTextInTwo(QString& text, plat::Canvas& canvas, const plat::Rect& rect, int mode, int maxSize);

// Other programs.
// Opens a file or web address with the desktop's default application.
bool ShellOpen(const QString& path);
// Starts folder + program with the arguments. With a window class, an
// already running instance (listening under that class) is used instead and
// the call waits up to waitMs for the new one to come up. Returns the
// process id (or -1 for an instance that already ran; 0 on failure or when
// the window did not come up).
int64_t RunProgramAndWait(const QString& folder, const QString& program, const QStringList& parameters, int waitMs,
                          const QString& windowClass = QString());
// Asks the program listening under the window class to close its window and
// waits up to waitMs, keeping events flowing, for its endpoint to go. True
// when nobody listens (any more).
bool CloseWindowAndWait(const QString& windowClass, int waitMs);
