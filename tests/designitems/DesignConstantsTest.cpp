// Design constants, bit helpers and zoom choices shared by the designers.
#include "designitems/constants_design.h"
#include "designitems/constants_patchPanel.h"
#include "designitems/functions_Bitwise.h"

#include <gtest/gtest.h>

// Checks the shared conversions, code lookups, bit helpers, zoom list and patch panel tables
// against fixed expected values. The tests share no state, so they can run in any order. Several
// cases pin what unknown, empty or out-of-range input gives, because the lookups answer with a
// default there instead of failing.
TEST(DesignConstants, ConversionsAndLookups)
{
    // One inch is 25400 µm, so 1.5 inches give 38100.
    EXPECT_EQ(InchesToMu(1.5), 38100);
    // A product just below a whole number is cut down, not rounded up.
    EXPECT_EQ(InchesToMu(0.99999 / 25400.0 * 100), 99);
    EXPECT_DOUBLE_EQ(MuToInches(25400), 1.0);
    EXPECT_DOUBLE_EQ(MMToInches(50.8), 2.0);
    EXPECT_EQ(MeasurementUnitToSystem(unitInch), TDesignMeasurementSystem::dbImperial);
    EXPECT_EQ(MeasurementUnitToSystem(unitMM), TDesignMeasurementSystem::dbMetric);

    struct {
        const char* code;
        TMaterialType type;
    } materials[] = {{"g3", matAdhesive}, {"G3", matAdhesive}, {"k4", matNonAdhesive}, {"X9", matNonAdhesive},
                     {"", matNonAdhesive}};
    // Case does not matter in a code, and an unknown or empty one falls back to matNonAdhesive.
    for (const auto& m : materials)
        EXPECT_EQ(MaterialTypeFromCode(QString::fromLatin1(m.code)), m.type) << m.code;

    struct {
        const char* text;
        TAlignment a;
    } alignments[] = {{"Right", TAlignment::taRightJustify}, {"Left", TAlignment::taLeftJustify},
                      {"centre", TAlignment::taCenter},      {"", TAlignment::taCenter},
                      {"l", TAlignment::taCenter},           {"r", TAlignment::taCenter}};
    // Single letters are not taken as short forms: "l" and "r" end centred, just like an empty
    // text.
    for (const auto& c : alignments)
        EXPECT_EQ(AlignmentFromStr(QString::fromLatin1(c.text)), c.a) << c.text;

    // isFirst is bit value 1 and isLast is 2. In 6 = 4 + 2 the 4 has no position and is dropped
    // without an error.
    EXPECT_EQ(IntToGroupPositions(6), TLabelGroupPositions{isLast});
    EXPECT_EQ(IntToGroupPositions(3), (TLabelGroupPositions{isFirst, isLast}));
    EXPECT_EQ(GroupPositionsToInt(TLabelGroupPositions{isFirst, isLast}), 3);
    EXPECT_EQ(GroupPositionsToInt(IntToGroupPositions(2)), 2);
}

TEST(DesignConstants, BitHelpersTakeTheBitModulo32)
{
    // Bit 33 wraps to bit 1, which is set in 2 but not in 1.
    EXPECT_TRUE(TestBit(2, 33));
    EXPECT_FALSE(TestBit(1, 33));
    EXPECT_EQ(SetBit(0, 31), int32_t(0x80000000u));
    EXPECT_EQ(SetBit(0, 32), 1);
    EXPECT_EQ(ChangeBit(false, 0xFF, 3), 0xF7);
    // 35 modulo 32 is bit 3, value 8.
    EXPECT_EQ(ChangeBit(true, 0, 35), 8);
}

TEST(DesignConstants, ZoomChoices)
{
    TZoomChoices z;
    // The stale entry shows that filling replaces the list instead of adding to it.
    z.append({QStringLiteral("stale"), 1});
    FillZoomChoices(z, 0);
    ASSERT_EQ(z.size(), 10);
    EXPECT_EQ(z.front().first, QStringLiteral("25%"));
    EXPECT_EQ(z.back().first, QStringLiteral("500%"));
    EXPECT_EQ(z.back().second, 500);

    // The second argument is a set of flags: 7 = 1 + 2 + 4 adds all three fit entries after the
    // ten percentages, while 4 alone adds just the one valued -3.
    FillZoomChoices(z, 7);
    ASSERT_EQ(z.size(), 13);
    EXPECT_EQ(z[10], qMakePair(QStringLiteral("Fit display to page width"), -1));
    EXPECT_EQ(z[11], qMakePair(QStringLiteral("Fit page within the window"), -2));
    EXPECT_EQ(z[12], qMakePair(QStringLiteral("Fit display to the label size"), -3));
    FillZoomChoices(z, 4);
    ASSERT_EQ(z.size(), 11);
    EXPECT_EQ(z.back().second, -3);
}

TEST(DesignConstants, PanelTables)
{
    EXPECT_EQ(PanelTypeSpecs[pnlCopper].PortWidthMu, 15750);
    EXPECT_EQ(PanelTypeSpecs[pnlFibreHiDen].LayoutType, asDevice);
    EXPECT_TRUE(PanelTypeSpecs[pnlFibreHiDen].HighDensity);
    EXPECT_FALSE(PanelTypeSpecs[pnlTerminalBlock].SupportsGrouping);
    // The width and height arrays repeat figures held in PanelTypeSpecs, so a change to one table
    // must be made in the other too.
    for (int t = pnlCopper; t <= pnlTerminalBlock; ++t) {
        EXPECT_EQ(PanelPortWidthsMu[t], PanelTypeSpecs[t].PortWidthMu) << t;
        EXPECT_EQ(PanelPortHeightsMu[t], PanelTypeSpecs[t].PortHeightMu) << t;
    }
    EXPECT_EQ(PortsPerGroupChoices.size(), 29u);
    // The choices run without a gap up to 22 at index 21, then skip 23.
    EXPECT_EQ(PortsPerGroupChoices[21], 22);
    EXPECT_EQ(PortsPerGroupChoices[22], 24);
    EXPECT_EQ(MaxPortsPerRow, 48);
    EXPECT_EQ(ScreenResolutionChoices().size(), 11);
    EXPECT_EQ(ScreenResolutionChoices().front(), QStringLiteral("1920\u00D71080"));
}
