#pragma once
// TfrmPleaseWait2: a borderless please-wait window with a title band and a
// message, shown without waiting. One shared window serves ShowPleaseWait
// and HidePleaseWait; windows of their own can be made as well.
#include "platform/gdi/Graphics.h"
#include "foundation/ui/Ui.h"

class QLabel;

class TfrmPleaseWait2 : public plat::Form {
public:
    // Hidden until a message is set.
    explicit TfrmPleaseWait2(QWidget* aOwner = nullptr);
    // Sets the title and the message, which shows it.
    TfrmPleaseWait2(QWidget* aOwner, const QString& aTitle, const QString& aMessage);

    plat::Panel* pnlBackground;
    plat::Panel* pnlTitle;
    QLabel* lblTitle;
    QLabel* lblMessage;

    QString Title() const;
    void SetTitle(const QString& aTitle);
    QString AMessage() const;
    // Shows the window in front and paints the message at once.
    void SetAMessage(const QString& aMessage);
    plat::Color HeaderColor() const { return FHeaderColor; }
    // White title on a dark band, black on a light one.
    void SetHeaderColor(plat::Color aColor);

private:
    plat::Color FHeaderColor = plat::clActiveCaption;
};

// The shared window, made on first use without owner. Over a window
// (aOwnerForm a top-level window) it is centred on it and stays above it;
// else it is centred on the screen. Returns the shared window.
TfrmPleaseWait2* ShowPleaseWait(const QString& aMessage, const QString& aTitle = QStringLiteral("Please wait...."),
                                QWidget* aOwnerForm = nullptr, plat::Color aHeaderColor = plat::clActiveCaption);
// Hides the shared window; aFree also frees it (the next call makes a new one).
void HidePleaseWait(bool aFree = false);
// The shared window, nullptr before the first ShowPleaseWait.
TfrmPleaseWait2* SharedPleaseWait();
