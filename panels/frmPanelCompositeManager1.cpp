/*
 * Lets the user look through the saved favourites, apply one, or move, rename and delete them.
 * SetupForm ties the buttons and the context menu to shared actions. An edit changes fList in
 * memory, saves it to file and then calls RefreshList, which refills the rows, selects one and
 * points fSelected at its entry. ShowDetails loads that entry into fPanelDisplay, which the
 * description box measures and paints. Applying sets mrOk, and CloseQuery then asks before the
 * current configuration is replaced.
 */
#include "panels/frmPanelCompositeManager1.h"

#include "foundation/ui/Confirm.h"
#include "foundation/ui/DialogButtons.h"
#include "panels/PanelFavouritesFill.h"
#include "panels/dlgStringValue1.h"
#include "panels/model/Design_PanelStorage.h"
#include "panels/model/classPanelCompositeView.h"
#include "platform/gdi/Canvas.h"
#include "platform/rtl/Exception.h"
#include "platform/rtl/Format.h"

#include <QAction>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QPainter>
#include <QSplitter>
#include <QStyle>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace {

const QColor LightGrey(211, 211, 211);

// Returns true when the user agrees, despite the name: callers go ahead on true and stop on false.
bool AskNo(const QString& prompt)
{
    // The favourites' questions default to No.
    return ConfirmYesNo(prompt, FavouritesManagerHeader, ApplicationTitle(), false);
}

void Tell(const QString& prompt) { ShowInfo(prompt, FavouritesManagerHeader, ApplicationTitle()); }

// Ties a button to an action in both directions: a click triggers the action, and a change of the
// action updates the enabled state. The text and tooltip are copied once, so a caller may change
// them on the button afterwards.
plat::Button* actionButton(QWidget* parent, const char* name, QAction* action)
{
    auto* b = new plat::Button(action->text(), parent);
    b->setObjectName(QLatin1String(name));
    b->setToolTip(action->toolTip());
    QObject::connect(b, &QPushButton::clicked, action, &QAction::trigger);
    QObject::connect(action, &QAction::changed, b, [b, action] { b->setEnabled(action->isEnabled()); });
    return b;
}

} // namespace

// The description of the selected favourite, drawn by the display.
class TfrmPanelCompositeManager::TDescriptionBox : public QWidget {
public:
    // The display belongs to the form and is held by reference, so whatever ShowDetails loads into
    // it is what the next paint draws.
    TDescriptionBox(QWidget* parent, TPanelCompositeDisplay& display) : QWidget(parent), fDisplay(display) {}

    // Draws once off screen; the height the description needs.
    int Measure()
    {
        // The width is the one the box will paint with, as line breaks may depend on it; it is at
        // least 1 because an image of zero width is null and cannot be painted on. The height of
        // 1000 is just drawing room, and the result is the height renderTo reports as used.
        QImage image(std::max(1, width()), 1000, QImage::Format_RGB32);
        plat::Canvas canvas(&image);
        canvas.font.Name = font().family();
        const plat::Size used = fDisplay.renderTo(canvas, {0, 0, image.width(), image.height()});
        canvas.End();
        return used.cy;
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        // The display draws on a plat::Canvas over an image, so the text is rendered there first
        // and then copied to the widget. The size is raised to at least 1 x 1 to avoid a null
        // image.
        QImage image(size().expandedTo({1, 1}), QImage::Format_RGB32);
        plat::Canvas canvas(&image);
        canvas.font.Name = font().family();
        fDisplay.renderTo(canvas, {0, 0, image.width(), image.height()});
        // Drawing on the image has to end before the image is copied to the widget.
        canvas.End();
        QPainter(this).drawImage(0, 0, image);
    }

private:
    TPanelCompositeDisplay& fDisplay;
};

// The preview: a colour, and the picture centred and scaled to fit.
class TfrmPanelCompositeManager::TPreviewBox : public QWidget {
public:
    using QWidget::QWidget;
    // Both fields are set directly by the form, which must call update() afterwards to have them
    // painted.
    QColor Colour = Qt::white;
    QImage Picture;

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.fillRect(rect(), Colour);
        if (Picture.isNull())
            return;
        // Leaves 4 pixels free on each side and keeps the proportions. In a box of 530 x 200 a
        // picture of 1000 x 500 must fit 522 x 192, so it becomes 384 x 192 and is drawn at x =
        // (530 - 384) / 2 = 73 and y = 4. Smaller pictures are scaled up in the same way.
        const QSize fitted = Picture.size().scaled(size() - QSize(8, 8), Qt::KeepAspectRatio);
        const QRect target(QPoint((width() - fitted.width()) / 2, (height() - fitted.height()) / 2), fitted);
        p.setRenderHint(QPainter::SmoothPixmapTransform);
        p.drawImage(target, Picture);
    }
};

TfrmPanelCompositeManager::TfrmPanelCompositeManager(QWidget* aOwner, TPanelCompositeList* aList,
                                                     TDesignMeasurementUnit aMeasurementUnit)
    : TBaseForm(aOwner), fList(aList), fPanelDisplay(std::make_unique<TPanelCompositeDisplay>()),
      fMeasurementUnit(aMeasurementUnit)
{
    // fPanelDisplay is already created here, which SetupForm needs because the description box
    // takes a reference to it. RefreshList comes last, since it fills the widgets that SetupForm
    // makes. The list is used through the caller's pointer and must stay valid while the form is
    // open.
    SetupForm();
    RefreshList(0);
}

TfrmPanelCompositeManager::~TfrmPanelCompositeManager() = default;

// Creates the actions first, then the widgets from top to bottom, and at the end the context menu
// and the list's signals, because each later part refers to the earlier ones.
void TfrmPanelCompositeManager::SetupForm()
{
    setObjectName(QStringLiteral("frmPanelCompositeManager"));
    setWindowTitle(QStringLiteral("Manage Panel Configuration"));
    SaveInDesktop = false;
    resize(962, 589);

    actOK = new QAction(QStringLiteral("Apply Selected Design"), this);
    actCancel = new QAction(QStringLiteral("Close"), this);
    actMoveUp = new QAction(QStringLiteral("Move Up"), this);
    actMoveUp->setToolTip(QStringLiteral("Move entry higher up the list"));
    actMoveDown = new QAction(QStringLiteral("Move Down"), this);
    actMoveDown->setToolTip(QStringLiteral("Move entry lower down the list"));
    actRename = new QAction(QStringLiteral("Rename..."), this);
    actDelete = new QAction(QStringLiteral("Delete..."), this);
    connect(actOK, &QAction::triggered, this, [this] { SetModalResult(plat::mrOk); });
    connect(actCancel, &QAction::triggered, this, [this] { SetModalResult(plat::mrCancel); });
    // A favourites file that cannot be written is told, not thrown through
    // the event loop (which would end the program).
    const auto guarded = [this](void (TfrmPanelCompositeManager::*action)()) {
        // The returned handler captures the form and the method pointer by value, so it stays
        // usable after SetupForm has returned.
        return [this, action] {
            try {
                (this->*action)();
            } catch (const plat::Exception& e) {
                Tell(QString::fromUtf8(e.what()));
                // The edits change the list in memory before they save it, so after a failed save
                // the rows are filled again to match memory. With nothing selected, selectedIndex
                // gives -1 and the first row is chosen.
                RefreshList(std::max(0, selectedIndex()));
            }
        };
    };
    connect(actMoveUp, &QAction::triggered, this, guarded(&TfrmPanelCompositeManager::MoveUp));
    connect(actMoveDown, &QAction::triggered, this, guarded(&TfrmPanelCompositeManager::MoveDown));
    connect(actRename, &QAction::triggered, this, guarded(&TfrmPanelCompositeManager::RenameSelected));
    connect(actDelete, &QAction::triggered, this, guarded(&TfrmPanelCompositeManager::DeleteSelected));

    auto* root = new QVBoxLayout(this);
    root->setContentsMargins(6, 6, 6, 6);
    root->setSpacing(6);

    // Top: icon and header.
    auto* top = new QHBoxLayout;
    auto* icon = new QLabel(this);
    icon->setPixmap(style()->standardIcon(QStyle::SP_FileDialogDetailedView).pixmap(32, 32));
    top->addWidget(icon);
    auto* header = new QLabel(QStringLiteral("Manage Favourite Panel & Label Templates"), this);
    header->setObjectName(QStringLiteral("lblHeader"));
    header->setTextFormat(Qt::PlainText);
    QFont big = header->font();
    big.setPixelSize(16);
    header->setFont(big);
    top->addWidget(header, 1);
    root->addLayout(top);

    auto* splitter = new QSplitter(Qt::Horizontal, this);
    splitter->setChildrenCollapsible(false);

    // Left: the list, its footer and the move buttons beside it.
    auto* left = new QWidget(splitter);
    auto* leftRow = new QHBoxLayout(left);
    leftRow->setContentsMargins(0, 0, 0, 0);
    auto* listColumn = new QVBoxLayout;
    lblListHeader = new QLabel(plat::Format("Saved panel templates (max %d items):", fList->MaxItems()), left);
    listColumn->addWidget(lblListHeader);
    lvFavourites = new QTreeWidget(left);
    lvFavourites->setObjectName(QStringLiteral("lvFavourites"));
    lvFavourites->header()->setSectionsClickable(false);
    // Without this policy the list would not emit customContextMenuRequested, which opens pmList
    // below.
    lvFavourites->setContextMenuPolicy(Qt::CustomContextMenu);
    lblListHeader->setBuddy(lvFavourites);
    listColumn->addWidget(lvFavourites, 1);
    auto* footer = new QLabel(QStringLiteral("Select a panel template to view details.\nDouble-click to apply to current job"),
                              left);
    listColumn->addWidget(footer);
    leftRow->addLayout(listColumn, 1);
    auto* sidebar = new QVBoxLayout;
    sidebar->addStretch(1);
    btnMoveUp = actionButton(left, "btnMoveUp", actMoveUp);
    // The arrow buttons show an icon alone. The text stays empty because the link in actionButton
    // passes on the enabled state and not the caption; the tooltip still names the move.
    btnMoveUp->setText(QString());
    btnMoveUp->setIcon(style()->standardIcon(QStyle::SP_ArrowUp));
    btnMoveUp->setFixedWidth(30);
    btnMoveDown = actionButton(left, "btnMoveDown", actMoveDown);
    btnMoveDown->setText(QString());
    btnMoveDown->setIcon(style()->standardIcon(QStyle::SP_ArrowDown));
    btnMoveDown->setFixedWidth(30);
    sidebar->addWidget(btnMoveUp);
    sidebar->addWidget(btnMoveDown);
    sidebar->addStretch(1);
    leftRow->addLayout(sidebar);

    // Right: the details.
    auto* right = new QWidget(splitter);
    auto* details = new QVBoxLayout(right);
    details->setContentsMargins(0, 0, 0, 0);
    lblDetailsHeader = new QLabel(right);
    lblDetailsHeader->setObjectName(QStringLiteral("lblDetailsHeader"));
    lblDetailsHeader->setTextFormat(Qt::PlainText);
    details->addWidget(lblDetailsHeader);
    fDescription = new TDescriptionBox(right, *fPanelDisplay);
    fDescription->setObjectName(QStringLiteral("pbDescription"));
    pbDescription = fDescription;
    details->addWidget(fDescription);
    fPreview = new TPreviewBox(right);
    fPreview->setObjectName(QStringLiteral("imgPreview"));
    fPreview->setMinimumHeight(120);
    imgPreview = fPreview;
    details->addWidget(fPreview, 1);
    right->setMinimumWidth(530);
    splitter->addWidget(left);
    splitter->addWidget(right);
    splitter->setStretchFactor(0, 1);
    // The details start at their minimum width of 530. The list gets the rest of the form's 962
    // after the two side margins of 6: 962 - 12 - 530 = 420. When the form grows, the stretch
    // factor gives the extra width to the list.
    splitter->setSizes({962 - 12 - 530, 530});
    root->addWidget(splitter, 1);

    // Bottom: rename and delete on the left, apply and close on the right.
    auto* bottom = new QHBoxLayout;
    btnRename = actionButton(this, "btnRename", actRename);
    btnDelete = actionButton(this, "btnDelete", actDelete);
    bottom->addWidget(btnRename);
    bottom->addWidget(btnDelete);
    bottom->addStretch(1);
    // The modal results are left to actOK and actCancel, which the OnClick handlers trigger, so
    // button and menu take the same path.
    NewOkCancelButtons(this, btnOK, btnCancel,
                       {.okCaption = QStringLiteral("Apply Selected Template"),
                        .cancelCaption = QStringLiteral("Close"),
                        .okName = "btnOK",
                        .okResult = false,
                        .cancelResult = false});
    btnOK->setMinimumWidth(btnOK->fontMetrics().horizontalAdvance(btnOK->text()) + btnOK->iconSize().width() + 40);
    btnOK->OnClick = [this] { actOK->trigger(); };
    btnCancel->OnClick = [this] { actCancel->trigger(); };
    // This button does not come from actionButton, so it needs its own link to follow the enabled
    // state of actOK.
    connect(actOK, &QAction::changed, btnOK, [this] { btnOK->setEnabled(actOK->isEnabled()); });
    bottom->addWidget(btnOK);
    bottom->addWidget(btnCancel);
    root->addLayout(bottom);

    pmList = new QMenu(this);
    pmList->addAction(actOK);
    pmList->addSeparator();
    pmList->addAction(actMoveUp);
    pmList->addAction(actMoveDown);
    pmList->addSeparator();
    pmList->addAction(actRename);
    pmList->addAction(actDelete);
    // For a scrolling view Qt gives this position in viewport coordinates, so it is mapped from
    // the viewport and not from the list itself.
    connect(lvFavourites, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& p) { pmList->popup(lvFavourites->viewport()->mapToGlobal(p)); });
    connect(lvFavourites, &QTreeWidget::itemSelectionChanged, this, [this] { lvFavouritesSelectItem(); });
    connect(lvFavourites, &QTreeWidget::itemDoubleClicked, this,
            [this](QTreeWidgetItem* item, int) { lvFavouritesDblClick(item); });

    setTabOrder(lvFavourites, btnMoveUp);
    setTabOrder(btnMoveUp, btnMoveDown);
    setTabOrder(btnMoveDown, btnRename);
    setTabOrder(btnRename, btnDelete);
    setTabOrder(btnDelete, btnOK);
    setTabOrder(btnOK, btnCancel);
    lvFavourites->setFocus();
}

// Refills the rows from fList and selects row i. An index outside the list, such as 0 when it is
// empty, selects nothing itself. fSelected is then taken from the row that is really selected, and
// the details and actions are brought into line with it.
void TfrmPanelCompositeManager::RefreshList(int i)
{
    FillFavouritesListView(*fList, lvFavourites, fMeasurementUnit);
    // The old pointer may name an entry that has just been deleted, so it is dropped before the
    // new selection is read.
    fSelected = nullptr;
    if (i >= 0 && i < lvFavourites->topLevelItemCount()) {
        // Holds back itemSelectionChanged while the row is selected; otherwise
        // lvFavouritesSelectItem would load the details once here and the code below would load
        // them again.
        const QSignalBlocker blocker(lvFavourites);
        QTreeWidgetItem* item = lvFavourites->topLevelItem(i);
        lvFavourites->setCurrentItem(item);
        item->setSelected(true);
    }
    const QList<QTreeWidgetItem*> chosen = lvFavourites->selectedItems();
    if (chosen.isEmpty()) {
        ClearDetails();
    } else {
        fSelected = FavouriteOfItem(chosen.first());
        ShowDetails(fSelected);
    }
    actionUpdate();
}

// Enables the actions by whether the list has rows, not by what is selected or where it stands;
// the methods behind them check the selection and the ends of the list themselves. The buttons
// follow through QAction::changed. actCancel is left out, so an empty list can still be closed.
void TfrmPanelCompositeManager::actionUpdate()
{
    const bool any = lvFavourites->topLevelItemCount() > 0;
    for (QAction* a : {actOK, actMoveUp, actMoveDown, actDelete, actRename})
        a->setEnabled(any);
}

void TfrmPanelCompositeManager::ClearDetails()
{
    lblDetailsHeader->clear();
    FillPreview(Qt::white);
    fPanelDisplay->Clear();
    fDescription->update();
}

// Also drops the current picture, so a new picture has to be set after this call, as ShowDetails
// does.
void TfrmPanelCompositeManager::FillPreview(const QColor& colour)
{
    fPreview->Colour = colour;
    fPreview->Picture = QImage();
    fPreview->update();
}

// Loads one entry into the display, the header and the preview. A null entry empties the details.
void TfrmPanelCompositeManager::ShowDetails(plat::JsonObject* entry)
{
    if (!entry) {
        ClearDetails();
        return;
    }
    try {
        // Both this call and the composite's constructor read the entry's JSON; an exception from
        // either one ends in the handler below.
        fPanelDisplay->fromJSONObject(*entry, fMeasurementUnit);
        const TPanelComposite composite(*entry);
        if (composite.HasPreview()) {
            FillPreview(LightGrey);
            fPreview->Picture = composite.Preview();
        } else {
            FillPreview(Qt::white);
        }
        lblDetailsHeader->setText(plat::Format("Selected favourite: %s", composite.Name()));
    } catch (const plat::Exception& e) {
        // A favourite whose design does not read shows why instead of its details.
        ClearDetails();
        lblDetailsHeader->setText(plat::Format("Selected favourite: %s", PanelCompositeName(*entry)) +
                                  QStringLiteral(" - ") + QString::fromUtf8(e.what()));
    }
    // Measured only now, when the display holds the new content or has been cleared after an
    // error. The height is kept at 1 or more even if nothing is drawn.
    fDescription->setFixedHeight(std::max(1, fDescription->Measure()));
    fDescription->update();
    fPreview->update();
}

// Handles selection changes in the list itself; RefreshList blocks this signal and does the same
// steps on its own.
void TfrmPanelCompositeManager::lvFavouritesSelectItem()
{
    const QList<QTreeWidgetItem*> chosen = lvFavourites->selectedItems();
    if (chosen.isEmpty()) {
        ClearDetails();
        return;
    }
    fSelected = FavouriteOfItem(chosen.first());
    ShowDetails(fSelected);
}

// Applies the clicked row as actOK would, but takes the entry from the item itself. The question
// in CloseQuery still follows.
void TfrmPanelCompositeManager::lvFavouritesDblClick(QTreeWidgetItem* item)
{
    if (!item)
        return;
    fSelected = FavouriteOfItem(item);
    SetModalResult(plat::mrOk);
}

// Closing without applying, or with no favourite chosen, needs no question. Otherwise the user's
// answer decides, with No as the default.
bool TfrmPanelCompositeManager::CloseQuery()
{
    if (GetModalResult() != plat::mrOk || !fSelected)
        return true;
    return AskNo(plat::Format("Replace current panel configuration with \"%s\" ?", PanelCompositeName(*fSelected)));
}

// Row of the selected favourite, or -1 when none is selected. The edit methods use it directly as
// an index into fList, so the rows must stand in the same order as the list.
int TfrmPanelCompositeManager::selectedIndex() const
{
    const QList<QTreeWidgetItem*> chosen = lvFavourites->selectedItems();
    return chosen.isEmpty() ? -1 : lvFavourites->indexOfTopLevelItem(chosen.first());
}

void TfrmPanelCompositeManager::MoveUp()
{
    const int i = selectedIndex();
    if (i < 0) {
        Tell(QStringLiteral("Please select a favourite to move up"));
        return;
    }
    if (i == 0)
        return;
    // The selection follows the moved entry: from row 3 it goes to row 2 and stays selected, so
    // repeated clicks carry the same favourite further up.
    fList->Swap(i, i - 1);
    fList->SaveToFile();
    RefreshList(i - 1);
}

void TfrmPanelCompositeManager::MoveDown()
{
    const int i = selectedIndex();
    if (i < 0) {
        Tell(QStringLiteral("Please select a favourite to move down"));
        return;
    }
    // The last entry cannot go lower; with 5 favourites the move stops at i = 4, and Swap never
    // gets an index past the end.
    if (i >= fList->Count() - 1)
        return;
    fList->Swap(i, i + 1);
    fList->SaveToFile();
    RefreshList(i + 1);
}

void TfrmPanelCompositeManager::DeleteSelected()
{
    const int i = selectedIndex();
    if (i < 0 || i >= fList->Count()) {
        Tell(QStringLiteral("Please select a favourite to delete"));
        return;
    }
    // The question shows the name as it stands in the first column of the row.
    const QString caption = lvFavourites->topLevelItem(i)->text(0);
    if (!AskNo(plat::Format("Delete \"%s\"?", caption) + QStringLiteral("\r\n\r\n(Note, this cannot be undone)")))
        return;
    // Cleared before the entry leaves the list, so that fSelected does not point at a deleted
    // entry if SaveToFile throws.
    fSelected = nullptr;
    fList->Delete(i);
    fList->SaveToFile();
    // Selects the first remaining favourite, or empties the details when none is left.
    RefreshList(0);
}

// Renames the selected favourite, and on a name clash replaces the other entry after asking. The
// renamed entry keeps its design; the other one is deleted.
void TfrmPanelCompositeManager::RenameSelected()
{
    if (!fSelected) {
        Tell(QStringLiteral("Please select a favourite to rename"));
        return;
    }
    // Looks the entry up by its pointer, not by its name, to get its place in the list.
    int j = fList->IndexOf(fSelected);
    if (j < 0)
        return;
    TdlgStringValue dlg(this, FavouriteNameHeader, FavouriteNameCaption, PanelCompositeName(*fSelected));
    if (dlg.ShowModal() != plat::mrOk)
        return;
    const QString name = dlg.StringValue();
    // m is the place of an entry that already has the typed name, or negative if there is none.
    // When it is the selected entry itself, the name has not changed and nothing is saved.
    const int m = fList->IndexOfName(name);
    if (m == j)
        return;
    if (m >= 0 && !AskNo(QStringLiteral("A favourite with this name already exists, Do you want to replace it?"))) {
        Tell(QStringLiteral("Rename cancelled"));
        return;
    }
    // The name is set while j is still valid, before a deletion can shift the entries.
    SetPanelCompositeName(fList->Items(j), name);
    // With j = 4 and m = 1, deleting entry 1 moves the renamed one to 3, which is the row selected
    // at the end. With m = 6 it stays at 4.
    if (m >= 0) {
        fSelected = nullptr;
        fList->Delete(m);
        // The renamed entry moves up one when the one it replaces stood before it.
        if (m < j)
            --j;
    }
    fList->SaveToFile();
    RefreshList(j);
}

// These three read back what the details show. The colour is light grey behind a stored preview
// and white otherwise, in which case the image is null.
QColor TfrmPanelCompositeManager::PreviewColour() const { return fPreview->Colour; }
const QImage& TfrmPanelCompositeManager::PreviewImage() const { return fPreview->Picture; }
QStringList TfrmPanelCompositeManager::DescriptionLines() const { return fPanelDisplay->TextLines(); }
