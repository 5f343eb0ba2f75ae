// The job loader asks through IJobLoadHost and never opens a window itself
// (this suite links none): a recording host sees each damaged input's
// messages, their texts and their order; with no host installed the quiet
// answerer only logs them.
#include "DocumentTestSupport.h"

#include "document/JobLoadHost.h"
#include "document/JobSet.h"
#include "foundation/FileUtil.h"
#include "foundation/ProductInfo.h"
#include "foundation/Version.h"
#include "tests/support/TestSupport.h"

#include <QDir>
#include <QFile>
#include <QLoggingCategory>
#include <QStringList>

namespace {

using qvdoc::DocumentTest;

// One message as the host received it: the name of the method called, then its texts. The
// defaulted comparison lets whole lists of messages be compared at once.
struct Told {
    QString what, prompt, header, caption;
    bool operator==(const Told&) const = default;
};

// GoogleTest finds this by argument lookup, so it has to stay in the namespace of Told; failed
// comparisons then print readable text.
void PrintTo(const Told& t, std::ostream* os)
{
    *os << t.what.toStdString() << " [" << t.header.toStdString() << "|" << t.caption.toStdString() << "] "
        << t.prompt.toStdString();
}

// Each override passes on its own name, so one list holds both which method was asked and in what
// order. Nothing is displayed or answered.
class RecordingJobLoadHost : public IJobLoadHost {
public:
    std::vector<Told> told;
    void GraphicsNotLoaded(const TUserMessage& m) override { keep("GraphicsNotLoaded", m); }
    void JobFromNewerVersion(const TUserMessage& m) override { keep("JobFromNewerVersion", m); }
    void JobNotReadable(const TUserMessage& m) override { keep("JobNotReadable", m); }
    void MultiListBuildsConverted(const TUserMessage& m) override { keep("MultiListBuildsConverted", m); }
    void CounterNotLoaded(const TUserMessage& m) override { keep("CounterNotLoaded", m); }
    void TemplateNotLoaded(const TUserMessage& m) override { keep("TemplateNotLoaded", m); }
    void TemplateNotSaved(const TUserMessage& m) override { keep("TemplateNotSaved", m); }
    void FineTuneNotLoaded(const TUserMessage& m) override { keep("FineTuneNotLoaded", m); }

private:
    void keep(const char* what, const TUserMessage& m)
    {
        told.push_back({QString::fromLatin1(what), m.Prompt, m.Header, m.Caption});
    }
};

using ScopedJobLoadHost = TScopedHost<IJobLoadHost, &InstallJobLoadHost>;

class JobLoadHostTest : public DocumentTest {
protected:
    void SetUp() override
    {
        dir = QDir(qvtest::sandboxDir()).filePath(QStringLiteral("jobloadhost"));
        QDir(dir).removeRecursively();
        QDir().mkpath(dir);
        savedVersion = ProductInfo().FileVersion;
        // ProductInfo is shared by the whole process. A fixed version makes the text of the
        // newer-version message predictable, and TearDown has to put the old one back for other
        // tests.
        ProductInfo().FileVersion = QStringLiteral("6.1.2.30");
    }
    void TearDown() override
    {
        ProductInfo().FileVersion = savedVersion;
        DocumentTest::TearDown();
    }
    QString path(const QString& name) const { return QDir(dir).filePath(name); }
    // Puts content into a file, either wrapped in the locked container a job file uses or as raw
    // bytes. The wrapped form opens normally and fails only when its content is read; the raw form
    // already fails as a container.
    QString write(const QString& name, const QByteArray& content, bool container)
    {
        const QString p = path(name);
        if (container) {
            TLockedStream s;
            s.write(content);
            s.SaveToFile(p, DataFileKey());
        } else {
            QFile f(p);
            EXPECT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
            f.write(content);
        }
        return p;
    }
    // Saves an empty job and returns the content from inside its container. The tests can then cut
    // or edit these bytes and wrap them again with write(), which could not be done on the saved
    // file itself.
    QByteArray goodContent()
    {
        TJobSet source(nullptr);
        const QString p = path(QStringLiteral("good.qzj"));
        EXPECT_TRUE(source.SaveTofile(p));
        TLockedStream s;
        s.LoadFromFile(p, DataFileKey());
        return s.Content();
    }

    QString dir, savedVersion;
};

// The "qv.ask" lines logged while it lives.
class AskLog {
public:
    // Qt takes a plain function as handler, so the lambda cannot capture the object and reaches
    // the list through the static pointer. Only one AskLog may therefore live at a time. Messages
    // of other categories are dropped meanwhile, not passed on.
    AskLog()
    {
        QLoggingCategory::setFilterRules(QStringLiteral("qv.ask.info=true"));
        // Set before the handler is installed, and cleared only after the old one is back, so the
        // handler never meets a null pointer.
        s_lines = &lines;
        FPrevious = qInstallMessageHandler([](QtMsgType, const QMessageLogContext& c, const QString& text) {
            if (c.category && QByteArray(c.category) == "qv.ask")
                s_lines->append(text);
        });
    }
    ~AskLog()
    {
        qInstallMessageHandler(FPrevious);
        s_lines = nullptr;
        QLoggingCategory::setFilterRules(QString());
    }
    QStringList lines;

private:
    static inline QStringList* s_lines = nullptr;
    QtMessageHandler FPrevious;
};

TEST_F(JobLoadHostTest, EachDamagedInputTellsItsMessageInOrder)
{
    const QByteArray good = goodContent();
    QByteArray newer = good;
    // The job stores its version as hex text, so swapping that text is enough to make it look
    // newer.
    newer.replace(RunningVersionHex().toLatin1(), TVersionNumber(99, 1, 2, 3).GetVersionHex().toLatin1());
    // The content is also cut, 9 bytes after the 11 letters of TCounterSet, so reading fails. The
    // newer version must then be named as the reason, in place of the general message for
    // unreadable files.
    newer.truncate(newer.indexOf("TCounterSet") + 20);
    const Told unreadable{QStringLiteral("JobNotReadable"), QStringLiteral("Problems were found reading job file"),
                          QStringLiteral("Unable to load job"), QStringLiteral("Loading Job")};
    const struct {
        const char* what;
        QByteArray content;
        bool container, showDialogs;
        std::vector<Told> told;
    } cases[] = {
        {"not a container", QByteArrayLiteral("not a job"), false, true, {unreadable}},
        // Only a reader's exception heeds ShowDialogs; a file that does not read is always told.
        {"not a container, dialogs off", QByteArrayLiteral("not a job"), false, false, {unreadable}},
        {"cut short", good.left(good.indexOf("TLabelset") + 30), true, false, {unreadable}},
        {"not a job inside", QByteArrayLiteral("hello"), true, false, {unreadable}},
        {"from a newer version", newer, true, false,
         {{QStringLiteral("JobFromNewerVersion"),
           QStringLiteral("Job bad.qzj is from v99.1.2.3 and cannot be loaded in v6.1.2.30\r\n\r\n"
                          "Please contact Orlenby to obtain your free upgrade."),
           QStringLiteral("Incompatible File"), QString()}}},
        {"sound", good, true, true, {}},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.what);
        // Declared before the installer so that it is destroyed after it; the host must outlive
        // its installation.
        RecordingJobLoadHost host;
        ScopedJobLoadHost installed(&host);
        TJobSet job(nullptr);
        // The name is the same for each row because the expected texts contain bad.qzj; the file
        // is overwritten each time.
        const QString file = write(QStringLiteral("bad.qzj"), k.content, k.container);
        // Only the sound row expects no message, and it runs with dialogs on, so it alone must
        // load.
        EXPECT_EQ(job.LoadFromFile(file, k.showDialogs), k.told.empty() && k.showDialogs);
        // A damaged file is told by its name and what the reader found.
        const QString named = QStringLiteral("Problems were found reading job file \"bad.qzj\":\r\n");
        for (Told& t : host.told)
            if (t.what == QLatin1String("JobNotReadable")) {
                EXPECT_TRUE(t.prompt.startsWith(named) && t.prompt.size() > named.size()) << t.prompt.toStdString();
                // What the reader found differs from row to row. Once the start of the text and
                // the presence of a detail are checked, the prompt is replaced by the fixed one so
                // that the comparison below can be exact.
                t.prompt = unreadable.prompt;
            }
        EXPECT_EQ(host.told, k.told);
    }

    // Counter and template files refused one after the other: each told once,
    // in the order asked, and the job's own parts stay.
    RecordingJobLoadHost host;
    ScopedJobLoadHost installed(&host);
    TJobSet job(nullptr);
    // The junk is wrapped in a valid container, so the refusal comes from the content and not from
    // opening the file.
    const QString junk = write(QStringLiteral("junk.qzc"), QByteArrayLiteral("junk"), true);
    EXPECT_FALSE(job.LoadCounterFromFile(junk));
    EXPECT_FALSE(job.LoadTemplateSet(write(QStringLiteral("junk.qzt"), QByteArrayLiteral("junk"), true)));
    ASSERT_EQ(host.told.size(), 2u);
    // The comparison is exact, including case: the caption here is "Loading job", while a job file
    // gives "Loading Job".
    EXPECT_EQ(host.told[0], (Told{QStringLiteral("CounterNotLoaded"), QStringLiteral("Invalid or corrupt Job file."),
                                  QStringLiteral("Failed"), QStringLiteral("Loading job")}));
    EXPECT_EQ(host.told[1].what, QStringLiteral("TemplateNotLoaded"));
}

TEST_F(JobLoadHostTest, WithoutAHostADamagedJobIsOnlyLogged)
{
    // Must exist before the loads, as it only collects lines logged during its lifetime.
    AskLog log;
    TJobSet job(nullptr);
    // Dialogs are switched on here, yet without a host the message still ends up in the log alone.
    EXPECT_FALSE(job.LoadFromFile(write(QStringLiteral("bad.qzj"), QByteArrayLiteral("not a job"), false), true));
    EXPECT_FALSE(job.LoadCounterFromFile(write(QStringLiteral("junk.qzc"), QByteArrayLiteral("junk"), true)));
    ASSERT_EQ(log.lines.size(), 2) << log.lines.join(QLatin1Char('|')).toStdString();
    // A logged line starts with the host method's name, then the header and the caption; the
    // prompt is looked for separately because its detail varies.
    EXPECT_TRUE(log.lines[0].startsWith(QStringLiteral("JobNotReadable Unable to load job Loading Job")))
        << log.lines[0].toStdString();
    EXPECT_TRUE(log.lines[0].contains(QStringLiteral("Problems were found reading job file")));
    EXPECT_TRUE(log.lines[1].startsWith(QStringLiteral("CounterNotLoaded Failed Loading job")))
        << log.lines[1].toStdString();
}

} // namespace
