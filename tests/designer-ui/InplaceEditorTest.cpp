// The in-place text editor over a text item: opening, typing into every
// selected text item, Enter, Esc, the keys it hands to the box, its width.
#include "tests/designer-ui/WidgetTestSupport.h"

#include "designer/ui/DesignInplaceEdit.h"

#include <QLineEdit>

namespace {


} // namespace

// Puts text items on the box that WidgetTest shows and opens the editor on them by mouse. The
// tests mostly keep the TDesignInplaceEdit pointer across closing and reopening, because the box
// hides its editor and shows the same object again.
class EditorTest : public WidgetTest {
protected:
    TDesignBoxItemText* text(float left, float top, const QString& t)
    {
        // Every text starts as a 40 by 10 mm frame with automatic sizing off before the text is
        // set, so the length of the text does not decide where centreOf aims.
        auto* item = add<TDesignBoxItemText>(left, top, 40, 10);
        item->SetTextAutoSize(TDesignTextAutoSize::tasNone);
        item->SetText(t);
        return item;
    }
    // A click selects the item, the next one opens the editor on it.
    TDesignInplaceEdit* openByClicks(TDesignBoxBaseItem* item)
    {
        // Both clicks are needed: the first only selects and arms the item. The result is whatever
        // the box holds as its editor, so a caller that depends on it has to check it.
        click(centreOf(item));
        click(centreOf(item));
        return box->Editor();
    }
};

TEST_F(EditorTest, ClickOnSelectedTextOpensTheEditorAndTypingReachesEverySelectedText)
{
    auto* a = text(10, 10, QStringLiteral("Alpha"));
    auto* b = text(10, 30, QStringLiteral("Beta"));
    auto* shape = add(60, 10, 10, 10);
    // The plain click starts a new selection with b, and the Shift clicks add the shape and then
    // a. The rectangle is there to show that a selected item without text does not get in the way
    // of typing.
    click(centreOf(b));
    click(centreOf(shape), Qt::ShiftModifier);
    click(centreOf(a), Qt::ShiftModifier);
    ASSERT_EQ(box->SelCount(), 3);
    EXPECT_EQ(box->Editor(), nullptr) << "a click that adds to the selection only arms the text";
    // A plain click on an item that is already selected opens the editor and keeps the other items
    // selected; otherwise b would not receive the typing below.
    click(centreOf(a));
    TDesignInplaceEdit* ed = box->Editor();
    ASSERT_NE(ed, nullptr);
    EXPECT_TRUE(ed->isVisible());
    EXPECT_EQ(box->Mode(), TDesignBoxMode::dbmEditing);
    EXPECT_EQ(ed->DesignItem(), a);
    EXPECT_EQ(ed->text(), QStringLiteral("Alpha"));
    EXPECT_EQ(ed->selectedText(), QStringLiteral("Alpha")) << "the text is replaced by typing";
    EXPECT_EQ(ed->placeholderText(), QStringLiteral("Type here..."));

    std::vector<QString> updates;
    box->OnUpdateText = [&](TDesignBox*, TDesignBoxBaseItem*, const QString& t) { updates.push_back(t); };
    // The whole of "Alpha" is selected when the editor opens by a click, so the G replaces it and
    // the other four letters are appended.
    QTest::keyClicks(ed, QStringLiteral("Gamma"));
    EXPECT_EQ(a->GetText(), QStringLiteral("Gamma"));
    EXPECT_EQ(b->GetText(), QStringLiteral("Gamma"));
    EXPECT_EQ(updates.back(), QStringLiteral("Gamma"));
    // Five letters give five calls although two texts change: the callback runs once per
    // keystroke, not once per item.
    EXPECT_EQ(updates.size(), 5u) << "every keystroke";
}

TEST_F(EditorTest, EnterKeepsAndEscRevertsEverySelectedText)
{
    auto* a = text(10, 10, QStringLiteral("Alpha"));
    auto* b = text(10, 30, QStringLiteral("Beta"));
    // Selecting in code stands in for the first click, so the single click on a further down
    // already opens the editor.
    box->Items().SelectItems({a, b}, true);
    int edits = 0;
    box->AfterEditItem = [&](TDesignBox*, TDesignBoxBaseItem* item) {
        // Only the item the editor was opened on is reported when editing ends; b changes along
        // with it but gets no call of its own.
        EXPECT_EQ(item, a);
        ++edits;
    };
    click(centreOf(a));
    TDesignInplaceEdit* ed = box->Editor();
    ASSERT_NE(ed, nullptr);
    QTest::keyClicks(ed, QStringLiteral("One"));
    QTest::keyClick(ed, Qt::Key_Return);
    EXPECT_FALSE(ed->isVisible());
    EXPECT_EQ(box->Mode(), TDesignBoxMode::dbmSelect);
    EXPECT_EQ(a->GetText(), QStringLiteral("One"));
    EXPECT_EQ(b->GetText(), QStringLiteral("One"));
    EXPECT_EQ(edits, 1);

    // The selection has outlived the first edit, so one click opens the editor again and b still
    // follows the typing.
    click(centreOf(a));
    ASSERT_TRUE(ed->isVisible());
    QTest::keyClicks(ed, QStringLiteral("Two"));
    EXPECT_EQ(b->GetText(), QStringLiteral("Two"));
    QTest::keyClick(ed, Qt::Key_Escape);
    EXPECT_FALSE(ed->isVisible());
    // Esc goes back to the text at the latest opening, which is "One" from the first round and not
    // the "Alpha" the item was created with.
    EXPECT_EQ(a->GetText(), QStringLiteral("One"));
    EXPECT_EQ(b->GetText(), QStringLiteral("One"));
    EXPECT_EQ(ed->text(), QStringLiteral("One"));
    // Esc ends an edit just as Enter does, so AfterEditItem is called for it too: one call for
    // each round.
    EXPECT_EQ(edits, 2);
}

TEST_F(EditorTest, WithoutInplaceEditingOnlyTheModeChanges)
{
    auto* a = text(10, 10, QStringLiteral("Alpha"));
    box->Items().SelectItems({a}, true);
    box->EditItem(a);
    // This first edit leaves text behind in the editor object. Without it the last check could not
    // tell whether closing writes stale editor text into the item.
    QTest::keyClicks(box->Editor(), QStringLiteral("Old"));
    QTest::keyClick(box->Editor(), Qt::Key_Return);
    a->SetText(QStringLiteral("Set elsewhere"));
    // Counting starts after the first edit has ended, so only the ShowEditor and HideEditor pair
    // below could raise it.
    int edits = 0;
    box->AfterEditItem = [&](TDesignBox*, TDesignBoxBaseItem*) { ++edits; };
    TDesignBoxTextOptions o = box->TextOptions();
    // The option is taken out of a local set, which has no effect on the box until SetTextOptions
    // hands it back.
    o.Exclude(TDesignBoxTextOption::doInplaceEditing);
    box->SetTextOptions(o);
    box->ShowEditor(a);
    // The mode still goes to editing and back to select, while the editor widget stays hidden and
    // no end of editing is reported.
    EXPECT_EQ(box->Mode(), TDesignBoxMode::dbmEditing);
    EXPECT_FALSE(box->Editor()->isVisible());
    box->HideEditor(false);
    EXPECT_EQ(box->Mode(), TDesignBoxMode::dbmSelect);
    EXPECT_EQ(edits, 0);
    EXPECT_EQ(a->GetText(), QStringLiteral("Set elsewhere")) << "the closed editor's old text stays out";
}

TEST_F(EditorTest, ArmedTextThatWentWithALoadIsForgotten)
{
    auto* a = text(10, 10, QStringLiteral("Alpha"));
    openByClicks(a);
    // Enter closes the editor but leaves the item armed, which is the state the load has to clear.
    QTest::keyClick(box->Editor(), Qt::Key_Return);
    TDesignBox empty;
    // After this call a points to a freed item, so the rest of the test looks only at the box.
    box->LoadFromJson(empty.toJsonObject()); // frees the items without a word to anyone
    EXPECT_EQ(box->Items().Count(), 0);
    QTest::keyClick(box.get(), Qt::Key_Return); // would open the editor on the armed text
    EXPECT_EQ(box->Mode(), TDesignBoxMode::dbmSelect);
    // The editor object itself survives the load, so the check is for a hidden editor and not for
    // a null one.
    EXPECT_FALSE(box->Editor()->isVisible());
}

TEST_F(EditorTest, EscOnANewTextLeavesItEmpty)
{
    auto* a = text(10, 10, QString());
    box->Items().SelectItems({a}, true);
    box->EditItem(a);
    QTest::keyClicks(box->Editor(), QStringLiteral("typed"));
    // Typing reaches the item at once, so Esc really has something to undo here: the item must go
    // from "typed" back to no text.
    EXPECT_EQ(a->GetText(), QStringLiteral("typed"));
    QTest::keyClick(box->Editor(), Qt::Key_Escape);
    EXPECT_EQ(a->GetText(), QString());
}

TEST_F(EditorTest, ArrowsAtTheEndsGoToTheBoxAndTabIsNeverTyped)
{
    auto* a = text(10, 10, QStringLiteral("AB"));
    box->Items().SelectItems({a}, true);
    std::vector<int> boxKeys;
    // The handler only records the key and leaves it unchanged, so the box goes on to treat it as
    // usual.
    box->OnKeyDown = [&](TDesignBox*, int& key, Qt::KeyboardModifiers) { boxKeys.push_back(key); };
    box->EditItem(a);
    TDesignInplaceEdit* ed = box->Editor();
    ASSERT_TRUE(ed->isVisible());
    EXPECT_EQ(ed->cursorPosition(), 2) << "EditItem puts the caret after the text";
    EXPECT_FALSE(ed->hasSelectedText());

    // A key the box takes leaves the editor's caret and selection alone.
    struct Case {
        // A negative length selects backwards: {2, -2} selects both letters of "AB" with the caret
        // at 0, while {0, 2} selects the same letters with the caret at 2.
        int selStart, selLength; // the caret ends the selection
        int key;
        // True when the caret cannot move any further in that direction, or the key is Up. In the
        // two false cases the caret starts between the letters and the editor moves it itself,
        // from 1 to 0 or to 2.
        bool toBox;
        int caretAfter;
    };
    for (const Case& c : {Case{2, -2, Qt::Key_Left, true, 0}, Case{1, 0, Qt::Key_Left, false, 0},
                         Case{0, 2, Qt::Key_Right, true, 2}, Case{1, 0, Qt::Key_Right, false, 2},
                         Case{2, -2, Qt::Key_Home, true, 0}, Case{0, 2, Qt::Key_Up, true, 2}}) {
        boxKeys.clear();
        ed->setSelection(c.selStart, c.selLength);
        const bool selected = ed->hasSelectedText();
        QTest::keyClick(ed, Qt::Key(c.key));
        EXPECT_EQ(ed->cursorPosition(), c.caretAfter) << c.selStart << " " << c.key;
        // Without a selection beforehand there is nothing that could be kept or lost, so only the
        // caret is checked in those cases.
        if (selected) {
            EXPECT_EQ(ed->hasSelectedText(), c.toBox) << c.selStart << " " << c.key;
        }
        // The count is 1 in the false cases as well: OnKeyDown hears the key even when the editor
        // then acts on it.
        EXPECT_EQ(std::count(boxKeys.begin(), boxKeys.end(), c.key), 1) << "the box hears the key once";
    }

    QTest::keyClick(ed, Qt::Key_Tab);
    // Qt reports Shift+Tab as the separate key Key_Backtab, so both directions need a key press of
    // their own.
    QTest::keyClick(ed, Qt::Key_Backtab, Qt::ShiftModifier);
    EXPECT_EQ(ed->text(), QStringLiteral("AB"));
    EXPECT_EQ(a->GetText(), QStringLiteral("AB"));
    EXPECT_TRUE(ed->isVisible()) << "Tab neither types nor leaves the editor";
    EXPECT_TRUE(ed->hasFocus());
}

TEST_F(EditorTest, F2AndTypingOpenTheEditorOnTheActiveText)
{
    auto* shape = add(60, 10, 10, 10);
    auto* a = text(10, 10, QStringLiteral("Alpha"));
    // The rectangle comes first in the selection, so ActiveTextItem has to pass over it to find
    // the text.
    box->Items().SelectItems({shape, a}, true);
    EXPECT_EQ(box->ActiveTextItem(), a);
    QTest::keyClick(box.get(), Qt::Key_F2);
    ASSERT_NE(box->Editor(), nullptr);
    EXPECT_TRUE(box->Editor()->isVisible());
    // F2 puts the caret behind the five letters of "Alpha" and so keeps the text, whereas typing
    // on the box, further down, replaces it.
    EXPECT_EQ(box->Editor()->cursorPosition(), 5);
    QTest::keyClick(box->Editor(), Qt::Key_Return);

    // Typing on the box starts editing with that character.
    QTest::keyClicks(box.get(), QStringLiteral("Z"));
    EXPECT_TRUE(box->Editor()->isVisible());
    EXPECT_EQ(a->GetText(), QStringLiteral("Z"));

    // Leaving the editor keeps its text.
    QLineEdit elsewhere(box.get());
    elsewhere.show();
    elsewhere.setFocus();
    QCoreApplication::processEvents();
    EXPECT_FALSE(box->Editor()->isVisible());
    EXPECT_EQ(box->Mode(), TDesignBoxMode::dbmSelect);
    EXPECT_EQ(a->GetText(), QStringLiteral("Z"));
}

TEST_F(EditorTest, EditorWidensWithItsTextByTheItemsAlignment)
{
    struct Case {
        TAlignment align;
        bool grows[2]; // to the left, to the right
    };
    for (const Case& c : {Case{TAlignment::taCenter, {true, true}}, Case{TAlignment::taLeftJustify, {false, true}},
                         Case{TAlignment::taRightJustify, {true, false}}}) {
        box->Items().ClearItems();
        // At 96 dpi 15 mm is about 57 pixels, too narrow for the text typed below, so the editor
        // has to grow past the item.
        auto* a = add<TDesignBoxItemText>(30, 10, 15, 8);
        a->SetTextAutoSize(TDesignTextAutoSize::tasNone);
        a->SetAlignment(c.align);
        a->SetText(QStringLiteral("x"));
        box->Items().SelectItems({a}, true);
        box->EditItem(a);
        TDesignInplaceEdit* ed = box->Editor();
        // Measured while the item holds only "x". The caret stands behind it, so the typing adds
        // to the text and the editor can only get wider.
        const QRect before = ed->geometry();
        QTest::keyClicks(ed, QStringLiteral("wide text beyond the item"));
        const QRect after = ed->geometry();
        EXPECT_GT(after.width(), before.width());
        EXPECT_EQ(after.left() < before.left(), c.grows[0]) << int(c.align);
        EXPECT_EQ(after.right() > before.right(), c.grows[1]) << int(c.align);
        if (c.align == TAlignment::taCenter) {
            // An odd number of extra pixels cannot be halved: 101 becomes 50 on one side and 51 on
            // the other, hence the tolerance of one.
            EXPECT_LE(std::abs((before.left() - after.left()) - (after.right() - before.right())), 1);
        }
        EXPECT_FALSE(box->EditorHint().isEmpty());
        EXPECT_EQ(box->EditorHint().right(), after.right()) << "the hint ends at the editor's right edge";
        EXPECT_EQ(box->EditorHint().top(), a->RectPixels().Bottom + 2);
        // Closes the editor before the next round clears the items, and shows that the hint goes
        // away with it.
        QTest::keyClick(ed, Qt::Key_Return);
        EXPECT_TRUE(box->EditorHint().isEmpty());
    }
    // A text box wraps its text: no hint.
    auto* tb = add<TDesignBoxItemTextBox>(10, 40, 30, 15);
    tb->SetText(QStringLiteral("box"));
    box->Items().SelectItems({tb}, true);
    box->EditItem(tb);
    EXPECT_TRUE(box->Editor()->isVisible());
    EXPECT_TRUE(box->EditorHint().isEmpty());
}

TEST_F(EditorTest, EditorFollowsTheZoomAndKeepsNumbersOnlyItemsNumeric)
{
    box->SetScale(2.0);
    auto* a = text(10, 10, QStringLiteral("12"));
    a->Font().SetSize(10);
    a->SetEditorOption(TDesignEditorOption::edoNumbersOnly);
    box->Items().SelectItems({a}, true);
    box->EditItem(a);
    TDesignInplaceEdit* ed = box->Editor();
    // The item's 10 points at zoom 2 make 20 in the editor.
    EXPECT_EQ(ed->font().pointSize(), 20);
    // The caret stands behind "12": the 3 and the 4 are taken and the x is dropped, which gives
    // "1234".
    QTest::keyClicks(ed, QStringLiteral("3x4"));
    EXPECT_EQ(a->GetText(), QStringLiteral("1234"));
}
