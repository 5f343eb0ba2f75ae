/*
 * Builds the header widgets and the button style that editing dialogs have in common.
 */
#include "editing/EditingControls.h"

#include "foundation/ui/DialogButtons.h"
#include "platform/gdi/Font.h"

#include <QBoxLayout>
#include <QFont>
#include <QLabel>

QLabel* NewDialogHeader(const QString& text)
{
    // The label has no parent yet; the caller must put it into a layout or widget that takes it
    // over.
    auto* header = new QLabel(text);
    QFont f = header->font();
    f.setBold(true);
    f.setPointSize(f.pointSize() + 3);
    header->setFont(f);
    return header;
}

TOkCancelStyle EditingOkCancel(const QString& okCaption)
{
    return {.okCaption = okCaption, .okName = nullptr, .cancelName = nullptr, .size = QSize(96, 30)};
}

plat::Panel* NewHeaderBand(QWidget* parent, const QString& text, int points, QLabel*& label)
{
    auto* band = new plat::Panel(parent);
    band->SetColor(plat::ToQColor(plat::clWindow));
    auto* row = new QHBoxLayout(band);
    row->setContentsMargins(12, 8, 12, 8);
    label = new QLabel(text, band);
    // Plain text keeps Qt from reading a caption with angle brackets as markup.
    label->setTextFormat(Qt::PlainText);
    QFont f(plat::ResolveFontFamily(QStringLiteral("Segoe UI")));
    f.setPointSize(points);
    label->setFont(f);
    row->addWidget(label);
    return band;
}
