// The favourites manager and the name dialog driven with QTest offscreen:
// empty lists, moves at the ends, the delete and replace questions, a rename
// onto another favourite's name, inches, the description text, screenshots.
#include "panels/PanelFavouritesFill.h"
#include "panels/dlgStringValue1.h"
#include "panels/frmPanelCompositeManager1.h"
#include "tests/panels-ui/PanelsUiTestSupport.h"
#include "tests/support/ModalSupport.h"

#include <QAction>
#include <QComboBox>
#include <QLineEdit>
#include <QRegularExpression>
#include <QScreen>
#include <QTemporaryDir>
#include <QTest>
#include <QTreeWidget>

namespace qvtest {

// The widget is rendered into a pixmap, and the suffix of the name decides the image format.
void SaveShot(QWidget& w, const QString& name) { w.grab().save(PanelShotsDir() + QLatin1Char('/') + name); }

} // namespace qvtest

namespace {

using qvtest::Flat;

// Reads the names from column 1 of the tree, that is, what the window shows. Compare with
// namesOnFile, which tells what was saved.
QStringList listNames(const TfrmPanelCompositeManager& m)
{
    QStringList out;
    for (int i = 0; i < m.lvFavourites->topLevelItemCount(); ++i)
        out << m.lvFavourites->topLevelItem(i)->text(1);
    return out;
}

// Goes by the selection and not by the current item, because clearSelection leaves the current
// item in place. Gives -1 when nothing is selected.
int selectedRow(const TfrmPanelCompositeManager& m)
{
    const QList<QTreeWidgetItem*> s = m.lvFavourites->selectedItems();
    return s.isEmpty() ? -1 : m.lvFavourites->indexOfTopLevelItem(s.first());
}

// Gives each test its own temporary directory, in which the favourites file does not exist at
// first. threeFavourites writes it, the test loads it into a list of its own, and namesOnFile
// loads it once more through a fresh list, so a change that stayed in memory is not mistaken for a
// saved one.
class FavouritesManager : public PanelsTest {
protected:
    // A failed ASSERT in SetUp makes gtest skip the test body, so no test works with a path in a
    // directory that was not created.
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        file = dir.filePath(QStringLiteral("patchpanelfavourites.qzjs"));
    }
    // Three favourites of real designs; the second without a thumbnail.
    void threeFavourites()
    {
        TPanelCompositeList list(50, file, false);
        const struct {
            const char* name;
            int rows, groups, ports;
            // In thousandths of a millimetre: 12000 is shown as "12mm strip" and 9000 as "9mm
            // strip".
            int32_t strip;
            bool titles;
            int splits;
            bool image;
        } designs[] = {{"Rack A", 2, 2, 12, 12000, true, 2, true},
                       {"Rack B", 1, 1, 24, 9000, false, 1, false},
                       {"Rack C", 1, 4, 6, 12000, false, 3, true}};
        for (const auto& d : designs) {
            qvtest::TDesignPair pair;
            pair.Design(d.rows, d.groups, d.ports, d.strip, d.titles, 48, d.splits);
            // The image is added for Rack A and Rack C alone; the preview test needs Rack B to
            // lack one.
            TPanelSaveOptions options{savePanelConfig};
            if (d.image)
                options.Include(savePanelImage);
            auto e = std::make_unique<plat::JsonObject>(
                TPanelStorage::asJsonObject(pair.panel, pair.strips, unitMM, QString(), options));
            SetPanelCompositeName(*e, QString::fromLatin1(d.name));
            // The unique_ptr goes in by reference, so Add can take the object over; e must not be
            // used afterwards. A failed ASSERT leaves this helper but not the test that called it.
            ASSERT_TRUE(list.Add(e, true, true)) << d.name;
        }
    }
    QStringList namesOnFile() const
    {
        TPanelCompositeList again(50, file, true);
        QStringList out;
        for (int i = 0; i < again.Count(); ++i)
            out << again.Name(i);
        return out;
    }

    // Removes the directory and its files when the fixture is destroyed.
    QTemporaryDir dir;
    QString file;
};

TEST_F(FavouritesManager, AnEmptyListOffersNothing)
{
    // No file has been written here, so this also shows that loading from a missing file gives an
    // empty list.
    TPanelCompositeList list(50, file, true);
    TfrmPanelCompositeManager m(nullptr, &list, unitMM);
    EXPECT_EQ(m.windowTitle(), QStringLiteral("Manage Panel Configuration"));
    EXPECT_EQ(m.lvFavourites->topLevelItemCount(), 0);
    EXPECT_TRUE(m.lblDetailsHeader->text().isEmpty());
    EXPECT_EQ(m.PreviewColour(), QColor(Qt::white));
    EXPECT_TRUE(m.DescriptionLines().isEmpty());
    // These five need a selected entry. Cancel, checked below, stays enabled so that the window
    // can be closed.
    for (QAction* a : {m.actOK, m.actMoveUp, m.actMoveDown, m.actDelete, m.actRename})
        EXPECT_FALSE(a->isEnabled()) << a->text().toStdString();
    EXPECT_TRUE(m.actCancel->isEnabled());
    EXPECT_FALSE(m.btnOK->isEnabled());
    EXPECT_FALSE(m.btnRename->isEnabled());

    QComboBox combo;
    FillFavouritesCombo(list, &combo, unitMM);
    EXPECT_FALSE(combo.isEnabled());
    // The message is placeholder text and not an item, which is why the count stays 0 and nothing
    // can be picked.
    EXPECT_EQ(combo.placeholderText(), QStringLiteral("There are no saved favourites"));
    EXPECT_EQ(combo.count(), 0);
}

TEST_F(FavouritesManager, ListsDetailsAndPreview)
{
    threeFavourites();
    TPanelCompositeList list(50, file, true);
    TfrmPanelCompositeManager m(nullptr, &list, unitMM);
    m.show();
    // The frame size checked further down includes the window frame, so the window has to be on
    // screen first.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&m));
    EXPECT_EQ(listNames(m), (QStringList{"Rack A", "Rack B", "Rack C"}));
    EXPECT_EQ(selectedRow(m), 0);
    // Compares addresses: the manager hands out the list's own entry, not a copy.
    EXPECT_EQ(m.Selected(), &list.Items(0));
    EXPECT_EQ(m.lblDetailsHeader->text(), QStringLiteral("Selected favourite: Rack A"));
    EXPECT_EQ(m.PreviewColour(), QColor(211, 211, 211));
    EXPECT_FALSE(m.PreviewImage().isNull());
    const QStringList lines = m.DescriptionLines();
    // An ASSERT, because the lines are read by index up to 8 below.
    ASSERT_EQ(lines.size(), 9);
    EXPECT_EQ(lines[0], QStringLiteral("Panel Design"));
    EXPECT_EQ(lines[1], QStringLiteral("12 Ports Per Group, 2 Groups Per Row, 2 Rows Per Panel"));
    EXPECT_TRUE(lines[6].startsWith(QStringLiteral("Ports and Titles (Title Per Group); 2 Lines of 12mm per label")))
        << lines[6].toStdString();
    EXPECT_EQ(lines[8], QStringLiteral("Lines: None, Cut Marks: None"));
    const QTreeWidgetItem* first = m.lvFavourites->topLevelItem(0);
    EXPECT_EQ(first->text(2), QStringLiteral("Non-adhesive 50mm wide roll, 12mm strip"));
    EXPECT_EQ(first->text(4), QStringLiteral("Ports and Titles"));
    EXPECT_EQ(first->text(5), QStringLiteral("15.75mm x 12.75mm"));
    qvtest::SaveShot(m, QStringLiteral("favourites-manager.png"));
    EXPECT_LE(m.frameGeometry().width(), 1024);
    EXPECT_LE(m.frameGeometry().height(), 768);

    // The second has no thumbnail: a white preview.
    m.lvFavourites->setCurrentItem(m.lvFavourites->topLevelItem(1));
    EXPECT_EQ(m.Selected(), &list.Items(1));
    EXPECT_EQ(m.lblDetailsHeader->text(), QStringLiteral("Selected favourite: Rack B"));
    EXPECT_EQ(m.PreviewColour(), QColor(Qt::white));
    EXPECT_TRUE(m.PreviewImage().isNull());

    QComboBox combo;
    FillFavouritesCombo(list, &combo, unitMM);
    EXPECT_TRUE(combo.isEnabled());
    ASSERT_EQ(combo.count(), 3);
    // The number in the text counts from 1, so item 1 reads "2.".
    EXPECT_EQ(combo.itemText(1), QStringLiteral("2. Rack B (Non-adhesive 50mm wide roll, 9mm strip)"));
    // The item data is a bare pointer into the list, so the list has to outlive the use of the
    // combo's data.
    EXPECT_EQ(combo.itemData(2).value<void*>(), &list.Items(2));
    // The tag holds a width in pixels, which must be enough for the text of the third item.
    EXPECT_GE(plat::Tag(&combo), combo.fontMetrics().horizontalAdvance(combo.itemText(2)));
}

TEST_F(FavouritesManager, InInches)
{
    threeFavourites();
    TPanelCompositeList list(50, file, true);
    TfrmPanelCompositeManager m(nullptr, &list, unitInch);
    const QTreeWidgetItem* first = m.lvFavourites->topLevelItem(0);
    // 50 / 25.4 is 1.969 and 12 / 25.4 is 0.472, each rounded to two places.
    EXPECT_EQ(first->text(3), QStringLiteral("1.97in roll, 0.47in strip with 2 row(s)"));
    // 15.75mm is 0.620in and 12.75mm is 0.502in.
    EXPECT_EQ(first->text(5), QStringLiteral("0.62in x 0.50in"));
}

TEST_F(FavouritesManager, MovesAtTheEndsDoNothing)
{
    threeFavourites();
    TPanelCompositeList list(50, file, true);
    TfrmPanelCompositeManager m(nullptr, &list, unitMM);
    // Collects the messages and questions in seen and replies to questions from answers, so it has
    // to exist before an action is triggered.
    qvtest::TDialogRecorder dialogs;
    m.RefreshList(0);
    m.actMoveUp->trigger();
    m.RefreshList(2);
    m.actMoveDown->trigger();
    EXPECT_TRUE(dialogs.seen.empty()) << "no message";
    EXPECT_EQ(namesOnFile(), (QStringList{"Rack A", "Rack B", "Rack C"}));
    // The refused move down left row 2 selected, so this moves Rack C from row 2 to row 1.
    m.actMoveUp->trigger();
    EXPECT_EQ(listNames(m), (QStringList{"Rack A", "Rack C", "Rack B"}));
    EXPECT_EQ(selectedRow(m), 1) << "the moved entry stays selected";
    EXPECT_EQ(namesOnFile(), (QStringList{"Rack A", "Rack C", "Rack B"})) << "saved at once";
    // With no selection the action must still run and explain itself, unlike the silent moves at
    // the ends.
    m.lvFavourites->clearSelection();
    m.actMoveDown->trigger();
    ASSERT_EQ(dialogs.seen.size(), 1u);
    EXPECT_EQ(dialogs.seen[0].prompt, QStringLiteral("Please select a favourite to move down"));
    EXPECT_EQ(dialogs.seen[0].header, FavouritesManagerHeader);
    EXPECT_FALSE(dialogs.seen[0].question);
}

TEST_F(FavouritesManager, AFileThatCannotBeWrittenIsTold)
{
    threeFavourites();
    TPanelCompositeList loaded(50, file, true);
    // The folder "gone" is not created, so saving to this path fails while the list in memory
    // works as usual.
    TPanelCompositeList list(50, dir.filePath(QStringLiteral("gone/patchpanelfavourites.qzjs")), false);
    for (int i = 0; i < loaded.Count(); ++i) {
        // A copy is made for the second list, since loaded keeps its own entries.
        auto e = std::make_unique<plat::JsonObject>(loaded.Items(i));
        list.Add(e, false, true);
    }
    TfrmPanelCompositeManager m(nullptr, &list, unitMM);
    qvtest::TDialogRecorder dialogs;
    m.RefreshList(0);
    // Rack A and Rack B change places in memory, and the failed write does not undo that.
    m.actMoveDown->trigger();
    ASSERT_EQ(dialogs.seen.size(), 1u);
    EXPECT_TRUE(dialogs.seen[0].prompt.startsWith(QStringLiteral("Unable to write"))) << dialogs.seen[0].prompt.toStdString();
    EXPECT_EQ(listNames(m), (QStringList{"Rack B", "Rack A", "Rack C"})) << "the list shows what it holds";
}

TEST_F(FavouritesManager, DeleteAsksWithTheNumber)
{
    threeFavourites();
    TPanelCompositeList list(50, file, true);
    TfrmPanelCompositeManager m(nullptr, &list, unitMM);
    qvtest::TDialogRecorder dialogs;
    // Row 2 is asked about as "3": the question gives the position counted from 1, not the name.
    m.RefreshList(2);
    dialogs.answers = {plat::mrCancel};
    m.actDelete->trigger();
    ASSERT_EQ(dialogs.seen.size(), 1u);
    EXPECT_EQ(Flat(dialogs.seen[0].prompt), Flat(QStringLiteral("Delete \"3\"? (Note, this cannot be undone)")));
    EXPECT_TRUE(dialogs.seen[0].question);
    EXPECT_TRUE(dialogs.seen[0].defaultNo);
    EXPECT_EQ(namesOnFile().size(), 3) << "No keeps it";
    // The refused question left row 2 selected, so the second trigger concerns the same entry.
    dialogs.answers = {plat::mrOk};
    m.actDelete->trigger();
    EXPECT_EQ(namesOnFile(), (QStringList{"Rack A", "Rack B"}));
    EXPECT_EQ(listNames(m), (QStringList{"Rack A", "Rack B"}));
    // Once the last row is gone the selection returns to the top, not to the neighbouring row.
    EXPECT_EQ(selectedRow(m), 0);
    EXPECT_EQ(m.Selected(), &list.Items(0));
}

TEST_F(FavouritesManager, RenamingOntoAnotherNameKeepsOneSelected)
{
    threeFavourites();
    TPanelCompositeList list(50, file, true);
    TfrmPanelCompositeManager m(nullptr, &list, unitMM);
    m.show();
    qvtest::TDialogRecorder dialogs;
    m.RefreshList(2);
    // Kept to prove below that the rename changes this very object, although another entry is
    // removed and the rows shift.
    const plat::JsonObject* renamed = m.Selected();
    // Has to be set up before the trigger, because the rename dialog is modal and trigger does not
    // return until it closes.
    qvtest::WhenModal<TdlgStringValue>([](TdlgStringValue& d) {
        EXPECT_EQ(d.Header(), FavouriteNameHeader);
        EXPECT_EQ(d.StringValue(), QStringLiteral("Rack C"));
        // Differs from "Rack A" in case and outer spaces and must still count as the same name,
        // yet it is stored just as typed.
        d.edtValue->setText(QStringLiteral(" rack a "));
        QTest::keyClick(d.edtValue, Qt::Key_Return);
    });
    dialogs.answers = {plat::mrOk};
    m.actRename->trigger();
    ASSERT_EQ(dialogs.seen.size(), 1u);
    EXPECT_EQ(dialogs.seen[0].prompt,
              QStringLiteral("A favourite with this name already exists, Do you want to replace it?"));
    EXPECT_TRUE(dialogs.seen[0].defaultNo);
    // The replaced Rack A leaves row 0, so the renamed entry moves from row 2 to row 1.
    EXPECT_EQ(listNames(m), (QStringList{"Rack B", " rack a "}));
    EXPECT_EQ(namesOnFile(), (QStringList{"Rack B", " rack a "}));
    EXPECT_EQ(selectedRow(m), 1) << "the renamed entry, at its new place";
    EXPECT_EQ(m.Selected(), renamed);
    EXPECT_EQ(m.lblDetailsHeader->text(), QStringLiteral("Selected favourite:  rack a "));

    // Answering No changes nothing; the entry's own name does nothing either.
    qvtest::WhenModal<TdlgStringValue>([](TdlgStringValue& d) {
        d.edtValue->setText(QStringLiteral("RACK B"));
        d.btnOK->click();
    });
    dialogs.answers = {plat::mrCancel};
    m.actRename->trigger();
    // One dialog came from the first rename; this one adds the question and the notice that
    // follows the refusal.
    ASSERT_EQ(dialogs.seen.size(), 3u);
    EXPECT_EQ(dialogs.seen[2].prompt, QStringLiteral("Rename cancelled"));
    qvtest::WhenModal<TdlgStringValue>([](TdlgStringValue& d) {
        d.edtValue->setText(QStringLiteral("Rack A"));
        QTest::keyClick(d.edtValue, Qt::Key_Escape);
    });
    m.actRename->trigger();
    EXPECT_EQ(namesOnFile(), (QStringList{"Rack B", " rack a "}));
    // Escape drops the typed text before the names are compared, so the count stays at 3.
    EXPECT_EQ(dialogs.seen.size(), 3u);
}

TEST_F(FavouritesManager, OKAsksTheReplaceQuestion)
{
    threeFavourites();
    TPanelCompositeList list(50, file, true);
    TfrmPanelCompositeManager m(nullptr, &list, unitMM);
    qvtest::TDialogRecorder dialogs;
    m.RefreshList(1);
    // Runs while ShowModal below is waiting; w is the same window as m. The answer is changed
    // between the two attempts, so the first is refused and the second accepted.
    qvtest::WhenModal<TfrmPanelCompositeManager>([&](TfrmPanelCompositeManager& w) {
        dialogs.answers = {plat::mrCancel};
        // Return in the list must act like the OK button and ask the same question.
        QTest::keyClick(w.lvFavourites, Qt::Key_Return);
        EXPECT_TRUE(w.isVisible()) << "No keeps the manager open";
        EXPECT_EQ(w.Selected(), &list.Items(1));
        dialogs.answers = {plat::mrOk};
        w.btnOK->click();
    });
    EXPECT_EQ(m.ShowModal(), int(plat::mrOk));
    // One question for the Return key and one for the button.
    ASSERT_EQ(dialogs.seen.size(), 2u);
    EXPECT_EQ(dialogs.seen[0].prompt, QStringLiteral("Replace current panel configuration with \"Rack B\" ?"));
    EXPECT_TRUE(dialogs.seen[0].defaultNo);
    EXPECT_EQ(m.Selected(), &list.Items(1));

    // Escape closes without asking.
    qvtest::WhenModal<TfrmPanelCompositeManager>(
        [](TfrmPanelCompositeManager& w) { QTest::keyClick(w.lvFavourites, Qt::Key_Escape); });
    // The same window is shown a second time, so the earlier OK must not linger in its result.
    EXPECT_EQ(m.ShowModal(), int(plat::mrCancel));
    EXPECT_EQ(dialogs.seen.size(), 2u);
}

TEST_F(FavouritesManager, TheNameDialog)
{
    TdlgStringValue dlg(nullptr, FavouriteNameHeader, FavouriteNameCaption, QStringLiteral("Copper (RJ45) 24 ports"));
    EXPECT_EQ(dlg.windowTitle(), ApplicationTitle());
    EXPECT_EQ(dlg.FieldCaption(), FavouriteNameCaption);
    // A fifth argument replaces the application title, which is used when it is left out, as
    // above.
    EXPECT_EQ(TdlgStringValue(nullptr, "h", "c", "v", "Title").windowTitle(), QStringLiteral("Title"));
    qvtest::WhenModal<TdlgStringValue>([](TdlgStringValue& d) {
        EXPECT_EQ(d.focusWidget(), d.edtValue);
        // Fixes the Tab order: the field, then OK, then Cancel.
        EXPECT_EQ(d.edtValue->nextInFocusChain(), d.btnOK);
        EXPECT_EQ(d.btnOK->nextInFocusChain(), d.btnCancel);
        qvtest::SaveShot(d, QStringLiteral("favourite-name-dialog.png"));
        d.edtValue->setText(QStringLiteral("Rack 7"));
        QTest::keyClick(d.edtValue, Qt::Key_Return);
    });
    EXPECT_EQ(dlg.ShowModal(), int(plat::mrOk));
    // The typed text is read after the dialog has closed, so it must outlast the modal loop.
    EXPECT_EQ(dlg.StringValue(), QStringLiteral("Rack 7"));
    qvtest::WhenModal<TdlgStringValue>([](TdlgStringValue& d) { QTest::keyClick(d.edtValue, Qt::Key_Escape); });
    EXPECT_EQ(dlg.ShowModal(), int(plat::mrCancel));
    // Checked after two showings, so opening the dialog again must not change its size.
    EXPECT_EQ(dlg.size(), QSize(464, 157));
}

} // namespace
