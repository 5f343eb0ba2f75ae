#pragma once
// TfrmSelTemplateFolder: the template browser's folder picker. It accepts
// only a folder that holds template catalogue files ("*.xml" directly in
// it); any other choice keeps the window open with a message.
#include "foundation/ui/SelFolder.h"

class TfrmSelTemplateFolder : public TfrmSelFolder {
public:
    explicit TfrmSelTemplateFolder(QWidget* parent = nullptr);
    plat::Button* btnCancel;

    // A folder the window accepts.
    static bool HoldsCatalogues(const QString& folder);

protected:
    bool CloseQuery() override;
};
