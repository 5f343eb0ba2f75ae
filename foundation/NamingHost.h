#pragma once
// What the named document nodes tell the user (see UserHost.h).
#include "foundation/UserHost.h"

class INamingHost {
public:
    virtual ~INamingHost() = default;
    // A name lost the characters names may not hold (an information box).
    virtual void NameCharactersRemoved(const TUserMessage& message) = 0;
};

INamingHost& NamingHost();
// nullptr restores the quiet answerer; returns the host installed before.
INamingHost* InstallNamingHost(INamingHost* host);
