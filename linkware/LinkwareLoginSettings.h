#pragma once
// Sign-in settings under "LinkWare": the remembered user name and, per
// user, the persona chosen last. The sign-in window (linkware/ui/
// frmLinkwareLogin1) and the headless qv-linkware tool share them.
#include <QString>

QString LinkwareSavedUserName();
// Writes the name with remember ticked, else deletes the remembered one.
void SaveLinkwareUserName(const QString& userName, bool remember);
int LinkwarePersonaIndexSetting(const QString& userName);
void SaveLinkwarePersonaIndexSetting(const QString& userName, int index);
