#pragma once
// TfrmWorkshopObjectList: the designer's side panel listing the items on the
// label bricks being edited, grouped by brick. Choosing an entry selects its
// item on the canvas; four buttons change the stacking order, one deletes,
// one refreshes; for a data field the lower half shows its data stream, the
// value it takes on each label. The designer embeds it in its side bar,
// calls UpdateFrom when the items or the build change and SetSelected when
// the canvas selection changes.
#include "designer/DesignBoxItemList.h"
#include "platform/json/Json.h"

#include <QStringList>
#include <QWidget>

#include <functional>
#include <map>
#include <vector>

class QAction;
class QLabel;
class QToolButton;
class QTreeWidget;
class QTreeWidgetItem;
class TDesignBox;
namespace plat {
class StringGrid;
}

class TfrmWorkshopObjectList : public QWidget {
public:
    explicit TfrmWorkshopObjectList(QWidget* parent = nullptr);
    ~TfrmWorkshopObjectList() override;

    // ---- events ----
    std::function<void(QObject* sender, const std::vector<int64_t>& itemIds)> OnSelect;
    // kind 0 send to back, 1 send backward, 2 bring forward, 3 bring to front.
    std::function<void(QObject* sender, int kind)> OnLayerEvent;
    // kind 2 delete.
    std::function<void(QObject* sender, int kind)> OnObjectEvent;
    // Fills the list with the data lines of the named counter.
    std::function<void(QObject* sender, const QString& counterName, QStringList& lines)> OnGetData;
    std::function<void(const plat::JsonObject& json, int row)> OnOutputStreamClick;
    std::function<void(QObject* sender)> NeedRefresh;

    // Rebuilds the list from the items of the box lying on the containers.
    void UpdateFrom(TDesignBox& box, const TDesignBoxItemArray& containers);
    // Chooses the entry of an item (none: no entry).
    void SetSelected(TDesignBoxBaseItem* item);
    QString SelectedText() const;
    bool isUpdating() const { return fUpdateCount > 0; }
    void Clear();
    void ClearSelected();

    // ---- what the window shows ----
    QTreeWidget* lvObjects = nullptr;
    plat::StringGrid* grdOutput = nullptr;
    QLabel* pnlOutputHeader = nullptr;
    QLabel *imgNoData = nullptr, *lblNoData = nullptr;
    QAction *actBringToFront = nullptr, *actBringForward = nullptr, *actSendBackward = nullptr,
            *actSendToBack = nullptr, *actDelete = nullptr, *actRefresh = nullptr;
    // The entries in list order (group headers left out).
    std::vector<QTreeWidgetItem*> Entries() const;
    QTreeWidgetItem* ChosenEntry() const;
    const QStringList& OutputStream() const { return fOutput; }
    // Fits the header's font to its width: bold in the window's face, else
    // bold "Arial Narrow", else regular "Arial Narrow".
    void FitHeaderFont();
    QColor RowBackground;

protected:
    void resizeEvent(QResizeEvent* e) override;

private:
    void entryChosen();
    void ShowItemData(QTreeWidgetItem* entry);
    void resetOutput();
    void showOutputArea(bool grid);
    void sizeListToContent();
    void applyListHeight();
    const plat::JsonObject* entryJson(QTreeWidgetItem* entry) const;

    int fUpdateCount = 0;
    std::map<int64_t, plat::JsonObject> fJsonByID;
    std::map<QTreeWidgetItem*, plat::JsonObject> fEntryJson;
    QStringList fOutput;
    plat::JsonObject fShownJson;
    bool fHasShownJson = false;
    QWidget* pnlOutput = nullptr;
    int fContentHeight = 80;
};
