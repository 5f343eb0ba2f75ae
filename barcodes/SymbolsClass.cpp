/*
 * Builds, compares and copies the font glyph object; the style flags reach callers as one struct,
 * and the copy goes through the setters.
 */
#include "barcodes/SymbolsClass.h"

TSymObject::TSymObject(const QString& font) {
    FName = font.isEmpty() ? QStringLiteral("Wingdings") : font;
    FCharset = 2; // symbol character set
}

void TSymObject::SetSymType(TButtonTag v) { FSymType = (v == tagEsy || v == tagSym) ? v : tagSym; }

TSymFontStyle TSymObject::GetStyle() const { return {FBold, FItalic, FULine, FStrike}; }

bool TSymObject::eq(const TSymObject& t) const {
    return FName == t.FName && FCharset == t.FCharset && FChar == t.FChar && FSize == t.FSize &&
           FBold == t.FBold && FItalic == t.FItalic && FULine == t.FULine && FStrike == t.FStrike &&
           FSymType == t.FSymType;
}

std::unique_ptr<TSymObject> TSymObject::Clone() const {
    // The constructor sets the charset to 2 itself, so the source's charset must be assigned after
    // construction or a changed one would be lost.
    auto c = std::make_unique<TSymObject>(FName);
    c->FCharset = FCharset;
    c->FChar = FChar;
    c->SetSize(FSize);
    c->SetBold(FBold);
    c->SetItalic(FItalic);
    c->SetULine(FULine);
    c->SetStrike(FStrike);
    c->SetSymType(FSymType);
    return c;
}
