/*
 * Builds a small borderless notice window and manages one instance shared by the whole program.
 * ShowPleaseWait creates that instance on demand, places it, then sets title, band colour and
 * message; setting the message is what makes it visible. HidePleaseWait hides it and can also
 * delete it. Both reach it through one QPointer, which turns null if the window is deleted
 * elsewhere, so the next ShowPleaseWait makes a new one.
 */
#include "foundation/ui/frmPleaseWait2.h"

#include "foundation/ui/Confirm.h"
#include "foundation/classGraphicUtils.h"
#include "platform/gdi/Font.h"

#include <QApplication>
#include <QLabel>
#include <QPointer>
#include <QScreen>
#include <QVBoxLayout>
#include <QWindow>

namespace {

QPointer<TfrmPleaseWait2> g_pleaseWait;

} // namespace

TfrmPleaseWait2::TfrmPleaseWait2(QWidget* aOwner) : plat::Form(aOwner)
{
    setObjectName(QStringLiteral("frmPleaseWait2"));
    setWindowFlags(Qt::Tool | Qt::FramelessWindowHint);
    setModal(false);
    setWindowTitle(ApplicationTitle());
    setFixedSize(500, 108);
    QFont f(plat::ResolveFontFamily(QStringLiteral("Segoe UI")));
    f.setPointSize(9);
    setFont(f);

    auto* root = new QVBoxLayout(this);
    root->setContentsMargins(0, 0, 0, 0);
    pnlBackground = new plat::Panel(this);
    pnlBackground->SetColor(plat::ToQColor(plat::clWindow));
    pnlBackground->setFrameShape(QFrame::Box);
    pnlBackground->setLineWidth(1);
    root->addWidget(pnlBackground);

    auto* inner = new QVBoxLayout(pnlBackground);
    inner->setContentsMargins(1, 1, 1, 1);
    inner->setSpacing(0);
    pnlTitle = new plat::Panel(pnlBackground);
    pnlTitle->setFixedHeight(45);
    auto* title = new QVBoxLayout(pnlTitle);
    title->setContentsMargins(12, 0, 12, 0);
    lblTitle = new QLabel(QStringLiteral("Please wait...."), pnlTitle);
    QFont tf(plat::ResolveFontFamily(QStringLiteral("Segoe UI")));
    tf.setPointSize(14);
    lblTitle->setFont(tf);
    lblTitle->setTextFormat(Qt::PlainText);
    lblTitle->setAttribute(Qt::WA_TranslucentBackground);
    title->addWidget(lblTitle);
    inner->addWidget(pnlTitle);

    lblMessage = new QLabel(QStringLiteral("Progress text"), pnlBackground);
    lblMessage->setTextFormat(Qt::PlainText);
    lblMessage->setWordWrap(true);
    lblMessage->setAlignment(Qt::AlignCenter);
    inner->addWidget(lblMessage, 1);

    // Runs last because it colours pnlTitle and lblTitle, which must both exist by now.
    SetHeaderColor(FHeaderColor);
}

TfrmPleaseWait2::TfrmPleaseWait2(QWidget* aOwner, const QString& aTitle, const QString& aMessage)
    : TfrmPleaseWait2(aOwner)
{
    // The title goes first: SetAMessage shows and paints the window, which would otherwise appear
    // with the placeholder title.
    SetTitle(aTitle);
    SetAMessage(aMessage);
}

QString TfrmPleaseWait2::Title() const
{
    return lblTitle->text();
}

void TfrmPleaseWait2::SetTitle(const QString& aTitle)
{
    lblTitle->setText(aTitle);
}

QString TfrmPleaseWait2::AMessage() const
{
    return lblMessage->text();
}

void TfrmPleaseWait2::SetAMessage(const QString& aMessage)
{
    // Showing comes before the repaint below, since Qt does not paint a hidden widget.
    show();
    raise();
    lblMessage->setText(aMessage);
    // Long operations call this between steps without returning to the
    // event loop: paint now.
    lblMessage->repaint();
}

void TfrmPleaseWait2::SetHeaderColor(plat::Color aColor)
{
    FHeaderColor = aColor;
    pnlTitle->SetColor(plat::ToQColor(aColor));
    // Works on a copy of the label's palette, so only the text colour changes.
    QPalette p = lblTitle->palette();
    p.setColor(QPalette::WindowText, TGraphicUtils::isColorDark(aColor) ? Qt::white : Qt::black);
    lblTitle->setPalette(p);
}

TfrmPleaseWait2* SharedPleaseWait()
{
    return g_pleaseWait.data();
}

TfrmPleaseWait2* ShowPleaseWait(const QString& aMessage, const QString& aTitle, QWidget* aOwnerForm,
                                plat::Color aHeaderColor)
{
    if (!g_pleaseWait) {
        g_pleaseWait = new TfrmPleaseWait2(nullptr);
        // Freed before the application goes, never by an owner.
        static bool connected = false;
        // The static flag keeps this to one connection however often the window is freed and made
        // again. Without an application object it stays false, and a later creation tries again.
        if (!connected && qApp) {
            connected = true;
            QObject::connect(qApp, &QCoreApplication::aboutToQuit, [] { HidePleaseWait(true); });
        }
    }
    TfrmPleaseWait2* w = g_pleaseWait.data();
    QRect area;
    if (aOwnerForm && aOwnerForm->isWindow()) {
        // Forces the native window into being, so that windowHandle() below is not null even
        // before the first show.
        w->winId();
        if (QWindow* owner = aOwnerForm->windowHandle())
            w->windowHandle()->setTransientParent(owner);
        area = aOwnerForm->frameGeometry();
    } else {
        // The window is reused, so a tie to a form from an earlier call has to be undone. With no
        // handle yet there is no tie.
        if (w->windowHandle())
            w->windowHandle()->setTransientParent(nullptr);
        area = plat::ScreenRect();
    }
    // rect() starts at 0,0, so its centre is the offset from the top left corner to the middle. On
    // a 1920 x 1080 area at 0,0 the centres are 959,539 and 249,53, which puts the 500 x 108
    // window at 710,486.
    w->move(area.center() - w->rect().center());
    w->SetTitle(aTitle);
    w->SetHeaderColor(aHeaderColor);
    // Comes after position, title and colour, because a hidden window becomes visible here.
    w->SetAMessage(aMessage);
    w->raise();
    w->repaint();
    return w;
}

void HidePleaseWait(bool aFree)
{
    TfrmPleaseWait2* w = g_pleaseWait.data();
    if (!w)
        return;
    w->hide();
    if (aFree) {
        w->close();
        // From here SharedPleaseWait gives nullptr; pointers that callers kept from ShowPleaseWait
        // are dead after the delete.
        g_pleaseWait = nullptr;
        delete w;
    }
}
