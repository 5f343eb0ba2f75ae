#include "foundation/ui/WindowHosts.h"

#include "document/JobLoadHost.h"
#include "document/ListEditHost.h"
#include "foundation/ui/Confirm.h"
#include "foundation/ErrorLogHost.h"
#include "foundation/NamingHost.h"
#include "foundation/SettingsHost.h"
#include "foundation/ui/Retry.h"
#include "foundation/ui/Ui.h"
#include "printing/StockHost.h"
#include "printing/options/PrintHost.h"
#include "webupdate/UpdateHost.h"

#include <QApplication>
#include <QGuiApplication>
#include <QMessageBox>

#include <cstdio>
#include <utility>

namespace {

void info(const TUserMessage& m) { ShowInfo(m.Prompt, m.Header, m.Caption); }
void infoOK(const TUserMessage& m) { ShowInfoOK(m.Prompt, m.Header, m.Caption); }

class TWindowErrorLogHost final : public IErrorLogHost {
public:
    void ShowLoggedError(const TUserMessage& m) override { info(m); }
    // The log failed, so the message box is a plain one: the program's own
    // dialogs may log again. Without a visible screen it goes to standard error.
    void LogFileFailed(const TUserMessage& m) override
    {
        if (qobject_cast<QGuiApplication*>(QCoreApplication::instance())
            && QGuiApplication::platformName() != QLatin1String("offscreen")
            && QGuiApplication::platformName() != QLatin1String("minimal")) {
            QMessageBox box(QMessageBox::NoIcon, m.Caption, m.Prompt, QMessageBox::Ok);
            box.exec();
            return;
        }
        std::fprintf(stderr, "%s\n", m.Prompt.toLocal8Bit().constData());
    }
    void DumpFileFailed(const TUserMessage& m) override { info(m); }
    void ShowProfile(const TUserMessage& m) override { infoOK(m); }
};

class TWindowSettingsHost final : public ISettingsHost {
public:
    void DataFolderNotCreated(const TUserMessage& m) override { info(m); }
};

class TWindowNamingHost final : public INamingHost {
public:
    void NameCharactersRemoved(const TUserMessage& m) override { info(m); }
};

class TWindowJobLoadHost final : public IJobLoadHost {
public:
    void GraphicsNotLoaded(const TUserMessage& m) override { info(m); }
    void JobFromNewerVersion(const TUserMessage& m) override { info(m); }
    void JobNotReadable(const TUserMessage& m) override { infoOK(m); }
    void MultiListBuildsConverted(const TUserMessage& m) override { info(m); }
    void CounterNotLoaded(const TUserMessage& m) override { info(m); }
    void TemplateNotLoaded(const TUserMessage& m) override { info(m); }
    void TemplateNotSaved(const TUserMessage& m) override { infoOK(m); }
    void FineTuneNotLoaded(const TUserMessage& m) override { info(m); }
};

class TWindowListEditHost final : public IListEditHost {
public:
    void ListNameTaken(const TUserMessage& m) override { info(m); }
    void IndexOutOfRange(const TUserMessage& m) override { info(m); }
};

class TWindowUpdateHost final : public IUpdateHost {
public:
    void TlsUnavailable(const TUserMessage& m) override { info(m); }
    void UpdateNotInstalled(const TUserMessage& m) override { info(m); }
};

class TWindowPrintHost final : public IPrintHost {
public:
    void ShowInfo(const TUserMessage& m) override { infoOK(m); }
    bool ConfirmCustom(const TUserMessage& m, const QString& ok, int okImage, const QString& cancel,
                       int cancelImage) override
    {
        return ::ConfirmCustom(m.Prompt, m.Header, m.Caption, ok, okImage, cancel, cancelImage);
    }
};

static_assert(int(spOk) == int(plat::mrOk) && int(spCancel) == int(plat::mrCancel) && int(spNone) == int(plat::mrNone));

// The poll is the shared dialog's automatic answer, so it answers every
// question shown in its scope, as the dialogs answer any other.
class TWindowStockHost final : public IStockHost {
public:
    void TagUnreadable(const TUserMessage& m) override { info(m); }
    void BoxEmpty(const TUserMessage& m) override { info(m); }
    bool UseDetectedMaterial(const TUserMessage& m) override { return ConfirmYesNo(m.Prompt, m.Header, m.Caption); }
    TJobStart StartJob(const TUserMessage& m) override
    {
        const int r = RetryCustom(m.Prompt, m.Header, m.Caption, QStringLiteral("&New"), 34,
                                  QStringLiteral("&Existing"), 37, QStringLiteral("&Cancel"), 29);
        return r == plat::mrOk      ? TJobStart::NewJob
               : r == plat::mrRetry ? TJobStart::ExistingJob
                                    : TJobStart::Cancel;
    }
    TExistingJob ExistingJob(const TUserMessage& m) override
    {
        const int r = RetryCustom(m.Prompt, m.Header, m.Caption, QStringLiteral("&Old"), 34,
                                  QStringLiteral("&Current"), 37, QStringLiteral("C&ancel"), 29);
        return r == plat::mrOk      ? TExistingJob::OldJob
               : r == plat::mrRetry ? TExistingJob::CurrentJob
                                    : TExistingJob::Cancel;
    }
    bool PutMaterialIn(const TUserMessage& m) override { return ConfirmOKCancel(m.Prompt, m.Header, m.Caption); }
    void RollsNotAllocated(const TUserMessage& m) override { info(m); }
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
    TStockPoll SwapPoll(TStockPoll poll) override
    {
        if (TfrmConfirm* shared = sharedDialog())
            return std::exchange(shared->FAutoConfirm, std::move(poll));
        return std::exchange(FPoll, std::move(poll));
    }
    void SetPollInterval(int ms) override
    {
        if (TfrmConfirm* shared = sharedDialog())
            shared->tmrAutoConfirm->setInterval(ms);
    }

private:
    // Without a widget application there is no dialog to answer.
    static TfrmConfirm* sharedDialog()
    {
        return qobject_cast<QApplication*>(QCoreApplication::instance()) ? frmConfirm() : nullptr;
    }
    TStockPoll FPoll;
};

// Each host lives for the program, made on first use.
template <class Host>
Host& one()
{
    static Host h;
    return h;
}

} // namespace

IErrorLogHost& WindowErrorLogHost() { return one<TWindowErrorLogHost>(); }
ISettingsHost& WindowSettingsHost() { return one<TWindowSettingsHost>(); }
INamingHost& WindowNamingHost() { return one<TWindowNamingHost>(); }
IJobLoadHost& WindowJobLoadHost() { return one<TWindowJobLoadHost>(); }
IListEditHost& WindowListEditHost() { return one<TWindowListEditHost>(); }
IUpdateHost& WindowUpdateHost() { return one<TWindowUpdateHost>(); }
IPrintHost& WindowPrintHost() { return one<TWindowPrintHost>(); }
IStockHost& WindowStockHost() { return one<TWindowStockHost>(); }

void InstallEveryWindowHost(bool install)
{
    InstallErrorLogHost(install ? &WindowErrorLogHost() : nullptr);
    InstallSettingsHost(install ? &WindowSettingsHost() : nullptr);
    InstallNamingHost(install ? &WindowNamingHost() : nullptr);
    InstallJobLoadHost(install ? &WindowJobLoadHost() : nullptr);
    InstallListEditHost(install ? &WindowListEditHost() : nullptr);
    InstallUpdateHost(install ? &WindowUpdateHost() : nullptr);
    InstallPrintHost(install ? &WindowPrintHost() : nullptr);
    InstallStockHost(install ? &WindowStockHost() : nullptr);
}
