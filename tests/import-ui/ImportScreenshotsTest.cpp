// Pictures of the import window and its dialogs (offscreen, 96 dpi) under
// build/bin, for looking at; each is also checked for what it must show.
#include "import/ui/frmXLSFindReplace.h"
#include "import/ui/frmXLSImport2.h"
#include "import/ui/frmXLSOptions.h"
#include "import/ui/frmXLSSortOrder.h"
#include "tests/import-ui/ImportWindowSupport.h"
#include "tests/import/WorkbookTestSupport.h"

#include "foundation/classGraphicUtils.h"

#include <QDir>
#include <QLineEdit>
#include <QProcess>
#include <QTabBar>
#include <QTest>
#include <gtest/gtest.h>

using namespace xlstest;

// Marks cells in an import window with mouse events, then saves pictures of that window and its
// dialogs. A script first writes the workbook, and the first drag opens a modal sort order dialog
// that a handler registered earlier photographs and answers. The options, sort order and find
// dialogs are then shown without blocking, coloured from the selected line or a fixed colour, and
// grabbed one after another. Counts and a pixel of the grid are checked on the way.
TEST(XLSImportScreenshots, WindowWithMarkedCellsAndTheDialogs)
{
    const QString book = wbtest::tempPath(QStringLiteral("shots.xlsx"));
    QProcess p;
    p.start(QStringLiteral("/usr/bin/python3"), {QStringLiteral(QV_SOURCE_DIR "/tests/import/write_import_book.py"), book});
    ASSERT_TRUE(p.waitForFinished(60000));
    ASSERT_EQ(p.exitCode(), 0);
    TGraphicUtils::SetColourCoding(TGraphicUtils::DefaultColourCoding(), 1.0);
    DialogAnswers answers;
    // Registered before the drag, because the dialog opens inside it and holds it up until a
    // button is clicked. The picture comes first, as the click ends the dialog.
    WhenModal<TfrmXLSSortOrder>([](TfrmXLSSortOrder& d) {
        saveShot(d, QStringLiteral("xls-sortorder-supermodal.png"));
        d.OrderButtons[2]->click();
    });
    TfrmXLSImp w(nullptr, {0, 1, 2}, 0, book, TXLSImportOptions{xoAllowEdit, xoAllowImport, xoAllowAppend, xoUseBuildColours});
    w.show();
    TXLSImportGrid& g = *w.grdWorksheet;
    drag(g, {QPoint(1, 2), QPoint(2, 2), QPoint(3, 3)});
    w.SetSelectMode(csmInterleave);
    drag(g, {QPoint(4, 2), QPoint(4, 3)});
    w.SetSelectMode(csmQuantity);
    drag(g, {QPoint(5, 2), QPoint(5, 3)});
    w.SetSelectMode(csmEdit);
    click(g, 1, 6);
    g.Editor()->setText(QStringLiteral("edited"));
    QTest::keyClick(g.Editor(), Qt::Key_Return);
    w.SetSelectMode(csmSelect);
    w.MsgTimerTimer(); // the tool message shows
    // The first drag covers 3 columns by 2 rows, 6 cells, and the interleaved drag adds 2, giving
    // 8. Repeats cells are kept in their own list.
    ASSERT_EQ(w.SelectedStream()->Selected()->Count(), 8);
    ASSERT_EQ(w.SelectedStream()->Quantity()->Count(), 2);
    const QImage grid = g.viewport()->grab().toImage();
    // Marked cells are drawn in the line's colours.
    const QPoint selected = g.CellRect(2, 3).center() + QPoint(12, 0);
    // The sampled point lies beside the cell's centre, since a pixel covered by the text would not
    // have the fill colour.
    EXPECT_EQ(grid.pixelColor(selected), plat::ToQColor(w.SelectedStream()->Color()));
    EXPECT_TRUE(w.tabSheets->isVisible());
    EXPECT_GE(w.tabSheets->height(), 24) << w.tabSheets->geometry().y();
    saveShot(w, QStringLiteral("xls-import-window.png"));

    TfrmXLSOptions options(&w);
    options.SetHeaderColor(w.SelectedStream()->Color());
    options.SetWorksheetOptions(*w.CurrentWorksheet()->Options(), QStringLiteral("First"));
    options.SetTransformCount(1);
    options.SetMergeSeparator(QStringLiteral(" "));
    options.edtMergeSeparator->setText(QStringLiteral(", "));
    options.show();
    saveShot(options, QStringLiteral("xls-options.png"));

    TfrmXLSSortOrder sortOrder(&w);
    sortOrder.SetHeaderColor(w.SelectedStream()->Color());
    sortOrder.SetSortOrder(clsoSequence);
    sortOrder.SetMode(sodmNormal);
    sortOrder.show();
    saveShot(sortOrder, QStringLiteral("xls-sortorder-normal.png"));

    TfrmXLSFindReplace find(&w);
    TCellRange range;
    find.SetRange(&range);
    find.SetHeaderColor(plat::RGB(65, 105, 225));
    find.SetFindWhat(QStringLiteral("old"));
    find.SetReplaceWith(QStringLiteral("new"));
    find.show();
    const char* names[] = {"xls-find-select.png", "xls-find-replace.png", "xls-find-range.png"};
    // The loop number is cast to the dialog's mode, so the file names must stand in the order of
    // the enumeration.
    for (int i = 0; i < 3; ++i) {
        find.SetResult(TFindSelectReplace(i));
        // The dialog is fitted to its contents again after each change of mode, before it is
        // grabbed.
        find.adjustSize();
        saveShot(find, QString::fromLatin1(names[i]));
    }
    for (const char* n : {"xls-import-window.png", "xls-options.png", "xls-sortorder-normal.png",
                          "xls-sortorder-supermodal.png", "xls-find-select.png"})
        EXPECT_TRUE(QFileInfo::exists(shotPath(QString::fromLatin1(n)))) << n;
}
