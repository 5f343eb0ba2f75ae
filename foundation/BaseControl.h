#pragma once
// Base classes of every job-document node: never-shown windowed controls
// that live in the owner/parent tree, are streamed by their published
// properties and are re-created from their registered class names.
#include "platform/vcl/Component.h"

#include <QString>

class TBaseControl : public plat::WinControl {
    PLAT_CLASS(TBaseControl, plat::WinControl)
public:
    // Created invisible; the position and size are never streamed.
    explicit TBaseControl(plat::Component* AOwner);

    // Set once the node has been written in the current diagnostic dump.
    bool FDumped = false;

    // Diagnostic dump hooks; nothing at this level.
    virtual void UnDump();
    virtual void Dump(const QString& caption, bool bPerform);
};

class TNamedControl : public TBaseControl {
    PLAT_CLASS(TNamedControl, TBaseControl)
public:
    explicit TNamedControl(plat::Component* AOwner);

    // The name the user sees and types; never holds "," or "@".
    QString FUserName;
    const QString& UserName() const { return FUserName; }
    // Stores Value without its "," and "@" characters and tells the user
    // once when any were removed (also while a node is read from a file).
    void SetUsername(const QString& Value);

    void Dump(const QString& caption, bool bPerform) override;

protected:
    // Copies the user name into another named node; any other destination
    // is left alone without an error.
    void assignTo(plat::Persistent& Dest) const override;
};
