// VozeRuv files (".qzr"): the content of the container (the fuzzer's input,
// locked under the VozeRuv key here) imported into the saved VozeRuvs, which
// are then listed, mounted and used as the stock accounting does.
#include "PrintingTarget.h"

#include "foundation/FileUtil.h"
#include "foundation/regutils.h"
#include "platform/registry/Registry.h"
#include "printing/FiledTag.h"

#include <QDir>
#include <QFile>
#include <QProcess>

namespace {

QString g_file;
QString g_registry;

// A file written by the tests' independent writer, unlocked.
void writeSeed(const QString& name, const QByteArray& spec)
{
    const QString specFile = qvfuzz::WriteFile(name + QStringLiteral(".json"), spec);
    const QString out = qvfuzz::Sandbox() + QLatin1Char('/') + name + QStringLiteral(".qzr");
    QProcess p;
    p.start(QStringLiteral("/usr/bin/python3"), {QStringLiteral(QV_SOURCE_DIR "/tests/printing/stock_files.py"), QStringLiteral("qzr"),
                                        out, QString::number(VozeRuvFileKey()), specFile});
    p.waitForFinished(60000);
    TLockedStream s;
    s.LoadFromFile(out, VozeRuvFileKey());
    qvfuzz::WriteSeed(name, s.Content());
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    qvfuzz::StartPrinting(argc, argv);
    g_file = qvfuzz::Sandbox() + QStringLiteral("/input.qzr");
    g_registry = qvfuzz::Sandbox() + QStringLiteral("/registry");
    QDir().mkpath(g_registry);
    qputenv("QV_REGISTRY_DIR", g_registry.toLocal8Bit());
    plat::RegistryHive::resetAll();
    if (qvfuzz::WritingSeeds()) {
        writeSeed(QStringLiteral("current"),
                  R"({"tag":"T0001","version":"6.1.0.12","order":"QZ-1","software":"QZ1701-300","description":"Wraps",)"
                  R"("quantity":12000,"pageheight":50,"down":2,"across":3,"batch":"B7","youtube":"yt",)"
                  R"("buyuk":"uk","buyus":"us","used":[10,0,250]})");
        writeSeed(QStringLiteral("older-type"),
                  R"({"type":19714,"tag":"T0002","version":"5.6.0.20","order":"QZ-2","software":"QZ1701-300",)"
                  R"("quantity":5000,"long":5000,"used":[1200]})");
        writeSeed(QStringLiteral("fifteen-rolls"),
                  R"({"tag":"T0003","version":"6.0.0.1","order":"QZ-3","software":"S","quantity":2147483647,)"
                  R"("down":1,"across":1,"used":[1,2,3,4,5,6,7,8,9,10,11,12,13,14,15]})");
        // Counts at the ends of their range: products and sums once overflowed.
        writeSeed(QStringLiteral("fault-counts-overflow"),
                  R"({"tag":"T0004","version":"6.1.0.12","order":"QZ-4","software":"S","quantity":2147483647,)"
                  R"("buffer":2147483647,"down":65536,"across":65536,"used":[2147483647,2147483647,-2147483648]})");
        qvfuzz::SeedsDone();
    }
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // Each input starts from no saved VozeRuvs: the machine-wide settings
    // file that keeps them is emptied too, or every run would read and
    // rewrite the records of all the runs before it.
    for (const QString& f : QDir(g_registry).entryList(QDir::Files))
        QFile::remove(g_registry + QLatin1Char('/') + f);
    plat::RegistryHive::resetAll();
    if (const QString ini = TRegIni::IniFileName(); !ini.isEmpty())
        QFile::remove(ini);
    {
        TLockedStream s;
        s.write(qvfuzz::Input(data, size));
        s.SaveToFile(g_file, VozeRuvFileKey());
    }
    TFiledTagData r;
    if (!r.ImportTag(g_file))
        return 0;
    TFiledTagList list;
    for (int32_t i = 1; i <= list.Count(); ++i) {
        TFiledTagData* t = list.getTag(i);
        (void)t->Remaining();
        (void)t->PercentLeft();
        (void)t->GetUnitQty(-1);
        t->Use(1);
        for (int32_t roll = 1; roll <= t->Box().Count(); ++roll)
            t->WriteUsedData(roll);
    }
    return 0;
}
