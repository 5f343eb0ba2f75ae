#pragma once
// Small vector symbols drawn into any rectangle of a canvas: a warning
// triangle and a block arrow.
#include <cstdint>

#include "platform/gdi/Canvas.h"

enum TArrowDirection : uint8_t { arUp, arRight, arDown, arLeft };

class TBaseSymbol {
public:
    virtual ~TBaseSymbol() = default;
    virtual void DrawTo(plat::Canvas* aCanvas, const plat::Rect& aClipRect, plat::Color aFGColor, plat::Color aBGColor);
};

// Triangle in the foreground colour with an exclamation mark in the
// background colour, on the background colour.
class TWarningSymbol : public TBaseSymbol {
public:
    void DrawTo(plat::Canvas* aCanvas, const plat::Rect& aClipRect, plat::Color aFGColor, plat::Color aBGColor) override;
};

class TArrowSymbol : public TBaseSymbol {
public:
    void DrawTo(plat::Canvas* aCanvas, const plat::Rect& aClipRect, plat::Color aFGColor, plat::Color aBGColor) override;
    void DrawTo(plat::Canvas* aCanvas, const plat::Rect& aClipRect, plat::Color aFGColor, plat::Color aBGColor,
                TArrowDirection aDirection);

    TArrowDirection Direction() const { return fDirection; }
    int32_t StemRatio() const { return fStemRatio; }
    int32_t HeadRatio() const { return fHeadRatio; }
    void SetStemRatio(int32_t value) { fStemRatio = value; }

private:
    TArrowDirection fDirection = arLeft;
    int32_t fStemRatio = 45;
    int32_t fHeadRatio = 25;
};
