#pragma once
// What the stock accounting (printing/RFIDUtils) tells and asks the user
// while it checks the material in the printer (see foundation/UserHost.h).
// The questions that wait for the material to change are asked inside a
// TStockPollScope: while one shows, the host calls the scope's poll on a
// timer (SetPollInterval sets the timer from within a poll) and a result
// other than spNone answers for the user. The quiet
// answerer never polls and always stops: No, Cancel.
#include "foundation/UserHost.h"

#include <functional>
#include <utility>

// A poll's answers: the dialogs' OK and Cancel results.
enum TStockPollAnswer : int { spNone = 0, spOk = 1, spCancel = 2 };
using TStockPoll = std::function<int()>;

// The answers of the questions with three buttons.
enum class TJobStart { NewJob, ExistingJob, Cancel };
enum class TExistingJob { OldJob, CurrentJob, Cancel };
enum class TShortMaterial { Continue, Change, Cancel };

class IStockHost {
public:
    virtual ~IStockHost() = default;
    // The mounted card does not read (an information box).
    virtual void TagUnreadable(const TUserMessage& message) = 0;
    // The mounted box is used up (an information box).
    virtual void BoxEmpty(const TUserMessage& message) = 0;
    // Use the material detected (Yes, No).
    virtual bool UseDetectedMaterial(const TUserMessage& message) = 0;
    // A new job for the material detected, or an existing one.
    virtual TJobStart StartJob(const TUserMessage& message) = 0;
    // The job open for the material, or an old one loaded.
    virtual TExistingJob ExistingJob(const TUserMessage& message) = 0;
    // Put the job's material in the printer (OK when it is, Cancel to stop).
    virtual bool PutMaterialIn(const TUserMessage& message) = 0;
    // The box's rolls cannot take the job (an information box).
    virtual void RollsNotAllocated(const TUserMessage& message) = 0;
    // The printer has not finished: wait on (Yes) or stop (No).
    virtual bool KeepWaiting(const TUserMessage& message) = 0;
    // Not enough material for a job over several rolls: continue or cancel.
    virtual bool ContinueShort(const TUserMessage& message) = 0;
    // Not enough material on the roll: continue, change the roll or cancel.
    virtual TShortMaterial ContinueOrChange(const TUserMessage& message) = 0;
    // Change the material for more of the same (Yes when ready).
    virtual bool MaterialChanged(const TUserMessage& message) = 0;
    // Makes poll the automatic answer of the questions shown from now on
    // (an empty one: none); returns the one before.
    virtual TStockPoll SwapPoll(TStockPoll poll) = 0;
    // The poll's timer, in milliseconds.
    virtual void SetPollInterval(int ms) = 0;
};

IStockHost& StockHost();
// nullptr restores the quiet answerer; returns the host installed before.
IStockHost* InstallStockHost(IStockHost* host);

// The installed host's poll for a scope; the one before comes back after.
class TStockPollScope {
public:
    explicit TStockPollScope(TStockPoll poll) : FHost(StockHost()), FKept(FHost.SwapPoll(std::move(poll))) {}
    ~TStockPollScope() { FHost.SwapPoll(std::move(FKept)); }
    TStockPollScope(const TStockPollScope&) = delete;
    TStockPollScope& operator=(const TStockPollScope&) = delete;

private:
    IStockHost& FHost;
    TStockPoll FKept;
};
