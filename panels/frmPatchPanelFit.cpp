// TfrmPatchPanel on a small screen: the settings pages fit a 1024 x 768
// screen beside the data entry.
#include "panels/frmPatchPanel1.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QLayout>
#include <QScrollArea>
#include <QScrollBar>
#include <QStackedWidget>
#include <QStyle>

namespace {

// Characters a closed list keeps of its choice; the open list shows it all.
constexpr int kListMinimumCharacters = 14;

} // namespace

void TfrmPatchPanel::FitSettingsPages()
{
    const int current = pagesRibbon->currentIndex();
    int height = 0;
    for (int i = 0; i < pagesRibbon->count(); ++i) {
        QWidget* page = pagesRibbon->widget(i);
        if (qobject_cast<QScrollArea*>(page))
            continue;
        // A list's longest item ("9mm Strips (5 across) +0.75mm") would
        // otherwise set the page's width: closed, it shows what fits.
        for (QComboBox* c : page->findChildren<QComboBox*>()) {
            if (c->sizeAdjustPolicy() != QComboBox::AdjustToContentsOnFirstShow)
                continue;
            c->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
            c->setMinimumContentsLength(kListMinimumCharacters);
            c->view()->setTextElideMode(Qt::ElideNone);
        }
        // A page of one row of buttons keeps them at the top.
        if (QLayout* l = page->layout(); l && !(l->expandingDirections() & Qt::Vertical))
            l->setAlignment(Qt::AlignTop);
        // What is still wider than the window scrolls across, above the
        // canvases (the settings area keeps room for the scroll bar).
        pagesRibbon->removeWidget(page);
        auto* area = new QScrollArea;
        area->setObjectName(page->objectName() + QStringLiteral("Scroll"));
        area->setFrameShape(QFrame::NoFrame);
        area->setWidgetResizable(true);
        area->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        area->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
        area->setWidget(page);
        pagesRibbon->insertWidget(i, area);
        height = std::max(height, page->sizeHint().height());
    }
    if (height > 0) {
        fPageControlHeight = height + style()->pixelMetric(QStyle::PM_ScrollBarExtent);
        pagesRibbon->setFixedHeight(fPageControlHeight);
    }
    pagesRibbon->setCurrentIndex(std::max(0, current));
}
