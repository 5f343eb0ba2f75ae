#pragma once
// "Template options": the template's configurations (user template list
// sets of the job) as picture tiles. A click applies a configuration at
// once (no undo by "&Cancel"); "&Edit" (template editing only) adds,
// applies, renames, moves and deletes them. The label order switch shows
// for a configuration other than the first of templates that allow a list
// order, and sets the job's list-down flag.
#include "foundation/ui/BaseForm.h"

#include <QString>
#include <memory>

class QAction;
class QMenu;
class QMenuBar;
class QScrollArea;
class TImageMenu;
class TImageMenuItem;
class TOnOff;

// The options window's label order switch (true: "Across"). Kept here until
// the options window holds one; both windows read and write it.
bool& OptionsLabelOrderAcross();

class TFormConfigManT : public TBaseForm {
public:
    explicit TFormConfigManT(QWidget* owner = nullptr);
    ~TFormConfigManT() override;

    int Option = 1;
    bool ResizeLoop = false;
    std::unique_ptr<TImageMenu> ImageMenu;

    QMenuBar* mnuConfigMan;
    QMenu* mnuEdit;
    QAction* actNew;
    QAction* actApply;
    QAction* actRename;
    QAction* actPosition;
    QAction* actDelete;
    QAction* actClose;
    QScrollArea* sbOptions;
    QWidget* pnlOptions;
    plat::Panel* pnlOrder;
    TOnOff* selOrder;
    plat::Panel* pnlButtons;
    plat::Button* btnUse;
    plat::Button* btnCancel;

    // Asks for a configuration name no other configuration has, starting
    // from AUserName; false when cancelled.
    bool GetNewUTLSUserName(QString& AUserName);

    // The tile picture of a configuration ("file:" + path) for the
    // template's part number.
    static QString TilePicture(const QString& partNumber, int tileNumber);

    void BuildTiles();
    void Apply();
    void NewConfiguration();
    void RenameConfiguration();
    void PositionInList();
    void DeleteConfiguration();
    void EditMenuOpening();
    void RefreshView(bool listView);
    void LabelOrderChanged();
    // "&Use", "&Close", "&Cancel" and the close box.
    void Finish();

protected:
    void DoShow() override;
    void resizeEvent(QResizeEvent* e) override;
    void closeEvent(QCloseEvent* e) override;

private:
    void tileClicked(TImageMenuItem* item, bool doubleClick);
    int configurationCount() const;
    bool FSetting = false;
};

TFormConfigManT* FormConfigManT();
void FreeFormConfigManT();
