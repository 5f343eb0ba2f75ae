#pragma once
// What the help windows need of later folders, filled at start-up by the
// shell: whether a web address answers (a HEAD request through the update
// transfer) and the end of the splash. Empty entries: no address answers,
// no splash to wait for.
#include <QString>
#include <functional>

struct THelpHooks {
    std::function<bool(const QString& url)> AddressAnswers;
    // Waits until the splash has finished and hides it.
    std::function<void()> HideSplashComplete;
};
THelpHooks& HelpHooks();

// False without the hook and whenever asking fails.
bool HelpAddressAnswers(const QString& url);
