// RFID tag data: the image of a MIFARE Classic 1K card (64 blocks of 16
// bytes) on a reader that serves it from memory, read as the label-stock
// record (the three zones, both layouts), then its used counts written back.
#include "PrintingTarget.h"

#include "printing/RFIDReader.h"

#include <QFile>

namespace {

// Stands in for the hardware reader: block reads and writes go to `image`, and the device calls
// succeed at once. `DoWriteData` and `DoReadData` reach the card through these overrides, so the
// seeds and the fuzzed reads share one block layout.
class TMemoryReader : public TRFIDReader {
public:
    QByteArray image = QByteArray(1024, '\0');

    int32_t WriteBlock(int32_t sector, int32_t block, const QByteArray& data) override
    {
        if (!valid(sector, block) || data.size() < 16)
            return 0;
        // Sector 2, block 1 starts at (2 * 4 + 1) * 16 = 144. Exactly 16 bytes replace 16, which
        // keeps the image at 1024 bytes; longer data is cut and shorter data refused above.
        image.replace((sector * 4 + block) * 16, 16, data.left(16));
        return 16;
    }
    bool ReadBlock(int32_t sector, int32_t block, QByteArray& data) override
    {
        if (!valid(sector, block))
            return false;
        data = image.mid((sector * 4 + block) * 16, 16);
        return true;
    }
    // The unnamed arguments are ignored: one call gives one block of 16 bytes.
    bool ReadData(QByteArray& data, int32_t, int32_t, int32_t sector, int32_t block) override
    {
        return ReadBlock(sector, block, data);
    }
    bool WriteData(const QByteArray& data, int32_t, int32_t, int32_t sector, int32_t block) override
    {
        return WriteBlock(sector, block, data) == 16;
    }
    int32_t DirectCommand(uint8_t, const QByteArray&, int32_t, QByteArray& reply, int32_t) override
    {
        reply.clear();
        return 0;
    }
    bool OpenDevice() override { return true; }
    bool LoadKey(const QString&, int32_t, int32_t) override { return true; }
    bool MFAuth(int32_t slot, int32_t, int32_t sector, int32_t, bool) override
    {
        // A blank card answers the transport key, one set up the program's.
        return sector >= 0 && sector < 16 && (slot != RFIDSlotTransport || blank);
    }
    bool GetTarget() override
    {
        // The text and the number hold the same four bytes, A1 B2 C3 D4.
        sCardID = QStringLiteral("\u00a1\u00b2\u00c3\u00d4");
        MF_ID = 0xA1B2C3D4;
        return true;
    }
    void Beep() override {}
    bool blank = false;

private:
    // The last block allowed, sector 15 block 3, starts at 1008 and ends exactly at 1024.
    static bool valid(int32_t sector, int32_t block) { return sector >= 0 && sector < 16 && block >= 0 && block < 4; }
};

TMemoryReader* g_reader = nullptr;

void writeSeed(const QString& name, std::initializer_list<int> used, int32_t quantity = 12000, int32_t length = 0)
{
    TMemoryReader reader;
    // Set before the write, since `MFAuth` refuses the transport slot otherwise.
    reader.blank = true;
    TRFIDTagData r;
    qvfuzz::FillSampleMaterial(r, used);
    r.SetQuantity(quantity);
    r.SetLong(length);
    r.DoWriteData(&reader);
    qvfuzz::WriteSeed(name, reader.image);
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    qvfuzz::StartPrinting(argc, argv);
    if (qvfuzz::WritingSeeds()) {
        writeSeed(QStringLiteral("one-roll"), {0});
        writeSeed(QStringLiteral("seven-rolls"), {5, 0, 100, 999, 1000, 3, 7});
        writeSeed(QStringLiteral("by-length"), {250, 4000}, 5000, 5000);
        // A card written by an older version (the tests' keys).
        QFile older(QStringLiteral(QV_SOURCE_DIR "/tests/fixtures/rfid/older-tag.bin"));
        older.open(QIODevice::ReadOnly);
        qvfuzz::WriteSeed(QStringLiteral("older-layout"), older.readAll());
        qvfuzz::SeedsDone();
    }
    // One reader serves every input; `blank` stays false, so the transport slot is refused in all
    // of them.
    g_reader = new TMemoryReader;
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // Short input is padded with zeros and long input cut, so `image` always has its 1024 bytes.
    // This also wipes what the previous input's run wrote back.
    g_reader->image = qvfuzz::Input(data, size).leftJustified(1024, '\0', true);
    TRFIDTagData r;
    if (r.DoReadData(g_reader)) {
        (void)r.Remaining();
        (void)r.PercentLeft();
        (void)r.LabelsPerPage();
        r.Use(1);
        // Rolls are numbered from 1, so the count itself is included; a count of 0 writes nothing.
        for (int32_t roll = 1; roll <= r.Box().Count(); ++roll)
            r.WriteUsedData(roll);
    }
    return 0;
}
