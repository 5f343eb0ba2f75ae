/*
 * Keeps the hooks in a function-local static and turns a throwing address check into false.
 */
#include "foundation/ui/HelpHooks.h"

THelpHooks& HelpHooks()
{
    static THelpHooks hooks;
    return hooks;
}

bool HelpAddressAnswers(const QString& url)
{
    if (!HelpHooks().AddressAnswers || url.isEmpty())
        return false;
    try {
        return HelpHooks().AddressAnswers(url);
    } catch (...) {
        return false;
    }
}
