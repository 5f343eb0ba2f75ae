#pragma once
// "Template list manager": the user template lists of the job's current
// template option, with their step and repeat. Lists are made from the
// templates selected on the main window's page view, merged, deleted,
// renamed and sorted; selecting a row selects its templates on the page.
// Shares the sort and step/repeat dialogs of the list manager. Modeless;
// its rows are rebuilt on every show, activation, command and job load.
#include "editing/ListManagerBase.h"

#include <QString>
#include <vector>

class QAction;
class QItemSelection;
class QLabel;
class QMenuBar;
class QTreeWidget;
class TUserTemplateList;
class TUserTemplateListSet;

class TFormTLISTMAN : public TListManagerForm {
public:
    explicit TFormTLISTMAN(QWidget* owner = nullptr);

    TUserTemplateListSet* LS = nullptr;

    QMenuBar* MainMenu;
    QAction* actNewList;
    QAction* actDeleteList;
    QAction* actMergeLists;
    QAction* actRename;
    QAction* actSortList;
    QAction* actStepRepeat;
    QAction* actSelectTemplates;
    QLabel* lblInfo;
    QTreeWidget* lvLists;

    void UPDATELIST();

    void NewList();
    void DeleteList();
    void MergeLists();
    void RenameList();
    void SortList();
    void StepRepeat();
    void SelectTemplates();

protected:
    void rebuildRows() override { UPDATELIST(); }
    std::vector<TListController*> selectedControllers() const override;
    bool askListName(const QString& question, QString& name) override;

private:
    std::vector<TUserTemplateList*> selectedLists() const;
    void rowsSelected(const QItemSelection& selected);
    bool FUpdating = false;
};

TFormTLISTMAN* FormTLISTMAN();
void FreeFormTLISTMAN();
