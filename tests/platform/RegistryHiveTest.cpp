/*
 * Checks the settings store that keeps registry keys and values in a text file, both through its
 * calls and through the text it writes. The fixture points the store at a temporary directory and
 * fetches the current user's hive; the tests then change it, read the file and read the values
 * back, in part through a fresh hive. Other tests play a second process by replacing the file or
 * holding its lock. The last group of checks needs no file and covers error texts and the parsing
 * of single values.
 */
#include "platform/registry/Registry.h"

#include <QFile>
#include <QLockFile>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <functional>
#include <sys/stat.h>

using namespace plat;

namespace {

// The file's inode, size and modification time: a rewrite changes them.
QByteArray fileIdentity(const QString& path)
{
    // A file that cannot be examined gives an empty identity. Two empty ones would compare equal,
    // so a test must first check that the one it starts from is not empty.
    struct stat st;
    if (::stat(QFile::encodeName(path).constData(), &st) != 0)
        return QByteArray();
    return QByteArray::number(qulonglong(st.st_ino)) + ':' + QByteArray::number(qlonglong(st.st_size)) + ':' +
           QByteArray::number(qlonglong(st.st_mtim.tv_sec)) + '.' + QByteArray::number(qlonglong(st.st_mtim.tv_nsec));
}

} // namespace

// Gives each test its own directory and a hive read from it. The hive pointer belongs to
// RegistryHive, so the fixture does not delete it.
class RegistryHiveTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The directory must be set before the hives are reset and fetched; otherwise the test
        // could work on a file outside the temporary directory.
        qputenv("QV_REGISTRY_DIR", dir.path().toLocal8Bit());
        RegistryHive::resetAll();
        hive = RegistryHive::forRoot(HKEY_CURRENT_USER);
        // A fatal failure in SetUp keeps the test body from running, so the tests can use hive
        // without checking it.
        ASSERT_NE(hive, nullptr);
    }
    void TearDown() override
    {
        // The directory is deleted along with the fixture, so neither the variable nor a hive may
        // go on pointing to it.
        qunsetenv("QV_REGISTRY_DIR");
        RegistryHive::resetAll();
    }
    QString fileText() const
    {
        // Opened without text mode, so the tests see the line ends as they are stored. A file that
        // cannot be opened reads as empty text.
        QFile f(hive->filePath());
        return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
    }
    // Another process replaces the file with a changed text.
    void replaceAsAnotherProcess(const QString& from, const QString& to)
    {
        // Replaces every occurrence of the text, so from should be specific. A failed ASSERT in
        // here leaves just this helper, and the calling test runs on.
        QString text = fileText();
        text.replace(from, to);
        {
            // The block closes the new file, and so writes out its buffer, before it is renamed.
            QFile f(hive->filePath() + ".new");
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
            f.write(text.toUtf8());
        }
        // QFile::rename does not overwrite an existing file, so the old one has to go first.
        ASSERT_TRUE(QFile::remove(hive->filePath()));
        ASSERT_TRUE(QFile::rename(hive->filePath() + ".new", hive->filePath()));
    }
    QTemporaryDir dir;
    RegistryHive* hive = nullptr;
};

TEST_F(RegistryHiveTest, KeysValuesAndFileForm)
{
    EXPECT_EQ(hive->createKey("Software\\Firm\\App"), ERROR_SUCCESS);
    // Keys are found whatever their case, while the file keeps the spelling they were created
    // with.
    EXPECT_TRUE(hive->keyExists("software\\FIRM\\app"));
    EXPECT_EQ(hive->setValue("Software\\Firm\\App", "Name", RegValue{REG_SZ, RegStringData("a \"q\" \\ b")}), ERROR_SUCCESS);
    EXPECT_EQ(hive->setValue("Software\\Firm\\App", "Count", RegValue{REG_DWORD, RegDWordData(10)}), ERROR_SUCCESS);
    EXPECT_EQ(hive->setValue("Software\\Firm\\App", "Bin", RegValue{REG_BINARY, QByteArray("\x01\x02\xFF", 3)}), ERROR_SUCCESS);
    EXPECT_EQ(hive->setValue("Software\\Firm\\App", "Multi", RegValue{REG_MULTI_SZ, RegMultiStringData({"x", "y"})}), ERROR_SUCCESS);
    // The empty name is the key's default value, written as @ in the file.
    EXPECT_EQ(hive->setValue("Software\\Firm\\App", "", RegValue{REG_SZ, RegStringData("line1\nline2")}), ERROR_SUCCESS);

    const QString text = fileText();
    EXPECT_TRUE(text.contains("[Software\\Firm\\App]\n")) << qPrintable(text);
    EXPECT_TRUE(text.contains("\"Name\"=\"a \\\"q\\\" \\\\ b\"\n")) << qPrintable(text);
    EXPECT_TRUE(text.contains("\"Count\"=dword:0000000A\n"));
    EXPECT_TRUE(text.contains("\"Bin\"=hex:01,02,FF\n"));
    EXPECT_TRUE(text.contains("\"Multi\"=hex(7):"));
    EXPECT_TRUE(text.contains("@=hex(1):")); // a control character keeps the byte form

    // Another process's view: a fresh hive reads the same values back.
    RegistryHive::resetAll();
    RegistryHive* again = RegistryHive::forRoot(HKEY_CURRENT_USER);
    RegValue v;
    ASSERT_EQ(again->queryValue("SOFTWARE\\firm\\APP", "name", v), ERROR_SUCCESS);
    EXPECT_EQ(RegDataToString(v.data), "a \"q\" \\ b");
    ASSERT_EQ(again->queryValue("Software\\Firm\\App", "", v), ERROR_SUCCESS);
    EXPECT_EQ(RegDataToString(v.data), "line1\nline2");
    ASSERT_EQ(again->queryValue("Software\\Firm\\App", "Multi", v), ERROR_SUCCESS);
    EXPECT_EQ(RegDataToMultiString(v.data), (QStringList{"x", "y"}));
    QStringList names;
    again->valueNames("Software\\Firm\\App", names);
    // Names come back in the order they were first set and in their original case, with the
    // default value as an empty name.
    EXPECT_EQ(names, (QStringList{"Name", "Count", "Bin", "Multi", ""}));
}

TEST_F(RegistryHiveTest, DeleteRulesAndErrors)
{
    // Creates the parents A and A\B as well, which the checks below rely on.
    hive->createKey("A\\B\\C");
    EXPECT_EQ(hive->deleteKey("A\\B"), ERROR_ACCESS_DENIED); // has a sub-key
    EXPECT_EQ(hive->deleteKey("A\\B\\C"), ERROR_SUCCESS);
    EXPECT_EQ(hive->deleteKey("A\\B\\C"), ERROR_FILE_NOT_FOUND);
    EXPECT_EQ(hive->deleteValue("A", "nope"), ERROR_FILE_NOT_FOUND);
    RegValue v;
    // A missing key and a missing value give different errors: here the key itself is not there,
    // above only the value was.
    EXPECT_EQ(hive->queryValue("Missing", "x", v), ERROR_KEY_DELETED);
    EXPECT_EQ(hive->setValue("Missing", "x", RegValue{REG_SZ, RegStringData("y")}), ERROR_KEY_DELETED);
    QStringList keys;
    hive->subKeyNames("A", keys);
    // Deleting C left its parent B in place.
    EXPECT_EQ(keys, QStringList{"B"});
    EXPECT_EQ(RegistryHive::forRoot(HKEY_CLASSES_ROOT), nullptr);
}

TEST_F(RegistryHiveTest, SeesChangesOfAnotherWriter)
{
    hive->createKey("K");
    hive->setValue("K", "v", RegValue{REG_SZ, RegStringData("one")});
    // Both texts have the same length, so the file's size alone would not show the change.
    replaceAsAnotherProcess("\"one\"", "\"two\"");
    RegValue v;
    ASSERT_EQ(hive->queryValue("K", "v", v), ERROR_SUCCESS);
    EXPECT_EQ(RegDataToString(v.data), "two");
}

TEST_F(RegistryHiveTest, BadLinesAreSkippedAndKept)
{
    {
        // Written after the hive was fetched but before its first query, so the query below has to
        // read these lines.
        QFile f(hive->filePath());
        ASSERT_TRUE(QDir().mkpath(dir.path()));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("[K]\n\"good\"=dword:00000001\n\"bad\"=dword:xyz\ngarbage\n\"bin\"=hex:1,zz\n");
    }
    // A message handler is a plain function pointer, so its lambda cannot capture; it can reach a
    // static. The list outlives the test and is cleared for repeated runs.
    static QStringList warnings;
    warnings.clear();
    const QtMessageHandler previous = qInstallMessageHandler(
        [](QtMsgType, const QMessageLogContext&, const QString& text) { warnings << text; });
    RegValue v;
    EXPECT_EQ(hive->queryValue("K", "good", v), ERROR_SUCCESS);
    // Restored before the checks, so that messages from later calls go to the usual handler again.
    qInstallMessageHandler(previous);
    // Told as the settings file it is, not in another system's words.
    ASSERT_FALSE(warnings.isEmpty());
    EXPECT_TRUE(warnings[0].startsWith("Settings file " + hive->filePath())) << warnings[0].toStdString();
    EXPECT_EQ(hive->queryValue("K", "bad", v), ERROR_FILE_NOT_FOUND);
    // The first change rewrites the file from what could be read, which would lose the bad lines
    // without the copy checked below.
    EXPECT_EQ(hive->setValue("K", "new", RegValue{REG_DWORD, RegDWordData(2)}), ERROR_SUCCESS);
    // The unreadable original is kept beside the rewritten file.
    QFile bad(hive->filePath() + ".bad");
    ASSERT_TRUE(bad.open(QIODevice::ReadOnly));
    EXPECT_TRUE(bad.readAll().contains("garbage"));
}

TEST(RegistryValueText, ErrorTextsNameTheSettingsStore)
{
    const struct {
        int32_t code;
        const char* text;
    } cases[] = {{ERROR_SUCCESS, "The operation completed successfully."},
                 {ERROR_FILE_NOT_FOUND, "The system cannot find the file specified."},
                 {ERROR_ACCESS_DENIED, "Access is denied."},
                 {ERROR_KEY_DELETED, "Illegal operation attempted on a settings key that has been marked for deletion."},
                 {ERROR_BADKEY, "The settings key is invalid."},
                 {4242, "System error 4242."}};
    for (const auto& c : cases)
        EXPECT_EQ(RegErrorText(c.code), QLatin1String(c.text)) << c.code;
}

// Values are parsed in either case of hex digits but written in upper case.
TEST(RegistryValueText, ParseAndFormat)
{
    RegValue v;
    ASSERT_TRUE(RegistryHive::parseValueText("dword:0000000a", v));
    EXPECT_EQ(v.type, REG_DWORD);
    EXPECT_EQ(RegistryHive::valueText(v), "dword:0000000A");
    ASSERT_TRUE(RegistryHive::parseValueText("hex:01,02,ff", v));
    EXPECT_EQ(v.data, QByteArray("\x01\x02\xFF", 3));
    // The number in brackets is the value type in hexadecimal: b is 11, REG_QWORD.
    ASSERT_TRUE(RegistryHive::parseValueText("hex(b):01,00,00,00,00,00,00,00", v));
    EXPECT_EQ(v.type, REG_QWORD);
    // Nine hex digits do not fit into 32 bits; the value is refused, not cut.
    EXPECT_FALSE(RegistryHive::parseValueText("dword:123456789", v));
    EXPECT_FALSE(RegistryHive::parseValueText("hex:100", v));
    EXPECT_FALSE(RegistryHive::parseValueText("\"unterminated", v));
    EXPECT_FALSE(RegistryHive::parseValueText("word:1", v));
}

// A call that changes nothing neither takes the lock file nor rewrites the
// file (each waits for the disk, and every start repeats its settings); a
// change another writer made in between is still seen and overwritten.
TEST_F(RegistryHiveTest, UnchangedCallsLeaveTheFileAndItsLockAlone)
{
    const RegValue one{REG_SZ, RegStringData("one")};
    // Creates K too, which the setValue calls need.
    ASSERT_EQ(hive->createKey("K\\Sub"), ERROR_SUCCESS);
    ASSERT_EQ(hive->setValue("K", "v", one), ERROR_SUCCESS);
    ASSERT_EQ(hive->setValue("K", "n", RegValue{REG_DWORD, RegDWordData(7)}), ERROR_SUCCESS);
    const QByteArray written = fileIdentity(hive->filePath());
    ASSERT_FALSE(written.isEmpty());

    // Another holder of the lock would make any locked call wait and fail.
    QLockFile held(hive->filePath() + ".lock");
    // A time of 0 means the test does not wait. The lock also keeps out other QLockFile objects in
    // this same process.
    ASSERT_TRUE(held.tryLock(0));
    const struct {
        const char* what;
        std::function<int32_t()> call;
    } unchanged[] = {
        {"createKey of a key that exists, in another case", [&] { return hive->createKey("k\\SUB"); }},
        {"setValue of the stored value", [&] { return hive->setValue("K", "V", one); }},
        {"setValues of stored values",
         [&] { return hive->setValues("K", {{"v", one}, {"n", RegValue{REG_DWORD, RegDWordData(7)}}}); }},
        {"deleteValues of names that are not there", [&] { return hive->deleteValues("K", {"gone", "never"}); }},
    };
    // deleteValues treats absent names as success, unlike deleteValue, which reports
    // ERROR_FILE_NOT_FOUND for one.
    for (const auto& c : unchanged) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(c.call(), ERROR_SUCCESS); // a locked call fails with ERROR_ACCESS_DENIED
    }
    // Released here because the setValue at the end is a real change and needs the lock.
    held.unlock();
    EXPECT_EQ(fileIdentity(hive->filePath()), written);

    // Another process stores "two"; setting "one" again is a change now.
    replaceAsAnotherProcess("\"one\"", "\"two\"");
    // The value equals what this hive itself last wrote, so the comparison must be made with the
    // file as it is now.
    EXPECT_EQ(hive->setValue("K", "v", one), ERROR_SUCCESS);
    EXPECT_TRUE(fileText().contains("\"v\"=\"one\"")) << qPrintable(fileText());
}
