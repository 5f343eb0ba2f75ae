#pragma once
// What the error log and the diagnostics tell the user (see UserHost.h).
#include "foundation/UserHost.h"

class IErrorLogHost {
public:
    virtual ~IErrorLogHost() = default;
    // LogAndShowError with show set: the message just logged (an
    // information box with the dialogs' default header and caption).
    virtual void ShowLoggedError(const TUserMessage& message) = 0;
    // The error log could not be written: the plain message box (caption
    // the application name). The quiet answerer writes it to standard error,
    // the one place left to say it.
    virtual void LogFileFailed(const TUserMessage& message) = 0;
    // The diagnostic dump could not open its file.
    virtual void DumpFileFailed(const TUserMessage& message) = 0;
    // The code profiler's report (an OK box).
    virtual void ShowProfile(const TUserMessage& message) = 0;
};

IErrorLogHost& ErrorLogHost();
// nullptr restores the quiet answerer; returns the host installed before.
IErrorLogHost* InstallErrorLogHost(IErrorLogHost* host);
