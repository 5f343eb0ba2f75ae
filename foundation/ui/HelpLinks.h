#pragma once
// Handing links and mail to the desktop.
#include <QString>

// Opens a non-empty link with the desktop's default action; empty does
// nothing. False when the desktop refused it.
bool OpenLink(const QString& link);
// A link from a menu file (they come with module updates): only a web
// address, or an existing document that is no program, is opened.
bool OpenMenuLink(const QString& link);

// Hands a message to the mail client; true when it took it. An empty
// subject becomes the company and application title.
bool SendMapiMail(const QString& recipient, const QString& subject, const QString& body, const QString& attachment);
bool SendMapiMailCc(const QString& recipient, const QString& subject, const QString& body, const QString& cc,
                    const QString& attachment);
// The subject used for an empty one.
QString DefaultMailSubject();
