#include "tests/shell/PatchPanelJobSupport.h"

#include "document/TmpSet.h"
#include "foundation/regutils.h"
#include "foundation/ui/ImageMenu.h"
#include "shell/Browser.h"
#include "tests/support/ModalSupport.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QTest>
#include <gtest/gtest.h>

namespace shelltest {

namespace {

const char* kPatchPanelCatalogue = R"(<?xml version="1.0" encoding="UTF-8"?>
<Templates dir="Templates\">
  <Browser caption="Choose your labels"/>
  <Item><Caption>Patch panel</Caption><TemplateFile>patch.qzt</TemplateFile></Item>
  <Item><Caption>Wraps</Caption><TemplateFile>wraps.qzt</TemplateFile></Item>
</Templates>)";

} // namespace

bool WritePatchPanelCatalogue(const QString& root)
{
    QDir(root).removeRecursively();
    const QString user = root + QStringLiteral("/user/");
    QDir().mkpath(user + QStringLiteral("Templates"));
    QDir().mkpath(root + QStringLiteral("/shared/Browser/Category"));
    qputenv("QV_USER_DIR", user.toLocal8Bit());
    qputenv("QV_SHARED_DATA_DIR", (root + QStringLiteral("/shared/")).toLocal8Bit());
    ResetDataFolderCache();
    TTemplateSet ts(nullptr);
    ts.SetPaperMuWidth(100000);
    ts.SetPaperMuHeight(50000);
    ts.SetApplication(QStringLiteral("Patch Panels"));
    ts.SetTemplateName(QStringLiteral("Patch panel 50mm"));
    ts.SetQzPartNum(QStringLiteral("PP/K4-06/50X2TW"));
    ts.MakeCutTemplate(5000, 5000, 20000, 9000);
    ts.MakeUserTemplate(5000, 5000, 20000, 9000, 0, QStringLiteral("List1"));
    ts.MakeCutTemplate(30000, 5000, 20000, 9000);
    ts.MakeUserTemplate(30000, 5000, 20000, 9000, 0, QStringLiteral("List2"));
    if (!ts.Save(user + QStringLiteral("Templates/patch.qzt")))
        return false;
    ts.SetQzPartNum(QStringLiteral("QZ-W1"));
    ts.SetTemplateName(QStringLiteral("Wrap"));
    if (!ts.Save(user + QStringLiteral("Templates/wraps.qzt")))
        return false;
    QFile xml(user + QStringLiteral("Templates.xml"));
    return xml.open(QIODevice::WriteOnly) && xml.write(kPatchPanelCatalogue) > 0;
}

void ForgetPatchPanelCatalogue()
{
    qunsetenv("QV_USER_DIR");
    qunsetenv("QV_SHARED_DATA_DIR");
    ResetDataFolderCache();
}

void ChoosePatchPanelTile()
{
    qvtest::WhenModal<TFormBrowser>([](TFormBrowser& w) {
        QApplication::processEvents();
        for (int i = 0; i < w.ImageMenu->Images().Count(); ++i)
            if (w.ImageMenu->Images().Label(i)->text() == QStringLiteral("Patch panel")) {
                QTest::mouseClick(w.ImageMenu->Images().Label(i), Qt::LeftButton);
                return;
            }
        ADD_FAILURE() << "no tile";
        w.SetModalResult(plat::mrCancel);
    });
}

} // namespace shelltest
