#pragma once
// What printing tells and asks the user through the message entries of
// PrintServices (see foundation/UserHost.h): the entries' defaults ask the
// installed host, and tools and tests may still replace the entries.
#include "foundation/UserHost.h"

class IPrintHost {
public:
    virtual ~IPrintHost() = default;
    // A one-button message box.
    virtual void ShowInfo(const TUserMessage& message) = 0;
    // A two-button question with the caller's button captions and pictures;
    // true for the OK button. The quiet answer is Cancel.
    virtual bool ConfirmCustom(const TUserMessage& message, const QString& okCaption, int okImage,
                               const QString& cancelCaption, int cancelImage) = 0;
};

IPrintHost& PrintHost();
// nullptr restores the quiet answerer; returns the host installed before.
IPrintHost* InstallPrintHost(IPrintHost* host);
