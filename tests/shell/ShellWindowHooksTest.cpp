// The shell's shared windows reached through the start-up and the hooks of
// earlier folders: the please-wait window of the import, the browser and
// the template-folder window in the window order, the catalogue load of
// the main window's first showing and its editing-shell members.
#include "shell/ShellWindowHooks.h"
#include "tests/shell/CatalogueTestSupport.h"

#include "document/DocumentHooks.h"
#include "document/GraphicPool.h"
#include "document/TmpSet.h"
#include "import/ui/frmXLSImport2.h"
#include "shell/Browser.h"
#include "shell/Main.h"
#include "shell/SelTemplateFolder.h"
#include "shell/StartTiles.h"
#include "shell/Startup.h"
#include "foundation/ui/ImageMenu.h"
#include "foundation/ui/PleaseWait.h"

#include <QApplication>
#include <QDir>
#include <QImage>
#include <QLabel>
#include <QTest>
#include <thread>

using namespace shelltest;

namespace {

const char* kHooksCatalogue = R"(<?xml version="1.0" encoding="UTF-8"?>
<Templates dir="Templates\">
  <Item><Caption>Wraps</Caption>
    <Item><TemplateFile>wrap</TemplateFile><Thermal><Darkness>27</Darkness></Thermal></Item>
  </Item>
</Templates>)";

} // namespace

class ShellWindowHooks : public CatalogueTest {
protected:
    void SetUp() override
    {
        CatalogueTest::SetUp();
        savedMain = MainHooks();
        savedStartup = StartupHooks();
        savedXls = XLSImportHooks();
        savedDoc = DocumentHooks();
        RegisterProgramClasses();
        WriteTemplate(QStringLiteral("wrap.qzt"), "Cable", "Wrap 30", "QZ-W1");
        WriteXml(QStringLiteral("Templates.xml"), QString::fromUtf8(kHooksCatalogue));
        registerShellWindowHooks();
    }
    void TearDown() override
    {
        for (const QString& name : StartupWindowsMade())
            if (name == QLatin1String("TFormBrowser") || name == QLatin1String("TfrmSelTemplateFolder"))
                delete StartupWindow(name);
        SetStartupWindowFactory(QStringLiteral("TFormBrowser"), nullptr);
        SetStartupWindowFactory(QStringLiteral("TfrmSelTemplateFolder"), nullptr);
        delete frmPleaseWait;
        frmPleaseWait = nullptr;
        SetMenuPictureSource(nullptr);
        MainHooks() = savedMain;
        StartupHooks() = savedStartup;
        XLSImportHooks() = savedXls;
        DocumentHooks() = savedDoc;
        CatalogueTest::TearDown();
    }

    TMainHooks savedMain;
    TStartupHooks savedStartup;
    TXLSImportHooks savedXls;
    TDocumentHooks savedDoc;
};

TEST_F(ShellWindowHooks, StartUpMakesTheWindowsAndTheFirstShowingLoadsTheCatalogue)
{
    std::unique_ptr<TformMain> main(CreateProgramWindows());
    main->QuitOnClose = false;
    ASSERT_NE(frmPleaseWait, nullptr);
    EXPECT_FALSE(frmPleaseWait->isVisible());
    ASSERT_NE(FormBrowser, nullptr);
    EXPECT_EQ(StartupWindow(QStringLiteral("TFormBrowser")), FormBrowser);
    EXPECT_NE(dynamic_cast<TfrmSelTemplateFolder*>(StartupWindow(QStringLiteral("TfrmSelTemplateFolder"))), nullptr);
    EXPECT_FALSE(main->HasTemplateCatalogue());

    main->show();
    QApplication::processEvents();
    // Loaded without the progress window, which is on again for later loads.
    EXPECT_FALSE(frmPleaseWait->isVisible());
    EXPECT_FALSE(main->LoadingTemplates);
    EXPECT_TRUE(FormBrowser->FShowProgress);
    EXPECT_TRUE(main->HasTemplateCatalogue());
    EXPECT_EQ(main->CountUsableTemplates(), 1);
    EXPECT_EQ(MainHooks().BrowserCurrentFolder(), templatesDir());
    // The start tiles show the program's own pictures through the shell's
    // picture source (resources before the graphic pool's names).
    ASSERT_NE(main->GraphicMenu, nullptr);
    ASSERT_EQ(main->GraphicMenu->Images().Count(), 4);
    for (int i = 0; i < 4; ++i) {
        bool fromPool = true;
        const QImage picture = MenuPicture(main->GraphicMenu->MenuItem(i)->ImageId(), fromPool);
        EXPECT_EQ(picture.size(), QSize(240, 240)) << i;
        EXPECT_FALSE(fromPool) << i;
    }

    // The catalogue's values reach a template through the editing shell.
    const struct {
        const char *file, *part;
        bool found;
    } lookups[] = {{"wrap.qzt", "", true}, {"other.qzt", "qz-w1", true}, {"none.qzt", "QZ-NONE", false}};
    for (const auto& l : lookups) {
        TTemplateSet ts(nullptr);
        ts.SetDarkness(5);
        EXPECT_EQ(main->AssignCatalogueProps(QLatin1String(l.file), QLatin1String(l.part), ts), l.found) << l.file;
        EXPECT_EQ(ts.GetDarkness(), l.found ? 27 : 5) << l.file;
    }
    main->close();
}

TEST_F(ShellWindowHooks, TheImportsPleaseWaitCallsReachTheWindow)
{
    TXLSImportHooks& h = XLSImportHooks();
    // Without the window every call does nothing.
    h.ShowPleaseWait(QStringLiteral("Reading"), QStringLiteral("Import"));
    h.StepPleaseWait();
    h.HidePleaseWait();

    ASSERT_NE(StartupHooks().CreatePleaseWait, nullptr);
    QWidget* w = StartupHooks().CreatePleaseWait();
    ASSERT_EQ(w, frmPleaseWait);
    h.ShowPleaseWait(QStringLiteral("Reading the workbook"), QStringLiteral("Import"));
    EXPECT_TRUE(frmPleaseWait->isVisible());
    EXPECT_EQ(frmPleaseWait->lblPrompt->text(), QStringLiteral("Reading the workbook"));
    h.StepPleaseWait();
    h.HidePleaseWait();
    EXPECT_FALSE(frmPleaseWait->isVisible());
}

TEST_F(ShellWindowHooks, TilePicturesOfTheProgramAreDecodedOnceAndFilesStayThePools)
{
    // The program's own pictures: decoded once, the same pixels as the
    // resource read directly.
    bool fromPool = true;
    const QImage first = MenuPicture(QStringLiteral("NEWJOB"), fromPool);
    EXPECT_FALSE(fromPool);
    const QImage again = MenuPicture(QStringLiteral("NEWJOB"), fromPool);
    EXPECT_FALSE(fromPool);
    EXPECT_EQ(again.cacheKey(), first.cacheKey());
    const std::unique_ptr<TPicture> plain = TGraphicPool::GetResourceAsPng(QStringLiteral("NEWJOB"));
    ASSERT_NE(plain, nullptr);
    EXPECT_EQ(first, plain->Image());
    EXPECT_NE(MenuPicture(QStringLiteral("OPENJOB"), fromPool), first);

    // The start-up's worker decodes the start tiles' pictures ahead: the
    // main window's tiles then show the same pictures.
    const QStringList common = AnyBrandStartTilePictures();
    std::thread([&] { PreloadMenuPictures(common); }).join();
    for (const QString& name : common) {
        const std::unique_ptr<TPicture> resource = TGraphicPool::GetResourceAsPng(name);
        ASSERT_NE(resource, nullptr) << name.toStdString();
        EXPECT_EQ(MenuPicture(name, fromPool), resource->Image()) << name.toStdString();
        EXPECT_FALSE(fromPool);
    }

    // A name that is no resource is the pool's, asked again each time.
    const QString file = QDir(templatesDir()).filePath(QStringLiteral("tile.png"));
    QImage red(8, 8, QImage::Format_RGB32);
    red.fill(Qt::red);
    ASSERT_TRUE(red.save(file));
    const QImage fromFile = MenuPicture(QStringLiteral("file:") + file, fromPool);
    EXPECT_TRUE(fromPool);
    EXPECT_EQ(fromFile.pixel(0, 0), QColor(Qt::red).rgb());
    EXPECT_TRUE(MenuPicture(QStringLiteral("NoSuchPicture"), fromPool).isNull());
    EXPECT_TRUE(fromPool);
}
