/*
 * Trims characters from both ends of an import line's texts and shows the result while the sliders
 * move. The sliders themselves hold the two counts: a move enters LeftChanged or RightChanged,
 * which settles both sliders and their bands, and ApplyTrim then hands the counts to fList and
 * refreshes the views. fUpdateCount keeps a slider that is moved by the other one from starting a
 * second round. The counts found on opening are kept in fSavedChars, and CloseQuery puts them back
 * unless the dialog ends with a positive result. The preview stores no trim state; its cells ask
 * IsTrimmedColumn when they are painted.
 */
#include "linkware/ui/frmTrimOutput1.h"

#include "foundation/classGraphicUtils.h"
#include "foundation/ui/Confirm.h"
#include "foundation/Utils.h"
#include "import/VirtualListModel.h"
#include "import/ui/advGridHelper.h"
#include "platform/rtl/Format.h"
#include "foundation/ui/StringGrid.h"
#include "foundation/ui/DialogButtons.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QListView>
#include <QPainter>
#include <QScrollBar>
#include <QSlider>
#include <QSplitter>
#include <QStyle>
#include <QStyleOptionSlider>
#include <QStyledItemDelegate>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

const QString kTrimService = QString::fromUtf8("Linkware\u2122 Live");

// The four results that count as agreement. Others, such as the one left by the title bar's close
// button, make CloseQuery restore the saved counts.
bool isPositiveResult(int r)
{
    return r == plat::mrOk || r == plat::mrYes || r == plat::mrAll || r == plat::mrYesToAll;
}

// A preview cell: grey on light grey where the character is trimmed away,
// black on white where it stays, the character centred.
class TTrimPreviewDelegate : public QStyledItemDelegate {
public:
    // The grid becomes the Qt parent and so destroys the delegate; setItemDelegate by itself takes
    // no ownership.
    TTrimPreviewDelegate(const TfrmTrimOutput* dlg, plat::StringGrid* grid)
        : QStyledItemDelegate(grid), m_dlg(dlg), m_grid(grid)
    {
    }
    void paint(QPainter* p, const QStyleOptionViewItem& o, const QModelIndex& index) const override
    {
        // Asked at paint time, so after a slider move or a click on the inverse box a repaint of
        // the viewport is enough; the cells need not be filled again.
        const bool trimmed = m_dlg->IsTrimmedColumn(index.column());
        p->fillRect(o.rect, trimmed ? QColor(245, 245, 245) : Qt::white);
        p->setPen(trimmed ? QColor(47, 79, 79) : Qt::black);
        p->setFont(o.font);
        p->drawText(o.rect, Qt::AlignCenter, m_grid->Cell(index.column(), index.row()));
    }

private:
    const TfrmTrimOutput* m_dlg;
    plat::StringGrid* m_grid;
};

} // namespace

TfrmTrimOutput::TfrmTrimOutput(QWidget* AOwner, TLinkwareImportBase* aList, TLinkwareBaseList* api,
                               TLinkwareImportOptions aOptions, const QFont& aListFont)
    : TBaseForm(AOwner), fList(aList), fAPI(api)
{
    setWindowFlags(Qt::Tool | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    setSizeGripEnabled(true);
    resize(ScaleForDpi(760), ScaleForDpi(420));
    auto* top = new QVBoxLayout(this);
    top->setContentsMargins(0, 0, 0, 0);

    pnlHeader = new plat::Panel(this);
    pnlHeader->SetColor(Qt::white);
    auto* hl = new QHBoxLayout(pnlHeader);
    imgHeader = new QLabel(pnlHeader);
    lblHeader = new QLabel(pnlHeader);
    QFont hf = lblHeader->font();
    hf.setPointSize(hf.pointSize() + 4);
    lblHeader->setFont(hf);
    hl->addWidget(imgHeader);
    hl->addWidget(lblHeader, 1);
    top->addWidget(pnlHeader);

    auto* split = new QSplitter(Qt::Horizontal, this);
    auto* left = new QWidget(split);
    auto* ll = new QVBoxLayout(left);
    lblLeft = new QLabel(left);
    trackLeft = new TSelectionSlider(left);
    trackLeft->setPageStep(1);
    gridPreview = new plat::StringGrid(left);
    gridPreview->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    gridPreview->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    gridPreview->setSelectionMode(QAbstractItemView::NoSelection);
    gridPreview->setFocusPolicy(Qt::NoFocus);
    gridPreview->setFixedHeight(ScaleForDpi(34));
    gridPreview->SetDefaultRowHeight(ScaleForDpi(30));
    gridPreview->setItemDelegate(new TTrimPreviewDelegate(this, gridPreview));
    // The viewport's resizes arrive in eventFilter, where the cell widths and slider margins that
    // depend on its width are worked out again.
    gridPreview->viewport()->installEventFilter(this);
    trackRight = new TSelectionSlider(left);
    trackRight->setPageStep(1);
    lblRight = new QLabel(left);
    auto* bl = new QHBoxLayout;
    btnShortest = new QToolButton(left);
    btnShortest->setText(QStringLiteral("Shortest"));
    btnLongest = new QToolButton(left);
    btnLongest->setText(QStringLiteral("Longest"));
    for (QToolButton* b : {btnShortest, btnLongest})
        b->setCheckable(true);
    // A button group is exclusive by default, so checking Shortest releases Longest and the other
    // way round.
    auto* group = new QButtonGroup(this);
    group->addButton(btnShortest);
    group->addButton(btnLongest);
    btnLongest->setChecked(true);
    chkInverse = new QCheckBox(QStringLiteral("Inverse Trim"), left);
    btnReset = new plat::Button(QStringLiteral("Reset"), left);
    bl->addWidget(btnShortest);
    bl->addWidget(btnLongest);
    bl->addStretch(1);
    bl->addWidget(chkInverse);
    bl->addWidget(btnReset);
    lblSummary = new QLabel(left);
    lblSummary->setTextFormat(Qt::PlainText); // "&" shows as it is
    QPalette sp = lblSummary->palette();
    sp.setColor(QPalette::WindowText, QColor(47, 79, 79));
    lblSummary->setPalette(sp);
    ll->addWidget(lblLeft);
    ll->addWidget(trackLeft);
    ll->addWidget(gridPreview);
    ll->addWidget(trackRight);
    ll->addWidget(lblRight);
    ll->addLayout(bl);
    ll->addWidget(lblSummary);
    ll->addStretch(1);

    lbOutput = new QListView(split);
    fModel = new TVirtualListModel(lbOutput);
    fModel->Text = [this](int row) { return fList->GetOriginal(row); };
    lbOutput->setModel(fModel);
    // The delegate gets functions instead of values: fOptions is filled further down, and a copy
    // taken here would still be empty.
    auto* delegate = new TImportItemDelegate([this] { return fList; }, [this] { return fOptions; }, lbOutput);
    lbOutput->setItemDelegate(delegate);
    lbOutput->setUniformItemSizes(true);
    split->addWidget(left);
    split->addWidget(lbOutput);
    split->setStretchFactor(0, 3);
    split->setStretchFactor(1, 2);
    top->addWidget(split, 1);

    auto* foot = new QHBoxLayout;
    foot->setContentsMargins(8, 4, 8, 8);
    foot->addStretch(1);
    NewOkCancelButtons(this, btnOK, btnCancel,
                       {.okCaption = QStringLiteral("OK"), .cancelCaption = QStringLiteral("Cancel"), .okName = nullptr,
                        .cancelName = nullptr, .images = false});
    foot->addWidget(btnOK);
    foot->addWidget(btnCancel);
    top->addLayout(foot);

    // Creation: one update bracket so that setting the counts rebuilds nothing.
    fUpdateCount = 0;
    BeginUpdate();
    // The ranges must be set before the counts. The sliders clamp to their range, and
    // SetRightChars measures from the right slider's maximum.
    SetMaxChars(fList->MaxStringLength());
    SetLeftChars(fList->trimLeft());
    SetRightChars(fList->trimRight());
    fSavedChars = {LeftChars(), RightChars()};
    fOptions = aOptions;
    // Taken out of the dialog's own copy of the options; the caller's set is unchanged.
    fOptions -= lwioShowLineNumbers;
    fListFont = aListFont;
    lbOutput->setFont(aListFont);
    fModel->SetCount(fList->OrigCount());
    InitCaptions();
    UpdateSummary();
    EndUpdate();

    // Connected after the opening values are in place, so filling the sliders trims nothing. The
    // inverse box uses clicked, which setChecked does not raise.
    connect(trackLeft, &QSlider::valueChanged, this, [this] { LeftChanged(); });
    connect(trackRight, &QSlider::valueChanged, this, [this] { RightChanged(); });
    connect(chkInverse, &QCheckBox::clicked, this, [this] { InverseClicked(); });
    connect(btnShortest, &QToolButton::clicked, this, [this] { ShowPreview(fList->MinString()); });
    connect(btnLongest, &QToolButton::clicked, this, [this] { ShowPreview(fList->MaxString()); });
    // Each setter that really moves its slider runs a full trim. With counts 3 and 2, the list is
    // first trimmed by 0 and 2, then by 0 and 0.
    connect(btnReset, &QPushButton::clicked, this, [this] {
        SetLeftChars(0);
        SetRightChars(0);
    });
    connect(lbOutput, &QListView::clicked, this,
            [this](const QModelIndex& i) { ShowPreview(fList->GetOriginal(i.row())); });
}

TfrmTrimOutput::~TfrmTrimOutput() = default;

int TfrmTrimOutput::LeftChars() const
{
    return trackLeft->value();
}

void TfrmTrimOutput::SetLeftChars(int v)
{
    trackLeft->setValue(v);
}

// The right slider counts from its far end: at 8 with a maximum of 10, two characters are trimmed.
int TfrmTrimOutput::RightChars() const
{
    return trackRight->maximum() - trackRight->value();
}

// The slider's minimum of 1 limits the count. Asking for 10 with a maximum of 10 gives position 0,
// which is clamped to 1, so RightChars then returns 9.
void TfrmTrimOutput::SetRightChars(int v)
{
    trackRight->setValue(trackRight->maximum() - v);
}

void TfrmTrimOutput::SetMaxChars(int n)
{
    trackLeft->setRange(0, std::max(0, n - 1));
    trackRight->setRange(1, std::max(1, n));
    // Line the sliders' ends up with the preview's character cells.
    const int a = n > 0 ? trackLeft->width() / n : 0;
    // The margin is one character cell wide: a slider 400 pixels wide over 10 characters gives 40.
    // It goes on the right of the left slider, which stops at n - 1, and on the left of the right
    // slider, which starts at 1.
    trackLeft->setContentsMargins(0, 0, a, 0);
    trackRight->setContentsMargins(a, 0, 0, 0);
}

void TfrmTrimOutput::InitCaptions()
{
    chkInverse->setChecked(fList->ReverseTrim);
    // With texts of one common length the choice between shortest and longest says nothing, so
    // both buttons are hidden.
    const bool differ = fList->MinStringLength() != fList->MaxStringLength();
    btnShortest->setVisible(differ);
    btnLongest->setVisible(differ);
    setWindowTitle(kTrimService + QStringLiteral(" - ") + ApplicationTitle());
    lblHeader->setText(QStringLiteral("Remove characters from left and right"));
    const QString f = QStringLiteral("%s: move the slider to trim text from the %s");
    lblLeft->setText(plat::Format(f, QStringLiteral("LEFT"), QStringLiteral("left")));
    lblRight->setText(plat::Format(f, QStringLiteral("RIGHT"), QStringLiteral("right")));
    imgHeader->setPixmap(LinkwareImage(QStringLiteral("clipboard-cut-font"), ScaleForDpi(36)));
    ShowPreview(fList->MaxString());
    QStringList texts;
    for (int i = 0; i < fList->OrigCount(); ++i)
        texts << fList->GetString(i);
    const int sb = lbOutput->style()->pixelMetric(QStyle::PM_ScrollBarExtent);
    // Wide enough for the widest text plus a scroll bar, but capped at 320 scaled pixels so that
    // long texts do not force a wide window.
    lbOutput->setMinimumWidth(
        std::min(ScaleForDpi(320), sb + TGraphicUtils::getListBoxMaxTextWidth(*lbOutput, texts, fListFont)));
}

// The sliders protect just the longest text, so a shorter one can be used up. With a shortest text
// of 5 characters, counts of 2 and 2 show the normal line, while 2 and 3 leave nothing of it and
// bring up the message that quotes it.
void TfrmTrimOutput::UpdateSummary()
{
    if (LeftChars() + RightChars() < fList->MinStringLength())
        lblSummary->setText(plat::Format(QStringLiteral("Trimming %d from the left & %d from the right"),
                                         LeftChars(), RightChars()));
    else
        lblSummary->setText(
            plat::Format(QStringLiteral("Trimming has left insufficient characters for \"%s\""), fList->MinString()));
}

void TfrmTrimOutput::ShowPreview(const QString& text)
{
    const int longest = fList->MaxStringLength();
    gridPreview->BeginUpdate();
    gridPreview->SetRowCount(1);
    // One column for each character of the shown text. IsTrimmedColumn takes this count as the
    // text's right end, so it must match the text and not the longest one.
    gridPreview->SetColCount(longest > 0 ? int(text.size()) : 0);
    ClearStringGrid(*gridPreview, {cgoClearObjects, cgoClearTexts});
    if (longest > 0)
        for (int i = 0; i < text.size(); ++i)
            gridPreview->SetCell(i, 0, text.mid(i, 1));
    gridPreview->EndUpdate();
    // Done after the columns exist, because the widths are set column by column.
    SizePreviewColumns();
    ClearGridSelection(*gridPreview);
}

// The right count is taken from the shown text's own end. For 8 columns with counts 2 and 3,
// columns 0, 1 and 5 to 7 are trimmed; with the inverse box checked it is columns 2 to 4 instead.
bool TfrmTrimOutput::IsTrimmedColumn(int col) const
{
    const bool trimmed = col < LeftChars() || col >= gridPreview->ColCount() - RightChars();
    return chkInverse->isChecked() ? !trimmed : trimmed;
}

void TSelectionSlider::SetSelStart(int v)
{
    SetSelection(v, FSelEnd);
}

void TSelectionSlider::SetSelEnd(int v)
{
    SetSelection(FSelStart, v);
}

// Unchanged ends cause no repaint, so the handlers can set the band on every move.
void TSelectionSlider::SetSelection(int start, int end)
{
    if (start == FSelStart && end == FSelEnd)
        return;
    FSelStart = start;
    FSelEnd = end;
    update();
}

// The ends may come in either order and may lie outside the range. On a slider from 1 to 10, a
// selection of 0 to 4 becomes 1 to 4, and 0 to 1 collapses to nothing and gives an empty
// rectangle.
QRect TSelectionSlider::SelectionRect() const
{
    const int lo = std::clamp(std::min(FSelStart, FSelEnd), minimum(), maximum());
    const int hi = std::clamp(std::max(FSelStart, FSelEnd), minimum(), maximum());
    if (hi <= lo)
        return QRect();
    QStyleOptionSlider opt;
    initStyleOption(&opt);
    const QRect groove = style()->subControlRect(QStyle::CC_Slider, &opt, QStyle::SC_SliderGroove, this);
    const QRect handle = style()->subControlRect(QStyle::CC_Slider, &opt, QStyle::SC_SliderHandle, this);
    // The handle's centre travels the groove less one handle width. With a groove of 200 and a
    // handle of 20 the span is 180, and the minimum lies 10 pixels in from the groove's left edge.
    const int span = groove.width() - handle.width();
    const int x0 = groove.left() + handle.width() / 2
                 + QStyle::sliderPositionFromValue(minimum(), maximum(), lo, span, opt.upsideDown);
    const int x1 = groove.left() + handle.width() / 2
                 + QStyle::sliderPositionFromValue(minimum(), maximum(), hi, span, opt.upsideDown);
    const int h = std::max(4, groove.height() / 2);
    // An upside-down slider puts the higher value on the left, hence the smaller x as the start
    // and the absolute width.
    return QRect(std::min(x0, x1), groove.center().y() - h / 2, std::abs(x1 - x0), h);
}

void TSelectionSlider::paintEvent(QPaintEvent* e)
{
    // The slider is drawn first and the half-transparent band over it, so groove and handle still
    // show through.
    QSlider::paintEvent(e);
    const QRect band = SelectionRect();
    if (band.isEmpty())
        return;
    QPainter p(this);
    QColor c = palette().color(QPalette::Highlight);
    c.setAlpha(150);
    p.fillRect(band, c);
}

// Pushes the right slider ahead when the left one reaches it. With a longest text of 10 and the
// right slider at 6, dragging the left to 7 moves the right to 8: 7 and 2 characters go and one
// stays. The left slider ends at 9, so there is room for this push up to the maximum of 10.
void TfrmTrimOutput::LeftChanged()
{
    if (fUpdateCount > 0)
        return;
    BeginUpdate();
    // The right slider's band shows what the left one trims.
    trackRight->SetSelection(0, trackLeft->value());
    // At least one character of the longest text stays: the right slider
    // gives way.
    if (trackLeft->value() >= trackRight->value())
        trackRight->setValue(trackLeft->value() + 1);
    if (trackLeft->value() > trackLeft->SelStart())
        trackLeft->SetSelStart(trackLeft->value() + 1);
    // The list is trimmed once, after both sliders have settled, and does not see the pair in
    // between.
    EndUpdate();
    ApplyTrim();
}

// The mirror of LeftChanged. Dragging the right slider to 3 while the left stands at 5 pulls the
// left back to 2; as the right slider stops at 1, the left is not asked to go below 0.
void TfrmTrimOutput::RightChanged()
{
    if (fUpdateCount > 0)
        return;
    BeginUpdate();
    // The left slider's band shows what the right one trims.
    trackLeft->SetSelection(trackRight->value(), trackLeft->maximum());
    if (trackLeft->value() >= trackRight->value())
        trackLeft->setValue(trackRight->value() - 1);
    // Keeps this slider's own band in step with the push above. In the same example the band ended
    // at 5 and now ends at 2, where the left slider stands.
    if (trackRight->value() < trackRight->SelEnd())
        trackRight->SetSelEnd(trackRight->value() - 1);
    EndUpdate();
    ApplyTrim();
}

// The list is trimmed before UpdateFrom gets fAPI, and the summary and views come last so that
// they show the outcome of both.
void TfrmTrimOutput::ApplyTrim()
{
    fList->Trim(LeftChars(), RightChars(), fList->ReverseTrim);
    fList->UpdateFrom(fAPI);
    UpdateSummary();
    Repaint();
}

// The flag is stored on the list itself, and CloseQuery passes on whatever it finds there. That is
// why Cancel restores the counts but keeps the inverse setting.
void TfrmTrimOutput::InverseClicked()
{
    BeginUpdate();
    fList->ReverseTrim = chkInverse->isChecked();
    fList->Trim(LeftChars(), RightChars(), fList->ReverseTrim);
    EndUpdate();
    Repaint();
}

void TfrmTrimOutput::Repaint()
{
    fModel->Refresh();
    lbOutput->viewport()->update();
    gridPreview->viewport()->update();
}

// Never refuses to close. The setters run the normal handlers, which may push the sliders: saved
// counts of 6 and 5 on a longest text of 10 put the right slider at 5 and so pull the left to 4.
// The final Trim therefore takes the saved pair and not the sliders' values.
bool TfrmTrimOutput::CloseQuery()
{
    if (!isPositiveResult(GetModalResult())) {
        SetLeftChars(fSavedChars[0]);
        SetRightChars(fSavedChars[1]);
        // Both counts as they were, whatever order the sliders pushed each other in.
        fList->Trim(fSavedChars[0], fSavedChars[1], fList->ReverseTrim);
        fList->UpdateFrom(fAPI);
    }
    return true;
}

// Cells are sized for the longest text whatever text is shown, so a column keeps its place beside
// the sliders. With 400 pixels and a longest text of 10, a column is 39 wide. The lower limits of
// 1 prevent a division by zero and columns without width.
void TfrmTrimOutput::SizePreviewColumns()
{
    const int w = gridPreview->ClientWidth() / std::max(1, fList->MaxStringLength()) - 1;
    for (int i = 0; i < gridPreview->ColCount(); ++i)
        gridPreview->SetColWidth(i, std::max(1, w));
    gridPreview->viewport()->update();
}

void TfrmTrimOutput::resizeEvent(QResizeEvent* e)
{
    TBaseForm::resizeEvent(e);
    SizePreviewColumns();
    lbOutput->viewport()->update();
}

// The event is passed on after the new sizes are set, so the viewport still handles its own
// resize.
bool TfrmTrimOutput::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == gridPreview->viewport() && event->type() == QEvent::Resize) {
        SizePreviewColumns();
        // The sliders' ends line up with the first and last character cells.
        SetMaxChars(fList->MaxStringLength());
    }
    return TBaseForm::eventFilter(watched, event);
}
