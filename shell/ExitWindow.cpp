/*
 * Turns the splash window into the shut-down window: farewell lines replace the greeting, and a
 * bold header below them names the current step. Once shown, it centres itself over its owner and
 * grows by a strip for the header.
 */
#include "shell/ExitWindow.h"

#include "foundation/Utils.h"

#include <QCoreApplication>
#include <QLabel>

QPointer<TfrmExit> frmExit;

TfrmExit::TfrmExit(QWidget* owner) : TfrmSplash(owner, false)
{
    setObjectName(QStringLiteral("frmExit"));
    setWindowTitle(QStringLiteral("Closing Down..."));
    lblHeader = new QLabel(QStringLiteral("Closing ... please wait"), this);
    lblHeader->setObjectName(QStringLiteral("lblHeader"));
    lblHeader->setAlignment(Qt::AlignCenter);
    QFont f = lblHeader->font();
    f.setBold(true);
    lblHeader->setFont(f);
}

void TfrmExit::ShowGreeting()
{
    constexpr uint32_t grey = 8421504;
    AddInfoText(QString(), QStringLiteral("Goodbye"), 2, grey, 12);
    AddInfoText(QString(), QStringLiteral("Thank you for choosing"), 2, grey, 10);
}

void TfrmExit::AfterShow()
{
    // Over the main window rather than the screen's middle.
    if (QWidget* owner = parentWidget()) {
        // Centred with the height before the header strip is added, so the strip extends
        // downwards. An owner 1000 wide at left 100 puts a window 400 wide at 400.
        const QRect o = owner->window()->geometry();
        move(o.left() + (o.width() - width()) / 2, o.top() + (o.height() - height()) / 2);
    }
    // The header line gets its own strip under the frame.
    const int h = lblHeader->sizeHint().height();
    resize(width(), height() + h);
    lblHeader->setGeometry(0, height() - h - ScaleForDpi(4), width(), h);
    lblHeader->setText(QStringLiteral("Closing ... please wait"));
}

void TfrmExit::SetDoing(const QString& text)
{
    lblHeader->setText(text);
    // Lets the new text be painted while the shut-down code is still running. User input is held
    // back so that no click or key starts another action in the middle of it.
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

QString TfrmExit::Doing() const
{
    return lblHeader->text();
}
