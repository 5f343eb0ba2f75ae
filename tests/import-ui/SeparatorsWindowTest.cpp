/*
 * Drives the separators dialog with simulated keys and clicks. The first test types lines into the
 * memo and watches the repeat check box follow their number, then takes the state out with GetData
 * and puts another in with SetData. The second runs the dialog modally and checks the result of
 * each way of closing it.
 */
#include "import/ui/frmSeparators.h"
#include "import/sep.h"
#include "foundation/ui/Ui.h"

#include <QCheckBox>
#include <QDir>
#include <QPlainTextEdit>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

TEST(SeparatorsWindow, RepeatIsOfferedOnlyForSeveralLines)
{
    TfrmSeparators w;
    EXPECT_EQ(w.windowTitle(), "Separators");
    EXPECT_EQ(w.cbxCogged->text(), "Repeat for &each cell");
    w.show();
    w.memSeparators->setFocus();
    EXPECT_FALSE(w.cbxCogged->isEnabled());
    QTest::keyClicks(w.memSeparators, QStringLiteral("-"));
    EXPECT_FALSE(w.cbxCogged->isEnabled());
    QTest::keyClick(w.memSeparators, Qt::Key_Return);
    EXPECT_FALSE(w.cbxCogged->isEnabled()); // an empty last line does not count
    QTest::keyClicks(w.memSeparators, QStringLiteral(" / "));
    ASSERT_TRUE(w.cbxCogged->isEnabled());
    QTest::keyClick(w.cbxCogged, Qt::Key_Space);
    EXPECT_TRUE(w.cbxCogged->isChecked());
    TSepData data;
    w.GetData(data);
    EXPECT_EQ(data.Texts, QStringList({"-", " / "}));
    EXPECT_TRUE(data.Cogged);
    // Back to one line: disabled and cleared.
    QTest::keyClick(w.memSeparators, Qt::Key_End, Qt::ControlModifier);
    // Four presses take away the three characters of " / " and the line break before them, so only
    // "-" is left.
    for (int i = 0; i < 4; ++i)
        QTest::keyClick(w.memSeparators, Qt::Key_Backspace);
    EXPECT_FALSE(w.cbxCogged->isEnabled());
    EXPECT_FALSE(w.cbxCogged->isChecked());

    TSepData in;
    in.Texts = {"<", ">", "|"};
    in.Cogged = true;
    w.SetData(in);
    EXPECT_TRUE(w.cbxCogged->isChecked());
    const QImage shot = w.grab().toImage();
    EXPECT_TRUE(shot.save(QDir(QStringLiteral(QV_BIN_DIR)).absoluteFilePath(QStringLiteral("../separators-window.png"))));
    w.hide();
}

TEST(SeparatorsWindow, OkAcceptsAndEscapeCancels)
{
    TfrmSeparators w;
    // ShowModal returns only once the dialog has closed, so the key press is queued beforehand and
    // delivered by the event loop that runs inside the call.
    QTimer::singleShot(0, &w, [&] { QTest::keyClick(&w, Qt::Key_Escape); });
    EXPECT_EQ(w.ShowModal(), plat::mrCancel);
    QTimer::singleShot(0, &w, [&] { QTest::mouseClick(w.btnOK, Qt::LeftButton); });
    EXPECT_EQ(w.ShowModal(), plat::mrOk);
    QTimer::singleShot(0, &w, [&] { QTest::keyClick(w.memSeparators, Qt::Key_Return, Qt::ControlModifier); w.btnOK->click(); });
    EXPECT_EQ(w.ShowModal(), plat::mrOk);
}
