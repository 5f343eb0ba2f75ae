#pragma once
// A glyph of a symbol font that a counter wheel prints.
#include <QFont>
#include <QString>
#include <memory>

// Kind of a data-entry button; for glyphs only tagEsy and tagSym are kept.
enum TButtonTag { tagImp, tagSeq, tagEsy, tagSym, tagRep, tagAdd, tagDel, tagMnu };

class TFontType {
public:
    virtual ~TFontType() = default;
    const QString& Name() const { return FName; }
    void SetName(const QString& v) { FName = v; }
    int Charset() const { return FCharset; }
    void SetCharset(int v) { FCharset = v; }

protected:
    QString FName;
    int FCharset = 0;
};

// Font style flags of a glyph.
struct TSymFontStyle {
    bool bold = false, italic = false, underline = false, strikeOut = false;
    bool operator==(const TSymFontStyle&) const = default;
};

class TSymObject : public TFontType {
public:
    // Empty font: "Wingdings".
    explicit TSymObject(const QString& font = QString());

    QChar Symbol() const { return FChar; }
    void SetSymbol(QChar c) { FChar = c; }
    int Size() const { return FSize; }
    void SetSize(int v) { FSize = v; }
    bool Bold() const { return FBold; }
    void SetBold(bool v) { FBold = v; }
    bool Italic() const { return FItalic; }
    void SetItalic(bool v) { FItalic = v; }
    bool ULine() const { return FULine; }
    void SetULine(bool v) { FULine = v; }
    bool Strike() const { return FStrike; }
    void SetStrike(bool v) { FStrike = v; }
    TButtonTag SymType() const { return FSymType; }
    // Keeps tagEsy and tagSym; every other kind becomes tagSym.
    void SetSymType(TButtonTag v);
    TSymFontStyle GetStyle() const;
    QFont::Style QtStyle() const { return FItalic ? QFont::StyleItalic : QFont::StyleNormal; }

    bool eq(const TSymObject& test) const;
    std::unique_ptr<TSymObject> Clone() const;

private:
    QChar FChar = QLatin1Char('J');
    int FSize = 14;
    bool FItalic = false, FBold = false, FStrike = false, FULine = false;
    TButtonTag FSymType = tagImp;
};
