#pragma once
// The colours each label stock is sold in, by part number: the built-in
// table (a CSV text, one part number and its colour words a line), the
// screen colour of each word, and the drawing of a colour's entry and
// swatch in an owner-drawn list. Thermal jobs print black and white only;
// their colour choices go through the thermal colour dialog instead.
#include "platform/gdi/Graphics.h"

#include <QString>
#include <QStringList>

#include <memory>
#include <vector>

namespace plat {
class Canvas;
struct Rect;
} // namespace plat

// The marker of the striped stock: drawn yellow with two green bars.
constexpr plat::Color ColourStripedStock = plat::RGB(154, 205, 50);
// The screen colour of a colour word (looked up upper-cased); black for a
// word the table does not know.
plat::Color ColourOfName(const QString& word, bool* known = nullptr);
// First character upper case, the rest lower case ("Yellow/green strips").
QString CapitaliseColourName(const QString& name);

class TColourOption {
public:
    QString QzPartNum;

    // Fills the option from one line: part number, then colour words.
    void FromLine(const QString& line);
    int Count() const { return int(fNames.size()); }
    // Out-of-range indexes give an empty name and black.
    QString getColourName(int index) const;
    plat::Color getColour(int index) const;
    QString ColourName(int index) const { return getColourName(index); }
    plat::Color Colour(int index) const { return getColour(index); }
    // The first colour equal to the given one, -1 when none.
    int indexOfColor(plat::Color colour) const;
    // Appends every colour name; the list's objects are this option.
    void toStrings(QStringList& list, std::vector<const TColourOption*>& objects) const;
    // One entry of an owner-drawn list; the state's first flag is "selected".
    void DrawItem(plat::Canvas& canvas, int index, unsigned state, const plat::Rect& rect) const;
    void DrawSwatch(plat::Canvas& canvas, int index, const plat::Rect& rect) const;

private:
    QStringList fNames;
    std::vector<plat::Color> fColours;
};

class TColourOptions {
public:
    // Adds one option per line feed separated line (blank lines skipped).
    void fromCSV(const QString& text);
    void Add(std::unique_ptr<TColourOption> option);
    int Count() const { return int(fOptions.size()); }
    TColourOption* getColourOption(int index) const;
    TColourOption* Option(int index) const { return getColourOption(index); }
    QString getPartNum(int index) const;
    QString PartNum(int index) const { return getPartNum(index); }
    // Blanks removed, case ignored; the first match in table order or nullptr.
    TColourOption* OptionByPartNum(const QString& partNumber) const;

private:
    std::vector<std::unique_ptr<TColourOption>> fOptions;
};

// The program's table, read from the built-in resource on first use.
TColourOptions& GetColourOptions();
