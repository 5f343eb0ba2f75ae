// The main window's module update thread against the stand-in update
// service: a second start stops the first thread, and the completion
// re-applies changed settings and reloads the template catalogue when the
// update asks for it.
#include "foundation/ui/Confirm.h"
#include "foundation/Features.h"
#include "foundation/regutils.h"
#include "shell/Main.h"
#include "shell/UpdateCheck.h"
#include "tests/webupdate/WebUpdateFixture.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QJsonObject>

namespace {

class ModuleUpdateTest : public WebUpdateFixture {
protected:
    void SetUp() override
    {
        WebUpdateFixture::SetUp();
        ReplaceFeatures(DefaultFeatures());
        MainHooks() = TMainHooks();
        SetDialogAutomation([](TfrmConfirm& d) { return DefaultButtonResult(d); });
        WriteRegString(0, QStringLiteral("WebUpdate"), QStringLiteral("ServiceAddress"), server->Base());
        WriteRegString(0, QStringLiteral("WebUpdate"), QStringLiteral("CAFile"), server->CAFile());
        main = std::make_unique<TformMain>();
        main->QuitOnClose = false;
        InstallUpdateCheck(*main);
        MainHooks().ReloadTemplateCatalogue = [this](bool progress) { reloads << progress; };
    }
    void TearDown() override
    {
        StopModuleUpdate();
        main.reset();
        MainHooks() = TMainHooks();
        SetDialogAutomation(nullptr);
        ReplaceFeatures(DefaultFeatures());
        WebUpdateFixture::TearDown();
    }
    std::unique_ptr<TformMain> main;
    QList<bool> reloads;
};

TEST_F(ModuleUpdateTest, ASecondStartReplacesTheThreadAndTheCompletionReloadsTheCatalogue)
{
    const QByteArray rack = makeServedFile(QStringLiteral("Rack.qzt"), 5000, 7);
    const QString line = QStringLiteral("addon:5000:%1:1:Rack.qzt").arg(md5Hex(rack));
    ASSERT_TRUE(server->SetSubmit(QJsonObject{
        {"features", QStringLiteral("ack\r\n") + line + QStringLiteral("\r\nend\r\n")},
        {"assets", QJsonObject{{"1", QJsonObject{{"file", "Rack.qzt"}}}}}}));

    // Two starts in a row: the first thread is stopped, one completion.
    MainHooks().StartModuleUpdate();
    MainHooks().StartModuleUpdate();
    QElapsedTimer t;
    t.start();
    while (reloads.isEmpty() && t.elapsed() < 15000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    for (int i = 0; i < 20; ++i)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    EXPECT_EQ(reloads, QList<bool>{false}); // without its progress display
    MainHooks().StopUpdateThreads();
}

} // namespace
