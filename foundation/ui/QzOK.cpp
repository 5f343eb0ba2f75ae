/*
 * Builds the frame that derived dialogs fill: a white header strip on top, a button strip at the
 * bottom and pnlMain in the space between. The constructor creates the parts and aligns them in
 * one pass at its end, and each later resize spaces the buttons again.
 */
#include "foundation/ui/QzOK.h"

#include "foundation/Utils.h"
#include "foundation/ui/DialogButtons.h"

#include <QLabel>

TfrmQzOK::TfrmQzOK(QWidget* parent) : TBaseForm(parent)
{
    setWindowFlag(Qt::MSWindowsFixedSizeDialogHint);
    resize(ScaleForDpi(420), ScaleForDpi(300));
    pnlTop = new plat::Panel(this);
    pnlTop->SetColor(Qt::white);
    pnlTop->resize(width(), ScaleForDpi(39));
    plat::SetAlign(pnlTop, plat::alTop);
    lblHeader = new QLabel(pnlTop);
    QFont f(plat::ResolveFontFamily(QStringLiteral("Arial")));
    f.setBold(true);
    // The size is in pixels and scaled by hand, so it keeps its proportion to the header strip,
    // which is scaled the same way.
    f.setPixelSize(ScaleForDpi(27));
    lblHeader->setFont(f);
    QPalette p = lblHeader->palette();
    p.setColor(QPalette::WindowText, QColor(128, 0, 0));
    lblHeader->setPalette(p);
    lblHeader->setAlignment(Qt::AlignCenter);
    plat::SetAlign(lblHeader, plat::alClient);
    pnlButtons = new plat::Panel(this);
    pnlButtons->resize(width(), ScaleForDpi(42));
    pnlButtons->move(0, height());
    plat::SetAlign(pnlButtons, plat::alBottom);
    // Fills in btnOk and btnCancel, so it must come before the lines that place them.
    NewOkCancelButtons(pnlButtons, btnOk, btnCancel, {.okName = nullptr, .cancelName = nullptr});
    btnOk->setGeometry(0, ScaleForDpi(5), ScaleForDpi(80), ScaleForDpi(32));
    btnCancel->setGeometry(ScaleForDpi(100), ScaleForDpi(5), ScaleForDpi(80), ScaleForDpi(32));
    pnlMain = new plat::Panel(this);
    plat::SetAlign(pnlMain, plat::alClient);
    plat::ArrangeAligned(this);
}

QString TfrmQzOK::Prompt() const
{
    return lblHeader->text();
}

void TfrmQzOK::SetPrompt(const QString& text)
{
    lblHeader->setText(text);
}

void TfrmQzOK::resizeEvent(QResizeEvent* e)
{
    TBaseForm::resizeEvent(e);
    // Runs after the base class has handled the new size, so that the spacing works from the
    // result.
    SpaceActionButtonsInPanel(pnlButtons);
}
