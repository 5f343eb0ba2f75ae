/*
 * Loads a reader simulator as a shared library and steers it through C functions looked up by
 * name, while the code under test uses the same library as its reader. RFIDTest joins the two
 * ends: it puts the library's file name and the test keys in the settings, then resets the
 * simulator and attaches a reader before a test calls makeReader. Card images cross this boundary
 * as 1024 raw bytes, and DecodeTagImage hands such an image to a separate Python process for an
 * independent reading.
 */
#include "RFIDTestSupport.h"

#include <QCoreApplication>
#include <QFile>
#include <QProcess>
#include <QTemporaryFile>

#include <dlfcn.h>

const char* const TestTagKeyA = "5A 11 C3 7E 90 2D";
const char* const TestTagKeyB = "E4 08 6B F1 35 9C";

namespace {

// F is deduced from the member passed in, so the cast follows the type declared in the header. A
// missing symbol records a failure without stopping, so one run reports every absent name.
template <typename F> void bindSim(void* handle, F& fn, const char* name)
{
    fn = reinterpret_cast<F>(dlsym(handle, name));
    if (!fn)
        ADD_FAILURE() << "simulator lacks " << name;
}

} // namespace

RFIDSim::RFIDSim(const char* fileName)
{
    const QString path = QCoreApplication::applicationDirPath() + QLatin1Char('/') + QLatin1String(fileName);
    // Opening a library that is already loaded returns the same instance with its reference count
    // raised, which is why these controls and the reader share one state.
    handle = dlopen(QFile::encodeName(path).constData(), RTLD_NOW | RTLD_LOCAL);
    if (!handle) {
        ADD_FAILURE() << "cannot load " << path.toStdString() << ": " << dlerror();
        // A constructor has no result to return, so callers must check loaded() before using the
        // controls; the function pointers are still null here.
        return;
    }
    bindSim(handle, fnReset, "qvsim_reset");
    bindSim(handle, fnAttach, "qvsim_attach_reader");
    bindSim(handle, fnForceInit, "qvsim_force_init_result");
    bindSim(handle, fnTakeInit, "qvsim_take_init_calls");
    bindSim(handle, fnInsert, "qvsim_insert_card");
    bindSim(handle, fnRemove, "qvsim_remove_card");
    bindSim(handle, fnLoad, "qvsim_load_card");
    bindSim(handle, fnDump, "qvsim_card_dump");
    bindSim(handle, fnSetKey, "qvsim_set_key");
    bindSim(handle, fnInjectStatus, "qvsim_inject_status");
    bindSim(handle, fnReplyLength, "qvsim_inject_reply_length");
    bindSim(handle, fnReply, "qvsim_inject_reply");
    bindSim(handle, fnCorrupt, "qvsim_corrupt_next_write");
    bindSim(handle, fnUnterminated, "qvsim_unterminated_texts");
    bindSim(handle, fnLogSize, "qvsim_log_size");
    bindSim(handle, fnLogEntry, "qvsim_log_entry");
    bindSim(handle, fnWritten, "qvsim_written_blocks");
    bindSim(handle, fnClearLog, "qvsim_clear_log");
}

RFIDSim::~RFIDSim()
{
    if (handle)
        dlclose(handle); // the reader keeps its own reference
}

QVector<int32_t> RFIDSim::takeInitCalls() const
{
    QVector<int32_t> ports(256);
    const int32_t n = fnTakeInit(ports.data(), int32_t(ports.size()));
    // The count returned may exceed the buffer: 300 would be cut to the 256 entries there is room
    // for.
    ports.resize(std::min<int32_t>(n, int32_t(ports.size())));
    return ports;
}

void RFIDSim::loadCard(uint32_t uid, const QByteArray& image) const
{
    // The simulator is given no length, so the size is checked here. A failed ASSERT leaves just
    // this function, and the calling test carries on.
    ASSERT_EQ(image.size(), 1024);
    fnLoad(uid, reinterpret_cast<const uint8_t*>(image.constData()));
}

QByteArray RFIDSim::dump(uint32_t uid) const
{
    // 1024 bytes are 16 sectors of 4 blocks of 16 bytes, the layout block() relies on: sector 1,
    // block 2 starts at (1 * 4 + 2) * 16 = 96.
    QByteArray image(1024, '\0');
    if (!fnDump(uid, reinterpret_cast<uint8_t*>(image.data())))
        return QByteArray();
    return image;
}

void RFIDSim::setKey(int32_t type, int32_t slot, const QByteArray& key) const
{
    // No length is passed, so the key must hold as many bytes as the simulator reads.
    fnSetKey(type, slot, reinterpret_cast<const uint8_t*>(key.constData()));
}

void RFIDSim::injectStatus(uint8_t command, int32_t status, int32_t skip, int32_t count) const
{
    fnInjectStatus(command, status, skip, count);
}

void RFIDSim::injectReply(uint8_t command, const QByteArray& bytes) const
{
    fnReply(command, reinterpret_cast<const uint8_t*>(bytes.constData()), int32_t(bytes.size()));
}

QVector<RFIDSim::Command> RFIDSim::commands() const
{
    QVector<Command> out;
    for (int32_t i = 0; i < fnLogSize(); ++i) {
        uint8_t code = 0;
        // Each entry gets a fresh 64-byte buffer, and data beyond that is cut off. The truncate
        // below removes the unused zero bytes of shorter entries.
        QByteArray data(64, '\0');
        const int32_t n = fnLogEntry(i, &code, reinterpret_cast<uint8_t*>(data.data()), int32_t(data.size()));
        data.truncate(std::min<int32_t>(n, int32_t(data.size())));
        out.push_back({code, data});
    }
    return out;
}

QVector<int32_t> RFIDSim::writtenBlocks() const
{
    QVector<int32_t> blocks(1024);
    const int32_t n = fnWritten(blocks.data(), int32_t(blocks.size()));
    blocks.resize(std::min<int32_t>(n, int32_t(blocks.size())));
    return blocks;
}

void RFIDTest::SetUp()
{
    // The base goes first because it assigns the whole features map, which would wipe out the two
    // flags set below.
    PrintingTest::SetUp();
    features[featRFID] = true;
    features[featLOGRFDATA] = true;
    setSetting(QStringLiteral("settings\\Options"), QStringLiteral("RFIDReaderLibrary"), QStringLiteral(QV_RFIDSIM_FILE));
    setSetting(QStringLiteral("settings\\Obfuscation"), QStringLiteral("TagSectorKeyA"), QString::fromLatin1(TestTagKeyA));
    setSetting(QStringLiteral("settings\\Obfuscation"), QStringLiteral("TagSectorKeyB"), QString::fromLatin1(TestTagKeyB));
    setSetting(QStringLiteral("settings\\Obfuscation"), QStringLiteral("TagDataKey"), QString::number(TestTagDataKey));
    sim = std::make_unique<RFIDSim>(QV_RFIDSIM_FILE);
    // Stops here when the library did not load, since the next calls would go through null
    // pointers.
    ASSERT_TRUE(sim->loaded());
    sim->reset();
    sim->attachReader(100);
}

void RFIDTest::TearDown()
{
    // TearDown also runs after a failed SetUp, so the simulator may be absent or not loaded.
    if (sim && sim->loaded())
        sim->reset();
    sim.reset();
    RFIDReader = nullptr;
    PrintingTest::TearDown();
}

std::unique_ptr<TRFIDDuAPIReader> RFIDTest::makeReader(bool loadKeys)
{
    auto reader = std::make_unique<TRFIDDuAPIReader>();
    if (loadKeys) {
        EXPECT_TRUE(reader->OpenDevice());
        EXPECT_TRUE(reader->LoadKeys());
    }
    // Opening the device and loading keys leave traces in the simulator; dropping them lets a test
    // see just the commands it causes itself.
    sim->clearLog();
    sim->takeInitCalls();
    return reader;
}

QByteArray DecodeTagImage(const QByteArray& image, uint16_t key1, uint16_t key2)
{
    QTemporaryFile file;
    // The flush matters because another process opens the file by name. The file is removed when
    // this function returns, after the decoder has finished.
    if (!file.open() || file.write(image) != image.size() || !file.flush())
        return "cannot write the card image";
    QProcess py;
    // The system interpreter: HOME is a sandbox here, so user shims may not work.
    const QString python = QFile::exists(QStringLiteral("/usr/bin/python3")) ? QStringLiteral("/usr/bin/python3")
                                                                              : QStringLiteral("python3");
    py.start(python, {QStringLiteral(QV_SOURCE_DIR "/tests/printing/tag_image.py"), QStringLiteral("decode"),
                      file.fileName(), QString::number(key1), QString::number(key2)});
    if (!py.waitForFinished(20000) || py.exitCode() != 0)
        return "decoder failed: " + py.readAllStandardError();
    return py.readAllStandardOutput();
}
