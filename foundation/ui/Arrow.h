#pragma once
// TArrow: a light control that draws a block arrow pointing right, left,
// down or up, with an optional text fitted into its shaft. The editors lead
// the eye between panels with it; the fine tune window labels its arrows.
#include "platform/gdi/Font.h"

#include <QWidget>
#include <functional>
#include <vector>

enum TDirection { dirUnset, dirRight, dirLeft, dirDown, dirUp };

class TArrow : public QWidget {
public:
    explicit TArrow(QWidget* AOwner = nullptr);

    plat::Color LineColour() const { return FLineColour; }
    void SetLineColour(plat::Color v);
    plat::Color ArrowColour() const { return FArrowColour; }
    void SetArrowColour(plat::Color v);
    TDirection Direction() const { return FDirection; }
    // Turning between horizontal and vertical (or from horizontal to
    // dirUnset) swaps width and height about the centre.
    void SetDirection(TDirection Value);
    QString GetArrowText() const { return FArrowText; }
    // Fits the text into the shaft: FontSize becomes the largest size (at
    // most 60) at which it stands on one line inside it.
    void SetArrowText(const QString& Value);
    const plat::Font& Font() const { return FFont; }
    void SetFont(const plat::Font& f);
    int GetFontSize() const { return FFont.Size(); }
    void SetFontSize(int Value);

    // Hides the arrow, moves it (-1 keeps left or top), shows it as asked
    // and recolours it unless aColour is clNone ($1FFFFFFF).
    void Change(bool aVisible, plat::Color aColour, int aLeft, int aTop);

    // The outline of an arrow of the given size, closed back to its first
    // point by the drawing (none for dirUnset).
    static std::vector<plat::Point> Outline(TDirection d, int W, int H);
    // The box the text must fit: the shaft.
    static plat::Rect ShaftBox(TDirection d, int W, int H);

    std::function<void()> OnClick;
    std::function<void()> OnMouseEnter;
    std::function<void()> OnMouseLeave;

protected:
    void paintEvent(QPaintEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;
    void enterEvent(QEnterEvent* e) override;
    void leaveEvent(QEvent* e) override;

private:
    plat::Color FLineColour = plat::clBlack;
    plat::Color FArrowColour = plat::clSkyBlue;
    TDirection FDirection = dirUnset;
    QString FArrowText;
    plat::Font FFont;
    bool inPaint = false;
};
