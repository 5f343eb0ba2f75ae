/*
 * Runs a modal question with three answers on a shared window that is created at first use.
 * Callers prepare the shared window; ShowRetry then puts a clone in its place, runs the clone and
 * finally deletes it and puts the prepared window back. A question asked from within another
 * therefore works on its own copy. The wrappers set button texts, images and results before
 * ShowRetry and reset some of them afterwards.
 */
#include "foundation/ui/Retry.h"

#include "foundation/ui/ButtonImages.h"
#include "foundation/Utils.h"

#include <QLabel>
#include <memory>

namespace {
TfrmRetry* g_frmRetry = nullptr;
}

TfrmRetry::TfrmRetry(QWidget* parent) : TfrmConfirm(parent)
{
    setWindowTitle(QStringLiteral("frmRetry"));
    btnRetry = new plat::Button(QStringLiteral("&Retry"), pnlBase);
    btnRetry->SetModalResult(plat::mrRetry);
    btnRetry->SetImageIndex(37);
    btnRetry->setGeometry(ScaleForDpi(180), ScaleForDpi(5), ScaleForDpi(80), ScaleForDpi(32));
    // Marks that the user picked an answer with this button.
    btnRetry->OnClick = [this] { bChosen = true; };
}

void TfrmRetry::InitForm()
{
    // Applies only while the button still returns mrRetry, so one recast as another answer, as
    // RetryYesNoCancel does, keeps its own image.
    if (!bInitDone && btnRetry->GetModalResult() == plat::mrRetry)
        TBtnImageChanger::SetButtonGlyph(btnRetry, -1);
    TfrmConfirm::InitForm();
}

void TfrmRetry::Clone(TfrmConfirm* from)
{
    TfrmConfirm::Clone(from);
    // The base part is copied from any confirmation window; the Retry button only when the source
    // has one too.
    auto* r = dynamic_cast<TfrmRetry*>(from);
    if (!r)
        return;
    btnRetry->resize(r->btnRetry->width(), btnRetry->height());
    // isHidden() tells whether the button itself was hidden. isVisible() would be false for each
    // button of a window that is not on screen, as the kept one may be.
    btnRetry->setVisible(!r->btnRetry->isHidden());
    btnRetry->setDefault(r->btnRetry->isDefault());
    btnRetry->setText(r->btnRetry->text());
    btnRetry->SetModalResult(r->btnRetry->GetModalResult());
    btnRetry->SetImageIndex(r->btnRetry->ImageIndex());
    btnRetry->SetDisabledImageIndex(r->btnRetry->DisabledImageIndex());
}

TfrmRetry* frmRetry()
{
    if (!g_frmRetry)
        g_frmRetry = new TfrmRetry;
    return g_frmRetry;
}

void FreeSharedRetry()
{
    delete g_frmRetry;
    g_frmRetry = nullptr;
}

// Returns the window that was shared until now and leaves its clone as the shared one. The caller
// owns the returned window until it hands it to RestoreRetryForm, so the two calls must be paired.
TfrmRetry* NewRetryForm()
{
    TfrmRetry* kept = frmRetry();
    g_frmRetry = new TfrmRetry;
    g_frmRetry->Clone(kept);
    return kept;
}

void RestoreRetryForm(TfrmRetry* kept)
{
    // Pointers to the temporary window are dead after this.
    delete g_frmRetry;
    g_frmRetry = kept;
}

int ShowRetry(const QString& promptIn, const QString& headerIn, const QString& captionIn)
{
    const QString prompt = promptIn.isEmpty() ? QStringLiteral("Do you really want to do this?") : promptIn;
    const QString header = headerIn.isEmpty() ? QStringLiteral("Confirmation required") : headerIn;
    const QString caption = captionIn.isEmpty() ? QStringLiteral("Confirmation required") : captionIn;
    // The clone carries over what the caller set on the shared window. The texts, colour and
    // hidden input panel set below touch only the clone and go with it.
    TfrmRetry* kept = NewRetryForm();
    TfrmRetry* f = frmRetry();
    f->pnlInput->hide();
    f->setWindowTitle(caption);
    f->SetHeader(header);
    // The retry dialog is red only for a header of exactly "IMPORTANT".
    f->SetHeaderColor(header == QLatin1String("IMPORTANT") ? QColor(255, 0, 0) : QColor(128, 0, 0));
    f->SetPrompt(prompt);
    // The result is taken before RestoreRetryForm deletes f.
    const int mr = f->Execute();
    RestoreRetryForm(kept);
    return mr;
}

int RetryYesNoCancel(const QString& prompt, const QString& header, const QString& caption)
{
    TfrmRetry* f = frmRetry();
    // Kept because the shared window outlives this call and its OK button must get its former
    // result back.
    const plat::ModalResult oldOk = f->btnOk->GetModalResult();
    f->btnOk->setText(QStringLiteral("&Yes"));
    f->btnOk->SetModalResult(plat::mrYes);
    f->btnCancel->setText(QStringLiteral("&Cancel"));
    if (!f->bInitDone)
        f->btnRetry->SetImageIndex(37);
    int mr;
    {
        // The block keeps changer alive until ShowRetry has returned, so the Retry button is a
        // "&No" while the clone is made and run.
        TBtnImageChanger changer(f->btnRetry, 75, QStringLiteral("&No"), plat::mrNo);
        mr = ShowRetry(prompt, header, caption);
    }
    f->btnOk->SetModalResult(oldOk);
    return mr;
}

int RetryCustom(const QString& prompt, const QString& header, const QString& caption, const QString& okCaption,
                int okImage, const QString& retryCaption, int retryImage, const QString& cancelCaption,
                int cancelImage)
{
    TfrmRetry* f = frmRetry();
    // An empty caption leaves that button's text as it is.
    if (!okCaption.isEmpty())
        f->SetButtonText(f->btnOk, okCaption);
    if (!retryCaption.isEmpty())
        f->SetButtonText(f->btnRetry, retryCaption);
    if (!cancelCaption.isEmpty())
        f->SetButtonText(f->btnCancel, cancelCaption);
    // 34, 37 and 29 are the values put back at the end, so an argument equal to one of them needs
    // no change here.
    if (okImage != 34)
        f->btnOk->SetImageIndex(okImage);
    if (retryImage != 37)
        f->btnRetry->SetImageIndex(retryImage);
    if (cancelImage != 29)
        f->btnCancel->SetImageIndex(cancelImage);
    const int mr = ShowRetry(prompt, header, caption);
    // f is valid again as the shared window, since ShowRetry has deleted only its clone and
    // restored this one.
    f->btnOk->SetImageIndex(34);
    f->btnRetry->SetImageIndex(37);
    f->btnCancel->SetImageIndex(29);
    return mr;
}
