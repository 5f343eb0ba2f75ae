// The label designer's data entry commands follow the editing floor's
// button rules (TButtonTagAuth), so this half of the catalogue's tests
// stands with the window suite.
#include "editing/classDataSources.h"
#include "workshop/model/WorkshopActions.h"

#include <gtest/gtest.h>
#include <optional>

using namespace workshop;

// Checks when a data entry action is enabled at the start, after a change of selection, and when
// it may run, mostly against the answers of TButtonTagAuth. One context is changed step by step,
// so each expectation rests on the values set before it. An empty result means that the action
// keeps its present state.
TEST(WorkshopDataEntry, AvailabilityFollowsTheDataEntryRules)
{
    // The context takes the rule as a callback with a plain number, so the tag is cast to the enum
    // here.
    const TDataEntryRule rule = [](int tag, bool locked, bool gs1, bool thermal) {
        return TButtonTagAuth::isEnabled(TButtonTagEx(tag), locked, gs1, thermal);
    };
    TDataEntryContext c;
    c.Allows = rule;
    const TWorkshopActionDef& symbol = *FindAction(QStringLiteral("actSymbol"));
    const TWorkshopActionDef& logout = *FindAction(QStringLiteral("actLinkwareLogout"));
    const TWorkshopActionDef& gs1 = *FindAction(QStringLiteral("actImportCSVGS1"));
    const TWorkshopActionDef& csv = *FindAction(QStringLiteral("actImportCSV"));
    EXPECT_EQ(DataEntryEnabledAtStart(logout, c), false);
    EXPECT_EQ(DataEntryEnabledAtStart(gs1, c), std::nullopt);
    EXPECT_EQ(DataEntryEnabledAtStart(*FindAction(QStringLiteral("actDataEntry")), c), true);
    // The expected value is asked of the rule itself, so the test follows the rule when it
    // changes.
    EXPECT_EQ(DataEntryEnabledAtStart(csv, c), TButtonTagAuth::isEnabled(btImpCSV, false, false, false));
    // Symbols need a counter with exactly one wheel; without a counter they keep their state.
    EXPECT_EQ(DataEntryEnabledAfterSelection(symbol, c), std::nullopt);
    c.HasCounter = true;
    c.CounterWheels = 2;
    EXPECT_EQ(DataEntryEnabledAfterSelection(symbol, c), false);
    c.CounterWheels = 1;
    EXPECT_EQ(DataEntryEnabledAfterSelection(symbol, c), TButtonTagAuth::isEnabled(btSym, false, false, false));
    // Logout depends on the login alone: the counter set above does not enable it.
    EXPECT_EQ(DataEntryEnabledAfterSelection(logout, c), false);
    c.LinkwareLoggedIn = true;
    EXPECT_EQ(DataEntryEnabledAfterSelection(logout, c), true);
    // Running one needs a selected data field and the rule's consent.
    EXPECT_FALSE(CanRunDataEntryAction(csv, c));
    c.DataFieldSelected = true;
    EXPECT_EQ(CanRunDataEntryAction(csv, c), TButtonTagAuth::isEnabled(btImpCSV, false, false, false));
    // Being enabled at the start is not enough: this action is refused here even with a data field
    // selected.
    EXPECT_FALSE(CanRunDataEntryAction(*FindAction(QStringLiteral("actDataEntry")), c));
    for (bool locked : {false, true})
        for (bool thermal : {false, true}) {
            c.JobLocked = locked;
            c.Thermal = thermal;
            // The excluded actions have conditions of their own, such as the login or the
            // counter's wheels; the others with a tag must follow the rule in all four
            // combinations.
            for (const TWorkshopActionDef& a : ActionCatalogue())
                if (a.category() == QLatin1String("DataEntry") && a.Tag > 0 && a.name() != QLatin1String("actLinkwareLogout") &&
                    a.name() != QLatin1String("actSymbol") && a.name() != QLatin1String("actESymbol") &&
                    a.name() != QLatin1String("actImportCSVGS1")) {
                    // An empty result never equals a bool, so this also demands a definite answer.
                    EXPECT_EQ(DataEntryEnabledAfterSelection(a, c),
                              TButtonTagAuth::isEnabled(TButtonTagEx(a.Tag), locked, false, thermal))
                        << a.Name << locked << thermal;
                }
        }
}
