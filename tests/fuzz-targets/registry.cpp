// Registry files (the per-user and machine-wide settings): a hive file read,
// every key and value enumerated, exported, changed and written back.
#include "FuzzSupport.h"

#include "platform/registry/Registry.h"

#include <QDir>
#include <QFile>

namespace {

// Path of the current user's hive inside the sandbox, set once at start and overwritten with each
// input.
QString g_hive;

// Visits a key's values, then its subkeys, by recursion. The empty path is the root, so a child
// there is named by its bare name and deeper ones are joined with a backslash: "A", then "A\B".
void walk(plat::RegistryHive& hive, const QString& path, int depth)
{
    // The root is depth 0, so keys down to depth 32 are visited and the recursion stays bounded
    // however deeply the input nests them.
    if (depth > 32)
        return;
    QStringList values;
    hive.valueNames(path, values);
    for (const QString& v : values) {
        plat::RegValue value;
        if (hive.queryValue(path, v, value) == 0)
            (void)plat::RegistryHive::valueText(value);
    }
    plat::RegKeyStats stats;
    hive.keyStats(path, stats);
    QStringList keys;
    hive.subKeyNames(path, keys);
    for (const QString& k : keys)
        walk(hive, path.isEmpty() ? k : path + QLatin1Char('\\') + k, depth + 1);
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    qvfuzz::Start(argc, argv);
    const QString dir = qvfuzz::Sandbox() + QStringLiteral("/registry");
    QDir().mkpath(dir);
    // The directory must be in the environment before `forRoot` is asked for a hive, so that the
    // file rewritten below lies in the sandbox.
    qputenv("QV_REGISTRY_DIR", dir.toLocal8Bit());
    plat::RegistryHive::resetAll();
    g_hive = plat::RegistryHive::forRoot(plat::HKEY_CURRENT_USER)->filePath();
    if (qvfuzz::WritingSeeds()) {
        plat::RegistryHive* hive = plat::RegistryHive::forRoot(plat::HKEY_CURRENT_USER);
        const QString key = QStringLiteral("Software\\Quibrel\\Vextane\\settings");
        hive->createKey(key + QStringLiteral("\\Options"));
        hive->createKey(QStringLiteral("Software\\Other"));
        hive->setValue(key, QStringLiteral("Name"), {plat::REG_SZ, plat::RegStringData(QStringLiteral("caf\u00e9 \"x\""))});
        hive->setValue(key, QStringLiteral("Count"), {plat::REG_DWORD, plat::RegDWordData(42)});
        hive->setValue(key + QStringLiteral("\\Options"), QStringLiteral("List"),
                       {plat::REG_MULTI_SZ, plat::RegMultiStringData({QStringLiteral("a"), QStringLiteral("b")})});
        // The length is given because the data begins with a zero byte, at which a plain C string
        // would end.
        hive->setValue(key + QStringLiteral("\\Options"), QStringLiteral("Raw"),
                       {plat::REG_BINARY, QByteArray("\x00\x01\xFE\xFF", 4)});
        // An empty value name stands for the key's default value.
        hive->setValue(QStringLiteral("Software\\Other"), QString(), {plat::REG_SZ, plat::RegStringData(QStringLiteral("default"))});
        QFile f(g_hive);
        f.open(QIODevice::ReadOnly);
        qvfuzz::WriteSeed(QStringLiteral("written.reg"), f.readAll());
        qvfuzz::SeedsDone();
    }
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    {
        // The inner block closes the file, and so flushes it, before the hive is read. The bytes
        // are written unchanged, without any framing.
        QFile f(g_hive);
        if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
            return 0;
        f.write(reinterpret_cast<const char*>(data), qint64(size));
    }
    // A changed file is read again by the next call.
    plat::RegistryHive::resetAll();
    plat::RegistryHive* hive = plat::RegistryHive::forRoot(plat::HKEY_CURRENT_USER);
    walk(*hive, QString(), 0);
    QByteArray text;
    // The whole tree is exported before the import adds to it, so the copy under "Imported" does
    // not contain itself. A result of 0 means success in these calls.
    if (hive->exportKey(QString(), text) == 0)
        hive->importKey(QStringLiteral("Imported"), text);
    if (hive->createKey(QStringLiteral("Software\\Fuzz")) == 0)
        hive->setValue(QStringLiteral("Software\\Fuzz"), QStringLiteral("Value"), {plat::REG_DWORD, plat::RegDWordData(1)});
    return 0;
}
