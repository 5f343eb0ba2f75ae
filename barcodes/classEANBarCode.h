#pragma once
// EAN-13 and EAN-8 painters: module patterns of the number sets and the
// layout of bars and human-readable digits in whole-pixel modules.
#include <QString>

#include "platform/gdi/Canvas.h"

class TEANPainter {
public:
    TEANPainter();
    virtual ~TEANPainter() = default;

    // Lays out the symbol of Encoded (a "0"/"1" module string) in aRect.
    virtual plat::Rect RenderBarcode(plat::Canvas& Canvas, const plat::Rect& aRect, const QString& Encoded,
                                     int BorderSizePc) = 0;

    bool TextBelow() const { return fTextBelow; }
    void SetTextBelow(bool v) { fTextBelow = v; }
    bool WideText() const { return fWideText; }
    void SetWideText(bool v) { fWideText = v; }
    int TextSize() const { return fTextSize; }
    void SetTextSize(int v) { fTextSize = v; }
    plat::Color Black() const { return fBlack; }
    void SetBlack(plat::Color c) { fBlack = c; }
    plat::Color White() const { return fWhite; }
    void SetWhite(plat::Color c) { fWhite = c; }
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
    plat::Rect Render(plat::Canvas& Canvas, const plat::Rect& aRect, const QString& Encoded, int BorderSizePc,
                      bool ean13);

    bool fTextBelow = true;
    QString fPlainText;
    plat::Color fWhite = plat::clWhite;
    bool fWideText = false;
    plat::Color fBlack = plat::clBlack;
    int fTextSize = 0;
    QString fErrorMessage;
};

class TEAN13Painter : public TEANPainter {
public:
    plat::Rect RenderBarcode(plat::Canvas& Canvas, const plat::Rect& aRect, const QString& Encoded,
                             int BorderSizePc) override;
    // 95 modules; the placeholder pattern with fErrorMessage set on bad data.
    QString EncodeEAN13(const QString& code);
};

class TEAN8Painter : public TEANPainter {
public:
    plat::Rect RenderBarcode(plat::Canvas& Canvas, const plat::Rect& aRect, const QString& Encoded,
                             int BorderSizePc) override;
    // 67 modules; the placeholder pattern with fErrorMessage set on bad data.
    QString encodeEAN8(const QString& Code);
};

// Colour of the placeholder drawn for refused data.
inline constexpr plat::Color EANErrorColor = plat::RGB(205, 92, 92);
