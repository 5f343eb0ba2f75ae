#pragma once
// Small vector symbols drawn into any rectangle of a canvas: a warning
// triangle and a block arrow.
#include <cstdint>

#include "platform/gdi/Canvas.h"

// The job model's shape fields declare a TArrowDirection of their own; the
// symbols' one has its scope so that both headers can meet in one source.
namespace symbols {
enum TArrowDirection : uint8_t { arUp, arRight, arDown, arLeft };
}
using symbols::arDown;
using symbols::arLeft;
using symbols::arRight;
using symbols::arUp;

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
                symbols::TArrowDirection aDirection);

    symbols::TArrowDirection Direction() const { return fDirection; }
    int32_t StemRatio() const { return fStemRatio; }
    int32_t HeadRatio() const { return fHeadRatio; }
    void SetStemRatio(int32_t value) { fStemRatio = value; }

private:
    symbols::TArrowDirection fDirection = arLeft;
    int32_t fStemRatio = 45;
    int32_t fHeadRatio = 25;
};
