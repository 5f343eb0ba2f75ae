// The zoom dialog of the designers, driven by QTest while it is shown modally.
#include "designitems/ui/dlgDesignBoxScale1.h"

#include <QApplication>
#include <QDir>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <functional>

namespace {

// Runs the steps on the dialog's window once it is up, then the last step closes it.
bool executeWith(TdlgDesignBoxScale& dlg, const std::function<void(TfrmDesignBoxScale&)>& steps)
{
    bool ran = false;
    // Queued before Execute, which blocks: the timer fires from the dialog's own event loop, when
    // the window is already the active modal one.
    QTimer::singleShot(0, [&] {
        auto* w = qobject_cast<TfrmDesignBoxScale*>(QApplication::activeModalWidget());
        // Leaves ran false, so the check after Execute reports that the steps were skipped.
        if (!w)
            return;
        ran = true;
        steps(*w);
        // Steps that clicked a closing button have hidden the window already. For the others,
        // reject ends the modal loop so that Execute can return.
        if (w->isVisible())
            w->reject();
    });
    const bool result = dlg.Execute();
    EXPECT_TRUE(ran);
    return result;
}

// Searches the whole window and returns the first checked button, or nullptr when none is checked,
// which is a valid state for a scale of 0.
QRadioButton* checkedChoice(TfrmDesignBoxScale& w)
{
    for (QRadioButton* rb : w.findChildren<QRadioButton*>())
        if (rb->isChecked())
            return rb;
    return nullptr;
}

} // namespace

TEST(ScaleDialog, OpensOnTheRoundedPercentage)
{
    struct Case {
        double scale;
        const char* checked; // nullptr: nothing checked
        const char* edit;
    };
    // 0.125 is 12.5 % and rounds up to 13. 0.29 * 100 falls just below 29 in binary, so cutting
    // off instead of rounding would show 28. 1.25 has a button of its own, while 0 checks none and
    // puts 100 in the box.
    for (const Case& c : {Case{0.333, "Custom", "33"}, Case{0.125, "Custom", "13"}, Case{1.25, "125%", "125"},
                         Case{0.29, "Custom", "29"}, Case{0, nullptr, "100"}}) {
        // A new dialog for each case, so no choice carries over from the one before.
        TdlgDesignBoxScale dlg;
        dlg.SetScale(c.scale);
        executeWith(dlg, [&](TfrmDesignBoxScale& w) {
            QRadioButton* rb = checkedChoice(w);
            if (c.checked) {
                // A missing button compares as an empty text, so the test fails with a message
                // instead of using a null pointer.
                EXPECT_EQ(rb ? rb->text() : QString(), QString::fromLatin1(c.checked)) << c.scale;
            } else {
                EXPECT_EQ(rb, nullptr) << c.scale;
            }
            EXPECT_EQ(w.edCustom->text(), QString::fromLatin1(c.edit)) << c.scale;
        });
    }
}

TEST(ScaleDialog, ChoicesAndOkGiveTheResultCancelLeavesItAlone)
{
    // One dialog object serves all the runs below; each starts from the state the previous one
    // left.
    TdlgDesignBoxScale dlg;
    dlg.SetScale(0.5);
    dlg.SetFitToWidth(true);
    dlg.SetTitle(QStringLiteral("Zoom"));
    EXPECT_FALSE(executeWith(dlg, [](TfrmDesignBoxScale& w) {
        EXPECT_EQ(w.windowTitle(), QStringLiteral("Zoom"));
        EXPECT_TRUE(w.rbFitToWidth->isChecked()) << "the fit mode wins over the percentage";
        // Changes the choice before cancelling, so the unchanged 0.5 and fit mode afterwards show
        // that clicks alone do not reach the result.
        QTest::mouseClick(w.PercentChoice(200), Qt::LeftButton);
        QTest::mouseClick(w.btnCancel, Qt::LeftButton);
    }));
    EXPECT_EQ(dlg.Scale(), 0.5);
    EXPECT_TRUE(dlg.FitToWidth());

    EXPECT_TRUE(executeWith(dlg, [](TfrmDesignBoxScale& w) {
        QTest::mouseClick(w.PercentChoice(75), Qt::LeftButton);
        QTest::mouseClick(w.btnOK, Qt::LeftButton);
    }));
    EXPECT_EQ(dlg.Scale(), 0.75);
    // Accepting a percentage must also switch off the fit mode set at the start.
    EXPECT_FALSE(dlg.FitToWidth());

    // Typing a percentage picks "Custom"; emptying the box keeps the last one.
    EXPECT_TRUE(executeWith(dlg, [](TfrmDesignBoxScale& w) {
        // Cleared first, or the typed digits would join the percentage already shown.
        w.edCustom->clear();
        QTest::keyClicks(w.edCustom, QStringLiteral("42"));
        EXPECT_TRUE(w.rbCustom->isChecked());
        w.edCustom->selectAll();
        QTest::keyClick(w.edCustom, Qt::Key_Backspace);
        QTest::keyClicks(w.edCustom, QStringLiteral("x")); // refused by the digits-only box
        EXPECT_EQ(w.edCustom->text(), QString());
        // OK is pressed with an empty box, so the 0.42 expected below comes from the last
        // percentage typed, not from the visible text.
        QTest::mouseClick(w.btnOK, Qt::LeftButton);
    }));
    // 0.42 has no exact binary form, hence the tolerant comparison; 0.5 and 0.75 above are exact.
    EXPECT_DOUBLE_EQ(dlg.Scale(), 0.42);

    dlg.SetCustomOptionVisible(true);
    dlg.SetCustomOptionCaption(QStringLiteral("Fit to Label"));
    EXPECT_TRUE(executeWith(dlg, [](TfrmDesignBoxScale& w) {
        EXPECT_TRUE(w.rbCustomOption->isVisible());
        EXPECT_EQ(w.rbCustomOption->text(), QStringLiteral("Fit to Label"));
        QTest::mouseClick(w.rbCustomOption, Qt::LeftButton);
        QTest::mouseClick(w.btnOK, Qt::LeftButton);
    }));
    EXPECT_TRUE(dlg.CustomOption());
    EXPECT_FALSE(dlg.FitToWindow());
}

TEST(ScaleDialog, HundredPercentButtonResetsAndCloses)
{
    TdlgDesignBoxScale dlg;
    dlg.SetScale(2.0);
    dlg.SetFitToWindow(true);
    // No button is clicked here, so executeWith rejects the window. Execute must return false and
    // leave the scale and fit mode for the second run.
    EXPECT_TRUE(executeWith(dlg, [](TfrmDesignBoxScale& w) {
        EXPECT_FALSE(w.btnReset->isVisible()) << "only with optShowResetButton";
    }) == false);
    dlg.SetOptions({TScaleDialogOption::optShowResetButton});
    EXPECT_TRUE(executeWith(dlg, [](TfrmDesignBoxScale& w) {
        // A failed ASSERT leaves only this lambda; executeWith still closes the window, so the
        // test cannot hang.
        ASSERT_TRUE(w.btnReset->isVisible());
        EXPECT_TRUE(w.rbFitToWindow->isChecked());
        const QString dir = QStringLiteral(QV_BIN_DIR "/designer-shots");
        // Saving an image does not create missing folders.
        QDir().mkpath(dir);
        // Taken before the click, because the reset button closes the dialog.
        EXPECT_TRUE(w.grab().save(dir + QStringLiteral("/scale-dialog.png")));
        QTest::mouseClick(w.btnReset, Qt::LeftButton);
    }));
    // Reset counts as accepting: Execute returned true, the 2.0 became 1.0, and each of the three
    // modes must be off.
    EXPECT_EQ(dlg.Scale(), 1.0);
    EXPECT_FALSE(dlg.FitToWindow());
    EXPECT_FALSE(dlg.FitToWidth());
    EXPECT_FALSE(dlg.CustomOption());
}
