// The symbol picker over the fonts of the font database.
#include "editing/formSymbols.h"
#include "foundation/regutils.h"
#include "tests/editing/EditingTestSupport.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFontDatabase>
#include <QLabel>
#include <QListWidget>
#include <QTableView>
#include <QTest>

using namespace edtest;

// Runs the symbol window over the fonts installed on the machine and checks the list it offers,
// the symbol it returns and what it stores. DejaVu Sans is written as the electrical font before
// every test, so an ordinary face plays that part: electrical mode has to offer it alone, and the
// normal list has to leave it out. The tests show one window twice, since it fills its list and
// reads its settings on showing, and stores its filter and empties the list on hiding.
class SymbolsTest : public EditingTest {
protected:
    void SetUp() override
    {
        EditingTest::SetUp();
        setElectricalFont(QStringLiteral("DejaVu Sans"));
    }
    static void setElectricalFont(const QString& face)
    {
        WriteRegString(0, QStringLiteral("settings"), QStringLiteral("ElectricalSymbolFontName"), face);
    }
    static QString symSymOnly() { return ReadRegString(0, QStringLiteral("settings"), QStringLiteral("SymSymOnly")); }
};

namespace {

QStringList fontLines(const TformSymbols& w)
{
    QStringList l;
    for (int i = 0; i < w.lbFonts->count(); ++i)
        l << w.lbFonts->item(i)->text();
    return l;
}

void clickCell(TformSymbols& w, int row, int column)
{
    const QModelIndex index = w.gridChars->model()->index(row, column);
    // The cell must be scrolled into view before its rectangle is taken, because visualRect
    // depends on the scroll position. Mouse events of a table go to its viewport, not to the view
    // itself.
    w.gridChars->scrollTo(index);
    QTest::mouseClick(w.gridChars->viewport(), Qt::LeftButton, {}, w.gridChars->visualRect(index).center());
}

} // namespace

TEST_F(SymbolsTest, ElectricalModeOffersOnlyTheConfiguredFont)
{
    TformSymbols w;
    w.SetMode(tagEsy);
    WhenModal<TformSymbols>([](TformSymbols& d) {
        EXPECT_EQ(fontLines(d), QStringList{"DejaVu Sans"});
        EXPECT_FALSE(d.cbxSymFonts->isVisible());
        EXPECT_FALSE(d.cbxSymFonts->isChecked());
        EXPECT_FALSE(d.cbxEsymOnly->isVisible());
        ASSERT_TRUE(d.Selected());
        EXPECT_EQ(d.Selected()->Name(), QStringLiteral("DejaVu Sans"));
        EXPECT_EQ(d.Selected()->SymType(), tagEsy);
        // The ohm sign (capital omega) has its cell.
        const int ohm = 0x03A9;
        // The grid has 16 characters to a row: 0x03A9 is 937, so row 58, column 9.
        EXPECT_EQ(d.CellText(ohm / 16, ohm % 16), QString(QChar(char16_t(ohm))));
        EXPECT_GT(d.GridRows(), ohm / 16);
        QTest::keyClick(&d, Qt::Key_Escape);
    });
    EXPECT_EQ(w.ShowModal(), plat::mrCancel);

    // The same window is shown again, so the changed setting must be picked up on showing.
    setElectricalFont(QStringLiteral("No Such Symbol Font"));
    WhenModal<TformSymbols>([](TformSymbols& d) {
        EXPECT_EQ(d.lbFonts->count(), 0) << "the font is not installed";
        QTest::keyClick(&d, Qt::Key_Escape);
    });
    EXPECT_EQ(w.ShowModal(), plat::mrCancel);
}

TEST_F(SymbolsTest, SymbolFontListAndTheStoredChoice)
{
    QSet<QString> symbolFaces;
    // A family offered by several foundries comes with the foundry in brackets; cutting at the
    // first bracket gives the bare face name that the window lists.
    for (const QString& f : QFontDatabase::families(QFontDatabase::Symbol))
        symbolFaces.insert(f.section(QStringLiteral(" ["), 0, 0));
    TformSymbols w;
    WhenModal<TformSymbols>([&](TformSymbols& d) {
        Activate(d);
        EXPECT_TRUE(d.cbxSymFonts->isChecked()) << "on unless stored otherwise";
        EXPECT_TRUE(d.cbxEsymOnly->isVisible());
        for (const QString& face : fontLines(d))
            EXPECT_TRUE(symbolFaces.contains(face)) << face.toStdString();
        d.cbxSymFonts->setFocus();
        QTest::keyClick(d.cbxSymFonts, Qt::Key_Space);
        const QStringList all = fontLines(d);
        EXPECT_TRUE(all.contains(QStringLiteral("Liberation Sans")));
        EXPECT_FALSE(all.contains(QStringLiteral("DejaVu Sans"))) << "the electrical font is kept apart";
        EXPECT_EQ(all.size(), QSet<QString>(all.begin(), all.end()).size()) << "each face once";
        QTest::keyClick(&d, Qt::Key_Escape);
    });
    EXPECT_EQ(w.ShowModal(), plat::mrCancel);
    // Escape cancels the symbol but not the filter: the unticked box is stored all the same and is
    // read back on the next showing.
    EXPECT_EQ(symSymOnly(), QStringLiteral("False")) << "stored on hiding";
    EXPECT_EQ(w.lbFonts->count(), 0) << "the list is emptied on hiding";

    WhenModal<TformSymbols>([](TformSymbols& d) {
        EXPECT_FALSE(d.cbxSymFonts->isChecked());
        QTest::keyClick(&d, Qt::Key_Escape);
    });
    w.ShowModal();
}

TEST_F(SymbolsTest, ChosenSymbolKeepsFaceCharacterSizeAndStyle)
{
    // Liberation Serif is only sure to be listed with the symbol font filter off.
    WriteRegString(0, QStringLiteral("settings"), QStringLiteral("SymSymOnly"), QStringLiteral("False"));
    TformSymbols w;
    WhenModal<TformSymbols>([](TformSymbols& d) {
        Activate(d);
        const QList<QListWidgetItem*> found = d.lbFonts->findItems(QStringLiteral("Liberation Serif"), Qt::MatchExactly);
        ASSERT_EQ(found.size(), 1);
        d.lbFonts->setCurrentItem(found[0]);
        d.cboSize->setCurrentText(QStringLiteral("24"));
        QTest::keyClick(d.cbxBold, Qt::Key_Space);
        d.cbxItalic->setChecked(true);
        EXPECT_TRUE(d.CellText(0, 0).isEmpty()) << "no glyph, empty cell";
        // The click on a cell without a glyph comes first; Q, which is 81 and so row 5, column 1,
        // has to be the one that counts.
        clickCell(d, 0, 0);
        clickCell(d, 'Q' / 16, 'Q' % 16);
        EXPECT_EQ(d.pnlChar->text(), QStringLiteral("Q"));
        EXPECT_TRUE(d.pnlChar->font().bold());
        EXPECT_EQ(d.pnlChar->font().pointSize(), 24);
        SaveShot(d, QStringLiteral("editing-symbol-selection.png"));
        QTest::keyClick(d.lbFonts, Qt::Key_Return);
    });
    ASSERT_EQ(w.ShowModal(), plat::mrOk);
    const TSymObject* s = w.Selected();
    ASSERT_TRUE(s);
    EXPECT_EQ(s->Name(), QStringLiteral("Liberation Serif"));
    EXPECT_EQ(s->Symbol(), QLatin1Char('Q'));
    EXPECT_EQ(s->Size(), 24);
    EXPECT_TRUE(s->Bold());
    EXPECT_TRUE(s->Italic());
    EXPECT_FALSE(s->ULine());
    EXPECT_EQ(s->SymType(), tagSym);

    // Shown again on the same symbol: the grid and the boxes follow it.
    TSymObject copy(*s);
    // s points to the window's own selection, which this call may replace, so a separate copy is
    // passed.
    w.SetSelected(&copy);
    WhenModal<TformSymbols>([](TformSymbols& d) {
        EXPECT_EQ(d.lbFonts->currentItem()->text(), QStringLiteral("Liberation Serif"));
        EXPECT_EQ(d.gridChars->currentIndex().row(), 'Q' / 16);
        EXPECT_EQ(d.gridChars->currentIndex().column(), 'Q' % 16);
        EXPECT_EQ(d.cboSize->currentText(), QStringLiteral("24"));
        EXPECT_TRUE(d.cbxBold->isChecked());
        // Into electrical mode and out again: a new symbol each time.
        d.cbxEsymOnly->setChecked(true);
        // setChecked does not emit clicked, so the signal is sent by hand to run the window's
        // handler.
        emit d.cbxEsymOnly->clicked(true);
        EXPECT_EQ(d.Selected()->SymType(), tagEsy);
        EXPECT_EQ(d.Selected()->Name(), QStringLiteral("DejaVu Sans"));
        d.cbxEsymOnly->setChecked(false);
        emit d.cbxEsymOnly->clicked(false);
        EXPECT_EQ(d.Selected()->SymType(), tagSym);
        // Leaving electrical mode does not bring the earlier Q back.
        EXPECT_NE(d.Selected()->Symbol(), QLatin1Char('Q'));
        QTest::mouseClick(d.btnNoSymbol, Qt::LeftButton);
    });
    // mrRetry is a third result beside mrOk and mrCancel, so choosing no symbol can be told from
    // cancelling.
    EXPECT_EQ(w.ShowModal(), plat::mrRetry) << "no symbol";
}
