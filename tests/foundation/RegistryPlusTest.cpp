/*
 * Writes registry values and keys with TRegistry and TRegIniFile and reads them back in other
 * forms, so storing, text conversion and key handling are checked together. The fixture gives the
 * test an empty registry of its own and then creates and opens one key, from which the relative
 * names in the tests start. Failures are expected either as an exception with an exact message or
 * as a false result together with LastError.
 */
#include "SettingsFixture.h"

#include "foundation/RegistryPlus.h"

using namespace plat;

class RegistryPlus : public SettingsFixture {
protected:
    void SetUp() override
    {
        // Has to run first: it points the registry at this test's temporary folder and resets the
        // hives, so the key opened below lands there.
        SettingsFixture::SetUp();
        ASSERT_TRUE(reg.OpenKey("\\Software\\Test", true));
    }
    TRegistry reg;
};

TEST_F(RegistryPlus, ValueTextForms)
{
    reg.WriteInteger("Int", 10);
    // char(255) is negative where char is signed, so the FF expected below also shows that the
    // byte is formatted as unsigned.
    const char bytes[] = {1, 2, char(255)};
    reg.WriteBinaryData("Bin", bytes, 3);
    reg.WriteString("Str", "text");
    EXPECT_EQ(reg.GetDataAsString("Int"), "10");
    // With true the text names its type: 10 becomes eight hex digits behind "dword:", while a
    // string stays bare.
    EXPECT_EQ(reg.GetDataAsString("Int", true), "dword:0000000A");
    EXPECT_EQ(reg.GetDataAsString("Bin"), "01,02,FF");
    EXPECT_EQ(reg.GetDataAsString("Bin", true), "hex:01,02,FF");
    EXPECT_EQ(reg.GetDataAsString("Str", true), "text");
    EXPECT_EQ(reg.GetDataAsString("Missing"), "");
    // A 64-bit integer has no type of its own here: its bytes in binary form.
    RegistryHive::forRoot(HKEY_CURRENT_USER)->setValue("Software\\Test", "Q", RegValue{REG_QWORD, QByteArray("\x01\0\0\0\0\0\0\0", 8)});
    EXPECT_EQ(reg.GetDataType("Q"), rdUnknown);
    EXPECT_EQ(reg.GetDataAsString("Q", true), "hex:01,00,00,00,00,00,00,00");
    EXPECT_EQ(reg.GetDataType("Int"), rdInteger);
    EXPECT_EQ(reg.GetDataSize("Bin"), 3);
    // -1 cannot be taken for a size, whereas the text form of a missing value is just an empty
    // string.
    EXPECT_EQ(reg.GetDataSize("Missing"), -1);
    EXPECT_EQ(RegTypeFromDataType(rdLittleEndianInteger), REG_DWORD);
    EXPECT_EQ(RegTypeFromDataType(rdInt64), REG_NONE);
}

TEST_F(RegistryPlus, TypedReadsAndTheirErrors)
{
    reg.WriteString("Str", "text");
    reg.WriteFloat("F", 2.5);
    reg.WriteDateTime("D", 46370.25);
    reg.WriteCurrency("C", 12.3456);
    reg.WriteBool("B", true);
    EXPECT_EQ(reg.ReadString("Missing"), "");
    EXPECT_DOUBLE_EQ(reg.ReadFloat("F"), 2.5);
    EXPECT_DOUBLE_EQ(reg.ReadDateTime("D"), 46370.25);
    EXPECT_DOUBLE_EQ(reg.ReadCurrency("C"), 12.3456);
    EXPECT_TRUE(reg.ReadBool("B"));
    reg.WriteString("Empty", "");
    // Caught by hand rather than with EXPECT_THROW because the message is compared too; FAIL ends
    // the test if nothing is thrown.
    try {
        reg.ReadInteger("Empty");
        FAIL();
    } catch (const ERegistryException& e) {
        EXPECT_EQ(e.Message(), "Invalid data type for 'Empty'");
    }
    EXPECT_THROW(reg.ReadInteger("Str"), ERegistryException); // larger than an integer
    try {
        reg.ReadInteger("Missing");
        FAIL();
    } catch (const ERegistryException& e) {
        EXPECT_EQ(e.Message(), "Failed to get data for 'Missing'");
    }
    EXPECT_THROW(reg.ReadFloat("Str"), ERegistryException);
    EXPECT_THROW(reg.ReadString("F"), ERegistryException);
    char small[4];
    // The stored float needs more than the four bytes offered, which is an error. A missing value
    // is none: it gives a count of 0.
    EXPECT_THROW(reg.ReadBinaryData("F", small, 4), ERegistryException);
    EXPECT_EQ(reg.ReadBinaryData("Missing", small, 4), 0);

    TRegistry ro;
    // Opens the same key for reading only, so the read succeeds and the write below raises. Such
    // an open does not create a missing key either.
    ASSERT_TRUE(ro.OpenKeyReadOnly("\\Software\\Test"));
    EXPECT_EQ(ro.Access(), KEY_READ);
    EXPECT_EQ(ro.ReadString("Str"), "text");
    try {
        ro.WriteString("Str", "x");
        FAIL();
    } catch (const ERegistryException& e) {
        EXPECT_EQ(e.Message(), "Failed to set data for 'Str'");
    }
    EXPECT_FALSE(ro.OpenKeyReadOnly("\\Software\\Nothing"));
}

TEST_F(RegistryPlus, PathsRenameAndMove)
{
    // The backslash that makes the path given to OpenKey start at the root is not part of the
    // reported path.
    EXPECT_EQ(reg.CurrentPath(), "Software\\Test");
    ASSERT_TRUE(reg.OpenKey("Sub", true)); // relative to the open key
    EXPECT_EQ(reg.CurrentPath(), "Software\\Test\\Sub");
    reg.WriteString("a", "1");
    ASSERT_TRUE(reg.OpenKey("\\Software\\Test", false));
    EXPECT_TRUE(reg.KeyExists("Sub"));
    EXPECT_TRUE(reg.HasSubKeys());

    reg.WriteString("old", "x");
    reg.WriteString("taken", "y");
    reg.RenameValue("old", "taken"); // onto an existing name: nothing changes
    EXPECT_EQ(reg.ReadString("old"), "x");
    reg.RenameValue("old", "new");
    EXPECT_FALSE(reg.ValueExists("old"));
    EXPECT_EQ(reg.ReadString("new"), "x");

    // With false the source stays, so this is a copy, values included: "a" is read from Copy
    // below.
    reg.MoveKey("Sub", "Copy", false);
    EXPECT_TRUE(reg.KeyExists("Sub"));
    EXPECT_TRUE(reg.KeyExists("Copy"));
    reg.WriteString("", "default");
    ASSERT_TRUE(reg.OpenKey("Copy", false));
    EXPECT_EQ(reg.ReadString("a"), "1");
    ASSERT_TRUE(reg.OpenKey("\\Software\\Test", false));
    ASSERT_TRUE(reg.OpenKey("Sub", false));
    // Sub and Copy now differ in "a", so a refused move can be told from one that overwrote Copy.
    reg.WriteString("a", "changed");
    ASSERT_TRUE(reg.OpenKey("\\Software\\Test", false));
    reg.MoveKey("Sub", "Copy", true); // onto an existing key: nothing changes
    EXPECT_TRUE(reg.KeyExists("Sub"));
    ASSERT_TRUE(reg.OpenKey("Copy", false));
    EXPECT_EQ(reg.ReadString("a"), "1");
    ASSERT_TRUE(reg.OpenKey("\\Software\\Test", false));
    reg.MoveKey("Sub", "Moved", true);
    EXPECT_FALSE(reg.KeyExists("Sub"));
    EXPECT_TRUE(reg.KeyExists("Moved"));
}

TEST_F(RegistryPlus, DeleteKeyIsRecursive)
{
    // The parents A and A\B do not exist yet and are made on the way.
    reg.CreateKey("A\\B\\C");
    reg.CreateKey("A\\D");
    EXPECT_EQ(reg.CurrentPath(), "Software\\Test"); // CreateKey leaves the open key
    EXPECT_TRUE(reg.DeleteKey("A"));
    EXPECT_FALSE(reg.KeyExists("A"));
    EXPECT_FALSE(reg.DeleteKey("A"));
    EXPECT_EQ(reg.LastError(), ERROR_FILE_NOT_FOUND);
    EXPECT_FALSE(reg.GetLastErrorMsg().isEmpty());
    EXPECT_EQ(reg.GetRootKeyName(), "HKEY_CURRENT_USER");
}

// As the rows show, versions above 5.2 qualify and versions below it do not, whatever the other
// numbers are (5.1 with service pack 3, 4.9). Version 5.2 itself needs a service pack or a nonzero
// architecture.
TEST(RegistryPlusSystem, UseRegDeleteKeyExRule)
{
    struct {
        int major, minor, sp, arch;
        bool use;
    } cases[] = {
        {5, 1, 3, 0, false}, {6, 0, 0, 0, true}, {10, 0, 0, 9, true}, {5, 2, 0, 0, false},
        {5, 2, 0, 9, true},  {5, 2, 1, 0, true}, {5, 3, 0, 0, true},  {4, 9, 9, 9, false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ComputeUseRegDeleteKeyEx(c.major, c.minor, c.sp, c.arch), c.use) << c.major << "." << c.minor;
}

TEST_F(RegistryPlus, IniFileClassAndSaveRestore)
{
    TRegIniFile ini("Software\\IniTest");
    ini.WriteString("Sec", "s", "text");
    ini.WriteInteger("Sec", "i", 12);
    ini.WriteBool("Sec", "b", true);
    EXPECT_EQ(ini.ReadString("Sec", "s", ""), "text");
    EXPECT_EQ(ini.ReadString("Sec", "missing", "def"), "def");
    EXPECT_EQ(ini.ReadString("NoSec", "s", "def"), "def");
    EXPECT_EQ(ini.ReadInteger("Sec", "i", 0), 12);
    // Text that is no number gives the default 5, where ReadInteger of TRegistry raises an
    // exception.
    EXPECT_EQ(ini.ReadInteger("Sec", "s", 5), 5);
    EXPECT_TRUE(ini.ReadBool("Sec", "b", false));
    QStringList l;
    ini.ReadSections(l);
    EXPECT_EQ(l, QStringList{"Sec"});
    ini.ReadSectionValues("Sec", l);
    EXPECT_EQ(l, (QStringList{"s=text", "i=12", "b=1"}));
    // The section calls must leave the ini key open; otherwise the next section name would be
    // looked up inside Sec.
    EXPECT_EQ(ini.CurrentPath(), "Software\\IniTest");

    const QString file = root.path() + "/key.txt";
    // The empty name stands for the open key itself, which is saved with its sections before Sec
    // is erased.
    ASSERT_TRUE(ini.SaveKey("", file));
    ini.EraseSection("Sec");
    // The list still holds the three values read above, so an empty result also shows that it is
    // cleared first.
    ini.ReadSections(l);
    EXPECT_TRUE(l.isEmpty());
    ASSERT_TRUE(ini.RestoreKey("", file));
    EXPECT_EQ(ini.ReadString("Sec", "s", ""), "text");
    EXPECT_FALSE(ini.RegistryConnect("\\\\other"));
    EXPECT_EQ(ini.LastError(), ERROR_NOT_SUPPORTED);
}
