/*
 * Builds a dialog that asks the user to pick one of a list of options, and a function that runs it
 * in one call. ShowRadioChoice sets the picture and the texts, fills the options, waits for the
 * dialog to end and reads the result back. A radio button's id in the button group is its position
 * in the list, so the checked id is the answer.
 */
#include "workshop/dlgRadio.h"

#include "foundation/ProductInfo.h"
#include "foundation/ui/DialogButtons.h"
#include "foundation/ui/Ui.h"

#include <QApplication>
#include <QButtonGroup>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QRadioButton>
#include <QStyle>
#include <QVBoxLayout>

namespace {

const QStyle::StandardPixmap kIcons[] = {QStyle::SP_MessageBoxQuestion, QStyle::SP_MessageBoxInformation,
                                         QStyle::SP_MessageBoxWarning, QStyle::SP_FileDialogDetailedView};

} // namespace

TdlgRadio::TdlgRadio(QWidget* parent) : TBaseForm(parent)
{
    setWindowTitle(ProductInfo().ApplicationTitle);
    auto* root = new QVBoxLayout(this);
    lblHeader = new QLabel(this);
    lblHeader->setObjectName(QStringLiteral("lblHeader"));
    QFont f = lblHeader->font();
    f.setPointSize(f.pointSize() + 3);
    f.setBold(true);
    lblHeader->setFont(f);
    root->addWidget(lblHeader);
    auto* body = new QHBoxLayout();
    imgIcon = new QLabel(this);
    imgIcon->setObjectName(QStringLiteral("imgIcon"));
    imgIcon->setFixedSize(64, 64);
    body->addWidget(imgIcon, 0, Qt::AlignTop);
    rgChoice = new QGroupBox(this);
    rgChoice->setObjectName(QStringLiteral("rgChoice"));
    // The group box takes this layout as its own. SetItems finds it again through
    // rgChoice->layout() and would have nothing to add to without it.
    new QVBoxLayout(rgChoice);
    fGroup = new QButtonGroup(this);
    body->addWidget(rgChoice, 1);
    root->addLayout(body, 1);
    AddOkCancelRow(*root, this, btnOK, btnCancel,
                   {.okCaption = QStringLiteral("&OK"), .cancelCaption = QStringLiteral("&Cancel"), .okName = "btnOK",
                    .images = false, .plainPush = true});
    SetIcon(0);
}

int TdlgRadio::IconCount() { return int(std::size(kIcons)); }

void TdlgRadio::SetIcon(int index)
{
    // kIcons has four entries, so 3 picks the last one, while 4 or -1 falls back to 0.
    fIcon = index >= 0 && index < IconCount() ? index : 0;
    QPixmap pm(64, 64);
    pm.fill(palette().color(QPalette::Window));
    QPainter p(&pm);
    style()->standardIcon(kIcons[fIcon]).paint(&p, pm.rect());
    p.end();
    imgIcon->setPixmap(pm);
}

void TdlgRadio::SetItems(const QStringList& items, int selected)
{
    // buttons() returns a list of its own, so removing buttons inside the loop does not disturb
    // it. Without this pass a second call would add to the old options and repeat their ids.
    for (QAbstractButton* b : fGroup->buttons()) {
        fGroup->removeButton(b);
        delete b;
    }
    for (int i = 0; i < items.size(); ++i) {
        auto* r = new QRadioButton(items[i], rgChoice);
        r->setObjectName(QStringLiteral("rb%1").arg(i));
        fGroup->addButton(r, i);
        rgChoice->layout()->addWidget(r);
        // A selected value outside the list, such as -1, leaves nothing checked, and ItemIndex
        // then returns -1.
        r->setChecked(i == selected);
    }
}

int TdlgRadio::ItemIndex() const { return fGroup->checkedId(); }

bool ShowRadioChoice(QWidget* owner, const QString& header, const QString& caption, int iconIndex,
                     const QStringList& items, int startIndex, int& chosen)
{
    TdlgRadio dialog(owner);
    dialog.SetIcon(iconIndex);
    dialog.rgChoice->setTitle(caption);
    dialog.lblHeader->setText(header);
    dialog.SetItems(items, startIndex);
    const int r = dialog.ShowModal();
    chosen = dialog.ItemIndex();
    return r == plat::mrOk || r == plat::mrYes;
}
