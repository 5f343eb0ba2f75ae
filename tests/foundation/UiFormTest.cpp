/*
 * Checks how a modal form reaches its final result when Escape, a result set in code or the close
 * box tries to end it. Each attempt passes through the close query, which can refuse, agree or put
 * another result in place of the requested one.
 */
#include <gtest/gtest.h>

#include "foundation/ui/Ui.h"

#include <QPushButton>

namespace {

// A form whose close query answers from a script.
class ScriptedForm : public plat::Form {
public:
    bool allow = true;
    int replaceWith = plat::mrNone;
    int queries = 0;

protected:
    bool CloseQuery() override
    {
        ++queries;
        // The replacement is made only when closing is allowed; a refusal leaves the result to the
        // form.
        if (allow && replaceWith != plat::mrNone)
            OverrideModalResult(replaceWith);
        return allow;
    }
};

TEST(UiForm, EscapeEndsWithTheCancelButtonsResultBesidePlainButtons)
{
    ScriptedForm f;
    // A plain push button first: it must not be taken for a cancel button.
    new QPushButton("Show", &f);
    auto* ok = new plat::Button("OK", &f);
    ok->SetModalResult(plat::mrOk);
    auto* cancel = new plat::Button("Cancel", &f);
    cancel->SetModalResult(plat::mrAbort);
    cancel->SetCancel(true);
    f.show();
    QMetaObject::invokeMethod(&f, "reject");
    // mrAbort rather than mrCancel shows that the result came from the button marked as cancel.
    EXPECT_EQ(f.GetModalResult(), plat::mrAbort);
    EXPECT_TRUE(f.isHidden());
}

TEST(UiForm, ACloseQueryRefusesOrChangesTheResult)
{
    ScriptedForm f;
    f.show();
    f.allow = false;
    f.SetModalResult(plat::mrOk);
    // A refused close puts the result back to mrNone, so a later attempt starts afresh.
    EXPECT_EQ(f.GetModalResult(), plat::mrNone);
    EXPECT_TRUE(f.isVisible());

    f.allow = true;
    f.replaceWith = plat::mrNo;
    f.SetModalResult(plat::mrOk);
    EXPECT_EQ(f.GetModalResult(), plat::mrNo);
    EXPECT_EQ(f.result(), plat::mrNo);
    EXPECT_TRUE(f.isHidden());
    // One query for each of the two attempts: overriding the result inside the query does not
    // start another.
    EXPECT_EQ(f.queries, 2);
}

TEST(UiForm, TheCloseBoxAsksCloseQueryOnceAndEndsWithCancel)
{
    ScriptedForm f;
    f.show();
    f.allow = false;
    EXPECT_FALSE(f.close());
    EXPECT_TRUE(f.isVisible());
    EXPECT_EQ(f.queries, 1);

    f.allow = true;
    EXPECT_TRUE(f.close());
    EXPECT_TRUE(f.isHidden());
    EXPECT_EQ(f.queries, 2);
    EXPECT_EQ(f.GetModalResult(), plat::mrCancel);
    EXPECT_EQ(f.result(), plat::mrCancel);
}

} // namespace
