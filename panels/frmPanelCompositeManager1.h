#pragma once
// "Manage Panel Configuration": the modal window that lists the panel
// favourites with their details and preview, renames, deletes and reorders
// them, and returns the favourite the user wants to apply (Selected, an
// entry of the caller's list). Every change is written to the favourites
// file at once; Close does not undo it.
#include "designitems/constants_design.h"
#include "foundation/ui/BaseForm.h"

#include <QImage>

#include <functional>
#include <memory>

class QAction;
class QLabel;
class QMenu;
class QSplitter;
class QTreeWidget;
class QTreeWidgetItem;
class TPanelCompositeDisplay;
class TPanelCompositeList;
namespace plat {
class JsonObject;
}

// The manager's texts.
inline const QString FavouritesManagerHeader = QStringLiteral("Dozod Ezezo Zadudedi");

class TfrmPanelCompositeManager : public TBaseForm {
public:
    TfrmPanelCompositeManager(QWidget* aOwner, TPanelCompositeList* aList, TDesignMeasurementUnit aMeasurementUnit);
    ~TfrmPanelCompositeManager() override;

    // The favourite chosen, borrowed from the list; nullptr for none.
    plat::JsonObject* Selected() const { return fSelected; }
    std::function<void(TfrmPanelCompositeManager*)> OnRequestCurrentConfiguration;

    // Fills the list and selects item i (when there is one).
    void RefreshList(int i);

    // The window's parts, for its tests and screenshots.
    QTreeWidget* lvFavourites = nullptr;
    QLabel* lblListHeader = nullptr;
    QLabel* lblDetailsHeader = nullptr;
    QWidget* pbDescription = nullptr;
    QWidget* imgPreview = nullptr;
    plat::Button* btnOK = nullptr;
    plat::Button* btnCancel = nullptr;
    plat::Button* btnRename = nullptr;
    plat::Button* btnDelete = nullptr;
    plat::Button* btnMoveUp = nullptr;
    plat::Button* btnMoveDown = nullptr;
    QAction* actOK = nullptr;
    QAction* actCancel = nullptr;
    QAction* actMoveUp = nullptr;
    QAction* actMoveDown = nullptr;
    QAction* actDelete = nullptr;
    QAction* actRename = nullptr;
    QMenu* pmList = nullptr;

    // The preview's fill colour and picture as shown.
    QColor PreviewColour() const;
    const QImage& PreviewImage() const;
    // The description's text lines as drawn.
    QStringList DescriptionLines() const;

protected:
    bool CloseQuery() override;

private:
    class TDescriptionBox;
    class TPreviewBox;

    void SetupForm();
    void ClearDetails();
    void FillPreview(const QColor& colour);
    void ShowDetails(plat::JsonObject* entry);
    void lvFavouritesSelectItem();
    void lvFavouritesDblClick(QTreeWidgetItem* item);
    int selectedIndex() const;
    void actionUpdate();
    void MoveUp();
    void MoveDown();
    void DeleteSelected();
    void RenameSelected();

    TPanelCompositeList* fList;
    plat::JsonObject* fSelected = nullptr;
    std::unique_ptr<TPanelCompositeDisplay> fPanelDisplay;
    TDesignMeasurementUnit fMeasurementUnit;
    TDescriptionBox* fDescription = nullptr;
    TPreviewBox* fPreview = nullptr;
};
