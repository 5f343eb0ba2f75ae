/*
 * Runs the modal window in which the user browses LinkWare Live projects, label sets or equipment
 * and turns them into rows for one or more import lines. A click on the left sends a request
 * through SendRequest; the list's success callback refills the grids and, for labels, runs
 * UpdateOutput, while a failure goes to RequestFailed and the error page. UpdateOutput hands the
 * current line's list to fOutput, and the virtual list on the right draws the rows from there.
 * fOutputIndex names the current line, and SelectLine brings the active list and the widgets into
 * step with it. Grid rows and import lines hold plain pointers to list records, so they must be
 * cleared or unlinked before the records go. Code that sets widgets sits between BeginUpdate and
 * EndUpdate where the handlers would otherwise take it for user input.
 */
#include "linkware/ui/frmLinkwareAPIMain1.h"

#include "linkware/ui/frmTrimOutput1.h"

#include "foundation/ui/Confirm.h"
#include "foundation/Utils.h"
#include "foundation/classGraphicUtils.h"
#include "import/VirtualListModel.h"
#include "import/ui/advGridHelper.h"
#include "import/ui/frmEveryNth.h"
#include "import/ui/frmXLSIntervalText.h"
#include "import/ui/frmXLSSelectOutput.h"
#include "platform/rtl/Format.h"
#include "platform/shell/Shell.h"
#include "foundation/ui/StringGrid.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QListWidget>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QSplitter>
#include <QStackedWidget>
#include <QStyledItemDelegate>
#include <QTabBar>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

const QString kService = QString::fromUtf8("Linkware\u2122 Live");
const QString kContinue = QStringLiteral("Continue?");
// Shared by the header panel, the page panels and the please-wait hook, so one change here
// recolours them together.
constexpr TColor kHeaderBlue = plat::RGB(30, 63, 117);

// Decides what counts as accepting a dialog. Execute, CloseQuery and InsertTextClicked rely on it,
// so a new accepting result has to be added here for the import and the closing questions to
// agree.
bool positiveResult(int r)
{
    return r == plat::mrOk || r == plat::mrYes || r == plat::mrAll || r == plat::mrYesToAll;
}

// Line indexes count from 0 and users count from 1, so {0, 2} becomes "1,3". An empty vector gives
// an empty string.
QString joinLineNumbers(const std::vector<int>& lines)
{
    QStringList out;
    for (int l : lines)
        out << QString::number(l + 1);
    return out.join(u',');
}

QColor qcolor(TColor c)
{
    return plat::ToQColor(c);
}

// plat::Button keeps the size it is given: one that fits its caption.
void fitButton(plat::Button* b)
{
    // The width is the caption's plus 24 scaled pixels, with a floor of 36 that matters for a
    // caption as short as "<". The size is also set as the minimum, or a crowded layout could
    // squeeze the button until its caption is cut off.
    b->resize(std::max(ScaleForDpi(36), b->fontMetrics().horizontalAdvance(b->text()) + ScaleForDpi(24)), ScaleForDpi(28));
    b->setMinimumSize(b->size());
    b->updateGeometry();
}

// One page panel: white text on the header blue.
QLabel* newPagePanel(QWidget* parent)
{
    auto* l = new QLabel(parent);
    // A label leaves its background to the parent unless this is set, and the blue Window colour
    // below would then not show.
    l->setAutoFillBackground(true);
    QPalette p = l->palette();
    p.setColor(QPalette::Window, qcolor(kHeaderBlue));
    p.setColor(QPalette::WindowText, Qt::white);
    l->setPalette(p);
    l->setAlignment(Qt::AlignCenter);
    l->setMinimumWidth(ScaleForDpi(90));
    return l;
}

// A label that acts as a link (hot-light, underlined, hand cursor).
QLabel* newLink(const QString& text, QWidget* parent)
{
    auto* l = new QLabel(text, parent);
    QFont f = l->font();
    f.setUnderline(true);
    l->setFont(f);
    QPalette p = l->palette();
    p.setColor(QPalette::WindowText, QColor(0, 102, 204));
    l->setPalette(p);
    l->setCursor(Qt::PointingHandCursor);
    return l;
}

// Rows of the project and label-set grids banded white and light amber.
class TBandedGridDelegate : public QStyledItemDelegate {
public:
    // The grid is the parent, which deletes the delegate, and also the source of the data: paint
    // reads texts, alignments and the number of fixed rows from it and takes only the position
    // from the model index.
    TBandedGridDelegate(plat::StringGrid* grid) : QStyledItemDelegate(grid), m_grid(grid) {}
    void paint(QPainter* p, const QStyleOptionViewItem& o, const QModelIndex& index) const override
    {
        const int row = index.row(), col = index.column();
        // Row 0 is the header, so the visible banding starts with amber: row 1 is amber, row 2
        // white, row 3 amber again.
        QColor bg = row % 2 == 0 ? Qt::white : qcolor(TGraphicUtils::adjustLuminance(plat::RGB(255, 194, 14), 1.8));
        QColor fg = Qt::black;
        QFont f = o.font;
        // Fixed rows are tested before the selection, so a header cell keeps its button colour and
        // bold text even while it is selected.
        if (row < m_grid->FixedRows()) {
            bg = o.palette.button().color();
            f.setBold(true);
        } else if (o.state & QStyle::State_Selected) {
            bg = o.palette.highlight().color();
            fg = o.palette.highlightedText().color();
        }
        p->fillRect(o.rect, bg);
        p->setPen(o.palette.mid().color());
        p->drawLine(o.rect.bottomLeft(), o.rect.bottomRight());
        p->setFont(f);
        p->setPen(fg);
        Qt::Alignment a = m_grid->CellAlignment(col, row);
        // A cell without alignment flags falls back to left and vertically centred. Passing no
        // flags on to drawText would put the text at the top of the cell.
        if (!a)
            a = Qt::AlignLeft | Qt::AlignVCenter;
        p->drawText(o.rect.adjusted(4, 0, -4, 0), int(a), m_grid->Cell(col, row));
    }

private:
    plat::StringGrid* m_grid;
};

} // namespace

// Line tabs: "Line 2 (12/20 Items)", the current one bold, filled with the
// line's colour when build colours are on.
class TLinkwareLineTabBar : public QTabBar {
public:
    TLinkwareLineTabBar(TfrmLinkwareAPIMain* owner) : QTabBar(owner), m_owner(owner)
    {
        // Stretching and scroll buttons are switched off because tabSizeHint shares out the width
        // of the bar itself.
        setExpanding(false);
        setDrawBase(false);
        setUsesScrollButtons(false);
    }
    // The counts, rows ticked for import before rows in total, are read from the owner's
    // collection at paint time, so a repaint is enough to refresh them. An index without a line in
    // the collection falls back on the plain caption.
    QString TabText(int i) const
    {
        const TLinkwareImportCollection& c = *m_owner->fOutput;
        if (i < 0 || i >= c.Count())
            return tabText(i);
        return plat::Format(QStringLiteral("%s (%d/%d %s)"), tabText(i), c.GetEnabledListCount(i), c.GetListCount(i),
                            QStringLiteral("Items"));
    }

protected:
    QSize tabSizeHint(int index) const override
    {
        QSize s = QTabBar::tabSizeHint(index);
        const int edge = style()->pixelMetric(QStyle::PM_DefaultFrameWidth);
        const int minimum = ScaleForDpi(fontMetrics().horizontalAdvance(QStringLiteral("Line 9 (99/99 items)")));
        // The bar's width is shared equally among the tabs: 600 pixels, 3 tabs and an edge of 1
        // give 600 / 3 - 2 = 198. The width of the sample caption is the floor, so with many tabs
        // the row may become wider than the bar.
        const int w = count() > 0 ? width() / count() - 2 * edge : s.width();
        s.setWidth(std::max(w, minimum));
        return s;
    }
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        for (int i = 0; i < count(); ++i) {
            // One pixel is taken off the right and bottom because the outline that drawRect draws
            // reaches one pixel past the rectangle's width and height.
            const QRect r = tabRect(i).adjusted(0, 0, -1, -1);
            TColor fill = plat::ColorToRGB(plat::clBtnFace);
            QColor text = palette().windowText().color();
            // A single line has nothing to be told apart from, so line colours start at two tabs.
            // The text switches to white on a dark fill to stay readable.
            if (count() > 1 && m_owner->fUseBuildColours) {
                fill = TGraphicUtils::getLineColour(i);
                text = TGraphicUtils::isColorDark(fill) ? Qt::white : Qt::black;
            }
            p.fillRect(r, qcolor(fill));
            p.setPen(palette().mid().color());
            p.drawRect(r);
            QFont f = font();
            f.setBold(i == currentIndex());
            p.setFont(f);
            p.setPen(text);
            p.drawText(r, Qt::AlignCenter, TabText(i));
        }
    }

private:
    TfrmLinkwareAPIMain* m_owner;
};

namespace {

// A persona: the active one's "symbol", organisation in bold, the person's
// name, then each role as a grey tag.
class TPersonaDelegate : public QStyledItemDelegate {
public:
    // The login is borrowed, not owned, and may be null, in which case a row shows just its
    // background. It has to outlive the combo box this delegate draws for.
    TPersonaDelegate(TLinkwareAPILogin* login, QObject* parent) : QStyledItemDelegate(parent), m_login(login) {}
    void paint(QPainter* p, const QStyleOptionViewItem& o, const QModelIndex& index) const override
    {
        p->fillRect(o.rect, o.palette.base());
        // The row's user data holds the index FillPersonas stored, and the persona is looked up in
        // the login on each paint, so no persona pointer is kept that could go stale.
        const int i = index.data(Qt::UserRole).toInt();
        const TLinkwarePersona* persona = m_login ? m_login->getPersona(i) : nullptr;
        int x = o.rect.left() + 4;
        const int img = ScaleForDpi(16);
        if (m_login && i == m_login->ActivePersonaIndex())
            p->drawPixmap(x, o.rect.top() + (o.rect.height() - img) / 2, LinkwareImage(QStringLiteral("symbol"), img));
        // The picture's width is skipped even when no picture was drawn, which keeps the
        // organisation names of active and inactive personas in one column.
        x += img + 4;
        if (!persona)
            return;
        QFont bold = o.font;
        bold.setBold(true);
        p->setPen(o.palette.text().color());
        // Draws a text at x and moves x on by its width. The calls therefore have to follow the
        // reading order, and the role tags start from wherever the last call left x.
        auto put = [&](const QFont& f, const QString& t) {
            p->setFont(f);
            p->drawText(QRect(x, o.rect.top(), o.rect.right() - x, o.rect.height()), Qt::AlignVCenter, t);
            x += QFontMetrics(f).horizontalAdvance(t);
        };
        put(bold, persona->OrganisationName + u' ');
        put(o.font, persona->PersonName + u' ');
        // A tag box starts 4 pixels after x, so 4 are taken off here to leave 8 scaled pixels
        // before the first tag. Later tags follow at a gap of 4.
        x += ScaleForDpi(8) - 4;
        QFont tag(QStringLiteral("Arial Narrow"));
        tag.setPointSize(8);
        const QFontMetrics fm(tag);
        p->setFont(tag);
        for (int r = 0; r < persona->RoleCount(); ++r) {
            const QString role = persona->getRole(r);
            if (role.isEmpty())
                continue;
            const int w = fm.horizontalAdvance(role) + 4;
            const QRect box(x + 4, o.rect.top() + 3, w, o.rect.height() - 6);
            p->setPen(Qt::NoPen);
            p->setBrush(QColor(128, 128, 128));
            p->drawRoundedRect(box, ScaleForDpi(5), ScaleForDpi(5));
            p->setPen(Qt::white);
            p->drawText(box, Qt::AlignCenter, role);
            // QRect::right() is the last pixel inside the box, so 1 is added to reach the first
            // free pixel after it.
            x = box.right() + 1;
        }
        if (o.state & QStyle::State_HasFocus) {
            QStyleOptionFocusRect f;
            f.rect = o.rect;
            QApplication::style()->drawPrimitive(QStyle::PE_FrameFocusRect, &f, p);
        }
    }
    QSize sizeHint(const QStyleOptionViewItem& o, const QModelIndex& i) const override
    {
        QSize s = QStyledItemDelegate::sizeHint(o, i);
        s.setHeight(std::max(s.height(), ScaleForDpi(22)));
        // The base class measures the display text, which is just the organisation name. The
        // person and the role tags are painted here without its knowledge, so a fixed width makes
        // room for them.
        s.setWidth(ScaleForDpi(420));
        return s;
    }

private:
    TLinkwareAPILogin* m_login;
};

// A status row of the filter page: its check box, then the status pill.
class TStatusRowDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    void paint(QPainter* p, const QStyleOptionViewItem& o, const QModelIndex& index) const override
    {
        // The list is needed to look up the row's sample label. If the widget is not a
        // QListWidget, the row falls through to the plain text branch below.
        const auto* list = qobject_cast<const QListWidget*>(o.widget);
        p->fillRect(o.rect, o.palette.base());
        QStyleOptionButton b;
        const int w = o.widget->style()->pixelMetric(QStyle::PM_IndicatorWidth);
        const int h = o.widget->style()->pixelMetric(QStyle::PM_IndicatorHeight);
        b.rect = QRect(o.rect.left() + 2, o.rect.top() + (o.rect.height() - h) / 2, w, h);
        b.state = QStyle::State_Enabled
                | (index.data(Qt::CheckStateRole).toInt() == Qt::Checked ? QStyle::State_On : QStyle::State_Off);
        o.widget->style()->drawPrimitive(QStyle::PE_IndicatorCheckBox, &b, p, o.widget);
        const int shift = w + 4;
        p->save();
        // Moving the painter past the check box lets the pill code work with ordinary cell
        // coordinates and know nothing of the box.
        p->translate(shift, 0);
        {
            // The canvas lives in a block of its own so that it is gone before p->restore() takes
            // back the translation.
            plat::Canvas c(p);
            c.brush.BrushColor = plat::clWindow;
            c.font.Name = o.font.family();
            // A negative height gives the character height in pixels, as in GDI. A font set in
            // points reports no pixel size and is converted at 96 dpi: 9 points become 9 * 96 / 72
            // = 12, hence -12.
            c.font.Height = o.font.pixelSize() > 0 ? -o.font.pixelSize()
                                                   : -int(std::lround(o.font.pointSizeF() * 96 / 72.0));
            // The + 1 turns QRect's inclusive right and bottom into exclusive edges. The right
            // edge also gives back the shift: for a row from 0 to 199 and a shift of 17 the cell
            // ends at 183, which the translated painter draws at 200.
            const plat::Rect cell(o.rect.left(), o.rect.top(), o.rect.right() + 1 - shift, o.rect.bottom() + 1);
            if (const TLinkwareLabel* sample = list ? StatusRowLabel(*list, index.row()) : nullptr) {
                // Drawing is forced, so a status wider than the row still appears instead of
                // leaving the row blank beside its check box.
                DrawLabelStatus(*sample, c, cell, true, lsaLeft);
            } else {
                c.font.FontColor = plat::clWindowText;
                c.brush.Style = plat::bsClear;
                const QString t = index.data(Qt::DisplayRole).toString();
                c.TextOut(2, cell.Top + (cell.Height() - c.TextHeight(t)) / 2, t);
            }
        }
        p->restore();
    }
    // The row height has to match the one InitWindow uses to work out the fixed height of the
    // list. The width of 10 is a token value, as paint uses the width the view gives it.
    QSize sizeHint(const QStyleOptionViewItem&, const QModelIndex&) const override { return QSize(10, ScaleForDpi(22)); }
};

// The asset grid: header cells show whether their property is imported
// ("symbol" or "symbol-cancel" before the caption); cells of imported
// columns are bold.
class TAssetGridDelegate : public QStyledItemDelegate {
public:
    // The callback is asked during painting whether a property is imported. After a change of line
    // or of the chosen properties a repaint of the grid is therefore enough, with no state to
    // update here.
    TAssetGridDelegate(plat::StringGrid* grid, std::function<bool(int)> selected)
        : QStyledItemDelegate(grid), m_grid(grid), m_selected(std::move(selected))
    {
    }
    void paint(QPainter* p, const QStyleOptionViewItem& o, const QModelIndex& index) const override
    {
        const int col = index.column(), row = index.row();
        // A column that stands for no property yields -1 and is drawn as not imported, without
        // asking the callback.
        const int prop = AssetGridColumnProp(*m_grid, col);
        const bool on = prop >= 0 && m_selected(prop);
        QFont f = o.font;
        f.setBold(on);
        p->setFont(f);
        if (row == 0) {
            p->fillRect(o.rect, o.palette.base());
            const int img = 20;
            p->drawPixmap(o.rect.left() + 4, o.rect.top() + 2,
                          LinkwareImage(on ? QStringLiteral("symbol") : QStringLiteral("symbol-cancel"), img));
            p->setPen(o.palette.text().color());
            p->drawText(QRect(o.rect.left() + 4 + img + 4, o.rect.top() + 2, o.rect.width(), o.rect.height() - 2),
                        Qt::AlignLeft | Qt::AlignVCenter, m_grid->Cell(col, row));
        } else {
            p->fillRect(o.rect, (o.state & QStyle::State_Selected) ? o.palette.highlight() : o.palette.base());
            p->setPen((o.state & QStyle::State_Selected) ? o.palette.highlightedText().color() : o.palette.text().color());
            p->drawText(o.rect.adjusted(4, 0, -2, 0), Qt::AlignLeft | Qt::AlignVCenter, m_grid->Cell(col, row));
        }
        p->setPen(o.palette.mid().color());
        p->drawLine(o.rect.bottomLeft(), o.rect.bottomRight());
    }

private:
    plat::StringGrid* m_grid;
    std::function<bool(int)> m_selected;
};

} // namespace

// The one set of callbacks for the program, created on first use. A hook may be left unset: the
// callers in this window test it before the call and then do without the video or the wait
// message.
TLinkwareWindowHooks& LinkwareWindowHooks()
{
    static TLinkwareWindowHooks hooks;
    return hooks;
}

// ---- construction ---------------------------------------------------------------

TfrmLinkwareAPIMain::TfrmLinkwareAPIMain(QWidget* AOwner, TLinkwareAPILogin* aLogin, TLinkwareDataType aDataType,
                                         int aLineCount, int aCurrentLine, const std::vector<QFont>& aLineFonts,
                                         const std::vector<int>& aLineDataCounts,
                                         const std::vector<int>& aLinesWithData, const QRect& aClientRect,
                                         const QString& aStreamIdent, bool useBuildColours,
                                         TNotifyEvent aDataEntryHandler)
    : TBaseForm(AOwner), fLogin(aLogin), fDataType(aDataType), fLineCount(std::max(aLineCount, 0)),
      fLineFonts(aLineFonts), fLinesWithData(aLinesWithData), fStreamIdent(aStreamIdent),
      fUseBuildColours(useBuildColours), fParentRect(aClientRect), fSyncChecksBetweenLines(aDataType == lwEquipment),
      fDataEntryHandler(std::move(aDataEntryHandler))
{
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint | Qt::WindowMaximizeButtonHint);
    auto* root = new QVBoxLayout(this);
    root->setContentsMargins(0, 0, 0, 0);
    root->setSpacing(0);
    // The builders have to run before Connect and SelectLine, which use the widgets they create
    // without testing for null.
    BuildHeader(this);
    root->addWidget(pnlHeader);
    auto* split = new QSplitter(Qt::Horizontal, this);
    pgLeft = new QStackedWidget(split);
    pgLeft->addWidget(tabLabelSets = BuildLabelSetPage());
    pgLeft->addWidget(tabAssets = BuildAssetPage());
    pgLeft->addWidget(tabFilter = BuildFilterPage());
    pgLeft->addWidget(tabError = BuildErrorPage());
    split->addWidget(pgLeft);
    split->addWidget(BuildRightPane());
    split->setStretchFactor(0, 3);
    split->setStretchFactor(1, 2);
    root->addWidget(split, 1);
    auto* footer = new QWidget(this);
    BuildFooter(footer);
    root->addWidget(footer);
    tmrLastFetched = new QTimer(this);
    tmrLastFetched->setInterval(1000);
    tmrFilter = new QTimer(this);
    tmrFilter->setInterval(1000);

    // Creation proper.
    fUpdateCount = 0;
    fVisitedTabs = {0};
    if (fLogin) {
        // Both callbacks hold this window's pointer while the login belongs to the caller, so
        // CloseQuery and the destructor take them off again. Left in place, a later persona switch
        // would call into a destroyed window.
        fLogin->BeforeSwitchPersona = [this](QObject*, int32_t) { HandleBeforeSwitchPersona(); };
        fLogin->AfterSwitchPersona = [this](QObject*, int32_t) { HandleAfterSwitchPersona(); };
    }
    // Stays true until the first load has ended. DoShow tests it, so showing the window again does
    // not set it up and fetch a second time.
    fInit = true;
    fOutput = std::make_unique<TLinkwareImportCollection>();
    fOutput->AfterUpdate = [this](QObject*) { OutputUpdated(); };
    fOutput->setExistingDataCounts(aLineDataCounts);
    // One slot per line, empty at first. GetLabelsAPI and GetAssetsAPI create a line's list when
    // it is first asked for, and the cache then owns it.
    fAPICache.SetCount(fLineCount);
    fProjectsPageCount = 1;
    fLabelsetPageCount = 1;
    // The box starts ticked when the login is not to keep its token; without a login it starts
    // clear.
    chkLogout->setChecked(fLogin && !fLogin->KeepToken);
    while (tabSplits->count() > 0)
        tabSplits->removeTab(0);
    // The captions count from 1, the collection and the slots from 0: three lines read 1 to 3 and
    // have indexes 0 to 2. A single line gets no tab at all, so code that uses tabSplits has to
    // allow for a count of 0.
    for (int h = 1; h <= fLineCount; ++h) {
        if (fLineCount > 1)
            tabSplits->addTab(plat::Format(QStringLiteral("%s %d"), fStreamIdent, h));
        TLinkwareImportBase* line = fOutput->Add(fDataType, h - 1);
        line->AfterUpdateEnabledList = [this](QObject*) { OutputUpdated(); };
        // Label sets are kept per line. The slot stays null until GetLabelSets is first called for
        // that line.
        fLabelsetsList.push_back(nullptr);
    }
    tabSplits->setVisible(tabSplits->count() > 0);
    tabSplits->setFixedHeight(tabSplits->count() > 0 ? tabSplits->sizeHint().height() : 0);
    // The inner max keeps the range valid for a line count of 0, since std::clamp must not be
    // given an upper bound below the lower one. An index beyond the last line ends on the last
    // line.
    const int current = std::clamp(aCurrentLine, 0, std::max(0, fLineCount - 1));
    if (tabSplits->count() > 0)
        tabSplits->setCurrentIndex(current);
    pnlColourStrip->setVisible(fLineCount > 0);
    // QRect::right() lies one pixel inside the edge: a rectangle from 0 that is 800 wide has
    // right() 799, and the + 1 restores 800. An empty rectangle selects the default size instead.
    if (aClientRect.width() > 0 && aClientRect.height() > 0)
        resize(aClientRect.right() + 1, aClientRect.bottom() + 1);
    else
        resize(ScaleForDpi(1180), ScaleForDpi(720));
    // The signals are connected after tabs and check boxes have their first values, so setting
    // those runs no handler. That is also why SelectLine is called explicitly afterwards.
    Connect();
    if (fLineCount > 0)
        SelectLine(current);
}

TfrmLinkwareAPIMain::~TfrmLinkwareAPIMain()
{
    // UpdateCacheInfo tests this flag before it starts its timer, so nothing can bring the timer
    // back while the window is being taken down.
    fDestroying = true;
    tmrLastFetched->stop();
    tmrFilter->stop();
    if (fLogin) {
        fLogin->BeforeSwitchPersona = nullptr;
        fLogin->AfterSwitchPersona = nullptr;
    }
    // The lines point into the lists: unlink them first.
    fOutput->ClearAPILinks();
}

void TfrmLinkwareAPIMain::BuildHeader(QWidget* parent)
{
    pnlHeader = new plat::Panel(parent);
    pnlHeader->SetColor(qcolor(kHeaderBlue));
    auto* l = new QHBoxLayout(pnlHeader);
    l->setContentsMargins(10, 6, 10, 6);
    imgHeader = new QLabel(pnlHeader);
    lblTitle = new QLabel(QStringLiteral("Select LinkWare Live Data to Merge into Ridurado"), pnlHeader);
    QFont f = lblTitle->font();
    f.setPointSize(f.pointSize() + 4);
    lblTitle->setFont(f);
    lblOrganisation = new QLabel(QStringLiteral("Organisation:"), pnlHeader);
    for (QLabel* w : {lblTitle, lblOrganisation}) {
        QPalette p = w->palette();
        p.setColor(QPalette::WindowText, Qt::white);
        w->setPalette(p);
    }
    cmbPersonas = new QComboBox(pnlHeader);
    cmbPersonas->setItemDelegate(new TPersonaDelegate(fLogin, cmbPersonas));
    cmbPersonas->setMinimumWidth(ScaleForDpi(320));
    l->addWidget(imgHeader);
    l->addWidget(lblTitle, 1);
    l->addWidget(lblOrganisation);
    l->addWidget(cmbPersonas);
}

QWidget* TfrmLinkwareAPIMain::BuildLabelSetPage()
{
    auto* page = new QWidget;
    auto* v = new QVBoxLayout(page);
    auto* top = new QHBoxLayout;
    lblProjectsHeader = new QLabel(page);
    QFont hf = lblProjectsHeader->font();
    hf.setBold(true);
    hf.setPointSize(hf.pointSize() + 2);
    lblProjectsHeader->setFont(hf);
    lblSortedBy = newLink(QString(), page);
    txtSearch = new QLineEdit(page);
    txtSearch->setClearButtonEnabled(true);
    txtSearch->setPlaceholderText(QStringLiteral("Type & press enter to search"));
    txtSearch->setToolTip(QStringLiteral("To search, enter keywords separated by a space and press [Enter]"));
    // The header carries the organisation's name, of any length: the row
    // gives way (the search box first) rather than widen the window past a
    // 1024-pixel screen.
    txtSearch->setMinimumWidth(ScaleForDpi(120));
    txtSearch->setMaximumWidth(ScaleForDpi(220));
    lblProjectsHeader->setMinimumWidth(ScaleForDpi(80));
    top->addWidget(lblProjectsHeader);
    top->addWidget(lblSortedBy);
    top->addWidget(txtSearch, 1);
    v->addLayout(top);
    grdProjects = new plat::StringGrid(page);
    grdProjects->setItemDelegate(new TBandedGridDelegate(grdProjects));
    grdProjects->setSelectionBehavior(QAbstractItemView::SelectRows);
    grdProjects->setSelectionMode(QAbstractItemView::SingleSelection);
    grdProjects->setEditTriggers(QAbstractItemView::NoEditTriggers);
    v->addWidget(grdProjects);
    auto* paging = new QHBoxLayout;
    lblCacheInfo = new QLabel(page);
    btnPrevProjects = new plat::Button(QStringLiteral("<"), page);
    btnPrevProjects->setToolTip(QStringLiteral("Load the previous page of projects"));
    pnlProjectsPage = newPagePanel(page);
    btnNextProjects = new plat::Button(QStringLiteral(">"), page);
    btnNextProjects->setToolTip(QStringLiteral("Load the next page of projects"));
    // This panel and the page buttons share the row: UpdateProjectPaging shows the search summary
    // during a search and the buttons otherwise.
    pnlSearchInfo = new QWidget(page);
    auto* si = new QHBoxLayout(pnlSearchInfo);
    si->setContentsMargins(0, 0, 0, 0);
    lblSearchInfo = new QLabel(pnlSearchInfo);
    btnClearSearch = new plat::Button(QStringLiteral("Clear"), pnlSearchInfo);
    si->addWidget(lblSearchInfo);
    si->addWidget(btnClearSearch);
    btnRefresh = new plat::Button(QStringLiteral("Refresh"), page);
    btnRefresh->setToolTip(QStringLiteral("Refetch all data from the Linkware Live servers"));
    paging->addWidget(lblCacheInfo);
    paging->addStretch(1);
    paging->addWidget(pnlSearchInfo);
    paging->addWidget(btnPrevProjects);
    paging->addWidget(pnlProjectsPage);
    paging->addWidget(btnNextProjects);
    paging->addWidget(btnRefresh);
    v->addLayout(paging);
    lblLabelSetsHeader = new QLabel(page);
    lblLabelSetsHeader->setFont(hf);
    v->addWidget(lblLabelSetsHeader);
    grdLabelSets = new plat::StringGrid(page);
    grdLabelSets->setItemDelegate(new TBandedGridDelegate(grdLabelSets));
    grdLabelSets->setSelectionBehavior(QAbstractItemView::SelectRows);
    grdLabelSets->setSelectionMode(QAbstractItemView::SingleSelection);
    grdLabelSets->setEditTriggers(QAbstractItemView::NoEditTriggers);
    v->addWidget(grdLabelSets, 1);
    // An overlay on the grid that belongs to no layout. FillLabelSetsGrid places it below the
    // header row, chooses its text and decides whether it is seen.
    pnlNoLabelsets = new QLabel(grdLabelSets);
    pnlNoLabelsets->setAlignment(Qt::AlignCenter);
    pnlNoLabelsets->hide();
    auto* lsPaging = new QHBoxLayout;
    btnPrevLabelsets = new plat::Button(QStringLiteral("<"), page);
    pnlLabelsetsPage = newPagePanel(page);
    btnNextLabelsets = new plat::Button(QStringLiteral(">"), page);
    lsPaging->addStretch(1);
    lsPaging->addWidget(btnPrevLabelsets);
    lsPaging->addWidget(pnlLabelsetsPage);
    lsPaging->addWidget(btnNextLabelsets);
    v->addLayout(lsPaging);
    return page;
}

QWidget* TfrmLinkwareAPIMain::BuildAssetPage()
{
    auto* page = new QWidget;
    auto* v = new QVBoxLayout(page);
    lblAssetsHeader = new QLabel(page);
    lblAssetsHeader->setWordWrap(true);
    QFont hf = lblAssetsHeader->font();
    hf.setBold(true);
    lblAssetsHeader->setFont(hf);
    v->addWidget(lblAssetsHeader);
    grdProperties = new QListWidget(page);
    // The order of these rows is the order of TEquipmentProp. A row number is cast straight to
    // that type when a tick changes and in ShowEquipmentProps, so a new property has to be
    // inserted at the matching place.
    for (const char* t : {"Model", "Serial", "First Used", "Calibration Date"}) {
        auto* item = new QListWidgetItem(QString::fromLatin1(t), grdProperties);
        item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsUserCheckable);
        item->setCheckState(Qt::Unchecked);
    }
    grdProperties->setMaximumHeight(ScaleForDpi(100));
    v->addWidget(grdProperties);
    grdAssets = new plat::StringGrid(page);
    // The current line is looked up at paint time. If there is none, or it is not an equipment
    // line, the cast gives null and the columns show as not imported.
    grdAssets->setItemDelegate(new TAssetGridDelegate(grdAssets, [this](int prop) {
        auto* a = dynamic_cast<TLinkwareImportAsset*>(CurrentImport());
        return a && a->SelectedProps.contains(TEquipmentProp(prop));
    }));
    grdAssets->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grdAssets->setSelectionBehavior(QAbstractItemView::SelectRows);
    grdAssets->SetDefaultRowHeight(ScaleForDpi(24));
    v->addWidget(grdAssets, 1);
    return page;
}

QWidget* TfrmLinkwareAPIMain::BuildFilterPage()
{
    auto* page = new QWidget;
    auto* v = new QVBoxLayout(page);
    lblFilterTitle = new QLabel(page);
    QFont hf = lblFilterTitle->font();
    hf.setBold(true);
    hf.setPointSize(hf.pointSize() + 2);
    lblFilterTitle->setFont(hf);
    v->addWidget(lblFilterTitle);
    auto* range = new QHBoxLayout;
    range->addWidget(new QLabel(QStringLiteral("Start at Cable ID number:"), page));
    edtStart = new QLineEdit(page);
    edtStart->setMaximumWidth(ScaleForDpi(70));
    range->addWidget(edtStart);
    range->addSpacing(12);
    range->addWidget(new QLabel(QStringLiteral("Import this many Cable IDs"), page));
    edtCount = new QLineEdit(page);
    edtCount->setMaximumWidth(ScaleForDpi(70));
    range->addWidget(edtCount);
    chkToTheEnd = new QCheckBox(QStringLiteral("To the end"), page);
    range->addWidget(chkToTheEnd);
    range->addStretch(1);
    v->addLayout(range);
    // The page is built alike for both kinds of data. InitWindow then shows this panel for labels
    // and the asset type panel for equipment.
    pnlStatus = new QWidget(page);
    auto* sv = new QHBoxLayout(pnlStatus);
    sv->setContentsMargins(0, 0, 0, 0);
    auto* sl = new QVBoxLayout;
    lblStatusCaption = new QLabel(QStringLiteral("Import Cable IDs of these status"), pnlStatus);
    sl->addWidget(lblStatusCaption);
    lbCableStatusFilter = new QListWidget(pnlStatus);
    lbCableStatusFilter->setItemDelegate(new TStatusRowDelegate(lbCableStatusFilter));
    lbCableStatusFilter->setMaximumWidth(ScaleForDpi(200));
    sl->addWidget(lbCableStatusFilter);
    sv->addLayout(sl);
    auto* sb = new QVBoxLayout;
    btnStatusAll = new plat::Button(QStringLiteral("Select All"), pnlStatus);
    btnStatusMisc = new plat::Button(QStringLiteral("Select All Misc"), pnlStatus);
    btnStatusFail = new plat::Button(QStringLiteral("Select All Fail"), pnlStatus);
    btnStatusPass = new plat::Button(QStringLiteral("Select All Pass"), pnlStatus);
    btnStatusNone = new plat::Button(QStringLiteral("Select None"), pnlStatus);
    sb->addSpacing(ScaleForDpi(18));
    for (plat::Button* b : {btnStatusAll, btnStatusMisc, btnStatusFail, btnStatusPass, btnStatusNone})
        sb->addWidget(b);
    sb->addStretch(1);
    sv->addLayout(sb);
    sv->addStretch(1);
    v->addWidget(pnlStatus);
    pnlAssetType = new QWidget(page);
    auto* at = new QHBoxLayout(pnlAssetType);
    at->setContentsMargins(0, 0, 0, 0);
    at->addWidget(new QLabel(QStringLiteral("Import only this type of asset"), pnlAssetType));
    cmbFilterHWType = new QComboBox(pnlAssetType);
    at->addWidget(cmbFilterHWType);
    at->addStretch(1);
    v->addWidget(pnlAssetType);
    btnClearFilter = new plat::Button(QStringLiteral("Clear filter"), page);
    auto* cf = new QHBoxLayout;
    cf->addWidget(btnClearFilter);
    cf->addStretch(1);
    v->addLayout(cf);
    pnlSort = new QWidget(page);
    auto* so = new QVBoxLayout(pnlSort);
    so->setContentsMargins(0, 8, 0, 0);
    lblSortTitle = new QLabel(pnlSort);
    lblSortTitle->setFont(hf);
    so->addWidget(lblSortTitle);
    auto* sr = new QHBoxLayout;
    lblSortCaption = new QLabel(pnlSort);
    sr->addWidget(lblSortCaption);
    btnApplySort = new plat::Button(QString(), pnlSort);
    sr->addWidget(btnApplySort);
    sr->addStretch(1);
    so->addLayout(sr);
    lbSortOrder = new QListWidget(pnlSort);
    lbSortOrder->setMaximumWidth(ScaleForDpi(260));
    so->addWidget(lbSortOrder);
    v->addWidget(pnlSort);
    v->addStretch(1);
    btnBackToList = new plat::Button(QString(), page);
    auto* bb = new QHBoxLayout;
    bb->addWidget(btnBackToList);
    bb->addStretch(1);
    v->addLayout(bb);
    return page;
}

QWidget* TfrmLinkwareAPIMain::BuildErrorPage()
{
    auto* page = new QWidget;
    auto* v = new QVBoxLayout(page);
    v->addStretch(1);
    imgError = new QLabel(page);
    imgError->setAlignment(Qt::AlignCenter);
    lblError = new QLabel(page);
    lblError->setAlignment(Qt::AlignCenter);
    lblError->setWordWrap(true);
    v->addWidget(imgError);
    v->addWidget(lblError);
    auto* row = new QHBoxLayout;
    btnRetry = new plat::Button(QStringLiteral("Retry"), page);
    btnCloseError = new plat::Button(QStringLiteral("Close"), page);
    row->addStretch(1);
    row->addWidget(btnRetry);
    row->addWidget(btnCloseError);
    row->addStretch(1);
    v->addLayout(row);
    v->addStretch(2);
    return page;
}

QWidget* TfrmLinkwareAPIMain::BuildRightPane()
{
    auto* pane = new QWidget;
    auto* v = new QVBoxLayout(pane);
    // The window is passed as owner because the bar reads the line data from it; the bar then
    // becomes a child of the pane it is laid out in.
    tabSplits = new TLinkwareLineTabBar(this);
    tabSplits->setParent(pane);
    v->addWidget(tabSplits);
    pnlColourStrip = new QWidget(pane);
    pnlColourStrip->setAutoFillBackground(true);
    pnlColourStrip->setFixedHeight(ScaleForDpi(6));
    v->addWidget(pnlColourStrip);
    auto* hl = new QHBoxLayout;
    imgLineWarning = new QLabel(pane);
    imgLineWarning->setPixmap(LinkwareImage(QStringLiteral("warning"), ScaleForDpi(16)));
    lblLineHeader = new QLabel(pane);
    QFont hf = lblLineHeader->font();
    hf.setBold(true);
    lblLineHeader->setFont(hf);
    hl->addWidget(imgLineWarning);
    hl->addWidget(lblLineHeader, 1);
    v->addLayout(hl);
    lblAssetHeader = new QLabel(pane);
    v->addWidget(lblAssetHeader);
    lblFiltering = newLink(QStringLiteral("Data is filtered - click to open filter options."), pane);
    v->addWidget(lblFiltering);
    auto* tools = new QHBoxLayout;
    btnCopyMove = new plat::Button(QString(), pane);
    btnTrim = new plat::Button(QString(), pane);
    btnInsertText = new plat::Button(QString(), pane);
    btnInsertText->setToolTip(IntervalTextHint(0));
    btnFilterSort = new plat::Button(QString(), pane);
    for (plat::Button* b : {btnCopyMove, btnTrim, btnInsertText, btnFilterSort})
        tools->addWidget(b);
    tools->addStretch(1);
    v->addLayout(tools);
    auto* fr = new QHBoxLayout;
    chkSelectAll = new QCheckBox(QStringLiteral("Select/Unselect all for import"), pane);
    txtFind = new QLineEdit(pane);
    txtFind->setClearButtonEnabled(true);
    txtFind->setPlaceholderText(QStringLiteral("Type & press enter to find"));
    txtFind->setMinimumWidth(ScaleForDpi(190));
    fr->addWidget(chkSelectAll);
    fr->addStretch(1);
    fr->addWidget(txtFind);
    v->addLayout(fr);
    btnTextOptions = new QToolButton(pane);
    btnTextOptions->setText(QStringLiteral("Text Options"));
    btnTextOptions->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    btnTextOptions->setAutoRaise(true);
    v->addWidget(btnTextOptions);
    pnlTextOptions = new QWidget(pane);
    auto* to = new QVBoxLayout(pnlTextOptions);
    to->setContentsMargins(0, 0, 0, 0);
    // Adds one caption and box to the options panel, hands the box back through edit and, if a
    // pointer is given, the caption label too. The separator row keeps both its row and its label
    // because ShowTextOptions hides the one and recolours the other.
    auto textRow = [&](const QString& caption, QLineEdit*& edit, QLabel** label) {
        auto* row = new QWidget(pnlTextOptions);
        auto* h = new QHBoxLayout(row);
        h->setContentsMargins(0, 0, 0, 0);
        auto* l = new QLabel(caption, row);
        l->setMinimumWidth(ScaleForDpi(160));
        edit = new QLineEdit(row);
        edit->setClearButtonEnabled(true); // the box's right button empties it
        h->addWidget(l);
        h->addWidget(edit, 1);
        to->addWidget(row);
        if (label)
            *label = l;
        return row;
    };
    textRow(QStringLiteral("Prefix each line with"), edtPrefix, nullptr);
    pnlSeparatorRow = textRow(QStringLiteral("Separate data items with"), edtSeparator, &lblSeparator);
    textRow(QStringLiteral("Suffix each line with"), edtSuffix, nullptr);
    v->addWidget(pnlTextOptions);
    lbOutput = new QListView(pane);
    // The model is given a row count and asks this function for the text of a row, which comes
    // from whichever line is current. The count therefore has to be set again whenever the line
    // changes or gains or loses rows, or the view asks for rows that are not there.
    fOutputModel = new TVirtualListModel(lbOutput);
    fOutputModel->Text = [this](int row) {
        const TLinkwareImportBase* l = CurrentImport();
        return l ? l->GetString(row) : QString();
    };
    lbOutput->setModel(fOutputModel);
    // Line and options are fetched through callbacks during painting, so one delegate serves the
    // lines in turn and nothing has to be replaced when the user switches between them.
    fOutputDelegate = new TImportItemDelegate([this] { return static_cast<const TLinkwareImportBase*>(CurrentImport()); },
                                              [this] { return fOutput->Options; }, lbOutput);
    lbOutput->setItemDelegate(fOutputDelegate);
    // The rows share one height, so the view may measure a single row and need not ask for the
    // size of the others, which matters for long lists.
    lbOutput->setUniformItemSizes(true);
    lbOutput->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    v->addWidget(lbOutput, 1);
    // The message lies over the list's viewport, outside any layout. The event filter resizes it
    // with the viewport and UpdateNoData shows it when the line has no rows.
    pnlNoData = new QLabel(lbOutput->viewport());
    pnlNoData->setAlignment(Qt::AlignCenter);
    pnlNoData->setWordWrap(true);
    pnlNoData->setAutoFillBackground(true);
    auto* foot = new QHBoxLayout;
    lblFooterCount = new QLabel(pane);
    btnClearLine = new plat::Button(QString(), pane);
    foot->addWidget(lblFooterCount, 1);
    foot->addWidget(btnClearLine);
    v->addLayout(foot);
    return pane;
}

void TfrmLinkwareAPIMain::BuildFooter(QWidget* parent)
{
    auto* h = new QHBoxLayout(parent);
    h->setContentsMargins(10, 6, 10, 8);
    lblURL = newLink(kService, parent);
    chkLogout = new QCheckBox(QStringLiteral("Logout after closing this window"), parent);
    chkAddToStream = new QCheckBox(parent);
    btnImport = new plat::Button(QStringLiteral("Import"), parent);
    // Import and Cancel close the window through their modal results, and CloseQuery chooses its
    // questions by the result it finds.
    btnImport->SetModalResult(plat::mrOk);
    btnImport->setDefault(true);
    btnCancel = new plat::Button(QStringLiteral("Cancel"), parent);
    btnCancel->SetModalResult(plat::mrCancel);
    btnCancel->SetCancel(true);
    btnHelp = new plat::Button(QStringLiteral("Help"), parent);
    h->addWidget(lblURL);
    h->addSpacing(12);
    h->addWidget(chkLogout);
    h->addStretch(1);
    h->addWidget(chkAddToStream);
    h->addWidget(btnImport);
    h->addWidget(btnCancel);
    h->addWidget(btnHelp);
}

void TfrmLinkwareAPIMain::Connect()
{
    connect(btnHelp, &QPushButton::clicked, this, [] {
        if (LinkwareWindowHooks().ShowVideo)
            LinkwareWindowHooks().ShowVideo(QStringLiteral("QZ_Fluke.mp4"));
    });
    // Works as a one-shot: the timer stops itself and UpdateCacheInfo starts it again, so the age
    // of the data is refreshed about once a second until FormClose or the destructor stops it.
    connect(tmrLastFetched, &QTimer::timeout, this, [this] {
        tmrLastFetched->stop();
        UpdateCacheInfo();
    });
    // Typing in a filter box restarts this timer, so the filter runs once, a second after the last
    // keystroke, instead of at each digit.
    connect(tmrFilter, &QTimer::timeout, this, [this] {
        tmrFilter->stop();
        ApplyFilter();
    });
    // Qt emits activated when the user picks an entry but not when code sets the index, so
    // ChoosePersona can put the box back without being called again.
    connect(cmbPersonas, qOverload<int>(&QComboBox::activated), this, [this](int i) { ChoosePersona(i); });
    // SelectLine sets the current tab itself between BeginUpdate and EndUpdate; the test keeps
    // that from selecting the line a second time.
    connect(tabSplits, &QTabBar::currentChanged, this, [this](int i) {
        if (!IsUpdating() && i >= 0)
            SelectLine(i);
    });
    // Browser
    connect(btnPrevProjects, &QPushButton::clicked, this, [this] {
        fProjectPageIndex = std::max(0, fProjectPageIndex - 1);
        GetProjects(false);
    });
    connect(btnNextProjects, &QPushButton::clicked, this, [this] {
        // No upper limit is needed here, since UpdateProjectPaging disables the button on the last
        // page and FillProjectsGrid takes the page index back from the list after the fetch.
        ++fProjectPageIndex;
        GetProjects(false);
    });
    connect(btnPrevLabelsets, &QPushButton::clicked, this, [this] {
        fLabelsetPageIndex = std::max(0, fLabelsetPageIndex - 1);
        if (fLabelsets)
            GetLabelSets(fLabelsets->ProjectID, false);
    });
    connect(btnNextLabelsets, &QPushButton::clicked, this, [this] {
        ++fLabelsetPageIndex;
        if (fLabelsets)
            GetLabelSets(fLabelsets->ProjectID, false);
    });
    connect(grdProjects, &QAbstractItemView::clicked, this, [this](const QModelIndex& i) { ClickProject(i.row()); });
    connect(grdLabelSets, &QAbstractItemView::clicked, this, [this](const QModelIndex& i) { ClickLabelSet(i.row()); });
    connect(btnRefresh, &QPushButton::clicked, this, [this] { Refresh(); });
    connect(btnClearSearch, &QPushButton::clicked, this, [this] { ClearSearch(); });
    connect(txtSearch, &QLineEdit::textChanged, this, [this](const QString& t) {
        if (t.isEmpty() && fProjects && !fProjects->SearchString().isEmpty())
            ClearSearch(); // the box's clear button
    });
    connect(btnRetry, &QPushButton::clicked, this, [this] { Retry(); });
    connect(btnCloseError, &QPushButton::clicked, this, [this] { SetModalResult(plat::mrCancel); });
    connect(btnApplySort, &QPushButton::clicked, this, [this] { ApplySortOrder(lbSortOrder->currentRow()); });
    connect(btnBackToList, &QPushButton::clicked, this, [this] { BackToList(); });
    // Lines
    connect(btnFilterSort, &QPushButton::clicked, this, [this] { ShowFilterPage(); });
    connect(btnCopyMove, &QPushButton::clicked, this, [this] { CopyMoveClicked(); });
    connect(btnTrim, &QPushButton::clicked, this, [this] { TrimClicked(); });
    connect(btnInsertText, &QPushButton::clicked, this, [this] { InsertTextClicked(); });
    connect(btnClearLine, &QPushButton::clicked, this, [this] { ClearLineClicked(); });
    // Unlike toggled, clicked is not emitted by setChecked, so OutputUpdated and SelectLine can
    // set the box without ticking or clearing rows.
    connect(chkSelectAll, &QCheckBox::clicked, this, [this] { SelectAllClicked(); });
    connect(lbOutput, &QListView::doubleClicked, this, [this](const QModelIndex& i) { EditRow(i.row()); });
    connect(txtFind, &QLineEdit::textEdited, this, [this](const QString& t) {
        if (t.isEmpty()) {
            lbOutput->setCurrentIndex(fOutputModel->index(0));
            return;
        }
        const QChar last = t.back();
        // Searches while the user types, but starts only when the last character has a code from
        // 32 to 127. After an é, with code 233, the search waits for the next plain character or
        // for Enter.
        if (last.unicode() >= 32 && last.unicode() <= 127)
            FindInOutput(t);
    });
    // A maximum height of 0 doubles as the mark for a collapsed panel. SetTextOptionsExpanded sets
    // it, so the panel's height should not be limited to 0 elsewhere.
    connect(btnTextOptions, &QToolButton::clicked, this, [this] { SetTextOptionsExpanded(pnlTextOptions->maximumHeight() == 0); });
    // textChanged is also emitted when ShowTextOptions fills the boxes. TextOptionEdited ignores
    // those calls through IsUpdating, or showing a line would rewrite its options with half-filled
    // boxes.
    for (QLineEdit* e : {edtPrefix, edtSeparator, edtSuffix})
        connect(e, &QLineEdit::textChanged, this, [this] { TextOptionEdited(); });
    connect(chkAddToStream, &QCheckBox::toggled, this, [this] { UpdateAddToStreamCaption(); });
    connect(grdProperties, &QListWidget::itemChanged, this, [this](QListWidgetItem* item) {
        auto* a = dynamic_cast<TLinkwareImportAsset*>(CurrentImport());
        if (IsUpdating() || !a)
            return;
        a->ToggleProp(TEquipmentProp(grdProperties->row(item)), item->checkState() == Qt::Checked);
        UpdateOutput();
    });
    // Filter page
    connect(edtStart, &QLineEdit::textEdited, this, [this] { FilterFieldEdited(false); });
    connect(edtCount, &QLineEdit::textEdited, this, [this] { FilterFieldEdited(true); });
    connect(chkToTheEnd, &QCheckBox::clicked, this, [this](bool on) {
        edtCount->setEnabled(!on);
        TLinkwareImportBase* l = CurrentImport();
        if (on && l && l->GetFilter()) {
            // A count of 0 stands for no limit, which is how ShowFilter reads it back. Unticking
            // the box only enables the count field; the filter stays as it was until a number is
            // typed.
            l->GetFilter()->SetCount(0);
            edtCount->clear();
            tmrFilter->start();
        }
    });
    connect(cmbFilterHWType, qOverload<int>(&QComboBox::activated), this, [this](int i) {
        auto* a = dynamic_cast<TLinkwareImportAsset*>(CurrentImport());
        if (IsUpdating() || !a)
            return;
        // The filter is applied at once below, together with whatever was typed before, so a
        // delayed run still pending from the text boxes is not needed.
        tmrFilter->stop();
        // The entries InitWindow adds stand in the order of the enum, so the index can be cast.
        // The bounds 0 and 3 match those entries and have to grow with them.
        a->Filter.AssetType = TLinkwareAssetHWType(std::clamp(i, 0, 3));
        ApplyFilter();
    });
    // itemChanged also fires when code sets a tick, as InitWindow and SetStatusFilter do. The
    // IsUpdating test keeps those from toggling the filter and applying it row by row.
    connect(lbCableStatusFilter, &QListWidget::itemChanged, this, [this](QListWidgetItem* item) {
        auto* c = dynamic_cast<TLinkwareImportCableID*>(CurrentImport());
        const TLinkwareLabel* sample = StatusRowLabel(*lbCableStatusFilter, lbCableStatusFilter->row(item));
        if (IsUpdating() || !c || !sample)
            return;
        c->Filter.ToggleStatus(sample->LabelStatus(), item->checkState() == Qt::Checked);
        ApplyFilter();
    });
    // A button's list names the statuses it ticks; SetStatusFilter clears the remaining rows, so
    // the empty list clears the whole filter. The list of the first button has to stay equal to
    // the statuses for which InitWindow creates rows.
    const std::vector<std::pair<plat::Button*, std::vector<int>>> statusButtons = {
        {btnStatusAll, {0, 1, 3, 4, 5, 6, 100, 200}}, {btnStatusMisc, {0, 3, 6, 100, 200}},
        {btnStatusFail, {1}}, {btnStatusPass, {4, 5}}, {btnStatusNone, {}}};
    for (const auto& [button, statuses] : statusButtons)
        connect(button, &QPushButton::clicked, this, [this, s = statuses] { SetStatusFilter(s); });
    connect(btnClearFilter, &QPushButton::clicked, this, [this] {
        TLinkwareImportBase* l = CurrentImport();
        if (!l)
            return;
        l->AfterApplyFilter = [this](QObject* s) { FilterApplied(dynamic_cast<TLinkwareImportBase*>(s)); };
        l->ClearFilter();
        fOutputModel->SetCount(l->Count());
        ShowFilter();
    });
    // Mouse events of an item view arrive at its viewport and key events at the view itself, which
    // is why the output list is watched in both places.
    for (QObject* o : {static_cast<QObject*>(txtSearch), static_cast<QObject*>(txtFind),
                       static_cast<QObject*>(lblSortedBy), static_cast<QObject*>(lblFiltering),
                       static_cast<QObject*>(lblURL), static_cast<QObject*>(lbOutput->viewport()),
                       static_cast<QObject*>(lbOutput), static_cast<QObject*>(grdProjects),
                       static_cast<QObject*>(grdAssets->viewport()), static_cast<QObject*>(lbOutput->viewport())})
        o->installEventFilter(this);
}

// Returning true swallows an event. The other branches end in the base class, so a press on a
// row's check glyph is passed on after it has toggled the row.
bool TfrmLinkwareAPIMain::eventFilter(QObject* watched, QEvent* event)
{
    const QEvent::Type t = event->type();
    if ((watched == txtSearch || watched == txtFind) && (t == QEvent::FocusIn || t == QEvent::FocusOut)) {
        // While a search or find box has the focus, Enter belongs to it.
        btnImport->setDefault(t == QEvent::FocusOut);
        // An auto-default button in a dialog can take Enter without being the default, so both
        // properties are switched off while the box has the focus and on again when it loses it.
        btnImport->setAutoDefault(t == QEvent::FocusOut);
    } else if ((watched == txtSearch || watched == txtFind) && t == QEvent::KeyPress) {
        auto* k = static_cast<QKeyEvent*>(event);
        if (k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter) {
            if (watched == txtSearch)
                Search(txtSearch->text(), fSearchOperator);
            else
                FindInOutput(txtFind->text());
            return true;
        }
    } else if (watched == grdProjects && t == QEvent::KeyPress) {
        auto* k = static_cast<QKeyEvent*>(event);
        if (k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter) {
            ClickProject(grdProjects->currentIndex().row());
            return true;
        }
    } else if (t == QEvent::MouseButtonRelease && watched == lblSortedBy) {
        ShowFilterPage();
        lbSortOrder->setFocus();
    } else if (t == QEvent::MouseButtonRelease && watched == lblFiltering) {
        ShowFilterPage();
        if (edtStart->isEnabled()) {
            edtStart->setFocus();
            edtStart->selectAll();
        }
    } else if (t == QEvent::MouseButtonRelease && watched == lblURL) {
        plat::OpenDocument(GetWebsiteURL());
    } else if (watched == grdAssets->viewport() && t == QEvent::MouseButtonPress) {
        const QModelIndex i = grdAssets->indexAt(static_cast<QMouseEvent*>(event)->position().toPoint());
        // To the view a header cell is an ordinary cell of row 0, so the press is taken here and
        // swallowed before the view can select that row. Without a fixed row the grid has no
        // header yet, and the press is left alone.
        if (i.isValid() && i.row() == 0 && grdAssets->FixedRows() > 0) {
            ClickAssetHeader(i.column());
            return true;
        }
    } else if (watched == lbOutput->viewport() && t == QEvent::MouseButtonPress) {
        // A press on the check glyph ticks or unticks the row.
        const QPoint p = static_cast<QMouseEvent*>(event)->position().toPoint();
        const QModelIndex i = lbOutput->indexAt(p);
        // The glyph's column is the indicator's width plus a margin of 4. With an indicator of 13
        // pixels, presses at x from 0 to 16 toggle the row and those further right do not.
        if (i.isValid() && p.x() < style()->pixelMetric(QStyle::PM_IndicatorWidth) + 4)
            ToggleRow(i.row());
    } else if (watched == lbOutput->viewport() && t == QEvent::Resize) {
        pnlNoData->setGeometry(lbOutput->viewport()->rect());
    } else if (watched == lbOutput && t == QEvent::KeyPress && static_cast<QKeyEvent*>(event)->key() == Qt::Key_Space) {
        // Space is swallowed even when no row is current, so the list's own handling of the key
        // does not run as well.
        if (lbOutput->currentIndex().isValid())
            ToggleRow(lbOutput->currentIndex().row());
        return true;
    }
    return TBaseForm::eventFilter(watched, event);
}

// ---- the window: interface, first load, personas, closing ----------------------

void TfrmLinkwareAPIMain::SetBounds(int ALeft, int ATop, int AWidth, int AHeight)
{
    setGeometry(ALeft, ATop, AWidth, AHeight);
}

// The choice between adding and replacing holds for the whole import, so the line index is
// ignored.
bool TfrmLinkwareAPIMain::getAddToStream(int)
{
    return chkAddToStream->isChecked();
}

// Counts lines, including those without rows. The number of rows ticked for import comes from
// TotalLineCount.
int TfrmLinkwareAPIMain::OutputCount()
{
    return fLineCount;
}

// Adds up the ticked rows over the lines: 12 of 20 on one line and 3 of 5 on another give 15.
int TfrmLinkwareAPIMain::TotalLineCount()
{
    int n = 0;
    for (int i = 0; i < fOutput->Count(); ++i)
        n += fOutput->GetEnabledListCount(i);
    return n;
}

// Hands out the ticked rows of a line, or null for an index out of range. fOutput goes on owning
// them, so the caller has to be finished with them before this window is destroyed.
TStringObjectList* TfrmLinkwareAPIMain::Output(int index)
{
    if (index < 0 || index >= fOutput->Count())
        return nullptr;
    return const_cast<TStringObjectList*>(&fOutput->Items(index)->EnabledList());
}

bool TfrmLinkwareAPIMain::Execute()
{
    return positiveResult(ShowModal());
}

int TfrmLinkwareAPIMain::ActivePersonaIndex() const
{
    return fLogin ? fLogin->ActivePersonaIndex() : -1;
}

// Null when fOutputIndex matches no line, as in a window opened with a line count of 0. Callers
// have to test the result.
TLinkwareImportBase* TfrmLinkwareAPIMain::CurrentImport() const
{
    return fOutputIndex >= 0 && fOutputIndex < fOutput->Count() ? fOutput->Items(fOutputIndex) : nullptr;
}

TLinkwareBaseList* TfrmLinkwareAPIMain::CurrentAPI() const
{
    const TLinkwareImportBase* l = CurrentImport();
    return l ? l->API() : nullptr;
}

// The heading colour for the dialogs opened on the current line. A lone line gets plain white,
// since there is no other line to tell it from.
TColor TfrmLinkwareAPIMain::LineColour() const
{
    return fLineCount == 1 ? plat::RGB(255, 255, 255) : TGraphicUtils::getLineColour(fOutputIndex);
}

void TfrmLinkwareAPIMain::DoShow()
{
    TBaseForm::DoShow();
    if (fParentRect.width() > 0 && fParentRect.height() > 0 && parentWidget()) {
        const QRect owner = parentWidget()->frameGeometry();
        // rect().center() is the middle of the window in its own coordinates, so subtracting it
        // gives the corner at which both centres meet: with the owner's centre at 800 and a window
        // 600 wide, 800 - 299 = 501.
        move(owner.center() - rect().center());
    }
    if (!fInit)
        return;
    InitWindow();
    // Let the window show before the first requests run.
    QTimer::singleShot(0, this, [this] {
        // Tested again because a load may already have run by the time the timer fires. The timer
        // is tied to this window, so nothing happens if the window has gone in the meantime.
        if (fInit)
            LoadData({});
    });
}

void TfrmLinkwareAPIMain::InitWindow()
{
    imgHeader->setPixmap(LinkwareImage(QStringLiteral("LinkWareLive"), ScaleForDpi(32)));
    if (fParentRect.width() > 0 && fParentRect.height() > 0)
        resize(fParentRect.size());
    setWindowTitle(plat::Format(QStringLiteral("%s %s - %s"), kService, QStringLiteral("Import"), GetWebsiteURL()));
    InitCaptions();
    FillPersonas();
    SetupGrids();
    btnBackToList->setText(fDataType == lwLabels ? QStringLiteral("Back to Projects") : QStringLiteral("Back to Asset List"));
    btnCopyMove->setVisible(fLineCount > 1);
    btnCopyMove->setText(TUIFuncs::AddEllipsis(QStringLiteral("Copy/Move")));
    btnTrim->setText(TUIFuncs::AddEllipsis(QStringLiteral("Trim Text")));
    btnInsertText->setText(TUIFuncs::AddEllipsis(QStringLiteral("Insert Text")));
    btnFilterSort->setText(QStringLiteral("Filter/Sort"));
    txtSearch->setVisible(true);
    txtFind->setVisible(true);
    // Filling the combo box and ticking the status rows emits the same signals as a user's choice;
    // the lock makes the filter handlers ignore them.
    BeginUpdate();
    cmbFilterHWType->clear();
    cmbFilterHWType->addItems({QStringLiteral("All Asset Types"), QStringLiteral("Main Unit"), QStringLiteral("Module"),
                               QStringLiteral("Adapter")});
    // The rows carry plain pointers to the samples, which fStatusSamples owns. The list is
    // therefore emptied first, so that no row is left pointing at a deleted sample.
    lbCableStatusFilter->clear();
    fStatusSamples.clear();
    for (int status : {0, 1, 3, 4, 5, 6, 100, 200}) {
        auto sample = std::make_unique<TLinkwareLabel>();
        sample->SetLabelStatus(status);
        auto* item = new QListWidgetItem(sample->LabelStatusText(), lbCableStatusFilter);
        item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsUserCheckable | Qt::ItemIsSelectable);
        // The pointer is stored as a number of pointer size. It stays valid when fStatusSamples
        // grows, because the vector moves its unique_ptrs and not the labels they own.
        item->setData(Qt::UserRole, QVariant::fromValue(quintptr(sample.get())));
        item->setCheckState(Qt::Checked);
        fStatusSamples.push_back(std::move(sample));
    }
    // Room for the eight rows added above without scrolling: at 100 % that is 8 * (22 + 2) = 192
    // pixels plus the frame on both sides. A further status needs the 8 raised.
    lbCableStatusFilter->setFixedHeight(8 * (ScaleForDpi(22) + 2) + 2 * lbCableStatusFilter->frameWidth());
    EndUpdate();
    lblSortTitle->setText(QStringLiteral("Sorting"));
    lblSortCaption->setText(fDataType == lwLabels ? QStringLiteral("Project list sort order")
                                                  : QStringLiteral("Asset list sort order"));
    // Qt takes a single & in a button caption as the mark of a shortcut letter, so it is doubled
    // to show one.
    btnApplySort->setText(QStringLiteral("Apply Sort Order && return to list"));
    FillSortList();
    // The sort orders belong to projects, which equipment does not have, so the panel is shown for
    // labels alone.
    pnlSort->setVisible(fDataType == lwLabels);
    chkAddToStream->setChecked(false);
    UpdateAddToStreamCaption();
    pnlStatus->setVisible(fDataType == lwLabels);
    pnlAssetType->setVisible(fDataType == lwEquipment);
    lblFilterTitle->setText(plat::Format(fDataType == lwLabels ? QStringLiteral("Filter Line %d Cable IDs")
                                                               : QStringLiteral("Filter Line %d Assets"),
                                         fOutputIndex + 1));
    SetTextOptionsExpanded(false);
    ShowFilter();
    UpdateFilterButton();
    // Runs last because a button's size follows its caption, and several captions are set further
    // up in this method.
    for (QPushButton* p : findChildren<QPushButton*>())
        if (auto* b = dynamic_cast<plat::Button*>(p))
            fitButton(b);
}

void TfrmLinkwareAPIMain::InitCaptions()
{
    lblAssetsHeader->setText(plat::Format(
        QStringLiteral("Assets for %s. Click a column header to include/exclude asset property."),
        fLogin ? fLogin->organisationName() : QString()));
    UpdateAddToStreamCaption();
}

void TfrmLinkwareAPIMain::UpdateAddToStreamCaption()
{
    chkAddToStream->setText(chkAddToStream->isChecked() ? QStringLiteral("Adds to existing data")
                                                        : QStringLiteral("Replaces existing data"));
    const std::vector<int> lines = fOutput ? fOutput->LinesWithExistingData() : std::vector<int>();
    if (lines.empty())
        chkAddToStream->setToolTip(QString());
    else if (lines.size() == 1)
        chkAddToStream->setToolTip(plat::Format(QStringLiteral("Line %s has existing data"), joinLineNumbers(lines)));
    else
        chkAddToStream->setToolTip(plat::Format(QStringLiteral("Lines %s have existing data"), joinLineNumbers(lines)));
}

// Loads the window's data for the active persona. For labels the project list comes from the
// cached JSON if there is some and it has not expired, otherwise from the service; equipment is
// fetched anew. aBeforeLoad is the place to drop old data and may be empty.
void TfrmLinkwareAPIMain::LoadData(const std::function<void()>& aBeforeLoad)
{
    QGuiApplication::setOverrideCursor(Qt::WaitCursor);
    // Restores window and cursor from a destructor, so that an exception during the load cannot
    // leave the updates locked or the wait cursor on. It also marks the first load as done.
    struct Restore {
        TfrmLinkwareAPIMain* w;
        ~Restore()
        {
            w->fInit = false;
            w->EndUpdate();
            QGuiApplication::restoreOverrideCursor();
        }
    };
    if (aBeforeLoad)
        aBeforeLoad();
    BeginUpdate();
    Restore restore{this};
    // The view is told that there are no rows before the data behind them changes, so it cannot
    // ask for a row that is being replaced.
    fOutputModel->SetCount(0);
    if (fDataType == lwLabels) {
        pgLeft->setCurrentWidget(tabLabelSets);
        const QString json = TLinkwareCache::GetProjectsJson(ActivePersonaIndex());
        if (json.isEmpty() || TLinkwareCache::CacheExpired())
            GetProjects(true);
        else
            GetProjectsJson(json);
    } else {
        pgLeft->setCurrentWidget(tabAssets);
        FetchAssets(true);
        // AssetsFetched fills only the grid on the left, so the current line is brought up to date
        // here. Labels need no such step, as they wait for the user to choose a label set.
        UpdateOutput();
    }
}

void TfrmLinkwareAPIMain::FillPersonas()
{
    BeginUpdate();
    cmbPersonas->clear();
    for (int i = 0; fLogin && i < fLogin->PersonaCount(); ++i)
        cmbPersonas->addItem(fLogin->getPersona(i)->OrganisationName, i);
    // Without a login the index is -1, which leaves the box without a selection.
    cmbPersonas->setCurrentIndex(ActivePersonaIndex());
    EndUpdate();
}

void TfrmLinkwareAPIMain::ChoosePersona(int index)
{
    if (!fLogin || index < 0 || index >= fLogin->PersonaCount() || index == fLogin->ActivePersonaIndex())
        return;
    // Switching discards the rows of these lines, so the user is asked first. Without rows the
    // switch goes ahead without a question.
    const std::vector<int> lines = fOutput->LinesWithData();
    if (!lines.empty()
        && !ConfirmYesNo(plat::Format(QStringLiteral("This will remove selections from lines %s"), joinLineNumbers(lines))
                             + QStringLiteral("\r\n\r\n") + QStringLiteral("Are you sure you want to continue?"),
                         kService, ApplicationTitle(), false)) {
        // The box already shows the new choice when this method runs, so a refusal has to put it
        // back to the persona that is still active.
        BeginUpdate();
        cmbPersonas->setCurrentIndex(fLogin->ActivePersonaIndex());
        EndUpdate();
        return;
    }
    // Dropping the old data and loading the new is done in HandleBeforeSwitchPersona and
    // HandleAfterSwitchPersona, which are attached to the login's switch callbacks.
    fLogin->SetActivePersonaIndex(index);
    cmbPersonas->setCurrentIndex(index);
    cmbPersonas->update();
}

void TfrmLinkwareAPIMain::HandleBeforeSwitchPersona()
{
    // Has to run while ActivePersonaIndex still names the persona being left, because its projects
    // are stored under that index for a quick return.
    if (fProjects)
        TLinkwareCache::SetProjectsJson(fLogin->ActivePersonaIndex(), fProjects->toJson());
}

void TfrmLinkwareAPIMain::HandleAfterSwitchPersona()
{
    LoadData([this] {
        // The order matters: lines are unlinked and grid rows dropped before the lists they point
        // into are emptied or deleted. Turned round, a repaint or a click could reach a record
        // that no longer exists.
        fOutput->ClearAPILinks();
        fOutput->ClearAllLines();
        // fProjects is emptied and not deleted, which is why fLastAPI may go on pointing at it
        // while pointers to the other lists are reset.
        DropProjectRows();
        if (fProjects)
            fProjects->ClearItems();
        ForgetSelectedProject();
        fActiveAssets = nullptr;
        fActiveLabels = nullptr;
        // The lists of the old persona go; nothing may point at them.
        if (fLastAPI != fProjects.get())
            fLastAPI = nullptr;
        // Going to 0 and back drops the old lists and leaves one empty slot per line. The calls
        // below then create the current line's list with the new persona's credentials.
        fAPICache.SetCount(0);
        fAPICache.SetCount(fLineCount);
        for (auto& slot : fLabelsetsList)
            slot.reset();
        fLabelsets = nullptr;
        if (fDataType == lwLabels)
            fActiveLabels = GetLabelsAPI(fOutputIndex);
        else
            fActiveAssets = GetAssetsAPI(fOutputIndex);
        FillLabelSetsGrid();
    });
    // The load fills lists and grids; header, text options, filter and paging follow the current
    // line and are brought into step here.
    SelectLine(fOutputIndex);
}

// Returns false to keep the window open. Leaving without accepting asks first if any line has
// ticked rows, whichever line is shown.
bool TfrmLinkwareAPIMain::CloseQuery()
{
    const int result = GetModalResult();
    const int included = fOutput->EnabledCount();
    if (included > 0 && !positiveResult(result)
        && !ConfirmYesNo(plat::Format(QStringLiteral("Abandon the import of %d labels?"), included), kService,
                         ApplicationTitle(), false))
        return false;
    // Asks before existing data is overwritten, which cannot happen if the import adds to it. The
    // conflicts are looked up line by line so that the question can name them: {1, 2} reads "2,3".
    if (positiveResult(result) && !chkAddToStream->isChecked()) {
        std::vector<int> lines;
        for (int i = 0; i < fOutput->Count(); ++i)
            if (fOutput->hasDataConflict(i))
                lines.push_back(i);
        if (!lines.empty()
            && !ConfirmYesNo(plat::Format(QStringLiteral("WARNING: Importing will overwrite data on line(s): %s\r\n\r\n"),
                                          joinLineNumbers(lines))
                                 + kContinue,
                             kService, ApplicationTitle(), false))
            return false;
    }
    // The callbacks come off the login only after the questions have been answered, since a window
    // that stays open still needs them for a persona switch.
    if (fLogin) {
        fLogin->BeforeSwitchPersona = nullptr;
        fLogin->AfterSwitchPersona = nullptr;
    }
    return true;
}

// QDialog's accept and reject both end in done, so the closing work in FormClose is tied to this
// one place.
void TfrmLinkwareAPIMain::done(int r)
{
    FormClose();
    TBaseForm::done(r);
}

void TfrmLinkwareAPIMain::FormClose()
{
    tmrLastFetched->stop();
    tmrFilter->stop();
    if (!fLogin)
        return;
    // After a logout the cached projects are discarded as well, so they cannot turn up for whoever
    // logs in next.
    if (chkLogout->isChecked()) {
        fLogin->Logout();
        TLinkwareCache::InvalidateCache(true);
    } else if (fDataType == lwLabels && fProjects) {
        // The projects are stored when the cache has none for this persona or has expired; a valid
        // entry is left alone. The search is cleared first, or the hits of a search would be saved
        // as if they were the full list.
        const QString cached = TLinkwareCache::GetProjectsJson(ActivePersonaIndex());
        if (TLinkwareCache::CacheExpired() || cached.isEmpty()) {
            fProjects->ClearSearch();
            TLinkwareCache::SetProjectsJson(ActivePersonaIndex(), fProjects->toJson());
        }
    }
}

// Calls may be nested and are counted: going from 0 to 1 shows the message, going from 1 to 2 does
// nothing. Each call needs its HidePleaseWait, or the message stays up.
void TfrmLinkwareAPIMain::ShowPleaseWait()
{
    if (fPleaseWaitDepth++ == 0 && LinkwareWindowHooks().ShowPleaseWait)
        LinkwareWindowHooks().ShowPleaseWait(plat::Format(QStringLiteral("Please wait while we access data from %s"), kService),
                                             ApplicationTitle() + QStringLiteral(": ") + kService, kHeaderBlue);
}

void TfrmLinkwareAPIMain::HidePleaseWait()
{
    // The message goes when the count returns to 0. Testing for a count above 0 first makes a
    // surplus call harmless, as the count cannot become negative.
    if (fPleaseWaitDepth > 0 && --fPleaseWaitDepth == 0 && LinkwareWindowHooks().HidePleaseWait)
        LinkwareWindowHooks().HidePleaseWait();
}

// The credentials are taken from the login at the moment of sending and not from the list. Without
// a login or a list nothing is sent, and no callback follows.
void TfrmLinkwareAPIMain::SendRequest(TLinkwareAPIBaseClass* aList)
{
    // Every request goes as the active persona.
    if (fLogin && aList)
        RunRequest([&] { aList->Get(fLogin->ActiveUserID(), fLogin->ActiveRememberToken()); });
}

// Turns a platform exception into a message box. The caller then carries on as if the work had
// ended normally, so what follows a call must cope with a list that was changed in part or not at
// all. Exceptions of other types pass through.
void TfrmLinkwareAPIMain::RunRequest(const std::function<void()>& aRequest)
{
    try {
        aRequest();
    } catch (const plat::Exception& e) {
        ShowInfo(e.Message(), kService, ApplicationTitle());
    }
}

// ---- browser: projects, label sets, equipment, errors --------------------------

void TfrmLinkwareAPIMain::SetupGrids()
{
    grdProjects->BeginUpdate();
    grdProjects->SetColCount(7);
    grdProjects->SetFixedCols(0);
    // One row per project of a page plus the header row; FillProjectsGrid sets the count again to
    // fit the page it shows.
    grdProjects->SetRowCount(fProjectPageSize + 1);
    grdProjects->SetFixedRows(1);
    const char* const headers[] = {"Name", "Updated At", "Description", "Customer", "Cable IDs", "Status", "Start Date"};
    for (int c = 0; c < 7; ++c)
        grdProjects->SetCell(c, 0, QString::fromLatin1(headers[c]));
    grdProjects->SetCellAlignment(4, 0, Qt::AlignCenter);
    grdProjects->SetCellAlignment(6, 0, Qt::AlignCenter);
    grdProjects->EndUpdate();
    // Exactly one page of projects without scrolling.
    const int rowH = grdProjects->DefaultRowHeight();
    const int scroll = grdProjects->style()->pixelMetric(QStyle::PM_ScrollBarExtent);
    // Header, rows, horizontal scroll bar and frame are added up. With a page of 10 projects and
    // rows of 24 pixels the rows alone take 11 * 24 = 264.
    grdProjects->setFixedHeight(rowH * (fProjectPageSize + 1) + scroll + 2 * grdProjects->frameWidth() + 2);

    grdLabelSets->BeginUpdate();
    grdLabelSets->SetColCount(4);
    grdLabelSets->SetRowCount(2);
    grdLabelSets->SetFixedCols(0);
    grdLabelSets->SetFixedRows(1);
    const char* const lsHeaders[] = {"Start", "Stop", "Type", "Cable IDs"};
    for (int c = 0; c < 4; ++c)
        grdLabelSets->SetCell(c, 0, QString::fromLatin1(lsHeaders[c]));
    grdLabelSets->SetCellAlignment(3, 0, Qt::AlignCenter);
    grdLabelSets->EndUpdate();
    // The layout is worked out now because the next statement reads the viewport's height, which
    // would otherwise still be that of the window before it was laid out.
    if (layout())
        layout()->activate();
    // A page of label sets is as many rows as fit below the header: 320 pixels at 24 per row hold
    // 13, less the header 12. The lower limit of 1 keeps the page size usable in a very low
    // window.
    fLabelsetPageSize = std::max(1, grdLabelSets->viewport()->height() / grdLabelSets->DefaultRowHeight() - 1);
    UpdateProjectPaging();
    UpdateLabelsetPaging();
}

// Brings up the page at fProjectPageIndex and creates the list on first use. The grid is not
// filled here but in ProjectsFetched, the list's success callback.
void TfrmLinkwareAPIMain::GetProjects(bool aRefetch)
{
    if (!fLogin)
        return;
    if (!fProjects) {
        fProjects = std::make_unique<TLinkwareProjects>(
            fLogin->ActiveUserID(), fLogin->ActiveRememberToken(), [this](TLinkwareAPIBaseClass* r) { ProjectsFetched(r); },
            [this](TLinkwareAPIBaseClass* r) { RequestFailed(r); });
        fProjectPageIndex = 0;
    }
    fProjects->PageIndex = fProjectPageIndex;
    fProjects->PageSize = fProjectPageSize;
    fProjects->IncludeSubProjects = true;
    fProjects->JoinNames = false;
    // Noted before the request goes out, so that Retry knows which list to ask again if it fails.
    fLastAPI = fProjects.get();
    // The grid rows point at the items, so they go first; then the items and the cache are cleared
    // to force a new fetch. The columns are also measured afresh, as the texts may be quite
    // different.
    if (aRefetch) {
        DropProjectRows();
        fProjects->ClearItems();
        fProjects->InvalidateCache();
        fProjectsNeedAutoWidth = true;
    }
    // The wait message is shown while the cache is incomplete, or when the page is not cached and
    // no search is on. A search over a full cache counts as quick and shows none.
    const bool slow = !fProjects->isCacheFull
                   || (!fProjects->GetPageCached(fProjects->PageIndex) && fProjects->SearchString().isEmpty());
    if (slow)
        ShowPleaseWait();
    SendRequest(fProjects.get());
    if (slow)
        HidePleaseWait();
}

// Fills the project list from cached JSON without asking the service. It uses fLogin without a
// test, so it may be called only when there is a login.
void TfrmLinkwareAPIMain::GetProjectsJson(const QString& aJson)
{
    if (!fProjects) {
        fProjects = std::make_unique<TLinkwareProjects>(
            fLogin->ActiveUserID(), fLogin->ActiveRememberToken(), [this](TLinkwareAPIBaseClass* r) { ProjectsFetched(r); },
            [this](TLinkwareAPIBaseClass* r) { RequestFailed(r); });
        fProjectPageIndex = 0;
    }
    DropProjectRows();
    RunRequest([&] { fProjects->fromJson(aJson); });
    // Set after the JSON has been read, because Retry sends the user and token kept in the list
    // and these have to be those of the active persona.
    fProjects->setAuthentication(fLogin->ActiveUserID(), fLogin->ActiveRememberToken());
    fProjects->PageSize = fProjectPageSize;
    fProjects->PageIndex = fProjectPageIndex;
    fLastAPI = fProjects.get();
    // No request has run, so its success callback does not come and is called directly. It still
    // expects the list to report status 200.
    ProjectsFetched(fProjects.get());
}

void TfrmLinkwareAPIMain::ProjectsFetched(TLinkwareAPIBaseClass* aRequest)
{
    // A status other than 200 leaves the page and the grid as they are; showing the failure is the
    // task of RequestFailed.
    if (!aRequest || aRequest->StatusCode() != 200)
        return;
    ShowDataPage();
    UpdateCacheInfo();
    FillProjectsGrid();
}

void TfrmLinkwareAPIMain::FillProjectsGrid()
{
    TLinkwareProjects* list = fProjects.get();
    if (!list)
        return;
    grdProjects->BeginUpdate();
    lblProjectsHeader->setText(plat::Format(QStringLiteral("Projects for %s"), fLogin ? fLogin->organisationName() : QString()));
    ClearStringGrid(*grdProjects, {cgoKeepFixed, cgoClearObjects, cgoClearTexts});
    const int start = list->PageStart(), end = list->PageEnd();
    // PageEnd is exclusive: a page from 20 to 30 has 10 projects and needs 11 rows with the
    // header. An empty page keeps the header row.
    grdProjects->SetRowCount(std::max(1, 1 + (end - start)));
    int row = 1;
    for (int i = start; i < end && i < list->GetCount(); ++i, ++row) {
        TLinkwareProject* p = list->GetItem(i);
        QString name = p->Name;
        // A sub-project is shown behind its parent as "Parent - Name". Otherwise the first address
        // line, if there is one, follows the name after a comma, which helps to tell projects of
        // the same name apart.
        if (!p->ParentName.isEmpty())
            name = plat::Format(QStringLiteral("%s - %s"), p->ParentName, p->Name);
        else if (!p->Address1.isEmpty())
            name = plat::Format(QStringLiteral("%s, %s"), p->Name, p->Address1);
        grdProjects->SetCell(0, row, name);
        grdProjects->SetCell(1, row, p->GetUpdatedAtStr(true));
        grdProjects->SetCellAlignment(1, row, Qt::AlignCenter);
        grdProjects->SetCell(6, row, p->StartDateStr());
        grdProjects->SetCellAlignment(6, row, Qt::AlignCenter);
        grdProjects->SetCell(2, row, p->Description);
        grdProjects->SetCell(4, row, QString::number(p->NumLabels()));
        grdProjects->SetCellAlignment(4, row, Qt::AlignCenter);
        grdProjects->SetCell(3, row, p->Customer);
        grdProjects->SetCell(5, row, p->Status);
        // ClickProject and SelectProject read the project back from column 0 of its row. The
        // pointer is borrowed from the list, so DropProjectRows has to run before the list frees
        // its items.
        grdProjects->SetObject(0, row, p);
    }
    grdProjects->EndUpdate();
    // The widths are fitted once after a refetch and then left alone, so they do not jump from
    // page to page and keep what the user has set. Bold is the widest face the delegate draws, as
    // it is used for the header.
    if (fProjectsNeedAutoWidth) {
        fProjectsNeedAutoWidth = false;
        QFont bold = grdProjects->font();
        bold.setBold(true);
        for (int c = 0; c < grdProjects->ColCount(); ++c) {
            QStringList texts;
            for (int r = 0; r < grdProjects->RowCount(); ++r)
                texts << grdProjects->Cell(c, r);
            grdProjects->SetColWidth(c, TGraphicUtils::WidestText(texts, bold) + 4 + 8);
        }
    }
    grdProjects->horizontalScrollBar()->setValue(0);
    // The list has the last word on the page shown and the number of pages, and the paging buttons
    // work from the values taken over here.
    fProjectPageIndex = list->PageIndex;
    fProjectsPageCount = list->MaxPageCount;
    pnlNoLabelsets->setText(QStringLiteral("Select a project to view label sets"));
    // Filling the grid has removed the selection, so the project behind the current line's labels
    // is chosen again if it is on this page. That also asks for its label sets, without forcing a
    // refetch.
    if (fActiveLabels && !fActiveLabels->ProjectID.isEmpty())
        SelectProject(fActiveLabels->ProjectID);
    lblSortedBy->setText(plat::Format(QStringLiteral("%s %s"), QStringLiteral("sorted by"),
                                      QString::fromLatin1(ProjectOrderByDisplayTexts[size_t(list->Orderby())])));
    UpdateProjectPaging();
}

void TfrmLinkwareAPIMain::UpdateProjectPaging()
{
    TLinkwareProjects* list = fProjects.get();
    if (!list) {
        pnlProjectsPage->setText(plat::Format(QStringLiteral("Page %d"), 1));
        btnPrevProjects->setEnabled(false);
        btnNextProjects->setEnabled(false);
        pnlSearchInfo->setVisible(false);
        return;
    }
    // Paging makes way for the summary while a search is on. The total is mentioned only when the
    // list knows it, as in "Showing 5 of 40 projects".
    const bool searching = !list->SearchString().isEmpty();
    if (list->ItemsCount > 0)
        lblSearchInfo->setText(
            plat::Format(QStringLiteral("Showing %d of %d projects"), list->GetCount(), list->ItemsCount));
    else
        lblSearchInfo->setText(plat::Format(QStringLiteral("Showing %d projects"), list->GetCount()));
    pnlSearchInfo->setVisible(searching);
    pnlProjectsPage->setVisible(!searching);
    btnPrevProjects->setVisible(!searching);
    btnNextProjects->setVisible(!searching);
    // PageStart counts from 0 and PageEnd is exclusive, so 20 and 40 are shown as "21 to 40".
    pnlProjectsPage->setText(plat::Format(QStringLiteral("%d to %d"), list->PageStart() + 1, list->PageEnd()));
    pnlProjectsPage->setToolTip(QString()); // hints are off; the text stays for inspection
    pnlProjectsPage->setStatusTip(plat::Format(QStringLiteral("Offset = %d, Limit = %d"), list->Offset(), list->Limit));
    btnPrevProjects->setEnabled(fProjectPageIndex > 0);
    btnNextProjects->setEnabled(!searching && fProjectPageIndex < fProjectsPageCount - 1);
}

void TfrmLinkwareAPIMain::UpdateCacheInfo()
{
    lblCacheInfo->setText(fProjects ? plat::Format(QStringLiteral("Data last fetched %d minutes ago"), fProjects->DataAgeMins())
                                    : QString());
    if (!fDestroying)
        tmrLastFetched->start();
}

// The grids' rows point at the lists' records: they go before the records do.
void TfrmLinkwareAPIMain::DropProjectRows()
{
    // The texts may stay until the grid is filled again. A row without its object is ignored by
    // ClickProject and SelectProject, so an old row cannot lead to a deleted project.
    ClearStringGrid(*grdProjects, {cgoKeepFixed, cgoClearObjects});
}

void TfrmLinkwareAPIMain::DropLabelSetRows()
{
    ClearStringGrid(*grdLabelSets, {cgoKeepFixed, cgoClearObjects});
}

void TfrmLinkwareAPIMain::SetSelectedProject(const TLinkwareProject* p)
{
    // ID and name are copied instead of keeping the pointer, so the heading over the label sets
    // stays valid after a refetch has replaced the project records. Null clears both.
    fSelectedProjectID = p ? p->ID : QString();
    fSelectedProjectName = p ? p->Name : QString();
}

// Null both for an index out of range and for a line on which no project has been chosen yet.
TLinkwareLabelsets* TfrmLinkwareAPIMain::LabelsetsSlot(int aLine) const
{
    return aLine >= 0 && size_t(aLine) < fLabelsetsList.size() ? fLabelsetsList[size_t(aLine)].get() : nullptr;
}

void TfrmLinkwareAPIMain::GetLabelSets(const QString& aProjectID, bool aRefetch)
{
    if (!fLogin || fOutputIndex < 0 || size_t(fOutputIndex) >= fLabelsetsList.size())
        return;
    fLabelsets = LabelsetsSlot(fOutputIndex);
    // The line has no list yet, so one is made; the slot owns it and fLabelsets merely points to
    // it. A new list starts on its first page, whatever page the previous line was on.
    if (!fLabelsets) {
        fLabelsetsList[size_t(fOutputIndex)] = std::make_unique<TLinkwareLabelsets>(
            fLogin->ActiveUserID(), fLogin->ActiveRememberToken(), [this](TLinkwareAPIBaseClass* r) { LabelSetsFetched(r); },
            [this](TLinkwareAPIBaseClass* r) { RequestFailed(r); });
        fLabelsets = fLabelsetsList[size_t(fOutputIndex)].get();
        fLabelsetPageIndex = 0;
    }
    // A list serves one project at a time. When the project changes, its cached sets are as
    // useless as on a forced refetch and are dropped, the grid rows before the records they point
    // at.
    if (aRefetch || fLabelsets->ProjectID != aProjectID) {
        DropLabelSetRows();
        fLabelsets->InvalidateCache();
        fLabelsets->ClearItems();
    }
    fLabelsets->PageSize = fLabelsetPageSize;
    fLabelsets->PageIndex = fLabelsetPageIndex;
    fLabelsets->ProjectID = aProjectID;
    fLastAPI = fLabelsets;
    SendRequest(fLabelsets);
}

void TfrmLinkwareAPIMain::LabelSetsFetched(TLinkwareAPIBaseClass* aRequest)
{
    if (!aRequest || aRequest->StatusCode() != 200)
        return;
    ShowDataPage();
    FillLabelSetsGrid();
}

void TfrmLinkwareAPIMain::FillLabelSetsGrid()
{
    ShowDataPage();
    lblLabelSetsHeader->setText(
        !fSelectedProjectID.isEmpty()
            ? plat::Format(QStringLiteral("%s: select labels for line %d"), fSelectedProjectName, fOutputIndex + 1)
                         : plat::Format(QStringLiteral("Select labels for line %d"), fOutputIndex + 1));
    grdLabelSets->BeginUpdate();
    ClearStringGrid(*grdLabelSets, {cgoKeepFixed, cgoClearObjects, cgoClearTexts});
    TLinkwareLabelsets* list = fLabelsets;
    if (list && list->GetCount() > 0) {
        const int start = list->PageStart(), end = list->PageEnd();
        grdLabelSets->SetRowCount(std::max(1, end - start + 1));
        grdLabelSets->SetFixedRows(1);
        int row = 1;
        for (int i = start; i < end; ++i, ++row) {
            TLinkwareLabelSet* ls = list->GetItem(i);
            grdLabelSets->SetCell(0, row, ls->Start);
            grdLabelSets->SetCell(1, row, ls->Stop);
            grdLabelSets->SetCell(2, row, ls->SetType);
            grdLabelSets->SetCell(3, row, QString::number(ls->Count));
            grdLabelSets->SetCellAlignment(3, row, Qt::AlignCenter);
            grdLabelSets->SetObject(0, row, ls);
        }
    } else {
        // Without label sets the grid keeps its header and one blank row, and the message panel is
        // laid over them.
        grdLabelSets->SetRowCount(2);
        grdLabelSets->SetFixedRows(1);
    }
    grdLabelSets->EndUpdate();
    QFont bold = grdLabelSets->font();
    bold.setBold(true);
    for (int c = 0; c < grdLabelSets->ColCount(); ++c) {
        QStringList texts;
        for (int r = 0; r < grdLabelSets->RowCount(); ++r)
            texts << grdLabelSets->Cell(c, r);
        grdLabelSets->SetColWidth(c, std::max(ScaleForDpi(80), TGraphicUtils::WidestText(texts, bold) + 16));
    }
    ClearGridSelection(*grdLabelSets);
    grdLabelSets->clearSelection();
    if (list) {
        fLabelsetPageIndex = list->PageIndex;
        fLabelsetPageCount = list->MaxPageCount;
    }
    UpdateLabelsetPaging();
    const int top = grdLabelSets->RowHeight(0);
    pnlNoLabelsets->setGeometry(0, top + 4, grdLabelSets->viewport()->width(), ScaleForDpi(40));
    pnlNoLabelsets->setText(plat::Format(QStringLiteral("There are no labelsets for %s"),
                                         fSelectedProjectName));
    // The panel shows in two cases: the line has no list, where the text asks for a project, or
    // the chosen project has no label sets. With sets to show it is hidden.
    pnlNoLabelsets->setVisible(!list || list->GetCount() == 0);
    if (!list)
        pnlNoLabelsets->setText(QStringLiteral("Select a project to view label sets"));
}

void TfrmLinkwareAPIMain::UpdateLabelsetPaging()
{
    TLinkwareLabelsets* list = fLabelsets;
    if (!list) {
        pnlLabelsetsPage->setText(plat::Format(QStringLiteral("Page %d"), 1));
        btnPrevLabelsets->setEnabled(false);
        btnNextLabelsets->setEnabled(false);
        return;
    }
    pnlLabelsetsPage->setText(plat::Format(QStringLiteral("%d to %d"), list->PageStart() + 1, list->PageEnd()));
    pnlLabelsetsPage->setStatusTip(plat::Format(QStringLiteral("Offset = %d, Limit = %d"), list->Offset(), list->Limit));
    btnPrevLabelsets->setEnabled(fLabelsetPageIndex > 0);
    // While the cache is not full the number of pages is not final, so Next stays enabled. Once it
    // is full, Next ends at the last page: with 3 pages it is enabled at index 0 and 1 but not at
    // 2.
    btnNextLabelsets->setEnabled(!list->isCacheFull || fLabelsetPageIndex < list->MaxPageCount - 1);
}

void TfrmLinkwareAPIMain::ClickProject(int aRow)
{
    if (IsUpdating() || aRow < grdProjects->FixedRows() || aRow >= grdProjects->RowCount())
        return;
    auto* p = static_cast<TLinkwareProject*>(grdProjects->Object(0, aRow));
    if (!p)
        return;
    BeginUpdate();
    grdProjects->selectRow(aRow); // also when Enter or a caller chose it
    EndUpdate();
    SetSelectedProject(p);
    // A page number left from the previous project could lie beyond the end of this one, so paging
    // starts again at the first page.
    fLabelsetPageIndex = 0;
    fLabelsetPageCount = 0;
    // A click forces a refetch even if the project is already selected, unlike the reselection in
    // SelectProject, which accepts cached sets.
    GetLabelSets(p->ID, true);
}

void TfrmLinkwareAPIMain::ClickLabelSet(int aRow)
{
    if (IsUpdating() || aRow < grdLabelSets->FixedRows() || aRow >= grdLabelSets->RowCount())
        return;
    if (auto* ls = static_cast<TLinkwareLabelSet*>(grdLabelSets->Object(0, aRow)))
        FetchLabels(ls, true);
}

// Returns the line's label list and on first use creates it, with the current credentials, and
// links it to the line. The cache owns the list; the result is null for an index out of range.
TLinkwareLabels* TfrmLinkwareAPIMain::GetLabelsAPI(int aLine)
{
    if (aLine < 0 || aLine >= fAPICache.Count())
        return nullptr;
    if (auto* l = dynamic_cast<TLinkwareLabels*>(fAPICache.Items(aLine)))
        return l;
    auto list = std::make_unique<TLinkwareLabels>(
        fLogin ? fLogin->ActiveUserID() : QString(), fLogin ? fLogin->ActiveRememberToken() : QString(),
        [this](TLinkwareAPIBaseClass* r) { LabelsFetched(r); }, [this](TLinkwareAPIBaseClass* r) { RequestFailed(r); });
    // The plain pointer is taken before the unique_ptr is moved into the cache, since the
    // unique_ptr is empty afterwards.
    TLinkwareLabels* l = list.get();
    fAPICache.SetItem(aLine, std::move(list));
    if (fDataType == lwLabels)
        fOutput->Items(aLine)->UpdateFrom(l);
    return l;
}

void TfrmLinkwareAPIMain::FetchLabels(TLinkwareLabelSet* aLabelSet, bool aRefetch)
{
    if (!fActiveLabels)
        fActiveLabels = GetLabelsAPI(fOutputIndex);
    if (!fActiveLabels || !aLabelSet)
        return;
    fActiveLabels->Clear();
    fActiveLabels->Expanded = true;
    fActiveLabels->LabelsetID = aLabelSet->ID;
    // SelectLine and FillProjectsGrid read this ID later to find and select the project from which
    // the line's labels came.
    fActiveLabels->ProjectID = aLabelSet->ProjectID;
    fLastAPI = fActiveLabels;
    if (aRefetch)
        fActiveLabels->InvalidateCache();
    SendRequest(fActiveLabels);
}

void TfrmLinkwareAPIMain::LabelsFetched(TLinkwareAPIBaseClass* aRequest)
{
    if (!aRequest || aRequest->StatusCode() != 200)
        return;
    ShowDataPage();
    UpdateOutput();
}

// Looks only through the rows now in the grid. A project on another page is not found and changes
// nothing, which is why SelectLine turns to the right page first. An empty ID clears the
// selection.
void TfrmLinkwareAPIMain::SelectProject(const QString& aProjectID)
{
    BeginUpdate();
    if (!aProjectID.isEmpty()) {
        for (int r = grdProjects->FixedRows(); r < grdProjects->RowCount(); ++r) {
            auto* p = static_cast<TLinkwareProject*>(grdProjects->Object(0, r));
            if (p && p->ID == aProjectID) {
                grdProjects->selectRow(r);
                SetSelectedProject(p);
                GetLabelSets(p->ID, false);
                break;
            }
        }
    } else {
        grdProjects->clearSelection();
        ClearGridSelection(*grdProjects);
    }
    EndUpdate();
}

TLinkwareAssets* TfrmLinkwareAPIMain::GetAssetsAPI(int aLine)
{
    if (aLine < 0 || aLine >= fAPICache.Count())
        return nullptr;
    auto* list = dynamic_cast<TLinkwareAssets*>(fAPICache.Items(aLine));
    if (list) {
        // The list may have been created under other credentials, so the current ones are put in
        // each time it is asked for.
        if (fLogin)
            list->setAuthentication(fLogin->ActiveUserID(), fLogin->ActiveRememberToken());
    } else {
        auto made = std::make_unique<TLinkwareAssets>(
            fLogin ? fLogin->ActiveUserID() : QString(), fLogin ? fLogin->ActiveRememberToken() : QString(),
            [this](TLinkwareAPIBaseClass* r) { AssetsFetched(r); }, [this](TLinkwareAPIBaseClass* r) { RequestFailed(r); });
        list = made.get();
        fAPICache.SetItem(aLine, std::move(made));
        if (fDataType == lwEquipment)
            fOutput->Items(aLine)->UpdateFrom(list);
    }
    // Every line sees the equipment fetched once.
    if (list->GetCount() == 0 && fActiveAssets && fActiveAssets != list && fActiveAssets->GetCount() > 0) {
        // During SelectLine fActiveAssets is still the list of the line being left, because it is
        // reassigned only after this call returns. That list supplies the equipment without
        // another request, and the new line starts with its assets ticked.
        list->Assign(*fActiveAssets);
        list->ToggleAll(true);
    }
    return list;
}

void TfrmLinkwareAPIMain::FetchAssets(bool aRefetch)
{
    ShowPleaseWait();
    if (!fActiveAssets)
        fActiveAssets = GetAssetsAPI(fOutputIndex);
    if (fActiveAssets) {
        fActiveAssets->Clear();
        fLastAPI = fActiveAssets;
        if (aRefetch)
            fActiveAssets->InvalidateCache();
        SendRequest(fActiveAssets);
    }
    HidePleaseWait();
}

void TfrmLinkwareAPIMain::AssetsFetched(TLinkwareAPIBaseClass* aRequest)
{
    if (!aRequest || aRequest->StatusCode() != 200)
        return;
    ShowDataPage();
    UpdateCacheInfo();
    // The properties are chosen by a click on the grid's column headers (ClickAssetHeader), so the
    // separate check list is hidden once there is a grid to click on.
    grdProperties->setVisible(false);
    FillAssetGrid(dynamic_cast<TLinkwareAssets*>(aRequest), *grdAssets);
}

void TfrmLinkwareAPIMain::ShowDataPage()
{
    // ShowErrorPage locks the line tabs, so they are released on the way back to the data.
    tabSplits->setEnabled(true);
    pgLeft->setCurrentWidget(fDataType == lwLabels ? tabLabelSets : tabAssets);
}

// The failure callback given to the lists this window creates. It reads the status from aRequest
// without a test, so aRequest must not be null.
void TfrmLinkwareAPIMain::RequestFailed(TLinkwareAPIBaseClass* aRequest)
{
    // The view drops its rows before the line is cleared, or it could still ask for texts that
    // have just gone.
    fOutputModel->SetCount(0);
    if (TLinkwareImportBase* l = CurrentImport())
        l->Clear();
    // Status codes from 400 to 599 are reported in a message with user, text and code. Other
    // failures go straight to the error page, which shows the status text and code as well.
    if (aRequest->StatusCode() >= 400 && aRequest->StatusCode() <= 599)
        ShowInfo(plat::Format(QStringLiteral("Error accessing Linkware Live data for user %s - %s (%d)"),
                              fLogin ? fLogin->username : QString(), aRequest->StatusText(), aRequest->StatusCode()),
                 kService, ApplicationTitle());
    ShowErrorPage(aRequest);
}

void TfrmLinkwareAPIMain::ShowErrorPage(TLinkwareAPIBaseClass* aRequest)
{
    imgError->setPixmap(LinkwareImage(QStringLiteral("warning"), 64));
    lblError->setText(plat::Format(QStringLiteral("%s\r\n\r\n(%d)"), aRequest->StatusText(), aRequest->StatusCode()));
    // Enter should now close the failed window and not start an import; Retry gives the role back
    // to the Import button.
    btnCloseError->setDefault(true);
    btnImport->setDefault(false);
    // Changing lines is blocked while the error page is up. ShowDataPage lifts the block after a
    // successful fetch or at the start of a retry.
    tabSplits->setEnabled(false);
    pgLeft->setCurrentWidget(tabError);
    // Retry is offered for a status of 300 or above, and only while the login still counts as
    // logged in, since a request without a valid login would just fail again.
    btnRetry->setEnabled(aRequest->StatusCode() >= 300 && fLogin && fLogin->isLoggedIn(false));
}

void TfrmLinkwareAPIMain::Retry()
{
    if (!fLastAPI)
        return;
    btnCloseError->setDefault(false);
    btnImport->setDefault(true);
    // The data page comes back before the request is sent. If that fails too, RequestFailed puts
    // the error page up again.
    ShowDataPage();
    ShowPleaseWait();
    TLinkwareAPIBaseClass* last = fLastAPI;
    // Sends the user and token stored in the list itself, where SendRequest would take them from
    // the login.
    RunRequest([&] { last->Get(last->UserID(), last->Token()); });
    HidePleaseWait();
}

void TfrmLinkwareAPIMain::Search(const QString& aText, TSearchOperator aOperator)
{
    if (!fProjects)
        return;
    // Searching needs the complete project list, so the user is asked only while part of it still
    // has to be loaded. A refusal leaves the grid as it was.
    if (!fProjects->isCacheFull
        && !ConfirmYesNo(QStringLiteral("Searching requires accessing all projects which may take some time.\r\n\r\nContinue?"),
                         kService, ApplicationTitle(), true))
        return;
    // A search changes which records the list shows, so the rows let go of theirs before the
    // search string is set.
    DropProjectRows();
    fProjects->SetSearchString(aText);
    fProjects->SearchOperator = aOperator;
    GetProjects(false);
}

void TfrmLinkwareAPIMain::ClearSearch()
{
    BeginUpdate();
    txtSearch->clear();
    EndUpdate();
    if (!fProjects)
        return;
    // As in Search, the rows go before the list changes. The grid is then filled by calling the
    // success callback directly.
    DropProjectRows();
    RunRequest([this] { fProjects->ClearSearch(); });
    ProjectsFetched(fProjects.get());
}

void TfrmLinkwareAPIMain::FillSortList()
{
    lbSortOrder->clear();
    const TLinkwareProjectOrderBy current = fProjects ? fProjects->Orderby() : pobUpdatedAtDESC;
    for (int i = 0; i < LinkwareProjectOrderByCount; ++i) {
        QString t = TUIFuncs::SentenceCase(QString::fromLatin1(ProjectOrderByDisplayTexts[size_t(i)]));
        // The entries stand in enum order, so i is also the order's value, and ApplySortOrder
        // casts the row back. Without a project list the default order is selected but not marked
        // as current.
        if (fProjects && i == int(current))
            t = plat::Format(QStringLiteral("%s (%s)"), t, QStringLiteral("Current"));
        lbSortOrder->addItem(t);
    }
    lbSortOrder->setCurrentRow(int(current));
}

void TfrmLinkwareAPIMain::ApplySortOrder(int aOrder)
{
    // Also catches -1, which the list reports when no row is selected.
    if (aOrder < 0 || aOrder >= LinkwareProjectOrderByCount)
        return;
    const TLinkwareProjectOrderBy current = fProjects ? fProjects->Orderby() : pobUpdatedAtDESC;
    if (aOrder == int(current)) {
        ShowInfo(QStringLiteral("This is the current sort order"), kService, ApplicationTitle());
        return;
    }
    if (!ConfirmYesNo(QStringLiteral("This will re-load all projects and labelsets from Linkware\u2122 Live"), kService,
                      ApplicationTitle(), true))
        return;
    if (!fProjects)
        GetProjects(true); // creates the list for its order
    if (!fProjects)
        return;
    // Pages already cached are in the old order, so the order is set first and the projects are
    // then fetched again from scratch.
    fProjects->SetOrderby(TLinkwareProjectOrderBy(aOrder));
    pgLeft->setCurrentWidget(tabLabelSets);
    GetProjects(true);
    FillSortList();
}

void TfrmLinkwareAPIMain::Refresh()
{
    if (!ConfirmYesNo(QStringLiteral("This will re-load all projects and labelsets from Linkware\u2122 Live\r\n\r\n") + kContinue,
                      kService, ApplicationTitle(), false))
        return;
    fProjectPageIndex = 0;
    fLabelsetPageIndex = 0;
    BeginUpdate();
    txtSearch->clear();
    EndUpdate();
    if (fProjects) {
        DropProjectRows();
        RunRequest([this] { fProjects->ClearSearch(); });
        fProjects->InvalidateCache();
    }
    // The label sets are only marked as out of date here; they are fetched when they are next
    // asked for.
    if (fLabelsets)
        fLabelsets->InvalidateCache();
    TLinkwareCache::GetProjectsJson(ActivePersonaIndex()); // makes the active persona's slot current
    TLinkwareCache::InvalidateCache(false);
    GetProjects(true);
}

void TfrmLinkwareAPIMain::ShowFilterPage()
{
    // Rebuilt on each visit because InitWindow fills the list before there are any projects, when
    // no order can be marked as current.
    FillSortList();
    pgLeft->setCurrentWidget(tabFilter);
}

void TfrmLinkwareAPIMain::BackToList()
{
    pgLeft->setCurrentWidget(fDataType == lwLabels ? tabLabelSets : tabAssets);
}

// ---- lines: tabs, rows, filters, text options and tools ------------------------

QString TfrmLinkwareAPIMain::StreamHeader(int aLine) const
{
    const int existing = fOutput->getExistingDataCount(aLine);
    if (existing <= 0)
        return plat::Format(QStringLiteral("%s %d"), fStreamIdent, aLine + 1);
    if (fOutput->hasAnyDataConflict())
        return plat::Format(QStringLiteral("%s %d (overwrites %d existing labels)"), fStreamIdent, aLine + 1, existing);
    return plat::Format(QStringLiteral("%s %d (%d labels exist)"), fStreamIdent, aLine + 1, existing);
}

// Makes a line current and brings both halves of the window into step with it. The constructor
// calls it before anything has been fetched, so fProjects may still be null. An index out of range
// is ignored.
void TfrmLinkwareAPIMain::SelectLine(int index)
{
    if (index < 0 || index >= fLineCount)
        return;
    fOutputIndex = index;
    if (fDataType == lwLabels)
        fActiveLabels = GetLabelsAPI(index);
    else
        fActiveAssets = GetAssetsAPI(index);
    // On the first visit to an equipment line its rows are built from the assets GetAssetsAPI has
    // just copied. Later visits find the rows in place, and label lines get theirs when a label
    // set is fetched.
    if (std::find(fVisitedTabs.begin(), fVisitedTabs.end(), index) == fVisitedTabs.end()) {
        fVisitedTabs.push_back(index);
        if (fDataType == lwEquipment)
            UpdateOutput();
    }
    tabSplits->update();
    TLinkwareImportBase* line = CurrentImport();
    fOutputModel->SetCount(line->Count());

    const QString projectID = fActiveLabels ? fActiveLabels->ProjectID : QString();
    if (fProjects && !projectID.isEmpty()) {
        // Finds the page on which the line's project lies: with 20 projects per page, the project
        // at position 45 is on page index 2. A negative result means it is not in the list, and
        // the selections are cleared.
        const int page = fProjects->PageIndexOf(projectID, fProjectPageSize);
        // The page is changed only outside a search, because paging is switched off while search
        // results are shown.
        if (page >= 0 && page != fProjectPageIndex && fProjects->SearchString().isEmpty()) {
            fProjectPageIndex = page;
            GetProjects(false);
        } else if (page < 0) {
            grdProjects->clearSelection();
            grdLabelSets->clearSelection();
        }
    } else {
        grdProjects->clearSelection();
        grdLabelSets->clearSelection();
    }
    if (fProjects) {
        if (projectID.isEmpty()) {
            // A line without a project shows its own (empty) label sets.
            ForgetSelectedProject();
            fLabelsets = LabelsetsSlot(index);
            FillLabelSetsGrid();
        }
        SelectProject(projectID);
    }
    lblLabelSetsHeader->setText(
        !fSelectedProjectID.isEmpty()
            ? plat::Format(QStringLiteral("%s: select labels for line %d"), fSelectedProjectName, index + 1)
                         : plat::Format(QStringLiteral("Select labels for line %d"), index + 1));

    QPalette strip = pnlColourStrip->palette();
    QPalette header = lblLineHeader->palette();
    // With fewer than two tabs there is nothing to tell apart, so the strip takes the window's
    // base colour and disappears.
    if (tabSplits->count() < 2) {
        strip.setColor(QPalette::Window, palette().base().color());
        header.setColor(QPalette::WindowText, Qt::black);
    } else {
        const TColor c = fUseBuildColours ? TGraphicUtils::getLineColour(index) : plat::ColorToRGB(plat::clBtnFace);
        strip.setColor(QPalette::Window, qcolor(c));
        const TColor panel = plat::ColorToRGB(plat::clBtnFace);
        header.setColor(QPalette::WindowText, TGraphicUtils::isColorDark(panel) ? Qt::white : Qt::black);
    }
    pnlColourStrip->setPalette(strip);
    lblLineHeader->setPalette(header);
    lblLineHeader->setText(StreamHeader(index));
    imgLineWarning->setVisible(fOutput->getExistingDataCount(index) > 0);
    lblAssetHeader->setText(plat::Format(QStringLiteral("Select asset properties to import into %s %d"), fStreamIdent, index + 1));
    lblAssetHeader->setVisible(fDataType == lwEquipment);
    UpdateFilteringLink();
    if (size_t(index) < fLineFonts.size()) {
        QFont f = fLineFonts[size_t(index)];
        // The size follows the row height and not the font's own size, so that a large label font
        // still fits: a height of 22 gives 16 pixels.
        f.setPixelSize(fOutputDelegate->ItemHeight - 6);
        lbOutput->setFont(f);
    }
    btnClearLine->setText(plat::Format(QStringLiteral("Clear Import Data for %s %d"), fStreamIdent, index + 1));
    fitButton(btnClearLine);
    BeginUpdate();
    chkSelectAll->setEnabled(line->Count() > 0);
    chkSelectAll->setChecked(line->isAllEnabled());
    if (tabSplits->count() > index && tabSplits->currentIndex() != index)
        tabSplits->setCurrentIndex(index);
    EndUpdate();
    ShowTextOptions();
    // A line that has a prefix, separator or suffix opens the panel, so that text added to its
    // rows is not overlooked.
    SetTextOptionsExpanded(line->TextOptions().hasContent());
    ShowEquipmentProps();
    ShowFilter();
    UpdateNoData();
    // The error page stays in view until the failure is dealt with. From the filter page a change
    // of line leads back to the data.
    if (pgLeft->currentWidget() != tabError)
        pgLeft->setCurrentWidget(fDataType == lwLabels ? tabLabelSets : tabAssets);
    UpdateFooter();
    UpdateFilterButton();
    tabSplits->update();
}

void TfrmLinkwareAPIMain::UpdateFilteringLink()
{
    const TLinkwareImportBase* line = CurrentImport();
    const bool active = line && line->GetFilter() && line->GetFilter()->Active();
    lblFiltering->setFixedHeight(active ? ScaleForDpi(22) : 0);
    lblFiltering->setVisible(active);
}

// Rebuilds the current line's rows from its active list and then measures them for the list's
// horizontal extent. It does nothing when no line is selected.
void TfrmLinkwareAPIMain::UpdateOutput()
{
    TLinkwareImportBase* line = CurrentImport();
    if (!line)
        return;
    // Set to 0 for the time of the rebuild, so the view does not ask for rows while the line is
    // replacing them; the new count follows at the end.
    fOutputModel->SetCount(0);
    RunRequest([&] {
        fOutput->UpdateFrom(fOutputIndex, fDataType == lwLabels ? static_cast<TLinkwareBaseList*>(fActiveLabels)
                                                               : static_cast<TLinkwareBaseList*>(fActiveAssets));
    });
    QStringList texts;
    for (int i = 0; i < line->Count(); ++i)
        texts << line->GetString(i);
    // Rows wider than the list scroll sideways: the extent is the widest
    // text beside its check glyph, flags and number box.
    const int widest = TGraphicUtils::WidestText(texts, lbOutput->font()) + ScaleForDpi(140);
    // 0 tells the delegate to use the list's own width. Otherwise the scroll bar's width is added:
    // a widest row of 500 in a viewport of 400 with a bar of 16 gives 516.
    fOutputDelegate->ItemWidth = widest > lbOutput->viewport()->width()
                                   ? lbOutput->verticalScrollBar()->sizeHint().width() + widest
                                   : 0;
    fOutputModel->SetCount(line->Count());
    RepaintLists();
}

void TfrmLinkwareAPIMain::RefreshRows()
{
    // The count is set only when it is wrong, so that a change of text alone does not disturb the
    // user's place in the list.
    if (const TLinkwareImportBase* line = CurrentImport())
        if (fOutputModel->Count() != line->Count())
            fOutputModel->SetCount(line->Count());
    RepaintLists();
}

void TfrmLinkwareAPIMain::RepaintLists()
{
    // The three belong together: the model's texts, the glyphs and colours in the list, and the
    // counts painted on the line tabs.
    fOutputModel->Refresh();
    lbOutput->viewport()->update();
    tabSplits->update();
}

// Called by the collection and by its lines after a change of rows or ticks. It refreshes the
// widgets that depend on them but does not rebuild the rows, so it can be called from within an
// update of the line.
void TfrmLinkwareAPIMain::OutputUpdated()
{
    const TLinkwareImportBase* line = CurrentImport();
    if (!line)
        return;
    BeginUpdate();
    chkSelectAll->setEnabled(line->Count() > 0);
    chkSelectAll->setChecked(line->isAllEnabled());
    EndUpdate();
    UpdateFooter();
    UpdateFilterButton();
    UpdateNoData();
    RepaintLists();
}

void TfrmLinkwareAPIMain::UpdateFooter()
{
    const TLinkwareImportBase* line = CurrentImport();
    if (!line)
        return;
    lblFooterCount->setText(
        plat::Format(QStringLiteral("%d rows to import on line %d"), line->EnabledCount(), fOutputIndex + 1));
    // Import depends on the ticked rows of the whole collection and so stays enabled on an empty
    // line as long as another line has something to import.
    btnImport->setEnabled(fOutput->EnabledCount() > 0);
    btnClearLine->setEnabled(line->Count() > 0);
    // The choice between adding and replacing appears when the collection reports a conflict with
    // existing data and the caller passed no lines with data to the constructor.
    chkAddToStream->setVisible(fOutput->hasAnyDataConflict() && fLinesWithData.empty());
    lblLineHeader->setText(StreamHeader(fOutputIndex));
}

void TfrmLinkwareAPIMain::UpdateFilterButton()
{
    if (fDataType == lwLabels) {
        btnFilterSort->setEnabled(true);
        return;
    }
    const auto* a = dynamic_cast<const TLinkwareImportAsset*>(CurrentImport());
    // An equipment line has no rows until a property has been chosen, so there is nothing to
    // filter before that.
    btnFilterSort->setEnabled(a && !a->SelectedProps.empty());
}

void TfrmLinkwareAPIMain::UpdateNoData()
{
    const TLinkwareImportBase* line = CurrentImport();
    if (!line)
        return;
    // The message is worked out even when the line has rows and is merely hidden then. For labels
    // it depends on whether a label set was chosen, for equipment on whether there is a list and a
    // property.
    QString msg;
    bool listCurrent;
    if (fDataType == lwLabels) {
        listCurrent = fActiveLabels && !fActiveLabels->LabelsetID.isEmpty();
        msg = listCurrent ? QStringLiteral("There are no Cable IDs to display")
                          : QStringLiteral("Select a label set from the list to see Cable IDs");
    } else {
        const auto* a = dynamic_cast<const TLinkwareImportAsset*>(line);
        listCurrent = fActiveAssets != nullptr;
        if (!listCurrent)
            msg = QStringLiteral("There is no equipment to display");
        else if (!a || a->SelectedProps.empty())
            msg = QStringLiteral("Please select asset properties from the left to import");
        else
            msg = QStringLiteral("There is no data to display");
    }
    // The hint about the filter is added only once data has been chosen, as before that the filter
    // cannot be the reason for an empty list.
    if (line->GetFilter() && line->GetFilter()->Active() && listCurrent)
        msg += QStringLiteral("\r\n\r\n") + QStringLiteral("Check your filter settings");
    // The label is given plain line feeds, while the "message" property keeps the text with its CR
    // LF pairs.
    pnlNoData->setText(QString(msg).replace(QStringLiteral("\r\n"), QStringLiteral("\n")));
    pnlNoData->setProperty("message", msg);
    pnlNoData->setGeometry(lbOutput->viewport()->rect());
    pnlNoData->setVisible(line->Count() == 0);
}

void TfrmLinkwareAPIMain::TransformsUpdated(TLinkwareImportBase* aLine)
{
    // ToggleRow and SelectAllClicked update other lines with the same callback; those are not on
    // show and need no refresh of the list.
    if (aLine != CurrentImport())
        return;
    // Setting the count may lose the current row, so it is noted first and put back if it still
    // exists. Repeated toggling with the space bar relies on this.
    const QModelIndex current = lbOutput->currentIndex();
    fOutputModel->SetCount(aLine->Count());
    if (current.isValid() && current.row() < aLine->Count())
        lbOutput->setCurrentIndex(fOutputModel->index(current.row()));
    RepaintLists();
}

void TfrmLinkwareAPIMain::ToggleRow(int aRow)
{
    TLinkwareImportBase* line = CurrentImport();
    if (IsUpdating() || !line)
        return;
    // Rows made from inserted texts hold no record and cannot be ticked. They are edited through
    // EditRow instead.
    TLinkwareAPIBaseClass* rec = TLinkwareImportBase::AsRecord(line->GetObject(aRow));
    if (!rec)
        return;
    // The new state is taken once from the current line and given to the other lines as it is.
    // Toggling each line by its own state would keep them apart if they had ever differed.
    const bool on = !rec->Enabled();
    auto updated = [this](QObject* s) { TransformsUpdated(dynamic_cast<TLinkwareImportBase*>(s)); };
    if (fSyncChecksBetweenLines) {
        for (int i = 0; i < fOutput->Count(); ++i) {
            TLinkwareImportBase* l = fOutput->Items(i);
            // Equipment lines show the same assets in the same order, so the row number finds the
            // matching record in another line. A line without a record at that row is left out.
            if (TLinkwareAPIBaseClass* r = TLinkwareImportBase::AsRecord(l->GetObject(aRow))) {
                r->SetEnabled(on);
                l->UpdateTransforms(updated);
            }
        }
    } else {
        rec->SetEnabled(on);
        line->UpdateTransforms(updated);
    }
    tabSplits->update();
}

void TfrmLinkwareAPIMain::SelectAllClicked()
{
    if (IsUpdating())
        return;
    const bool on = chkSelectAll->isChecked();
    auto updated = [this](QObject* s) { TransformsUpdated(dynamic_cast<TLinkwareImportBase*>(s)); };
    for (int i = 0; i < fOutput->Count(); ++i) {
        if (!fSyncChecksBetweenLines && i != fOutputIndex)
            continue;
        TLinkwareImportBase* l = fOutput->Items(i);
        // A line that has no list linked to it has no records to tick and is passed over.
        if (!l->API())
            continue;
        l->API()->ToggleAll(on);
        l->UpdateTransforms(updated);
    }
    tabSplits->update();
}

void TfrmLinkwareAPIMain::EditRow(int aRow)
{
    TLinkwareImportBase* line = CurrentImport();
    if (!line)
        return;
    // The counterpart of ToggleRow: only rows of inserted text carry a transform list, so a double
    // click on a record row does nothing. The rows are worked out again if the editor reports a
    // change.
    auto* t = dynamic_cast<TOutputItemTransformList*>(line->GetObject(aRow));
    if (!t || t->Items.empty() || !t->Items.front())
        return;
    if (EditEveryNth(this, t->Items.front(), LineColour()))
        line->UpdateTransforms([this](QObject* s) { TransformsUpdated(dynamic_cast<TLinkwareImportBase*>(s)); });
}

void TfrmLinkwareAPIMain::FindInOutput(const QString& aText)
{
    const TLinkwareImportBase* line = CurrentImport();
    if (!line || aText.isEmpty())
        return;
    const int row = line->Find(aText);
    // Without a match the current row stays where it is, so a mistyped letter does not lose the
    // user's place.
    if (row < 0)
        return;
    lbOutput->setCurrentIndex(fOutputModel->index(row));
    lbOutput->scrollTo(fOutputModel->index(row));
    lbOutput->viewport()->update();
}

void TfrmLinkwareAPIMain::ShowTextOptions()
{
    const TLinkwareImportBase* line = CurrentImport();
    if (!line)
        return;
    BeginUpdate();
    edtPrefix->setText(line->TextOptions().Prefix);
    edtSeparator->setText(line->TextOptions().Separator);
    edtSuffix->setText(line->TextOptions().Suffix);
    // A separator has nothing to separate unless a row joins several columns, so the row for it is
    // folded away when the collection is not multi-column.
    const bool multi = fOutput->isMultiColumn();
    pnlSeparatorRow->setMaximumHeight(multi ? QWIDGETSIZE_MAX : 0);
    pnlSeparatorRow->setVisible(multi);
    QPalette p = lblSeparator->palette();
    p.setColor(QPalette::WindowText, multi ? palette().windowText().color() : palette().color(QPalette::Disabled, QPalette::WindowText));
    lblSeparator->setPalette(p);
    EndUpdate();
}

void TfrmLinkwareAPIMain::SetTextOptionsExpanded(bool aExpanded)
{
    pnlTextOptions->setMaximumHeight(aExpanded ? QWIDGETSIZE_MAX : 0);
    pnlTextOptions->setVisible(aExpanded);
    btnTextOptions->setIcon(QIcon(LinkwareImage(aExpanded ? QStringLiteral("double-angle-up") : QStringLiteral("double-angle-down"),
                                                ScaleForDpi(16))));
}

void TfrmLinkwareAPIMain::TextOptionEdited()
{
    TLinkwareImportBase* line = CurrentImport();
    if (IsUpdating() || !line)
        return;
    // Works on a copy of the line's options, so fields that have no box here keep their values.
    TImportTextOptions o = line->TextOptions();
    o.Prefix = edtPrefix->text();
    o.Separator = edtSeparator->text();
    o.Suffix = edtSuffix->text();
    line->SetTextOptions(o);
    // The line is rebuilt directly and not through UpdateOutput, which would empty the list first
    // and lose the user's place at each keystroke.
    RunRequest([&] { line->UpdateFrom(CurrentAPI()); });
    RefreshRows();
}

void TfrmLinkwareAPIMain::ShowEquipmentProps()
{
    const auto* a = dynamic_cast<const TLinkwareImportAsset*>(CurrentImport());
    BeginUpdate();
    for (int r = 0; r < grdProperties->count(); ++r)
        grdProperties->item(r)->setCheckState(a && a->SelectedProps.contains(TEquipmentProp(r)) ? Qt::Checked : Qt::Unchecked);
    EndUpdate();
    // The header pictures and bold columns of the asset grid depend on the current line's
    // properties and are read during painting, so a repaint brings them up to date.
    grdAssets->viewport()->update();
}

void TfrmLinkwareAPIMain::ClickAssetHeader(int aCol)
{
    auto* a = dynamic_cast<TLinkwareImportAsset*>(CurrentImport());
    const int prop = AssetGridColumnProp(*grdAssets, aCol);
    if (IsUpdating() || !a || prop < 0)
        return;
    // The wanted state is the opposite of the present one, so a second click on a header takes the
    // property out again. Rows, header pictures, filter button and message depend on the choice
    // and are refreshed in turn.
    a->ToggleProp(TEquipmentProp(prop), !a->SelectedProps.contains(TEquipmentProp(prop)));
    UpdateOutput();
    ShowEquipmentProps();
    UpdateFilterButton();
    UpdateNoData();
}

void TfrmLinkwareAPIMain::ShowFilter()
{
    TLinkwareImportBase* line = CurrentImport();
    if (!line || !line->GetFilter())
        return;
    const TLinkwareBaseFilter* f = line->GetFilter();
    BeginUpdate();
    lblFilterTitle->setText(plat::Format(fDataType == lwLabels ? QStringLiteral("Filter Line %d Cable IDs")
                                                               : QStringLiteral("Filter Line %d Assets"),
                                         fOutputIndex + 1));
    edtStart->setText(QString::number(f->Start()));
    // Both 0 and INT_MAX stand for no limit. The count box is then empty and disabled, so neither
    // number is shown to the user.
    const bool toTheEnd = f->Count() == 0 || f->Count() == INT_MAX;
    chkToTheEnd->setChecked(toTheEnd);
    edtCount->setEnabled(!toTheEnd);
    edtCount->setText(toTheEnd ? QString() : QString::number(f->Count()));
    if (auto* a = dynamic_cast<TLinkwareImportAsset*>(line))
        cmbFilterHWType->setCurrentIndex(int(a->Filter.AssetType));
    if (auto* c = dynamic_cast<TLinkwareImportCableID*>(line))
        SyncStatusChecks(c->Filter, *lbCableStatusFilter);
    EndUpdate();
}

void TfrmLinkwareAPIMain::FilterFieldEdited(bool aCount)
{
    TLinkwareImportBase* line = CurrentImport();
    // An empty start box usually means that the user is about to type a new number, so nothing is
    // changed until there is one.
    if (IsUpdating() || !line || !line->GetFilter() || edtStart->text().isEmpty())
        return;
    tmrFilter->stop();
    bool ok = false;
    // Text that is not a whole number, such as "12a", leaves the filter as it was. The timer still
    // starts, and the filter is applied with its old value.
    const int v = (aCount ? edtCount : edtStart)->text().trimmed().toInt(&ok);
    if (ok) {
        if (aCount)
            line->GetFilter()->SetCount(v);
        else
            line->GetFilter()->SetStart(v);
    }
    tmrFilter->start();
}

void TfrmLinkwareAPIMain::SetStatusFilter(const std::vector<int>& aStatuses)
{
    auto* c = dynamic_cast<TLinkwareImportCableID*>(CurrentImport());
    if (IsUpdating() || !c)
        return;
    // Setting a tick emits itemChanged, whose handler would apply the filter for that row. The
    // lock holds those back, so the filter is toggled here for each row and applied once at the
    // end.
    BeginUpdate();
    for (int i = 0; i < lbCableStatusFilter->count(); ++i)
        if (const TLinkwareLabel* sample = StatusRowLabel(*lbCableStatusFilter, i)) {
            const bool on = std::find(aStatuses.begin(), aStatuses.end(), sample->LabelStatus()) != aStatuses.end();
            lbCableStatusFilter->item(i)->setCheckState(on ? Qt::Checked : Qt::Unchecked);
            c->Filter.ToggleStatus(sample->LabelStatus(), on);
        }
    EndUpdate();
    ApplyFilter();
}

void TfrmLinkwareAPIMain::ApplyFilter()
{
    TLinkwareImportBase* line = CurrentImport();
    if (!line)
        return;
    line->AfterApplyFilter = [this](QObject* s) { FilterApplied(dynamic_cast<TLinkwareImportBase*>(s)); };
    // Stays 0 if applying the filter throws, so the list is then shown empty and not with a count
    // that no longer fits.
    int n = 0;
    RunRequest([&] { n = line->ApplyFilter(); });
    fOutputModel->SetCount(n);
    UpdateFilteringLink();
    UpdateNoData();
    tabSplits->update();
}

void TfrmLinkwareAPIMain::FilterApplied(TLinkwareImportBase* aLine)
{
    // Results for another line must not end up in the boxes, which belong to the current one.
    if (!aLine || aLine != CurrentImport() || !aLine->GetFilter())
        return;
    BeginUpdate();
    // Shows the start the filter now holds, which need not be what was typed, for instance after
    // an entry that was no number.
    edtStart->setText(QString::number(aLine->GetFilter()->Start()));
    const int count = aLine->GetFilter()->Count();
    // A count without limit leaves the box alone, since ShowFilter has emptied it and a 0 or
    // INT_MAX would only confuse.
    if (count != 0 && count != INT_MAX)
        edtCount->setText(QString::number(count));
    fOutputModel->SetCount(aLine->Count());
    EndUpdate();
}

void TfrmLinkwareAPIMain::CopyMoveClicked()
{
    std::vector<TStringObjectList*> lists;
    for (int i = 0; i < fOutput->Count(); ++i)
        lists.push_back(const_cast<TStringObjectList*>(&fOutput->Items(i)->List()));
    // The lists are lent to the dialog and stay owned by fOutput. The work is done by
    // MoveCopyLines through the callback, whose answer tells the dialog whether anything was
    // copied or moved.
    SelectOutputDialog(this, lists, fOutputIndex,
                       [this](QObject* s, int32_t from, const std::vector<int32_t>& to, TStreamOperation op) {
                           bool r = false;
                           MoveCopyLines(s, from, to, op, &r);
                           return r;
                       });
}

// Copies the source line's list and then its rows to each target. A cancelled operation, an index
// out of range and the source itself as target are skipped. aResult may be null; otherwise it
// tells whether at least one target was written.
void TfrmLinkwareAPIMain::MoveCopyLines(QObject*, int aFromIndex, const std::vector<int32_t>& aToIndexes,
                                        TStreamOperation aOperation, bool* aResult)
{
    bool any = false;
    for (int32_t target : aToIndexes) {
        if (aOperation == soCancel || aFromIndex < 0 || aFromIndex >= fOutput->Count() || target < 0
            || target >= fOutput->Count() || target == aFromIndex)
            continue;
        TLinkwareImportBase* source = fOutput->Items(aFromIndex);
        TLinkwareImportBase* dest = fOutput->Items(target);
        TLinkwareBaseList* sourceAPI = source->API();
        TLinkwareBaseList* destAPI = fDataType == lwLabels ? static_cast<TLinkwareBaseList*>(GetLabelsAPI(target))
                                                           : static_cast<TLinkwareBaseList*>(GetAssetsAPI(target));
        if (!destAPI)
            continue;
        destAPI->Clear();
        if (sourceAPI) {
            destAPI->Assign(*sourceAPI);
            auto* sl = dynamic_cast<TLinkwareLabels*>(sourceAPI);
            // The target also takes over the two IDs, so that selecting its line later finds the
            // right project and UpdateNoData knows that a label set was chosen.
            if (auto* dl = dynamic_cast<TLinkwareLabels*>(destAPI); sl && dl) {
                dl->LabelsetID = sl->LabelsetID;
                dl->ProjectID = sl->ProjectID;
            }
        }
        // The target is given its own list, filled above, so its rows do not depend on the
        // source's list.
        source->CopyTo(*dest, destAPI);
        if (auto* sa = dynamic_cast<TLinkwareImportAsset*>(source))
            if (auto* da = dynamic_cast<TLinkwareImportAsset*>(dest)) {
                // Rows of an equipment line follow from its chosen properties, so these are copied
                // first and the rows are then built again from the target's list.
                da->SelectedProps = sa->SelectedProps;
                da->UpdateFrom(destAPI);
            }
        if (aOperation == soMove) {
            // If the source is the line on show, the view lets go of its rows before they are
            // cleared.
            if (aFromIndex == fOutputIndex)
                fOutputModel->SetCount(0);
            source->UnlinkAPI();
            source->ClearLine();
        }
        if (target == fOutputIndex)
            fOutputModel->SetCount(dest->Count());
        OutputUpdated();
        any = true;
    }
    // The current line may have been source or target; in any other case the list on show has not
    // changed.
    if (aFromIndex == fOutputIndex || std::find(aToIndexes.begin(), aToIndexes.end(), fOutputIndex) != aToIndexes.end())
        RefreshRows();
    if (aResult)
        *aResult = any;
}

// Guards the tools that need rows to work on. An empty line brings a hint that suits the kind of
// data, while a missing line just gives false.
bool TfrmLinkwareAPIMain::LineHasRows(const TLinkwareImportBase* aLine) const
{
    if (!aLine)
        return false;
    if (aLine->Count() == 0) {
        ShowInfo(fDataType == lwLabels ? QStringLiteral("Please add a labelset from the left before selecting this option")
                                       : QStringLiteral("Please select asset properties on the left before selecting this option"),
                 kService);
        return false;
    }
    return true;
}

void TfrmLinkwareAPIMain::TrimClicked()
{
    TLinkwareImportBase* line = CurrentImport();
    if (!LineHasRows(line))
        return;
    // The dialog works on the line itself, so the rows are refreshed after it closes whatever its
    // result.
    TfrmTrimOutput dlg(this, line, CurrentAPI(), fOutput->Options, lbOutput->font());
    if (fTrimClientRect.width() * fTrimClientRect.height() > 0)
        dlg.resize(fTrimClientRect);
    dlg.ShowModal();
    // Kept for as long as this window lives, so the trim dialog opens again at the size the user
    // gave it.
    fTrimClientRect = dlg.size();
    RefreshRows();
    OutputUpdated();
}

void TfrmLinkwareAPIMain::InsertTextClicked()
{
    TLinkwareImportBase* line = CurrentImport();
    if (!LineHasRows(line))
        return;
    TfrmXLSIntervalText dlg(this, [this] { IntervalTextsChanged(); });
    dlg.SetHeaderColor(LineColour());
    // The dialog is given the line's own Intervals and calls IntervalTextsChanged as they change,
    // so the list behind it shows the effect during editing. The list must therefore stay alive
    // until ShowModal returns.
    dlg.SetTransformList(&line->Intervals);
    if (positiveResult(dlg.ShowModal()))
        btnInsertText->setToolTip(IntervalTextHint(line->Intervals.Count()));
    // Runs after a cancelled dialog too, so that the rows match whatever the intervals then hold.
    UpdateOutput();
}

void TfrmLinkwareAPIMain::IntervalTextsChanged()
{
    UpdateOutput();
}

void TfrmLinkwareAPIMain::ClearLineClicked()
{
    TLinkwareImportBase* line = CurrentImport();
    if (!line)
        return;
    if (!ConfirmYesNo(plat::Format(QStringLiteral("This will remove %d import items from line %d.\r\n\r\n"),
                                   fOutputModel->Count(), fOutputIndex + 1)
                          + kContinue,
                      kService, ApplicationTitle(), true))
        return;
    // The view is emptied before the line is, for the same reason as in RequestFailed.
    fOutputModel->SetCount(0);
    fOutput->AfterClearLine = [this](QObject*) { LineCleared(); };
    fOutput->ClearLine(fOutputIndex);
    // The label list is emptied along with the line, or the next UpdateOutput would bring the
    // removed rows back from it.
    if (fActiveLabels)
        fActiveLabels->Clear();
    grdLabelSets->clearSelection();
    grdAssets->viewport()->update();
}

void TfrmLinkwareAPIMain::LineCleared()
{
    BeginUpdate();
    // A starting point only: UpdateFooter, further down, enables Import again if another line
    // still has ticked rows.
    btnImport->setEnabled(false);
    chkSelectAll->setEnabled(false);
    chkSelectAll->setChecked(true);
    btnClearLine->setEnabled(false);
    EndUpdate();
    ShowFilter();
    UpdateFilterButton();
    ShowEquipmentProps();
    ShowTextOptions();
    UpdateFooter();
    UpdateNoData();
    RepaintLists();
}
