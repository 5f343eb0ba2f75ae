// qv-workbook: what the spreadsheet import reads from a workbook, CSV or
// text file, for checking the reader against other programs.
//
//   qv-workbook FILE --sheets                 N<TAB>name per sheet the import shows
//   qv-workbook FILE --sheet N [--format]     the sheet's displayed texts as TSV
//
// TSV: one line per row from 1 to the last, cells from column 1 to the last;
// a tab, line feed, carriage return or backslash inside a cell is written
// \t, \n, \r, \\. With --format each cell is "ALIGN,LEFT,RIGHT,TOP,BOTTOM:TEXT":
// ALIGN left, center or right; each edge "none" or STYLE/RRGGBB with the
// workbook's style names (thin, medium, dashed, dotted, thick, double, hair,
// mediumDashed, dashDot, mediumDashDot, dashDotDot, mediumDashDotDot, slantDashDot).
#include "import/SheetCellStore.h"
#include "import/classWorksheetImport.h"
#include "platform/workbook/Workbook.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <cstdio>

namespace {

const char* const kUsage = "usage: qv-workbook FILE --sheets\n       qv-workbook FILE --sheet N [--format]\n";

int usage(const char* why)
{
    std::fprintf(stderr, "qv-workbook: %s\n%s", why, kUsage);
    return 2;
}

// Tab, line ends and the backslash as \t, \n, \r and \\ over UTF-8 bytes
// (all four are ASCII, so no character is cut).
void appendEscaped(QByteArray& out, QByteArrayView s)
{
    const char* p = s.data();
    const char* end = p + s.size();
    while (p < end) {
        const char* run = p;
        while (p < end && *p != '\t' && *p != '\n' && *p != '\r' && *p != '\\')
            ++p;
        out.append(run, p - run);
        if (p == end)
            break;
        out.append(*p == '\t' ? "\\t" : *p == '\n' ? "\\n" : *p == '\r' ? "\\r" : "\\\\", 2);
        ++p;
    }
}

QString escaped(const QString& s)
{
    QByteArray out;
    appendEscaped(out, s.toUtf8());
    return QString::fromUtf8(out);
}

QString edgeText(const TWorksheetCellBorder& b)
{
    static const char* const names[] = {"none", "thin", "medium", "dashed", "dotted", "thick", "double", "hair",
                                        "mediumDashed", "dashDot", "mediumDashDot", "dashDotDot",
                                        "mediumDashDotDot", "slantDashDot"};
    const int s = int(b.Style);
    if (s <= 0 || s > 13)
        return QStringLiteral("none");
    const uint32_t c = b.Color; // red in the low byte
    const QString rgb = QStringLiteral("%1%2%3")
                            .arg(c & 0xFF, 2, 16, QLatin1Char('0'))
                            .arg(c >> 8 & 0xFF, 2, 16, QLatin1Char('0'))
                            .arg(c >> 16 & 0xFF, 2, 16, QLatin1Char('0'))
                            .toUpper();
    return QLatin1String(names[s]) + QLatin1Char('/') + rgb;
}

bool isText(const QString& file)
{
    const QString suffix = QFileInfo(file).suffix().toLower();
    return suffix == QLatin1String("csv") || suffix == QLatin1String("txt");
}

std::unique_ptr<TBaseWorksheet> openSheet(const QString& file, int n)
{
    const QString suffix = QFileInfo(file).suffix().toLower();
    if (suffix == QLatin1String("csv"))
        return std::make_unique<TCSVWorksheet>(file, 0, 0);
    if (suffix == QLatin1String("txt"))
        return std::make_unique<TTabDelimWorksheet>(file, 0, 0);
    return std::make_unique<TXLWorksheet>(file, n, 0);
}

// The sheet's texts straight from the compact store of a loaded sheet:
// no cell objects, no look-up per cell.
void printStore(const TSheetCellStore& store)
{
    QByteArray out;
    out.reserve(1 << 16);
    for (int r = 1; r <= store.Rows(); ++r) {
        for (int c = 1; c <= store.Cols(); ++c) {
            if (c > 1)
                out.append('\t');
            appendEscaped(out, store.Utf8(c, r));
        }
        out.append('\n');
        if (out.size() >= (1 << 16) - 4096) {
            std::fwrite(out.constData(), 1, size_t(out.size()), stdout);
            out.clear();
        }
    }
    std::fwrite(out.constData(), 1, size_t(out.size()), stdout);
}

void print(const QString& line)
{
    const QByteArray b = line.toUtf8();
    std::fwrite(b.constData(), 1, size_t(b.size()), stdout);
    std::fputc('\n', stdout);
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments().mid(1);
    if (args.contains(QLatin1String("--help")) || args.contains(QLatin1String("-h"))) {
        std::fputs(kUsage, stdout);
        return 0;
    }
    if (!args.isEmpty() && args[0].startsWith(QLatin1Char('-')))
        return usage(qPrintable(QStringLiteral("unknown option ") + args[0]));
    if (args.size() < 2)
        return usage("a file and --sheets or --sheet N are needed");
    const QString file = args[0];
    if (!QFileInfo::exists(file))
        return usage("the file does not exist");
    try {
        if (args[1] == QLatin1String("--sheets")) {
            if (args.size() > 2)
                return usage(qPrintable(QStringLiteral("unknown argument ") + args[2]));
            if (isText(file)) {
                const auto sheet = openSheet(file, 0);
                if (sheet->CellData()->MaxRow() > 0 || sheet->CellData()->MaxCol() > 0)
                    print(QStringLiteral("1\t%1").arg(QFileInfo(file).fileName()));
                return 0;
            }
            const auto wb = plat::Workbook::open(file);
            for (int i = 1; i <= wb->sheetCount(); ++i) {
                wb->setActiveSheet(i);
                if (wb->rowCount() > 0 || wb->colCount() > 0)
                    print(QStringLiteral("%1\t%2").arg(i).arg(escaped(wb->sheetName())));
            }
            return 0;
        }
        if (args[1] != QLatin1String("--sheet") || args.size() < 3)
            return usage("--sheets or --sheet N is needed");
        bool ok = false;
        const int n = args[2].toInt(&ok);
        if (!ok || n < 1)
            return usage("N must be a sheet number from 1");
        const bool format = args.size() > 3 && args[3] == QLatin1String("--format");
        if (args.size() > (format ? 4 : 3))
            return usage(qPrintable(QStringLiteral("unknown argument ") + args.value(format ? 4 : 3)));
        const auto sheet = openSheet(file, n);
        const TCellList* cells = sheet->CellData();
        if (const TSheetCellStore* store = sheet->CellStore(); store && !format && store->Rows() == cells->MaxRow()
                                                                && store->Cols() == cells->MaxCol()) {
            printStore(*store);
            return 0;
        }
        for (int r = 1; r <= cells->MaxRow(); ++r) {
            QString line;
            for (int c = 1; c <= cells->MaxCol(); ++c) {
                if (c > 1)
                    line += QLatin1Char('\t');
                const TWorksheetCell* cell = sheet->GetCell(c, r);
                const QString text = cell ? escaped(cell->Value()) : QString();
                if (!format) {
                    line += text;
                    continue;
                }
                const TCellAlignment a = cell ? cell->Alignment() : caLeft;
                line += QLatin1String(a == caCentre ? "center" : a == caRight ? "right" : "left");
                if (cell) {
                    const TWorksheetCellBorders& b = cell->Borders();
                    line += QLatin1Char(',') + edgeText(b.Left) + QLatin1Char(',') + edgeText(b.Right) + QLatin1Char(',')
                            + edgeText(b.Top) + QLatin1Char(',') + edgeText(b.Bottom);
                } else {
                    line += QLatin1String(",none,none,none,none");
                }
                line += QLatin1Char(':') + text;
            }
            print(line);
        }
    } catch (const plat::Exception& e) {
        std::fprintf(stderr, "qv-workbook: %s\n", e.Message().toUtf8().constData());
        return 1;
    }
    return 0;
}
