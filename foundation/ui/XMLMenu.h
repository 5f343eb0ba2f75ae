#pragma once
// TfrmXMLMenu: a tree of picture tiles read from a menu file (".xml" or
// ".fml", plain or in the locked container), shown one level at a time in
// an image menu. A menu file may link further menu files of the per-product
// "Video" folder as sub-trees. The window does not act on the links: a
// derived window or the owner sets the image menu's click handler after
// loading.
//
//   <Menu dir="...">
//     <Item ID="..."><Caption/><Link/><Image/><Item>...</Item></Item>
//   </Menu>
#include "foundation/ui/BaseForm.h"
#include "platform/rtl/Exception.h"

#include <QString>
#include <QStringList>
#include <memory>

class QLabel;
class QScrollArea;
class TImageMenu;
class TImageMenuItem;

// A menu file that cannot be parsed or whose root lacks "dir".
class EXMLMenuError : public plat::Exception {
public:
    using Exception::Exception;
};

class TfrmXMLMenu : public TBaseForm {
public:
    explicit TfrmXMLMenu(QWidget* parent = nullptr);
    ~TfrmXMLMenu() override;

    plat::Panel* pnlHeader;
    QLabel* lblTitle;
    QScrollArea* sbMenu;
    QWidget* pnlMenu;
    plat::Panel* pnlButtons;
    plat::Button* btnBack;

    // Reads the file as the top level of a new image menu (at most four
    // columns); false when it is missing. EXMLMenuError for a file that
    // cannot be parsed.
    bool LoadMenu(const QString& xmlFile);
    TImageMenu* ImageMenu() const { return FImageMenu.get(); }
    const QString& DataPath() const { return FDataPath; }
    const QString& DefaultImage() const { return FUnknownImage; }
    void SetDefaultImage(const QString& v) { FUnknownImage = v; }

    // The picture name an item's Image text stands for.
    QString ResolvePicture(const QString& name) const;
    void btnBackClick();

protected:
    void DoShow() override;
    void keyReleaseEvent(QKeyEvent* e) override;
    void resizeEvent(QResizeEvent* e) override;
    // Ends the modal loop once it runs (also from inside the showing).
    void CloseSoon(int modalResult);
    // After Back moved: the button's caption for the level now on show.
    void UpdateBackButton();

private:
    struct TItem;
    bool readFile(const QString& file, TImageMenuItem* parent);
    TImageMenuItem* addItem(const TItem& item, TImageMenuItem* parent, TImageMenuItem* after);

    std::unique_ptr<TImageMenu> FImageMenu;
    QString FDataPath;
    QString FUnknownImage;
    // The files being read, outermost first: a file linking one of them is
    // not followed.
    QStringList FReading;
};
