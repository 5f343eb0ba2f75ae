// The selection windows: data field, settings list, date formats and the
// item selection rows.
#include "document/CNTSet.h"
#include "editing/FormSELECT.h"
#include "editing/ListSelect.h"
#include "editing/constants_builds.h"
#include "editing/frameItemSelect1.h"
#include "editing/frmDateFormat.h"
#include "editing/frmItemSelection1.h"
#include "foundation/regutils.h"
#include "tests/editing/EditingTestSupport.h"

#include <QLineEdit>
#include <QListWidget>
#include <QTest>

using namespace edtest;

// Drives the selection windows with keys and mouse clicks and checks results, stored lists and
// prompts. A modal call blocks until its window closes, so the steps for it are handed to
// WhenModal first and run while the call is waiting; each such block has to end by closing the
// window. Questions to the user take their replies from the answers queue, and what was asked is
// kept in prompts and headers. Counters live in the fixture, while the text lists go through the
// settings store that the windows read and write.
class SelectDialogsTest : public EditingTest {
protected:
    // A counter whose one wheel holds the values.
    TCounter* counter(const QString& name, const QStringList& values)
    {
        TCounter* c = counters.MakeNewCounter(name);
        c->MakeNewWheel(QStringLiteral("1"))->Cogs = values;
        return c;
    }
    void names(QStringList& list, std::vector<TCounter*>& objects) const
    {
        // Names and pointers share one index. The pointers belong to the counter set, and both
        // lists are a snapshot to be fetched again after adding a counter.
        counters.GetCounterNames(list, true, &objects);
    }
    TCounterSet counters{nullptr};
};

namespace {

QStringList storedList(const QString& key, const QString& name)
{
    QStringList l;
    ReadRegStrings(0, key, name, l);
    return l;
}

QStringList listLines(const QListWidget& list)
{
    QStringList l;
    for (int i = 0; i < list.count(); ++i)
        l << list.item(i)->text();
    return l;
}

} // namespace

TEST_F(SelectDialogsTest, DataFieldSelectorListsTheOtherCounters)
{
    counter(QStringLiteral("Row 1"), {QStringLiteral("A1")});
    QStringList all;
    std::vector<TCounter*> objects;
    names(all, objects);
    TFormSELECT only;
    // The counter itself is left out regardless of case, which here leaves nothing to choose and
    // OK disabled.
    only.SetCounterNames(QStringLiteral("ROW 1"), all, objects);
    EXPECT_EQ(only.cmbCounterNames->count(), 0);
    EXPECT_FALSE(only.btnOK->isEnabled());
    EXPECT_TRUE(only.SelectedName().isEmpty());

    // Four values are one more than the detail text shows, hence A,B,C and an ellipsis in the
    // check below.
    counter(QStringLiteral("row 3"), {QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("C"), QStringLiteral("D")});
    counter(QStringLiteral("Cables"), {});
    names(all, objects);
    TFormSELECT f;
    f.SetMode(true);
    EXPECT_EQ(f.lblHeader->text(), QStringLiteral("Move Data Between Fields"));
    EXPECT_EQ(f.LabelSELECT->text(), QStringLiteral("Select data field to move to:"));
    f.SetMode(false);
    EXPECT_EQ(f.lblHeader->text(), QStringLiteral("Copy Data Between Fields"));
    f.SetCounterNames(QStringLiteral("Row 1"), all, objects);
    ASSERT_EQ(f.cmbCounterNames->count(), 2);
    EXPECT_EQ(f.cmbCounterNames->itemText(0), QStringLiteral("Cables")) << "sorted";
    EXPECT_EQ(f.SelectedName(), QStringLiteral("Cables"));
    EXPECT_TRUE(f.btnOK->isEnabled());
    TCounter* row3 = counters.GetCounterByUserName(QStringLiteral("row 3"));
    EXPECT_EQ(TFormSELECT::ItemCaption(*row3), QStringLiteral("Data field 3"));
    EXPECT_EQ(TFormSELECT::ItemDetail(*row3), QStringLiteral("(4 labels - A,B,C,\u2026)"));

    // OK over an empty counter closes at once; over one with values it asks,
    // and No keeps the window open.
    WhenModal<TFormSELECT>([](TFormSELECT& w) {
        Activate(w); QTest::keyClick(w.cmbCounterNames, Qt::Key_Return); });
    EXPECT_EQ(f.ShowModal(), plat::mrOk);
    EXPECT_TRUE(prompts.isEmpty());

    // The first reply refuses and the second accepts, so the two clicks on OK give two prompts and
    // only the second closes the window.
    answers << plat::mrCancel << plat::mrOk;
    WhenModal<TFormSELECT>([&](TFormSELECT& w) {
        Activate(w);
        w.cmbCounterNames->setFocus();
        QTest::keyClick(w.cmbCounterNames, Qt::Key_Down);
        EXPECT_EQ(w.SelectedName(), QStringLiteral("row 3"));
        SaveShot(w, QStringLiteral("editing-copy-data-between-fields.png"));
        QTest::mouseClick(w.btnOK, Qt::LeftButton);
        EXPECT_TRUE(w.isVisible()) << "No keeps it open";
        QTest::mouseClick(w.btnOK, Qt::LeftButton);
    });
    EXPECT_EQ(f.ShowModal(), plat::mrOk);
    EXPECT_EQ(f.SelectedCounter(), row3);
    ASSERT_EQ(prompts.size(), 2);
    EXPECT_EQ(prompts[0], QStringLiteral("This will OVERWRITE 4 labels in row 3. Continue?"));
    EXPECT_EQ(headers[0], QStringLiteral("Copy Data Between Fields"));
}

TEST_F(SelectDialogsTest, ListSelectorStoresAChangedListWhenCancelled)
{
    ReplaceRegStrings(0, QStringLiteral("Lists"), QStringLiteral("Item"),
                      {QStringLiteral("alpha"), QStringLiteral("beta"), QStringLiteral("gamma")});
    TListSelect w(nullptr, QStringLiteral("Lists"), QStringLiteral("Item"));
    EXPECT_EQ(listLines(*w.List), (QStringList{"alpha", "beta", "gamma"}));
    w.SetSelected(QStringLiteral("missing"));
    WhenModal<TListSelect>([](TListSelect& d) {
        Activate(d);
        d.SetSelected(QStringLiteral("beta"));
        d.List->setFocus();
        // Delete changes the list at once and Escape only gives up the choice: beta is gone from
        // the store although the result is mrCancel.
        QTest::keyClick(d.List, Qt::Key_Delete);
        QTest::keyClick(d.List, Qt::Key_Escape);
    });
    EXPECT_EQ(w.ShowModal(), plat::mrCancel);
    EXPECT_EQ(storedList(QStringLiteral("Lists"), QStringLiteral("Item")), (QStringList{"alpha", "gamma"}));

    // Unchanged, nothing is written; Enter selects.
    ReplaceRegStrings(0, QStringLiteral("Lists"), QStringLiteral("Item"), {QStringLiteral("other")});
    WhenModal<TListSelect>([](TListSelect& d) {
        Activate(d);
        d.SetSelected(QStringLiteral("gamma"));
        QTest::keyClick(d.List, Qt::Key_Return);
    });
    EXPECT_EQ(w.ShowModal(), plat::mrOk);
    EXPECT_EQ(w.GetSel(), QStringLiteral("gamma"));
    // The window still held alpha and gamma when the store was changed to other; finding other
    // here shows that selecting with Enter wrote nothing.
    EXPECT_EQ(storedList(QStringLiteral("Lists"), QStringLiteral("Item")), QStringList{"other"});
}

TEST_F(SelectDialogsTest, DateFormatsAreEditedInPlaceAndKept)
{
    // The empty entry in the middle is there to be dropped on loading.
    ReplaceRegStrings(0, QStringLiteral("DateFormats"), QStringLiteral("Format"),
                      {QStringLiteral("dd/mm/yyyy"), QString(), QStringLiteral("yyyy-mm-dd")});
    TfrmDateFormat w;
    EXPECT_EQ(w.windowTitle(), QStringLiteral("Date Format"));
    // Add, then Escape: the new empty line goes again; Escape once more cancels.
    WhenModal<TfrmDateFormat>([](TfrmDateFormat& d) {
        Activate(d);
        EXPECT_EQ(listLines(*d.List), (QStringList{"dd/mm/yyyy", "yyyy-mm-dd"})) << "empty lines removed";
        // Insert appends an empty line and opens the editor on it, so the count goes from two to
        // three until the edit is given up.
        QTest::keyClick(d.List, Qt::Key_Insert);
        EXPECT_TRUE(d.Edit1->isVisible());
        EXPECT_TRUE(d.Edit1->hasFocus());
        EXPECT_EQ(d.List->count(), 3);
        QTest::keyClick(d.Edit1, Qt::Key_Escape);
        EXPECT_FALSE(d.Edit1->isVisible());
        EXPECT_EQ(listLines(*d.List), (QStringList{"dd/mm/yyyy", "yyyy-mm-dd"}));
        EXPECT_TRUE(d.isVisible()) << "Escape belonged to the editor";
        // With the editor closed, Ctrl+Escape on the list reaches the window and cancels it.
        QTest::keyClick(d.List, Qt::Key_Escape, Qt::ControlModifier);
    });
    EXPECT_EQ(w.ShowModal(), plat::mrCancel);

    // Add a format, edit the first with F2, and select with Ctrl+Enter.
    WhenModal<TfrmDateFormat>([](TfrmDateFormat& d) {
        Activate(d);
        QTest::keyClick(d.List, Qt::Key_Insert);
        QTest::keyClicks(d.Edit1, QStringLiteral("d mmm yyyy"));
        QTest::keyClick(d.Edit1, Qt::Key_Return);
        EXPECT_TRUE(d.List->hasFocus());
        d.List->setCurrentRow(0);
        QTest::keyClick(d.List, Qt::Key_F2);
        EXPECT_EQ(d.Edit1->text(), QStringLiteral("dd/mm/yyyy"));
        d.Edit1->selectAll();
        QTest::keyClicks(d.Edit1, QStringLiteral("dd.mm.yy"));
        QTest::keyClick(d.Edit1, Qt::Key_Return);
        // Emptied, a line that is not the last one stays.
        d.List->setCurrentRow(1);
        QTest::keyClick(d.List, Qt::Key_F2);
        // Confirming an empty text here leaves the old one in place: row 1 is still yyyy-mm-dd
        // when the list is stored.
        d.Edit1->clear();
        QTest::keyClick(d.Edit1, Qt::Key_Return);
        d.List->setCurrentRow(2);
        SaveShot(d, QStringLiteral("editing-date-format.png"));
        QTest::keyClick(d.List, Qt::Key_Return, Qt::ControlModifier);
    });
    EXPECT_EQ(w.ShowModal(), plat::mrOk);
    EXPECT_EQ(w.Selected(), QStringLiteral("d mmm yyyy"));
    EXPECT_EQ(storedList(QStringLiteral("DateFormats"), QStringLiteral("Format")),
              (QStringList{"dd.mm.yy", "yyyy-mm-dd", "d mmm yyyy"}));

    // A new window reads what was kept.
    TfrmDateFormat again;
    again.SetSelected(QStringLiteral("yyyy-mm-dd"));
    EXPECT_EQ(again.GetSel(), QStringLiteral("yyyy-mm-dd"));
    // Both calls have to return the same window, as it is shared; it is released afterwards so
    // that no later test meets it.
    EXPECT_EQ(frmDateFormat(), frmDateFormat());
    FreeDateFormatDialog();
}

namespace {

std::vector<bool> flags(std::initializer_list<bool> v)
{
    return std::vector<bool>(v);
}

void clickSwitch(TfrmItemSelection& w, int row)
{
    // A real click is needed, since a disabled switch has to ignore it; setting the value directly
    // would bypass that.
    QTest::mouseClick(w.Row(row)->ToggleSwitch1, Qt::LeftButton);
}

} // namespace

TEST_F(SelectDialogsTest, ItemSelectionSwitchesRowsAsRadioButtons)
{
    const QStringList prompts3{QStringLiteral("Field 1 (12 labels)"), QStringLiteral("Field 2 (12 labels)"),
                               QStringLiteral("Field 3 (4 labels)")};
    int changes = 0;
    // -5 is neither a row nor the -1 for no row, so the later 0 can only come from Execute.
    int index = -5;
    WhenModal<TfrmItemSelection>([&](TfrmItemSelection& w) {
        Activate(w);
        EXPECT_EQ(w.RowCount(), 3);
        EXPECT_EQ(w.Row(0)->objectName(), QStringLiteral("frameRow1"));
        EXPECT_EQ(w.ItemIndex(), 1);
        EXPECT_EQ(w.Row(0)->CaptionWidth(), w.Row(2)->CaptionWidth()) << "switches line up";
        // Row 1 starts on. Switching row 2 on turns row 1 off, a second click on row 2 leaves none
        // on and gives -1, and the caption click then makes the index 0.
        clickSwitch(w, 2);
        EXPECT_FALSE(w.Row(1)->Value());
        EXPECT_EQ(w.ItemIndex(), 2);
        clickSwitch(w, 2);
        EXPECT_EQ(w.ItemIndex(), -1) << "all rows may be off";
        // A click on the caption flips the switch too.
        QTest::mouseClick(w.Row(0)->lblCaption, Qt::LeftButton);
        EXPECT_EQ(w.ItemIndex(), 0);
        SaveShot(w, QStringLiteral("editing-select-items.png"));
        QTest::keyClick(&w, Qt::Key_Return);
    });
    const std::vector<plat::Color> colours{plat::RGB(244, 164, 96), plat::RGB(65, 105, 225)};
    EXPECT_TRUE(TfrmItemSelection::Execute(nullptr, QStringLiteral("Choose the import type for each field"), prompts3,
                                           flags({false, true, false}), flags({true, true, true}),
                                           QStringLiteral("Text"), QStringLiteral("GS1 Barcode"), colours, false, true,
                                           index, [&](TfrmItemSelection*) { ++changes; }));
    EXPECT_EQ(index, 0);
    // Two switch clicks and one caption click make three changes; a higher count is accepted
    // because one click can also turn another row off.
    EXPECT_GE(changes, 3);

    // Escape cancels and leaves the index alone.
    WhenModal<TfrmItemSelection>([](TfrmItemSelection& w) {
        Activate(w); QTest::keyClick(&w, Qt::Key_Escape); });
    // Empty value and enable lists are allowed. index still holds 0 from the call before, and a
    // cancelled window must not write to it.
    EXPECT_FALSE(TfrmItemSelection::Execute(nullptr, QStringLiteral("t"), prompts3, {}, {}, QStringLiteral("Off"),
                                            QStringLiteral("On"), {}, false, true, index));
    EXPECT_EQ(index, 0);
}

TEST_F(SelectDialogsTest, ItemSelectionRowsAndWindowSize)
{
    // A disabled row starts off whatever its value and cannot be switched.
    TfrmItemSelection w(nullptr, QStringLiteral("Select items..."), {QStringLiteral("A"), QStringLiteral("B")},
                        flags({true, true}), flags({false}), QStringLiteral("Off"), QStringLiteral("On"), {});
    w.show();
    EXPECT_FALSE(w.Row(0)->Value());
    EXPECT_FALSE(w.Row(0)->ToggleEnabled());
    // The enable list has one entry for two rows; a row past its end counts as enabled, so row 1
    // keeps its value.
    EXPECT_TRUE(w.Row(1)->Value());
    clickSwitch(w, 0);
    QTest::mouseClick(w.Row(0)->lblCaption, Qt::LeftButton);
    EXPECT_FALSE(w.Row(0)->Value());
    EXPECT_EQ(w.ItemIndex(), 1);
    EXPECT_EQ(w.Count(), 2);
    // Setting a value past the last row extends the values to five entries without adding rows,
    // and reading beyond them yields false.
    w.SetValue(4, true);
    EXPECT_EQ(w.Count(), 5);
    EXPECT_TRUE(w.GetValue(4));
    EXPECT_FALSE(w.GetValue(9));
    // Two rows with all-off refused: switching one off switches the other on.
    w.SetAllowAllOff(false);
    // Row 0 is off and locked up to here; once switchable it takes over when row 1 goes off, so
    // one row stays on.
    w.Row(0)->SetToggleEnabled(true);
    clickSwitch(w, 1);
    EXPECT_TRUE(w.Row(0)->Value());
    // Two rows of 38 plus the fixed parts make 178; the three values added by SetValue do not make
    // the window taller.
    EXPECT_EQ(w.height(), 41 + 45 + 4 + 4 + 2 * 38 + 8);
    EXPECT_GE(w.width(), TfrmItemSelection::ClientWidth);

    TfrmItemSelection wide(nullptr,
                           QStringLiteral("Choose the import type for each field of the spreadsheet import"),
                           {QStringLiteral("Field 1")}, {}, {}, QStringLiteral("Text"), QStringLiteral("GS1 Barcode"),
                           {});
    EXPECT_GT(wide.width(), w.width()) << "a wide title widens the window";

    // Without cancel only OK shows, and only OK closes.
    wide.SetAllowCancel(false);
    WhenModal<TfrmItemSelection>([](TfrmItemSelection& d) {
        Activate(d);
        EXPECT_FALSE(d.btnCancel->isVisible());
        EXPECT_TRUE(d.btnOK->isVisible());
        // Neither Escape nor close may end the window, or the modal call would return before OK is
        // clicked.
        QTest::keyClick(&d, Qt::Key_Escape);
        EXPECT_TRUE(d.isVisible());
        d.close();
        EXPECT_TRUE(d.isVisible());
        QTest::mouseClick(d.btnOK, Qt::LeftButton);
    });
    EXPECT_EQ(wide.ShowModal(), plat::mrOk);
    // Checked when compiling, so a changed limit stops the build instead of failing a test.
    static_assert(TBuildConstants::MaxBuildCount() == 20);
}
