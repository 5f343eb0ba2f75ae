// The template browser on a small catalogue: templates written by the job
// model, a hand-written Templates.xml with a sub-catalogue, plain and in the
// locked container; the tile tree, the filters, Execute and the window.
#include "shell/Browser.h"
#include "shell/TemplateCatalogue.h"
#include "foundation/ui/ButtonImages.h"
#include "foundation/ui/ImageMenu.h"
#include "tests/shell/CatalogueTestSupport.h"
#include "tests/support/ModalSupport.h"

#include "document/DocumentHooks.h"
#include "document/JobLoadHost.h"
#include "document/TmpSet.h"
#include "foundation/FileUtil.h"
#include "foundation/regutils.h"
#include "platform/shell/Shell.h"

#include <QAction>
#include <QDateTime>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QIcon>
#include <QImage>
#include <QLabel>
#include <QMenu>
#include <QPixmap>
#include <QScrollArea>
#include <QTest>
#include <QToolButton>

using namespace shelltest;

namespace {

// Collects what the browser hands to the document opener, in order. recordOpen returns true, as
// for a document that opened, and nothing is really started. The list outlives a test, so SetUp
// empties it.
QStringList g_opened;
bool recordOpen(const QString& url)
{
    g_opened << url;
    return true;
}

// Each item stands for one case. "wrap" has neither caption nor extension, so its tile takes the
// part number QZ-W1 and finds wrap.qzt. "Special Templates" is empty here and is filled with
// templates no tile names; its tile comes last although two usable items follow it. "Missing"
// names a file that does not exist and gets no tile.
const char* kCatalogue = R"(<?xml version="1.0" encoding="UTF-8"?>
<Templates dir="Templates\">
  <Browser caption="Choose your labels"/>
  <Item ID="thermal"><Caption>Thermal Printer</Caption><Media>Thermal</Media><Image>Thermal.jpg</Image>
    <Item><Caption>Roll</Caption><TemplateFile>roll.qzt</TemplateFile><Media>Thermal</Media></Item>
  </Item>
  <Item ID="laser"><Caption>Laser Printer</Caption><Image>Laser.jpg</Image>
    <Item><TemplateFile>wrap</TemplateFile><Image>Wrap.jpg</Image><Thermal><Darkness>27</Darkness></Thermal></Item>
    <Item><Caption>Flags</Caption><TemplateFile>Flags.xml</TemplateFile><Image>Flags.jpg</Image></Item>
  </Item>
  <Item ID="Special Templates"><Caption>Special Templates</Caption></Item>
  <Item><Caption>Guide</Caption><TemplateFile>guide.pdf</TemplateFile></Item>
  <Item><Caption>Web</Caption><TemplateFile>https://example.com/labels</TemplateFile></Item>
  <Item><Caption>Missing</Caption><TemplateFile>missing</TemplateFile></Item>
</Templates>)";

// A sub-catalogue: its own dir is not followed, and it links itself.
const char* kFlags = R"(<?xml version="1.0"?>
<Templates dir="Elsewhere\">
  <Item><Caption>Flag A</Caption><TemplateFile>flag-a</TemplateFile></Item>
  <Item><Caption>Again</Caption><TemplateFile>Flags.xml</TemplateFile></Item>
</Templates>)";

} // namespace

// Builds a small data folder with four templates, two catalogues, a document and some pictures,
// and creates a browser form that has not loaded anything yet. Tests first change files, features
// or registry values, then start the load through InitBrowser, Execute or the hooks, and compare
// the resulting tiles, the chosen file, the recorded prompts or the opened documents.
class Browser : public CatalogueTest {
protected:
    void SetUp() override
    {
        // The base set-up comes first because the folders and the Write helpers used below belong
        // to it.
        CatalogueTest::SetUp();
        g_opened.clear();
        plat::SetDocumentOpener(recordOpen);
        // The catalogues name the first three templates; extra.qzt is named by none, so it must
        // turn up under "Special Templates".
        WriteTemplate(QStringLiteral("roll.qzt"), "Cable", "Roll 50", "QZ-R1");
        WriteTemplate(QStringLiteral("wrap.qzt"), "Cable", "Wrap 30", "QZ-W1");
        WriteTemplate(QStringLiteral("flag-a.qzt"), "Cable", "Flag A", "QZ-F1");
        WriteTemplate(QStringLiteral("extra.qzt"), "Cable", "Extra", "QZ-X9");
        // The folder named by the dir of Flags.xml really exists but holds no templates. If that
        // dir were followed, the "Flag A" tile would lose its file.
        QDir().mkpath(userDir() + QStringLiteral("Elsewhere"));
        WriteXml(QStringLiteral("Templates.xml"), QString::fromUtf8(kCatalogue));
        // The last argument writes the file into the locked container, so the ordinary set-up
        // already has a plain catalogue linking a locked one.
        WriteXml(QStringLiteral("Flags.xml"), QString::fromUtf8(kFlags), true);
        QFile guide(userDir() + QStringLiteral("guide.pdf"));
        ASSERT_TRUE(guide.open(QIODevice::WriteOnly));
        guide.write("%PDF-1.4\n");
        // The red part is 40, 90, 140 or 190, depending on the name, which stays within the colour
        // range. Unknown.jpg is the picture for tiles that have none of their own.
        for (const char* p : {"Thermal.jpg", "Laser.jpg", "Wrap.jpg", "Flags.jpg", "Unknown.jpg"})
            WritePicture(QString::fromLatin1(p), QColor(40 + 50 * int(qHash(QByteArray(p)) % 4), 120, 200));
        browser = std::make_unique<TFormBrowser>();
        browser->FShowProgress = false;
    }
    void TearDown() override
    {
        // The form goes first, while the hooks and the folders it works with still stand.
        browser.reset();
        plat::SetDocumentOpener(nullptr);
        // The material test installs a callback that refers to its own local variables; it must be
        // dropped, since they are gone by now.
        SetPatchPanelCodeTest(nullptr);
        CatalogueTest::TearDown();
    }
    // Writes the tiles as one line, Caption[file] for a leaf and Caption{...} for a category, so a
    // whole tree can be compared at once. It also works before the first build, when there is no
    // menu yet.
    QString tree() const { return TileTree(browser->ImageMenu ? browser->ImageMenu->Base() : nullptr); }
    // Searches depth first and returns the first tile with this caption, or null when there is
    // none. The menu must have been built, because unlike tree() this does not check for it.
    TImageMenuItem* tile(const QString& caption) const
    {
        // A lambda cannot call itself by name, hence the std::function. The return type is spelled
        // out because the body returns both a pointer and nullptr.
        std::function<TImageMenuItem*(TImageMenuItem*)> find = [&](TImageMenuItem* level) -> TImageMenuItem* {
            for (TImageMenuItem* e = level ? level->First() : nullptr; e; e = e->Next()) {
                if (e->Caption() == caption)
                    return e;
                // A leaf has no submenu; the null level then ends the loop at once, so the
                // recursion needs no check of its own.
                if (TImageMenuItem* f = find(e->SubMenu()))
                    return f;
            }
            return nullptr;
        };
        return find(browser->ImageMenu->Base());
    }

    std::unique_ptr<TFormBrowser> browser;
};


TEST_F(Browser, TileTreeWithAndWithoutThermalPrinting)
{
    // Both rows count four usable templates: without thermal printing roll.qzt is not lost but
    // moves to "Special Templates". The document, the web link and the missing file do not count.
    // "Again", by which Flags.xml links itself, gives no tile in either tree, so the build cannot
    // run in circles.
    struct Case {
        bool thermal;
        const char* tree;
        int usable;
    } cases[] = {
        {true,
         "Thermal Printer{Roll[roll.qzt]}, Laser Printer{QZ-W1[wrap.qzt], Flags{Flag A[flag-a.qzt]}}, "
         "Guide[guide.pdf], Web[https://example.com/labels], Special Templates{QZ-X9[extra.qzt]}",
         4},
        // The skipped first category does not cut the others off; its
        // template, named by no tile, is a special one.
        {false,
         "Laser Printer{QZ-W1[wrap.qzt], Flags{Flag A[flag-a.qzt]}}, Guide[guide.pdf], "
         "Web[https://example.com/labels], Special Templates{QZ-X9[extra.qzt], QZ-R1[roll.qzt]}",
         4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.thermal);
        SetFeature(swThermal, c.thermal);
        // The same form is loaded twice, so the second tree must replace the first and not be
        // added to it.
        browser->InitBrowser();
        EXPECT_EQ(tree(), QString::fromLatin1(c.tree));
        EXPECT_EQ(browser->CountUsableTemplates, c.usable);
        EXPECT_EQ(browser->FCurrentPath, templatesDir());
        EXPECT_EQ(browser->FCaption, "Choose your labels");
        ASSERT_NE(browser->TemplateFiles, nullptr);
        EXPECT_EQ(browser->TemplateFiles->Count(), 4);
        EXPECT_TRUE(prompts.isEmpty()) << prompts.join('|').toStdString();
    }
    // The catalogue item reached its entry.
    EXPECT_EQ(browser->TemplateFiles->TemplateByName(QStringLiteral("wrap.qzt"))->GetDarkness(), 27);
}

TEST_F(Browser, TheCatalogueInTheContainerReadsAlike)
{
    SetFeature(swThermal, true);
    // Replaces the plain file from SetUp under the same name, so the reader has to recognise the
    // container by something other than the name.
    WriteXml(QStringLiteral("Templates.xml"), QString::fromUtf8(kCatalogue), true);
    browser->InitBrowser();
    EXPECT_TRUE(tree().startsWith("Thermal Printer{Roll[roll.qzt]}, Laser Printer{")) << tree().toStdString();
}

TEST_F(Browser, LayoutsAndABrokenLayoutFallsBack)
{
    SetFeature(swThermal, true);
    // The Item is never closed, so this is not well-formed XML. It is also the stored choice,
    // which makes the browser try it first and then fall back to Templates.xml without a prompt.
    WriteXml(QStringLiteral("Alt.xml"), QStringLiteral("<Templates dir=\"Templates\\\"><Item>"));
    WriteRegString(0, QStringLiteral("Files\\Current"), QStringLiteral("BrowserSel"), QStringLiteral("Alt.xml"));
    browser->InitBrowser();
    EXPECT_TRUE(tree().startsWith("Thermal Printer")) << tree().toStdString();
    EXPECT_TRUE(prompts.isEmpty());
    // The layout menu: back to top, then one item per catalogue file.
    QStringList names;
    // mid(1) leaves out the entry that leads back to the top. The broken Alt.xml is listed all the
    // same, so the menu goes by the files present and not by whether they can be read.
    for (QAction* a : browser->mnuBrowser->actions().mid(1))
        names << a->text();
    EXPECT_EQ(names, (QStringList{"Alt", "Flags", "Templates"}));
    EXPECT_FALSE(browser->btnLayouts->isHidden());
    // Their picture comes with the menu's showing.
    emit browser->mnuBrowser->aboutToShow();
    // Icons have no comparison of their own, so both sides are drawn at the same size and compared
    // as images.
    const QImage picture = dmButtonImages().ButtonIcon(59).pixmap(24).toImage();
    for (QAction* a : browser->mnuBrowser->actions().mid(1)) {
        ASSERT_FALSE(a->icon().isNull()) << a->text().toStdString();
        EXPECT_EQ(a->icon().pixmap(24).toImage(), picture) << a->text().toStdString();
    }

    // Picking a layout stores it and builds from it.
    WriteXml(QStringLiteral("Alt.xml"), QStringLiteral("<Templates dir=\"Templates\\\"><Item><Caption>Only</Caption>"
                                                       "<TemplateFile>extra</TemplateFile></Item></Templates>"));
    // Action 1 is "Alt", the first after the entry back to the top. Its file has just been
    // rewritten as a readable one, so the choice must read it anew.
    browser->actPickLayoutExecute(browser->mnuBrowser->actions().at(1));
    EXPECT_EQ(ReadRegString(0, QStringLiteral("Files\\Current"), QStringLiteral("BrowserSel")), "Alt.xml");
    // This layout has no "Special Templates" item, so the three templates it does not name appear
    // nowhere.
    EXPECT_EQ(tree(), "Only[extra.qzt]");

    // Neither readable: the browser says so and stays empty.
    WriteXml(QStringLiteral("Templates.xml"), QStringLiteral("broken"));
    WriteXml(QStringLiteral("Alt.xml"), QStringLiteral("broken"));
    // With the chosen layout and the fallback both unreadable there is one message, not one for
    // each file.
    browser->BuildMenu();
    EXPECT_EQ(tree(), "");
    EXPECT_EQ(headers, QStringList{"IMPORTANT: Template browser error"});
}

TEST_F(Browser, CataloguesAndLinksStayInTheDataFolder)
{
    // The dir climbs out of the data folder. The whole catalogue is refused, so even "wrap", which
    // exists in the template folder, gives no tile.
    WriteXml(QStringLiteral("Templates.xml"),
             QStringLiteral("<Templates dir=\"..\\..\\\"><Item><TemplateFile>wrap</TemplateFile></Item></Templates>"));
    browser->InitBrowser();
    EXPECT_EQ(tree(), "");
    EXPECT_EQ(headers, QStringList{"IMPORTANT: Template browser error"});

    // The headers pile up from build to build; without clearing them the next comparison would see
    // two.
    headers.clear();
    // Here the dir is fine and only one link leads outside. The build is still given up as a
    // whole, so the good "wrap" item after it is not shown either.
    WriteXml(QStringLiteral("Templates.xml"),
             QStringLiteral("<Templates dir=\"Templates\\\"><Item><Caption>Out</Caption><TemplateFile>..\\..\\x.xml"
                            "</TemplateFile></Item><Item><TemplateFile>wrap</TemplateFile></Item></Templates>"));
    browser->BuildMenu();
    EXPECT_EQ(tree(), "");
    EXPECT_EQ(headers, QStringList{"IMPORTANT: Template browser error"});
}

TEST_F(Browser, ListedPictureFoldersGiveTheTilesTheirPictures)
{
    SetFeature(swThermal, true);
    // Walks the tree in display order and notes caption and picture of every tile, so two builds
    // can be compared tile by tile.
    std::function<void(TImageMenuItem*, QStringList&)> pictures = [&](TImageMenuItem* level, QStringList& out) {
        for (TImageMenuItem* e = level ? level->First() : nullptr; e; e = e->Next()) {
            out << e->Caption() + QLatin1Char('=') + e->ImageId();
            pictures(e->SubMenu(), out);
        }
    };
    QStringList listed, looked;
    browser->InitBrowser();
    pictures(browser->ImageMenu->Base(), listed);
    // Turns off the listing of the picture folders for the second build. Both ways must find the
    // same pictures, as the listing is meant to change the effort and not the result.
    browser->FListPictureFolders = false;
    browser->BuildMenu();
    pictures(browser->ImageMenu->Base(), looked);
    EXPECT_EQ(listed, looked);
    // Pins one picture to its full path; two builds that both found nothing would otherwise agree
    // as well.
    EXPECT_TRUE(listed.contains("Laser Printer=file:" + sharedDir() + "Browser/Category/Laser.jpg"))
        << listed.join('|').toStdString();
    // A picture added between builds is found by the next one.
    browser->FListPictureFolders = true;
    // The item has no picture of its own and none is named after its caption, so it shows
    // Unknown.jpg. Once QZ-X9.jpg exists, the next build must prefer it, which a folder listing
    // kept from an earlier build would miss.
    EXPECT_TRUE(tile(QStringLiteral("QZ-X9"))->ImageId().endsWith("Category/Unknown.jpg"));
    WritePicture(QStringLiteral("QZ-X9.jpg"), Qt::red);
    browser->BuildMenu();
    EXPECT_EQ(tile(QStringLiteral("QZ-X9"))->ImageId(), "file:" + sharedDir() + "Browser/Category/QZ-X9.jpg");
}

TEST_F(Browser, DocumentTilesOpenAsDocumentsNeverAsPrograms)
{
    SetFeature(swThermal, true);
    browser->InitBrowser();
    browser->ImageClick(browser->ImageMenu, tile(QStringLiteral("Guide")));
    browser->ImageClick(browser->ImageMenu, tile(QStringLiteral("Web")));
    ASSERT_EQ(g_opened.size(), 2);
    // The relative name from the catalogue is resolved in the user folder before it is handed on,
    // while the web address below passes unchanged.
    EXPECT_TRUE(g_opened[0].endsWith("/user/guide.pdf")) << g_opened[0].toStdString();
    EXPECT_EQ(g_opened[1], "https://example.com/labels");

    QFile tool(userDir() + QStringLiteral("tool.sh"));
    ASSERT_TRUE(tool.open(QIODevice::WriteOnly));
    tool.write("#!/bin/sh\n");
    tool.close();
    // The script exists and may be executed, so a missing file cannot be the reason why it is not
    // opened.
    tool.setPermissions(tool.permissions() | QFileDevice::ExeUser);
    // Hand-made tiles take their link straight to ImageClick, without the catalogue reading that
    // could already have dropped them.
    TImageMenuItem program(QStringLiteral("tool.sh"), nullptr);
    TImageMenuItem outside(QStringLiteral("../../etc/passwd.txt"), nullptr);
    TImageMenuItem launcher(QStringLiteral("run.desktop"), nullptr);
    for (TImageMenuItem* e : {&program, &outside, &launcher})
        browser->ImageClick(browser->ImageMenu, e);
    // Still the two documents from before. None of the clicks so far chose a template either, so
    // CurrentFile is empty.
    EXPECT_EQ(g_opened.size(), 2);
    EXPECT_TRUE(browser->CurrentFile.isEmpty());

    // A template tile chooses the file in the template folder.
    browser->ImageClick(browser->ImageMenu, tile(QStringLiteral("QZ-W1")));
    // A template click only records the full path; unlike a document it is looked up in the
    // template folder and nothing is opened.
    EXPECT_EQ(browser->CurrentFile, templatesDir() + "wrap.qzt");
}

TEST_F(Browser, MaterialFilterAndExecuteWithoutTheWindow)
{
    SetFeature(swThermal, true);
    // "QZ-W" is the beginning of QZ-W1 and of no other part number here, so there is just one fit.
    // "PP-12" fits no template, but the callback calls it a patch panel code, which leads to a
    // fixed file name that SetUp does not write. "NO-FIT" fails with a message.
    struct Case {
        const char* material;
        bool patchPanel;
        bool result;
        const char* file; // in the template folder
        const char* header;
    } cases[] = {
        {"QZ-W", false, true, "wrap.qzt", nullptr},          // one fit: chosen at once
        {"PP-12", true, true, "QZ-PP-PatchPanelCustom.qzt", nullptr},
        {"NO-FIT", false, false, "", "Mounted material not found in templates"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.material);
        headers.clear();
        // The callback refers to the loop's current row, so it is replaced on each turn.
        SetPatchPanelCodeTest([&](const QString& code) { return c.patchPanel && code == c.material; });
        // A new form for each row keeps the material and the chosen file of the row before from
        // carrying over.
        browser = std::make_unique<TFormBrowser>();
        browser->FShowProgress = false;
        browser->SetMaterial(QString::fromLatin1(c.material));
        EXPECT_EQ(browser->Execute(), c.result);
        EXPECT_FALSE(browser->isVisible());
        EXPECT_EQ(browser->CurrentFile, c.result ? templatesDir() + QString::fromLatin1(c.file) : QString());
        EXPECT_EQ(headers, c.header ? QStringList{QString::fromLatin1(c.header)} : QStringList{});
    }
}

TEST_F(Browser, TheWindowAtTheTopAndInACategory)
{
    SetFeature(swThermal, true);
    // The states are only noted while the window is open and are compared in one go after it has
    // closed.
    QStringList seen;
    bool done = false;
    // Must be set up before Execute, which returns only when the window closes; the steps below
    // run while it is open.
    qvtest::WhenModal<TFormBrowser>([&](TFormBrowser& w) {
        w.resize(678, 571);
        QApplication::processEvents();
        // Five tiles at the top: Thermal Printer, Laser Printer, Guide, Web and Special Templates.
        seen << w.HeaderText() << QString::number(w.ImageMenu->Images().Count());
        SaveShot(w, QStringLiteral("shell-browser-top.png"));
        // The second tile is "Laser Printer".
        QTest::mouseClick(w.ImageMenu->Images().Picture(1), Qt::LeftButton);
        QApplication::processEvents();
        seen << w.HeaderText() << w.StatusText() << QString::number(w.ImageMenu->Images().Count())
             << QString::number(w.btnBack->isEnabled());
        w.ImageMenu->HoverTile(1);
        SaveShot(w, QStringLiteral("shell-browser-category.png"));
        QTest::mouseClick(w.btnBack, Qt::LeftButton);
        QApplication::processEvents();
        seen << w.HeaderText() << QString::number(w.btnBack->isEnabled());
        QTest::mouseClick(w.ImageMenu->Images().Picture(1), Qt::LeftButton);
        QApplication::processEvents();
        // "QZ-W1" chooses its template and closes the window.
        QTest::mouseClick(w.ImageMenu->Images().Label(0), Qt::LeftButton);
        done = true;
    });
    ASSERT_TRUE(browser->Execute());
    // Without this, steps that stopped halfway could pass unnoticed, as the chosen file alone does
    // not show that they ran to their end.
    EXPECT_TRUE(done);
    EXPECT_EQ(browser->CurrentFile, templatesDir() + "wrap.qzt");
    // The header shortens "Laser Printer" to "Laser", while the status text keeps the full name
    // behind two dots. The "1" and the last "0" are the Back button, enabled in the category and
    // disabled again at the top.
    EXPECT_EQ(seen, (QStringList{"Choose your labels", "5", "Choose your labels - Laser", "..Laser Printer", "2", "1",
                                 "Choose your labels", "0"}));
}

// With the shipped catalogue's many templates the folder is read once; a
// user template saved into it afterwards shows under "Special Templates" at
// the next run, without "Reload template XML".
TEST_F(Browser, AUserTemplateSavedSinceShowsAtTheNextRun)
{
    SetFeature(swThermal, true);
    // Together with the four from SetUp this makes 24 templates, enough for the case where the
    // folder is not simply read afresh.
    for (int i = 1; i <= 20; ++i)
        WriteTemplate(QStringLiteral("more%1.qzt").arg(i), "Cable", QStringLiteral("More %1").arg(i),
                      QStringLiteral("QZ-M%1").arg(i));
    QStringList trees;
    // Notes the tree and closes the window with Escape, so both calls of Execute return false by
    // design.
    const auto look = [&](TFormBrowser& w) {
        trees << TileTree(w.ImageMenu ? w.ImageMenu->Base() : nullptr);
        QTest::keyClick(&w, Qt::Key_Escape);
    };
    qvtest::WhenModal<TFormBrowser>(look);
    EXPECT_FALSE(browser->Execute());
    // Makes sure the large folder was really loaded before the rest of the test relies on it.
    ASSERT_GE(browser->CountUsableTemplates, 20);
    ASSERT_EQ(trees.size(), 1);
    EXPECT_FALSE(trees[0].contains("QZ-U1"));

    // Written between two runs of the same form, so the second run has to notice the new file by
    // itself. Its tile carries the part number QZ-U1, not the label text.
    WriteTemplate(QStringLiteral("mine.qzt"), "Cable", "My label", "QZ-U1");
    qvtest::WhenModal<TFormBrowser>(look);
    EXPECT_FALSE(browser->Execute());
    ASSERT_EQ(trees.size(), 2);
    EXPECT_TRUE(trees[1].contains("QZ-U1[mine.qzt]")) << trees[1].toStdString();
}

TEST_F(Browser, EscapeCancelsAndBackAtTheTopRetries)
{
    SetFeature(swThermal, true);
    qvtest::WhenModal<TFormBrowser>([](TFormBrowser& w) { QTest::keyClick(&w, Qt::Key_Escape); });
    EXPECT_FALSE(browser->Execute());
    // At the top there is no level to go back to, so Back closes the window instead. Execute
    // returns false as it does for Escape, and only the modal result mrRetry tells the two apart.
    qvtest::WhenModal<TFormBrowser>([](TFormBrowser& w) { w.btnBackClick(); });
    EXPECT_FALSE(browser->Execute());
    EXPECT_EQ(browser->GetModalResult(), plat::mrRetry);
}

TEST_F(Browser, ShellAndJobLoaderHooksFindEntries)
{
    SetFeature(swThermal, true);
    // The global only points at the fixture's form and does not own it. It is set to null again at
    // the end of the test, before TearDown destroys the form.
    FormBrowser = browser.get();
    InstallBrowserDocumentHooks();
    // A form alone is not enough: there is no catalogue until the reload hook has run.
    EXPECT_FALSE(BrowserShellHasCatalogue());
    DocumentHooks().ReloadTemplateCatalogue();
    EXPECT_TRUE(BrowserShellHasCatalogue());
    EXPECT_EQ(BrowserShellCountUsable(), 4);
    TTemplateSet ts(nullptr);
    // No template has this file name, so the match comes from the part number, and the lower-case
    // "qz-w1" still finds QZ-W1.
    EXPECT_TRUE(BrowserShellAssignProps(QStringLiteral("nothing.qzt"), QStringLiteral("qz-w1"), ts));
    EXPECT_EQ(ts.GetDarkness(), 27);
    // A second, fresh set, so its 27 can only come from the search by the text "wrap 30" and not
    // from the call before.
    TTemplateSet byType(nullptr);
    EXPECT_TRUE(DocumentHooks().AssignCatalogueTemplate(QString(), QStringLiteral("wrap 30"), byType));
    EXPECT_EQ(byType.GetDarkness(), 27);
    // Neither the file name nor the second text fits, and the hook has to say so by returning
    // false.
    EXPECT_FALSE(DocumentHooks().AssignCatalogueTemplate(QStringLiteral("x.qzt"), QStringLiteral("none"), byType));
    FormBrowser = nullptr;
    EXPECT_FALSE(BrowserShellHasCatalogue());
}

// The keyboard works the tiles as the mouse does: Return on the glowing tile
// opens a category, and on a template chooses it and closes the window.
TEST_F(Browser, ReturnOnTheFocusedTileOpensAndChooses)
{
    SetFeature(swThermal, true);
    QStringList seen;
    qvtest::WhenModal<TFormBrowser>([&](TFormBrowser& w) {
        w.resize(678, 571);
        QApplication::processEvents();
        QWidget* tiles = w.ImageMenu->Panel();
        // Keys go where the focus is, as a person's do.
        const auto press = [&w](Qt::Key key) {
            QWidget* focus = QApplication::focusWidget();
            QTest::keyClick(focus ? focus : &w, key);
        };
        seen << QString::number(QApplication::focusWidget() == tiles);
        // "Laser Printer" is the second tile.
        press(Qt::Key_Home);
        press(Qt::Key_Right);
        seen << QString::number(w.ImageMenu->GlowingIndex());
        press(Qt::Key_Return);
        QApplication::processEvents();
        seen << w.HeaderText() << QString::number(QApplication::focusWidget() == tiles);
        // Its first tile, "QZ-W1", glows; Return chooses it.
        press(Qt::Key_Home);
        press(Qt::Key_Return);
        QApplication::processEvents();
        // If Return chose nothing, the window would stay open and Execute would never return. The
        // failure is recorded with the focus and the states so far, and the window is then
        // cancelled so the test can end.
        if (w.isVisible()) {
            ADD_FAILURE() << "Return chose nothing; focus on "
                          << (QApplication::focusWidget() ? QApplication::focusWidget()->metaObject()->className()
                                                          : "none") << " " << seen.join("|").toStdString();
            w.SetModalResult(plat::mrCancel);
        }
    });
    ASSERT_TRUE(browser->Execute());
    EXPECT_EQ(browser->CurrentFile, templatesDir() + "wrap.qzt");
    // In order: the focus is on the tiles at the start, tile 1 glows, the category is open, and
    // the focus is on the tiles again.
    EXPECT_EQ(seen, (QStringList{"1", "1", "Choose your labels - Laser", "1"}));
}

// The start reads the start folder's templates ahead; the first load takes
// them only while the folder stands as it was read: a template rewritten in
// place with its size and time kept is not read again, one whose time moved
// is.
TEST_F(Browser, TheFirstLoadTakesTheFolderReadAheadOnlyWhileItStandsAsRead)
{
    SetFeature(swThermal, true);
    // Names the folder that ReadStartFolderAhead is to read.
    WriteRegString(0, QStringLiteral("Files\\Current"), QStringLiteral("BrowserDir"), templatesDir());
    const QString wrap = templatesDir() + QStringLiteral("wrap.qzt");
    // With the time kept, the load must go on showing the QZ-W1 read ahead although the file
    // already says QZ-W2. With the time moved, the folder must be read again and give QZ-W2.
    const struct {
        bool timeKept;
        const char* part; // the wrap's part number after the first load
    } cases[] = {{true, "QZ-W1"}, {false, "QZ-W2"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.timeKept);
        WriteTemplate(QStringLiteral("wrap.qzt"), "Cable", "Wrap 30", "QZ-W1");
        // An hour back, so the time differs clearly from the one the rewrite below gives the file,
        // and the kept case has to restore it on purpose.
        const QDateTime time = QDateTime::currentDateTime().addSecs(-3600);
        {
            // Setting the time needs an open file; the inner block closes it again before the
            // folder is read.
            QFile f(wrap);
            ASSERT_TRUE(f.open(QIODevice::ReadWrite) && f.setFileTime(time, QFileDevice::FileModificationTime));
        }
        TFormBrowser::ReadStartFolderAhead();
        const qint64 size = QFileInfo(wrap).size();
        WriteTemplate(QStringLiteral("wrap.qzt"), "Cable", "Wrap 30", "QZ-W2");
        // The part numbers are equally long, so the size must not change. If it did, the size
        // alone could give the rewrite away and the time would not be what is tested.
        ASSERT_EQ(QFileInfo(wrap).size(), size);
        {
            QFile f(wrap);
            // Either puts the old time back or sets it ten seconds later, a step large enough for
            // file systems with coarse time stamps.
            ASSERT_TRUE(f.open(QIODevice::ReadWrite)
                        && f.setFileTime(c.timeKept ? time : time.addSecs(10), QFileDevice::FileModificationTime));
        }
        browser->InitBrowser();
        ASSERT_NE(browser->TemplateFiles, nullptr);
        EXPECT_EQ(browser->TemplateFiles->Count(), 4);
        ASSERT_NE(browser->TemplateFiles->TemplateByName(QStringLiteral("wrap.qzt")), nullptr);
        EXPECT_EQ(browser->TemplateFiles->TemplateByName(QStringLiteral("wrap.qzt"))->FQzPartNum, c.part);
        EXPECT_TRUE(tree().contains(QStringLiteral("%1[wrap.qzt]").arg(QLatin1String(c.part)))) << tree().toStdString();
        // Taken or not, it is asked once: a later load reads the folder.
        WriteTemplate(QStringLiteral("wrap.qzt"), "Cable", "Wrap 30", "QZ-W3");
        // The second load must show QZ-W3 in both cases; what was read ahead serves the first load
        // at most.
        browser->InitBrowser();
        EXPECT_EQ(browser->TemplateFiles->TemplateByName(QStringLiteral("wrap.qzt"))->FQzPartNum, "QZ-W3");
    }
    // Empties the start folder again so that it does not stay behind in the registry.
    WriteRegString(0, QStringLiteral("Files\\Current"), QStringLiteral("BrowserDir"), QString());
}

// A template with something to tell the user is told by the first load, as
// without the read-ahead; the read-ahead itself tells nothing.
TEST_F(Browser, ATemplateThatTellsIsToldByTheFirstLoadNotByTheReadAhead)
{
    // Each override adds its prompt to the same list, so a message of an unexpected kind shows up
    // in the comparison as well, and in the order it was told.
    class Recorder final : public IJobLoadHost {
    public:
        QStringList told;
        void GraphicsNotLoaded(const TUserMessage& m) override { told << m.Prompt; }
        void JobFromNewerVersion(const TUserMessage& m) override { told << m.Prompt; }
        void JobNotReadable(const TUserMessage& m) override { told << m.Prompt; }
        void MultiListBuildsConverted(const TUserMessage& m) override { told << m.Prompt; }
        void CounterNotLoaded(const TUserMessage& m) override { told << m.Prompt; }
        void TemplateNotLoaded(const TUserMessage& m) override { told << m.Prompt; }
        void TemplateNotSaved(const TUserMessage& m) override { told << m.Prompt; }
        void FineTuneNotLoaded(const TUserMessage& m) override { told << m.Prompt; }
    } recorder;
    // The host that was installed before is kept and put back at the end, since the recorder is a
    // local and must not be called after the test.
    IJobLoadHost* before = InstallJobLoadHost(&recorder);
    SetFeature(swThermal, true);
    WriteRegString(0, QStringLiteral("Files\\Current"), QStringLiteral("BrowserDir"), templatesDir());
    // The file is locked with the proper key and only its content is wrong, so it opens as a
    // container and fails when the template is read from it.
    TLockedStream bad;
    bad.write("no component resource");
    ASSERT_TRUE(bad.SaveToFile(templatesDir() + QStringLiteral("bad.qzt"), DataFileKey()));

    TFormBrowser::ReadStartFolderAhead();
    EXPECT_EQ(recorder.told, QStringList());
    browser->InitBrowser();
    // Exactly one message, although both the read-ahead and the load had this file before them.
    EXPECT_EQ(recorder.told, QStringList{QStringLiteral("Invalid Template format")});
    // The unreadable bad.qzt is left out, and the four good templates load in spite of it.
    EXPECT_EQ(browser->TemplateFiles->Count(), 4);
    // Drops whatever was read ahead, so that no later load in this process can take it.
    TFormBrowser::DropStartFolderReadAhead();
    InstallJobLoadHost(before);
    WriteRegString(0, QStringLiteral("Files\\Current"), QStringLiteral("BrowserDir"), QString());
}
