// The CSV reader: records and errors for a table of inputs, the option
// rules, a cross-check against Python's csv module on generated files, and
// garbled input that must never crash or hang.
#include "import/classCSVParser.h"
#include "import/classWorksheetImport.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QStandardPaths>
#include <QProcess>
#include <QRandomGenerator>
#include <QTemporaryDir>

#include "tests/support/TestSupport.h"

namespace {

struct CsvReadOptions {
    bool header = false;
    bool ignoreEmpty = false;
    bool asciiOnly = false;
    bool ignoreSpecial = false;
    bool quoting = true;
    int separator = ',';
    int quote = '"';
    bool onDemand = false;
    bool runs = true;
};

// Records as "a|b" texts, the header names as "#a|b" first, or "ERR:" + the message.
QStringList csvReadWith(TrfcCSVReader& r, const CsvReadOptions& o)
{
    r.SetHeaderPresent(o.header);
    r.SetIgnoreEmptyLines(o.ignoreEmpty);
    r.SetASCIIonly(o.asciiOnly);
    r.SetIgnoreSpecialCharacters(o.ignoreSpecial);
    r.SetUseFieldQuoting(o.quoting);
    r.SetFieldSeparatorCharCode(o.separator);
    r.SetQuoteCharCode(o.quote);
    r.SetValuesOnDemand(o.onDemand);
    r.SetReadRuns(o.runs);
    QStringList out;
    try {
        r.Open();
        if (o.header && r.FieldCount() > 0) {
            QStringList names;
            for (int i = 0; i < r.FieldCount(); ++i) names << r.Fields(i).Name;
            out << u'#' + names.join(u'|');
        }
        while (!r.Eof()) {
            QStringList vals;
            for (int i = 0; i < r.FieldCount(); ++i) {
                vals << r.Fields(i).Value;
                EXPECT_EQ(r.FieldValue(i), vals.back()) << "the view and the field object agree";
            }
            out << vals.join(u'|');
            r.Next();
        }
    } catch (const ECSVParserException& e) {
        out << QStringLiteral("ERR:") + e.Message();
        EXPECT_FALSE(r.Active()) << "a parser error closes the reader";
    }
    return out;
}

QString csvErr(const char* text, int record, int field)
{
    return QStringLiteral("ERR:%1\r\nRecord #: %2; Field #: %3 (both start from 1)")
        .arg(QLatin1String(text))
        .arg(record)
        .arg(field);
}

QStringList csvReadAll(const QString& input, const CsvReadOptions& o = {})
{
    TrfcCSVStringReader r;
    r.SetDataString(input);
    return csvReadWith(r, o);
}

const char* kWrongCount = "Wrong number of fields.";
const char* kWrongFormat = "Wrong format of field value.";

} // namespace

namespace {

struct CsvEdgeCase {
    const char* what;
    QString input;
    CsvReadOptions options;
    QStringList expected;
};

// Inputs at the edges of the format and what the reader makes of them,
// errors included: where Python's csv reads otherwise (ragged records,
// empty lines, text after a closing quote), these are the program's rules.
std::vector<CsvEdgeCase> csvEdgeCases()
{
    const QString nul = QString(QChar(u'\0'));
    CsvReadOptions header;
    header.header = true;
    CsvReadOptions ignoreEmpty;
    ignoreEmpty.ignoreEmpty = true;
    CsvReadOptions ignoreSpecial;
    ignoreSpecial.ignoreSpecial = true;
    CsvReadOptions ascii;
    ascii.asciiOnly = true;
    CsvReadOptions tab;
    tab.separator = 9;
    CsvReadOptions noQuoting;
    noQuoting.quoting = false;
    return {
        {"CRLF", "a,b\r\nc,d", {}, {"a|b", "c|d"}},
        {"LF", "a,b\nc,d\n", {}, {"a|b", "c|d"}},
        {"CR", "a,b\rc,d\r", {}, {"a|b", "c|d"}},
        {"final CRLF", "a,b\r\nc,d\r\n", {}, {"a|b", "c|d"}},
        {"quoted separators, quotes and line ends", "\"a,\"\"b\"\"\",\"x\r\ny\"\n", {}, {"a,\"b\"|x\r\ny"}},
        {"quote inside unquoted field", "a\"b,c\n", {}, {"a\"b|c"}},
        {"text after closing quote", "\"a\"b,c\n", {}, {csvErr(kWrongFormat, 1, 1)}},
        {"quoted field open at end", "a,\"bc", {}, {csvErr(kWrongFormat, 1, 2)}},
        {"separator at line end", "a,\nb,c\n", {}, {"a|", "b|c"}},
        {"three fields after two", "a,b\nc,d,e\n", {}, {"a|b", csvErr(kWrongCount, 2, 3)}},
        {"one field after two", "a,b\nc\n", {}, {"a|b", csvErr(kWrongCount, 2, 2)}},
        {"empty line in two-field file", "a,b\n\nc,d\n", {}, {"a|b", csvErr(kWrongCount, 2, 2)}},
        {"empty line ignored", "a,b\n\r\n\nc,d\n", ignoreEmpty, {"a|b", "c|d"}},
        {"empty line in one-field file", "a\n\nb\n", {}, {"a", "", "b"}},
        {"CRLF after empty CR line is one line", "a\r\r\nb\n", {}, {"a", "", "b"}},
        {"tab separator", "a\tb\nc\td\n", tab, {"a|b", "c|d"}},
        {"header row names and error numbers", "n1,n2\na,b\nc\n", header, {"#n1|n2", "a|b", csvErr(kWrongCount, 3, 2)}},
        {"header only", "n1,n2\n", header, {"#n1|n2"}},
        {"empty input", "", {}, {}},
        {"control character", "a,b\x01\n", {}, {"ERR:Invalid character (HexCode = 00000001). Input file is invalid.\r\n"
                                                 "Record #: 1; Field #: 2 (both start from 1)"}},
        {"control character skipped", "a,b\x01\n", ignoreSpecial, {"a|b"}},
        // A NUL once ended the input silently and dropped the records after it.
        {"NUL is an invalid character", "a,b\n" + nul + "c,d\n", {},
         {"a|b", "ERR:Invalid character (HexCode = 00000000). Input file is invalid.\r\n"
                 "Record #: 2; Field #: 1 (both start from 1)"}},
        {"NUL skipped keeps later records", "a,b" + nul + "\nc,d\n", ignoreSpecial, {"a|b", "c|d"}},
        {"above 126 with ASCIIonly", QStringLiteral("a,\u00e9\n"), ascii,
         {"ERR:Invalid character (HexCode = 000000e9). Input file is invalid.\r\nRecord #: 1; Field #: 2 (both start from 1)"}},
        {"accents are ordinary", QStringLiteral("\u00e9,\u20ac\n"), {}, {QStringLiteral("\u00e9|\u20ac")}},
        {"quoting off keeps quotes", "\"a,b\"\n", noQuoting, {"\"a|b\""}},
        {"beyond ASCII after skipped control characters", QStringLiteral("a\x01\u00e9b,\u20ac\x01\u00e9\n"),
         ignoreSpecial, {QStringLiteral("a\u00e9b|\u20ac\u00e9")}},
        {"beyond ASCII after a skipped one in quotes", QStringLiteral("\"x\x01\u00e9\"\",y\",z\n"), ignoreSpecial,
         {QStringLiteral("x\u00e9\",y|z")}},
        {"beyond ASCII after a closing quote", QStringLiteral("\"a\"\u00e9,c\n"), {}, {csvErr(kWrongFormat, 1, 1)}},
        {"beyond the basic plane", QStringLiteral("\U0001F600,\"\U0001F600\"\"\"\n"), {},
         {QStringLiteral("\U0001F600|\U0001F600\"")}},
        {"long values", QString(40, QChar(0xE9)) + ",\"" + QString(40, u'x') + "\"\n" + QString(17, u'y') + ",\n", {},
         {QString(40, QChar(0xE9)) + u'|' + QString(40, u'x'), QString(17, u'y') + u'|'}},
    };
}

} // namespace

TEST(CSVReader, RecordsAndErrorsOfEdgeInputs)
{
    for (const CsvEdgeCase& c : csvEdgeCases())
        EXPECT_EQ(csvReadAll(c.input, c.options), c.expected) << c.what;
}

namespace {

// Python's strict csv reader over (path, separator) pairs, the byte-order
// mark dropped: per file its records, each joined with join (an empty line
// is no record to Python: an empty text).
void pythonCsvRecords(const QString& python, const QStringList& args, QChar join, std::vector<QStringList>& out)
{
    QProcess p;
    p.start(python, QStringList{"-c",
                                "import csv,json,sys\n"
                                "a = sys.argv[1:]\n"
                                "for i in range(0, len(a), 2):\n"
                                "  with open(a[i], newline='', encoding='utf-8-sig') as f:\n"
                                "    print(json.dumps(list(csv.reader(f, delimiter=a[i + 1], strict=True))))\n"} +
                        args);
    ASSERT_TRUE(p.waitForFinished(60000));
    ASSERT_EQ(p.exitCode(), 0) << p.readAllStandardError().toStdString();
    const QList<QByteArray> outputs = p.readAllStandardOutput().split('\n');
    ASSERT_GE(outputs.size(), args.size() / 2);
    out.clear();
    for (qsizetype n = 0; n < args.size() / 2; ++n) {
        QStringList records;
        for (const auto& rec : QJsonDocument::fromJson(outputs[n]).array()) {
            QStringList vals;
            for (const auto& x : rec.toArray()) vals << x.toString();
            records << vals.join(join);
        }
        out.push_back(records);
    }
}

} // namespace

// A UTF-8 file parsed in its bytes reads as the decoded text does, with
// the same errors, and so does the file with a byte-order mark (decoded
// first).
TEST(CSVReader, FileBytesKeepTheRulesOfEdgeInputs)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("edge.csv"));
    for (const CsvEdgeCase& c : csvEdgeCases()) {
        for (const char* mark : {"", "\xEF\xBB\xBF"}) {
            QFile f(path);
            ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
            f.write(QByteArray(mark) + c.input.toUtf8());
            f.close();
            for (const bool bytes : {true, false}) {
                TrfcCSVFileReader r;
                r.SetFileName(path);
                r.SetReadBytes(bytes);
                EXPECT_EQ(csvReadWith(r, c.options), c.expected) << c.what << (*mark ? " with a mark" : "")
                                                                 << (bytes ? " in bytes" : " decoded");
            }
        }
    }
}

// Tricky files as Python's csv module (strict, the byte-order mark
// dropped) reads them: quotes, doubled quotes, separators and line ends in
// quotes, CR, LF, CRLF and lone CR, empty values, no final line end,
// characters of two to four bytes, a value across the reader's pieces;
// in bytes and decoded.
TEST(CSVReader, TrickyFilesReadAsPythonCsvDoes)
{
    const QString python = QStandardPaths::findExecutable(QStringLiteral("python3"));
    if (python.isEmpty()) QV_SKIP_UNLESS_CI("python3 is not installed");
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    struct Fixture {
        const char* what;
        QByteArray bytes;
        char sep = ',';
        bool ignoreEmpty = false; // Python gives an empty line as no record
    };
    const QByteArray across = QByteArray(40000, 'a') + "\xE2\x82\xAC\"\"" + QByteArray(30000, 'b');
    const std::vector<Fixture> fixtures = {
        {"quotes and doubled quotes", "\"a\",\"b\"\"c\"\"\",\"\"\"\"\r\nx,y,z\r\n"},
        {"separators and line ends in quotes", "\"a,b\",\"c\r\nd\",\"e\nf\rg\"\n1,2,3\n"},
        {"lone CR lines", "a,b\rc,d\re,f"},
        {"mixed line ends", "a,b\r\nc,d\ne,f\rg,h\r\n"},
        {"byte-order mark", "\xEF\xBB\xBF\"n\xC3\xA9\",x\r\n\"v\",\"\"\r\n"},
        {"empty values", ",,\n\"\",,\"\"\n,,\n"},
        {"no final line end", "a,\"b\"\nc,\"d\""},
        {"characters of two to four bytes", "\xC3\xA9,\xE2\x82\xAC,\xF0\x9F\x98\x80\n\"\xC3\xA9\"\"\xF0\x9F\x98\x80\",x,\"\xE2\x82\xAC,\"\n"},
        {"semicolons", "a;\"b;c\";d\r\n1;2;3\r\n", ';'},
        {"tabs", "a\t\"b\tc\"\n1\t\n", '\t'},
        {"empty lines left out", "a,b\n\nc,d\r\n\r\n\re,f\n", ',', true},
        {"a value across pieces", "x,\"" + across + "\"\ny,\"z\"\n"},
    };
    QStringList args;
    for (size_t n = 0; n < fixtures.size(); ++n) {
        const QString path = dir.filePath(QStringLiteral("t%1.csv").arg(n));
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(fixtures[n].bytes);
        args << path << QString(QLatin1Char(fixtures[n].sep));
    }
    std::vector<QStringList> pythonRecords;
    pythonCsvRecords(python, args, u'|', pythonRecords);
    ASSERT_EQ(pythonRecords.size(), fixtures.size());
    for (size_t n = 0; n < fixtures.size(); ++n) {
        QStringList expected = pythonRecords[n];
        if (fixtures[n].ignoreEmpty) expected.removeAll(QString());
        ASSERT_FALSE(expected.isEmpty()) << fixtures[n].what;
        CsvReadOptions o;
        o.separator = fixtures[n].sep;
        o.ignoreEmpty = fixtures[n].ignoreEmpty;
        for (const bool bytes : {true, false}) {
            TrfcCSVFileReader r;
            r.SetFileName(args[qsizetype(2 * n)]);
            r.SetReadBytes(bytes);
            EXPECT_EQ(csvReadWith(r, o), expected) << fixtures[n].what << (bytes ? " in bytes" : " decoded");
        }
    }
    // Which path read: bytes unless turned off, a mark or an option needs the
    // decoded text.
    struct PathCase {
        size_t fixture;
        bool bytes, ascii;
        int quote;
        bool expected;
    };
    for (const PathCase& c : std::initializer_list<PathCase>{
             {0, true, false, '"', true}, {0, false, false, '"', false}, {4, true, false, '"', false},
             {0, true, true, '"', false}, {0, true, false, 0xAB, false}}) {
        TrfcCSVFileReader r;
        r.SetFileName(args[qsizetype(2 * c.fixture)]);
        r.SetReadBytes(c.bytes);
        r.SetASCIIonly(c.ascii);
        r.SetQuoteCharCode(c.quote);
        r.Open();
        EXPECT_EQ(r.ReadingBytes(), c.expected) << fixtures[c.fixture].what << " bytes " << c.bytes << " ascii "
                                                << c.ascii << " quote " << c.quote;
    }
}

TEST(CSVReader, StateAndOptionRules)
{
    TrfcCSVStringReader r;
    EXPECT_FALSE(r.Active());
    try {
        r.Next();
        FAIL() << "Next on an inactive reader";
    } catch (const ECSVParserException& e) {
        EXPECT_EQ(e.Message(), QStringLiteral("Getting next record.\rCannot change properties whilst CSV Reader is inactive"));
    }
    r.SetDataString("h1,h2\na,b\nc,d\n");
    r.SetHeaderPresent(true);
    int detected = 0;
    r.OnFieldCountAutoDetectComplete = [&](TrfcCSVReader* s) { detected = s->FieldCount(); };
    r.Open();
    EXPECT_EQ(detected, 2);
    EXPECT_EQ(r.RecordCountProcessedSoFar(), 2) << "the header row counts";
    EXPECT_TRUE(r.Bof() == false);

    const struct {
        std::function<void()> set;
        const char* text;
    } changes[] = {
        {[&] { r.SetHeaderPresent(false); }, "Modifying HeaderPresent input parameter."},
        {[&] { r.SetFieldCount_AutoDetect(false); }, "Modifying FieldCount_AutoDetect input parameter."},
        {[&] { r.SetFieldSeparatorCharCode(';'); }, "Modifying FieldSeparatorCharCode input parameter."},
        {[&] { r.SetUseFieldQuoting(false); }, "Modifying UseFieldDblQuoting input parameter."},
        {[&] { r.SetQuoteCharCode('\''); }, "Modifying QuoteCharCode input parameter."},
        {[&] { r.SetIgnoreEmptyLines(true); }, "Modifuing IgnoreEmptyLines input parameter."},
        {[&] { r.SetASCIIonly(true); }, "Modifying ASCIIonly input parameter."},
        {[&] { r.SetIgnoreSpecialCharacters(true); }, "Modifying IgnoreSpecialCharacters input parameter."},
        {[&] { r.SetFieldCount(5); }, "Modifying field count."},
        {[&] { r.SetDataString(r.DataString()); }, "Modifying input CSV string."},
    };
    for (const auto& c : changes) {
        try {
            c.set();
            ADD_FAILURE() << c.text;
        } catch (const ECSVParserException& e) {
            EXPECT_TRUE(e.Message().startsWith(QLatin1String(c.text))) << e.Message().toStdString();
            EXPECT_TRUE(e.Message().endsWith(QLatin1String("\rCannot change properties whilst CSV Reader is active")));
        }
    }
    // Equal values are ignored while active; the reader keeps working.
    r.SetHeaderPresent(true);
    r.SetFieldSeparatorCharCode(',');
    EXPECT_EQ(r.Fields(0).Value, QStringLiteral("a"));
    EXPECT_THROW(r.Fields(2), ECSVArgumentOutOfRange);
    r.Next();
    EXPECT_EQ(r.Fields(1).Value, QStringLiteral("d"));
    r.Next();
    EXPECT_TRUE(r.Eof());
    EXPECT_EQ(r.Fields(0).Value, QString()) << "values cleared at the end";
    EXPECT_EQ(r.Fields(0).Name, QStringLiteral("h1"));
    r.Close();
    EXPECT_EQ(r.FieldCount(), 2) << "closing keeps the field objects";

    // A fixed field count set while inactive.
    TrfcCSVStringReader f;
    f.SetFieldCount_AutoDetect(false);
    f.SetFieldCount(3);
    f.SetDataString("a,b,c\nd,e\n");
    f.Open();
    EXPECT_EQ(f.Fields(2).Value, QStringLiteral("c"));
    EXPECT_THROW(f.Next(), ECSVParserException);
    EXPECT_FALSE(f.Active());
}

namespace {

// A random valid CSV file (fixed field count) as Python writes it.
// Control characters other than the separator are invalid input to the
// reader (Python keeps them), so a tab appears only as the separator.
QString generateCsv(QRandomGenerator& rng, QChar sep, const QString& lineEnd, int records, int fields)
{
    const QString pieces[] = {"a", "bc", "", " x ", "\"", "q\"q", "\r\n", "\n", "\r", QString(sep), ",", ";",
                              QStringLiteral("\u00e9\u20ac"), "123"};
    QString out;
    for (int r = 0; r < records; ++r) {
        for (int f = 0; f < fields; ++f) {
            if (f) out += sep;
            QString v;
            const int n = rng.bounded(4);
            for (int i = 0; i < n; ++i) v += pieces[rng.bounded(int(std::size(pieces)))];
            const bool mustQuote = v.contains(sep) || v.contains(u'"') || v.contains(u'\r') || v.contains(u'\n') ||
                                   (fields == 1 && v.isEmpty());
            if (mustQuote || rng.bounded(5) == 0) {
                v.replace(QLatin1String("\""), QLatin1String("\"\""));
                v = u'"' + v + u'"';
            }
            out += v;
        }
        out += lineEnd;
    }
    return out;
}

} // namespace

TEST(CSVReader, ReadsGeneratedFilesAsPythonCsvDoes)
{
    const QString python = QStandardPaths::findExecutable(QStringLiteral("python3"));
    if (python.isEmpty()) QV_SKIP_UNLESS_CI("python3 is not installed");
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    QRandomGenerator rng(20261217);
    struct Variant {
        QChar sep;
        QString lineEnd;
        int fields;
    };
    const Variant variants[] = {{u',', "\r\n", 4}, {u',', "\n", 3}, {u';', "\r", 5}, {u'\t', "\r\n", 2}, {u',', "\n", 1}};
    // All files first, then one run of Python's strict reader over them:
    // one JSON line per file.
    struct Generated {
        QString path, text;
        QChar sep;
    };
    std::vector<Generated> files;
    QStringList args;
    for (const Variant& v : variants) {
        for (int k = 0; k < 4; ++k) {
            Generated g{dir.filePath(QStringLiteral("f%1.csv").arg(files.size())),
                        generateCsv(rng, v.sep, v.lineEnd, 1 + rng.bounded(30), v.fields), v.sep};
            QFile f(g.path);
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
            f.write(g.text.toUtf8());
            args << g.path << QString(g.sep);
            files.push_back(g);
        }
    }
    std::vector<QStringList> pythonRecords;
    pythonCsvRecords(python, args, QChar(0x1F), pythonRecords);
    ASSERT_EQ(pythonRecords.size(), files.size());
    for (size_t n = 0; n < files.size(); ++n) {
        const QStringList& expected = pythonRecords[n];
        TrfcCSVStringReader r;
        r.SetFieldSeparatorCharCode(files[n].sep.unicode());
        r.SetDataString(files[n].text);
        QStringList got;
        r.Open();
        while (!r.Eof()) {
            QStringList vals;
            for (int i = 0; i < r.FieldCount(); ++i) vals << r.Fields(i).Value;
            got << vals.join(QChar(0x1F));
            r.Next();
        }
        EXPECT_EQ(got, expected) << "file " << n;
    }
}

namespace {

using namespace std::string_view_literals;

QString randomText(QRandomGenerator& rng, std::u16string_view alphabet, int maxLength)
{
    QString s;
    for (int i = rng.bounded(maxLength); i > 0; --i) s += QChar(alphabet[size_t(rng.bounded(int(alphabet.size())))]);
    return s;
}

} // namespace

// Runs taken in one step and values filled on demand read as the plain
// path (character by character, values copied as they are read), whatever
// the separator and quote: control characters, characters above 127, the
// quote equal to the separator.
TEST(CSVReader, FastPathsReadAsThePlainPath)
{
    QRandomGenerator rng(4141);
    // A view of the whole literal: the NUL is one of the characters.
    const std::u16string_view alphabet = u"ab,;\"\"'\r\n\0\t\x01\u00e9\u00a7\u00ab\u20ac "sv;
    const int separators[] = {',', ';', '\t', 0xA7, '"'};
    const int quotes[] = {'"', '"', '\'', 0xAB, ','};
    for (int round = 0; round < 4000; ++round) {
        const QString s = randomText(rng, alphabet, 60);
        CsvReadOptions o;
        o.separator = separators[rng.bounded(int(std::size(separators)))];
        o.quote = quotes[rng.bounded(int(std::size(quotes)))];
        o.header = rng.bounded(2);
        o.ignoreEmpty = rng.bounded(2);
        o.ignoreSpecial = rng.bounded(2);
        o.asciiOnly = rng.bounded(3) == 0;
        o.quoting = rng.bounded(4) != 0;
        o.runs = false;
        const QStringList plain = csvReadAll(s, o);
        o.runs = true;
        ASSERT_EQ(csvReadAll(s, o), plain) << s.toStdString() << " sep " << o.separator << " quote " << o.quote;
        o.onDemand = true;
        ASSERT_EQ(csvReadAll(s, o), plain) << s.toStdString() << " sep " << o.separator << " quote " << o.quote;
    }
}

// Values on demand: a copy a caller keeps is not overwritten by the next
// record; views and objects are cleared at the end.
TEST(CSVReader, ValuesOnDemandKeepCopiesAndClearAtTheEnd)
{
    TrfcCSVStringReader r;
    r.SetValuesOnDemand(true);
    r.SetDataString("a1,b1\na2,b2\n");
    r.Open();
    const QString kept = r.Fields(0).Value;
    EXPECT_EQ(r.FieldValue(1), QStringLiteral("b1"));
    r.Next();
    EXPECT_EQ(kept, QStringLiteral("a1")) << "a kept copy stays";
    EXPECT_EQ(r.Fields(0).Value, QStringLiteral("a2"));
    EXPECT_EQ(r.FieldValue(1), QStringLiteral("b2"));
    EXPECT_THROW(r.FieldValue(2), ECSVArgumentOutOfRange);
    r.Next();
    EXPECT_TRUE(r.Eof());
    EXPECT_EQ(r.Fields(0).Value, QString()) << "values cleared at the end";
    EXPECT_EQ(r.FieldValue(1), QString());
    EXPECT_THROW(r.SetValuesOnDemand(false), ECSVParserException) << "an option, fixed while active";
}

namespace {

// Counts the fields and records it is told of.
class TCountingCSVReader : public TrfcCSVStringReader {
public:
    int fieldEnds = 0, recordEnds = 0;

protected:
    void EndOfField() override
    {
        ++fieldEnds;
        TrfcCSVStringReader::EndOfField();
    }
    void EndOfRecord() override
    {
        ++recordEnds;
        TrfcCSVStringReader::EndOfRecord();
    }
};

} // namespace

// A reader of its own that replaces EndOfField or EndOfRecord is told of
// every field and record, however the values are read.
TEST(CSVReader, ASubclassIsToldOfEveryFieldAndRecord)
{
    for (const bool onDemand : {true, false}) {
        TCountingCSVReader r;
        r.SetDataString("h1,h2,h3\na,\"b\",\nd,e,f");
        CsvReadOptions o;
        o.header = true;
        o.onDemand = onDemand;
        const QStringList got = csvReadWith(r, o);
        EXPECT_EQ(got, (QStringList{"#h1|h2|h3", "a|b|", "d|e|f"}));
        EXPECT_EQ(r.fieldEnds, 9) << "on demand " << onDemand;
        EXPECT_EQ(r.recordEnds, 3) << "on demand " << onDemand;
    }
}

namespace {

// A source handing out its text in runs of one to three characters.
class TShortRunsReader : public TrfcCSVReader {
public:
    explicit TShortRunsReader(const QString& s) : m_text(s) {}

protected:
    class Runs : public TCSVTextReader {
    public:
        explicit Runs(const QString& s) : m_text(s) {}

    protected:
        bool Fill() override
        {
            if (m_at >= m_text.size()) return false;
            const qsizetype n = std::min<qsizetype>(1 + m_at % 3, m_text.size() - m_at);
            m_p = reinterpret_cast<const char16_t*>(m_text.constData()) + m_at;
            m_end = m_p + n;
            m_at += n;
            return true;
        }

    private:
        const QString& m_text;
        qsizetype m_at = 0;
    };
    std::unique_ptr<TCSVTextReader> CreateTextReader() override { return std::make_unique<Runs>(m_text); }

private:
    QString m_text;
};

} // namespace

// Fields that span the runs of a buffered source read as from one string.
TEST(CSVReader, ShortRunsReadAsOneString)
{
    QRandomGenerator rng(2026);
    for (int round = 0; round < 1000; ++round) {
        const QString s = randomText(rng, u"abc,\"\r\n\x01"sv, 50);
        const bool skip = rng.bounded(2);
        TShortRunsReader r(s);
        r.SetIgnoreSpecialCharacters(skip);
        QStringList got;
        try {
            r.Open();
            for (; !r.Eof(); r.Next()) {
                QStringList vals;
                for (int i = 0; i < r.FieldCount(); ++i) vals << r.Fields(i).Value;
                got << vals.join(u'|');
            }
        } catch (const ECSVParserException& e) {
            got << QStringLiteral("ERR:") + e.Message();
        }
        CsvReadOptions o;
        o.ignoreSpecial = skip;
        ASSERT_EQ(got, csvReadAll(s, o)) << s.toStdString();
    }
}

TEST(CSVReader, GarbledInputNeverCrashesOrHangs)
{
    QRandomGenerator rng(41);
    const char16_t alphabet[] = {u'a', u',', u'"', u'\r', u'\n', u'\0', u'\t', u';', u'\x01', u'\u00e9'};
    for (int round = 0; round < 3000; ++round) {
        QString s;
        const int len = rng.bounded(40);
        for (int i = 0; i < len; ++i) s += QChar(alphabet[rng.bounded(int(std::size(alphabet)))]);
        CsvReadOptions o;
        o.header = rng.bounded(2);
        o.ignoreEmpty = rng.bounded(2);
        o.ignoreSpecial = rng.bounded(2);
        const QStringList out = csvReadAll(s, o);
        ASSERT_LE(out.size(), len + 2) << "more records than line ends";
    }
}

// A file read piece by piece reads as its decoded text: characters of one
// to four bytes across the pieces, byte-order marks, and bytes that are not
// UTF-8 (then the file is Windows-1252); a file that cannot be read is an
// error that says so.
TEST(CSVReader, FileBytesReadAsTheirDecodedText)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    QRandomGenerator rng(7077);
    const QByteArray pieces[] = {"a", "bc", ",", ";", "\"", "\"\"", "\r\n", "\n", "\xC3\xA9", "\xE2\x82\xAC",
                                 "\xF0\x9F\x98\x80", " ", "\x01", "\r", "abcdefghijklmnopq"};
    const QByteArray marks[] = {"", "", "", "\xEF\xBB\xBF"};
    for (int round = 0; round < 200; ++round) {
        QByteArray bytes = marks[rng.bounded(int(std::size(marks)))];
        // Some long enough for several pieces of the reader.
        const int n = round % 3 == 0 ? 9000 + rng.bounded(9000) : rng.bounded(60);
        for (int i = 0; i < n; ++i) bytes += pieces[rng.bounded(int(std::size(pieces)))];
        if (round % 10 == 9) bytes.insert(rng.bounded(int(bytes.size()) + 1), '\xFF'); // not UTF-8
        if (round == 1) bytes = QByteArray("\xFF\xFE" "a\0,\0b\0\n\0", 10);
        CsvReadOptions o;
        o.separator = rng.bounded(2) ? ',' : ';';
        o.header = rng.bounded(2);
        o.ignoreEmpty = rng.bounded(2);
        o.onDemand = rng.bounded(2);
        o.runs = rng.bounded(4) != 0;
        o.ignoreSpecial = rng.bounded(2);
        QFile f(dir.filePath(QStringLiteral("pieces.csv")));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(bytes);
        f.close();
        TrfcCSVFileReader r;
        r.SetFileName(f.fileName());
        const QStringList got = csvReadWith(r, o);
        ASSERT_EQ(got, csvReadAll(DecodeTextFile(bytes), o)) << "round " << round << ": " << bytes.left(200).toStdString();
    }
    TrfcCSVFileReader missing;
    missing.SetFileName(dir.filePath(QStringLiteral("missing.csv")));
    try {
        missing.Open();
        FAIL() << "a missing file was read";
    } catch (const plat::EStreamError& e) {
        EXPECT_TRUE(e.Message().startsWith(QLatin1String("Unable to read missing.csv: "))) << e.what();
    }
    EXPECT_FALSE(missing.Active());
}
