/*
 * Shows the print log as a table that is read afresh each time the window is shown. DoShow runs
 * FormShow, which fills the grid row by row from a TPrintLogFile and then widens columns and
 * window to fit the texts. From then on a change of window width goes through resizeEvent to
 * FormCanResize, which scales the columns in proportion. FWidth, the width the columns currently
 * match, and Created, which turns the scaling on, are shared by these steps and have to be kept in
 * line with the real window.
 */
#include "printing/ui/FrmPrintLog.h"

#include "platform/rtl/DateTime.h"
#include "foundation/ui/StringGrid.h"
#include "printing/PrintLog.h"

#include <QPointer>
#include <QFontMetrics>
#include <QResizeEvent>
#include <QScreen>

#include <algorithm>

#include <cmath>

namespace {

struct TLogColumn {
    const char* title;
    int width;
};
constexpr TLogColumn kLogColumns[] = {{"Date", 100},      {"Product", 140},  {"Printed", 50},
                                      {"User/TagId", 80}, {"Fixed/Qty", 60}, {"Errs/Left", 60},
                                      {"Units", 40},      {"Batch/Type", 100}};
// Index into kLogColumns of the column that decides how narrow the window may get; it has to
// follow if the columns are reordered.
constexpr int kPrintedColumn = 2;

} // namespace

TfrmPrintLog::TfrmPrintLog(QWidget* parent) : TfrmQzOK(parent)
{
    setObjectName(QStringLiteral("frmPrintLog"));
    setWindowTitle(QStringLiteral("Print Log"));
    SetPrompt(QStringLiteral("Print Log"));
    setWindowFlag(Qt::MSWindowsFixedSizeDialogHint, false);
    setSizeGripEnabled(true);
    btnOk->SetCancel(true); // Escape closes as OK does
    btnCancel->hide();
    gridLog = new plat::StringGrid(pnlMain);
    gridLog->setObjectName(QStringLiteral("gridLog"));
    plat::SetAlign(gridLog, plat::alClient);
    QPalette p = gridLog->palette();
    p.setColor(QPalette::Base, Qt::white);
    gridLog->setPalette(p);
    gridLog->setShowGrid(true);
    gridLog->BeginUpdate();
    gridLog->SetColCount(int(std::size(kLogColumns)));
    gridLog->SetRowCount(2);
    gridLog->SetFixedRows(1);
    gridLog->SetFixedCols(0);
    gridLog->SetDefaultRowHeight(20);
    for (int c = 0; c < int(std::size(kLogColumns)); ++c) {
        gridLog->SetCell(c, 0, QString::fromLatin1(kLogColumns[c].title));
        gridLog->SetColWidth(c, kLogColumns[c].width);
    }
    gridLog->EndUpdate();
    resize(ScaleForDpi(660), ScaleForDpi(360));
    plat::ArrangeAligned(this);
    // FWidth is recorded before Created goes true, so the resizes made while building the window
    // never scale the columns, and later ones have a valid width to compare with.
    FWidth = width();
    Created = true;
}

void TfrmPrintLog::DoShow()
{
    TfrmQzOK::DoShow();
    FormShow();
}

void TfrmPrintLog::FormShow()
{
    btnCancel->hide();
    gridLog->BeginUpdate();
    // The smallest grid is the header plus one body row. That row is blanked by hand, so an empty
    // log shows one empty line and not the first record of the previous showing.
    gridLog->SetRowCount(2);
    for (int c = 0; c < gridLog->ColCount(); ++c)
        gridLog->SetCell(c, 1, QString());
    int row = 0;
    {
        TPrintLogFile log;
        log.Rewind();
        while (log.NextLine()) {
            const TPrintLogItem& r = *log.Line();
            ++row;
            if (row >= gridLog->RowCount())
                gridLog->SetRowCount(row + 1);
            gridLog->SetCell(0, row, plat::FormatDateTime(QStringLiteral("dd-mm-yyyy hh:nn"), r.FPrintDate));
            gridLog->SetCell(1, row, r.FOrderCode);
            gridLog->SetCell(2, row, QString::number(r.FNoOfLabels));
            gridLog->SetCell(6, row, r.FByLength ? QStringLiteral("mtrs") : QStringLiteral("labs"));
            // The first getter that returns a record decides the layout of the row. The last two
            // kinds set no quantities, so columns 4 and 5 are not written for them.
            if (auto* w = log.GetRFIDLine()) {
                gridLog->SetCell(3, row, w->FUserName);
                gridLog->SetCell(4, row, QString::number(w->FErrsFixed));
                gridLog->SetCell(5, row, QString::number(w->FErrsNotFixed));
                gridLog->SetCell(7, row, r.FBatch + QStringLiteral("-Stamp"));
            } else if (auto* u = log.GetUserLine()) {
                gridLog->SetCell(3, row, u->FTagID);
                gridLog->SetCell(4, row, QString::number(u->FQty));
                gridLog->SetCell(5, row, QString::number(u->FRemaining));
                // Replaces the unit written above for the general case, so this has to come after
                // it.
                gridLog->SetCell(6, row, r.FByLength ? QStringLiteral("mm") : QStringLiteral("pages"));
                gridLog->SetCell(7, row, r.FBatch);
            } else if (auto* v = log.GetGOOJLine()) {
                gridLog->SetCell(3, row, v->FUserName);
                gridLog->SetCell(7, row, r.FBatch + QStringLiteral("-VozeRuv"));
            } else if (auto* s = log.GetSingleLine()) {
                gridLog->SetCell(3, row, s->FUserName);
                gridLog->SetCell(7, row, r.FBatch + QStringLiteral("-Single"));
            }
        }
    }
    gridLog->EndUpdate();
    fitColumnsToTexts();
}

void TfrmPrintLog::fitColumnsToTexts()
{
    // The set widths are the narrowest: a column whose text is wider (the
    // whole date and time in the window's font) grows to show it, and the
    // window grows by as much, as far as the screen lets it.
    const QFontMetrics fm(gridLog->font());
    int extra = 0;
    for (int c = 0; c < gridLog->ColCount(); ++c) {
        int need = 0;
        for (int row = 0; row < gridLog->RowCount(); ++row)
            need = std::max(need, fm.horizontalAdvance(gridLog->Cell(c, row)) + ScaleForDpi(12));
        const int w = gridLog->ColWidth(c);
        // Columns are only ever widened here. A column of 100 whose text needs 130 adds 30 to
        // extra, and the window later grows by the sum.
        if (need > w) {
            gridLog->SetColWidth(c, need);
            extra += need - w;
        }
    }
    if (extra == 0)
        return;
    int wanted = width() + extra;
    if (const QScreen* s = screen())
        wanted = std::min(wanted, s->availableGeometry().width());
    Created = false; // the columns already have their widths
    resize(wanted, height());
    FWidth = width();
    Created = true;
}

bool TfrmPrintLog::FormCanResize(int newWidth)
{
    if (!Created || FWidth <= 0)
        return true;
    // r is the relative change. From 660 to 990 it is 0.5, and a Printed column of 50 becomes 75.
    // At 554 the column would come to 41.97, so the call returns before any column is touched.
    const double r = double(newWidth - FWidth) / double(FWidth);
    if (gridLog->ColWidth(kPrintedColumn) * (1.0 + r) <= 42.0)
        return false;
    for (int c = 0; c < gridLog->ColCount(); ++c) {
        const int w = gridLog->ColWidth(c);
        gridLog->SetColWidth(c, w + int(std::lround(w * r)));
    }
    FWidth = newWidth;
    // The window system is told the narrowest width the rule allows.
    setMinimumWidth(int(std::floor(42.0 * FWidth / gridLog->ColWidth(kPrintedColumn))) + 1);
    return true;
}

void TfrmPrintLog::resizeEvent(QResizeEvent* e)
{
    TfrmQzOK::resizeEvent(e);
    // The comparison with FWidth drops events for a width already handled. After a refusal FWidth
    // keeps the last accepted width, so the next scaling starts from widths that really match it.
    if (Created && e->size().width() != FWidth)
        FormCanResize(e->size().width());
}

TfrmPrintLog* frmPrintLog()
{
    // Whoever owns it may free it; the next call makes a new one.
    static QPointer<TfrmPrintLog> window;
    if (!window)
        window = new TfrmPrintLog;
    return window;
}
