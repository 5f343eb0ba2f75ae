/*
 * Answers the questions of the print path and the roll stock by showing message dialogs and
 * turning their modal results into the answer types of the two host interfaces. The stock host
 * also carries a poll that can answer a dialog by itself; it sits in the shared confirm dialog
 * when there is a widget application and in the host otherwise. InstallPrintWindowHosts puts both
 * hosts in place, or removes both, in one step.
 */
#include "printing/ui/PrintHosts.h"

#include "foundation/ui/Confirm.h"
#include "foundation/ui/Retry.h"
#include "foundation/ui/Ui.h"
#include "foundation/ui/WindowHosts.h"
#include "printing/StockHost.h"
#include "printing/options/PrintHost.h"

#include <QApplication>

#include <utility>

namespace {

class TWindowPrintHost final : public IPrintHost {
public:
    void ShowInfo(const TUserMessage& m) override { ShowUserInfoOK(m); }
    bool ConfirmCustom(const TUserMessage& m, const QString& ok, int okImage, const QString& cancel,
                       int cancelImage) override
    {
        // The leading :: reaches the free function; the plain name would find this member, which
        // takes other arguments.
        return ::ConfirmCustom(m.Prompt, m.Header, m.Caption, ok, okImage, cancel, cancelImage);
    }
};

// Ties the print path's result codes to the dialog's by number, so that either can be passed on as
// a plain int. Renumbering one side alone stops the build.
static_assert(int(spOk) == int(plat::mrOk) && int(spCancel) == int(plat::mrCancel) && int(spNone) == int(plat::mrNone));

// The poll is the shared dialog's automatic answer, so it answers every
// question shown in its scope, as the dialogs answer any other.
class TWindowStockHost final : public IStockHost {
public:
    void TagUnreadable(const TUserMessage& m) override { ShowUserInfo(m); }
    void BoxEmpty(const TUserMessage& m) override { ShowUserInfo(m); }
    bool UseDetectedMaterial(const TUserMessage& m) override { return ConfirmYesNo(m.Prompt, m.Header, m.Caption); }
    TJobStart StartJob(const TUserMessage& m) override
    {
        // The first button gives mrOk and the second mrRetry. Anything else, such as mrNone from a
        // dialog closed another way, counts as Cancel, so no job is chosen by accident.
        // ContinueOrChange turns the same mrNone into Continue.
        const int r = RetryCustom(m.Prompt, m.Header, m.Caption, QStringLiteral("&New"), 34,
                                  QStringLiteral("&Existing"), 37, QStringLiteral("&Cancel"), 29);
        return r == plat::mrOk      ? TJobStart::NewJob
               : r == plat::mrRetry ? TJobStart::ExistingJob
                                    : TJobStart::Cancel;
    }
    TExistingJob ExistingJob(const TUserMessage& m) override
    {
        // Read as in StartJob: only the two job buttons pick a job, and every other result is
        // Cancel.
        const int r = RetryCustom(m.Prompt, m.Header, m.Caption, QStringLiteral("&Old"), 34,
                                  QStringLiteral("&Current"), 37, QStringLiteral("C&ancel"), 29);
        return r == plat::mrOk      ? TExistingJob::OldJob
               : r == plat::mrRetry ? TExistingJob::CurrentJob
                                    : TExistingJob::Cancel;
    }
    bool PutMaterialIn(const TUserMessage& m) override { return ConfirmOKCancel(m.Prompt, m.Header, m.Caption); }
    void RollsNotAllocated(const TUserMessage& m) override { ShowUserInfo(m); }
    bool KeepWaiting(const TUserMessage& m) override { return ConfirmYesNo(m.Prompt, m.Header, m.Caption); }
    bool ContinueShort(const TUserMessage& m) override
    {
        return ::ConfirmCustom(m.Prompt, m.Header, m.Caption, QStringLiteral("C&ontinue"), 34,
                               QStringLiteral("&Cancel"), 29);
    }
    // Only Cancel stops and only Change changes: whatever else closes the
    // dialog (its automatic answer included) continues.
    TShortMaterial ContinueOrChange(const TUserMessage& m) override
    {
        const int r = RetryCustom(m.Prompt, m.Header, m.Caption, QStringLiteral("C&ontinue"), 34,
                                  QStringLiteral("Chan&ge"), 37, QStringLiteral("&Cancel"), 29);
        return r == plat::mrCancel ? TShortMaterial::Cancel
               : r == plat::mrRetry ? TShortMaterial::Change
                                    : TShortMaterial::Continue;
    }
    bool MaterialChanged(const TUserMessage& m) override { return ConfirmYesNo(m.Prompt, m.Header, m.Caption); }
    // Installs a poll and returns the one it replaces, so a caller can put that back when its
    // scope ends. With A installed, swapping in B returns A, and swapping A back in returns B;
    // nested scopes thus unwind in order.
    TStockPoll SwapPoll(TStockPoll poll) override
    {
        if (TfrmConfirm* shared = sharedDialog())
            return std::exchange(shared->FAutoConfirm, std::move(poll));
        return std::exchange(FPoll, std::move(poll));
    }
    // Without a shared dialog there is no timer, and the interval is dropped.
    void SetPollInterval(int ms) override
    {
        if (TfrmConfirm* shared = sharedDialog())
            shared->tmrAutoConfirm->setInterval(ms);
    }

private:
    // Without a widget application there is no dialog to answer.
    static TfrmConfirm* sharedDialog()
    {
        // The cast gives null both when no application object exists and when it is a plain
        // QCoreApplication. frmConfirm() is then not called, which matters because Qt cannot
        // create widgets without a QApplication.
        return qobject_cast<QApplication*>(QCoreApplication::instance()) ? frmConfirm() : nullptr;
    }
    // Used only while there is no shared dialog. Nothing here calls it; it is kept so that
    // SwapPoll can still return what was installed before.
    TStockPoll FPoll;
};

} // namespace

IPrintHost& WindowPrintHost() { return OneWindowHost<TWindowPrintHost>(); }
IStockHost& WindowStockHost() { return OneWindowHost<TWindowStockHost>(); }

void InstallPrintWindowHosts(bool install)
{
    // A null pointer takes the window host out again. The two hosts are switched together, so the
    // print path and the stock do not end up with different kinds of answers.
    InstallPrintHost(install ? &WindowPrintHost() : nullptr);
    InstallStockHost(install ? &WindowStockHost() : nullptr);
}
