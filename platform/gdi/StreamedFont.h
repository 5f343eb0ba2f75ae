#pragma once
// A font as a streamable object (the font sub-object of stored windows and
// nodes): Charset, Color, Height, Name, Orientation, Style, in that order.
#include "platform/gdi/Font.h"
#include "platform/vcl/Component.h"

namespace plat {

class StreamedFont : public Persistent {
    PLAT_CLASS(StreamedFont, Persistent)
public:
    StreamedFont() = default;
    plat::Font Value;

protected:
    void assignTo(Persistent& dest) const override;
};

} // namespace plat
