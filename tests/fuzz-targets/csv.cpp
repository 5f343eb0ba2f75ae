// CSV files: a file loaded as an import sheet (encoding, separators, quotes
// as the import reads them), then the same text through the parser with the
// options the first byte chooses.
#include "ImportTarget.h"

#include "import/classCSVParser.h"
#include "import/classWorksheetImport.h"
#include "platform/rtl/Exception.h"

namespace {
QString g_file;
}

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    qvfuzz::StartImport(argc, argv);
    g_file = qvfuzz::Sandbox() + QStringLiteral("/input.csv");
    if (qvfuzz::WritingSeeds()) {
        // The first byte of a seed is the option byte, not text: 0x01 means a header, commas and
        // quoting on.
        qvfuzz::WriteSeed(QStringLiteral("quoted.csv"), "\x01Name,Count,Note\r\n\"A, 1\",3,\"say \"\"hi\"\"\"\r\nB,,\r\n");
        // The literal is split after \x03 because the "a" would otherwise be read as a further hex
        // digit.
        qvfuzz::WriteSeed(QStringLiteral("semicolons.csv"), "\x03" "a;b;c\n1;2;3\n\n4;5\n");
        // The zero option byte is added as a QByteArray, since a C string would end at it.
        qvfuzz::WriteSeed(QStringLiteral("utf8-bom.csv"), QByteArray(1, '\0') + "\xEF\xBB\xBF" "caf\xC3\xA9,\xE2\x82\xAC\n");
        qvfuzz::WriteSeed(QStringLiteral("ansi.csv"), "\x05\xE9t\xE9,na\xEFve\r");
        qvfuzz::WriteSeed(QStringLiteral("tabs.csv"), "\x07x\ty\tz\n\"multi\nline\"\t2\t3\n");
        qvfuzz::SeedsDone();
    }
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1)
        return 0;
    const uint8_t options = data[0];
    // A one-byte input is valid and gives an empty text.
    const QByteArray text = qvfuzz::Input(data + 1, size - 1);
    qvfuzz::WriteFile(QStringLiteral("input.csv"), text);
    try {
        TCSVWorksheet sheet(g_file, 0, 0);
        sheet.LoadFromFile();
        (void)sheet.CellCount();
    } catch (const plat::Exception&) {
    }
    static const int separators[] = {',', ';', '\t', '|'};
    TrfcCSVStringReader r;
    r.SetHeaderPresent(options & 1);
    // Bits 1 and 2 pick the separator: 0x03 >> 1 is 1, the semicolon. The mask keeps the index
    // within the four entries.
    r.SetFieldSeparatorCharCode(separators[(options >> 1) & 3]);
    // This bit and bit 7 are inverted, so a zero byte leaves quoting and read runs on.
    r.SetUseFieldQuoting(!(options & 8));
    r.SetIgnoreEmptyLines(options & 16);
    r.SetASCIIonly(options & 32);
    r.SetValuesOnDemand(options & 64);
    r.SetReadRuns(!(options & 128));
    r.SetDataString(QString::fromUtf8(text));
    try {
        r.Open();
        // The cap of 1048576 records ends the loop even if Eof() never turns true.
        for (int n = 0; !r.Eof() && n < 1 << 20; ++n) {
            for (int i = 0; i < r.FieldCount(); ++i)
                (void)r.Fields(i).Value;
            r.Next();
        }
    } catch (const plat::Exception&) {
    }
    return 0;
}
