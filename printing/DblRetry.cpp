/*
 * Asks a question in a modal window with two header and prompt pairs and returns the number of the
 * button pressed. Both entry points end in runClone, which builds a new dialog, copies the
 * template frmDblRetry into it, lets the caller fill it in and runs it. While it is shown,
 * frmDblRetry points to it, so a nested call copies the dialog on screen; the old pointer is put
 * back afterwards. The global is changed without a lock, so calls belong on the GUI thread, as Qt
 * widgets require.
 */
#include "printing/DblRetry.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

#include <memory>

// May be null: runClone then starts from the constructor's texts, and DblRetryDialogButtons makes
// a template for its call.
TfrmDblRetry* frmDblRetry = nullptr;
std::function<int(TfrmDblRetry&)> DblRetryAutoConfirm;

namespace {

const QString kConfirmation = QStringLiteral("Confirmation required");
const QString kQuestion = QStringLiteral("Do you really want to do this?");
const QColor kRed(255, 0, 0);
const QColor kDarkRed(128, 0, 0);

QPlainTextEdit* memo(QWidget* parent)
{
    auto* m = new QPlainTextEdit(parent);
    m->setReadOnly(true);
    m->setFrameShape(QFrame::NoFrame);
    m->setLineWrapMode(QPlainTextEdit::WidgetWidth);
    return m;
}

} // namespace

TfrmDblRetry::TfrmDblRetry(QWidget* parent) : QDialog(parent)
{
    auto* layout = new QVBoxLayout(this);
    lblHeader = new QLabel(QStringLiteral("- Warning -"), this);
    QFont bold = lblHeader->font();
    bold.setBold(true);
    lblHeader->setFont(bold);
    mmoPrompt = memo(this);
    pnlInput = new QWidget(this);
    pnlMid = new QWidget(this);
    auto* mid = new QVBoxLayout(pnlMid);
    mid->setContentsMargins(0, 0, 0, 0);
    lblHeader2 = new QLabel(QStringLiteral("- Warning 2 -"), pnlMid);
    lblHeader2->setFont(bold);
    pnlPrompt2 = new QWidget(pnlMid);
    auto* p2 = new QVBoxLayout(pnlPrompt2);
    p2->setContentsMargins(0, 0, 0, 0);
    mmoPrompt2 = memo(pnlPrompt2);
    p2->addWidget(mmoPrompt2);
    mid->addWidget(lblHeader2);
    mid->addWidget(pnlPrompt2);
    auto* buttons = new QHBoxLayout;
    // Button index and result differ: index 1 is Retry and closes with 4, index 2 is Cancel and
    // closes with 2.
    const QString captions[3] = {QStringLiteral("&OK"), QStringLiteral("&Retry"), QStringLiteral("&Cancel")};
    const int results[3] = {mrOk, mrRetry, mrCancel};
    for (int i = 0; i < 3; ++i) {
        FButtons[i] = new QPushButton(captions[i], this);
        // Copied for each pass, because the click handler runs long after the loop has ended.
        const int r = results[i];
        connect(FButtons[i], &QPushButton::clicked, this, [this, r] { done(r); });
        buttons->addWidget(FButtons[i]);
    }
    layout->addWidget(lblHeader);
    layout->addWidget(mmoPrompt);
    layout->addWidget(pnlInput);
    layout->addWidget(pnlMid);
    layout->addLayout(buttons);
    colourHeader(lblHeader, false);
    colourHeader(lblHeader2, false);
    // Only set up here; runClone starts it, so a template that is never shown does not poll.
    tmrAutoConfirm = new QTimer(this);
    tmrAutoConfirm->setInterval(100);
    connect(tmrAutoConfirm, &QTimer::timeout, this, &TfrmDblRetry::pollAutoConfirm);
}

void TfrmDblRetry::colourHeader(QLabel* label, bool important)
{
    QPalette pal = label->palette();
    pal.setColor(QPalette::WindowText, important ? kRed : kDarkRed);
    label->setPalette(pal);
}

void TfrmDblRetry::SetHeader(const QString& text)
{
    lblHeader->setText(text);
    colourHeader(lblHeader, text.startsWith(QLatin1String("IMPORTANT")));
}

void TfrmDblRetry::SetPrompt(const QString& text) { mmoPrompt->setPlainText(text); }

// Nine is the length of IMPORTANT, so this is the same case-sensitive prefix test as in SetHeader.
void TfrmDblRetry::SetHeader2(const QString& text)
{
    lblHeader2->setText(text);
    colourHeader(lblHeader2, text.left(9) == QLatin1String("IMPORTANT"));
}

void TfrmDblRetry::SetPrompt2(const QString& text) { mmoPrompt2->setPlainText(text); }

// Copies the palettes along with the texts, since the colour is not worked out again here.
// AutoConfirm comes along too; whether a panel is hidden does not.
void TfrmDblRetry::Clone(const TfrmDblRetry& source)
{
    setWindowTitle(source.windowTitle());
    lblHeader->setText(source.lblHeader->text());
    lblHeader->setPalette(source.lblHeader->palette());
    mmoPrompt->setPlainText(source.mmoPrompt->toPlainText());
    for (int i = 0; i < 3; ++i) {
        FButtons[i]->setText(source.FButtons[i]->text());
        FImages[i] = source.FImages[i];
    }
    AutoConfirm = source.AutoConfirm;
    lblHeader2->setText(source.lblHeader2->text());
    lblHeader2->setPalette(source.lblHeader2->palette());
    mmoPrompt2->setPlainText(source.mmoPrompt2->toPlainText());
}

QString TfrmDblRetry::Header() const { return lblHeader->text(); }
QString TfrmDblRetry::Header2() const { return lblHeader2->text(); }
QString TfrmDblRetry::Prompt() const { return mmoPrompt->toPlainText(); }
QString TfrmDblRetry::Prompt2() const { return mmoPrompt2->toPlainText(); }
QColor TfrmDblRetry::HeaderColor() const { return lblHeader->palette().color(QPalette::WindowText); }
QColor TfrmDblRetry::Header2Color() const { return lblHeader2->palette().color(QPalette::WindowText); }

// An empty caption keeps the text already there, but the image number is stored in either case.
void TfrmDblRetry::SetButton(int index, const QString& caption, int image)
{
    if (index < 0 || index > 2)
        return;
    if (!caption.isEmpty())
        FButtons[index]->setText(caption);
    FImages[index] = image;
}

QString TfrmDblRetry::ButtonCaption(int index) const
{
    return index >= 0 && index <= 2 ? FButtons[index]->text() : QString();
}

// A zero answer leaves the dialog open, and the question is put again at the next tick, 100 ms
// later.
void TfrmDblRetry::pollAutoConfirm()
{
    const auto& confirm = AutoConfirm ? AutoConfirm : DblRetryAutoConfirm;
    if (!confirm)
        return;
    if (const int r = confirm(*this))
        done(r);
}

namespace {

int runClone(const std::function<void(TfrmDblRetry&)>& fill)
{
    TfrmDblRetry* remembered = frmDblRetry;
    auto dialog = std::make_unique<TfrmDblRetry>();
    if (remembered)
        dialog->Clone(*remembered);
    frmDblRetry = dialog.get();
    fill(*dialog);
    if (dialog->AutoConfirm || DblRetryAutoConfirm)
        dialog->tmrAutoConfirm->start();
    const int result = dialog->exec();
    // Put back before the unique_ptr deletes the dialog on return; otherwise the global would
    // point to freed memory.
    frmDblRetry = remembered;
    return result;
}

} // namespace

int DblRetryDialog(const QString& prompt, const QString& header, const QString& prompt2, const QString& caption,
                   const QString& header2)
{
    return runClone([&](TfrmDblRetry& d) {
        d.pnlInput->hide();
        d.setWindowTitle(caption.isEmpty() ? kConfirmation : caption);
        const QString h = header.isEmpty() ? kConfirmation : header;
        // SetHeader colours by prefix, and the palette below overrules it: a header IMPORTANT:
        // STOP ends dark red here, while the same text as second header stays red.
        d.SetHeader(h);
        d.SetHeader2(header2);
        // Only a header of exactly "IMPORTANT" is red here.
        d.lblHeader->setPalette([&] {
            QPalette pal = d.lblHeader->palette();
            pal.setColor(QPalette::WindowText, h == QLatin1String("IMPORTANT") ? kRed : kDarkRed);
            return pal;
        }());
        d.SetPrompt(prompt.isEmpty() ? kQuestion : prompt);
        d.SetPrompt2(prompt2);
    });
}

// Lends the wanted captions and images to the template, because DblRetryDialog takes no button
// arguments and clones them from there. The template gets its old ones back once the dialog has
// closed.
int DblRetryDialogButtons(const QString& prompt, const QString& header, const QString& prompt2, int cancelImage,
                          const QString& cancelText, int middleImage, const QString& middleText, int okImage,
                          const QString& okText, const QString& caption, const QString& header2)
{
    TfrmDblRetry* tmpl = frmDblRetry;
    std::unique_ptr<TfrmDblRetry> own;
    if (!tmpl) {
        own = std::make_unique<TfrmDblRetry>();
        tmpl = own.get();
        frmDblRetry = tmpl;
    }
    const QString savedCaptions[3] = {tmpl->ButtonCaption(0), tmpl->ButtonCaption(1), tmpl->ButtonCaption(2)};
    const int savedImages[3] = {tmpl->ButtonImage(0), tmpl->ButtonImage(1), tmpl->ButtonImage(2)};
    // The parameter own is the button's default picture and means keep what the template has:
    // okImage 34 leaves an OK image of 40 at 40. Inside the lambda it hides the unique_ptr of that
    // name.
    auto apply = [&](int index, const QString& text, int image, int own) {
        tmpl->SetButton(index, text, image == own ? tmpl->ButtonImage(index) : image);
    };
    apply(0, okText, okImage, TfrmDblRetry::imgOk);
    apply(1, middleText, middleImage, TfrmDblRetry::imgRetry);
    apply(2, cancelText, cancelImage, TfrmDblRetry::imgCancel);
    const int result = DblRetryDialog(prompt, header, prompt2, caption, header2);
    for (int i = 0; i < 3; ++i)
        tmpl->SetButton(i, savedCaptions[i], savedImages[i]);
    if (own)
        frmDblRetry = nullptr;
    return result;
}
