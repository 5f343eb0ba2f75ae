// The split picture on pixels, the split buttons' texts and the list panel's
// rescaling.
#include "editing/BuildSettingsControls.h"
#include "foundation/classGraphicUtils.h"
#include "platform/rtl/Exception.h"
#include "tests/editing/EditingTestSupport.h"

#include <QApplication>
#include <QHBoxLayout>
#include <gtest/gtest.h>

using namespace edtest;

namespace {

using SplitControlsTest = EditingTest;

// Checks the controls that choose how a label is split into rows and columns: the cell texts and
// colours of the split picture, the strings, hints and heights of the two kinds of split button,
// and the rescaling of the list panel. The text tests set properties on a parentless control and
// read back what it derives from them. The picture is judged by single pixels, so the sampled
// points depend on the cell sizes that follow from the client rectangle. The last test puts five
// buttons into a real window and draws their glyphs before it looks at them.
TEST_F(SplitControlsTest, CellTexts)
{
    struct Case {
        int rows, columns;
        QStringList texts; // row by row
    };
    // Rows change their alphabet: digits, then capitals, then small letters, and with two columns
    // the fourth and fifth rows take Y, Z and y, z. A single cell shows its size instead. A single
    // column is numbered straight down, so 4 x 1 gives 1 to 4 and not 1, A, a.
    const Case cases[] = {
        {2, 3, {"1", "2", "3", "A", "B", "C"}},
        {1, 1, {"1 x 1"}},
        {4, 1, {"1", "2", "3", "4"}},
        {5, 2, {"1", "2", "A", "B", "a", "b", "Y", "Z", "y", "z"}},
    };
    for (const Case& c : cases) {
        QStringList got;
        // The column runs in the inner loop because the expected texts are listed row by row.
        for (int r = 0; r < c.rows; ++r)
            for (int col = 0; col < c.columns; ++col)
                got << TSplitButtonUtils::CellText(r, col, c.rows, c.columns);
        EXPECT_EQ(got, c.texts) << c.rows << " x " << c.columns;
    }
}

TEST_F(SplitControlsTest, PressedRowsInBuildColours)
{
    const QRect client(0, 0, 64, 84); // work picture 60 x 80: cells of 29 x 26
    struct Case {
        bool pressed, enabledWithoutBadge;
        QString badge;
    };
    QImage plain, badged;
    // The three looks are pressed without a badge, pressed with a badge and paler rows, and not
    // pressed, where the rows keep the button face colour.
    for (const Case& c : {Case{true, true, {}}, Case{true, false, QStringLiteral("3")}, Case{false, true, {}}}) {
        QImage img;
        TSplitButtonUtils::DrawSplitGlyph(img, client, 2, 3, 96, ltSplitNone, QString(), c.pressed, c.enabledWithoutBadge,
                                          c.badge, Qt::red);
        ASSERT_EQ(img.size(), QSize(60, 80));
        for (int r = 0; r < 3; ++r) {
            // With cells 26 high the samples fall at y 13, 39 and 65, half way down each row. x 5
            // lies inside the frame but well left of the middle of a 29 wide cell.
            const QColor px = img.pixelColor(5, r * 26 + 13);
            if (!c.pressed)
                EXPECT_EQ(px, plat::ToQColor(plat::clBtnFace)) << r;
            else if (c.enabledWithoutBadge)
                EXPECT_EQ(px, BuildLineColour(r)) << r;
            else if (r < 2) { // the badge sits over the last row
                EXPECT_GT(px.lightness(), BuildLineColour(r).lightness()) << "lighter, row " << r;
            }
        }
        EXPECT_EQ(img.pixelColor(0, 0), QColor(Qt::black)) << "cells are framed";
        if (!c.badge.isEmpty())
            badged = img;
        else if (c.pressed)
            plain = img;
    }
    // The badge changes the picture beyond the lighter cells: its corner holds red.
    bool red = false;
    // Both loop conditions test the flag, so the search ends at the first red pixel. The
    // thresholds accept a slightly blended red, since the edges of a drawn badge need not be pure.
    for (int y = 0; y < badged.height() && !red; ++y)
        for (int x = 0; x < badged.width() && !red; ++x) {
            const QColor p = badged.pixelColor(x, y);
            red = p.red() > 200 && p.green() < 80 && p.blue() < 80;
        }
    EXPECT_TRUE(red);
    EXPECT_EQ(BuildLineColour(9), BuildLineColour(1)) << "rows past the eighth take row mod 8";
    // Row mod 8 alone would lead from 999 to row 7 (124 x 8 + 7), but this number has to give the
    // colour of row 0.
    EXPECT_EQ(BuildLineColour(999), BuildLineColour(0));
}

TEST_F(SplitControlsTest, SplitStringAndHints)
{
    struct Case {
        QString text;
        int across, down;
        TSplitOrientation orientation;
        QString hint;
    };
    // The first half of the digits is the count across and the second half the count down, so 1020
    // reads as 10 and 20. One across gives spDownHorz, even for 11, and one down gives
    // spAcrossVert. In the hint the fields are the count down and the labels the count across.
    const Case cases[] = {
        {"23", 2, 3, spBoth, "Sub-divide the labels into 3 fields and 2 labels"},
        {"1020", 10, 20, spBoth, "Sub-divide the labels into 20 fields and 10 labels"},
        {"11", 1, 1, spDownHorz, "One label with a single field"},
        {"31", 3, 1, spAcrossVert, "Sub-divide the labels into 3 labels"},
        {"14", 1, 4, spDownHorz, "Sub-divide the labels into 4 fields"},
    };
    for (const Case& c : cases) {
        TAdvSplitToolbarButton b(nullptr);
        b.setSplitString(c.text);
        EXPECT_EQ(b.SplitAcross(), c.across) << c.text.toStdString();
        EXPECT_EQ(b.SplitDown(), c.down) << c.text.toStdString();
        EXPECT_EQ(b.Orientation(), c.orientation) << c.text.toStdString();
        EXPECT_EQ(b.toolTip(), c.hint);
    }
    TAdvSplitToolbarButton b(nullptr);
    // Text that is not a number is refused with an exception rather than read as some default
    // split.
    EXPECT_THROW(b.setSplitString(QStringLiteral("x2")), plat::Exception);

    TSplitSpeedButton s(nullptr);
    EXPECT_EQ(s.toolTip(), QStringLiteral("One label without divisions"));
    s.SetSplitDown(2);
    s.SetSplitAcross(3);
    EXPECT_EQ(s.toolTip(), QStringLiteral("Divide the labels into 2 Rows && 3 Labels"));
    // The name puts the count down first, so 23 here means 2 down and 3 across, the reverse of the
    // split string above.
    EXPECT_EQ(s.GetName(), QStringLiteral("Button23"));
}

TEST_F(SplitControlsTest, HeightTexts)
{
    TAdvSplitToolbarButton b(nullptr);
    b.SetSplitDown(2);
    b.SetUnitString(QStringLiteral("mm"));
    struct Case {
        int heightMu;
        QString text;
    };
    // Heights come in thousandths of a millimetre and are shared among the rows: 12600 / 2 = 6300,
    // shown as 6.3. A whole result such as 12000 / 2 is shown without decimals.
    b.SetHeightMu(12600);
    EXPECT_EQ(b.HeightText(), QStringLiteral("6.3mm"));
    b.SetHeightMu(3999);
    EXPECT_EQ(b.HeightText(), QStringLiteral("6.3mm")) << "below 4 mm the text stays";
    b.SetHeightMu(12000);
    EXPECT_EQ(b.HeightText(), QStringLiteral("6mm"));

    TSplitSpeedButton s(nullptr);
    s.SetUnitString(QStringLiteral("mm"));
    s.SetHeightMu(30000);
    // The split is set after the height here, and the text must still follow it: 30000 / 4 = 7500.
    s.SetSplitDown(4);
    EXPECT_EQ(s.HeightText(), QStringLiteral("7.5mm"));
}

TEST_F(SplitControlsTest, ListPanelWidenedAboutItsCentre)
{
    TListPanel p(nullptr);
    p.setGeometry(100, 10, 40, 20);
    p.SnapshotPos();
    p.MinWidth = 30;
    // The second factor works across: 100 and 40 become 50 and 20, while top and height keep their
    // values. The missing 10 is shared by both sides, so the left edge goes from 50 to 45 and the
    // centre stays at 60.
    p.Scale(1.0, 0.5); // 50, 10, 20 wide: 10 short
    EXPECT_EQ(p.geometry(), QRect(45, 10, 30, 20));
    p.SetSelected(true);
    EXPECT_TRUE(p.Selected());
    EXPECT_EQ(p.palette().color(QPalette::Window), QColor(Qt::white));

    TFieldPanel f(nullptr);
    f.HorzPos = 2;
    f.VertPos = 3;
    EXPECT_EQ(f.GetCaption(), QStringLiteral("(2,3)"));
}

TEST_F(SplitControlsTest, ButtonsScreenshot)
{
    // These pointers do not own the buttons, which are children of the window and go with it.
    std::vector<TAdvSplitToolbarButton*> buttons;
    QWidget w;
    auto* row = new QHBoxLayout(&w);
    struct Spec {
        int across, down;
        bool pressed;
        QString badge;
        TSplitLabelType type;
    };
    for (const Spec& s : {Spec{1, 1, false, {}, ltNumbering}, Spec{3, 2, true, {}, ltNumbering},
                          Spec{1, 4, true, {}, ltNumbering}, Spec{2, 3, true, QStringLiteral("2"), ltNumbering},
                          Spec{1, 2, true, {}, ltMeasurement}}) {
        auto* b = new TAdvSplitToolbarButton(&w);
        b->setFixedSize(64, 64);
        b->SetPixelsPerInch(96);
        b->SetUnitString(QStringLiteral("mm"));
        b->SetHeightMu(25000);
        // Counts below 10 give one digit each, so 3 across and 2 down becomes 32.
        b->setSplitString(QStringLiteral("%1%2").arg(s.across).arg(s.down));
        b->SetLabelType(s.type);
        b->setChecked(s.pressed);
        b->SetBadge(s.badge);
        // The glyph is drawn after the setters, so that it shows the final split, state and badge.
        b->DrawGlyph();
        row->addWidget(b);
        buttons.push_back(b);
    }
    w.resize(360, 80);
    w.show();
    SaveShot(w, QStringLiteral("editing-split-buttons.png"));
    // What the row shows: each button's hint names its split, a pressed
    // button shows the build colours, and the badge changes the picture.
    ASSERT_EQ(buttons.size(), 5u);
    EXPECT_EQ(buttons[0]->toolTip(), QStringLiteral("One label with a single field"));
    EXPECT_EQ(buttons[1]->toolTip(), QStringLiteral("Sub-divide the labels into 2 fields and 3 labels"));
    EXPECT_EQ(buttons[2]->toolTip(), QStringLiteral("Sub-divide the labels into 4 fields"));
    EXPECT_EQ(buttons[4]->HeightText(), QStringLiteral("12.5mm")) << "25 mm in two rows";
    const QImage& plain = buttons[0]->Glyph();
    const QImage& pressed = buttons[1]->Glyph();
    ASSERT_FALSE(plain.isNull());
    ASSERT_FALSE(pressed.isNull());
    EXPECT_EQ(pressed.pixelColor(5, 13), BuildLineColour(0)) << "the first row in the first build colour";
    EXPECT_NE(plain.pixelColor(5, 13), BuildLineColour(0));
    EXPECT_NE(buttons[3]->Glyph(), buttons[1]->Glyph()) << "the badge shows";
}

} // namespace
