#pragma once
// The font capability of a design item (AsFontObject): items that draw text
// in a design font hand it out, whatever their class, so that edits reaching
// every item with a font need not know the text classes.
class TDesignFont;

class IFontObject {
public:
    virtual ~IFontObject() = default;
    virtual TDesignFont& ItemFont() = 0;
};
