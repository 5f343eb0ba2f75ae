#pragma once
// TformSymbols ("Symbol selection"): picks one character of a scalable
// font, with its style and size, for the symbol and electrical-symbol
// values of the data entry. In tagEsy mode only the electrical-symbol font
// (the setting "settings" / "ElectricalSymbolFontName") is offered. OK
// keeps Selected; "&No Symbol" ends with the Retry result (the caller
// removes the symbol).
//
// Fonts come from the font database: "symbol fonts" are those of the
// Symbol writing system (character set 2), glyphs present are those of
// the font's own character map.
#include "barcodes/SymbolsClass.h"
#include "foundation/ui/BaseForm.h"

#include <memory>
#include <vector>

class QCheckBox;
class QComboBox;
class QLabel;
class QListWidget;
class QTableView;
class TSymbolGridModel;

class TformSymbols : public TBaseForm {
public:
    explicit TformSymbols(QWidget* AOwner = nullptr);
    ~TformSymbols() override;

    static constexpr int SymbolCharset = 2;
    static constexpr int GridColumns = 16;
    static constexpr int LastCharacter = 16383;
    // The face of the electrical-symbol font; "Symbola" unless set.
    static QString ElectricalSymbolFontName();

    QListWidget* lbFonts;
    QTableView* gridChars;
    QLabel* pnlChar;
    QComboBox* cboSize;
    QCheckBox* cbxBold;
    QCheckBox* cbxItalic;
    QCheckBox* cbxUnderline;
    QCheckBox* cbxStrikeout;
    QCheckBox* cbxSymFonts;
    QCheckBox* cbxEsymOnly;
    plat::Panel* pnlButtons;
    plat::Button* btnOK;
    plat::Button* btnCancel;
    plat::Button* btnNoSymbol;

    TButtonTag Mode = tagSym;
    void SetMode(TButtonTag m) { Mode = m; }
    const TSymObject* Selected() const { return FSelected.get(); }
    // Stores a copy (or nothing) and selects its font and size.
    void SetSelected(const TSymObject* Value);

    // The font description of a list line (nullptr outside the list).
    const TFontType* FontOfLine(int row) const;
    // Rows of the character grid for its current font.
    int GridRows() const;
    // The character a grid cell shows (empty where the font has no glyph).
    QString CellText(int row, int column) const;
    // A click on a grid cell.
    void GridClick(int row, int column);

    void RefreshForm();
    void FillFontList();
    void ApplyChoices();
    void ShowSymbol();

protected:
    void DoShow() override;
    void hideEvent(QHideEvent* e) override;

private:
    std::unique_ptr<TSymObject> FSelected;
    std::vector<std::unique_ptr<TFontType>> FFontTypes; // one per list line
    TSymbolGridModel* FGrid;
    bool FDoSelect = false;
};
