#pragma once
// The commands of a window's tables (foundation/CommandTable) made into
// QActions, and the ribbon made from its page and tool-bar tables: one
// builder for every designer with a ribbon.
#include "foundation/CommandTable.h"

#include <QHash>
#include <QString>

#include <functional>
#include <map>
#include <vector>

class QAction;
class QActionGroup;
class QWidget;

namespace plat {

class TRibbon;
class TRibbonGroup;

// One QAction per command, in table order, owned by and added to the owner:
// named as the command, its category and tag in the properties "Category"
// and "Tag", checkable as the command says, a shortcut working within the
// owner and its children. A radio group's actions share one QActionGroup
// ("group<index>"); exclusiveOptional says which groups may be left with
// none checked. withToolTips: the hints become the tool tips now (else the
// window gives its hints later).
class TCommandActions {
public:
    void Create(QWidget* owner, const std::vector<TCommandDef>& table, bool withToolTips,
                const std::function<bool(int groupIndex)>& exclusiveOptional = {});
    // nullptr for a name that is no command.
    QAction* Action(const QString& name) const { return fByName.value(name); }
    QAction* operator[](const char* name) const { return Action(QLatin1String(name)); }
    const std::vector<QAction*>& Actions() const { return fActions; }
    QActionGroup* Group(int groupIndex) const;
    // Captions again as the table gives them, and each command's hint (its
    // caption where it has none) through setHint.
    void ApplyTexts(const std::vector<TCommandDef>& table,
                    const std::function<void(QAction*, const QString& hint)>& setHint) const;

private:
    std::vector<QAction*> fActions;
    QHash<QString, QAction*> fByName;
    std::map<int, QActionGroup*> fGroups;
};

// The pages in table order, each with its tool bars; an unnamed tool bar
// is named unnamedToolbar. captions: the tool bars' captions by name (a
// tool bar not listed has none).
void AddRibbonPages(TRibbon& ribbon, const std::vector<TRibbonPageDef>& pages, const QString& unnamedToolbar,
                    const std::vector<TToolbarCaption>& captions = {});
// The pages' captions and hints as the table gives them; the tool bars'
// captions as listed, and a compact caption for every tool bar without one.
void ApplyRibbonCaptions(TRibbon& ribbon, const std::vector<TRibbonPageDef>& pages,
                         const std::vector<TToolbarCaption>& captions);
// Fills the tool bars: the commands' buttons and column breaks as the items
// say; a Controls item calls controls(group, name), which puts the window's
// own controls there.
void LayoutRibbon(TRibbon& ribbon, const TCommandActions& actions, const std::vector<TRibbonItemDef>& items,
                  const std::function<void(TRibbonGroup& group, const QString& name)>& controls = {});
// At start-up: only the tag-0 pages show, and a tool bar that no control
// has been put in stays out of sight.
void ShowStartingPages(TRibbon& ribbon);
void HideEmptyToolbars(TRibbon& ribbon);

} // namespace plat
