#pragma once
// The core asks, the windows answer. Core code that must tell or ask the
// user calls the typed host of its boundary (IJobLoadHost, ISettingsHost, ...);
// the windows floor implements each host with its dialogs and installs it at
// start-up. Until one is installed the quiet answerer of the boundary
// answers: it never opens a window, logs what it was told on the "qv.ask"
// category (off unless QT_LOGGING_RULES enables qv.ask.info) and takes the
// safe answer of every question, so a tool, a core test or a render thread
// can never block on a dialog.
#include <QString>

#include <atomic>

// The texts of one message exactly as the windows show them; an empty
// header or caption takes the dialog's own default.
struct TUserMessage {
    QString Prompt;
    QString Header;
    QString Caption;
};

// What the quiet answerers do with a message: one info line on "qv.ask".
void LogUnshownMessage(const char* what, const TUserMessage& message);

// The installed host of a boundary, or its quiet answerer. Installing is
// atomic because loads also run on render and print threads; the host
// installed must outlive its installation.
template <class Host, class Quiet>
class THostSlot {
public:
    Host& Current()
    {
        Host* h = FInstalled.load(std::memory_order_acquire);
        return h ? *h : FQuiet;
    }
    // nullptr puts the quiet answerer back; the host installed before.
    Host* Install(Host* host) { return FInstalled.exchange(host, std::memory_order_acq_rel); }

private:
    std::atomic<Host*> FInstalled{nullptr};
    Quiet FQuiet;
};

// Installs a host for a scope and puts the one before back (tests).
template <class Host, Host* (*InstallFn)(Host*)>
class TScopedHost {
public:
    explicit TScopedHost(Host* host) : FPrevious(InstallFn(host)) {}
    ~TScopedHost() { InstallFn(FPrevious); }
    TScopedHost(const TScopedHost&) = delete;
    TScopedHost& operator=(const TScopedHost&) = delete;

private:
    Host* FPrevious;
};
