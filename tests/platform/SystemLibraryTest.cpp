#include "platform/dynlib/SystemLibrary.h"

#include <gtest/gtest.h>

using plat::SystemLibrary;

namespace {

using Cosine = double(double);

struct OpenCase {
    const char* soname;
    const char* entry;
    bool ok;
    const char* errorHas; // part of the error, or nothing when ok
};

} // namespace

// A library opens by its soname only; what is missing is named, and a
// missing entry leaves its pointer null rather than pointing anywhere.
TEST(SystemLibrary, OpensBySonameAndNamesWhatIsMissing)
{
    const OpenCase cases[] = {
        {"libm.so.6", "cos", true, ""},
        {"libm.so.6", "qv_no_such_entry", false, "libm.so.6 lacks qv_no_such_entry"},
        {"libqv-no-such-library.so.1", "cos", false, "libqv-no-such-library.so.1 cannot be loaded"},
        // A folder, whatever it names, is never searched.
        {"/lib/x86_64-linux-gnu/libm.so.6", "cos", false, "not a library name"},
        {"./libm.so.6", "cos", false, "not a library name"},
        {"", "cos", false, "not a library name"},
    };
    for (const OpenCase& c : cases) {
        SCOPED_TRACE(std::string(c.soname) + " " + c.entry);
        SystemLibrary lib(c.soname);
        Cosine* fn = reinterpret_cast<Cosine*>(1);
        lib.bind(fn, c.entry);
        EXPECT_EQ(lib.ok(), c.ok);
        if (c.ok) {
            ASSERT_NE(fn, nullptr);
            EXPECT_EQ(fn(0.0), 1.0);
            EXPECT_TRUE(lib.error().isEmpty());
        } else {
            EXPECT_EQ(fn, nullptr);
            EXPECT_TRUE(lib.error().contains(QLatin1String(c.errorHas))) << lib.error().toStdString();
        }
    }
}

// Every missing entry is named, not only the first.
TEST(SystemLibrary, NamesEveryMissingEntry)
{
    SystemLibrary lib("libm.so.6");
    Cosine* a = nullptr;
    Cosine* b = nullptr;
    Cosine* c = nullptr;
    lib.bind(a, "qv_first_missing");
    lib.bind(b, "sin");
    lib.bind(c, "qv_second_missing");
    EXPECT_FALSE(lib.ok());
    EXPECT_NE(b, nullptr);
    EXPECT_EQ(lib.error(), QStringLiteral("The system library libm.so.6 lacks qv_first_missing, qv_second_missing"));
}
