#include "foundation/ui/WindowHosts.h"

#include "document/JobLoadHost.h"
#include "document/ListEditHost.h"
#include "foundation/ui/Confirm.h"
#include "foundation/ErrorLogHost.h"
#include "foundation/NamingHost.h"
#include "foundation/SettingsHost.h"
#include "webupdate/UpdateHost.h"

#include <QGuiApplication>
#include <QMessageBox>

#include <cstdio>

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

} // namespace

IErrorLogHost& WindowErrorLogHost()
{
    static TWindowErrorLogHost h;
    return h;
}

ISettingsHost& WindowSettingsHost()
{
    static TWindowSettingsHost h;
    return h;
}

INamingHost& WindowNamingHost()
{
    static TWindowNamingHost h;
    return h;
}

IJobLoadHost& WindowJobLoadHost()
{
    static TWindowJobLoadHost h;
    return h;
}

IListEditHost& WindowListEditHost()
{
    static TWindowListEditHost h;
    return h;
}

IUpdateHost& WindowUpdateHost()
{
    static TWindowUpdateHost h;
    return h;
}
