/*
 * Copies a job's counters into the single shared TCopiedJob and checks what it gives out as plain
 * text, CSV and JSON. A test builds counters in its own job, calls UpdateFrom and then asks the
 * copy for its texts. Where quoting or member order matters, the output goes through Python's csv
 * and json modules, so the writer is judged by an independent reader. The copy and the value limit
 * are shared between tests, so the fixture resets both.
 */
#include "DocumentTestSupport.h"

#include "barcodes/SymbolsClass.h"
#include "document/CNTSet.h"
#include "document/CntSetHelpers.h"
#include "document/CopiedJob.h"
#include "document/JobSet.h"
#include "foundation/regutils.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QProcess>

namespace {

using qvdoc::DocumentTest;

// Python's own readers: csv.reader over the text, json with member order kept.
QJsonDocument python(const char* script, const QString& input)
{
    // Runs the script with the input on its standard input and parses what it prints as JSON. A
    // failed run is reported by the EXPECTs and gives an empty document, so the caller's
    // comparison fails as well.
    QProcess py;
    py.start(QFile::exists(QStringLiteral("/usr/bin/python3")) ? QStringLiteral("/usr/bin/python3")
                                                                : QStringLiteral("python3"),
             {QStringLiteral("-c"), QString::fromUtf8(script)});
    py.write(input.toUtf8());
    // The scripts read until end of input, so without this they would wait until the timeout.
    py.closeWriteChannel();
    EXPECT_TRUE(py.waitForFinished(20000));
    EXPECT_EQ(py.exitCode(), 0) << py.readAllStandardError().toStdString();
    return QJsonDocument::fromJson(py.readAllStandardOutput());
}

const char* const kCsvReader = "import csv,io,json,sys\n"
                               "text=sys.stdin.buffer.read().decode('utf-8')\n"
                               "print(json.dumps(list(csv.reader(io.StringIO(text, newline=''), delimiter=sys.argv[1] "
                               "if len(sys.argv)>1 else ','))))\n";

// Each object as its list of [key, value] pairs, in the order written.
const char* const kJsonPairs = "import json,sys\n"
                               "def pairs(p): return [[k, v] for k, v in p]\n"
                               "print(json.dumps(json.loads(sys.stdin.read(), object_pairs_hook=pairs)))\n";

class CopiedJobTest : public DocumentTest {
protected:
    // The copy is static and survives from test to test, so it is cleared before and after each
    // one; the first test relies on starting without a valid copy.
    void SetUp() override
    {
        TCopiedJob::Reset();
        job.CounterSet->FUserName = QStringLiteral("Counters");
    }
    void TearDown() override
    {
        TCopiedJob::Reset();
        // Puts the limit back for later tests even when a test stops at a failed ASSERT, since
        // TearDown still runs then.
        WriteRegInteger(0, QStringLiteral("Counters"), QStringLiteral("MaxListValues"), 1000000);
        DocumentTest::TearDown();
    }
    TCounter* counter(const QString& name, const QString& cogs)
    {
        TCounter* c = job.CounterSet->MakeNewCounter(name);
        c->MakeNewWheel(QString())->SetCommaText(cogs);
        return c;
    }
    TJobSet job{nullptr};
};

TEST_F(CopiedJobTest, TextAndCsvOfTwoCounters)
{
    EXPECT_FALSE(TCopiedJob::Valid());
    EXPECT_EQ(TCopiedJob::toCSV(',', true), QString());
    counter(QStringLiteral("N"), QStringLiteral("a,b,c"));
    counter(QStringLiteral("M"), QStringLiteral("x,y"));
    ASSERT_TRUE(TCopiedJob::UpdateFrom(*job.CounterSet));
    EXPECT_TRUE(TCopiedJob::Valid());
    // Each counter is a column and each value a row. The shorter counter is padded with empty
    // cells, so the third row is "c,". The plain text instead lists one counter after the other,
    // without headers or padding.
    EXPECT_EQ(TCopiedJob::toCSV(',', true), QStringLiteral("N,M\r\na,x\r\nb,y\r\nc,\r\n"));
    EXPECT_EQ(TCopiedJob::toCSV(';', false), QStringLiteral("a;x\r\nb;y\r\nc;\r\n"));
    EXPECT_EQ(TCopiedJob::toText(), QStringLiteral("a\r\nb\r\nc\r\nx\r\ny\r\n"));
}

TEST_F(CopiedJobTest, CsvValuesReadBackUnchangedWithPythonCsv)
{
    // Delimiters, quotes and line breaks inside values, and in a header.
    TCounter* c = counter(QStringLiteral("Name, first"), QString());
    // The cogs are set directly because SetCommaText would split "A1,B" at its comma.
    c->getWheel(0)->Cogs = {QStringLiteral("A1,B"), QStringLiteral("say \"hi\""), QStringLiteral("two\r\nlines"),
                            QStringLiteral("plain")};
    counter(QStringLiteral("Port"), QStringLiteral("1"));
    ASSERT_TRUE(TCopiedJob::UpdateFrom(*job.CounterSet));
    // Plain text carries the value as it is; only the CSV form adds quotes.
    EXPECT_TRUE(TCopiedJob::toText().contains(QStringLiteral("A1,B\r\n")));
    const QJsonArray rows = python(kCsvReader, TCopiedJob::toCSV(',', true)).array();
    const QJsonArray expected = QJsonDocument::fromJson(R"([["Name, first","Port"],["A1,B","1"],
        ["say \"hi\"",""],["two\r\nlines",""],["plain",""]])")
                                    .array();
    EXPECT_EQ(rows, expected) << QJsonDocument(rows).toJson().toStdString();
}

TEST_F(CopiedJobTest, JsonMembersInOrderWithWheelObjects)
{
    TCounter* c = counter(QStringLiteral("Series1"), QStringLiteral("1,2"));
    TWheel* w = c->MakeNewWheel(QStringLiteral("Sym"));
    w->SetCommaText(QStringLiteral("A"));
    // Every attribute the test looks for later is given a value other than a blank default, and
    // the symbol hangs on the second wheel only, so the first must be written without an "object"
    // member.
    TSymObject sym(QStringLiteral("Wingdings"));
    sym.SetSymbol(QChar(0x46));
    sym.SetSize(12);
    sym.SetStrike(true);
    w->SetSymObj(&sym);
    const QString text = TCounterSetJSON::CounterSetToJSONString(*job.CounterSet);
    EXPECT_FALSE(text.contains(QLatin1Char('\n')));
    const QJsonArray top = python(kJsonPairs, text).array();
    // The script turns each object into a list of [key, value] pairs, because QJsonObject sorts
    // its keys and would hide the order being tested.
    auto keys = [](const QJsonArray& pairs) {
        QStringList k;
        for (const QJsonValue& p : pairs)
            k << p.toArray().at(0).toString();
        return k;
    };
    auto value = [](const QJsonArray& pairs, const char* key) {
        for (const QJsonValue& p : pairs)
            if (p.toArray().at(0).toString() == QLatin1String(key))
                return p.toArray().at(1);
        // A missing key gives a null value, whose conversions yield empty or zero results, so the
        // expectation fails without a crash.
        return QJsonValue();
    };
    EXPECT_EQ(keys(top), (QStringList{"userName", "objectID", "counters"}));
    EXPECT_EQ(value(top, "userName").toString(), QStringLiteral("Counters"));
    EXPECT_EQ(value(top, "objectID").toString().size(), 8);
    const QJsonArray counter0 = value(top, "counters").toArray().at(0).toArray();
    EXPECT_EQ(keys(counter0), (QStringList{"userName", "data", "wheels"}));
    EXPECT_EQ(value(counter0, "data").toArray().size(), 2);
    const QJsonArray wheels = value(counter0, "wheels").toArray();
    ASSERT_EQ(wheels.size(), 2);
    EXPECT_EQ(keys(wheels.at(0).toArray()), (QStringList{"userName", "position", "cogs"}));
    const QJsonArray symWheel = wheels.at(1).toArray();
    EXPECT_EQ(keys(symWheel), (QStringList{"userName", "position", "cogs", "object"}));
    EXPECT_EQ(value(symWheel, "position").toInt(), 1);
    const QJsonArray object = value(symWheel, "object").toArray();
    // The spelling "atrikeout" is part of the written format, and readers look it up by exactly
    // this name.
    EXPECT_EQ(keys(object), (QStringList{"type", "font", "charset", "symbol", "size", "bold", "italic", "underline",
                                         "atrikeout"}));
    EXPECT_EQ(value(object, "type").toString(), QStringLiteral("Symbol"));
    EXPECT_EQ(value(object, "symbol").toInt(), 0x46);
    EXPECT_TRUE(value(object, "atrikeout").toBool());
}

TEST_F(CopiedJobTest, EmptyAndTooLargeSets)
{
    // No values: false, yet a valid copy with an empty counters array.
    ASSERT_FALSE(TCopiedJob::UpdateFrom(*job.CounterSet));
    EXPECT_TRUE(TCopiedJob::Valid());
    EXPECT_EQ(TCopiedJob::toText(), QString());

    counter(QStringLiteral("A"), QStringLiteral("1,2,3"));
    ASSERT_TRUE(TCopiedJob::UpdateFrom(*job.CounterSet));
    const QString before = TCopiedJob::Instance().toJsonString();
    // Two counters that each fit the limit but not together.
    counter(QStringLiteral("B"), QStringLiteral("4,5"));
    // The counters hold 3 and 2 values: each is within 4, but the sum of 5 is not, so the limit
    // applies to the whole set.
    WriteRegInteger(0, QStringLiteral("Counters"), QStringLiteral("MaxListValues"), 4);
    QString message;
    EXPECT_FALSE(TCopiedJob::UpdateFrom(*job.CounterSet, &message));
    EXPECT_FALSE(message.isEmpty());
    // A refused update leaves the earlier copy untouched, so the new one is not stored until it is
    // complete.
    EXPECT_EQ(TCopiedJob::Instance().toJsonString(), before);
    plat::JsonObject o;
    EXPECT_THROW(TCounterSetJSON::CounterSetToJSON(*job.CounterSet, o), ECounterListTooLong);
    // The target object is still empty after the exception; nothing half written is left in it.
    EXPECT_TRUE(o.isEmpty());
}

} // namespace
