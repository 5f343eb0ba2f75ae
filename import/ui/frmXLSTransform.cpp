/*
 * Lets the user build a list of text transforms by marking character blocks in a sample and
 * transferring them. The mouse handlers of the upper TCharRow feed MarkPress, MarkMove and
 * MarkRelease, which leave one pending transform; Transfer hands it to fTransformList, and
 * RefreshTransformed asks that list for the output and shows it in the lower row. The list is the
 * caller's object and is edited in place as the user works. ChooseEntry changes which output entry
 * serves as the sample. Marked positions count from 1, cells from 0; fUpdatingUI keeps
 * programmatic ticks from passing for user input.
 */
#include "import/ui/frmXLSTransform.h"

#include "import/classCellOutput.h"
#include "import/ui/frmXLSTransformAlgorithm.h"
#include "import/ui/frmXLSTransformExclusions.h"
#include "foundation/ui/DialogButtons.h"

#include "foundation/ui/Confirm.h"
#include "foundation/classGraphicUtils.h"

#include <QAction>
#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QRadioButton>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>
#include <QWidgetAction>

namespace {

constexpr int kCellWidth = 22;
constexpr int kCellHeight = 30;
// A transform's index in the list picks its colour here, so reordering the entries recolours
// existing blocks. BlockColor wraps at 15, which must stay equal to the length of this array.
constexpr TColor kPalette[15] = {
    plat::RGB(0xFC, 0xBD, 0xAD), plat::RGB(0x9F, 0xDB, 0xFB), plat::RGB(0xDD, 0xA0, 0xDD), plat::RGB(0xD9, 0x60, 0x3B),
    plat::RGB(0x77, 0xB5, 0xFE), plat::RGB(0xEF, 0xCC, 0x00), plat::RGB(0xEE, 0x82, 0xEE), plat::RGB(0x77, 0x76, 0x96),
    plat::RGB(0x6B, 0x8E, 0x23), plat::RGB(0xF8, 0x80, 0x00), plat::RGB(0x70, 0xD8, 0x50), plat::RGB(0xE0, 0xB8, 0x40),
    plat::RGB(0xE0, 0x80, 0xFF), plat::RGB(0xCC, 0x01, 0x1D), plat::RGB(0xF4, 0xCA, 0x16)};
const QColor kOriginalBar(0xD8, 0xBF, 0xD8);

QColor TextOn(TColor fill)
{
    return TGraphicUtils::isColorDark(fill) ? Qt::white : Qt::black;
}

} // namespace

QString TransformHint(int aCount)
{
    const QString base = QStringLiteral("Manage text transformations");
    return aCount == 0 ? base : base + QStringLiteral(" (%1 items)").arg(aCount);
}

// One row of character cells: the sample ("Unchanged", where blocks are
// marked with the mouse) or the transformed text.
class TCharRow : public QWidget {
public:
    // Only the sample row can take the focus, because its key handlers must see Shift go down and
    // up. Tracking is off, so move events arrive only while a mouse button is held.
    TCharRow(TfrmXLSTransform* form, bool unchanged, QWidget* parent)
        : QWidget(parent), m_form(form), m_unchanged(unchanged)
    {
        setFixedHeight(kCellHeight + 2);
        setFocusPolicy(unchanged ? Qt::StrongFocus : Qt::NoFocus);
        setMouseTracking(false);
    }
    QString Text;                          // one character per cell
    std::vector<TBaseTransformObject*> Owners; // transformed row: the transform behind each cell
    int Cells = 1;
    void SetCells(int n)
    {
        Cells = std::max(n, 1);
        setMinimumWidth(Cells * kCellWidth + 2);
        update();
    }
    // Maps a point to a cell counted from 0, or -1 past the last one: x = 50 gives 50 / 22 = 2.
    // The mouse handlers add 1 because the form counts text positions from 1.
    int CellAt(const QPoint& p) const
    {
        const int c = p.x() / kCellWidth;
        return c >= 0 && c < Cells ? c : -1;
    }
    QRect CellRect(int c) const { return QRect(1 + c * kCellWidth, 1, kCellWidth, kCellHeight); }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.fillRect(rect(), palette().window());
        const TOutputTransformList* list = m_form->fTransformList;
        // The end lies before the start when the user drags leftwards, so the two are put in order
        // first. Both are -1 while nothing is marked, which the test lo > 0 below relies on.
        const int lo = std::min(m_form->SelStartPos, m_form->SelEndPos);
        const int hi = std::max(m_form->SelStartPos, m_form->SelEndPos);
        const bool originalHint = m_unchanged && list->Count() > 0 && m_form->fShowOriginalHint
            && m_form->fCurrent.compare(list->OriginalText(), Qt::CaseInsensitive) == 0;
        for (int c = 0; c < Cells; ++c) {
            const QRect r = CellRect(c);
            const QString ch = c < Text.size() ? QString(Text.at(c)) : QString();
            TColor fill = plat::clWindow;
            QFont f = font();
            if (m_unchanged) {
                // Cell c holds position c + 1, so marks 3 to 5 fill cells 2 to 4. The colour is
                // that of index Count(), one past the last transform and so the first index not
                // yet in use.
                if (lo > 0 && c + 1 >= lo && c + 1 <= hi)
                    fill = TfrmXLSTransform::BlockColor(list->Count());
            } else if (size_t(c) < Owners.size() && Owners[size_t(c)]) {
                fill = TfrmXLSTransform::BlockColor(list->IndexOf(Owners[size_t(c)]));
                f.setBold(dynamic_cast<TInsertCharacterTransform*>(Owners[size_t(c)]) != nullptr);
            }
            p.fillRect(r, plat::ToQColor(fill));
            p.setPen(palette().mid().color());
            p.drawRect(r.adjusted(0, 0, -1, -1));
            p.setFont(f);
            p.setPen(TextOn(fill));
            p.drawText(r, Qt::AlignCenter, ch);
            if (m_unchanged && !ch.isEmpty()) {
                // A strip along the bottom shows that a transform already uses this character, in
                // the colour that transform has in the lower row. A negative index means that none
                // claims it.
                const int t = list->IndexOfPos(c + 1, m_form->fCurrent);
                if (t >= 0)
                    p.fillRect(QRect(r.left(), r.bottom() - 3, r.width(), 4), plat::ToQColor(TfrmXLSTransform::BlockColor(t)));
                if (originalHint)
                    p.fillRect(QRect(r.left(), r.top(), r.width(), 4), kOriginalBar);
            }
        }
    }
    void mousePressEvent(QMouseEvent* e) override
    {
        if (!m_unchanged || e->button() != Qt::LeftButton)
            return;
        const int c = CellAt(e->position().toPoint());
        if (c >= 0)
            m_form->MarkPress(c + 1, e->modifiers() & Qt::ShiftModifier);
    }
    void mouseMoveEvent(QMouseEvent* e) override
    {
        const int c = CellAt(e->position().toPoint());
        if (m_unchanged && c >= 0)
            m_form->MarkMove(c + 1);
    }
    void mouseReleaseEvent(QMouseEvent* e) override
    {
        if (m_unchanged && e->button() == Qt::LeftButton)
            m_form->MarkRelease(e->modifiers());
    }
    void keyPressEvent(QKeyEvent* e) override
    {
        if (e->key() == Qt::Key_Shift)
            m_form->fShiftIsDown = true;
        QWidget::keyPressEvent(e);
    }
    void keyReleaseEvent(QKeyEvent* e) override
    {
        if (e->key() == Qt::Key_Shift)
            m_form->fShiftIsDown = false;
        QWidget::keyReleaseEvent(e);
    }

private:
    TfrmXLSTransform* m_form;
    bool m_unchanged;
};

// Wraps any index, negative ones too: 16 gives 1 and -1 gives 14. Adding 15 is needed because %
// keeps the sign of the dividend in C++.
TColor TfrmXLSTransform::BlockColor(int aIndex)
{
    return kPalette[((aIndex % 15) + 15) % 15];
}

// Stores pointers to the caller's lists and copies neither, so both must outlive the form.
// aOutputList may be null, and the methods that use it test for that; aTransformList is used
// without a test and must be valid.
TfrmXLSTransform::TfrmXLSTransform(QWidget* aOwner, TOutputTransformList* aTransformList, TOutputStrings* aOutputList,
                                   const QString& aMergeSeparator, int aLineNumber)
    : TBaseForm(aOwner), fMergeSeparator(aMergeSeparator), fOutput(aOutputList), fTransformList(aTransformList),
      fLineNumber(aLineNumber)
{
    setObjectName(QStringLiteral("frmXLSTransform"));
    setWindowTitle(ApplicationTitle());
    auto* root = new QVBoxLayout(this);
    auto* head = new QHBoxLayout;
    lblHeader = new QLabel(QStringLiteral("Select and Transfer Blocks of Characters to Transform"));
    QFont hf = lblHeader->font();
    hf.setPointSize(hf.pointSize() + 3);
    hf.setBold(true);
    lblHeader->setFont(hf);
    lblPage = new QLabel;
    head->addWidget(lblHeader, 1);
    head->addWidget(lblPage);
    root->addLayout(head);

    tbrCommands = new QToolBar(this);
    tbrCommands->setToolButtonStyle(Qt::ToolButtonTextOnly);
    struct Cmd { QAction** act; const char* caption; const char* hint; };
    const Cmd cmds[] = {
        {&actLongest, "Longest", "Use the longest item from the output as the source"},
        {&actShortest, "Shortest", ""},
        {&actOriginal, "Original", ""},
        {&actFirst, "First", "Use the first item from the output as the source"},
        {&actPrior, "Prior", ""},
        {&actNext, "Next", ""},
        {&actLast, "Last", ""},
        {&actTransfer, "Transfer", "Add the marked text to the New format below"},
        {&actInsert, "Insert...", "Insert a single character into the shuffled output"},
        {&actExclude, "Exclude", "Applies to specific range of output data"},
        {&actUndo, "Undo", ""},
        {&actClear, "Clear", "Reset and restart selection"},
    };
    for (const Cmd& c : cmds) {
        *c.act = tbrCommands->addAction(QString::fromUtf8(c.caption));
        (*c.act)->setIconText((*c.act)->text());
        (*c.act)->setToolTip(QString::fromUtf8(c.hint));
    }
    root->addWidget(tbrCommands);
    auto* instr = new QLabel(QStringLiteral("Select the block of text to appear first from the upper grid and press "
                                            "Transfer. Repeat for the second and subsequent blocks."));
    instr->setWordWrap(true);
    root->addWidget(instr);

    auto* rows = new QGridLayout;
    auto band = [](const QString& text, QColor c) {
        auto* l = new QLabel(text);
        l->setAutoFillBackground(true);
        QPalette p = l->palette();
        p.setColor(QPalette::Window, c);
        l->setPalette(p);
        l->setContentsMargins(6, 0, 6, 0);
        l->setFixedHeight(kCellHeight + 2);
        return l;
    };
    shpOriginal = new QWidget;
    shpOriginal->setFixedHeight(4);
    shpOriginal->setAutoFillBackground(true);
    QPalette op = shpOriginal->palette();
    op.setColor(QPalette::Window, kOriginalBar);
    shpOriginal->setPalette(op);
    lblOriginal = new QLabel(QStringLiteral("This is the originally transformed text"));
    rows->addWidget(shpOriginal, 0, 1);
    rows->addWidget(band(QStringLiteral("Unchanged"), Qt::yellow), 1, 0);
    grdUnchanged = new TCharRow(this, true, this);
    rows->addWidget(grdUnchanged, 1, 1, Qt::AlignLeft);
    rows->addWidget(band(QStringLiteral("Transformed"), plat::ToQColor(kPalette[0])), 2, 0);
    grdTransformed = new TCharRow(this, false, this);
    rows->addWidget(grdTransformed, 2, 1, Qt::AlignLeft);
    rows->addWidget(lblOriginal, 3, 1);
    rows->setColumnStretch(1, 1);
    root->addLayout(rows);

    auto* options = new QHBoxLayout;
    auto* checks = new QVBoxLayout;
    chkAlternate = new QCheckBox(QStringLiteral("Alternate original and transformed"));
    chkStripWhitespace = new QCheckBox(QStringLiteral("Strip whitespace from transformed"));
    chkDisable = new QCheckBox(QStringLiteral("Disable transformations"));
    for (QCheckBox* c : {chkAlternate, chkStripWhitespace, chkDisable})
        checks->addWidget(c);
    checks->addStretch();
    auto* grp = new QGroupBox(QStringLiteral("Select transformation method"));
    auto* g = new QVBoxLayout(grp);
    rbFixed = new QRadioButton(QStringLiteral("Fixed Positions"));
    rbFixed->setChecked(true);
    rbProportional = new QRadioButton(QStringLiteral("Proportional Positions"));
    rbPattern = new QRadioButton(QStringLiteral("Pattern Matched"));
    rbCrossFerrule = new QRadioButton(QStringLiteral("Cross Ferruling"));
    rbCrossFerrule->setEnabled(false);
    // Room for the longer of its two captions.
    rbCrossFerrule->setMinimumWidth(rbCrossFerrule->fontMetrics().horizontalAdvance(
                                        QStringLiteral("Cross Ferruling (recommended)")) + 32);
    for (QRadioButton* r : {rbFixed, rbProportional, rbPattern, rbCrossFerrule})
        g->addWidget(r);
    lblMoreInfo = new QLabel(QStringLiteral("<a href=\"more\">More info...</a>"));
    g->addWidget(lblMoreInfo);
    options->addLayout(checks, 1);
    options->addWidget(grp);
    root->addLayout(options);

    NewOkCancelButtons(nullptr, btnOK, btnCancel,
                       {.okCaption = QStringLiteral("OK"), .cancelCaption = QStringLiteral("Cancel"), .okName = nullptr,
                        .cancelName = nullptr, .images = false});
    btnOK->setToolTip(QStringLiteral("Accept the reformatting as shown above"));
    btnCancel->setToolTip(QStringLiteral("Close this form without saving your work"));
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    for (plat::Button* b : {btnOK, btnCancel}) {
        b->setFixedSize(96, 28);
        buttons->addWidget(b);
    }
    buttons->addStretch();
    root->addLayout(buttons);

    connect(actFirst, &QAction::triggered, this, [this] { First(); });
    connect(actPrior, &QAction::triggered, this, [this] { Prior(); });
    connect(actNext, &QAction::triggered, this, [this] { Next(); });
    connect(actLast, &QAction::triggered, this, [this] { Last(); });
    connect(actLongest, &QAction::triggered, this, [this] { Longest(); });
    connect(actShortest, &QAction::triggered, this, [this] { Shortest(); });
    connect(actOriginal, &QAction::triggered, this, [this] { Original(); });
    connect(actTransfer, &QAction::triggered, this, [this] { Transfer(); });
    connect(actUndo, &QAction::triggered, this, [this] { Undo(); });
    connect(actClear, &QAction::triggered, this, [this] { Clear(); });
    connect(actExclude, &QAction::triggered, this, [this] { Exclude(); });
    connect(actInsert, &QAction::triggered, this, [this] {
        QWidget* b = tbrCommands->widgetForAction(actInsert);
        mnuInsert->popup(b ? b->mapToGlobal(QPoint(0, b->height())) : QCursor::pos());
    });
    // The radio buttons listen to clicked, which Qt sends for user clicks but not for setChecked,
    // so SetRadioButtons can tick them without calling SetMethod.
    connect(rbFixed, &QRadioButton::clicked, this, [this] { SetMethod(ttmFixed, ttUserDefined); });
    connect(rbProportional, &QRadioButton::clicked, this, [this] { SetMethod(ttmProportional, ttUserDefined); });
    connect(rbPattern, &QRadioButton::clicked, this, [this] { SetMethod(ttmRegEx, ttUserDefined); });
    connect(rbCrossFerrule, &QRadioButton::clicked, this, [this] { SetMethod(ttmFixed, ttCrossFerrule); });
    connect(lblMoreInfo, &QLabel::linkActivated, this, [this] { MoreInfo(); });
    // toggled also fires when code calls setChecked, so this handler and the next ignore changes
    // made while fUpdatingUI is set.
    connect(chkAlternate, &QCheckBox::toggled, this, [this](bool on) {
        if (!fUpdatingUI)
            fTransformList->SetOutputMode(on ? tomOriginalAndTransformed : tomTransformed);
    });
    connect(chkStripWhitespace, &QCheckBox::toggled, this, [this](bool on) {
        if (fUpdatingUI)
            return;
        fTransformList->SetStripWhitespace(on);
        RefreshTransformed();
    });
    connect(chkDisable, &QCheckBox::toggled, this, [this](bool on) {
        grdUnchanged->setEnabled(!on);
        grdTransformed->setEnabled(!on);
    });

    Reset();
    BuildInsertMenu();
}

TfrmXLSTransform::~TfrmXLSTransform() = default;

bool TfrmXLSTransform::TransformsEnabled() const
{
    return !chkDisable->isChecked();
}

void TfrmXLSTransform::SetTransformsEnabled(bool v)
{
    chkDisable->setChecked(!v);
}

// Puts the form into its starting state, with no entry chosen and nothing marked. The index -1
// matches no entry, so the first ChooseEntry counts as a change and fills the page label.
void TfrmXLSTransform::Reset()
{
    fShowOriginalHint = fTransformList->Count() > 0;
    fOutputIndex = -1;
    SelStartPos = SelEndPos = -1;
    grdTransformed->Text = QStringLiteral(" ");
    grdTransformed->Owners.clear();
    grdTransformed->SetCells(1);
    fMouseIsDown = fShiftIsDown = fUpdatingUI = false;
    TakeSnapshot();
}

// Records the method settings before a change. MethodReaction compares the current text mode and
// user type with this record, so a snapshot taken after the change would hide it.
void TfrmXLSTransform::TakeSnapshot()
{
    fPrevTransformTextMode = fTransformList->TransformTextMode();
    fPrevUserTransformType = fTransformList->UserTransformType();
    fPrevStripWhitespace = fTransformList->StripWhitespace();
    fPrevOutputMode = fTransformList->OutputMode();
}

void TfrmXLSTransform::BuildInsertMenu()
{
    mnuInsert = new QMenu(this);
    auto* grid = new QWidget(mnuInsert);
    auto* layout = new QGridLayout(grid);
    layout->setContentsMargins(2, 2, 2, 2);
    layout->setSpacing(0);
    int col = -1, row = 0;
    for (int code = 32; code <= 126; ++code) {
        QString caption;
        // Qt takes a single & in a caption as a shortcut mark, so the ampersand is doubled; space
        // and dash get words because they are hard to make out on a button.
        if (code == 32)
            caption = QStringLiteral("(Space)");
        else if (code == 38)
            caption = QStringLiteral("&&");
        else if (code == 45)
            caption = QStringLiteral("- (Dash)");
        else
            caption = QString(QChar(code));
        auto* a = new QAction(caption, this);
        a->setData(code);
        // A new column every 12 codes after the space.
        const bool columnBreak = code != 32 && (code - 32) % 12 == 0;
        a->setProperty("ColumnBreak", columnBreak);
        // Column 0 holds codes 32 to 43, the next starts at 44, and the last of the 8 columns
        // holds the 11 codes 116 to 126.
        if (code == 32 || columnBreak) {
            ++col;
            row = 0;
        }
        connect(a, &QAction::triggered, this, [this, code] {
            // The clicked action belongs to a tool button and not to the menu, so the menu must be
            // closed here.
            mnuInsert->close();
            InsertCharacter(QChar(code));
        });
        auto* b = new QToolButton(grid);
        b->setDefaultAction(a);
        b->setAutoRaise(true);
        b->setMinimumWidth(64);
        b->setToolButtonStyle(Qt::ToolButtonTextOnly);
        layout->addWidget(b, row++, col);
        fInsertActions.push_back(a);
    }
    auto* wa = new QWidgetAction(mnuInsert);
    wa->setDefaultWidget(grid);
    mnuInsert->addAction(wa);
}

void TfrmXLSTransform::showEvent(QShowEvent* e)
{
    int w = 0;
    for (QAction* a : tbrCommands->actions())
        if (QWidget* b = tbrCommands->widgetForAction(a))
            w += b->sizeHint().width() + tbrCommands->layout()->spacing();
    setMinimumWidth(w + 48);
    const int n = fOutput ? fOutput->Count() : 0;
    if (n == 0) {
        SetSample(QString());
    } else {
        fLongestIndex = fShortestIndex = 0;
        for (int i = 0; i < n; ++i) {
            if (fOutput->Strings(i) == fOutput->Longest()) {
                fLongestIndex = i;
                break;
            }
        }
        for (int i = 0; i < n; ++i)
            if (fOutput->Strings(i) == fOutput->Shortest()) {
                fShortestIndex = i;
                break;
            }
        int sample = fLongestIndex;
        // With transforms present the form opens on the text they were made from, so that their
        // strips fit the sample; if no entry has that text, entry 0 is taken.
        if (fTransformList->Count() > 0) {
            sample = 0;
            for (int i = 0; i < n; ++i)
                if (fOutput->Strings(i) == fTransformList->OriginalText()) {
                    sample = i;
                    break;
                }
        }
        // ChooseEntry turns the hint on, so the earlier value is put back: a form built without
        // transforms draws no original bar in the sample row until an entry is chosen again.
        const bool hint = fShowOriginalHint;
        ChooseEntry(sample);
        fShowOriginalHint = hint;
        grdUnchanged->SetCells(int(fOutput->Longest().size()));
    }
    {
        fUpdatingUI = true;
        chkAlternate->setChecked(fTransformList->OutputMode() == tomOriginalAndTransformed);
        chkStripWhitespace->setChecked(fTransformList->StripWhitespace());
        SetRadioButtons();
        fUpdatingUI = false;
    }
    FitWidth();
    UpdateCommands();
    TBaseForm::showEvent(e);
}

// Widens the window to fit the widest row, counted as at least 10 cells, and never shrinks it: 20
// cells ask for 20 * 22 + 140 = 580 pixels.
void TfrmXLSTransform::FitWidth()
{
    const int cells = std::max({10, fOutput ? int(fOutput->Longest().size()) : 0, grdTransformed->Cells});
    grdUnchanged->SetCells(std::max(grdUnchanged->Cells, int(fCurrent.size())));
    const int want = cells * kCellWidth + 140;
    if (width() < want)
        resize(want, height());
}

void TfrmXLSTransform::UpdateCommands()
{
    const bool any = fOutput && fOutput->Count() > 0;
    for (QAction* a : {actFirst, actLast, actLongest, actPrior, actNext})
        a->setEnabled(any);
    actShortest->setEnabled(any);
    actTransfer->setEnabled(!fCurrent.isEmpty());
    actInsert->setEnabled(!fCurrent.isEmpty());
}

// Indexes out of range are ignored, which Last relies on when it passes -1 for an empty output.
// Choosing the current entry again skips the recount but still refreshes the sample.
void TfrmXLSTransform::ChooseEntry(int aIndex)
{
    if (!fOutput || aIndex < 0 || aIndex >= fOutput->Count())
        return;
    if (aIndex != fOutputIndex) {
        fOutputIndex = aIndex;
        fCellCount = 0;
        if (auto* cells = dynamic_cast<TOutputCellList*>(fOutput->Objects(aIndex)))
            for (TObjectBase* o : cells->Items)
                fCellCount += dynamic_cast<TSelectedCell*>(o) != nullptr;
        lblPage->setText(QStringLiteral("%1/%2").arg(aIndex + 1).arg(fOutput->Count()));
    }
    SetSample(fOutput->Strings(aIndex));
    fShowOriginalHint = true;
    UpdateCommands();
}

void TfrmXLSTransform::SetSample(const QString& aText)
{
    if (aText != fCurrent || grdUnchanged->Text != aText) {
        fCurrent = aText;
        grdTransformed->SetCells(int(aText.size()));
        grdUnchanged->Text = aText;
        grdUnchanged->SetCells(std::max(grdUnchanged->Cells, int(aText.size())));
    }
    const bool original = fCurrent.compare(fTransformList->OriginalText(), Qt::CaseInsensitive) == 0;
    shpOriginal->setVisible(original);
    lblOriginal->setVisible(original);
    RefreshTransformed();
    FitWidth();
}

void TfrmXLSTransform::First() { ChooseEntry(0); }
void TfrmXLSTransform::Last() { ChooseEntry(fOutput ? fOutput->Count() - 1 : -1); }
void TfrmXLSTransform::Prior()
{
    if (fOutputIndex > 0)
        ChooseEntry(fOutputIndex - 1);
}
void TfrmXLSTransform::Next()
{
    if (fOutput && fOutputIndex < fOutput->Count() - 1)
        ChooseEntry(fOutputIndex + 1);
}
void TfrmXLSTransform::Longest() { ChooseEntry(fLongestIndex); }
void TfrmXLSTransform::Shortest() { ChooseEntry(fShortestIndex); }

// Goes back to the first entry whose text equals the list's original text exactly. If transforms
// exist but no entry matches, a message says that the text is gone; with no transforms or no
// original text, the message explains the button.
void TfrmXLSTransform::Original()
{
    const QString caption = ApplicationTitle() + QStringLiteral(": Spreadsheet Importer");
    const QString header = QStringLiteral("Transformations");
    const QString original = fTransformList->OriginalText();
    if (fTransformList->Count() > 0 && !original.isEmpty()) {
        for (int i = 0; fOutput && i < fOutput->Count(); ++i)
            if (fOutput->Strings(i) == original) {
                ChooseEntry(i);
                return;
            }
        ShowInfo(QStringLiteral("The \"original\" text no longer exists in the selected cells"), header, caption);
        return;
    }
    ShowInfo(QStringLiteral("The \"original\" navigation button will return you to the text you used as the source "
                            "of transformations"),
             header, caption);
}

void TfrmXLSTransform::DiscardPending()
{
    fCurrentTrans.reset();
    SelStartPos = SelEndPos = -1;
}

// Starts a marking at aPos, or with Shift moves only the end of the present one. A finished block
// still waiting for Transfer is dropped first; that sets the start to -1, so aPos becomes the
// start even with Shift down.
void TfrmXLSTransform::MarkPress(int aPos, bool aShift)
{
    if (aShift)
        fShiftIsDown = true;
    if (!fMouseIsDown && fCurrentTrans)
        DiscardPending();
    fMouseIsDown = true;
    if (!fShiftIsDown || SelStartPos < 0)
        SelStartPos = aPos;
    SelEndPos = aPos;
    grdUnchanged->update();
}

void TfrmXLSTransform::MarkMove(int aPos)
{
    // Positions past the end of the sample are refused, so the end stays at the last good cell
    // when the drag runs into the empty cells.
    if (!fMouseIsDown || aPos < 1 || aPos > fCurrent.size())
        return;
    SelEndPos = aPos;
    grdUnchanged->update();
}

// Turns the marked range into the pending transform; the list changes only when Transfer is
// called. A press at 5 dragged back to 2 sets tsmReverse and is swapped to 2..5, giving start 2,
// length 4 and the sample text mid(1, 4). Ctrl adds upper case, Alt lower case, and Ctrl wins if
// both are held. Nothing is built with Shift down or when the press fell behind the end of the
// text.
void TfrmXLSTransform::MarkRelease(Qt::KeyboardModifiers aMods)
{
    if (fMouseIsDown && !fShiftIsDown && !(aMods & Qt::ShiftModifier) && SelStartPos >= 1
        && SelStartPos <= fCurrent.size()) {
        auto t = std::make_unique<TPositionalTransform>();
        TTransformStringManipulations m;
        if (SelEndPos < SelStartPos) {
            m += tsmReverse;
            std::swap(SelStartPos, SelEndPos);
        }
        if (aMods & Qt::ControlModifier)
            m += tsmUpper;
        else if (aMods & Qt::AltModifier)
            m += tsmLower;
        t->SetStringManipulations(m);
        SelEndPos = std::min(SelEndPos, int(fCurrent.size()));
        t->SetStartPos(SelStartPos);
        t->SetLen(SelEndPos - SelStartPos + 1);
        t->SetTargetPos(NextTargetPos());
        t->SetOriginalText(fCurrent);
        t->SetSampleText(fCurrent.mid(SelStartPos - 1, SelEndPos - SelStartPos + 1));
        fCurrentTrans = std::move(t);
    }
    fMouseIsDown = false;
    fShiftIsDown = false;
    grdUnchanged->update();
}

// Gives the index just after the last cell that a transform owns, so that new text is added at the
// end. Owners in cells 0 to 3 give 4; cells without an owner at the end are skipped, and a row
// with no owners gives 0.
int TfrmXLSTransform::NextTargetPos() const
{
    for (int c = int(grdTransformed->Owners.size()) - 1; c >= 0; --c)
        if (grdTransformed->Owners[size_t(c)])
            return c + 1;
    return 0;
}

void TfrmXLSTransform::Transfer()
{
    if (fCurrent.isEmpty() || !fCurrentTrans)
        return;
    TakeSnapshot();
    // release() gives the object to the list and leaves fCurrentTrans null, so a second Transfer
    // does nothing until another block is marked.
    fTransformList->Add(fCurrentTrans.release());
    RefreshTransformed();
    SelStartPos = SelEndPos = -1;
    grdUnchanged->update();
    grdTransformed->update();
}

// Adds a single character after the last owned cell, with no marked block needed. The target must
// be read before the refresh rebuilds Owners. Any block still waiting for Transfer is dropped.
void TfrmXLSTransform::InsertCharacter(QChar aChar)
{
    if (fCurrent.isEmpty())
        return;
    auto* t = new TInsertCharacterTransform;
    t->SetTargetPos(NextTargetPos());
    t->SetOriginalText(fCurrent);
    t->SetText(QString(aChar));
    fTransformList->Add(t);
    DiscardPending();
    RefreshTransformed();
    grdUnchanged->update();
    grdTransformed->update();
}

void TfrmXLSTransform::Undo()
{
    if (fTransformList->Count() == 0)
        return;
    fTransformList->Remove(fTransformList->items(fTransformList->Count() - 1));
    // Owners still points to the removed transform at this stage, so it has to be rebuilt before
    // the row is painted again.
    RefreshTransformed();
    grdUnchanged->update();
}

// Clears the text and owners but keeps the cell count, so the lower row keeps its width and shows
// blank cells. Owners must go whenever the list is emptied, as its pointers refer to the list's
// items.
void TfrmXLSTransform::EmptyTransformed()
{
    fArray.clear();
    grdTransformed->Text.clear();
    grdTransformed->Owners.clear();
    fOutputText.clear();
    grdTransformed->update();
}

void TfrmXLSTransform::Clear()
{
    fTransformList->Clear();
    EmptyTransformed();
    grdUnchanged->update();
    MethodReaction();
}

// Rebuilds the lower row from the list for the current sample; it has to run after an edit of the
// list. Both paths let MethodReaction bring the controls in line.
void TfrmXLSTransform::RefreshTransformed()
{
    if (fTransformList->Count() == 0) {
        EmptyTransformed();
        MethodReaction();
        grdUnchanged->update();
        return;
    }
    TTransformOwnerMap map;
    const QString text = fTransformList->GetOutput(fCurrent, std::max(fOutputIndex, 0), map);
    fOutputText = text;
    // The owner range copied below runs to text.size(), so a shorter map is padded with null: 6
    // characters and 4 owners give 2 cells without an owner.
    if (map.size() < size_t(text.size()))
        map.resize(size_t(text.size()), nullptr);
    fArray = map;
    grdTransformed->Text = text;
    grdTransformed->Owners.assign(fArray.begin(), fArray.begin() + text.size());
    // Uses the longer of the two texts, so the lower row does not become shorter than the sample:
    // 3 characters from a sample of 8 still give 8 cells.
    grdTransformed->SetCells(std::max(int(text.size()), int(fCurrent.size())));
    MethodReaction();
    grdUnchanged->update();
}

// Shows the list's method on the buttons. The user type decides first: SetMethod stores cross
// ferruling together with ttmFixed, so the other three buttons also require ttUserDefined, or
// Fixed would be ticked with it.
void TfrmXLSTransform::SetRadioButtons()
{
    const bool can = fTransformList->CanCrossFerrule();
    const TUserTransformType user = fTransformList->UserTransformType();
    const TTransformTextMode mode = fTransformList->TransformTextMode();
    rbCrossFerrule->setEnabled(can);
    rbCrossFerrule->setText(can ? QStringLiteral("Cross Ferruling (recommended)")
                                : QStringLiteral("Cross Ferruling (not detected)"));
    // Exclusive radio buttons cannot all be unticked: switch that off while setting them.
    auto* group = rbFixed->parentWidget();
    for (QRadioButton* r : {rbFixed, rbProportional, rbPattern, rbCrossFerrule})
        r->setAutoExclusive(false);
    rbCrossFerrule->setChecked(user == ttCrossFerrule);
    rbFixed->setChecked(mode == ttmFixed && user == ttUserDefined);
    rbProportional->setChecked(mode == ttmProportional && user == ttUserDefined);
    rbPattern->setChecked(mode == ttmRegEx && user == ttUserDefined);
    for (QRadioButton* r : {rbFixed, rbProportional, rbPattern, rbCrossFerrule})
        r->setAutoExclusive(true);
    (void)group;
}

// Ticks the radio buttons and, when the method differs from the snapshot, adapts the options to
// cross ferruling: original and transformed text alternate if fAutoInterleaveCrossFerruled is set,
// and whitespace stripping goes off. Other methods leave both options alone.
void TfrmXLSTransform::MethodReaction()
{
    if (fUpdatingUI)
        return;
    // Acts as a lock: unticking chkStripWhitespace fires a handler that would otherwise call
    // RefreshTransformed and so come back here.
    fUpdatingUI = true;
    SetRadioButtons();
    if (fTransformList->TransformTextMode() != fPrevTransformTextMode
        || fTransformList->UserTransformType() != fPrevUserTransformType) {
        const bool cross = fTransformList->UserTransformType() == ttCrossFerrule;
        if (fTransformList->OutputMode() == tomTransformed && cross && fAutoInterleaveCrossFerruled) {
            fTransformList->SetOutputMode(tomOriginalAndTransformed);
            chkAlternate->setChecked(true);
        }
        if (fTransformList->StripWhitespace() && cross) {
            fTransformList->SetStripWhitespace(false);
            chkStripWhitespace->setChecked(false);
        }
    }
    fUpdatingUI = false;
}

// A method picked by radio button or in the More info dialog comes through here. The snapshot has
// to precede the two setters, or MethodReaction would see no difference.
void TfrmXLSTransform::SetMethod(TTransformTextMode aMode, TUserTransformType aUser)
{
    TakeSnapshot();
    fTransformList->SetTransformTextMode(aMode);
    fTransformList->SetUserTransformType(aUser);
    RefreshTransformed();
}

void TfrmXLSTransform::MoreInfo()
{
    TfrmXLSTransformAlgorithm dlg(nullptr);
    dlg.SetTransformTextMode(fTransformList->TransformTextMode());
    dlg.SetUserMode(fTransformList->UserTransformType());
    dlg.SetCanCrossFerrule(fTransformList->CanCrossFerrule());
    if (dlg.ShowModal() == plat::mrOk)
        SetMethod(dlg.TransformTextMode(), dlg.UserMode());
}

void TfrmXLSTransform::Exclude()
{
    QStringList entries;
    if (fOutput)
        entries = fOutput->ToStringList();
    // The dialog is given the list itself and its result is not looked at, so the lower row is
    // rebuilt even after a cancel.
    TfrmXLSTransformExclusions dlg(this, entries, fTransformList, fLineNumber);
    dlg.ShowModal();
    RefreshTransformed();
}

// Asks before closing without OK if the list was modified; a No keeps the form open. The modified
// flag is cleared on each close that goes ahead, with OK or without. The edits are already in the
// caller's list at this point, whatever the answer.
bool TfrmXLSTransform::CloseQuery()
{
    if (GetModalResult() != plat::mrOk && fTransformList->Modified()
        && !ConfirmYesNo(QStringLiteral("Do you want to cancel your changes?"), QString(), QString(), false))
        return false;
    fTransformList->SetModified(false);
    return true;
}
