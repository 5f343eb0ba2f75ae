/*
 * Checks two things: reading the comma-separated property texts, and writing the error log. A
 * property text is cut at its unescaped commas, and a backslash keeps the character after it as
 * plain text. LogError appends one stamped line and returns whether that worked; when the file
 * cannot be opened, the host is given a plain message on the GUI thread. The log tests cover the
 * line format, the encoding, nested calls and several threads at once.
 */
#include "SettingsFixture.h"

#include "platform/rtl/Ansi.h"
#include "platform/rtl/DateTime.h"
#include "platform/rtl/Exception.h"

#include <QCoreApplication>
#include <QDir>
#include <QThread>
#include <QRegularExpression>
#include <atomic>
#include <thread>
#include <vector>

TEST(PropertyText, Parts)
{
    struct {
        const char* text;
        int n;
        const char* part;
    } cases[] = {
        {"muLeft,PT_INTEGER,1000,NONE", 1, "muLeft"},
        {"muLeft,PT_INTEGER,1000,NONE", 3, "1000"},
        {"muLeft,PT_INTEGER,1000,NONE", 4, "NONE"},
        {"muLeft,PT_INTEGER,1000,NONE", 5, ""},
        {"CounterName,PT_STRING,A\\,B\\\\C,NONE", 3, "A,B\\C"},
        {"a,b,c\\", 3, "c"},   // a trailing "\" is dropped
        {"a,b,\\\\\\,", 3, "\\,"},
        {"", 1, ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(GetPropertyPart(QString::fromUtf8(c.text), c.n), QString::fromUtf8(c.part)) << c.text << " " << c.n;
    EXPECT_EQ(GetPropertyName("CounterName,PT_STRING,A\\,B,NONE"), "CounterName");
    EXPECT_EQ(GetPropertyString("CounterName,PT_STRING,A\\,B,NONE"), "A,B");
}

TEST(PropertyText, EscapedValuesReadBackUnchanged)
{
    for (const QString& v : {QString("plain"), QString("a,b"), QString("\\"), QString("\\,\\,,"), QString("end\\"), QString()}) {
        // Reading part 4 as well proves that no comma or final backslash in the value moves the
        // border to the next part; an unescaped "end\" would swallow the separator.
        const QString text = "Name,PT_STRING," + EscapePropertyValue(v) + ",NONE";
        EXPECT_EQ(GetPropertyString(text), v) << qPrintable(v);
        EXPECT_EQ(GetPropertyPart(text, 4), "NONE");
    }
}

TEST(PropertyText, IntegersAndBooleans)
{
    EXPECT_EQ(GetPropertyInt("muLeft,PT_INTEGER,-1000,NONE"), -1000);
    // Text after the digits makes the conversion throw rather than yield 10.
    EXPECT_THROW(GetPropertyInt("muLeft,PT_INTEGER,10mm,NONE"), plat::EConvertError);
    // The first letter decides: t or T means true, while 1 and an empty value mean false.
    EXPECT_TRUE(GetPropertyBool("b,PT_BOOLEAN,true,NONE"));
    EXPECT_TRUE(GetPropertyBool("b,PT_BOOLEAN,Tx,NONE"));
    EXPECT_FALSE(GetPropertyBool("b,PT_BOOLEAN,1,NONE"));
    EXPECT_FALSE(GetPropertyBool("b,PT_BOOLEAN,,NONE"));
}

class ErrorLog : public SettingsFixture {};

TEST_F(ErrorLog, LineFormat)
{
    const double when = plat::EncodeDateTime(2026, 12, 14, 18, 32, 48, 123);
    EXPECT_EQ(FormatErrorLine(when, 904, "Exception reading WebUpdate folder Key"),
              "14/12/2026 18:32:48.123 (904): Exception reading WebUpdate folder Key");
    // Error number 0 leaves out the brackets.
    EXPECT_EQ(FormatErrorLine(when, 0, "x"), "14/12/2026 18:32:48.123: x");
    // The date and time separators come from the shared format settings at the time of the call;
    // the dot before the milliseconds is fixed.
    plat::DefaultFormatSettings().DateSeparator = QLatin1Char('-');
    plat::DefaultFormatSettings().TimeSeparator = QLatin1Char('.');
    EXPECT_EQ(FormatErrorLine(when, 7, "x"), "14-12-2026 18.32.48.123 (7): x");
}

TEST_F(ErrorLog, AppendsAnsiLinesWithCrLf)
{
    ASSERT_TRUE(LogError(7, "x"));
    ASSERT_TRUE(LogError(0, QString::fromUtf8("caf\u00E9")));
    const QByteArray bytes = readFile(root.path() + "/user/Error.log");
    const QStringList lines = QString::fromLatin1(bytes).split("\r\n");
    // Two lines split into three parts, the last one empty because the file ends with CR LF.
    ASSERT_EQ(lines.size(), 3);
    EXPECT_TRUE(lines[2].isEmpty());
    const QRegularExpression stamp("^\\d\\d/\\d\\d/\\d{4} \\d\\d:\\d\\d:\\d\\d\\.\\d{3}");
    EXPECT_TRUE(stamp.match(lines[0]).hasMatch()) << qPrintable(lines[0]);
    EXPECT_TRUE(lines[0].endsWith(" (7): x"));
    EXPECT_TRUE(bytes.endsWith(": caf\xE9\r\n")); // Windows-1252, not UTF-8
    EXPECT_TRUE(plainMessages.isEmpty());
}

TEST_F(ErrorLog, FailureIsShownOnceAndNeverReentered)
{
    // A folder where the log file should be makes opening it fail.
    ASSERT_TRUE(QDir().mkpath(root.path() + "/user/Error.log"));
    // Starts as true, so the false checked below must come from the nested call. Without that
    // refusal the failure message would log, fail and raise itself again without end.
    bool innerResult = true;
    plainRecorder.OnPlain = [&](const QString& text) {
        plainMessages << text;
        innerResult = LogError(1, "from inside the failure box");
    };
    EXPECT_FALSE(LogError(2, "first"));
    ASSERT_EQ(plainMessages.size(), 1);
    EXPECT_TRUE(plainMessages[0].startsWith("Fatal error creating log file\r\n"));
    EXPECT_FALSE(innerResult);
    // A later call tries the file again.
    ASSERT_TRUE(QDir(root.path() + "/user/Error.log").removeRecursively());
    EXPECT_TRUE(LogError(3, "later"));
    EXPECT_TRUE(errorLog().contains(" (3): later"));
    EXPECT_FALSE(errorLog().contains("inside"));
}

// A worker thread's failed log is told through the host on the GUI thread
// (the host opens a message box), and the worker does not wait for it.
TEST_F(ErrorLog, AWorkersFailureIsToldOnTheGuiThread)
{
    ASSERT_NE(QCoreApplication::instance(), nullptr);
    ASSERT_TRUE(QDir().mkpath(root.path() + "/user/Error.log"));
    QList<QThread*> toldOn;
    plainRecorder.OnPlain = [&](const QString& text) {
        plainMessages << text;
        toldOn << QThread::currentThread();
    };
    bool logged = true;
    std::thread worker([&] { logged = LogError(4, "from the worker"); });
    // The GUI thread is blocked here, so a worker that waited for it would hang the test.
    worker.join();
    EXPECT_FALSE(logged);
    // Delivers the message that the worker left queued for this thread.
    QCoreApplication::processEvents();
    ASSERT_EQ(toldOn.size(), 1);
    EXPECT_EQ(toldOn[0], QCoreApplication::instance()->thread());
    EXPECT_TRUE(plainMessages[0].startsWith("Fatal error creating log file\r\n"));
}

// Worker threads log too: a busy flag shared by all threads turned a second
// thread away (its line lost) and was a data race.
TEST_F(ErrorLog, ThreadsLoggingAtOnceLoseNoLine)
{
    constexpr int Threads = 6, Lines = 150;
    std::atomic<int> refused{0};
    std::vector<std::thread> workers;
    for (int t = 0; t < Threads; ++t)
        workers.emplace_back([t, &refused] {
            for (int i = 0; i < Lines; ++i)
                if (!LogError(t, QStringLiteral("line %1").arg(i)))
                    ++refused;
        });
    for (auto& w : workers)
        w.join();
    EXPECT_EQ(refused.load(), 0);
    // 6 * 150 = 900 lines are expected. Thread 0 logs with number 0 and so without brackets, but
    // its lines contain ": line " as well.
    EXPECT_EQ(errorLog().count(QStringLiteral(": line ")), Threads * Lines);
    EXPECT_TRUE(plainMessages.isEmpty());
}

TEST_F(ErrorLog, LogAndShowReturnsTheLogResult)
{
    // With false as the last argument the error is logged but not shown.
    EXPECT_TRUE(LogAndShowError(5, "shown nowhere", false));
    EXPECT_TRUE(errorLog().contains(" (5): shown nowhere"));
}
