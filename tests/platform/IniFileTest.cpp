#include "platform/ini/IniFile.h"

#include <QFile>
#include <QDir>
#include <QFileInfo>
#include <QLockFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace plat;

namespace {
QByteArray readAll(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}
void writeAll(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}
} // namespace

TEST(IniFileTest, ReadsLikeTheProfileRoutines)
{
    IniFile ini;
    ini.setContent("; comment\r\n[Main]\r\n  Name = \"quoted value\" \r\nCount=3\r\n[Other]\r\nname=x\r\n");
    EXPECT_EQ(ini.readString("MAIN", "name"), "quoted value");
    EXPECT_EQ(ini.readString("main", "COUNT"), "3");
    EXPECT_EQ(ini.readString("Main", "missing", "def"), "def");
    EXPECT_EQ(ini.sections(), (QStringList{"Main", "Other"}));
    EXPECT_EQ(ini.names("main"), (QStringList{"Name", "Count"}));
    EXPECT_EQ(ini.sectionValues("Other"), QStringList{"name=x"});
    EXPECT_FALSE(ini.isModified());
}

TEST(IniFileTest, EditsKeepOtherLinesAsWritten)
{
    IniFile ini;
    const QByteArray original = "; keep me\r\n[A]\r\nx = 1 ; not a comment\r\n\r\n[B]\r\ny=2\r\n";
    ini.setContent(original);
    EXPECT_EQ(ini.content(), original);
    ini.writeString("a", "z", "3");   // appended after the section's last line
    ini.writeString("B", "Y", "20");  // the name keeps its written case
    ini.writeString("C", "w", "4");   // a new section at the end
    EXPECT_EQ(ini.content(), QByteArray("; keep me\r\n[A]\r\nx = 1 ; not a comment\r\nz=3\r\n\r\n[B]\r\ny=20\r\n\r\n[C]\r\nw=4\r\n"));
    EXPECT_TRUE(ini.deleteValue("A", "x"));
    EXPECT_TRUE(ini.eraseSection("b"));
    EXPECT_FALSE(ini.eraseSection("b"));
    EXPECT_EQ(ini.content(), QByteArray("; keep me\r\n[A]\r\nz=3\r\n\r\n[C]\r\nw=4\r\n"));
}

TEST(IniFileTest, SavesOnlyChangesAtomicallyAndKeepsAnsi)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("sub/x.ini");
    {
        IniFile ini(path);
        EXPECT_TRUE(ini.save()); // nothing changed: no file
        EXPECT_FALSE(QFileInfo::exists(path));
        ini.writeString("S", "k", "v");
        ASSERT_TRUE(ini.save());
    }
    EXPECT_EQ(readAll(path), QByteArray("[S]\r\nk=v\r\n"));

    const QString ansi = dir.filePath("ansi.ini");
    writeAll(ansi, "[S]\nname=caf\xE9\n");
    IniFile a(ansi);
    EXPECT_EQ(a.readString("S", "name"), QString::fromUtf8("caf\u00E9"));
    a.writeString("S", "other", QString::fromUtf8("\u00FC"));
    ASSERT_TRUE(a.save());
    EXPECT_EQ(readAll(ansi), QByteArray("[S]\nname=caf\xE9\nother=\xFC\n"));
}

// A line break in a written value, name or section would inject lines of its
// own (a value "x\r\n[Admin]\r\nKey=1" became a section): refused, nothing written.
TEST(IniFileTest, RefusesTextThatWouldNotReadBackAsOneLine)
{
    const struct { const char* section; const char* name; const char* value; } refused[] = {
        {"S", "k", "x\r\n[Admin]\r\nKey=1"}, {"S", "k", "a\nb"}, {"S", "k", "a\rb"},
        {"S", "k\n[T]", "v"}, {"S\nx", "k", "v"}, {"S", "k=j", "v"}, {"S]x", "k", "v"},
    };
    for (const auto& r : refused) {
        IniFile ini;
        ini.setContent("[S]\r\nk=old\r\n");
        EXPECT_FALSE(ini.writeString(r.section, r.name, r.value)) << r.section << "/" << r.name << "/" << r.value;
        EXPECT_FALSE(ini.isModified());
        EXPECT_EQ(ini.content(), QByteArray("[S]\r\nk=old\r\n"));
        EXPECT_EQ(ini.sections(), QStringList{"S"});
    }
    IniFile ini;
    EXPECT_TRUE(ini.writeString("S", "k", "a = [b] ; c"));
    EXPECT_EQ(ini.readString("S", "k"), "a = [b] ; c");
}

// A Windows-1252 file keeps its code page while the text fits it; text it
// cannot hold turns the file into UTF-8 with a byte-order mark.
TEST(IniFileTest, AnsiFileTakesUtf8WhenTheCodePageCannotHoldTheText)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("ansi.ini");
    writeAll(path, "[S]\nname=caf\xE9\n");
    IniFile a(path);
    a.writeString("S", "euro", QString::fromUtf8("\u20AC"));
    ASSERT_TRUE(a.save());
    EXPECT_EQ(readAll(path), QByteArray("[S]\nname=caf\xE9\neuro=\x80\n"));
    a.writeString("S", "greek", QString::fromUtf8("\u03A9"));
    ASSERT_TRUE(a.save());
    EXPECT_EQ(readAll(path), QByteArray("\xEF\xBB\xBF[S]\nname=caf\xC3\xA9\neuro=\xE2\x82\xAC\ngreek=\xCE\xA9\n"));
    IniFile b(path);
    EXPECT_EQ(b.readString("S", "greek"), QString::fromUtf8("\u03A9"));
    EXPECT_EQ(b.readString("S", "name"), QString::fromUtf8("caf\u00E9"));
}

TEST(IniFileTest, UpdateMergesWithWhatIsOnDisk)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("shared.ini");
    IniFile stale(path); // read before the other writer
    ASSERT_TRUE(IniFile::update(path, [](IniFile& f) { f.writeString("S", "a", "1"); }));
    ASSERT_TRUE(IniFile::update(path, [](IniFile& f) { f.writeString("S", "b", "2"); }));
    IniFile fresh(path);
    EXPECT_EQ(fresh.readString("S", "a"), "1");
    EXPECT_EQ(fresh.readString("S", "b"), "2");
    EXPECT_EQ(stale.readString("S", "a"), QString());
}

// The process's parsed copy follows the file on disk: another writer's save
// (a new file) and an edit in place (a new size) are both seen, and while
// nothing changed the copy is the one read before.
TEST(IniFileTest, SharedCopyIsReadAgainOnlyWhenTheFileChanged)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("machine.ini");
    writeAll(path, "[S]\r\na=1\r\n");
    const auto first = IniFile::shared(path);
    EXPECT_EQ(first->readString("S", "a"), "1");
    EXPECT_EQ(IniFile::shared(path), first);

    ASSERT_TRUE(IniFile::update(path, [](IniFile& f) { f.writeString("S", "a", "2"); })); // the other program
    EXPECT_EQ(IniFile::shared(path)->readString("S", "a"), "2");
    EXPECT_EQ(first->readString("S", "a"), "1"); // a copy held elsewhere stays as read

    {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::ReadWrite | QIODevice::Truncate));
        f.write("[S]\r\na=345\r\n");
    }
    EXPECT_EQ(IniFile::shared(path)->readString("S", "a"), "345");

    ASSERT_TRUE(IniFile::sharedUpdate(path, [](IniFile& f) { f.writeString("S", "b", "x"); }));
    EXPECT_EQ(IniFile(path).readString("S", "b"), "x");
    EXPECT_EQ(IniFile(path).readString("S", "a"), "345");
    QFile::remove(path);
    EXPECT_FALSE(IniFile::shared(path)->valueExists("S", "a"));
}

// A batch holds the lock from its start and writes once at its end; reads
// inside it see its values, the file and the other program see none before.
TEST(IniFileTest, BatchWritesOnceAtItsEndUnderTheLock)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("machine.ini");
    writeAll(path, "[S]\r\nkeep=1\r\n");
    const QByteArray before = readAll(path);
    {
        IniFile::Batch batch(path);
        QLockFile other(path + ".lock");
        EXPECT_FALSE(other.tryLock(0));
        {
            IniFile::Batch inner(path); // nested: the outer one saves
            for (int i = 0; i < 50; ++i)
                ASSERT_TRUE(IniFile::sharedUpdate(path, [i](IniFile& f) { f.writeString("S", QString("v%1").arg(i), QString::number(i)); }));
        }
        EXPECT_EQ(IniFile::shared(path)->readString("S", "v49"), "49");
        EXPECT_EQ(readAll(path), before);
    }
    QLockFile other(path + ".lock");
    EXPECT_TRUE(other.tryLock(0));
    other.unlock();
    IniFile disk(path);
    EXPECT_EQ(disk.readString("S", "keep"), "1");
    for (int i = 0; i < 50; ++i)
        EXPECT_EQ(disk.readString("S", QString("v%1").arg(i)), QString::number(i));
}

// The generation tells whether what the shared copy reads may have changed:
// it moves with another writer's save, an edit in place, a change made
// here (in a batch too) and a batch whose save failed, and stays for reads,
// writes that change nothing and a batch's own save.
TEST(IniFileTest, SharedGenerationMovesWithEveryChangeOfTheContent)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("machine.ini");
    writeAll(path, "[S]\r\na=1\r\n");
    uint64_t g = IniFile::sharedGeneration(path);
    EXPECT_NE(g, 0u);
    auto moved = [&] {
        const uint64_t now = IniFile::sharedGeneration(path);
        const bool changed = now != g;
        g = now;
        return changed;
    };
    EXPECT_EQ(IniFile::shared(path)->readString("S", "a"), "1");
    EXPECT_FALSE(moved());
    ASSERT_TRUE(IniFile::sharedUpdate(path, [](IniFile& f) { f.writeString("S", "a", "1"); }));
    EXPECT_FALSE(moved()); // nothing changed
    ASSERT_TRUE(IniFile::sharedUpdate(path, [](IniFile& f) { f.writeString("S", "a", "2"); }));
    EXPECT_TRUE(moved());
    ASSERT_TRUE(IniFile::update(path, [](IniFile& f) { f.writeString("S", "a", "3"); })); // the other program
    EXPECT_TRUE(moved());
    {
        IniFile::Batch batch(path);
        EXPECT_FALSE(moved());
        ASSERT_TRUE(IniFile::sharedUpdate(path, [](IniFile& f) { f.writeString("S", "b", "x"); }));
        EXPECT_TRUE(moved());
        ASSERT_TRUE(batch.commit());
        EXPECT_FALSE(moved()); // the file now holds what was read already
    }
    EXPECT_FALSE(moved());
    {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::ReadWrite | QIODevice::Truncate));
        f.write("[S]\r\na=345\r\n");
    }
    EXPECT_TRUE(moved());
    {
        IniFile::Batch batch(path);
        ASSERT_TRUE(IniFile::sharedUpdate(path, [](IniFile& f) { f.writeString("S", "c", "y"); }));
        EXPECT_TRUE(moved());
        // The save fails: the batch's changes are dropped, and so is what was read in it.
        ASSERT_TRUE(QFile::remove(path));
        ASSERT_TRUE(QDir().mkpath(path));
        QString error;
        EXPECT_FALSE(batch.commit(&error));
        EXPECT_TRUE(moved());
        EXPECT_FALSE(IniFile::shared(path)->valueExists("S", "c"));
        ASSERT_TRUE(QDir().rmdir(path));
    }
}
