/*
 * Describes one item the update service lists, from its inventory line through its saved download
 * state to its deployment. CreateTyped makes the class that fits the mode, either from a line or
 * from the state stored under StateKey. SaveState and ReadState keep an interrupted download
 * across runs, and IsValid and FileMatches decide whether an entry and its file may be used.
 * Deploy then does what the kind needs: move the file, start the installer, tidy the news folder
 * or change a setting. The hooks and the chosen download folder are shared by all entries and
 * guarded by g_hookMutex.
 */
#include "webupdate/UpdateObj.h"

#include "foundation/FieldDefs.h"
#include "foundation/Features.h"
#include "foundation/FileUtil.h"
#include "foundation/ProductInfo.h"
#include "foundation/RegistryPlus.h"
#include "foundation/TimeTrack.h"
#include "foundation/dump.h"
#include "foundation/regutils.h"
#include "platform/registry/Registry.h"
#include "platform/rtl/Format.h"
#include "platform/shell/Shell.h"
#include "webupdate/ConnectionSettings.h"
#include "webupdate/UpdateHost.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <cerrno>
#include <cstdio>
#include <mutex>

#include <sys/stat.h>
#include <unistd.h>

namespace {

// Guards the three values below. Users copy a value under the lock and use it afterwards, so a
// hook may call back into this code without deadlock.
std::mutex g_hookMutex;
TAppSettingsHooks g_appSettings;
std::function<void()> g_terminate;
QString g_downloadFolder;

// Indexed directly by mode, so both tables must keep the order of the um constants from umAddOn to
// umCommand. The short names are also what inventory lines and state keys contain: renaming one
// loses the states stored under it.
const char* const kShortModes[] = {"addon", "update", "query", "advert", "news", "help", "command"};
const char* const kModeNames[] = {"AddOn", "Software", "Query", "Advert", "News", "Help", "Command"};

// The settings store writes a whole file per change: the ten values of an
// entry's state go in one write (it runs after every chunk).
class TStateWriter : public TRegistry {
public:
    TStateWriter() : TRegistry(KEY_ALL_ACCESS) {}
    bool Put(const QString& key, const std::vector<std::pair<QString, QString>>& values)
    {
        // An exception from the store becomes false, so a failed write does not break off the
        // caller. The key is closed on this path as well.
        try {
            if (!OpenKey(QStringLiteral("\\") + ProductInfo().BaseRegKey + QLatin1Char('\\') + key, true))
                return false;
            PutStrings(values);
            CloseKey();
            return true;
        } catch (const std::exception&) {
            CloseKey();
            return false;
        }
    }
};

// Splits at every ":", the rest after each cut to 999 characters.
QStringList inventoryFields(const QString& line)
{
    // Empty fields are kept: "addon:5::x" gives "addon", "5", "" and "x". The result has at least
    // one field, even for an empty line, so a caller may read the first without a check.
    QStringList fields;
    QString rest = line;
    for (;;) {
        const qsizetype colon = rest.indexOf(QLatin1Char(':'));
        if (colon < 0) {
            fields << rest;
            return fields;
        }
        fields << rest.left(colon);
        rest = rest.mid(colon + 1, 999);
    }
}

bool toDecimal(const QString& text, int64_t& value)
{
    return plat::TryStrToInt64(text.trimmed(), value);
}

// Creates the folder (mode 0700); an existing one must be a folder of this
// user that nobody else may enter, or be made so when tighten is set.
bool forcePrivateFolder(const QString& path, bool tighten)
{
    // The parents are made by Qt, the folder itself by mkdir, so that it has its narrow mode from
    // the start. EEXIST is no failure; the checks below decide about a folder already there.
    const QByteArray native = QFile::encodeName(path);
    QDir().mkpath(QFileInfo(path).absolutePath());
    if (::mkdir(native.constData(), 0700) != 0 && errno != EEXIST)
        return false;
    struct stat st {};
    // lstat does not follow a link, so a symbolic link in the folder's place fails the directory
    // test.
    if (::lstat(native.constData(), &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != ::getuid())
        return false;
    // Tests the group's and others' bits: 0700 & 077 is 0 and passes, 0755 & 077 is 055 and needs
    // tightening.
    if ((st.st_mode & 077) == 0)
        return true;
    return tighten && ::chmod(native.constData(), 0700) == 0;
}

} // namespace

void SetAppSettingsHooks(TAppSettingsHooks hooks)
{
    std::lock_guard<std::mutex> g(g_hookMutex);
    g_appSettings = std::move(hooks);
}

void SetUpdateTerminateHook(std::function<void()> hook)
{
    std::lock_guard<std::mutex> g(g_hookMutex);
    g_terminate = std::move(hook);
}

// ------------------------------------------------------------------ entry

TUpdateObject::TUpdateObject()
{
    FTixStart = GetTickCount32();
}

TUpdateObject::~TUpdateObject() = default;

std::unique_ptr<TUpdateObject> TUpdateObject::CreateTyped(int index, int mode)
{
    std::unique_ptr<TUpdateObject> e;
    switch (mode) {
    case umAddOn: e = std::make_unique<TUpdateAddOn>(); break;
    case umSoftware: e = std::make_unique<TUpdateSoftware>(); break;
    case umQuery: e = std::make_unique<TUpdateQuery>(); break;
    case umAdvert: e = std::make_unique<TUpdateAdvert>(); break;
    case umNews: e = std::make_unique<TUpdateNews>(); break;
    case umHelp: e = std::make_unique<TUpdateHelp>(); break;
    case umCommand: e = std::make_unique<TUpdateCommand>(); break;
    default: return nullptr;
    }
    // Index 0 gives a fresh entry. Any other index loads the state saved under it, and the result
    // may then be of another mode, or null when the state is not valid. The start tick is taken
    // anew, not from the store.
    if (index != 0) {
        e->FIndex = index;
        e = ReadState(std::move(e));
        if (e)
            e->FTixStart = GetTickCount32();
    }
    return e;
}

std::unique_ptr<TUpdateObject> TUpdateObject::CreateTyped(int /*index*/, const QString& sInvLine, QString* why)
{
    // Fields are mode, size, digest, ID code, name, link and seconds. Only the mode is lowered, as
    // StrToUpdMode compares exactly; an unknown mode gives null without setting why.
    const QStringList f = inventoryFields(sInvLine);
    const int mode = StrToUpdMode(f[0].toLower());
    auto e = CreateTyped(0, mode);
    if (!e)
        return nullptr;
    // value() gives an empty text for a field the line does not have, so short lines need no check
    // of their own.
    auto field = [&](int i) { return f.value(i); };
    auto fail = [&](const QString& reason) {
        if (why)
            *why = reason;
        return nullptr;
    };

    if (mode == umCommand) {
        // A command has no file and uses the entry's fields for other things: FMD5 holds the type
        // of command, FName its key and FLink its value. Deploy and DumpFields read them that way.
        e->FSize = 0;
        e->SetIDCode(field(3));
        e->FMD5 = field(4);
        e->FName = field(5);
        e->FLink = field(6);
    } else {
        int64_t size = 0;
        // An unreadable size becomes -1, which IsValid refuses.
        e->FSize = toDecimal(field(1), size) ? size : -1;
        e->FReceived = 0;
        // The digest is dropped when the size is not positive, and below when the ID code or the
        // name is missing. FileMatches refuses an entry without a digest.
        e->FMD5 = e->FSize > 0 ? field(2) : QString();
        e->SetIDCode(field(3));
        if (e->FIDCode.isEmpty())
            e->FMD5.clear();
        e->FName = field(4);
        if (e->FName.isEmpty())
            e->FMD5.clear();
        else if (!IsBareFileName(e->FName))
            return fail(QStringLiteral("the file name is not a plain file name"));
    }

    if (mode != umCommand) {
        if (f.size() < 6) {
            e->FLink.clear();
            e->FDuration = 0;
        } else {
            // A web address brings its own ":" and so one field more.
            const bool web = field(5).startsWith(QLatin1String("http"));
            e->FLink = web ? field(5) + QLatin1Char(':') + field(6) : field(5);
            const int at = web ? 7 : 6;
            int64_t d = 0;
            if (f.size() <= at || !toDecimal(field(at), d) || d < INT32_MIN || d > INT32_MAX)
                return fail(QStringLiteral("a link needs a whole number of seconds after it"));
            e->FDuration = int(d);
        }
    }
    e->FBufSize = DefaultBufSize;
    return e;
}

void TUpdateObject::SetIDCode(const QString& v)
{
    // Sets the parsed version along with the text, so IsValid judges the same ID code that is
    // saved.
    FIDCode = v;
    SetVersionText(v);
}

void TUpdateObject::SetVersionText(const QString& text)
{
    // An empty text would give the program's own version.
    if (text.isEmpty())
        FVer = TVersionNumber(0, 0, 0, 0);
    else
        FVer.SetVersion(text);
}

void TUpdateObject::Clear()
{
    // The link, duration, start tick and buffer size are left as they were.
    FIndex = 0;
    FSize = 0;
    FReceived = 0;
    FMD5.clear();
    FName.clear();
    FIDCode.clear();
    FVer = TVersionNumber(0, 0, 0, 0);
}

void TUpdateObject::Assign(const TUpdateObject& src)
{
    FIndex = src.FIndex;
    FSize = src.FSize;
    // A negative count is taken as 0. The start tick and the buffer size stay the target's own.
    FReceived = src.FReceived < 0 ? 0 : src.FReceived;
    FMD5 = src.FMD5;
    FName = src.FName;
    FIDCode = src.FIDCode;
    FDuration = src.FDuration;
    FLink = src.FLink;
    // The version is reset rather than copied; TUpdateSoftware::Assign sets it again from the ID
    // code.
    FVer = TVersionNumber(0, 0, 0, 0);
}

void TUpdateSoftware::Assign(const TUpdateObject& src)
{
    TUpdateObject::Assign(src);
    SetVersionText(src.IDCode());
}

bool TUpdateObject::Equals(const TUpdateObject* upd) const
{
    if (!upd)
        return false;
    // Compares what the service listed and where the file goes. The received count and the index
    // are left out, so a half-finished download still equals its listing.
    return GetMode() == upd->GetMode() && FSize == upd->FSize && FMD5 == upd->FMD5 && FIDCode == upd->FIDCode
           && FName == upd->FName && FullName() == upd->FullName() && FLink == upd->FLink
           && FDuration == upd->FDuration;
}

bool TUpdateObject::IsValid() const
{
    // Versions such as 5.2.0.31 or 6.0.0.1 are ordinary releases: every
    // part may be 0 but the major one.
    auto part = [](int32_t v) { return v >= 0 && v <= 255; };
    const bool version = FVer.FMaj >= 1 && part(FVer.FMaj) && part(FVer.FMin) && part(FVer.FRel) && part(FVer.FBld);
    const int mode = GetMode();
    return mode >= umAddOn && mode <= umCommand && version && !FName.isEmpty() && IsBareFileName(FName) && FSize > 0
           && FReceived >= 0 && FReceived <= FSize;
}

bool TUpdateSoftware::IsValid() const
{
    // The last dot counts, so "setup.5.run" has the extension ".run". The comparison is exact,
    // case included.
    const qsizetype dot = FName.lastIndexOf(QLatin1Char('.'));
    return TUpdateObject::IsValid() && dot >= 0 && FName.mid(dot) == InstallerExtension();
}

bool TUpdateObject::IsNewVersion(const QString& oldverno) const
{
    if (!FIDCode.contains(QLatin1Char('.')) || !oldverno.contains(QLatin1Char('.')))
        return false;
    // Compared as numbers, part by part: "5.10" is newer than "5.9" because 10 > 9, which a text
    // comparison would turn round. A part missing from oldverno counts as 0, so "5.2.1" is newer
    // than "5.2". A part that is no number is 0 as well, and equal versions are not new.
    const QStringList mine = FIDCode.split(QLatin1Char('.'));
    const QStringList theirs = oldverno.split(QLatin1Char('.'));
    auto number = [](const QString& s) {
        bool ok = false;
        const qlonglong v = s.trimmed().toLongLong(&ok);
        return ok ? v : 0;
    };
    for (int i = 0; i < mine.size(); ++i) {
        const qlonglong a = number(mine[i]);
        const qlonglong b = i < theirs.size() ? number(theirs[i]) : 0;
        if (a > b)
            return true;
        if (a < b)
            return false;
    }
    return false;
}

QString TUpdateObject::FullName() const
{
    // Each call goes through DownloadFolder, which touches the disk: it makes the folder if need
    // be and checks it.
    return DownloadFolder() + QLatin1Char('/') + FName;
}

QString TUpdateObject::DownloadFolder()
{
    QString folder;
    {
        std::lock_guard<std::mutex> g(g_hookMutex);
        folder = g_downloadFolder;
    }
    const bool chosen = !folder.isEmpty();
    if (!chosen)
        folder = GetUserDataFolder() + QStringLiteral("Updates");
    // FullName adds its own separator. The size check keeps a lone "/" from becoming empty.
    while (folder.size() > 1 && folder.endsWith(QLatin1Char('/')))
        folder.chop(1);
    if (forcePrivateFolder(folder, !chosen) || chosen)
        return folder;
    // Another user's folder (a shared data folder): an installer must never
    // wait where someone else could swap it.
    const QString own = QStandardPaths::writableLocation(QStandardPaths::GenericCacheLocation)
                        + QStringLiteral("/quibrel-vextane-updates");
    forcePrivateFolder(own, true);
    return own;
}

void TUpdateObject::SetDownloadFolder(const QString& folder)
{
    std::lock_guard<std::mutex> g(g_hookMutex);
    g_downloadFolder = folder;
}

QString TUpdateObject::InstallerExtension()
{
    const QString ext = ReadRegString(0, wu::kWebUpdateKey, QStringLiteral("InstallerExtension"), QStringLiteral(".run"));
    // An empty extension would match no file name, as IsValid compares from the dot on, and so
    // would refuse every installer.
    return ext.isEmpty() ? QStringLiteral(".run") : ext;
}

bool TUpdateObject::IsBareFileName(const QString& name)
{
    // Accepts one path component: no separators of either kind, no control characters, not the
    // folder itself or its parent, and at most 255 characters.
    if (name.isEmpty() || name == QLatin1String(".") || name == QLatin1String("..") || name.size() > 255)
        return false;
    for (QChar c : name)
        if (c == QLatin1Char('/') || c == QLatin1Char('\\') || c.unicode() < 0x20 || c.unicode() == 0x7F)
            return false;
    return true;
}

QString TUpdateObject::GetShortMode(int mode)
{
    if (mode >= umAddOn && mode <= umCommand)
        return QLatin1String(kShortModes[mode]);
    if (mode == umError)
        return QStringLiteral("error");
    return QString();
}

QString TUpdateObject::GetModeName(int mode)
{
    if (mode >= umAddOn && mode <= umCommand)
        return QLatin1String(kModeNames[mode]);
    return mode == umError ? QStringLiteral("Error") : QStringLiteral("None");
}

int TUpdateObject::StrToUpdMode(const QString& text)
{
    // Exact comparison with the short names; unknown text gives umNone, for which CreateTyped
    // makes no entry.
    for (int m = umAddOn; m <= umCommand; ++m)
        if (text == QLatin1String(kShortModes[m]))
            return m;
    if (text == QLatin1String("error"))
        return umError;
    return umNone;
}

QString TUpdateObject::StateKey() const
{
    // Mode and index together name the key: an add-on with index 3 is stored under "addon3".
    return wu::kWebUpdateKey + QLatin1Char('\\') + GetShortMode(GetMode()) + QString::number(FIndex);
}

TUpdateObject::TStateValues TUpdateObject::StateValues() const
{
    // ReadState reads the values back by these names, so a name changed here must change there
    // too. Numbers are stored as text.
    return {{QStringLiteral("Mode"), QString::number(GetMode())},
            {QStringLiteral("Size"), QString::number(FSize)},
            {QStringLiteral("Received"), QString::number(FReceived)},
            {QStringLiteral("MD5"), FMD5},
            {QStringLiteral("VersionNumber"), FIDCode},
            {QStringLiteral("Name"), FName},
            {QStringLiteral("Link"), FLink},
            {QStringLiteral("Duration"), QString::number(FDuration)},
            {QStringLiteral("TixStart"), QString::number(FTixStart)},
            {QStringLiteral("BufSize"), QString::number(FBufSize)}};
}

bool TUpdateObject::WriteState(const QString& key, const TStateValues& values)
{
    // Works from the key and the values alone, without touching an entry's fields.
    TStateWriter w;
    return w.Put(key, values);
}

bool TUpdateObject::SaveState() const
{
    const QString key = StateKey();
    if (WriteState(key, StateValues()))
        return true;
    // As the settings routines report a failed write: the state of a
    // download is lost with it, so the next check starts the file again.
    LogError(901, QStringLiteral("Failed Write Key: ") + key);
    return false;
}

std::unique_ptr<TUpdateObject> TUpdateObject::ReadState(std::unique_ptr<TUpdateObject> entry)
{
    if (!entry)
        return nullptr;
    const QString key = entry->StateKey();
    const int mode = ReadRegInteger(0, key, QStringLiteral("Mode"), umError);
    // No stored mode means that nothing was saved: the entry is returned as it came, not as an
    // error.
    if (mode == umError)
        return entry;
    if (mode != entry->GetMode()) {
        // The stored mode wins over the one asked for. The new object takes over the index, while
        // key still names the place the values are read from.
        auto other = CreateTyped(0, mode);
        if (!other)
            return nullptr;
        other->FIndex = entry->FIndex;
        entry = std::move(other);
    }
    auto text = [&](const char* name, const QString& def = QString()) {
        return ReadRegString(0, key, QLatin1String(name), def);
    };
    int64_t v = 0;
    entry->FSize = toDecimal(text("Size", QStringLiteral("0")), v) ? v : 0;
    // Unreadable or negative counts become 0, so the download starts from the beginning.
    entry->FReceived = toDecimal(text("Received", QStringLiteral("0")), v) && v > 0 ? v : 0;
    entry->FMD5 = text("MD5");
    entry->FIDCode = text("VersionNumber");
    entry->FName = text("Name");
    entry->FLink = text("Link");
    entry->FDuration = toDecimal(text("Duration", QStringLiteral("10")), v) ? int(v) : 10;
    entry->FTixStart = text("TixStart", QStringLiteral("0")).toUInt();
    entry->SetBufSize(toDecimal(text("BufSize", QStringLiteral("32768")), v) ? int(v) : DefaultBufSize);
    entry->SetVersionText(entry->FIDCode);
    // A damaged or partly written state is dropped here; the caller gets null rather than an entry
    // it could not resume.
    if (!entry->IsValid())
        return nullptr;
    return entry;
}

void TUpdateObject::DeleteState() const
{
    DeleteRegKeyTree(0, StateKey());
}

bool TUpdateObject::MoveTo(const QString& folder) const
{
    if (folder.isEmpty() || !IsBareFileName(FName) || !QDir().mkpath(folder))
        return false;
    const QString from = FullName();
    const QString to = QDir(folder).filePath(FName);
    if (!QFileInfo(from).isFile())
        return false;
    // Already in place: a move onto itself is a success with nothing to do.
    if (QFileInfo(to).absoluteFilePath() == QFileInfo(from).absoluteFilePath())
        return true;
    // The add-on in place is replaced in one step, never removed first.
    if (::rename(QFile::encodeName(from).constData(), QFile::encodeName(to).constData()) == 0)
        return true;
    if (errno != EXDEV)
        return false;
    // Another file system: copied whole beside it, then renamed over it.
    return CopyFileAtomically(from, to) && QFile::remove(from);
}

QString TUpdateObject::BaseName() const
{
    QString base = FName;
    // Drops the extension and then the digits at the end, so numbered files of one series share a
    // name: "Startup12.mp4" gives "Startup".
    const qsizetype dot = base.lastIndexOf(QLatin1Char('.'));
    if (dot >= 0)
        base.truncate(dot);
    while (!base.isEmpty() && base.back().isDigit())
        base.chop(1);
    return base;
}

QString TUpdateObject::FileMD5(const QString& path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return QString();
    QCryptographicHash md5(QCryptographicHash::Md5);
    // The file is hashed as a stream, not loaded whole. An empty result stands for a file that
    // could not be read, and it equals no listed digest.
    if (!md5.addData(&f))
        return QString();
    return QString::fromLatin1(md5.result().toHex());
}

bool TUpdateObject::FileMatches() const
{
    if (!IsBareFileName(FName) || FMD5.isEmpty())
        return false;
    // The cheap tests come first, so a file of the wrong size is refused without being hashed. A
    // symbolic link is refused whatever it points to.
    const QFileInfo fi(FullName());
    if (!fi.isFile() || fi.isSymLink() || fi.size() != FSize)
        return false;
    // Hex digits may be listed in either case.
    return FileMD5(fi.filePath()).compare(FMD5, Qt::CaseInsensitive) == 0;
}

QString TUpdateObject::NewsFolder()
{
    return GetUserDataFolder() + QStringLiteral("Video/News");
}

QString TUpdateObject::NewsKeyName(const QString& fileName)
{
    QString path = NewsFolder();
    // A drive prefix and leading separators go, and the other separators become "_", since a
    // separator left in would open a nested key. "/home/u/Video/News" with "Promo1.mp4" gives
    // "home_u_Video_News_Promo1.mp4".
    if (path.size() >= 2 && path[1] == QLatin1Char(':'))
        path.remove(0, 2);
    while (path.startsWith(QLatin1Char('/')) || path.startsWith(QLatin1Char('\\')))
        path.remove(0, 1);
    QString key = path + QLatin1Char('_') + fileName;
    key.replace(QLatin1Char('\\'), QLatin1Char('_'));
    key.replace(QLatin1Char('/'), QLatin1Char('_'));
    return key;
}

QString TUpdateObject::StartupVideoPlayedValueName()
{
    return ScrambleString(QStringLiteral("StartupVideoPlayed"), SettingsScrambleKey());
}

void TUpdateObject::DumpFields(const QString& caption)
{
    if (!HasFeature(swLogComms))
        return;
    TDump& d = Dumper();
    d.Dump(caption, QString());
    // Indents the fields under the caption; the Pop at the end must match it, so no return may
    // come between.
    d.Push();
    d.Dump(QStringLiteral("Mode"), GetModeName(GetMode()));
    d.Dump(QStringLiteral("Size"), int64_t(FSize));
    d.Dump(QStringLiteral("Received"), int64_t(FReceived));
    d.Dump(QStringLiteral("MD5"), FMD5);
    d.Dump(QStringLiteral("IDCode"), FIDCode);
    d.Dump(QStringLiteral("FileName"), FName);
    d.Dump(QStringLiteral("FullName"), FullName());
    d.Dump(QStringLiteral("ModeText"), GetShortMode(GetMode()));
    d.Dump(QStringLiteral("Done"), Done());
    d.Dump(QStringLiteral("Idx"), int32_t(FIndex));
    d.Dump(QStringLiteral("TixStart"), int64_t(FTixStart));
    d.Dump(QStringLiteral("BufSize"), int32_t(FBufSize));
    d.Dump(QStringLiteral("Link"), FLink);
    d.Dump(QStringLiteral("Duration"), int32_t(FDuration));
    d.Dump(QStringLiteral("Version"), FVer.GetVersion());
    d.Dump(QStringLiteral("Downloaded"), Downloaded());
    // A command's fields are shown again under the meaning they have for it.
    if (GetMode() == umCommand) {
        d.Dump(QStringLiteral("cmdValue"), FLink);
        d.Dump(QStringLiteral("cmdType"), FMD5);
        d.Dump(QStringLiteral("cmdKey"), FName);
    }
    d.Pop();
}

void TUpdateObject::Dump(const QString& caption, bool /*bPerform*/)
{
    DumpFields(caption);
}

// Each class adds its word and passes the caption to its base, so an advert's "Deploy" is dumped
// as "Deploy Advert News".
void TUpdateAddOn::Dump(const QString& caption, bool b) { TUpdateObject::Dump(caption + QStringLiteral(" Addon"), b); }
void TUpdateHelp::Dump(const QString& caption, bool b) { TUpdateAddOn::Dump(caption + QStringLiteral(" Help"), b); }
void TUpdateSoftware::Dump(const QString& caption, bool b) { TUpdateObject::Dump(caption + QStringLiteral(" Software"), b); }
void TUpdateQuery::Dump(const QString& caption, bool b) { TUpdateSoftware::Dump(caption + QStringLiteral(" Query"), b); }
void TUpdateNews::Dump(const QString& caption, bool b) { TUpdateObject::Dump(caption + QStringLiteral(" News"), b); }
void TUpdateAdvert::Dump(const QString& caption, bool b) { TUpdateNews::Dump(caption + QStringLiteral(" Advert"), b); }
void TUpdateCommand::Dump(const QString& caption, bool b) { TUpdateObject::Dump(caption + QStringLiteral(" Command"), b); }

// ------------------------------------------------------------------ deploy

QString TUpdateAddOn::TargetFolder() const
{
    // The extension alone picks the folder, compared with its case. An unknown one gives an empty
    // path, and Deploy then leaves the file in the download folder.
    const qsizetype dot = FName.lastIndexOf(QLatin1Char('.'));
    const QString ext = dot < 0 ? QString() : FName.mid(dot);
    if (ext == QLatin1String(".qzt"))
        return GetUserDataFolder() + QStringLiteral("User Templates");
    if (ext == QLatin1String(".jpg") || ext == QLatin1String(".png") || ext == QLatin1String(".gif"))
        return GetDataFolder() + QStringLiteral("Browser/Category");
    if (ext == QLatin1String(".xml") || ext == QLatin1String(".fml")) {
        QString user = GetUserDataFolder();
        // Help entries use this method too, and their lists belong beside the videos instead of at
        // the top of the user's folder.
        if (GetMode() == umHelp)
            return user + QStringLiteral("Video");
        while (user.size() > 1 && user.endsWith(QLatin1Char('/')))
            user.chop(1);
        return user;
    }
    if (ext == QLatin1String(".mp4"))
        return GetUserDataFolder() + QStringLiteral("Video");
    return QString();
}

bool TUpdateAddOn::Deploy(const TUpdateObjectList& /*list*/)
{
    if (!IsBareFileName(FName)) {
        LogError(0, QStringLiteral("Invalid characters in file name"));
        return false;
    }
    const QString target = TargetFolder();
    const bool moved = !target.isEmpty() && MoveTo(target);
    // Asked of plain add-ons only: TUpdateHelp dumps as an add-on but has its own mode.
    if (moved && GetMode() == umAddOn)
        FReloadReqd = true;
    Dump(QStringLiteral("Deploy"));
    return moved;
}

bool TUpdateSoftware::StartInstaller(int waitMs, const std::function<void()>& whileWaiting) const
{
    // The installer runs only when it is still exactly what was listed.
    const QString path = FullName();
    if (!IsValid() || !FileMatches()) {
        LogError(0, QStringLiteral("Downloaded update ") + FName + QStringLiteral(" does not match its listed digest: not started"));
        return false;
    }
    // Made executable only after the digest has matched.
    if (::chmod(QFile::encodeName(path).constData(), 0700) != 0) {
        LogError(0, QStringLiteral("Unable to make the downloaded update ") + FName + QStringLiteral(" executable"));
        return false;
    }
    const plat::ProcessResult r = plat::RunProgramAndWait(DownloadFolder(), FName, QStringList(), waitMs, whileWaiting);
    // An installer still running after waitMs counts as started, and so does one that ended with
    // code 0. Only one that could not be started, or ended within the wait with another code, is a
    // failure.
    const bool started = r.Started && !(r.Finished && r.ExitCode != 0);
    if (!started)
        LogError(0, QStringLiteral("Downloaded update ") + FName + QStringLiteral(" failed: ")
                        + (r.Error.isEmpty() ? QStringLiteral("it ended with code %1").arg(r.ExitCode) : r.Error));
    return started;
}

bool TUpdateSoftware::Deploy(const TUpdateObjectList& /*list*/)
{
    if (StartInstaller(5000)) {
        // Written before the program is asked to end, as nothing after the terminate hook is sure
        // to run.
        WriteRegString(0, wu::kWebUpdateKey, QStringLiteral("WebUpdReadyAndWaiting"), QStringLiteral("0"));
        std::function<void()> terminate;
        {
            std::lock_guard<std::mutex> g(g_hookMutex);
            terminate = g_terminate;
        }
        // The hook replaces the plain quit, so a program that sets one must end itself in it.
        if (terminate)
            terminate();
        else
            QCoreApplication::quit();
    } else {
        UpdateHost().UpdateNotInstalled(
            {QStringLiteral("Unable to install downloaded update"), QStringLiteral("Web Update"), QString()});
    }
    Dump(QStringLiteral("Deploy"));
    return false;
}

bool TUpdateNews::Deploy(const TUpdateObjectList& list)
{
    const QString folder = NewsFolder();
    if (!IsBareFileName(FName) || !QDir().mkpath(folder))
        return false;
    const QString keyOf = wu::kWebUpdateKey + QLatin1Char('\\');
    // A news entry without a size is an order to remove: the video and its settings key go, and
    // nothing counts as deployed.
    if (FSize < 1) {
        const QString path = QDir(folder).filePath(FName);
        if (QFileInfo::exists(path)) {
            QFile::remove(path);
            DeleteRegKeyTree(0, keyOf + NewsKeyName(FName));
        }
        return false;
    }
    const bool moved = MoveTo(folder);
    if (moved) {
        const QString key = keyOf + NewsKeyName(FName);
        // The link and the duration are kept under the video's own key, named by NewsKeyName;
        // removing the video must remove that key with it.
        WriteRegString(0, key, QStringLiteral("Link"), FLink);
        WriteRegString(0, key, QStringLiteral("Duration"), QString::number(FDuration));
        // A new startup video clears the played mark, so it does not inherit the one left by its
        // predecessor. "Startup2.mp4" has the base name "Startup" and qualifies.
        if (BaseName().compare(QLatin1String("Startup"), Qt::CaseInsensitive) == 0)
            DeleteRegValue(0, wu::kWebUpdateKey, StartupVideoPlayedValueName());
    }
    // Older videos of the same series go, unless this exchange lists them.
    const QString base = BaseName();
    // Files changed within the last five minutes are kept, whether or not they are listed.
    const QDateTime limit = QDateTime::currentDateTime().addSecs(-5 * 60);
    for (const QFileInfo& fi : QDir(folder).entryInfoList(QDir::Files | QDir::NoDotAndDotDot)) {
        const QString name = fi.fileName();
        // The series is matched by the start of the name, case included: for "Promo3.mp4" the base
        // is "Promo", so an old "Promo1.mp4" is a candidate and "News1.mp4" is not.
        if (!name.startsWith(base) || fi.lastModified() >= limit)
            continue;
        const bool listed = std::any_of(list.begin(), list.end(),
                                        [&](const auto& e) { return e && e->FileName() == name; });
        if (listed)
            continue;
        QFile::remove(fi.filePath());
        DeleteRegKeyTree(0, keyOf + NewsKeyName(name));
    }
    Dump(QStringLiteral("Deploy"));
    return moved;
}

namespace {

// Settings the service's "regsetting" command may not write or delete: where
// updates and LinkWare Live are fetched from, whom they trust, the account
// they sign in with, which downloads run, the proxy the transfers go
// through, the shared folder, the support address mail goes to and the
// obfuscation keys (name "*": every value of the key). An impersonated or
// broken service could otherwise point the program at itself.
const struct {
    const char* path;
    const char* name;
} kProtectedSettings[] = {
    {"WebUpdate", "ServiceAddress"},     {"WebUpdate", "TestServiceAddress"}, {"WebUpdate", "CAFile"},
    {"WebUpdate", "InstallerExtension"}, {"WebUpdate", "SocketProxyType"},    {"WebUpdate", "SocketProxyAuth"},
    {"WebUpdate", "SocketProxyServer"},  {"WebUpdate", "SocketProxyPort"},    {"WebUpdate", "SocketProxyUser"},
    {"WebUpdate", "SocketProxyPass"},    {"LinkWare", "ApiHost"},             {"LinkWare", "WebsiteURL"},
    {"LinkWare", "CAFile"},              {"LinkWare", "ApiAccount"},          {"LinkWare", "ApiAccountKey"},
    {"settings", "DerOzevFolder"},       {"Support", "EmailAddress"},         {"settings\\Obfuscation", "*"},
};

} // namespace

bool TUpdateCommand::ProtectedSetting(const QString& path, const QString& name)
{
    // Compared as the store will resolve the key: the product's base key in
    // front, any case, doubled or leading separators name the same setting.
    const QString key = SettingsKeyBelowBase(path);
    const QString value = name.trimmed();
    return std::any_of(std::begin(kProtectedSettings), std::end(kProtectedSettings), [&](const auto& p) {
        // The paths in the table are relative to the product's base key, as SettingsKeyBelowBase
        // returns them. A "*" in the name column protects every value of that key.
        return key.compare(QLatin1String(p.path), Qt::CaseInsensitive) == 0
               && (qstrcmp(p.name, "*") == 0 || value.compare(QLatin1String(p.name), Qt::CaseInsensitive) == 0);
    });
}

bool TUpdateCommand::Deploy(const TUpdateObjectList& /*list*/)
{
    bool result = false;
    if (FMD5 == QLatin1String("toggle")) {
        // The sets before and after are compared, so a command that changes nothing does not
        // report updated settings.
        const TFeatureSet before = CurrentFeatures();
        QString description;
        ApplyFeatureCommand(FName, FLink == QLatin1String("on"), description);
        if (!(CurrentFeatures() == before))
            FSettingsUpdated = true;
        result = true;
    } else if (FMD5 == QLatin1String("regsetting")) {
        TAppSettingsHooks hooks;
        {
            std::lock_guard<std::mutex> g(g_hookMutex);
            hooks = g_appSettings;
        }
        // The program's settings are saved before the change and loaded again after it. Saving
        // later would write the old value back over the new one.
        if (hooks.SaveAppSettings)
            hooks.SaveAppSettings();
        // The name has the form path|value name, split at the first bar. A leading "*" on the path
        // selects the machine-wide root: "*Some\Key|Size" means the value Size of Some\Key there.
        const qsizetype bar = FName.indexOf(QLatin1Char('|'));
        bool refused = false;
        if (bar >= 0) {
            QString path = FName.left(bar);
            const QString name = FName.mid(bar + 1);
            uint32_t root = 0;
            if (path.startsWith(QLatin1Char('*'))) {
                path.remove(0, 1);
                root = plat::HKEY_LOCAL_MACHINE;
            }
            // Tested after the "*" is taken off, as the mark would keep the path from matching the
            // table.
            refused = ProtectedSetting(path, name);
            if (refused)
                LogError(0, QStringLiteral("Settings command refused: ") + SettingsKeyBelowBase(path) + QLatin1Char('|') + name
                                + QStringLiteral(" may not be changed by the update service"));
            else if (!FLink.isEmpty())
                WriteRegString(root, path, name, FLink);
            else
                DeleteRegValue(root, path, name);
        }
        if (hooks.LoadAppSettings)
            hooks.LoadAppSettings();
        FSettingsUpdated = !refused;
        result = !refused;
    }
    Dump(QStringLiteral("Deployed"));
    return result;
}
