/*
 * Stores and reloads the pen item's extra field, and prepares the test program through a global
 * environment that sets 96 dpi and registers the item classes before the first test runs.
 */
#include "tests/designer/DesignerTestSupport.h"

#include "platform/json/Json.h"

#include <gtest/gtest.h>

void TTestPenItem::SaveToJson(plat::JsonObject& json) const
{
    TDesignBoxBaseItem::SaveToJson(json);
    json.add(QStringLiteral("penWidth"), PenWidth);
}

void TTestPenItem::LoadFromJson(const plat::JsonObject& json)
{
    TDesignBoxBaseItem::LoadFromJson(json);
    // The current width is the fallback, so JSON without this key leaves it unchanged.
    PenWidth = json.getInt(QStringLiteral("penWidth"), PenWidth);
}

void EnsureTestClassesRegistered()
{
    // The static initialiser runs the registration once, however often the function is called.
    static const bool done = [] {
        registerDesignerClasses();
        RegisterDesignItemClass<TTestShapeItem>(QStringLiteral("TTestShapeItem"));
        RegisterDesignItemClass<TTestPenItem>(QStringLiteral("TTestPenItem"));
        return true;
    }();
    (void)done;
}

namespace {
class DesignerEnvironment : public ::testing::Environment {
public:
    void SetUp() override
    {
        SetScreenPixelsPerInch(96);
        EnsureTestClassesRegistered();
    }
};
// Initialised before main, so the environment is known when the tests start; GoogleTest owns and
// deletes it.
const auto* g_env = ::testing::AddGlobalTestEnvironment(new DesignerEnvironment);
} // namespace
