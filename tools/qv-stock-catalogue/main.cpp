// qv-stock-catalogue: writes the stock catalogue the program ships with from
// its one readable table, so that neither the catalogue nor the template
// files are ever edited by hand:
//
//   qv-stock-catalogue TABLE.tsv OUT-FOLDER
//
// writes OUT-FOLDER/Templates.xml and OUT-FOLDER/User Templates/<File>.qzt
// (the job model's own template writer) and prints one line per template
// file. Exit status 0 on success, 1 with one line on standard error. The
// tile pictures are drawn from the written templates by qv-tile-pictures.
#include "document/DocumentClasses.h"
#include "document/TmpSet.h"
#include "foundation/FoundationClasses.h"
#include "barcodes/BarCodes.h"
#include "printing/options/ThermalOptions.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QMap>
#include <QSaveFile>
#include <QTextStream>
#include <QXmlStreamWriter>

#include <cmath>
#include <cstdio>
#include <vector>

namespace {

// Carries a one-line message from any depth up to main, which prints it and returns 1. Unwinding
// runs the destructors on the way, which is what discards a half-written catalogue in
// writeCatalogue.
struct Failure {
    QString message;
};

[[noreturn]] void fail(const QString& message) { throw Failure{message}; }

// The folder of the template files, as the catalogue's "dir" names it.
const QString kTemplateDir = QStringLiteral("User Templates");

// Two numbers from one table cell, the horizontal one in a and the vertical one in b. Lengths are
// in millimetres and become integers only through mu(); the grid cell uses the same type for its
// counts.
struct Size {
    double a = 0, b = 0;
};

// One checked line of the table. The line number is kept for error messages. The print size is
// filled in only when wholeLabel is false, and the thermal map is empty exactly for laser stock;
// readTable refuses a row that breaks this.
struct Row {
    int line = 0;
    QString file, family, caption, media;
    Size paper, label, origin, pitch, print;
    int across = 0, down = 0;
    bool wholeLabel = true;
    QMap<QString, QString> thermal;
    bool isThermal() const { return media == QLatin1String("Thermal"); }
};

// Turns millimetres into the thousandths the template model takes, so 50.8 becomes 50800. Rounding
// to the nearest matters because a product can land just under the whole number, and a plain cast
// would then lose one unit.
int32_t mu(double mm) { return int32_t(std::lround(mm * 1000.0)); }

// Reads a cell such as "215.9x279.4" as a = 215.9 and b = 279.4. With more or fewer than two parts
// both flags stay false, so that case fails together with text that is no number and with negative
// values. The decimal sign is a point whatever the user's locale; the column name serves only the
// message.
Size pair(const Row& r, const QString& text, QChar sep, const char* column)
{
    const QStringList parts = text.split(sep);
    bool okA = false, okB = false;
    Size s;
    if (parts.size() == 2) {
        s.a = parts[0].toDouble(&okA);
        s.b = parts[1].toDouble(&okB);
    }
    if (!okA || !okB || s.a < 0 || s.b < 0)
        fail(QStringLiteral("line %1: %2 must be two numbers separated by '%3'").arg(r.line).arg(QLatin1String(column), sep));
    return s;
}

// Every label lies on the paper and no two overlap.
void checkGeometry(const Row& r)
{
    // The far edge of the last column: with origin 10, three across, pitch 60 and label width 50
    // it is 10 + 2 * 60 + 50 = 180. The small tolerance below keeps rounding in such sums from
    // refusing labels that end exactly at the paper's edge.
    const double right = r.origin.a + (r.across - 1) * r.pitch.a + r.label.a;
    const double bottom = r.origin.b + (r.down - 1) * r.pitch.b + r.label.b;
    if (right > r.paper.a + 1e-6 || bottom > r.paper.b + 1e-6)
        fail(QStringLiteral("line %1: %2's labels run off the paper").arg(r.line).arg(r.file));
    // Pitch matters only where there is a second column or row, so a single label may have a pitch
    // of 0. A pitch equal to the label size is allowed: the labels then touch.
    if ((r.across > 1 && r.pitch.a < r.label.a) || (r.down > 1 && r.pitch.b < r.label.b))
        fail(QStringLiteral("line %1: %2's labels overlap").arg(r.line).arg(r.file));
    if (!r.wholeLabel && (r.print.a > r.label.a || r.print.b > r.label.b))
        fail(QStringLiteral("line %1: %2's printed part is larger than the label").arg(r.line).arg(r.file));
}

// Returns at least one row or throws at the first bad line. The first line that is neither blank
// nor a # comment is the header, and cells are looked up by its names, so the columns may stand in
// any order.
std::vector<Row> readTable(const QString& path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly | QIODevice::Text))
        fail(QStringLiteral("cannot read ") + path);
    std::vector<Row> rows;
    QStringList header;
    QTextStream in(&f);
    in.setEncoding(QStringConverter::Utf8);
    int line = 0;
    while (!in.atEnd()) {
        const QString text = in.readLine();
        // Counted before blank and comment lines are skipped, so the number in a message matches
        // the line in a text editor.
        ++line;
        if (text.trimmed().isEmpty() || text.startsWith(QLatin1Char('#')))
            continue;
        const QStringList cells = text.split(QLatin1Char('\t'));
        if (header.isEmpty()) {
            header = cells;
            continue;
        }
        if (cells.size() != header.size())
            fail(QStringLiteral("line %1: %2 cells, the header has %3").arg(line).arg(cells.size()).arg(header.size()));
        // The cell count was compared with the header's above, so an index found in the header is
        // valid for the cells too. A missing column is noticed at the first data line that asks
        // for it.
        auto cell = [&](const char* name) {
            const qsizetype i = header.indexOf(QLatin1String(name));
            if (i < 0)
                fail(QStringLiteral("the table has no column ") + QLatin1String(name));
            return cells[i].trimmed();
        };
        Row r;
        r.line = line;
        r.file = cell("File");
        r.family = cell("Family");
        r.caption = cell("Caption");
        r.media = cell("Media");
        // The name becomes part of the path of the .qzt file, so a separator in it could lead
        // outside the template folder.
        if (r.file.isEmpty() || r.file.contains(QLatin1Char('/')) || r.file.contains(QLatin1Char('\\')))
            fail(QStringLiteral("line %1: a plain file name is needed").arg(line));
        if (r.media != QLatin1String("Laser") && r.media != QLatin1String("Thermal"))
            fail(QStringLiteral("line %1: Media is Laser or Thermal").arg(line));
        r.paper = pair(r, cell("Paper"), QLatin1Char('x'), "Paper");
        const Size grid = pair(r, cell("Grid"), QLatin1Char('x'), "Grid");
        r.across = int(grid.a);
        r.down = int(grid.b);
        // The counts were parsed as decimals. A grid of 2.5x4 gives across = 2, which differs from
        // 2.5 and is refused, as is a count of 0.
        if (r.across < 1 || r.down < 1 || r.across != grid.a || r.down != grid.b)
            fail(QStringLiteral("line %1: Grid is whole numbers of at least 1").arg(line));
        r.label = pair(r, cell("Label"), QLatin1Char('x'), "Label");
        r.origin = pair(r, cell("Origin"), QLatin1Char(','), "Origin");
        r.pitch = pair(r, cell("Pitch"), QLatin1Char(','), "Pitch");
        const QString print = cell("Print");
        // A dash means the whole label is printed; the print size then stays 0 and writeTemplate
        // uses the label size instead.
        r.wholeLabel = print == QLatin1String("-");
        if (!r.wholeLabel)
            r.print = pair(r, print, QLatin1Char('x'), "Print");
        const QString thermal = cell("Thermal");
        if (thermal != QLatin1String("-"))
            for (const QString& setting : thermal.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
                // Splits at the first equals sign, so a value may contain further ones but no
                // space, since spaces separate the settings. A missing sign gives -1 and an empty
                // name gives 0; both are refused. If a name is repeated, the last value wins.
                const qsizetype eq = setting.indexOf(QLatin1Char('='));
                if (eq <= 0)
                    fail(QStringLiteral("line %1: thermal setting %2 is not name=value").arg(line).arg(setting));
                r.thermal[setting.left(eq)] = setting.mid(eq + 1);
            }
        // Fails in both directions: a thermal row without settings and a laser row with some.
        if (r.isThermal() != !r.thermal.isEmpty())
            fail(QStringLiteral("line %1: thermal stock, and only it, has thermal settings").arg(line));
        checkGeometry(r);
        // Case is ignored because names such as Abc and ABC would be one file on a file system
        // that ignores case, and the later template would overwrite the earlier.
        for (const Row& other : rows)
            if (other.file.compare(r.file, Qt::CaseInsensitive) == 0)
                fail(QStringLiteral("line %1: %2 is named twice").arg(line).arg(r.file));
        rows.push_back(r);
    }
    // writeCatalogue takes the first row's picture without checking, so an empty table must stop
    // here.
    if (rows.empty())
        fail(path + QStringLiteral(" holds no templates"));
    return rows;
}

// Builds one template in memory and saves it through the document model. Labels are added row by
// row, left to right, each as a cut area and a user area sharing the same upper left corner. A
// print size smaller than the label therefore leaves its margin at the right and the bottom.
void writeTemplate(const Row& r, const QString& path)
{
    TTemplateSet ts(nullptr);
    ts.SetPaperMuWidth(mu(r.paper.a));
    ts.SetPaperMuHeight(mu(r.paper.b));
    ts.SetCategory(QStringLiteral("Stock"));
    ts.SetApplication(r.family);
    ts.SetTemplateName(r.caption);
    // The panel designers read their roll and strips from an order code.
    ts.SetQzPartNum(r.thermal.value(QStringLiteral("Part"), r.file));
    ts.FMedia = r.isThermal() ? QStringLiteral("T") : QStringLiteral("L");
    if (r.isThermal()) {
        TThermalOptions o;
        // Only the exact value 203 selects the first device; any other value, or none, gives
        // tptCitizen300.
        o.SetDevice(r.thermal.value(QStringLiteral("Dpi")) == QLatin1String("203") ? tptCitizen200 : tptCitizen300);
        o.SetPaperMuWidth(mu(r.paper.a));
        o.SetPaperMuHeight(mu(r.paper.b));
        ts.SetThermOpts(o);
    }
    const int32_t w = mu(r.label.a), h = mu(r.label.b);
    const int32_t pw = r.wholeLabel ? w : mu(r.print.a), ph = r.wholeLabel ? h : mu(r.print.b);
    for (int y = 0; y < r.down; ++y)
        for (int x = 0; x < r.across; ++x) {
            // Each position is worked out in millimetres and rounded once, so rounding does not
            // add up across the sheet. With a pitch of 33.3333 and origin 0, the fourth column
            // lies at 100000, where adding a rounded pitch three times would give 99999.
            const int32_t left = mu(r.origin.a + x * r.pitch.a), top = mu(r.origin.b + y * r.pitch.b);
            ts.MakeCutTemplate(left, top, w, h);
            ts.MakeUserTemplate(left, top, pw, ph, 0, QStringLiteral("List1"));
        }
    if (!ts.Save(path))
        fail(QStringLiteral("cannot write ") + path);
}

// Only the first letter of a setting counts, in either case: "s" and "See" both find the entry for
// S. An empty setting or an unknown letter gives the fallback word.
QString word(const QString& letter, const QMap<QChar, QString>& words, const QString& otherwise)
{
    return letter.isEmpty() ? otherwise : words.value(letter.at(0).toUpper(), otherwise);
}

// Writes one template's tile. The thermal block appears for thermal stock only, and settings the
// table leaves out get the defaults given here; the offset and the cutter action are the same for
// every row.
void writeItem(QXmlStreamWriter& x, const Row& r)
{
    x.writeStartElement(QStringLiteral("Item"));
    x.writeTextElement(QStringLiteral("Caption"), r.caption);
    x.writeTextElement(QStringLiteral("Image"), r.file + QStringLiteral(".png"));
    x.writeTextElement(QStringLiteral("TemplateFile"), r.file + QStringLiteral(".qzt"));
    x.writeTextElement(QStringLiteral("Media"), r.media);
    if (r.isThermal()) {
        const auto& t = r.thermal;
        x.writeStartElement(QStringLiteral("Thermal"));
        x.writeTextElement(QStringLiteral("Sensor"),
                           word(t.value(QStringLiteral("Sensor")),
                                {{QLatin1Char('S'), QStringLiteral("See-through")},
                                 {QLatin1Char('R'), QStringLiteral("Reflective")}},
                                QStringLiteral("None")));
        x.writeTextElement(QStringLiteral("Sensitivity"),
                           word(t.value(QStringLiteral("Sensitivity")),
                                {{QLatin1Char('H'), QStringLiteral("High")}, {QLatin1Char('L'), QStringLiteral("Low")}},
                                QStringLiteral("Medium")));
        x.writeTextElement(QStringLiteral("Offset"), QStringLiteral("0,0"));
        x.writeTextElement(QStringLiteral("Darkness"), t.value(QStringLiteral("Darkness"), QStringLiteral("23")));
        x.writeTextElement(QStringLiteral("Speed"),
                           word(t.value(QStringLiteral("Speed")),
                                {{QLatin1Char('F'), QStringLiteral("Fast")}, {QLatin1Char('M'), QStringLiteral("Medium")}},
                                QStringLiteral("Standard")));
        x.writeTextElement(QStringLiteral("CutterAction"), QStringLiteral("Reverse"));
        // Unlike the settings that go through word(), this one must be exactly a capital Y;
        // anything else is written as N.
        x.writeTextElement(QStringLiteral("Cutter"), t.value(QStringLiteral("Cutter")) == QLatin1String("Y")
                                                         ? QStringLiteral("Y")
                                                         : QStringLiteral("N"));
        x.writeEndElement();
    }
    x.writeEndElement();
}

// Families in table order, each with a "Laser Printer" and a "Thermal
// Printer" category for the media it has; the stock's own picture names
// each category. "Special Templates" lists the templates no tile names
// (the user's own).
void writeCatalogue(const std::vector<Row>& rows, const QString& path)
{
    // QSaveFile writes to a temporary file and replaces the real one only on commit, so a failure
    // on the way leaves an earlier catalogue as it was.
    QSaveFile f(path);
    if (!f.open(QIODevice::WriteOnly))
        fail(QStringLiteral("cannot write ") + path);
    QXmlStreamWriter x(&f);
    x.setAutoFormatting(true);
    x.writeStartDocument();
    x.writeStartElement(QStringLiteral("Templates"));
    x.writeAttribute(QStringLiteral("dir"), kTemplateDir + QLatin1Char('\\'));
    x.writeStartElement(QStringLiteral("Browser"));
    x.writeAttribute(QStringLiteral("caption"), QStringLiteral("Select Template"));
    x.writeEndElement();
    // Collects each family at its first appearance, so rows of one family need not stand together
    // in the table.
    QStringList families;
    for (const Row& r : rows)
        if (!families.contains(r.family))
            families << r.family;
    for (const QString& family : families) {
        // Cannot stay null, because every family name was taken from one of these rows.
        const Row* first = nullptr;
        for (const Row& r : rows)
            if (r.family == family && !first)
                first = &r;
        x.writeStartElement(QStringLiteral("Item"));
        x.writeTextElement(QStringLiteral("Caption"), family);
        x.writeTextElement(QStringLiteral("Image"), first->file + QStringLiteral(".png"));
        for (const bool thermal : {false, true}) {
            // Serves two purposes: it supplies the category's picture and shows whether the family
            // has this medium at all. A family with thermal rows only gets no "Laser Printer"
            // category.
            const Row* pic = nullptr;
            for (const Row& r : rows)
                if (r.family == family && r.isThermal() == thermal && !pic)
                    pic = &r;
            if (!pic)
                continue;
            x.writeStartElement(QStringLiteral("Item"));
            x.writeTextElement(QStringLiteral("Caption"),
                               thermal ? QStringLiteral("Thermal Printer") : QStringLiteral("Laser Printer"));
            x.writeTextElement(QStringLiteral("Image"), pic->file + QStringLiteral(".png"));
            x.writeTextElement(QStringLiteral("Media"), thermal ? QStringLiteral("Thermal") : QStringLiteral("Laser"));
            for (const Row& r : rows)
                if (r.family == family && r.isThermal() == thermal)
                    writeItem(x, r);
            x.writeEndElement();
        }
        x.writeEndElement();
    }
    x.writeStartElement(QStringLiteral("Item"));
    x.writeAttribute(QStringLiteral("ID"), QStringLiteral("Special Templates"));
    x.writeTextElement(QStringLiteral("Caption"), QStringLiteral("Special Templates"));
    x.writeTextElement(QStringLiteral("Image"), rows.front().file + QStringLiteral(".png"));
    x.writeEndElement();
    x.writeEndElement();
    x.writeEndDocument();
    // The stream is checked first, so after a write error the commit is not even tried and the old
    // file is not replaced.
    if (x.hasError() || !f.commit())
        fail(QStringLiteral("cannot write ") + path);
}

// Takes the program name plus two arguments. The order of the steps matters: the table is read and
// checked in full before the output folder is touched, so a bad table changes nothing there.
int run(const QStringList& args)
{
    const bool help = args.contains(QLatin1String("--help")) || args.contains(QLatin1String("-h"));
    bool unknown = false;
    for (const QString& a : args.mid(1))
        unknown = unknown || (a.startsWith(QLatin1Char('-')) && a != QLatin1String("--help") && a != QLatin1String("-h"));
    // Asking for help wins over any other mistake in the arguments and counts as success, with the
    // text on standard output; wrong use prints the same text on standard error and returns 1.
    if (help || unknown || args.size() != 3) {
        std::fprintf(help ? stdout : stderr, "usage: qv-stock-catalogue TABLE.tsv OUT-FOLDER\n");
        return help ? 0 : 1;
    }
    const std::vector<Row> rows = readTable(args[1]);
    const QDir out(args[2]);
    if (!QDir().mkpath(out.filePath(kTemplateDir)))
        fail(QStringLiteral("cannot make ") + out.filePath(kTemplateDir));
    // The classes are registered before writeTemplate builds and saves the first template set.
    registerFoundationClasses();
    registerBarcodeClasses();
    registerDocumentClasses();
    // Templates of an earlier table that this one no longer names go.
    for (const QString& old : QDir(out.filePath(kTemplateDir)).entryList({QStringLiteral("*.qzt")}, QDir::Files)) {
        // The comparison respects case, and the removal runs before the writing. If a name changes
        // only in case on a file system that ignores it, the old file goes first and is then
        // written anew; the other way round, the new one would be deleted.
        bool named = false;
        for (const Row& r : rows)
            named = named || r.file + QStringLiteral(".qzt") == old;
        if (!named)
            QFile::remove(out.filePath(kTemplateDir + QLatin1Char('/') + old));
    }
    for (const Row& r : rows) {
        const QString path = out.filePath(kTemplateDir + QLatin1Char('/') + r.file + QStringLiteral(".qzt"));
        writeTemplate(r, path);
        std::printf("%s\n", qPrintable(path));
    }
    // Written last, so the catalogue is replaced only after every template it names has been
    // saved.
    writeCatalogue(rows, out.filePath(QStringLiteral("Templates.xml")));
    return 0;
}

} // namespace

// No window or drawing is needed, so a QCoreApplication is enough and the tool runs without a
// display.
int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    try {
        return run(app.arguments());
    } catch (const Failure& f) {
        std::fprintf(stderr, "qv-stock-catalogue: %s\n", qPrintable(f.message));
        return 1;
    }
}
