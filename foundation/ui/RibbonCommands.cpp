/*
 * Builds a window's actions and its ribbon from constant tables. TCommandActions makes one action
 * per command and indexes it by name; the free functions then add pages with their groups, caption
 * them and fill them with buttons for those actions. The order of calls matters: LayoutRibbon
 * needs the groups from AddRibbonPages and the actions from Create, and HideEmptyToolbars judges
 * groups by what LayoutRibbon has put in them.
 */
#include "foundation/ui/RibbonCommands.h"

#include "foundation/ui/Ribbon.h"
#include "foundation/ui/Ui.h"

#include <QAction>
#include <QActionGroup>
#include <QKeySequence>
#include <QWidget>

namespace plat {

void TCommandActions::Create(QWidget* owner, const std::vector<TCommandDef>& table, bool withToolTips,
                             const std::function<bool(int groupIndex)>& exclusiveOptional)
{
    for (const TCommandDef& d : table) {
        auto* a = new QAction(owner);
        a->setObjectName(d.name());
        a->setProperty("Category", d.category());
        a->setProperty("Tag", d.Tag);
        a->setText(d.caption());
        a->setCheckable(d.Checkable());
        a->setChecked(d.Checked);
        if (withToolTips && *d.Hint)
            a->setToolTip(d.hint());
        if (*d.ShortCut) {
            a->setShortcut(QKeySequence(QLatin1String(d.ShortCut)));
            a->setShortcutContext(Qt::WidgetWithChildrenShortcut);
        }
        if (d.GroupIndex != 0) {
            // The reference points into the map: a new index inserts a null pointer, and the
            // assignment below fills that entry. Two commands with GroupIndex 3 thus share one
            // "group3", made for the first of them.
            QActionGroup*& g = fGroups[d.GroupIndex];
            if (!g) {
                g = new QActionGroup(owner);
                g->setObjectName(QStringLiteral("group%1").arg(d.GroupIndex));
                // An empty exclusiveOptional is tested before it is called, as calling it would
                // throw; every group is then strictly exclusive.
                g->setExclusionPolicy(exclusiveOptional && exclusiveOptional(d.GroupIndex)
                                          ? QActionGroup::ExclusionPolicy::ExclusiveOptional
                                          : QActionGroup::ExclusionPolicy::Exclusive);
            }
            g->addAction(a);
        }
        // The constructor argument only gives the owner ownership. This call attaches the action
        // to the widget, which the shortcut's widget context relies on.
        owner->addAction(a);
        fActions.push_back(a);
        // For a repeated name the later action replaces the earlier one here, while fActions keeps
        // both.
        fByName.insert(d.name(), a);
    }
}

QActionGroup* TCommandActions::Group(int groupIndex) const
{
    // find() leaves the map unchanged, where operator[] would add a null group for an unknown
    // index.
    const auto it = fGroups.find(groupIndex);
    return it == fGroups.end() ? nullptr : it->second;
}

// Commands without an action are skipped, so the table may hold more than Create was given.
// setHint is called untested and must not be empty.
void TCommandActions::ApplyTexts(const std::vector<TCommandDef>& table,
                                 const std::function<void(QAction*, const QString& hint)>& setHint) const
{
    for (const TCommandDef& d : table)
        if (QAction* a = Action(d.name())) {
            a->setText(d.caption());
            setHint(a, d.hint().isEmpty() ? d.caption() : d.hint());
        }
}

namespace {

// The first entry with the name wins; an unlisted name gives an empty caption.
QString captionOf(const std::vector<TToolbarCaption>& captions, const QString& name)
{
    for (const TToolbarCaption& c : captions)
        if (name == QLatin1String(c.Name))
            return c.Caption;
    return QString();
}

} // namespace

void AddRibbonPages(TRibbon& ribbon, const std::vector<TRibbonPageDef>& pages, const QString& unnamedToolbar,
                    const std::vector<TToolbarCaption>& captions)
{
    for (const TRibbonPageDef& d : pages) {
        // Hints are decoded as UTF-8 but names and captions as Latin-1, so only a hint can hold
        // characters beyond Latin-1.
        TRibbonPage* page = ribbon.AddPage(QLatin1String(d.Name), QLatin1String(d.Caption), d.Tag,
                                           QString::fromUtf8(d.Hint));
        SetTag(page, d.Tag);
        for (const char* t : d.Toolbars) {
            const QString name = *t ? QLatin1String(t) : unnamedToolbar;
            page->AddGroup(name, captionOf(captions, name));
        }
    }
}

void ApplyRibbonCaptions(TRibbon& ribbon, const std::vector<TRibbonPageDef>& pages,
                         const std::vector<TToolbarCaption>& captions)
{
    for (const TRibbonPageDef& d : pages) {
        // Each page of the table must already have been added: the result of the lookup is passed
        // on without a null test, unlike the groups below.
        TRibbonPage* p = ribbon.Page(QLatin1String(d.Name));
        ribbon.SetPageCaption(p, QLatin1String(d.Caption));
        ribbon.SetPageHint(p, QString::fromUtf8(d.Hint));
    }
    for (const TToolbarCaption& c : captions)
        if (TRibbonGroup* g = ribbon.Group(QLatin1String(c.Name))) {
            g->SetCaption(c.Caption);
            g->SetCompactCaption(c.Compact.isEmpty() ? c.Caption : c.Compact);
        }
    // Catches the groups that the captions list does not mention; a compact caption set earlier is
    // kept.
    for (int i = 0; i < ribbon.PageCount(); ++i)
        for (TRibbonGroup* g : ribbon.PageAt(i)->Groups())
            if (g->CompactCaption().isEmpty())
                g->SetCompactCaption(g->Caption());
}

// Items are handled strictly in table order, since a group fills its columns as controls arrive:
// Small, Small, Column, Small gives a column of two and a column of one.
void LayoutRibbon(TRibbon& ribbon, const TCommandActions& actions, const std::vector<TRibbonItemDef>& items,
                  const std::function<void(TRibbonGroup& group, const QString& name)>& controls)
{
    for (const TRibbonItemDef& item : items) {
        TRibbonGroup* g = ribbon.Group(QLatin1String(item.Toolbar));
        if (!g)
            continue;
        switch (item.What) {
        case TRibbonItemDef::Large:
            // An unknown name yields nullptr from the lookup, so a Large or Small item must name a
            // command that Create has made.
            g->AddLargeAction(actions[item.Name]);
            break;
        case TRibbonItemDef::Small:
            g->AddSmallAction(actions[item.Name]);
            break;
        case TRibbonItemDef::Column:
            g->NewColumn();
            break;
        case TRibbonItemDef::Controls:
            if (controls)
                controls(*g, QLatin1String(item.Name));
            break;
        }
    }
}

void ShowStartingPages(TRibbon& ribbon)
{
    for (int i = 0; i < ribbon.PageCount(); ++i)
        ribbon.SetPageVisible(ribbon.PageAt(i), ribbon.PageAt(i)->Tag() == 0);
}

// ColumnCount includes a column just begun, so a group with a single small button counts 0 + 1 = 1
// and stays. Groups are only hidden here, not shown again: one filled later has to be shown by the
// caller.
void HideEmptyToolbars(TRibbon& ribbon)
{
    for (int i = 0; i < ribbon.PageCount(); ++i)
        for (TRibbonGroup* g : ribbon.PageAt(i)->Groups())
            if (g->ColumnCount() == 0)
                g->hide();
}

} // namespace plat
