#pragma once
// TListSelect: a list of strings kept in the current user's settings (key
// RegKey, list RegType: a count value and numbered values) from which one
// line is selected. A list changed in the window is stored again whenever
// the window closes, selected or not.
#include "foundation/ui/Ui.h"

#include <QString>

class QAction;
class QListWidget;
class QToolBar;
class QVBoxLayout;

class TListSelect : public plat::Form {
public:
    // Reads the list (empty when it cannot be read).
    TListSelect(QWidget* AOwner, const QString& aRegKey, const QString& aRegType);

    QListWidget* List;
    QToolBar* ToolBar1;
    QToolBar* ToolBar2;
    QAction* actAdd;
    QAction* actDelete;
    QAction* actSelect;
    QAction* actCancel;

    bool Modified = false;
    QString RegKey;
    QString RegType;

    // Reading: the selected line or empty; writing selects the equal line
    // (none when absent).
    QString Selected() const;
    void SetSelected(const QString& Value);
    QString GetSel() const { return Selected(); }

    void ReadList();
    void StoreList();
    virtual void AddItem() {}
    void DeleteItem();
    void SelectItem();
    void CancelList();

protected:
    void showEvent(QShowEvent* e) override;
    bool CloseQuery() override;
    QVBoxLayout* rootLayout() const { return fRoot; }

private:
    QVBoxLayout* fRoot;
};
