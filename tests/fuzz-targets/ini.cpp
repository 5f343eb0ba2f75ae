// INI files (the machine-wide settings of the shared data folder): parsed,
// read by every section and name, changed and written back.
#include "FuzzSupport.h"

#include "platform/ini/IniFile.h"

#include <cstdlib>

// Builds the starting inputs before any fuzzing: one in the form `content()` writes, the others
// spelled out by hand to cover repeated sections, a line without an equals sign, a byte order mark
// and bytes that are not valid UTF-8.
extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    qvfuzz::Start(argc, argv);
    if (qvfuzz::WritingSeeds()) {
        plat::IniFile ini;
        ini.writeString(QStringLiteral("Settings"), QStringLiteral("DataFolder"), QStringLiteral("C:\\Data"));
        ini.writeString(QStringLiteral("Settings"), QStringLiteral("Count"), QStringLiteral("12"));
        ini.writeString(QStringLiteral("Options"), QStringLiteral("Name"), QStringLiteral("\"quoted value\""));
        qvfuzz::WriteSeed(QStringLiteral("written.ini"), ini.content());
        qvfuzz::WriteSeed(QStringLiteral("comments.ini"),
                          "; comment\r\n[A]\r\nx = 1 \r\n\r\n[b]\r\ny=\"2\"\r\n[A]\r\nx=3\r\nno pair\r\n");
        qvfuzz::WriteSeed(QStringLiteral("ansi.ini"), "[Caf\xE9]\nNom=\xE9t\xE9\n");
        qvfuzz::WriteSeed(QStringLiteral("bom.ini"), "\xEF\xBB\xBF[Section]\nKey=Value\n");
        qvfuzz::SeedsDone();
    }
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // A fresh object for each input, so the section added and the one erased below never carry
    // over to the next.
    plat::IniFile ini;
    ini.setContent(qvfuzz::Input(data, size));
    for (const QString& s : ini.sections()) {
        for (const QString& n : ini.names(s))
            (void)ini.readString(s, n);
        (void)ini.sectionValues(s);
    }
    // After the write, the first section is erased whichever it is. `constFirst()` needs a list
    // that is not empty, hence the check before it.
    ini.writeString(QStringLiteral("Fuzz"), QStringLiteral("Key"), QStringLiteral("value"));
    if (!ini.sections().isEmpty())
        ini.eraseSection(ini.sections().constFirst());
    (void)ini.content();
    return 0;
}
