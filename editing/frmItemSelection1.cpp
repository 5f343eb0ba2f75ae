/*
 * Builds a window of switch rows and keeps their states consistent as they are clicked. The
 * constructor creates header, row area and footer, stores the row data and calls MakeRows, which
 * creates the rows and fixes the window size. From then on the switches hold the live state:
 * HandleToggleSwitchClick applies the selection rules and ItemIndex reads the switches, while
 * fValues keeps the starting values. Execute wraps this in one modal call.
 */
#include "editing/frmItemSelection1.h"

#include "editing/frameItemSelect1.h"
#include "foundation/ui/Confirm.h"
#include "platform/gdi/Font.h"
#include "foundation/ui/DialogButtons.h"

#include <QFontMetrics>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace {

// The heights and borders here also enter the window height that MakeRows computes, so the layout
// and that sum must change together.
constexpr int kHeaderHeight = 41;
constexpr int kHeaderPadding = 8; // left and right
constexpr int kSpacerHeight = 4;
constexpr int kClientBorder = 4;
constexpr int kFooterHeight = 45;
constexpr int kCancelSpacer = 12;

QFont segoe(int points)
{
    QFont f(plat::ResolveFontFamily(QStringLiteral("Segoe UI")));
    f.setPointSize(points);
    return f;
}

} // namespace

TfrmItemSelection::TfrmItemSelection(QWidget* Owner, const QString& aTitle, const QStringList& aPrompts,
                                     const std::vector<bool>& aValues, const std::vector<bool>& aEnabledRows,
                                     const QString& aFalseCaption, const QString& aTrueCaption,
                                     const std::vector<plat::Color>& aLineColours)
    : TBaseForm(Owner)
{
    setObjectName(QStringLiteral("frmItemSelection"));
    // CustomizeWindowHint drops the default title bar buttons, and only the title itself is asked
    // for again.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    setWindowTitle(ApplicationTitle());
    setFont(segoe(9));
    SaveInDesktop = false;

    auto* root = new QVBoxLayout(this);
    root->setContentsMargins(0, 0, 0, 0);
    root->setSpacing(0);
    pnlheader = new plat::Panel(this);
    pnlheader->SetColor(plat::ToQColor(plat::clWindow));
    pnlheader->setFixedHeight(kHeaderHeight);
    pnlheader->setFont(segoe(13));
    auto* header = new QHBoxLayout(pnlheader);
    header->setContentsMargins(kHeaderPadding, 2, kHeaderPadding, 2);
    lblHeader = new QLabel(QStringLiteral("Select items..."), pnlheader);
    lblHeader->setAlignment(Qt::AlignCenter);
    lblHeader->setTextFormat(Qt::PlainText);
    header->addWidget(lblHeader);
    root->addWidget(pnlheader);
    root->addSpacing(kSpacerHeight);

    pnlClient = new plat::Panel(this);
    pnlClient->SetColor(plat::ToQColor(plat::clWindow));
    auto* rows = new QVBoxLayout(pnlClient);
    rows->setContentsMargins(kClientBorder, kClientBorder, kClientBorder, kClientBorder);
    rows->setSpacing(0);
    // This stretch must stay the last layout entry: it pushes the rows to the top, and MakeRows
    // inserts just before it.
    rows->addStretch();
    root->addWidget(pnlClient, 1);
    root->addSpacing(kSpacerHeight);

    pnlFooter = new plat::Panel(this);
    pnlFooter->setFixedHeight(kFooterHeight);
    auto* footer = new QHBoxLayout(pnlFooter);
    footer->setContentsMargins(kClientBorder, kClientBorder + 4, kClientBorder + 8, kClientBorder + 4);
    footer->setSpacing(0);
    footer->addStretch();
    NewOkCancelButtons(pnlFooter, btnOK, btnCancel,
                       {.okCaption = QStringLiteral("OK"), .cancelCaption = QStringLiteral("Cancel"), .okName = "btnOK"});
    btnOK->setFixedSize(75, 29);
    btnCancel->setFixedSize(75, 29);
    footer->addWidget(btnOK);
    bvCancel = new QWidget(pnlFooter);
    bvCancel->setFixedWidth(kCancelSpacer);
    footer->addWidget(bvCancel);
    footer->addWidget(btnCancel);
    root->addWidget(pnlFooter);

    // A title wider than the header widens the window.
    const int titleW = QFontMetrics(pnlheader->font()).horizontalAdvance(aTitle);
    lblHeader->setText(aTitle);
    // With the default width of 277 the title has 261 pixels; a title of 300 makes the window 316
    // wide.
    if (titleW > ClientWidth - 2 * kHeaderPadding)
        fClientWidth = titleW + 2 * kHeaderPadding;

    fPrompts = aPrompts;
    fValues = aValues;
    fEnabled = aEnabledRows;
    fToggleCaptions[0] = aFalseCaption;
    fToggleCaptions[1] = aTrueCaption;
    fLineColours = aLineColours;
    fAllowMultiSelect = false;
    SetAllowCancel(true);
    fAllowAllOff = true;
    // Comes last because it reads the captions, values, colours and width set above.
    MakeRows();
}

int TfrmItemSelection::textWidth(const QString& text) const
{
    return QFontMetrics(pnlheader->font()).horizontalAdvance(text);
}

void TfrmItemSelection::MakeRows()
{
    for (TframeItemSelect* f : fFrames)
        delete f;
    fFrames.clear();
    auto* rows = static_cast<QVBoxLayout*>(pnlClient->layout());
    int widest = 0;
    for (int i = 0; i < fPrompts.size(); ++i) {
        auto* row = new TframeItemSelect(pnlClient);
        row->setObjectName(QStringLiteral("frameRow%1").arg(i + 1));
        // Rows beyond the end of fEnabled count as enabled, so an empty vector enables them all.
        const bool enabled = size_t(i) < fEnabled.size() ? bool(fEnabled[size_t(i)]) : true;
        row->SetToggleEnabled(enabled);
        row->setFont(font());
        row->SetLineCaption(fPrompts[i]);
        row->SetOnCaption(fToggleCaptions[1]);
        row->SetOffCaption(fToggleCaptions[0]);
        // A disabled row starts off even when its stored value is true; fValues itself is not
        // changed.
        row->SetValue(enabled && GetValue(i));
        // Colours repeat when there are fewer than rows: with two colours, rows 0, 2 and 4 share
        // the first. The empty test also prevents a modulo by zero.
        if (!fLineColours.empty())
            row->SetRowColor(fLineColours[size_t(i) % fLineColours.size()]);
        row->OnClick = [this](TframeItemSelect* r) { HandleToggleSwitchClick(r); };
        // The index count() - 1 is that of the closing stretch, so rows keep the order of the
        // prompts.
        rows->insertWidget(rows->count() - 1, row);
        fFrames.push_back(row);
        widest = std::max(widest, row->CaptionWidth());
    }
    // The switches line up.
    int ideal = 0;
    // Needs a second pass, since the widest caption is known only after all rows exist.
    for (TframeItemSelect* row : fFrames) {
        row->SetCaptionWidth(widest);
        ideal = std::max(ideal, row->IdealWidth());
    }
    int clientH = ClientHeight;
    // The fixed parts add up to 41 + 45 + 8 + 8 = 102 pixels, so three rows need 102 plus three
    // times RowHeight. Without rows the default height stays.
    if (!fFrames.empty())
        clientH = kHeaderHeight + kFooterHeight + 2 * kSpacerHeight + int(fFrames.size()) * TframeItemSelect::RowHeight
            + 2 * kClientBorder;
    const int w1 = textWidth(lblHeader->text()) + 2 * kHeaderPadding;
    const int w2 = ideal + 2 * kClientBorder;
    // The result is the largest of the current width, the title's need and the rows' need. From
    // 277, with w1 at 320 and w2 at 300, it becomes 320; it never shrinks.
    if (fClientWidth < w1 && w2 < w1)
        fClientWidth = w1;
    else if (fClientWidth < w2)
        fClientWidth = w2;
    setFixedSize(fClientWidth, clientH);
}

bool TfrmItemSelection::GetValue(int index) const
{
    // An index outside the stored values reads as false, so a short vector leaves the remaining
    // rows off.
    return index >= 0 && size_t(index) < fValues.size() && fValues[size_t(index)];
}

void TfrmItemSelection::SetValue(int index, bool Value)
{
    if (index < 0)
        return;
    // Gaps are filled with false: setting index 4 on three values grows the vector to five, with
    // index 3 off.
    if (size_t(index) >= fValues.size())
        fValues.resize(size_t(index) + 1, false);
    fValues[size_t(index)] = Value;
}

int TfrmItemSelection::ItemIndex() const
{
    // Reads the switches on screen, not fValues, and gives -1 when all are off. With several on,
    // the lowest row wins.
    for (size_t i = 0; i < fFrames.size(); ++i)
        if (fFrames[i]->Value())
            return int(i);
    return -1;
}

TframeItemSelect* TfrmItemSelection::Row(int index) const
{
    return index >= 0 && size_t(index) < fFrames.size() ? fFrames[size_t(index)] : nullptr;
}

void TfrmItemSelection::SetAllowCancel(bool v)
{
    fAllowCancel = v;
    btnCancel->SetCancel(v);
    btnCancel->setVisible(v);
    // The spacer goes with the button, so OK moves to the footer's right margin.
    bvCancel->setVisible(v);
}

bool TfrmItemSelection::CloseQuery()
{
    // Without cancel only OK closes the window (not Escape, not the close box).
    return fAllowCancel || GetModalResult() == plat::mrOk;
}

// Runs after the clicked switch has changed, so row->Value() is the new state. A row switched on
// turns the others off unless multi-select is allowed. A row switched off matters only when
// all-off is forbidden: with two rows the other one comes on, so the pair acts as a toggle; with
// any other number the clicked row goes back on if none is left.
void TfrmItemSelection::HandleToggleSwitchClick(TframeItemSelect* row)
{
    if (fAllowAllOff || row->Value()) {
        if (row->Value() && !fAllowMultiSelect)
            for (TframeItemSelect* other : fFrames)
                if (other != row)
                    other->SetValue(false);
    } else if (fFrames.size() == 2) {
        (fFrames[0] == row ? fFrames[1] : fFrames[0])->SetValue(true);
    } else if (ItemIndex() < 0) {
        row->SetValue(true);
    }
    // Called after the other rows have been adjusted, so the handler sees the settled state
    // through ItemIndex.
    if (OnChange)
        OnChange(this);
}

bool TfrmItemSelection::Execute(QWidget* Owner, const QString& aTitle, const QStringList& aPrompts,
                                const std::vector<bool>& aValues, const std::vector<bool>& aEnabledRows,
                                const QString& aFalseCaption, const QString& aTrueCaption,
                                const std::vector<plat::Color>& aLineColours, bool aAllowMultiSelect,
                                bool aAllowCancel, int& aSelectedIndex, TChangeEvent handleOnChange)
{
    TfrmItemSelection w(Owner, aTitle, aPrompts, aValues, aEnabledRows, aFalseCaption, aTrueCaption, aLineColours);
    // The constructor starts with single selection and cancel allowed, so the caller's choices are
    // applied before the window is shown.
    w.SetAllowMultiSelect(aAllowMultiSelect);
    w.SetAllowCancel(aAllowCancel);
    w.OnChange = std::move(handleOnChange);
    const int r = w.ShowModal();
    if (r == plat::mrOk || r == plat::mrYes || r == plat::mrAll || r == plat::mrYesToAll) {
        // Can be -1 even on success, because all-off stays allowed here. With multi-select only
        // the first row that is on is returned; handleOnChange can inspect the others through its
        // Sender. On any other result aSelectedIndex is left untouched.
        aSelectedIndex = w.ItemIndex();
        return true;
    }
    return false;
}
