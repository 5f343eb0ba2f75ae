/*
 * Tests the settings layer and the folders and browser pictures that depend on it. Root 0 and
 * HKEY_CURRENT_USER lead to a registry text file of the user, HKEY_LOCAL_MACHINE to a shared INI
 * file with scrambled sections, names and values. Most tests write through the public functions
 * and read back the same way; some open the files themselves to check format, permissions or
 * whether a rewrite took place. Folder lookups are cached, so tests that change their sources
 * reset the cache first.
 */
#include "SettingsFixture.h"

#include "foundation/BrowserImages.h"
#include "foundation/ProductInfo.h"
#include "platform/ini/IniFile.h"

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>
#include <sys/stat.h>

using namespace plat;

namespace {
const QString kBase = QStringLiteral("Software\\Orlenby\\Quibrel Vextane Software");

// Reads the file directly, past the settings functions, to show what is really stored. A missing
// file gives an empty text, so a search in it fails instead of crashing.
QString userRegistryText(const QTemporaryDir& root)
{
    QFile f(root.path() + "/registry/HKEY_CURRENT_USER.reg");
    return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
}
} // namespace

class RegUtils : public SettingsFixture {};

TEST_F(RegUtils, BaseKeyOfTheProduct)
{
    EXPECT_EQ(ProductInfo().BaseRegKey, kBase);
}

TEST_F(RegUtils, UserValuesGoToTheRegistryMachineValuesToTheIniFile)
{
    ASSERT_TRUE(WriteRegString(0, "settings\\Options", "Colour", "blue"));
    ASSERT_TRUE(WriteRegString(HKEY_LOCAL_MACHINE, "Status", "CounterName", "Series"));
    EXPECT_EQ(ReadRegString(0, "settings\\Options", "Colour"), "blue");
    // Root 0 puts the product's base key in front of the name; with HKEY_CURRENT_USER the caller
    // gives the complete path.
    EXPECT_EQ(ReadRegString(HKEY_CURRENT_USER, kBase + "\\settings\\Options", "Colour"), "blue");
    EXPECT_EQ(ReadRegString(HKEY_LOCAL_MACHINE, "Status", "CounterName"), "Series");
    // The two stores do not fall back on each other: a value written to one is unknown in the
    // other, and the default comes back.
    EXPECT_EQ(ReadRegString(0, "Status", "CounterName", "none"), "none");
    EXPECT_EQ(ReadRegString(HKEY_LOCAL_MACHINE, "settings\\Options", "Colour", "none"), "none");

    const QString reg = userRegistryText(root);
    EXPECT_TRUE(reg.contains("[" + kBase + "\\settings\\Options]\n\"Colour\"=\"blue\"")) << qPrintable(reg);
    EXPECT_FALSE(reg.contains("CounterName"));

    const QString iniPath = root.path() + "/shared/Settings/Quibrel Vextane Software.ini";
    ASSERT_EQ(TRegIni::IniFileName(), iniPath);
    const QByteArray ini = readFile(iniPath);
    EXPECT_FALSE(ini.isEmpty());
    EXPECT_FALSE(ini.contains("CounterName"));
    EXPECT_FALSE(ini.contains("Series"));
    // Section, name and value are the scrambled texts.
    const uint16_t k = DefaultSettingsScrambleKey;
    // The plain INI reader does no unscrambling, so the lookup succeeds only if section and name
    // were stored scrambled with this key.
    IniFile parsed(iniPath);
    EXPECT_EQ(parsed.readString(ScrambleString(kBase + "\\Status", k), ScrambleString("CounterName", k)),
              ScrambleString("Series", k));
    // The shared data folder is recorded machine-wide.
    EXPECT_EQ(ReadRegString(HKEY_LOCAL_MACHINE, "settings", "DerOzevFolder"), root.path() + "/shared/");

    // This form reports a missing value through its result but still fills the output with the
    // default.
    QString found;
    EXPECT_FALSE(ReadRegString(0, "settings", "Missing", found, "dflt"));
    EXPECT_EQ(found, "dflt");
}

TEST_F(RegUtils, IntegersAndBooleans)
{
    struct {
        const char* stored;
        int32_t value;
    } cases[] = {{"1,234", 1234}, {"1,234,5", -1}, {"42", 42}, {"x", -1}, {"", -1}};
    // One thousands comma is accepted, so "1,234" gives 1234. A second comma, letters or an empty
    // text give the default, -1.
    for (const auto& c : cases) {
        // Both stores must parse alike. The loop variable hides the fixture's temporary folder of
        // the same name.
        for (uint32_t root : {0u, HKEY_LOCAL_MACHINE}) {
            ASSERT_TRUE(WriteRegString(root, "settings", "Num", c.stored));
            EXPECT_EQ(ReadRegInteger(root, "settings", "Num", -1), c.value) << c.stored << " root " << root;
        }
    }
    EXPECT_EQ(ReadRegInteger(0, "settings", "Nothing", 77), 77);
    ASSERT_TRUE(WriteRegBool("settings", "Flag", true));
    EXPECT_TRUE(ReadRegBool("settings", "Flag", false));
    ASSERT_TRUE(WriteRegString(0, "settings", "Flag", "yes"));
    EXPECT_TRUE(ReadRegBool("settings", "Flag", true)); // not a number: the default, no exception
    EXPECT_FALSE(ReadRegBool("settings", "Flag", false));
    ASSERT_TRUE(WriteRegInteger(0, "settings", "Int", -5));
    EXPECT_EQ(ReadRegInteger(0, "settings", "Int", 0), -5);

    TRegIni ini(KEY_ALL_ACCESS, HKEY_LOCAL_MACHINE);
    // A value without a name is refused in the machine store, for texts and integers alike.
    EXPECT_FALSE(ini.WriteString("settings", "", "v"));
    EXPECT_FALSE(ini.WriteInteger("settings", "", 1));
    EXPECT_TRUE(ini.WriteBool("settings", "B", true));
    EXPECT_TRUE(ini.ReadBool("settings", "B", false));
    EXPECT_TRUE(ini.Exists("settings", "B"));
    EXPECT_FALSE(ini.Exists("settings", "C"));
}

// The parameter is the registry root, so the list tests run once against the user's store and once
// against the machine's.
class RegUtilsLists : public SettingsFixture, public ::testing::WithParamInterface<uint32_t> {};

TEST_P(RegUtilsLists, WriteMergesReplaceReplacesCapIsHundred)
{
    const uint32_t root = GetParam();
    QStringList list;
    EXPECT_FALSE(ReadRegStrings(root, "Files\\Recent", "File", list));
    ASSERT_TRUE(WriteRegStrings(root, "Files\\Recent", "File", {"A", "B"}));
    // Writing merges: the new entry goes to the front and the older ones follow, which gives C, A,
    // B. The number of entries is kept in a value with "Count" after the prefix.
    ASSERT_TRUE(WriteRegStrings(root, "Files\\Recent", "File", {"C"}));
    ASSERT_TRUE(ReadRegStrings(root, "Files\\Recent", "File", list));
    EXPECT_EQ(list, (QStringList{"C", "A", "B"}));
    EXPECT_EQ(ReadRegString(root, "Files\\Recent", "FileCount"), "3");

    // Replacing drops the old entries A and B instead of moving them behind the new one.
    ASSERT_TRUE(ReplaceRegStrings(root, "Files\\Recent", "File", {"C"}));
    ASSERT_TRUE(ReadRegStrings(root, "Files\\Recent", "File", list));
    EXPECT_EQ(list, QStringList{"C"});

    QStringList many;
    for (int i = 0; i < 150; ++i)
        many << QString("item %1").arg(i);
    // Of 150 entries the first 100 are kept, numbered 0 to 99. The stored count says 100, and no
    // value X100 exists.
    ASSERT_TRUE(ReplaceRegStrings(root, "Files\\Many", "X", many));
    ASSERT_TRUE(ReadRegStrings(root, "Files\\Many", "X", list));
    EXPECT_EQ(list, many.mid(0, 100));
    EXPECT_EQ(ReadRegString(root, "Files\\Many", "XCount"), "100");
    EXPECT_FALSE(ReadRegString(root, "Files\\Many", "X100", "none") != "none");

    ASSERT_TRUE(DeleteRegStrings(root, "Files\\Many", "X"));
    // After deletion either answer is accepted: a failed read, or a successful one with an empty
    // list.
    EXPECT_FALSE(ReadRegStrings(root, "Files\\Many", "X", list) && !list.isEmpty());
}

TEST_P(RegUtilsLists, CorruptCountIsBounded)
{
    const uint32_t root = GetParam();
    // The stored count claims two billion entries while one exists. Reading must not trust it, and
    // returns the entry that is there.
    ASSERT_TRUE(WriteRegString(root, "L", "ItemCount", "2000000000"));
    ASSERT_TRUE(WriteRegString(root, "L", "Item0", "first"));
    QStringList list;
    EXPECT_TRUE(ReadRegStrings(root, "L", "Item", list));
    EXPECT_EQ(list, QStringList{"first"});
}

INSTANTIATE_TEST_SUITE_P(Roots, RegUtilsLists, ::testing::Values(0u, HKEY_LOCAL_MACHINE));

TEST_F(RegUtils, KeysValuesAndTrees)
{
    ASSERT_TRUE(WriteRegString(0, "Designer\\A", "v", "1"));
    ASSERT_TRUE(WriteRegString(0, "Designer\\B\\Deep", "v", "2"));
    QStringList keys;
    // Only direct sub-keys are listed, so Deep below B does not appear.
    ASSERT_TRUE(GetRegKeyNames(0, "Designer", keys));
    EXPECT_EQ(keys, (QStringList{"A", "B"}));
    EXPECT_FALSE(GetRegKeyNames(HKEY_LOCAL_MACHINE, "Designer", keys)); // no sub-keys in the INI file
    // A failed listing also empties the output, so the names from the call before cannot be
    // mistaken for a result.
    EXPECT_TRUE(keys.isEmpty());

    EXPECT_TRUE(DeleteRegValue(0, "Designer\\A", "v"));
    EXPECT_EQ(ReadRegString(0, "Designer\\A", "v", "gone"), "gone");
    // Deleting the tree takes the nested key along, which the read of B\\Deep below confirms.
    EXPECT_TRUE(DeleteRegKeyTree(0, "Designer"));
    EXPECT_FALSE(GetRegKeyNames(0, "Designer", keys));
    EXPECT_EQ(ReadRegString(0, "Designer\\B\\Deep", "v", "gone"), "gone");

    ASSERT_TRUE(WriteRegString(HKEY_LOCAL_MACHINE, "M", "v", "1"));
    TRegIni ini(KEY_READ, HKEY_LOCAL_MACHINE);
    QStringList names;
    ASSERT_TRUE(ini.GetValueNames("M", names));
    EXPECT_EQ(names, QStringList{"v"});
    EXPECT_TRUE(EraseRegKey(HKEY_LOCAL_MACHINE, "M"));
    EXPECT_EQ(ReadRegString(HKEY_LOCAL_MACHINE, "M", "v", "gone"), "gone");
}

// The user's registry file holds the scrambled API key and proxy password:
// only its owner reads it. The machine INI takes what its shared folder
// grants (read and write, never execute), whatever the umask.
TEST_F(RegUtils, SettingsFilesAreReadOnlyByThoseTheyBelongTo)
{
    // With the umask cleared, the modes seen below come from the settings code and not from the
    // process's own mask.
    const mode_t umaskBefore = umask(0);
    ASSERT_TRUE(WriteRegString(0, "WebUpdate", "SocketProxyPass", "secret"));
    struct stat st {};
    ASSERT_EQ(stat(qPrintable(root.path() + "/registry/HKEY_CURRENT_USER.reg"), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);

    ASSERT_TRUE(WriteRegString(HKEY_LOCAL_MACHINE, "settings", "Region", "first"));
    const QString iniPath = TRegIni::IniFileName();
    const QString folder = QFileInfo(iniPath).absolutePath();
    // Execute bits are dropped and the owner keeps read and write: a folder with 0750 gives a file
    // with 0640, one with 0755 gives 0644.
    for (const mode_t folderMode : {mode_t(0700), mode_t(0750), mode_t(0770), mode_t(0755)}) {
        ASSERT_EQ(chmod(qPrintable(folder), folderMode), 0);
        // The text differs in each round because an unchanged value would not rewrite the file,
        // and its mode would stay as it was.
        ASSERT_TRUE(WriteRegString(HKEY_LOCAL_MACHINE, "settings", "Region", QString::number(folderMode, 8)));
        ASSERT_EQ(stat(qPrintable(iniPath), &st), 0);
        EXPECT_EQ(st.st_mode & 0777, (folderMode & 0666) | 0600) << std::oct << folderMode;
    }
    // The umask belongs to the whole process, so the earlier one is put back for the tests that
    // follow.
    umask(umaskBefore);
}

TEST_F(RegUtils, ScrambledStatusValues)
{
    // The lengths cover the empty text, a single character and texts on both sides of 256
    // characters.
    for (int n : {0, 1, 255, 300}) {
        QString text;
        // As 37 and 256 share no factor, the first 256 steps visit each byte value once, zero
        // included, so the longest text covers them all.
        for (int i = 0; i < n; ++i)
            text += QChar(char16_t((i * 37) % 256));
        const QString hex = ScrambleString(text, 0x1234);
        // A Latin-1 character takes two hex digits; the reading side accepts them in either case.
        EXPECT_EQ(hex.size(), 2 * n);
        EXPECT_EQ(UnscrambleString(hex, 0x1234), text) << n;
        EXPECT_EQ(UnscrambleString(hex.toUpper(), 0x1234), text);
    }
    EXPECT_EQ(UnscrambleString(ScrambleString("ab", 7) + "f", 7), "ab"); // an odd last digit is dropped
    EXPECT_EQ(UnscrambleString(" 6 1", 0), "a");
    // Characters beyond Latin-1 are kept whole, in the machine settings too,
    // and a Latin-1 text keeps the form stored today.
    for (const QString& text : {QStringLiteral("пароль"), QStringLiteral("中文 key"), QStringLiteral("a\u20ACb"),
                                QStringLiteral("\U0001F600")}) {
        EXPECT_EQ(UnscrambleString(ScrambleString(text, 9), 9), text);
        ASSERT_TRUE(WriteRegString(HKEY_LOCAL_MACHINE, "settings", "Pass", text));
        EXPECT_EQ(ReadRegString(HKEY_LOCAL_MACHINE, "settings", "Pass"), text);
        ASSERT_TRUE(WriteStatusValue("Wide", text));
        QString back;
        ASSERT_TRUE(ReadStatusValue("Wide", back));
        EXPECT_EQ(back, text);
    }
    // Both characters end in the byte 2D. If the upper byte were cut off, the two results would be
    // equal.
    EXPECT_NE(ScrambleString(QString(QChar(0x4E2D)), 9), ScrambleString(QString(QChar(0x2D)), 9));
    // Four Latin-1 characters, the accented one included, stay at two digits each.
    EXPECT_EQ(ScrambleString(QString::fromLatin1("caf\xE9"), 9).size(), 8);
    EXPECT_EQ(UnscrambleString(ScrambleString(QString::fromLatin1("caf\xE9"), 9), 9), QString::fromLatin1("caf\xE9"));

    ASSERT_TRUE(WriteStatusValue("Licence", "ABC-123"));
    QString v;
    ASSERT_TRUE(ReadStatusValue("Licence", v));
    EXPECT_EQ(v, "ABC-123");
    // The status name is scrambled before the INI layer scrambles it again.
    EXPECT_EQ(ReadRegString(HKEY_LOCAL_MACHINE, "Status", ScrambleString("Licence", DefaultStatusScrambleKey)),
              ScrambleString("ABC-123", DefaultStatusScrambleKey));
}

TEST_F(RegUtils, ScrambleKeysAreSettings)
{
    const QString before = QString::fromLatin1(readFile(TRegIni::IniFileName()));
    // The key itself is an ordinary user setting, and a new one applies to machine values written
    // from then on.
    ASSERT_TRUE(WriteRegInteger(0, "settings\\Obfuscation", "SettingsKey", 0x1111));
    EXPECT_EQ(SettingsScrambleKey(), 0x1111);
    ASSERT_TRUE(WriteRegString(HKEY_LOCAL_MACHINE, "S", "name", "value"));
    // Section, name and value are looked up with the new key in the raw file, so an entry still
    // written with the default key would not be found.
    IniFile ini(TRegIni::IniFileName());
    EXPECT_EQ(ini.readString(ScrambleString(kBase + "\\S", 0x1111), ScrambleString("name", 0x1111)),
              ScrambleString("value", 0x1111));
}

TEST_F(RegUtils, IniFileIsRewrittenOnlyWhenSomethingChanged)
{
    ASSERT_TRUE(WriteRegString(HKEY_LOCAL_MACHINE, "S", "a", "1"));
    struct stat st1, st2;
    const QByteArray path = QFile::encodeName(TRegIni::IniFileName());
    ASSERT_EQ(::stat(path.constData(), &st1), 0);
    // The same value again, and the read after it, must leave the file untouched. The inode number
    // shows this, where a time stamp could be too coarse.
    ASSERT_TRUE(WriteRegString(HKEY_LOCAL_MACHINE, "S", "a", "1"));
    EXPECT_EQ(ReadRegString(HKEY_LOCAL_MACHINE, "S", "a"), "1");
    ASSERT_EQ(::stat(path.constData(), &st2), 0);
    EXPECT_EQ(st1.st_ino, st2.st_ino); // an atomic rewrite would make a new file
    ASSERT_TRUE(WriteRegString(HKEY_LOCAL_MACHINE, "S", "a", "2"));
    ASSERT_EQ(::stat(path.constData(), &st2), 0);
    EXPECT_NE(st1.st_ino, st2.st_ino);
    // The lock file beside the INI file must be gone once the write is done.
    EXPECT_FALSE(QFileInfo::exists(TRegIni::IniFileName() + ".lock"));
}

TEST_F(RegUtils, FailedWriteReturnsFalseAndIsLogged)
{
    // The registry folder cannot be created: a plain file is in the way.
    QFile blocker(root.path() + "/registry");
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    // Registry state loaded earlier is dropped first, so the write has to deal with the blocked
    // folder.
    RegistryHive::resetAll();
    EXPECT_FALSE(WriteRegString(0, "settings", "X", "v"));
    EXPECT_FALSE(WriteRegStringChecked(0, "settings", "X", "v"));
    // The log entry names the full key, the base key included, with the value name and the data.
    EXPECT_TRUE(errorLog().contains("(901): Failed Write Key: " + kBase + "\\settings, Value: X, Data: v")) << qPrintable(errorLog());
    // The value that could not be saved must not show up in a later read either.
    EXPECT_EQ(ReadRegString(0, "settings", "X", "def"), "def");
}

TEST_F(RegUtils, WriteCheckedReadsBack)
{
    EXPECT_TRUE(WriteRegStringChecked(0, "settings", "X", "v"));
    EXPECT_TRUE(WriteRegStringChecked(HKEY_LOCAL_MACHINE, "settings", "X", "v"));
}

TEST_F(RegUtils, Folders)
{
    // The fixture's environment overrides decide these two folders; they are removed further down
    // to reach the stored settings.
    EXPECT_EQ(GetUserDataFolder(), root.path() + "/user/");
    EXPECT_EQ(GetDataFolder(), root.path() + "/shared/");
    // The path is cut before the Updates folder, along with whatever follows it. Both kinds of
    // slash work, and a path without that folder is returned unchanged.
    EXPECT_EQ(StripUpdatesFolder("/data/Orlenby/Updates/x"), "/data/Orlenby");
    EXPECT_EQ(StripUpdatesFolder("C:\\Orlenby\\Updates\\"), "C:\\Orlenby");
    EXPECT_EQ(StripUpdatesFolder("/data/x"), "/data/x");

    // Without the overrides: nothing stored gives the folder of the company.
    qunsetenv("QV_SHARED_DATA_DIR");
    qunsetenv("QV_USER_DIR");
    // The folders found under the overrides are still cached; without a reset the removal would
    // have no effect.
    ResetDataFolderCache();
    const QString fallback = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) + "/Orlenby/";
    EXPECT_EQ(GetDataFolder(), fallback);
    EXPECT_EQ(ReadRegString(0, "settings", "DerOzevFolder"), fallback); // recorded for the user

    // A stored download folder names the shared folder.
    ResetDataFolderCache();
    const QString chosen = root.path() + "/chosen";
    ASSERT_TRUE(QDir().mkpath(chosen + "/Updates"));
    // The stored path ends in Updates/, which is cut off, so chosen/ becomes the shared folder and
    // the user's folder is the product's subfolder in it.
    ASSERT_TRUE(WriteRegString(0, "settings", "DerOzevFolder", chosen + "/Updates/"));
    EXPECT_EQ(GetDataFolder(), chosen + "/");
    EXPECT_EQ(GetUserDataFolder(), chosen + "/Quibrel Vextane Software/");
    // Asking for the user's folder also creates it, since the test itself made only
    // chosen/Updates.
    EXPECT_TRUE(QFileInfo(GetUserDataFolder()).isDir());
    // Clears the chosen folder from the cache so that it does not reach later tests.
    ResetDataFolderCache();
}

TEST_F(RegUtils, BrowserFolderAndPictures)
{
    EXPECT_EQ(GetBrowserFolder(), root.path() + "/user/User Templates/");
    const QString mine = root.path() + "/mine";
    QDir().mkpath(mine);
    // A stored folder counts only once it holds Templates.xml. Until then the user's template
    // folder is used, and the file is looked for again on the next call.
    ASSERT_TRUE(WriteRegString(0, "Files\\Current", "BrowserDir", mine));
    EXPECT_EQ(GetBrowserFolder(), root.path() + "/user/User Templates/"); // no catalogue there
    QFile(mine + "/Templates.xml").open(QIODevice::WriteOnly);
    EXPECT_EQ(GetBrowserFolder(), mine + "/");

    const QString browser = root.path() + "/shared/Browser/";
    QDir().mkpath(browser + "Product");
    QDir().mkpath(browser + "Category");
    QFile(browser + "Product/p.jpg").open(QIODevice::WriteOnly);
    QFile(browser + "Category/c.jpg").open(QIODevice::WriteOnly);
    // Product is searched before Category. A name found in neither gives Category/Unknown.jpg,
    // which is named even though the test creates no such file.
    EXPECT_EQ(GetBrowserImageURL("p.jpg"), "file:" + browser + "Product/p.jpg");
    EXPECT_EQ(GetBrowserImageURL("c.jpg"), "file:" + browser + "Category/c.jpg");
    EXPECT_EQ(GetBrowserImageURL("none.jpg"), "file:" + browser + "Category/Unknown.jpg");
    // Taken from Category this path would reach an existing picture, but a name that climbs out of
    // its folder is treated as unknown.
    EXPECT_EQ(GetBrowserImageURL("../Product/p.jpg"), "file:" + browser + "Category/Unknown.jpg");
    EXPECT_TRUE(ForceDataFolder(root.path() + "/new/folder", true));
}

TEST_F(RegUtils, ListedPictureFoldersAnswerAsTheDisk)
{
    const QString browser = GetDataFolder() + "Browser/";
    for (const char* f : {"Product/p.jpg", "Product/both.jpg", "Category/both.jpg", "Category/c.jpg",
                          "Category/.hidden.jpg", "Category/sub/s.jpg", "Product/sub/t.jpg"}) {
        QDir().mkpath(QFileInfo(browser + f).path());
        QFile(browser + f).open(QIODevice::WriteOnly);
    }
    QDir().mkpath(browser + "Product/dir.jpg");
    // The folders are listed when this object is built, after the pictures above have been
    // created, and its answers come from that listing.
    const TBrowserImageFolders listed;
    // The names cover a picture in both folders, a hidden one, sub-folders, a directory with a
    // picture's name, different case, an empty name and paths leading outside. Listing and direct
    // lookup must agree on each.
    for (const char* name : {"p.jpg", "both.jpg", "c.jpg", ".hidden.jpg", "sub/s.jpg", "sub/t.jpg", "dir.jpg",
                             "P.JPG", "none.jpg", "", "../Product/p.jpg", "sub\\s.jpg", "/etc/passwd"}) {
        SCOPED_TRACE(name);
        EXPECT_EQ(listed.URL(name), GetBrowserImageURL(name));
    }
    EXPECT_EQ(listed.URL("both.jpg"), "file:" + browser + "Product/both.jpg");
    // A listing is a snapshot; the next one sees a new picture.
    QFile(browser + "Category/new.jpg").open(QIODevice::WriteOnly);
    // The older listing still answers Unknown.jpg for the picture added since, while a freshly
    // built one finds it.
    EXPECT_EQ(listed.URL("new.jpg"), "file:" + browser + "Category/Unknown.jpg");
    EXPECT_EQ(TBrowserImageFolders().URL("new.jpg"), "file:" + browser + "Category/new.jpg");
}
