/*
 * Keeps one shared hook table, built on first call, and names the print user from USER or the home
 * folder.
 */
#include "shell/PrintStockHooks.h"

#include <QDir>

TPrintStockHooks& PrintStockHooks()
{
    static TPrintStockHooks hooks;
    return hooks;
}

QString PrintUserIdentifier()
{
    QString user = qEnvironmentVariable("USER");
    if (user.isEmpty())
        user = QDir::home().dirName();
    return user.left(32);
}
