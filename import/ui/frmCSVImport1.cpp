/*
 * Shows a CSV file and turns its rows into import entries, one list per label line, either as
 * joined text or as GS1 barcode data. The constructor builds the controls and lines and then reads
 * the file into tblCSV. Ticking a column or giving it an AI code changes the current line, and the
 * rebuild methods make the entries again from the table. The list views hold no entries: their
 * models and delegate ask the form's current line. Code that sets controls raises
 * fUpdatingControls so that handlers do not take it for user input. Callers run Execute, then
 * fetch the results.
 */
#include "import/ui/frmCSVImport1.h"

#include "import/ui/CSVImportGrid.h"
#include "import/classCSVParser.h"
#include "import/classWorksheetImport.h"
#include "import/ui/frmGS1Lookup1.h"
#include "import/ui/frmLoading1.h"

#include "barcodes/functions_ecc200.h"
#include "barcodes/ui/functions_ecc200Ui.h"
#include "document/TextField.h"
#include "foundation/ui/Confirm.h"
#include "foundation/Utils.h"
#include "foundation/classGraphicUtils.h"
#include "platform/gdi/Graphics.h"

#include <QAbstractListModel>
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QFile>
#include <QFileInfo>
#include <QFontDialog>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QMenu>
#include <QMessageBox>
#include <QPainter>
#include <QPushButton>
#include <QSlider>
#include <QSplitter>
#include <QStyleOptionTab>
#include <QStylePainter>
#include <QStyledItemDelegate>
#include <QTabBar>
#include <QTabWidget>
#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>
#include <functional>
#include <set>

namespace {

const QColor kTickedBack(255, 255, 240);
const QColor kUntickedText(128, 128, 128);
const QColor kAIBack(127, 255, 0);
const QColor kBadge(80, 200, 120);
const QColor kHotTrack(0, 102, 204);

QString kindWord(bool gs1) { return gs1 ? QStringLiteral("GS1") : QStringLiteral("CSV"); }

QColor qc(TColor c) { return plat::ToQColor(c); }

// Line tabs filled with their line's colour: the style draws the tab's
// outline only, so the colour shows whatever the style.
class TLineTabBar : public QTabBar {
public:
    using QTabBar::QTabBar;
    std::function<QColor(int)> Fill; // invalid: the window colour

protected:
    // The order matters: the shape first, then the fill over it, then the text, which the fill
    // would otherwise cover. Only the shape is asked of the style, so the label is not drawn
    // twice.
    void paintEvent(QPaintEvent*) override
    {
        QStylePainter p(this);
        for (int i = 0; i < count(); ++i) {
            QStyleOptionTab opt;
            initStyleOption(&opt, i);
            p.drawControl(QStyle::CE_TabBarTabShape, opt);
            QColor fill = Fill ? Fill(i) : QColor();
            if (!fill.isValid()) fill = palette().color(QPalette::Window);
            // The fill stays two pixels inside the tab's outline. On the current tab it runs down
            // to the bottom edge, on the others it stops one pixel short.
            const QRect inner = opt.rect.adjusted(2, 2, -2, i == currentIndex() ? 0 : -1);
            p.fillRect(inner, fill);
            const bool dark = TGraphicUtils::isColorDark(plat::RGB(fill.red(), fill.green(), fill.blue()));
            p.setPen(dark ? Qt::white : Qt::black);
            p.drawText(inner, Qt::AlignCenter, tabText(i));
        }
    }
};

// The entry number at the right end (text lines) or the top right (GS1) of an entry.
void drawBadge(QPainter& p, const QRect& entry, int number, bool topRight)
{
    QFont f(plat::ResolveFontFamily(QStringLiteral("Arial Narrow")));
    f.setPointSize(9);
    p.save();
    p.setFont(f);
    const QString t = QString::number(number);
    const QFontMetrics fm(f);
    const int w = fm.horizontalAdvance(t) + 4;
    const int h = topRight ? fm.height() + 4 : entry.height();
    // QRect::right() is the last pixel inside, hence the + 1: in an entry 200 wide, a badge 20
    // wide starts at 199 - 20 + 1 = 180 and ends at 199, flush with the entry.
    const QRect r(entry.right() - w + 1, entry.top(), w, h);
    p.fillRect(r, kBadge);
    p.setPen(kBadge);
    // An outline drawn with a one-pixel pen reaches one pixel past the rectangle's width and
    // height, so it is made one smaller to stay on the filled area.
    p.drawRect(r.adjusted(0, 0, -1, -1));
    // These numbers repeat kBadge. Change both together, or the text colour is chosen for another
    // background than the one painted.
    p.setPen(TGraphicUtils::isColorDark(plat::RGB(80, 200, 120)) ? Qt::white : Qt::black);
    p.drawText(r.adjusted(2, 0, 0, 0), Qt::AlignLeft | Qt::AlignVCenter, t);
    p.restore();
}

} // namespace

// A list of the current line that shows as many rows as it was told: the
// views ask for the rows they show only.
class TCSVLineListModel : public QAbstractListModel {
public:
    explicit TCSVLineListModel(TfrmCSVImport* w) : QAbstractListModel(w), m_w(w) {}
    int rowCount(const QModelIndex& parent = {}) const override { return parent.isValid() ? 0 : m_count; }
    // A full reset makes the views drop what they know of the rows, their selection included, even
    // when the number stays the same. That is needed after a rebuild, when the same rows can hold
    // other entries. Set it to 0 before a line's entries are cleared and to the new number once
    // they are made.
    void setCount(int n)
    {
        beginResetModel();
        m_count = n;
        endResetModel();
    }

protected:
    TfrmCSVImport* m_w;

private:
    int m_count = 0;
};

// The model is told its row count separately from the line's entries, so each request checks the
// row against the line again. A row the line no longer has gives an empty value instead of
// reaching past the end.
class TCSVOutputModel : public TCSVLineListModel {
public:
    using TCSVLineListModel::TCSVLineListModel;
    QVariant data(const QModelIndex& i, int role) const override
    {
        const TCSVImportLine* l = m_w->CurrentLine();
        if (!l || i.row() >= l->Count()) return QVariant();
        if (role == Qt::DisplayRole) return l->getString(i.row());
        if (role == Qt::SizeHintRole) return QSize(std::max(100, m_w->fOutputWidth), m_w->outputItemHeight());
        return QVariant();
    }
};

// Shows the current line's validation messages. A message without a result object is a note: it
// gets the information icon and bold text. With a result, a failed check digit or a duplicate code
// shows as critical and other results as a warning. A row beyond the messages reads "Unknown".
class TCSVReportModel : public TCSVLineListModel {
public:
    using TCSVLineListModel::TCSVLineListModel;
    QVariant data(const QModelIndex& i, int role) const override
    {
        const TCSVImportLine* l = m_w->CurrentLine();
        const bool inside = l && i.row() < l->ValidationResults().Count();
        const TGS1ValidationResult* r = inside ? l->ValidationResults().Objects(i.row()) : nullptr;
        switch (role) {
        case Qt::DisplayRole: return inside ? l->ValidationResults().Strings(i.row()) : QStringLiteral("Unknown");
        case Qt::DecorationRole: {
            QStyle::StandardPixmap icon = QStyle::SP_MessageBoxInformation;
            if (r) icon = (r->Result == vrCheckDigitFail || r->Result == vrDuplicateAICodes) ? QStyle::SP_MessageBoxCritical
                                                                                             : QStyle::SP_MessageBoxWarning;
            return QApplication::style()->standardIcon(icon);
        }
        case Qt::FontRole: {
            QFont f = m_w->font();
            f.setBold(inside && !r);
            return f;
        }
        default: return QVariant();
        }
    }
};

// Draws an entry by asking the form for a finished image at each paint. Nothing is cached, so
// after a change of colour, alignment or quiet zone it is enough to update the list's viewport; a
// change of height or width also needs a new layout.
class TCSVOutputDelegate : public QStyledItemDelegate {
public:
    explicit TCSVOutputDelegate(TfrmCSVImport* w) : QStyledItemDelegate(w), m_w(w) {}
    QSize sizeHint(const QStyleOptionViewItem&, const QModelIndex&) const override
    {
        // Uniform sizes: the widest entry's width sets the scroll range.
        return QSize(std::max(100, m_w->fOutputWidth), m_w->outputItemHeight());
    }
    void paint(QPainter* p, const QStyleOptionViewItem& o, const QModelIndex& i) const override
    {
        const QImage img = m_w->RenderOutputEntry(i.row(), o.rect.width());
        p->drawImage(o.rect.topLeft(), img);
        if (o.state & QStyle::State_Selected) {
            p->save();
            p->setPen(QPen(kHotTrack, 2));
            // The pen is two pixels wide and centred on the line, so the frame moves in by one to
            // stay inside the entry.
            p->drawRect(o.rect.adjusted(1, 1, -1, -1));
            p->restore();
        }
    }

private:
    TfrmCSVImport* m_w;
};

// ---------------------------------------------------------------------------

TfrmCSVImport::TfrmCSVImport(QWidget* AOwner, const QString& aFilename, bool aIsGS1Import, bool aHeadersPresent,
                             const QString& aCounterName, const std::vector<TQzBaseField*>& aFields, int aLineCount,
                             int aCurrentLineIndex, const std::vector<int>& aWheelCounts,
                             const std::vector<int>& aCogCounts, TCSVImportOptions aOptions,
                             TCheckDigitOptions aAlgorithmOptions, const QRect& aClientRect,
                             const std::vector<TColor>& ColourCoding, int /*aLastColourIndex*/)
    : plat::Form(AOwner), fCSVFilename(aFilename), fAllowGS1Mode(aIsGS1Import), fCounterName(aCounterName),
      fLineCount(std::max(1, aLineCount)), fOptions(aOptions), fCheckDigitOptions(aAlgorithmOptions),
      fLineColours(ColourCoding), fCurrentLineIndex(aCurrentLineIndex), fWheelCounts(aWheelCounts),
      fCogCounts(aCogCounts), fFields(aFields)
{
    // With csvAEMImport the first row is taken as data, whatever the caller passed for the
    // headers.
    fHeadersPresent = aOptions.contains(csvAEMImport) ? false : aHeadersPresent;
    fUseBuildColours = aOptions.contains(csvShowBuildColours);
    // Both lists are read by line index, so a list shorter than the number of lines is filled up
    // with zeros, which count as a line without data.
    if (int(fWheelCounts.size()) < fLineCount) fWheelCounts.resize(size_t(fLineCount), 0);
    if (int(fCogCounts.size()) < fLineCount) fCogCounts.resize(size_t(fLineCount), 0);
    setWindowTitle(QStringLiteral("CSV/GS1 Import"));
    resize(932, 740);
    setSizeGripEnabled(true);
    // The rectangle is in the owner's coordinates and is mapped to the screen; without an owner it
    // is taken as screen coordinates already. An empty one leaves the default size set above.
    if (aClientRect.width() > 0 && aClientRect.height() > 0) {
        const QPoint tl = AOwner ? AOwner->mapToGlobal(aClientRect.topLeft()) : aClientRect.topLeft();
        setGeometry(QRect(tl, aClientRect.size()));
    }
    // The collection starts with "Accept Errors" but the window with "Valid
    // GS1 Data Only": one mode for both, the one the toggle shows.
    fImportLines.SetGS1FilterMode(fFilterMode);
    // Creation handler.
    TGS1Lookup::EnsureLoaded();
    fDataMatrix = std::make_unique<TEcc200DataMatrix>();
    bmpBarCode.SetSize(1, 128);
    // A counter and not a flag, because the methods called below raise and lower it themselves: a
    // flag would be cleared by the first of them, and the signals of the next controls would start
    // rebuilding lines that are not ready. It must be back at zero before the file is read.
    ++fUpdatingControls;
    fCurrentRow = 0;
    // Record ID 0 is kept for the file's first row when that row is data. With headers the first
    // data row starts at 1, so a data row has the same ID either way, and SetHeadersSwitch can
    // remove or add record 0 without numbering the others again.
    fNextID = fHeadersPresent ? 1 : 0;
    // The order is fixed: createImportLines adds tabs to the bar made in buildControls,
    // initControls asks for the current line, and updateLineControls reads the static text field
    // that belongs to that line.
    buildControls();
    createImportLines();
    initControls();
    updateLineControls();
    updateOutputPanel();
    --fUpdatingControls;
    importCSV(fCSVFilename);
}

TfrmCSVImport::~TfrmCSVImport()
{
    // Models ask the lines while the views go: drop them first.
    lstCSVOutput->setModel(nullptr);
    lstValidationReport->setModel(nullptr);
}

// ---------------------------------------------------------------------------
// Controls

void TfrmCSVImport::buildControls()
{
    auto* root = new QVBoxLayout(this);
    root->setContentsMargins(8, 8, 8, 8);
    // Header band.
    auto* head = new QHBoxLayout;
    imgLogo = new QLabel(this);
    imgLogo->setFixedSize(40, 40);
    lblHeader = new QLabel(this);
    QFont hf = lblHeader->font();
    hf.setPointSize(hf.pointSize() + 4);
    hf.setBold(true);
    lblHeader->setFont(hf);
    lblFileInfo = new QLabel(this);
    auto* titles = new QVBoxLayout;
    titles->addWidget(lblHeader);
    titles->addWidget(lblFileInfo);
    chkHasHeaders = new QCheckBox(QStringLiteral("Headers on CSV First Row?"), this);
    head->addWidget(imgLogo);
    head->addLayout(titles, 1);
    head->addWidget(chkHasHeaders);
    root->addLayout(head);

    auto* lineTabs = new TLineTabBar(this);
    // The colour is asked for at each paint, so a change of the current line or of the tabs needs
    // only an update of the bar.
    lineTabs->Fill = [this](int i) { return fUseBuildColours && tabSplits->count() > 1 ? lineColour(i) : QColor(); };
    tabSplits = lineTabs;
    tabSplits->setExpanding(false);
    root->addWidget(tabSplits);

    auto* split = new QSplitter(Qt::Horizontal, this);
    root->addWidget(split, 1);

    // Left: the column page and the data page.
    pageLeft = new QTabWidget(split);
    tabImport = new QWidget;
    auto* li = new QVBoxLayout(tabImport);
    lblInstructions = new QLabel(tabImport);
    lblInstructions->setWordWrap(true);
    auto* selRow = new QHBoxLayout;
    chkSelectAll = new QCheckBox(QStringLiteral("Import All"), tabImport);
    btnPrior = new QPushButton(QStringLiteral("<"), tabImport);
    lblNavigator = new QLabel(tabImport);
    lblNavigator->setAlignment(Qt::AlignCenter);
    // The width is fixed for two four-digit numbers, so the buttons beside the label do not shift
    // while stepping through the records.
    lblNavigator->setFixedWidth(lblNavigator->fontMetrics().horizontalAdvance(QStringLiteral("9999/9999")) + 8);
    btnNext = new QPushButton(QStringLiteral(">"), tabImport);
    btnPrior->setFixedWidth(28);
    btnNext->setFixedWidth(28);
    // In a dialog a push button takes the Enter key by itself when it has the focus. That is
    // switched off here and on the other side buttons so that Enter stays with Import.
    btnPrior->setAutoDefault(false);
    btnNext->setAutoDefault(false);
    selRow->addWidget(chkSelectAll);
    selRow->addStretch(1);
    selRow->addWidget(btnPrior);
    selRow->addWidget(lblNavigator);
    selRow->addWidget(btnNext);
    li->addWidget(lblInstructions);
    li->addLayout(selRow);
    auto* vsplit = new QSplitter(Qt::Vertical, tabImport);
    gridCSVColumns = new TCSVImportGrid(vsplit);
    lstValidationReport = new QListView(vsplit);
    lstValidationReport->setToolTip(QStringLiteral("Displays any errors or information from the validation of GS1 data"));
    lstValidationReport->setContextMenuPolicy(Qt::CustomContextMenu);
    lstValidationReport->setEditTriggers(QAbstractItemView::NoEditTriggers);
    lstValidationReport->setUniformItemSizes(true);
    li->addWidget(vsplit, 1);
    pageLeft->addTab(tabImport, QStringLiteral("CSV Import"));

    tabData = new QWidget;
    auto* ld = new QVBoxLayout(tabData);
    auto* dataBar = new QHBoxLayout;
    btnValidate = new QPushButton(QStringLiteral("Validate\u2026"), tabData);
    btnValidate->setAutoDefault(false);
    btnToggleFilter = new QCheckBox(QStringLiteral("Valid GS1 Data Only"), tabData);
    btnToggleFilter->setToolTip(QStringLiteral("Filter out invalid GS1 rows or import all rows. (Affects all label lines)"));
    dataBar->addWidget(btnValidate);
    dataBar->addWidget(btnToggleFilter);
    dataBar->addStretch(1);
    dataGrid = new TCSVImportGrid(tabData);
    dataGrid->setSelectionBehavior(QAbstractItemView::SelectRows);
    ld->addLayout(dataBar);
    ld->addWidget(dataGrid, 1);
    pageLeft->addTab(tabData, QStringLiteral("CSV Data Preview"));

    // Right: options and the output list.
    auto* right = new QWidget(split);
    auto* lr = new QVBoxLayout(right);
    lr->setContentsMargins(0, 0, 0, 0);
    pnlLineWarning = new QWidget(right);
    pnlLineWarning->setAutoFillBackground(true);
    {
        QPalette pal = pnlLineWarning->palette();
        pal.setColor(QPalette::Window, QColor(220, 40, 40));
        pal.setColor(QPalette::WindowText, Qt::white);
        pnlLineWarning->setPalette(pal);
        auto* wl = new QHBoxLayout(pnlLineWarning);
        auto* icon = new QLabel(pnlLineWarning);
        icon->setPixmap(QApplication::style()->standardIcon(QStyle::SP_MessageBoxWarning).pixmap(24, 24));
        wl->addWidget(icon);
        wl->addWidget(new QLabel(QStringLiteral("Warning: this line already contains data"), pnlLineWarning), 1);
    }
    lr->addWidget(pnlLineWarning);

    pnlTextOptions = new QWidget(right);
    {
        auto* tl = new QVBoxLayout(pnlTextOptions);
        tl->setContentsMargins(0, 0, 0, 0);
        btnTextOptions = new QToolButton(pnlTextOptions);
        btnTextOptions->setText(QStringLiteral("Text Options"));
        btnTextOptions->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
        btnTextOptions->setArrowType(Qt::DownArrow);
        btnTextOptions->setCheckable(true);
        btnTextOptions->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        tl->addWidget(btnTextOptions);
        auto* body = new QWidget(pnlTextOptions);
        // The name is how the handler that opens and closes the rows finds this widget, so it must
        // stay the same as the text given to collapsible below. The same goes for gs1OptionRows.
        body->setObjectName(QStringLiteral("textOptionRows"));
        auto* form = new QFormLayout(body);
        txtPrefix = new QLineEdit(body);
        txtSeparator = new QLineEdit(body);
        txtSuffix = new QLineEdit(body);
        txtFieldCaption = new QLineEdit(body);
        for (QLineEdit* e : {txtPrefix, txtSeparator, txtSuffix, txtFieldCaption}) e->setClearButtonEnabled(true);
        form->addRow(QStringLiteral("Prefix each line with"), txtPrefix);
        form->addRow(QStringLiteral("Separate columns with"), txtSeparator);
        form->addRow(QStringLiteral("Suffix each line with"), txtSuffix);
        auto* cap = new QWidget(body);
        cap->setObjectName(QStringLiteral("captionRow"));
        auto* cl = new QHBoxLayout(cap);
        cl->setContentsMargins(0, 0, 0, 0);
        btnFieldCaptionFont = new QPushButton(QStringLiteral("Font\u2026"), cap);
        btnFieldCaptionFont->setAutoDefault(false);
        lblFontSummary = new QLabel(cap);
        cl->addWidget(txtFieldCaption, 1);
        cl->addWidget(btnFieldCaptionFont);
        form->addRow(QStringLiteral("Add a static text field"), cap);
        form->addRow(QString(), lblFontSummary);
        tl->addWidget(body);
        body->hide();
    }
    lr->addWidget(pnlTextOptions);

    pnlGS1Options = new QWidget(right);
    {
        auto* gl = new QVBoxLayout(pnlGS1Options);
        gl->setContentsMargins(0, 0, 0, 0);
        btnGS1Options = new QToolButton(pnlGS1Options);
        btnGS1Options->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
        btnGS1Options->setArrowType(Qt::DownArrow);
        btnGS1Options->setCheckable(true);
        btnGS1Options->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        gl->addWidget(btnGS1Options);
        auto* body = new QWidget(pnlGS1Options);
        body->setObjectName(QStringLiteral("gs1OptionRows"));
        auto* form = new QFormLayout(body);
        cmbSymbology = new QComboBox(body);
        cmbSize = new QComboBox(body);
        cmbShape = new QComboBox(body);
        chkHumanReadable = new QCheckBox(QStringLiteral("Show Human Readable Text"), body);
        auto* qz = new QWidget(body);
        auto* ql = new QHBoxLayout(qz);
        ql->setContentsMargins(0, 0, 0, 0);
        trkQuietZone = new QSlider(Qt::Horizontal, qz);
        lblQuietZone = new QLabel(qz);
        ql->addWidget(trkQuietZone, 1);
        ql->addWidget(lblQuietZone);
        cmbAlignment = new QComboBox(body);
        cmbAlignment->setToolTip(QStringLiteral("Align the bar code to the left, right or centre of the field."));
        cmbPixelMode = new QComboBox(body);
        form->addRow(QStringLiteral("Symbology"), cmbSymbology);
        form->addRow(QStringLiteral("Size"), cmbSize);
        form->addRow(QStringLiteral("Shape"), cmbShape);
        form->addRow(QString(), chkHumanReadable);
        form->addRow(QStringLiteral("Quiet Zone"), qz);
        form->addRow(QStringLiteral("Field Alignment"), cmbAlignment);
        form->addRow(QStringLiteral("Pixel Mode"), cmbPixelMode);
        gl->addWidget(body);
        body->hide();
    }
    lr->addWidget(pnlGS1Options);

    lstCSVOutput = new QListView(right);
    lstCSVOutput->setEditTriggers(QAbstractItemView::NoEditTriggers);
    lstCSVOutput->setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
    lstCSVOutput->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    // With uniform sizes the view measures one entry and uses it for the whole list, which keeps
    // long lists quick. It relies on outputItemHeight giving one height for the entire line and
    // fOutputWidth one width.
    lstCSVOutput->setUniformItemSizes(true);
    m_outputModel = new TCSVOutputModel(this);
    lstCSVOutput->setModel(m_outputModel);
    lstCSVOutput->setItemDelegate(new TCSVOutputDelegate(this));
    lr->addWidget(lstCSVOutput, 1);
    pnlOutputEmpty = new QLabel(lstCSVOutput->viewport());
    pnlOutputEmpty->setAlignment(Qt::AlignCenter);
    pnlOutputEmpty->setWordWrap(true);
    pnlOutputEmpty->setStyleSheet(QStringLiteral("color: #606060"));
    // The note fills the list's viewport whatever size the window takes.
    auto* emptyLayout = new QVBoxLayout(lstCSVOutput->viewport());
    emptyLayout->addWidget(pnlOutputEmpty);
    lblLabelCount = new QLabel(right);
    lr->addWidget(lblLabelCount);
    split->setStretchFactor(0, 3);
    split->setStretchFactor(1, 2);

    m_reportModel = new TCSVReportModel(this);
    lstValidationReport->setModel(m_reportModel);

    // Footer.
    auto* foot = new QHBoxLayout;
    lblDebug = new QLabel(this);
    btnImport = new plat::Button(QStringLiteral("Import"), this);
    btnImport->SetModalResult(plat::mrOk);
    btnImport->setDefault(true);
    btnCancel = new plat::Button(QStringLiteral("Cancel"), this);
    btnCancel->SetModalResult(plat::mrCancel);
    btnCancel->SetCancel(true);
    btnCancel->setAutoDefault(false);
    // Import and Cancel stand centred in the footer.
    foot->addWidget(lblDebug);
    foot->addStretch(1);
    foot->addWidget(btnImport);
    foot->addWidget(btnCancel);
    foot->addStretch(1);
    root->addLayout(foot);

    // Wiring.
    QObject::connect(tabSplits, &QTabBar::currentChanged, this, [this](int i) {
        if (!fUpdatingControls) SelectLine(i);
    });
    QObject::connect(chkHasHeaders, &QCheckBox::toggled, this, [this](bool on) { SetHeadersSwitch(on); });
    // The signal clicked is used because it comes from the user only; setCheckState in
    // updateSelectAll does not send it. The box has already moved to its next state when the
    // handler runs, so the state read here is the one wanted.
    QObject::connect(chkSelectAll, &QCheckBox::clicked, this, [this] {
        if (fUpdatingControls) return;
        SetImportAll(TCSVCheckState(int(chkSelectAll->checkState()) == Qt::Checked          ? cvChecked
                                    : chkSelectAll->checkState() == Qt::PartiallyChecked ? cvGrayed
                                                                                         : cvUnchecked));
    });
    QObject::connect(btnPrior, &QPushButton::clicked, this, [this] { RecordPrior(); });
    QObject::connect(btnNext, &QPushButton::clicked, this, [this] { RecordNext(); });
    QObject::connect(btnValidate, &QPushButton::clicked, this, [this] { ValidateGS1(true); });
    QObject::connect(btnToggleFilter, &QCheckBox::toggled, this, [this](bool on) {
        if (!fUpdatingControls) SetFilterMode(on ? fltValid : fltAll);
    });
    // One handler serves the three texts, with the line's setter passed as a member pointer.
    // textChanged also fires when updateLineControls fills in the texts of another line, and
    // without the guard each of these would write to the line and rebuild it. Entries hold their
    // own copies of prefix, separator and suffix, hence the rebuild after each change.
    auto textEdit = [this](QLineEdit* e, void (TCSVImportLine::*set)(const QString&)) {
        QObject::connect(e, &QLineEdit::textChanged, this, [this, set](const QString& t) {
            if (fUpdatingControls || !CurrentLine()) return;
            (CurrentLine()->*set)(t);
            rebuildCurrentAndNew();
        });
    };
    textEdit(txtPrefix, &TCSVImportLine::SetPrefix);
    textEdit(txtSeparator, &TCSVImportLine::SetSeparator);
    textEdit(txtSuffix, &TCSVImportLine::SetSuffix);
    QObject::connect(txtFieldCaption, &QLineEdit::textChanged, this, [this](const QString& t) {
        const int i = CurrentLineIndex();
        if (fUpdatingControls || i < 0) return;
        fLineGraphics[size_t(i)]->SetFixedText(t);
        // The width set so far belongs to the old text. RenderOutputEntry measures the new one
        // when it next draws an entry.
        fLineGraphics[size_t(i)]->SetmuWidth(-1);
        updateOutputPanel(); // the static text widens every entry
        lstCSVOutput->viewport()->update();
    });
    QObject::connect(btnFieldCaptionFont, &QPushButton::clicked, this, [this] { chooseCaptionFont(); });
    // Ties a button's pressed state to the visibility of the rows under it. The rows start hidden
    // and the button starts unpressed, so the two agree from the beginning. findChild must find
    // the name given, as its result is used without a test.
    auto collapsible = [](QToolButton* b, QWidget* panel, const char* rows) {
        QObject::connect(b, &QToolButton::toggled, panel, [b, panel, rows](bool open) {
            panel->findChild<QWidget*>(QLatin1String(rows))->setVisible(open);
            b->setArrowType(open ? Qt::UpArrow : Qt::DownArrow);
        });
    };
    collapsible(btnTextOptions, pnlTextOptions, "textOptionRows");
    collapsible(btnGS1Options, pnlGS1Options, "gs1OptionRows");

    QObject::connect(cmbSize, &QComboBox::activated, this, [this](int idx) {
        TCSVImportLine* g = fImportLines.GS1Line();
        if (!g || fUpdatingControls) return;
        // The size is read from the item's data and not from its position, since setGS1Controls
        // fills this list again according to the data.
        g->GS1BarCode().SetSize(TECC200Size(cmbSize->itemData(idx, ecc200ValueRole).toInt()));
        ++fUpdatingControls;
        if (g->GS1BarCode().Size() != ecc200_autosize) cmbShape->setCurrentIndex(int(shape_auto));
        --fUpdatingControls;
        lstCSVOutput->viewport()->update();
        // Validation runs before updateOutputPanel because the panel takes the Import button's
        // icon and the number of report rows from the messages it leaves.
        ValidateGS1();
        updateOutputPanel();
    });
    QObject::connect(cmbShape, &QComboBox::activated, this, [this](int idx) {
        TCSVImportLine* g = fImportLines.GS1Line();
        if (!g || fUpdatingControls) return;
        g->GS1BarCode().SetShape(TECC200Shape(idx));
        lstCSVOutput->viewport()->update();
        ValidateGS1();
        updateOutputPanel();
    });
    QObject::connect(chkHumanReadable, &QCheckBox::toggled, this, [this](bool on) {
        TCSVImportLine* g = fImportLines.GS1Line();
        if (!g || fUpdatingControls) return;
        g->GS1BarCode().SetShowHumanReadable(on);
        setGS1Controls();
        lstCSVOutput->doItemsLayout();
        lstCSVOutput->viewport()->update();
    });
    QObject::connect(trkQuietZone, &QSlider::valueChanged, this, [this](int v) {
        // The label is set ahead of the guard so that it follows the slider even when code moves
        // it.
        lblQuietZone->setText(QStringLiteral("%1%").arg(v));
        TCSVImportLine* g = fImportLines.GS1Line();
        if (!g || fUpdatingControls) return;
        g->GS1BarCode().SetQuietZonePercent(v);
        setGS1Controls();
        lstCSVOutput->viewport()->update();
    });
    QObject::connect(cmbAlignment, &QComboBox::activated, this, [this](int idx) {
        if (TCSVImportLine* g = fImportLines.GS1Line(); g && !fUpdatingControls) {
            g->GS1BarCode().SetAlignment(TBarCodeAlignment(idx));
            lstCSVOutput->viewport()->update();
        }
    });
    QObject::connect(cmbPixelMode, &QComboBox::activated, this, [this](int idx) {
        if (TCSVImportLine* g = fImportLines.GS1Line(); g && !fUpdatingControls) {
            g->GS1BarCode().SetPixelMode(TPixelMode(idx));
            lstCSVOutput->viewport()->update();
        }
    });

    // Column grid.
    gridCSVColumns->IsChecked = [this](int row) { return CurrentLine() && CurrentLine()->GetFieldVisible(row); };
    // A row of this grid is the number of the table's field: row 0 holds the headings just as
    // field 0 holds the record ID, so the first CSV column is row 1 and field 1. That is why the
    // checks here and in the methods called start at 1.
    gridCSVColumns->OnCheckClick = [this](int row) {
        if (!CurrentLine() || row < 1 || row >= tblCSV.FieldCount()) return;
        if (CurrentLine()->GS1Mode()) gs1TickClick(row);
        else textTickClick(row);
    };
    gridCSVColumns->OnEditDone = [this](int, int row, const QString& t) {
        if (!fUpdatingControls) CommitAICell(row, t);
    };
    gridCSVColumns->OnCellStyle = [this](int c, int r, TCSVCellStyle& st) { cellStyleColumns(c, r, st); };
    dataGrid->OnCellStyle = [this](int c, int r, TCSVCellStyle& st) { cellStyleData(c, r, st); };
    // The data grid has no column for the record ID, so its column 0 is field 1. A click on a
    // heading ticks that column on a text line; on the GS1 line a column needs a code, and the
    // click does nothing.
    dataGrid->OnFixedCellClick = [this](int col, int row) {
        if (row == 0 && CurrentLine() && !CurrentLine()->GS1Mode()) ToggleColumn(col + 1);
    };
    QObject::connect(dataGrid, &QTableView::clicked, this, [this](const QModelIndex& i) {
        if (i.row() < 1 || !fOptions.contains(csvShowSampleData)) return;
        // Row 0 is the heading, so grid row 3 stands for index 2 of m_dataGridIDs. Going by record
        // ID finds the right record even when the filter leaves gaps between the rows. fCurrentRow
        // counts from 0 and is 2 here, shown as 3 in the navigator.
        if (size_t(i.row() - 1) < m_dataGridIDs.size() && tblCSV.GotoBookmark(m_dataGridIDs[size_t(i.row() - 1)])) {
            fCurrentRow = i.row() - 1;
            updateSample();
            updateNavigator();
        }
    });
    QObject::connect(lstValidationReport, &QListView::clicked, this, [this](const QModelIndex& i) {
        const TCSVImportLine* l = CurrentLine();
        if (!l || i.row() >= l->ValidationResults().Count()) return;
        const TGS1ValidationResult* r = l->ValidationResults().Objects(i.row());
        if (!r || !r->ItemLink) return;
        // The link is used only to recognise the entry by its address. A row that the filter kept
        // out has no entry, so nothing is selected for it.
        for (int e = 0; e < l->Count(); ++e)
            if (l->getGS1Data(e) == r->ItemLink) {
                lstCSVOutput->setCurrentIndex(m_outputModel->index(e, 0));
                lstCSVOutput->scrollTo(m_outputModel->index(e, 0));
            }
    });
    QObject::connect(lstValidationReport, &QListView::doubleClicked, this,
                     [this](const QModelIndex& i) { reportDoubleClick(i.row()); });
    QObject::connect(lstValidationReport, &QWidget::customContextMenuRequested, this, [this](const QPoint& pos) {
        QMenu m;
        QAction* copy = m.addAction(QStringLiteral("Copy to clipboard"));
        // A menu closed without a choice returns null, which differs from the copy action, so
        // nothing is copied then.
        if (m.exec(lstValidationReport->viewport()->mapToGlobal(pos)) == copy && CurrentLine()) {
            QString all;
            for (const QString& s : CurrentLine()->ValidationResults().Texts()) all += s + u'\n';
            QApplication::clipboard()->setText(all);
        }
    });
}

void TfrmCSVImport::createImportLines()
{
    // At most one line is made a GS1 line: the one the caller named, or the first when the index
    // is negative. The others are text lines. fLineGraphics gets one field per line in the same
    // order, and code elsewhere uses the line index for both lists without checking, so they must
    // grow together.
    for (int i = 0; i < fLineCount; ++i) {
        TCSVImportLine* l = fImportLines.Add();
        l->SetGS1Mode(fAllowGS1Mode && i == std::max(0, fCurrentLineIndex));
        l->GS1BarCode().SetShowHumanReadable(fOptions.contains(csvShowHumanReadableOn));
        auto f = std::make_unique<TQzTextField>(nullptr);
        f->SetmuLeft(-1);
        f->SetmuTop(-1);
        f->SetmuWidth(-1);
        f->SetmuHeight(-1);
        // The static text starts with the font and fit setting of the caller's field for this
        // line, provided there is one and it is a text field. Otherwise the new field's own
        // defaults stay.
        if (i < int(fFields.size()))
            if (auto* t = dynamic_cast<TQzTextField*>(fFields[size_t(i)])) {
                f->SetFont(&t->GetFont());
                f->SetFitMe(t->FitMe());
            }
        fLineGraphics.push_back(std::move(f));
    }
    // Adding the first tab makes it current and sends currentChanged, which would run SelectLine
    // before the tabs are complete.
    ++fUpdatingControls;
    while (tabSplits->count()) tabSplits->removeTab(0);
    // Tabs are made only for two or more lines. With a single line the bar stays empty, and
    // CurrentLineIndex answers 0 without it.
    if (fLineCount > 1)
        for (int i = 0; i < fLineCount; ++i)
            tabSplits->addTab(QStringLiteral("%1 %2 (%3)").arg("Field").arg(i + 1).arg(kindWord(fImportLines.GetLine(i)->GS1Mode())));
    tabSplits->setVisible(fLineCount > 1);
    if (tabSplits->count()) tabSplits->setCurrentIndex(std::clamp(fCurrentLineIndex, 0, tabSplits->count() - 1));
    --fUpdatingControls;
}

TCSVImportLine* TfrmCSVImport::CurrentLine() const { return fImportLines.GetLine(CurrentLineIndex()); }

int TfrmCSVImport::CurrentLineIndex() const
{
    if (fImportLines.Count() == 0) return -1;
    return tabSplits->count() ? std::max(0, tabSplits->currentIndex()) : 0;
}

// These four methods work out the column order of the grid: name, sample, AI, description, tick,
// where -1 means the column is absent. A GS1 line with sample data has sample 1, AI 2, description
// 3 and tick 4; a text line without sample data has only tick 1. The answer depends on the current
// line, so the grid must be filled again after a change of line before these numbers fit it.
int TfrmCSVImport::ColSample() const { return fOptions.contains(csvShowSampleData) ? 1 : -1; }
int TfrmCSVImport::ColAI() const
{
    return CurrentLine() && CurrentLine()->GS1Mode() ? (ColSample() >= 0 ? 2 : 1) : -1;
}
int TfrmCSVImport::ColDesc() const { return ColAI() >= 0 ? ColAI() + 1 : -1; }
int TfrmCSVImport::ColTick() const
{
    if (ColAI() >= 0) return ColAI() + 2;
    return ColSample() >= 0 ? 2 : 1;
}

void TfrmCSVImport::initControls()
{
    lblDebug->setVisible(fLineCount > 1);
    const bool nav = fOptions.contains(csvShowSampleData) && fOptions.contains(csvShowRecordNavigator);
    btnPrior->setVisible(nav);
    btnNext->setVisible(nav);
    lblNavigator->setVisible(nav);
    ++fUpdatingControls;
    chkHasHeaders->setChecked(fHeadersPresent);
    --fUpdatingControls;
    // The warning about existing data is for the line the caller opened the form with. SelectLine
    // sets it again for another line, and a negative or too large index counts as no data.
    const bool hasData = fCurrentLineIndex >= 0 && fCurrentLineIndex < int(fCogCounts.size()) &&
                         fCogCounts[size_t(fCurrentLineIndex)] > 0;
    pnlLineWarning->setVisible(hasData);
    {
        QPixmap logo(40, 40);
        logo.fill(Qt::transparent);
        QPainter p(&logo);
        p.setRenderHint(QPainter::Antialiasing);
        if (fOptions.contains(csvAEMImport)) {
            p.setBrush(QColor(0, 90, 160));
            p.setPen(Qt::NoPen);
            p.drawEllipse(2, 2, 36, 36);
            p.setPen(Qt::white);
            QFont f = font();
            f.setBold(true);
            p.setFont(f);
            p.drawText(QRect(0, 0, 40, 40), Qt::AlignCenter, QStringLiteral("AEM"));
        } else {
            p.setPen(QColor(60, 120, 60));
            for (int r = 0; r < 4; ++r)
                for (int c = 0; c < 3; ++c) {
                    p.setBrush(r == 0 ? QColor(120, 180, 120) : QColor(235, 245, 235));
                    p.drawRect(4 + c * 11, 4 + r * 8, 10, 7);
                }
        }
        imgLogo->setPixmap(logo);
    }
    // The caption edit sits in a row widget and that one in the body with the form layout, hence
    // the two parentWidget steps. Moving the edit to another container makes the cast fail, and
    // both rows would then stay visible.
    if (auto* form = qobject_cast<QFormLayout*>(txtFieldCaption->parentWidget()->parentWidget()->layout())) {
        form->setRowVisible(txtFieldCaption->parentWidget(), fAllowGS1Mode);
        form->setRowVisible(lblFontSummary, fAllowGS1Mode);
    }
    // Symbol lists.
    cmbSymbology->addItem(TGS1BarCode::SymbologyName(gs1DataMatrix));
    // The position of an item is cast directly to TECC200Shape, and the shape back to a position,
    // so the order must be that of the enum. The alignment and pixel mode lists are used in the
    // same way.
    cmbShape->addItems({QStringLiteral("Square"), QStringLiteral("Rectangle"), QStringLiteral("Auto")});
    QStringList align;
    FillAlignmentNames(align);
    cmbAlignment->addItems(align);
    FillPixelModeCombo(cmbPixelMode);
    chkSelectAll->setTristate(false);
    chkSelectAll->setCheckState(Qt::Unchecked);
    lblFileInfo->setText(QFileInfo(fCSVFilename).fileName());
    setWindowTitle(QStringLiteral("%1 - %2").arg(ApplicationTitle(),
                                                 CurrentLine() && CurrentLine()->GS1Mode() ? QStringLiteral("GS1 Import")
                                                                                           : QStringLiteral("CSV Import")));
    ++fUpdatingControls;
    trkQuietZone->setRange(0, 20);
    trkQuietZone->setValue(10);
    lblQuietZone->setText(QStringLiteral("10%"));
    btnToggleFilter->setVisible(fAllowGS1Mode);
    btnToggleFilter->setChecked(true);
    --fUpdatingControls;
    pageLeft->setCurrentWidget(tabImport);
}

// ---------------------------------------------------------------------------
// Reading

void TfrmCSVImport::progress(TfrmLoading* loading, const QString& text)
{
    // The log is kept even without a loading window, as when SelectLine passes null.
    m_progressLog << text;
    if (loading) loading->SetLoadingMsg(text);
}

void TfrmCSVImport::importCSV(const QString& aFileName)
{
    if (!QFileInfo::exists(aFileName)) {
        ShowInfo(QStringLiteral("File %1 does not exist").arg(QFileInfo(aFileName).fileName()),
                 QStringLiteral("CSV Import Error"), ApplicationTitle());
        // This runs inside the constructor, where the form cannot yet be closed. The flag makes
        // Execute return false without showing it.
        m_closeOnShow = true;
        return;
    }
    const bool gs1 = CurrentLine() && CurrentLine()->GS1Mode();
    // Override cursors are stacked in Qt, so each way out from here must restore it exactly once:
    // the catch block does so before its return, the normal path at the end.
    QApplication::setOverrideCursor(Qt::WaitCursor);
    std::unique_ptr<TfrmLoading> loading(TfrmLoading::ShowLoading(this, ApplicationTitle(),
                                                                   kindWord(gs1).prepend("Loading ") + u'\u2026',
                                                                   kindWord(gs1).prepend("Loading ")));
    try {
        // The file comes first and the column grid after it, because the grid keeps pointers to
        // the table's fields and readFile replaces the table.
        fRowCount = readFile(aFileName, loading.get());
        progress(loading.get(), QStringLiteral("Data imported - preparing the screen."));
        lblFileInfo->setText(QStringLiteral("File: %1 (%2 rows)").arg(QFileInfo(aFileName).fileName()).arg(fRowCount));
        dataGrid->Reset();
        dataGrid->SetColCount(1);
        dataGrid->SetRowCount(1);
        fillColumnGrid();
        afterImportCSV(gs1, true, loading.get(), true);
    } catch (const plat::Exception& e) {
        // The loading window goes and the cursor is restored before the message is shown, so
        // neither stands in the way of reading and closing it.
        loading.reset();
        QApplication::restoreOverrideCursor();
        ShowInfo(e.Message(), QStringLiteral("CSV Import Error"), ApplicationTitle());
        return;
    }
    loading.reset();
    QApplication::restoreOverrideCursor();
}

// Makes field 0 for the record ID and one text field for each column from 1 on. The field name
// comes from the column number and only the label from the file, so two columns with the same
// header still get different names. An empty header in column 2 gives the name Column_2 and the
// label "Column 2".
void TfrmCSVImport::createTableFields(TRecordTable& t, int columns, bool visible, const QStringList& names)
{
    t.Clear();
    TRecordField& id = t.AddField("fldID", "ID", "Row ID", rfkInteger);
    id.Visible = false;
    id.Required = true;
    id.InKey = true;
    for (int k = 1; k <= columns; ++k) {
        const QString name = QStringLiteral("Column_%1").arg(k);
        const QString header = fReadWithHeaders && k - 1 < names.size() ? names[k - 1] : QString();
        TRecordField& f = t.AddField("fld" + name, name, header.isEmpty() ? QStringLiteral("Column %1").arg(k) : header,
                                     rfkString, 2048);
        f.Visible = visible;
    }
}

int TfrmCSVImport::readFile(const QString& aFileName, TfrmLoading* loading)
{
    TrfcCSVFileReader reader;
    reader.SetFieldCount_AutoDetect(true);
    // Character codes: 44 is the comma and 34 the double quote.
    reader.SetFieldSeparatorCharCode(44);
    reader.SetQuoteCharCode(34);
    fHeaderRow.clear();
    fNextID = fHeadersPresent ? 1 : 0;
    // Remembers how the file was read. The user can change fHeadersPresent later without the file
    // being read again, and AIScan has to know whether the labels came from the file.
    fReadWithHeaders = fHeadersPresent;
    // Read and decoded piece by piece (without a byte-order mark a file that
    // is not UTF-8 is the Windows code page): fresh pages for a whole copy
    // of a large file cost more than its parsing.
    reader.SetFileName(aFileName);
    reader.SetHeaderPresent(fHeadersPresent);
    reader.SetValuesOnDemand(true);
    // A fresh table: a file that fails half-way leaves no half table behind.
    TRecordTable fresh;
    // A file of 1,600,000 bytes reserves 100,000 + 64 records. This is only an estimate to avoid
    // repeated growth; the 64 covers very small files, where the division gives next to nothing.
    fresh.Reserve(size_t(QFileInfo(aFileName).size() / 16) + 64); // most records take more
    int count = 0;
    int nextID = fNextID;
    std::vector<QStringView> values;
    reader.Open();
    if (!reader.Eof()) {
        do {
            // The columns are made at the first record. Without headers the values of that record
            // are kept in fHeaderRow, so that SetHeadersSwitch can later turn them into labels,
            // and back into a record, without reading the file again.
            if (count == 0) {
                QStringList names;
                for (int i = 0; i < reader.FieldCount(); ++i) {
                    names << reader.Fields(i).Name;
                    const QString h = fHeadersPresent ? reader.Fields(i).Name : reader.Fields(i).Value;
                    fHeaderRow << (h.isEmpty() && fHeadersPresent ? QStringLiteral("Column_%1").arg(i + 1) : h);
                }
                createTableFields(fresh, reader.FieldCount(), false, names);
            }
            // Views of the reader's values: copied once, into the table.
            values.resize(size_t(reader.FieldCount()) + 1);
            // Index 0 is left empty for the ID, so that the index is the field number. The views
            // point into the reader, so they must be copied by AppendViews before Next moves on to
            // another record.
            for (int i = 0; i < reader.FieldCount(); ++i) values[size_t(i) + 1] = reader.FieldValue(i);
            fresh.AppendViews(nextID++, values.data(), values.size());
            reader.Next();
            ++count;
            if (count % 500 == 0) progress(loading, QStringLiteral("Loaded %1 records").arg(count));
        } while (!reader.Eof());
    } else if (fHeadersPresent && reader.FieldCount() > 0) {
        // A file with a header line and no records still gets its columns, so the form can list
        // them. The function then returns 0.
        QStringList names;
        for (int i = 0; i < reader.FieldCount(); ++i) names << reader.Fields(i).Name;
        fHeaderRow = names;
        createTableFields(fresh, reader.FieldCount(), false, names);
    }
    reader.Close();
    // The old table is replaced only here, after the whole file was read. An exception above
    // leaves tblCSV and its fields as they were.
    tblCSV = std::move(fresh);
    fNextID = nextID;
    m_tableOpen = tblCSV.FieldCount() > 0;
    tblCSV.First();
    return count;
}

void TfrmCSVImport::fillColumnGrid()
{
    TCSVImportGrid& g = *gridCSVColumns;
    const bool gs1 = CurrentLine() && CurrentLine()->GS1Mode();
    g.BeginUpdate();
    g.Clear();
    const int cols = ColTick() + 1;
    g.SetColCount(cols);
    g.SetRowCount(2);
    g.SetFixedRows(1);
    g.SetFixedCols(1);
    g.SetCell(0, 0, QStringLiteral("CSV Column"));
    if (ColSample() >= 0) g.SetCell(ColSample(), 0, QStringLiteral("Sample Data"));
    if (gs1) {
        g.SetCell(ColAI(), 0, QStringLiteral("GS1 AI"));
        g.SetCell(ColDesc(), 0, QStringLiteral("Application Identifier Desc."));
    }
    g.SetCell(ColTick(), 0, QStringLiteral("Import?"));
    for (int c = 0; c < cols; ++c) g.SetCellAlignment(c, 0, Qt::AlignCenter);
    // The grid is told which column holds the ticks and which one can be edited. On a text line
    // there is no AI column, so nothing can be edited and the search function is left empty.
    g.CheckCol = ColTick();
    g.EditCol = gs1 ? ColAI() : -1;
    g.OnFindClick = gs1 && QFileInfo::exists(fCSVFilename) ? std::function<QString(int)>([this](int row) {
        QString code;
        return chooseAIWithLookup(row, code) ? code : QString();
    })
                                                           : std::function<QString(int)>();
    g.SetColWidth(ColTick(), ScaleForDpi(g.TextWidth(QStringLiteral("Import?")) + 16));
    // The ID field takes no row, but its place is taken by the heading, so the number of fields is
    // also the number of rows. Two is the least, which keeps one row under the fixed heading when
    // the table is empty.
    g.SetRowCount(std::max(2, tblCSV.FieldCount()));
    int nameWidth = g.TextWidth(QStringLiteral("CSV Column"));
    for (int k = 1; k < tblCSV.FieldCount(); ++k) {
        TRecordField& f = tblCSV.Field(k);
        g.SetObject(0, k, &f);
        g.SetCell(0, k, f.DisplayLabel);
        nameWidth = std::max(nameWidth, g.TextWidth(f.DisplayLabel));
        if (ColSample() >= 0) g.SetCell(ColSample(), k, tblCSV.FieldDisplayText(f));
        g.SetCellAlignment(ColTick(), k, Qt::AlignCenter);
        if (gs1) {
            g.SetCell(ColAI(), k, CurrentLine()->GetGS1Element(k));
        }
    }
    QFont bold = g.font();
    bold.setBold(true);
    const QFontMetrics bm(bold);
    // The headings are drawn bold, as cellStyleColumns asks, and so are measured with a bold font;
    // the names below them are measured in the normal one. The wider of the two sets the column.
    g.SetColWidth(0, std::max(nameWidth, bm.horizontalAdvance(QStringLiteral("CSV Column"))) + 6 + 8);
    if (ColSample() >= 0) g.SetColWidth(ColSample(), std::max(90, bm.horizontalAdvance(QStringLiteral("Sample Data")) + 10));
    g.SetColWidth(ColTick(), std::max(g.ColWidth(ColTick()), bm.horizontalAdvance(QStringLiteral("Import?")) + 16));
    // The description column stretches on the GS1 line, the sample column on a text line.
    g.StretchCol = gs1 ? ColDesc() : ColSample();
    if (gs1) {
        g.SetColWidth(ColAI(), std::max(g.TextWidth(QStringLiteral("9999 ")) + ScaleForDpi(24),
                                        bm.horizontalAdvance(QStringLiteral("GS1 AI")) + 10));
        // Sample data and description share what the other columns leave. With 600 pixels and
        // columns of 120, 80 and 60, 338 are left and the sample column gets 169; the description
        // stretches over the rest. At least 160 is assumed in a narrow window.
        const int left = std::max(160, g.ClientWidth() - g.ColWidth(0) - g.ColWidth(ColAI()) - g.ColWidth(ColTick()) - 2);
        if (ColSample() >= 0) g.SetColWidth(ColSample(), std::max(left / 2, bm.horizontalAdvance(QStringLiteral("Sample Data")) + 16));
    }
    g.Stretch();
    g.EndUpdate();
    // Fills in the descriptions as well, and sets the table's visible flags from the codes.
    if (gs1) refreshAIColumn();
    // A file of one column: that column is what there is to import.
    if (tblCSV.FieldCount() == 2 && CurrentLine() && !CurrentLine()->GetFieldVisible(1)) {
        // On a text line the single column is ticked at once. On the GS1 line it would still need
        // a code, so no tick is set and the lines are only built again.
        if (!gs1) {
            CurrentLine()->SetFieldVisible(1, true);
            tblCSV.Field(1).Visible = true;
        }
        if (gs1) rebuildAll();
        else rebuildCurrentAndNew();
    }
}

void TfrmCSVImport::fillDataGrid()
{
    FillGridFromDataSet(tblCSV, *dataGrid, gffFitWidths | gffInvisibleFields | gffFieldObjects, fDataGridFields,
                        nullptr, 1000, 100, {45, 0});
    // Keeps the record ID behind each preview row, in the order of the rows, so a click or a
    // report entry can be traced to its record. The walk has the same limit of 1000 as the call
    // above; change both together. It moves the table's cursor, which is why the bookmark is taken
    // first and restored after.
    m_dataGridIDs.clear();
    const int mark = tblCSV.Bookmark();
    int rows = 0;
    for (tblCSV.First(); !tblCSV.Eof() && rows < 1000; tblCSV.Next(), ++rows) m_dataGridIDs.push_back(tblCSV.CurrentID());
    if (mark >= 0) tblCSV.GotoBookmark(mark);
    dataGrid->viewport()->update();
}

// Finishes the form after reading the file and after a change of line. The preview is filled only
// while it has no fixed row, so once its heading is there a change of line leaves rows and
// position alone. The flag initial stands for the first look at a line: a GS1 line then has its
// column labels scanned for codes, and a hit forces the entries to be built.
void TfrmCSVImport::afterImportCSV(bool gs1Mode, bool initial, TfrmLoading* loading, bool rebuild)
{
    if (dataGrid->FixedRows() == 0) {
        fillDataGrid();
        tblCSV.First();
        fCurrentRow = 0;
        if (dataGrid->RowCount() > 1) dataGrid->setCurrentIndex(dataGrid->IndexOf(0, 1));
    }
    updateNavigator();
    dataGrid->viewport()->update();
    if (initial && gs1Mode) {
        progress(loading, QStringLiteral("Scanning for GS1 codes"));
        if (!AIScan().isEmpty()) {
            ValidateGS1();
            rebuild = true;
        }
    }
    if (pageLeft->currentWidget() == tabImport) gridCSVColumns->setFocus();
    if (loading) progress(loading, QStringLiteral("Initialising output"));
    if (rebuild && initial) rebuildAll();
    else if (rebuild) rebuildCurrentAndNew();
}

// ---------------------------------------------------------------------------
// Outputs

void TfrmCSVImport::rebuildCurrentAndNew()
{
    // Besides the current line this builds the lines not yet opened, which have to reflect the
    // table too. The current line comes last, so that the line information and the output panel
    // are written when the others are done.
    const int cur = CurrentLineIndex();
    for (int i = 0; i < fImportLines.Count(); ++i)
        if (i != cur && fImportLines.GetLine(i)->isNew()) buildOutput(fImportLines.GetLine(i));
    if (cur >= 0) buildOutput(fImportLines.GetLine(cur));
}

void TfrmCSVImport::rebuildAll()
{
    // The other lines are built first, also those already opened. Use this when the rows
    // themselves changed, as after a change of headers or filter, and rebuildCurrentAndNew when
    // only the current line's settings did.
    const int cur = CurrentLineIndex();
    for (int i = 0; i < fImportLines.Count(); ++i)
        if (i != cur) buildOutput(fImportLines.GetLine(i));
    rebuildCurrentAndNew();
}

void TfrmCSVImport::buildOutput(TCSVImportLine* line)
{
    if (!m_tableOpen || !line) return;
    // The list must have no rows while the entries go, or a repaint could ask for one that is
    // being removed. updateOutputPanel below gives it the new number.
    if (line == CurrentLine()) m_outputModel->setCount(0);
    line->ClearOutput();
    if (line->GS1Mode()) buildGS1Output(line);
    else buildTextOutput(line);
    applyRowFilter();
    if (line == CurrentLine()) updateOutputPanel();
    lblDebug->setText(fImportLines.LineInfo());
}

void TfrmCSVImport::buildTextOutput(TCSVImportLine* line)
{
    // The ticked columns are collected once, ahead of the loop over the records. Entries follow
    // the column order of the file, not the order in which the ticks were set.
    std::vector<int> cols;
    for (int k = 1; k < tblCSV.FieldCount(); ++k)
        if (line->GetFieldVisible(k)) cols.push_back(k);
    line->ClearErrors();
    line->BeginUpdate();
    for (int r = 0; r < tblCSV.TotalCount(); ++r) {
        const TRecord& rec = tblCSV.RecordAt(r);
        // A blank row gives no entry, and neither does any row while no column is ticked. A row
        // with some empty columns does, and those show as "(empty)" in the list.
        if (!rec.HasAnyValue() || cols.empty()) continue;
        auto item = std::make_unique<TCSVImportItem>();
        item->Prefix = line->Prefix();
        item->Suffix = line->Suffix();
        item->Separator = line->Separator();
        for (int k : cols) item->Strings << rec.Value(k);
        // The text is taken before the item is handed over. In one call the two arguments could be
        // evaluated in either order, and the item might already be gone when its text is asked
        // for.
        const QString text = item->Text();
        line->AddObject(text, std::move(item));
    }
    line->EndUpdate();
}

void TfrmCSVImport::buildGS1Output(TCSVImportLine* line)
{
    // Entries of this counter made before: the ones the line shows now.
    fLocalGS1JobData.ClearCounter(fCounterName);
    struct Col {
        int field;
        TGS1ApplicationIdentifier ai;
        QString code;
    };
    // Each code is looked up once per column here, not once per value in the loop below. Columns
    // without a code take no part.
    std::vector<Col> cols;
    for (int k = 1; k < tblCSV.FieldCount(); ++k)
        if (const QString code = line->GetGS1Element(k); !code.isEmpty()) cols.push_back({k, TGS1Lookup::GetAI(code), code});
    line->ClearErrors();
    // The rule texts are added without a result object, so the report shows them as notes.
    for (const Col& c : cols)
        for (const QString& t : c.ai.GetRuleTexts()) line->ValidationResults().Add(t);
    line->BeginUpdate();
    for (int r = 0; r < tblCSV.TotalCount(); ++r) {
        const TRecord& rec = tblCSV.RecordAt(r);
        if (!rec.HasAnyValue()) continue;
        // The data object is made with the first value found. A record whose chosen columns are
        // empty makes none, and therefore no entry and no message.
        std::unique_ptr<TGS1BuildData> data;
        for (const Col& c : cols) {
            const QString value = rec.Value(c.field);
            if (value.isEmpty()) continue;
            if (!data) data = std::make_unique<TGS1BuildData>();
            data->SetCounterUserName(fCounterName);
            if (c.ai.IsKnown()) {
                auto item = std::make_unique<TGS1DataItem>(c.code, value);
                TGS1DataItem* it = item.get();
                data->Add(std::move(item));
                std::unique_ptr<TGS1ValidationResult> res = it->Validate(fCheckDigitOptions);
                res->FieldName = tblCSV.Field(c.field).DisplayLabel;
                res->DatasetRow = rec.ID;
                res->ItemLink = data.get();
                // Only the first failure is stored, as later ones find the data no longer valid.
                // The messages still list each failure.
                if (!res->Passed() && data->ValidationOK()) data->SetValidationResult(res->Result);
                // A value whose check digit was corrected or added has passed and can be imported,
                // but it is reported because it now differs from the file.
                if (!res->Passed() || res->Result == vrCheckDigitFixed || res->Result == vrCheckDigitAdded) {
                    const QString msg = res->ValidationMessage();
                    line->ValidationResults().Add(msg, std::move(res));
                }
            } else {
                auto res = std::make_unique<TGS1ValidationResult>();
                res->Result = vrInvalidAICode;
                res->AICode = c.code;
                res->FieldName = tblCSV.Field(c.field).DisplayLabel;
                res->DatasetRow = rec.ID;
                const QString msg = res->ValidationMessage();
                line->ValidationResults().Add(msg, std::move(res));
            }
            // The check runs on the codes gathered so far for this record, after each value that
            // was not empty. Its messages carry the record ID and the link, like those of the
            // values themselves.
            for (auto& dup : data->CheckForDuplicates()) {
                dup->DatasetRow = rec.ID;
                dup->ItemLink = data.get();
                const QString msg = dup->ValidationMessage();
                line->ValidationResults().Add(msg, std::move(dup));
            }
        }
        fFilterRows = line->GetErrorLines();
        // With the valid filter a record that failed leaves its messages behind but no entry. A
        // record with nothing but unknown codes has no items and is left out in either mode.
        if (data && data->Count() > 0 && (fFilterMode == fltAll || data->ValidationOK())) {
            // The job data owns the build data; the output item has only this pointer. It must be
            // taken before the move, and clearing the job data without rebuilding the line would
            // leave the entry pointing to nothing.
            TGS1BuildData* p = data.get();
            const QString text = p->HumanReadableInterpretation();
            fLocalGS1JobData.Add(std::move(data));
            line->AddObject(text, std::make_unique<TGS1OutputItem>(p));
        }
    }
    line->EndUpdate();
}

// Hides records with errors from the table's cursor and the preview, using the GS1 line's
// messages. It must run after validation or building, when those messages are up to date. Without
// a GS1 line there are no error rows, and the filter is off.
void TfrmCSVImport::applyRowFilter()
{
    const TCSVImportLine* g = fImportLines.GS1Line();
    fFilterRows = g ? g->GetErrorLines() : std::vector<int>{};
    // The lambda keeps its own copy of the set, because the table calls it long after this method
    // has returned. The rows are record IDs and not positions, so they stay right when the header
    // record is removed.
    const std::set<int> rows(fFilterRows.begin(), fFilterRows.end());
    const int before = tblCSV.RecordCount();
    const int mark = tblCSV.Bookmark();
    tblCSV.SetFilter([rows](const TRecord& r) { return !rows.count(r.ID); });
    tblCSV.SetFiltered(fFilterMode == fltValid && !rows.empty());
    // The cursor goes to the first visible record before the bookmark is tried, so it has a place
    // to stand when the marked record is now hidden.
    tblCSV.First();
    if (mark >= 0) tblCSV.GotoBookmark(mark);
    // The preview shows what the filter lets through.
    if (dataGrid->FixedRows() > 0 && tblCSV.RecordCount() != before) {
        // The preview is filled again only when the number of visible records has changed.
        // fCurrentRow is then read from the cursor, since the same record can now have another
        // position.
        fillDataGrid();
        fCurrentRow = std::max(0, tblCSV.RecNo());
        updateNavigator();
    }
}

// ---------------------------------------------------------------------------
// Line controls and the output panel

QColor TfrmCSVImport::lineColour(int lineIndex) const
{
    // The colours repeat when there are more lines than colours: with three colours, line index 4
    // takes colour 4 % 3 = 1. An invalid colour means there is none, and callers use their own
    // default.
    if (fLineColours.empty() || lineIndex < 0) return QColor();
    return qc(fLineColours[size_t(lineIndex) % fLineColours.size()]);
}

void TfrmCSVImport::updateLineControls()
{
    const TCSVImportLine* l = CurrentLine();
    const bool gs1 = l && l->GS1Mode();
    // The panel takes the colour of the current tab, or that of the line the form was opened for
    // when there are no tabs. If neither gives one, the palette's tooltip colour is used. The text
    // then becomes black or white to suit.
    QColor panel;
    if (fUseBuildColours && tabSplits->count() > 1) panel = lineColour(tabSplits->currentIndex());
    else if (fUseBuildColours && fCurrentLineIndex >= 0) panel = lineColour(fCurrentLineIndex);
    if (!panel.isValid()) panel = QApplication::palette().toolTipBase().color();
    tabImport->setAutoFillBackground(true);
    QPalette pal = tabImport->palette();
    pal.setColor(QPalette::Window, panel);
    const QColor txt = TGraphicUtils::isColorDark(plat::RGB(panel.red(), panel.green(), panel.blue())) ? Qt::white : Qt::black;
    pal.setColor(QPalette::WindowText, txt);
    tabImport->setPalette(pal);
    lblInstructions->setText(gs1 ? QStringLiteral("Type a GS1 AI code in the yellow box (or use the search function) to import")
                                 : QStringLiteral("Tick the box on each row to import, or click Import All"));
    const QString kind = gs1 ? QStringLiteral("GS1") : QStringLiteral("CSV");
    pageLeft->setTabText(0, fLineCount > 1 ? QStringLiteral("%1: %2 %3").arg(kind, "Field").arg(CurrentLineIndex() + 1)
                                           : kind + QStringLiteral(" Import"));
    pageLeft->setTabText(1, kind + QStringLiteral(" Data Preview"));
    lblHeader->setText(gs1 ? QStringLiteral("Enter GS1 Application Identifiers to import into Ridurado")
                           : QStringLiteral("Select columns to merge into Ridurado"));
    pnlTextOptions->setVisible(!gs1);
    pnlGS1Options->setVisible(gs1);
    chkSelectAll->setVisible(!gs1);
    QColor sel = kHotTrack;
    if (fUseBuildColours) {
        sel = tabSplits->count() > 1 ? lineColour(tabSplits->currentIndex())
                                     : lineColour(fCurrentLineIndex >= 0 ? fCurrentLineIndex : 0);
        if (!sel.isValid()) sel = kHotTrack;
    }
    QPalette dp = dataGrid->palette();
    dp.setColor(QPalette::Highlight, sel);
    dataGrid->setPalette(dp);
    // Filling the edits sends textChanged, which without the guard would write these texts to the
    // line again and rebuild the output once per field.
    ++fUpdatingControls;
    if (l) {
        txtPrefix->setText(l->Prefix());
        txtSeparator->setText(l->Separator());
        txtSuffix->setText(l->Suffix());
        txtFieldCaption->setText(fLineGraphics[size_t(CurrentLineIndex())]->FixedText());
    }
    --fUpdatingControls;
    updateFontSummary();
    btnValidate->setVisible(fAllowGS1Mode && gs1);
    tabSplits->update();
}

int TfrmCSVImport::outputItemHeight() const
{
    const TCSVImportLine* l = CurrentLine();
    // The height of the barcode bitmap. RenderOutputEntry paints its GS1 entries with the same
    // 128, so the two have to change together.
    if (l && l->GS1Mode()) return 128;
    const int i = std::max(0, CurrentLineIndex());
    QFont f = font();
    // A text line is as high as the larger of two fonts needs: that of the caller's field and, if
    // there is a static text, that of the text. Lines beyond the caller's fields start again from
    // the first: with two fields, line index 2 uses field 0.
    if (!fFields.empty())
        if (auto* t = dynamic_cast<TQzTextField*>(fFields[size_t(i) % fFields.size()])) f = plat::ToQFont(t->GetFont());
    if (i < int(fLineGraphics.size()) && !fLineGraphics[size_t(i)]->FixedText().isEmpty()) {
        const QFont sf = plat::ToQFont(fLineGraphics[size_t(i)]->GetFont());
        if (QFontMetrics(sf).height() > QFontMetrics(f).height()) f = sf;
    }
    // The sample has a wide capital, a descender and a warning sign, because a sign taken from
    // another font can be taller than the letters. The 12 leaves some space around the text.
    return QFontMetrics(f).boundingRect(QStringLiteral("Wy\u26A0")).height() + ScaleForDpi(12);
}

int TfrmCSVImport::OutputEntriesWidth() const
{
    const TCSVImportLine* l = CurrentLine();
    if (!l || l->GS1Mode()) return 0; // barcode previews fit the list
    const int li = CurrentLineIndex();
    if (li < 0) return 0;
    TQzTextField* caller = fFields.empty() ? nullptr : dynamic_cast<TQzTextField*>(fFields[size_t(li) % fFields.size()]);
    const QFontMetrics fm(caller ? plat::ToQFont(caller->GetFont()) : font());
    // The entry's layout as RenderOutputEntry draws it: margin, static
    // text, the text itself, and room for the number badge.
    int fixed = 6;
    if (li < int(fLineGraphics.size()) && !fLineGraphics[size_t(li)]->FixedText().isEmpty()) {
        plat::Font sf = fLineGraphics[size_t(li)]->GetFont();
        // The same limits as in RenderOutputEntry. If they differ, the scroll range no longer fits
        // what is drawn.
        sf.SetSize(std::clamp(sf.Size(), 8, 14));
        fixed += QFontMetrics(plat::ToQFont(sf)).horizontalAdvance(fLineGraphics[size_t(li)]->FixedText()) + 8;
    }
    QFont badge(plat::ResolveFontFamily(QStringLiteral("Arial Narrow")));
    badge.setPointSize(9);
    // Measured with the number of the last entry, which has the most digits, so the badge has room
    // on each entry.
    const int badgeRoom = QFontMetrics(badge).horizontalAdvance(QString::number(l->Count())) + 12;
    int widest = 0;
    for (int i = 0; i < l->Count(); ++i) {
        int w = 0;
        if (const auto* item = dynamic_cast<const TCSVImportItem*>(l->getObject(i))) {
            // Adds up the parts just as they are drawn. A prefix of 10, values of 40 and 50 and a
            // separator of 5 make 105; with the margin of 6 and a badge room of 26 the entry needs
            // 137 pixels. Empty values count with the width of "(empty)", since that is what is
            // shown.
            w = fm.horizontalAdvance(item->Prefix) + fm.horizontalAdvance(item->Suffix);
            for (int v = 0; v < item->Strings.size(); ++v)
                w += (v > 0 ? fm.horizontalAdvance(item->Separator) : 0)
                   + fm.horizontalAdvance(item->Strings[v].isEmpty() ? QStringLiteral("(empty)") : item->Strings[v]);
        } else {
            w = fm.horizontalAdvance(l->getString(i));
        }
        widest = std::max(widest, w);
    }
    return widest == 0 ? 0 : fixed + widest + badgeRoom;
}

void TfrmCSVImport::updateOutputPanel()
{
    const TCSVImportLine* l = CurrentLine();
    const int n = l ? l->Count() : 0;
    // The widest entry, when wider than the list, is the list's
    // horizontal scroll range.
    const int widest = OutputEntriesWidth();
    // Zero means the entries fit, and the size hint falls back to its minimum of 100. Only a line
    // wider than the list gets a width of its own and with it a horizontal scroll range.
    fOutputWidth = widest > lstCSVOutput->viewport()->width() ? widest : 0;
    // The width has to be set before this, because the reset makes the view ask for sizes again.
    m_outputModel->setCount(n);
    lstCSVOutput->doItemsLayout();
    btnImport->setEnabled(fImportLines.CanImport(true, true, fAllowGS1Mode));
    const bool gs1 = l && l->GS1Mode();
    if (gs1) {
        QStyle::StandardPixmap icon = QStyle::SP_DialogApplyButton;
        // An error in the messages shows as critical even when the filter keeps the bad rows out.
        // Other messages show as a warning only while errors are accepted; with the valid filter
        // the button keeps its apply icon.
        if (l->ValidationResults().ErrorCount() > 0) icon = QStyle::SP_MessageBoxCritical;
        else if (l->ValidationResults().Count() > 0 && fFilterMode == fltAll) icon = QStyle::SP_MessageBoxWarning;
        btnImport->setIcon(QApplication::style()->standardIcon(icon));
    } else {
        btnImport->setIcon(QIcon());
    }
    pnlOutputEmpty->setVisible(n == 0);
    pnlOutputEmpty->setText(gs1 ? QStringLiteral("No items to Import\nEnter AI codes against each column\non the left to create your output")
                                : QStringLiteral("No items to Import\nselect data by ticking the \"Import\" box on the left"));
    lblLabelCount->setText(n ? QStringLiteral("%1 labels").arg(n) : QString());
    if (gs1) setGS1Controls();
    const int msgs = l ? l->ValidationResults().Count() : 0;
    m_reportModel->setCount(msgs);
    lstValidationReport->setVisible(msgs > 0);
}

void TfrmCSVImport::setGS1Controls()
{
    TCSVImportLine* g = fImportLines.GS1Line();
    if (!g) return;
    ++fUpdatingControls;
    const TGS1BarCode& bc = g->GS1BarCode();
    cmbSymbology->setCurrentIndex(int(bc.Symbology()));
    std::vector<TECC200Param> params;
    // The list of sizes is made again from the longest data of the job, so this must run after the
    // entries are built. Because the positions can change with it, the chosen size is then looked
    // up by value.
    FillSymbolSizeCombo(cmbSize, fLocalGS1JobData.MaxData(), params, false, true, false, true);
    SelectComboItemByValue(cmbSize, int(bc.Size()));
    cmbShape->setCurrentIndex(int(bc.Shape()));
    chkHumanReadable->setChecked(bc.ShowHumanReadable());
    trkQuietZone->setValue(bc.QuietZonePercent());
    lblQuietZone->setText(QStringLiteral("%1%").arg(bc.QuietZonePercent()));
    cmbAlignment->setCurrentIndex(int(bc.Alignment()));
    cmbPixelMode->setCurrentIndex(int(bc.PixelMode()));
    btnGS1Options->setText(bc.GetSummary());
    --fUpdatingControls;
}

void TfrmCSVImport::updateSelectAll()
{
    const TCSVImportLine* l = CurrentLine();
    ++fUpdatingControls;
    const TCSVCheckState s = l ? l->FieldsState() : cvUnchecked;
    // The grey state can be clicked only while it has a meaning: when the ticks are mixed now, or
    // when SetImportAll has saved earlier ones to go back to.
    chkSelectAll->setTristate(s == cvGrayed || !fCheckStates.empty());
    chkSelectAll->setCheckState(s == cvChecked ? Qt::Checked : s == cvGrayed ? Qt::PartiallyChecked : Qt::Unchecked);
    --fUpdatingControls;
}

void TfrmCSVImport::updateNavigator()
{
    lblNavigator->setText(QStringLiteral("%1/%2").arg(fCurrentRow + 1).arg(tblCSV.RecordCount()));
    updateSample();
}

void TfrmCSVImport::updateSample()
{
    if (ColSample() < 0) return;
    gridCSVColumns->BeginUpdate();
    // Shows the values of the table's current record, so the cursor has to be moved before this is
    // called. The grid can have more rows than the table has fields, or fewer, hence both limits.
    for (int k = 1; k < tblCSV.FieldCount() && k < gridCSVColumns->RowCount(); ++k)
        gridCSVColumns->SetCell(ColSample(), k, tblCSV.FieldDisplayText(tblCSV.Field(k)));
    gridCSVColumns->EndUpdate();
}

void TfrmCSVImport::updateFontSummary()
{
    const int i = CurrentLineIndex();
    if (i < 0) return;
    const plat::Font& f = fLineGraphics[size_t(i)]->GetFont();
    QStringList styles;
    if (f.Bold()) styles << QStringLiteral("bold");
    if (f.Italic()) styles << QStringLiteral("italic");
    if (f.Underline()) styles << QStringLiteral("underline");
    if (f.StrikeOut()) styles << QStringLiteral("strikeout");
    lblFontSummary->setText(QStringLiteral("%1 %2pt %3").arg(f.Name).arg(f.Size()).arg(styles.join(u',')));
}

void TfrmCSVImport::chooseCaptionFont()
{
    const int i = CurrentLineIndex();
    if (i < 0) return;
    TQzTextField& field = *fLineGraphics[size_t(i)];
    QFontDialog dlg(plat::ToQFont(field.GetFont()), this);
    if (dlg.exec() != QDialog::Accepted) return;
    plat::Font f = plat::FromQFont(dlg.selectedFont(), 96);
    field.SetFont(&f);
    field.SetFitMe(false);
    updateFontSummary();
    // A larger font can make the entries higher, so a repaint alone is not enough.
    lstCSVOutput->doItemsLayout();
    lstCSVOutput->viewport()->update();
}

// ---------------------------------------------------------------------------
// Colours

void TfrmCSVImport::cellStyleColumns(int col, int row, TCSVCellStyle& st) const
{
    if (row == 0) {
        st.Bold = true;
        return;
    }
    const TCSVImportLine* l = CurrentLine();
    if (!l) return;
    // The AI column keeps its colour whatever the tick, so it is handled first. On a text line
    // ColAI is -1 and does not match a real column.
    if (col == ColAI() && col >= 0) {
        st.Background = kAIBack;
        return;
    }
    if (col == 0 || col == ColSample()) st.Text = l->GetFieldVisible(row) ? QColor(Qt::black) : kUntickedText;
    // The red depends on the wording that setDescCell writes; a change of that prefix has to be
    // made here too.
    if (col == ColDesc() && gridCSVColumns->Cell(col, row).startsWith(QLatin1String("ERROR:"))) st.Text = QColor(200, 0, 0);
}

void TfrmCSVImport::cellStyleData(int col, int row, TCSVCellStyle& st) const
{
    const TCSVImportLine* l = CurrentLine();
    if (!l) return;
    if (row == 0) st.Bold = true;
    const int field = col + 1;
    if (l->GetFieldVisible(field)) {
        // With several lines a ticked column is shown in a lighter shade of its line's colour, and
        // the text colour is chosen for the lighter shade, not for the original. A single line
        // uses the pale yellow.
        if (fLineCount > 1 && fUseBuildColours) {
            const QColor c = lineColour(CurrentLineIndex());
            const TColor lc = TGraphicUtils::adjustLuminance(plat::RGB(c.red(), c.green(), c.blue()), 1.2);
            st.Background = qc(lc);
            st.Text = TGraphicUtils::isColorDark(lc) ? Qt::white : Qt::black;
        } else {
            st.Background = kTickedBack;
            st.Text = Qt::black;
        }
    } else {
        st.Background = Qt::white;
        st.Text = kUntickedText;
    }
}

// ---------------------------------------------------------------------------
// Painting the output entries

QImage TfrmCSVImport::RenderOutputEntry(int i, int width) const
{
    const TCSVImportLine* l = CurrentLine();
    const int h = outputItemHeight();
    // An image of width 0 could not be painted on, so it is at least one pixel wide. An index
    // outside the line returns it plain white, which covers a paint that comes while the entries
    // are being changed.
    QImage img(std::max(1, width), h, QImage::Format_RGB32);
    img.fill(Qt::white);
    if (!l || i < 0 || i >= l->Count()) return img;
    QPainter p(&img);
    const QRect rect(0, 0, width, h);
    if (l->GS1Mode()) {
        const TGS1BuildData* d = l->getGS1Data(i);
        const TGS1BarCode& bc = l->GS1BarCode();
        // The bitmap and the barcode maker are members used again for each entry, although the
        // method is const. The bitmap is therefore cleared first and its content copied into the
        // image before returning, and two entries must not be rendered at the same time.
        bmpBarCode.SetSize(width, 128);
        plat::Canvas& cv = bmpBarCode.Canvas();
        cv.brush.BrushColor = plat::clWhite;
        cv.FillRect(plat::Rect(0, 0, width, 128));
        QString warning;
        if (d) {
            try {
                TEcc200ByteArray stream;
                // The colours are reset each time because a previous entry with errors may have
                // left its grey ones behind.
                fDataMatrix->ResetColors();
                fDataMatrix->Calculate(d->BarCodeData(), bc.Size(), bc.Shape(), bc.EncodeMode(), stream, dmGS1,
                                       d->HumanReadableInterpretation());
                if (!d->ValidationOK()) fDataMatrix->SetTempColors(plat::RGB(255, 250, 250), plat::RGB(128, 128, 128));
                plat::Font hr;
                hr.Name = QStringLiteral("Arial Narrow");
                hr.SetSize(8);
                fDataMatrix->SetTextFont(hr);
                fDataMatrix->SetShowHumanReadable(bc.ShowHumanReadable());
                // A square area at the line's alignment keeps the modules square.
                const int side = std::min(width, 128);
                // In a list 300 wide the area is 128 wide and starts at 0, at 86 or at 172 for
                // left, centre or right. In a list narrower than 128 it takes the full width, and
                // the alignment makes no difference.
                const int x = bc.Alignment() == bcaLeft ? 0 : bc.Alignment() == bcaRight ? width - side : (width - side) / 2;
                fDataMatrix->RenderTo(&cv, bc.QuietZonePercent(), plat::Rect(x, 0, x + side, 128), bc.PixelMode(),
                                      bc.Alignment());
            } catch (const EMatrixTooSmall&) {
                warning = QStringLiteral("Barcode size %1 is too small").arg(bc.GetSizeSummary());
            } catch (const plat::Exception& e) {
                warning = e.Message();
            }
        }
        bmpBarCode.Flush();
        p.drawImage(0, 0, bmpBarCode.Image());
        // An error in making the barcode must not leave the paint event, so it is caught above and
        // shown as text over whatever was drawn. The other entries are not affected.
        if (!warning.isEmpty()) {
            p.fillRect(QRect(0, 0, width, 128), Qt::white);
            const QPixmap icon = QApplication::style()->standardIcon(QStyle::SP_MessageBoxWarning).pixmap(24, 24);
            const int tw = p.fontMetrics().horizontalAdvance(warning);
            // Icon and text are centred together. At width 300 with a text of 100 and an icon of
            // 24, the icon starts at 100 - 12 - 8 = 80 and ends at 104, and the text starts at
            // 112, which leaves a gap of 8.
            const int textLeft = icon.width() / 2 + (width - tw) / 2;
            const int iconLeft = (width - tw) / 2 - icon.width() / 2 - 8;
            p.drawPixmap(iconLeft, (128 - icon.height()) / 2, icon);
            p.setPen(Qt::black);
            p.drawText(QRect(textLeft, 0, tw + 4, 128), Qt::AlignLeft | Qt::AlignVCenter, warning);
        }
        if (i > 0) {
            p.setPen(QPen(QColor(211, 211, 211), 1, Qt::DashLine));
            p.drawLine(12, 0, width - 12, 0);
        }
        drawBadge(p, rect, i + 1, true);
        return img;
    }
    const auto* item = dynamic_cast<const TCSVImportItem*>(l->getObject(i));
    const int li = CurrentLineIndex();
    TQzTextField* caller = fFields.empty() ? nullptr : dynamic_cast<TQzTextField*>(fFields[size_t(li) % fFields.size()]);
    const QFont callerFont = caller ? plat::ToQFont(caller->GetFont()) : font();
    // An entry that is not built from columns is drawn as one plain string, without static text
    // and without a badge.
    if (!item) {
        p.setFont(callerFont);
        p.setPen(Qt::black);
        p.drawText(rect.adjusted(6, 0, 0, 0), Qt::AlignLeft | Qt::AlignVCenter, l->getString(i));
        return img;
    }
    int x = 6;
    TQzTextField& st = *fLineGraphics[size_t(li)];
    if (!st.FixedText().isEmpty()) {
        plat::Font sf = st.GetFont();
        sf.SetSize(std::clamp(sf.Size(), 8, 14));
        const QFont qf = plat::ToQFont(sf);
        p.setFont(qf);
        const int tw = QFontMetrics(qf).horizontalAdvance(st.FixedText());
        // Pixels at 96 per inch are turned into thousandths of a millimetre: 96 pixels are one
        // inch, about 25400.
        const int mu = int(tw / (96.0 / 25.4) * 1000);
        // The static text gets at most half the width of the caller's field, and its own width
        // when it needs less or when the field has no usable width. This is more than painting:
        // the field is the one that LineFields hands to the caller, so drawing an entry also sets
        // its position and width.
        const int half = caller ? caller->muWidth() / 2 : mu;
        st.SetmuLeft(0);
        st.SetmuWidth(std::min(half > 0 ? half : mu, mu));
        p.setPen(Qt::black);
        p.drawText(QRect(x, 0, tw + 2, h), Qt::AlignLeft | Qt::AlignVCenter, st.FixedText());
        x += tw + 8;
    }
    p.setFont(callerFont);
    const QFontMetrics fm(callerFont);
    // Each call moves x on by the width of its text, so the calls have to come in reading order.
    // Prefix and suffix are green, separators blue and values black, which lets the user see where
    // a value ends.
    auto draw = [&](const QString& t, const QColor& c) {
        p.setPen(c);
        p.drawText(QRect(x, 0, fm.horizontalAdvance(t) + 2, h), Qt::AlignLeft | Qt::AlignVCenter, t);
        x += fm.horizontalAdvance(t);
    };
    if (!item->Prefix.isEmpty()) draw(item->Prefix, QColor(0, 128, 0));
    for (int v = 0; v < item->Strings.size(); ++v) {
        if (v > 0) draw(item->Separator, QColor(0, 0, 255));
        draw(item->Strings[v].isEmpty() ? QStringLiteral("(empty)") : item->Strings[v], Qt::black);
    }
    if (!item->Suffix.isEmpty()) draw(item->Suffix, QColor(0, 128, 0));
    drawBadge(p, rect, i + 1, false);
    return img;
}

// ---------------------------------------------------------------------------
// Commands

void TfrmCSVImport::SelectLine(int index)
{
    // An open editor is finished first, because the grid under it is about to be filled with the
    // columns of another line.
    if (gridCSVColumns->Editing()) gridCSVColumns->EndEdit();
    // Changing the tab would otherwise call this method again through currentChanged. When the
    // user clicked the tab it is already current and nothing is changed here.
    ++fUpdatingControls;
    if (tabSplits->count() && tabSplits->currentIndex() != index) tabSplits->setCurrentIndex(index);
    --fUpdatingControls;
    TCSVImportLine* l = CurrentLine();
    if (!l) return;
    // The table has a single set of visible flags, while each line has its own ticks. They are
    // copied over at each change of line, before the grids are filled from them.
    for (int k = 1; k < tblCSV.FieldCount(); ++k) tblCSV.Field(k).Visible = l->GetFieldVisible(k);
    fillColumnGrid();
    afterImportCSV(l->GS1Mode(), l->isNew(), nullptr, false);
    rebuildCurrentAndNew();
    updateLineControls();
    updateOutputPanel();
    updateSelectAll();
    const int i = CurrentLineIndex();
    pnlLineWarning->setVisible(i >= 0 && i < int(fCogCounts.size()) && fCogCounts[size_t(i)] >= 1);
    setWindowTitle(QStringLiteral("%1 - %2").arg(ApplicationTitle(), l->GS1Mode() ? QStringLiteral("GS1 Import")
                                                                                : QStringLiteral("CSV Import")));
    // Cleared only at the end, since isNew was needed above to treat this as the first look at the
    // line.
    l->SetIsNew(false);
}

// Keeps the line's tick and the table's visible flag in step. It does not rebuild anything, so
// that SetImportAll can set many ticks and build once; callers must do it themselves.
void TfrmCSVImport::setFieldTick(int field, bool on)
{
    TCSVImportLine* l = CurrentLine();
    if (!l || field < 1 || field >= tblCSV.FieldCount()) return;
    l->SetFieldVisible(field, on);
    tblCSV.Field(field).Visible = on;
}

// The caller has to make sure there is a current line and that the row is one of its columns.
void TfrmCSVImport::textTickClick(int row)
{
    setFieldTick(row, !CurrentLine()->GetFieldVisible(row));
    gridCSVColumns->viewport()->update();
    dataGrid->viewport()->update();
    rebuildCurrentAndNew();
    updateSelectAll();
}

void TfrmCSVImport::ToggleColumn(int field)
{
    if (!CurrentLine() || field < 1 || field >= tblCSV.FieldCount()) return;
    if (CurrentLine()->GS1Mode()) {
        gs1TickClick(field);
        return;
    }
    textTickClick(field);
}

// Checked saves the present ticks and then sets each one, grey brings the saved ones back, and
// unchecked clears them without touching what was saved. With columns 1 and 3 of three ticked,
// checked gives 1, 2 and 3, unchecked gives none, and grey gives 1 and 3 again. A GS1 line is left
// alone because a tick there needs a code.
void TfrmCSVImport::SetImportAll(TCSVCheckState state)
{
    TCSVImportLine* l = CurrentLine();
    if (!l || l->GS1Mode()) return;
    dataGrid->BeginUpdate();
    if (state == cvGrayed && !fCheckStates.empty()) {
        for (int k = 1; k < tblCSV.FieldCount(); ++k)
            setFieldTick(k, size_t(k) < fCheckStates.size() && fCheckStates[size_t(k)]);
    } else if (state == cvChecked) {
        // The ticks have to be saved before the next loop overwrites them. Index 0 belongs to the
        // ID field and stays false.
        fCheckStates.assign(size_t(tblCSV.FieldCount()), false);
        for (int k = 1; k < tblCSV.FieldCount(); ++k) fCheckStates[size_t(k)] = l->GetFieldVisible(k);
        for (int k = 1; k < tblCSV.FieldCount(); ++k) setFieldTick(k, true);
    } else {
        for (int k = 1; k < tblCSV.FieldCount(); ++k) setFieldTick(k, false);
    }
    dataGrid->EndUpdate();
    gridCSVColumns->viewport()->update();
    dataGrid->viewport()->update();
    rebuildCurrentAndNew();
    // The grey state is offered while the saved ticks differ from all or none.
    ++fUpdatingControls;
    const TCSVCheckState s = l->FieldsState();
    bool mixedSaved = false;
    // Compares each saved tick with that of column 1, so the loop starts at 2. Saved ticks of yes,
    // no, yes are mixed and allow the grey state; yes, yes, yes are not, as grey would do the same
    // as checked.
    for (size_t k = 2; k < fCheckStates.size(); ++k) mixedSaved |= fCheckStates[k] != fCheckStates[1];
    chkSelectAll->setTristate(mixedSaved);
    chkSelectAll->setCheckState(s == cvChecked ? Qt::Checked : s == cvGrayed ? Qt::PartiallyChecked : Qt::Unchecked);
    --fUpdatingControls;
}

void TfrmCSVImport::SetHeadersSwitch(bool on)
{
    // The second flag stops a call that arrives while the first is still working. The box is also
    // disabled until the end for the same reason.
    if (fUpdatingControls || fTogglingHeaders) return;
    fTogglingHeaders = true;
    chkHasHeaders->setEnabled(false);
    fHeadersPresent = on;
    // The filter is taken off while records are added or removed, so that a hidden header record
    // is reached as well, and put back afterwards.
    const bool wasFiltered = tblCSV.Filtered();
    tblCSV.SetFiltered(false);
    const int n = tblCSV.FieldCount() - 1;
    if (on) {
        // Record 0 is the file's first row kept as data. If it is not there, the labels are still
        // set from fHeaderRow; a column beyond its end gets the label Field_ and its number.
        tblCSV.DeleteByID(0);
        for (int k = 1; k <= n; ++k)
            labelField(k, k - 1 < fHeaderRow.size() ? fHeaderRow[k - 1] : QStringLiteral("Field_%1").arg(k));
    } else if (n > 0) {
        // The header texts become a record again, with ID 0 as if the file had been read without
        // headers. The value at index 0 is left empty for the ID, and the labels go back to plain
        // column numbers.
        std::vector<QString> values(size_t(n) + 1);
        for (int k = 1; k <= n; ++k) values[size_t(k)] = k - 1 < fHeaderRow.size() ? fHeaderRow[k - 1] : QString();
        for (int k = 1; k <= n; ++k) labelField(k, QStringLiteral("Column %1").arg(k));
        const int mark = tblCSV.Bookmark();
        tblCSV.Append(0, std::move(values));
        if (mark >= 0) tblCSV.GotoBookmark(mark);
    }
    tblCSV.SetFiltered(wasFiltered);
    fRowCount = tblCSV.TotalCount();
    lblFileInfo->setText(QStringLiteral("File: %1 (%2 rows)").arg(QFileInfo(fCSVFilename).fileName()).arg(fRowCount));
    if (m_tableOpen) fillDataGrid();
    if (fOptions.contains(csvShowSampleData)) {
        // One record has gone or come at the front, so the position moves by one to stay on the
        // same record: position 5 becomes 4 when the headers are switched on. Position 0 stays,
        // and the result is kept within the records there are.
        if (fCurrentRow != 0) fCurrentRow += on ? -1 : 1;
        fCurrentRow = std::clamp(fCurrentRow, 0, std::max(0, tblCSV.RecordCount() - 1));
        tblCSV.First();
        for (int r = 0; r < fCurrentRow; ++r) tblCSV.Next();
        updateNavigator();
    }
    int nameWidth = gridCSVColumns->TextWidth(QStringLiteral("CSV Column"));
    for (int k = 1; k <= n; ++k) nameWidth = std::max(nameWidth, gridCSVColumns->TextWidth(tblCSV.Field(k).DisplayLabel));
    gridCSVColumns->SetColWidth(0, nameWidth + 12);
    // The record IDs with errors and the labels used in the messages may have changed, so
    // validation runs again before the lines are built.
    ValidateGS1();
    rebuildAll();
    chkHasHeaders->setEnabled(true);
    fTogglingHeaders = false;
}

// A label appears in three places that must agree: the table's field, the column grid at row k and
// the heading of the data grid at column k - 1. Field 3 is row 3 in the one and column 2 in the
// other. Grids that are not filled that far are skipped.
void TfrmCSVImport::labelField(int k, const QString& label)
{
    if (k < 1 || k >= tblCSV.FieldCount()) return;
    tblCSV.Field(k).DisplayLabel = label;
    if (k < gridCSVColumns->RowCount()) gridCSVColumns->SetCell(0, k, label);
    if (k - 1 < dataGrid->ColCount()) dataGrid->SetCell(k - 1, 0, label);
}

void TfrmCSVImport::RecordNext()
{
    tblCSV.Next();
    if (tblCSV.Eof()) return;
    fCurrentRow = tblCSV.RecNo();
    // The preview row is one more than the record's position because of the heading. The preview
    // stops at 1000 rows; beyond that no row is selected, but the sample data still follows the
    // record. Setting the current cell does not send clicked, so the handler for clicks is not
    // run.
    if (fCurrentRow + 1 < dataGrid->RowCount()) dataGrid->setCurrentIndex(dataGrid->IndexOf(0, fCurrentRow + 1));
    updateNavigator();
}

void TfrmCSVImport::RecordPrior()
{
    if (tblCSV.RecNo() <= 0) return;
    tblCSV.Prior();
    fCurrentRow = std::max(0, tblCSV.RecNo());
    if (fCurrentRow + 1 < dataGrid->RowCount()) dataGrid->setCurrentIndex(dataGrid->IndexOf(0, fCurrentRow + 1));
    updateNavigator();
}

void TfrmCSVImport::SetFilterMode(TGS1FilterMode mode)
{
    // Besides saving work, this ends the circle with the toggle button, whose state is set below.
    if (mode == fFilterMode) return;
    fFilterMode = mode;
    // The form and the collection of lines each have their own copy of the mode, and they must be
    // the same, because the collection decides with its copy whether an import is possible.
    fImportLines.SetGS1FilterMode(mode);
    ++fUpdatingControls;
    btnToggleFilter->setChecked(mode == fltValid);
    btnToggleFilter->setText(mode == fltValid ? QStringLiteral("Valid GS1 Data Only") : QStringLiteral("Accept Errors"));
    --fUpdatingControls;
    const int before = tblCSV.RecordCount();
    applyRowFilter();
    // When the number of visible records stays the same, the current line and the unopened ones
    // are built again. When it changes, the preview is filled anew and the other lines are built
    // too.
    if (tblCSV.RecordCount() == before) {
        rebuildCurrentAndNew();
    } else {
        fillDataGrid();
        rebuildAll();
    }
    updateOutputPanel();
}

// ---------------------------------------------------------------------------
// The GS1 line

void TfrmCSVImport::setDescCell(int row, const QString& code)
{
    if (ColDesc() < 0) return;
    QString t;
    if (!code.isEmpty()) {
        const TGS1ApplicationIdentifier ai = TGS1Lookup::GetAI(code);
        // The text must begin with "ERROR:", as cellStyleColumns recognises it by that and shows
        // it in red. An empty code clears the cell.
        t = ai.IsKnown() ? ai.DescriptionWithLength() : QStringLiteral("ERROR: \"%1\" is not a valid GS1 AI").arg(code);
    }
    gridCSVColumns->SetCell(ColDesc(), row, t);
}

// The single way in which a code reaches the GS1 line, whether typed, looked up or removed by a
// tick. Grid cell, description, line and table flag are brought into step here, and then the lines
// are built. On a text line or for a row that is not a column it does nothing.
void TfrmCSVImport::CommitAICell(int row, const QString& code)
{
    TCSVImportLine* l = CurrentLine();
    if (!l || !l->GS1Mode() || row < 1 || row >= tblCSV.FieldCount()) return;
    if (ColAI() >= 0 && row < gridCSVColumns->RowCount()) gridCSVColumns->SetCell(ColAI(), row, code);
    setDescCell(row, code);
    const bool known = !code.isEmpty() && TGS1Lookup::GetAI(code).IsKnown();
    // An unknown code stays in the grid with its error text but is not given to the line, and the
    // column counts as unticked. An empty code is passed on, since that is how a code is removed.
    if (known || code.isEmpty()) {
        l->SetGS1Element(row, code);
        ValidateGS1();
    }
    l->SetFieldVisible(row, known);
    tblCSV.Field(row).Visible = known;
    gridCSVColumns->viewport()->update();
    dataGrid->viewport()->update();
    rebuildAll();
}

// Lets the user pick a code, with those in use on the GS1 line passed to the dialog. The code is
// written only when the dialog ends with OK, so on false the caller's value is unchanged.
bool TfrmCSVImport::chooseAIWithLookup(int /*row*/, QString& code)
{
    TfrmGS1Lookup dlg(this);
    QStringList used;
    if (const TCSVImportLine* g = fImportLines.GS1Line())
        for (int k = 0; k < tblCSV.FieldCount(); ++k) used << g->GetGS1Element(k);
    dlg.setUsedCodes(used);
    if (dlg.ShowModal() != plat::mrOk) return false;
    code = dlg.AI();
    return true;
}

// A tick needs a code, which is looked for in three steps: the one the line has, the one it had
// before, and only then the dialog. Ticking a column again after clearing it can so bring its code
// back without a question. Leaving the dialog without a choice changes nothing. The caller must
// have checked that there is a current line.
void TfrmCSVImport::gs1TickClick(int row)
{
    TCSVImportLine* l = CurrentLine();
    if (!l->GetFieldVisible(row)) {
        QString code = l->GetGS1Element(row);
        if (code.isEmpty()) code = l->GetOldGS1Element(row);
        if (code.isEmpty() && !chooseAIWithLookup(row, code)) return;
        if (code.isEmpty()) return;
        gridCSVColumns->SetCell(ColAI(), row, code);
        CommitAICell(row, code);
    } else {
        l->SetGS1Element(row, QString());
        gridCSVColumns->SetCell(ColAI(), row, QString());
        CommitAICell(row, QString());
    }
}

void TfrmCSVImport::refreshAIColumn()
{
    TCSVImportLine* l = CurrentLine();
    if (!l || !l->GS1Mode() || ColAI() < 0) return;
    gridCSVColumns->BeginUpdate();
    for (int k = 1; k < tblCSV.FieldCount() && k < gridCSVColumns->RowCount(); ++k) {
        const QString code = l->GetGS1Element(k);
        gridCSVColumns->SetCell(ColAI(), k, code);
        setDescCell(k, code);
        // On the GS1 line a column is shown as chosen when its code is known, so the flag follows
        // the code and not a separate tick.
        tblCSV.Field(k).Visible = TGS1Lookup::GetAI(code).IsKnown();
    }
    gridCSVColumns->EndUpdate();
    dataGrid->viewport()->update();
}

QStringList TfrmCSVImport::AIScan()
{
    QStringList assigned;
    TCSVImportLine* g = fImportLines.GS1Line();
    // Without headers the labels are only column numbers, which say nothing about the content, so
    // there is nothing to match.
    if (!fReadWithHeaders || !g) return assigned;
    const auto table = TGS1Lookup::Table();
    for (int k = 1; k < tblCSV.FieldCount(); ++k) {
        const QString label = tblCSV.Field(k).DisplayLabel;
        // A code the user or an earlier scan has set is left as it is.
        if (label == QLatin1String("Row ID") || !g->GetGS1Element(k).isEmpty()) continue;
        for (const TGS1ApplicationIdentifier& ai : *table) {
            // The first code in the table that matches the label wins, so the table's order
            // decides between several. A code given out in this scan is not used again, and a
            // second column with a similar label gets the next match or none.
            if (!ai.IsKnown() || assigned.contains(ai.AI) || !ai.MatchesSearch(label, 3)) continue;
            g->SetGS1Element(k, ai.AI);
            assigned << ai.AI;
            break;
        }
    }
    if (g == CurrentLine()) refreshAIColumn();
    return assigned;
}

int TfrmCSVImport::ValidateGS1(bool showResult)
{
    // Checks the codes and the values of the whole table and returns the number of messages,
    // including those that only tell of a corrected or added check digit. It makes no entries. The
    // messages replace those of the last build, and a later build replaces these in turn.
    TCSVImportLine* g = fImportLines.GS1Line();
    if (!g || !fAllowGS1Mode) return 0;
    std::vector<std::pair<int, QString>> cols;
    for (int k = 1; k < tblCSV.FieldCount(); ++k)
        if (const QString code = g->GetGS1Element(k); !code.isEmpty()) cols.push_back({k, code});
    // First the codes are checked as a set. The items get empty values, because here it matters
    // only which codes stand together; the values follow record by record below.
    TGS1Data data;
    data.SetSymbology(g->GS1BarCode().Symbology());
    for (const auto& c : cols)
        if (TGS1Lookup::GetAI(c.second).IsKnown()) data.Add(std::make_unique<TGS1DataItem>(c.second, QString()));
    g->ClearErrors();
    for (auto& r : data.Validate()) {
        const QString msg = r->ValidationMessage();
        g->ValidationResults().Add(msg, std::move(r));
    }
    for (int i = 0; i < tblCSV.TotalCount(); ++i) {
        const TRecord& rec = tblCSV.RecordAt(i);
        for (const auto& c : cols) {
            const TGS1ApplicationIdentifier ai = TGS1Lookup::GetAI(c.second);
            std::unique_ptr<TGS1ValidationResult> res;
            if (ai.IsKnown()) {
                TGS1DataItem item(c.second, rec.Value(c.first));
                res = item.Validate(fCheckDigitOptions);
                res->DatasetRow = rec.ID;
                res->FieldName = tblCSV.Field(c.first).DisplayLabel;
                // Values that passed unchanged give no message. The results made here have no
                // ItemLink, so clicking their message does not select an entry in the output list.
                if (res->Passed() && res->Result != vrCheckDigitFixed && res->Result != vrCheckDigitAdded) continue;
            } else {
                res = std::make_unique<TGS1ValidationResult>();
                res->Result = vrInvalidAICode;
                res->AICode = c.second;
                res->FieldName = tblCSV.Field(c.first).DisplayLabel;
            }
            // The message is read before the result is moved into the list, where this pointer no
            // longer holds it.
            const QString msg = res->ValidationMessage();
            g->ValidationResults().Add(msg, std::move(res));
        }
    }
    const int n = g->ValidationResults().Count();
    applyRowFilter();
    btnImport->setEnabled(fImportLines.CanImport(true, true, fAllowGS1Mode));
    if (showResult && n == 0)
        ShowInfo(QStringLiteral("GS1 data validated successfully"), QStringLiteral("GS1 Validation"), ApplicationTitle());
    // The report shows the current line's messages, and that need not be the GS1 line just
    // checked.
    m_reportModel->setCount(CurrentLine() ? CurrentLine()->ValidationResults().Count() : 0);
    lstValidationReport->setVisible(m_reportModel->rowCount() > 0);
    return n;
}

void TfrmCSVImport::reportDoubleClick(int index)
{
    const TCSVImportLine* l = CurrentLine();
    if (!l || index < 0 || index >= l->ValidationResults().Count()) return;
    const TGS1ValidationResult* r = l->ValidationResults().Objects(index);
    if (!r) return;
    if (!r->FieldName.isEmpty()) {
        // The column is found by its label, because the result holds only that. If two columns
        // have the same label, the last one is taken; -1 means the preview has no such column.
        int col = -1;
        for (size_t c = 0; c < fDataGridFields.size(); ++c)
            if (fDataGridFields[c]->DisplayLabel == r->FieldName) col = int(c);
        const auto it = std::find(m_dataGridIDs.begin(), m_dataGridIDs.end(), r->DatasetRow);
        pageLeft->setCurrentWidget(tabData);
        dataGrid->setFocus();
        if (col >= 0 && it != m_dataGridIDs.end()) {
            // Index 4 in the ID list is row 5 of the grid, below the heading. A record past the
            // preview's limit or hidden by the filter is not in the list; then the page is still
            // shown, but no cell is selected.
            const QModelIndex cell = dataGrid->IndexOf(col, int(it - m_dataGridIDs.begin()) + 1);
            dataGrid->scrollTo(cell, QAbstractItemView::PositionAtCenter);
            dataGrid->setCurrentIndex(cell);
        }
    } else if (r->Result == vrDuplicateAICodes && ColAI() >= 0) {
        // A message about the set of codes has no field name, so the code itself is searched for.
        // Going from the bottom up finds the last column with that code, usually the one added as
        // the duplicate.
        for (int row = gridCSVColumns->RowCount() - 1; row >= 1; --row)
            if (gridCSVColumns->Cell(ColAI(), row) == r->AICode) {
                pageLeft->setCurrentWidget(tabImport);
                gridCSVColumns->setFocus();
                gridCSVColumns->setCurrentIndex(gridCSVColumns->IndexOf(ColAI(), row));
                break;
            }
    }
}

// ---------------------------------------------------------------------------
// Closing and the interfaces

bool TfrmCSVImport::askImportWithFindings()
{
    const TCSVImportLine* g = fImportLines.GS1Line();
    // With the valid filter the faulty rows are already left out, so there is nothing to ask.
    if (!g || g->ValidationResults().Count() == 0 || fFilterMode == fltValid) return true;
    const QStringList msgs = g->ValidationResults().Texts();
    // Only the first two messages go into the box; the full list is behind the Show Report button.
    QString expanded = msgs.mid(0, 2).join(u'\n');
    if (msgs.size() > 2) expanded += QStringLiteral("\n[\u2026\u2026]\n\nClick Show Report for more");
    for (;;) {
        QMessageBox box(this);
        box.setWindowTitle(ApplicationTitle());
        box.setIcon(QMessageBox::Warning);
        box.setText(QStringLiteral("GS1 Data Validation"));
        box.setInformativeText(QStringLiteral("GS1 data has %1 validation errors. This will adversely affect barcode "
                                              "production.\n\nContinue to import anyway? ")
                                   .arg(msgs.size()));
        box.setDetailedText(expanded);
        QPushButton* show = box.addButton(QStringLiteral("Show Report"), QMessageBox::ActionRole);
        QPushButton* all = box.addButton(QStringLiteral("Accept all (incl. errors)"), QMessageBox::AcceptRole);
        QPushButton* valid = box.addButton(QStringLiteral("Accept only valid GS1"), QMessageBox::AcceptRole);
        QPushButton* cancel = box.addButton(QStringLiteral("Cancel Import"), QMessageBox::RejectRole);
        box.setDefaultButton(valid);
        box.setEscapeButton(cancel);
        box.exec();
        QAbstractButton* b = box.clickedButton();
        if (b == show) {
            // After the report the form stays open, as false stops the closing, so the user can
            // correct the codes and press Import again.
            DisplayStrings(this, msgs, QStringLiteral("Validation Results"), ApplicationTitle());
            return false;
        }
        if (b == all) return true;
        if (b == valid) {
            // The switch rebuilds the entries without the faulty rows before the form closes, so
            // the caller gets only the valid ones.
            SetFilterMode(fltValid);
            return true;
        }
        return false;
    }
}

bool TfrmCSVImport::CloseQuery()
{
    // Leaving without Import asks for confirmation only when a line has entries that would be
    // lost. With Import only the GS1 findings can hold the form open; text lines close at once.
    if (GetModalResult() != plat::mrOk) {
        const int n = fImportLines.MaxItemCount();
        if (n > 0)
            return ConfirmYesNo(QStringLiteral("Are you sure you want to cancel the import of %1 items?").arg(n),
                                windowTitle(), ApplicationTitle());
        return true;
    }
    if (!fImportLines.GS1Line()) return true;
    return askImportWithFindings();
}

bool TfrmCSVImport::Execute()
{
    // The file was missing when the form was made and the user has been told, so this counts as a
    // cancelled import.
    if (m_closeOnShow) return false;
    return ShowModal() == plat::mrOk;
}

void TfrmCSVImport::SetBounds(int ALeft, int ATop, int AWidth, int AHeight) { setGeometry(ALeft, ATop, AWidth, AHeight); }

bool TfrmCSVImport::getAddToStream(int) { return false; }
int TfrmCSVImport::OutputCount() { return fImportLines.Count(); }
int TfrmCSVImport::TotalLineCount() { return fImportLines.TotalItemCount(); }

// The list still belongs to the form, so use it only while the form exists. Null stands for a line
// that is not there.
TStringObjectList* TfrmCSVImport::Output(int index)
{
    TCSVImportLine* l = fImportLines.GetLine(index);
    return l ? &l->List() : nullptr;
}

QString TfrmCSVImport::FileName(int index) { return index < 0 ? QString() : fCSVFilename; }

TGS1BarCode* TfrmCSVImport::BarCode()
{
    TCSVImportLine* g = fImportLines.GS1Line();
    return g ? &g->GS1BarCode() : nullptr;
}

// Hands the build data of one entry over to the caller. The entry has only a pointer, so its owner
// is searched for in the job data by that address and gives it up. A second call for the same
// entry finds nothing and returns null, as does a line or an entry without GS1 data.
std::unique_ptr<TGS1BuildData> TfrmCSVImport::TakeGS1Data(int line, int entry)
{
    const TCSVImportLine* l = fImportLines.GetLine(line);
    TGS1BuildData* d = l ? l->getGS1Data(entry) : nullptr;
    for (int i = 0; d && i < fLocalGS1JobData.Count(); ++i)
        if (fLocalGS1JobData.GetItem(i) == d) return fLocalGS1JobData.Delete(i);
    return nullptr;
}

// The static text field of a line, still owned by the form. Its width is set when an entry of the
// line is painted, and it stays at -1 when none has been drawn since the text was last changed.
TQzBaseField* TfrmCSVImport::LineFields(int index)
{
    return index >= 0 && index < int(fLineGraphics.size()) ? fLineGraphics[size_t(index)].get() : nullptr;
}

// These four answer for the current line, not for the whole import, so their results change with
// the selected tab.
QString TfrmCSVImport::DataString() const { return CurrentLine() ? CurrentLine()->Text() : QString(); }
int TfrmCSVImport::ActiveLineCount() const { return CurrentLine() ? CurrentLine()->Count() : 0; }
TObjectBase* TfrmCSVImport::GetObject(int i) const { return CurrentLine() ? CurrentLine()->getObject(i) : nullptr; }
QString TfrmCSVImport::GetString(int i) const { return CurrentLine() ? CurrentLine()->getString(i) : QString(); }
