/*
 * Runs the import window, in which the user opens files, marks cells in a grid with a chosen tool
 * and gets one list of output texts per line. The window owns the workbook and the output streams;
 * the grid refers to their cells, showing either the sheet's own cell or a stream's marked cell in
 * its place. A mouse gesture runs through GridMouseDown, GridMouseMove and GridMouseUp, which
 * applies the tool cell by cell, and the stream's change handlers then refresh the output list.
 * ShowSheet refills the grid when the sheet or the line changes. Code that drops cells or streams
 * must first take them out of the grid and clear the handlers that point to them.
 */
#include "import/frmXLSImport2.h"

#include "import/advGridHelper.h"
#include "import/classLegacyMacro.h"
#include "import/frmXLSFindReplace.h"
#include "import/frmXLSOptions.h"
#include "import/frmXLSSortOrder.h"

#include "foundation/Confirm.h"
#include "foundation/classGraphicUtils.h"
#include "platform/workbook/Workbook.h"

#include <QActionGroup>
#include <QApplication>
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
const QString kRepeaterRule = QStringLiteral("Repeater cells must be in a single row or a single column only.");
const QString kDefaultToolMessage =
    QStringLiteral("Select cells to create labels. The selection order matters for \"Selection Sort\"");

// Qt stacks override cursors, so each one set needs exactly one restore; the destructor does this
// on every way out of the scope, exceptions included. Copying is barred because a copy would
// restore twice. With on = false the guard does nothing, which lets a caller decide in the
// declaration.
class CursorGuard {
public:
    explicit CursorGuard(bool on = true) : m_on(on) { if (m_on) QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~CursorGuard() { if (m_on) QApplication::restoreOverrideCursor(); }
    CursorGuard(const CursorGuard&) = delete;
    CursorGuard& operator=(const CursorGuard&) = delete;

private:
    bool m_on;
};

QString withoutPath(const QString& f)
{
    return QFileInfo(f).fileName();
}

} // namespace

// One set of hooks for the whole process, created at the first call. A hook may be empty, so each
// use tests it first; the file dialogs then fall back to Qt's own, while the wait notice and the
// tutorial are left out.
TXLSImportHooks& XLSImportHooks()
{
    static TXLSImportHooks hooks;
    return hooks;
}

// Worksheet tabs: yellow where the current line has cells.
class TSheetTabBar : public QTabBar {
public:
    explicit TSheetTabBar(QWidget* parent) : QTabBar(parent) { setShape(QTabBar::RoundedSouth); }
    std::function<bool(int index)> HasLineCells;
    // The tab's data is the address of its sheet, kept as an integer and not owned. Tabs must
    // therefore go when their sheets do. An index out of range gives nullptr, which covers the -1
    // that Qt reports as current index when there are no tabs.
    TBaseWorksheet* Worksheet(int i) const
    {
        return i >= 0 && i < count() ? reinterpret_cast<TBaseWorksheet*>(tabData(i).value<quintptr>()) : nullptr;
    }

protected:
    QSize tabSizeHint(int index) const override
    {
        QSize s = QTabBar::tabSizeHint(index);
        s.setHeight(24);
        return s;
    }
    // The base class painting is not called, so whatever a tab has to show, such as the bold text
    // of the current one, must be drawn here.
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        for (int i = 0; i < count(); ++i) {
            // drawRect with a one pixel pen reaches one pixel beyond the rectangle's width and
            // height, so both are reduced to keep the right and bottom lines inside the tab.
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
    // Starts hidden and with no height; ShowNotification changes both together, and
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
        // The outline is centred on the path, so half of its 1.5 pixels falls outside it; the
        // inset keeps that half from being cut off at the widget's edge.
        path.addRoundedRect(QRectF(rect()).adjusted(1.5, 1.5, -1.5, -1.5), 8, 8);
        p.fillPath(path, QColor(255, 0, 0));
        p.setPen(QPen(Qt::white, 1.5));
        p.drawPath(path);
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

    // Must come first, since the set-up below already uses the timers, the message label and the
    // grid.
    BuildControls();

    // Set-up.
    fNeedsSortSelection = true;
    // While this is set, ActivateStream leaves the tool display alone; showEvent brings it up to
    // date at the first showing and clears the flag.
    fStartUp = true;
    SelectModeTimer->stop();
    fToolMsg = kDefaultToolMessage;
    fMsgColor = plat::RGB(0, 128, 128);
    fMessagePainted = false;
    lblMessage->clear();
    fSelection = GridRect();
    plat::SetTag(grdWorksheet, 0);
    fFindWhat.clear();
    fReplaceWith.clear();
    fFindOption = TCellMatchOptions{cmoContains};
    fFindScope = coCurrentSheet;
    fFindSelectionOption = csoSelected;
    fFindResult = fsrFindSelect;

    FWorkBook = std::make_unique<TQzWorkbook>();
    for (int i = 0; i < fStreamCount; ++i) {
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
    // A single line does not need a colour to tell it from others, so it gets the neutral one that
    // LineColor also falls back to.
    if (fOutputStreams.size() == 1)
        fOutputStreams.front()->SetColor(plat::RGB(112, 128, 144));
    RebuildLineTabs();
    grdWorksheet->Reset();

    // A font whose size was set in pixels reports a point size of -1; 9 is used then, as AfterZoom
    // multiplies this value.
    fDesignFontSize = grdWorksheet->font().pointSize() > 0 ? grdWorksheet->font().pointSize() : 9;
    fDesignRowHeight = grdWorksheet->DesignRowHeight();
    // One zoom step is a twentieth of the row height, rounded down: a height of 22 gives 1.1 and
    // so a step of 1.
    fZoomBy = int(std::floor(fDesignRowHeight * 0.05));

    // A file that does not exist is passed over silently here. An error while reading one leaves
    // the constructor as an exception, whereas ChooseAndOpenFile shows it as a message.
    if (!fCurrentSheetFilename.isEmpty() && QFileInfo::exists(fCurrentSheetFilename))
        OpenFile(fCurrentSheetFilename, false);

    SetSelectMode(csmSelect);
    // A single line has no tab, so the count is 0 and this is skipped; that line was already
    // selected above.
    if (fCurrentStream >= 0 && fCurrentStream < tabLines->count())
        ActivateStream(fCurrentStream);
}

TfrmXLSImp::~TfrmXLSImp()
{
    // CloseAll empties the streams, and their change handlers would otherwise call back into a
    // window that is being taken down.
    for (auto& s : fOutputStreams)
        s->ClearEventHandlers();
    MsgTimer->stop();
    SelectModeTimer->stop();
    CloseAll();
    grdWorksheet->Reset();
}

// Creates all widgets first and connects them afterwards, because the connections use the member
// pointers set on the way. The options decide here which actions are visible; actions that can
// also be reached by keyboard test their options again when they run.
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
    grpTools = new QActionGroup(this);
    // In an exclusive group, checking one tool unchecks the one before, so UpdateToolDisplay has
    // to check only the current action.
    grpTools->setExclusive(true);
    // Each row names the member that receives the action, so one loop can create and store all
    // tools. The mode travels as the action's data and is read back when the action is triggered.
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
        connect(a, &QAction::triggered, this, [this, a] { SetSelectMode(TCellSelectMode(a->data().toInt())); });
    }
    tbrMain->addSeparator();
    actOptions = tbrMain->addAction(QStringLiteral("Options…"));
    actTutorial = tbrMain->addAction(QStringLiteral("Tutorial…"));
    tbrRight = new QToolBar(this);
    tbrRight->setToolButtonStyle(Qt::ToolButtonTextOnly);
    actSorting = tbrRight->addAction(QStringLiteral("Sorting…"));
    bars->addWidget(tbrMain, 1);
    bars->addWidget(tbrRight);
    root->addLayout(bars);

    // Hiding the paste action does not stop Ctrl+V, which arrives through eventFilter; PasteKey
    // and PasteAsWorksheet therefore check the options themselves.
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
    tabSheets = sheetTabs;
    tabSheets->setExpanding(false);
    tabSheets->setFixedHeight(25);
    leftLayout->addWidget(grdWorksheet, 1);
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
    // The modal result is what later tells importing from leaving: AskClose reads it to choose its
    // questions, and Execute returns true for mrOk alone.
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
    auto* rightLayout = new QVBoxLayout(right);
    rightLayout->setContentsMargins(0, 0, 0, 0);
    tabLines = new QTabBar(right);
    tabLines->setExpanding(false);
    lblOutputHeader = new QLabel(right);
    lblOutputHeader->setAutoFillBackground(true);
    lblOutputHeader->setContentsMargins(6, 4, 6, 4);
    lstOutput = new QListWidget(right);
    rightLayout->addWidget(tabLines);
    rightLayout->addWidget(lblOutputHeader);
    rightLayout->addWidget(lstOutput, 1);
    split->addWidget(left);
    split->addWidget(right);
    split->setStretchFactor(0, 3);
    split->setStretchFactor(1, 1);
    split->setSizes({960, 340});
    root->addWidget(split, 1);

    MsgTimer = new QTimer(this);
    // None of the three timers is single-shot; their handlers stop them, and MsgTimer is started
    // again with a different interval for its second phase.
    MsgTimer->setSingleShot(false);
    SelectModeTimer = new QTimer(this);
    tmrNotification = new QTimer(this);
    tmrNotification->setInterval(8000);
    connect(MsgTimer, &QTimer::timeout, this, [this] { MsgTimerTimer(); });
    connect(SelectModeTimer, &QTimer::timeout, this, [this] { SelectModeTimerTimer(); });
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
    // The step is read at the click through the captured window, not now: the constructor works
    // out fZoomBy only after BuildControls has returned.
    btnZoomIn->OnClick = [this] { ZoomBy(fZoomBy); };
    btnZoomOut->OnClick = [this] { ZoomBy(-fZoomBy); };
    btnZoomReset->OnClick = [this] { ZoomReset(); };

    // Decides which sheet tabs are painted yellow: those where the current line has at least one
    // selected or repeat cell. Since the answer depends on the line, tabSheets must be repainted
    // after a change of line or of marks.
    sheetTabs->HasLineCells = [this](int i) {
        TBaseWorksheet* ws = static_cast<TSheetTabBar*>(tabSheets)->Worksheet(i);
        return ws && fSelectedOutputStream
            && (fSelectedOutputStream->Selected()->SheetCellCount(ws->TabIndex()) > 0
                || fSelectedOutputStream->Quantity()->SheetCellCount(ws->TabIndex()) > 0);
    };
    // Code that changes the current tab itself blocks this signal and calls ShowSheet once when
    // everything is in place, so the grid is not filled from a half-built state.
    connect(tabSheets, &QTabBar::currentChanged, this, [this] { ShowSheet(); });
    // The index is -1 when the last tab goes, hence the first test. The second keeps a tab that
    // was merely set to the current line from activating that line again.
    connect(tabLines, &QTabBar::currentChanged, this, [this](int i) {
        if (i >= 0 && fOutputStreams[size_t(i)].get() != fSelectedOutputStream)
            ActivateStream(i);
    });

    grdWorksheet->OnDrawCell = [this](QPainter& p, const QRect& r, int c, int row) { DrawGridCell(p, r, c, row); };
    grdWorksheet->OnPaintOverlay = [this](QPainter& p) { PaintToolMessage(p); };
    grdWorksheet->OnMouseDown = [this](Qt::MouseButton b, Qt::KeyboardModifiers m, int c, int r) { GridMouseDown(b, m, c, r); };
    grdWorksheet->OnMouseMove = [this](int c, int r) { GridMouseMove(c, r); };
    grdWorksheet->OnMouseUp = [this](Qt::MouseButton b, int c, int r) { GridMouseUp(b, c, r); };
    // Left clicks on headings arrive here, right clicks are handled in GridMouseUp. The button
    // must still be recorded from GridMouseDown, so a click which that method ignored does
    // nothing.
    grdWorksheet->OnFixedCellClick = [this](int c, int r) {
        if (fSelectionButton != smbNone)
            SelectHeader(c, r, smbLeft);
    };
    grdWorksheet->OnEditCellDone = [this](int c, int r) { EditCellDone(c, r); };
    // Follows moves made without the mouse. While a button is held, GridMouseMove keeps
    // fSelection, and resetting it to one cell here would lose the dragged range.
    grdWorksheet->OnCurrentCellMoved = [this](int c, int r) {
        if (fSelectMode == csmSelect || fSelectMode == csmUnselect || fSelectMode == csmQuantity)
            if (fSelectionButton == smbNone)
                fSelection = GridRect{c, r, c, r};
    };
    grdWorksheet->OnZoom = [this] { AfterZoom(); };
    // The window sees key strokes before its controls.
    grdWorksheet->installEventFilter(this);
    grdWorksheet->Editor()->installEventFilter(this);
    installEventFilter(this);
    // Toolbars would drop the dots of "Open..." and its kin.
    for (QAction* a : tbrMain->actions() + tbrRight->actions())
        a->setIconText(a->text());
    // Measured after the icon texts were set, since these texts are what the buttons show.
    // SetBounds uses the value as the smallest width, and it is at least 600.
    fToolbarContentWidth = std::max(600, tbrMain->sizeHint().width() + tbrRight->sizeHint().width());
}

// The returned pointer stays valid while the list grows, because the list stores owning pointers
// and moves those, not the streams. The handlers go in last, so setting colour and name does not
// reach StreamChanged.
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

// The handlers capture the window and the stream as plain pointers. LoadMacro and the destructor
// clear them before either goes away.
void TfrmXLSImp::InstallStreamHandlers(TOutputStream* s)
{
    s->Selected()->OnChange = [this, s](TObjectBase*) { StreamChanged(s); };
    s->Quantity()->OnChange = [this, s](TObjectBase*) { StreamChanged(s); };
}

// Update has to run before RefreshOutputList, which only copies the finished output. For a line
// that is not the current one, nothing on display but the marks of the sheet tabs can be affected.
void TfrmXLSImp::StreamChanged(TOutputStream* s)
{
    fModified = true;
    s->Update();
    if (s == fSelectedOutputStream) {
        RefreshOutputList();
        UpdateControls();
    }
    tabSheets->update();
}

// Keeps tab i standing for fOutputStreams[i], which ActivateStream and SetSelectMode rely on.
// Signals are blocked because removing and adding tabs changes the current index and would
// activate lines halfway through. With a single line no tabs are made and the bar is hidden.
void TfrmXLSImp::RebuildLineTabs()
{
    const QSignalBlocker block(tabLines);
    while (tabLines->count() > 0)
        tabLines->removeTab(0);
    if (fOutputStreams.size() > 1)
        for (size_t i = 0; i < fOutputStreams.size(); ++i) {
            TOutputStream* s = fOutputStreams[i].get();
            const int t = tabLines->addTab(s->StreamName().isEmpty() ? s->DisplayName() : s->StreamName());
            tabLines->setTabTextColor(t, plat::ToQColor(s->Color()));
            // Lines of a macro beyond the label's lines cannot be activated.
            tabLines->setTabEnabled(t, s->Visible());
        }
    tabLines->setVisible(tabLines->count() > 0);
    const int cur = LineIndex(fSelectedOutputStream);
    if (cur >= 0 && cur < tabLines->count())
        tabLines->setCurrentIndex(cur);
}

// The result is also the tab index when there is more than one line. It is -1 for a stream that is
// not in the list, including a null pointer, so callers test it before use.
int TfrmXLSImp::LineIndex(const TOutputStream* s) const
{
    for (size_t i = 0; i < fOutputStreams.size(); ++i)
        if (fOutputStreams[i].get() == s)
            return int(i);
    return -1;
}

TColor TfrmXLSImp::LineColor() const
{
    return fSelectedOutputStream ? fSelectedOutputStream->Color() : plat::RGB(112, 128, 144);
}

// An index out of range or a line beyond the label's own is ignored and the current line stays.
// The line is switched before ShowSheet, because that method places the marks of
// fSelectedOutputStream in the grid.
void TfrmXLSImp::ActivateStream(int aIndex)
{
    if (aIndex < 0 || aIndex >= int(fOutputStreams.size()) || !fOutputStreams[size_t(aIndex)]->Visible())
        return;
    fSelectedOutputStream = fOutputStreams[size_t(aIndex)].get();
    if (aIndex < tabLines->count() && tabLines->currentIndex() != aIndex) {
        // The tab follows the line here; without the block its signal would come back to this
        // method.
        const QSignalBlocker block(tabLines);
        tabLines->setCurrentIndex(aIndex);
    }
    ShowSheet();
    fSelectedOutputStream->Update();
    RefreshOutputList();
    UpdateControls();
    if (!fStartUp)
        UpdateToolDisplay();
}

// Safe to call with neither sheet nor line, but not before FWorkBook exists, which is not tested.
// The entry count is that of the last Update, so callers update the stream first.
void TfrmXLSImp::UpdateControls()
{
    const bool haveSheet = CurrentWorksheet() != nullptr;
    actFind->setEnabled(haveSheet);
    actSaveAs->setEnabled(FWorkBook->Count() > 0);
    actSorting->setEnabled(fSelectedOutputStream != nullptr);
    const QColor c = plat::ToQColor(LineColor());
    QPalette p = lblOutputHeader->palette();
    p.setColor(QPalette::Window, c);
    p.setColor(QPalette::WindowText, TGraphicUtils::isColorDark(LineColor()) ? Qt::white : Qt::black);
    lblOutputHeader->setPalette(p);
    const int n = fSelectedOutputStream ? fSelectedOutputStream->Output()->Count() : 0;
    lblOutputHeader->setText(QStringLiteral("%1: %2 entries")
                                 .arg(fSelectedOutputStream ? fSelectedOutputStream->StreamName() : QString())
                                 .arg(n));
}

// Shows the output as it stands and does not rebuild it; the callers run Update before. The texts
// are collected and added in one call, which spares the list widget a change notice for each
// entry.
void TfrmXLSImp::RefreshOutputList()
{
    lstOutput->clear();
    if (!fSelectedOutputStream)
        return;
    const TOutputStrings* out = fSelectedOutputStream->Output();
    QStringList lines;
    lines.reserve(out->Count());
    for (int i = 0; i < out->Count(); ++i)
        lines << out->Strings(i);
    lstOutput->addItems(lines);
}

void TfrmXLSImp::showEvent(QShowEvent* e)
{
    plat::Form::showEvent(e);
    // An agreement to close holds for one showing of the window; without this a second run would
    // close without asking.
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
    // A width smaller than the toolbars need is raised: with a content width of 600, a request for
    // 500 gives 600. The other values are used as given.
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

// Counts marked cells, not output texts: 10 selected and 2 repeat cells give 12, however many
// entries they produce.
int TfrmXLSImp::TotalLineCount()
{
    int n = 0;
    for (const auto& s : fOutputStreams)
        n += s->Selected()->Count() + s->Quantity()->Count();
    return n;
}

// Brings the line's output up to date before returning it. The list belongs to the stream, so the
// pointer ends with it, for instance when LoadMacro replaces the streams. An index out of range
// gives nullptr.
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

// The list is built anew at each call, so an index is good only while the workbook stays the same;
// outside the list the name is empty.
QString TfrmXLSImp::FileName(int index)
{
    const QStringList l = FWorkBook->CreateFileList();
    return index >= 0 && index < l.size() ? l.at(index) : QString();
}

bool TfrmXLSImp::Execute()
{
    return ShowModal() == plat::mrOk;
}

QString TfrmXLSImp::asJson() const
{
    // The macro's constructor wants a list it could change, as it also serves loading; AsJson only
    // reads it, so the cast does not break the const promise.
    TWorksheetImportMacro macro(FWorkBook.get(), const_cast<TOutputStreamList*>(&fOutputStreams));
    return macro.AsJson();
}

QString TfrmXLSImp::FileFilter()
{
    return QStringLiteral("Excel Workbooks, CSV & Saved Macro Files|*.xls;*.xlsx;*.csv;*.xli2|Excel Workbooks|*.xls;*.xlsx|"
                          "CSV Files|*.csv|Tab Delimited Files (*.txt)|*.txt|Saved Import Macro (*.xli2)|*.xli2");
}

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

// "Description|*.a;*.b|..." as Qt's filter list.
QString QtFilter(const QString& f)
{
    // The text holds pairs of description and patterns. "Excel Workbooks|*.xls;*.xlsx" becomes
    // "Excel Workbooks (*.xls *.xlsx)", since Qt separates patterns by blanks and filters by ";;".
    const QStringList parts = f.split(u'|');
    QStringList out;
    // Stepping by two and testing i + 1 leaves out a last description that has no patterns.
    for (int i = 0; i + 1 < parts.size(); i += 2)
        out << QStringLiteral("%1 (%2)").arg(parts[i], QString(parts[i + 1]).replace(u';', u' '));
    return out.join(QStringLiteral(";;"));
}

// A hook gets the filter in its "|" form, Qt's dialog the converted one. An empty result means
// that the user cancelled.
QString AskOpenFileName(QWidget* parent, const QString& filter)
{
    if (XLSImportHooks().OpenFileName)
        return XLSImportHooks().OpenFileName(parent, filter, QString());
    return QFileDialog::getOpenFileName(parent, QString(), QString(), QtFilter(filter));
}

// The dialog is set up by hand so that a name typed without extension gets the default suffix. An
// empty result means that nothing was chosen.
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
        // The block ends the wait cursor before any of the questions below is shown.
        CursorGuard wait;
        // Without the right to import, macro files are offered whichever way the file is being
        // opened, and the legacy kind only if that option is set.
        const QString filter = !fOptions.contains(xoAllowImport) ? MacroFileFilter(fOptions.contains(xoSupportLegacy))
            : aAppend                                             ? FileFilterAppend()
                                                                  : FileFilter();
        file = AskOpenFileName(this, filter);
    }
    if (file.isEmpty())
        return;
    // A macro replaces the lines even when it is opened through "Add file", so it does not count
    // as adding and goes through the question about unsaved selections.
    const bool adds = aAppend && QFileInfo(file).suffix().compare(QStringLiteral("xli2"), Qt::CaseInsensitive) != 0;
    if (!adds) {
        const int answer = AskSaveSelections();
        if (answer == 2)
            return;
        // 1 means that the user chose not to save; the loss has to be confirmed once more before
        // anything is opened.
        if (answer == 1
            && !ConfirmYesNo(QStringLiteral("Are you sure you want to %1 without saving?\r\n\r\nYou will lose %2 selections.")
                                 .arg(QStringLiteral("open a new file"))
                                 .arg(SelectionCount()),
                             QStringLiteral("Warning"), QString(), false))
            return;
    }
    if (FWorkBook->IndexOfFileName(file) >= 0) {
        ShowInfo(withoutPath(file) + QStringLiteral(" is already loaded"), kImporter, ApplicationTitle());
        return;
    }
    try {
        OpenFile(file, adds);
    } catch (const plat::Exception& e) {
        ShowInfo(e.Message(), QStringLiteral("Error"), ApplicationTitle());
    }
}

// Chooses the reader by extension, ignoring case: "xli" and "xli2" are macros, and everything
// else, a missing extension included, goes to ReadWorksheets. The macro name is forgotten first,
// and LoadMacro sets it again when it succeeds.
void TfrmXLSImp::OpenFile(const QString& aFileName, bool aAppend)
{
    fPleaseWait = true;
    fPleaseWaitShown = false;
    fLoadedCells = 0;
    fMacroFilename.clear();
    // Its destructor takes the wait notice down on every way out, including an exception from a
    // reader. It also clears fPleaseWait, so LoadCell ignores cells made outside a file load.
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

// Given to the loaders as the handler for a new sheet. It takes the grid line colour from the
// present palette.
void TfrmXLSImp::AfterCreateWorksheet(TObjectBase* aSheet)
{
    auto* ws = dynamic_cast<TBaseWorksheet*>(aSheet);
    if (!ws)
        return;
    ws->Options()->SetgridLineColor(plat::FromQColor(grdWorksheet->palette().mid().color()));
    ws->Options()->SetgridLineWidth(1);
    // At least one row is left for data: a last row of 10 allows 9 header rows, and an empty sheet
    // gets 0 instead of a negative number.
    ws->Options()->SetmaxHeaderRows(std::max(ws->CellData()->MaxRow() - 1, 0));
}

// Progress of a running load. The notice first appears at the 5000th cell, so small files do not
// make it flash, and it is stepped at 5000, 10000 and so on. Anything that is not a worksheet cell
// is left out of the count.
void TfrmXLSImp::LoadCell(TObjectBase* aCell)
{
    if (!fPleaseWait || !dynamic_cast<TWorksheetCell*>(aCell))
        return;
    ++fLoadedCells;
    if (fLoadedCells == 5000 && !fPleaseWaitShown) {
        fPleaseWaitShown = true;
        if (XLSImportHooks().ShowPleaseWait)
            XLSImportHooks().ShowPleaseWait(QStringLiteral("Loading file"), QStringLiteral("Loading, please wait"));
    }
    if (fLoadedCells % 5000 == 0 && XLSImportHooks().StepPleaseWait)
        XLSImportHooks().StepPleaseWait();
}

// The tab number becomes the sheet's TabIndex, by which streams find their cells, so the two must
// agree. Signals are blocked because Qt makes the first tab added to an empty bar the current one,
// which would run ShowSheet before the caller is ready.
void TfrmXLSImp::AddSheetTab(TBaseWorksheet* ws)
{
    const QSignalBlocker block(tabSheets);
    const int t = tabSheets->addTab(ws->GetSheetDisplayName());
    tabSheets->setTabData(t, QVariant::fromValue(reinterpret_cast<quintptr>(ws)));
    ws->SetTabIndex(t);
}

// Empties every line but keeps the streams themselves. The bracket around each stream joins the
// clearing of its cells and of its options into one update.
void TfrmXLSImp::ClearAllStreams()
{
    for (auto& s : fOutputStreams) {
        s->BeginUpdateAll();
        s->ClearCells(TClearCellTypes{ctSelected, ctQuantity, ctEdited}, fMiscOptions);
        s->ClearStreamOptions(fMiscOptions);
        s->EndUpdateAll(true);
    }
}

// The order matters: the grid lets go of the cells first, then the streams drop their marks, and
// the sheets go last. The output lines themselves stay, empty.
void TfrmXLSImp::CloseAll()
{
    grdWorksheet->Reset();
    ClearAllStreams();
    fMacroFilename.clear();
    FWorkBook->Clear();
    // Until they are removed, the tabs still hold the addresses of sheets that are gone. The
    // signal of a changing tab would make ShowSheet use one of them.
    const QSignalBlocker block(tabSheets);
    while (tabSheets->count() > 0)
        tabSheets->removeTab(0);
}

// Reads a CSV, text or workbook file into new sheets. With aAppend they are added behind the open
// ones and the marks stay; otherwise they replace everything.
void TfrmXLSImp::ReadWorksheets(const QString& aFileName, bool aAppend)
{
    const QString ext = QFileInfo(aFileName).suffix().toLower();
    // Any extension other than these two is opened as a workbook.
    const bool workbook = ext != QLatin1String("csv") && ext != QLatin1String("txt");
    if (workbook && !QFileInfo::exists(aFileName))
        throw EXLSImportNoFile(QStringLiteral("%1 does not exist - please check and try again").arg(aFileName));
    const TXLSNotifyEvent onLoad = [this](TObjectBase* c) { LoadCell(c); };
    const TXLSNotifyEvent afterCreate = [this](TObjectBase* s) { AfterCreateWorksheet(s); };
    // Everything is read before anything open is touched: a file that cannot
    // be read leaves the worksheets and selections as they were.
    const int firstTab = aAppend ? tabSheets->count() : 0;
    // Owns the sheets until the hand-over, so an exception while a later sheet is read frees the
    // earlier ones.
    std::vector<std::unique_ptr<TBaseWorksheet>> read;
    if (ext == QLatin1String("csv")) {
        read.push_back(std::make_unique<TCSVWorksheet>(aFileName, 0, firstTab, onLoad, afterCreate, true));
    } else if (ext == QLatin1String("txt")) {
        read.push_back(std::make_unique<TTabDelimWorksheet>(aFileName, 0, firstTab, onLoad, afterCreate, true));
    } else {
        std::unique_ptr<plat::Workbook> wb = plat::Workbook::open(aFileName);
        // Sheets count from 1, and a sheet with neither rows nor columns is skipped without using
        // up a tab. Adding to a window with 2 tabs, filled sheets 1 and 3 get tabs 2 and 3 but
        // keep their sheet indexes 1 and 3.
        for (int i = 1; i <= wb->sheetCount(); ++i) {
            wb->setActiveSheet(i);
            if (wb->rowCount() < 1 && wb->colCount() < 1)
                continue;
            read.push_back(std::make_unique<TXLWorksheet>(aFileName, i, firstTab + int(read.size()), onLoad,
                                                          afterCreate, true));
        }
        if (read.empty())
            throw EBaseXLSImportException(QStringLiteral("%1 holds no worksheet with cells").arg(aFileName));
    }
    grdWorksheet->BeginUpdate();
    if (!aAppend)
        CloseAll();
    fCurrentSheetFilename = aFileName;
    // Remembered now, because the loop below releases the pointers in read.
    TBaseWorksheet* first = read.front().get();
    for (auto& ws : read) {
        // From here on the workbook has the sheet, and p serves only to make its tab.
        TBaseWorksheet* p = ws.release();
        FWorkBook->Add(p);
        AddSheetTab(p);
    }
    grdWorksheet->EndUpdate();
    {
        // ShowSheet is called directly instead of through the signal, which Qt does not send when
        // the index is already current, as after the first file.
        const QSignalBlocker block(tabSheets);
        tabSheets->setCurrentIndex(first->TabIndex());
    }
    ShowSheet();
}

// Makes a new sheet from the clipboard text and shows it. The option is checked here too, since
// PasteKey can lead here when only editing is allowed.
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
    // The sheet has no file name, is not linked to a file and reports no progress for its cells.
    auto ws = std::make_unique<TTabDelimWorksheet>(QString(), 0, tabSheets->count(), TXLSNotifyEvent{},
                                                   [this](TObjectBase* s) { AfterCreateWorksheet(s); }, false);
    ws->SetClipboardAsText(text);
    TBaseWorksheet* p = ws.release();
    FWorkBook->Add(p);
    {
        // The same steps as AddSheetTab, but with a fixed caption because there is no file name to
        // show.
        const QSignalBlocker block(tabSheets);
        const int t = tabSheets->addTab(QStringLiteral("<clipboard>"));
        tabSheets->setTabData(t, QVariant::fromValue(reinterpret_cast<quintptr>(p)));
        p->SetTabIndex(t);
        tabSheets->setCurrentIndex(t);
    }
    grdWorksheet->EndUpdate();
    ShowSheet();
}

void TfrmXLSImp::LoadMacro(const QString& aFileName)
{
    // The macro is read into a workbook and lines of its own and takes the
    // window's place only when the whole file was read.
    const bool noSheets = FWorkBook->Count() == 0;
    // There are two cases. An empty window takes the macro's own sheets, read into this separate
    // workbook. Otherwise the macro's lines are applied to the open sheets; as that workbook is
    // not empty and loading is not forced, FromJson leaves it untouched.
    auto sheets = std::make_unique<TQzWorkbook>();
    TQzWorkbook* target = noSheets ? sheets.get() : FWorkBook.get();
    TOutputStreamList streams;
    TWorksheetImportMacro macro(target, &streams);
    TWorksheetImportMacro::Handlers h;
    h.OnAddCell = [this](TObjectBase* c) { LoadCell(c); };
    h.AfterCreateWorksheet = [this](TObjectBase* s) { AfterCreateWorksheet(s); };
    if (!macro.LoadFromFile(aFileName, fStreamCount, noSheets, h))
        throw EMacroException(QStringLiteral("%1 could not be read").arg(aFileName));
    // The last test that can refuse the macro. It also guarantees that fOutputStreams.front()
    // exists further down.
    if (streams.empty())
        throw EMacroException(QStringLiteral("%1 holds no output lines").arg(aFileName));

    grdWorksheet->BeginUpdate();
    // The old streams are about to be emptied and destroyed; their changes must no longer reach
    // this window.
    for (auto& s : fOutputStreams)
        s->ClearEventHandlers();
    // Cleared before its stream is destroyed, so that painting in between finds no line instead of
    // a dangling pointer.
    fSelectedOutputStream = nullptr;
    if (noSheets) {
        CloseAll();
        FWorkBook = std::move(sheets);
    }
    // When the open sheets are kept, CloseAll did not run and the grid may still refer to marked
    // cells of the old streams; they have to go before the next line destroys those.
    grdWorksheet->Reset();
    fOutputStreams = std::move(streams);
    // Set after CloseAll, which clears the name.
    fMacroFilename = aFileName;
    for (size_t i = 0; i < fOutputStreams.size(); ++i) {
        TOutputStream* s = fOutputStreams[i].get();
        InstallStreamHandlers(s);
        // With 2 lines in the macro and 4 on the label, this covers indexes 2 and 3.
        if (int(i) >= macro.FileStreamCount() && int(i) < fStreamCount) {
            // Lines the macro did not have: the label's own colour and name.
            s->SetColor(TGraphicUtils::getLineColour(fStreamIdents[i]));
            s->SetStreamName(fStreamIdentStrings.at(int(i)));
        }
        // A line without a name gets the label's name for its position or, beyond the label's
        // lines, the ident and its number.
        if (s->StreamName().isEmpty())
            s->SetStreamName(int(i) < fStreamIdentStrings.size() ? fStreamIdentStrings.at(int(i))
                                                                 : QStringLiteral("%1 %2").arg(fStreamIdent).arg(i + 1));
    }
    {
        // The tabs are rebuilt even if the sheets were kept, which numbers the sheets from 0 in
        // workbook order.
        const QSignalBlocker block(tabSheets);
        while (tabSheets->count() > 0)
            tabSheets->removeTab(0);
        for (int i = 0; i < FWorkBook->Count(); ++i)
            AddSheetTab(FWorkBook->GetSheet(i));
        if (tabSheets->count() > 0)
            tabSheets->setCurrentIndex(0);
    }
    fMacroFileStreamCount = macro.FileStreamCount();
    // The lines come with their own sort order, so AskSortOrderOnce must not ask for one.
    fNeedsSortSelection = false;
    fCurrentSheetFilename = FWorkBook->Count() > 0 ? FWorkBook->GetSheet(0)->Filename() : QString();
    fSelectedOutputStream = fOutputStreams.front().get();
    RebuildLineTabs();
    grdWorksheet->EndUpdate();
    // The notice compares the lines of the file, not those filled up: 2 in the macro and 4 on the
    // label report 2 fewer. Equal numbers take down an older notice.
    if (fMacroFileStreamCount == fStreamCount)
        ShowNotification(QString());
    else if (fMacroFileStreamCount < fStreamCount)
        ShowNotification(QStringLiteral("There are %1 fewer lines in the macro file than in the label")
                             .arg(fStreamCount - fMacroFileStreamCount));
    else
        ShowNotification(QStringLiteral("There are %1 more lines in the macro file than on the label")
                             .arg(fMacroFileStreamCount - fStreamCount));
    // The streams now match the file, so AskSaveSelections has nothing to ask until the next
    // change.
    fModified = false;
    ActivateStream(0);
}

// Applies an old macro to the current line and the current sheet only, so both must be there. Its
// cells come as positions, whose texts are fetched from the grid; the right sheet therefore has to
// be on show.
void TfrmXLSImp::LoadLegacyMacro(const QString& aFileName)
{
    TBaseWorksheet* ws = CurrentWorksheet();
    if (!ws || !fSelectedOutputStream)
        throw EMacroException(QStringLiteral("Open the worksheet the macro was made for first"));
    fSelectedOutputStream->BeginUpdateAll();
    // Only the marks on this tab are removed; what the line has on other sheets stays.
    fSelectedOutputStream->ClearCellsForTab(ws->TabIndex(), TClearCellTypes{ctSelected, ctQuantity});
    fSelectedOutputStream->ClearStreamOptions(fMiscOptions);
    fSelectedOutputStream->EndUpdateAll(true);
    TWorksheetImportMacro macro(FWorkBook.get(), &fOutputStreams);
    const TGetCellTextEvent cellText = [this](TWorksheetImportMacro*, int c, int r, QString& text) {
        text = grdWorksheet->Cell(c, r);
    };
    const TConfirmWorkbookEvent confirm = [](TWorksheetImportMacro*, const QString&, const QString&) { return true; };
    fSelectedOutputStream->BeginUpdateAll();
    try {
        ReadLegacyMacro(&macro, aFileName, ws->TabIndex(), LineIndex(fSelectedOutputStream), cellText, confirm,
                        fCurrentSheetFilename, grdWorksheet->RowCount(), grdWorksheet->ColCount(), ws->SheetIndex(),
                        {}, {});
    } catch (...) {
        // Closes the bracket before the error is passed on; otherwise the line would stay in its
        // updating state.
        fSelectedOutputStream->EndUpdateAll(true);
        throw;
    }
    fSelectedOutputStream->EndUpdateAll(true);
    // The reader filled the stream's lists but not the grid, so the marks are put over the sheet's
    // cells here, first the selected and then the repeat cells.
    GridLoadCellValues(*fSelectedOutputStream->Selected(), *grdWorksheet, ws->SheetIndex(), true, ws->TabIndex());
    GridLoadCellValues(*fSelectedOutputStream->Quantity(), *grdWorksheet, ws->SheetIndex(), true, ws->TabIndex());
    grdWorksheet->Invalidate();
}

// Returns true only when the file was written. Cancelling, refusing to overwrite and a write error
// all give false, which AskSaveSelections turns into "do not go on".
bool TfrmXLSImp::SaveMacroAs()
{
    const QString file = AskSaveFileName(this, MacroFileFilter(false), QStringLiteral("xli2"), fMacroFilename);
    if (file.isEmpty())
        return false;
    // Writing over the macro that is currently open needs no question; any other existing file
    // does.
    if (QFileInfo::exists(file) && QFileInfo(file) != QFileInfo(fMacroFilename)
        && !ConfirmYesNo(QStringLiteral("%1 already exists. Are you sure you want to overwrite?").arg(withoutPath(file)),
                         QStringLiteral("Warning"), QString(), false))
        return false;
    CursorGuard wait;
    TWorksheetImportMacro macro(FWorkBook.get(), &fOutputStreams);
    bool ok = false;
    try {
        // Macros saved from this window are written in the locked container, the form that
        // LoadMacro reads.
        ok = macro.SaveToFile(file, true);
    } catch (const plat::Exception& e) {
        ShowInfo(e.Message(), QStringLiteral("Error"), ApplicationTitle());
        return false;
    }
    if (ok) {
        // Name and state change only after success, so a failed save still counts as unsaved.
        fMacroFilename = file;
        fModified = false;
    }
    return ok;
}

// Marks on all lines plus the cells whose text was edited: 5 marks and 2 edits give 7. The
// questions about losing work are based on this number.
int TfrmXLSImp::SelectionCount() const
{
    int n = 0;
    for (const auto& s : fOutputStreams)
        n += s->Count();
    return n + FWorkBook->EditCount();
}

// Returns 0 when the caller may go on, 1 when the user chose not to save, and 2 when saving was
// chosen but not completed, in which case the caller must stop.
int TfrmXLSImp::AskSaveSelections()
{
    const bool macroSaved = !fMacroFilename.isEmpty() && QFileInfo::exists(fMacroFilename);
    // No question is asked if nothing has changed and either nothing is marked or the macro file
    // exists. Three marks that were never saved do lead to it, as does any change since the last
    // save.
    if ((SelectionCount() == 0 || macroSaved) && !fModified)
        return 0;
    if (ConfirmYesNo(QStringLiteral("%1 cells are currently selected or edited. \r\n\r\nSave these settings first? ")
                         .arg(SelectionCount()),
                     QStringLiteral("Warning"), QString(), false))
        return SaveMacroAs() ? 0 : 2;
    return 1;
}

// The agreement is kept so that a second query during the same closing does not repeat the
// questions; showEvent resets it.
bool TfrmXLSImp::CloseQuery()
{
    if (fCloseAgreed)
        return true;
    fCloseAgreed = AskClose();
    return fCloseAgreed;
}

// Import and every other way of closing are asked about differently. Importing uses the
// selections, so it is questioned only when there are none or when an open macro file has changed;
// leaving any other way would lose them.
bool TfrmXLSImp::AskClose()
{
    if (GetModalResult() == plat::mrOk) {
        if (SelectionCount() == 0)
            return ConfirmYesNo(QStringLiteral("You haven't made a selection. Are you sure you want to exit?"), kImporter,
                                ApplicationTitle(), false);
        // Declining to save still imports; only a save that was begun and not completed keeps the
        // window open.
        if (!fMacroFilename.isEmpty() && QFileInfo::exists(fMacroFilename) && fModified)
            return AskSaveSelections() != 2;
        return true;
    }
    switch (AskSaveSelections()) {
    case 0: return true;
    case 2: return false;
    // The user declined to save, so the loss is confirmed once more.
    default:
        return ConfirmYesNo(QStringLiteral("Are you sure you want to %1 without saving?\r\n\r\nYou will lose %2 selections.")
                                .arg(QStringLiteral("exit"))
                                .arg(SelectionCount()),
                            QStringLiteral("Warning"), QString(), false);
    }
}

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

// Shows a text for 8 seconds; an empty text hides the band at once. Starting the running timer
// again restarts it, so a new text gets its full time.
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

bool TfrmXLSImp::NotificationVisible() const
{
    // isHidden looks at the band's own state; isVisible would also be false while the window
    // itself is not on screen.
    return !pnlNotification->isHidden() && pnlNotification->height() > 0;
}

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
    // Only a different order counts as a choice: if the dialog leaves the order as it was,
    // AskSortOrderOnce may still ask after the first selection.
    if (order != list->SortOrder()) {
        list->SetSortOrder(order);
        fNeedsSortSelection = false;
    }
    UpdateControls();
    UpdateToolDisplay();
    grdWorksheet->Invalidate();
}

// The dialog is filled with the present settings and nothing is changed unless it ends with OK.
// The settings have three homes: most belong to the current line, view and font style to the whole
// workbook, and the header settings to the current sheet.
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
    // The bracket joins the settings below into one update of the output.
    fSelectedOutputStream->BeginUpdateAll();
    list->SetSequenceNumberDisplay(dlg.SequenceNumberDisplay());
    fSelectedOutputStream->Quantity()->SetDefaultQuantity(dlg.DefaultQuantity());
    list->SetMergeSeparator(dlg.MergeSeparator());
    list->SetOptions(dlg.Options());
    list->SetStringReduceOption(dlg.Whitespace());
    list->Changed();
    FWorkBook->SetViewStyle(dlg.OutputViewStyle());
    FWorkBook->SetFontStyle(dlg.OutputFontStyle());
    fSelectedOutputStream->EndUpdateAll(true);
    if (ws) {
        // Read before the dialog's values overwrite it, since ChangeHeaderRows needs the old count
        // to see which rows are affected.
        const int old = ws->Options()->headerCount();
        dlg.GetWorksheetOptions(*ws->Options());
        if (ws->Options()->headerCount() != old) {
            // Row 0 holds the column headings, so 2 header rows make 3 fixed rows: 0, 1 and 2.
            grdWorksheet->SetFixedRows(ws->Options()->headerCount() + 1);
            ChangeHeaderRows(old);
        }
    }
    grdWorksheet->Invalidate();
}

// Keeps the output free of cells that have become headers. Raising the count sets marked cells in
// those rows aside in the stream, and lowering it brings them back, so trying out a number loses
// no selection.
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
                    fSelectedOutputStream->Quarantine(ws->TabIndex(), c, r);
                    // The mark is gone from the output, so the grid goes back to the sheet's own
                    // cell.
                    grdWorksheet->SetObject(c, r, ws->GetCell(c, r));
                    changed = true;
                }
    } else {
        // Goes through the rows that are no longer headers: from 3 down to 1 these are rows 2 and
        // 3. ReApply gives nothing for a cell that was not set aside.
        for (int r = now + 1; r <= aOldCount && r < grdWorksheet->RowCount(); ++r)
            for (int c = 0; c < grdWorksheet->ColCount(); ++c)
                if (TWorksheetCell* cell = fSelectedOutputStream->ReApply(ws->TabIndex(), c, r)) {
                    grdWorksheet->SetObject(c, r, cell);
                    changed = true;
                }
    }
    fSelectedOutputStream->EndUpdateAll(true);
    if (changed) {
        fSelectedOutputStream->Update();
        RefreshOutputList();
        UpdateControls();
    }
    grdWorksheet->Invalidate();
}

// Runs the search dialog and then selects, replaces or marks a range through the workbook. The
// search settings are members, so the next call starts from the previous ones.
void TfrmXLSImp::FindReplace()
{
    TBaseWorksheet* ws = CurrentWorksheet();
    if (!ws || !fSelectedOutputStream)
        return;
    // At first use the range is the current cell, moved to at least column and row 1 because 0 is
    // the headings. Later calls offer the range used last.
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
    // Results may lie on several sheets, but the grid shows one; the marks on the others appear
    // when ShowSheet fills the grid for them.
    const TNotifyFoundCellEvent found = [this, tab](TObjectBase*, int aTab, TWorksheetCell* cell) {
        if (aTab == tab)
            grdWorksheet->SetObject(cell->Col(), cell->Row(), cell);
    };
    const TNotifyFoundCellEvent replaced = [this, tab](TObjectBase*, int aTab, TWorksheetCell* cell) {
        if (aTab != tab)
            return;
        grdWorksheet->SetCell(cell->Col(), cell->Row(), cell->Value());
        // A marked cell carries its own copy of the text, so it has to be given the new value as
        // well, and its list is told because the output depends on it.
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
    // Interleaving is switched on only if the search really produced interleaved cells; a search
    // without results leaves the line as it was.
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
    // Choosing the active tool again does nothing; even a timer that would return to the Cells
    // tool keeps running.
    if (aMode == fSelectMode)
        return;
    // A return to the Cells tool still pending from the tool before must not undo this choice.
    SelectModeTimer->stop();
    fSelectMode = aMode;
    const int line = LineIndex(fSelectedOutputStream);
    if (line >= 0 && line < tabLines->count() && tabLines->currentIndex() != line) {
        const QSignalBlocker block(tabLines);
        tabLines->setCurrentIndex(line);
    }
    UpdateToolDisplay();
}

// Brings editing, the checked action, the status text and the message over the grid in line with
// the tool. Besides a change of tool, a change of line, colour or sort order calls for it, since
// the texts and colours depend on them.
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
        // The order of clicking matters only for the sequence sort order, so only then does the
        // message ask for it.
        msg = fSelectedOutputStream && fSelectedOutputStream->Selected()->SortOrder() == clsoSequence
            ? QStringLiteral("Select cells, in order, to create labels. Order of selection determines output order")
            : kDefaultToolMessage;
        colour = line;
        break;
    case csmQuantity:
        act = actQuantity;
        status = QStringLiteral("Selecting Repeats cells");
        msg = QStringLiteral("Select cells to act as Repeat Count Cells");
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
    // Checking an action by code does not trigger it, so this does not lead back to SetSelectMode.
    if (act)
        act->setChecked(true);
    lblMessage->setText(status);
    fToolMsg = msg;
    fMsgColor = colour;
    if (!msg.isEmpty())
        ShowToolMessage(msg, colour, 200);
}

// Starts a message in two phases, driven by MsgTimer: it stays hidden for aDelay, then shows until
// the second tick. The repaint here removes a message that is still on view.
void TfrmXLSImp::ShowToolMessage(const QString& aText, TColor aColor, int aDelay)
{
    MsgTimer->stop();
    fToolMsg = aText;
    fMsgColor = aColor;
    fMessagePainted = false;
    grdWorksheet->Invalidate();
    MsgTimer->start(aDelay);
}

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

// Runs at the end of the grid's painting and draws only during the visible phase, so a repaint
// caused by something else, such as scrolling, keeps the message.
void TfrmXLSImp::PaintToolMessage(QPainter& p)
{
    if (!fMessagePainted || fToolMsg.isEmpty())
        return;
    plat::Canvas canvas(&p);
    canvas.font = plat::FromQFont(grdWorksheet->font(), 96);
    const QSize sz = grdWorksheet->viewport()->size();
    TInfoMessagePainter::PaintMessage(canvas, plat::Size{sz.width(), sz.height()}, fToolMsg, fMsgColor, vpCentre);
}

// There is one timer, so the latest call wins and replaces the interval of an earlier one;
// AfterSelection makes use of this.
void TfrmXLSImp::StartSelectModeTimer(int aInterval)
{
    SelectModeTimer->stop();
    SelectModeTimer->setInterval(aInterval);
    SelectModeTimer->start();
}

void TfrmXLSImp::SelectModeTimerTimer()
{
    SelectModeTimer->stop();
    SetSelectMode(csmSelect);
}

// ---- worksheet -----------------------------------------------------------------------

TBaseWorksheet* TfrmXLSImp::CurrentWorksheet() const
{
    // The cast holds because BuildControls creates tabSheets as a TSheetTabBar. Without tabs the
    // result is nullptr, which callers must expect.
    return static_cast<TSheetTabBar*>(tabSheets)->Worksheet(tabSheets->currentIndex());
}

// Gives the object behind a grid position: the sheet's own cell, or the marked cell of the current
// line lying over it. Callers tell them apart with dynamic_cast, which also copes with an empty
// position.
TObjectBase* TfrmXLSImp::GridObject(int col, int row) const
{
    return static_cast<TObjectBase*>(grdWorksheet->Object(col, row));
}

// Fills the grid with the current sheet and lays the current line's marks over it. It serves a
// change of sheet as well as one of line, since both alter what the grid refers to.
void TfrmXLSImp::ShowSheet()
{
    TBaseWorksheet* ws = CurrentWorksheet();
    if (!ws) {
        grdWorksheet->Reset();
        UpdateCaption();
        return;
    }
    // Both the new sheet and the old grid count, because clearing a large grid takes time too; for
    // small ones the cursor does not flicker.
    CursorGuard wait(ws->CellCount() > 1000 || int64_t(grdWorksheet->RowCount()) * grdWorksheet->ColCount() > 1000);
    // An open editor belongs to the old content and must not write its text into a cell of the new
    // sheet.
    if (grdWorksheet->IsEditing())
        grdWorksheet->CancelEdit();
    grdWorksheet->Clear();
    grdWorksheet->BeginUpdate();
    UpdateCaption();
    if (ws->Filename().compare(fCurrentSheetFilename, Qt::CaseInsensitive) != 0)
        fCurrentSheetFilename = ws->Filename();
    ws->GridLoadCells(*grdWorksheet, true);
    // Must follow GridLoadCells, which puts the sheet's own cells into the grid; the marks replace
    // some of them.
    if (fSelectedOutputStream)
        GridSetStreamCellObjects(*fSelectedOutputStream, *grdWorksheet, ws->SheetIndex(), ws->TabIndex());
    grdWorksheet->SetFixedRows(ws->Options()->headerCount() + 1);
    grdWorksheet->EndUpdate();
    SortQuantityByExtent();
    UpdateControls();
    tabSheets->update();
}

// Lets repeat cells run in their visible order. Cells in one row and more than one column are
// sorted by column first; a column, a block or a single cell is sorted by row first.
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

// Keeps the repeat cells of a sheet in one line. While there are none, or they show no direction
// yet, any cell will do. Once they form a column, say column 3, only cells or the heading of
// column 3 are accepted, and no row heading; for a row it is the reverse. The current line must be
// set, as it is not tested.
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

// Begins a gesture and records its start; nothing is marked until GridMouseUp. A second button
// pressed during a gesture is ignored.
void TfrmXLSImp::GridMouseDown(Qt::MouseButton aButton, Qt::KeyboardModifiers aMods, int col, int row)
{
    if (fSelectionButton != smbNone || !fSelectedOutputStream)
        return;
    SelectModeTimer->stop();
    fSelectionButton = MouseButtonToSelection(aButton);
    fIsCtrlKeyPressed = aMods & Qt::ControlModifier;
    fMouseDownEvent = true;
    fStartPoint = fDirectionPoint = fEndPoint = QPoint(col, row);
    fSelectionDirection = csdUnknown;
    // For a heading the method ends here without opening a bracket, but leaves the button
    // recorded, which the heading click and GridMouseUp need.
    fIsFixed = grdWorksheet->IsFixed(col, row);
    if (fIsFixed)
        return;
    if (fSelectMode == csmQuantity && fSelectionButton != smbRight && !QuantityAllowed(col, row, false, false)) {
        // Cleared before the message opens, so that moves and the release of the button do not
        // continue the refused gesture.
        fSelectionButton = smbNone;
        ShowInfo(kRepeaterRule, kImporter, ApplicationTitle());
        return;
    }
    fSelectedOutputStream->BeginUpdateAll();
    // Remembers that BeginUpdateAll was called, so GridMouseUp closes the bracket exactly once and
    // not after a click on a heading.
    fStreamBracketOpen = true;
    fSelection = GridRect{col, row, col, row};
}

// Tracks the dragged rectangle and the direction of the first step, which later sets the order in
// which cells are marked. Editing and gestures begun on a heading do not drag.
void TfrmXLSImp::GridMouseMove(int col, int row)
{
    if (fSelectionButton == smbNone || fSelectMode == csmEdit || fIsFixed)
        return;
    const QPoint p(col, row);
    if (p != fStartPoint && fDirectionPoint == fStartPoint)
        fDirectionPoint = p;
    // A diagonal first step needs a rule: right goes before down, and down before left. From
    // (2,2), a step to (3,3) is right and one to (1,3) is down.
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
    // Keeps the far corner out of the fixed rows and columns when the mouse runs over the
    // headings.
    col = std::max(col, grdWorksheet->FixedCols());
    row = std::max(row, grdWorksheet->FixedRows());
    fEndPoint = QPoint(col, row);
    // A drag with the right button scrolls the grid by one column or row when it comes near the
    // edge of the visible part.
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
    const GridRect r{std::min(fStartPoint.x(), col), std::min(fStartPoint.y(), row), std::max(fStartPoint.x(), col),
                     std::max(fStartPoint.y(), row)};
    if (r != fSelection) {
        fSelection = r;
        // If the drag turned back so far that its first step lies outside the rectangle, the
        // direction is dropped and the next move sets a new one.
        if (!r.Contains(fDirectionPoint.x(), fDirectionPoint.y())) {
            fDirectionPoint = fStartPoint;
            fSelectionDirection = csdUnknown;
        }
        grdWorksheet->Invalidate();
    }
}

// Ends the gesture: checks the repeat rule, applies the tool to each cell of the rectangle, runs
// the follow-up steps and closes what GridMouseDown opened. The state is reset at the end on every
// path.
void TfrmXLSImp::GridMouseUp(Qt::MouseButton, int col, int row)
{
    const TSelectionMouseButton button = fSelectionButton;
    if (button != smbNone && !fIsFixed && !fSelection.Empty()) {
        bool ruleBroken = false;
        if (fSelectMode == csmQuantity && button != smbRight) {
            TBaseWorksheet* ws = CurrentWorksheet();
            TWorksheetCell* src = nullptr;
            const TRangeOrientation o = ws && fSelectedOutputStream->Quantity()->SheetCellCount(ws->TabIndex()) > 0
                ? fSelectedOutputStream->Quantity()->Orientation(ws->TabIndex(), src)
                : roNone;
            // The start cell was checked at mouse down, so only the shape is tested here: no
            // block, no width beyond an existing column of repeats and no height beyond an
            // existing row.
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
            const int dc = fEndPoint.x() < fStartPoint.x() ? -1 : 1;
            const int dr = fEndPoint.y() < fStartPoint.y() ? -1 : 1;
            QPoint p = fStartPoint;
            // Example by rows, from (4,2) to (2,3): 4, 3, 2 in row 2, then 4, 3, 2 in row 3; the
            // step to row 4 leaves the rectangle and ends the loop. The order matters because each
            // new mark takes the next sequence number.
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
            // Reset before the sort order question, whose dialog would otherwise open with the
            // drag still active and painted.
            fSelectionButton = smbNone;
            AskSortOrderOnce();
            AfterSelection(button);
        }
    } else if (button == smbRight && fIsFixed && (fStartPoint.x() == 0 || fStartPoint.y() == 0) && col >= 0) {
        // The right button on a heading deselects its row or column, or the sheet from the corner;
        // left clicks come through OnFixedCellClick.
        SelectHeader(col, row, smbRight);
    }
    // Also reached when the repeat rule was broken, so the update begun at mouse down is closed
    // there too.
    if (fStreamBracketOpen) {
        fStreamBracketOpen = false;
        fSelectedOutputStream->EndUpdateAll(true);
    }
    fSelection = GridRect();
    fSelectionButton = smbNone;
    tabSheets->update();
    SortQuantityByExtent();
    grdWorksheet->Invalidate();
}

// Asks for the sort order after the first marking, when the user can see what it applies to.
// Loading a macro or choosing an order in the sorting dialog makes the question unnecessary.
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

// Applies the tool to a whole row or column, or from the corner to the whole sheet. A heading
// whose cells are all marked already works the other way and deselects them, so clicking twice
// undoes the first click.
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
    if (fSelectMode == csmQuantity && aButton != smbRight && qOnSheet > 0 && !corner) {
        if (!QuantityAllowed(col, row, row == 0, col == 0))
            return;
        if (col == 0) {
            range = GridRect{1, row, cols - 1, row};
            // A grid of 6 columns has 5 data cells per row; 5 repeat cells on the sheet mean that
            // the row is full, so the click clears it.
            if (qOnSheet >= cols - 1)
                mode = csmUnselect;
        } else {
            range = GridRect{col, 1, col, rows - 1};
            if (qOnSheet >= rows - 1)
                mode = csmUnselect;
        }
    } else if (corner) {
        // Repeats must lie in one row or column, so the whole sheet cannot be chosen for them.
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
        // Starting from cols > 1 keeps a grid without data columns from counting as fully
        // selected. The loop stops at the first cell that is not selected.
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
    fSelectedOutputStream->BeginUpdateAll();
    const TCellSelectMode tool = fSelectMode;
    fSelectMode = mode; // the tool the cells are marked with; the display keeps the chosen one
    for (int r = range.Top; r <= range.Bottom; ++r)
        for (int c = range.Left; c <= range.Right; ++c) {
            // ClearCell works on every row of the range, whereas ApplyToolToCell leaves out header
            // rows by itself.
            if (mode == csmUnselect)
                ClearCell(c, r);
            else
                ApplyToolToCell(c, smbLeft, r);
        }
    // Restored before AfterSelection, which has to judge by the tool the user chose, not by the
    // one used for this click.
    fSelectMode = tool;
    fSelectionButton = smbNone;
    AfterSelection(smbNone);
    fSelectedOutputStream->EndUpdateAll(true);
    grdWorksheet->EndUpdate();
    tabSheets->update();
    grdWorksheet->Invalidate();
}

// Marks or clears one cell for the current line. Headings, header rows and positions outside the
// grid are passed over, so callers may hand in whole ranges. The right button clears whatever the
// tool is.
void TfrmXLSImp::ApplyToolToCell(int col, TSelectionMouseButton aButton, int row)
{
    TBaseWorksheet* ws = CurrentWorksheet();
    if (!ws || col <= 0 || row <= ws->Options()->headerCount() || col >= grdWorksheet->ColCount()
        || row >= grdWorksheet->RowCount())
        return;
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
        if (!sel) {
            // The position may hold a repeat cell; removing it first keeps a cell from being in
            // both lists.
            ClearCell(col, row);
            // The text comes from the grid, so it includes edits. The sequence number records when
            // the cell was chosen, for the sort order by selection.
            sel = new TSelectedCell(ws->TabIndex(), ws->SheetIndex(), col, row, list->Sequence(),
                                    grdWorksheet->Cell(col, row));
            // An empty position may have no cell of its own; the mark then keeps its default
            // alignment and borders.
            if (C) {
                sel->SetAlignment(C->Alignment());
                sel->Borders() = C->Borders();
            }
            sel->SetInterleaveMode(fSelectMode == csmInterleave ? cilInterleaved : cilNone);
            grdWorksheet->SetObject(col, row, static_cast<TObjectBase*>(sel));
            list->Add(sel);
        } else {
            // The cell is already selected: its text is refreshed, and it changes between normal
            // and interleaved only if the tool differs. Nothing is added to the list then, so it
            // has to be told of the change.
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
        // A second click with the same tool leaves the repeat cell and its sequence number as they
        // are.
        if (dynamic_cast<TQuantityCell*>(obj))
            break;
        TQuantityCellList* list = fSelectedOutputStream->Quantity();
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

// Takes the mark off a position and puts the sheet's own cell back, or nothing if it has none. The
// comparison makes sure that only a mark is removed from the stream, not the sheet's cell itself.
// The grid is set right after the removal, so it does not go on referring to the removed mark.
void TfrmXLSImp::ClearCell(int col, int row)
{
    TBaseWorksheet* ws = CurrentWorksheet();
    if (!ws)
        return;
    if (auto* marked = dynamic_cast<TWorksheetCell*>(GridObject(col, row)); marked && marked != ws->GetCell(col, row))
        fSelectedOutputStream->RemoveCell(marked);
    grdWorksheet->SetObject(col, row, static_cast<TObjectBase*>(ws->GetCell(col, row)));
}

// Follow-up of a finished marking: matches the line's interleave and merge settings to its cells
// and decides if and when to return to the Cells tool. As each timer start replaces the one
// before, the order of the tests below sets their priority.
void TfrmXLSImp::AfterSelection(TSelectionMouseButton aButton)
{
    TCellList* list = fSelectedOutputStream->Selected();
    TQuantityCellList* q = fSelectedOutputStream->Quantity();
    TBaseWorksheet* ws = CurrentWorksheet();
    const int interleaved = list->InterleavedCount();
    // Interleaving is on once the tool was used, and off again when another tool is active and no
    // interleaved cell is left.
    if (fSelectMode == csmInterleave && !list->Interleave())
        list->SetInterleave(true);
    else if (fSelectMode != csmInterleave && list->Interleave() && interleaved == 0)
        list->SetInterleave(false);
    // Merging and interleaving exclude each other; the interleaved cells just chosen win.
    if (fSelectMode == csmInterleave && list->MergeMode() != clmmNone && interleaved > 0 && list->Interleave())
        list->SetMergeMode(clmmNone);
    // Nothing is left to deselect on this sheet, so the Cells tool comes back almost at once.
    if ((fSelectMode == csmUnselect || aButton == smbRight) && ws && list->SheetCellCount(ws->TabIndex()) == 0)
        StartSelectModeTimer(100);
    if (fSelectMode == csmQuantity || fSelectMode == csmInterleave) {
        // Without a dragged rectangle the start cell stands in for it, as a range of one by one.
        const GridRect r = fSelection.Empty() ? GridRect{fStartPoint.x(), fStartPoint.y(), fStartPoint.x(), fStartPoint.y()}
                                              : fSelection;
        if (fSelectMode == csmQuantity && r.Width() > 1)
            StartSelectModeTimer(1000);
        else if (r.Height() > 1)
            StartSelectModeTimer(1000);
        if (fSelectMode == csmInterleave) {
            const int plain = list->Count() - interleaved;
            // Interleaving is complete when each normal cell has a partner. Equal numbers return
            // to the Cells tool after 100 ms; otherwise, or with Ctrl held, the user has 5 seconds
            // to go on. With 10 normal and 7 interleaved cells the message says 3 fewer.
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
        // After a single repeat cell more may follow, so the wait is longer and grows with the
        // sheet: 2000 cells give 7000 ms, and 10000 is the limit.
        if (fSelectMode == csmQuantity && !fIsCtrlKeyPressed && r.Width() == 1 && r.Height() == 1)
            StartSelectModeTimer(std::min((ws ? ws->CellCount() : 0) + 5000, 10000));
        if (list->Count() == 0)
            ShowInfo(QStringLiteral("%1 Repeat count cells selected.\r\nNow select some cells to create label data.")
                         .arg(q->Count()),
                     QStringLiteral("Repeat Count Cells"), ApplicationTitle() + QStringLiteral(": Spreadsheet Importer"));
    }
    // For the Repeats and Interleave tools the flag stays until the next mouse down sets it anew.
    if (fSelectMode == csmSelect || fSelectMode == csmUnselect || fSelectMode == csmEdit)
        fIsCtrlKeyPressed = false;
}

// Carries an edited text from the grid into the sheet's own cell and, as a mark keeps its own
// copy, into the mark lying over it. The list of that mark is told, so the output follows the
// edit. The file is not touched.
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
    if (auto* q = dynamic_cast<TQuantityCell*>(obj); q && q != own) {
        q->SetValue(text);
        fSelectedOutputStream->Quantity()->Changed();
    } else if (auto* sel = dynamic_cast<TSelectedCell*>(obj); sel && sel != own) {
        sel->SetValue(text);
        TCellList* list = fSelectedOutputStream->Selected();
        // The longest text is only raised here; a text that became shorter leaves it as it was.
        if (text.size() > list->Longest().size())
            list->SetLongest(text);
        list->Changed();
    }
    grdWorksheet->InvalidateCell(col, row);
}

// Handles Ctrl+V: the text goes into the current cell or becomes a new sheet. Single-line text
// goes into a cell if one is being edited or the edit tool is active; text of several cells or
// lines is asked about first.
void TfrmXLSImp::PasteKey()
{
    if (!(fOptions.contains(xoAllowPaste) || fOptions.contains(xoAllowEdit)))
        return;
    const QMimeData* mime = QApplication::clipboard()->mimeData();
    if (!mime || !mime->hasText())
        return;
    QString text = mime->text();
    const bool multiLine = text.contains(u'\t') || text.contains(u'\r') || text.contains(u'\n');
    // The cell is a possible target only if editing is allowed and a sheet is open; otherwise the
    // text goes to PasteAsWorksheet without a question.
    const bool intoCell = (grdWorksheet->IsEditing() || fSelectMode == csmEdit) && fOptions.contains(xoAllowEdit)
        && CurrentWorksheet();
    bool toCell = intoCell;
    if (multiLine && intoCell)
        toCell = !ConfirmYesNo(QStringLiteral("Tab delimited or multi-line text detected. \r\nPaste to a new worksheet [Y] "
                                              "or \r\nPaste into current cell [N] ? "),
                               QStringLiteral("Confirm"), ApplicationTitle());
    if (!toCell) {
        PasteAsWorksheet();
        return;
    }
    if (!grdWorksheet->IsEditing())
        grdWorksheet->StartEdit(grdWorksheet->CurrentCol(), grdWorksheet->CurrentRow());
    // The grid may refuse to edit the current cell; the text is then dropped.
    if (!grdWorksheet->IsEditing())
        return;
    // Spreadsheets end even a single copied cell with a line break: "abc\r\n" becomes "abc".
    while (text.endsWith(u'\r') || text.endsWith(u'\n'))
        text.chop(1);
    QLineEdit* e = grdWorksheet->Editor();
    e->setText(e->text() + text);
}

// Returning true for Ctrl+V keeps the event from the grid and its line editor, which would
// otherwise paste a second time.
bool TfrmXLSImp::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::KeyPress) {
        auto* k = static_cast<QKeyEvent*>(event);
        if (k->key() == Qt::Key_V && (k->modifiers() & Qt::ControlModifier)) {
            PasteKey();
            return true;
        }
    } else if (event->type() == QEvent::KeyRelease) {
        auto* k = static_cast<QKeyEvent*>(event);
        // With the Repeats and Interleave tools, holding Ctrl allows several picks in a row, and
        // letting go ends them. The mouse flag is cleared so that one gesture starts this only
        // once, even if the key is released again.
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
    auto* cell = dynamic_cast<TWorksheetCell*>(GridObject(col, row));
    const QString value = grdWorksheet->Cell(col, row);
    // Drawn first, so the range being dragged covers any marks below it. It applies only while a
    // button is held.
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
            // Headings take a changed shade of the line's colour, and the text colour is then
            // chosen from that shade, not from the line's own colour.
            const TColor c = TGraphicUtils::adjustLuminance(LineColor(), 0.6);
            bg = plat::ToQColor(c);
            fg = TGraphicUtils::isColorDark(c) ? window : text;
        }
        p.fillRect(rect, bg);
        p.setPen(palette().mid().color());
        // Only the bottom and right edges are drawn; the neighbouring cells supply the other two,
        // so lines are not doubled.
        p.drawLine(rect.bottomLeft(), rect.bottomRight());
        p.drawLine(rect.topRight(), rect.bottomRight());
        p.setPen(fg);
        p.drawText(rect.adjusted(3, 0, -3, 0), Qt::AlignVCenter | (row == 0 ? Qt::AlignHCenter : Qt::AlignLeft), value);
        return;
    }
    if (cell) {
        plat::Canvas canvas(&p);
        canvas.font = plat::FromQFont(grdWorksheet->font(), 96);
        // The right() and bottom() of a QRect name the last pixel inside: from 0 with width 10,
        // right() is 9. Adding 1 gives the outer edge.
        const plat::Rect r{rect.left(), rect.top(), rect.right() + 1, rect.bottom() + 1};
        // Sequence numbers are of use only when the order of selection decides the output order.
        const bool seq = fSelectedOutputStream && fSelectedOutputStream->Selected()->SortOrder() == clsoSequence
            && fSelectedOutputStream->Selected()->SequenceNumberDisplay() != sndNone;
        const bool borders = fSelectedOutputStream && fSelectedOutputStream->Selected()->Options().contains(ooShowBorders);
        // The line's colour is passed only for marked cells; the sheet's own cells get 0.
        const bool marked = dynamic_cast<TBaseSelectedCell*>(cell) != nullptr;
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

void TfrmXLSImp::ZoomReset()
{
    // Zooming by the negative of the present factor returns to the starting size.
    grdWorksheet->Zoom(-grdWorksheet->ZoomFactor());
}

// Called by the grid after each zoom to fit the percentage and the font to the new row height.
// Both are worked out from the design values and not from the last ones, so rounding errors do not
// add up.
void TfrmXLSImp::AfterZoom()
{
    // Row 1 is the one measured; a grid with just the heading row does not have it.
    if (grdWorksheet->RowCount() <= 1)
        return;
    // With a design height of 22, a row of 33 gives 1.5, shown as 150%; a design font of 9 points
    // becomes 13, since 13.5 is cut off.
    const double ratio = double(grdWorksheet->RowHeight(1)) / fDesignRowHeight;
    lblZoom->setText(QStringLiteral("%1%").arg(int(std::lround(ratio * 100))));
    QFont f = grdWorksheet->font();
    f.setPointSize(std::max(1, int(fDesignFontSize * ratio)));
    grdWorksheet->setFont(f);
}
