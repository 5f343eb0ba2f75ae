// A ribbon page whose groups had to give way comes to rest: fitting the
// groups to the page asks for no further layout pass once nothing changes,
// so an idle window does not spend its time laying the page out again.
#include "foundation/ui/Ribbon.h"

#include <QAction>
#include <QApplication>
#include <QEvent>
#include <QPixmap>

#include <gtest/gtest.h>

namespace {

struct LayoutRequests : QObject {
    int count = 0;
    bool eventFilter(QObject*, QEvent* e) override
    {
        if (e->type() == QEvent::LayoutRequest)
            ++count;
        return false;
    }
};

} // namespace

TEST(RibbonSettles, ANarrowPageStopsAskingForLayoutPasses)
{
    QWidget host;
    auto* ribbon = new plat::TRibbon(&host);
    plat::TRibbonPage* page = ribbon->AddPage(QStringLiteral("pageHome"), QStringLiteral("Home"), 0);
    for (int g = 0; g < 4; ++g) {
        plat::TRibbonGroup* group = page->AddGroup(QStringLiteral("tbGroup%1").arg(g), QStringLiteral("Group %1").arg(g));
        for (int a = 0; a < 3; ++a) {
            auto* action = new QAction(QStringLiteral("A rather long caption %1").arg(a), &host);
            QPixmap pm(16, 16);
            pm.fill(Qt::blue);
            action->setIcon(QIcon(pm));
            group->AddSmallAction(action);
        }
    }
    host.resize(520, 200);
    ribbon->resize(520, 200);
    host.show();
    for (int i = 0; i < 10; ++i)
        QApplication::processEvents();
    ASSERT_TRUE(page->Groups().back()->Compact()) << "the page should be too narrow for its groups";
    LayoutRequests requests;
    page->installEventFilter(&requests);
    for (plat::TRibbonGroup* g : page->Groups())
        g->installEventFilter(&requests);
    for (int i = 0; i < 50; ++i)
        QApplication::processEvents();
    EXPECT_LE(requests.count, 2) << "the page keeps laying itself out while nothing changes";
    EXPECT_TRUE(page->Groups().back()->Compact());
    EXPECT_FALSE(page->Groups().front()->Compact());
}
