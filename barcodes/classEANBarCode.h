#pragma once
// EAN-13 and EAN-8 painters: module patterns of the number sets and the
// layout of bars and human-readable digits in whole-pixel modules.
#include <QColor>
#include <QRect>
#include <QString>

class QPainter;

class TEANPainter {
public:
    TEANPainter();
    virtual ~TEANPainter() = default;

    // Lays out the symbol of Encoded (a "0"/"1" module string) in aRect.
    virtual QRect RenderBarcode(QPainter& Canvas, const QRect& aRect, const QString& Encoded,
                                int BorderSizePc) = 0;

    bool TextBelow() const { return fTextBelow; }
    void SetTextBelow(bool v) { fTextBelow = v; }
    bool WideText() const { return fWideText; }
    void SetWideText(bool v) { fWideText = v; }
    int TextSize() const { return fTextSize; }
    void SetTextSize(int v) { fTextSize = v; }
    QColor Black() const { return fBlack; }
    void SetBlack(const QColor& c) { fBlack = c; }
    QColor White() const { return fWhite; }
    void SetWhite(const QColor& c) { fWhite = c; }
    const QString& PlainText() const { return fPlainText; }
    const QString& ErrorMessage() const { return fErrorMessage; }

    // GS1 modulo-10 check digit of digits (weights 3,1,... from the right).
    static int CheckDigit(const QString& digits);
    // Module patterns of number sets A, B and C ('A','B','C').
    static QString SetPattern(char set, int digit);

protected:
    // Digits with their check digit: appended to count-1 digits, verified
    // for count digits; sets fErrorMessage on a refusal.
    QString Normalise(const QString& code, int count, const QString& name);
    QRect Render(QPainter& Canvas, const QRect& aRect, const QString& Encoded, int BorderSizePc,
                 bool ean13);

    bool fTextBelow = true;
    QString fPlainText;
    QColor fWhite = QColor(255, 255, 255);
    bool fWideText = false;
    QColor fBlack = QColor(0, 0, 0);
    int fTextSize = 0;
    QString fErrorMessage;
};

class TEAN13Painter : public TEANPainter {
public:
    QRect RenderBarcode(QPainter& Canvas, const QRect& aRect, const QString& Encoded,
                        int BorderSizePc) override;
    // 95 modules; the placeholder pattern with fErrorMessage set on bad data.
    QString EncodeEAN13(const QString& code);
};

class TEAN8Painter : public TEANPainter {
public:
    QRect RenderBarcode(QPainter& Canvas, const QRect& aRect, const QString& Encoded,
                        int BorderSizePc) override;
    // 67 modules; the placeholder pattern with fErrorMessage set on bad data.
    QString encodeEAN8(const QString& Code);
};

// Colour of the placeholder drawn for refused data.
inline const QColor EANErrorColor(205, 92, 92);
