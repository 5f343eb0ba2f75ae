#include "editing/EditingControls.h"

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
    ok = new plat::Button(okCaption);
    ok->setFixedSize(96, 30);
    ok->SetModalResult(plat::mrOk);
    ok->setDefault(true);
    ok->SetImageIndex(34);
    cancel = new plat::Button(QStringLiteral("&Cancel"));
    cancel->setFixedSize(96, 30);
    cancel->SetModalResult(plat::mrCancel);
    cancel->SetCancel(true);
    cancel->SetImageIndex(29);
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
