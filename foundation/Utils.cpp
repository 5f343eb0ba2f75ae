/*
 * Converts values to and from text, checks and joins paths, scales pixels by the screen
 * resolution, fits captions into rectangles and starts or closes other programs. The resolution is
 * the state shared here: two atomics behind ScreenPixelsPerInch, which the scaling functions read
 * and the caption fitting reaches through them. Fitting measures on the caller's canvas and
 * changes its font size as it goes. The two waits at the end poll for an instance while they keep
 * this thread's events running.
 */
#include "foundation/Utils.h"

#include <atomic>

#include "platform/ipc/LocalInstance.h"
#include "platform/rtl/Rtl.h"
#include "platform/shell/Shell.h"

#include <algorithm>
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QLocale>
#include <QScreen>
#include <QThread>
#include <cfenv>
#include <cmath>
#include <limits>

QString PadNumber(int64_t n, int width)
{
    if (width <= 0)
        return QString();
    // Width 3 turns 7 into "00" + "7" = "007"; a longer number keeps only its last digits, so 1234
    // becomes "234".
    const QString s = QString(width - 1, QLatin1Char('0')) + QString::number(n);
    return s.right(width);
}

QString BoolToText(bool b)
{
    return b ? QStringLiteral("True") : QStringLiteral("False");
}

bool TextToBool(const QString& text)
{
    return !text.isEmpty() && text.at(0).toUpper() == QLatin1Char('T');
}

QString AlignmentToText(int a)
{
    switch (a) {
    case 0: return QStringLiteral("Left");
    case 1: return QStringLiteral("Right");
    default: return QStringLiteral("Centre");
    }
}

int TextToAlignment(const QString& text)
{
    if (text.isEmpty())
        return 2;
    const QChar c = text.at(0).toUpper();
    if (c == QLatin1Char('L'))
        return 0;
    if (c == QLatin1Char('R'))
        return 1;
    return 2;
}

double DecimalTextToFloat(const QString& text)
{
    QString t = text.trimmed();
    // A comma counts as the decimal sign only when there is no point, so "1,5" reads as 1.5
    // whatever the user's locale.
    if (!t.contains(QLatin1Char('.')))
        t.replace(QLatin1Char(','), QLatin1Char('.'));
    bool ok = false;
    const double v = QLocale::c().toDouble(t, &ok);
    return ok ? v : 0.0;
}

QString DateToText(const QDateTime& moment)
{
    const QDateTime m = moment.isValid() ? moment : QDateTime::currentDateTime();
    return QLocale::system().toString(m.date(), QLocale::ShortFormat);
}

QString ObjectToHex(const void* object)
{
    // Only the low 32 bits are shown, so on a 64-bit system two different addresses can give the
    // same text.
    return QStringLiteral("%1")
        .arg(static_cast<quint32>(reinterpret_cast<quintptr>(object) & 0xFFFFFFFFu), 8, 16, QLatin1Char('0'))
        .toUpper();
}

int32_t LengthToMu(double units, double muPerUnit)
{
    const double mu = std::trunc(units * muPerUnit);
    // NaN has to be caught first because it fails both comparisons below. The bounds come before
    // the cast because converting an out-of-range double to an integer is undefined.
    if (std::isnan(mu))
        return 0;
    if (mu <= double(std::numeric_limits<int32_t>::min()))
        return std::numeric_limits<int32_t>::min();
    if (mu >= double(std::numeric_limits<int32_t>::max()))
        return std::numeric_limits<int32_t>::max();
    return static_cast<int32_t>(mu);
}

QChar HexDigit(int v)
{
    static const char digits[] = "0123456789abcdef";
    return QLatin1Char(digits[v & 0xF]);
}

QString StringToHex(const QString& text, const QString& separator)
{
    QString out;
    for (QChar c : text) {
        // Only the low byte of each character is written, so characters above U+00FF do not
        // survive a round trip. The separator also follows the last pair: "Az" with a blank gives
        // "41 7a ".
        const int b = c.unicode() & 0xFF;
        out += HexDigit(b >> 4);
        out += HexDigit(b);
        out += separator;
    }
    return out;
}

bool IsHexDigit(QChar c)
{
    return (c >= QLatin1Char('0') && c <= QLatin1Char('9')) || (c >= QLatin1Char('A') && c <= QLatin1Char('F'))
        || (c >= QLatin1Char('a') && c <= QLatin1Char('f'));
}

namespace {

int hexValue(QChar c)
{
    if (c >= QLatin1Char('0') && c <= QLatin1Char('9'))
        return c.unicode() - '0';
    if (c >= QLatin1Char('A') && c <= QLatin1Char('F'))
        return c.unicode() - 'A' + 10;
    if (c >= QLatin1Char('a') && c <= QLatin1Char('f'))
        return c.unicode() - 'a' + 10;
    return -1;
}

} // namespace

QString HexToString(const QString& text)
{
    QString digits;
    for (QChar c : text)
        if (c != QLatin1Char(' '))
            digits += c;
    QString out;
    // Digits are taken in pairs and a last odd one is dropped. A character that is not a hex digit
    // keeps its place and counts as 0, so "4G" gives the character 0x40.
    for (qsizetype i = 0; i + 1 < digits.size(); i += 2) {
        const int hi = hexValue(digits[i]);
        const int lo = hexValue(digits[i + 1]);
        out += QChar(static_cast<char16_t>(((hi < 0 ? 0 : hi) << 4) | (lo < 0 ? 0 : lo)));
    }
    return out;
}

int64_t HexToInt64(const QString& text)
{
    uint64_t v = 0;
    for (QChar c : text) {
        // Characters that are not hex digits are skipped, so "0x1F" gives 31. Past 16 digits the
        // highest ones are shifted out, and sixteen F digits come back as -1.
        const int d = hexValue(c);
        if (d >= 0)
            v = (v << 4) | static_cast<uint64_t>(d);
    }
    return static_cast<int64_t>(v);
}

bool IsUnsignedDecimal(const QString& text)
{
    QString t = text.trimmed();
    const qsizetype dot = t.indexOf(QLatin1Char('.'));
    // Only the first point is removed, so a second one fails the digit test. ".5" and "5." pass,
    // while a lone "." leaves nothing and fails.
    if (dot >= 0)
        t.remove(dot, 1);
    if (t.isEmpty())
        return false;
    for (QChar c : t)
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return false;
    return true;
}

bool IsSignedDecimal(const QString& text)
{
    qsizetype i = 0;
    while (i < text.size() && text[i] == QLatin1Char(' '))
        ++i;
    QString t = text.mid(i);
    if (t.startsWith(QLatin1Char('-')))
        t.remove(0, 1);
    return IsUnsignedDecimal(t);
}

bool IsSignedInteger(const QString& text)
{
    return IsSignedDecimal(text) && !text.contains(QLatin1Char('.'));
}

bool IsUnsignedInteger(const QString& text)
{
    return IsUnsignedDecimal(text) && !text.contains(QLatin1Char('.'));
}

namespace {

bool isDelimiter(QChar c)
{
    return c == QLatin1Char('\\') || c == QLatin1Char('/');
}

} // namespace

QString IncludeBackslash(const QString& path)
{
    QString p = path;
    // All trailing separators of either kind are replaced by a single "/", so "data\\" becomes
    // "data/". An empty path becomes "/", the root, which is why InsideFolder refuses an empty
    // base beforehand.
    while (!p.isEmpty() && isDelimiter(p.back()))
        p.chop(1);
    return p + QLatin1Char('/');
}

bool InsideFolder(const QString& base, const QString& relative, QString& out)
{
    QString rel = relative;
    rel.replace(QLatin1Char('\\'), QLatin1Char('/'));
    if (base.isEmpty() || QDir::isAbsolutePath(rel) || rel.startsWith(QLatin1String("file:"), Qt::CaseInsensitive))
        return false;
    const QString root = QDir::cleanPath(base);
    // Cleaning resolves ".." before the comparison: under "/data", "a/../b" becomes "/data/b" and
    // stays, while "../x" becomes "/x" and is refused.
    const QString joined = QDir::cleanPath(IncludeBackslash(base) + rel);
    // The added slash keeps a sibling such as "/data2/x" from matching the root "/data".
    if (joined != root && !joined.startsWith(root + QLatin1Char('/')))
        return false;
    const QFileInfo target(joined);
    // The test above sees only the text of the path. For an existing target, symbolic links are
    // resolved on both sides, so a link that leads out of the folder is refused too.
    if (target.exists()) {
        const QString realRoot = QFileInfo(root).canonicalFilePath();
        const QString real = target.canonicalFilePath();
        if (!realRoot.isEmpty() && real != realRoot && !real.startsWith(realRoot + QLatin1Char('/')))
            return false;
    }
    out = joined;
    return true;
}

bool RemoveTrailingBackslash(QString& path)
{
    bool removed = false;
    // At least two characters remain: "/a//" shrinks to "/a", and a lone "/" is left as it is.
    while (path.size() >= 3 && isDelimiter(path.back())) {
        path.chop(1);
        removed = true;
    }
    return removed;
}

QString StripToAlphanumeric(const QString& text, bool lower)
{
    QString out;
    // The limit to ASCII is needed because isLetterOrNumber also accepts letters and digits of
    // other scripts.
    for (QChar c : text)
        if (c.unicode() < 128 && c.isLetterOrNumber())
            out += c;
    return lower ? out.toLower() : out.toUpper();
}

QString StripToIdentifier(const QString& text, int mode)
{
    QString out;
    for (QChar c : text)
        if (c.unicode() < 128 && (c.isLetterOrNumber() || c == QLatin1Char('_')))
            out += c;
    if (mode == 1)
        return out.toUpper();
    if (mode == 2)
        return out.toLower();
    return out;
}

QString GetUserRegionCode()
{
    const QString name = QLocale::system().name().left(85);
    if (name.isEmpty())
        return QString();
    // "en_GB" gives "GB"; a name without a separator, such as "C", is returned whole.
    const qsizetype cut = std::max(name.lastIndexOf(QLatin1Char('-')), name.lastIndexOf(QLatin1Char('_')));
    return (cut >= 0 ? name.mid(cut + 1) : name).toUpper();
}

namespace {
// A fixed resolution (tests, headless tools), else the screen's once read.
std::atomic<int> g_fixedScreenDpi{0};
std::atomic<int> g_screenDpi{0};
} // namespace

int ScreenPixelsPerInch()
{
    if (const int fixed = g_fixedScreenDpi.load(std::memory_order_relaxed); fixed > 0)
        return fixed;
    if (const int known = g_screenDpi.load(std::memory_order_relaxed); known > 0)
        return known;
    const QScreen* s = qGuiApp ? QGuiApplication::primaryScreen() : nullptr;
    int dpi = s ? qRound(s->logicalDotsPerInch()) : 96;
    if (dpi <= 0)
        dpi = 96;
    // Kept only when a screen was read, so the fallback of 96 used before the GUI application
    // exists does not stick.
    if (s)
        g_screenDpi.store(dpi, std::memory_order_relaxed);
    return dpi;
}

void SetScreenPixelsPerInch(int dpi)
{
    g_fixedScreenDpi.store(dpi > 0 ? dpi : 0, std::memory_order_relaxed);
}

int ScaleForDpi(int v)
{
    return static_cast<int>(v / 96.0 * ScreenPixelsPerInch());
}

int UnscaleForDpi(int v)
{
    // Widened to 64 bits so the product cannot overflow. Both directions truncate, so a round trip
    // can lose a pixel: at 120 dpi 5 scales to 6, and 6 comes back as 4.
    return static_cast<int>(static_cast<int64_t>(v) * 96 / ScreenPixelsPerInch());
}

QMargins ScaleImageMargins(const QMargins& m)
{
    return {ScaleForDpi(m.left()), ScaleForDpi(m.top()), ScaleForDpi(m.right()), ScaleForDpi(m.bottom())};
}

int PixelsToPoints(double v)
{
    // nearbyint follows the thread's rounding mode, so it is set first, and it stays set after the
    // return. Ties go to the even number.
    std::fesetround(FE_TONEAREST);
    // The factor lies just under 0.75, so some halves round down: 2 pixels give 1.4999989, hence 1
    // point, where an exact 1.5 would give 2.
    return static_cast<int>(std::nearbyint(v * 0.74999943307112));
}

int PointsToPixels(double v)
{
    std::fesetround(FE_TONEAREST);
    return static_cast<int>(std::nearbyint(v * 1.33333333333333));
}

plat::Size GetTextExtentABC(plat::Canvas& canvas, const QString& text)
{
    const plat::Size plain = canvas.TextExtent(text);
    if (text.isEmpty())
        return plain;
    const QFontMetrics fm(plat::ToQFont(canvas.font, canvas.Device()));
    int width = 0;
    // Advances are added one character at a time, so kerning between neighbours does not count;
    // the height stays that of the plain extent.
    for (QChar c : text)
        width += fm.horizontalAdvance(c);
    // A negative right bearing means the last glyph reaches past its advance, so the overhang is
    // added to keep it from being cut off.
    const int c = fm.rightBearing(text.back());
    if (c < 0)
        width += -c;
    return {width, plain.cy};
}

namespace {

// The stepping search over every size it tries; each new size is a font
// engine (a fontconfig match), which made most of the start tiles' cost.
int fitOneLineBySteps(const QString& text, plat::Canvas& canvas, int w, int h, int maxSize)
{
    const int smallest = UnscaleForDpi(5);
    int size = maxSize;
    int step = maxSize;
    bool lastGrowthByOne = false;
    int guard = 0;
    while ((step > 1 || size > smallest) && ++guard < 256) {
        canvas.font.SetSize(size);
        const plat::Size ext = GetTextExtentABC(canvas, text);
        // Halving rounds up, so the step goes 9, 5, 3, 2, 1 and never reaches 0.
        step = step / 2 + (step % 2);
        if (ext.cy <= h && ext.cx <= w) {
            // When the step would reach maxSize, the same size is measured again with half the
            // step until the step is 1.
            if (size + step >= maxSize || lastGrowthByOne) {
                if (step == 1 || size == maxSize)
                    break;
            } else {
                size += step;
                // Remembers a growth by one. If the new size is too large the search steps back
                // and then stops; without the flag it would swing between the two sizes until the
                // guard ends it.
                lastGrowthByOne = step == 1;
                continue;
            }
        } else if (size > smallest) {
            size -= step;
            continue;
        } else {
            break;
        }
        if (step == 1)
            break;
    }
    return size;
}

// The largest size up to maxSize that fits, as the stepping search finds it
// whenever the smallest size fits: the extent at maxSize, scaled, names the
// size to try, and its neighbours settle it, so a few sizes are measured, the
// same few for captions alike.
int fitOneLine(const QString& text, plat::Canvas& canvas, const plat::Rect& rectIn, int maxSize)
{
    const int w = rectIn.Width() - ScaleForDpi(2);
    const int h = rectIn.Height() - ScaleForDpi(2);
    const int smallest = UnscaleForDpi(5);
    if (maxSize <= smallest)
        return fitOneLineBySteps(text, canvas, w, h, maxSize);
    plat::Size ext;
    const auto fits = [&](int size) {
        canvas.font.SetSize(size);
        ext = GetTextExtentABC(canvas, text);
        return ext.cy <= h && ext.cx <= w;
    };
    if (fits(maxSize))
        return maxSize;
    // ext still holds the extent at maxSize from the failed call above. A text 200 wide at size 20
    // in a width of 100 gives scale 0.5 and a first guess of 10.
    const double scale = std::min(ext.cx > 0 ? double(w) / ext.cx : 1.0, ext.cy > 0 ? double(h) / ext.cy : 1.0);
    int size = std::clamp(int(maxSize * scale), smallest, maxSize - 1);
    if (fits(size)) {
        // Stops short of maxSize, which has already failed.
        while (size + 1 < maxSize && fits(size + 1))
            ++size;
    } else {
        do
            --size;
        while (size >= smallest && !fits(size));
        if (size < smallest)
            return fitOneLineBySteps(text, canvas, w, h, maxSize);
    }
    // The last probe may have left the font at a size that did not fit, so the chosen one is set
    // again.
    canvas.font.SetSize(size);
    return size;
}

} // namespace

int SplitTextInTwo(QString& text, plat::Canvas& canvas, const plat::Rect& rect, int mode, int maxSize)
{
    if (mode != 0)
        return fitOneLine(text, canvas, rect, maxSize);
    QString line1, line2;
    const qsizetype lf = text.indexOf(QLatin1Char('\n'));
    const bool hadLineFeed = lf >= 0;
    if (hadLineFeed) {
        line1 = text.left(lf);
        line2 = text.mid(lf + 1);
    } else {
        const qsizetype m = text.size() / 2;
        auto findLeft = [&](QChar ch) {
            for (qsizetype i = m; i >= 0; --i)
                if (i < text.size() && text[i] == ch)
                    return i;
            return qsizetype(-1);
        };
        auto findRight = [&](QChar ch) {
            for (qsizetype i = m; i < text.size(); ++i)
                if (text[i] == ch)
                    return i;
            return qsizetype(-1);
        };
        // On each side of the middle a hyphen is looked for only when that side has no space.
        qsizetype left = findLeft(QLatin1Char(' '));
        if (left < 0)
            left = findLeft(QLatin1Char('-'));
        qsizetype right = findRight(QLatin1Char(' '));
        if (right < 0)
            right = findRight(QLatin1Char('-'));
        qsizetype at;
        // The break nearer the middle wins, and a tie goes right. In "one two three" the middle is
        // 6 and the spaces are at 3 and 7, so the lines are "one two" and "three".
        if (right >= 0 && (left < 0 || right - m <= m - left))
            at = right;
        else if (left >= 0)
            at = left;
        else
            at = -1;
        // Without any break the text is cut just past the middle: "abcdef" becomes "abcd" and
        // "ef".
        if (at < 0) {
            line1 = text.left(m + 1);
            line2 = text.mid(m + 1);
        } else if (text[at] == QLatin1Char(' ')) {
            line1 = text.left(at);
            line2 = text.mid(at + 1);
        } else {
            line1 = text.left(at + 1); // a hyphen stays at the end of line 1
            line2 = text.mid(at + 1);
        }
    }
    const plat::Rect half{rect.Left, rect.Top, rect.Right, rect.Top + rect.Height() / 2};
    const int size1 = fitOneLine(line1, canvas, half, maxSize);
    // Starting from the first line's size makes the result one size for both lines, the smaller of
    // the two.
    const int twoLine = fitOneLine(line2, canvas, half, size1);
    int oneLine = 0;
    if (!hadLineFeed)
        oneLine = fitOneLine(text, canvas, rect, maxSize);
    // Two lines are used only when they allow a larger size, so on a tie the text stays whole and
    // unchanged. A text that came with a line feed keeps its two lines.
    if (hadLineFeed || oneLine < twoLine) {
        text = line1 + QLatin1Char('\n') + line2;
        canvas.font.SetSize(twoLine);
        return twoLine;
    }
    canvas.font.SetSize(oneLine);
    return oneLine;
}

bool ShellOpen(const QString& path)
{
    return plat::OpenDocument(path);
}

// Returns -1 when the window class is already running, and 0 when the start gave no process id or
// the window class did not appear within waitMs. Without a window class there is nothing to wait
// for, so the process id comes back at once.
int64_t RunProgramAndWait(const QString& folder, const QString& program, const QStringList& parameters, int waitMs,
                          const QString& windowClass)
{
    if (!windowClass.isEmpty() && plat::InstanceRunning(windowClass))
        return -1;
    const int64_t pid = plat::StartProgram(folder, program, parameters);
    if (pid == 0 || windowClass.isEmpty())
        return pid;
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < waitMs) {
        if (plat::InstanceRunning(windowClass, 50))
            return pid;
        // Handlers of this thread run inside the wait, so callers must be ready to be re-entered.
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        QThread::msleep(20);
    }
    return 0;
}

bool CloseWindowAndWait(const QString& windowClass, int waitMs)
{
    // With no instance there is nothing to close, which counts as success. Any other answer leads
    // to the wait, whose clock starts only after the request returns, so the request's time comes
    // on top of waitMs.
    if (plat::SendRequest(windowClass, plat::InstanceRequest::CloseWindow, std::min(waitMs, 2000)) ==
        plat::HandOverResult::NoInstance)
        return true;
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < waitMs) {
        if (!plat::InstanceRunning(windowClass, 50))
            return true;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        QThread::msleep(20);
    }
    // One last look, so that an instance that ended during the final pause still counts as closed.
    return !plat::InstanceRunning(windowClass, 50);
}
