/*
 * Binds a form to a TSeqData: edits go into data, and RefreshPreview then renders the first and
 * last value and the count again. DoShow copies data to oData before LoadControls fills the boxes,
 * which gives Reset and Cancel something to go back to. LockChanges is shared by LoadControls and
 * the change handlers and keeps the boxes from writing back while they are being filled.
 * CloseQuery restores data on anything but OK; on OK it checks the count and the overwriting of
 * existing lines.
 */
#include "editing/frmSequence.h"

#include "editing/EditingControls.h"
#include "editing/EditingShell.h"
#include "foundation/ui/QzToggleButton.h"
#include "foundation/ui/ButtonImages.h"
#include "foundation/ui/Confirm.h"
#include "foundation/ProductInfo.h"
#include "foundation/classGraphicUtils.h"
#include "import/classSequencer.h"
#include "platform/gdi/Font.h"

#include <QCheckBox>
#include <QEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QSpinBox>
#include <QVBoxLayout>

namespace {

// The buddy is what makes the marked letter work: its Alt key moves the focus to that control.
QLabel* seqLabel(const QString& text, QWidget* buddy, QWidget* parent)
{
    auto* l = new QLabel(text, parent);
    l->setBuddy(buddy);
    return l;
}

// The range starts at 1, so a step or repeat of 0 cannot come from these boxes.
QSpinBox* seqSpin(QWidget* parent, int maximum, const char* name)
{
    auto* s = new QSpinBox(parent);
    s->setObjectName(QString::fromLatin1(name));
    s->setRange(1, maximum);
    s->setContextMenuPolicy(Qt::NoContextMenu);
    s->setFixedWidth(70);
    return s;
}

// Base is the background of the edit. An edit that is switched off takes the button face colour
// and so blends into the panel.
void colourEdit(QLineEdit* e, bool enabled)
{
    QPalette p = e->palette();
    p.setColor(QPalette::Base, plat::ToQColor(enabled ? plat::clWindow : plat::clBtnFace));
    e->setPalette(p);
}

} // namespace

TfrmSequence::TfrmSequence(QWidget* AOwner) : TBaseForm(AOwner)
{
    setObjectName(QStringLiteral("frmSequence"));
    setWindowTitle(QStringLiteral("Sequence"));
    SaveInDesktop = false;
    QFont f(plat::ResolveFontFamily(QStringLiteral("Segoe UI")));
    f.setPointSize(9);
    setFont(f);

    auto* root = new QVBoxLayout(this);
    root->setContentsMargins(0, 0, 0, 0);
    root->setSpacing(0);
    // The window takes its size from the layout and cannot be resized by hand, so it shrinks and
    // grows as panels are hidden and shown.
    root->setSizeConstraint(QLayout::SetFixedSize);

    pnlTop = NewHeaderBand(this, QStringLiteral("Sequence"), 14, lblHeader);
    root->addWidget(pnlTop);

    pnlSequence = new plat::Panel(this);
    auto* seq = new QGridLayout(pnlSequence);
    seq->setContentsMargins(12, 10, 12, 4);
    seq->setHorizontalSpacing(8);
    edStart = new QLineEdit(pnlSequence);
    edStart->setObjectName(QStringLiteral("edStart"));
    edEnd = new QLineEdit(pnlSequence);
    edEnd->setObjectName(QStringLiteral("edEnd"));
    edPrefix = new QLineEdit(pnlSequence);
    edPrefix->setObjectName(QStringLiteral("edPrefix"));
    edSuffix = new QLineEdit(pnlSequence);
    edSuffix->setObjectName(QStringLiteral("edSuffix"));
    seq->addWidget(seqLabel(QStringLiteral("&From:"), edStart, pnlSequence), 0, 0);
    seq->addWidget(edStart, 0, 1);
    seq->addWidget(seqLabel(QStringLiteral("&To:"), edEnd, pnlSequence), 0, 2);
    seq->addWidget(edEnd, 0, 3);
    seq->addWidget(seqLabel(QStringLiteral("&Prefix"), edPrefix, pnlSequence), 1, 0);
    seq->addWidget(edPrefix, 1, 1);
    seq->addWidget(seqLabel(QStringLiteral("Suffi&x"), edSuffix, pnlSequence), 1, 2);
    seq->addWidget(edSuffix, 1, 3);
    root->addWidget(pnlSequence);

    pnlRules = new plat::Panel(this);
    auto* rules = new QHBoxLayout(pnlRules);
    rules->setContentsMargins(12, 4, 12, 4);
    // Both names point to the same spin box; a change through one is a change to the other.
    edStepby = udStepby = seqSpin(pnlRules, 1000, "udStepby");
    edRept = udRept = seqSpin(pnlRules, 100, "udRept");
    udRept->setToolTip(QStringLiteral("Repeat 'n' times"));
    rules->addWidget(seqLabel(QStringLiteral("&Step:"), edStepby, pnlRules));
    rules->addWidget(edStepby);
    rules->addSpacing(16);
    rules->addWidget(seqLabel(QStringLiteral("&Repeat:"), edRept, pnlRules));
    rules->addWidget(edRept);
    rules->addStretch();
    root->addWidget(pnlRules);

    pnlFrontFill = new plat::Panel(this);
    auto* options = new QVBoxLayout(pnlFrontFill);
    options->setContentsMargins(12, 2, 12, 2);
    cbxFrontFill = new QCheckBox(QStringLiteral("Front fill values"), pnlFrontFill);
    cbxFrontFill->setToolTip(QStringLiteral("Check this to front fill leading digits to short output values"));
    // Off at first, so that 1 to 100 previews as 1 and 100.
    cbxFrontFill->setChecked(false);
    options->addWidget(cbxFrontFill);
    cbxCogged = new QCheckBox(QStringLiteral("Repeat cycle for &each cell"), pnlFrontFill);
    cbxCogged->setToolTip(QStringLiteral("This sequence repeats to the end for each data item"));
    options->addWidget(cbxCogged);
    root->addWidget(pnlFrontFill);

    pnlAddToStream = new plat::Panel(this);
    auto* add = new QHBoxLayout(pnlAddToStream);
    add->setContentsMargins(12, 2, 12, 2);
    chkAddToStream = new TQzToggleButton(pnlAddToStream);
    chkAddToStream->setObjectName(QStringLiteral("chkAddToStream"));
    chkAddToStream->setText(QStringLiteral("Add to Stream"));
    chkAddToStream->setFixedSize(110, 28);
    add->addWidget(chkAddToStream);
    add->addStretch();
    root->addWidget(pnlAddToStream);

    pnlOutput = new plat::Panel(this);
    auto* out = new QGridLayout(pnlOutput);
    out->setContentsMargins(12, 6, 12, 6);
    lblFrom = new QLabel(pnlOutput);
    lblFrom->setObjectName(QStringLiteral("lblFrom"));
    lblTo = new QLabel(pnlOutput);
    lblTo->setObjectName(QStringLiteral("lblTo"));
    QFont pf = f;
    pf.setBold(true);
    lblFrom->setFont(pf);
    lblTo->setFont(pf);
    // The preview holds text typed by the user. Without this, QLabel could take a prefix such as
    // "<b>" for markup and not show it.
    lblFrom->setTextFormat(Qt::PlainText);
    lblTo->setTextFormat(Qt::PlainText);
    lblOutput = new QLabel(pnlOutput);
    lblOutput->setObjectName(QStringLiteral("lblOutput"));
    out->addWidget(lblFrom, 0, 0);
    out->addWidget(new QLabel(QStringLiteral("\u2192"), pnlOutput), 0, 1, Qt::AlignCenter);
    out->addWidget(lblTo, 0, 2);
    out->addWidget(lblOutput, 1, 0, 1, 3);
    out->setColumnStretch(0, 1);
    out->setColumnStretch(2, 1);
    root->addWidget(pnlOutput);

    pnlButtons = new plat::Panel(this);
    auto* buttons = new QHBoxLayout(pnlButtons);
    buttons->setContentsMargins(8, 6, 8, 8);
    auto button = [this](const QString& text, int image) {
        auto* b = new plat::Button(text, pnlButtons);
        b->setFixedSize(86, 30);
        // A negative image number gives a button with text only, as for the tutorial.
        if (image >= 0)
            TBtnImageChanger::SetButtonGlyph(b, image);
        return b;
    };
    btnOK = button(QStringLiteral("&OK"), 34);
    btnOK->SetModalResult(plat::mrOk);
    btnOK->setDefault(true);
    btnReset = button(QStringLiteral("&Reset"), 37);
    btnCancel = button(QStringLiteral("&Cancel"), 29);
    btnCancel->SetModalResult(plat::mrCancel);
    btnCancel->SetCancel(true);
    btnTutorial = button(QStringLiteral("&Tutorial"), -1);
    // The three gaps between the four buttons share the width left.
    buttons->addWidget(btnOK);
    buttons->addStretch();
    buttons->addWidget(btnReset);
    buttons->addStretch();
    buttons->addWidget(btnCancel);
    buttons->addStretch();
    buttons->addWidget(btnTutorial);
    root->addWidget(pnlButtons);
    // Also sets the least width of the form. The margins take 16 and the four buttons 4 x 86 =
    // 344, which leaves 40, or about 13 for each of the three gaps.
    pnlButtons->setFixedWidth(400);

    data = std::make_unique<TSeqData>();
    oData = std::make_unique<TSeqData>();
    // Both objects get the defaults and the base worked out from them, so each holds a usable
    // sequence before the first show. SetBase needs the start and end texts that Init sets, so it
    // comes second.
    for (TSeqData* d : {data.get(), oData.get()}) {
        d->Init();
        d->SetBase(d->FStart, d->FEnd);
        d->SetFrontFill(cbxFrontFill->isChecked());
    }
    SetShowAddToStream(false);
    cbxCogged->hide();
    SetHeaderColor(FHeaderColor);

    // Connected last, so that setting up the controls above does not run any handler.
    connect(edStart, &QLineEdit::textChanged, this, [this] { StartEndChanged(); });
    connect(edEnd, &QLineEdit::textChanged, this, [this] { StartEndChanged(); });
    // valueChanged and textChanged also fire when the code sets a box, so these handlers test
    // LockChanges. The check boxes below use clicked, which setChecked does not emit, and need no
    // such test.
    connect(udStepby, &QSpinBox::valueChanged, this, [this](int v) {
        if (LockChanges)
            return;
        data->FStep = v;
        RefreshPreview();
    });
    connect(udRept, &QSpinBox::valueChanged, this, [this](int v) {
        if (LockChanges)
            return;
        data->FRepeat = v;
        RefreshPreview();
    });
    connect(edPrefix, &QLineEdit::textChanged, this, [this](const QString& t) {
        if (LockChanges)
            return;
        data->SetPrefix(t);
        RefreshPreview();
    });
    connect(edSuffix, &QLineEdit::textChanged, this, [this](const QString& t) {
        if (LockChanges)
            return;
        data->SetSuffix(t);
        RefreshPreview();
    });
    connect(cbxCogged, &QCheckBox::clicked, this, [this] {
        data->SetIsCogged(cbxCogged->isChecked());
        RefreshPreview();
    });
    connect(cbxFrontFill, &QCheckBox::clicked, this, [this] {
        data->SetFrontFill(cbxFrontFill->isChecked());
        // Written to both objects, so that the latest choice of front fill lasts when Reset or
        // Cancel copies oData back.
        oData->SetFrontFill(cbxFrontFill->isChecked());
        RefreshPreview();
    });
    btnReset->OnClick = [this] { Reset(); };
    btnTutorial->OnClick = [] { EditingShell().ShowVideo(QStringLiteral("QZ_LINES.mp4")); };
    // The filter watches these two boxes for the loss of focus.
    for (QSpinBox* s : {udStepby, udRept})
        s->installEventFilter(this);
}

// Defined here, where TSeqData is a complete type: the header only declares it, and unique_ptr
// needs the full type to delete it.
TfrmSequence::~TfrmSequence() = default;

// The filter sees the event before the box does, while cleanText is still what the user left
// there. The event is then passed on, so the box does its own work on losing the focus.
bool TfrmSequence::eventFilter(QObject* o, QEvent* e)
{
    // A step or repeat box left empty shows 1.
    if (e->type() == QEvent::FocusOut)
        if (auto* s = qobject_cast<QSpinBox*>(o); s && s->cleanText().trimmed().isEmpty())
            s->setValue(1);
    return TBaseForm::eventFilter(o, e);
}

bool TfrmSequence::ShowAddToStream() const
{
    // isHidden tells what was asked for, even before the window is on screen; isVisible would be
    // false until then.
    return !pnlAddToStream->isHidden();
}

void TfrmSequence::SetShowAddToStream(bool v)
{
    pnlAddToStream->setVisible(v);
    if (!v)
        chkAddToStream->SetChecked(false);
}

bool TfrmSequence::AddToStream() const
{
    return chkAddToStream->Checked();
}

// The title turns white on a dark band and black on a light one, so it stays readable with any
// colour the caller gives.
void TfrmSequence::SetHeaderColor(plat::Color aColor)
{
    FHeaderColor = aColor;
    pnlTop->SetColor(plat::ToQColor(aColor));
    QPalette p = lblHeader->palette();
    p.setColor(QPalette::WindowText, TGraphicUtils::isColorDark(aColor) ? Qt::white : Qt::black);
    lblHeader->setPalette(p);
}

bool TfrmSequence::FillOption(bool onoff)
{
    const bool was = !pnlFrontFill->isHidden();
    // The panel also holds the "Repeat cycle" box, so hiding it takes both choices away. The
    // earlier state is returned so that a caller can put it back.
    pnlFrontFill->setVisible(onoff);
    return was;
}

void TfrmSequence::DoShow()
{
    // Must come before LoadControls, which seeds data again and may change its prefix, suffix,
    // step and repeat. oData thus keeps exactly what the caller gave.
    oData->SetFrom(*data);
    LoadControls();
    TBaseForm::DoShow();
    edStart->setFocus();
}

void TfrmSequence::LoadControls()
{
    // Held until all boxes are filled. Otherwise the first setText would run StartEndChanged,
    // which would copy the still old text of the other box into data.
    LockChanges = true;
    edStart->setText(data->FStart);
    edEnd->setText(data->FEnd);
    // Seeding from the bare start and end texts takes their prefix and
    // suffix again; texts without any keep the ones the caller gave.
    const QString keptPrefix = data->sPrefix, keptSuffix = data->sSuffix;
    // With an empty or equal pair, such as "5" and "5", whatever Seed sets for prefix and suffix
    // stands and the caller's are not put back.
    const bool toDefaults =
        edStart->text().isEmpty() || edEnd->text().isEmpty() || edStart->text() == edEnd->text();
    data->Seed(edStart->text(), edEnd->text());
    // The caller's pair returns only as a whole: if Seed found a prefix but no suffix, both stay
    // as Seed left them. For "1" to "10" with a caller's prefix "X", a Seed that finds neither
    // gets "X" back.
    if (!toDefaults && data->FAllowPrefSuff && data->sPrefix.isEmpty() && data->sSuffix.isEmpty()) {
        data->sPrefix = keptPrefix;
        data->sSuffix = keptSuffix;
    }
    edPrefix->setText(data->sPrefix);
    edSuffix->setText(data->sSuffix);
    // The boxes show the sequence's own step and repeat (at least 1).
    udStepby->setValue(std::max(1, data->FStep));
    udRept->setValue(std::max(1, data->FRepeat));
    // Read back from the boxes because they limit the value: a step of 5000 becomes 1000 and a
    // repeat of 0 becomes 1. The handlers are locked here and would not store it.
    data->FStep = udStepby->value();
    data->FRepeat = udRept->value();
    cbxFrontFill->setVisible(true);
    cbxFrontFill->setChecked(data->FrontFill());
    cbxCogged->setVisible(fShowCogged);
    cbxCogged->setChecked(data->IsCogged());
    // Step and repeat are offered under the same condition as prefix and suffix; those stay in
    // view but cannot be edited.
    pnlRules->setVisible(data->FAllowPrefSuff);
    const TOEMVersion brand = CurrentOEMVersion();
    btnTutorial->setVisible(brand == oemQz || brand == oemQzLaser);
    for (QLineEdit* e : {edPrefix, edSuffix}) {
        e->setReadOnly(!data->FAllowPrefSuff);
        e->setEnabled(data->FAllowPrefSuff);
        colourEdit(e, data->FAllowPrefSuff);
    }
    // Cleared at each load, so both a show and a Reset begin with the toggle off, whatever was set
    // before.
    chkAddToStream->SetChecked(false);
    LockChanges = false;
    // One refresh for all the boxes filled above, since their own handlers were locked.
    RefreshPreview();
    adjustSize();
}

void TfrmSequence::StartEndChanged()
{
    if (LockChanges)
        return;
    data->nMod = 48;
    data->FStart = edStart->text();
    data->FEnd = edEnd->text();
    // The base depends on both texts, so a change to either works it out again. Seed is not called
    // here, so typing a start or end leaves the prefix and suffix boxes as they are.
    data->SetBase(data->FStart, data->FEnd);
    RefreshPreview();
}

int64_t TfrmSequence::ValueCount() const
{
    try {
        // Half-typed texts can make Range throw. The preview then shows 0 labels, and the
        // exception does not escape through a signal handler; other kinds of exception are passed
        // on.
        return data->Range();
    } catch (const ESequenceException&) {
        return 0;
    }
}

void TfrmSequence::RefreshPreview()
{
    // A base still at 0 is worked out from the texts first, before the two ends are rendered.
    if (data->nBase == 0)
        data->SetBase(data->FStart, data->FEnd);
    lblFrom->setText(data->Render(data->nStart()));
    lblTo->setText(data->Render(data->nEnd()));
    lblOutput->setText(QStringLiteral("This sequence will generate %1 labels").arg(ValueCount()));
}

void TfrmSequence::Reset()
{
    // A first Reset returns to the values shown at first, a second one to
    // the defaults.
    if (data->IsEqual(*oData))
        data->Init();
    else
        data->SetFrom(*oData);
    // Loads the boxes from whichever values were chosen. oData is left alone, so the values first
    // shown stay within reach however often Reset is used.
    LoadControls();
}

bool TfrmSequence::CloseQuery()
{
    // Covers Cancel and closing the window by other means: the caller finds data as it was before
    // the show, apart from front fill.
    if (GetModalResult() != plat::mrOk) {
        data->SetFrom(*oData);
        return true;
    }
    const int64_t n = ValueCount();
    // The limit itself is allowed: 500000 values pass and 500001 are refused, with the window left
    // open to adjust them.
    if (n > MaxValues) {
        ShowInfo(QStringLiteral("These settings will create %1 items, which is greater than the %2 limit.\r\n\r\n"
                                "Please adjust your settings")
                     .arg(n)
                     .arg(MaxValues),
                 QStringLiteral("Error"), ApplicationTitle());
        return false;
    }
    // A cogged sequence runs to its end for each data item, so it is questioned much sooner: 2000
    // values ask only when cogged, 6001 always. Exactly 1000 or 6000 do not reach their limit.
    if ((n > 1000 && data->IsCogged()) || n > 6000)
        return ConfirmYesNo(QStringLiteral("These settings will create %1 items, which may take some time and "
                                           "consume large amounts of media.\r\n\r\nAre you sure?")
                                .arg(n),
                            windowTitle(), ApplicationTitle());
    // Adding to the stream replaces nothing, so only the toggle being off leads to the question.
    // The count picks the word: "1 Line", "2 Lines".
    if (TargetDataCount > 0 && !AddToStream())
        return ConfirmYesNo(QStringLiteral("This will overwrite %1 %2 of data. Do you want to continue?")
                                .arg(TargetDataCount)
                                .arg(TargetDataCount == 1 ? QStringLiteral("Line") : QStringLiteral("Lines")),
                            windowTitle(), ApplicationTitle());
    return true;
}
