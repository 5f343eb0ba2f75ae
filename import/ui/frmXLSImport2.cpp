/*
 * Lets the user mark worksheet cells and turns them into lists of label texts, one list per output
 * line. Files, pasted text and saved macros fill a workbook whose sheets are shown in one grid;
 * mouse actions there add cells to the data list or the repeats list of the selected line. A
 * change in either list comes back through handlers that rebuild the visible output. Grid, lists
 * and tabs share raw pointers to sheets and cells, so marks are dropped from the grid before their
 * owners go. Changes are bracketed with begin and end calls, so a large selection leads to one
 * rebuild.
 */
#include "import/ui/frmXLSImport2.h"

#include "foundation/ui/DeferUserInput.h"

#include "import/ui/advGridHelper.h"
#include "import/classLegacyMacro.h"
#include "import/SheetCellStore.h"
#include "import/VirtualListModel.h"
#include "import/ui/frmEveryNth.h"
#include "import/ui/frmXLSClearOptions.h"
#include "import/ui/frmXLSFindReplace.h"
#include "import/ui/frmXLSIntervalText.h"
#include "import/ui/frmXLSManageFrontBack.h"
#include "import/ui/frmXLSSelectOutput.h"
#include "import/ui/frmXLSSeparators.h"
#include "import/ui/frmXLSTransform.h"
#include "import/ui/frmXLSOptions.h"
#include "import/ui/frmXLSSortOrder.h"

#include "foundation/ui/Confirm.h"
#include "foundation/FileFilter.h"
#include "foundation/classGraphicUtils.h"
#include "platform/workbook/Workbook.h"

#include <QActionGroup>
#include <QApplication>
#include <QCheckBox>
#include <QElapsedTimer>
#include <QGroupBox>
#include <QInputDialog>
#include <QListView>
#include <QMenu>
#include <QPointer>
#include <QScrollBar>
#include <QStyledItemDelegate>
#include <QClipboard>
#include <QFileDialog>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMimeData>
#include <QPainter>
#include <QPainterPath>
#include <QSplitter>
#include <QTabBar>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>
#include <cmath>

namespace {

const QString kImporter = QStringLiteral("Spreadsheet Importer");
// Shown both when a press lands outside the existing row or column of repeats and when a finished
// drag would break the rule.
const QString kRepeaterRule = QStringLiteral("Repeater cells must be in a single row or a single column only.");
// The hint for the plain selection tool, except while the line sorts by selection order, when
// UpdateToolDisplay uses a text of its own.
const QString kDefaultToolMessage =
    QStringLiteral("Select cells to create labels. The selection order matters for \"Selection Sort\"");

// Ties the wait cursor to a scope. Qt keeps override cursors on a stack, so each set needs exactly
// one restore, also when an exception leaves the block; the destructor gives that. With false
// nothing is set and nothing restored, which lets ShowSheet decide by size. Copying is barred
// because a copy would restore a second time.
class CursorGuard {
public:
    explicit CursorGuard(bool on = true) : m_on(on) { if (m_on) QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~CursorGuard() { if (m_on) QApplication::restoreOverrideCursor(); }
    CursorGuard(const CursorGuard&) = delete;
    CursorGuard& operator=(const CursorGuard&) = delete;

private:
    bool m_on;
};

// Gives the last part of a path for messages; an empty path gives an empty text.
QString withoutPath(const QString& f)
{
    return QFileInfo(f).fileName();
}

} // namespace

// Gives access to one set of hooks for the whole process, created at the first call. It is
// returned by reference, so a hook that is set here is seen by later calls. The callers in this
// code test a hook before using it, and an unset one leads to the built-in dialog or to nothing.
TXLSImportHooks& XLSImportHooks()
{
    static TXLSImportHooks hooks;
    return hooks;
}

// Worksheet tabs: yellow where the current line has cells.
class TSheetTabBar : public QTabBar {
public:
    explicit TSheetTabBar(QWidget* parent) : QTabBar(parent) { setShape(QTabBar::RoundedSouth); }
    // Asked for each tab at each repaint, so it has to stay cheap. If it is unset no tab is
    // marked. The bar does not notice when the answer changes; whoever changes cells has to call
    // update() on it.
    std::function<bool(int index)> HasLineCells;
    // The sheet's address travels as an integer in the tab data. An index outside the bar, such as
    // the -1 of a bar without a current tab, gives nullptr, and callers rely on that. The tab does
    // not own the sheet, so tabs must go when the workbook drops its sheets.
    TBaseWorksheet* Worksheet(int i) const
    {
        return i >= 0 && i < count() ? reinterpret_cast<TBaseWorksheet*>(tabData(i).value<quintptr>()) : nullptr;
    }

protected:
    // Forces the height to 24 so that the tabs fit the bar, which BuildControls fixes at 25; the
    // width stays the one Qt works out.
    QSize tabSizeHint(int index) const override
    {
        QSize s = QTabBar::tabSizeHint(index);
        s.setHeight(24);
        return s;
    }
    // Replaces the style's drawing completely. The outline of drawRect lies one pixel beyond the
    // rectangle's width and height, hence the trimmed right and bottom: a tab of 80 by 24 is
    // reduced to 79 by 23, and its outline then covers exactly 80 by 24.
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        for (int i = 0; i < count(); ++i) {
            const QRect r = tabRect(i).adjusted(0, 0, -1, -1);
            const bool marked = HasLineCells && HasLineCells(i);
            p.fillRect(r, marked ? QColor(255, 255, 49) : palette().button().color());
            p.setPen(palette().mid().color());
            p.drawRect(r);
            QFont f = font();
            f.setBold(i == currentIndex());
            p.setFont(f);
            p.setPen(palette().buttonText().color());
            p.drawText(r, Qt::AlignCenter, tabText(i));
        }
    }
};

// A red band with a text and a close button across the top of the window.
class TNotificationBand : public QWidget {
public:
    // Starts closed in two ways, with no height and hidden. ShowNotification sets both again, and
    // NotificationVisible tests both.
    explicit TNotificationBand(QWidget* parent) : QWidget(parent)
    {
        auto* l = new QHBoxLayout(this);
        l->setContentsMargins(12, 4, 8, 4);
        lblText = new QLabel(this);
        QPalette p = lblText->palette();
        p.setColor(QPalette::WindowText, Qt::white);
        lblText->setPalette(p);
        QFont f = lblText->font();
        f.setBold(true);
        lblText->setFont(f);
        btnClose = new QToolButton(this);
        btnClose->setText(QStringLiteral("×"));
        btnClose->setAutoRaise(true);
        l->addWidget(lblText, 1);
        l->addWidget(btnClose);
        setFixedHeight(0);
        hide();
    }
    QLabel* lblText;
    QToolButton* btnClose;

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        QPainterPath path;
        // The pen is 1.5 wide and centred on the path, so an inset of 1.5 keeps the whole white
        // border inside the widget; on the edge itself half of it would be cut off.
        path.addRoundedRect(QRectF(rect()).adjusted(1.5, 1.5, -1.5, -1.5), 8, 8);
        p.fillPath(path, QColor(255, 0, 0));
        p.setPen(QPen(Qt::white, 1.5));
        p.drawPath(path);
    }
};

// Why a line cannot be activated: its text centred in dark slate grey, a
// picture above and the macro's file name below, on the area's own colour.
class TInfoBox : public QWidget {
public:
    explicit TInfoBox(QWidget* parent) : QWidget(parent) { hide(); }
    // Plain fields without a setter: after changing Text or FileName the caller has to call
    // update(), as ActivateStream does.
    QString Text;
    QString FileName;

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        QFont f = font();
        f.setPointSize(12);
        p.setFont(f);
        const QFontMetrics fm(f);
        // The texts separate lines with CR LF. The carriage returns are removed first and the
        // split then keeps empty parts, so a blank line in the text stays a blank line on screen.
        const QStringList lines = QString(Text).remove(u'\r').split(u'\n');
        int h = 0;
        // First pass: sums the line heights to centre the block. An empty string has no height of
        // its own, so a sample text stands in for it. With five lines of 18 pixels in a box 400
        // high, h is 90 and y starts at 155; a picture 48 high then spans 83 to 131, 24 above the
        // text.
        for (const QString& l : lines)
            h += fm.boundingRect(l.isEmpty() ? QStringLiteral("W_") : l).height();
        int y = (height() - h) / 2;
        const QPixmap pic = style()->standardIcon(QStyle::SP_MessageBoxInformation).pixmap(48, 48);
        p.drawPixmap((width() - pic.width()) / 2, y - 24 - pic.height(), pic);
        p.setPen(QColor(47, 79, 79));
        // Second pass, which has to measure the lines just as the first one did or the block would
        // drift from the centre. When it ends, y is the bottom of the text, from which the file
        // name is placed.
        for (const QString& l : lines) {
            const int lh = fm.boundingRect(l.isEmpty() ? QStringLiteral("W_") : l).height();
            p.drawText(QRect(0, y, width(), lh), Qt::AlignHCenter | Qt::AlignVCenter, l);
            y += lh;
        }
        QFont small = font();
        small.setPointSize(9);
        p.setFont(small);
        p.setPen(QColor(169, 169, 169));
        p.drawText(QRect(0, y + 24, width(), 20), Qt::AlignHCenter | Qt::AlignTop, QStringLiteral("File: %1").arg(FileName));
    }
};

// ---- creation ------------------------------------------------------------------------

TfrmXLSImp::TfrmXLSImp(QWidget* AOwner, const std::vector<int>& aStreams, int aCurrentStream, const QString& aFileName,
                       TXLSImportOptions aOptions, const std::vector<TColor>&, int, int aRollCount,
                       const QString& aStreamIdent)
    : plat::Form(AOwner)
{
    fStreamIdent = aStreamIdent;
    fStreamIdents = aStreams;
    fStreamCount = int(aStreams.size());
    for (int n = 1; n <= fStreamCount; ++n)
        fStreamIdentStrings << QStringLiteral("%1 %2").arg(aStreamIdent).arg(n);
    fCurrentStream = aCurrentStream;
    fCurrentSheetFilename = aFileName;
    fRollCount = aRollCount;
    fOptions = aOptions;

    BuildControls();

    // Set-up.
    fNeedsSortSelection = true;
    // While this is set ActivateStream leaves the tool display alone; showEvent fills it at the
    // first show and then clears the flag.
    fStartUp = true;
    SelectModeTimer->stop();
    fToolMsg = kDefaultToolMessage;
    fMsgColor = plat::RGB(0, 128, 128);
    fMessagePainted = false;
    lblMessage->clear();
    fSelection = GridRect();
    // Nothing has been searched for yet. These find settings stay in the window after a search, so
    // the next call of FindReplace starts with the last ones used.
    plat::SetTag(grdWorksheet, 0);
    fFindWhat.clear();
    fReplaceWith.clear();
    fFindOption = TCellMatchOptions{cmoContains};
    fFindScope = coCurrentSheet;
    fFindSelectionOption = csoSelected;
    fFindResult = fsrFindSelect;

    // Has to exist before the first file is opened and before the controls are updated, since both
    // use it without testing for null.
    FWorkBook = std::make_unique<TQzWorkbook>();
    for (int i = 0; i < fStreamCount; ++i) {
        // The colour comes from the caller's ident for this line, not from the position, while the
        // line number is the position counted from 1. The first line made becomes the selected
        // one.
        TOutputStream* s = NewStream(TGraphicUtils::getLineColour(fStreamIdents[size_t(i)]), fStreamIdentStrings.at(i));
        s->SetLineNumber(i + 1);
        if (i == 0)
            fSelectedOutputStream = s;
    }
    if (fOutputStreams.empty()) {
        // The window always has a line to work on.
        fSelectedOutputStream = NewStream(plat::RGB(112, 128, 144), QStringLiteral("%1 1").arg(aStreamIdent));
        fSelectedOutputStream->SetLineNumber(1);
    }
    // A line on its own is drawn in neutral slate grey. AddOutputStream gives the first line a
    // line colour once a second one joins it.
    if (fOutputStreams.size() == 1)
        fOutputStreams.front()->SetColor(plat::RGB(112, 128, 144));
    RebuildLineTabs();
    grdWorksheet->Reset();

    // A font set in pixels reports a point size of -1, for which 9 is used. This size and the row
    // height are the fixed bases from which AfterZoom works out each new size.
    fDesignFontSize = grdWorksheet->font().pointSize() > 0 ? grdWorksheet->font().pointSize() : 9;
    fDesignRowHeight = grdWorksheet->DesignRowHeight();
    // One zoom step is five per cent of the design row height, rounded down: a height of 22 gives
    // 1.1 and so a step of 1.
    fZoomBy = int(std::floor(fDesignRowHeight * 0.05));

    // An empty name or one that leads to no file is passed over without a message, and the window
    // then starts with no sheet.
    if (!fCurrentSheetFilename.isEmpty() && QFileInfo::exists(fCurrentSheetFilename))
        OpenFile(fCurrentSheetFilename, false);

    SetSelectMode(csmSelect);
    // A single line has no tab, so this test fails for it and the first line simply stays
    // selected. With several lines the index counts from 0.
    if (fCurrentStream >= 0 && fCurrentStream < tabLines->count())
        ActivateStream(fCurrentStream);
}

// The handlers go first, so that emptying the lists no longer leads into StreamChanged. CloseAll
// still updates the controls directly, which works because Qt deletes the child widgets only after
// this body has run.
TfrmXLSImp::~TfrmXLSImp()
{
    for (auto& s : fOutputStreams)
        s->ClearEventHandlers();
    MsgTimer->stop();
    SelectModeTimer->stop();
    CloseAll();
    grdWorksheet->Reset();
}

// Builds all widgets, then wires them. BuildOutputPanel is called midway: it adds commands to the
// right toolbar and puts the options action in a menu, so both must exist before it, and it
// creates the line tabs, which are connected after it.
void TfrmXLSImp::BuildControls()
{
    setObjectName(QStringLiteral("frmXLSImp"));
    setWindowTitle(QStringLiteral("Excel, CSV Import"));
    setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowMinMaxButtonsHint
                   | Qt::WindowCloseButtonHint);
    setSizeGripEnabled(true);
    setMinimumSize(600, 400);
    resize(1312, 707);

    auto* root = new QVBoxLayout(this);
    root->setContentsMargins(4, 4, 4, 4);
    root->setSpacing(4);

    auto* bars = new QHBoxLayout;
    tbrMain = new QToolBar(this);
    tbrMain->setToolButtonStyle(Qt::ToolButtonTextOnly);
    actOpen = tbrMain->addAction(QStringLiteral("Open..."));
    actAddFile = tbrMain->addAction(QStringLiteral("Add file…"));
    actPasteSheet = tbrMain->addAction(QStringLiteral("Paste"));
    actSaveAs = tbrMain->addAction(QStringLiteral("Save as..."));
    tbrMain->addSeparator();
    actFind = tbrMain->addAction(QStringLiteral("Find..."));
    actFind->setToolTip(QStringLiteral("Find Cells|Finds specific cell content based on your search criteria and search options|8"));
    tbrMain->addSeparator();
    // In an exclusive group checking one tool unchecks the others, so UpdateToolDisplay has to
    // check just the current one.
    grpTools = new QActionGroup(this);
    grpTools->setExclusive(true);
    // One row per tool. The pointer says which member receives the new action, so the loop can
    // fill the five members; the mode is also stored in the action's data, from where the click
    // handler reads it back.
    struct Tool { QAction** act; const char* caption; TCellSelectMode mode; const char* hint; };
    const Tool tools[] = {
        {&actSelect, "Cells", csmSelect,
         "Cell Selection Mode|Click to select worksheet cells for inclusion in the label data output|28"},
        {&actInterleavedCells, "Interleave", csmInterleave,
         "Interleave Cell Selection Mode|Changes your mouse pointer so it can select worksheet cells that will "
         "interleave \r\nwith normally selected cells in the label data output\r\n |28"},
        {&actQuantity, "Repeats", csmQuantity,
         "Repeat Counts Selection Mode|Click to select worksheet cells to act as a repeat count for selected cells on "
         "the same row|28"},
        {&actUnselect, "Deselect", csmUnselect,
         "Deselect Cell Mode|Click on a cell to de-select it and remove it from the output. \r\nYou can also use the "
         "Right mouse button at any time\r\n|28"},
        {&actEdit, "Edit Data", csmEdit,
         "Edit Cell Data Mode|Clck on a cell to edit the content. Changes will appear in the output, \r\nbut will not "
         "affect the originally imported file\r\n |27"},
    };
    for (const Tool& t : tools) {
        QAction* a = tbrMain->addAction(QString::fromUtf8(t.caption));
        a->setCheckable(true);
        a->setData(int(t.mode));
        a->setToolTip(QString::fromUtf8(t.hint));
        grpTools->addAction(a);
        *t.act = a;
        // Qt sends triggered for a click but not for setChecked, so the check set by
        // UpdateToolDisplay does not come back here.
        connect(a, &QAction::triggered, this, [this, a] { SetSelectMode(TCellSelectMode(a->data().toInt())); });
    }
    tbrMain->addSeparator();
    actOptions = tbrMain->addAction(QStringLiteral("Options…"));
    actOptions->setToolTip(QStringLiteral("Spreadsheet Importer Options|Allows modification of various options relating "
                                          "to this spreadsheet import session|11"));
    actTutorial = tbrMain->addAction(QStringLiteral("Tutorial…"));
    tbrRight = new QToolBar(this);
    tbrRight->setToolButtonStyle(Qt::ToolButtonTextOnly);
    actSorting = tbrRight->addAction(QStringLiteral("Sorting…"));
    actSorting->setToolTip(QStringLiteral("Change Sort Order|Select the sort order of the label data output|29"));
    bars->addWidget(tbrMain, 1);
    bars->addWidget(tbrRight);
    root->addLayout(bars);

    // The options hide commands here, but keys can still reach the same work, which is why
    // PasteAsWorksheet and PasteKey test the options again.
    actEdit->setVisible(fOptions.contains(xoAllowEdit));
    actAddFile->setVisible(fOptions.contains(xoAllowAppend));
    actPasteSheet->setVisible(fOptions.contains(xoAllowPaste));

    pnlNotification = new TNotificationBand(this);
    root->addWidget(pnlNotification);

    auto* split = new QSplitter(Qt::Horizontal, this);
    auto* left = new QWidget(split);
    auto* leftLayout = new QVBoxLayout(left);
    leftLayout->setContentsMargins(0, 0, 0, 0);
    leftLayout->setSpacing(0);
    grdWorksheet = new TXLSImportGrid(left);
    grdWorksheet->SetDesignRowHeight(22);
    auto* sheetTabs = new TSheetTabBar(left);
    // The member is set here and always with a TSheetTabBar; the static_casts in CurrentWorksheet,
    // ClickOutputEntry and ClearSelections depend on that.
    tabSheets = sheetTabs;
    tabSheets->setExpanding(false);
    tabSheets->setFixedHeight(25);
    leftLayout->addWidget(grdWorksheet, 1);
    // Takes the same place and stretch as the grid. ActivateStream shows one of the two and hides
    // the other.
    pnlGridInfo = new TInfoBox(left);
    leftLayout->addWidget(pnlGridInfo, 1);
    leftLayout->addWidget(tabSheets);
    auto* footer = new QHBoxLayout;
    footer->setContentsMargins(2, 4, 2, 2);
    btnZoomIn = new plat::Button(QStringLiteral("+"));
    btnZoomOut = new plat::Button(QStringLiteral("-"));
    btnZoomReset = new plat::Button(QStringLiteral("100"));
    for (plat::Button* b : {btnZoomIn, btnZoomOut, btnZoomReset})
        b->setFixedSize(32, 26);
    lblZoom = new QLabel(QStringLiteral("100%"));
    lblMessage = new QLabel;
    btnCancel = new plat::Button(QStringLiteral("Cancel"));
    btnCancel->SetModalResult(plat::mrCancel);
    btnCancel->SetCancel(true);
    btnCancel->setToolTip(QStringLiteral("Close with Importing|Close without returning data to the Vuzer Ovodirod"));
    btnImport = new plat::Button(QStringLiteral("Import"));
    // The result tells the two ways out apart: AskClose treats this one as an import and any other
    // result as leaving without one.
    btnImport->SetModalResult(plat::mrOk);
    btnImport->setToolTip(
        QStringLiteral("Import Data in the Output|Click to return the selected cells on each line to the Vuzer Ovodirod"));
    for (plat::Button* b : {btnCancel, btnImport})
        b->setFixedSize(96, 28);
    footer->addWidget(btnZoomIn);
    footer->addWidget(btnZoomOut);
    footer->addWidget(btnZoomReset);
    footer->addWidget(lblZoom);
    footer->addSpacing(12);
    footer->addWidget(lblMessage, 1);
    footer->addWidget(btnCancel);
    footer->addWidget(btnImport);
    leftLayout->addLayout(footer);

    auto* right = new QWidget(split);
    // Has to come after the right toolbar and the options action, and before the line tabs are
    // connected further down.
    BuildOutputPanel(right);
    split->addWidget(left);
    split->addWidget(right);
    split->setStretchFactor(0, 3);
    split->setStretchFactor(1, 1);
    split->setSizes({960, 340});
    root->addWidget(split, 1);

    // Both message and tool timers repeat by nature; their handlers stop them first and start them
    // again with another delay if another step follows.
    MsgTimer = new QTimer(this);
    MsgTimer->setSingleShot(false);
    SelectModeTimer = new QTimer(this);
    tmrNotification = new QTimer(this);
    tmrNotification->setInterval(8000);
    connect(MsgTimer, &QTimer::timeout, this, [this] { MsgTimerTimer(); });
    connect(SelectModeTimer, &QTimer::timeout, this, [this] { SelectModeTimerTimer(); });
    // An empty text closes the band, so the timer and the close button share one path.
    connect(tmrNotification, &QTimer::timeout, this, [this] { ShowNotification(QString()); });
    connect(pnlNotification->btnClose, &QToolButton::clicked, this, [this] { ShowNotification(QString()); });

    connect(actOpen, &QAction::triggered, this, [this] { ChooseAndOpenFile(false); });
    connect(actAddFile, &QAction::triggered, this, [this] { ChooseAndOpenFile(true); });
    connect(actPasteSheet, &QAction::triggered, this, [this] { PasteAsWorksheet(); });
    connect(actSaveAs, &QAction::triggered, this, [this] { SaveMacroAs(); });
    connect(actFind, &QAction::triggered, this, [this] { FindReplace(); });
    connect(actOptions, &QAction::triggered, this, [this] { ShowOptions(); });
    connect(actTutorial, &QAction::triggered, this, [this] { Tutorial(); });
    connect(actSorting, &QAction::triggered, this, [this] { ChooseSortOrder(); });
    btnZoomIn->OnClick = [this] { ZoomBy(fZoomBy); };
    btnZoomOut->OnClick = [this] { ZoomBy(-fZoomBy); };
    btnZoomReset->OnClick = [this] { ZoomReset(); };

    // A tab is marked when the selected line, not just some line, has data cells or repeats on
    // that sheet. Without a sheet or a line the answer is false.
    sheetTabs->HasLineCells = [this](int i) {
        TBaseWorksheet* ws = static_cast<TSheetTabBar*>(tabSheets)->Worksheet(i);
        return ws && fSelectedOutputStream
            && (fSelectedOutputStream->Selected()->SheetCellCount(ws->TabIndex()) > 0
                || fSelectedOutputStream->Quantity()->SheetCellCount(ws->TabIndex()) > 0);
    };
    // Fires for a change by the user and for the one in ClickOutputEntry. Code that adds or
    // removes tabs blocks the signal and calls ShowSheet itself once the tabs are complete.
    connect(tabSheets, &QTabBar::currentChanged, this, [this] { ShowSheet(); });
    // Tab number and index in fOutputStreams are the same, because RebuildLineTabs adds one tab
    // per line in order. Comparing with the selected line skips a needless reload. The prefix and
    // suffix models are emptied first so that their views do not ask for rows of the line being
    // left.
    connect(tabLines, &QTabBar::currentChanged, this, [this](int i) {
        if (i >= 0 && fOutputStreams[size_t(i)].get() != fSelectedOutputStream) {
            fPrefixModel->SetCount(0);
            fSuffixModel->SetCount(0);
            ActivateStream(i);
        }
    });

    grdWorksheet->OnDrawCell = [this](QPainter& p, const QRect& r, int c, int row) { DrawGridCell(p, r, c, row); };
    grdWorksheet->OnPaintOverlay = [this](QPainter& p) { PaintToolMessage(p); };
    grdWorksheet->OnMouseDown = [this](Qt::MouseButton b, Qt::KeyboardModifiers m, int c, int r) { GridMouseDown(b, m, c, r); };
    grdWorksheet->OnMouseMove = [this](int c, int r) { GridMouseMove(c, r); };
    grdWorksheet->OnMouseUp = [this](Qt::MouseButton b, int c, int r) { GridMouseUp(b, c, r); };
    // Takes a header click only while a press recorded by GridMouseDown is still open; GridMouseUp
    // closes it.
    grdWorksheet->OnFixedCellClick = [this](int c, int r) {
        if (fSelectionButton != smbNone)
            SelectHeader(c, r, smbLeft);
    };
    grdWorksheet->OnEditCellDone = [this](int c, int r) { EditCellDone(c, r); };
    // Lets the selection follow the current cell when it moves without a mouse button held, for
    // instance by keys. During a drag GridMouseMove owns the selection.
    grdWorksheet->OnCurrentCellMoved = [this](int c, int r) {
        if (fSelectMode == csmSelect || fSelectMode == csmUnselect || fSelectMode == csmQuantity)
            if (fSelectionButton == smbNone)
                fSelection = GridRect{c, r, c, r};
    };
    grdWorksheet->OnZoom = [this] { AfterZoom(); };
    // The window sees key strokes before its controls.
    grdWorksheet->installEventFilter(this);
    // While a cell is edited the keys go to the editor, so it needs the filter as well or Ctrl+V
    // would be handled by the line edit itself.
    grdWorksheet->Editor()->installEventFilter(this);
    installEventFilter(this);
    // Toolbars would drop the dots of "Open..." and its kin.
    for (QAction* a : tbrMain->actions() + tbrRight->actions())
        a->setIconText(a->text());
    // Kept as the least width for SetBounds, so that both toolbars stay readable; it is measured
    // here because the actions are complete by now.
    fToolbarContentWidth = std::max(600, tbrMain->sizeHint().width() + tbrRight->sizeHint().width());
}

// The vector owns the line and the returned pointer is for use only. It stays valid when the
// vector grows, since only the owning pointers are moved and not the line itself. Colour and name
// are set before the handlers are installed.
TOutputStream* TfrmXLSImp::NewStream(TColor aColor, const QString& aName)
{
    auto s = std::make_unique<TOutputStream>();
    s->SetColor(aColor);
    s->SetStreamName(aName);
    TOutputStream* p = s.get();
    fOutputStreams.push_back(std::move(s));
    InstallStreamHandlers(p);
    return p;
}

// Connects a line to the window. The lambdas hold the bare pointer of the line, and they compare
// it with the selected one before touching a shared control. Lines that are about to be dropped
// get ClearEventHandlers first; new ones and those read from a macro must pass through here.
void TfrmXLSImp::InstallStreamHandlers(TOutputStream* s)
{
    s->Selected()->OnChange = [this, s](TObjectBase*) { StreamChanged(s); };
    s->Quantity()->OnChange = [this, s](TObjectBase*) { StreamChanged(s); };
    // Interleave and merge are states of one line, but the window has one menu entry for each, so
    // changes in other lines are not mirrored.
    s->Selected()->OnChangeInterleave = [this, s](TObjectBase*) {
        if (s == fSelectedOutputStream)
            actInterleaveOutput->setChecked(s->Selected()->Interleave());
    };
    s->Selected()->OnChangeMergeMode = [this, s](TObjectBase*) {
        if (s == fSelectedOutputStream)
            actMerge->setChecked(s->Selected()->MergeMode() != clmmNone);
    };
    // Repaints both lists whichever line changed: they draw from the selected line at paint time,
    // so a repaint too many does no harm.
    s->Decorators()->OnChange = [this](TObjectBase*) {
        lstPrefix->viewport()->update();
        lstSuffix->viewport()->update();
    };
}

// The single answer to a change in a data or repeats list. The visible line needs a full rebuild
// with controls and widths; another line just brings its own entries up to date. The sheet tabs
// are repainted because their marks may have changed.
void TfrmXLSImp::StreamChanged(TOutputStream* s)
{
    fModified = true;
    if (s == fSelectedOutputStream) {
        UpdateControls();
        RebuildOutput();
    } else {
        s->Update();
    }
    tabSheets->update();
}

// Makes the tabs again from fOutputStreams. Signals are blocked since removing and adding tabs
// changes the current one, which would switch lines halfway. A single line gets no tab, so a count
// of 0 here means one line, a fact that AddOutputStream and RemoveOutputStream use.
void TfrmXLSImp::RebuildLineTabs()
{
    const QSignalBlocker block(tabLines);
    while (tabLines->count() > 0)
        tabLines->removeTab(0);
    if (fOutputStreams.size() > 1)
        for (size_t i = 0; i < fOutputStreams.size(); ++i) {
            TOutputStream* s = fOutputStreams[i].get();
            const int t = tabLines->addTab(s->StreamName().isEmpty() ? s->DisplayName() : s->StreamName());
            (void)t;
        }
    tabLines->setVisible(tabLines->count() > 0);
    const int cur = LineIndex(fSelectedOutputStream);
    if (cur >= 0 && cur < tabLines->count())
        tabLines->setCurrentIndex(cur);
}

// Finds a line by its address; -1 means that it is not in the list, which is also the result for
// nullptr.
int TfrmXLSImp::LineIndex(const TOutputStream* s) const
{
    for (size_t i = 0; i < fOutputStreams.size(); ++i)
        if (fOutputStreams[i].get() == s)
            return int(i);
    return -1;
}

// Falls back to slate grey, the colour of a line on its own, while no line is selected.
TColor TfrmXLSImp::LineColor() const
{
    return fSelectedOutputStream ? fSelectedOutputStream->Color() : plat::RGB(112, 128, 144);
}

// The one way to make a line current: it sets the selected line, matches the tab, chooses between
// work area and info text, then loads sheet, controls and output. An index outside the list is
// ignored and the old line stays.
void TfrmXLSImp::ActivateStream(int aIndex)
{
    if (aIndex < 0 || aIndex >= int(fOutputStreams.size()))
        return;
    fSelectedOutputStream = fOutputStreams[size_t(aIndex)].get();
    if (aIndex < tabLines->count() && tabLines->currentIndex() != aIndex) {
        const QSignalBlocker block(tabLines);
        tabLines->setCurrentIndex(aIndex);
    }
    // Lines of a macro beyond the label's lines show why they cannot be worked on.
    const bool visible = fSelectedOutputStream->Visible();
    fOutputInfoText = QStringLiteral("Line %1 (from the opened file) \r\ncannot be activated\r\n\r\nThe current label "
                                     "configuration \r\nonly contains %2 lines.")
                          .arg(aIndex + 1)
                          .arg(fStreamCount);
    pnlOutputArea->setVisible(visible);
    grdWorksheet->setVisible(visible);
    tabSheets->setVisible(visible);
    for (QWidget* w : {pnlOutputInfo, pnlGridInfo}) {
        auto* box = static_cast<TInfoBox*>(w);
        box->Text = fOutputInfoText;
        box->FileName = withoutPath(fMacroFilename);
        box->setVisible(!visible);
        box->update();
    }
    // The grid and the lists are hidden now, so loading them would be work for nothing. They keep
    // their earlier content until a usable line is activated.
    if (!visible)
        return;
    // The sheet comes first because it puts the new line's cells into the grid; the output is
    // rebuilt last.
    ShowSheet();
    UpdateControls();
    RebuildOutput();
    if (!fStartUp)
        UpdateToolDisplay();
}

// Each show opens a new closing decision, so that an agreement from an earlier use does not close
// the window unasked. The first show also fills the controls and the tool display, which the
// constructor held back.
void TfrmXLSImp::showEvent(QShowEvent* e)
{
    plat::Form::showEvent(e);
    fCloseAgreed = false;
    if (fStartUp) {
        UpdateControls();
        UpdateToolDisplay();
        fStartUp = false;
    }
}

// ---- contract ------------------------------------------------------------------------

void TfrmXLSImp::SetBounds(int ALeft, int ATop, int AWidth, int AHeight)
{
    setGeometry(ALeft, ATop, std::max(AWidth, fToolbarContentWidth), AHeight);
}

bool TfrmXLSImp::getAddToStream(int)
{
    return false;
}

int TfrmXLSImp::OutputCount()
{
    return int(fOutputStreams.size());
}

// Counts marked cells, data and repeats together over all lines. It is not the number of labels:
// one repeats cell may stand for many of them.
int TfrmXLSImp::TotalLineCount()
{
    int n = 0;
    for (const auto& s : fOutputStreams)
        n += s->Selected()->Count() + s->Quantity()->Count();
    return n;
}

// Brings the entries up to date before handing them out, since a line changed inside a bracket may
// lag behind. The list belongs to the line, so the pointer ends with it. An index outside the
// range gives nullptr.
TStringObjectList* TfrmXLSImp::Output(int index)
{
    if (index < 0 || index >= int(fOutputStreams.size()))
        return nullptr;
    TOutputStream* s = fOutputStreams[size_t(index)].get();
    s->Update();
    return s->Output();
}

int TfrmXLSImp::FileCount()
{
    return int(FWorkBook->CreateFileList().size());
}

// Builds the file list anew at each call, like FileCount, so the order is that of the workbook at
// this moment. An index outside the list gives an empty name.
QString TfrmXLSImp::FileName(int index)
{
    const QStringList l = FWorkBook->CreateFileList();
    return index >= 0 && index < l.size() ? l.at(index) : QString();
}

// True only when the dialog ends with the result of the Import button; the question in CloseQuery
// can still hold it open.
bool TfrmXLSImp::Execute()
{
    return ShowModal() == plat::mrOk;
}

// Describes the workbook and all lines as one macro text. The cast is needed because the macro
// class takes a list it may change, for loading, while this method is const.
QString TfrmXLSImp::asJson() const
{
    TWorksheetImportMacro macro(FWorkBook.get(), const_cast<TOutputStreamList*>(&fOutputStreams));
    return macro.AsJson();
}

// Pairs of description and patterns separated by bars. QtFilter turns them into the form that Qt's
// file dialogs expect.
QString TfrmXLSImp::FileFilter()
{
    return QStringLiteral("Excel Workbooks, CSV & Saved Macro Files|*.xls;*.xlsx;*.csv;*.xli2|Excel Workbooks|*.xls;*.xlsx|"
                          "CSV Files|*.csv|Tab Delimited Files (*.txt)|*.txt|Saved Import Macro (*.xli2)|*.xli2");
}

// Macros are not offered for adding, since they bring lines of their own. "All Files" still lets
// one be picked, and ChooseAndOpenFile then handles it as opening.
QString TfrmXLSImp::FileFilterAppend()
{
    return QStringLiteral("Excel Workbooks & CSV Files|*.xls;*.xlsx;*.csv|Tab Delimited Files (*.txt)|*.txt|"
                          "All Files (*.*)|*.*");
}

QString TfrmXLSImp::MacroFileFilter(bool aInclLegacy)
{
    QString f = QStringLiteral("Saved Import Macro (*.xli2)|*.xli2");
    if (aInclLegacy)
        f += QStringLiteral("|Legacy Saved Macros (*.xli)|*.xli");
    return f;
}

namespace {

// Qt separates the filters of a file dialog with two semicolons.
QString QtFilter(const QString& f) { return QtFileFilters(f).join(QStringLiteral(";;")); }

// A hook replaces the dialog completely. In both cases an empty text means that nothing was
// chosen, and the caller relies on that.
QString AskOpenFileName(QWidget* parent, const QString& filter)
{
    if (XLSImportHooks().OpenFileName)
        return XLSImportHooks().OpenFileName(parent, filter, QString());
    return QFileDialog::getOpenFileName(parent, QString(), QString(), QtFilter(filter));
}

// Works like AskOpenFileName, with a proposed name. The suffix is added by the dialog when the
// typed name has none. A cancelled dialog gives an empty text.
QString AskSaveFileName(QWidget* parent, const QString& filter, const QString& ext, const QString& name)
{
    if (XLSImportHooks().SaveFileName)
        return XLSImportHooks().SaveFileName(parent, filter, ext, name);
    QFileDialog d(parent, QString(), name, QtFilter(filter));
    d.setAcceptMode(QFileDialog::AcceptSave);
    d.setDefaultSuffix(ext);
    // The overwrite question is the window's own.
    d.setOption(QFileDialog::DontConfirmOverwrite);
    return d.exec() == QDialog::Accepted && !d.selectedFiles().isEmpty() ? d.selectedFiles().first() : QString();
}

} // namespace

// ---- files ---------------------------------------------------------------------------

void TfrmXLSImp::ChooseAndOpenFile(bool aAppend)
{
    QString file;
    {
        // The inner block ends the wait cursor before the questions that follow.
        CursorGuard wait;
        // Without the right to import, macro files are the only choice, even when a file is to be
        // added.
        const QString filter = !fOptions.contains(xoAllowImport) ? MacroFileFilter(fOptions.contains(xoSupportLegacy))
            : aAppend                                             ? FileFilterAppend()
                                                                  : FileFilter();
        file = AskOpenFileName(this, filter);
    }
    if (file.isEmpty())
        return;
    // A macro replaces the lines even when it was picked through Add file. So "plan.XLI2" is not
    // an addition, whatever its case, and the save question is asked for it.
    const bool adds = aAppend && QFileInfo(file).suffix().compare(QStringLiteral("xli2"), Qt::CaseInsensitive) != 0;
    if (!adds) {
        // The answer is 0 to go on, 1 when the user did not want to save and 2 when saving was
        // wanted but did not happen. Only 1 needs the second question; 2 leaves everything as it
        // is.
        const int answer = AskSaveSelections();
        if (answer == 2)
            return;
        if (answer == 1
            && !ConfirmYesNo(QStringLiteral("Are you sure you want to %1 without saving?\r\n\r\nYou will lose %2 selections.")
                                 .arg(QStringLiteral("open a new file"))
                                 .arg(SelectionCount()),
                             QStringLiteral("Warning"), QString(), false))
            return;
    }
    // Tested for adding and for opening alike, before a byte of the file is read.
    if (FWorkBook->IndexOfFileName(file) >= 0) {
        ShowInfo(withoutPath(file) + QStringLiteral(" is already loaded"), kImporter, ApplicationTitle());
        return;
    }
    // ReadWorksheets, LoadMacro and LoadLegacyMacro report trouble by throwing; this turns it into
    // a message, and the window goes on with what it has.
    try {
        OpenFile(file, adds);
    } catch (const plat::Exception& e) {
        ShowInfo(e.Message(), QStringLiteral("Error"), ApplicationTitle());
    }
}

// Chooses the reader by suffix, ignoring case; a suffix it does not know goes to the worksheet
// reader. It also opens the period in which LoadedCells may show progress. The macro name is
// cleared here, and LoadMacro sets it again when it succeeds.
void TfrmXLSImp::OpenFile(const QString& aFileName, bool aAppend)
{
    fPleaseWait = true;
    fPleaseWaitShown = false;
    fLoadedCells = 0;
    fMacroFilename.clear();
    // Ends the progress period in its destructor, so that it also ends when a reader throws. The
    // window is hidden only if it was shown: a small file never gets that far.
    struct PleaseWaitEnd {
        TfrmXLSImp* w;
        ~PleaseWaitEnd()
        {
            if (w->fPleaseWaitShown && XLSImportHooks().HidePleaseWait)
                XLSImportHooks().HidePleaseWait();
            w->fPleaseWait = w->fPleaseWaitShown = false;
        }
    } end{this};
    const QString ext = QFileInfo(aFileName).suffix().toLower();
    if (ext == QLatin1String("xli"))
        LoadLegacyMacro(aFileName);
    else if (ext == QLatin1String("xli2"))
        LoadMacro(aFileName);
    else
        ReadWorksheets(aFileName, aAppend);
}

// Gives a new sheet its grid line look and limits its header rows so that one data row is left: 10
// rows allow 9 header rows, and an empty sheet gives 0 rather than -1. The event passes a base
// type, so objects that are no worksheet are ignored.
void TfrmXLSImp::AfterCreateWorksheet(TObjectBase* aSheet)
{
    auto* ws = dynamic_cast<TBaseWorksheet*>(aSheet);
    if (!ws)
        return;
    ws->Options()->SetgridLineColor(plat::FromQColor(grdWorksheet->palette().mid().color()));
    ws->Options()->SetgridLineWidth(1);
    ws->Options()->SetmaxHeaderRows(std::max(ws->CellData()->MaxRow() - 1, 0));
}

// LoadMacro reports cell by cell through this method, while ReadWorksheets passes the count of a
// whole sheet to LoadedCells at once.
void TfrmXLSImp::LoadCell(TObjectBase* aCell)
{
    if (dynamic_cast<TWorksheetCell*>(aCell))
        LoadedCells(1);
}

// Counts loaded cells and reports progress per 5000. Going from 4000 to 16000 passes the first
// mark, so the wait window is shown, and 0 to 3 full blocks make three steps. Large counts are
// thereby treated like many single cells. Outside OpenFile, or for a count below 1, nothing
// happens.
void TfrmXLSImp::LoadedCells(int aCount)
{
    if (!fPleaseWait || aCount <= 0)
        return;
    const int before = fLoadedCells;
    fLoadedCells += aCount;
    if (before < 5000 && fLoadedCells >= 5000 && !fPleaseWaitShown) {
        fPleaseWaitShown = true;
        if (XLSImportHooks().ShowPleaseWait)
            XLSImportHooks().ShowPleaseWait(QStringLiteral("Loading file"), QStringLiteral("Loading, please wait"));
    }
    if (XLSImportHooks().StepPleaseWait)
        for (int step = before / 5000; step < fLoadedCells / 5000; ++step)
            XLSImportHooks().StepPleaseWait();
}

// Ties tab and sheet together both ways: the tab carries the address of the sheet, and the sheet
// learns its tab index, by which lines find their cells. The signal is blocked because Qt makes
// the first added tab current, which would show a sheet before the rest is ready.
void TfrmXLSImp::AddSheetTab(TBaseWorksheet* ws)
{
    const QSignalBlocker block(tabSheets);
    const int t = tabSheets->addTab(ws->GetSheetDisplayName());
    tabSheets->setTabData(t, QVariant::fromValue(reinterpret_cast<quintptr>(ws)));
    ws->SetTabIndex(t);
}

// Goes from users to owners: first the grid lets go of its objects, then the lines drop their
// cells, then the workbook its sheets. The tabs still hold sheet addresses for a moment, so their
// signals are blocked until the last one is removed. The miscellaneous options are those last
// chosen in the clear dialog.
void TfrmXLSImp::CloseAll()
{
    grdWorksheet->Reset();
    ClearAllStreams(TClearCellTypes{ctSelected, ctQuantity, ctEdited}, fMiscOptions);
    fMacroFilename.clear();
    FWorkBook->Clear();
    const QSignalBlocker block(tabSheets);
    while (tabSheets->count() > 0)
        tabSheets->removeTab(0);
}

// Works in two stages. The file is read into sheets held by a local list, and only when that has
// succeeded are the old sheets closed, or kept when adding, and the new ones handed to the
// workbook.
void TfrmXLSImp::ReadWorksheets(const QString& aFileName, bool aAppend)
{
    const QString ext = QFileInfo(aFileName).suffix().toLower();
    // Text files are recognised by suffix; the rest is read as a workbook, for which a missing
    // file is reported with a message of its own.
    const bool workbook = ext != QLatin1String("csv") && ext != QLatin1String("txt");
    if (workbook && !QFileInfo::exists(aFileName))
        throw EXLSImportNoFile(QStringLiteral("%1 does not exist - please check and try again").arg(aFileName));
    // No handler is told of each cell: the sheets keep their compact store
    // and the grid reads it, the cell objects made only when asked for.
    const TXLSNotifyEvent onLoad;
    const TXLSNotifyEvent afterCreate = [this](TObjectBase* s) { AfterCreateWorksheet(s); };
    // Everything is read before anything open is touched: a file that cannot
    // be read leaves the worksheets and selections as they were.
    const int firstTab = aAppend ? tabSheets->count() : 0;
    // Owns the sheets until they go to the workbook, so an exception on the way frees what was
    // read. Tab numbers continue after the open ones: with two tabs open, added sheets get 2, 3
    // and so on; when the old ones are closed, counting starts at 0.
    std::vector<std::unique_ptr<TBaseWorksheet>> read;
    if (ext == QLatin1String("csv")) {
        read.push_back(std::make_unique<TCSVWorksheet>(aFileName, 0, firstTab, onLoad, afterCreate, true));
        // The sheet is read in one piece, so its cells are reported for progress as one sum.
        LoadedCells(read.back()->CellCount());
    } else if (ext == QLatin1String("txt")) {
        read.push_back(std::make_unique<TTabDelimWorksheet>(aFileName, 0, firstTab, onLoad, afterCreate, true));
        LoadedCells(read.back()->CellCount());
    } else {
        // Which sheets hold cells, each read through without keeping them.
        struct AnyCell : plat::SheetCellSink {
            bool any = false;
            void cell(const plat::StreamedCell&) override { any = true; }
        };
        std::vector<int> withCells;
        {
            std::unique_ptr<plat::WorkbookStream> book = plat::WorkbookStream::open(aFileName);
            // Sheets of the stream count from 1. The inner block closes the stream before the
            // sheets are read a second time.
            for (int i = 1; i <= book->sheetCount(); ++i) {
                AnyCell sink;
                try {
                    book->readSheet(i, sink);
                } catch (const plat::WorkbookError& e) {
                    // Puts the file name before the reader's message, since the user sees only
                    // that text.
                    throw plat::WorkbookError(QStringLiteral("%1: %2").arg(aFileName, e.Message()));
                }
                if (sink.any)
                    withCells.push_back(i);
            }
        }
        // Reads only the sheets that hold cells. The tab number comes from how many were read so
        // far, so a skipped sheet leaves no gap: of three sheets with an empty second one, the
        // first and third get neighbouring tabs.
        for (const int i : withCells) {
            read.push_back(std::make_unique<TXLWorksheet>(aFileName, i, firstTab + int(read.size()), onLoad,
                                                          afterCreate, true));
            LoadedCells(read.back()->CellCount());
        }
        // Thrown before the old sheets are closed, so an empty workbook costs the user nothing.
        if (read.empty())
            throw EBaseXLSImportException(QStringLiteral("%1 holds no worksheet with cells").arg(aFileName));
    }
    grdWorksheet->BeginUpdate();
    // From here on the old state is given up. This is placed after the last step that reads the
    // file.
    if (!aAppend)
        CloseAll();
    fCurrentSheetFilename = aFileName;
    // Remembered before the loop, which empties the owning pointers in the list.
    TBaseWorksheet* first = read.front().get();
    for (auto& ws : read) {
        // Ownership passes to the workbook, and the tab is added afterwards with the bare pointer.
        TBaseWorksheet* p = ws.release();
        FWorkBook->Add(p);
        AddSheetTab(p);
    }
    grdWorksheet->EndUpdate();
    {
        // Blocked so that the sheet is shown once, by the call below. Without the block ShowSheet
        // would run twice, or not at all when the tab is already current.
        const QSignalBlocker block(tabSheets);
        tabSheets->setCurrentIndex(first->TabIndex());
    }
    ShowSheet();
}

// Makes a sheet from the clipboard and adds it behind the open ones; sheets and selections stay.
// Without text on the clipboard there is a message, with an empty text nothing happens.
void TfrmXLSImp::PasteAsWorksheet()
{
    if (!fOptions.contains(xoAllowPaste))
        return;
    const QMimeData* mime = QApplication::clipboard()->mimeData();
    if (!mime || !mime->hasText()) {
        ShowInfoOK(QStringLiteral("Clipboard does not contain text data - can't paste as a new worksheet"),
                   QStringLiteral("Error"), ApplicationTitle());
        return;
    }
    // Spreadsheets put CR LF between rows; the carriage returns would end up in the last cells.
    const QString text = QString(mime->text()).replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    if (text.isEmpty())
        return;
    grdWorksheet->BeginUpdate();
    grdWorksheet->Clear();
    // The sheet has no file, hence the empty name; its text is set separately below.
    auto ws = std::make_unique<TTabDelimWorksheet>(QString(), 0, tabSheets->count(), TXLSNotifyEvent{},
                                                   [this](TObjectBase* s) { AfterCreateWorksheet(s); }, false);
    ws->SetClipboardAsText(text);
    TBaseWorksheet* p = ws.release();
    FWorkBook->Add(p);
    {
        const QSignalBlocker block(tabSheets);
        // Does the same as AddSheetTab but with a fixed caption, since there is no file to name
        // the tab after. The new tab becomes the current one, again without a signal.
        const int t = tabSheets->addTab(QStringLiteral("<clipboard>"));
        tabSheets->setTabData(t, QVariant::fromValue(reinterpret_cast<quintptr>(p)));
        p->SetTabIndex(t);
        tabSheets->setCurrentIndex(t);
    }
    grdWorksheet->EndUpdate();
    ShowSheet();
}

// Reads a saved macro. With no sheet open, the macro fills a workbook of its own that then
// replaces the window's; with sheets open, it is read against those and they stay. In both cases
// the lines are replaced by the macro's.
void TfrmXLSImp::LoadMacro(const QString& aFileName)
{
    // The macro is read into a workbook and lines of its own and takes the
    // window's place only when the whole file was read.
    const bool noSheets = FWorkBook->Count() == 0;
    auto sheets = std::make_unique<TQzWorkbook>();
    // The choice that separates the two cases: a fresh workbook that can be thrown away, or the
    // open one that the macro is to be applied to.
    TQzWorkbook* target = noSheets ? sheets.get() : FWorkBook.get();
    TOutputStreamList streams;
    TWorksheetImportMacro macro(target, &streams);
    TWorksheetImportMacro::Handlers h;
    h.OnAddCell = [this](TObjectBase* c) { LoadCell(c); };
    h.AfterCreateWorksheet = [this](TObjectBase* s) { AfterCreateWorksheet(s); };
    // Both a refused file and one without lines end here, before the lines in the window are
    // touched.
    if (!macro.LoadFromFile(aFileName, fStreamCount, noSheets, h))
        throw EMacroException(QStringLiteral("%1 could not be read").arg(aFileName));
    if (streams.empty())
        throw EMacroException(QStringLiteral("%1 holds no output lines").arg(aFileName));

    grdWorksheet->BeginUpdate();
    // The old lines are destroyed further down, and their handlers must not run while they go.
    for (auto& s : fOutputStreams)
        s->ClearEventHandlers();
    // With no line selected UpdateControls stops early, so CloseAll does not read from a line that
    // is on its way out.
    fSelectedOutputStream = nullptr;
    if (noSheets) {
        CloseAll();
        FWorkBook = std::move(sheets);
    }
    // The grid may still hold cells of the old lines, which the next statement destroys.
    grdWorksheet->Reset();
    fOutputStreams = std::move(streams);
    fMacroFilename = aFileName;
    for (size_t i = 0; i < fOutputStreams.size(); ++i) {
        TOutputStream* s = fOutputStreams[i].get();
        InstallStreamHandlers(s);
        // Applies to lines beyond those in the file but still within the label. With two lines in
        // the macro and four on the label, indexes 2 and 3 take the label's colour and name;
        // idents exist for them because the index is below fStreamCount.
        if (int(i) >= macro.FileStreamCount() && int(i) < fStreamCount) {
            // Lines the macro did not have: the label's own colour and name.
            s->SetColor(TGraphicUtils::getLineColour(fStreamIdents[i]));
            s->SetStreamName(fStreamIdentStrings.at(int(i)));
        }
        if (s->StreamName().isEmpty())
            s->SetStreamName(int(i) < fStreamIdentStrings.size() ? fStreamIdentStrings.at(int(i))
                                                                 : QStringLiteral("%1 %2").arg(fStreamIdent).arg(i + 1));
    }
    {
        // The tabs are made again from the workbook in both cases, so tab numbers and sheet order
        // agree.
        const QSignalBlocker block(tabSheets);
        while (tabSheets->count() > 0)
            tabSheets->removeTab(0);
        for (int i = 0; i < FWorkBook->Count(); ++i)
            AddSheetTab(FWorkBook->GetSheet(i));
        if (tabSheets->count() > 0)
            tabSheets->setCurrentIndex(0);
    }
    fMacroFileStreamCount = macro.FileStreamCount();
    // Turns off the one-time question of AskSortOrderOnce for the lines just loaded.
    fNeedsSortSelection = false;
    fCurrentSheetFilename = FWorkBook->Count() > 0 ? FWorkBook->GetSheet(0)->Filename() : QString();
    fSelectedOutputStream = fOutputStreams.front().get();
    RebuildLineTabs();
    grdWorksheet->EndUpdate();
    // Tells the user about a difference in the number of lines: three in the macro and five on the
    // label give "2 fewer". Equal numbers close a band that may still be open.
    if (fMacroFileStreamCount == fStreamCount)
        ShowNotification(QString());
    else if (fMacroFileStreamCount < fStreamCount)
        ShowNotification(QStringLiteral("There are %1 fewer lines in the macro file than in the label")
                             .arg(fStreamCount - fMacroFileStreamCount));
    else
        ShowNotification(QStringLiteral("There are %1 more lines in the macro file than on the label")
                             .arg(fMacroFileStreamCount - fStreamCount));
    // Cleared last, since loading is not a change by the user, and before the first line is shown.
    fModified = false;
    ActivateStream(0);
}

// Applies an old macro to the sheet and line that are current, unlike LoadMacro, which brings its
// own lines. It therefore needs an open sheet and throws without one. Earlier marks of this line
// on this sheet are cleared first; its marks on other sheets stay.
void TfrmXLSImp::LoadLegacyMacro(const QString& aFileName)
{
    TBaseWorksheet* ws = CurrentWorksheet();
    if (!ws || !fSelectedOutputStream)
        throw EMacroException(QStringLiteral("Open the worksheet the macro was made for first"));
    fSelectedOutputStream->BeginUpdateAll();
    fSelectedOutputStream->ClearCellsForTab(ws->TabIndex(), TClearCellTypes{ctSelected, ctQuantity});
    fSelectedOutputStream->ClearStreamOptions(fMiscOptions);
    fSelectedOutputStream->EndUpdateAll(true);
    TWorksheetImportMacro macro(FWorkBook.get(), &fOutputStreams);
    // The reader gets cell texts from the grid, which shows the current sheet, so edited values
    // are what it sees.
    const TGetCellTextEvent cellText = [this](TWorksheetImportMacro*, int c, int r, QString& text) {
        text = grdWorksheet->Cell(c, r);
    };
    // Answers yes in advance, so the macro is applied without a question about the workbook it
    // names.
    const TConfirmWorkbookEvent confirm = [](TWorksheetImportMacro*, const QString&, const QString&) { return true; };
    // The bracket has to be closed on both ways out. The catch block closes it and passes the
    // exception on; otherwise the line would stay silent about later changes.
    fSelectedOutputStream->BeginUpdateAll();
    try {
        ReadLegacyMacro(&macro, aFileName, ws->TabIndex(), LineIndex(fSelectedOutputStream), cellText, confirm,
                        fCurrentSheetFilename, grdWorksheet->RowCount(), grdWorksheet->ColCount(), ws->SheetIndex(),
                        {}, {});
    } catch (...) {
        fSelectedOutputStream->EndUpdateAll(true);
        throw;
    }
    fSelectedOutputStream->EndUpdateAll(true);
    // The lists are filled now but the grid does not know the new cells yet; they are loaded for
    // both lists.
    GridLoadCellValues(*fSelectedOutputStream->Selected(), *grdWorksheet, ws->SheetIndex(), true, ws->TabIndex());
    GridLoadCellValues(*fSelectedOutputStream->Quantity(), *grdWorksheet, ws->SheetIndex(), true, ws->TabIndex());
    grdWorksheet->Invalidate();
}

// False covers a cancelled dialog, a refused overwrite and a failed save alike, and
// AskSaveSelections treats them all as not saved.
bool TfrmXLSImp::SaveMacroAs()
{
    const QString file = AskSaveFileName(this, MacroFileFilter(false), QStringLiteral("xli2"), fMacroFilename);
    if (file.isEmpty())
        return false;
    // Saving again to the macro's own file is not questioned; any other existing file is. The
    // comparison is made on file information rather than on the plain text.
    if (QFileInfo::exists(file) && QFileInfo(file) != QFileInfo(fMacroFilename)
        && !ConfirmYesNo(QStringLiteral("%1 already exists. Are you sure you want to overwrite?").arg(withoutPath(file)),
                         QStringLiteral("Warning"), QString(), false))
        return false;
    CursorGuard wait;
    TWorksheetImportMacro macro(FWorkBook.get(), &fOutputStreams);
    bool ok = false;
    try {
        ok = macro.SaveToFile(file, true);
    } catch (const plat::Exception& e) {
        ShowInfo(e.Message(), QStringLiteral("Error"), ApplicationTitle());
        return false;
    }
    // Name and change mark move on only after a successful save, so a failed one still leads to
    // the save question at closing.
    if (ok) {
        fMacroFilename = file;
        fModified = false;
    }
    return ok;
}

// Counts the marked cells over all lines plus the edited cells of the workbook. This is the number
// the questions show, and 0 means there is nothing to lose.
int TfrmXLSImp::SelectionCount() const
{
    int n = 0;
    for (const auto& s : fOutputStreams)
        n += s->Count();
    return n + FWorkBook->EditCount();
}

// Returns 0 to go on, 1 when the user declined saving and 2 when saving was chosen but not
// completed. With no change since the last save there is no question if nothing is selected or a
// macro file exists on disk. Twelve fresh selections without a macro do lead to one.
int TfrmXLSImp::AskSaveSelections()
{
    const bool macroSaved = !fMacroFilename.isEmpty() && QFileInfo::exists(fMacroFilename);
    if ((SelectionCount() == 0 || macroSaved) && !fModified)
        return 0;
    if (ConfirmYesNo(QStringLiteral("%1 cells are currently selected or edited. \r\n\r\nSave these settings first? ")
                         .arg(SelectionCount()),
                     QStringLiteral("Warning"), QString(), false))
        return SaveMacroAs() ? 0 : 2;
    return 1;
}

// Once agreed, the answer holds for this closing, so a second query does not ask the user again.
// showEvent resets it.
bool TfrmXLSImp::CloseQuery()
{
    if (fCloseAgreed)
        return true;
    fCloseAgreed = AskClose();
    return fCloseAgreed;
}

// Separates importing from leaving. An import without selections has to be confirmed; with
// selections it asks only about a macro file that was changed, and there a declined save still
// closes. Leaving in another way asks about saving first.
bool TfrmXLSImp::AskClose()
{
    if (GetModalResult() == plat::mrOk) {
        if (SelectionCount() == 0)
            return ConfirmYesNo(QStringLiteral("You haven't made a selection. Are you sure you want to exit?"), kImporter,
                                ApplicationTitle(), false);
        if (!fMacroFilename.isEmpty() && QFileInfo::exists(fMacroFilename) && fModified)
            return AskSaveSelections() != 2;
        return true;
    }
    switch (AskSaveSelections()) {
    case 0: return true;
    case 2: return false;
    // The user declined to save, so the loss is confirmed once more with the number of selections.
    default:
        return ConfirmYesNo(QStringLiteral("Are you sure you want to %1 without saving?\r\n\r\nYou will lose %2 selections.")
                                .arg(QStringLiteral("exit"))
                                .arg(SelectionCount()),
                            QStringLiteral("Warning"), QString(), false);
    }
}

// Text files are created with sheet index 0; the lower limit shows them as sheet 1. A pasted sheet
// has no file name, so that place stays empty.
void TfrmXLSImp::UpdateCaption()
{
    TBaseWorksheet* ws = CurrentWorksheet();
    if (!ws)
        setWindowTitle(QStringLiteral("%1 %2").arg(ApplicationTitle(), kImporter));
    else
        setWindowTitle(QStringLiteral("%1 %2 - %3 sheet %4")
                           .arg(ApplicationTitle(), kImporter, ws->Filename())
                           .arg(std::max(ws->SheetIndex(), 1)));
}

// An empty text closes the band and stops the timer. Another text opens it, and starting the timer
// again gives each new text its full eight seconds, even when one was already showing.
void TfrmXLSImp::ShowNotification(const QString& aText)
{
    pnlNotification->lblText->setText(aText);
    if (aText.isEmpty()) {
        tmrNotification->stop();
        pnlNotification->setFixedHeight(0);
        pnlNotification->hide();
        return;
    }
    pnlNotification->setFixedHeight(32);
    pnlNotification->show();
    tmrNotification->start(8000);
}

QString TfrmXLSImp::NotificationText() const
{
    return pnlNotification->lblText->text();
}

// Asks whether the band itself was hidden instead of whether it is on screen, so the answer also
// holds before the window is shown.
bool TfrmXLSImp::NotificationVisible() const
{
    return !pnlNotification->isHidden() && pnlNotification->height() > 0;
}

// Without a hook the command does nothing.
void TfrmXLSImp::Tutorial()
{
    if (XLSImportHooks().ShowTutorial)
        XLSImportHooks().ShowTutorial(QStringLiteral("XLS Import.xml"));
}

// ---- dialogs -------------------------------------------------------------------------

void TfrmXLSImp::ChooseSortOrder()
{
    if (!fSelectedOutputStream)
        return;
    TCellList* list = fSelectedOutputStream->Selected();
    const TCellListSortOrder order = TfrmXLSSortOrder::Execute(this, list->SortOrder(), sodmNormal);
    if (order != list->SortOrder()) {
        list->SetSortOrder(order);
        fNeedsSortSelection = false;
    }
    UpdateControls();
    UpdateToolDisplay();
    grdWorksheet->Invalidate();
}

// Copies the settings of the selected line, the workbook and the current sheet into the dialog
// and, after OK, back again. The click handlers on the merge warning and the empty output list
// come here too.
void TfrmXLSImp::ShowOptions()
{
    if (!fSelectedOutputStream)
        return;
    TCellList* list = fSelectedOutputStream->Selected();
    TfrmXLSOptions dlg(this);
    dlg.SetHeaderColor(LineColor());
    dlg.SetSequenceNumberDisplay(list->SequenceNumberDisplay());
    dlg.SetDefaultQuantity(int(fSelectedOutputStream->Quantity()->DefaultQuantity()));
    dlg.SetMergeSeparator(list->MergeSeparator());
    // The transform list may be absent, in which case the dialog is told 0.
    dlg.SetTransformCount(list->Transforms() ? list->Transforms()->Count() : 0);
    dlg.SetOptions(list->Options());
    dlg.SetOutputViewStyle(FWorkBook->ViewStyle());
    dlg.SetOutputFontStyle(FWorkBook->FontStyle());
    dlg.SetWhitespace(list->StringReduceOption());
    dlg.SetIsMacroFile(!fMacroFilename.isEmpty());
    dlg.SetCurrentLineIndex(LineIndex(fSelectedOutputStream));
    TBaseWorksheet* ws = CurrentWorksheet();
    if (ws)
        dlg.SetWorksheetOptions(*ws->Options(), ws->GetSheetDisplayName());
    else
        dlg.grpWorksheet->setEnabled(false);
    if (dlg.ShowModal() != plat::mrOk)
        return;
    // Bundles the changes, so the settings below lead to one notice at the end rather than one
    // each.
    fSelectedOutputStream->BeginUpdateAll();
    list->SetSequenceNumberDisplay(dlg.SequenceNumberDisplay());
    fSelectedOutputStream->Quantity()->SetDefaultQuantity(dlg.DefaultQuantity());
    list->SetMergeSeparator(dlg.MergeSeparator());
    list->SetOptions(dlg.Options());
    list->SetStringReduceOption(dlg.Whitespace());
    list->Changed();
    // The two styles belong to the workbook and so apply to all lines. They are set before the
    // bracket closes, so that a rebuild started there already reads them.
    FWorkBook->SetViewStyle(dlg.OutputViewStyle());
    FWorkBook->SetFontStyle(dlg.OutputFontStyle());
    fSelectedOutputStream->EndUpdateAll(true);
    if (ws) {
        // Read before the dialog writes to the same object, as the old count could not be found
        // afterwards.
        const int old = ws->Options()->headerCount();
        dlg.GetWorksheetOptions(*ws->Options());
        if (ws->Options()->headerCount() != old) {
            // One more than the header rows, because row 0 of the grid holds the column captions.
            grdWorksheet->SetFixedRows(ws->Options()->headerCount() + 1);
            ChangeHeaderRows(old);
        }
    }
    grdWorksheet->Invalidate();
}

// Moves selected cells out of or back into the line when header rows change. Going from 1 to 3
// header rows sets aside data cells in rows 1 to 3; going back from 3 to 1 asks for those in rows
// 2 and 3. The rows in the sheet options must already have the new count.
void TfrmXLSImp::ChangeHeaderRows(int aOldCount)
{
    TBaseWorksheet* ws = CurrentWorksheet();
    if (!ws || !fSelectedOutputStream)
        return;
    const int now = ws->Options()->headerCount();
    bool changed = false;
    fSelectedOutputStream->BeginUpdateAll();
    if (now > aOldCount) {
        for (int r = 1; r <= now && r < grdWorksheet->RowCount(); ++r)
            for (int c = 1; c < grdWorksheet->ColCount(); ++c)
                if (dynamic_cast<TSelectedCell*>(GridObject(c, r))) {
                    // The line takes the cell out of its list but remembers it for a later return.
                    // The grid then gets the sheet's own cell, so that it does not go on showing
                    // the mark.
                    fSelectedOutputStream->Quarantine(ws->TabIndex(), c, r);
                    grdWorksheet->SetObject(c, r, ws->GetCell(c, r));
                    changed = true;
                }
    } else {
        // Starts below the rows that remain headers. ReApply gives nullptr for a place where
        // nothing was set aside, and the grid is then left as it is.
        for (int r = now + 1; r <= aOldCount && r < grdWorksheet->RowCount(); ++r)
            for (int c = 0; c < grdWorksheet->ColCount(); ++c)
                if (TWorksheetCell* cell = fSelectedOutputStream->ReApply(ws->TabIndex(), c, r)) {
                    grdWorksheet->SetObject(c, r, cell);
                    changed = true;
                }
    }
    fSelectedOutputStream->EndUpdateAll(true);
    // Brings output and controls in line with the moved cells; without a moved cell the repaint
    // below is enough.
    if (changed) {
        fSelectedOutputStream->Update();
        RebuildOutput();
        UpdateControls();
    }
    grdWorksheet->Invalidate();
}

// Runs the search dialog and one of three jobs: mark found cells, replace text, or mark a range.
// The search covers the chosen scope, while the callbacks keep the visible grid in step.
void TfrmXLSImp::FindReplace()
{
    TBaseWorksheet* ws = CurrentWorksheet();
    if (!ws || !fSelectedOutputStream)
        return;
    // The range starts at the current cell and is made once, so later calls begin with the range
    // used before. The lower limit of 1 avoids the caption row and column.
    if (!fRange) {
        fRange = std::make_unique<TCellRange>();
        const int c = std::max(grdWorksheet->CurrentCol(), 1), r = std::max(grdWorksheet->CurrentRow(), 1);
        fRange->CellFrom.SetCol(c);
        fRange->CellFrom.SetRow(r);
        fRange->CellTo.SetCol(c);
        fRange->CellTo.SetRow(r);
    }
    if (!TfrmXLSFindReplace::Execute(this, fFindWhat, fReplaceWith, fFindOption, fFindScope, fFindSelectionOption,
                                     fFindResult, *fRange))
        return;
    const int tab = ws->TabIndex();
    // The grid shows one sheet, so cells found on others are ignored here; they get into the grid
    // when ShowSheet loads that sheet.
    const TNotifyFoundCellEvent found = [this, tab](TObjectBase*, int aTab, TWorksheetCell* cell) {
        if (aTab == tab)
            grdWorksheet->SetObject(cell->Col(), cell->Row(), cell);
    };
    // A marked place has two cells, the sheet's own and the one in the line's list, which is what
    // the grid refers to. The replacement changed the first; its text is copied to the grid and to
    // the second, and the list is told so that the output follows.
    const TNotifyFoundCellEvent replaced = [this, tab](TObjectBase*, int aTab, TWorksheetCell* cell) {
        if (aTab != tab)
            return;
        grdWorksheet->SetCell(cell->Col(), cell->Row(), cell->Value());
        if (auto* marked = dynamic_cast<TBaseSelectedCell*>(GridObject(cell->Col(), cell->Row())); marked && marked != cell) {
            marked->SetValue(cell->Value());
            if (marked->ParentList())
                marked->ParentList()->Changed();
        }
    };
    TCellList* selected = fSelectedOutputStream->Selected();
    TQuantityCellList* quantity = fSelectedOutputStream->Quantity();
    grdWorksheet->BeginUpdate();
    fSelectedOutputStream->BeginUpdateAll();
    switch (fFindResult) {
    case fsrFindSelect:
        FWorkBook->FindSelect(fFindWhat, fFindOption, fFindScope, fFindSelectionOption, selected, quantity, tab, found);
        break;
    case fsrFindReplace:
        FWorkBook->FindReplace(fFindWhat, fReplaceWith, fFindOption, fFindScope, tab, replaced);
        break;
    case fsrSelectRange:
        FWorkBook->FindSelect(*fRange, fFindSelectionOption, selected, quantity, tab, found);
        break;
    }
    // Cells marked as interleaved show no effect while interleaving is off, so it is switched on
    // when the search added some.
    if (fFindResult != fsrFindReplace && fFindSelectionOption == csoInterleaved && !selected->Interleave())
        selected->SetInterleave(selected->InterleavedCount() > 0);
    fSelectedOutputStream->EndUpdateAll(true);
    grdWorksheet->EndUpdate();
    fModified = true;
    tabSheets->update();
    grdWorksheet->Invalidate();
}

// ---- tools ---------------------------------------------------------------------------

void TfrmXLSImp::SetSelectMode(TCellSelectMode aMode)
{
    if (aMode == fSelectMode)
        return;
    SelectModeTimer->stop();
    fSelectMode = aMode;
    const int line = LineIndex(fSelectedOutputStream);
    if (line >= 0 && line < tabLines->count() && tabLines->currentIndex() != line) {
        const QSignalBlocker block(tabLines);
        tabLines->setCurrentIndex(line);
    }
    UpdateToolDisplay();
}

// Derives everything visible from the mode: whether the grid may be edited, the checked command,
// the status text, and hint with its colour. It can be called at any time, as it changes no
// selection.
void TfrmXLSImp::UpdateToolDisplay()
{
    grdWorksheet->unsetCursor();
    grdWorksheet->SetAllowEditing(fSelectMode == csmEdit);
    const TColor line = LineColor();
    QString status, msg;
    TColor colour = plat::RGB(0, 128, 128);
    QAction* act = nullptr;
    switch (fSelectMode) {
    case csmSelect:
        act = actSelect;
        status = QStringLiteral("Selecting data cells");
        // With the selection order as sort order the sequence of clicks decides the output, and
        // the hint says so.
        msg = fSelectedOutputStream && fSelectedOutputStream->Selected()->SortOrder() == clsoSequence
            ? QStringLiteral("Select cells, in order, to create labels. Order of selection determines output order")
            : kDefaultToolMessage;
        colour = line;
        break;
    case csmQuantity:
        act = actQuantity;
        status = QStringLiteral("Selecting Repeats cells");
        msg = QStringLiteral("Select cells to act as Repeat Count Cells");
        // Repeats and interleave use shades derived from the line's colour, so a hint can be
        // matched to its line.
        colour = TGraphicUtils::getRepeatsColor(line);
        break;
    case csmInterleave:
        act = actInterleavedCells;
        status = QStringLiteral("Selecting cells to interleave");
        msg = QStringLiteral("Select cells to interleave with other selected cells");
        colour = TGraphicUtils::getInterleaveColor(line);
        break;
    case csmUnselect:
        act = actUnselect;
        status = QStringLiteral("Deselecting cells");
        msg = QStringLiteral("Select cells to remove them from the output - or use right click at any time");
        colour = plat::RGB(205, 92, 92);
        break;
    case csmEdit:
        act = actEdit;
        status = QStringLiteral("Editing cell data");
        msg = QStringLiteral("You can now edit cell values; doesn't affect imported files");
        colour = plat::RGB(68, 108, 207);
        break;
    default: status = QStringLiteral("(no tool selected)"); break;
    }
    if (act)
        act->setChecked(true);
    lblMessage->setText(status);
    fToolMsg = msg;
    fMsgColor = colour;
    // The short delay leaves a quick change of tools without a flash: a second call within it
    // replaces the first message.
    if (!msg.isEmpty())
        ShowToolMessage(msg, colour, 200);
}

// Plans a message in two steps, shown after the delay and removed after three more seconds. A
// message on screen is taken off at once, and the earlier timer is stopped so that it cannot end
// the new one early.
void TfrmXLSImp::ShowToolMessage(const QString& aText, TColor aColor, int aDelay)
{
    MsgTimer->stop();
    fToolMsg = aText;
    fMsgColor = aColor;
    fMessagePainted = false;
    grdWorksheet->Invalidate();
    MsgTimer->start(aDelay);
}

// One timer serves both steps, and fMessagePainted tells which it is. With a delay of 200 the
// message appears after 200 ms and goes at about 3200 ms. The timer is stopped first because it
// would repeat otherwise.
void TfrmXLSImp::MsgTimerTimer()
{
    MsgTimer->stop();
    if (fMessagePainted) {
        fMessagePainted = false;
        grdWorksheet->Invalidate();
        return;
    }
    fMessagePainted = true;
    grdWorksheet->Invalidate();
    MsgTimer->start(3000);
}

// Runs at each repaint of the grid and draws only in the period between the two timer steps. The
// size is the viewport's, so the message is centred between header and scroll bars as seen on
// screen.
void TfrmXLSImp::PaintToolMessage(QPainter& p)
{
    if (!fMessagePainted || fToolMsg.isEmpty())
        return;
    plat::Canvas canvas(&p);
    canvas.font = plat::FromQFont(grdWorksheet->font(), 96);
    const QSize sz = grdWorksheet->viewport()->size();
    TInfoMessagePainter::PaintMessage(canvas, plat::Size{sz.width(), sz.height()}, fToolMsg, fMsgColor, vpCentre);
}

// A later call replaces an earlier one. AfterSelection counts on this and may set several delays
// in a row, of which the last one holds.
void TfrmXLSImp::StartSelectModeTimer(int aInterval)
{
    SelectModeTimer->stop();
    SelectModeTimer->setInterval(aInterval);
    SelectModeTimer->start();
}

// Ends the special tool and returns to plain selection.
void TfrmXLSImp::SelectModeTimerTimer()
{
    SelectModeTimer->stop();
    SetSelectMode(csmSelect);
}

// ---- worksheet -----------------------------------------------------------------------

TBaseWorksheet* TfrmXLSImp::CurrentWorksheet() const
{
    return static_cast<TSheetTabBar*>(tabSheets)->Worksheet(tabSheets->currentIndex());
}

// The grid stores cells of several kinds at one place: the sheet's own, a data mark or a repeats
// mark. Callers find out which by dynamic_cast, which also accepts an empty place.
TObjectBase* TfrmXLSImp::GridObject(int col, int row) const
{
    return static_cast<TObjectBase*>(grdWorksheet->Object(col, row));
}

// Loads the current sheet into the grid in two layers, the sheet's cells first and then the marks
// of the selected line over them; the other order would cover the marks. Without a sheet the grid
// is emptied.
void TfrmXLSImp::ShowSheet()
{
    TBaseWorksheet* ws = CurrentWorksheet();
    if (!ws) {
        grdWorksheet->Reset();
        UpdateCaption();
        return;
    }
    // Shows the wait cursor only if the sheet to load or the grid to clear has more than 1000
    // cells. The product is formed in 64 bits, since rows times columns can exceed an int.
    CursorGuard wait(ws->CellCount() > 1000 || int64_t(grdWorksheet->RowCount()) * grdWorksheet->ColCount() > 1000);
    // An open editor belongs to the old sheet; left open, its text could end up in a cell of the
    // new one.
    if (grdWorksheet->IsEditing())
        grdWorksheet->CancelEdit();
    grdWorksheet->Clear();
    grdWorksheet->BeginUpdate();
    UpdateCaption();
    if (ws->Filename().compare(fCurrentSheetFilename, Qt::CaseInsensitive) != 0)
        fCurrentSheetFilename = ws->Filename();
    ws->GridLoadCells(*grdWorksheet, true);
    if (fSelectedOutputStream)
        GridSetStreamCellObjects(*fSelectedOutputStream, *grdWorksheet, ws->SheetIndex(), ws->TabIndex());
    // Done after loading, with the header rows of this sheet and one row for the captions.
    grdWorksheet->SetFixedRows(ws->Options()->headerCount() + 1);
    grdWorksheet->EndUpdate();
    SortQuantityByExtent();
    UpdateControls();
    tabSheets->update();
}

// Sets the order of the repeats by their shape. Repeats in row 2 from column 2 to 6 have equal top
// and bottom and are wide, so they are taken column by column; a column of them or a single cell
// is taken row by row.
void TfrmXLSImp::SortQuantityByExtent()
{
    TBaseWorksheet* ws = CurrentWorksheet();
    if (!ws || !fSelectedOutputStream)
        return;
    TQuantityCellList* q = fSelectedOutputStream->Quantity();
    if (q->SheetCellCount(ws->TabIndex()) == 0)
        return;
    const QRect e = q->Extent(ws->TabIndex());
    const bool oneRow = e.top() == e.bottom(), wide = e.right() > e.left();
    q->SetSortOrder(oneRow && wide ? clsoSheetColRow : clsoSheetRowCol);
}

// Checks the rule that repeats lie in one row or one column of a sheet. The first repeats cell is
// free, and so is the second, since one cell has no direction yet. With repeats down column 3,
// cell (3, 9) and the caption of column 3 are allowed, while (4, 9) and a row header are not. A
// selected line is required.
bool TfrmXLSImp::QuantityAllowed(int col, int row, bool aColumnHeader, bool aRowHeader) const
{
    TBaseWorksheet* ws = CurrentWorksheet();
    TQuantityCellList* q = fSelectedOutputStream->Quantity();
    if (!ws || q->SheetCellCount(ws->TabIndex()) == 0)
        return true;
    TWorksheetCell* src = nullptr;
    const TRangeOrientation o = q->Orientation(ws->TabIndex(), src);
    if (!src || o == roNone)
        return true;
    if (o == roColumn)
        return !aRowHeader && col == src->Col();
    if (o == roRow)
        return !aColumnHeader && row == src->Row();
    return false;
}

// Starts a selection. It only records points and opens the update bracket; cells are marked when
// the button is released. A second button pressed during a drag is ignored, because the first one
// still owns the state.
void TfrmXLSImp::GridMouseDown(Qt::MouseButton aButton, Qt::KeyboardModifiers aMods, int col, int row)
{
    if (fSelectionButton != smbNone || !fSelectedOutputStream)
        return;
    SelectModeTimer->stop();
    fSelectionButton = MouseButtonToSelection(aButton);
    fIsCtrlKeyPressed = aMods & Qt::ControlModifier;
    fMouseDownEvent = true;
    // The direction point stays on the start until the pointer reaches another cell, which is how
    // GridMouseMove knows that no direction has been taken.
    fStartPoint = fDirectionPoint = fEndPoint = QPoint(col, row);
    fSelectionDirection = csdUnknown;
    fIsFixed = grdWorksheet->IsFixed(col, row);
    // A press on a header opens no bracket. It is handled by the grid's header click or, for the
    // right button, by GridMouseUp.
    if (fIsFixed)
        return;
    // Refused before the bracket is opened, and the button is reset so that the following move and
    // release do nothing. The right button is exempt, as it removes marks and cannot break the
    // rule.
    if (fSelectMode == csmQuantity && fSelectionButton != smbRight && !QuantityAllowed(col, row, false, false)) {
        fSelectionButton = smbNone;
        ShowInfo(kRepeaterRule, kImporter, ApplicationTitle());
        return;
    }
    // Stays open until GridMouseUp, so one drag over many cells causes one rebuild.
    // fStreamBracketOpen records that a closing call is owed.
    fSelectedOutputStream->BeginUpdateAll();
    fStreamBracketOpen = true;
    fSelection = GridRect{col, row, col, row};
}

// Widens the selection rectangle while a button is held and works out in which direction the drag
// began, which later decides the order of marking.
void TfrmXLSImp::GridMouseMove(int col, int row)
{
    if (fSelectionButton == smbNone || fSelectMode == csmEdit || fIsFixed)
        return;
    const QPoint p(col, row);
    if (p != fStartPoint && fDirectionPoint == fStartPoint)
        fDirectionPoint = p;
    // The first cell that differs from the start decides, and sideways to the right is tested
    // first: from (3, 3) to (4, 4) counts as right, not down.
    if (fSelectionDirection == csdUnknown && fDirectionPoint != fStartPoint) {
        if (fDirectionPoint.x() > fStartPoint.x())
            fSelectionDirection = csdRight;
        else if (fDirectionPoint.y() > fStartPoint.y())
            fSelectionDirection = csdDown;
        else if (fDirectionPoint.x() < fStartPoint.x())
            fSelectionDirection = csdLeft;
        else
            fSelectionDirection = csdUp;
    }
    // Keeps the end point in the data area when the pointer runs over the headers.
    col = std::max(col, grdWorksheet->FixedCols());
    row = std::max(row, grdWorksheet->FixedRows());
    fEndPoint = QPoint(col, row);
    // A drag with the right button scrolls by one column or row when it comes near the edge. With
    // the first visible column 5 and the pointer in column 6, column 4 becomes the first. The
    // limits stop it at the headers and at the last cell.
    if (fSelectionButton == smbRight) {
        const int firstCol = grdWorksheet->FirstVisibleCol(), firstRow = grdWorksheet->FirstVisibleRow();
        if (firstCol > grdWorksheet->FixedCols() && col <= firstCol + 1)
            grdWorksheet->SetFirstVisibleCol(firstCol - 1);
        else if (col >= grdWorksheet->LastVisibleCol() && col < grdWorksheet->ColCount() - 1)
            grdWorksheet->SetFirstVisibleCol(firstCol + 1);
        if (firstRow > grdWorksheet->FixedRows() && row <= firstRow + 1)
            grdWorksheet->SetFirstVisibleRow(firstRow - 1);
        else if (row >= grdWorksheet->LastVisibleRow() && row < grdWorksheet->RowCount() - 1)
            grdWorksheet->SetFirstVisibleRow(firstRow + 1);
    }
    // The rectangle has its corners in order whichever way the drag went; start and end point keep
    // the true direction.
    const GridRect r{std::min(fStartPoint.x(), col), std::min(fStartPoint.y(), row), std::max(fStartPoint.x(), col),
                     std::max(fStartPoint.y(), row)};
    if (r != fSelection) {
        fSelection = r;
        // The drag has turned back past its first step, so the direction is found anew. Starting
        // at (3, 3) with (4, 3) as first step, a move to (2, 5) gives columns 2 to 3, which no
        // longer contain column 4.
        if (!r.Contains(fDirectionPoint.x(), fDirectionPoint.y())) {
            fDirectionPoint = fStartPoint;
            fSelectionDirection = csdUnknown;
        }
        grdWorksheet->Invalidate();
    }
}

// Finishes the press begun in GridMouseDown: checks the repeats rule, marks the cells in drag
// order, then does the follow-up work. Whatever happens, the bracket is closed and the mouse state
// reset at the end.
void TfrmXLSImp::GridMouseUp(Qt::MouseButton, int col, int row)
{
    // Kept in a local because the member is reset before the follow-up work, which still needs to
    // know the button.
    const TSelectionMouseButton button = fSelectionButton;
    if (button != smbNone && !fIsFixed && !fSelection.Empty()) {
        bool ruleBroken = false;
        if (fSelectMode == csmQuantity && button != smbRight) {
            TBaseWorksheet* ws = CurrentWorksheet();
            TWorksheetCell* src = nullptr;
            const TRangeOrientation o = ws && fSelectedOutputStream->Quantity()->SheetCellCount(ws->TabIndex()) > 0
                ? fSelectedOutputStream->Quantity()->Orientation(ws->TabIndex(), src)
                : roNone;
            // An area both wide and high is refused, and so is one that runs across the direction
            // of existing repeats: with repeats in a column, a selection two columns wide breaks
            // the rule.
            ruleBroken = (fSelection.Width() > 1 && fSelection.Height() > 1) || (o == roColumn && fSelection.Width() > 1)
                || (o == roRow && fSelection.Height() > 1);
            if (ruleBroken)
                ShowInfo(kRepeaterRule);
        }
        if (!ruleBroken && fStartPoint.x() > 0 && fStartPoint.y() > 0) {
            grdWorksheet->BeginUpdate();
            // Walk from the start corner, row-wise or column-wise by the drag's first direction.
            const bool byRows = fSelectionDirection == csdUnknown || fSelectionDirection == csdRight
                || fSelectionDirection == csdLeft;
            // The walk goes from where the user pressed to where the button was released, so it
            // may run left or up.
            const int dc = fEndPoint.x() < fStartPoint.x() ? -1 : 1;
            const int dr = fEndPoint.y() < fStartPoint.y() ? -1 : 1;
            QPoint p = fStartPoint;
            // Ends when the point leaves the rectangle. From (2, 2) to (4, 3) by rows it visits
            // (2, 2), (3, 2), (4, 2), (2, 3), (3, 3), (4, 3) and stops at (2, 4). The order
            // counts, since new cells take their sequence number from the list as they are made.
            while (fSelection.Contains(p.x(), p.y())) {
                ApplyToolToCell(p.x(), button, p.y());
                if (byRows) {
                    if (p.x() == fEndPoint.x())
                        p = QPoint(fStartPoint.x(), p.y() + dr);
                    else
                        p.rx() += dc;
                } else {
                    if (p.y() == fEndPoint.y())
                        p = QPoint(p.x() + dc, fStartPoint.y());
                    else
                        p.ry() += dr;
                }
            }
            grdWorksheet->EndUpdate();
            // Reset before a dialog can appear, because the grid would still paint the selection
            // highlight behind it.
            fSelectionButton = smbNone;
            AskSortOrderOnce();
            AfterSelection(button);
        }
    } else if (button == smbRight && fIsFixed && (fStartPoint.x() == 0 || fStartPoint.y() == 0) && col >= 0) {
        // The right button on a header removes the marks of that row, column or sheet; the left
        // button comes through the grid's header click.
        SelectHeader(col, row, smbRight);
    }
    // Closes the bracket on the refused path too. Here the held changes are reported and the
    // output is rebuilt.
    if (fStreamBracketOpen) {
        fStreamBracketOpen = false;
        fSelectedOutputStream->EndUpdateAll(true);
    }
    fSelection = GridRect();
    fSelectionButton = smbNone;
    tabSheets->update();
    // The shape of the repeats may have changed, for instance from a single cell to a row.
    SortQuantityByExtent();
    grdWorksheet->Invalidate();
}

// Puts the question about the sort order after the first selection with a marking tool. Afterwards
// the flag is off, and ChooseSortOrder and LoadMacro can turn it off beforehand.
void TfrmXLSImp::AskSortOrderOnce()
{
    if (!fNeedsSortSelection || !(fSelectMode == csmSelect || fSelectMode == csmQuantity || fSelectMode == csmInterleave))
        return;
    TCellList* list = fSelectedOutputStream->Selected();
    list->SetSortOrder(TfrmXLSSortOrder::Execute(this, list->SortOrder(), sodmSuperModal));
    fNeedsSortSelection = false;
    UpdateControls();
    grdWorksheet->Invalidate();
}

// Marks or clears a whole row, column or sheet through a header. If the row or column is fully
// marked already, the same click clears it, so headers act as a switch. The corner stands for the
// whole sheet and asks first.
void TfrmXLSImp::SelectHeader(int col, int row, TSelectionMouseButton aButton)
{
    TBaseWorksheet* ws = CurrentWorksheet();
    if (fSelectMode == csmEdit || !ws || !fSelectedOutputStream)
        return;
    TCellSelectMode mode = aButton == smbRight ? csmUnselect : fSelectMode;
    const int cols = grdWorksheet->ColCount(), rows = grdWorksheet->RowCount();
    GridRect range{1, 1, cols - 1, rows - 1};
    const bool corner = col == 0 && row == 0;
    TQuantityCellList* q = fSelectedOutputStream->Quantity();
    const int qOnSheet = q->SheetCellCount(ws->TabIndex());
    // Repeats exist on this sheet, so only their own row or column may be extended. A grid of 11
    // columns has 10 for data; with 10 repeats in the row it is full and the click clears it.
    if (fSelectMode == csmQuantity && aButton != smbRight && qOnSheet > 0 && !corner) {
        if (!QuantityAllowed(col, row, row == 0, col == 0))
            return;
        if (col == 0) {
            range = GridRect{1, row, cols - 1, row};
            if (qOnSheet >= cols - 1)
                mode = csmUnselect;
        } else {
            range = GridRect{col, 1, col, rows - 1};
            if (qOnSheet >= rows - 1)
                mode = csmUnselect;
        }
    } else if (corner) {
        // Repeats for a whole sheet would break the rule of a single row or column, so the corner
        // has no effect with this tool.
        if (fSelectMode == csmQuantity && aButton != smbRight)
            return;
        const QString question = mode == csmInterleave
            ? QStringLiteral("Select all cells in this sheet as \"interleaved\" cells")
            : mode == csmUnselect ? QStringLiteral("De-selecting all cells in this sheet is not undoable. Continue?")
                                  : QStringLiteral("Select all cells in this sheet?");
        if (!ConfirmYesNo(question, kImporter, ApplicationTitle(), false))
            return;
    } else if (col == 0) {
        range = GridRect{1, row, cols - 1, row};
        // A grid with only the caption column has no cells to be marked, so it does not count as
        // fully selected. The loop stops at the first cell without a data mark.
        bool all = cols > 1;
        for (int c = 1; c < cols && all; ++c)
            all = dynamic_cast<TSelectedCell*>(GridObject(c, row)) != nullptr;
        if (all)
            mode = csmUnselect;
    } else {
        range = GridRect{col, 1, col, rows - 1};
        bool all = rows > 1;
        for (int r = 1; r < rows && all; ++r)
            all = dynamic_cast<TSelectedCell*>(GridObject(col, r)) != nullptr;
        if (all)
            mode = csmUnselect;
    }
    fSelectionButton = smbLeft;
    grdWorksheet->BeginUpdate();
    // Opened here because a press on a header opened none. It is closed below, after the follow-up
    // work.
    fSelectedOutputStream->BeginUpdateAll();
    const TCellSelectMode tool = fSelectMode;
    fSelectMode = mode; // the tool the cells are marked with; the display keeps the chosen one
    for (int r = range.Top; r <= range.Bottom; ++r)
        for (int c = range.Left; c <= range.Right; ++c) {
            // Clearing goes straight to ClearCell and so also reaches header rows, which
            // ApplyToolToCell passes over.
            if (mode == csmUnselect)
                ClearCell(c, r);
            else
                ApplyToolToCell(c, smbLeft, r);
        }
    // Put back before AfterSelection, which has to react to the tool the user chose and not to the
    // one used for this click.
    fSelectMode = tool;
    fSelectionButton = smbNone;
    AfterSelection(smbNone);
    fSelectedOutputStream->EndUpdateAll(true);
    grdWorksheet->EndUpdate();
    tabSheets->update();
    grdWorksheet->Invalidate();
}

// Applies the current tool to one cell. Captions, header rows and places outside the grid are
// skipped, so callers may pass whole ranges. The new mark goes to both the grid and the line's
// list.
void TfrmXLSImp::ApplyToolToCell(int col, TSelectionMouseButton aButton, int row)
{
    TBaseWorksheet* ws = CurrentWorksheet();
    if (!ws || col <= 0 || row <= ws->Options()->headerCount() || col >= grdWorksheet->ColCount()
        || row >= grdWorksheet->RowCount())
        return;
    // May be nullptr for a place where the sheet has no cell. Such a place can still be marked; it
    // just has no alignment and borders to take over.
    TWorksheetCell* C = ws->GetCell(col, row);
    TObjectBase* obj = GridObject(col, row);
    if (aButton == smbRight) {
        ClearCell(col, row);
        return;
    }
    switch (fSelectMode) {
    case csmSelect:
    case csmInterleave: {
        TCellList* list = fSelectedOutputStream->Selected();
        auto* sel = dynamic_cast<TSelectedCell*>(obj);
        // Not a data mark yet: a repeats mark at this place is removed first, so that a cell is in
        // one of the two lists and not in both.
        if (!sel) {
            ClearCell(col, row);
            sel = new TSelectedCell(ws->TabIndex(), ws->SheetIndex(), col, row, list->Sequence(),
                                    grdWorksheet->Cell(col, row));
            if (C) {
                sel->SetAlignment(C->Alignment());
                sel->Borders() = C->Borders();
            }
            // Set before the cell is added, so the list sees the final state with its first
            // notice.
            sel->SetInterleaveMode(fSelectMode == csmInterleave ? cilInterleaved : cilNone);
            grdWorksheet->SetObject(col, row, static_cast<TObjectBase*>(sel));
            list->Add(sel);
        } else {
            // The place is marked already, so no second cell is made. Its text is refreshed and it
            // may change between plain and interleaved; the list is told only when that really
            // happens.
            sel->SetValue(grdWorksheet->Cell(col, row));
            if (fSelectMode == csmInterleave && sel->InterleaveMode() == cilNone) {
                sel->SetInterleaveMode(cilInterleaved);
                list->Changed();
            } else if (fSelectMode == csmSelect && sel->InterleaveMode() == cilInterleaved) {
                sel->SetInterleaveMode(cilNone);
                list->Changed();
            }
        }
        break;
    }
    case csmQuantity: {
        // A second click on a repeats cell leaves it alone and keeps its place in the sequence.
        if (dynamic_cast<TQuantityCell*>(obj))
            break;
        TQuantityCellList* list = fSelectedOutputStream->Quantity();
        // Removes a data mark at this place before the repeats mark takes over.
        ClearCell(col, row);
        auto* q = new TQuantityCell(ws->TabIndex(), ws->SheetIndex(), col, row, list->Sequence(),
                                    grdWorksheet->Cell(col, row));
        if (C) {
            q->SetAlignment(C->Alignment());
            q->Borders() = C->Borders();
        }
        grdWorksheet->SetObject(col, row, static_cast<TObjectBase*>(q));
        list->Add(q);
        break;
    }
    case csmUnselect: ClearCell(col, row); break;
    case csmEdit: break;
    }
}

// Removes the mark at one place and puts the sheet's own cell back. The comparison with that cell
// matters: the grid may hold it directly, and it must not be taken for a mark. The line removes
// the cell first, and the grid's pointer to it is replaced straight afterwards.
void TfrmXLSImp::ClearCell(int col, int row)
{
    TBaseWorksheet* ws = CurrentWorksheet();
    if (!ws)
        return;
    if (auto* marked = dynamic_cast<TWorksheetCell*>(GridObject(col, row)); marked && marked != ws->GetCell(col, row))
        fSelectedOutputStream->RemoveCell(marked);
    grdWorksheet->SetObject(col, row, static_cast<TObjectBase*>(ws->GetCell(col, row)));
}

// Follow-up after marking: keeps the interleave and merge states consistent with the cells and
// decides when the special tools give way to plain selection. It needs a selected line.
void TfrmXLSImp::AfterSelection(TSelectionMouseButton aButton)
{
    TCellList* list = fSelectedOutputStream->Selected();
    TQuantityCellList* q = fSelectedOutputStream->Quantity();
    TBaseWorksheet* ws = CurrentWorksheet();
    const int interleaved = list->InterleavedCount();
    // Interleaving goes on as soon as the tool was used and off when the last interleaved cell is
    // gone.
    if (fSelectMode == csmInterleave && !list->Interleave())
        list->SetInterleave(true);
    else if (fSelectMode != csmInterleave && list->Interleave() && interleaved == 0)
        list->SetInterleave(false);
    // Interleaving and merging are not kept on together after this tool; the newly chosen one
    // wins.
    if (fSelectMode == csmInterleave && list->MergeMode() != clmmNone && interleaved > 0 && list->Interleave())
        list->SetMergeMode(clmmNone);
    // With nothing left to deselect on this sheet the tool has done its work.
    if ((fSelectMode == csmUnselect || aButton == smbRight) && ws && list->SheetCellCount(ws->TabIndex()) == 0)
        StartSelectModeTimer(100);
    if (fSelectMode == csmQuantity || fSelectMode == csmInterleave) {
        // A selection through a header leaves no rectangle, so the start point stands in as a
        // single cell.
        const GridRect r = fSelection.Empty() ? GridRect{fStartPoint.x(), fStartPoint.y(), fStartPoint.x(), fStartPoint.y()}
                                              : fSelection;
        if (fSelectMode == csmQuantity && r.Width() > 1)
            StartSelectModeTimer(1000);
        else if (r.Height() > 1)
            StartSelectModeTimer(1000);
        // Equal numbers of plain and interleaved cells are taken as finished and end the tool
        // after 100 ms, unless Ctrl is held. With 10 plain and 7 interleaved cells the tool stays
        // for five seconds and a message says that 3 are missing.
        if (fSelectMode == csmInterleave) {
            const int plain = list->Count() - interleaved;
            if (plain != interleaved || fIsCtrlKeyPressed) {
                StartSelectModeTimer(5000);
                if (plain > 0 && interleaved > 0 && plain != interleaved)
                    ShowToolMessage(interleaved < plain
                                        ? QStringLiteral("There are %1 fewer interleaved cells").arg(plain - interleaved)
                                        : QStringLiteral("There are %1 more interleaved cells").arg(interleaved - plain),
                                    plat::RGB(250, 218, 94), 200);
            } else {
                StartSelectModeTimer(100);
            }
        }
        // A single repeats cell may be the start of more, so the tool stays longer, and longer
        // still on large sheets: 1200 cells give 6200 ms, 8000 cells reach the limit of 10000 ms.
        // This call comes last and so replaces the delays above.
        if (fSelectMode == csmQuantity && !fIsCtrlKeyPressed && r.Width() == 1 && r.Height() == 1)
            StartSelectModeTimer(std::min((ws ? ws->CellCount() : 0) + 5000, 10000));
        // Repeats or interleaved cells alone make no label data, so the user is told what to do
        // next.
        if (list->Count() == 0)
            ShowInfo(QStringLiteral("%1 Repeat count cells selected.\r\nNow select some cells to create label data.")
                         .arg(q->Count()),
                     QStringLiteral("Repeat Count Cells"), ApplicationTitle() + QStringLiteral(": Spreadsheet Importer"));
    }
    if (fSelectMode == csmSelect || fSelectMode == csmUnselect || fSelectMode == csmEdit)
        fIsCtrlKeyPressed = false;
}

// Carries an edited text from the grid to its other holders: the sheet's own cell and, if the
// place is marked, the cell in the line's list. The list is told, which rebuilds the output.
void TfrmXLSImp::EditCellDone(int col, int row)
{
    TBaseWorksheet* ws = CurrentWorksheet();
    if (!ws)
        return;
    const QString text = grdWorksheet->Cell(col, row);
    TWorksheetCell* own = ws->GetCell(col, row);
    if (own)
        own->SetValue(text);
    fModified = true;
    TObjectBase* obj = GridObject(col, row);
    // The comparison with the sheet's own cell avoids treating that cell as a mark and setting it
    // a second time.
    if (auto* q = dynamic_cast<TQuantityCell*>(obj); q && q != own) {
        q->SetValue(text);
        fSelectedOutputStream->Quantity()->Changed();
    } else if (auto* sel = dynamic_cast<TSelectedCell*>(obj); sel && sel != own) {
        sel->SetValue(text);
        TCellList* list = fSelectedOutputStream->Selected();
        // The list keeps its longest text; a longer edit has to raise it here, since no cell is
        // added that would do so.
        if (text.size() > list->Longest().size())
            list->SetLongest(text);
        list->Changed();
    }
    grdWorksheet->InvalidateCell(col, row);
}

// Decides what Ctrl+V means: into the current cell when editing is possible, otherwise as a new
// sheet. Text with tabs or line breaks could be either, so the user is asked. Without text on the
// clipboard nothing happens.
void TfrmXLSImp::PasteKey()
{
    if (!(fOptions.contains(xoAllowPaste) || fOptions.contains(xoAllowEdit)))
        return;
    const QMimeData* mime = QApplication::clipboard()->mimeData();
    if (!mime || !mime->hasText())
        return;
    QString text = mime->text();
    const bool multiLine = text.contains(u'\t') || text.contains(u'\r') || text.contains(u'\n');
    const bool intoCell = (grdWorksheet->IsEditing() || fSelectMode == csmEdit) && fOptions.contains(xoAllowEdit)
        && CurrentWorksheet();
    bool toCell = intoCell;
    // Yes means a new sheet, so the answer is turned round. The question comes up only if pasting
    // into the cell is possible at all.
    if (multiLine && intoCell)
        toCell = !ConfirmYesNo(QStringLiteral("Tab delimited or multi-line text detected. \r\nPaste to a new worksheet [Y] "
                                              "or \r\nPaste into current cell [N] ? "),
                               QStringLiteral("Confirm"), ApplicationTitle());
    if (!toCell) {
        PasteAsWorksheet();
        return;
    }
    // In edit mode the cell may not be open yet. If the grid does not open it, the paste is given
    // up.
    if (!grdWorksheet->IsEditing())
        grdWorksheet->StartEdit(grdWorksheet->CurrentCol(), grdWorksheet->CurrentRow());
    if (!grdWorksheet->IsEditing())
        return;
    // Copied cells often end with a line break: "12" followed by CR LF becomes "12". Breaks inside
    // the text stay.
    while (text.endsWith(u'\r') || text.endsWith(u'\n'))
        text.chop(1);
    QLineEdit* e = grdWorksheet->Editor();
    // The text is added at the end of what the editor holds; the cursor position plays no part.
    e->setText(e->text() + text);
}

// Sees events before the widgets do: clicks on the merge warning, the empty output list, the state
// marks of prefixes and suffixes, and keys for the grid, its editor and the window. True ends an
// event here; the rest goes to the base class.
bool TfrmXLSImp::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == lblMergeWarning && event->type() == QEvent::MouseButtonRelease) {
        ShowOptions();
        return true;
    }
    // The pointer is tested because filters are installed while the panel is still being built and
    // events may arrive before the list exists.
    if (lstOutput && watched == lstOutput->viewport() && fSelectedOutputStream) {
        const bool noQuantity = fSelectedOutputStream->Quantity()->DefaultQuantity() == 0 && fOutputModel->Count() == 0;
        // Paints an explanation in place of an empty list. Returning true keeps the list from
        // painting over it.
        if (noQuantity && event->type() == QEvent::Paint) {
            QPainter p(lstOutput->viewport());
            p.fillRect(lstOutput->viewport()->rect(), palette().toolTipBase());
            QFont f = lstOutput->font();
            f.setPointSize(std::max(f.pointSize(), 1) + 2);
            p.setFont(f);
            p.setPen(palette().windowText().color());
            p.drawText(lstOutput->viewport()->rect().adjusted(6, 6, -6, -6), Qt::AlignCenter | Qt::TextWordWrap,
                       QStringLiteral("No output because default quantity is zero.  Check options, or select some "
                                      "`Repeats` cells"));
            return true;
        }
        // With cells selected the default quantity is what keeps the list empty, so a click leads
        // to the options where it is set.
        if (noQuantity && event->type() == QEvent::MouseButtonRelease && fSelectedOutputStream->Selected()->Count() > 0) {
            ShowOptions();
            return true;
        }
    }
    for (QListView* l : {lstPrefix, lstSuffix}) {
        if (!l || watched != l->viewport())
            continue;
        const bool suffix = l == lstSuffix;
        // A press only remembers the entry whose state mark was hit, and the release does the
        // switching. The event is not ended, so the list still selects the entry and opens its
        // menu.
        if (event->type() == QEvent::MouseButtonPress) {
            auto* me = static_cast<QMouseEvent*>(event);
            const QPoint pos = me->position().toPoint();
            const QModelIndex i = l->indexAt(pos);
            fDecoratorToToggle = nullptr;
            // Makes the entry under the pointer current, because the context menu acts on the
            // current entry.
            if (me->button() == Qt::RightButton && i.isValid())
                l->setCurrentIndex(i);
            TCellDecoratorList* list = DecoratorList(suffix);
            if (me->button() == Qt::LeftButton && i.isValid() && list && i.row() < list->Count()) {
                const QRect r = l->visualRect(i);
                // The mark sits at the right end of prefixes and the left end of suffixes. The 16
                // pixels have to match IconWidth in TDecoratorDelegate.
                const bool inIcon = suffix ? pos.x() < r.left() + 16 : pos.x() > r.right() - 16;
                if (inIcon)
                    fDecoratorToToggle = list->items(i.row());
            }
        } else if (event->type() == QEvent::MouseButtonRelease && fDecoratorToToggle) {
            TCellDecoratorList* list = DecoratorList(suffix);
            // The entry is looked up again by address, since the list may have changed since the
            // press. If it is gone the index is -1, which ToggleDecorator ignores.
            const int i = list ? list->IndexOf(fDecoratorToToggle) : -1;
            fDecoratorToToggle = nullptr;
            ToggleDecorator(suffix, i);
        }
    }
    if (event->type() == QEvent::KeyPress) {
        auto* k = static_cast<QKeyEvent*>(event);
        // Ended here for the window, the grid and its editor, so that PasteKey decides alone and
        // the editor does not paste as well.
        if (k->key() == Qt::Key_V && (k->modifiers() & Qt::ControlModifier)) {
            PasteKey();
            return true;
        }
    } else if (event->type() == QEvent::KeyRelease) {
        auto* k = static_cast<QKeyEvent*>(event);
        // Ctrl keeps a special tool active for several selections. Letting go after at least one
        // press ends it shortly; the flag is cleared so that this happens once per press.
        if (k->key() == Qt::Key_Control && fMouseDownEvent
            && (fSelectMode == csmQuantity || fSelectMode == csmInterleave)) {
            fMouseDownEvent = false;
            StartSelectModeTimer(100);
        }
    }
    return plat::Form::eventFilter(watched, event);
}

// ---- painting and zoom ---------------------------------------------------------------

void TfrmXLSImp::DrawGridCell(QPainter& p, const QRect& rect, int col, int row)
{
    const QColor window = palette().base().color(), text = palette().text().color();
    const bool fixed = grdWorksheet->IsFixed(col, row);
    // While a sheet's cells are not made, one like it draws each cell the
    // grid holds no object of its own for.
    std::unique_ptr<TWorksheetCell> likeCell;
    TBaseWorksheet* ws = fixed || grdWorksheet->HasOwnObject(col, row) || !grdWorksheet->ObjectSource
        ? nullptr
        : CurrentWorksheet();
    if (const TSheetCellStore* store = ws ? ws->CellStore() : nullptr)
        likeCell = store->MakeLike(*ws->CellData(), col, row);
    // The temporary cell lives until the end of this call, so nothing may keep the pointer. At
    // other places the grid's own object is used, or nullptr if there is none.
    auto* cell = likeCell ? likeCell.get() : dynamic_cast<TWorksheetCell*>(GridObject(col, row));
    const QString value = grdWorksheet->Cell(col, row);
    // The drag has marked nothing yet, so the area is shown from fSelection alone. White text
    // tells that the marks will be removed.
    if (!fixed && fSelectionButton != smbNone && fSelection.Contains(col, row)) {
        p.fillRect(rect, palette().highlight());
        const bool white = fSelectMode == csmUnselect || fSelectionButton == smbRight;
        p.setPen(white ? QColor(Qt::white) : palette().highlightedText().color());
        int align = Qt::AlignVCenter | Qt::AlignLeft;
        if (cell && cell->Alignment() == caRight)
            align = Qt::AlignVCenter | Qt::AlignRight;
        else if (cell && cell->Alignment() == caCentre)
            align = Qt::AlignVCenter | Qt::AlignHCenter;
        p.drawText(rect.adjusted(2, 0, -2, 0), align | Qt::TextSingleLine, value);
        return;
    }
    if (fixed) {
        QColor bg = palette().button().color(), fg = palette().buttonText().color();
        if (col == 0 && row == 0) {
            bg = window;
            fg = text;
        } else if (fOptions.contains(xoUseBuildColours)) {
            const TColor c = TGraphicUtils::adjustLuminance(LineColor(), 0.6);
            bg = plat::ToQColor(c);
            fg = TGraphicUtils::isColorDark(c) ? window : text;
        }
        p.fillRect(rect, bg);
        p.setPen(palette().mid().color());
        p.drawLine(rect.bottomLeft(), rect.bottomRight());
        p.drawLine(rect.topRight(), rect.bottomRight());
        p.setPen(fg);
        p.drawText(rect.adjusted(3, 0, -3, 0), Qt::AlignVCenter | (row == 0 ? Qt::AlignHCenter : Qt::AlignLeft), value);
        return;
    }
    if (cell) {
        plat::Canvas canvas(&p);
        canvas.font = plat::FromQFont(grdWorksheet->font(), 96);
        // A QRect counts its last pixel as inside, while this type takes the first one beyond: a
        // cell 50 wide from 0 has right() 49 and needs 50.
        const plat::Rect r{rect.left(), rect.top(), rect.right() + 1, rect.bottom() + 1};
        // Sequence numbers say something only if the output follows the order of selection.
        const bool seq = fSelectedOutputStream && fSelectedOutputStream->Selected()->SortOrder() == clsoSequence
            && fSelectedOutputStream->Selected()->SequenceNumberDisplay() != sndNone;
        const bool borders = fSelectedOutputStream && fSelectedOutputStream->Selected()->Options().contains(ooShowBorders);
        const bool marked = dynamic_cast<TBaseSelectedCell*>(cell) != nullptr;
        // Only a mark gets the line's colour; the sheet's own cells are drawn with 0.
        cell->GridDrawCell(canvas, r, seq, marked ? LineColor() : 0, borders);
        canvas.End();
    } else {
        p.fillRect(rect, window);
        p.setPen(text);
        p.drawText(rect.adjusted(2, 0, -2, 0), Qt::AlignVCenter | Qt::AlignLeft | Qt::TextSingleLine, value);
    }
}

void TfrmXLSImp::ZoomBy(int aDelta)
{
    grdWorksheet->Zoom(aDelta);
}

// Takes back exactly the zoom reached so far.
void TfrmXLSImp::ZoomReset()
{
    grdWorksheet->Zoom(-grdWorksheet->ZoomFactor());
}

// Derives the label and font from the height of row 1. A row of 33 against a design height of 22
// is 1.5, so "150%" is shown and a font of 9 becomes 13. Working from the design sizes keeps
// rounding from adding up over many steps. A grid without a data row has nothing to measure.
void TfrmXLSImp::AfterZoom()
{
    if (grdWorksheet->RowCount() <= 1)
        return;
    const double ratio = double(grdWorksheet->RowHeight(1)) / fDesignRowHeight;
    lblZoom->setText(QStringLiteral("%1%").arg(int(std::lround(ratio * 100))));
    QFont f = grdWorksheet->font();
    f.setPointSize(std::max(1, int(fDesignFontSize * ratio)));
    grdWorksheet->setFont(f);
}

// ---- output lines and the output list -----------------------------------------------

// Line tabs: the line's colour (with build colours), white text on a dark
// fill, grey text for a line that cannot be activated, the current in bold.
class TLineTabBar : public QTabBar {
public:
    // Keeps pointers to the window's own list and options, so lines that are replaced or
    // recoloured show at the next repaint without being passed on. Both must outlive the bar.
    TLineTabBar(QWidget* parent, const TOutputStreamList* lines, const TXLSImportOptions* options)
        : QTabBar(parent), m_lines(lines), m_options(options)
    {
        setExpanding(false);
        setToolTip(QStringLiteral("Each tab represents a line (or row) on the label"));
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        // Stops at the shorter of tabs and lines, since the two can differ for a moment while
        // lines are added or replaced.
        for (int i = 0; i < count() && i < int(m_lines->size()); ++i) {
            const TOutputStream* s = (*m_lines)[size_t(i)].get();
            const QRect r = tabRect(i).adjusted(0, 0, -1, -1);
            const bool coloured = s->Visible() && m_options->contains(xoUseBuildColours);
            const TColor fill = coloured ? s->Color() : plat::ColorToRGB(plat::clBtnFace);
            p.fillRect(r, plat::ToQColor(fill));
            p.setPen(palette().mid().color());
            p.drawRect(r);
            QColor text = TGraphicUtils::isColorDark(fill) ? Qt::white : Qt::black;
            if (!s->Visible())
                text = QColor(169, 169, 169);
            QFont f = font();
            f.setBold(i == currentIndex());
            p.setFont(f);
            p.setPen(text);
            p.drawText(r, Qt::AlignCenter, tabText(i));
        }
    }

private:
    const TOutputStreamList* m_lines;
    const TXLSImportOptions* m_options;
};

namespace {

// Changes the family and leaves size and weight of the base font; a value without a case gets the
// dialog font.
QFont OutputFont(TOutputFont f, const QFont& base)
{
    QFont font = base;
    switch (f) {
    case ofMono: font.setFamily(QStringLiteral("Courier New")); break;
    case ofSerif: font.setFamily(QStringLiteral("Times New Roman")); break;
    default: font.setFamily(QStringLiteral("MS Shell Dlg 2")); break;
    }
    return font;
}

// Gives the cells behind an entry. The result is nullptr for an index outside the list and for an
// entry with another kind of object, so callers test once for both.
TOutputCellList* EntryCells(const TOutputStrings* out, int i)
{
    return i >= 0 && i < out->Count() ? dynamic_cast<TOutputCellList*>(out->Objects(i)) : nullptr;
}


} // namespace

// Works out the badge of an entry, either its number counted from 1 or its quantity. The first
// item is the data cell, so the search for a repeats cell starts at the second; with none found
// the default holds. Index 4 gives "5" as number; with a repeats cell of 3 it gives "3".
QString OutputBadgeText(const TOutputStream& aStream, int aIndex)
{
    if (!aStream.Selected()->Options().contains(ooShowQuantity))
        return QString::number(aIndex + 1);
    int64_t q = aStream.Quantity()->DefaultQuantity();
    if (const TOutputCellList* cells = EntryCells(aStream.Output(), aIndex))
        for (size_t k = 1; k < cells->Items.size(); ++k)
            if (auto* qc = dynamic_cast<TQuantityCell*>(cells->Items[k])) {
                q = qc->Quantity();
                break;
            }
    return QString::number(q);
}

// An output entry: its background by the cell behind it, the interleave
// corner, the text, the line-number or quantity badge and the grid line.
class TOutputEntryDelegate : public QStyledItemDelegate {
public:
    // Takes a function rather than a line, so the delegate follows the selected line without being
    // told of a switch.
    TOutputEntryDelegate(std::function<TOutputStream*()> stream, QObject* parent)
        : QStyledItemDelegate(parent), m_stream(std::move(stream))
    {
    }
    void paint(QPainter* p, const QStyleOptionViewItem& o, const QModelIndex& index) const override
    {
        TOutputStream* s = m_stream();
        if (!s)
            return;
        const TOutputStrings* out = s->Output();
        const int i = index.row();
        // The model may briefly count more rows than the line has entries, for instance just after
        // a switch; such a row stays empty.
        if (i >= out->Count())
            return;
        const TCellList* list = s->Selected();
        const TOutputCellList* cells = EntryCells(out, i);
        const auto* first = cells && !cells->Items.empty() ? dynamic_cast<TSelectedCell*>(cells->Items.front()) : nullptr;
        const bool interleaved = first && first->InterleaveMode() == cilInterleaved;
        QColor bg = o.palette.base().color();
        if (first)
            bg = list->Interleave() && interleaved ? QColor(250, 218, 94) : QColor(255, 255, 49);
        // The highlight comes last and so replaces the colour of the cell kind. The text colour is
        // later chosen from the final background.
        if (o.state & QStyle::State_Selected)
            bg = o.palette.highlight().color();
        const QRect r = o.rect;
        p->fillRect(r, bg);
        // Interleaving is off but the cell is meant for it: a corner shows this, while a full
        // background would suggest that it takes effect.
        if (!list->Interleave() && interleaved) {
            QPolygon tri;
            tri << QPoint(r.left(), r.top() + r.height() / 4) << r.bottomLeft()
                << QPoint(r.left() + r.height() * 3 / 4, r.bottom());
            p->setPen(Qt::NoPen);
            p->setBrush(QColor(250, 218, 94));
            p->drawPolygon(tri);
        }
        const bool dark = TGraphicUtils::isColorDark(plat::RGB(bg.red(), bg.green(), bg.blue()));
        p->setFont(o.font);
        p->setPen(dark ? Qt::white : Qt::black);
        p->drawText(r.adjusted(4, 0, 0, 0), Qt::AlignLeft | Qt::AlignVCenter, out->Strings(i));
        const TXLSOptions opts = list->Options();
        if (opts.contains(ooShowLineNumber) || opts.contains(ooShowQuantity)) {
            const bool qty = opts.contains(ooShowQuantity);
            const QString badge = OutputBadgeText(*s, i);
            // The badge is as wide as the largest value in the list, so the badges of all rows
            // line up: with 1200 entries row 7 gets the width of "1200". The entry's own quantity
            // is included in case it exceeds the maximum.
            const QString widest = qty ? QString::number(std::max<int64_t>(s->Quantity()->Max(), badge.toLongLong()))
                                       : QString::number(out->Count());
            QFont bf(QStringLiteral("Arial Narrow"));
            bf.setPointSize(o.font.pointSize() > 0 ? o.font.pointSize() : 9);
            p->setFont(bf);
            const int w = QFontMetrics(bf).horizontalAdvance(widest) + 4;
            const QRect b(r.right() - w + 1, r.top(), w, r.height());
            const TColor fill = qty ? plat::RGB(135, 206, 250) : plat::RGB(80, 200, 120);
            p->fillRect(b, plat::ToQColor(fill));
            p->setPen(TGraphicUtils::isColorDark(fill) ? Qt::white : Qt::black);
            p->drawText(b.adjusted(0, 0, -2, 0), Qt::AlignRight | Qt::AlignVCenter, badge);
        }
        if (opts.contains(ooDrawHorzGridLine)) {
            p->setPen(o.palette.mid().color());
            p->drawLine(r.topLeft(), r.topRight());
        }
    }
    // Needs no look at the entry, which suits the list's uniform item sizes and keeps long outputs
    // quick.
    QSize sizeHint(const QStyleOptionViewItem&, const QModelIndex&) const override { return QSize(10, ItemHeight); }
    // Set by RebuildOutput from the font and view style before the new entries are shown.
    int ItemHeight = 20;

private:
    std::function<TOutputStream*()> m_stream;
};

// A prefix or suffix entry: its short summary, grey when the whole list is
// off; an enabled entry shows its state mark (prefix: right end, suffix:
// left end, text after it).
class TDecoratorDelegate : public QStyledItemDelegate {
public:
    TDecoratorDelegate(std::function<TCellDecoratorList*()> list, bool suffix, QObject* parent)
        : QStyledItemDelegate(parent), m_list(std::move(list)), m_suffix(suffix)
    {
    }
    // The click area tested in eventFilter uses the same width as a plain number, so the two have
    // to be changed together.
    static constexpr int IconWidth = 16;
    void paint(QPainter* p, const QStyleOptionViewItem& o, const QModelIndex& index) const override
    {
        TCellDecoratorList* l = m_list();
        // Rows without an entry are left blank; the model and the list can differ while entries
        // are removed or swapped.
        if (!l || index.row() >= l->Count())
            return;
        const TBaseCellDecorator* d = l->items(index.row());
        const bool selected = o.state & QStyle::State_Selected;
        const QColor bg = selected ? o.palette.highlight().color() : o.palette.base().color();
        p->fillRect(o.rect, bg);
        QColor fg = TGraphicUtils::isColorDark(plat::RGB(bg.red(), bg.green(), bg.blue())) ? Qt::white
                                                                                            : o.palette.text().color();
        // The whole list is off, so its entries turn grey even if they are enabled themselves.
        if (!l->Enabled())
            fg = o.palette.color(QPalette::Disabled, QPalette::Text);
        QRect text = o.rect.adjusted(2, 0, 0, 0);
        if (d->Enabled()) {
            // The mark faces the output list, which lies to the right of the prefixes and to the
            // left of the suffixes.
            const QRect icon = m_suffix ? QRect(o.rect.left(), o.rect.top(), IconWidth, o.rect.height())
                                        : QRect(o.rect.right() - IconWidth + 1, o.rect.top(), IconWidth, o.rect.height());
            p->setPen(QPen(QColor(0, 128, 0), 2));
            const QPoint c = icon.center();
            p->drawLine(c + QPoint(-4, 0), c + QPoint(-1, 3));
            p->drawLine(c + QPoint(-1, 3), c + QPoint(4, -3));
            if (m_suffix)
                text.setLeft(icon.right() + 3);
        }
        p->setPen(fg);
        p->drawText(text, Qt::AlignLeft | Qt::AlignVCenter, d->ShortSummary());
    }
    QSize sizeHint(const QStyleOptionViewItem& o, const QModelIndex& i) const override
    {
        return QStyledItemDelegate::sizeHint(o, i).expandedTo(QSize(0, 20));
    }

private:
    std::function<TCellDecoratorList*()> m_list;
    bool m_suffix;
};

// Builds the output side: line tabs, toolbar, the three lists and their menus. It also adds
// commands to the right toolbar, so that has to exist. The lists hold no data: models and
// delegates ask the selected line whenever something is drawn.
void TfrmXLSImp::BuildOutputPanel(QWidget* right)
{
    auto* rightLayout = new QVBoxLayout(right);
    rightLayout->setContentsMargins(0, 0, 0, 0);
    rightLayout->setSpacing(2);
    lblOutputHeader = new QLabel(QStringLiteral("Output sort by:"), right);
    lblOutputHeader->setAutoFillBackground(true);
    lblOutputHeader->setContentsMargins(6, 4, 6, 4);
    tabLines = new TLineTabBar(right, &fOutputStreams, &fOptions);
    tabLines->setFixedHeight(26);
    tabLines->setContextMenuPolicy(Qt::CustomContextMenu);
    mnuLines = new QMenu(this);
    actRenameOutput = mnuLines->addAction(QStringLiteral("Rename Output..."));
    actAddOutput = mnuLines->addAction(QStringLiteral("Add Output Stream"));
    actAddOutput->setToolTip(QStringLiteral("Adds a new output stream"));
    actRemoveOutput = mnuLines->addAction(QStringLiteral("Remove Output Stream"));
    actRemoveOutput->setToolTip(QStringLiteral("Remove selected output stream"));
    // One action for both the tab menu and the toolbar, so UpdateControls shows or hides it in
    // both places at once.
    actCopyMove = new QAction(QStringLiteral("Copy/Move"), this);
    actCopyMove->setToolTip(QStringLiteral("Copy or Move Data Between Lines|Allows label data output, cell selections and "
                                           "data transformations to be copied or moved between label lines|20"));
    mnuLines->addAction(actCopyMove);
    connect(tabLines, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& p) { mnuLines->popup(tabLines->mapToGlobal(p)); });

    tbrOutput = new QToolBar(right);
    tbrOutput->setToolButtonStyle(Qt::ToolButtonTextOnly);
    actClearSelections = tbrOutput->addAction(QStringLiteral("Clear..."));
    actShuffle = tbrOutput->addAction(QStringLiteral("Transform"));
    actIntervalText = tbrOutput->addAction(QStringLiteral("Insert Text"));
    tbrOutput->addAction(actCopyMove);
    for (QAction* a : tbrOutput->actions())
        a->setIconText(a->text());

    auto* decoHeader = new QHBoxLayout;
    decoHeader->setContentsMargins(2, 0, 2, 0);
    chkPrefix = new QCheckBox(QStringLiteral("Prefix"));
    btnPrefix = new plat::Button(QStringLiteral("Prefix..."));
    btnSwap = new plat::Button(QStringLiteral("Swap"));
    chkSuffix = new QCheckBox(QStringLiteral("Suffix"));
    btnSuffix = new plat::Button(QStringLiteral("Suffix..."));
    btnPrefix->setToolTip(QStringLiteral("Add Prefix Text|Allows adding a prefix and separator to each label data output entry|21"));
    btnSuffix->setToolTip(QStringLiteral("Add Suffix Text|Allows adding a prefix and separator to each label data output entry|21"));
    btnSwap->setToolTip(QStringLiteral("Swap Suffix & Prefix|The prefixes become the suffixes and vice versa|22"));
    for (plat::Button* b : {btnPrefix, btnSwap, btnSuffix}) {
        // A button's hint is its size: give it its text's, or the row asks
        // for three unshown buttons' 640 pixels each.
        b->resize(b->QPushButton::sizeHint().width(), 24);
        b->setAutoDefault(false);
        b->setFixedHeight(24);
        b->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    }
    decoHeader->addWidget(chkPrefix);
    decoHeader->addWidget(btnPrefix);
    decoHeader->addStretch();
    decoHeader->addWidget(btnSwap);
    decoHeader->addStretch();
    decoHeader->addWidget(btnSuffix);
    decoHeader->addWidget(chkSuffix);

    lblMergeWarning = new QLabel(QStringLiteral("Warning: \"Allow merge by col\" is set (in options)"), right);
    lblMergeWarning->setAutoFillBackground(true);
    QPalette mw = lblMergeWarning->palette();
    mw.setColor(QPalette::Window, QColor(205, 92, 92));
    mw.setColor(QPalette::WindowText, Qt::white);
    lblMergeWarning->setPalette(mw);
    lblMergeWarning->setContentsMargins(6, 2, 6, 2);
    lblMergeWarning->hide();
    // A label sends no click signal, so eventFilter watches for the click that opens the options.
    lblMergeWarning->installEventFilter(this);

    // Makes one of the two side lists and stores its model through the reference. The model is a
    // child of its view and goes with it.
    auto makeList = [this, right](TVirtualListModel*& model) {
        auto* v = new QListView(right);
        model = new TVirtualListModel(v);
        v->setModel(model);
        v->setUniformItemSizes(true);
        v->setSelectionMode(QAbstractItemView::SingleSelection);
        v->setEditTriggers(QAbstractItemView::NoEditTriggers);
        QPalette pal = v->palette();
        pal.setColor(QPalette::Base, QColor(255, 253, 208));
        v->setPalette(pal);
        return v;
    };
    lstPrefix = makeList(fPrefixModel);
    lstSuffix = makeList(fSuffixModel);
    lstOutput = new QListView(right);
    fOutputModel = new TVirtualListModel(lstOutput);
    // Tests the index because a view may ask for a row of the previous output before the count has
    // been corrected.
    fOutputModel->Text = [this](int i) {
        const TOutputStrings* out = fSelectedOutputStream ? fSelectedOutputStream->Output() : nullptr;
        return out && i < out->Count() ? out->Strings(i) : QString();
    };
    lstOutput->setModel(fOutputModel);
    lstOutput->setUniformItemSizes(true);
    lstOutput->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // The lambda reads the member at each call and so gives the line selected at that time.
    lstOutput->setItemDelegate(new TOutputEntryDelegate([this] { return fSelectedOutputStream; }, lstOutput));
    lstOutput->viewport()->installEventFilter(this);
    fPrefixModel->Text = [this](int i) {
        TCellDecoratorList* l = DecoratorList(false);
        return l && i < l->Count() ? l->items(i)->ShortSummary() : QString();
    };
    fSuffixModel->Text = [this](int i) {
        TCellDecoratorList* l = DecoratorList(true);
        return l && i < l->Count() ? l->items(i)->ShortSummary() : QString();
    };
    lstPrefix->setItemDelegate(new TDecoratorDelegate([this] { return DecoratorList(false); }, false, lstPrefix));
    lstSuffix->setItemDelegate(new TDecoratorDelegate([this] { return DecoratorList(true); }, true, lstSuffix));
    for (QListView* l : {lstPrefix, lstSuffix}) {
        l->setFixedWidth(90);
        l->setContextMenuPolicy(Qt::CustomContextMenu);
        l->viewport()->installEventFilter(this);
    }
    pnlOutputArea = new QWidget(right);
    auto* lists = new QHBoxLayout(pnlOutputArea);
    lists->setContentsMargins(0, 0, 0, 0);
    lists->setSpacing(0);
    lists->addWidget(lstPrefix);
    lists->addWidget(lstOutput, 1);
    lists->addWidget(lstSuffix);

    auto* footer = new QHBoxLayout;
    footer->setContentsMargins(4, 0, 4, 0);
    lblLabels = new QLabel(QStringLiteral("Labels: 0"));
    imgOutputWarning = new QLabel;
    imgOutputWarning->setPixmap(style()->standardIcon(QStyle::SP_MessageBoxWarning).pixmap(18, 18));
    imgOutputWarning->setToolTip(QStringLiteral("More than 10000 labels"));
    imgOutputWarning->hide();
    footer->addWidget(lblLabels);
    footer->addWidget(imgOutputWarning);
    footer->addStretch();

    rightLayout->addWidget(lblOutputHeader);
    rightLayout->addWidget(tabLines);
    rightLayout->addWidget(tbrOutput);
    rightLayout->addLayout(decoHeader);
    rightLayout->addWidget(lblMergeWarning);
    rightLayout->addWidget(pnlOutputArea, 1);
    pnlOutputInfo = new TInfoBox(right);
    rightLayout->addWidget(pnlOutputInfo, 1);
    rightLayout->addLayout(footer);

    // Commands of the right toolbar and the output menu.
    actMerge = tbrRight->addAction(QStringLiteral("Merge"));
    actMerge->setCheckable(true);
    actMerge->setToolTip(QStringLiteral(
        "Merging Cell Data|Merge cell data to form a single item in the label data output from multiple selected "
        "cells.\r\nThe horizontal or vertical direction of the merge is adjusted using the column or row sort order\r\n |9"));
    actClearSelectionsAll = tbrRight->addAction(QStringLiteral("Clear all..."));
    actClearSelectionsAll->setToolTip(QStringLiteral(
        "Clear Selections & Other Data|Allows you to remove cell selections and other data transformations. You can "
        "select what you want to clear and from where|17"));
    for (QAction* a : {actMerge, actClearSelectionsAll})
        a->setIconText(a->text());
    actInterleaveOutput = new QAction(QStringLiteral("Turn Interleaving On/Off"), this);
    actInterleaveOutput->setCheckable(true);
    actInterleaveOutput->setToolTip(QStringLiteral(
        "Interleaving Cells|If you have selected interleaving cells (see Interleave Mode button) this will \r\ntoggle "
        "the interleaving (alternating output) of those cells with normal selected cells\r\n |10"));
    actTransformedAndOriginal = new QAction(QStringLiteral("Interleave Transformed with Original"), this);
    actTransformedAndOriginal->setCheckable(true);
    actTransformedAndOriginal->setToolTip(
        QStringLiteral("When enabled, original label data will be interleaved with transformed label data."));
    actFrontSettings = new QAction(QStringLiteral("Prefix Settings..."), this);
    actBackSettings = new QAction(QStringLiteral("Suffix Settings..."), this);
    actSwitchFrontBack = new QAction(QStringLiteral("Swap"), this);
    actOutputEditCopy = new QAction(QStringLiteral("&Copy Output to Clipboard"), this);
    actOutputEditCopy->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_C));
    // The shortcut works while the output list has the focus, so Ctrl+C keeps its usual meaning in
    // other controls.
    actOutputEditCopy->setShortcutContext(Qt::WidgetWithChildrenShortcut);
    actOutputEditCopy->setToolTip(QStringLiteral("Copies the selection and puts it on the Clipboard"));
    lstOutput->addAction(actOutputEditCopy);
    actRefresh = new QAction(QStringLiteral("Refresh Output"), this);
    actRefresh->setToolTip(QStringLiteral("Refresh|Recalculates the label data output. "));
    actClearSelections->setToolTip(QStringLiteral(
        "Clear Selections && Other Data|Allows you to remove cell selections and other data transformations. \r\nYou "
        "can select what you want to clear and from which worksheet(s)\r\n |17"));
    actShuffle->setToolTip(QStringLiteral(
        "Tranformation of Output Data|Allows the entries in the label data output to be transformed \r\nby character "
        "positioning for tasks like cross-ferruling\r\n |18"));
    actIntervalText->setToolTip(QStringLiteral(
        "Insert Text|Allows custom text entries to be inserted at selected positions within the output, \r\nfor "
        "example a text every 12th label\r\n |19"));

    mnuOutput = new QMenu(this);
    mnuOutput->addAction(actMerge);
    mnuOutput->addAction(actInterleaveOutput);
    mnuOutput->addAction(actTransformedAndOriginal);
    mnuOutput->addSeparator();
    QAction* aTransform = mnuOutput->addAction(QStringLiteral("Transform..."));
    QAction* aInsert = mnuOutput->addAction(QStringLiteral("Insert Text..."));
    mnuOutput->addAction(actBackSettings);
    mnuOutput->addAction(actFrontSettings);
    QAction* aCopyMove = mnuOutput->addAction(QStringLiteral("Copy/Move..."));
    mnuOutput->addSeparator();
    mnuOutput->addAction(actOutputEditCopy);
    mnuOutput->addAction(actRefresh);
    mnuOutput->addAction(actOptions);
    lstOutput->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(lstOutput, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& p) { mnuOutput->popup(lstOutput->viewport()->mapToGlobal(p)); });

    mnuDecorators = new QMenu(this);
    QAction* aAddSeq = mnuDecorators->addAction(QStringLiteral("Add &Alpha/numeric sequence"));
    QAction* aAddSep = mnuDecorators->addAction(QStringLiteral("Add &Separator"));
    QAction* aEdit = mnuDecorators->addAction(QStringLiteral("Edit"));
    QAction* aDelete = mnuDecorators->addAction(QStringLiteral("&Delete entry"));
    QAction* aUp = mnuDecorators->addAction(QStringLiteral("Move Up"));
    QAction* aDown = mnuDecorators->addAction(QStringLiteral("Move Down"));
    for (QListView* l : {lstPrefix, lstSuffix})
        connect(l, &QWidget::customContextMenuRequested, this, [this, l, aEdit, aDelete, aUp, aDown](const QPoint& p) {
            // Remembers which list the menu was opened on; the commands run later and read it
            // then. One menu thus serves both lists.
            fDecoratorListBox = l;
            const int row = l->currentIndex().isValid() ? l->currentIndex().row() : -1;
            const int n = l->model()->rowCount();
            aEdit->setEnabled(row >= 0);
            aDelete->setEnabled(row >= 0);
            // The first entry cannot go up and the last cannot go down: with three entries, row 0
            // allows down and row 2 allows up.
            aUp->setEnabled(row > 0);
            aDown->setEnabled(row >= 0 && row < n - 1);
            mnuDecorators->popup(l->viewport()->mapToGlobal(p));
        });
    // Read when a command runs, not when it is connected, so it gives the entry current at that
    // time, or -1 for none.
    auto current = [this] {
        return fDecoratorListBox && fDecoratorListBox->currentIndex().isValid() ? fDecoratorListBox->currentIndex().row()
                                                                                : -1;
    };
    auto suffix = [this] { return fDecoratorListBox == lstSuffix; };
    connect(aAddSeq, &QAction::triggered, this, [this, suffix] { AddDecorator(suffix(), true); });
    connect(aAddSep, &QAction::triggered, this, [this, suffix] { AddDecorator(suffix(), false); });
    connect(aEdit, &QAction::triggered, this, [this, suffix, current] {
        TCellDecoratorList* l = DecoratorList(suffix());
        const int i = current();
        // The index is tested against the list as well, and a cancelled edit leads to no rebuild.
        if (l && i >= 0 && i < l->Count() && EditDecorator(l->items(i)))
            RebuildOutput();
    });
    connect(aDelete, &QAction::triggered, this, [this, suffix, current] { DeleteDecorator(suffix(), current()); });
    connect(aUp, &QAction::triggered, this, [this, suffix, current] { MoveDecorator(suffix(), current(), -1); });
    connect(aDown, &QAction::triggered, this, [this, suffix, current] { MoveDecorator(suffix(), current(), 1); });
    for (QListView* l : {lstPrefix, lstSuffix})
        connect(l, &QListView::doubleClicked, this, [this, l](const QModelIndex& i) {
            TCellDecoratorList* list = DecoratorList(l == lstSuffix);
            if (list && i.row() < list->Count() && EditDecorator(list->items(i.row())))
                RebuildOutput();
        });

    connect(actRenameOutput, &QAction::triggered, this, [this] { RenameOutputStream(); });
    connect(actAddOutput, &QAction::triggered, this, [this] { AddOutputStream(); });
    connect(actRemoveOutput, &QAction::triggered, this, [this] { RemoveOutputStream(); });
    connect(actCopyMove, &QAction::triggered, this, [this] { CopyMoveLines(); });
    connect(aCopyMove, &QAction::triggered, this, [this] { CopyMoveLines(); });
    connect(actClearSelections, &QAction::triggered, this, [this] { ClearSelections(false); });
    connect(actClearSelectionsAll, &QAction::triggered, this, [this] { ClearSelections(true); });
    connect(actShuffle, &QAction::triggered, this, [this] { Transform(); });
    connect(aTransform, &QAction::triggered, this, [this] { Transform(); });
    connect(actIntervalText, &QAction::triggered, this, [this] { InsertText(); });
    connect(aInsert, &QAction::triggered, this, [this] { InsertText(); });
    connect(actMerge, &QAction::triggered, this, [this] { ToggleMerge(); });
    connect(actInterleaveOutput, &QAction::triggered, this, [this] { ToggleInterleave(); });
    connect(actTransformedAndOriginal, &QAction::triggered, this, [this] { ToggleTransformedAndOriginal(); });
    connect(actOutputEditCopy, &QAction::triggered, this, [this] { CopyOutputToClipboard(); });
    connect(actRefresh, &QAction::triggered, this, [this] { RebuildOutput(); });
    connect(actFrontSettings, &QAction::triggered, this, [this] { ManageDecorators(false); });
    connect(actBackSettings, &QAction::triggered, this, [this] { ManageDecorators(true); });
    btnPrefix->OnClick = [this] { ManageDecorators(false); };
    btnSuffix->OnClick = [this] { ManageDecorators(true); };
    btnSwap->OnClick = [this] { SwapDecorators(); };
    connect(actSwitchFrontBack, &QAction::triggered, this, [this] { SwapDecorators(); });
    // Listens to clicked because RefreshDecoratorLists sets the check itself; that must not come
    // back as a command of the user.
    connect(chkPrefix, &QCheckBox::clicked, this, [this](bool on) { SetDecoratorsEnabled(false, on); });
    connect(chkSuffix, &QCheckBox::clicked, this, [this](bool on) { SetDecoratorsEnabled(true, on); });
    connect(lstOutput, &QListView::clicked, this, [this](const QModelIndex& i) { ClickOutputEntry(i.row()); });
    connect(lstOutput, &QListView::doubleClicked, this, [this](const QModelIndex& i) { DoubleClickOutputEntry(i.row()); });
}

// The result is nullptr only while no line is selected. The list belongs to the line, so it should
// be fetched again after a switch instead of being kept.
TCellDecoratorList* TfrmXLSImp::DecoratorList(bool aSuffix) const
{
    if (!fSelectedOutputStream)
        return nullptr;
    TCellDecoratorSet* d = fSelectedOutputStream->Decorators();
    return aSuffix ? d->Suffixes() : d->Prefixes();
}

int TfrmXLSImp::OutputListCount() const
{
    return fOutputModel->Count();
}

QString TfrmXLSImp::OutputListText(int aIndex) const
{
    return fOutputModel->data(fOutputModel->index(aIndex), Qt::DisplayRole).toString();
}

// Computes the entries of the selected line and adapts everything that depends on them: counts,
// widths, item height, warnings and the Import button. The flag bars a second run, which could
// start from handlers or from events processed on the way. User input is held back until the
// method ends.
void TfrmXLSImp::RebuildOutput()
{
    if (!fSelectedOutputStream || fRebuilding)
        return;
    TOutputStream* s = fSelectedOutputStream;
    const plat::DeferUserInput holdInput;
    // Keeps the grid from being used while events are processed; it is enabled again on the normal
    // and on the failing way out.
    grdWorksheet->setEnabled(false);
    fRebuilding = true;
    const QFont font = OutputFont(FWorkBook->FontStyle(), this->font());
    QElapsedTimer timer;
    timer.start();
    // Runs just before the entries are replaced. It notes the topmost visible row, resets the
    // width measurement and empties the model, so that the view does not read entries that are
    // going away.
    const TXLSNotifyEvent before = [this, s, &font](TObjectBase*) {
        lstOutput->setFont(font);
        const QModelIndex top = lstOutput->indexAt(QPoint(1, 1));
        fCurOutputTopIndex = top.isValid() ? top.row() : -1;
        const QFontMetrics fm(font);
        // A short sample gives the least width; the texts of enabled intervals are measured here
        // too.
        fMaxControlWidth = fm.horizontalAdvance(QStringLiteral("SAMPLE"));
        TIntervalTextList* iv = s->Selected()->Intervals();
        for (int i = 0; i < iv->Count(); ++i)
            if (iv->items(i)->Enabled())
                if (auto* n = iv->NthOutput(i))
                    fMaxControlWidth = std::max(fMaxControlWidth, fm.horizontalAdvance(n->Text()));
        QApplication::setOverrideCursor(Qt::WaitCursor);
        fOutputModel->SetCount(0);
        // Points into the output that is about to be replaced, so it must not be kept.
        fSelectedOutputCellList = nullptr;
        // Paint and timer events may run; user input waits (holdInput).
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    };
    const QFontMetrics fm(font);
    // Called for each text, so the widest is known at the end without a second pass.
    const TCellOutputEvent each = [this, &fm](TObjectBase*, const QString& text, TObjectBase*) {
        fMaxControlWidth = std::max(fMaxControlWidth, fm.horizontalAdvance(text));
    };
    int labels = 0;
    int64_t ms = 0;
    const TCellAfterOutputEvent after = [&labels, &ms](TObjectBase*, int n, int64_t e) {
        labels = n;
        ms = e;
    };
    // If computing fails, cursor, grid and flag are put back before the exception goes on; with
    // the flag left set no later rebuild would run.
    try {
        s->Output()->UpdateFrom(s->Selected(), s->Quantity(), s->Decorators(), before, after, each);
    } catch (...) {
        QApplication::restoreOverrideCursor();
        grdWorksheet->setEnabled(true);
        fRebuilding = false;
        throw;
    }
    const int N = s->Output()->Count();
    // The time reported by the computation is used if it is above 0, otherwise the time measured
    // here, which includes the preparation.
    fStatusText = QStringLiteral("%1 labels in %2ms").arg(N).arg(ms > 0 ? ms : timer.elapsed());
    lblMessage->setText(fStatusText);
    lblLabels->setText(QStringLiteral("Labels: %1").arg(N));
    // Item height: "Wy" plus the view style's gap.
    const int gap = FWorkBook->ViewStyle() == xovTight ? 1 : FWorkBook->ViewStyle() == xovRelaxed ? 10 : 4;
    // Set before the count, so the list lays out the new rows with the new height. With a text
    // height of 16 the tight, normal and relaxed styles give 17, 20 and 26.
    static_cast<TOutputEntryDelegate*>(lstOutput->itemDelegate())->ItemHeight = fm.boundingRect(QStringLiteral("Wy")).height() + gap;
    fOutputModel->SetCount(N);
    // From 10001 entries there is a warning, and from 50000 on importing is not possible.
    imgOutputWarning->setVisible(N > 10000);
    btnImport->setEnabled(N < 50000);
    const TCellList* list = s->Selected();
    const TCellListSortOrder order = list->SortOrder();
    // The warning concerns merged output sorted by column first, so it needs the option, a merge
    // mode and one of the two column orders together.
    lblMergeWarning->setVisible(list->Options().contains(ooAllowMergeByCol) && list->MergeMode() != clmmNone
                                && (order == clsoColRow || order == clsoSheetColRow));
    SetOutputWidth();
    // Returns to the row that was on top before, if the new output still reaches that far.
    if (fCurOutputTopIndex >= 0 && fCurOutputTopIndex < N)
        lstOutput->scrollTo(fOutputModel->index(fCurOutputTopIndex), QAbstractItemView::PositionAtTop);
    if (list->Transforms()->OutputMode() == tomOriginalAndTransformed)
        actTransformedAndOriginal->setChecked(true);
    // Cleared before the controls are updated, since the entries are complete now.
    fRebuilding = false;
    UpdateControls();
    QApplication::restoreOverrideCursor();
    grdWorksheet->setEnabled(true);
    lstOutput->viewport()->update();
    (void)labels;
}

// Sets the least width of the output list. A wanted 420 in a window 1312 wide stays 420, as half
// the window is 656; if an earlier output needed 500, that is kept, so the list does not jump back
// and forth. The names of the line tabs must fit too, and half the window remains the limit.
void TfrmXLSImp::SetOutputWidth()
{
    if (!fSelectedOutputStream)
        return;
    const QFontMetrics fm(lstOutput->font());
    int a = lstOutput->verticalScrollBar()->sizeHint().width() + fMaxControlWidth + 8;
    if (fSelectedOutputStream->Selected()->SequenceNumberDisplay() != sndNone)
        a += fm.horizontalAdvance(QString::number(fSelectedOutputStream->Output()->Count()));
    int b = std::min(a, width() / 2);
    QStringList names;
    for (int i = 0; i < tabLines->count(); ++i)
        names << tabLines->tabText(i);
    b = std::max(b, fm.horizontalAdvance(names.join(QStringLiteral(", "))));
    fOutputWidthHighWatermark = std::max(fOutputWidthHighWatermark, b);
    lstOutput->setMinimumWidth(std::min(fOutputWidthHighWatermark, std::max(width() / 2, 120)));
}

// Brings commands, header and side lists in line with the state. The first part needs no line and
// runs even while LoadMacro replaces them; the rest stops without a selected line. It changes no
// data and may be called as often as needed.
void TfrmXLSImp::UpdateControls()
{
    const bool haveSheet = CurrentWorksheet() != nullptr;
    actFind->setEnabled(haveSheet);
    actSaveAs->setEnabled(FWorkBook->Count() > 0);
    actSorting->setEnabled(fSelectedOutputStream != nullptr);
    const bool change = fOptions.contains(xoAllowChangeOutputs);
    actAddOutput->setVisible(change);
    actRemoveOutput->setVisible(change);
    actRenameOutput->setVisible(change);
    actCopyMove->setVisible(fOutputStreams.size() > 1);
    TOutputStream* s = fSelectedOutputStream;
    if (!s)
        return;
    const TCellList* list = s->Selected();
    actInterleaveOutput->setChecked(list->Interleave());
    const bool merged = list->MergeMode() == clmmMergePerSheet || list->MergeMode() == clmmMergeAcrossSheets;
    actMerge->setChecked(merged);
    // The toolbar button keeps its own font, so it has to be set as well as the action's. A
    // command can be in either toolbar, and the lookup gives nothing for the other one.
    auto bold = [this](QAction* a, bool on) {
        QFont f = a->font();
        f.setBold(on);
        a->setFont(f);
        if (QWidget* w = tbrOutput->widgetForAction(a))
            w->setFont(f);
        if (QWidget* w = tbrRight->widgetForAction(a))
            w->setFont(f);
    };
    bold(actMerge, merged);
    bold(actShuffle, list->Transforms()->Count() > 0 && list->Transforms()->Enabled());
    bold(actIntervalText, list->Intervals()->ActiveCount() > 0);
    const bool hasTransforms = list->Transforms()->Count() > 0 && list->Transforms()->Enabled();
    actTransformedAndOriginal->setVisible(hasTransforms);
    actTransformedAndOriginal->setEnabled(hasTransforms);
    // Interleaving needs interleaved cells, and it is not offered while merging is combined with
    // active transforms.
    actInterleaveOutput->setEnabled(list->InterleavedCount() > 0
                                    && !(list->MergeMode() != clmmNone && hasTransforms));
    RefreshDecoratorLists();
    btnSwap->setEnabled(s->Decorators()->CanSwitch());
    QString orderName;
    switch (list->SortOrder()) {
    case clsoColRow:
    case clsoSheetColRow: orderName = QStringLiteral("Column, then Row"); break;
    case clsoRowCol:
    case clsoSheetRowCol: orderName = QStringLiteral("Row, then Column"); break;
    case clsoSequence: orderName = QStringLiteral("Selection Order"); break;
    case clsoAlpha: orderName = QStringLiteral("Alphanumerical Order"); break;
    }
    lblOutputHeader->setText(QStringLiteral("Output sorted by %1%2")
                                 .arg(orderName, list->MergeMode() != clmmNone ? QStringLiteral(" (merged)") : QString()));
    QPalette p = lblOutputHeader->palette();
    if (fOptions.contains(xoUseBuildColours)) {
        p.setColor(QPalette::Window, plat::ToQColor(LineColor()));
        p.setColor(QPalette::WindowText, TGraphicUtils::isColorDark(LineColor()) ? Qt::white : Qt::black);
    } else {
        p.setColor(QPalette::Window, palette().button().color());
        p.setColor(QPalette::WindowText, palette().windowText().color());
    }
    lblOutputHeader->setPalette(p);
    tabLines->update();
}

// Shows the state of both side lists. A list that is off is narrowed to 0 instead of hidden and
// its commands are disabled. The counts are set here, after entries were added, removed or
// swapped.
void TfrmXLSImp::RefreshDecoratorLists()
{
    TCellDecoratorList* pre = DecoratorList(false);
    TCellDecoratorList* suf = DecoratorList(true);
    if (!pre || !suf)
        return;
    fPrefixModel->SetCount(pre->Count());
    fSuffixModel->SetCount(suf->Count());
    lstPrefix->setFixedWidth(pre->Enabled() ? 90 : 0);
    lstSuffix->setFixedWidth(suf->Enabled() ? 90 : 0);
    chkPrefix->setChecked(pre->Enabled());
    chkSuffix->setChecked(suf->Enabled());
    btnPrefix->setEnabled(pre->Enabled());
    btnSuffix->setEnabled(suf->Enabled());
    actFrontSettings->setEnabled(pre->Enabled());
    actBackSettings->setEnabled(suf->Enabled());
    lstPrefix->viewport()->update();
    lstSuffix->viewport()->update();
}

// Adds a line at the end and makes it current. The first one added to a single line gets colour
// index 1, the name "Row 2" and the line number 2.
void TfrmXLSImp::AddOutputStream()
{
    const bool hadTabs = tabLines->count() > 0;
    TOutputStream* s = NewStream(TGraphicUtils::getLineColour(int(fOutputStreams.size())),
                                 QStringLiteral("Row %1").arg(fOutputStreams.size() + 1));
    s->SetLineNumber(int(fOutputStreams.size()));
    // The first line had the neutral grey of a single line; now that there are two, it needs a
    // colour of its own to be told apart.
    if (!hadTabs && fOutputStreams.size() == 2)
        fOutputStreams.front()->SetColor(TGraphicUtils::getLineColour(0));
    fSelectedOutputStream = s;
    RebuildLineTabs();
    ActivateStream(int(fOutputStreams.size()) - 1);
}

// Removes the line of the current tab after a question if it has entries. The last remaining line
// cannot go, as the window needs one to work on.
void TfrmXLSImp::RemoveOutputStream()
{
    // A single line has no tab: it is the one meant.
    const int i = tabLines->count() == 0 ? LineIndex(fSelectedOutputStream) : tabLines->currentIndex();
    if (i < 0 || i >= int(fOutputStreams.size()))
        return;
    if (fOutputStreams.size() == 1) {
        ShowInfoOK(QStringLiteral("Cannot delete this output stream.  You must have at least one output stream. "));
        return;
    }
    TOutputStream* s = fOutputStreams[size_t(i)].get();
    if (s->Output()->Count() > 0
        && !ConfirmYesNo(QStringLiteral("%1 contains %2 label items? Are you sure you want to delete? ")
                             .arg(s->StreamName())
                             .arg(s->Output()->Count()),
                         QString(), QString(), false))
        return;
    // The grid lets go of marks first, because the cells go away with their line. ActivateStream
    // loads those of the next line afterwards.
    DropGridCells(TClearCellTypes{ctSelected, ctQuantity});
    s->ClearEventHandlers();
    fSelectedOutputCellList = nullptr;
    fOutputStreams.erase(fOutputStreams.begin() + i);
    // The line before the removed one becomes current, or the new first one: removing index 2
    // selects 1, removing index 0 selects 0.
    const int next = std::max(i - 1, 0);
    fSelectedOutputStream = fOutputStreams[size_t(next)].get();
    RebuildLineTabs();
    ActivateStream(next);
}

// Works on the current tab; the name also becomes the tab's text. A cancelled dialog keeps the old
// name, while an empty text is accepted.
void TfrmXLSImp::RenameOutputStream()
{
    const int i = tabLines->currentIndex();
    if (i < 0 || i >= int(fOutputStreams.size()))
        return;
    TOutputStream* s = fOutputStreams[size_t(i)].get();
    QInputDialog dlg(this);
    dlg.setWindowTitle(ApplicationTitle());
    dlg.setLabelText(QStringLiteral("Enter a name for this output stream"));
    dlg.setTextValue(s->StreamName());
    if (dlg.exec() != QDialog::Accepted)
        return;
    s->SetStreamName(dlg.textValue());
    tabLines->setTabText(i, dlg.textValue());
}

// Gives the dialog the entry lists of the lines; the work is done by MoveCopyStreams, which the
// dialog calls while it is open.
void TfrmXLSImp::CopyMoveLines()
{
    if (fOutputStreams.size() < 2)
        return;
    std::vector<TStringObjectList*> lines;
    for (auto& s : fOutputStreams)
        lines.push_back(s->Output());
    SelectOutputDialog(this, lines, std::max(tabLines->currentIndex(), LineIndex(fSelectedOutputStream)),
                       [this](QObject*, int from, const std::vector<int>& to, TStreamOperation op) {
                           return MoveCopyStreams(from, to, op);
                       });
}

// Copies a line to other lines and, when moving, clears what was copied from the source. True
// means that at least one target was served; targets outside the range and the source itself are
// skipped. The first target served becomes the selected line.
bool TfrmXLSImp::MoveCopyStreams(int aFromIndex, const std::vector<int>& aToIndexes, TStreamOperation aOperation)
{
    const int n = int(fOutputStreams.size());
    if (aFromIndex < 0 || aFromIndex >= n || (aOperation != soCopy && aOperation != soMove))
        return false;
    TOutputStream* src = fOutputStreams[size_t(aFromIndex)].get();
    bool handled = false;
    for (int to : aToIndexes) {
        if (to < 0 || to >= n || to == aFromIndex)
            continue;
        TOutputStream* dst = fOutputStreams[size_t(to)].get();
        grdWorksheet->BeginUpdate();
        // Cells are about to change hands, so the grid must not go on pointing to them;
        // ActivateStream loads them again at the end.
        DropGridCells(TClearCellTypes{ctSelected, ctQuantity});
        fSelectedOutputCellList = nullptr;
        // All lines are bracketed, since source and target both change and a rebuild in between
        // would show half the work.
        for (auto& s : fOutputStreams)
            s->BeginUpdateAll();
        // Filled by CopyTo with the settings it took along, so a move clears only those at the
        // source and leaves the others.
        TClearMiscOptions affected;
        src->CopyTo(dst, affected);
        if (aOperation == soMove) {
            src->ClearCells(TClearCellTypes{ctSelected, ctQuantity}, affected);
            if (affected.contains(cmPrefixes)) {
                src->Decorators()->Prefixes()->Clear();
                src->Decorators()->Prefixes()->SetEnabled(false);
            }
            if (affected.contains(cmSuffixes)) {
                src->Decorators()->Suffixes()->Clear();
                src->Decorators()->Suffixes()->SetEnabled(false);
            }
        }
        if (!handled) {
            fSelectedOutputStream = dst;
            if (to < tabLines->count()) {
                const QSignalBlocker b(tabLines);
                tabLines->setCurrentIndex(to);
            }
        }
        for (auto& s : fOutputStreams)
            s->EndUpdateAll(true);
        grdWorksheet->EndUpdate();
        handled = true;
    }
    if (handled) {
        // Every line's entries are current for the dialog's counts.
        for (auto& s : fOutputStreams)
            if (s.get() != fSelectedOutputStream)
                s->Update();
        ActivateStream(LineIndex(fSelectedOutputStream));
    }
    return handled;
}

// Leads from an entry back to its first cell: the sheet is switched if necessary and the cell made
// current. An entry without cells, such as inserted text, has no place to show and just clears the
// remembered one.
void TfrmXLSImp::ClickOutputEntry(int aIndex)
{
    if (!fSelectedOutputStream)
        return;
    TOutputCellList* cells = EntryCells(fSelectedOutputStream->Output(), aIndex);
    if (!cells) {
        fSelectedOutputCellList = nullptr;
        grdWorksheet->Invalidate();
        return;
    }
    fSelectedOutputCellList = cells;
    auto* cell = cells->Items.empty() ? nullptr : dynamic_cast<TWorksheetCell*>(cells->Items.front());
    if (!cell) {
        grdWorksheet->Invalidate();
        return;
    }
    TBaseWorksheet* ws = CurrentWorksheet();
    if (!ws || ws->TabIndex() != cell->TabIndex()) {
        for (int t = 0; t < tabSheets->count(); ++t)
            if (TBaseWorksheet* w = static_cast<TSheetTabBar*>(tabSheets)->Worksheet(t); w && w->TabIndex() == cell->TabIndex()) {
                // Sends the tab signal, so ShowSheet has loaded the grid before the current cell
                // is set below.
                tabSheets->setCurrentIndex(t);
                break;
            }
    }
    grdWorksheet->SetCurrentCell(cell->Col(), cell->Row());
    grdWorksheet->Invalidate();
}

// Opens the editor for inserted text. Such text can be behind an entry in two ways, as first item
// of a transform list or of a cell list, and both are tried. An entry with ordinary cells does
// nothing here.
void TfrmXLSImp::DoubleClickOutputEntry(int aIndex)
{
    if (!fSelectedOutputStream)
        return;
    const TOutputStrings* out = fSelectedOutputStream->Output();
    if (aIndex < 0 || aIndex >= out->Count())
        return;
    const auto* items = dynamic_cast<const TOutputItemTransformList*>(out->Objects(aIndex));
    TNthOutput* n = items && !items->Items.empty() ? dynamic_cast<TNthOutput*>(items->Items.front()) : nullptr;
    if (!n)
        if (auto* cells = EntryCells(out, aIndex); cells && !cells->Items.empty())
            n = dynamic_cast<TNthOutput*>(cells->Items.front());
    if (n && EditEveryNth(this, n, LineColor()))
        RebuildOutput();
}

// Removes objects of the given kinds from the grid without touching lists or sheets. It has to run
// before the owners of those cells drop them. The texts stay visible until the sheet is loaded
// again.
void TfrmXLSImp::DropGridCells(TClearCellTypes aCellTypes)
{
    grdWorksheet->BeginUpdate();
    // The objects a sheet's store gives are its own cells (edit cells):
    // only the edit cells go with them, and none is made to be dropped.
    if (aCellTypes.contains(ctEdited))
        grdWorksheet->ObjectSource = nullptr;
    for (int r = 0; r < grdWorksheet->RowCount(); ++r)
        for (int c = 0; c < grdWorksheet->ColCount(); ++c) {
            // Asking for the object directly could make the sheet's store create one just to be
            // looked at; places without an own object are skipped.
            TObjectBase* o = grdWorksheet->HasOwnObject(c, r) ? GridObject(c, r) : nullptr;
            if (!o)
                continue;
            if ((aCellTypes.contains(ctSelected) && dynamic_cast<TSelectedCell*>(o))
                || (aCellTypes.contains(ctQuantity) && dynamic_cast<TQuantityCell*>(o))
                || (aCellTypes.contains(ctEdited) && dynamic_cast<TEditCell*>(o)))
                grdWorksheet->SetObject(c, r, nullptr);
        }
    grdWorksheet->EndUpdate();
}

// Clears the given kinds of cells and options in all lines. The grid is cleared first, as it
// refers to the same cells. Each line has its own bracket and so reports once.
void TfrmXLSImp::ClearAllStreams(TClearCellTypes aCellTypes, TClearMiscOptions aMiscOptions)
{
    DropGridCells(aCellTypes);
    fSelectedOutputCellList = nullptr;
    for (auto& s : fOutputStreams) {
        s->BeginUpdateAll();
        s->ClearCells(aCellTypes, aMiscOptions);
        s->ClearStreamOptions(aMiscOptions);
        if (aMiscOptions.contains(cmPrefixes))
            s->Decorators()->Prefixes()->Clear();
        if (aMiscOptions.contains(cmSuffixes))
            s->Decorators()->Suffixes()->Clear();
        s->EndUpdateAll(true);
    }
    UpdateControls();
    grdWorksheet->Invalidate();
    tabSheets->update();
}

// ---- output commands -----------------------------------------------------------------

void TfrmXLSImp::Transform()
{
    TOutputStream* s = fSelectedOutputStream;
    if (!s)
        return;
    if (s->Output()->Count() == 0) {
        ShowInfo(QStringLiteral("There are no selected cells.\r\n\r\nPlease select some data to use transformations"),
                 kImporter, ApplicationTitle());
        return;
    }
    TCellList* list = s->Selected();
    TOutputTransformList* transforms = list->Transforms();
    const bool intervalsOn = list->Intervals()->Enabled();
    bool transformsOn = transforms->Enabled();
    const QString saved = transforms->asJsonString();
    // Intervals and transforms are switched off so that the preview shows the texts before both;
    // passing no decorators leaves out prefixes and suffixes too.
    list->Intervals()->SetEnabled(false);
    transforms->SetEnabled(false);
    TOutputStrings preview;
    preview.UpdateFrom(list, s->Quantity(), nullptr);
    bool ok = false;
    {
        TfrmXLSTransform dlg(this, transforms, &preview, list->MergeSeparator(), LineIndex(s));
        dlg.SetTransformsEnabled(transformsOn);
        dlg.SetAutoInterleaveCrossFerruled(fRollCount > 1);
        ok = dlg.ShowModal() == plat::mrOk;
        // Taken over only with OK; after a cancel the state from before the dialog is put back
        // below.
        if (ok)
            transformsOn = dlg.TransformsEnabled();
    }
    if (ok) {
        actShuffle->setToolTip(TransformHint(transforms->Count()));
    } else {
        // Restoring is no change by the user, so the mark for changes is cleared as well.
        transforms->Clear();
        transforms->fromJsonString(saved);
        transforms->SetModified(false);
    }
    // Both switches were turned off for the preview and are set again on either way out, before
    // the output is rebuilt.
    list->Intervals()->SetEnabled(intervalsOn);
    transforms->SetEnabled(transformsOn);
    RebuildOutput();
}

// The dialog works on the line's own interval list and can rebuild the output while it is open,
// which shows the effect at once. The rebuild at the end also covers a cancelled dialog.
void TfrmXLSImp::InsertText()
{
    TOutputStream* s = fSelectedOutputStream;
    if (!s)
        return;
    TfrmXLSIntervalText dlg(this, [this] { RebuildOutput(); });
    dlg.SetHeaderColor(LineColor());
    dlg.SetTransformList(s->Selected()->Intervals());
    if (dlg.ShowModal() == plat::mrOk)
        actIntervalText->setToolTip(IntervalTextHint(s->Selected()->Intervals()->Count()));
    RebuildOutput();
}

// Asks what to clear and from which lines and sheets, then does it. With aAll the dialog starts
// with no particular line or sheet, given as -1; otherwise with the current ones. The choices are
// kept for the next call.
void TfrmXLSImp::ClearSelections(bool aAll)
{
    TOutputStream* cur = fSelectedOutputStream;
    if (!cur)
        return;
    TfrmXLSClearOptions dlg(this, fOptions);
    dlg.SetHeaderColor(plat::RGB(255, 255, 255));
    dlg.SetStreamIdent(fStreamIdent);
    std::vector<TfrmXLSClearOptions::TStreamName> lines;
    for (auto& s : fOutputStreams)
        lines.emplace_back(s->StreamName(), s.get());
    dlg.SetStreamNames(lines, aAll ? -1 : LineIndex(cur));
    std::vector<TfrmXLSClearOptions::TWorksheetName> sheets;
    int current = -1;
    for (int t = 0; t < tabSheets->count(); ++t) {
        TBaseWorksheet* ws = static_cast<TSheetTabBar*>(tabSheets)->Worksheet(t);
        if (!ws)
            continue;
        // The position in the list handed to the dialog, which can differ from the tab number if a
        // tab without a sheet was skipped.
        if (ws == CurrentWorksheet())
            current = int(sheets.size());
        sheets.emplace_back(QStringLiteral("%1 (%2)").arg(ws->GetSheetDisplayName(), ws->GetFilenameNoPath()), ws);
    }
    dlg.SetWorksheetNames(sheets, aAll ? -1 : current);
    dlg.SetCellTypes(fCellTypes);
    dlg.SetMiscOptions(fMiscOptions);
    if (dlg.ShowModal() != plat::mrOk)
        return;
    fCellTypes = dlg.CellTypes();
    fMiscOptions = dlg.MiscOptions();
    grdWorksheet->BeginUpdate();
    // Drops the chosen kinds from the whole grid, also when the sheet shown is not among those to
    // be cleared; ShowSheet puts back what remains.
    DropGridCells(fCellTypes);
    fSelectedOutputCellList = nullptr;
    for (auto& s : fOutputStreams)
        s->BeginUpdateAll();
    // Cells are cleared for each chosen pair of sheet and line, while edits belong to the sheet
    // and are undone once per sheet.
    for (int w = 0; w < int(sheets.size()); ++w) {
        if (!dlg.IsWorksheetSelected(w))
            continue;
        TBaseWorksheet* ws = dlg.Worksheet(w);
        if (fCellTypes.contains(ctEdited))
            ws->UndoEdits({});
        for (int l = 0; l < int(lines.size()); ++l)
            if (dlg.IsStreamSelected(l))
                dlg.Stream(l)->ClearCellsForTab(ws->TabIndex(), fCellTypes);
    }
    // Options, prefixes and suffixes belong to a line as a whole, so they are cleared once,
    // outside the loop over the sheets.
    for (int l = 0; l < int(lines.size()); ++l)
        if (dlg.IsStreamSelected(l)) {
            TOutputStream* s = dlg.Stream(l);
            s->ClearStreamOptions(fMiscOptions);
            if (fMiscOptions.contains(cmPrefixes))
                s->Decorators()->Prefixes()->Clear();
            if (fMiscOptions.contains(cmSuffixes))
                s->Decorators()->Suffixes()->Clear();
        }
    ShowSheet();
    for (auto& s : fOutputStreams)
        s->EndUpdateAll(true);
    grdWorksheet->EndUpdate();
    // The selected line is rebuilt below with everything that is visible; the others only need
    // their entries brought up to date.
    for (auto& s : fOutputStreams)
        if (s.get() != fSelectedOutputStream)
            s->Update();
    UpdateControls();
    RebuildOutput();
    grdWorksheet->Invalidate();
    tabSheets->update();
    if (fSelectMode == csmUnselect)
        SetSelectMode(csmSelect);
}

// Puts the texts on the clipboard, each followed by CR LF, the last one too. With no entries the
// clipboard keeps what it has.
void TfrmXLSImp::CopyOutputToClipboard()
{
    if (!fSelectedOutputStream || fSelectedOutputStream->Output()->Count() == 0)
        return;
    QString text;
    const TOutputStrings* out = fSelectedOutputStream->Output();
    for (int i = 0; i < out->Count(); ++i)
        text += out->Strings(i) + QStringLiteral("\r\n");
    QApplication::clipboard()->setText(text);
}

// Switches between no merging and merging per sheet. A line that merges across sheets is switched
// off first, and the next click gives merging per sheet.
void TfrmXLSImp::ToggleMerge()
{
    if (!fSelectedOutputStream)
        return;
    TCellList* list = fSelectedOutputStream->Selected();
    list->SetMergeMode(list->MergeMode() == clmmNone ? clmmMergePerSheet : clmmNone);
    actMerge->setChecked(list->MergeMode() != clmmNone);
    UpdateControls();
    RebuildOutput();
}

// Switching off is always possible, switching on only with interleaved cells. The click has
// already flipped the check mark, so it is set again from the real state.
void TfrmXLSImp::ToggleInterleave()
{
    if (!fSelectedOutputStream)
        return;
    TCellList* list = fSelectedOutputStream->Selected();
    const bool on = !list->Interleave();
    if (list->Interleave() || list->InterleavedCount() > 0)
        list->SetInterleave(on);
    actInterleaveOutput->setChecked(list->Interleave());
    grdWorksheet->Invalidate();
    RebuildOutput();
}

// Changes between transformed entries alone and originals together with them; a mode other than
// the latter is treated as the former.
void TfrmXLSImp::ToggleTransformedAndOriginal()
{
    if (!fSelectedOutputStream)
        return;
    TOutputTransformList* t = fSelectedOutputStream->Selected()->Transforms();
    const bool on = t->OutputMode() != tomOriginalAndTransformed;
    t->SetOutputMode(on ? tomOriginalAndTransformed : tomTransformed);
    actTransformedAndOriginal->setChecked(on);
    RebuildOutput();
}

void TfrmXLSImp::SetDecoratorsEnabled(bool aSuffix, bool aEnabled)
{
    TCellDecoratorList* l = DecoratorList(aSuffix);
    if (!l)
        return;
    l->SetEnabled(aEnabled);
    RefreshDecoratorLists();
    RebuildOutput();
}

// The dialog edits the list itself, so its result is not looked at and the views are refreshed
// either way. A list that is off cannot be edited. The inner block ends the dialog before the
// refresh.
void TfrmXLSImp::ManageDecorators(bool aSuffix)
{
    TCellDecoratorList* l = DecoratorList(aSuffix);
    if (!l || !l->Enabled())
        return;
    {
        TfrmXLSManageFrontBack dlg(this, l);
        dlg.SetHeaderColor(LineColor());
        dlg.ShowModal();
    }
    RefreshDecoratorLists();
    RebuildOutput();
}

// Empties both models before the exchange, so that neither view asks for rows while the lists
// change places; the refresh sets the true counts, also when nothing could be swapped.
void TfrmXLSImp::SwapDecorators()
{
    if (!fSelectedOutputStream)
        return;
    fPrefixModel->SetCount(0);
    fSuffixModel->SetCount(0);
    TCellDecoratorSet* d = fSelectedOutputStream->Decorators();
    if (d->CanSwitch())
        d->Switch();
    RefreshDecoratorLists();
    RebuildOutput();
}

// Opens the dialog that suits the kind of entry. True means that the entry was accepted and the
// output has to be rebuilt. Separators are taken from the dialog only after OK, so a cancel leaves
// them as they were.
bool TfrmXLSImp::EditDecorator(TBaseCellDecorator* aDecorator)
{
    if (auto* sep = dynamic_cast<TCellSeparators*>(aDecorator)) {
        TfrmXLSSeparators dlg(this, sep, sep->DecoratorType());
        dlg.SetHeaderColor(LineColor());
        if (dlg.ShowModal() != plat::mrOk)
            return false;
        dlg.Separators()->AssignTo(sep);
        return true;
    }
    if (auto* seq = dynamic_cast<TCellSequence*>(aDecorator))
        return EditSequenceDecorator(this, seq->SeqData(), LineColor());
    throw plat::Exception(QStringLiteral("Unknown item type"));
}

// A new entry is edited before it joins the list. After a cancel it is freed and the list has not
// changed; after OK the list takes it over.
void TfrmXLSImp::AddDecorator(bool aSuffix, bool aSequence)
{
    TCellDecoratorList* l = DecoratorList(aSuffix);
    if (!l)
        return;
    std::unique_ptr<TBaseCellDecorator> d;
    if (aSequence)
        d = std::make_unique<TCellSequence>();
    else
        d = std::make_unique<TCellSeparators>();
    d->SetDecoratorType(aSuffix ? ltSuffix : ltPrefix);
    if (!EditDecorator(d.get()))
        return;
    l->Add(d.release());
    RefreshDecoratorLists();
    RebuildOutput();
}

// The model is told the smaller count before the entry goes, so the view does not ask for a row
// that no longer exists. An index of -1, given when nothing is current, is ignored.
void TfrmXLSImp::DeleteDecorator(bool aSuffix, int aIndex)
{
    TCellDecoratorList* l = DecoratorList(aSuffix);
    if (!l || aIndex < 0 || aIndex >= l->Count())
        return;
    (aSuffix ? fSuffixModel : fPrefixModel)->SetCount(l->Count() - 1);
    l->Remove(l->items(aIndex));
    RefreshDecoratorLists();
    RebuildOutput();
}

// Both the old and the new place must lie in the list: index 0 with -1 would be -1, so nothing
// happens.
void TfrmXLSImp::MoveDecorator(bool aSuffix, int aIndex, int aDelta)
{
    TCellDecoratorList* l = DecoratorList(aSuffix);
    if (!l || aIndex < 0 || aIndex + aDelta < 0 || aIndex + aDelta >= l->Count())
        return;
    l->Move(aIndex, aIndex + aDelta);
    QListView* v = aSuffix ? lstSuffix : lstPrefix;
    // Keeps the moved entry current, so that it can be moved again without being picked anew.
    v->setCurrentIndex(v->model()->index(aIndex + aDelta, 0));
    v->viewport()->update();
    RebuildOutput();
}

// Switches a single entry on or off, unlike SetDecoratorsEnabled, which does so for the whole
// list. It accepts -1 and does nothing then, as happens when the entry vanished between press and
// release.
void TfrmXLSImp::ToggleDecorator(bool aSuffix, int aIndex)
{
    TCellDecoratorList* l = DecoratorList(aSuffix);
    if (!l || aIndex < 0 || aIndex >= l->Count())
        return;
    TBaseCellDecorator* d = l->items(aIndex);
    d->SetEnabled(!d->Enabled());
    (aSuffix ? lstSuffix : lstPrefix)->viewport()->update();
    RebuildOutput();
}
