#pragma once
// What the label lists and builds tell the user when they refuse an edit
// (see foundation/UserHost.h). Refusals that are also logged go through
// LogAndShowError.
#include "foundation/UserHost.h"

class IListEditHost {
public:
    virtual ~IListEditHost() = default;
    // A list name is taken in another build (an information box).
    virtual void ListNameTaken(const TUserMessage& message) = 0;
    // A list or label index out of range.
    virtual void IndexOutOfRange(const TUserMessage& message) = 0;
};

IListEditHost& ListEditHost();
// nullptr restores the quiet answerer; returns the host installed before.
IListEditHost* InstallListEditHost(IListEditHost* host);
