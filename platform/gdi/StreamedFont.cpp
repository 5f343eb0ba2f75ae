/*
 * Exposes the members of a wrapped font value as named properties, each with a getter and setter
 * that work directly on Value, so no second copy has to be kept in step. Assignment bypasses the
 * properties and copies Value as a whole.
 */
#include "platform/gdi/StreamedFont.h"

namespace plat {

PLAT_DEFINE_CLASS_NAMED(StreamedFont, "TFont")

void StreamedFont::declareProperties(PropertyTable<StreamedFont>& p)
{
    p.integer("Charset", [](const StreamedFont& f) { return f.Value.Charset; },
              [](StreamedFont& f, int v) { f.Value.Charset = v; })
        .def(1);
    // Getter, setter and default go through the same int32_t cast, so the default has the form of
    // the value read.
    p.integer("Color", [](const StreamedFont& f) { return static_cast<int32_t>(f.Value.FontColor); },
              [](StreamedFont& f, int32_t v) { f.Value.FontColor = static_cast<Color>(v); })
        .def(static_cast<int32_t>(clWindowText));
    p.integer("Height", [](const StreamedFont& f) { return f.Value.Height; },
              [](StreamedFont& f, int v) { f.Value.Height = v; });
    p.string("Name", [](const StreamedFont& f) { return f.Value.Name; },
             [](StreamedFont& f, const QString& v) { f.Value.Name = v; });
    p.integer("Orientation", [](const StreamedFont& f) { return f.Value.Orientation; },
              [](StreamedFont& f, int v) { f.Value.Orientation = v; })
        .def(0);
    p.setOf("Style", [](const StreamedFont& f) { return static_cast<uint32_t>(f.Value.Style); },
            [](StreamedFont& f, uint32_t v) { f.Value.Style = v; }, {"fsBold", "fsItalic", "fsUnderline", "fsStrikeOut"})
        .def(0);
}

void StreamedFont::assignTo(Persistent& dest) const
{
    // Matches this class and ones derived from it; another destination is left to the base class.
    if (auto* f = dynamic_cast<StreamedFont*>(&dest)) {
        f->Value = Value;
        return;
    }
    Persistent::assignTo(dest);
}

} // namespace plat
