#pragma once
// The flows the two list managers (labels and user templates) share: a
// modeless window whose rows are rebuilt on every show and activation, and
// whose commands act on the lists of the selected rows. Each window gives
// its own texts and the calls into its list set.
#include "editing/ListManDialogs.h"
#include "foundation/ui/BaseForm.h"

#include <QAction>
#include <QKeySequence>
#include <QMenu>
#include <QString>
#include <QStringList>
#include <functional>
#include <vector>

class TBrick;
class TListController;

class TListManagerForm : public TBaseForm {
public:
    using TBaseForm::TBaseForm;

protected:
    // Rebuilds the rows from the job's current list set.
    virtual void rebuildRows() = 0;
    // The lists of the selected rows, in row order (missing ones passed over).
    virtual std::vector<TListController*> selectedControllers() const = 0;
    // Asks for a list name of this set (new or existing); false: cancelled.
    virtual bool askListName(const QString& question, QString& name) = 0;

    // A menu command of this window, its shortcut live while the window is.
    template <class Form>
    QAction* addCommand(QMenu* menu, const QString& caption, void (Form::*cmd)(), const QKeySequence& key = {})
    {
        QAction* a = menu->addAction(caption);
        a->setShortcut(key);
        a->setShortcutContext(Qt::WindowShortcut);
        addAction(a);
        connect(a, &QAction::triggered, this, [this, cmd] { (static_cast<Form*>(this)->*cmd)(); });
        return a;
    }

    // The bricks selected on the page (fields passed over) that valid accepts.
    static std::vector<TBrick*> selectedBricksWhere(const std::function<bool(const TBrick*)>& valid);

    void refreshAll();

    // Moves bricks into a named list (new or existing); noneHint when empty.
    void newListFrom(const std::vector<TBrick*>& bricks, const QString& noneHint,
                     const std::function<void(const std::vector<TBrick*>&, const QString&)>& move);
    // Merges the selected lists into a named one, list by list.
    void mergeSelected(const std::function<void(const QString& from, const QString& into)>& merge);
    // Destroys the selected lists once question (asked of their names) is answered Yes.
    void deleteSelected(const std::function<QString(const QStringList& names)>& question,
                        const std::function<void(const QStringList& names)>& destroy);
    // Renames the one selected list; kindOf refuses taken names with its own message.
    void renameSelected(const QString& notOneHint, const std::function<QString(const QString&)>& uniqueName,
                        const std::function<TListNameKind(const QString&)>& kindOf,
                        const std::function<void(const QString& from, const QString& to)>& rename);
    // Sorts every selected list by the order code the sort dialog gives.
    void sortSelected(const std::function<void(const QString& name, const QString& code)>& sort);
    void stepRepeatSelected();

    void DoShow() override;
    void changeEvent(QEvent* e) override;

private:
    static QStringList namesOf(const std::vector<TListController*>& lists);
};
