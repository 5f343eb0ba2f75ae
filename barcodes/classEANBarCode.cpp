/*
 * Turns digit strings into EAN module strings and paints them with their readable digits. An
 * encode call runs the input through Normalise, which leaves the digits and any refusal text in
 * the painter, and then joins guard patterns and digit patterns into a string of 0 and 1. Drawing
 * takes that string but also reads the stored digits and message, so encode and render must be
 * called in that order on the same painter. Both symbologies share one Render routine, which works
 * out the module width and then paints bars, digits or a refusal notice.
 */
#include "barcodes/classEANBarCode.h"

#include <QFontDatabase>
#include <QImage>
#include <algorithm>

#include "platform/rtl/Exception.h"
#include "platform/rtl/Rtl.h"

namespace {

// The three tables are linked: a set C pattern is the set A pattern of the same digit with every
// module inverted, and a set B pattern is the set C one read backwards. An edit to one entry
// breaks that relation unless the others follow.
const char* const kSetA[10] = {"0001101", "0011001", "0010011", "0111101", "0100011",
                               "0110001", "0101111", "0111011", "0110111", "0001011"};
const char* const kSetB[10] = {"0100111", "0110011", "0011011", "0100001", "0011101",
                               "0111001", "0000101", "0010001", "0001001", "0010111"};
const char* const kSetC[10] = {"1110010", "1100110", "1101100", "1000010", "1011100",
                               "1001110", "1010000", "1000100", "1001000", "1110100"};
// Indexed by the first EAN-13 digit: O takes the pattern from set A, E from set B. A leading 5
// gives OEEOOE, so digits 2 to 7 use A, B, B, A, A, B.
const char* const kParity[10] = {"OOOOOO", "OOEOEE", "OOEEOE", "OOEEEO", "OEOOEE",
                                 "OEEOOE", "OEEEOO", "OEOEOE", "OEOEEO", "OEEOEO"};

const char* const kPlaceholder13 =
    "10100100110111101001110101100010000101001000101010100100011101001110010110011011011001001000101";
const char* const kPlaceholder8 = "00011010011001001001101111010100011011000101011110111011";

QString digitFont() {
    // The font list is searched on the first call only, and the chosen name is kept for the rest
    // of the run.
    static const QString name = QFontDatabase::families().contains(QStringLiteral("OCR-B"), Qt::CaseInsensitive)
                                    ? QStringLiteral("OCR-B")
                                    : QStringLiteral("Arial");
    return name;
}

} // namespace

TEANPainter::TEANPainter() = default;

int TEANPainter::CheckDigit(const QString& digits) {
    int sum = 0;
    int w = 3;
    // Weighting from the right lets the same loop serve 7 and 12 digits. The input must be digits
    // only, as nothing is checked here. For 1234567 the sum is 21+6+15+4+9+2+3 = 60; 10 - 0 gives
    // 10, which the outer modulo turns into 0.
    for (int i = int(digits.size()) - 1; i >= 0; --i) {
        sum += (digits[i].unicode() - '0') * w;
        w = 4 - w;
    }
    return (10 - sum % 10) % 10;
}

QString TEANPainter::SetPattern(char set, int digit) {
    // The digit is tested before the set, so an out-of-range digit gives an empty string even with
    // an unknown set letter; only a valid digit can reach the exception.
    if (digit < 0 || digit > 9) return QString();
    switch (set) {
    case 'A': return QString::fromLatin1(kSetA[digit]);
    case 'B': return QString::fromLatin1(kSetB[digit]);
    case 'C': return QString::fromLatin1(kSetC[digit]);
    default: throw plat::Exception(QStringLiteral("Invalid parity character"));
    }
}

QString TEANPainter::Normalise(const QString& code, int count, const QString& name) {
    // The raw input is stored before any check, so a refused code stays readable through
    // PlainText. Clearing the message keeps an earlier refusal from affecting this code.
    fPlainText = code;
    fErrorMessage.clear();
    for (QChar c : code) {
        if (c < QLatin1Char('0') || c > QLatin1Char('9')) {
            fErrorMessage = QStringLiteral("Invalid character (%1). %2 accepts digits 0-9 only").arg(c).arg(name);
            return QString();
        }
    }
    // One digit short means the check digit is missing: it is computed and added to the stored
    // text too, so the printed line shows the full number.
    if (code.size() == count - 1) {
        fPlainText = code + QChar('0' + CheckDigit(code));
        return fPlainText;
    }
    // Empty input passes the character loop and is refused here, with 0 digits reported. The empty
    // return value is what the encoders take as a refusal.
    if (code.size() != count) {
        fErrorMessage = QStringLiteral("%1 requires %2 digits; data contains %3 digits")
                            .arg(name)
                            .arg(count)
                            .arg(code.size());
        return QString();
    }
    const int expected = CheckDigit(code.left(count - 1));
    if (code[count - 1].unicode() - '0' != expected) {
        fErrorMessage = QStringLiteral("Invalid check digit (%1). The %2 check digit of %3 is %4")
                            .arg(code[count - 1])
                            .arg(name)
                            .arg(code.left(count - 1))
                            .arg(expected);
        return QString();
    }
    return code;
}

QString TEAN13Painter::EncodeEAN13(const QString& code) {
    const QString d = Normalise(code, 13, QStringLiteral("EAN-13"));
    if (d.isEmpty()) return QString::fromLatin1(kPlaceholder13);
    // The first digit gets no bars of its own; it is expressed by the choice between sets A and B
    // for the next six digits.
    const char* parity = kParity[d[0].unicode() - '0'];
    QString out;
    // 3 + 6*7 + 5 + 6*7 + 3 = 95 modules: guard, left half, centre guard, right half, guard.
    out.reserve(95);
    out += QLatin1String("101");
    for (int i = 1; i <= 6; ++i) {
        const char p = parity[i - 1];
        if (p != 'O' && p != 'E') throw plat::Exception(QStringLiteral("Invalid parity character"));
        const int digit = d[i].unicode() - '0';
        out += QLatin1String(p == 'O' ? kSetA[digit] : kSetB[digit]);
    }
    out += QLatin1String("01010");
    for (int i = 7; i <= 12; ++i) out += QLatin1String(kSetC[d[i].unicode() - '0']);
    out += QLatin1String("101");
    return out;
}

QString TEAN8Painter::encodeEAN8(const QString& Code) {
    const QString d = Normalise(Code, 8, QStringLiteral("EAN-8"));
    if (d.isEmpty()) return QString::fromLatin1(kPlaceholder8);
    QString out;
    // 3 + 4*7 + 5 + 4*7 + 3 = 67 modules. All eight digits have bars, so the left half uses set A
    // throughout and no parity row is needed.
    out.reserve(67);
    out += QLatin1String("101");
    for (int i = 0; i < 4; ++i) out += QLatin1String(kSetA[d[i].unicode() - '0']);
    out += QLatin1String("01010");
    for (int i = 4; i < 8; ++i) out += QLatin1String(kSetC[d[i].unicode() - '0']);
    out += QLatin1String("101");
    return out;
}

plat::Rect TEAN13Painter::RenderBarcode(plat::Canvas& Canvas, const plat::Rect& aRect, const QString& Encoded,
                                        int BorderSizePc) {
    return Render(Canvas, aRect, Encoded, BorderSizePc, true);
}

plat::Rect TEAN8Painter::RenderBarcode(plat::Canvas& Canvas, const plat::Rect& aRect, const QString& Encoded,
                                       int BorderSizePc) {
    return Render(Canvas, aRect, Encoded, BorderSizePc, false);
}

plat::Rect TEANPainter::Render(plat::Canvas& Canvas, const plat::Rect& aRect, const QString& Encoded, int BorderSizePc,
                               bool ean13) {
    const int saved = Canvas.SaveDC();
    auto fill = [&](const plat::Rect& r, plat::Color c) {
        Canvas.brush = {c, plat::bsSolid};
        Canvas.FillRect(r);
    };
    const int pc = std::clamp(BorderSizePc, 0, 20);
    const int bx = int(plat::RoundHalfEven(aRect.Width() * pc / 100.0));
    const int by = int(plat::RoundHalfEven(aRect.Height() * pc / 100.0));
    // The smaller margin is used on all four sides. A 200 x 100 area at 10 percent gives 20 and
    // 10, so b is 10 and R is 180 x 80.
    const int b = std::min(bx, by);
    const plat::Rect R = plat::InflateRect(aRect, -b, -b);
    // Light modules are the background; one rectangle per dark run. A plain
    // raster target takes the bars as one row copied down instead: the same
    // pixels without a fill per bar and scan line. The background is then
    // filled around the bars only.
    const QImage* img = Canvas.Image();
    // The row shortcut needs image pixels to map one to one onto the target, hence the tests for
    // clip, transform, copy mode, smoothing and pixel format. Refused data and empty areas take
    // the ordinary path.
    const bool asRow = img && fErrorMessage.isEmpty() && !Canvas.IsPainting() && !Canvas.HasClip() &&
                       Canvas.WorldTransform().isIdentity() && Canvas.copyMode == plat::cmSrcCopy &&
                       !Canvas.smoothStretch &&
                       (img->format() == QImage::Format_RGB32 || img->format() == QImage::Format_ARGB32 ||
                        img->format() == QImage::Format_ARGB32_Premultiplied) &&
                       !R.IsEmpty() && !Encoded.isEmpty();
    // An empty R or Encoded makes asRow false, so the early return below still leaves aRect filled
    // with the light colour.
    if (!asRow) fill(aRect, fWhite);
    if (R.IsEmpty() || Encoded.isEmpty()) {
        Canvas.RestoreDC(saved);
        return R;
    }

    const int ppi = std::max(1, Canvas.PixelsPerInchY());
    Canvas.font.Name = digitFont();
    Canvas.font.PixelsPerInch = ppi;
    Canvas.font.FontColor = fBlack;
    Canvas.font.Escapement = 0;
    Canvas.font.Style = 0;
    Canvas.SetTextAlign(plat::TA_LEFT | plat::TA_TOP);
    const int m = int(Encoded.size());
    const int fullLen = ean13 ? 13 : 8;
    // First estimate of the whole-pixel module width. EAN-13 reserves seven more modules for the
    // digit left of the bars: a width of 220 gives 220 / 102 = 2.
    int M = std::max(1, R.Width() / (ean13 ? m + 7 : m));
    int x0 = 0;
    int cx = 0;
    // The length test alone is not enough: a code refused for its check digit also has the full
    // length.
    const bool full = fPlainText.size() == fullLen && fErrorMessage.isEmpty();
    if (full) {
        const int h = int(plat::RoundHalfEven(0.12 * R.Height()));
        Canvas.font.SetSize(std::max(1, int(plat::RoundHalfEven(double(h) * 72 / ppi))));
        cx = Canvas.TextWidth(QString(fPlainText[0]));
        x0 = std::max(0, (R.Width() - m * M) / 2 + R.Left);
        if (ean13) x0 = std::max(x0, cx);
        // The leading digit may have pushed x0 to the right, so the module width is worked out
        // again from the space that remains.
        M = std::max(1, (R.Width() - (x0 - R.Left)) / m);
        // Keep the last module inside R.
        while (M > 1 && x0 + m * M > R.Right) --M;
    } else {
        x0 = std::max(R.Left, (R.Width() - m * M) / 2 + R.Left);
    }
    // The digit size follows from the module width alone.
    int dh = 0, ty = R.Bottom;
    if (full) {
        cx = Canvas.TextWidth(QString(fPlainText[0]));
        // A digit must fit the seven modules of its symbol character, so the font shrinks until it
        // does or reaches size 1. The height and the top of the text line are taken afterwards,
        // from the final size.
        while (7 * M < cx && Canvas.font.Size() > 1) {
            Canvas.font.SetSize(Canvas.font.Size() - 1);
            cx = Canvas.TextWidth(QString(fPlainText[0]));
        }
        dh = Canvas.GetTextMetrics().Height;
        ty = R.Bottom - dh;
    }

    // Refused data draws no bars at all: the placeholder pattern is itself a
    // valid symbol and would scan as a wrong number. A crossed frame in the
    // error colour and the message take its place.
    if (!fErrorMessage.isEmpty()) {
        Canvas.pen = {fBlack, 1, plat::psSolid, plat::pmCopy};
        Canvas.brush.Style = plat::bsClear;
        Canvas.Rectangle(R);
        Canvas.MoveTo(R.Left, R.Top);
        Canvas.LineTo(R.Right, R.Bottom);
        Canvas.MoveTo(R.Left, R.Bottom - 1);
        Canvas.LineTo(R.Right, R.Top - 1);
    }
    // Rows from barBottom down are light across aRect once the bars are drawn.
    int barBottom = R.Bottom;
    if (asRow) {
        // EAN-13 bars end half a digit height above the bottom (the light
        // band below is filled next anyway) when they lie inside R.
        const int barRight = x0 + m * M;
        if (full && ean13 && x0 >= R.Left && barRight <= R.Right) barBottom = std::clamp(ty + dh / 2, R.Top, R.Bottom);
        // The bands are cut with min and max and can come out empty or reversed; those are
        // skipped.
        auto light = [&](int l, int t, int r, int bt) {
            if (l < r && t < bt) fill({l, t, r, bt}, fWhite);
        };
        light(aRect.Left, aRect.Top, aRect.Right, R.Top);
        light(aRect.Left, barBottom, aRect.Right, aRect.Bottom);
        light(aRect.Left, R.Top, std::min(x0, aRect.Right), barBottom);
        light(std::max(barRight, aRect.Left), R.Top, aRect.Right, barBottom);
        if (barBottom > R.Top) {
            // One pixel row with M pixels per module, stretched only in height because the target
            // is also m * M wide. The alpha bits are forced on so that both colours are opaque.
            QImage row(m * M, 1, QImage::Format_RGB32);
            auto* out = reinterpret_cast<QRgb*>(row.scanLine(0));
            const QRgb dark = plat::ToQColor(fBlack).rgb() | 0xFF000000u,
                       lightRgb = plat::ToQColor(fWhite).rgb() | 0xFF000000u;
            for (int i = 0; i < m; ++i)
                std::fill(out + i * M, out + (i + 1) * M, Encoded[i] == QLatin1Char('1') ? dark : lightRgb);
            Canvas.StretchDraw({x0, R.Top, barRight, barBottom}, row);
        }
    }
    // Equal neighbours are merged into one run, with e the first module that differs. For 1100 a
    // single fill covers modules 0 and 1, and the light run is only stepped over.
    for (int i = 0; i < m && fErrorMessage.isEmpty() && !asRow;) {
        int e = i + 1;
        while (e < m && Encoded[e] == Encoded[i]) ++e;
        if (Encoded[i] == QLatin1Char('1')) fill({x0 + i * M, R.Top, x0 + e * M, R.Bottom}, fBlack);
        i = e;
    }

    if (full) {
        // Each digit centred in its slot, all on one line drawn in one go;
        // the font is measured once per digit value, not per position.
        int advance[10];
        // -1 marks a digit value whose width has not been measured yet.
        for (int d = 0; d < 10; ++d) advance[d] = -1;
        int xs[13];
        int areaLeft[13], areaRight[13];
        int count = 0;
        // The running count is shared by all calls, so they must follow the order of the text.
        // With x 100, slot 14 and a digit 10 wide, the first digit starts at 102 and the second at
        // 116.
        auto digits = [&](int x, int slot, int n) {
            for (int i = 0; i < n; ++i, ++count) {
                const QChar ch = fPlainText[count];
                int& adv = advance[ch.unicode() - '0'];
                if (adv < 0) adv = Canvas.TextWidth(QString(ch));
                xs[count] = x + slot * i + (slot - adv) / 2;
                areaLeft[count] = x;
                areaRight[count] = x + slot * n;
            }
        };
        // What the bars left light need not be filled again.
        const int lightFrom = asRow ? std::max(barBottom, ty) : R.Bottom;
        if (ean13) {
            // This cuts the EAN-13 bars at half the digit height. The next two fills clear the
            // modules between the guards up to ty, so the guard bars reach lower than the digit
            // bars.
            if (!asRow || barBottom > ty + dh / 2) fill({R.Left, ty + dh / 2, R.Right, R.Bottom}, fWhite);
            fill({x0 + 3 * M, ty, x0 + 45 * M, lightFrom}, fWhite);
            fill({x0 + 50 * M, ty, x0 + 92 * M, lightFrom}, fWhite);
            const int lead = std::max(R.Left, x0 - cx - 1);
            // If the digit was held at R.Left, its cell can overlap the first bars; it then has to
            // be cleared on the row path as well.
            if (!asRow || lead + cx > x0) fill({lead, ty, lead + cx, R.Bottom}, fWhite);
            digits(lead, cx, 1);
            digits(x0 + 3 * M, 7 * M, 6);
            digits(x0 + 50 * M, 7 * M, 6);
        } else {
            // Modules 3 to 31 and 36 to 64 are the two halves of 4 * 7 modules. The guards outside
            // them keep their full height, as EAN-8 has no cut across the bars.
            fill({x0 + 3 * M, ty, x0 + 31 * M, lightFrom}, fWhite);
            fill({x0 + 36 * M, ty, x0 + 64 * M, lightFrom}, fWhite);
            digits(x0 + 3 * M, 7 * M, 4);
            digits(x0 + 36 * M, 7 * M, 4);
        }
        // Each digit's cell lies in a light area filled just now (on a row
        // image: the bars left the rest light); the canvas decides whether
        // the digits' own fills can go.
        const QStringView shown = QStringView(fPlainText).first(count);
        Canvas.brush = {fWhite, plat::bsSolid};
        if (asRow) {
            plat::Rect areas[13];
            for (int i = 0; i < count; ++i) areas[i] = {areaLeft[i], ty, areaRight[i], R.Bottom};
            Canvas.TextOutEachOverFilled(std::span<const int>(xs, size_t(count)), ty, shown,
                                         std::span<const plat::Rect>(areas, size_t(count)));
        } else {
            Canvas.TextOutEach(std::span<const int>(xs, size_t(count)), ty, shown);
        }
    }

    if (!fErrorMessage.isEmpty()) {
        Canvas.font.Name = QStringLiteral("Arial");
        Canvas.font.FontColor = plat::clBlack;
        Canvas.font.SetSize(10);
        const int textW = std::max(1, Canvas.TextWidth(fErrorMessage));
        // Scales the size from the width measured at 10, leaving 8 pixels on each side and two
        // sizes of slack. With R 216 wide and text 400 wide this gives 10 * 200 / 400 - 2 = 3.
        Canvas.font.SetSize(std::max(1, 10 * (R.Width() - 16) / textW - 2));
        Canvas.brush = {fWhite, plat::bsSolid};
        Canvas.TextOut(R.Left + 8, R.Top + 5, fErrorMessage);
    }
    Canvas.RestoreDC(saved);
    // The result spans the modules horizontally and all of R vertically, including the digit line;
    // the leading EAN-13 digit lies to the left of it.
    return {x0, R.Top, x0 + m * M, R.Bottom};
}
