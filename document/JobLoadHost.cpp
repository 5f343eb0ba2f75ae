/*
 * Keeps the one host that job loading reports to, with a quiet default whose answer to each event
 * is to pass the message and the event's name to LogUnshownMessage. Reading and installing the
 * host go through the same slot, so a newly installed host gets the reports from the next
 * JobLoadHost call on.
 */
#include "document/JobLoadHost.h"

namespace {

class TQuietJobLoadHost final : public IJobLoadHost {
public:
    void GraphicsNotLoaded(const TUserMessage& m) override { LogUnshownMessage("GraphicsNotLoaded", m); }
    void JobFromNewerVersion(const TUserMessage& m) override { LogUnshownMessage("JobFromNewerVersion", m); }
    void JobNotReadable(const TUserMessage& m) override { LogUnshownMessage("JobNotReadable", m); }
    void MultiListBuildsConverted(const TUserMessage& m) override { LogUnshownMessage("MultiListBuildsConverted", m); }
    void CounterNotLoaded(const TUserMessage& m) override { LogUnshownMessage("CounterNotLoaded", m); }
    void TemplateNotLoaded(const TUserMessage& m) override { LogUnshownMessage("TemplateNotLoaded", m); }
    void TemplateNotSaved(const TUserMessage& m) override { LogUnshownMessage("TemplateNotSaved", m); }
    void FineTuneNotLoaded(const TUserMessage& m) override { LogUnshownMessage("FineTuneNotLoaded", m); }
};

THostSlot<IJobLoadHost, TQuietJobLoadHost>& jobLoadHostSlot()
{
    // Built on first use, so static initialisation elsewhere can already ask for it.
    static THostSlot<IJobLoadHost, TQuietJobLoadHost> s;
    return s;
}

} // namespace

IJobLoadHost& JobLoadHost() { return jobLoadHostSlot().Current(); }
IJobLoadHost* InstallJobLoadHost(IJobLoadHost* host) { return jobLoadHostSlot().Install(host); }
