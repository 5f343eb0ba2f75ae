/*
 * Builds and runs a message dialog with a header, a prompt, an icon, an optional check box and a
 * free choice of buttons. ConfirmDialogOneButton goes through ConfirmDialog to ShowConfirmDialog,
 * which builds the window with NewConfirmDialog, runs it with RunConfirmDialog and reads the check
 * box back. SetButtons turns button kinds into captions, object names and modal results through
 * the Kind functions. When dialogs answer automatically this window is not run; its texts and up
 * to two of its buttons are copied to the shared confirm form, which gives the result.
 */
#include "foundation/ui/dlgConfirm.h"

#include "foundation/ui/Confirm.h"
#include "foundation/Utils.h"
#include "platform/gdi/Font.h"

#include <QCheckBox>
#include <QFontMetrics>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

namespace {

QFont dialogFont()
{
    QFont f(plat::ResolveFontFamily(QStringLiteral("Segoe UI")));
    f.setPointSize(9);
    return f;
}

void drawGlyph(QPainter& p, const QRectF& r, const QString& glyph, const QColor& colour)
{
    QFont f(plat::ResolveFontFamily(QStringLiteral("Arial")));
    f.setBold(true);
    // A size in pixels, not points, keeps the glyph in proportion to the icon, which is measured
    // in pixels too.
    f.setPixelSize(38);
    p.setFont(f);
    p.setPen(colour);
    p.drawText(r, Qt::AlignCenter, glyph);
}

} // namespace

TdlgConfirm::TdlgConfirm(QWidget* AOwner) : TBaseForm(AOwner)
{
    setObjectName(QStringLiteral("dlgConfirm"));
    // Only the title is asked for, so the title bar has no close button.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    SaveInDesktop = false;
    setFont(dialogFont());

    auto* root = new QVBoxLayout(this);
    root->setContentsMargins(0, 0, 0, 0);
    root->setSpacing(0);

    pnlTop = new plat::Panel(this);
    pnlTop->SetColor(plat::ToQColor(plat::clWindow));
    auto* top = new QHBoxLayout(pnlTop);
    top->setContentsMargins(12, 6, 12, 6);
    lblHeader = new QLabel(pnlTop);
    // Texts may hold angle brackets or ampersands; as plain text they appear literally and are not
    // taken for markup.
    lblHeader->setTextFormat(Qt::PlainText);
    QFont hf = dialogFont();
    hf.setPointSize(13);
    hf.setBold(true);
    lblHeader->setFont(hf);
    lblHeader->setAlignment(Qt::AlignCenter);
    lblHeader->setWordWrap(true);
    top->addWidget(lblHeader);
    root->addWidget(pnlTop);

    auto* middle = new QHBoxLayout;
    middle->setContentsMargins(12, 12, 16, 8);
    middle->setSpacing(12);
    imgIcon = new QLabel(this);
    imgIcon->setFixedSize(IconSize, IconSize);
    middle->addWidget(imgIcon, 0, Qt::AlignTop);
    lblPrompt = new QLabel(this);
    lblPrompt->setTextFormat(Qt::PlainText);
    lblPrompt->setWordWrap(true);
    lblPrompt->setMinimumWidth(300);
    lblPrompt->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    lblPrompt->setTextInteractionFlags(Qt::TextSelectableByMouse);
    middle->addWidget(lblPrompt, 1);
    root->addLayout(middle, 1);

    chkNeverAsk = new QCheckBox(QStringLiteral("Don't ask me again"), this);
    auto* check = new QHBoxLayout;
    // The left margin adds up the middle row's margin, the icon and the spacing, which puts the
    // check box in line with the prompt.
    check->setContentsMargins(12 + IconSize + 12, 0, 12, 4);
    check->addWidget(chkNeverAsk);
    root->addLayout(check);
    chkNeverAsk->hide();

    pnlBase = new plat::Panel(this);
    auto* base = new QHBoxLayout(pnlBase);
    base->setContentsMargins(8, 4, 0, 4);
    base->setSpacing(0);
    // The stretch stays first in the row; SetButtons appends behind it, which pushes the buttons
    // to the right.
    base->addStretch();
    root->addWidget(pnlBase);
}

// Draws the icon in code: 1 is a question mark, 2 a warning triangle, 3 a white cross on red, 4 a
// white tick on green. Index 0 and anything out of range give the "i" disc. The picture is filled
// with the background colour first, so that the smoothed edges blend into the dialog.
QImage TdlgConfirm::IconPicture(int IconIndex, const QColor& background)
{
    if (IconIndex < 0 || IconIndex >= IconCount)
        IconIndex = 0;
    QImage img(IconSize, IconSize, QImage::Format_ARGB32);
    img.fill(background);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF disc(4, 4, IconSize - 8, IconSize - 8);
    switch (IconIndex) {
    case 2: {
        QPainterPath tri;
        tri.moveTo(IconSize / 2.0, 5);
        tri.lineTo(IconSize - 4, IconSize - 8);
        tri.lineTo(4, IconSize - 8);
        tri.closeSubpath();
        p.setPen(QPen(QColor(150, 100, 0), 2));
        p.setBrush(QColor(255, 196, 0));
        p.drawPath(tri);
        drawGlyph(p, QRectF(0, 14, IconSize, IconSize - 22), QStringLiteral("!"), Qt::black);
        break;
    }
    case 3:
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(200, 30, 30));
        p.drawEllipse(disc);
        p.setPen(QPen(Qt::white, 6, Qt::SolidLine, Qt::RoundCap));
        p.drawLine(QPointF(22, 22), QPointF(42, 42));
        p.drawLine(QPointF(42, 22), QPointF(22, 42));
        break;
    case 4:
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(40, 150, 60));
        p.drawEllipse(disc);
        p.setPen(QPen(Qt::white, 6, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        p.drawPolyline(QList<QPointF>{{19, 33}, {28, 42}, {45, 23}});
        break;
    default:
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(30, 100, 200));
        p.drawEllipse(disc);
        drawGlyph(p, disc, IconIndex == 1 ? QStringLiteral("?") : QStringLiteral("i"), Qt::white);
        break;
    }
    return img;
}

void TdlgConfirm::SetIcon(int IconIndex)
{
    imgIcon->setPixmap(QPixmap::fromImage(IconPicture(IconIndex, palette().color(QPalette::Window))));
}

QString TdlgConfirm::KindName(TMsgDlgBtn kind)
{
    // Indexed directly by the kind, so the entries must keep the order of TMsgDlgBtn, and the same
    // goes for the table in KindResult. The names also form the buttons' object names, such as
    // "btnNoToAll".
    static const char* const names[] = {"Yes", "No",       "OK",       "Cancel", "Abort", "Retry",
                                        "Ignore", "All",   "NoToAll",  "YesToAll", "Help", "Close"};
    return QString::fromLatin1(names[kind]);
}

QString TdlgConfirm::KindCaption(TMsgDlgBtn kind)
{
    if (kind == mbNoToAll)
        return QStringLiteral("No to all");
    if (kind == mbYesToAll)
        return QStringLiteral("Yes to all");
    return KindName(kind);
}

// Help gives mrNone here; the click handler in SetButtons and mirrorButton both turn that into
// mrOk.
int TdlgConfirm::KindResult(TMsgDlgBtn kind)
{
    static const int results[] = {plat::mrYes,   plat::mrNo,  plat::mrOk,      plat::mrCancel,
                                  plat::mrAbort, plat::mrRetry, plat::mrIgnore, plat::mrAll,
                                  plat::mrNoToAll, plat::mrYesToAll, plat::mrNone, plat::mrClose};
    return results[kind];
}

// Replaces the whole button row. Captions belong to Buttons by position, and a missing or empty
// one falls back to the kind's own: Yes and No with the single caption "Print" give "Print" and
// "No".
void TdlgConfirm::SetButtons(const TMsgDlgButtons& Buttons, const QStringList& Captions, TMsgDlgBtn DefaultButton)
{
    for (plat::Button* b : FButtons)
        delete b;
    // The list and FDefault would otherwise still point at the deleted buttons.
    FButtons.clear();
    FDefault = nullptr;
    auto* row = static_cast<QHBoxLayout*>(pnlBase->layout());
    const QFontMetrics fm(font());
    for (size_t i = 0; i < Buttons.size(); ++i) {
        const TMsgDlgBtn kind = Buttons[i];
        const QString caption =
            int(i) < Captions.size() && !Captions[int(i)].isEmpty() ? Captions[int(i)] : KindCaption(kind);
        auto* b = new plat::Button(caption, pnlBase);
        b->setObjectName(QStringLiteral("btn") + KindName(kind));
        b->SetWordWrap(true);
        const int result = KindResult(kind);
        b->SetModalResult(static_cast<plat::ModalResult>(result));
        // No counts as a cancel button too, so that a row of Yes and No has one for EscapeButton
        // to find.
        b->SetCancel(result == plat::mrCancel || result == plat::mrNo);
        // The two underscores stand for the side margins: a caption 120 wide with underscores of 5
        // gives 130, while a short one gets the minimum of 95.
        b->setFixedSize(std::max(95, fm.horizontalAdvance(QLatin1Char('_') + caption + QLatin1Char('_'))), 30);
        b->OnClick = [this, b] {
            // Help has no result of its own and ends the dialog as OK; a
            // dialog shown without waiting closes on any button.
            if (b->GetModalResult() == plat::mrNone)
                SetModalResult(plat::mrOk);
            if (!isModal())
                close();
        };
        // If the default kind occurs twice, the first button keeps the role. If it does not occur,
        // FDefault stays null.
        if (kind == DefaultButton && !FDefault) {
            FDefault = b;
            b->setDefault(true);
        }
        row->addWidget(b);
        row->addSpacing(8);
        FButtons.push_back(b);
    }
    // Starting at 1 pairs each button with the one before it, and does nothing for a row of none
    // or one.
    for (size_t i = 1; i < FButtons.size(); ++i)
        setTabOrder(FButtons[i - 1], FButtons[i]);
}

// The first cancel button in row order, or null when the row has none.
plat::Button* TdlgConfirm::EscapeButton() const
{
    for (plat::Button* b : FButtons)
        if (b->IsCancel())
            return b;
    return nullptr;
}

void TdlgConfirm::DoShow()
{
    TBaseForm::DoShow();
    if (FDefault)
        FDefault->setFocus();
}

std::unique_ptr<TdlgConfirm> NewConfirmDialog(QWidget* AOwner, bool CheckState, const QString& Prompt,
                                              const QString& Header, const TMsgDlgButtons& Buttons,
                                              const QStringList& Captions, TMsgDlgBtn DefaultButton, int IconIndex,
                                              const QString& Caption, bool ShowCheckBox)
{
    auto d = std::make_unique<TdlgConfirm>(AOwner);
    d->setWindowTitle(Caption.isEmpty() ? ApplicationTitle() : Caption);
    d->SetIcon(IconIndex);
    // The label gets plain line feeds. The text is copied because replace changes its string in
    // place and Prompt is const.
    d->lblPrompt->setText(QString(Prompt).replace(QLatin1String("\r\n"), QLatin1String("\n")));
    d->lblHeader->setText(Header);
    d->SetButtons(Buttons, Captions, DefaultButton);
    d->chkNeverAsk->setVisible(ShowCheckBox);
    d->chkNeverAsk->setChecked(CheckState);
    // The size is worked out last, when the texts, the buttons and the check box's visibility are
    // settled; otherwise the window would be fitted to an incomplete dialog.
    d->layout()->activate();
    d->adjustSize();
    return d;
}

namespace {

// Copies caption and result to a button of the shared form, or hides that button when there is
// nothing to copy.
void mirrorButton(plat::Button* to, const plat::Button* from)
{
    to->setVisible(from != nullptr);
    if (!from)
        return;
    to->setText(from->text());
    const int r = from->GetModalResult();
    to->SetModalResult(static_cast<plat::ModalResult>(r == plat::mrNone ? plat::mrOk : r));
}

} // namespace

int RunConfirmDialog(TdlgConfirm& dialog)
{
    if (!DialogsAnswerAutomatically())
        return dialog.ShowModal();
    // Answered as the shared dialogs answer: the shared window, for the time
    // of this call, carries this dialog's texts and its two decisive buttons.
    TfrmConfirm* kept = NewConfirmForm();
    TfrmConfirm* f = frmConfirm();
    f->ClearNeverAgain();
    f->setWindowTitle(dialog.windowTitle());
    f->SetHeader(dialog.lblHeader->text());
    f->SetPrompt(dialog.lblPrompt->text());
    plat::Button* def = dialog.DefaultButton();
    plat::Button* esc = dialog.EscapeButton();
    // A single Cancel button that is also the default would otherwise appear twice on the shared
    // form; it is kept as btnOk only.
    if (esc == def)
        esc = nullptr;
    // For Yes, No and Cancel with Yes as default, btnOk carries Yes and btnCancel carries No, the
    // first cancel button; the third is not carried over.
    mirrorButton(f->btnOk, def);
    mirrorButton(f->btnCancel, esc);
    f->FFocusOK = def != nullptr;
    // Without a default button the cancel button takes that role.
    f->btnCancel->setDefault(!def && esc);
    f->bInitDone = true;
    const int r = f->Execute();
    // Undoes the NewConfirmForm above, so the result has to be taken before this call.
    RestoreConfirmForm(kept);
    return r;
}

int ShowConfirmDialog(QWidget* AOwner, bool& CheckState, const QString& Prompt, const QString& Header,
                      const TMsgDlgButtons& Buttons, const QStringList& Captions, TMsgDlgBtn DefaultButton,
                      int IconIndex, const QString& Caption, bool ShowCheckBox)
{
    std::unique_ptr<TdlgConfirm> d = NewConfirmDialog(AOwner, CheckState, Prompt, Header, Buttons, Captions,
                                                      DefaultButton, IconIndex, Caption, ShowCheckBox);
    const int r = RunConfirmDialog(*d);
    // Written back whatever the answer was. With the check box hidden the caller gets the value it
    // passed in.
    CheckState = d->chkNeverAsk->isChecked();
    return r;
}

int ConfirmDialog(QWidget* AOwner, const QString& Prompt, const QString& Header, const TMsgDlgButtons& Buttons,
                  const QStringList& Captions, TMsgDlgBtn DefaultButton, int IconIndex, const QString& Caption)
{
    // ShowConfirmDialog needs a variable to write to; with the check box hidden its value means
    // nothing here.
    bool unused = false;
    return ShowConfirmDialog(AOwner, unused, Prompt, Header, Buttons, Captions, DefaultButton, IconIndex, Caption,
                             false);
}

void ConfirmDialogOneButton(QWidget* AOwner, const QString& Prompt, const QString& Header, TMsgDlgBtn Button,
                            const QString& ButtonCaption, int IconIndex, const QString& Caption)
{
    QStringList captions;
    // An empty caption leaves the list empty, and SetButtons then uses the kind's own caption.
    if (!ButtonCaption.isEmpty())
        captions << ButtonCaption;
    ConfirmDialog(AOwner, Prompt, Header, {Button}, captions, Button, IconIndex, Caption);
}
