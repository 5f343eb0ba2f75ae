/*
 * Shows the items on the labels being edited as a grouped list, with the data lines of the chosen
 * field beneath it. UpdateFrom rebuilds the tree from the canvas and stores each item's JSON
 * twice, by tree entry for painting and by item ID for the output. A choice comes either from the
 * canvas through SetSelected or from a click through entryChosen, and both end in ShowItemData,
 * which asks OnGetData for the lines. fUpdateCount is raised while code changes the tree, so that
 * such changes are not reported as a user's choice. The last part ties the list to TfrmWorkshop,
 * where initObjectList must run before the other two methods have any effect.
 */
#include "workshop/frmWorkshopObjectList.h"

#include "designer/DesignBox.h"
#include "designitems/DesignBoxHelper.h"
#include "designitems/Design_Ridurado_Functions.h"
#include "designitems/Design_Ridurado_Interfaces.h"
#include "designitems/Design_Ridurado_Items.h"
#include "document/Fieldobj.h"
#include "document/LabSet.h"
#include "document/NamedControlHelper.h"
#include "document/TextField.h"
#include "editing/BuildSettingsControls.h"
#include "foundation/ui/StringGrid.h"
#include "workshop/WorkshopImages.h"
#include "workshop/model/WorkshopObjectList.h"

#include <QAction>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPainter>
#include <QStyledItemDelegate>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <algorithm>
#include <set>

namespace {

constexpr int EntryRole = Qt::UserRole + 1; // true on entries, absent on group headers

// A header has nothing stored under EntryRole, and an empty QVariant reads as false, so headers
// and null both give false.
bool isEntry(const QTreeWidgetItem* item) { return item && item->data(0, EntryRole).toBool(); }

// An entry: its name, then " (description)" in navy, or aqua when selected.
class TEntryDelegate : public QStyledItemDelegate {
public:
    // The JSON is looked up through this function at each paint instead of being held here, so a
    // rebuild of the list leaves the delegate with no stale pointer.
    TEntryDelegate(TfrmWorkshopObjectList* owner, std::function<const plat::JsonObject*(const QModelIndex&)> json)
        : QStyledItemDelegate(owner), fJson(std::move(json))
    {
    }
    void paint(QPainter* p, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        const plat::JsonObject* json = fJson(index);
        // Group headers have no JSON and keep the standard painting, with the bold font set on the
        // item.
        if (!json) {
            QStyledItemDelegate::paint(p, option, index);
            return;
        }
        const bool selected = option.state & QStyle::State_Selected;
        const QPalette& pal = option.palette;
        p->save();
        // The standard painting is bypassed for entries, so the background has to be filled here
        // in both states, or old text would show through.
        p->fillRect(option.rect, selected ? pal.color(QPalette::Highlight) : pal.color(QPalette::Base));
        QFont f = option.font;
        f.setBold(false);
        f.setItalic(false);
        p->setFont(f);
        const QString name = json->getString(QStringLiteral("itemName"));
        const QString description = workshop::EntryDescription(*json);
        QRect r = option.rect.adjusted(2, 0, 0, 0);
        p->setPen(selected ? pal.color(QPalette::Base) : QColor(Qt::black));
        p->drawText(r, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, name);
        if (!description.isEmpty()) {
            // The description starts where the name ends: a name 40 pixels wide moves the left
            // edge from 2 to 42. The width is measured with the painter's font, so setFont has to
            // come first.
            r.setLeft(r.left() + p->fontMetrics().horizontalAdvance(name));
            p->setPen(selected ? QColor(0, 255, 255) : QColor(0, 0, 128));
            p->drawText(r, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
                        QStringLiteral(" (%1)").arg(description));
        }
        if (option.state & QStyle::State_HasFocus) {
            QPen pen(pal.color(QPalette::Text));
            pen.setStyle(Qt::DotLine);
            p->setPen(pen);
            // A one-pixel pen draws the right and bottom edges just outside the given rectangle,
            // so it is made one pixel smaller to stay within the row.
            p->drawRect(option.rect.adjusted(0, 0, -1, -1));
        }
        p->restore();
    }

private:
    std::function<const plat::JsonObject*(const QModelIndex&)> fJson;
};

// A row of the output: its data line 2 pixels in, and its number at the
// right in small light grey.
class TOutputDelegate : public QStyledItemDelegate {
public:
    explicit TOutputDelegate(TfrmWorkshopObjectList* owner) : QStyledItemDelegate(owner), fOwner(owner) {}
    void paint(QPainter* p, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        p->save();
        // The selection state is not looked at, so a chosen output row looks like the others.
        p->fillRect(option.rect, fOwner->RowBackground);
        p->setFont(option.font);
        p->setPen(option.palette.color(QPalette::Text));
        p->drawText(option.rect.adjusted(2, 0, 0, 0), Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
                    index.data(Qt::DisplayRole).toString());
        if (index.column() == 0) {
            QFont small(QStringLiteral("Arial Narrow"));
            // At most 7 points: a 12 point grid font gives 7, a 6 point one stays 6. A font sized
            // in pixels reports -1 and takes 7 as well.
            small.setPointSizeF(std::min(7.0, option.font.pointSizeF() > 0 ? option.font.pointSizeF() : 7.0));
            p->setFont(small);
            p->setPen(QColor(211, 211, 211));
            p->drawText(option.rect.adjusted(0, 0, -4, 0), Qt::AlignRight | Qt::AlignVCenter | Qt::TextSingleLine,
                        QString::number(index.row() + 1));
        }
        p->restore();
    }

private:
    TfrmWorkshopObjectList* fOwner;
};

// The item's JSON; a text field bound to a counter names it, so that the
// entry shows that counter's data lines.
plat::JsonObject itemJson(TDesignBoxBaseItem* item)
{
    plat::JsonObject json;
    item->SaveToJson(json);
    QString counter;
    if (auto* f = dynamic_cast<IFieldObject*>(item))
        if (auto* text = dynamic_cast<TQzTextField*>(f->GetBaseField()))
            counter = text->CounterName();
    // Set even when empty, because ShowItemData reads an empty counter name as an item without a
    // data stream.
    json.set(QStringLiteral("counterName"), counter);
    return json;
}

// False also for an empty string and for a number that does not fit 64 bits.
bool isInteger(const QString& s)
{
    bool ok = false;
    s.toLongLong(&ok);
    return ok;
}

} // namespace

TfrmWorkshopObjectList::TfrmWorkshopObjectList(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("frmWorkshopObjectList"));
    // The output delegate reads this at every paint, so a later change of the colour shows at the
    // next repaint.
    RowBackground = palette().color(QPalette::Base);
    auto* root = new QVBoxLayout(this);
    root->setContentsMargins(0, 0, 0, 0);
    root->setSpacing(2);
    auto* tools = new QHBoxLayout();
    tools->setSpacing(1);
    // Takes the member pointer by reference and fills it. The name serves both as the object name
    // and as the key of the icon, so renaming an action changes which picture is looked up.
    auto action = [this, tools](QAction*& a, const char* name, const QString& caption, const QString& hint) {
        a = new QAction(caption, this);
        a->setObjectName(QLatin1String(name));
        a->setToolTip(hint.isEmpty() ? caption : hint);
        a->setIcon(workshop::WorkshopImage(workshop::imgActionBase, QLatin1String(name)));
        auto* b = new QToolButton(this);
        b->setDefaultAction(a);
        b->setToolButtonStyle(Qt::ToolButtonIconOnly);
        b->setAutoRaise(true);
        tools->addWidget(b);
    };
    action(actBringToFront, "actBringToFront", QStringLiteral("Bring to Front"),
           QStringLiteral("Place selected objects in front of all other objects"));
    action(actBringForward, "actBringForward", QStringLiteral("Bring Forwards"),
           QStringLiteral("Move selected objects one layer to the front"));
    action(actSendBackward, "actSendBackward", QStringLiteral("Send Backwards"),
           QStringLiteral("Move selected objects one layer behind"));
    action(actSendToBack, "actSendToBack", QStringLiteral("Send to Back"),
           QStringLiteral("Place selected objects behind all other objects"));
    action(actDelete, "actDeleteItems", QStringLiteral("Delete"), QString());
    action(actRefresh, "actRefresh", QStringLiteral("Refresh"), QString());
    tools->addStretch(1);
    root->addLayout(tools);

    lvObjects = new QTreeWidget(this);
    lvObjects->setObjectName(QStringLiteral("lvObjects"));
    lvObjects->setColumnCount(1);
    lvObjects->setHeaderLabels({QStringLiteral("Name")});
    lvObjects->setRootIsDecorated(false);
    // Groups cannot be folded by the user, which is why UpdateFrom has to expand them after each
    // rebuild.
    lvObjects->setItemsExpandable(false);
    lvObjects->setSelectionMode(QAbstractItemView::SingleSelection);
    lvObjects->setUniformRowHeights(true);
    // The lambda reads lvObjects when it paints, and entryJson returns null for headers, which
    // sends them to the standard painting.
    lvObjects->setItemDelegate(new TEntryDelegate(this, [this](const QModelIndex& index) {
        return entryJson(lvObjects->itemFromIndex(index));
    }));
    root->addWidget(lvObjects);

    pnlOutput = new QWidget(this);
    auto* out = new QVBoxLayout(pnlOutput);
    out->setContentsMargins(0, 0, 0, 0);
    out->setSpacing(0);
    pnlOutputHeader = new QLabel(QStringLiteral("Output"), pnlOutput);
    pnlOutputHeader->setObjectName(QStringLiteral("pnlOutputHeader"));
    pnlOutputHeader->setAutoFillBackground(true);
    pnlOutputHeader->setMargin(3);
    out->addWidget(pnlOutputHeader);
    grdOutput = new plat::StringGrid(pnlOutput);
    grdOutput->setObjectName(QStringLiteral("grdOutput"));
    grdOutput->SetColCount(1);
    grdOutput->SetFixedRows(0);
    grdOutput->SetFixedCols(0);
    grdOutput->horizontalHeader()->setStretchLastSection(true);
    grdOutput->horizontalHeader()->hide();
    grdOutput->verticalHeader()->hide();
    grdOutput->setShowGrid(false);
    grdOutput->setItemDelegate(new TOutputDelegate(this));
    out->addWidget(grdOutput, 1);
    imgNoData = new QLabel(pnlOutput);
    imgNoData->setObjectName(QStringLiteral("imgNoData"));
    imgNoData->setAlignment(Qt::AlignCenter);
    imgNoData->setPixmap(style()->standardIcon(QStyle::SP_FileDialogInfoView).pixmap(48, 48));
    lblNoData = new QLabel(QStringLiteral("A data stream will show here when a data field is selected"), pnlOutput);
    lblNoData->setObjectName(QStringLiteral("lblNoData"));
    lblNoData->setWordWrap(true);
    lblNoData->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    out->addWidget(imgNoData);
    out->addWidget(lblNoData, 1);
    root->addWidget(pnlOutput, 1);

    // The kinds rise towards the front, from 0 for the back to 3 for the front. Each callback is
    // tested at the click, so it may be assigned after construction or left empty.
    connect(actBringToFront, &QAction::triggered, this, [this] { if (OnLayerEvent) OnLayerEvent(this, 3); });
    connect(actBringForward, &QAction::triggered, this, [this] { if (OnLayerEvent) OnLayerEvent(this, 2); });
    connect(actSendBackward, &QAction::triggered, this, [this] { if (OnLayerEvent) OnLayerEvent(this, 1); });
    connect(actSendToBack, &QAction::triggered, this, [this] { if (OnLayerEvent) OnLayerEvent(this, 0); });
    connect(actDelete, &QAction::triggered, this, [this] { if (OnObjectEvent) OnObjectEvent(this, 2); });
    connect(actRefresh, &QAction::triggered, this, [this] { if (NeedRefresh) NeedRefresh(this); });
    connect(lvObjects, &QTreeWidget::itemSelectionChanged, this, [this] { entryChosen(); });
    connect(grdOutput, &QAbstractItemView::clicked, this, [this](const QModelIndex& index) {
        // The cell's object must be the JSON that ShowItemData put there, since the cast back from
        // the untyped pointer checks nothing. The reported row counts from 0, one less than the
        // number painted beside it.
        if (OnOutputStreamClick && fHasShownJson && grdOutput->Object(0, 0))
            OnOutputStreamClick(*static_cast<const plat::JsonObject*>(grdOutput->Object(0, 0)), index.row());
    });
    // Starts with the hint showing and the grid hidden.
    resetOutput();
}

TfrmWorkshopObjectList::~TfrmWorkshopObjectList()
{
    // The grid's cell points at the shown JSON: unhook it before that goes.
    grdOutput->SetObject(0, 0, nullptr);
}

// The pointer leads into fEntryJson. Adding other entries leaves it valid, but Clear, and with it
// UpdateFrom, ends its life.
const plat::JsonObject* TfrmWorkshopObjectList::entryJson(QTreeWidgetItem* entry) const
{
    if (!isEntry(entry))
        return nullptr;
    auto it = fEntryJson.find(entry);
    return it == fEntryJson.end() ? nullptr : &it->second;
}

// The tree has just two levels, headers and their entries, so one pass over the children finds
// them all.
std::vector<QTreeWidgetItem*> TfrmWorkshopObjectList::Entries() const
{
    std::vector<QTreeWidgetItem*> out;
    for (int g = 0; g < lvObjects->topLevelItemCount(); ++g) {
        QTreeWidgetItem* group = lvObjects->topLevelItem(g);
        for (int i = 0; i < group->childCount(); ++i)
            out.push_back(group->child(i));
    }
    return out;
}

QTreeWidgetItem* TfrmWorkshopObjectList::ChosenEntry() const
{
    const QList<QTreeWidgetItem*> selected = lvObjects->selectedItems();
    // The list allows a single selection, so the first selected item is the only one.
    return selected.isEmpty() || !isEntry(selected.first()) ? nullptr : selected.first();
}

// --- rebuilding --------------------------------------------------------------

void TfrmWorkshopObjectList::UpdateFrom(TDesignBox& box, const TDesignBoxItemArray& containers)
{
    // The first listed item that is selected on the canvas. It is handed to SetSelected at the
    // end, because the rebuild throws away the old choice.
    TDesignBoxBaseItem* selectedItem = nullptr;
    ++fUpdateCount;
    {
        // 1. What lies on each label, each item once. The items that could
        // be listed are found once, with their pixel rectangles, then met
        // with every label: a page of hundreds of fields on a hundred labels.
        struct Candidate {
            TDesignBoxBaseItem* item;
            TRect rect;
            const void* key; // the label definition or the job field
            int build;       // the field's build number; -1 for a label
            // Its key is in keys by then too, so this flag merely spares the search for items
            // already placed.
            bool taken;
        };
        std::vector<Candidate> candidates;
        for (TDesignBoxBaseItem* item : box.Items()) {
            const bool selectable = item->Options().Contains(TItemOption::canSelect);
            // A label passes if it is either visible or selectable, while a field must be both, as
            // tested further down.
            if (!item->Visible() && !selectable)
                continue;
            if (auto* t = dynamic_cast<ITemplateObject*>(item)) {
                // The static cast is not checked at run time, so a template object's data must be
                // a TBrick or null. The dynamic cast then tells whether it is a label.
                auto* brick = dynamic_cast<TLabelBrick*>(static_cast<TBrick*>(t->GetData()));
                if (dynamic_cast<TDesignLabelBrick*>(item) && brick && brick->LabelDefinition)
                    candidates.push_back({item, item->RectPixels(), brick->LabelDefinition, -1, false});
            } else if (auto* f = dynamic_cast<IFieldObject*>(item)) {
                if (selectable && item->Visible() && f->GetBaseField())
                    candidates.push_back({item, item->RectPixels(), f->GetBaseField(),
                                          TNamedControlHelper::BuildNumber(*f->GetBaseField()), false});
            }
        }
        TDesignBoxItemArray collected;
        // Shared by all containers: a field repeated on ten labels is listed once, under the first
        // container in the given order that it meets.
        std::set<const void*> keys;
        for (TDesignBoxBaseItem* container : containers) {
            auto* label = dynamic_cast<TDesignLabelBrick*>(container);
            if (!label)
                continue;
            const TRect area = container->RectPixels();
            for (Candidate& c : candidates) {
                // Build numbers count from 1 and brick indexes from 0, so a field of build 3 fits
                // only a brick with index 2. A label's -1 skips this test. The rectangle test
                // comes last, after the cheaper reasons to skip.
                if (c.taken || (c.build >= 0 && c.build != label->GetBuildIndex() + 1) || keys.count(c.key) ||
                    !IntersectRect(c.rect, area))
                    continue;
                keys.insert(c.key);
                c.taken = true;
                // Remembers the container on the item itself, replacing its former tag. The
                // grouping below reads it back after the sort has mixed the containers' items.
                c.item->SetTag(intptr_t(container->ItemID()));
                collected.push_back(c.item);
            }
        }
        // 2. In the stacking order of their job fields.
        TDesignBoxBaseItemListHelper::SortByZOrder(collected, false);
        // 3. One group per container, one entry per item.
        Clear();
        std::map<int64_t, QTreeWidgetItem*> groups;
        for (TDesignBoxBaseItem* container : containers) {
            // A container given twice gets one group. One with nothing on it still gets its
            // header.
            if (groups.count(container->ItemID()))
                continue;
            auto* group = new QTreeWidgetItem(lvObjects, {container->ItemName()});
            // Without the selectable flag a header cannot be chosen, so a click on it never counts
            // as picking an item.
            group->setFlags(Qt::ItemIsEnabled);
            QFont f = group->font(0);
            f.setBold(true);
            group->setFont(0, f);
            group->setData(0, Qt::UserRole, QVariant::fromValue<qlonglong>(container->ItemID()));
            groups[container->ItemID()] = group;
        }
        for (TDesignBoxBaseItem* item : collected) {
            auto g = groups.find(int64_t(item->Tag()));
            if (g == groups.end())
                continue;
            const plat::JsonObject json = itemJson(item);
            // The text is the item's ID, not what the user sees, as the delegate paints the name
            // over it. entryChosen and ShowItemData turn the text back into a number, so it must
            // stay a plain integer.
            auto* entry = new QTreeWidgetItem(g->second, {QString::number(item->ItemID())});
            entry->setData(0, EntryRole, true);
            fEntryJson[entry] = json;
            fJsonByID[item->ItemID()] = json;
            if (!selectedItem && item->Selected())
                selectedItem = item;
        }
        lvObjects->expandAll();
        // 4. The list as tall as what it holds.
        sizeListToContent();
    }
    --fUpdateCount;
    // Called even with null, which then puts the output back to its hint.
    SetSelected(selectedItem);
}

// Adds up the header, one row for each group and entry, and the frame. With a header of 24, rows
// of 20, a frame of 1 and groups of 3 and 2 entries there are 7 rows: 24 + 140 + 2 + 2 = 168.
void TfrmWorkshopObjectList::sizeListToContent()
{
    // Measured also while the panel is closed (hidden): the header counts
    // unless it is hidden itself, a row at least the font's height.
    int h = lvObjects->header()->isHidden() ? 0 : lvObjects->header()->sizeHint().height();
    // An empty list has no row to measure and the hint is -1, so the font's height sets the lower
    // limit.
    const int row = std::max(lvObjects->sizeHintForRow(0), fontMetrics().height() + 6);
    int rows = 0;
    for (int g = 0; g < lvObjects->topLevelItemCount(); ++g)
        rows += 1 + lvObjects->topLevelItem(g)->childCount();
    fContentHeight = h + rows * row + 2 * lvObjects->frameWidth() + 2;
    applyListHeight();
}

void TfrmWorkshopObjectList::applyListHeight()
{
    // The output below keeps a third of the panel at least.
    const int cap = std::max(80, height() * 2 / 3);
    lvObjects->setFixedHeight(std::min(fContentHeight, cap));
}

void TfrmWorkshopObjectList::Clear()
{
    // Removing selected entries can raise the selection signal, and entryChosen must not act while
    // the tree and the maps disagree.
    ++fUpdateCount;
    grdOutput->SetObject(0, 0, nullptr);
    lvObjects->clear();
    // The keys are the addresses of entries just deleted. Left in place, they could be met again
    // by a new entry at the same address.
    fEntryJson.clear();
    fJsonByID.clear();
    --fUpdateCount;
    lvObjects->viewport()->update();
    resetOutput();
}

void TfrmWorkshopObjectList::ClearSelected()
{
    // Only the list's own choice goes. OnSelect is not called, so the canvas is not told.
    ++fUpdateCount;
    lvObjects->clearSelection();
    --fUpdateCount;
    resetOutput();
}

// --- selection ---------------------------------------------------------------

void TfrmWorkshopObjectList::SetSelected(TDesignBoxBaseItem* item)
{
    // The old choice goes first, so an item with no entry in the list leaves nothing chosen.
    ++fUpdateCount;
    lvObjects->clearSelection();
    --fUpdateCount;
    if (!item) {
        resetOutput();
        return;
    }
    // A re-created item shows the same job field: the entry written for
    // that field finds it (the field's identity, not the item's name, which
    // no "baseFieldID" could equal).
    const QString fieldID = GetItemBaseFieldID(*item);
    const plat::JsonObject fresh = itemJson(item);
    const QString id = QString::number(item->ItemID());
    for (QTreeWidgetItem* entry : Entries()) {
        // A reference, so that the assignment below updates the stored copy. UpdateFrom gave each
        // entry its JSON, so the lookup adds nothing new.
        plat::JsonObject& json = fEntryJson[entry];
        // Re-created items keep their job field: its name finds them.
        const bool byID = json.find(QStringLiteral("itemID")) &&
                          QString::number(json.getInt64(QStringLiteral("itemID"))) == id;
        const bool byField = !fieldID.isEmpty() && json.contains(QStringLiteral("baseFieldID")) &&
                             json.getString(QStringLiteral("baseFieldID")) == fieldID;
        if (!byID && !byField)
            continue;
        // The choice came from the canvas. Without the guard it would go back there through
        // OnSelect.
        ++fUpdateCount;
        entry->setSelected(true);
        lvObjects->setCurrentItem(entry);
        json = fresh;
        // ShowItemData looks the JSON up by this text. If item 12 was re-created as 57, the entry
        // must read "57" and fJsonByID must hold 57 before that call.
        if (entry->text(0) != id)
            entry->setText(0, id);
        --fUpdateCount;
        fJsonByID[item->ItemID()] = fresh;
        lvObjects->scrollToItem(entry);
        ShowItemData(entry);
        return;
    }
    resetOutput();
}

// Acts only on a choice made by the user: it stops while code is changing the tree, when nothing
// is chosen, and when the entry's text is not an ID.
void TfrmWorkshopObjectList::entryChosen()
{
    QTreeWidgetItem* entry = ChosenEntry();
    if (fUpdateCount > 0 || !entry || !entry->isSelected() || !isInteger(entry->text(0)))
        return;
    std::vector<int64_t> ids;
    for (QTreeWidgetItem* e : lvObjects->selectedItems())
        if (const plat::JsonObject* json = entryJson(e); json && json->contains(QStringLiteral("itemID")))
            ids.push_back(json->getInt64(QStringLiteral("itemID")));
    // Done before OnSelect, whose handler may well change the list. The entry is not touched after
    // that call.
    ShowItemData(entry);
    if (!ids.empty() && OnSelect)
        OnSelect(this, ids);
}

QString TfrmWorkshopObjectList::SelectedText() const
{
    // entryJson accepts null, so with no choice the result is an empty string.
    const plat::JsonObject* json = entryJson(ChosenEntry());
    return json ? workshop::ObjectListSelectedText(*json) : QString();
}

// --- the output --------------------------------------------------------------

void TfrmWorkshopObjectList::resetOutput()
{
    grdOutput->BeginUpdate();
    // The cell lets go of fShownJson before the flag below declares it unused.
    grdOutput->SetObject(0, 0, nullptr);
    // One blank row stays, so the cell emptied by the next line exists.
    grdOutput->SetRowCount(1);
    grdOutput->SetCell(0, 0, QString());
    grdOutput->EndUpdate();
    fHasShownJson = false;
    fOutput.clear();
    pnlOutputHeader->setText(QStringLiteral("Output"));
    showOutputArea(false);
}

// The grid with its header and the hint with its picture take turns: exactly one pair is set
// visible.
void TfrmWorkshopObjectList::showOutputArea(bool grid)
{
    grdOutput->setVisible(grid);
    pnlOutputHeader->setVisible(grid);
    imgNoData->setVisible(!grid);
    lblNoData->setVisible(!grid);
}

void TfrmWorkshopObjectList::ShowItemData(QTreeWidgetItem* entry)
{
    bool ok = false;
    const int64_t id = entry->text(0).toLongLong(&ok);
    // Text that is no number, or an ID without stored JSON, leaves the output as it was.
    auto it = ok ? fJsonByID.find(id) : fJsonByID.end();
    if (it == fJsonByID.end())
        return;
    const plat::JsonObject& json = it->second;
    const QString counter = json.getString(QStringLiteral("counterName"));
    const QString itemName = json.getString(QStringLiteral("itemName"), QStringLiteral("Output"));
    showOutputArea(!counter.isEmpty());
    fOutput.clear();
    // The handler runs while json still refers into fJsonByID, so it must not rebuild or clear the
    // list.
    if (!counter.isEmpty() && OnGetData)
        OnGetData(this, counter, fOutput);
    if (counter.isEmpty())
        return;
    // A copy, because the grid keeps a pointer to it. SetSelected may overwrite the map's JSON and
    // Clear destroys it, while this member stays at one address.
    fShownJson = json;
    fHasShownJson = true;
    const int colour = workshop::OutputHeaderColourIndex(json);
    QPalette pal = pnlOutputHeader->palette();
    // A negative index stands for no build colour, and the header takes the window's own.
    pal.setColor(QPalette::Window, colour < 0 ? palette().color(QPalette::Window) : BuildLineColour(colour));
    pnlOutputHeader->setPalette(pal);
    grdOutput->BeginUpdate();
    // At least one row, to hold the "(No data)" text when no lines came.
    grdOutput->SetRowCount(std::max<qsizetype>(1, fOutput.size()));
    // SetCell takes the column first and then the row.
    for (int r = 0; r < fOutput.size(); ++r)
        grdOutput->SetCell(0, r, fOutput[r]);
    if (fOutput.isEmpty())
        grdOutput->SetCell(0, 0, QStringLiteral("(No data)"));
    grdOutput->SetObject(0, 0, &fShownJson);
    // The grid shows the field's face at the window's size.
    QFont f = font();
    // Only the face, bold and italic come from the item. Without a font object in the JSON the
    // window's font is used as it is.
    if (const plat::JsonValue* v = json.find(QStringLiteral("font")); v && v->isObject()) {
        TDesignFont design;
        design.LoadFromJson(*v->toObject());
        f.setFamily(design.Name());
        f.setBold(design.Style().Contains(TFontStyle::fsBold));
        f.setItalic(design.Style().Contains(TFontStyle::fsItalic));
    }
    f.setPointSizeF(font().pointSizeF());
    grdOutput->setFont(f);
    grdOutput->EndUpdate();
    // With no data lines the count says so: 0 labels.
    pnlOutputHeader->setText(workshop::OutputHeaderText(itemName, int32_t(fOutput.size())));
    // Has to follow setText, since it measures the header's present text.
    FitHeaderFont();
    grdOutput->viewport()->update();
}

void TfrmWorkshopObjectList::FitHeaderFont()
{
    const QString text = pnlOutputHeader->text();
    // The margin counts on both sides: a width of 200 with a margin of 3 leaves 194.
    const int room = pnlOutputHeader->contentsRect().width() - 2 * pnlOutputHeader->margin();
    // Starts from the window's font each time, so a header that was narrowed returns to the normal
    // face once there is room.
    QFont f = font();
    f.setBold(true);
    if (QFontMetrics(f).horizontalAdvance(text) > room) {
        f.setFamily(QStringLiteral("Arial Narrow"));
        // The last step is not measured again, so a text still too long in the regular narrow face
        // is cut off.
        if (QFontMetrics(f).horizontalAdvance(text) > room)
            f.setBold(false);
    }
    pnlOutputHeader->setFont(f);
}

void TfrmWorkshopObjectList::resizeEvent(QResizeEvent* e)
{
    QWidget::resizeEvent(e);
    // The cap on the list's height depends on the panel's height, and the header's font on its
    // width, so both are worked out again.
    sizeListToContent();
    FitHeaderFont();
}

// --- the designer's side: making the list, its events, its refresh ------------

#include "designer/ui/DesignBoxWidget.h"
#include "workshop/frmWorkshop.h"

void TfrmWorkshop::initObjectList()
{
    // The list is built once. A second call only assigns the callbacks again and shows it.
    if (!fObjectList) {
        fObjectList = new TfrmWorkshopObjectList(pnlObjectList);
        auto* layout = new QVBoxLayout(pnlObjectList);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->addWidget(fObjectList);
    }
    fObjectList->OnSelect = [this](QObject*, const std::vector<int64_t>& ids) { ObjectListSelect(ids); };
    // The list's kinds run from the back, LayerCommand's from the front.
    fObjectList->OnLayerEvent = [this](QObject*, int kind) {
        const int command = workshop::LayerCommandOfListKind(kind);
        // A negative command means the kind has no counterpart, and nothing happens.
        if (command >= 0)
            ObjectListLayerEvent(nullptr, command);
    };
    fObjectList->OnObjectEvent = [this](QObject*, int kind) { ObjectListObjectEvent(nullptr, kind); };
    fObjectList->OnGetData = [this](QObject*, const QString& counterName, QStringList& lines) {
        ObjectListGetData(counterName, lines);
    };
    fObjectList->NeedRefresh = [this](QObject*) { ObjectListNeedRefresh(); };
    pnlDesign->AnimationDelay = 10;
    // A third of the opened width in whole pixels: 299 gives 100.
    pnlDesign->AnimationStep = (pnlDesign->OpenedWidth + 1) / 3;
    fObjectList->show();
}

void TfrmWorkshop::UpdateObjectList()
{
    if (!fObjectList)
        return;
    // CurrentBuild counts from 1, the brick lookup from 0.
    fObjectList->UpdateFrom(*FDesignBox, TDesignBoxHelper::GetListBricks(*FDesignBox, CurrentBuild() - 1, false, true));
}

QString TfrmWorkshop::ObjectListSelect(TDesignBoxBaseItem* item)
{
    if (!fObjectList)
        return QString();
    // SelectedText reads the entry chosen by this call, so the order matters. An item that is not
    // listed gives an empty string.
    fObjectList->SetSelected(item);
    return fObjectList->SelectedText();
}
