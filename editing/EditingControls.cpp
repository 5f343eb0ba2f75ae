#include "editing/EditingControls.h"

#include "foundation/ui/DialogButtons.h"
#include "platform/gdi/Font.h"

#include <QBoxLayout>
#include <QFont>
#include <QLabel>

QLabel* NewDialogHeader(const QString& text)
{
    auto* header = new QLabel(text);
    QFont f = header->font();
    f.setBold(true);
    f.setPointSize(f.pointSize() + 3);
    header->setFont(f);
    return header;
}

void AddOkCancelRow(QBoxLayout* root, const QString& okCaption, plat::Button*& ok, plat::Button*& cancel)
{
    auto* buttons = new QHBoxLayout;
    NewOkCancelButtons(nullptr, ok, cancel, {.okCaption = okCaption, .okName = nullptr, .cancelName = nullptr});
    ok->setFixedSize(96, 30);
    cancel->setFixedSize(96, 30);
    buttons->addStretch();
    buttons->addWidget(ok);
    buttons->addWidget(cancel);
    root->addLayout(buttons);
}

plat::Panel* NewHeaderBand(QWidget* parent, const QString& text, int points, QLabel*& label)
{
    auto* band = new plat::Panel(parent);
    band->SetColor(plat::ToQColor(plat::clWindow));
    auto* row = new QHBoxLayout(band);
    row->setContentsMargins(12, 8, 12, 8);
    label = new QLabel(text, band);
    label->setTextFormat(Qt::PlainText);
    QFont f(plat::ResolveFontFamily(QStringLiteral("Segoe UI")));
    f.setPointSize(points);
    label->setFont(f);
    row->addWidget(label);
    return band;
}
