// Text items: the font's change notification (frame size, editor font),
// turned characters following each other, the stream and graphic variants
// of linked text, the date-time item and the barcode text base.
#include "designer/DesignBox.h"
#include "designer/DesignBoxCanvas.h"
#include "designer/DesignBoxRegistry.h"
#include "designer/DesignBoxShapes.h"
#include "designer/DesignBoxText.h"
#include "platform/json/Json.h"
#include "platform/rtl/DateTime.h"
#include "platform/rtl/FormatSettings.h"
#include "tests/designer/DesignerTestSupport.h"

#include <QDate>
#include <QImage>
#include <QRegularExpression>

#include <cmath>

#include <gtest/gtest.h>

namespace {

// Stands in for the canvas widget's editor.
class FakeEditor : public IDesignInplaceEdit {
public:
    // A null item means the editor is detached. The pointer is borrowed, so whatever removes the
    // item has to see to it that this one is cleared.
    TDesignBoxItemBaseText* item = nullptr;
    QString text;
    // The value -1 marks an editor that was never given a size, so a test can tell an untouched
    // editor from an updated one.
    int32_t fontSize = -1;
    // Hiding is merely counted. Neither the item nor the text is cleared by it, which lets the
    // tests inspect both after the box has closed the editor.
    int hides = 0;
    int loads = 0;
    TDesignBoxItemBaseText* DesignItem() const override { return item; }
    void AttachItem(TDesignBoxItemBaseText* i) override
    {
        // Recording the item's text at this moment is what gives a later RestoreOriginalText
        // something to return to. Attaching null detaches and records nothing.
        item = i;
        if (item)
            item->SaveOriginalText();
    }
    QString Text() const override { return text; }
    void SetText(const QString& t) override { text = t; }
    void UpdateContents() override
    {
        ++loads;
        // Reads through GetText, so a linked item delivers what its callback supplies at this
        // moment. A detached editor ends up with an empty text.
        text = item ? item->GetText() : QString();
    }
    void SetFontSize(int32_t points) override { fontSize = points; }
    void Hide() override { ++hides; }
};

// Opens the fake editor on an item the way the box's editing step leaves it.
void startEditing(TDesignBox& box, FakeEditor& editor, TDesignBoxItemBaseText* item)
{
    // The order matters: UpdateContents reads the attached item, so attaching comes first, and the
    // mode is switched last, when the box already holds an editor with an item and its text.
    editor.AttachItem(item);
    editor.UpdateContents();
    box.SetInplaceEditor(&editor);
    box.SetMode(TDesignBoxMode::dbmEditing);
}

QImage blank(int w = 400, int h = 200)
{
    // RGB32 keeps 0xFF in the top byte of each pixel, which is why the colour comparisons below
    // mask with 0xFFFFFF. The white fill makes every other colour a sign of drawing.
    QImage img(w, h, QImage::Format_RGB32);
    img.fill(Qt::white);
    return img;
}

bool hasColour(const QImage& img, TColor c)
{
    // TColor holds red in its lowest byte while QRgb holds it in the third, so the bytes are
    // swapped here. For example 0x00FFF8F8 becomes 0xF8F8FF: red 248, green 248, blue 255.
    const QRgb want = qRgb(c & 0xFF, (c >> 8) & 0xFF, (c >> 16) & 0xFF);
    // The match is exact. Blended edge pixels do not count, so a colour is found where at least
    // one pixel carries it undiluted.
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x)
            if ((img.pixel(x, y) & 0xFFFFFF) == (want & 0xFFFFFF))
                return true;
    return false;
}

} // namespace

TEST(DesignFont, NotifiesOnChangesAndCopiesOnlyValues)
{
    TDesignFont f;
    int calls = 0;
    f.OnChange = [&] { ++calls; };
    // A new font already has 12 points, so the setter has nothing to report.
    f.SetSize(12); // unchanged
    f.SetFitSize(30); // bookkeeping, not a change of the font
    EXPECT_EQ(calls, 0);
    f.SetSize(14);
    f.SetName(QStringLiteral("Courier New"));
    f.SetColor(clRed);
    f.SetStyle(TFontStyles{TFontStyle::fsBold});
    // One call for each of the four setters, size, name, colour and style, since each of them
    // brought a new value.
    EXPECT_EQ(calls, 4);

    TDesignFont copy(f);
    // The handler stays with the original. Otherwise changing the copy would notify the owner of
    // f, and the count would move at the SetSize below.
    EXPECT_FALSE(copy.OnChange);
    EXPECT_EQ(copy, f);
    copy.SetSize(20);
    EXPECT_EQ(calls, 4);

    f.Assign(copy); // several values, one notification
    EXPECT_EQ(calls, 5);
    // After Assign f already holds the values of copy, and assigning them once more through the
    // operator raises no call.
    f = copy;
    EXPECT_EQ(calls, 5);

    plat::JsonObject j;
    TDesignFont other;
    other.SetSize(9);
    other.SetName(QStringLiteral("Arial"));
    other.SaveToJson(j);
    f.LoadFromJson(j);
    EXPECT_EQ(calls, 6);
    EXPECT_EQ(f.Size(), 9);
    // The height is 9 * 96 / 72 = 12 pixels. By the GDI convention the minus sign means the height
    // of the characters, not of the whole line cell.
    EXPECT_EQ(f.Height(), -12); // 9 points at 96 dpi
}

TEST(DesignFont, SizeToRectFindsTheLargestFittingSize)
{
    QImage img = blank();
    plat::Canvas c(&img);
    c.font.Name = QStringLiteral("Arial");
    // The helper leaves the canvas font at the size it measured, so the canvas enters the first
    // fit with 40 points already set.
    auto extentAt = [&](int points) {
        c.font.SetSize(points);
        return c.TextExtent(QStringLiteral("ABC"));
    };
    const plat::Size e40 = extentAt(40);
    // The rectangle is exactly the extent of the text at 40 points, which makes 40 the largest
    // fitting size by construction, whatever font the platform substitutes for Arial.
    const int32_t muW = DesignPixelsToMu(e40.cx), muH = DesignPixelsToMu(e40.cy);
    // Guards the conversion: if the way from pixels to Mu and back lost a pixel, 40 points would
    // no longer fit and the expectations below would fail for the wrong reason.
    ASSERT_EQ(DesignMuToPixels(muW), e40.cx);
    TDesignFont f;
    int calls = 0;
    f.OnChange = [&] { ++calls; };
    f.sizeToRect(QStringLiteral("ABC"), c, 1.0, muW, muH);
    EXPECT_EQ(f.FitSize(), 40);
    EXPECT_EQ(c.font.Size(), 40);
    f.sizeToRect(QStringLiteral("ABC"), c, 0.5, muW, muH);
    // The scale applies to the canvas font and not to the remembered fit: 40 points at a scale of
    // 0.5 leave 40 in FitSize and 20 on the canvas.
    EXPECT_EQ(f.FitSize(), 40);
    EXPECT_EQ(c.font.Size(), 20);
    EXPECT_EQ(f.Size(), 12); // the font's own size is left alone
    EXPECT_EQ(calls, 0);
    EXPECT_FALSE(f.updatingFont());

    // Nothing to fit: canvas and fit size stay.
    c.font.SetSize(17);
    // Empty text, a zero width and a negative height are each tried. The 17 points on the canvas
    // and the 40 left from the earlier fit serve as markers that would move if one of these calls
    // went on to measure.
    f.sizeToRect(QString(), c, 1.0, muW, muH);
    f.sizeToRect(QStringLiteral("ABC"), c, 1.0, 0, muH);
    f.sizeToRect(QStringLiteral("ABC"), c, 1.0, muW, -5);
    EXPECT_EQ(c.font.Size(), 17);
    EXPECT_EQ(f.FitSize(), 40);

    // Not even 2 points fit.
    f.sizeToRect(QStringLiteral("ABC"), c, 1.0, 600, 600); // 2 x 2 pixels
    // Two points is the floor of the search: it is the result even though the text is larger than
    // the rectangle.
    EXPECT_EQ(f.FitSize(), 2);
}

namespace {

// Gives each test a box with one text item whose frame follows its font. The size is set last,
// because its notification does the measuring and needs the text and the frame mode in place; 10
// also differs from a new font's 12, so it counts as a change.
struct FrameFixture : ::testing::Test {
    TDesignBox box;
    TDesignBoxItemText* item = nullptr;
    void SetUp() override
    {
        item = AddItem<TDesignBoxItemText>(box, 5, 5, 10, 5);
        item->SetText(QStringLiteral("Frame"));
        item->SetTextAutoSize(TDesignTextAutoSize::tasFrame);
        item->Font().SetSize(10);
    }
};

} // namespace

TEST_F(FrameFixture, FrameFollowsTheFontAndTheChangeIsReported)
{
    const int32_t w10 = item->WidthMu(), h10 = item->HeightMu();
    EXPECT_GT(w10, 0);
    const int32_t draws = box.DrawCount();
    item->Font().SetSize(20);
    // Going from 10 to 20 points should about double the frame. Asking for more than one and a
    // half times leaves room for glyph widths that do not scale exactly.
    EXPECT_GT(item->WidthMu(), w10 * 3 / 2);
    EXPECT_GT(item->HeightMu(), h10 * 3 / 2);
    EXPECT_GT(box.DrawCount(), draws);
    EXPECT_NEAR(item->LeftMM(), 5, 0.001); // the frame keeps its corner

    // The font size in millimetres goes through the same notification.
    const int32_t w20 = item->WidthMu();
    item->SetFontSizeMM(2 * 4.2333); // 32 pixels = 24 points
    EXPECT_EQ(item->Font().Size(), 24);
    EXPECT_GT(item->WidthMu(), w20);

    // A whole font given to the item as well.
    TDesignFont big;
    big.SetSize(36);
    const int32_t before = box.DrawCount();
    item->SetFont(big);
    // From 20 to 36 points is a factor of 1.8 and so clears the threshold of 1.5, although w20 was
    // taken before the step to 24 points.
    EXPECT_GT(item->WidthMu(), w20 * 3 / 2);
    EXPECT_GT(box.DrawCount(), before);
}

TEST_F(FrameFixture, FrameSizeDoesNotDependOnTheZoom)
{
    item->Font().SetSize(18);
    const int32_t w100 = item->WidthMu(), h100 = item->HeightMu();
    // Back to 10 points first, so that setting 18 again at the new zoom is a real change. An equal
    // value would send no notification, and the test would compare the stored frame with itself.
    item->Font().SetSize(10);
    box.SetScalePercent(200);
    item->Font().SetSize(18);
    // One pixel at 200 % is about 130 Mu.
    EXPECT_NEAR(item->WidthMu(), w100, 300);
    // At 200 % the 300 Mu allow for a little over two pixels, enough for the rounding of text
    // measured in whole pixels at two different zooms.
    EXPECT_NEAR(item->HeightMu(), h100, 300);
    // Painting at that zoom keeps it too.
    QImage img = blank(800, 400);
    plat::Canvas c(&img);
    item->Paint(c);
    EXPECT_NEAR(item->WidthMu(), w100, 300);
}

TEST_F(FrameFixture, NotificationIsIgnoredWhileHeldBack)
{
    // Both ways of holding back are run through the same steps. The name goes into the failure
    // message to tell which one broke.
    struct Case {
        const char* name;
        std::function<void(TDesignBoxItemText&)> hold, release;
    } cases[] = {
        {"updatingFont", [](TDesignBoxItemText& t) { t.Font().SetUpdatingFont(true); },
         [](TDesignBoxItemText& t) { t.Font().SetUpdatingFont(false); }},
        {"style update", [](TDesignBoxItemText& t) { t.BeginStyleUpdate(); },
         [](TDesignBoxItemText& t) { t.EndStyleUpdate(); }},
    };
    for (const auto& c : cases) {
        // Returns the frame to its small size, since the round before left the font at 31 points.
        item->Font().SetSize(10);
        const int32_t w = item->WidthMu(), h = item->HeightMu();
        const int32_t draws = box.DrawCount();
        c.hold(*item);
        item->Font().SetSize(30);
        // The new size is stored in the font, but neither the frame nor the draw count may move
        // while the notification is held back.
        EXPECT_EQ(item->WidthMu(), w) << c.name;
        EXPECT_EQ(item->HeightMu(), h) << c.name;
        EXPECT_EQ(box.DrawCount(), draws) << c.name;
        c.release(*item);
        // It has to be 31 and not 30: the font already took the 30 while held back, so setting 30
        // again would be no change and would not show that notifications are running again.
        item->Font().SetSize(31);
        EXPECT_GT(item->WidthMu(), w) << c.name;
    }
    // The depth never drops below zero.
    item->Font().SetUpdatingFont(false);
    // One release more than there were holds. With a depth of minus one, the next hold would only
    // reach zero and hold nothing back.
    EXPECT_FALSE(item->Font().updatingFont());

    // Without a box nothing is measured and nothing fails.
    TDesignBoxItemText loose(nullptr);
    // The frame mode is on, so the font change does reach the measuring step, which has to cope
    // with the missing box. The frame keeps its zero width.
    loose.SetTextAutoSize(TDesignTextAutoSize::tasFrame);
    loose.Font().SetSize(40);
    EXPECT_EQ(loose.WidthMu(), 0);
}

TEST_F(FrameFixture, EditorFontFollowsOnlyForTheEditedItem)
{
    FakeEditor editor;
    startEditing(box, editor, item);
    EXPECT_TRUE(item->IsBeingEdited());
    item->Font().SetSize(22);
    EXPECT_EQ(editor.fontSize, 22);

    // Same box and same mode, but the editor is attached to the first item. This separates the
    // question of which item is edited from whether the box is editing.
    auto* other = AddItem<TDesignBoxItemText>(box, 50, 5, 10, 5);
    EXPECT_FALSE(other->IsBeingEdited());
    other->Font().SetSize(9);
    EXPECT_EQ(editor.fontSize, 22);

    // Outside the editing mode the editor is left alone.
    box.SetMode(TDesignBoxMode::dbmSelect);
    // The editor still points at this item. The mode alone has changed, and that is enough to end
    // the editing state.
    EXPECT_FALSE(item->IsBeingEdited());
    item->Font().SetSize(14);
    EXPECT_EQ(editor.fontSize, 22);
}

TEST(TextFontFit, PaintGivesTheFittedSizeToTheFontAndTheEditor)
{
    TDesignBox box;
    // The room of 60 by 20 mm is about 453 by 151 pixels at 200 %, far more than two short words
    // need at 12 points, so the fit has to grow the font.
    auto* t = AddItem<TDesignBoxItemText>(box, 5, 5, 60, 20);
    t->SetText(QStringLiteral("Fit me"));
    ASSERT_EQ(t->TextAutoSize(), TDesignTextAutoSize::tasFont);
    FakeEditor editor;
    startEditing(box, editor, t);
    box.SetScalePercent(200);
    QImage img = blank(800, 400);
    plat::Canvas c(&img);
    t->Paint(c);
    EXPECT_GT(t->FitSize(), 12);
    EXPECT_EQ(t->FitSize(), c.font.Size()); // the zoomed size
    // Painting is what hands the size over here. The test never sets the font size itself, so the
    // editor gets its value from the fit.
    EXPECT_EQ(editor.fontSize, t->FitSize());
}

TEST_F(FrameFixture, LoadingAndCopyingKeepTheStoredSize)
{
    plat::JsonObject j;
    item->SaveToJson(j);
    // A width that the text would not measure by itself. If loading the font triggered the usual
    // frame calculation, the stored 55000 would be overwritten.
    j.set(QStringLiteral("widthMu"), 55000);
    TDesignBoxItemText loaded(&box);
    // The frame mode is set before loading, so that a font notification during the load would have
    // its chance to resize the item.
    loaded.SetTextAutoSize(TDesignTextAutoSize::tasFrame);
    loaded.LoadFromJson(j);
    EXPECT_EQ(loaded.WidthMu(), 55000);

    TDesignBoxItemText copy(&box);
    copy.SetTextAutoSize(TDesignTextAutoSize::tasFrame);
    // The same rule for copying: the frame has to arrive as it is in the source, whether the font
    // or the bounds are copied first.
    item->AssignTo(copy);
    EXPECT_EQ(copy.WidthMu(), item->WidthMu());
    EXPECT_EQ(copy.Font().Size(), item->Font().Size());
}

TEST(TextFrame, BoxedTextKeepsItsFrameWhenTheFontChanges)
{
    TDesignBox box;
    TRectF r{10, 10, 60, 40};
    auto* tb = box.Canvas().TextRect(r, QStringLiteral("A long text that wraps over several lines"),
                                     TTextFormat{TTextFormats::tfCalcRect});
    ASSERT_EQ(tb->TextAutoSize(), TDesignTextAutoSize::tasFrame);
    const int32_t w = tb->WidthMu();
    // A single-line item would grow several times over at 30 points. The tolerance of 300 Mu is a
    // little more than one pixel at 100 %, about 265 Mu, and covers the conversion to pixels and
    // back.
    tb->Font().SetSize(30);
    // The box takes its pixel rectangle as its text rectangle; it is not one line.
    EXPECT_NEAR(tb->WidthMu(), w, 300);
}

TEST(TextMeasure, EmptyTextMeasuresTheHintOrALineHeight)
{
    TDesignBox box;
    auto* t = AddItem<TDesignBoxItemText>(box, 0, 0, 80, 20);
    QImage img = blank();
    plat::Canvas c(&img);
    c.font.SetSize(12);
    // Calls the measuring step directly with an empty text and returns the width it left in the
    // item's text rectangle.
    auto measured = [&] {
        t->CalcTextRect(c, QString(), false);
        return t->TextRectPixels().Width();
    };
    // Without a hint, an empty item takes the extent of the sample text, so that it never shrinks
    // to nothing.
    EXPECT_EQ(measured(), c.TextExtent(QStringLiteral("Wy")).cx);
    t->SetTextHint(QStringLiteral("A much longer hint"));
    EXPECT_EQ(measured(), c.TextExtent(QStringLiteral("A much longer hint")).cx);
    // While the editor is on it, the empty item keeps one line's room.
    FakeEditor editor;
    startEditing(box, editor, t);
    // The hint is still set, yet the result is back at the sample's width: during editing the hint
    // no longer counts.
    EXPECT_EQ(measured(), c.TextExtent(QStringLiteral("Wy")).cx);
}

TEST(InplaceEditorHook, ClosingAppliesTheTextAndRevertsTheOthers)
{
    TDesignBox box;
    auto* a = AddItem<TDesignBoxItemText>(box, 0, 0, 20, 5);
    auto* b = AddItem<TDesignBoxItemText>(box, 0, 10, 20, 5);
    a->SetText(QStringLiteral("a"));
    b->SetText(QStringLiteral("b"));
    // Both items are selected because the typed text goes to the selected items and not just to
    // the edited one, as the check on b below shows.
    a->SetSelected(true);
    b->SetSelected(true);
    FakeEditor editor;
    startEditing(box, editor, a);
    // Attaching the editor recorded the text of a only. Without this call b would have no original
    // text, its restore would do nothing, and it would keep what was typed.
    b->SaveOriginalText();
    QString updated;
    box.OnUpdateText = [&](TDesignBox*, TDesignBoxBaseItem*, const QString& t) { updated = t; };
    editor.text = QStringLiteral("typed");
    box.ApplyEditorText(true); // as every keystroke does
    EXPECT_EQ(b->GetText(), QStringLiteral("typed"));
    EXPECT_EQ(updated, QStringLiteral("typed"));
    // Closing with true keeps the typed text in the edited item, while the others, which showed it
    // as a preview, go back to their recorded text.
    box.HideEditor(true);
    EXPECT_EQ(a->GetText(), QStringLiteral("typed"));
    EXPECT_EQ(b->GetText(), QStringLiteral("b")); // reverted
    EXPECT_EQ(editor.hides, 1);
    EXPECT_EQ(box.Mode(), TDesignBoxMode::dbmSelect);
}

TEST(InplaceEditorHook, EditorLetsGoOfAnItemThatLeaves)
{
    struct Case {
        const char* name;
        std::function<void(TDesignBox&, TDesignBoxItemText*)> leave;
    } cases[] = {
        {"deselected", [](TDesignBox&, TDesignBoxItemText* t) { t->SetSelected(false); }},
        {"deleted", [](TDesignBox& box, TDesignBoxItemText* t) { box.Items().DeleteItem(t, true); }},
        {"cleared", [](TDesignBox& box, TDesignBoxItemText*) { box.Clear(); }},
    };
    for (const auto& c : cases) {
        TDesignBox box;
        auto* t = AddItem<TDesignBoxItemText>(box, 0, 0, 20, 5);
        auto* other = AddItem<TDesignBoxItemText>(box, 0, 10, 20, 5);
        t->SetSelected(true);
        other->SetSelected(true);
        FakeEditor editor;
        startEditing(box, editor, t);
        // In the first two cases another item leaves before the edited one, and the editor has to
        // stay attached. For the clearing case both items are left selected, so that Clear meets
        // the editor with its full selection.
        if (std::string(c.name) != "cleared") {
            other->SetSelected(false); // another item leaving keeps the editor
            EXPECT_EQ(editor.item, t) << c.name;
        }
        c.leave(box, t);
        // After the step above the item may no longer exist, so these checks read the editor and
        // do not touch t.
        EXPECT_EQ(editor.item, nullptr) << c.name;
        EXPECT_GE(editor.hides, 1) << c.name;
        // Closing must also work with a detached editor, although no item is there to take or
        // restore a text.
        box.HideEditor(false); // nothing left to write into
    }
}

TEST(TextItemOriginalText, RestoredOnlyWhenRecorded)
{
    TDesignBox box;
    auto* t = AddItem<TDesignBoxItemText>(box, 0, 0, 20, 5);
    t->SetText(QStringLiteral("before"));
    // If a missing record were treated as an empty original, this call would wipe the text.
    t->RestoreOriginalText(); // nothing recorded yet
    EXPECT_EQ(t->GetText(), QStringLiteral("before"));
    t->SaveOriginalText();
    t->SetText(QStringLiteral("typed"));
    t->RestoreOriginalText();
    EXPECT_EQ(t->GetText(), QStringLiteral("before"));
}

// ---- turned characters ----

TEST(TextCharAngle, PiecesAdvanceAlongTheTurnedBaseline)
{
    TDesignBox box;
    auto* t = AddItem<TDesignBoxItemText>(box, 20, 20, 40, 20);
    t->SetTextAutoSize(TDesignTextAutoSize::tasNone);
    t->Font().SetSize(16);
    t->SetText(QStringLiteral("WWW"));
    struct Case {
        int angle;
        // Angles count anticlockwise while y grows downwards, so the direction is (cos a, -sin a).
        // For 90 degrees that gives (0, -1), straight up, and -90 has to match 270.
        double dirX, dirY; // unit direction of the advance on the screen
    } cases[] = {{90, 0, -1}, {180, -1, 0}, {270, 0, 1}, {45, M_SQRT1_2, -M_SQRT1_2}, {-90, 0, 1}};
    QImage img = blank();
    for (const auto& c : cases) {
        t->SetCharAngle(c.angle);
        plat::Canvas canvas(&img);
        t->Paint(canvas);
        const auto& pieces = t->LastPieces();
        ASSERT_EQ(pieces.size(), 3u) << c.angle;
        // A second canvas does the measuring, so that setting its font cannot disturb the state of
        // the painting canvas checked at the end of the loop.
        plat::Canvas probe(&img);
        probe.font = t->LastFont();
        const int w = probe.TextExtent(QStringLiteral("W")).cx;
        ASSERT_GT(w, 0);
        for (size_t i = 1; i < pieces.size(); ++i) {
            // Each piece has to start one character width further along the turned baseline. At 45
            // degrees a width of 20 gives about 14.1 on both axes, and rounding to whole pixels is
            // covered by the tolerance of 1.
            const double dx = pieces[i].origin.x - pieces[i - 1].origin.x;
            const double dy = pieces[i].origin.y - pieces[i - 1].origin.y;
            EXPECT_NEAR(dx, c.dirX * w, 1.0) << c.angle << " piece " << i;
            EXPECT_NEAR(dy, c.dirY * w, 1.0) << c.angle << " piece " << i;
        }
        // The canvas keeps its own pen position and alignment.
        EXPECT_EQ(canvas.TextAlign(), unsigned(plat::TA_LEFT | plat::TA_TOP));
    }
}

TEST(TextCharAngle, UnturnedPiecesStayOnOneLine)
{
    TDesignBox box;
    auto* t = AddItem<TDesignBoxItemText>(box, 20, 20, 40, 20);
    t->SetTextAutoSize(TDesignTextAutoSize::tasNone);
    t->SetText(QStringLiteral("a8b8c"));
    // Underlining the eights splits the text wherever the style changes: a, 8, b, 8, c, which
    // makes the five pieces expected below.
    t->SetCharMods(TDesignCharMods{TDesignCharMod::cmUnderline8});
    QImage img = blank();
    plat::Canvas canvas(&img);
    t->Paint(canvas);
    const auto& pieces = t->LastPieces();
    ASSERT_EQ(pieces.size(), 5u);
    plat::Canvas probe(&img);
    probe.font = t->LastFont();
    for (size_t i = 1; i < pieces.size(); ++i) {
        EXPECT_EQ(pieces[i].origin.y, pieces[0].origin.y);
        // Without a turn the positions are whole pixels, so the start of a piece must be exactly
        // the start of the one before plus its width. A tolerance would hide a gap or an overlap.
        EXPECT_EQ(pieces[i].origin.x - pieces[i - 1].origin.x, probe.TextExtent(pieces[i - 1].text).cx);
    }
}

TEST(TextRotation, TurnsAboutThePivotOfAlignmentAndLayout)
{
    TDesignBox box;
    auto* t = AddItem<TDesignBoxItemText>(box, 10, 10, 60, 30);
    t->SetTextAutoSize(TDesignTextAutoSize::tasNone);
    t->SetText(QStringLiteral("MMM"));
    t->Brush().SetStyle(TBrushStyle::bsSolid);
    t->Brush().SetColor(0x000000FF); // the text's background cell shows where it went
    t->SetAngle(90);
    struct Case {
        TAlignment align;
        TTextLayout layout;
    } cases[] = {{TAlignment::taLeftJustify, TTextLayout::tlTop},
                 {TAlignment::taRightJustify, TTextLayout::tlBottom},
                 {TAlignment::taCenter, TTextLayout::tlCenter}};
    for (const auto& c : cases) {
        t->SetAlignment(c.align);
        t->SetLayout(c.layout);
        QImage img = blank();
        {
            plat::Canvas canvas(&img);
            t->Paint(canvas);
        }
        // Collects the bounding rectangle of the pure red pixels. The brush colour 0x000000FF is
        // red in TColor, which reads as 0xFF0000 in the image.
        QRect ink;
        for (int y = 0; y < img.height(); ++y)
            for (int x = 0; x < img.width(); ++x)
                if ((img.pixel(x, y) & 0xFFFFFF) == 0xFF0000)
                    ink |= QRect(x, y, 1, 1);
        ASSERT_FALSE(ink.isEmpty());
        plat::Canvas probe(&img);
        probe.font = t->LastFont();
        const plat::Size e = probe.TextExtent(QStringLiteral("MMM"));
        const TRect r = t->RectPixels().Normalized();
        // The pivot is the centre of the text cell as it would lie unturned. For left alignment
        // and a cell 60 wide it is 30 to the right of the left edge; for centred text it is the
        // middle of the item.
        const double px = c.align == TAlignment::taLeftJustify    ? r.Left + e.cx / 2
                          : c.align == TAlignment::taRightJustify ? r.Left + r.Width() - e.cx / 2
                                                                  : r.Left + r.Width() / 2;
        const double py = c.layout == TTextLayout::tlTop      ? r.Top + e.cy / 2
                          : c.layout == TTextLayout::tlBottom ? r.Top + r.Height() - e.cy / 2
                                                              : r.Top + r.Height() / 2;
        // A quarter turn: the cell stands upright, centred on the pivot.
        EXPECT_NEAR(ink.width(), e.cy, 2) << int(c.align);
        // Width and height change places under a quarter turn, so the upright cell is as tall as
        // the text was wide.
        EXPECT_NEAR(ink.height(), e.cx, 2) << int(c.align);
        EXPECT_NEAR(ink.left() + ink.width() / 2.0, px, 1.5) << int(c.align);
        EXPECT_NEAR(ink.top() + ink.height() / 2.0, py, 1.5) << int(c.align);
    }
}

// ---- linked text variants ----

TEST(VirtualTextStream, PositionIsStoredAndRoundTrips)
{
    // Creating an item by class name relies on this registration. Several tests make the call, so
    // repeating it in one process must do no harm.
    registerDesignerDrawingClasses();
    TDesignBox box;
    // The pointer made owns the item and is declared after the box, so the item is destroyed while
    // its box still exists. The cast pointer below is just a view of it.
    std::unique_ptr<TDesignBoxBaseItem> made(CreateDesignItem(QStringLiteral("TDesignBoxItemVirtualTextStream"), &box));
    auto* s = dynamic_cast<TDesignBoxItemVirtualTextStream*>(made.get());
    ASSERT_NE(s, nullptr);
    plat::JsonObject defaults;
    s->SaveToJson(defaults);
    // The fallback of -1 tells a stored zero from a missing key: the indexes have to be written
    // even at their default.
    EXPECT_EQ(defaults.getInt(QStringLiteral("itemIndex"), -1), 0);
    EXPECT_EQ(defaults.getInt(QStringLiteral("listIndex"), -1), 0);

    IVirtualStreamObject* stream = s;
    stream->SetItemIndex(3);
    stream->SetListIndex(7);
    s->SetText(QStringLiteral("own"));
    plat::JsonObject j;
    s->SaveToJson(j);
    // The text belongs to the source behind the item, so it is not saved, even though one was set
    // just before.
    EXPECT_EQ(j.find(QStringLiteral("text")), nullptr);
    TDesignBoxItemVirtualTextStream back(&box);
    back.LoadFromJson(j);
    EXPECT_EQ(back.GetItemIndex(), 3);
    EXPECT_EQ(back.GetListIndex(), 7);

    TDesignBoxItemVirtualTextStream copy(&box);
    s->AssignTo(copy);
    EXPECT_EQ(copy.ItemIndex(), 3);
    EXPECT_EQ(copy.ListIndex(), 7);
}

TEST(VirtualTextStream, NewPositionClosesTheEditorAndRefreshesIt)
{
    TDesignBox box;
    auto* s = AddItem<TDesignBoxItemVirtualTextStream>(box, 0, 0, 30, 8);
    int row = 0;
    // The callback reads row by reference. Changing the variable therefore changes what the item
    // shows, with no call to the item itself.
    s->SetOnGetText([&](TDesignBoxItemBaseText*, QString& t) { t = QStringLiteral("row %1").arg(row); });
    FakeEditor editor;
    startEditing(box, editor, s);
    editor.text = QStringLiteral("row 0 typed");
    TDesignBoxBaseItem* edited = nullptr;
    box.AfterEditItem = [&](TDesignBox*, TDesignBoxBaseItem* i) { edited = i; };

    const int32_t draws = box.DrawCount();
    // The source moves before the index does, because the setter refreshes the editor by reading
    // the text through the callback. The other way round it would load the old row.
    row = 5;
    s->SetItemIndex(5);
    EXPECT_EQ(editor.hides, 1);
    EXPECT_EQ(box.Mode(), TDesignBoxMode::dbmSelect);
    EXPECT_EQ(edited, s);
    EXPECT_GT(box.DrawCount(), draws);
    EXPECT_EQ(editor.text, QStringLiteral("row 5")); // the remaining editor shows the new text

    // An equal value changes nothing; outside editing the editor is only refreshed.
    const int32_t again = box.DrawCount();
    s->SetItemIndex(5);
    EXPECT_EQ(box.DrawCount(), again);
    s->SetListIndex(2);
    // The list index did change here, but the box is no longer editing, so nothing is closed and
    // the count stays at 1.
    EXPECT_EQ(editor.hides, 1);
    EXPECT_EQ(s->GetListIndex(), 2);

    // Without an editor the setters just store.
    box.SetInplaceEditor(nullptr);
    s->SetListIndex(4);
    EXPECT_EQ(s->GetListIndex(), 4);
}

TEST(VirtualTextGraphic, CallbackPaintsInThePlaceOfTheText)
{
    TDesignBox box;
    auto* g = AddItem<TDesignBoxItemVirtualTextGraphic>(box, 10, 10, 40, 12);
    g->SetText(QStringLiteral("shown without a painter"));
    g->SetTextAutoSize(TDesignTextAutoSize::tasFont);
    // The request for a fitted font is dropped. The check on the next line makes sure that code
    // working through the base class sees the same fixed mode.
    EXPECT_EQ(g->TextAutoSize(), TDesignTextAutoSize::tasNone);
    EXPECT_EQ(static_cast<TDesignBoxItemBaseText*>(g)->GetTextAutoSize(), TDesignTextAutoSize::tasNone);

    TDesignBoxBaseItem* seenItem = nullptr;
    plat::Canvas* seenCanvas = nullptr;
    TRect seenRect;
    IVirtualGraphic* vg = g;
    vg->SetOnPaint([&](TDesignBoxBaseItem* i, plat::Canvas& c, const TRect& r) {
        seenItem = i;
        seenCanvas = &c;
        seenRect = r;
    });
    EXPECT_TRUE(vg->GetOnPaint());
    // A zoom other than 100 % shows that the callback's rectangle and the canvas font are both
    // scaled. A font height of -16, for instance, has to arrive as -24.
    box.SetScalePercent(150);
    QImage img = blank(800, 400);
    plat::Canvas c(&img);
    g->Paint(c);
    EXPECT_EQ(seenItem, g);
    EXPECT_EQ(seenCanvas, &c);
    EXPECT_EQ(seenRect, g->RectPixels());
    EXPECT_TRUE(g->LastPieces().empty()); // no text was written
    // The canvas font carries the item's height at the zoom, cut towards zero.
    EXPECT_EQ(c.font.Height, -int(std::trunc(1.5 * std::abs(g->Font().Height()))));
    // The painter replaced the text, but the item still has to set up its text rectangle.
    EXPECT_FALSE(g->TextRectPixels().IsEmpty());
}

TEST(VirtualTextGraphic, PainterPathShowsTheLivePositionWhileDragging)
{
    TDesignBox box;
    box.MouseInteraction().ShowLiveProps = true;
    auto* g = AddItem<TDesignBoxItemVirtualTextGraphic>(box, 20, 20, 40, 12);
    // The painter draws nothing, so a pixel in the label colour can only come from the live
    // position.
    g->SetOnPaint([](TDesignBoxBaseItem*, plat::Canvas&, const TRect&) {});
    g->SetSelected(true);
    const TColor label = box.MouseInteraction().LivePropColor;
    QImage img = blank();
    {
        plat::Canvas c(&img);
        g->Paint(c);
    }
    EXPECT_FALSE(hasColour(img, label)); // not dragging
    // Sets the state directly in place of a real mouse drag.
    box.CanvasState().Dragging = true;
    img = blank();
    {
        plat::Canvas c(&img);
        g->Paint(c);
    }
    EXPECT_TRUE(hasColour(img, label));
    // Inside the box's bracket the label waits.
    img = blank();
    // Dragging is still on, so the open update bracket is the one condition that differs from the
    // paint before.
    box.BeginUpdate();
    {
        plat::Canvas c(&img);
        g->Paint(c);
    }
    box.EndUpdateNoRedraw();
    EXPECT_FALSE(hasColour(img, label));
}

TEST(VirtualTextVariants, WithoutCallbacksTheyDrawAsPlainText)
{
    TDesignBox box;
    auto paint = [&](TDesignBoxItemBaseText* t) {
        t->SetText(QStringLiteral("Plain 123"));
        // The graphic variant stays at this mode whatever is asked for, so the other items are set
        // to it too. With different modes the pictures could not be equal.
        t->SetTextAutoSize(TDesignTextAutoSize::tasNone);
        t->Font().SetSize(14);
        QImage img = blank();
        plat::Canvas c(&img);
        t->Paint(c);
        return img;
    };
    const QImage plain = paint(AddItem<TDesignBoxItemText>(box, 5, 5, 60, 15));
    // Makes sure that something was drawn. Blank images would be equal as well, and the three
    // comparisons below would prove nothing.
    EXPECT_TRUE(hasColour(plain, clBlack));
    EXPECT_EQ(paint(AddItem<TDesignBoxItemVirtualText>(box, 5, 5, 60, 15)), plain);
    EXPECT_EQ(paint(AddItem<TDesignBoxItemVirtualTextStream>(box, 5, 5, 60, 15)), plain);
    EXPECT_EQ(paint(AddItem<TDesignBoxItemVirtualTextGraphic>(box, 5, 5, 60, 15)), plain);
}

TEST(VirtualTextVariants, DrawingSurfaceCreatesThemByClass)
{
    TDesignBox box;
    QString source = QStringLiteral("Port 12");
    auto get = [&](TDesignBoxItemBaseText*, QString& t) { t = source; };
    auto set = [&](TDesignBoxItemBaseText*, const QString& t) { source = t; };
    // The drawing surface gets a function that creates the item, so the caller chooses the class
    // while the surface does the placing, linking and adding.
    auto* g = box.Canvas().VirtualTextOut(
        [](TDesignBox* b) -> TDesignBoxItemVirtualText* { return new TDesignBoxItemVirtualTextGraphic(b); }, 4, 4,
        get, set);
    ASSERT_NE(dynamic_cast<TDesignBoxItemVirtualTextGraphic*>(g), nullptr);
    EXPECT_TRUE(g->isLinked());
    EXPECT_NEAR(g->WidthMM(), box.Canvas().TextWidth(QStringLiteral("Port 12")), 0.05);
    TRectF r{10, 10, 40, 20};
    auto* s = box.Canvas().VirtualTextRect(
        [](TDesignBox* b) -> TDesignBoxItemVirtualText* { return new TDesignBoxItemVirtualTextStream(b); }, r, get,
        set, TTextFormat{TTextFormats::tfCalcRect});
    ASSERT_NE(dynamic_cast<IVirtualStreamObject*>(s), nullptr);
    EXPECT_EQ(s->GetText(), QStringLiteral("Port 12"));
    // The calculating flag writes the measured size back into r. The tolerance of 0.3 mm is about
    // one pixel at 96 dpi, which is 0.265 mm.
    EXPECT_NEAR(r.Right - r.Left, box.Canvas().TextWidth(QStringLiteral("Port 12")), 0.3);
    // Both calls added their item to the box themselves. Adding it again by hand would list it
    // twice.
    EXPECT_EQ(box.Items().Count(), 2);
}

TEST(VirtualText, CallbacksAreReadBackAndLinkNeedsBoth)
{
    TDesignBox box;
    TDesignBoxItemVirtualText v(&box);
    IVirtualText* iv = &v;
    EXPECT_FALSE(iv->isLinked());
    iv->SetOnGetText([](TDesignBoxItemBaseText*, QString& t) { t = QStringLiteral("from source"); });
    EXPECT_FALSE(iv->isLinked());
    EXPECT_TRUE(iv->GetOnGetText());
    EXPECT_FALSE(iv->GetOnSetText());
    QString written;
    iv->SetOnSetText([&](TDesignBoxItemBaseText*, const QString& t) { written = t; });
    EXPECT_TRUE(iv->isLinked());
    v.SetText(QStringLiteral("typed"));
    // A linked item writes a new text through to its source, and the next line shows that reading
    // still asks the source, even when it answers something else.
    EXPECT_EQ(written, QStringLiteral("typed"));
    EXPECT_EQ(v.GetText(), QStringLiteral("from source"));
    iv->SetOnGetText(nullptr);
    EXPECT_EQ(v.GetText(), QStringLiteral("typed")); // the item kept the text as well
}

// ---- date and time ----

TEST(DateTimeItem, ShowsTodayInTheDefaultFormat)
{
    registerDesignerDrawingClasses();
    TDesignBox box;
    std::unique_ptr<TDesignBoxBaseItem> made(CreateDesignItem(QStringLiteral("TDesignBoxItemDateTime"), &box));
    auto* d = dynamic_cast<TDesignBoxItemDateTime*>(made.get());
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(d->Format(), QStringLiteral("dd/mm/yyyy"));
    EXPECT_FALSE(d->HasOption(TItemOption::canEdit));

    // The slash in the format stands for the separator of the current settings, which need not be
    // a slash. It is escaped because a dot, for instance, would match any character.
    const QString sep = QRegularExpression::escape(QString(plat::DefaultFormatSettings().DateSeparator));
    const QString text = d->GetText();
    const auto m = QRegularExpression(QStringLiteral("^(\\d{2})%1(\\d{2})%1(\\d{4})$").arg(sep)).match(text);
    ASSERT_TRUE(m.hasMatch()) << text.toStdString();
    const QDate today = QDate::currentDate();
    if (today.day() == m.captured(1).toInt()) { // not across midnight
        EXPECT_EQ(m.captured(2).toInt(), today.month());
        EXPECT_EQ(m.captured(3).toInt(), today.year());
    }

    const int32_t draws = box.DrawCount();
    // Ownership passes to the box here. The pointer d stays usable because the box keeps the same
    // object.
    box.Items().Append(made.release());
    d->SetFormat(QStringLiteral("yyyy"));
    EXPECT_GT(box.DrawCount(), draws);
    EXPECT_EQ(d->GetText(), QString::number(QDate::currentDate().year()));

    plat::JsonObject j;
    d->SaveToJson(j);
    EXPECT_EQ(j.getString(QStringLiteral("format")), QStringLiteral("yyyy"));
    TDesignBoxItemDateTime back(&box);
    back.LoadFromJson(j);
    EXPECT_EQ(back.Format(), QStringLiteral("yyyy"));
    plat::JsonObject none;
    back.LoadFromJson(none);
    EXPECT_EQ(back.Format(), QStringLiteral("yyyy")); // an absent key leaves it

    d->SetMuBounds(5000, 5000, 30000, 8000);
    QImage img = blank();
    plat::Canvas c(&img);
    d->Paint(c);
    EXPECT_EQ(d->LastCanvas(), &c);
    // An assertion and not an expectation, because the next line takes the first piece and that is
    // undefined on an empty list.
    ASSERT_FALSE(d->LastPieces().empty());
    EXPECT_EQ(d->LastPieces().front().text, d->GetText());
}

// ---- barcode text base ----

TEST(BarCodeTextBase, NoAutoSizeQuarterTurnsAndCodePlaceholder)
{
    registerDesignerDrawingClasses();
    TDesignBox box;
    std::unique_ptr<TDesignBoxBaseItem> made(CreateDesignItem(QStringLiteral("TDesignBoxBaseBarCodeText"), &box));
    auto* b = dynamic_cast<TDesignBoxBaseBarCodeText*>(made.get());
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(b->TextAutoSize(), TDesignTextAutoSize::tasNone);
    // Raises the box to the version where text may turn by any angle, so that the block rotation
    // below is the barcode's own rule and not that of an older version.
    box.SetDevVersion(2); // plain text items turn freely there
    EXPECT_EQ(b->supportsRotation(), TDesignRotationType::drtBlock);
    b->InvalidateBarCode();
    box.Items().Append(made.release());
    b->SetMuBounds(10000, 10000, 40000, 30000);
    b->SetText(QStringLiteral("12345"));

    QImage img = blank();
    {
        plat::Canvas c(&img);
        b->Paint(c);
    }
    EXPECT_FALSE(b->LastPieces().empty());
    // Without the placeholder option the grid's background colour must be absent, which also gives
    // the later check for it its meaning.
    EXPECT_FALSE(hasColour(img, 0x00FFF8F8));

    // A colour of its own for the padlock, unlike the grid's colours, so that finding it proves
    // that this part was drawn.
    const TColor lock = 0x00204080;
    b->SetPlaceHolderTextBGColor(lock);
    b->SetPlaceHolderText(QStringLiteral("Locked"));
    b->SetShowPlaceholder(true);
    img = blank();
    {
        plat::Canvas c(&img);
        b->Paint(c);
    }
    EXPECT_TRUE(hasColour(img, 0x00FFF8F8)); // the code grid's square (248, 248, 255)
    EXPECT_TRUE(hasColour(img, 0x00C0C0C0)); // its modules
    EXPECT_TRUE(hasColour(img, lock));        // the padlock
    // The placeholder stays inside the item.
    const TRect r = b->RectPixels();
    // On a white image every other colour was put there by the item. The assertions stop at the
    // first stray pixel, which avoids a flood of failures.
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x)
            if ((img.pixel(x, y) & 0xFFFFFF) != 0xFFFFFF) {
                ASSERT_GE(x, r.Left);
                ASSERT_GE(y, r.Top);
                ASSERT_LE(x, r.Right);
                ASSERT_LE(y, r.Bottom);
            }
}

TEST(BarCodeTextBase, PlaceholderIsTheSameEveryTimeAndEmptyRectDrawsNothing)
{
    TDesignBox box;
    auto* b = AddItem<TDesignBoxBaseBarCodeText>(box, 5, 5, 50, 35);
    b->SetShowPlaceholder(true);
    auto paint = [&] {
        QImage img = blank();
        plat::Canvas c(&img);
        b->Paint(c);
        return img;
    };
    const QImage first = paint();
    // The code picture has to be the same pixel by pixel, so it must depend neither on chance nor
    // on something the first paint left behind.
    EXPECT_EQ(paint(), first);
    b->SetMuBounds(5000, 5000, 0, 0);
    EXPECT_FALSE(hasColour(paint(), 0x00FFF8F8));
}

TEST(Placeholder, CodePictureScalesDownButNotUp)
{
    TDesignBox box;
    auto* b = AddItem<TDesignBoxBaseBarCodeText>(box, 0, 0, 1, 1);
    b->SetShowPlaceholder(true);
    b->SetPlaceHolderTextBGColor(0x00404040);
    struct Case {
        // The second item is four times as large in both directions, but its side merely doubles
        // from 275 to 550. Scaling without a limit would have given 1100.
        int w, h, side;
    } cases[] = {{400, 280, 275}, {1600, 1120, 550}};
    for (const auto& c : cases) {
        b->SetMuBounds(DesignPixelsToMu(10), DesignPixelsToMu(10), DesignPixelsToMu(c.w), DesignPixelsToMu(c.h));
        // Confirms that the sizes survive the conversion to Mu and back. The exact sides expected
        // below rely on it.
        ASSERT_EQ(b->RectPixels().Width(), c.w);
        ASSERT_EQ(b->RectPixels().Height(), c.h);
        // The item starts 10 pixels in, so 20 extra pixels leave the same margin on both sides and
        // the grid cannot be cut off by the image edge.
        QImage img = blank(c.w + 20, c.h + 20);
        plat::Canvas canvas(&img);
        // An unusual pen and brush, so that a painter which fails to restore them leaves a visible
        // difference.
        canvas.pen = plat::Pen{0x00123456, 3, plat::psDash};
        canvas.brush = plat::Brush{0x00654321, plat::bsCross};
        const plat::Pen pen = canvas.pen;
        const plat::Brush brush = canvas.brush;
        b->Paint(canvas);
        EXPECT_EQ(canvas.pen, pen);
        EXPECT_EQ(canvas.brush, brush);
        QRect grid;
        for (int y = 0; y < img.height(); ++y)
            for (int x = 0; x < img.width(); ++x) {
                const QRgb p = img.pixel(x, y) & 0xFFFFFF;
                // These values are in the image's order of red, green and blue, and so are the
                // reverse of the TColor constants used with hasColour. The square and its modules
                // together span the grid.
                if (p == 0xF8F8FF || p == 0xC0C0C0)
                    grid |= QRect(x, y, 1, 1);
            }
        EXPECT_EQ(grid.width(), c.side) << c.w;
        EXPECT_EQ(grid.height(), c.side) << c.w;
        // Centred in the item.
        EXPECT_NEAR(grid.center().x(), 10 + c.w / 2, 1) << c.w;
        // For the smaller item the middle is at 10 + 280 / 2 = 150. One pixel is allowed because
        // the odd side of 275 cannot be centred exactly in an even height.
        EXPECT_NEAR(grid.center().y(), 10 + c.h / 2, 1) << c.w;
    }
}

TEST(Placeholder, ShapesAndPicturesShowTheirKind)
{
    registerDesignerDrawingClasses();
    TDesignBox box;
    struct Case {
        const char* cls;
        TColor mark; // a colour only that kind's picture uses
    } cases[] = {{"TDesignBoxItemRectangle", 0x00507FFF}, // the triangle (255, 127, 80)
                 {"TDesignBoxItemPicture", 0x00B48246}};  // the front mountain (70, 130, 180)
    for (const auto& c : cases) {
        // The cast gives null for an unregistered name as well as for a class that is not a filled
        // shape, and the assertion stops before the item is used.
        auto* item = dynamic_cast<TDesignBoxItemFilledShape*>(CreateDesignItem(QString::fromLatin1(c.cls), &box));
        ASSERT_NE(item, nullptr) << c.cls;
        box.Items().Add(item, TRectF{2, 2, 80, 50});
        item->SetShowPlaceholder(true);
        QImage img = blank();
        plat::Canvas canvas(&img);
        item->Paint(canvas);
        EXPECT_TRUE(hasColour(img, c.mark)) << c.cls;
        EXPECT_FALSE(hasColour(img, 0x00FFF8F8)) << c.cls; // no code grid
    }
}
