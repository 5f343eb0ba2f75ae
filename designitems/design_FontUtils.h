#pragma once
// Font settings of a job text field as the designers' font controls edit
// them (TFieldFontInfo), and font helpers: comparison, fitting a font to a
// rectangle, and the two fonts the program carries for its labels.
#include "designer/DesignBoxTypes.h"
#include "designitems/constants_design.h"
#include "platform/gdi/Canvas.h"

#include <QStringList>

class TQzTextField;

class TFieldFontInfo {
public:
    TFieldFontInfo() = default;

    void fromField(TQzTextField& field);
    void toField(TQzTextField& field) const;
    TAutoSizeFont getAutoSizeFont() const;

    const plat::Font& Font() const { return fFont; }
    plat::Font& Font() { return fFont; }
    // A null font is ignored.
    void SetFont(const plat::Font* font);
    bool AutoSize() const { return fAutoSize; }
    bool FitMe() const { return fAutoSize; }
    // Fitting and stretching exclude each other: setting one clears the other.
    void SetAutoSize(bool v);
    bool Stretch() const { return fStretch; }
    void SetStretch(bool v);
    int32_t FitSize() const { return GetFitSize(); }
    int32_t GetFitSize() const;
    void SetFitSize(int32_t v) { fFitSize = v; }
    int32_t GivenSize() const { return fGivenSize; }
    void SetGivenSize(int32_t v) { fGivenSize = v; }
    TAlignment Alignment() const { return fAlignment; }
    void SetAlignment(TAlignment a) { fAlignment = a; }
    bool OwnFont() const { return FOwnFont; }
    void SetOwnFont(bool v) { FOwnFont = v; }
    TTextLayout Layout() const { return fLayout; }
    void SetLayout(TTextLayout l) { fLayout = l; }
    // The fit size as a text height in millimetres (cached in micrometres).
    double FitSizeMM() { return GetFitSizeMM(); }
    double GetFitSizeMM();
    void SetFitSizeMM(double mm);

private:
    plat::Font fFont;
    bool fAutoSize = false;
    int32_t fFitSize = 0;
    int32_t fGivenSize = 0;
    TAlignment fAlignment = TAlignment::taLeftJustify;
    bool FOwnFont = false;
    int32_t fFontSizeMu = 0;
    bool fStretch = false;
    TTextLayout fLayout = TTextLayout::tlTop;
};

class TQzFontUtils {
public:
    TQzFontUtils() = delete;
    // Names without regard to case; size, styles, colour, orientation and quality exactly.
    static bool isFontEqual(const plat::Font& a, const plat::Font& b);
    // Sizes font so that text ("Wyž" when empty) fills r's height and fits its
    // width, not below 4 points; nothing for a rectangle without area. The
    // canvas keeps the font.
    static void SizeFontToRectV1(plat::Canvas& canvas, const QString& text, plat::Font& font, int dpi,
                                 const plat::Rect& r);
    // Makes the carried fonts (Material Design icons, OCR-B) available to
    // this process from the program's resources, without a file on disk.
    // Loading stops at the first font that cannot be read.
    static void LoadFontsFromResource();
    static void UnloadResFonts();
    // Application font ids of the carried fonts in load order (-1 not loaded).
    static QList<int> LoadedFontIds();
    // Resource names of the carried fonts, in load order.
    static QStringList ResourceFontNames();
};
