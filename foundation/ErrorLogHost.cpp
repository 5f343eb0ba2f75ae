/*
 * Gives the error log its user-facing host: a quiet answerer until InstallErrorLogHost puts
 * another in the slot, and again after nullptr.
 */
#include "foundation/ErrorLogHost.h"

#include <cstdio>

namespace {

class TQuietErrorLogHost final : public IErrorLogHost {
public:
    void ShowLoggedError(const TUserMessage& m) override { LogUnshownMessage("ShowLoggedError", m); }
    void LogFileFailed(const TUserMessage& m) override
    {
        // Only the prompt goes out, in the local 8-bit encoding; header and caption are dropped.
        std::fprintf(stderr, "%s\n", m.Prompt.toLocal8Bit().constData());
    }
    void DumpFileFailed(const TUserMessage& m) override { LogUnshownMessage("DumpFileFailed", m); }
    void ShowProfile(const TUserMessage& m) override { LogUnshownMessage("ShowProfile", m); }
};

THostSlot<IErrorLogHost, TQuietErrorLogHost>& errorLogHostSlot()
{
    static THostSlot<IErrorLogHost, TQuietErrorLogHost> s;
    return s;
}

} // namespace

IErrorLogHost& ErrorLogHost() { return errorLogHostSlot().Current(); }
IErrorLogHost* InstallErrorLogHost(IErrorLogHost* host) { return errorLogHostSlot().Install(host); }
