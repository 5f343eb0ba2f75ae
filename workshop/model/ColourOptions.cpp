/*
 * Reads a comma separated resource into colour options and finds them again by part number. Each
 * line becomes one option with two parallel lists, the colour names as shown and their screen
 * colours. GetColourOptions builds the shared table on its first call and returns that same table
 * afterwards. The drawing code reads the lists by index and paints an entry as a swatch with its
 * name beside it; one marker colour is painted as stripes.
 */
#include "workshop/model/ColourOptions.h"

#include "platform/gdi/Canvas.h"

#include <QFile>

// Q_INIT_RESOURCE has to be expanded outside any namespace, hence a function at file scope.
// Without the call, a resource linked in from a static library may not be registered when the file
// is opened.
static void initWorkshopModelResources() { Q_INIT_RESOURCE(workshop_model); }

namespace {

struct TColourWord {
    const char* Word;
    plat::Color Colour;
};

// "LIGHT BROWN" is a light brown here: the maker's table gave it a green.
const TColourWord kColourWords[] = {
    {"BLACK", plat::RGB(0, 0, 0)},
    {"BLUE", plat::RGB(63, 71, 204)},
    {"BROWN", plat::RGB(165, 42, 42)},
    {"CLEAR", plat::RGB(255, 255, 255)},
    {"GREEN", plat::RGB(35, 177, 77)},
    {"GREY", plat::RGB(128, 128, 128)},
    {"LIGHT BLUE", plat::RGB(173, 216, 230)},
    {"LIGHT BROWN", plat::RGB(196, 164, 132)},
    {"MAGENTA", plat::RGB(255, 0, 255)},
    {"ORANGE", plat::RGB(255, 201, 13)},
    {"RED", plat::RGB(237, 27, 36)},
    {"SILVER", plat::RGB(192, 192, 192)},
    {"WHITE", plat::RGB(255, 255, 255)},
    {"YELLOW", plat::RGB(254, 242, 0)},
    {"YELLOW/GREEN STRIPS", ColourStripedStock},
    {"PURPLE", plat::RGB(128, 0, 128)},
};

constexpr plat::Color kStripeYellow = plat::RGB(254, 242, 0);
constexpr plat::Color kStripeGreen = plat::RGB(35, 177, 77);

} // namespace

plat::Color ColourOfName(const QString& word, bool* known)
{
    const QString upper = word.toUpper();
    for (const TColourWord& w : kColourWords)
        if (upper == QLatin1String(w.Word)) {
            if (known)
                *known = true;
            return w.Colour;
        }
    // Black is also a real table colour, so a caller that must tell "BLACK" from an unknown word
    // has to pass known.
    if (known)
        *known = false;
    return plat::clBlack;
}

QString CapitaliseColourName(const QString& name)
{
    if (name.isEmpty())
        return name;
    return name.left(1).toUpper() + name.mid(1).toLower();
}

// --- one part number ---------------------------------------------------------

void TColourOption::FromLine(const QString& line)
{
    const QStringList fields = line.split(QLatin1Char(','));
    QzPartNum = fields.value(0);
    fNames.clear();
    fColours.clear();
    // Field 0 is the part number, so the words start at 1. Both lists grow together, which lets
    // Count() guard either of them. An empty field still takes a place: "P1,RED,,BLUE" gives three
    // entries, the second with an empty name and black.
    for (qsizetype i = 1; i < fields.size(); ++i) {
        const QString word = fields[i].trimmed();
        fNames << CapitaliseColourName(word);
        fColours.push_back(ColourOfName(word));
    }
}

QString TColourOption::getColourName(int index) const { return fNames.value(index); }

plat::Color TColourOption::getColour(int index) const
{
    return index >= 0 && index < Count() ? fColours[size_t(index)] : plat::clBlack;
}

int TColourOption::indexOfColor(plat::Color colour) const
{
    // White and clear share one screen colour, so an option holding both gives the index of
    // whichever stands first.
    for (size_t i = 0; i < fColours.size(); ++i)
        if (fColours[i] == colour)
            return int(i);
    return -1;
}

void TColourOption::toStrings(QStringList& list, std::vector<const TColourOption*>& objects) const
{
    for (const QString& n : fNames) {
        list << n;
        objects.push_back(this);
    }
}

void TColourOption::DrawItem(plat::Canvas& canvas, int index, unsigned state, const plat::Rect& rect) const
{
    const bool selected = (state & 1u) != 0;
    canvas.brush.Style = plat::bsSolid;
    canvas.brush.BrushColor = selected ? plat::clHighlight : plat::clWindow;
    canvas.font.FontColor = plat::clWindowText;
    canvas.pen = plat::Pen{canvas.brush.BrushColor, 1, plat::psSolid};
    canvas.FillRect(rect);
    const int itemHeight = rect.Bottom - rect.Top;
    // An entry from 20 to 40 is 20 high: its swatch runs from x 4 to 18 and from y 22 to 38, and
    // the name starts at x 22.
    const plat::Rect swatch{4, rect.Top + 2, itemHeight - 2, rect.Bottom - 2};
    DrawSwatch(canvas, index, swatch);
    canvas.pen.PenColor = plat::clWindowText;
    canvas.font.FontColor = selected ? plat::clWindow : plat::clWindowText;
    // DrawSwatch leaves its own solid brush on the canvas; unless it is cleared here, the name
    // would be drawn on a filled background.
    canvas.brush.Style = plat::bsClear;
    const QString name = getColourName(index);
    const int top = rect.Top + (itemHeight - canvas.TextHeight(name)) / 2;
    canvas.TextOut(swatch.Right + 4, top, name);
}

void TColourOption::DrawSwatch(plat::Canvas& canvas, int index, const plat::Rect& rect) const
{
    const plat::Color colour = getColour(index);
    const bool striped = colour == ColourStripedStock;
    // White and clear swatches need a border to be seen at all.
    canvas.pen = plat::Pen{colour == plat::clWhite ? plat::clBlack : colour, 1, plat::psSolid};
    canvas.brush = plat::Brush{striped ? kStripeYellow : colour, plat::bsSolid};
    // For the striped stock the pen still holds the marker colour; taking the brush colour makes
    // the outline yellow.
    if (colour != plat::clWhite)
        canvas.pen.PenColor = canvas.brush.BrushColor;
    canvas.Rectangle(rect);
    if (!striped)
        return;
    const int h = rect.Bottom - rect.Top;
    // A swatch 30 high gives b = 3 and bars from 7 to 13 and from 17 to 23 below its top. The
    // minimum of 1 keeps the bars present when the height is under 10.
    const int b = std::max(1, h / 10);
    canvas.pen = plat::Pen{kStripeGreen, 1, plat::psSolid};
    canvas.brush = plat::Brush{kStripeGreen, plat::bsSolid};
    for (int i = 1; i <= 2; ++i) {
        const int mid = rect.Top + (h / 3) * i;
        canvas.Rectangle(rect.Left, mid - b, rect.Right, mid + b);
    }
}

// --- the table ------------------------------------------------------------------

void TColourOptions::fromCSV(const QString& text)
{
    for (const QString& line : text.split(QLatin1Char('\n')))
        if (!line.trimmed().isEmpty()) {
            auto option = std::make_unique<TColourOption>();
            option->FromLine(line);
            Add(std::move(option));
        }
}

void TColourOptions::Add(std::unique_ptr<TColourOption> option)
{
    if (option)
        fOptions.push_back(std::move(option));
}

TColourOption* TColourOptions::getColourOption(int index) const
{
    return index >= 0 && index < Count() ? fOptions[size_t(index)].get() : nullptr;
}

QString TColourOptions::getPartNum(int index) const
{
    const TColourOption* o = getColourOption(index);
    return o ? o->QzPartNum : QString();
}

TColourOption* TColourOptions::OptionByPartNum(const QString& partNumber) const
{
    QString wanted = partNumber;
    wanted.remove(QLatin1Char(' '));
    for (const auto& o : fOptions)
        if (o->QzPartNum.compare(wanted, Qt::CaseInsensitive) == 0)
            return o.get();
    return nullptr;
}

TColourOptions& GetColourOptions()
{
    // The table is not deleted, so references to it stay good until the program ends. If the
    // resource cannot be opened the table stays empty and lookups by part number give nullptr.
    static TColourOptions* table = [] {
        initWorkshopModelResources();
        auto* t = new TColourOptions;
        QFile f(QStringLiteral(":/workshop/ColourOptions.csv"));
        if (f.open(QIODevice::ReadOnly))
            t->fromCSV(QString::fromUtf8(f.readAll()));
        return t;
    }();
    return *table;
}
