#include "barcodes/classEANBarCode.h"

#include <QFontDatabase>
#include <QFontMetrics>
#include <QPainter>

#include "platform/rtl/Exception.h"
#include "platform/rtl/Rtl.h"

namespace {

const char* const kSetA[10] = {"0001101", "0011001", "0010011", "0111101", "0100011",
                               "0110001", "0101111", "0111011", "0110111", "0001011"};
const char* const kSetB[10] = {"0100111", "0110011", "0011011", "0100001", "0011101",
                               "0111001", "0000101", "0010001", "0001001", "0010111"};
const char* const kSetC[10] = {"1110010", "1100110", "1101100", "1000010", "1011100",
                               "1001110", "1010000", "1000100", "1001000", "1110100"};
const char* const kParity[10] = {"OOOOOO", "OOEOEE", "OOEEOE", "OOEEEO", "OEOOEE",
                                 "OEEOOE", "OEEEOO", "OEOEOE", "OEOEEO", "OEEOEO"};

const char* const kPlaceholder13 =
    "10100100110111101001110101100010000101001000101010100100011101001110010110011011011001001000101";
const char* const kPlaceholder8 = "00011010011001001001101111010100011011000101011110111011";

QString digitFont() {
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
    for (int i = int(digits.size()) - 1; i >= 0; --i) {
        sum += (digits[i].unicode() - '0') * w;
        w = 4 - w;
    }
    return (10 - sum % 10) % 10;
}

QString TEANPainter::SetPattern(char set, int digit) {
    if (digit < 0 || digit > 9) return QString();
    switch (set) {
    case 'A': return QString::fromLatin1(kSetA[digit]);
    case 'B': return QString::fromLatin1(kSetB[digit]);
    case 'C': return QString::fromLatin1(kSetC[digit]);
    default: throw plat::Exception(QStringLiteral("Invalid parity character"));
    }
}

QString TEANPainter::Normalise(const QString& code, int count, const QString& name) {
    fPlainText = code;
    fErrorMessage.clear();
    for (QChar c : code) {
        if (c < QLatin1Char('0') || c > QLatin1Char('9')) {
            fErrorMessage = QStringLiteral("Invalid character (%1). %2 accepts digits 0-9 only").arg(c).arg(name);
            return QString();
        }
    }
    if (code.size() == count - 1) {
        fPlainText = code + QChar('0' + CheckDigit(code));
        return fPlainText;
    }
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
    const char* parity = kParity[d[0].unicode() - '0'];
    QString out = QStringLiteral("101");
    for (int i = 1; i <= 6; ++i) {
        const char p = parity[i - 1];
        if (p != 'O' && p != 'E') throw plat::Exception(QStringLiteral("Invalid parity character"));
        out += SetPattern(p == 'O' ? 'A' : 'B', d[i].unicode() - '0');
    }
    out += QStringLiteral("01010");
    for (int i = 7; i <= 12; ++i) out += SetPattern('C', d[i].unicode() - '0');
    out += QStringLiteral("101");
    return out;
}

QString TEAN8Painter::encodeEAN8(const QString& Code) {
    const QString d = Normalise(Code, 8, QStringLiteral("EAN-8"));
    if (d.isEmpty()) return QString::fromLatin1(kPlaceholder8);
    QString out = QStringLiteral("101");
    for (int i = 0; i < 4; ++i) out += SetPattern('A', d[i].unicode() - '0');
    out += QStringLiteral("01010");
    for (int i = 4; i < 8; ++i) out += SetPattern('C', d[i].unicode() - '0');
    out += QStringLiteral("101");
    return out;
}

QRect TEAN13Painter::RenderBarcode(QPainter& Canvas, const QRect& aRect, const QString& Encoded, int BorderSizePc) {
    return Render(Canvas, aRect, Encoded, BorderSizePc, true);
}

QRect TEAN8Painter::RenderBarcode(QPainter& Canvas, const QRect& aRect, const QString& Encoded, int BorderSizePc) {
    return Render(Canvas, aRect, Encoded, BorderSizePc, false);
}

QRect TEANPainter::Render(QPainter& Canvas, const QRect& aRect, const QString& Encoded, int BorderSizePc, bool ean13) {
    Canvas.save();
    Canvas.setPen(Qt::NoPen);
    Canvas.fillRect(aRect, fWhite);
    const int pc = std::clamp(BorderSizePc, 0, 20);
    const int bx = int(plat::RoundHalfEven(aRect.width() * pc / 100.0));
    const int by = int(plat::RoundHalfEven(aRect.height() * pc / 100.0));
    const int b = std::min(bx, by);
    const QRect R = aRect.adjusted(b, b, -b, -b);
    if (R.width() <= 0 || R.height() <= 0 || Encoded.isEmpty()) {
        Canvas.restore();
        return R;
    }

    QFont font(digitFont());
    const int m = int(Encoded.size());
    const int fullLen = ean13 ? 13 : 8;
    int M = std::max(1, R.width() / (ean13 ? m + 7 : m));
    int x0 = 0;
    int cx = 0;
    const bool full = fPlainText.size() == fullLen && fErrorMessage.isEmpty();
    const int dpiY = Canvas.device() ? std::max(1, Canvas.device()->logicalDpiY()) : 96;
    if (full) {
        const int h = int(plat::RoundHalfEven(0.12 * R.height()));
        font.setPointSize(std::max(1, int(plat::RoundHalfEven(double(h) * 72 / dpiY))));
        cx = QFontMetrics(font, Canvas.device()).horizontalAdvance(fPlainText[0]);
        x0 = std::max(0, (R.width() - m * M) / 2 + R.left());
        if (ean13) x0 = std::max(x0, cx);
        M = std::max(1, (R.width() - (x0 - R.left())) / m);
        // Keep the last module inside R.
        while (M > 1 && x0 + m * M > R.right() + 1) --M;
    } else {
        x0 = std::max(R.left(), (R.width() - m * M) / 2 + R.left());
    }

    // Refused data draws no bars at all: the placeholder pattern is itself a
    // valid symbol and would scan as a wrong number. A frame in the error
    // colour and the message take its place.
    if (!fErrorMessage.isEmpty()) {
        Canvas.setPen(QPen(fBlack, 1));
        Canvas.setBrush(Qt::NoBrush);
        Canvas.drawRect(R.adjusted(0, 0, -1, -1));
        Canvas.drawLine(R.topLeft(), R.bottomRight());
        Canvas.drawLine(R.bottomLeft(), R.topRight());
    }
    // Light modules are already filled; one rectangle per dark run.
    for (int i = 0; i < m && fErrorMessage.isEmpty();) {
        int e = i + 1;
        while (e < m && Encoded[e] == Encoded[i]) ++e;
        if (Encoded[i] == QLatin1Char('1')) Canvas.fillRect(QRect(x0 + i * M, R.top(), (e - i) * M, R.height()), fBlack);
        i = e;
    }

    if (full) {
        QFontMetrics fm(font, Canvas.device());
        cx = fm.horizontalAdvance(fPlainText[0]);
        while (7 * M < cx && font.pointSize() > 1) {
            font.setPointSize(font.pointSize() - 1);
            fm = QFontMetrics(font, Canvas.device());
            cx = fm.horizontalAdvance(fPlainText[0]);
        }
        const int dh = fm.height();
        const int bottom = R.top() + R.height();
        const int ty = bottom - dh;
        Canvas.setFont(font);
        Canvas.setPen(fBlack);
        const int ascent = fm.ascent();
        // One run of text per digit group keeps the shaping work small.
        auto digits = [&](int x, int slot, const QString& text) {
            for (int i = 0; i < text.size(); ++i) {
                const int adv = fm.horizontalAdvance(text[i]);
                Canvas.drawText(QPoint(x + slot * i + (slot - adv) / 2, ty + ascent), QString(text[i]));
            }
        };
        auto digit = [&](int x, int w, QChar c) { digits(x, w, QString(c)); };
        if (ean13) {
            Canvas.fillRect(QRect(R.left(), ty + dh / 2, R.width(), bottom - (ty + dh / 2)), fWhite);
                Canvas.fillRect(QRect(x0 + 3 * M, ty, 42 * M, bottom - ty), fWhite);
            Canvas.fillRect(QRect(x0 + 50 * M, ty, 42 * M, bottom - ty), fWhite);
            Canvas.fillRect(QRect(std::max(R.left(), x0 - cx - 1), ty, cx, bottom - ty), fWhite);
            digit(std::max(R.left(), x0 - cx - 1), cx, fPlainText[0]);
            digits(x0 + 3 * M, 7 * M, fPlainText.mid(1, 6));
            digits(x0 + 50 * M, 7 * M, fPlainText.mid(7, 6));
        } else {
            Canvas.fillRect(QRect(x0 + 3 * M, ty, 28 * M, bottom - ty), fWhite);
            Canvas.fillRect(QRect(x0 + 36 * M, ty, 28 * M, bottom - ty), fWhite);
            digits(x0 + 3 * M, 7 * M, fPlainText.mid(0, 4));
            digits(x0 + 36 * M, 7 * M, fPlainText.mid(4, 4));
        }
    }

    if (!fErrorMessage.isEmpty()) {
        QFont ef(QStringLiteral("Arial"), 10);
        const int textW = std::max(1, QFontMetrics(ef, Canvas.device()).horizontalAdvance(fErrorMessage));
        ef.setPointSize(std::max(1, 10 * (R.width() - 16) / textW - 2));
        QFontMetrics fm(ef, Canvas.device());
        const QRect box(R.left() + 8, R.top() + 5, fm.horizontalAdvance(fErrorMessage), fm.height());
        Canvas.setFont(ef);
        Canvas.fillRect(box, fWhite);
        Canvas.setPen(QColor(0, 0, 0));
        Canvas.drawText(box, Qt::AlignLeft | Qt::AlignTop, fErrorMessage);
    }
    Canvas.restore();
    return QRect(x0, R.top(), m * M, R.height());
}
