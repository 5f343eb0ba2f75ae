#pragma once
// TfrmVideoMenu ("Help Tutorials"): a menu file of the "Video" folders
// whose tiles play videos, open links or, for a link that does not answer,
// show it as a QR code to scan with a phone. Tiles of "https:" links carry
// the link's QR code in their picture, and a header explains the two kinds
// of video when the menu has any such link.
#include "foundation/ui/XMLMenu.h"

#include <QImage>

class TImageMenuItem;

class TfrmVideoMenu : public TfrmXMLMenu {
public:
    explicit TfrmVideoMenu(QWidget* parent = nullptr);
    plat::Panel* pnlVideoHdr;
    QLabel* lblVideoHdr;
    QLabel* imgLocal;
    QLabel* imgWeb;

    // The menu file by name (".xml" added unless it ends in ".xml" or
    // ".fml"), from the shared data folder's "Video" folder, else the
    // per-product one; empty when found in neither.
    void SetXMLFile(const QString& name);
    const QString& XMLFile() const { return FXMLFile; }

    // A tile's action as a click gives it.
    void ItemClick(TImageMenuItem* item);
    // The picture with the link's QR code for an "https:" link; others
    // stay as they are.
    static void DecoratePicture(QImage& picture, const QString& link);
    // A square picture of the link as a QR code.
    static QImage LinkQRCode(const QString& link, int size);
    // The picture message of the last link that did not answer (tests).
    const QImage& LastQRMessage() const { return FLastQR; }
    static bool IsVideoLink(const QString& link);
    static bool isVideoLocal(const QString& link) { return !link.startsWith(QLatin1String("https:")); }

protected:
    void DoShow() override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    bool loadForShowing();
    QString FXMLFile;
    QImage FLastQR;
};

// The shared help video menu (made on first use).
TfrmVideoMenu* VideoMenu();
// Sets the shared menu's file and shows it modally; false without showing
// when no such menu file exists (the caller says so).
bool ShowVideoMenu(const QString& name);
