// Update entries: inventory lines, versions, saved state and deployment.
#include "foundation/ui/Confirm.h"
#include "foundation/Features.h"
#include "foundation/FieldDefs.h"
#include "foundation/ProductInfo.h"
#include "tests/webupdate/WebUpdateFixture.h"

#include <QDateTime>
#include <QFileInfo>
#include <QTemporaryDir>
#include <csignal>
#include <sys/resource.h>
#include <sys/stat.h>

namespace {

// Exercises update entries from an inventory line to the deployed file or written setting, using
// the files and settings of the sandbox base class. Most tests take the same path: line() builds
// an entry, download() puts its content at FullName() and sets the received count, and Deploy() is
// judged by its result, the files it moved and the settings it left. InstallerDeploy adds hooks
// for dialogs and program termination, so that starting an installer can be watched from inside
// the test process. Cases sit in tables, and the line or name is streamed into the failure text.
class UpdateEntries : public WebUpdateSandbox {
protected:
    // Gives null when the text yields no entry, so a test that dereferences the result unchecked
    // relies on its line being well formed.
    static std::unique_ptr<TUpdateObject> line(const QString& text, QString* why = nullptr)
    {
        return TUpdateObject::CreateTyped(0, text, why);
    }
    // A downloaded file of an entry in the download folder.
    static void download(TUpdateObject& e, const QByteArray& content)
    {
        // A failed ASSERT leaves only this helper: the received count then stays unset and the
        // calling test carries on.
        ASSERT_TRUE(writeFile(e.FullName(), content));
        // The count comes from the bytes written, not from the size in the line. The Cable.qzt
        // add-on below is listed with 3 bytes, receives 262144 and still deploys.
        e.SetReceived(content.size());
    }
    static QString userFolder() { return GetUserDataFolder(); }
};

TEST_F(UpdateEntries, InventoryLines)
{
    struct Case {
        const char* line;
        int mode;
        int64_t size;
        const char* md5;
        const char* version;
        const char* name;
        const char* link;
        int duration;
    } cases[] = {
        {"update:41943040:d41d8cd98f00b204e9800998ecf8427e:5.2.0.31:Setup520.exe", umSoftware, 41943040,
         "d41d8cd98f00b204e9800998ecf8427e", "5.2.0.31", "Setup520.exe", "", 0},
        {"Update:10:abc:5.2.1.31:Setup.run", umSoftware, 10, "abc", "5.2.1.31", "Setup.run", "", 0},
        {"update:0:abc:5.2.1.31:Setup.exe", umSoftware, 0, "", "5.2.1.31", "Setup.exe", "", 0},
        {"update:many:abc:5.2.1.31:Setup.run", umSoftware, -1, "", "5.2.1.31", "Setup.run", "", 0},
        {"addon:100:abc::Logo.jpg", umAddOn, 100, "", "", "Logo.jpg", "", 0},
        {"addon:100:abc:1.0:", umAddOn, 100, "", "1.0", "", "", 0},
        {"news:100:abc:1.1.1.0:Startup2.mp4:https://example.com/x:15", umNews, 100, "abc", "1.1.1.0", "Startup2.mp4",
         "https://example.com/x", 15},
        {"advert:100:abc:1.1.1.0:Offer.mp4:promo:20", umAdvert, 100, "abc", "1.1.1.0", "Offer.mp4", "promo", 20},
        {"help:7:abc:1.1.1.0:Menu.xml", umHelp, 7, "abc", "1.1.1.0", "Menu.xml", "", 0},
        {"command:x:y:5.0.1.0:regsetting:*settings|Region:UK", umCommand, 0, "regsetting", "5.0.1.0",
         "*settings|Region", "UK", 0},
    };
    for (const Case& c : cases) {
        auto e = line(QLatin1String(c.line));
        // Stops the test here on null, because the checks that follow dereference the entry.
        ASSERT_TRUE(e) << c.line;
        EXPECT_EQ(e->GetMode(), c.mode) << c.line;
        EXPECT_EQ(e->Size(), c.size) << c.line;
        EXPECT_EQ(e->MD5(), QLatin1String(c.md5)) << c.line;
        EXPECT_EQ(e->IDCode(), QLatin1String(c.version)) << c.line;
        EXPECT_EQ(e->FileName(), QLatin1String(c.name)) << c.line;
        EXPECT_EQ(e->Link(), QLatin1String(c.link)) << c.line;
        EXPECT_EQ(e->Duration(), c.duration) << c.line;
        EXPECT_EQ(e->Received(), 0) << c.line;
        // The buffer size a fresh entry starts with; the same value comes back when a stored size
        // is unusable.
        EXPECT_EQ(e->BufSize(), 32768) << c.line;
    }
}

TEST_F(UpdateEntries, LinesThatGiveNoEntry)
{
    // Two kinds of refusal are kept apart. An unknown mode word, an error reply or an empty line
    // gives null without a reason. A known mode with a bad part gives null and a reason: a news
    // link without a numeric duration, or a name with a separator of either kind, a dot name or a
    // control character.
    struct Case {
        const char* line;
        bool reason; // a malformed line or a file name that is not plain
    } cases[] = {
        {"bogus:1:abc:1.1.1.1:a.run", false},
        {"error:the service is down", false},
        {"", false},
        {"news:100:abc:1.1.1.0:a.mp4:https://example.com/x", true},
        {"news:100:abc:1.1.1.0:a.mp4:promo", true},
        {"news:100:abc:1.1.1.0:a.mp4:promo:soon", true},
        {"update:100:abc:5.2.1.31:../Setup.run", true},
        {"update:100:abc:5.2.1.31:bin/Setup.run", true},
        {"update:100:abc:5.2.1.31:bin\\Setup.run", true},
        {"addon:100:abc:1.1.1.1:..", true},
        {"addon:100:abc:1.1.1.1:.", true},
        {"addon:100:abc:1.1.1.1:Logo\t.jpg", true},
    };
    for (const Case& c : cases) {
        // Declared inside the loop so that a reason from one line cannot be taken for that of the
        // next.
        QString why;
        EXPECT_FALSE(line(QLatin1String(c.line), &why)) << c.line;
        EXPECT_EQ(!why.isEmpty(), c.reason) << c.line;
    }
}

TEST_F(UpdateEntries, NewerVersions)
{
    struct Case {
        const char* entry;
        const char* old;
        bool newer;
    } cases[] = {
        {"5.2.0.31", "5.2.0.30", true}, {"5.10.0.0", "5.9.9.9", true}, {"5.2", "5.2.0.1", false},
        {"5.2.0.31", "5", false},       {"5", "4.0", false},           {"5.2.0.31", "5.2.0.31", false},
        {"5.2.x.1", "5.2.0.0", true},   {"6.0", "5.9.9.9.9", true},    {"5.2.0.30", "5.2.0.31", false},
    };
    for (const Case& c : cases) {
        auto e = line(QStringLiteral("update:1:abc:%1:Setup.run").arg(QLatin1String(c.entry)));
        EXPECT_EQ(e->IsNewVersion(QLatin1String(c.old)), c.newer) << c.entry << " against " << c.old;
    }
    // This lookup is exact in case, even though a whole line starting with "Update:" is accepted
    // in InventoryLines.
    EXPECT_EQ(TUpdateObject::StrToUpdMode(QStringLiteral("Update")), umNone);
    EXPECT_EQ(TUpdateObject::GetModeText(umSoftware), QStringLiteral("Software update"));
}

TEST_F(UpdateEntries, ValidEntries)
{
    // The received count may run from 0 up to and including the size: 100 of 100 is valid, 101 is
    // not. A listed size of 0 is refused, as are a leading version part of 0, a part of 256 and
    // text that is no version. The extension rule binds software updates only, so Logo.jpg passes
    // as an add-on.
    struct Case {
        const char* line;
        int64_t received;
        bool valid;
    } cases[] = {
        {"update:100:abc:5.2.1.31:Setup.run", 0, true},
        {"update:100:abc:5.2.1.31:Setup.run", 100, true},
        {"update:100:abc:5.2.1.31:Setup.run", 101, false},
        {"update:100:abc:5.2.1.31:Setup.exe", 0, false},  // an installer has the installer extension
        {"update:100:abc:5.2.1.31:Setup.RUN", 0, false},  // exactly
        {"update:100:abc:5.2.0.31:Setup.run", 0, true},   // parts of 0 are ordinary releases
        {"update:100:abc:6.0.0.0:Setup.run", 0, true},
        {"update:100:abc:0.9.1.1:Setup.run", 0, false},
        {"update:100:abc:5.256.1.1:Setup.run", 0, false},
        {"update:100:abc:junk:Setup.run", 0, false},
        {"addon:100:abc:5.2.1.31:Logo.jpg", 0, true},
        {"update:0:abc:5.2.1.31:Setup.run", 0, false},
        {"command:x:y:5.0.1.0:toggle:RFID:on", 0, false},
    };
    for (const Case& c : cases) {
        // These lines all parse, which shows that validity is a second, stricter step: a wrong
        // extension or a junk version still gives an entry, and only IsValid() turns it down.
        auto e = line(QLatin1String(c.line));
        e->SetReceived(c.received);
        EXPECT_EQ(e->IsValid(), c.valid) << c.line << " " << c.received;
    }
    // The required extension is a setting, so Setup.exe, refused in the table above, becomes valid
    // once the setting names ".exe".
    WriteRegString(0, QStringLiteral("WebUpdate"), QStringLiteral("InstallerExtension"), QStringLiteral(".exe"));
    EXPECT_TRUE(line(QStringLiteral("update:100:abc:5.2.1.31:Setup.exe"))->IsValid());
}

TEST_F(UpdateEntries, SavedStateRoundTripsForEveryModeThatDownloads)
{
    // Commands are left out of this list because they are not restored from saved state.
    for (int mode : {umAddOn, umSoftware, umQuery, umAdvert, umNews, umHelp}) {
        // The line carries a link and a duration whatever the mode, so each entry has those fields
        // to bring back; the mode number in the name tells the entries apart.
        auto e = line(QStringLiteral("%1:5000:0123abcd:2.3.4.5:Item%2.run:promo:25")
                          .arg(TUpdateObject::GetShortMode(mode))
                          .arg(mode));
        ASSERT_TRUE(e) << mode;
        e->SetIdx(3);
        e->SetReceived(1200);
        e->SetBufSize(4096);
        // Above the signed 32-bit maximum of 2147483647 but within the unsigned range.
        e->SetTixStart(4000000000u);
        e->SaveState();
        auto back = TUpdateObject::CreateTyped(3, mode);
        ASSERT_TRUE(back) << mode;
        EXPECT_TRUE(back->Equals(e.get())) << mode;
        // Checked one by one as well, so that progress and buffer size do not depend on what
        // Equals() compares.
        EXPECT_EQ(back->Received(), 1200) << mode;
        EXPECT_EQ(back->BufSize(), 4096) << mode;
        EXPECT_EQ(back->Idx(), 3);
        EXPECT_EQ(back->Version().GetVersion(), QStringLiteral("2.3.4.5"));
    }
}

TEST_F(UpdateEntries, AStateThatCannotBeWrittenIsReported)
{
    // Starts from an empty log, so the message found at the end must come from this test.
    QFile::remove(ErrorLogFileName());
    auto e = line(QStringLiteral("update:5000:abc:2.3.4.5:Setup.run"));
    e->SetIdx(3);
    // A save that works first shows that the later failure is due to the blocked folder and not to
    // the entry.
    EXPECT_TRUE(e->SaveState());
    // The settings folder cannot be made: a plain file is in the way.
    const QString folder = qEnvironmentVariable("QV_REGISTRY_DIR");
    ASSERT_TRUE(QDir(folder).removeRecursively());
    ASSERT_TRUE(writeFile(folder, "in the way"));
    // Without this reset the save could be served from state held since the first one and never
    // meet the blocked path.
    plat::RegistryHive::resetAll();
    EXPECT_FALSE(e->SaveState());
    const QByteArray logged = readAll(ErrorLogFileName());
    EXPECT_TRUE(logged.contains("(901): Failed Write Key: WebUpdate\\update3")) << logged.toStdString();
    // Puts a usable folder back and resets once more, so that nothing after this point runs into
    // the plain file.
    QFile::remove(folder);
    QDir().mkpath(folder);
    plat::RegistryHive::resetAll();
}

TEST_F(UpdateEntries, ReadingBackStateThatIsMissingOddOrTampered)
{
    const QString key = QStringLiteral("WebUpdate\\update4");
    // Nothing stored: the entry as it was.
    auto none = TUpdateObject::CreateTyped(4, umSoftware);
    // Missing state is not an error: the caller gets an empty entry of the mode it asked for,
    // unlike the null for a bad name further down.
    ASSERT_TRUE(none);
    EXPECT_EQ(none->Size(), 0);

    auto e = line(QStringLiteral("update:5000:abc:2.3.4.5:Setup.run"));
    e->SetIdx(4);
    e->SaveState();
    // Numbers out of range are replaced rather than refused: a received count of -20 reads back as
    // 0, and a buffer size of 0 as the default.
    WriteRegString(0, key, QStringLiteral("Received"), QStringLiteral("-20"));
    WriteRegString(0, key, QStringLiteral("BufSize"), QStringLiteral("0"));
    auto odd = TUpdateObject::CreateTyped(4, umSoftware);
    ASSERT_TRUE(odd);
    EXPECT_EQ(odd->Received(), 0);
    EXPECT_EQ(odd->BufSize(), 32768);

    // Another mode stored under the key: an entry of that mode.
    WriteRegString(0, key, QStringLiteral("Mode"), QString::number(umAddOn));
    auto other = TUpdateObject::CreateTyped(4, umSoftware);
    ASSERT_TRUE(other);
    // The stored mode wins over the requested one, so callers must look at GetMode() and not
    // assume the mode they passed.
    EXPECT_EQ(other->GetMode(), umAddOn);
    EXPECT_EQ(other->FileName(), QStringLiteral("Setup.run"));

    // Puts the matching mode back, so that the names alone decide the refusals in the loop.
    WriteRegString(0, key, QStringLiteral("Mode"), QString::number(umSoftware));
    // The first two end in ".run" and would pass a check of the extension alone; the path in front
    // of the name has to be what refuses them.
    for (const char* name : {"../../.bashrc.run", "/etc/x.run", ""}) {
        WriteRegString(0, key, QStringLiteral("Name"), QLatin1String(name));
        EXPECT_FALSE(TUpdateObject::CreateTyped(4, umSoftware)) << name;
    }
    WriteRegString(0, key, QStringLiteral("Mode"), QString::number(umCommand));
    EXPECT_FALSE(TUpdateObject::CreateTyped(4, umSoftware)) << "commands are never read back";
}

TEST_F(UpdateEntries, TheDownloadFolderIsThisUsersAlone)
{
    const QString folder = TUpdateObject::DownloadFolder();
    EXPECT_EQ(folder, userFolder() + QStringLiteral("Updates"));
    struct stat st {};
    ASSERT_EQ(::stat(QFile::encodeName(folder).constData(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0700u);
    ::chmod(QFile::encodeName(folder).constData(), 0755);
    // Called for its effect: the mode is tightened again on a folder that already exists, not just
    // when it is created.
    TUpdateObject::DownloadFolder();
    ASSERT_EQ(::stat(QFile::encodeName(folder).constData(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0700u);

    // A link in its place is not followed: the downloads go elsewhere.
    const QString elsewhere = root.path() + QStringLiteral("/elsewhere");
    QDir().mkpath(elsewhere);
    // The real folder has to go first, since a link cannot be made over an existing name.
    ASSERT_TRUE(QDir(folder).removeRecursively());
    ASSERT_TRUE(QFile::link(elsewhere, folder));
    const QString fallback = TUpdateObject::DownloadFolder();
    EXPECT_NE(fallback, folder);
    // Being different from the usual path is not enough; the fallback must not lie inside the
    // target of the link either.
    EXPECT_FALSE(fallback.startsWith(elsewhere));
    // Uses lstat() because stat() would follow a link and report the directory behind it; this way
    // S_ISDIR proves a real directory.
    ASSERT_EQ(::lstat(QFile::encodeName(fallback).constData(), &st), 0);
    EXPECT_TRUE(S_ISDIR(st.st_mode));
    EXPECT_EQ(st.st_mode & 0777, 0700u);

    // A folder chosen for the downloads keeps its mode.
    const QString chosen = root.path() + QStringLiteral("/chosen");
    QDir().mkpath(chosen);
    ::chmod(QFile::encodeName(chosen).constData(), 0755);
    TUpdateObject::SetDownloadFolder(chosen);
    EXPECT_EQ(TUpdateObject::DownloadFolder(), chosen);
    ASSERT_EQ(::stat(QFile::encodeName(chosen).constData(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0755u);
}

TEST_F(UpdateEntries, AddOnsGoWhereTheirExtensionSays)
{
    // Mode and extension decide together: Menu.xml goes to the user folder as an add-on and asks
    // for a reload, but to "Video" as help without one. The extension is matched with its case, so
    // Logo.JPG is not deployed while Logo.jpg is.
    struct Case {
        const char* line;
        const char* folder; // below the user folder, "@" for the data folder; null: not deployed
        bool reload;
    } cases[] = {
        {"addon:3:abc:1.1.1.1:Logo.jpg", "@Browser/Category", true},
        {"addon:3:abc:1.1.1.1:Logo.JPG", nullptr, false},
        {"addon:3:abc:1.1.1.1:Cable.qzt", "User Templates", true},
        {"addon:3:abc:1.1.1.1:Menu.xml", "", true},
        {"help:3:abc:1.1.1.1:Menu.xml", "Video", false},
        {"help:3:abc:1.1.1.1:Intro.mp4", "Video", false},
        {"addon:3:abc:1.1.1.1:Tool.run", nullptr, false},
    };
    for (const Case& c : cases) {
        auto e = line(QLatin1String(c.line));
        download(*e, "abc");
        const bool moved = e->Deploy(TUpdateObjectList());
        EXPECT_EQ(moved, c.folder != nullptr) << c.line;
        EXPECT_EQ(e->ReloadReqd(), c.reload) << c.line;
        if (!c.folder) {
            EXPECT_TRUE(QFileInfo::exists(e->FullName())) << "stays in the download folder: " << c.line;
            continue;
        }
        QString target = QLatin1String(c.folder);
        // The names are appended without a separator, so both folder functions have to return a
        // path that ends in one. "@Browser/Category" loses its first character and becomes a path
        // below the data folder.
        target = target.startsWith(QLatin1Char('@')) ? GetDataFolder() + target.mid(1) : userFolder() + target;
        EXPECT_EQ(readAll(QDir(target).filePath(e->FileName())), QByteArray("abc")) << c.line;
        // Deploying moves the file: after success nothing is left in the download folder.
        EXPECT_FALSE(QFileInfo::exists(e->FullName())) << c.line;
    }
}

// An add-on downloaded on another file system (here tmpfs) replaces the one
// in place in one step: when the copy fails part-way (the file size limit
// stands for a full disk) the old add-on is still there, whole.
TEST_F(UpdateEntries, AnAddOnFromAnotherFileSystemReplacesTheOldOneInOneStep)
{
    // A rename cannot cross file systems, so a download kept here can reach the user folder only
    // by being copied. The object deletes its folder when the test ends.
    QTemporaryDir shm(QStringLiteral("/dev/shm/qv-download-XXXXXX"));
    if (!shm.isValid())
        GTEST_SKIP() << "no /dev/shm here";
    TUpdateObject::SetDownloadFolder(shm.path());
    const QString target = userFolder() + QStringLiteral("User Templates");
    ASSERT_TRUE(QDir().mkpath(target));
    // Old and new content differ in both length and letter, so a partly overwritten file could not
    // pass for either.
    ASSERT_TRUE(writeFile(QDir(target).filePath(QStringLiteral("Cable.qzt")), QByteArray(100, 'o')));

    auto big = line(QStringLiteral("addon:3:abc:1.1.1.1:Cable.qzt"));
    // Must be written before the limit is lowered: at 262144 bytes it is four times the 65536
    // allowed below.
    download(*big, QByteArray(256 * 1024, 'n'));
    {
        struct rlimit before {};
        ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &before), 0);
        // Going over the file size limit raises SIGXFSZ, which ends the process by default. With
        // the signal ignored, the write fails with an error that Deploy() can handle.
        const auto handler = std::signal(SIGXFSZ, SIG_IGN);
        struct rlimit tight = before;
        // Only the soft limit is lowered; it can be raised again later without privileges because
        // the hard limit is untouched.
        tight.rlim_cur = 64 * 1024;
        ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &tight), 0);
        const bool moved = big->Deploy(TUpdateObjectList());
        // The limit holds for the whole process, so it and the signal handler are restored before
        // the result is checked and before anything else is written.
        setrlimit(RLIMIT_FSIZE, &before);
        std::signal(SIGXFSZ, handler);
        EXPECT_FALSE(moved);
    }
    EXPECT_EQ(readAll(QDir(target).filePath(QStringLiteral("Cable.qzt"))), QByteArray(100, 'o'));
    EXPECT_EQ(QDir(target).entryList(QDir::Files), QStringList{QStringLiteral("Cable.qzt")}) << "no part left";

    // The failed attempt kept the download, so the same entry deploys on a second try with no new
    // transfer.
    EXPECT_TRUE(big->Deploy(TUpdateObjectList()));
    EXPECT_EQ(readAll(QDir(target).filePath(QStringLiteral("Cable.qzt"))), QByteArray(256 * 1024, 'n'));
    EXPECT_FALSE(QFileInfo::exists(big->FullName()));
    // Takes the tmpfs folder out of use before it is deleted at the end of the test.
    TUpdateObject::SetDownloadFolder(QString());
}

TEST_F(UpdateEntries, NewsVideosAreRegisteredReplacedAndWithdrawn)
{
    const QString news = TUpdateObject::NewsFolder();
    const QString played = TUpdateObject::StartupVideoPlayedValueName();
    // Marks the start-up video as played, so that the removal of the mark can be seen after the
    // deployment.
    WriteRegString(0, QStringLiteral("WebUpdate"), played, QStringLiteral("1"));
    auto keyOf = [](const QString& name) { return QStringLiteral("WebUpdate\\") + TUpdateObject::NewsKeyName(name); };
    // Sets up a video as an earlier deployment would have left it: a file, backdated by the given
    // minutes, and a Duration value under its own key. The age matters, because of the superseded
    // videos the one 10 minutes old is removed and the one 1 minute old stays.
    auto oldFile = [&](const QString& name, int minutes) {
        const QString path = QDir(news).filePath(name);
        ASSERT_TRUE(writeFile(path, "old"));
        QFile f(path);
        // The modification time can be set only on an open file; ReadWrite opens it without
        // truncating the content.
        f.open(QIODevice::ReadWrite);
        f.setFileTime(QDateTime::currentDateTime().addSecs(-60 * minutes), QFileDevice::FileModificationTime);
        WriteRegString(0, keyOf(name), QStringLiteral("Duration"), QStringLiteral("9"));
    };
    oldFile(QStringLiteral("Startup1.mp4"), 10);  // superseded
    oldFile(QStringLiteral("Startup3.mp4"), 1);   // too recent to go
    oldFile(QStringLiteral("Startup4.mp4"), 10);  // still listed
    oldFile(QStringLiteral("Tips1.mp4"), 10);     // another series

    // The whole inventory is handed to Deploy(), which needs it to tell superseded videos from
    // those still offered: Startup1.mp4 is not in it and goes, Startup4.mp4 is and stays although
    // equally old.
    TUpdateObjectList list;
    list.push_back(line(QStringLiteral("news:3:abc:1.1.1.1:Startup2.mp4:https://example.com/watch:12")));
    list.push_back(line(QStringLiteral("news:3:abc:1.1.1.1:Startup4.mp4:promo:8")));
    TUpdateObject& e = *list[0];
    download(e, "new");
    EXPECT_TRUE(e.Deploy(list));
    EXPECT_EQ(readAll(QDir(news).filePath(QStringLiteral("Startup2.mp4"))), QByteArray("new"));
    EXPECT_EQ(ReadRegString(0, keyOf(QStringLiteral("Startup2.mp4")), QStringLiteral("Link")),
              QStringLiteral("https://example.com/watch"));
    EXPECT_EQ(ReadRegString(0, keyOf(QStringLiteral("Startup2.mp4")), QStringLiteral("Duration")), QStringLiteral("12"));
    QString value;
    EXPECT_FALSE(ReadRegString(0, QStringLiteral("WebUpdate"), played, value)) << "the new start-up video plays next";
    EXPECT_FALSE(QFileInfo::exists(QDir(news).filePath(QStringLiteral("Startup1.mp4"))));
    // The settings of a removed video go with its file, so no key is left pointing at nothing.
    EXPECT_FALSE(ReadRegString(0, keyOf(QStringLiteral("Startup1.mp4")), QStringLiteral("Duration"), value));
    for (const char* kept : {"Startup3.mp4", "Startup4.mp4", "Tips1.mp4"})
        EXPECT_TRUE(QFileInfo::exists(QDir(news).filePath(QLatin1String(kept)))) << kept;

    // A size of 0 withdraws a video.
    auto withdraw = line(QStringLiteral("news:0:abc:1.1.1.1:Tips1.mp4"));
    // Returns false although the withdrawal took place, since no file was put in place. The result
    // cannot be used to tell whether anything changed; the checks below look at the file and the
    // key instead.
    EXPECT_FALSE(withdraw->Deploy(TUpdateObjectList()));
    EXPECT_FALSE(QFileInfo::exists(QDir(news).filePath(QStringLiteral("Tips1.mp4"))));
    EXPECT_FALSE(ReadRegString(0, keyOf(QStringLiteral("Tips1.mp4")), QStringLiteral("Duration"), value));
    EXPECT_FALSE(TUpdateObject::NewsKeyName(QStringLiteral("a.mp4")).contains(QLatin1Char('/')));
}

TEST_F(UpdateEntries, CommandsSwitchFeaturesAndWriteSettings)
{
    // Collects the hook calls in order over the whole test, including the toggles.
    QStringList calls;
    SetAppSettingsHooks({[&] { calls << "save"; return true; }, [&] { calls << "load"; return true; }});
    // Taken before any command runs, for two uses: the first toggle counts as a change only if
    // RFID was off until then, and the set is put back afterwards.
    const TFeatureSet before = CurrentFeatures();

    auto toggle = line(QStringLiteral("command:::5.0.1.0:toggle:RFID:on"));
    EXPECT_TRUE(toggle->Deploy(TUpdateObjectList()));
    EXPECT_TRUE(HasFeature(swRFID));
    EXPECT_EQ(toggle->SettingsUpdated(), !before.Has(swRFID));
    auto again = line(QStringLiteral("command:::5.0.1.0:toggle:RFID:on"));
    EXPECT_TRUE(again->Deploy(TUpdateObjectList()));
    EXPECT_FALSE(again->SettingsUpdated()) << "nothing changed";
    auto off = line(QStringLiteral("command:::5.0.1.0:toggle:RFID:yes"));
    EXPECT_TRUE(off->Deploy(TUpdateObjectList()));
    EXPECT_FALSE(HasFeature(swRFID)) << "only \"on\" switches on";
    ReplaceFeatures(before);

    // In a settings command the "*" selects the machine root instead of root 0, the text before
    // "|" is the key path and the text after it the value name. Here "UK" is written as Region
    // under "settings".
    auto machine = line(QStringLiteral("command:::5.0.1.0:regsetting:*settings|Region:UK"));
    EXPECT_TRUE(machine->Deploy(TUpdateObjectList()));
    EXPECT_TRUE(machine->SettingsUpdated());
    EXPECT_EQ(ReadRegString(plat::HKEY_LOCAL_MACHINE, QStringLiteral("settings"), QStringLiteral("Region")),
              QStringLiteral("UK"));
    // One save and then one load, both from the settings command; the three toggles before it
    // called neither hook.
    EXPECT_EQ(calls, (QStringList{"save", "load"}));
    // An empty last part deletes the value rather than storing empty text, hence the check that
    // reading it fails.
    auto clear = line(QStringLiteral("command:::5.0.1.0:regsetting:*settings|Region:"));
    EXPECT_TRUE(clear->Deploy(TUpdateObjectList()));
    QString value;
    EXPECT_FALSE(ReadRegString(plat::HKEY_LOCAL_MACHINE, QStringLiteral("settings"), QStringLiteral("Region"), value));

    auto user = line(QStringLiteral("command:::5.0.1.0:regsetting:settings\\Options|ShowF1Hint:1"));
    EXPECT_TRUE(user->Deploy(TUpdateObjectList()));
    EXPECT_EQ(ReadRegString(0, QStringLiteral("settings\\Options"), QStringLiteral("ShowF1Hint")), QStringLiteral("1"));
    // An unknown command word still parses into an entry; it is Deploy() that turns it down.
    EXPECT_FALSE(line(QStringLiteral("command:::5.0.1.0:reboot:now:1"))->Deploy(TUpdateObjectList()));
    // The hooks hold a reference to the local call list, so they must be cleared before it goes
    // out of scope.
    SetAppSettingsHooks({});
}

// The service may tune settings, but never where updates come from, whom
// they trust, the LinkWare Live account or which downloads run.
TEST_F(UpdateEntries, TheSettingsCommandRefusesTheProtectedValues)
{
    const QString errorLog = ErrorLogFileName();
    // The refusals are counted further down, so messages from earlier runs must not be in the log.
    QFile::remove(errorLog);
    // A known value to compare with, so that an overwrite and a deletion would both show.
    WriteRegString(0, QStringLiteral("WebUpdate"), QStringLiteral("ServiceAddress"), QStringLiteral("https://good.test/"));
    // Each row pairs a spelling of the key with the place it resolves to, because the check has to
    // look where the store would really write. For example "\WebUpdate\|CAFile" and
    // "*WebUpdate|CAFile" name the same path and value but under different roots. A new protected
    // value needs a row here.
    const struct {
        const char* key; // path|name as the command gives it
        uint32_t root;
        const char* path;
        const char* name;
    } refused[] = {
        {"WebUpdate|ServiceAddress", 0, "WebUpdate", "ServiceAddress"},
        {"webupdate|testserviceaddress", 0, "WebUpdate", "TestServiceAddress"},
        {"\\WebUpdate\\|CAFile", 0, "WebUpdate", "CAFile"},
        {"WebUpdate|InstallerExtension", 0, "WebUpdate", "InstallerExtension"},
        {"*WebUpdate|CAFile", plat::HKEY_LOCAL_MACHINE, "WebUpdate", "CAFile"},
        {"LinkWare|ApiHost", 0, "LinkWare", "ApiHost"},
        {"LinkWare/|CAFile", 0, "LinkWare", "CAFile"},
        {"LinkWare|ApiAccount", 0, "LinkWare", "ApiAccount"},
        {"LinkWare|ApiAccountKey", 0, "LinkWare", "ApiAccountKey"},
        // The key as the store resolves it: the product's base key in front
        // (any case, with or without a leading separator), doubled separators.
        {"$BASE\\WebUpdate|ServiceAddress", 0, "WebUpdate", "ServiceAddress"},
        {"\\$base\\webupdate|ServiceAddress", 0, "WebUpdate", "ServiceAddress"},
        {"*\\$BASE\\WebUpdate|CAFile", plat::HKEY_LOCAL_MACHINE, "WebUpdate", "CAFile"},
        {"$BASE\\\\LinkWare\\|ApiHost", 0, "LinkWare", "ApiHost"},
        {"WebUpdate\\\\|ServiceAddress", 0, "WebUpdate", "ServiceAddress"},
        // The proxy, the shared folder, the support address, the obfuscation keys.
        {"WebUpdate|SocketProxyServer", 0, "WebUpdate", "SocketProxyServer"},
        {"$BASE\\WebUpdate|SocketProxyPort", 0, "WebUpdate", "SocketProxyPort"},
        {"WebUpdate|SocketProxyType", 0, "WebUpdate", "SocketProxyType"},
        {"WebUpdate|SocketProxyAuth", 0, "WebUpdate", "SocketProxyAuth"},
        {"WebUpdate|SocketProxyUser", 0, "WebUpdate", "SocketProxyUser"},
        {"WebUpdate|SocketProxyPass", 0, "WebUpdate", "SocketProxyPass"},
        {"settings|DerOzevFolder", 0, "settings", "DerOzevFolder"},
        {"*$base\\Settings|derozevfolder", plat::HKEY_LOCAL_MACHINE, "settings", "DerOzevFolder"},
        {"Support|EmailAddress", 0, "Support", "EmailAddress"},
        {"settings\\Obfuscation|SettingsKey", 0, "settings\\Obfuscation", "SettingsKey"},
        {"\\$BASE\\settings\\obfuscation|DataFileKey", 0, "settings\\Obfuscation", "DataFileKey"},
    };
    const QString base = ProductInfo().BaseRegKey;
    for (const auto& c : refused) {
        // The base key is known only at run time, so the rows carry a placeholder. Both
        // replacements are case-sensitive: "$BASE" gets the key as it is and "$base" its
        // lower-case form, which tests that case does not matter.
        const QString key = QString::fromLatin1(c.key)
                                .replace(QLatin1String("$BASE"), base)
                                .replace(QLatin1String("$base"), base.toLower());
        SCOPED_TRACE(key.toStdString());
        auto e = line(QStringLiteral("command:::5.0.1.0:regsetting:%1:evil-value-%2").arg(key).arg(c.name));
        ASSERT_TRUE(e);
        EXPECT_FALSE(e->Deploy(TUpdateObjectList()));
        EXPECT_FALSE(e->SettingsUpdated());
        // Tests for the marker text rather than for an empty value, as some of these settings,
        // such as ServiceAddress, rightly hold something already.
        const QString stored = ReadRegString(c.root, QLatin1String(c.path), QLatin1String(c.name));
        EXPECT_FALSE(stored.startsWith(QLatin1String("evil")));
    }
    EXPECT_EQ(ReadRegString(0, QStringLiteral("WebUpdate"), QStringLiteral("ServiceAddress")), QStringLiteral("https://good.test/"));
    // The deleting form of the command has to be refused by the same rule as writing.
    auto wipe = line(QStringLiteral("command:::5.0.1.0:regsetting:WebUpdate|ServiceAddress:"));
    EXPECT_FALSE(wipe->Deploy(TUpdateObjectList())) << "nor delete them";
    EXPECT_EQ(ReadRegString(0, QStringLiteral("WebUpdate"), QStringLiteral("ServiceAddress")), QStringLiteral("https://good.test/"));

    const QByteArray logged = readAll(errorLog);
    // One message for each row and one for the deletion above: 25 rows make 26.
    EXPECT_EQ(logged.count("Settings command refused: "), int(std::size(refused)) + 1) << logged.toStdString();
    EXPECT_TRUE(logged.contains("Settings command refused: LinkWare|ApiAccountKey"));
    EXPECT_FALSE(logged.contains("evil")) << "the value is never logged";

    // Beside them, in the same keys, the command still writes.
    auto allowed = line(QStringLiteral("command:::5.0.1.0:regsetting:WebUpdate|AssetAttempts:3"));
    EXPECT_TRUE(allowed->Deploy(TUpdateObjectList()));
    EXPECT_TRUE(allowed->SettingsUpdated());
    EXPECT_EQ(ReadRegString(0, QStringLiteral("WebUpdate"), QStringLiteral("AssetAttempts")), QStringLiteral("3"));
    // A key below a protected one, or one the store keeps apart, is not the same.
    for (const QString& other : {QStringLiteral("WebUpdate\\Sub|ServiceAddress"),
                                 base + QStringLiteral("x\\WebUpdate|ServiceAddress")}) {
        auto e = line(QStringLiteral("command:::5.0.1.0:regsetting:%1:5").arg(other));
        EXPECT_TRUE(e->Deploy(TUpdateObjectList())) << other.toStdString();
    }
}

class InstallerDeploy : public UpdateEntries {
protected:
    void SetUp() override
    {
        UpdateEntries::SetUp();
        marker = root.path() + QStringLiteral("/installer-ran");
        // Counts the requests to end the program instead of ending the test process.
        SetUpdateTerminateHook([this] { ++terminated; });
        // Answers each dialog with OK and keeps its prompt, so no test waits for a user and the
        // text can be compared.
        SetDialogAutomation([this](TfrmConfirm& d) {
            shown << d.GetPrompt();
            return int(plat::mrOk);
        });
    }
    void TearDown() override
    {
        // Both hooks capture this fixture and must be gone before it is destroyed.
        SetUpdateTerminateHook(nullptr);
        SetDialogAutomation(nullptr);
        UpdateEntries::TearDown();
    }
    // A shell script that stands for the installer. It writes its arguments to the marker file, so
    // the marker exists only if the script ran, and then ends with the given code.
    QByteArray script(int exitCode) const
    {
        return "#!/bin/sh\necho \"$@\" > '" + marker.toLocal8Bit() + "'\nexit " + QByteArray::number(exitCode) + "\n";
    }
    // The listed size and checksum are computed from content, while onDisk is what the download
    // folder really holds. Passing two different values imitates a damaged download.
    std::unique_ptr<TUpdateObject> installer(const QByteArray& content, const QByteArray& onDisk)
    {
        auto e = line(QStringLiteral("update:%1:%2:5.2.1.31:Setup.run").arg(content.size()).arg(md5Hex(content)));
        download(*e, onDisk);
        return e;
    }
    static bool executable(const QString& path) { return QFileInfo(path).permission(QFileDevice::ExeOwner); }

    QString marker;
    int terminated = 0;
    QStringList shown;
};

TEST_F(InstallerDeploy, ExactlyTheListedInstallerStartsAndEndsTheProgram)
{
    const QByteArray content = script(0);
    auto e = installer(content, content);
    WriteRegString(0, QStringLiteral("WebUpdate"), QStringLiteral("WebUpdReadyAndWaiting"), QStringLiteral("1"));
    EXPECT_FALSE(executable(e->FullName()));
    // False even when all goes well: the installer is started where it is and no file is moved.
    // Success shows in the termination request, the absent dialog and the cleared flag.
    EXPECT_FALSE(e->Deploy(TUpdateObjectList()));
    EXPECT_TRUE(QFileInfo::exists(marker));
    // The download arrives without the execute bit; Deploy() sets it, and only for a file that
    // matches its listing.
    EXPECT_TRUE(executable(e->FullName()));
    EXPECT_EQ(terminated, 1);
    EXPECT_TRUE(shown.isEmpty());
    EXPECT_EQ(ReadRegString(0, QStringLiteral("WebUpdate"), QStringLiteral("WebUpdReadyAndWaiting")), QStringLiteral("0"));
}

TEST_F(InstallerDeploy, AChangedOrFailingInstallerRunsNothingAndSaysSo)
{
    // The first row keeps the length, since "exit 0" and "exit 5" are equally long, so only the
    // checksum can tell. The second holds just the first 20 bytes. The third matches its listing
    // and does run, but ends with code 3, which must count as a failure.
    struct Case {
        const char* name;
        QByteArray listed, onDisk;
        bool runs;
    } cases[] = {
        {"one byte changed", script(0), script(0).replace("exit 0", "exit 5"), false},
        {"cut short", script(0), script(0).left(20), false},
        {"fails at once", script(3), script(3), true},
    };
    for (const Case& c : cases) {
        // Marker, prompts and flag are reset for each case; what one case left behind would
        // otherwise decide the next.
        QFile::remove(marker);
        shown.clear();
        WriteRegString(0, QStringLiteral("WebUpdate"), QStringLiteral("WebUpdReadyAndWaiting"), QStringLiteral("1"));
        auto e = installer(c.listed, c.onDisk);
        EXPECT_FALSE(e->Deploy(TUpdateObjectList())) << c.name;
        EXPECT_EQ(QFileInfo::exists(marker), c.runs) << c.name;
        // The execute bit follows the runs column: a file that does not match its listing is
        // refused before it is made executable.
        EXPECT_EQ(executable(e->FullName()), c.runs) << c.name;
        EXPECT_EQ(shown, QStringList{QStringLiteral("Unable to install downloaded update")}) << c.name;
        EXPECT_EQ(terminated, 0) << c.name;
        // Unlike after a successful start, the flag stays at 1 and the program is not ended.
        EXPECT_EQ(ReadRegString(0, QStringLiteral("WebUpdate"), QStringLiteral("WebUpdReadyAndWaiting")),
                  QStringLiteral("1"))
            << c.name;
        // The cases share the name Setup.run, and rewriting an existing file keeps its
        // permissions, so it is removed to give the next case a file without the execute bit.
        QFile::remove(e->FullName());
    }
}

} // namespace
