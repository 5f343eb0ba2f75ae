// The importer's small dialogs: options, sort order, find and replace with
// the range frame, driven through their controls.
#include "import/ui/frmXLSFindReplace.h"
#include "import/ui/frmXLSOptions.h"
#include "import/ui/frmXLSSortOrder.h"
#include "tests/import/ImportTestSupport.h"
#include "tests/import-ui/ImportWindowSupport.h"

#include <QCheckBox>
#include <QComboBox>
#include <QCommandLinkButton>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QSpinBox>
#include <QTabBar>
#include <QTest>
#include <gtest/gtest.h>

using xlstest::WhenModal;

namespace {

// Types into whichever child has the focus, key by key (the fields move it).
void typeKeys(QWidget* root, const QString& text)
{
    // The focus is looked up again before each key, since the previous key may have moved it;
    // without a focused child the key goes to the root. Keep the text to Latin-1, as toLatin1
    // cannot carry other characters.
    for (QChar ch : text)
        QTest::keyClick(root->focusWidget() ? root->focusWidget() : root, ch.toLatin1());
}

} // namespace

// Dark bands get white text and light ones black. Both the getters and the palettes are checked,
// because the palettes decide what is painted.
TEST(XLSBaseDialog, HeaderTextFollowsTheBand)
{
    struct Case { TColor band; TColor text; };
    const Case cases[] = {
        {plat::RGB(0, 0, 128), plat::RGB(255, 255, 255)},
        {plat::RGB(255, 255, 200), plat::RGB(0, 0, 0)},
        {plat::RGB(0, 255, 255), plat::RGB(0, 0, 0)}, // cyan counts as light
    };
    for (const Case& c : cases) {
        // A new dialog for each case keeps the colours of the previous one from hiding a setter
        // that did nothing.
        TfrmXLSOptions dlg;
        dlg.SetHeaderColor(c.band);
        EXPECT_EQ(dlg.HeaderColor(), c.band);
        EXPECT_EQ(dlg.HeaderTextColor(), c.text);
        EXPECT_EQ(dlg.lblHeader->palette().color(QPalette::WindowText), plat::ToQColor(c.text));
        EXPECT_EQ(dlg.pnlHeader->palette().color(QPalette::Window), plat::ToQColor(c.band));
    }
    TfrmXLSOptions dlg;
    EXPECT_EQ(dlg.windowTitle(), ApplicationTitle());
}

// One check box has to represent four display modes, so reading it back can give just two:
// sndAlways and sndSelectingOrSorting tick the box and return as sndSorting.
TEST(XLSOptionsDialog, SequenceNumbersShowAsSortingOnly)
{
    struct Case { TXLSSequenceNumberDisplay set; bool ticked; TXLSSequenceNumberDisplay read; };
    const Case cases[] = {
        {sndAlways, true, sndSorting},
        {sndSelectingOrSorting, true, sndSorting},
        {sndSorting, true, sndSorting},
        {sndNone, false, sndNone},
    };
    for (const Case& c : cases) {
        TfrmXLSOptions dlg;
        // Starting from a ticked state makes the sndNone case meaningful: the second call has to
        // clear the box, not merely find it clear.
        dlg.SetSequenceNumberDisplay(sndAlways);
        dlg.SetSequenceNumberDisplay(c.set);
        EXPECT_EQ(dlg.chkSequenceNumbers->isChecked(), c.ticked) << c.set;
        EXPECT_EQ(dlg.SequenceNumberDisplay(), c.read) << c.set;
    }
    // Writing the value stored already leaves the box as the user left it.
    TfrmXLSOptions dlg;
    dlg.SetSequenceNumberDisplay(sndSorting);
    dlg.chkSequenceNumbers->setChecked(false);
    // The untick did not alter the stored value; otherwise this write would count as a change and
    // tick the box again.
    dlg.SetSequenceNumberDisplay(sndSorting);
    EXPECT_FALSE(dlg.chkSequenceNumbers->isChecked());
}

// Two conditions must hold together: at least one transform exists and the text differs from the
// separator handed in. A single space typed over an empty separator counts as a change, so the
// text is compared without trimming.
TEST(XLSOptionsDialog, TransformWarningShowsForAChangedSeparatorWithTransforms)
{
    struct Case { const char* handed; int transforms; const char* typed; bool warned; };
    const Case cases[] = {
        {"-", 2, "-/", true},
        {"-", 2, "-", false}, // typed back to the one handed in
        {"-", 0, "x", false},
        {"", 1, " ", true},
        {"", 1, "", false},
    };
    for (const Case& c : cases) {
        TfrmXLSOptions dlg;
        dlg.SetTransformCount(c.transforms);
        dlg.SetMergeSeparator(QString::fromUtf8(c.handed));
        // A child widget reports itself visible only when its window is shown, so without this the
        // checks for a visible warning could not pass.
        dlg.show();
        EXPECT_FALSE(dlg.lblTransformWarning->isVisible());
        dlg.edtMergeSeparator->setFocus();
        // The field is emptied and refilled with key presses because QLineEdit emits textEdited
        // for those but not for setText. For an empty separator the Delete key has nothing to
        // remove, and typing nothing leaves the warning hidden.
        dlg.edtMergeSeparator->selectAll();
        QTest::keyClick(dlg.edtMergeSeparator, Qt::Key_Delete);
        QTest::keyClicks(dlg.edtMergeSeparator, QString::fromUtf8(c.typed));
        EXPECT_EQ(dlg.lblTransformWarning->isVisible(), c.warned) << c.handed << "->" << c.typed;
        EXPECT_EQ(dlg.imgTransformWarning->isVisible(), c.warned);
        EXPECT_EQ(dlg.MergeSeparator(), QString::fromUtf8(c.typed));
    }
}

TEST(XLSOptionsDialog, LineHeadingCountsFromOne)
{
    const std::pair<int, const char*> cases[] = {{-1, "OUTPUT OPTIONS FOR \"LINE 1\""},
                                                 {0, "OUTPUT OPTIONS FOR \"LINE 1\""},
                                                 {4, "OUTPUT OPTIONS FOR \"LINE 5\""}};
    for (const auto& [index, heading] : cases) {
        TfrmXLSOptions dlg;
        dlg.SetCurrentLineIndex(index);
        EXPECT_EQ(dlg.grpLine->title(), QString::fromUtf8(heading));
        // Only the heading is adjusted for a negative index; the getter still returns -1.
        EXPECT_EQ(dlg.CurrentLineIndex(), index);
    }
}

TEST(XLSOptionsDialog, OptionSetReachesEveryControlAndBack)
{
    TfrmXLSOptions dlg;
    // These read the state of a new dialog, so they must stay ahead of the first setter call.
    EXPECT_EQ(dlg.cbxViewSpacing->currentText(), "Comfortable");
    EXPECT_EQ(dlg.cbxDisplayFont->currentText(), "Mono");
    EXPECT_EQ(dlg.cbxWhitespace->currentText(), "Compress multiple spaces into 1 & trim");
    EXPECT_TRUE(dlg.chkShowBorders->isChecked());
    // QAbstractButton is the common base of check boxes and radio buttons, which lets one table
    // cover both kinds.
    const std::pair<TXLSOption, QAbstractButton*> members[] = {
        {ooIncludeBlankCells, dlg.chkIncludeBlanks}, {ooShowLineNumber, dlg.rbShowLineNumber},
        {ooShowQuantity, dlg.rbShowQuantity},        {ooAllowMergeByCol, dlg.chkAllowMergeByCol},
        {ooDrawHorzGridLine, dlg.chkGridLines},      {ooShowBorders, dlg.chkShowBorders},
        {ooAutoFillCellValues, dlg.chkAutoFill}};
    for (const auto& [member, control] : members) {
        // Each set holds a single member and replaces the one before. Checking all the controls
        // after each write shows both that the right one is ticked and that the previous one was
        // cleared, so two swapped controls would fail.
        dlg.SetOptions(TXLSOptions{member});
        EXPECT_EQ(dlg.Options(), TXLSOptions{member}) << member;
        for (const auto& [other, otherControl] : members)
            EXPECT_EQ(otherControl->isChecked(), other == member) << member << " " << other;
    }
    dlg.SetOutputViewStyle(xovRelaxed);
    dlg.SetOutputFontStyle(ofSerif);
    dlg.SetWhitespace(sroRemove);
    EXPECT_EQ(dlg.OutputViewStyle(), xovRelaxed);
    EXPECT_EQ(dlg.OutputFontStyle(), ofSerif);
    EXPECT_EQ(dlg.Whitespace(), sroRemove);
    // A quantity above the upper limit is cut to it: 250 reads back as 100.
    dlg.SetDefaultQuantity(250);
    EXPECT_EQ(dlg.DefaultQuantity(), 100);
}

// The two output buttons act as a pair that may also be empty, unlike a usual radio group, where
// one choice stays ticked. Showing the line number and showing the quantity can therefore both be
// off.
TEST(XLSOptionsDialog, OutputRadioButtonsExcludeEachOther)
{
    TfrmXLSOptions dlg;
    dlg.show();
    dlg.SetOptions(TXLSOptions{ooShowQuantity});
    // The click is placed near the left edge, on the round indicator. The default target is the
    // widget's centre, which can lie outside the area where a radio button reacts.
    QTest::mouseClick(dlg.rbShowLineNumber, Qt::LeftButton, {}, QPoint(6, dlg.rbShowLineNumber->height() / 2));
    EXPECT_TRUE(dlg.rbShowLineNumber->isChecked());
    EXPECT_FALSE(dlg.rbShowQuantity->isChecked());
    QTest::mouseClick(dlg.rbShowQuantity, Qt::LeftButton, {}, QPoint(6, dlg.rbShowQuantity->height() / 2));
    EXPECT_EQ(dlg.Options(), TXLSOptions{ooShowQuantity});
    // Clicking the ticked one unticks it and leaves the other off.
    QTest::mouseClick(dlg.rbShowQuantity, Qt::LeftButton, {}, QPoint(6, dlg.rbShowQuantity->height() / 2));
    EXPECT_EQ(dlg.Options(), TXLSOptions{});
}

// The dialog edits only the header count here; the row limit, line colour and line width must come
// out as they went in.
TEST(XLSOptionsDialog, WorksheetOptionsPassThroughButTheHeaderCount)
{
    TXLSWorksheetoptions in;
    in.SetheaderCount(2);
    in.SetmaxHeaderRows(7);
    in.SetgridLineColor(plat::RGB(10, 20, 30));
    in.SetgridLineWidth(3);
    TfrmXLSOptions dlg;
    dlg.SetWorksheetOptions(in, QStringLiteral("Parts"));
    EXPECT_EQ(dlg.grpWorksheet->title(), "OPTIONS FOR WORKSHEET \"Parts\"");
    EXPECT_EQ(dlg.spnHeaderRows->value(), 2);
    EXPECT_EQ(dlg.spnHeaderRows->maximum(), 7);
    EXPECT_EQ(dlg.spnHeaderRows->minimum(), 0);
    // The spin box holds its value within the range taken from maxHeaderRows, so 9 becomes 7 and
    // that is what is read back.
    dlg.spnHeaderRows->setValue(9); // above the sheet's rows
    // A separate target object ensures that the values checked below really travelled through the
    // dialog.
    TXLSWorksheetoptions out;
    dlg.GetWorksheetOptions(out);
    EXPECT_EQ(out.headerCount(), 7);
    EXPECT_EQ(out.maxHeaderRows(), 7);
    EXPECT_EQ(out.gridLineColor(), plat::RGB(10, 20, 30));
    EXPECT_EQ(out.gridLineWidth(), 3);
    // A sheet of one row allows no header row.
    TXLSWorksheetoptions single;
    TfrmXLSOptions dlg2;
    dlg2.SetWorksheetOptions(single, QStringLiteral("One"));
    EXPECT_EQ(dlg2.spnHeaderRows->maximum(), 0);
}

// ShowModal blocks until the dialog closes, so the action that closes it has to be registered with
// WhenModal beforehand. The same dialog is run twice, which also shows that the OK result of the
// first run does not leak into the second.
TEST(XLSOptionsDialog, OkAndCancelCloseWithTheirResults)
{
    TfrmXLSOptions dlg;
    WhenModal<TfrmXLSOptions>([](TfrmXLSOptions& d) { QTest::mouseClick(d.btnOK, Qt::LeftButton); });
    EXPECT_EQ(dlg.ShowModal(), plat::mrOk);
    WhenModal<TfrmXLSOptions>([](TfrmXLSOptions& d) { QTest::keyClick(&d, Qt::Key_Escape); });
    EXPECT_EQ(dlg.ShowModal(), plat::mrCancel);
}

namespace {

// Finds a button by its exact caption and returns null if there is none. The callers click the
// result directly, so the captions they pass must match the buttons letter for letter.
QCommandLinkButton* orderButton(TfrmXLSSortOrder& d, const QString& caption)
{
    for (QCommandLinkButton* b : d.OrderButtons)
        if (b->text() == caption)
            return b;
    return nullptr;
}

} // namespace

TEST(XLSSortOrderDialog, OffersFourOrdersWithTheCurrentOneAsDefault)
{
    TfrmXLSSortOrder dlg;
    EXPECT_EQ(dlg.windowTitle(), ApplicationTitle() + " - Choose Sort Order");
    EXPECT_EQ(dlg.lblSubtitle->text(), "\tClick on an option below - can be changed later from the main toolbar");
    // The size is asserted before the loop, because with an empty list the loop would check
    // nothing and still pass.
    ASSERT_EQ(dlg.OrderButtons.size(), 4u);
    struct Case { TCellListSortOrder current; const char* defaultButton; };
    // clsoRowCol and clsoColRow have no button of their own, so no button may be the default for
    // them. They come last on the same dialog, which means the default set for clsoAlpha must be
    // taken away again.
    const Case cases[] = {{clsoSheetColRow, "Column Order"}, {clsoSheetRowCol, "Row Order"},
                          {clsoSequence, "Selection Order"}, {clsoAlpha, "Alphanumerical"},
                          {clsoRowCol, nullptr},             {clsoColRow, nullptr}};
    for (const Case& c : cases) {
        dlg.SetSortOrder(c.current);
        for (QCommandLinkButton* b : dlg.OrderButtons)
            EXPECT_EQ(b->isDefault(), c.defaultButton && b->text() == QString::fromUtf8(c.defaultButton))
                << c.current << " " << b->text().toStdString();
    }
}

// Execute returns the order of the clicked button, or the order passed in when the user cancels.
// The first case uses clsoRowCol, which no button offers, so that result can only be the caller's
// own value.
TEST(XLSSortOrderDialog, ExecuteReturnsTheChoiceOrTheCurrentOrder)
{
    struct Case { TCellListSortOrder current; TSortOrderDialogMode mode; const char* click; TCellListSortOrder result; };
    const Case cases[] = {
        {clsoRowCol, sodmNormal, nullptr, clsoRowCol}, // Cancel
        {clsoSequence, sodmNormal, "Row Order", clsoSheetRowCol},
        {clsoSheetColRow, sodmSuperModal, "Alphanumerical", clsoAlpha},
        {clsoAlpha, sodmSuperModal, "Selection Order", clsoSequence},
    };
    for (const Case& c : cases) {
        // The expectations inside the callback run only if the dialog appears; this flag makes the
        // test fail when it does not.
        bool seen = false;
        WhenModal<TfrmXLSSortOrder>([&](TfrmXLSSortOrder& d) {
            seen = true;
            // Super modal mode removes both the Cancel button and the close button of the window
            // frame, leaving the order buttons as the visible way out.
            EXPECT_EQ(d.btnCancel->isVisible(), c.mode == sodmNormal);
            EXPECT_EQ(bool(d.windowFlags() & Qt::WindowCloseButtonHint), c.mode == sodmNormal);
            // A null caption means leaving through Cancel, which works only in sodmNormal since
            // the button is hidden otherwise.
            if (c.click)
                orderButton(d, QString::fromUtf8(c.click))->click();
            else
                QTest::mouseClick(d.btnCancel, Qt::LeftButton);
        });
        EXPECT_EQ(TfrmXLSSortOrder::Execute(nullptr, c.current, c.mode), c.result) << c.current;
        EXPECT_TRUE(seen);
    }
}

TEST(XLSSortOrderDialog, SuperModalCannotBeLeftWithoutAChoice)
{
    TfrmXLSSortOrder dlg;
    dlg.SetSortOrder(clsoSheetColRow);
    dlg.SetMode(sodmSuperModal);
    // Counts the refused attempts to leave: Escape and close() each add one if the dialog is still
    // visible afterwards, so 2 means both were refused.
    int attempts = 0;
    WhenModal<TfrmXLSSortOrder>([&](TfrmXLSSortOrder& d) {
        QTest::keyClick(&d, Qt::Key_Escape);
        attempts += d.isVisible();
        d.close();
        attempts += d.isVisible();
        // Picking an order is what ends ShowModal here; without this click the test would stay
        // blocked.
        orderButton(d, QStringLiteral("Row Order"))->click();
    });
    EXPECT_EQ(dlg.ShowModal(), plat::mrOk);
    EXPECT_EQ(attempts, 2);
    EXPECT_EQ(dlg.SortOrder(), clsoSheetRowCol);
}

// One dialog goes through all three tabs, so a control hidden by one tab has to come back on the
// next that needs it. The replace field, for example, is off, on and off again.
TEST(XLSFindReplaceDialog, TabsShowTheirControls)
{
    TfrmXLSFindReplace dlg;
    dlg.show();
    EXPECT_EQ(dlg.windowTitle(), "Search & Replace");
    // Tab captions treat a single ampersand as a shortcut mark, so Qt needs it doubled to display
    // one. The window title takes it as it is.
    EXPECT_EQ(dlg.tabMode->tabText(1), "Find && replace data in cells");
    struct Case { TFindSelectReplace tab; bool findWhat, replace, whatToDo, how, where, range; };
    const Case cases[] = {
        {fsrFindSelect, true, false, true, true, true, false},
        {fsrFindReplace, true, true, false, true, true, false},
        {fsrSelectRange, false, false, true, false, false, true},
    };
    for (const Case& c : cases) {
        dlg.SetResult(c.tab);
        EXPECT_EQ(dlg.Result(), c.tab);
        EXPECT_EQ(dlg.edtFindWhat->isVisible(), c.findWhat) << c.tab;
        EXPECT_EQ(dlg.lblFindWhat->isVisible(), c.findWhat) << c.tab;
        EXPECT_EQ(dlg.edtReplaceWith->isVisible(), c.replace) << c.tab;
        EXPECT_EQ(dlg.grpWhatToDo->isVisible(), c.whatToDo) << c.tab;
        EXPECT_EQ(dlg.grpHowToFind->isVisible(), c.how) << c.tab;
        EXPECT_EQ(dlg.grpWhereToLook->isVisible(), c.where) << c.tab;
        EXPECT_EQ(dlg.frameRange->isVisible(), c.range) << c.tab;
    }
    // Clicking the range tab focuses the "From" column.
    dlg.SetResult(fsrFindSelect);
    // A real click on the tab bar is used because this checks where the focus lands after the user
    // changes tabs. Index 2 is the range tab.
    QTest::mouseClick(dlg.tabMode, Qt::LeftButton, {}, dlg.tabMode->tabRect(2).center());
    EXPECT_EQ(dlg.Result(), fsrSelectRange);
    EXPECT_EQ(dlg.focusWidget(), dlg.frameRange->edtFromCol);
}

// Each tab has its own condition for Find: the first needs search text, the second both search and
// replacement text, and the third all four range fields. A range of A, 1, B without the last row
// therefore keeps the button off.
TEST(XLSFindReplaceDialog, FindIsEnabledPerTab)
{
    struct Case { TFindSelectReplace tab; const char* find; const char* replace; const char* range[4]; bool enabled; };
    const Case cases[] = {
        {fsrFindSelect, "", "", {}, false},
        {fsrFindSelect, "ab", "", {}, true},
        {fsrFindReplace, "ab", "", {}, false},
        {fsrFindReplace, "ab", "x", {}, true},
        {fsrFindReplace, "", "x", {}, false},
        {fsrSelectRange, "", "", {"A", "1", "B", ""}, false},
        {fsrSelectRange, "", "", {"A", "1", "B", "4"}, true},
    };
    for (const Case& c : cases) {
        TfrmXLSFindReplace dlg;
        dlg.SetResult(c.tab);
        dlg.show();
        QTest::keyClicks(dlg.edtFindWhat, QString::fromUtf8(c.find));
        QTest::keyClicks(dlg.edtReplaceWith, QString::fromUtf8(c.replace));
        QLineEdit* fields[] = {dlg.frameRange->edtFromCol, dlg.frameRange->edtFromRow, dlg.frameRange->edtToCol,
                               dlg.frameRange->edtToRow};
        // Cases with an empty range list hold null pointers, which are turned into empty text here
        // before they reach the fields.
        for (int i = 0; i < 4; ++i)
            fields[i]->setText(QString::fromUtf8(c.range[i] ? c.range[i] : ""));
        // The button state is refreshed by a timer that runs while the dialog is shown and stops
        // when it is hidden. Calling the update directly spares the test from waiting for a tick.
        EXPECT_TRUE(dlg.tmrEnable->isActive());
        dlg.UpdateFindEnabled(); // the timer's tick
        EXPECT_EQ(dlg.btnFind->isEnabled(), c.enabled) << c.tab << " " << c.find << "/" << c.replace;
        dlg.hide();
        EXPECT_FALSE(dlg.tmrEnable->isActive());
    }
}

// Three radio buttons and two check boxes together stand for the set of match options. rbPartial
// covers starting, ending or both, and the check boxes say which; for the other two buttons both
// boxes stay clear.
TEST(XLSFindReplaceDialog, MatchOptionsReadAndWrite)
{
    // The pointer to member names the radio button expected to be ticked, so it can be looked up
    // on each case's own dialog.
    struct Case { TCellMatchOptions set; QRadioButton* TfrmXLSFindReplace::*radio; bool starts, ends; TCellMatchOptions read; };
    const Case cases[] = {
        {{cmoExact}, &TfrmXLSFindReplace::rbExact, false, false, {cmoExact}},
        {{cmoContains}, &TfrmXLSFindReplace::rbContains, false, false, {cmoContains}},
        {{cmoStartsWith}, &TfrmXLSFindReplace::rbPartial, true, false, {cmoStartsWith}},
        {{cmoStartsWith, cmoEndsWith}, &TfrmXLSFindReplace::rbPartial, true, true, {cmoStartsWith, cmoEndsWith}},
        {{cmoEndsWith}, &TfrmXLSFindReplace::rbPartial, false, true, {cmoEndsWith}},
        {{}, &TfrmXLSFindReplace::rbContains, false, false, {cmoContains}}, // nothing set: the form's default stays
    };
    for (const Case& c : cases) {
        // The empty set changes nothing, so its case depends on a new dialog that still has
        // rbContains ticked.
        TfrmXLSFindReplace dlg;
        dlg.SetFindOption(c.set);
        EXPECT_TRUE((dlg.*c.radio)->isChecked()) << c.set.bits();
        EXPECT_EQ(dlg.chkStartsWith->isChecked(), c.starts) << c.set.bits();
        EXPECT_EQ(dlg.chkEndsWith->isChecked(), c.ends) << c.set.bits();
        // The two check boxes refine a partial match only, so they are enabled exactly when
        // rbPartial is ticked.
        EXPECT_EQ(dlg.chkStartsWith->isEnabled(), dlg.rbPartial->isChecked());
        EXPECT_EQ(dlg.FindOption(), c.read) << c.set.bits();
    }
}

// Choosing a partial match ticks "starts with" by itself, so the choice means something at once.
// Going back to an exact match disables the box again.
TEST(XLSFindReplaceDialog, PartialMatchTicksStartsWith)
{
    TfrmXLSFindReplace dlg;
    dlg.show();
    EXPECT_TRUE(dlg.rbContains->isChecked());
    EXPECT_FALSE(dlg.chkStartsWith->isEnabled());
    QTest::mouseClick(dlg.rbPartial, Qt::LeftButton, {}, QPoint(6, dlg.rbPartial->height() / 2));
    EXPECT_TRUE(dlg.chkStartsWith->isEnabled());
    EXPECT_TRUE(dlg.chkStartsWith->isChecked());
    EXPECT_EQ(dlg.FindOption(), TCellMatchOptions{cmoStartsWith});
    // Both unticked by hand: reading falls back to an exact match.
    dlg.chkStartsWith->setChecked(false);
    EXPECT_EQ(dlg.FindOption(), TCellMatchOptions{cmoExact});
    QTest::mouseClick(dlg.rbExact, Qt::LeftButton, {}, QPoint(6, dlg.rbExact->height() / 2));
    EXPECT_FALSE(dlg.chkStartsWith->isEnabled());
}

TEST(XLSFindReplaceDialog, ScopeAndSelectionOptionRoundTrip)
{
    TfrmXLSFindReplace dlg;
    EXPECT_EQ(dlg.Scope(), coCurrentSheet);
    EXPECT_EQ(dlg.SelectionOption(), csoSelected);
    // The list ends with the value the dialog starts with. Each write is thus a real change, and
    // returning to the default is tested as well.
    for (TWorksheetScope s : {coAllSheets, coCurrentSheet}) {
        dlg.SetScope(s);
        EXPECT_EQ(dlg.Scope(), s);
    }
    for (TFindSelectionOption o : {csoInterleaved, csoUnselect, csoSelected}) {
        dlg.SetSelectionOption(o);
        EXPECT_EQ(dlg.SelectionOption(), o);
    }
}

// Typing "A12B34" fills all four fields without Tab: a digit in a column field or a letter in a
// row field moves the focus on and lands in the next field. The last row field keeps the focus, as
// there is nowhere further to go.
TEST(XLSRangeEdit, TypingMovesOnAndFillsTheRange)
{
    TframeXLSRangeEdit frame;
    TCellRange range;
    // The frame keeps the address it is given and works on the caller's range, so the range must
    // outlive its use by the frame.
    frame.SetRange(&range);
    EXPECT_EQ(frame.edtFromCol->text(), "A");
    EXPECT_EQ(frame.edtFromRow->text(), "1");
    EXPECT_EQ(frame.edtFromCol->placeholderText(), "Col");
    EXPECT_EQ(frame.edtToRow->placeholderText(), "Row");
    frame.show();
    frame.InitFocus();
    EXPECT_EQ(frame.focusWidget(), frame.edtFromCol);
    // InitFocus selects the existing text, so the first key replaces it. Otherwise typing A would
    // give "AA".
    EXPECT_EQ(frame.edtFromCol->selectedText(), "A");
    typeKeys(&frame, QStringLiteral("A12B34"));
    EXPECT_EQ(frame.edtFromCol->text(), "A");
    EXPECT_EQ(frame.edtFromRow->text(), "12");
    EXPECT_EQ(frame.edtToCol->text(), "B");
    EXPECT_EQ(frame.edtToRow->text(), "34");
    EXPECT_EQ(frame.focusWidget(), frame.edtToRow);
    EXPECT_TRUE(frame.IsValid());
    // Range copies the fields into the caller's structure and returns that same address, not a new
    // object.
    TCellRange* r = frame.Range();
    ASSERT_EQ(r, &range);
    EXPECT_EQ(range.CellFrom.Col(), 1);
    EXPECT_EQ(range.CellFrom.Row(), 12);
    EXPECT_EQ(range.CellTo.Col(), 2);
    EXPECT_EQ(range.CellTo.Row(), 34);
    // Column fields: upper case, letters only, three at most; rows: digits only.
    frame.edtToCol->clear();
    frame.edtToCol->setFocus();
    QTest::keyClicks(frame.edtToCol, QStringLiteral("abcd"));
    EXPECT_EQ(frame.edtToCol->text(), "ABC");
    frame.edtFromRow->clear();
    frame.edtFromRow->setFocus();
    QTest::keyClicks(frame.edtFromRow, QStringLiteral("7x"));
    EXPECT_EQ(frame.edtFromRow->text(), "7");
    frame.edtToRow->clear();
    EXPECT_FALSE(frame.IsValid());
    // Called for its effect alone. It stores the fields even when IsValid is false, and the
    // emptied row becomes 0, so validity has to be asked for separately.
    frame.Range();
    EXPECT_EQ(range.CellTo.Col(), TBaseCell::GetColumnNumber(QStringLiteral("ABC")));
    EXPECT_EQ(range.CellTo.Row(), 0);
}

// Find, replace, options, scope, mode and range are both input and output of Execute. They are the
// dialog's starting values and are overwritten only if it ends with Find; the return value tells
// which happened.
TEST(XLSFindReplaceDialog, ExecuteWritesBackOnlyOnFind)
{
    QString find = QStringLiteral("old"), replace = QStringLiteral("new");
    TCellMatchOptions match{cmoContains};
    TWorksheetScope scope = coCurrentSheet;
    TFindSelectionOption sel = csoSelected;
    TFindSelectReplace mode = fsrFindSelect;
    TCellRange range;
    WhenModal<TfrmXLSFindReplace>([](TfrmXLSFindReplace& d) {
        d.edtFindWhat->setText(QStringLiteral("changed"));
        d.rbAllSheets->setChecked(true);
        QTest::mouseClick(d.btnClose, Qt::LeftButton);
    });
    // Closing after edits returns false and leaves the arguments alone: the text is still "old"
    // and the range still ends at row 1.
    EXPECT_FALSE(TfrmXLSFindReplace::Execute(nullptr, find, replace, match, scope, sel, mode, range));
    EXPECT_EQ(find, "old");
    EXPECT_EQ(scope, coCurrentSheet);
    EXPECT_EQ(range.CellTo.Row(), 1);

    WhenModal<TfrmXLSFindReplace>([](TfrmXLSFindReplace& d) {
        // The second run starts from the caller's values, so "changed" from the abandoned run must
        // not reappear.
        EXPECT_EQ(d.edtFindWhat->text(), "old");
        EXPECT_EQ(d.edtReplaceWith->text(), "new");
        QTest::mouseClick(d.tabMode, Qt::LeftButton, {}, d.tabMode->tabRect(2).center());
        // The tab click has put the focus in the first column field, so the keys start there. B2C5
        // is spread over the fields as column 2, row 2, column 3, row 5.
        typeKeys(&d, QStringLiteral("B2C5"));
        d.rbInterleave->setChecked(true);
        // Find must be enabled before it is clicked, because a disabled button ignores the mouse
        // and the dialog would stay open. The direct call replaces waiting for the timer.
        d.UpdateFindEnabled();
        QTest::mouseClick(d.btnFind, Qt::LeftButton);
    });
    EXPECT_TRUE(TfrmXLSFindReplace::Execute(nullptr, find, replace, match, scope, sel, mode, range));
    // The mode went in as fsrFindSelect and comes back as the tab that was open when Find was
    // clicked.
    EXPECT_EQ(mode, fsrSelectRange);
    EXPECT_EQ(sel, csoInterleaved);
    EXPECT_EQ(range.CellFrom.Col(), 2);
    EXPECT_EQ(range.CellFrom.Row(), 2);
    EXPECT_EQ(range.CellTo.Col(), 3);
    EXPECT_EQ(range.CellTo.Row(), 5);
}
