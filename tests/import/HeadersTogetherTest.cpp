// The import engine's headers and the foundation's event and colour headers
// meet in the import windows: they must compile together.
#include "foundation/QzEventTypes.h"
#include "foundation/classGraphicUtils.h"
#include "import/classCellOutput.h"

#include <gtest/gtest.h>

TEST(ImportHeaders, ColourTypeIsThePlatformOne)
{
    static_assert(std::is_same_v<TColor, plat::Color>);
    TOutputStream s;
    s.SetColor(TGraphicUtils::getLineColour(0));
    EXPECT_EQ(s.Color(), TGraphicUtils::getLineColour(0));
}
