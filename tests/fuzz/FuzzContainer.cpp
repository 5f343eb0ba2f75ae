// Random and truncated inputs for the readers of outside data: container
// files, stream records, scrambled settings texts, INI and registry files.
// Run under AddressSanitizer; any crash, overflow or undefined behaviour
// fails the test, and a few invariants are checked on the way.
#include "foundation/FileUtil.h"
#include "foundation/regutils.h"
#include "platform/ini/IniFile.h"
#include "platform/registry/Registry.h"
#include "platform/rtl/Exception.h"
#include "platform/rtl/StringList.h"

#include <QBuffer>
#include <QElapsedTimer>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <cstdio>
#include <cstdlib>

namespace {

// Nonzero and fixed: the generator below would stay at zero for ever, and the same start gives the
// same inputs on each run.
uint64_t g_state = 0x9E3779B97F4A7C15ull;

uint32_t next()
{
    g_state ^= g_state << 13;
    g_state ^= g_state >> 7;
    g_state ^= g_state << 17;
    return uint32_t(g_state >> 16);
}

// The length runs from 0 to maxLen inclusive, so empty input comes up as well.
QByteArray randomBytes(int maxLen)
{
    QByteArray b(int(next() % uint32_t(maxLen + 1)), '\0');
    for (char& c : b)
        c = char(next());
    return b;
}

int g_failures = 0;

void check(bool ok, const char* what)
{
    if (!ok) {
        std::fprintf(stderr, "invariant failed: %s\n", what);
        ++g_failures;
    }
}

void writeFile(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    if (f.open(QIODevice::WriteOnly))
        f.write(bytes);
}

// Writes the bytes to disk and loads them with the given key. Either outcome is accepted, but each
// has a rule: a loaded file gives content no larger than itself, read from position 0, and a
// refused one leaves the stream empty.
void loadFile(const QString& path, const QByteArray& bytes, uint16_t key)
{
    writeFile(path, bytes);
    TLockedStream s;
    try {
        s.LoadFromFile(path, key);
        // Whatever form the file has, the content never outgrows it.
        check(s.Size() <= bytes.size(), "content larger than the file");
        check(s.Position() == 0, "position after load");
        s.Data();
    } catch (const plat::EStreamError&) {
        check(s.Size() == 0, "a rejected file leaves content behind");
    }
}

// Reads integers and strings in random order, so the bytes of one kind of record are often taken
// for the other. The cap of 64 ends the loop even if a read makes no progress.
void streamRecords(const QByteArray& bytes)
{
    QBuffer b;
    b.setData(bytes);
    b.open(QIODevice::ReadOnly);
    for (int i = 0; i < 64 && !b.atEnd(); ++i) {
        if (next() % 2)
            ReadStreamInt(b);
        else
            check(ReadStreamString(b).size() * 2 <= bytes.size(), "string longer than the stream");
    }
}

} // namespace

// Drops Qt's messages, which thousands of refused inputs could otherwise print.
void quiet(QtMsgType, const QMessageLogContext&, const QString&) {}

int main()
{
    qInstallMessageHandler(quiet);
    QElapsedTimer timer;
    timer.start();
    auto phase = [&](const char* name) { std::printf("%s done after %lld ms\n", name, timer.elapsed()); };
    QTemporaryDir dir;
    // Exit code 2 tells a missing temporary directory from a failed check, which gives 1.
    if (!dir.isValid())
        return 2;
    // Set before the first use of the registry, so its data lies in the temporary directory. The
    // registry loop at the end writes its .reg file to this same path.
    qputenv("QV_REGISTRY_DIR", (dir.path() + "/registry").toLocal8Bit());
    qputenv("QV_SHARED_DATA_DIR", (dir.path() + "/shared").toLocal8Bit());
    qputenv("QV_USER_DIR", (dir.path() + "/user").toLocal8Bit());
    const QString file = dir.path() + "/input.bin";
    // The lengths are given explicitly. The two marks differ in the first byte alone.
    const QByteArray magic("\xD1\xE1MDP", 5), oldMagic("\xD0\xE1MDP", 5);

    // Containers: random files, files that begin like a container, and every
    // truncation of valid containers.
    for (int i = 0; i < 3000; ++i) {
        QByteArray bytes = randomBytes(200);
        switch (next() % 4) {
        // Takes 0 to 5 bytes of the mark, so some inputs start with a complete mark and others
        // with a part of it.
        case 0: bytes.prepend(magic.left(int(next() % 6))); break;
        case 1: bytes.prepend(oldMagic.left(int(next() % 6))); break;
        default: break;
        }
        if (i % 10 == 0) // the file path as well; writing files is slow on some disks
            loadFile(file, bytes, uint16_t(next()));
        QByteArray content;
        bool current = false;
        if (TLockedStream::ParseContainer(bytes, uint16_t(next()), content, current))
            check(content.size() <= bytes.size(), "parsed content larger than the input");
    }
    for (int i = 0; i < 40; ++i) {
        const QByteArray content = randomBytes(120);
        const uint16_t key = uint16_t(next());
        const QByteArray whole = TLockedStream::MakeContainer(content, key, uint8_t(next() % 6));
        // Five bytes of mark and one more header byte come before the body, which gives three
        // cases. A cut at 4 is read as a plain file, a cut at 5 is refused, and a cut at 9 gives
        // the first three content bytes. The last pass uses the whole container.
        for (int cut = 0; cut <= whole.size(); ++cut) {
            QByteArray part;
            bool cur = false;
            const bool ok = TLockedStream::ParseContainer(whole.left(cut), key, part, cur);
            if (cut < 5)
                check(ok && !cur && part == whole.left(cut), "a file shorter than the magic is plain");
            else if (cut == 5)
                check(!ok, "a cut inside the header is rejected");
            else
                check(ok && cur && part == content.left(cut - 6), "a cut body gives the bytes before the cut");
            // Four of the forty containers go through a file too; the others are parsed in memory
            // to save time.
            if (i < 4)
                loadFile(file, whole.left(cut), key);
        }
        QByteArray back;
        bool current = false;
        check(TLockedStream::ParseContainer(whole, key, back, current) && current && back == content, "round trip");
    }

    phase("containers");
    // Stream records: random bytes, and valid records with damaged counts.
    for (int i = 0; i < 3000; ++i) {
        QByteArray bytes = randomBytes(100);
        if (next() % 3 == 0) {
            QBuffer w;
            w.open(QIODevice::WriteOnly);
            WriteStreamString(w, QString::fromLatin1(randomBytes(20)));
            bytes = w.data() + bytes;
            // Hits one of the first four bytes, where the string's count lies, so the count no
            // longer fits the text behind it.
            if (!bytes.isEmpty())
                bytes[int(next() % 4) % bytes.size()] = char(next());
        }
        streamRecords(bytes);
        // Repeats the input cut to 0 to 7 bytes, where a count or an integer breaks off in the
        // middle.
        for (int cut = 0; cut < 8 && cut <= bytes.size(); ++cut)
            streamRecords(bytes.left(cut));
    }

    phase("stream records");
    // Settings texts, INI and registry files.
    for (int i = 0; i < 2000; ++i) {
        const QByteArray bytes = randomBytes(150);
        const QString text = QString::fromLatin1(bytes);
        check(UnscrambleString(text, uint16_t(next())).size() <= text.size(), "unscrambled text too long");
        plat::IniFile ini;
        ini.setContent(bytes);
        // Asks for the names under each section the garbled text produced, so odd section names
        // are looked up again as well.
        for (const QString& s : ini.sections())
            ini.names(s);
        plat::ParseCommaText(text);
        plat::RegValue v;
        plat::RegistryHive::parseValueText(text, v);
    }
    phase("texts");
    for (int i = 0; i < 200; ++i) {
        QByteArray bytes = randomBytes(300);
        // Half of the files start with a valid key and the beginning of a value, so the random
        // bytes reach the value parser instead of failing at the first line.
        if (next() % 2)
            bytes.prepend("[Software\\K]\n\"v\"=");
        QDir().mkpath(dir.path() + "/registry");
        writeFile(dir.path() + "/registry/HKEY_CURRENT_USER.reg", bytes);
        // The order matters: write the file, drop the hives already loaded, then open the root, so
        // this round reads its own file and not an earlier round's.
        plat::RegistryHive::resetAll();
        plat::RegistryHive* hive = plat::RegistryHive::forRoot(plat::HKEY_CURRENT_USER);
        QStringList names;
        hive->subKeyNames("Software", names);
        plat::RegValue v;
        hive->queryValue("Software\\K", "v", v);
    }

    std::printf("fuzz: %s\n", g_failures ? "FAILED" : "passed");
    return g_failures ? 1 : 0;
}
