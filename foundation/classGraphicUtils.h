#pragma once
// TGraphicUtils: colour arithmetic (luminance, HLS on the 0-240 scale, HSL),
// the line colour-coding list, bitmap resampling, cropping, blurring and
// dithering, owner-drawn list items, the error glow, message boxes drawn on
// controls and count badges. All class operations; the colour-coding list is
// the only state.
#include "platform/gdi/Bitmap.h"
#include "platform/gdi/Canvas.h"

#include <QString>
#include <QStringList>
#include <vector>

class QWidget;
class QListWidget;
class QAbstractItemView;
class QFont;
class QPainter;
class QIcon;

using TColor = plat::Color;

enum TInfoMessageVPos { vpTop, vpCentre, vpBottom };

// What an owner-drawn combo item needs of its combo box.
struct TComboItemStyle {
    TColor Color = plat::clWindow;   // background
    plat::Font Font;                 // the combo's font (its colour is the text colour)
    bool Enabled = true;
};

class TGraphicUtils {
public:
    TGraphicUtils() = delete;

    static constexpr TColor DisabledTextColor = plat::RGB(169, 169, 169);
    static const std::vector<TColor>& DefaultColourCoding();

    // Colours.
    static void GetRGB(TColor aColor, int& R, int& G, int& B);
    static void GetHSL(TColor aColor, int& H, int& L, int& S); // HLS, 0-240 each
    static void ColorRGBToHLS(TColor rgb, int& H, int& L, int& S);
    static TColor ColorHLSToRGB(int H, int L, int S);
    static long double GetLuminance(TColor aColor);
    static bool SameLuminance(TColor aColorA, TColor aColorB, double aDelta);
    static bool isColorDark(TColor aColor);
    static TColor adjustLuminance(TColor aColor, double aPercent); // factor, not limited
    static TColor adjustLuminance(TColor aColor, int aDelta);      // 0-240 after the delta
    static TColor AdjustColorBrightness(TColor Color, double Percentage);
    static TColor complimentaryColor(TColor aColor);
    static TColor getRepeatsColor(TColor aLineColor) { return complimentaryColor(aLineColor); }
    static TColor getInterleaveColor(TColor aLineColor) { return adjustLuminance(aLineColor, 1.2); }
    static TColor highlightColor(TColor aColor, int Luma = 19);
    static TColor shadowColor(TColor aColor, int Luma = -50);
    static TColor SoftColour(TColor aColour, int soft);

    // The colour-coding list (GUI thread).
    static void SetColourCoding(const std::vector<TColor>& aColourCoding, double aLumAdj);
    static const std::vector<TColor>& ColourCoding();
    static TColor getLineColour(int index);

    // Layout and bitmaps.
    static int DPIScale(int px);
    static void SmoothResize(plat::Bitmap& Src, plat::Bitmap& Dst);
    static void CropBitmap(plat::Bitmap& aBitmap, int X, int Y, int W, int H);
    static void FloydSteinbergDither(plat::Bitmap& Bitmap);
    // Tent blur of radius 1-99 over a 24-bit bitmap, edges repeated.
    static void Blur(plat::Bitmap& Bitmap, double Radius);

    // Red glow around a control and a red message under it, drawn on the
    // form's canvas (formColor: the form's background, formSize: its size).
    static void PaintError(plat::Canvas& formCanvas, TColor formColor, plat::Size formSize,
                           const plat::Rect& ControlRect, const plat::Font& Font, const QString& Msg);
    // A message centred in the area (the canvas's clip box when area is empty),
    // with an optional picture before it.
    static void DrawMessage(plat::Canvas& aCanvas, const plat::Rect& clipRect, const QString& aMsg,
                            const QImage& picture = QImage());
    static void DrawMessage(plat::Canvas& aCanvas, const QString& aMsg, const QImage& picture = QImage());
    // Button-face fill and a dashed 1-pixel shadow line through the middle.
    static void PaintSplitter(plat::Canvas& canvas, plat::Size size, int linestyle = 0);

    // Owner-drawn combo items; each returns the size used.
    static plat::Size DrawComboItem(plat::Canvas& canvas, const TComboItemStyle& combo, int index, const plat::Rect& rect,
                                    const QString& text, const QString& aSuffixText = QString(),
                                    const QString& aPrefixText = QString(), plat::FontStyles aTextStyle = 0);
    static plat::Size DrawComboItemEx(plat::Canvas& canvas, const TComboItemStyle& combo, int index, const plat::Rect& rect,
                                      const QString& text, const std::vector<int>& DisableRows, TColor aFontColor,
                                      TColor aBGColor, const QString& aSuffixText = QString(),
                                      const QString& aPrefixText = QString(), plat::FontStyles aTextStyle = 0);
    static plat::Size DrawPenStyleComboItem(plat::Canvas& canvas, const TComboItemStyle& combo, int index,
                                            const plat::Rect& rect, const QString& text, plat::PenStyle aPenStyle);
    static plat::Size DrawBrushStyleComboItem(plat::Canvas& canvas, const TComboItemStyle& combo, int index,
                                              const plat::Rect& rect, const QString& text, plat::BrushStyle aBrushStyle);

    // Badges: a text in a coloured band over the lower part of a picture.
    static void DrawBadge(QImage& image, const QString& text, TColor colour, plat::FontStyles style, int points,
                          const QString& fontName, int opacity);
    static void BadgeBitmap(plat::Bitmap& aBitmap, const QString& badgeText, TColor BadgeColor);
    // A button's icon with a badge (pictures smaller than 24 pixels at 96 dpi
    // are centred on a 24-pixel square first); Target 0 badges the normal
    // picture, 1 the disabled one. A speed button's glyph is its normal
    // picture (ImageType is not used). The button routines are built with
    // the windows (foundation/ui/classGraphicUtilsUi.cpp).
    static void BadgeGlowButton(QWidget* Button, int Target, const QString& BadgeText, TColor BadgeColor);
    static void BadgeSpeedButton(QWidget* Button, int ImageType, const QString& badgeText, TColor BadgeColor);
    static void ClearBadges(const std::vector<QWidget*>& buttons);

    // The greater of the list's width and its widest item text in its font.
    static int getListBoxMaxTextWidth(const QListWidget& aList);
    // The same for a virtual list, whose items the caller lists.
    static int getListBoxMaxTextWidth(const QAbstractItemView& aList, const QStringList& aItems, const QFont& aFont);
    // The widest of the texts in the font (grid columns, list extents).
    static int WidestText(const QStringList& aTexts, const QFont& aFont);
    // The style's element (a QStyle::PrimitiveElement) for the widget, drawn
    // into aRect grown by inflateSize on every side.
    static void PaintThemedRect(QPainter& painter, const QWidget& widget, const QRect& aRect, int element,
                                int inflateSize, bool sunken = false);
};

class TInfoMessagePainter {
public:
    // Paints a one-line message in a rounded box on a control of the given
    // client size; scrollBarWidth is taken off the room for the text.
    static void PaintMessage(plat::Canvas& canvas, plat::Size clientSize, const QString& aMsg, TColor aMsgColor,
                             TInfoMessageVPos VPos, int scrollBarWidth = 0);
};
