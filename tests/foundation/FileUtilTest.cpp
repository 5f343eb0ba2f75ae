/*
 * Checks the scrambled container files, the cipher beneath them, the integer and string helpers
 * for streams, and the conversion of dialog filters. A saved container is five magic bytes, a
 * brand byte and the scrambled content, which keeps its length. Loading picks the way to read by
 * the first bytes: current container, older container or plain file. Stream strings are a 32-bit
 * character count followed by UTF-16 data, and a count that the data cannot meet gives an empty
 * string.
 */
#include "SettingsFixture.h"

#include "foundation/FileFilter.h"
#include "foundation/FileUtil.h"
#include "platform/rtl/Exception.h"

#include <QBuffer>
#include <QDir>
#include <algorithm>
#include <cstring>

namespace {
// An ASSERT leaves just this helper, not the test that called it, and it needs a void function.
// The file is closed on return, so the caller can read it back at once.
void writeFile(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}
} // namespace

class LockedStream : public SettingsFixture {
protected:
    QString path(const char* name) const { return root.path() + "/" + name; }
};

TEST_F(LockedStream, RoundTripWithTheSameKey)
{
    // The length is given because the content holds a zero byte, at which a plain literal would be
    // cut.
    const QByteArray content("TPF0\x07TJobSet\0with zero and more", 31);
    TLockedStream s;
    s.write(content);
    ASSERT_TRUE(s.SaveToFile(path("job.qzj"), DataFileKey()));
    EXPECT_TRUE(s.Encrypted());
    const QByteArray file = readFile(path("job.qzj"));
    ASSERT_EQ(file.size(), content.size() + 6);
    EXPECT_EQ(file.left(5), QByteArray("\xD1\xE1MDP"));
    EXPECT_EQ(file[5], char(0)); // the maker's own brand
    EXPECT_NE(file.mid(6), content);

    TLockedStream back;
    ASSERT_TRUE(back.LoadFromFile(path("job.qzj"), DataFileKey()));
    EXPECT_TRUE(back.Encrypted());
    EXPECT_EQ(back.Content(), content);
    // A container leaves the position at the start, whereas a plain file below leaves it at the
    // end.
    EXPECT_EQ(back.Position(), 0);

    TLockedStream wrong;
    // A wrong key is not detected: the load succeeds with the right size and garbled content, so
    // true does not prove that the key fits.
    ASSERT_TRUE(wrong.LoadFromFile(path("job.qzj"), DataFileKey() ^ 0x0101));
    EXPECT_EQ(wrong.Size(), content.size());
    EXPECT_NE(wrong.Content(), content);
}

TEST_F(LockedStream, EmptyPlainOldAndForeignBrand)
{
    TLockedStream s;
    ASSERT_TRUE(s.SaveToFile(path("empty"), 1234));
    EXPECT_EQ(readFile(path("empty")).size(), 6);
    ASSERT_TRUE(s.LoadFromFile(path("empty"), 1234));
    EXPECT_EQ(s.Size(), 0);
    EXPECT_TRUE(s.Encrypted());

    writeFile(path("plain.txt"), "just text");
    // Without the magic bytes the file is taken as it is and the key is ignored. Saving it again
    // turns it into a container.
    ASSERT_TRUE(s.LoadFromFile(path("plain.txt"), 1234));
    EXPECT_FALSE(s.Encrypted());
    EXPECT_EQ(s.Data(), "just text");
    EXPECT_EQ(s.Position(), 9);
    ASSERT_TRUE(s.SaveToFile(path("plain.txt"), 1234));
    EXPECT_TRUE(readFile(path("plain.txt")).startsWith("\xD1\xE1MDP"));

    writeFile(path("short"), "\xD0\xE1M"); // shorter than a header: plain
    ASSERT_TRUE(s.LoadFromFile(path("short"), 1234));
    EXPECT_EQ(s.Content(), QByteArray("\xD0\xE1M"));

    // The older form has no brand byte and is read with its own key, not the 1234 passed in.
    // Encrypted() is false for it, although the bytes on disk are scrambled.
    writeFile(path("old"), QByteArray("\xD0\xE1MDP") + ScrambleBytes("older content", OldContainerKey()));
    ASSERT_TRUE(s.LoadFromFile(path("old"), 1234));
    EXPECT_FALSE(s.Encrypted());
    EXPECT_EQ(s.Content(), QByteArray("older content"));

    writeFile(path("brand"), TLockedStream::MakeContainer("abc", 99, 3));
    ASSERT_TRUE(s.LoadFromFile(path("brand"), 99));
    EXPECT_EQ(s.Content(), QByteArray("abc"));
    // An empty name returns false, while a missing file throws.
    EXPECT_FALSE(s.LoadFromFile(QString(), 99));
}

TEST_F(LockedStream, ErrorsAreClearAndLoseNothing)
{
    TLockedStream s;
    // Caught by hand rather than with EXPECT_THROW, because the start of the message is checked
    // too.
    try {
        s.LoadFromFile(path("missing.qzj"), 1);
        FAIL();
    } catch (const plat::EStreamError& e) {
        EXPECT_TRUE(e.Message().startsWith("Unable to read " + path("missing.qzj") + ": "));
    }
    writeFile(path("cut"), "\xD1\xE1MDP"); // the current magic without its brand byte
    try {
        s.LoadFromFile(path("cut"), 1);
        FAIL();
    } catch (const plat::EStreamError& e) {
        EXPECT_TRUE(e.Message().startsWith(path("cut") + " seems corrupted: "));
    }
    EXPECT_EQ(s.Size(), 0);

    // A save that cannot finish leaves the old file as it was.
    writeFile(path("keep.qzj"), "old content");
    // A folder at the target path cannot be replaced by a file, which makes the second save fail;
    // the first fails for lack of a parent folder.
    QDir().mkpath(path("keep.qzj.dir"));
    EXPECT_THROW(s.SaveToFile(path("no/such/folder/x.qzj"), 1), plat::EStreamError);
    EXPECT_THROW(s.SaveToFile(path("keep.qzj.dir"), 1), plat::EStreamError);
    EXPECT_EQ(readFile(path("keep.qzj")), QByteArray("old content"));
}

TEST_F(LockedStream, ContainerKeysAreSettings)
{
    EXPECT_EQ(DataFileKey(), DefaultDataFileKey);
    // The setting overrides the built-in default. Changing it makes containers saved with the
    // former key load as garbage.
    ASSERT_TRUE(WriteRegInteger(0, "settings\\Obfuscation", "DataFileKey", 0x1234));
    EXPECT_EQ(DataFileKey(), 0x1234);
}

TEST(ScrambleAlgorithm, InverseAndKeyed)
{
    QByteArray all;
    // 7 shares no factor with 256, so the first 256 steps already produce each byte value once.
    for (int i = 0; i < 1000; ++i)
        all += char(i * 7);
    for (uint16_t key : {0, 1, 0x5C2E, 0xFFFF}) {
        const QByteArray s = ScrambleBytes(all, key);
        EXPECT_EQ(s.size(), all.size());
        EXPECT_EQ(UnscrambleBytes(s, key), all);
    }
    EXPECT_NE(ScrambleBytes(all, 1), ScrambleBytes(all, 2));
    // The register is fed back: one changed byte changes everything after it.
    QByteArray changed = all;
    changed[10] = char(changed[10] ^ 1);
    // The comparison starts at byte 11, after the changed one, so a difference there can come only
    // from the register.
    const QByteArray a = ScrambleBytes(all, 5), b = ScrambleBytes(changed, 5);
    EXPECT_EQ(a.left(10), b.left(10));
    EXPECT_NE(a.mid(11, 20), b.mid(11, 20));
}

// The register steps modulo 2^16 for every value; large ones once overflowed
// an int product (undefined behaviour, caught by UBSan in scripts/sanitize).
TEST(ScrambleAlgorithm, RegisterStepsModulo65536)
{
    for (uint32_t key : {0x0000u, 0x7FFFu, 0x8000u, 0xFEFFu, 0xFFFFu}) {
        for (uint32_t c : {0x00u, 0x01u, 0x7Fu, 0xFFu}) {
            // The first output byte is the input XOR the high byte of the key, so this input
            // forces the output to be c. For key 0x7FFF and c 0x01 the input is 0x7E.
            const uint8_t in[2] = {uint8_t(c ^ (key >> 8)), 0};
            uint8_t out[2] = {};
            ScrambleBytes(in, out, 2, uint16_t(key));
            ASSERT_EQ(out[0], c);
            // The second input byte is 0, so out[1] shows the high byte of the stepped register.
            // For key 0 and c 0 the register becomes 22719 = 0x58BF and out[1] is 0x58. Unsigned
            // arithmetic is needed: 65535 * 52845 passes the int limit but fits in 32 bits.
            const uint32_t next = (((key + c) & 0xFFFF) * 52845u + 22719u) & 0xFFFF;
            EXPECT_EQ(out[1], uint8_t(next >> 8)) << key << " " << c;
        }
    }
}

TEST(StreamHelpers, IntegersAndStrings)
{
    QBuffer buf;
    buf.open(QIODevice::ReadWrite);
    EXPECT_TRUE(WriteStreamInt(buf, -2));
    EXPECT_TRUE(WriteStreamString(buf, QString()));
    EXPECT_TRUE(WriteStreamString(buf, QString::fromUtf8("h\u00E9\u4E2D")));
    // Bytes 0 to 3 hold -2 and bytes 4 to 7 the zero count of the empty string. The next string
    // follows as count 3 and three little-endian units, so U+4E2D is stored as 2D 4E.
    EXPECT_EQ(buf.data().mid(4, 4), QByteArray(4, '\0'));
    EXPECT_EQ(buf.data().mid(8), QByteArray("\x03\0\0\0h\0\xE9\0\x2D\x4E", 10));
    buf.seek(0);
    EXPECT_EQ(ReadStreamInt(buf), -2);
    EXPECT_EQ(ReadStreamString(buf), QString());
    EXPECT_EQ(ReadStreamString(buf), QString::fromUtf8("h\u00E9\u4E2D"));
    // Reading at the end gives 0, which a caller cannot tell from a stored 0.
    EXPECT_EQ(ReadStreamInt(buf), 0); // at the end

    // The first row claims 3 characters, 6 bytes, but holds 4. The literal before "ab" is split
    // because a hex escape would otherwise take in those letters.
    struct {
        QByteArray bytes;
        const char* why;
    } bad[] = {
        {QByteArray("\x03\0\0\0h\0e\0", 8), "ends inside the characters"},
        {QByteArray("\xFF\xFF\xFF\x7F", 4), "huge count"},
        {QByteArray("\xFE\xFF\xFF\xFF" "ab", 6), "negative count"},
        {QByteArray("\x01\0", 2), "ends inside the count"},
    };
    for (const auto& c : bad) {
        QBuffer b;
        b.setData(c.bytes);
        b.open(QIODevice::ReadOnly);
        EXPECT_EQ(ReadStreamString(b), QString()) << c.why;
    }
    QBuffer ro;
    ro.open(QIODevice::ReadOnly);
    EXPECT_FALSE(WriteStreamInt(ro, 1));
    EXPECT_FALSE(WriteStreamString(ro, "x"));
}

namespace {
// A stream that cannot seek nor tell its size (a pipe), and remembers the
// largest read it was asked for.
class PipeLike : public QIODevice {
public:
    // Unbuffered, so that readData sees the sizes the reader asks for instead of those of
    // QIODevice's own buffer.
    explicit PipeLike(const QByteArray& bytes) : m_bytes(bytes) { open(QIODevice::ReadOnly | QIODevice::Unbuffered); }
    bool isSequential() const override { return true; }
    qint64 largestRead = 0;

protected:
    qint64 readData(char* data, qint64 maxSize) override
    {
        largestRead = std::max(largestRead, maxSize);
        // Hands out what is left, and 0 bytes once the data is used up.
        const qint64 n = std::min<qint64>(maxSize, m_bytes.size() - m_pos);
        memcpy(data, m_bytes.constData() + m_pos, size_t(n));
        m_pos += n;
        return n;
    }
    qint64 writeData(const char*, qint64) override { return -1; }

private:
    QByteArray m_bytes;
    qint64 m_pos = 0;
};
} // namespace

// A forged count on a stream that cannot seek is read in bounded chunks
// rather than asking for (and allocating) what the count claims.
TEST(StreamHelpers, ForgedCountOnAPipeIsReadInBoundedChunks)
{
    // The second count is 0x100000 characters, or 2 MiB, so reading it in one go would break the
    // limit of 1 MiB checked below.
    const struct { QByteArray bytes; QString expected; } cases[] = {
        {QByteArray("\xFF\xFF\xFF\x7F" "abcd", 8), QString()},
        {QByteArray("\x00\x00\x10\x00" "ab", 6), QString()},
        {QByteArray("\x02\0\0\0h\0i\0", 8), QStringLiteral("hi")},
    };
    for (const auto& c : cases) {
        PipeLike pipe(c.bytes);
        EXPECT_EQ(ReadStreamString(pipe), c.expected);
        EXPECT_LE(pipe.largestRead, 1 << 20);
    }
    // The bound must not cut short a long string that is really there: two bytes x make one
    // character, so 262144 bytes give 131072.
    QByteArray big("\x00\x00\x02\x00", 4); // 131072 characters, all there
    big += QByteArray(2 * 131072, 'x');
    PipeLike pipe(big);
    EXPECT_EQ(ReadStreamString(pipe).size(), 131072);
}


// A dialog filter's description shows its patterns once, however it was written.
TEST(FileFilters, DescriptionsShowTheirPatternsOnce)
{
    // Descriptions and patterns alternate between the bars, and semicolons become spaces. Patterns
    // are added just where the description does not show them yet.
    EXPECT_EQ(QtFileFilters(QStringLiteral("Excel Workbooks|*.xls;*.xlsx|Tab Delimited Files (*.txt)|*.txt|"
                                           "Saved Import Macro (*.xli2)|*.xli2")),
              QStringList({QStringLiteral("Excel Workbooks (*.xls *.xlsx)"), QStringLiteral("Tab Delimited Files (*.txt)"),
                           QStringLiteral("Saved Import Macro (*.xli2)")}));
    EXPECT_EQ(QtFileFilters(QStringLiteral("All Files (*.*)|*.*")), QStringList({QStringLiteral("All Files (*.*)")}));
    // A last description without patterns is dropped.
    EXPECT_EQ(QtFileFilters(QStringLiteral("Text files|*.txt|dangling")), QStringList({QStringLiteral("Text files (*.txt)")}));
    EXPECT_TRUE(QtFileFilters(QString()).isEmpty());
}
