// The template details window: paper size and orientation in the user's
// units, typed with the keyboard, and what OK refuses.
#include "tests/editing/EditingTestSupport.h"

#include "editing/PrnOpts.h"
#include "editing/TempDetails.h"

#include <QComboBox>
#include <QLineEdit>
#include <QRadioButton>
#include <QTest>

using namespace edtest;

namespace {

// Types page sizes into the template window and checks which paper and orientation follow, which
// sizes OK accepts and what is stored. The boxes hold the user's units while PaperMuWidth and
// PaperMuHeight hold mu: these are read and limited when the window is shown, and written when OK
// succeeds. A test that wants to start from given sizes must therefore set them before showing.
// The unit code is global and goes back to millimetres after each test.
class TempDetailsTest : public EditingTest {
protected:
    void TearDown() override
    {
        UnitsCode() = 2;
        EditingTest::TearDown();
    }
    static void type(QLineEdit* box, const QString& text)
    {
        box->setFocus();
        box->selectAll();
        // The keys arrive one by one, so the box also holds partial texts on the way: 210 passes
        // through 2 and 21.
        QTest::keyClicks(box, text);
    }
    static void fill(TfrmTempDetails& w)
    {
        type(w.edApp, QStringLiteral("Cable Labelling"));
        type(w.edTyp, QStringLiteral("Wrap 50 x 30"));
        type(w.edOrd, QStringLiteral("QZ-5030"));
    }
};

TEST_F(TempDetailsTest, TypedSizesChooseThePaperAndOrientation)
{
    TfrmTempDetails w;
    w.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
    EXPECT_EQ(w.lblWidthUnits->text(), QStringLiteral("millimeters"));
    EXPECT_EQ(w.cboPaper->itemText(0), QStringLiteral("A4 210 x 297 mm."));
    EXPECT_EQ(w.cboKey->currentIndex(), w.cboKey->count() - 1) << "a key is chosen on showing";
    // A4 is recognised either way round. 215.9 x 279.4 mm is 8.5 x 11 inches, hence US Letter, and
    // the square 100 x 100 is expected as landscape.
    const struct {
        const char* width;
        const char* height;
        int paper; // 0 A4, 1 US Letter, 2 Custom
        bool portrait;
    } cases[] = {{"210", "297", 0, true}, {"297", "210", 0, false}, {"100", "100", 2, false},
                 {"215.9", "279.4", 1, true}, {"300", "200", 2, false}};
    for (const auto& c : cases) {
        type(w.EditWidth, QString::fromLatin1(c.width));
        type(w.EditHeight, QString::fromLatin1(c.height));
        EXPECT_EQ(w.cboPaper->currentIndex(), c.paper) << c.width << " x " << c.height;
        EXPECT_EQ(w.btnPortrait->isChecked(), c.portrait) << c.width << " x " << c.height;
    }
    // Landscape on A4 turns the boxes.
    w.cboPaper->setCurrentIndex(0);
    w.btnPortrait->click();
    EXPECT_EQ(w.EditWidth->text(), QStringLiteral("210"));
    w.btnLandscape->setFocus();
    QTest::keyClick(w.btnLandscape, Qt::Key_Space);
    EXPECT_TRUE(w.btnLandscape->isChecked());
    EXPECT_EQ(w.EditWidth->text(), QStringLiteral("297"));
    EXPECT_EQ(w.EditHeight->text(), QStringLiteral("210"));
    EXPECT_EQ(w.cboPaper->itemText(0), QStringLiteral("A4 297 x 210 mm."));
    fill(w);
    SaveShot(w, QStringLiteral("editing-template-details.png"));
}

TEST_F(TempDetailsTest, OkRefusesBadSizesAndNamesMissingFields)
{
    TfrmTempDetails w;
    w.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
    fill(w);
    // 900.001 is one mu above the 900 mm width limit, 250 x 200 is wider than high and so
    // contradicts portrait, and 0 is no size. A square fits both orientations, and 900 itself is
    // allowed.
    const struct {
        const char* width;
        const char* height;
        bool portrait;
        bool ok;
    } cases[] = {{"900.001", "1000", true, false}, {"250", "200", true, false}, {"0", "100", true, false},
                 {"100", "100", true, true},       {"100", "100", false, true}, {"900", "1200", true, true}};
    for (const auto& c : cases) {
        prompts.clear();
        // An accepted case hid the window, so it is shown again for the next one.
        w.show();
        // Typing chooses the orientation by itself, so the sizes go in before the button is set.
        type(w.EditWidth, QString::fromLatin1(c.width));
        type(w.EditHeight, QString::fromLatin1(c.height));
        (c.portrait ? w.btnPortrait : w.btnLandscape)->setChecked(true);
        QTest::mouseClick(w.btnOK, Qt::LeftButton);
        EXPECT_EQ(!w.isVisible(), c.ok) << c.width << " x " << c.height;
        if (!c.ok) {
            ASSERT_EQ(prompts.size(), 1);
            EXPECT_EQ(prompts[0], QStringLiteral("Invalid page dimensions"));
            EXPECT_EQ(headers[0], QStringLiteral("Template details"));
        } else {
            EXPECT_EQ(w.PaperMuWidth, int32_t(QString::fromLatin1(c.width).toDouble() * 1000));
            EXPECT_EQ(w.GetModalResult(), plat::mrOk);
        }
    }
    w.show();
    type(w.EditWidth, QStringLiteral("100"));
    type(w.EditHeight, QStringLiteral("150"));
    w.edTyp->clear();
    w.cboKey->setCurrentIndex(-1);
    prompts.clear();
    QTest::mouseClick(w.btnOK, Qt::LeftButton);
    EXPECT_TRUE(w.isVisible());
    ASSERT_EQ(prompts.size(), 1);
    EXPECT_EQ(prompts[0], QStringLiteral("Type, Keying Code not filled in"));
    // Cancel stores nothing.
    w.PaperMuWidth = 1234;
    // The width box reads 100 mm, so a stored value would be 100000 instead of 1234.
    QTest::keyClick(&w, Qt::Key_Escape);
    EXPECT_FALSE(w.isVisible());
    EXPECT_EQ(w.PaperMuWidth, 1234);
}

TEST_F(TempDetailsTest, InchesShowInTheBoxesAndTheList)
{
    UnitsCode() = 0;
    TfrmTempDetails w;
    w.PaperMuWidth = 215900;
    w.PaperMuHeight = 279400;
    w.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
    EXPECT_EQ(w.lblHeightUnits->text(), QStringLiteral("inches"));
    // 215900 / 25400 = 8.5 and 279400 / 25400 = 11, which selects US Letter; A4 is listed as
    // 210000 / 25400 = 8.268 by 297000 / 25400 = 11.693.
    EXPECT_EQ(w.EditWidth->text(), QStringLiteral("8.5"));
    EXPECT_EQ(w.EditHeight->text(), QStringLiteral("11"));
    EXPECT_EQ(w.cboPaper->currentIndex(), 1);
    EXPECT_EQ(w.cboPaper->itemText(0), QStringLiteral("A4 8.268 x 11.693 in."));
    // Sizes beyond the limits are cut on showing.
    UnitsCode() = 2;
    TfrmTempDetails big;
    big.PaperMuWidth = 2000000;
    big.PaperMuHeight = -5;
    big.show();
    // With a negative height the whole size falls back to A4, the width included. With a valid
    // height, as in the second showing, only the width is cut to 900 mm.
    EXPECT_EQ(big.PaperMuWidth, 210000);
    EXPECT_EQ(big.PaperMuHeight, 297000);
    big.PaperMuWidth = 2000000;
    big.PaperMuHeight = 100000;
    // show does nothing on a visible window, so it is hidden first.
    big.hide();
    big.show();
    EXPECT_EQ(big.EditWidth->text(), QStringLiteral("900"));
}

} // namespace
