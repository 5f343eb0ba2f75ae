/*
 * Connects three of the core's host interfaces to the program's dialogs. The classes in the
 * unnamed namespace override the interfaces' callbacks and pass each message on to ShowUserInfo or
 * ShowUserInfoOK; only a failed log file takes another way. The accessor functions hand out one
 * instance per class, and InstallFoundationWindowHosts registers these instances or passes null
 * for all three.
 */
#include "foundation/ui/WindowHosts.h"

#include "foundation/ErrorLogHost.h"
#include "foundation/NamingHost.h"
#include "foundation/SettingsHost.h"
#include "foundation/ui/Confirm.h"

#include <QGuiApplication>
#include <QMessageBox>

#include <cstdio>

void ShowUserInfo(const TUserMessage& m) { ShowInfo(m.Prompt, m.Header, m.Caption); }
void ShowUserInfoOK(const TUserMessage& m) { ShowInfoOK(m.Prompt, m.Header, m.Caption); }

namespace {

class TWindowErrorLogHost final : public IErrorLogHost {
public:
    void ShowLoggedError(const TUserMessage& m) override { ShowUserInfo(m); }
    // The log failed, so the message box is a plain one: the program's own
    // dialogs may log again. Without a visible screen it goes to standard error.
    void LogFileFailed(const TUserMessage& m) override
    {
        // The cast comes first: it gives null without an application object or with a console-only
        // one. No window can be made then, and the text goes to standard error.
        if (qobject_cast<QGuiApplication*>(QCoreApplication::instance())
            && QGuiApplication::platformName() != QLatin1String("offscreen")
            && QGuiApplication::platformName() != QLatin1String("minimal")) {
            QMessageBox box(QMessageBox::NoIcon, m.Caption, m.Prompt, QMessageBox::Ok);
            box.exec();
            return;
        }
        std::fprintf(stderr, "%s\n", m.Prompt.toLocal8Bit().constData());
    }
    void DumpFileFailed(const TUserMessage& m) override { ShowUserInfo(m); }
    void ShowProfile(const TUserMessage& m) override { ShowUserInfoOK(m); }
};

class TWindowSettingsHost final : public ISettingsHost {
public:
    void DataFolderNotCreated(const TUserMessage& m) override { ShowUserInfo(m); }
};

class TWindowNamingHost final : public INamingHost {
public:
    void NameCharactersRemoved(const TUserMessage& m) override { ShowUserInfo(m); }
};

} // namespace

IErrorLogHost& WindowErrorLogHost() { return OneWindowHost<TWindowErrorLogHost>(); }
ISettingsHost& WindowSettingsHost() { return OneWindowHost<TWindowSettingsHost>(); }
INamingHost& WindowNamingHost() { return OneWindowHost<TWindowNamingHost>(); }

// Uninstalling destroys nothing: the hosts are function statics, so a later install registers the
// same objects again.
void InstallFoundationWindowHosts(bool install)
{
    InstallErrorLogHost(install ? &WindowErrorLogHost() : nullptr);
    InstallSettingsHost(install ? &WindowSettingsHost() : nullptr);
    InstallNamingHost(install ? &WindowNamingHost() : nullptr);
}
