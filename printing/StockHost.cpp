/*
 * Holds the one place where the stock accounting finds whoever answers its questions, and supplies
 * the answerer used when no other host is installed. StockHost and InstallStockHost both go
 * through the same slot, so a newly installed host answers from the next StockHost call on.
 */
#include "printing/StockHost.h"

namespace {

// Each message goes to LogUnshownMessage with the name of the question, so a run that stopped
// unattended can be traced to what was asked.
class TQuietStockHost final : public IStockHost {
public:
    void TagUnreadable(const TUserMessage& m) override { LogUnshownMessage("TagUnreadable", m); }
    void BoxEmpty(const TUserMessage& m) override { LogUnshownMessage("BoxEmpty", m); }
    bool UseDetectedMaterial(const TUserMessage& m) override { return no("UseDetectedMaterial", m); }
    TJobStart StartJob(const TUserMessage& m) override
    {
        LogUnshownMessage("StartJob", m);
        return TJobStart::Cancel;
    }
    TExistingJob ExistingJob(const TUserMessage& m) override
    {
        LogUnshownMessage("ExistingJob", m);
        return TExistingJob::Cancel;
    }
    bool PutMaterialIn(const TUserMessage& m) override { return no("PutMaterialIn", m); }
    void RollsNotAllocated(const TUserMessage& m) override { LogUnshownMessage("RollsNotAllocated", m); }
    bool KeepWaiting(const TUserMessage& m) override { return no("KeepWaiting", m); }
    bool ContinueShort(const TUserMessage& m) override { return no("ContinueShort", m); }
    TShortMaterial ContinueOrChange(const TUserMessage& m) override
    {
        LogUnshownMessage("ContinueOrChange", m);
        return TShortMaterial::Cancel;
    }
    bool MaterialChanged(const TUserMessage& m) override { return no("MaterialChanged", m); }
    // Hands back the former poll although none is ever called, so nested TStockPollScope objects
    // each restore what they found.
    TStockPoll SwapPoll(TStockPoll poll) override { return std::exchange(FPoll, std::move(poll)); }
    void SetPollInterval(int) override {}

private:
    TStockPoll FPoll; // kept only to be given back
    static bool no(const char* what, const TUserMessage& m)
    {
        LogUnshownMessage(what, m);
        return false;
    }
};

// A local static is built on first use, so the slot is ready even for a call made during static
// initialisation.
THostSlot<IStockHost, TQuietStockHost>& stockHostSlot()
{
    static THostSlot<IStockHost, TQuietStockHost> s;
    return s;
}

} // namespace

IStockHost& StockHost() { return stockHostSlot().Current(); }
IStockHost* InstallStockHost(IStockHost* host) { return stockHostSlot().Install(host); }
