#pragma once
// TfrmSelFolder: a folder picker on a folder tree that remembers the last
// folder per window: the value "<window name>OutstAllerDir" under
// "Files\Current" of the settings store.
#include "foundation/ui/BaseForm.h"

class QFileSystemModel;
class QTreeView;

class TfrmSelFolder : public TBaseForm {
public:
    explicit TfrmSelFolder(QWidget* parent = nullptr, const QString& name = QStringLiteral("frmSelFolder"));
    plat::Panel* Panel1;
    QTreeView* vwDir;
    plat::Panel* pnlBottom;
    plat::Button* btnOk;

    // Selects an existing folder; otherwise warns and keeps the tree as it is.
    bool SetDir(const QString& Value);
    // The selected folder with exactly one trailing "/".
    QString GetDir() const;
    QString SettingName() const;
    // The folder proposed when none was stored.
    static QString DefaultFolder();

    void FormShow();
    void FormClose();

protected:
    void DoShow() override;
    void done(int r) override;

private:
    void EnsureModel();
    void vwDirChange();
    QFileSystemModel* FModel = nullptr;
};
