#pragma once
// "List manager": the label lists of the job's current build. Lists are
// made from the labels selected on the main window's page view, merged,
// deleted, renamed and sorted; their step and repeat, start position and
// length are set through the shared list dialogs; a list's labels can be
// selected on the page. A modeless tool window: its rows are rebuilt on
// every show, activation, command, job load and on the main window's call.
#include "editing/ListManagerBase.h"

#include <QString>
#include <QStringList>
#include <vector>

class QAction;
class QListWidget;
class QMenuBar;
class TLabelList;
class TLabelListSet;
class TLabelset;

class TFormLISTMAN : public TListManagerForm {
public:
    explicit TFormLISTMAN(QWidget* owner = nullptr);

    TLabelset* LS = nullptr;
    TLabelListSet* LLS = nullptr;
    TLabelList* LL = nullptr;

    QMenuBar* MainMenu;
    QAction* actNewList;
    QAction* actMergeLists;
    QAction* actDeleteList;
    QAction* actRename;
    QAction* actSortList;
    QAction* actStepRepeat;
    QAction* actStartPosition;
    QAction* actLength;
    QAction* actSelectLabels;
    QListWidget* ListBox;

    void UpdateList();
    // The row text of a list: its name padded to the longest name of the
    // build, a blank, its brick count, " Step=" step, " Repeat=" repeat.
    static QString RowText(const TLabelList& list, int nameWidth);

    // The commands of "&Edit".
    void NewList();
    void MergeLists();
    void DeleteList();
    void RenameList();
    void SortList();
    void StepRepeat();
    void StartPosition();
    void Length();
    void SelectLabels();

protected:
    void reject() override;
    void rebuildRows() override { UpdateList(); }
    std::vector<TListController*> selectedControllers() const override;
    // A name of this build (new or existing); refused when another build has it.
    bool askListName(const QString& question, QString& name) override;

private:
    // The lists of the selected rows, in row order (missing ones passed over).
    std::vector<TLabelList*> selectedLists() const;
};

// The program's list manager (made on first use).
TFormLISTMAN* FormLISTMAN();
void FreeFormLISTMAN();
