#pragma once
// The label designer's text commands without widgets: font size steps,
// fitting, text colour (ending the job's colour coding), reset, case, the
// program-wide character marks, the default font, fixed text typed into the
// ribbon, the barcode text switches, and the job's colour scheme on text
// items. Each acts on the selected items of a design box, their job fields
// and their twins (the same field on the other labels), and says what it
// changed so the window marks the design modified only when something did.
#include "designer/DesignBoxItemList.h"
#include "designer/DesignBoxTypes.h"
#include "platform/gdi/Font.h"

#include <QString>

class TDesignBox;
class TDesignBoxBaseItem;
class TFieldFontInfo;
class TJobSet;
struct TPrnRec;
class TQzTextField;

namespace workshop {

constexpr int32_t MinimumFontPoints = 4;

// ---- sizes ----

struct TFontSizeStep {
    TDesignBoxItemArray Changed;
    int32_t LastSize = 0;     // points of the last changed item
    bool CurrentField = false; // the current field took the size
};
// Steps the font of every selected text item bound to a field by step
// points (never below 4); fitting, size-to-max and own font go off, a text
// field takes the size as font and given size; the information follows
// when the current field changed; the twins take auto size and size.
TFontSizeStep AlterFontSize(TDesignBox& box, TFieldFontInfo& info, TQzTextField* currentField, int32_t step);
// Auto size on: the selected text items fit their text (size-to-max on),
// own font follows the information; text items hand their fit size to the
// information. The twins are matched. The items changed.
TDesignBoxItemArray FontAutoSizeOn(TDesignBox& box, TFieldFontInfo& info);
// Auto size off: the text keeps the size it had while fitting.
void FontAutoSizeOff(TDesignBox& box, TFieldFontInfo& info);

// ---- colour ----

struct TFontColourChange {
    TDesignBoxItemArray Changed;
    bool CodingEnded = false;   // the job's colour coding was switched off
    bool CurrentField = false;  // the current field took the colour
};
// The text colour of the selected text items bound to fields. A job with
// colour coding first fixes every text's scheme colours as its own and
// switches the coding off.
TFontColourChange SetFontColour(TDesignBox& box, TJobSet* job, plat::Color colour, TQzTextField* currentField,
                                TFieldFontInfo& info);
// Whether a colour choice must first ask to end the colour coding.
bool ColourCodingAsks(const TJobSet* job);
// The fill and line colours a colour dialog starts from: the first
// selected brush or pen that has a real colour, else black.
plat::Color InitialBrushColour(TDesignBox& box);
plat::Color InitialPenColour(TDesignBox& box);
// The thermal dialog's preselection: white for white, black for any other.
plat::Color ThermalPreselection(plat::Color colour);

// ---- reset, case, marks, default font ----

// The selection back to the default font, the label colour, centred, hint
// grey; text fields on a white background. Whether a text field was reset.
struct TResetFont {
    int Changed = 0;
    bool TextField = false;
};
TResetFont ResetFont(TDesignBox& box, TFieldFontInfo& info, const plat::Font& defaultFont, plat::Color labelColour);
// Text case 0 none, 1 upper, 2 lower on the selection, its fields and twins.
int SetTextCase(TDesignBox& box, int textCase);
// Every visible, selectable item of the page takes the print record's marks.
int ApplyCharMods(TDesignBox& box, const TPrnRec& rec);
// Every visible, selectable text item without its own font takes the font.
int ApplyDefaultFont(TDesignBox& box, const plat::Font& font);

// ---- fixed text and barcode text ----

// The fixed text of the selected items that hold one, their fields and
// twins; headerChanged when the header text took it.
int SetFixedText(TDesignBox& box, const QString& text, bool& headerChanged);
// "Length=n" of the barcode edit.
QString BarcodeLengthText(const QString& text);
// The two barcode text switches after one of them changed: no cut-in text
// without text below.
void FollowTextBelow(bool& textBelow, bool& cutIn, bool textBelowChanged);

// ---- colour scheme ----

// The job's colour scheme on one text item (headers and hidden items left).
void ApplyColourSchemeToItem(TDesignBoxBaseItem* item, TJobSet* job);

} // namespace workshop
