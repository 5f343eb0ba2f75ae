#pragma once
// What loading and saving jobs, counters, templates and fine tunes tell the
// user (see foundation/UserHost.h). The loader composes the texts and keeps
// its order; the host only shows them. An empty caption is the program's
// title. Stream errors on saving go through LogAndShowError.
#include "foundation/UserHost.h"

class IJobLoadHost {
public:
    virtual ~IJobLoadHost() = default;
    // The job read but its pictures did not: it opens without them.
    virtual void GraphicsNotLoaded(const TUserMessage& message) = 0;
    // The job was written by a newer version (an information box).
    virtual void JobFromNewerVersion(const TUserMessage& message) = 0;
    // The job file is damaged (an OK box).
    virtual void JobNotReadable(const TUserMessage& message) = 0;
    // The job's multi-list builds are converted while it loads.
    virtual void MultiListBuildsConverted(const TUserMessage& message) = 0;
    // A counter file was refused; the job's counter stays.
    virtual void CounterNotLoaded(const TUserMessage& message) = 0;
    // A template file was refused; the job's template stays.
    virtual void TemplateNotLoaded(const TUserMessage& message) = 0;
    // The template could not be written (an OK box).
    virtual void TemplateNotSaved(const TUserMessage& message) = 0;
    // The fine-tune file beside the template was refused.
    virtual void FineTuneNotLoaded(const TUserMessage& message) = 0;
};

IJobLoadHost& JobLoadHost();
// nullptr restores the quiet answerer; returns the host installed before.
IJobLoadHost* InstallJobLoadHost(IJobLoadHost* host);
