/*
 * Extends the retry dialog with a second heading and remark between the prompt and the buttons.
 * One shared form serves as a template: DblRetryDialog runs a clone of it, which takes its place
 * in the global pointer until the dialog ends. DblRetryDialogButtons changes the template's
 * buttons before that call and puts them back afterwards.
 */
#include "printing/ui/DblRetry.h"

#include "foundation/Utils.h"

#include <QFontMetrics>
#include <QLabel>
#include <QPlainTextEdit>

namespace {

// Null until first used. While DblRetryDialog runs it points to the running copy, not to the
// template.
TfrmDblRetry* g_frmDblRetry = nullptr;

const QColor kRed(255, 0, 0);
const QColor kDarkRed(128, 0, 0);

QString orDefault(const QString& text, const char* def) { return text.isEmpty() ? QString::fromLatin1(def) : text; }

void colour(QLabel* label, const QColor& c)
{
    // Changes a copy of the label's own palette, so its other colours stay.
    QPalette p = label->palette();
    p.setColor(QPalette::WindowText, c);
    label->setPalette(p);
}

} // namespace

TfrmDblRetry::TfrmDblRetry(QWidget* parent) : TfrmRetry(parent)
{
    setWindowTitle(QStringLiteral("frmDblRetry"));
    pnlMid = new plat::Panel(this);
    pnlMid->resize(width(), ScaleForDpi(80));
    pnlMid->move(0, Panel2->y() + Panel2->height());
    plat::SetAlign(pnlMid, plat::alTop);
    // The form stacks its panels by tab order: the remarks go between the
    // prompt and the buttons, and count in the form's height.
    plat::SetTabOrder(pnlMid, 2);
    plat::SetTabOrder(pnlBase, 3);
    lblHeader2 = new QLabel(QStringLiteral("- Warning 2 -"), pnlMid);
    lblHeader2->setFont(lblHeader->font());
    lblHeader2->setAlignment(Qt::AlignCenter);
    lblHeader2->setGeometry(0, 0, width(), ScaleForDpi(30));
    colour(lblHeader2, kDarkRed);
    pnlPrompt2 = new plat::Panel(pnlMid);
    pnlPrompt2->setGeometry(0, ScaleForDpi(30), width(), ScaleForDpi(50));
    // Display only: disabled, so it takes no focus. Without wrapping or scroll bars, text beyond
    // the panel would be cut off, so SetPrompt2 has to fit the height to the lines.
    mmoPrompt2 = new QPlainTextEdit(pnlPrompt2);
    mmoPrompt2->setFrameShape(QFrame::NoFrame);
    mmoPrompt2->setReadOnly(true);
    mmoPrompt2->setEnabled(false);
    mmoPrompt2->setLineWrapMode(QPlainTextEdit::NoWrap);
    mmoPrompt2->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    mmoPrompt2->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    mmoPrompt2->setFont(mmoPrompt->font());
    mmoPrompt2->setPalette(mmoPrompt->palette());
    mmoPrompt2->document()->setDefaultTextOption(mmoPrompt->document()->defaultTextOption());
    plat::SetAlign(mmoPrompt2, plat::alClient);
}

void TfrmDblRetry::SetHeader2(const QString& text)
{
    lblHeader2->setText(text);
    // Tests only the first nine characters, so "IMPORTANT NOTE" is red as well.
    colour(lblHeader2, text.left(9) == QLatin1String("IMPORTANT") ? kRed : kDarkRed);
}

// The same line breaking as the first prompt.
void TfrmDblRetry::SetPrompt2(const QString& text)
{
    const QStringList lines = BreakPrompt(text);
    // Text of up to 48 characters without a carriage return is shown unbroken; the height below
    // still follows the line count from BreakPrompt.
    if (text.size() <= 48 && !text.contains(QLatin1Char('\r')))
        mmoPrompt2->setPlainText(text);
    else
        mmoPrompt2->setPlainText(lines.join(QLatin1Char('\n')));
    const int lineH = QFontMetrics(mmoPrompt2->font()).height();
    // With no scaling and a line height of 16, three lines give (16 + 4) * 3 + 8 = 68. Empty text
    // still gets room for one line.
    pnlPrompt2->resize(pnlPrompt2->width(),
                       (lineH + ScaleForDpi(4)) * std::max<int>(1, int(lines.size())) + ScaleForDpi(8));
    // The outer panel has to follow, because it is the one that counts in the form's height.
    pnlMid->resize(pnlMid->width(), lblHeader2->height() + pnlPrompt2->height());
}

QString TfrmDblRetry::Header2() const { return lblHeader2->text(); }
QColor TfrmDblRetry::Header2Color() const { return lblHeader2->palette().color(QPalette::WindowText); }
QString TfrmDblRetry::Prompt2() const { return mmoPrompt2->toPlainText(); }

// A source of another form type fills only the inherited part. Panel heights are not copied, so
// SetPrompt2 is needed afterwards to fit the text.
void TfrmDblRetry::Clone(TfrmConfirm* from)
{
    TfrmRetry::Clone(from);
    auto* d = dynamic_cast<TfrmDblRetry*>(from);
    if (!d)
        return;
    lblHeader2->setText(d->lblHeader2->text());
    lblHeader2->setPalette(d->lblHeader2->palette());
    mmoPrompt2->setPlainText(d->mmoPrompt2->toPlainText());
}

// Created on first use without a parent, so no Qt parent deletes it; FreeSharedDblRetry does.
TfrmDblRetry* frmDblRetry()
{
    if (!g_frmDblRetry)
        g_frmDblRetry = new TfrmDblRetry;
    return g_frmDblRetry;
}

// Not to be called while DblRetryDialog runs, as the pointer then names the executing form.
// Afterwards the next frmDblRetry() creates a new one.
void FreeSharedDblRetry()
{
    delete g_frmDblRetry;
    g_frmDblRetry = nullptr;
}

int DblRetryDialog(const QString& prompt, const QString& header, const QString& prompt2, const QString& caption,
                   const QString& header2)
{
    // A nested call finds the outer dialog's copy here, clones that and puts it back when done.
    TfrmDblRetry* kept = frmDblRetry();
    auto* f = new TfrmDblRetry;
    f->Clone(kept);
    g_frmDblRetry = f;
    // Runs on every way out, after Execute has delivered its result, so the copy lives as long as
    // the dialog needs it.
    struct Restore {
        TfrmDblRetry* kept;
        ~Restore()
        {
            delete g_frmDblRetry;
            g_frmDblRetry = kept;
        }
    } restore{kept};
    f->pnlInput->hide();
    f->setWindowTitle(orDefault(caption, "Confirmation required"));
    const QString h = orDefault(header, "Confirmation required");
    f->SetHeader(h);
    f->SetHeader2(header2);
    // Here the whole header must match, unlike in SetHeader2: "IMPORTANT NOTE" stays dark red.
    f->SetHeaderColor(h == QLatin1String("IMPORTANT") ? kRed : kDarkRed);
    f->SetPrompt(orDefault(prompt, "Do you really want to do this?"));
    f->SetPrompt2(prompt2);
    return f->Execute();
}

int DblRetryDialogButtons(const QString& prompt, const QString& header, const QString& prompt2, int cancelImage,
                          const QString& cancelText, int middleImage, const QString& middleText, int okImage,
                          const QString& okText, const QString& caption, const QString& header2)
{
    TfrmDblRetry* f = frmDblRetry();
    f->InitForm(); // the standard pictures first, so the chosen ones are not replaced on showing
    // Kept before any change, to be put back after the dialog.
    const QString captions[3] = {f->btnOk->text(), f->btnRetry->text(), f->btnCancel->text()};
    if (!okText.isEmpty())
        f->SetButtonText(f->btnOk, okText);
    if (!middleText.isEmpty())
        f->SetButtonText(f->btnRetry, middleText);
    if (!cancelText.isEmpty())
        f->SetButtonText(f->btnCancel, cancelText);
    // 34, 37 and 29 are the indexes put back at the end; passing one of them leaves that button's
    // picture alone.
    if (okImage != 34)
        f->btnOk->SetImageIndex(okImage);
    if (middleImage != 37)
        f->btnRetry->SetImageIndex(middleImage);
    if (cancelImage != 29)
        f->btnCancel->SetImageIndex(cancelImage);
    const int mr = DblRetryDialog(prompt, header, prompt2, caption, header2);
    // By now f is the shared form again. Without this reset the next DblRetryDialog would clone
    // the special buttons.
    f->btnOk->SetImageIndex(34);
    f->btnRetry->SetImageIndex(37);
    f->btnCancel->SetImageIndex(29);
    f->SetButtonText(f->btnOk, captions[0]);
    f->SetButtonText(f->btnRetry, captions[1]);
    f->SetButtonText(f->btnCancel, captions[2]);
    return mr;
}
