#pragma once
// What the settings store and its data folders tell the user (see UserHost.h).
#include "foundation/UserHost.h"

class ISettingsHost {
public:
    virtual ~ISettingsHost() = default;
    // A data folder the program needs could not be made (an information box).
    virtual void DataFolderNotCreated(const TUserMessage& message) = 0;
};

ISettingsHost& SettingsHost();
// nullptr restores the quiet answerer; returns the host installed before.
ISettingsHost* InstallSettingsHost(ISettingsHost* host);
