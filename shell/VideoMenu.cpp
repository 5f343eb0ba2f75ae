/*
 * Runs the help tutorials window, from finding its menu file to acting on a clicked tile.
 * ShowVideoMenu gives the shared form a file name, SetXMLFile turns it into a path, and the file
 * itself is read only in DoShow, through loadForShowing. That step also hooks tile clicks and tile
 * pictures to ItemClick and DecoratePicture. The path kept in FXMLFile links the two halves, so
 * SetXMLFile has to run before the form is shown.
 */
#include "shell/VideoMenu.h"

#include "barcodes/BarData2D.h"
#include "foundation/ui/Confirm.h"
#include "foundation/dump.h"
#include "foundation/regutils.h"
#include "platform/gdi/Canvas.h"
#include "foundation/ui/HelpHooks.h"
#include "foundation/ui/HelpLinks.h"
#include "foundation/ui/ImgMessage.h"
#include "foundation/ui/VideoViewer.h"
#include "foundation/ui/ImageMenu.h"

#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPointer>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>
#include <QWheelEvent>

namespace {

// Walks the entries through Next and goes down into each submenu before moving on, so a link
// nested deep in the menu is found too. A null list, such as the submenu of a plain entry, gives
// false and ends the recursion.
bool anyWebLink(const TImageMenuItem* e)
{
    for (; e; e = e->Next()) {
        if (e->Action().startsWith(QLatin1String("https:")))
            return true;
        if (anyWebLink(e->SubMenu()))
            return true;
    }
    return false;
}

} // namespace

TfrmVideoMenu::TfrmVideoMenu(QWidget* parent) : TfrmXMLMenu(parent)
{
    setObjectName(QStringLiteral("frmVideoMenu"));
    setWindowTitle(QStringLiteral("Help Tutorials"));
    lblTitle->setText(QStringLiteral("Help Tutorials"));
    lblTitle->adjustSize();

    pnlVideoHdr = new plat::Panel(this);
    pnlVideoHdr->setObjectName(QStringLiteral("pnlVideoHdr"));
    pnlVideoHdr->SetColor(Qt::white);
    plat::SetAlign(pnlVideoHdr, plat::alTop);
    auto* layout = new QVBoxLayout(pnlVideoHdr);
    lblVideoHdr = new QLabel(QStringLiteral("Around the software you will find icons to view videos. There are two types of "
                                            "videos; Internal and External; each has its own icon:"),
                             pnlVideoHdr);
    lblVideoHdr->setWordWrap(true);
    layout->addWidget(lblVideoHdr);
    auto* kinds = new QHBoxLayout;
    imgLocal = new QLabel(QStringLiteral("<b>Internal Video</b><br>No Internet connection required"), pnlVideoHdr);
    imgLocal->setObjectName(QStringLiteral("imgLocal"));
    imgWeb = new QLabel(QStringLiteral("<b>External Video</b><br>Internet connection required"), pnlVideoHdr);
    imgWeb->setObjectName(QStringLiteral("imgWeb"));
    kinds->addWidget(imgLocal);
    kinds->addWidget(imgWeb);
    layout->addLayout(kinds);
    // The height is fixed from the size hint, so this has to follow the filling of the layout.
    pnlVideoHdr->setFixedHeight(pnlVideoHdr->sizeHint().height());
    // Hidden until loadForShowing has read a menu and knows whether it holds web links.
    pnlVideoHdr->setVisible(false);
    // The header goes below the title.
    pnlVideoHdr->stackUnder(pnlHeader);
    // In a scroll area the wheel events arrive at the viewport, so the filter sits there and not
    // on sbMenu.
    sbMenu->viewport()->installEventFilter(this);
}

void TfrmVideoMenu::SetXMLFile(const QString& name)
{
    QString file = name;
    const QString lower = file.toLower();
    if (!lower.endsWith(QLatin1String(".xml")) && !lower.endsWith(QLatin1String(".fml")))
        file += QStringLiteral(".xml");
    // Cleared first, so a failed search leaves an empty path and not the previous menu's;
    // ShowVideoMenu relies on that.
    FXMLFile.clear();
    for (const QString& folder : {GetDataFolder(), GetUserDataFolder()}) {
        const QFileInfo fi(folder + QStringLiteral("Video/") + file);
        if (fi.exists() && fi.isFile()) {
            FXMLFile = fi.absoluteFilePath();
            return;
        }
    }
}

// Judges by the text after the last dot, ignoring case: "clip.MP4" gives "mp4" and passes by its
// "mp" prefix, as "mpg" does, while "avi" and "3gp" must match whole.
bool TfrmVideoMenu::IsVideoLink(const QString& link)
{
    const int dot = link.lastIndexOf(QLatin1Char('.'));
    if (dot < 0)
        return false;
    const QString ext = link.mid(dot + 1).toLower();
    return ext.startsWith(QLatin1String("mp")) || ext == QLatin1String("avi") || ext == QLatin1String("3gp");
}

QImage TfrmVideoMenu::LinkQRCode(const QString& link, int size)
{
    // At least 1 x 1, because a zero or negative size would give a null image that cannot be
    // painted on.
    QImage img(std::max(size, 1), std::max(size, 1), QImage::Format_RGB32);
    img.fill(Qt::white);
    TBarCode2D qr;
    qr.SetIndentPercent(3);
    try {
        plat::Canvas canvas(&img);
        qr.Render(link, canvas, plat::Rect(0, 0, img.width(), img.height()), QString());
        canvas.End();
    } catch (const std::exception&) {
        // A link too long for a QR code leaves the picture white.
        Dumper().Dump(QStringLiteral("QR code of link failed"), link);
    }
    return img;
}

void TfrmVideoMenu::DecoratePicture(QImage& picture, const QString& link)
{
    if (!link.startsWith(QLatin1String("https:")) || picture.isNull())
        return;
    const int w = picture.width(), h = picture.height();
    // The new picture has the old size. For 300 x 200 the original shrinks to 200 x 133 at the top
    // left, and the code gets side min(180, 120) = 120 at (180, 80). The two overlap there, so the
    // code is drawn second to stay whole.
    QImage result(w, h, QImage::Format_RGB32);
    result.fill(Qt::white);
    {
        // The inner block ends the painter before the result is handed to the caller's picture.
        QPainter p(&result);
        p.drawImage(QRect(0, 0, w * 2 / 3, h * 2 / 3), picture);
        const int qw = int(0.6 * w), qh = int(0.6 * h);
        const int side = std::min(qw, qh);
        p.drawImage(QRect(w - side, h - side, side, side), LinkQRCode(link, side));
    }
    picture = result;
}

void TfrmVideoMenu::ItemClick(TImageMenuItem* item)
{
    if (!item || !ImageMenu() || !ImageMenu()->Current())
        return;
    const QString link = item->Action();
    // An entry without an action either opens its submenu or, having none, does nothing.
    if (link.isEmpty()) {
        if (item->SubMenu()) {
            btnBack->SetImageIndex(94);
            btnBack->setText(QStringLiteral("&Back"));
            ImageMenu()->ShowMenu(item->SubMenu());
        }
        return;
    }
    // Decided by the ending alone and before the address check, so a local video file is never
    // tested as a web address.
    if (IsVideoLink(link)) {
        ShowVideo(link);
        return;
    }
    if (HelpAddressAnswers(link)) {
        OpenMenuLink(link);
        return;
    }
    TfrmImgMessage msg(this);
    msg.setWindowTitle(QStringLiteral("Help Tutorials"));
    msg.SetPrompt(item->Caption());
    // Kept in a member so that the picture can still be read after the modal message has closed.
    FLastQR = LinkQRCode(link, msg.ImageWidth());
    msg.SetImage(FLastQR);
    msg.ShowModal();
}

// Reads the menu file and prepares the form; false tells DoShow to stop. A file that raises
// EXMLMenuError is logged and the form is asked to close with mrCancel. The click and picture
// hooks are set only after a successful load.
bool TfrmVideoMenu::loadForShowing()
{
    SetDefaultImage(QStringLiteral("file:") + GetDataFolder() + QStringLiteral("Browser/Video/VideoLocal.jpg"));
    bool loaded = false;
    try {
        loaded = LoadMenu(FXMLFile);
    } catch (const EXMLMenuError& e) {
        Dumper().Dump(QStringLiteral("Video menu"), e.Message());
        CloseSoon(plat::mrCancel);
        return false;
    }
    if (!loaded)
        return false;
    ImageMenu()->OnImageClick = [this](TImageMenu*, TImageMenuItem* item) { ItemClick(item); };
    ImageMenu()->OnImageDecorate = [](QImage& picture, const QString& action) { DecoratePicture(picture, action); };
    // The search starts at the base menu, so links inside submenus count as well. It is repeated
    // at each showing because the shared form may have been given another file.
    pnlVideoHdr->setVisible(anyWebLink(ImageMenu()->Base() ? ImageMenu()->Base()->First() : nullptr));
    // Needed after the header's visibility changes, since the header takes its place at the top
    // only when shown.
    plat::ArrangeAligned(this);
    return true;
}

void TfrmVideoMenu::DoShow()
{
    if (!loadForShowing())
        return;
    TfrmXMLMenu::DoShow();
}

// Scrolls the menu by the raw wheel delta: a usual notch of 120 upwards lowers the bar's value by
// 120, and the bar itself keeps the value in its range. Returning true stops the viewport from
// handling the same event again.
bool TfrmVideoMenu::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == sbMenu->viewport() && event->type() == QEvent::Wheel) {
        QScrollBar* bar = sbMenu->verticalScrollBar();
        bar->setValue(bar->value() - static_cast<QWheelEvent*>(event)->angleDelta().y());
        event->accept();
        return true;
    }
    return TfrmXMLMenu::eventFilter(watched, event);
}

TfrmVideoMenu* VideoMenu()
{
    // The guarded pointer turns null when the form is deleted, so the next call makes a new one
    // instead of using a dead object.
    static QPointer<TfrmVideoMenu> menu;
    if (!menu)
        menu = new TfrmVideoMenu;
    return menu;
}

bool ShowVideoMenu(const QString& name)
{
    TfrmVideoMenu* menu = VideoMenu();
    menu->SetXMLFile(name);
    if (menu->XMLFile().isEmpty())
        return false;
    menu->ShowModal();
    return true;
}
