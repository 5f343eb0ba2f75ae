// Copy, cut and paste through the system clipboard: items (disguised text
// and the private type), plain text as text items, bitmaps as pictures; and
// under Xvfb what another program reads from the clipboard.
#include "tests/designer-ui/WidgetTestSupport.h"
#include "tests/support/TestSupport.h"

#include "designer/DesignBoxCanvas.h"
#include "designer/DesignBoxPicture.h"
#include "platform/json/Json.h"

#include <QClipboard>
#include <QEventLoop>
#include <QFile>
#include <QGuiApplication>
#include <QMimeData>
#include <QProcess>
#include <QStandardPaths>
#include <QTimer>

#include <cstdio>

namespace {

using Opt = TDesignBoxClipboardOption;

// The disguised text form starts with these characters. Paste also meets them in text that holds
// no items, which the plain text test covers.
const QString kMarker = QStringLiteral(u"\u00D0\u00DF\u00F0\u00D7");


// Ends a process the test started, whichever way the test leaves.
struct EndProcess {
    // Only a reference, so the guard must be declared after its process in the same scope. It is
    // then destroyed first, while the process object still exists.
    QProcess& p;
    ~EndProcess()
    {
        p.terminate();
        if (!p.waitForFinished(3000))
            p.kill();
        // Waits once more after a kill, so that the QProcess is not destroyed while its program
        // still runs.
        p.waitForFinished(1000);
    }
};

TDesignBoxItemText* textItem(TDesignBox& box, float left, float top, const QString& text)
{
    auto* t = AddItem<TDesignBoxItemText>(box, left, top, 30, 8);
    t->SetText(text);
    return t;
}

} // namespace

// The clipboard is shared by the whole process, so each test starts by emptying it. Otherwise a
// paste could pick up what an earlier test had left there.
class ClipboardTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Clipboard JSON names each item's class in "obj", and paste has to create items from
        // those names, so the classes are registered before any test body runs.
        registerDesignerDrawingClasses();
        QGuiApplication::clipboard()->clear();
    }
    // Adds to the options the box already has. SetClipboardOptions replaces the whole set, so
    // tests that call it directly also lose the defaults, such as the splitting of text into
    // lines.
    static void allow(TDesignBox& box, const std::vector<Opt>& extra)
    {
        TDesignBoxClipboardOptions o = box.ClipboardOptions();
        for (Opt e : extra)
            o.Include(e);
        box.SetClipboardOptions(o);
    }
    static void putText(const QString& text) { QGuiApplication::clipboard()->setText(text); }

    // Holds the screen at 96 dpi for the length of a test. The bitmap test relies on this when it
    // turns pixels into millimetres.
    ScopedScreenDpi dpi{96};
};

TEST_F(ClipboardTest, ItemsTravelBetweenBoxesDisguisedAndUnderThePrivateType)
{
    TDesignBox source, target;
    // Each box gets only the one right it needs, which shows that copying does not depend on
    // coAllowPaste, nor pasting on coAllowCopy.
    allow(source, {Opt::coAllowCopy});
    allow(target, {Opt::coAllowPaste});
    auto* rect = AddItem<TDesignBoxItemRectangle>(source, 5, 6, 20, 10);
    rect->Brush().SetColor(clRed);
    auto* text = textItem(source, 40, 10, QStringLiteral(u"Type here\u2026"));
    AddItem<TDesignBoxItemEllipse>(source, 70, 10, 5, 5); // not selected
    source.Items().SelectItems({rect, text}, true);
    std::vector<TClipboardOperation> ops;
    // The event receives the items about to be copied, which are the two selected ones and not the
    // ellipse.
    source.BeforeClipboardEvent = [&](TDesignBox*, TClipboardOperation op, const TDesignBoxItemArray& items) {
        ops.push_back(op);
        EXPECT_EQ(items.size(), 2u);
    };
    source.Copy();
    EXPECT_EQ(ops, std::vector<TClipboardOperation>{TClipboardOperation::clpCopy});

    const QMimeData* data = QGuiApplication::clipboard()->mimeData();
    ASSERT_TRUE(data->hasFormat(TDesignBox::ClipboardItemsMimeType()));
    EXPECT_TRUE(data->text().startsWith(kMarker));
    EXPECT_FALSE(data->text().contains(QStringLiteral("TDesignBoxItemRectangle"))) << "disguised";
    // The private type is plain UTF-8 JSON, so the ellipsis character can be searched for as it
    // stands, unlike in the disguised text.
    const QByteArray utf8 = data->data(TDesignBox::ClipboardItemsMimeType());
    EXPECT_TRUE(utf8.contains(QStringLiteral(u"Type here\u2026").toUtf8()));

    TDesignBoxItemArray pasted;
    target.AfterClipboardEvent = [&](TDesignBox*, TClipboardOperation op, const TDesignBoxItemArray& items) {
        EXPECT_EQ(op, TClipboardOperation::clpPaste);
        pasted = items;
    };
    EXPECT_TRUE(target.Paste());
    ASSERT_EQ(target.Items().Count(), 2);
    // The event after pasting gets the very items that are now in the box, in the same order, and
    // not the ones that were copied.
    EXPECT_EQ(pasted, target.Items().asArray());
    auto* r2 = dynamic_cast<TDesignBoxItemRectangle*>(target.Items().Items(0));
    auto* t2 = dynamic_cast<TDesignBoxItemText*>(target.Items().Items(1));
    ASSERT_TRUE(r2 && t2);
    EXPECT_EQ(r2->BoundsRectMu(), rect->BoundsRectMu());
    EXPECT_EQ(r2->Brush().Color(), clRed);
    EXPECT_EQ(t2->GetText(), QStringLiteral(u"Type here\u2026")) << "the private type keeps every character";
    EXPECT_TRUE(r2->Selected() && t2->Selected());
}

TEST_F(ClipboardTest, PasteWithoutThePrivateTypeDecodesTheText)
{
    TDesignBox source, target;
    allow(source, {Opt::coAllowCopy});
    allow(target, {Opt::coAllowPaste});
    textItem(source, 10, 10, QStringLiteral("Plain"));
    source.Items().SelectAll();
    source.Copy();
    // The text has to be read before putText, which replaces everything on the clipboard, the
    // private type included.
    const QString disguised = QGuiApplication::clipboard()->text();
    putText(disguised); // only the text form, as from another program
    EXPECT_TRUE(target.Paste());
    ASSERT_EQ(target.Items().Count(), 1);
    EXPECT_EQ(dynamic_cast<TDesignBoxItemText*>(target.Items().Items(0))->GetText(), QStringLiteral("Plain"));

    // The private type wins over the text beside it.
    TDesignBox other;
    textItem(other, 0, 0, QStringLiteral("From text"));
    // The clipboard takes ownership in setMimeData, so this object is not deleted here.
    auto* data = new QMimeData;
    data->setData(TDesignBox::ClipboardItemsMimeType(),
                  QStringLiteral(R"([{"obj":"TDesignBoxItemEllipse","xMu":1000,"yMu":1000,"widthMu":5000,"heightMu":5000}])")
                      .toUtf8());
    // The two forms deliberately disagree: the text describes a text item and the private type an
    // ellipse. The class of the pasted item therefore tells which form was read.
    data->setText(other.Items().asJsonArray());
    QGuiApplication::clipboard()->setMimeData(data);
    target.Items().ClearItems();
    EXPECT_TRUE(target.Paste());
    ASSERT_EQ(target.Items().Count(), 1);
    EXPECT_EQ(target.Items().Items(0)->ClassName(), QStringLiteral("TDesignBoxItemEllipse"));
}

TEST_F(ClipboardTest, CopyInTheSameBoxPutsSelectedCopiesOnTopAndTheWholeDocumentWhenNothingIsSelected)
{
    TDesignBox box;
    allow(box, {Opt::coAllowCopy, Opt::coAllowPaste});
    auto* a = AddItem<TDesignBoxItemRectangle>(box, 5, 5, 10, 10);
    auto* b = AddItem<TDesignBoxItemEllipse>(box, 30, 5, 10, 10);
    box.Items().SelectItems({a}, true);
    box.Copy();
    EXPECT_TRUE(box.Paste());
    ASSERT_EQ(box.Items().Count(), 3);
    TDesignBoxBaseItem* copy = box.Items().Last();
    // The copy lies exactly over its original, with no offset. Only the order and the selection
    // tell them apart: the copy is last, thus on top, and takes over the selection.
    EXPECT_EQ(copy->BoundsRectMu(), a->BoundsRectMu());
    EXPECT_TRUE(copy->Selected());
    EXPECT_FALSE(a->Selected());

    box.Items().DeselectAll();
    box.Copy(); // the whole document
    TDesignBox target;
    allow(target, {Opt::coAllowPaste});
    // The width is set before pasting, so that a paste which applied the copied document's page
    // settings would change it.
    target.SetPageWidthMM(30);
    EXPECT_TRUE(target.Paste());
    EXPECT_EQ(target.Items().Count(), 3);
    EXPECT_EQ(target.SelCount(), 3);
    EXPECT_EQ(target.PageWidthMM(), 30) << "the document's other settings are not taken";
    (void)b;
}

TEST_F(ClipboardTest, PlainTextBecomesTextItems)
{
    // The result of Paste and the number of items are kept apart because they can disagree: Paste
    // may return true and still make nothing.
    struct Case {
        const char* name;
        QString text;
        std::vector<Opt> options;
        bool result;
        int items;
    };
    // The blank line in "A\n\nB" makes no item, so two remain. Several lines with neither
    // splitting nor the text box option make no item at all, yet Paste reports true. Only the row
    // without a text option gives false.
    const std::vector<Case> cases = {
        {"one item a line", QStringLiteral("A\n\nB"), {Opt::coAllowPasteText}, true, 2},
        {"one text box", QStringLiteral("First\nSecond line, longer\nThird"), {Opt::coAllowPasteMultiLineText}, true, 1},
        {"lines not split: nothing", QStringLiteral("First\nSecond\nThird"), {Opt::coAllowPasteText}, true, 0},
        {"no text option", QStringLiteral("Hello"), {}, false, 0},
        {"empty text: pasted, nothing made", QString(), {Opt::coAllowPasteText}, true, 0},
    };
    for (const Case& c : cases) {
        TDesignBox box;
        // Replaces the default options, because those split lines: the box after this loop gets
        // two items without asking for it. With the defaults the row that expects no items would
        // not hold.
        box.SetClipboardOptions({Opt::coAllowPaste});
        allow(box, c.options);
        // The option hangs on the name of the row. If the row is renamed here or in the table
        // alone, its text is no longer split and it makes no items, as in the third row.
        if (std::string(c.name) == "one item a line")
            allow(box, {Opt::coPasteTextSplitLines});
        putText(c.text);
        // canPaste is wider than Paste: it is true even for the row without a text option, where
        // Paste then returns false.
        EXPECT_TRUE(box.canPaste()) << c.name << ": any text counts as pasteable";
        EXPECT_EQ(box.Paste(), c.result) << c.name;
        EXPECT_EQ(box.Items().Count(), c.items) << c.name;
    }

    // Two lines one millimetre apart, each as large as its measured text.
    TDesignBox box;
    allow(box, {Opt::coAllowPaste, Opt::coAllowPasteText});
    // Windows line ends and a blank line between: neither a carriage return nor an empty item may
    // be left over.
    putText(QStringLiteral("A\r\n\r\nB"));
    box.Paste();
    ASSERT_EQ(box.Items().Count(), 2);
    auto* first = dynamic_cast<TDesignBoxItemText*>(box.Items().Items(0));
    auto* second = dynamic_cast<TDesignBoxItemText*>(box.Items().Items(1));
    ASSERT_TRUE(first && second);
    EXPECT_EQ(first->GetText(), QStringLiteral("A"));
    EXPECT_EQ(second->GetText(), QStringLiteral("B"));
    const TPointF e = box.Canvas().TextExtent(QStringLiteral("A"));
    EXPECT_EQ(first->muPos(), (TPoint{5000, 5000}));
    EXPECT_EQ(first->HeightMu(), DesignMMToMu(e.y));
    // The extent is in millimetres and positions are in thousandths of one. The height is cut off,
    // not rounded: a float extent of 4.2 is slightly less than 4.2, giving 4199, so the second
    // line would start at 5000 + 4199 + 1000 = 10199.
    EXPECT_EQ(second->muPos().y, 5000 + int32_t(std::trunc(double(e.y) * 1000)) + 1000);
    EXPECT_TRUE(first->Selected() && second->Selected());

    // The text box: three line heights, the widest line's width.
    TDesignBox multi;
    // Without coAllowPasteText, so the single text box comes from the multi-line option alone.
    multi.SetClipboardOptions({Opt::coAllowPaste, Opt::coAllowPasteMultiLineText});
    const QString three = QStringLiteral("First\nSecond line, longer\nThird");
    putText(three);
    multi.Paste();
    ASSERT_EQ(multi.Items().Count(), 1);
    auto* tb = dynamic_cast<TDesignBoxItemTextBox*>(multi.Items().Items(0));
    ASSERT_NE(tb, nullptr);
    EXPECT_EQ(tb->GetText(), three);
    EXPECT_EQ(tb->Justification(), TDesignTextJustification::jFull);
    EXPECT_FALSE(tb->DrawBounds());
    EXPECT_EQ(tb->WidthMu(), DesignMMToMu(multi.Canvas().TextExtent(QStringLiteral("Second line, longer")).x));
    EXPECT_EQ(tb->HeightMu(), DesignMMToMu(3 * multi.Canvas().TextExtent(QStringLiteral("First")).y));

    // Text with the marker that is no item JSON is pasted as it stands.
    TDesignBox marked;
    allow(marked, {Opt::coAllowPaste, Opt::coAllowPasteText});
    putText(kMarker + QStringLiteral("nonsense"));
    EXPECT_TRUE(marked.Paste());
    ASSERT_EQ(marked.Items().Count(), 1);
    EXPECT_EQ(dynamic_cast<TDesignBoxItemText*>(marked.Items().Items(0))->GetText(), kMarker + QStringLiteral("nonsense"));
}

TEST_F(ClipboardTest, BitmapsBecomePicturesFittedIntoThePasteLimits)
{
    struct Case {
        int maxW, maxH;
        QSize expected;
    };
    // Limits are in pixels and 0 means no limit on that side. The 1000 by 500 bitmap keeps its
    // proportions: a limit of 400 by 400 scales it by 0.4 to 400 by 200, and a height limit of 100
    // alone scales it by 0.2 to 200 by 100.
    for (const Case& c : {Case{400, 400, {400, 200}}, Case{0, 0, {1000, 500}}, Case{0, 100, {200, 100}}}) {
        TDesignBox box;
        allow(box, {Opt::coAllowPaste, Opt::coAllowPasteBitmap});
        box.Defaults().MaxGraphicPasteWidth = c.maxW;
        box.Defaults().MaxGraphicPasteHeight = c.maxH;
        QImage bitmap(1000, 500, QImage::Format_RGB32);
        bitmap.fill(Qt::darkCyan);
        QGuiApplication::clipboard()->setImage(bitmap);
        ASSERT_TRUE(box.canPaste());
        EXPECT_TRUE(box.Paste()) << c.maxW << "x" << c.maxH;
        ASSERT_EQ(box.Items().Count(), 1);
        auto* pic = dynamic_cast<TDesignBoxItemBaseGraphic*>(box.Items().Items(0));
        ASSERT_NE(pic, nullptr);
        // The stored picture itself is scaled down, not just the frame it is shown in.
        EXPECT_EQ(pic->Picture().size(), c.expected);
        EXPECT_TRUE(pic->LockAspect());
        EXPECT_TRUE(pic->Selected());
        // The item is as wide as its scaled picture at 96 dpi: 400 pixels are 400 / 96 * 25.4,
        // about 105.83 mm. The tolerance allows for float and unit rounding.
        EXPECT_NEAR(pic->WidthMM(), DesignPixelsToMM(96, float(c.expected.width())), 0.01);
    }
    // Relies on the bitmap the last pass of the loop left on the clipboard.
    TDesignBox refusing;
    allow(refusing, {Opt::coAllowPaste});
    EXPECT_FALSE(refusing.canPaste()) << "a bitmap without coAllowPasteBitmap";
    EXPECT_FALSE(refusing.Paste());
}

TEST_F(ClipboardTest, CutDeletesWhatItCopiedUnlessVetoedAndPasteHandlersMayDropItems)
{
    TDesignBox box;
    allow(box, {Opt::coAllowCopy, Opt::coAllowCut, Opt::coAllowPaste});
    auto* a = AddItem<TDesignBoxItemRectangle>(box, 5, 5, 10, 10);
    AddItem<TDesignBoxItemEllipse>(box, 30, 5, 10, 10);
    box.Items().SelectItems({a}, true);
    bool veto = true;
    // The handler reads veto by reference, so changing the variable below is enough to let the
    // second Cut through. While go is false both items stay in the box.
    box.BeforeDeleteItems = [&](TDesignBox*, const TDesignBoxItemArray&, bool& go) { go = !veto; };
    box.Cut();
    EXPECT_EQ(box.Items().Count(), 2);
    veto = false;
    box.Cut();
    EXPECT_EQ(box.Items().Count(), 1);

    TDesignBox target;
    allow(target, {Opt::coAllowPaste});
    // Takes the only item out of the list before it reaches the box. First() has something to
    // return here because Cut has just put one rectangle on the clipboard.
    target.BeforePasteItems = [](TDesignBox*, TDesignBoxBaseItemList& list) { list.Remove(list.First()); };
    // Stands for an event that has not come, since 0 is a real answer here: the event came with no
    // items.
    int after = -1;
    target.AfterClipboardEvent = [&](TDesignBox*, TClipboardOperation, const TDesignBoxItemArray& items) {
        after = int(items.size());
    };
    // True although the handler dropped everything. Paste reports that the clipboard held items,
    // not that any were added, in contrast to the JSON without items below.
    EXPECT_TRUE(target.Paste());
    EXPECT_EQ(target.Items().Count(), 0);
    EXPECT_EQ(after, 0);

    // JSON that holds no items pastes nothing, but the event still comes.
    putText(QStringLiteral(R"({"pageWidthMM":10})"));
    after = -1;
    EXPECT_FALSE(target.Paste());
    EXPECT_EQ(after, 0);

    TDesignBox closed;
    putText(QStringLiteral("text"));
    EXPECT_FALSE(closed.canPaste()) << "coAllowPaste is off by default";
    EXPECT_FALSE(closed.Paste());
}

TEST_F(WidgetTest, ClipboardKeysCopyAndPasteWithCtrlAlone)
{
    // Replaces the whole set: the keys need their own option in addition to the rights to copy,
    // cut and paste.
    box->SetClipboardOptions({TDesignBoxClipboardOption::coClipboadKeys, TDesignBoxClipboardOption::coAllowCopy,
                              TDesignBoxClipboardOption::coAllowPaste, TDesignBoxClipboardOption::coAllowCut});
    auto* a = add(10, 10, 10, 10);
    box->Items().SelectItems({a}, true);
    QTest::keyClick(box.get(), Qt::Key_C, Qt::ControlModifier);
    QTest::keyClick(box.get(), Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(box->Items().Count(), 2);
    QTest::keyClick(box.get(), Qt::Key_V, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_EQ(box->Items().Count(), 2) << "Ctrl with another modifier is not a clipboard key";
    // Counting starts after the paste, which moves the selection itself. Ctrl+X then removes only
    // the selected pasted copy and leaves the original, and the lost selection is reported once.
    int deselected = 0;
    box->OnDeselectItems = [&](TDesignBox*) { ++deselected; };
    QTest::keyClick(box.get(), Qt::Key_X, Qt::ControlModifier);
    EXPECT_EQ(box->Items().Count(), 1);
    EXPECT_EQ(deselected, 1);
}

// ---- another program reads the clipboard (X11 under Xvfb) ----

// The second process of XclipReadsThePrivateTypeAndTheDisguisedText: owns
// the clipboard of the Xvfb display until the parent ends it.
QV_CHILD_ENTRY(ClipboardOwner, "ClipboardOwnerProcess.HoldsCopiedItems")
{
    // This runs in a process of its own without the ClipboardTest fixture, so it has to register
    // the classes itself.
    registerDesignerDrawingClasses();
    TDesignBox box;
    // The set is replaced, so the disguise must be asked for by name. Boxes that keep their
    // defaults already have it, as the first test shows.
    box.SetClipboardOptions({Opt::coAllowCopy, Opt::coObfuscateClipboard});
    auto* t = AddItem<TDesignBoxItemText>(box, 10, 10, 30, 8);
    t->SetText(QStringLiteral(u"Type here\u2026"));
    box.Items().SelectAll();
    box.Copy();
    std::fputs("ready\n", stdout);
    // Standard output is a pipe here and so is buffered. Without the flush the parent could wait
    // in vain for the line, which is printed only after Copy so that it can read the clipboard at
    // once.
    std::fflush(stdout);
    // Under X11 the owner of the clipboard hands over the data only when another program asks, so
    // events must be processed for as long as the parent reads. The timer ends the process after
    // 30 seconds if nobody else does.
    QEventLoop loop;
    QTimer::singleShot(30000, &loop, &QEventLoop::quit);
    loop.exec();
    return 0;
}

TEST(ClipboardAcrossProcesses, XclipReadsThePrivateTypeAndTheDisguisedText)
{
    const QString xvfb = QStandardPaths::findExecutable(QStringLiteral("Xvfb"));
    const QString xclip = QStandardPaths::findExecutable(QStringLiteral("xclip"));
    if (xvfb.isEmpty() || xclip.isEmpty())
        QV_SKIP_UNLESS_CI("needs Xvfb and xclip (scripts/deps/designer.txt)");

    QProcess server;
    server.setProgram(xvfb);
    // With -displayfd 1 the server picks a free display itself and writes its number to standard
    // output, so parallel runs do not compete for a fixed one.
    server.setArguments({QStringLiteral("-displayfd"), QStringLiteral("1"), QStringLiteral("-screen"),
                         QStringLiteral("0"), QStringLiteral("640x480x24"), QStringLiteral("-nolisten"),
                         QStringLiteral("tcp")});
    server.start();
    ASSERT_TRUE(server.waitForStarted(5000));
    // Set up as soon as the server runs, since a failing ASSERT below returns from the test at
    // once.
    EndProcess stopServer{server};
    QByteArray number;
    // The number may arrive in pieces, so reading goes on until the line end. The wait returns
    // false on a timeout or when the server exits, which ends the loop and lets the assertion
    // report it.
    while (!number.contains('\n') && server.waitForReadyRead(10000))
        number += server.readAllStandardOutput();
    ASSERT_TRUE(number.contains('\n')) << "Xvfb gave no display number";
    const QString display = QStringLiteral(":") + QString::fromLatin1(number.trimmed());

    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // Only the child processes get this environment. The test process keeps its own display and
    // platform, while the owner must use xcb to hold a real X11 clipboard.
    env.insert(QStringLiteral("DISPLAY"), display);
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    QProcess owner;
    owner.setProcessEnvironment(env);
    // Starts this same test program again, with arguments that make it run the ClipboardOwner
    // entry.
    owner.start(QCoreApplication::applicationFilePath(), qvtest::ChildArguments(QStringLiteral("ClipboardOwnerProcess.HoldsCopiedItems")));
    ASSERT_TRUE(owner.waitForStarted(5000));
    // Declared after the server's guard and so destroyed before it: the owner is ended while its
    // display still exists.
    EndProcess stopOwner{owner};
    QByteArray out;
    while (!out.contains("ready\n") && owner.waitForReadyRead(15000))
        out += owner.readAllStandardOutput();
    ASSERT_TRUE(out.contains("ready\n")) << out.constData() << owner.readAllStandardError().constData();

    // Asks for one clipboard format by name, with a new xclip for each call. The checks are EXPECT
    // because ASSERT returns without a value, which a lambda returning the bytes cannot do.
    auto read = [&](const QString& target) {
        QProcess x;
        x.setProcessEnvironment(env);
        x.start(xclip, {QStringLiteral("-selection"), QStringLiteral("clipboard"), QStringLiteral("-o"),
                        QStringLiteral("-t"), target});
        EXPECT_TRUE(x.waitForFinished(10000));
        EXPECT_EQ(x.exitCode(), 0) << target.toStdString() << ": " << x.readAllStandardError().constData();
        return x.readAllStandardOutput();
    };
    const QByteArray items = read(TDesignBox::ClipboardItemsMimeType());
    const plat::JsonArray parsed = plat::JsonArray::parse(items);
    ASSERT_EQ(parsed.count(), 1);
    EXPECT_EQ(parsed.at(0).toObject()->getString(QStringLiteral("text")), QStringLiteral(u"Type here\u2026"));
    EXPECT_TRUE(items.contains("Type here\xE2\x80\xA6")) << "UTF-8 as it stands";

    // UTF8_STRING is the usual X11 name for Unicode text, so this is what a program that knows
    // nothing of the private type would get.
    const QByteArray text = read(QStringLiteral("UTF8_STRING"));
    EXPECT_TRUE(text.startsWith(kMarker.toUtf8())) << text.left(16).toHex().constData();
    EXPECT_FALSE(text.contains("TDesignBoxItemText")) << "the text form is disguised";
}
