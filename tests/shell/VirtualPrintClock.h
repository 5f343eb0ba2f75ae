#pragma once
// The printer's waits on a virtual clock: each pause moves the clock on by its
// length (at least a millisecond) and runs pending events, so a print run
// through the capture spooler takes no real time.
#include "printing/options/PrintServices.h"

#include <QApplication>
#include <algorithm>
#include <cstdint>
#include <functional>

namespace shelltest {

class VirtualPrintClock {
public:
    VirtualPrintClock() = default;
    VirtualPrintClock(const VirtualPrintClock&) = delete;
    VirtualPrintClock& operator=(const VirtualPrintClock&) = delete;

    void Install()
    {
        keptTick = PrintServices().TickCount;
        keptPump = PrintServices().ProcessMessages;
        PrintServices().TickCount = [this] { return clock; };
        PrintServices().ProcessMessages = [this](int ms) {
            clock += std::max(ms, 1);
            QApplication::processEvents();
        };
    }
    void Restore()
    {
        PrintServices().TickCount = keptTick;
        PrintServices().ProcessMessages = keptPump;
    }

private:
    int64_t clock = 0;
    std::function<int64_t()> keptTick;
    std::function<void(int)> keptPump;
};

} // namespace shelltest
