#pragma once
// What the web update transfer tells the user (see foundation/UserHost.h).
#include "foundation/UserHost.h"

class IUpdateHost {
public:
    virtual ~IUpdateHost() = default;
    // No TLS library: posts are refused (told on the GUI thread only).
    virtual void TlsUnavailable(const TUserMessage& message) = 0;
    // The downloaded update could not be started.
    virtual void UpdateNotInstalled(const TUserMessage& message) = 0;
};

IUpdateHost& UpdateHost();
// nullptr restores the quiet answerer; returns the host installed before.
IUpdateHost* InstallUpdateHost(IUpdateHost* host);
