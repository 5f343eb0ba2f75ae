// The label designer's ribbon as the data entry hosts it, driven as a user
// drives it: toggles that show the selected item's own state before they
// write it, the shared barcode menu on the buttons that open it, the
// division in force reset, a stepped font size, and Fit To Label.
#include "designer/DesignBoxPicture.h"
#include "designer/DesignBoxProperties.h"
#include "designer/DesignBoxShapes.h"
#include "designer/ui/DesignBoxWidget.h"
#include "designitems/DesignBoxHelper.h"
#include "designitems/design_FontUtils.h"
#include "designitems/Design_Ridurado_Barcodes.h"
#include "designitems/Design_Ridurado_Items.h"
#include "document/BarCodeField.h"
#include "document/GraphicField.h"
#include "document/LabSet.h"
#include "document/ShapeFields.h"
#include "document/TextField.h"
#include "editing/BuildSettingsControls.h"
#include "foundation/ui/Confirm.h"
#include "foundation/ui/Ribbon.h"
#include "tests/designer/DesignerTestSupport.h"
#include "tests/support/ModalSupport.h"
#include "tests/workshop-ui/WorkshopDataEntryTest.h"
#include "workshop/frmSelectBarCodeType.h"
#include "workshop/frmWorkshop.h"
#include "workshop/frmWorkshopObjectList.h"

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QStackedWidget>
#include <QTabBar>
#include <QMenu>
#include <QScrollBar>
#include <QStyle>
#include <QStyleOptionToolButton>
#include <QTemporaryDir>
#include <QTest>
#include <QThreadPool>
#include <QTimer>
#include <QToolButton>

#include <gtest/gtest.h>

namespace {

class WorkshopRibbonState : public wstest::WorkshopDataEntryTest {
protected:
    TQzBaseField* fieldOf(bool barcode)
    {
        for (TQzBaseField* f : def()->FieldSet->FieldList)
            if ((dynamic_cast<TQzBarCodeField*>(f) != nullptr) == barcode && dynamic_cast<TQzTextField*>(f) &&
                !f->CounterName().isEmpty())
                return f;
        return nullptr;
    }
    int barcodeFields()
    {
        int n = 0;
        for (TQzBaseField* f : def()->FieldSet->FieldList)
            n += dynamic_cast<TQzBarCodeField*>(f) != nullptr;
        return n;
    }
    // The ribbon's button of an action on the page shown now.
    QToolButton* buttonOf(const char* action, plat::TRibbonPage* page)
    {
        ed->Ribbon1->SetActivePage(page);
        QApplication::processEvents();
        for (QToolButton* b : ed->Controls<QToolButton>())
            if (b->defaultAction() == ed->Action(QLatin1String(action)) && b->isVisible())
                return b;
        ADD_FAILURE() << "no button of " << action;
        return nullptr;
    }
    void clickButton(const char* action, plat::TRibbonPage* page)
    {
        if (QToolButton* b = buttonOf(action, page))
            QTest::mouseClick(b, Qt::LeftButton, {}, QPoint(4, 4));
        QApplication::processEvents();
    }
    // Presses the arrow of a drop-down button and clicks the named entry of
    // the menu that opens; returns whether that menu was `menu`.
    bool chooseFromDropDown(QToolButton* b, QMenu* menu, const QString& entry)
    {
        bool shown = false;
        QTimer::singleShot(50, [&] {
            auto* m = qobject_cast<QMenu*>(QApplication::activePopupWidget());
            shown = m == menu;
            if (!m)
                return;
            QAction* a = m->findChild<QAction*>(entry);
            if (!a) {
                m->close();
                return;
            }
            QTest::mouseClick(m, Qt::LeftButton, {}, m->actionGeometry(a).center());
        });
        QStyleOptionToolButton opt;
        opt.initFrom(b);
        opt.subControls = QStyle::SC_ToolButton | QStyle::SC_ToolButtonMenu;
        opt.features = QStyleOptionToolButton::MenuButtonPopup | QStyleOptionToolButton::HasMenu;
        opt.toolButtonStyle = b->toolButtonStyle();
        const QRect arrow = b->style()->subControlRect(QStyle::CC_ToolButton, &opt, QStyle::SC_ToolButtonMenu, b);
        QTest::mousePress(b, Qt::LeftButton, {}, arrow.center());
        QTest::mouseRelease(b, Qt::LeftButton, {}, arrow.center());
        QApplication::processEvents();
        return shown;
    }
    QString addPicture(QTemporaryDir& dir)
    {
        const QString file = dir.filePath(QStringLiteral("logo.png"));
        QImage logo(400, 200, QImage::Format_RGB32);
        logo.fill(Qt::darkBlue);
        logo.save(file);
        TfrmWorkshop::SetPictureDialog([file](QWidget*, const QString&, const QString&, const QString&) { return file; });
        clickButton("actAddImage", ed->pageGraphics);
        TfrmWorkshop::SetPictureDialog(nullptr);
        return file;
    }
};

// A new picture is stretched: "Stretch" shows it, and "Centre" keeps the
// stretch on the job field and every label, so the print does not change.
TEST_F(WorkshopRibbonState, PictureTogglesShowTheSelectedPictureAndCentreKeepsItsStretch)
{
    open();
    QTemporaryDir dir;
    const QString file = addPicture(dir);
    TQzGraphicField* picture = nullptr;
    for (auto* f : def()->FieldSet->FieldList)
        if (!picture)
            picture = dynamic_cast<TQzGraphicField*>(f);
    ASSERT_NE(picture, nullptr);
    EXPECT_EQ(picture->WheelName(), file) << "the picture field names its picture as the pasted one does";
    ASSERT_TRUE(picture->Stretch());
    ASSERT_EQ(box().getSelectedItemsArray().size(), 1u);
    EXPECT_TRUE(ed->Action(QStringLiteral("actStretchImage"))->isChecked());
    EXPECT_FALSE(ed->Action(QStringLiteral("actCentreImage"))->isChecked());
    clickButton("actCentreImage", ed->pageImages);
    EXPECT_TRUE(picture->Stretch());
    EXPECT_TRUE(picture->Center);
    for (TDesignBoxBaseItem* i : itemsOf(picture)) {
        auto* g = dynamic_cast<TDesignBoxItemBaseGraphic*>(i);
        ASSERT_NE(g, nullptr);
        EXPECT_TRUE(g->Stretch());
        EXPECT_TRUE(g->Centre());
    }
    shot(QStringLiteral("ribbon-picture-centred"));
    // Unstretched, the button shows it and a click stretches again.
    clickButton("actStretchImage", ed->pageImages);
    EXPECT_FALSE(picture->Stretch());
    clickButton("actStretchImage", ed->pageImages);
    EXPECT_TRUE(picture->Stretch());
}

TEST_F(WorkshopRibbonState, TextLayoutClipAndBackgroundShowTheSelectedText)
{
    open();
    TQzBaseField* text = fieldOf(false);
    ASSERT_NE(text, nullptr);
    for (TDesignBoxBaseItem* i : itemsOf(text)) {
        auto* t = dynamic_cast<TDesignBoxItemBaseText*>(i);
        t->SetClipped(true);
        t->SetLayout(TTextLayout::tlBottom);
        t->SetTextBackgroundStyle(TTextBackgroundStyle::tbsFullRect);
    }
    selectOnly({itemsOf(text).front()});
    QApplication::processEvents();
    EXPECT_TRUE(ed->Action(QStringLiteral("actClipToRect"))->isChecked());
    EXPECT_TRUE(ed->Action(QStringLiteral("actLayoutBottom"))->isChecked());
    EXPECT_FALSE(ed->Action(QStringLiteral("actLayoutMiddle"))->isChecked());
    auto* background = ed->Control<QToolButton>(QStringLiteral("btnTextbackground"));
    ASSERT_NE(background, nullptr);
    EXPECT_EQ(background->icon().cacheKey(), ed->Action(QStringLiteral("actTBSFull"))->icon().cacheKey());
    // The first click of "Clipped" lets the text overflow.
    clickButton("actClipToRect", ed->pageTextFormat);
    for (TDesignBoxBaseItem* i : itemsOf(text))
        EXPECT_FALSE(dynamic_cast<TDesignBoxItemBaseText*>(i)->Clipped());
}

TEST_F(WorkshopRibbonState, PolygonStretchShowsEachPolygonsOwnState)
{
    open();
    TQzBaseField* shapes[2] = {};
    for (int k = 0; k < 2; ++k)
        shapes[k] = def()->MakeField(&TQzPolygonField::staticClassInfo(), 1000 + k * 8000, 1000, 6000, 6000, QString());
    ed->RefreshPage(false);
    const auto stretched = [&](TQzBaseField* f) {
        auto* p = dynamic_cast<TDesignBoxItemPolygon*>(itemsOf(f).front());
        return p && p->Stretch();
    };
    selectOnly({itemsOf(shapes[0]).front()});
    clickButton("actPolyStretch", ed->pageShapes);
    ASSERT_TRUE(stretched(shapes[0]));
    selectOnly({itemsOf(shapes[1]).front()});
    QApplication::processEvents();
    EXPECT_FALSE(ed->Action(QStringLiteral("actPolyStretch"))->isChecked());
    clickButton("actPolyStretch", ed->pageShapes);
    EXPECT_TRUE(stretched(shapes[1])) << "the first click stretches the second polygon";
}

// "Text" in the type list turns the barcode into a text field on every label.
TEST_F(WorkshopRibbonState, TextInTheBarcodeTypeListConvertsTheBarcode)
{
    open();
    TQzBaseField* barcode = fieldOf(true);
    const QString counter = barcode->CounterName();
    selectOnly({itemsOf(barcode).front()});
    ed->Ribbon1->SetActivePage(ed->pageBarCodeProperties);
    QApplication::processEvents();
    const int text = ed->PropertyPanel().cmbBarCodeType->findData(0);
    ASSERT_GE(text, 0);
    EXPECT_EQ(ed->PropertyPanel().cmbBarCodeType->itemText(text), QStringLiteral("Text"));
    prompts.clear();
    ed->PropertyPanel().cmbBarCodeType->setCurrentIndex(text);
    emit ed->PropertyPanel().cmbBarCodeType->activated(text);
    EXPECT_EQ(prompts, std::vector<std::string>{"Convert 1 barcode to Text?"});
    EXPECT_EQ(barcodeFields(), 0);
    TQzBaseField* made = nullptr;
    for (TQzBaseField* f : def()->FieldSet->FieldList)
        if (f->CounterName() == counter)
            made = f;
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(itemsOf(made).size(), size_t(ed->LabelsPerPage()));
    for (TDesignBoxBaseItem* i : itemsOf(made))
        EXPECT_EQ(dynamic_cast<TDesignBarCode*>(i), nullptr);
}

// The shared barcode menu opens from the ribbon's add and convert buttons
// and knows which opened it; the other drop-downs hang on their buttons.
TEST_F(WorkshopRibbonState, TheBarcodeMenuAddsAndConvertsFromTheRibbon)
{
    open();
    TQzBaseField* barcode = fieldOf(true);
    selectOnly({itemsOf(barcode).front()});
    QToolButton* convert = buttonOf("actTextToBarcode", ed->pageTextBarcodeFields);
    ASSERT_NE(convert, nullptr);
    ASSERT_EQ(convert->menu(), ed->mnuBarcodes);
    prompts.clear();
    EXPECT_TRUE(chooseFromDropDown(convert, ed->mnuBarcodes, QStringLiteral("mnuTBarCodeAdd0")));
    EXPECT_EQ(prompts, std::vector<std::string>{"Convert 1 barcode to Text?"});
    EXPECT_EQ(barcodeFields(), 0);
    // Back from the fixed page's convert button.
    TQzBaseField* text = fieldOf(false);
    selectOnly({itemsOf(text).front()});
    QToolButton* fixedConvert = buttonOf("actTextToBarcode", ed->pageFixedTextBarcodes);
    ASSERT_NE(fixedConvert, nullptr);
    prompts.clear();
    EXPECT_TRUE(chooseFromDropDown(fixedConvert, ed->mnuBarcodes, QStringLiteral("mnuTBarCode128Add1")));
    EXPECT_EQ(barcodeFields(), 1);
    shot(QStringLiteral("ribbon-barcode-menu-converted-back"));

    // "Add Fixed Barcode…" asks for the type; its arrow adds from the menu.
    QToolButton* add = buttonOf("actAddBarCode", ed->pageFixedTextBarcodes);
    ASSERT_NE(add, nullptr);
    EXPECT_EQ(add->text(), QStringLiteral("Add Fixed Barcode…"));
    const int before = barcodeFields();
    qvtest::WhenModal<TfrmSelectBarCodeType>([](TfrmSelectBarCodeType& s) {
        s.SetBarCodeType(bcCodeEAN8);
        QTest::keyClick(&s, Qt::Key_Return);
    });
    QTest::mouseClick(add, Qt::LeftButton, {}, QPoint(4, 4));
    box().HideEditor(true);
    ASSERT_EQ(barcodeFields(), before + 1);
    EXPECT_EQ(static_cast<TQzBarCodeField*>(def()->FieldSet->FieldList.front())->GetBarCodeType(), 5);
    EXPECT_TRUE(chooseFromDropDown(add, ed->mnuBarcodes, QStringLiteral("mnuTBarCode39Add3")));
    box().HideEditor(true);
    ASSERT_EQ(barcodeFields(), before + 2);
    EXPECT_EQ(static_cast<TQzBarCodeField*>(def()->FieldSet->FieldList.front())->GetBarCodeType(), 3);

    // The other drop-downs.
    const auto hung = [this](QMenu* m) {
        for (QToolButton* b : ed->Controls<QToolButton>())
            if (b->menu() == m)
                return true;
        return false;
    };
    for (QMenu* m : {ed->mnuDraw, ed->mnuSymbols, ed->mnuLinkware, ed->mnuBuilds})
        EXPECT_TRUE(hung(m)) << m->objectName().toStdString();
}

// Yes to resetting the division in force lays freely placed data fields
// out in full-width rows, on the job field and on every label.
TEST_F(WorkshopRibbonState, ResettingTheDivisionInForceLaysFreeFieldsOutInRows)
{
    open();
    TQzBaseField* text = fieldOf(false);
    TQzBaseField* barcode = fieldOf(true);
    ASSERT_NE(text->muWidth(), def()->muWidth) << "placed freely";
    auto* inForce = ed->Control<TAdvSplitToolbarButton>(QStringLiteral("btnSplit111"));
    ASSERT_NE(inForce, nullptr);
    ASSERT_TRUE(inForce->isChecked());
    answer = plat::mrOk; // Yes
    prompts.clear();
    inForce->click();
    EXPECT_EQ(prompts, std::vector<std::string>{"Do you want to reset the 1 x 1 position of data fields ?"});
    for (TQzBaseField* f : {text, barcode}) {
        EXPECT_EQ(f->muLeft(), 0);
        EXPECT_EQ(f->muWidth(), def()->muWidth);
        EXPECT_NEAR(f->muHeight(), def()->muHeight / 2, 1);
    }
    EXPECT_EQ(text->muTop(), 0);
    EXPECT_NEAR(barcode->muTop(), def()->muHeight / 2, 1);
    for (TDesignBoxBaseItem* i : itemsOf(barcode))
        EXPECT_EQ(i->muPos().y - container(i)->muPos().y, barcode->muTop());
    EXPECT_TRUE(ed->DesignModified());
    shot(QStringLiteral("ribbon-division-reset"));
}

// A step of the font size box applies at once, focus or not.
TEST_F(WorkshopRibbonState, AStepOfTheFontSizeBoxAppliesAtOnce)
{
    open();
    TQzBaseField* text = fieldOf(false);
    auto* item = dynamic_cast<TDesignBoxItemBaseText*>(itemsOf(text).front());
    selectOnly({item});
    ed->Ribbon1->SetActivePage(ed->pageTextFormat);
    window->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
    ed->PropertyPanel().spinFontSize->setFocus();
    QApplication::processEvents();
    ASSERT_TRUE(ed->PropertyPanel().spinFontSize->hasFocus());
    const int before = item->Font().Size();
    const double shown = ed->PropertyPanel().spinFontSize->value();
    // A millimetre up, in four steps of the arrow key.
    for (int k = 0; k < 4; ++k)
        QTest::keyClick(ed->PropertyPanel().spinFontSize, Qt::Key_Up);
    QApplication::processEvents();
    EXPECT_DOUBLE_EQ(ed->PropertyPanel().spinFontSize->value(), shown + 1.0);
    EXPECT_TRUE(ed->PropertyPanel().spinFontSize->hasFocus());
    EXPECT_GT(item->Font().Size(), before) << "applied without leaving the box";
    for (TDesignBoxBaseItem* i : itemsOf(text))
        EXPECT_EQ(dynamic_cast<TDesignBoxItemBaseText*>(i)->Font().Size(), item->Font().Size());
}

TEST_F(WorkshopRibbonState, FitToLabelScrollsTheLabelToTenPixelsInside)
{
    open();
    clickButton("actFitToLabel", ed->pageFindView);
    QApplication::processEvents();
    TDesignLabelBrick* label = ed->CurrentBrick();
    ASSERT_NE(label, nullptr);
    const TRect r = label->RectPixels();
    const TPoint off = box().PageOffset();
    EXPECT_NEAR(r.Left + off.x - box().horizontalScrollBar()->value(), 10 + off.x, 1);
    EXPECT_NEAR(r.Top + off.y - box().verticalScrollBar()->value(), 10 + off.y, 1);
    shot(QStringLiteral("ribbon-fit-to-label"));
}

// Without a usable split code the Design tab goes and the first showing
// opens the data entry's page.
TEST_F(WorkshopRibbonState, WithoutDivisionsTheDataEntryPageOpensAndDesignIsHidden)
{
    splits = {QStringLiteral("10,99"), QString()};
    open();
    EXPECT_FALSE(ed->Ribbon1->PageVisible(ed->pageDesign));
    EXPECT_EQ(ed->Ribbon1->ActivePage(), ed->pageDataEntry);
    // A selection does not bring the tab back.
    selectOnly({itemsOf(fieldOf(true)).front()});
    ed->RefreshRibbonForSelection(true);
    EXPECT_FALSE(ed->Ribbon1->PageVisible(ed->pageDesign));
    shot(QStringLiteral("ribbon-no-divisions"));
}

// The window's small controls: the search boxes, the closed side bar, the
// footer's shortcuts, the canvas pop-up and the hints.
TEST_F(WorkshopRibbonState, SearchSideBarFooterPopupAndHints)
{
    open();
    EXPECT_EQ(ed->Ribbon1->ActivePage(), ed->pageDesign) << "the stock offers divisions";
    // Escape empties a search box and goes no further.
    for (QLineEdit* box : {ed->SearchBox1, ed->SearchBox2}) {
        box->setText(QStringLiteral("12"));
        QKeyEvent esc(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
        QApplication::sendEvent(box, &esc);
        EXPECT_TRUE(box->text().isEmpty());
        EXPECT_TRUE(esc.isAccepted());
    }
    // The closed bar's title opens it and stops its opening by itself.
    ed->pnlDesign->Close(false);
    ASSERT_FALSE(ed->pnlDesign->Opened());
    ed->Settings().SetObjectListAutoOpen(true);
    QTest::mouseClick(ed->lblObjectListTitleVert, Qt::LeftButton);
    QTest::qWait(400);
    EXPECT_TRUE(ed->pnlDesign->Opened());
    EXPECT_FALSE(ed->Settings().ObjectListAutoOpen);
    // The footer's shortcuts, where there is room for them: fit to the
    // label, and the two property pages.
    window->resize(1500, 740);
    QTest::qWait(50);
    selectOnly({itemsOf(fieldOf(false)).front()});
    for (const char* name : {"btnFitToLabel2", "btnZoomTo1002", "btnFitToWidth2", "btnFitToWindow2", "btnGotoLongest",
                             "btnGotoShortest", "btnGotoFormatting", "btnGotoProperties"}) {
        auto* b = ed->Control<QToolButton>(QLatin1String(name));
        ASSERT_NE(b, nullptr) << name;
        EXPECT_TRUE(b->isVisibleTo(ed)) << name;
        EXPECT_FALSE(b->icon().isNull()) << name;
    }
    QTest::mouseClick(ed->Control<QToolButton>(QStringLiteral("btnFitToLabel2")), Qt::LeftButton);
    EXPECT_TRUE(box().ZoomedToObjects());
    QTest::mouseClick(ed->Footer().btnGotoProperties, Qt::LeftButton);
    EXPECT_EQ(ed->Ribbon1->ActivePage(), ed->pageObjectProps);
    QTest::mouseClick(ed->Footer().btnGotoFormatting, Qt::LeftButton);
    EXPECT_EQ(ed->Ribbon1->ActivePage(), ed->pageTextFormat);
    shot(QStringLiteral("ribbon-footer-shortcuts"));
    // "Save Image…" shows in the pop-up for one picture only.
    auto* saveImage = ed->mnuDesigner->findChild<QAction*>(QStringLiteral("mnuGraphicSaveToFile"));
    ASSERT_NE(saveImage, nullptr);
    ed->mnuDesignerPopup();
    EXPECT_FALSE(saveImage->isVisible());
    QTemporaryDir dir;
    addPicture(dir);
    ASSERT_EQ(box().getSelectedItemsArray().size(), 1u);
    ed->mnuDesignerPopup();
    EXPECT_TRUE(saveImage->isVisible());
    EXPECT_TRUE(ed->Action(QStringLiteral("actGraphicSaveToFile"))->isVisible()) << "the Images page keeps it";
    // Hints of the quarter turns and the shape controls.
    EXPECT_EQ(ed->Action(QStringLiteral("actRotate90"))->toolTip(), QString::fromUtf8("Rotate the selected objects 90°"));
    EXPECT_EQ(ed->PropertyPanel().spinGridColumns->toolTip(), QStringLiteral("Adjust the number of columns in the grid object"));
    EXPECT_EQ(ed->PropertyPanel().cmbArrowDirection->toolTip(), QStringLiteral("Adjust the direction of the selected arrow(s)"));
    // The quarter turns carry the label that says which way they turn.
    auto* rotate = ed->Control<QLabel>(QStringLiteral("lblRotateClockwise"));
    ASSERT_NE(rotate, nullptr);
    EXPECT_EQ(rotate->text(), QStringLiteral("Rotate Clockwise"));
    EXPECT_TRUE(ed->RibbonGroup(QStringLiteral("tbRotationButtons"))->isAncestorOf(rotate));
    auto* turn = qobject_cast<QToolButton*>(rotate->buddy());
    ASSERT_NE(turn, nullptr);
    EXPECT_EQ(turn->defaultAction(), ed->Action(QStringLiteral("actRotate90")));
}

// Showing a field from the data entry selects its items and the object list's entry.
TEST_F(WorkshopRibbonState, ShowingAFieldWithFocusSelectsItInTheObjectList)
{
    open();
    TQzBaseField* barcode = fieldOf(true);
    ed->UpdateFieldDisplay(barcode, true);
    const TDesignBoxItemArray selected = box().getSelectedItemsArray();
    ASSERT_EQ(selected.size(), itemsOf(barcode).size());
    EXPECT_EQ(ed->ObjectList()->SelectedText(), ed->ObjectListSelect(itemsOf(barcode).front()));
    EXPECT_FALSE(ed->ObjectList()->SelectedText().isEmpty());
}

// The posted collapse leaves the tabs, a tab expands the ribbon again.
TEST_F(WorkshopRibbonState, TheCollapseMessageFoldsTheRibbonAndATabUnfoldsIt)
{
    open();
    const int redraws = ed->RedrawMessagesHandled();
    QCoreApplication::postEvent(ed, new QEvent(TfrmWorkshop::CollapseRibbonMessage()));
    QApplication::processEvents();
    EXPECT_EQ(ed->RedrawMessagesHandled(), redraws + 1);
    EXPECT_FALSE(ed->Ribbon1->Stack()->isVisible());
    EXPECT_TRUE(ed->Ribbon1->TabBar()->isVisible());
    shot(QStringLiteral("ribbon-collapsed"));
    QTabBar* tabs = ed->Ribbon1->TabBar();
    QTest::mouseClick(tabs, Qt::LeftButton, {}, tabs->tabRect(ed->Ribbon1->IndexOf(ed->pageFindView)).center());
    EXPECT_TRUE(ed->Ribbon1->Stack()->isVisible());
}

// The page controls: the hint over the scroll bar, the slider's hint, and
// labelled ticks that follow the slider's room.
TEST_F(WorkshopRibbonState, PageHintsAndTicksFollowThePages)
{
    open();
    ASSERT_GT(ed->PageCountShown(), 1);
    QEvent enter(QEvent::Enter);
    QApplication::sendEvent(ed->Footer().sbPages, &enter);
    ed->Footer().sbPages->setValue(2);
    auto* hint = ed->Control<QLabel>(QStringLiteral("fPageHint"));
    ASSERT_NE(hint, nullptr);
    EXPECT_TRUE(hint->isVisible());
    EXPECT_EQ(hint->text(), ed->Footer().spdGotoPage->text());
    EXPECT_EQ(hint->text(), QStringLiteral("Page 2/%1").arg(ed->PageCountShown()));
    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(ed->Footer().sbPages, &leave);
    EXPECT_FALSE(hint->isVisible());
    EXPECT_EQ(ed->trackPagesGetTrackHint(), QStringLiteral("Page 2/%1").arg(job->PageCount(true)));
}

// The labelled ticks are worked out again when the slider gets more room.
TEST_F(WorkshopRibbonState, TheSlidersTicksFollowItsWidth)
{
    job = std::make_unique<TJobSet>(nullptr);
    wstest::MakeDesignerJob(*job, 6000);
    openWindow();
    ASSERT_GE(ed->PageCountShown(), 50);
    window->resize(1024, 740);
    QTest::qWait(50);
    const int narrow = ed->Footer().trackPages->TickStep();
    const int narrowWidth = ed->Footer().trackPages->width();
    window->resize(1900, 740);
    QTest::qWait(50);
    ASSERT_GT(ed->Footer().trackPages->width(), narrowWidth + 300);
    EXPECT_LT(ed->Footer().trackPages->TickStep(), narrow) << "more room, more labelled pages";
    shot(QStringLiteral("ribbon-slider-wide"));
}

// A thermal job imports GS1 data through the CSV button and menu entry.
TEST_F(WorkshopRibbonState, ThermalJobsImportGs1DataThroughTheCsvButton)
{
    for (bool thermal : {false, true}) {
        job = std::make_unique<TJobSet>(nullptr);
        wstest::MakeDesignerJob(*job, 20, thermal);
        openWindow();
        auto* csv = ed->Control<QToolButton>(QStringLiteral("btnImportCSV"));
        ASSERT_NE(csv, nullptr);
        QAction* want = ed->Action(thermal ? QStringLiteral("actImportCSVGS1") : QStringLiteral("actImportCSV"));
        EXPECT_EQ(csv->defaultAction(), want) << thermal;
        bool inMenu = false;
        for (QMenu* m : ed->mnuDesigner->findChildren<QMenu*>())
            inMenu |= m->actions().contains(want);
        EXPECT_TRUE(inMenu) << thermal;
        window.reset();
        SetCurrentJob(nullptr);
    }
}

// The find page's build navigator: a new build from its last entry, then
// back to the first.
TEST_F(WorkshopRibbonState, TheBuildNavigatorAddsABuildAndGoesToIt)
{
    open();
    QComboBox* nav = ed->cmbBuildNav;
    ASSERT_NE(nav, nullptr);
    ed->Ribbon1->SetActivePage(ed->pageFindView);
    QApplication::processEvents();
    EXPECT_TRUE(nav->isVisibleTo(ed));
    ASSERT_EQ(nav->count(), 2);
    EXPECT_EQ(nav->itemText(0), QStringLiteral("Build 1"));
    EXPECT_EQ(nav->itemText(1), QStringLiteral("Add New Build"));
    nav->setCurrentIndex(1);
    emit nav->activated(1);
    ASSERT_EQ(ed->BuildCount(), 2);
    ASSERT_EQ(nav->count(), 3);
    EXPECT_EQ(nav->itemText(1), QStringLiteral("Build 2"));
    EXPECT_EQ(nav->itemText(nav->currentIndex()), QStringLiteral("Build %1").arg(ed->CurrentBuild()));
    nav->setCurrentIndex(0);
    emit nav->activated(0);
    EXPECT_EQ(ed->CurrentBuild(), 1);
    shot(QStringLiteral("ribbon-build-navigator"));
}

// New columns tell the host to lay the labels out from the first offset;
// new rows do not.
TEST_F(WorkshopRibbonState, NewColumnsResetTheOffsetNewRowsDoNot)
{
    open();
    std::vector<std::pair<int, QString>> offsets;
    auto host = ed->AfterOffsetChange;
    ed->AfterOffsetChange = [&](TfrmBaseBuildSettings* s, TOFFsetType kind, const QString& text, int row) {
        offsets.emplace_back(int(kind), text);
        if (host)
            host(s, kind, text, row);
    };
    ASSERT_TRUE(ed->ApplyCustomSplit(0, 2));
    EXPECT_TRUE(offsets.empty());
    ASSERT_TRUE(ed->ApplyCustomSplit(1, 2));
    ASSERT_EQ(ed->GetSplitAcross(), 2);
    EXPECT_EQ(offsets, (std::vector<std::pair<int, QString>>{{int(OS_Label), QString()}}));
}

// The field's font information shows its alignment and auto-size mode.
TEST_F(WorkshopRibbonState, TheFieldFontShowsItsAlignmentAndAutoSizeMode)
{
    open();
    auto* autoSize = ed->Control<QToolButton>(QStringLiteral("btnTextAutoSize"));
    ASSERT_NE(autoSize, nullptr);
    // The window keeps it; the data entry's font commands change it.
    auto& font = const_cast<TFieldFontInfo&>(ed->FieldFont());
    font.SetAlignment(TAlignment::taRightJustify);
    font.SetStretch(true);
    ed->ShowFieldFontInfo();
    EXPECT_TRUE(ed->Action(QStringLiteral("actAlignRight"))->isChecked());
    EXPECT_FALSE(ed->Action(QStringLiteral("actAlignLeft"))->isChecked());
    EXPECT_EQ(autoSize->icon().cacheKey(), ed->PropertyPanel().actStretchToBorders->icon().cacheKey());
    font.SetAlignment(TAlignment::taLeftJustify);
    font.SetStretch(false);
    font.SetAutoSize(false);
    ed->ShowFieldFontInfo();
    EXPECT_TRUE(ed->Action(QStringLiteral("actAlignLeft"))->isChecked());
    EXPECT_TRUE(ed->Action(QStringLiteral("actNoTextAutosize"))->isChecked());
    EXPECT_EQ(autoSize->icon().cacheKey(), ed->Action(QStringLiteral("actNoTextAutosize"))->icon().cacheKey());
    // The text page's own corner radius, on its hidden tool bar.
    ASSERT_NE(ed->PropertyPanel().spinCornerRadius2, nullptr);
    EXPECT_DOUBLE_EQ(ed->PropertyPanel().spinCornerRadius2->singleStep(), 0.5);
    EXPECT_EQ(ed->PropertyPanel().spinCornerRadius2->decimals(), 1);
    EXPECT_DOUBLE_EQ(ed->PropertyPanel().spinCornerRadius2->maximum(), 25);
}

// A drawing tool started on a label that takes no data (a build's offset
// marker) is refused, naming that label.
TEST_F(WorkshopRibbonState, DrawingOnAMarkerLabelIsRefusedByName)
{
    open();
    auto* marker = new TDesignLabelBrick(&box());
    marker->SetDataIndex(-2);
    marker->SetMuBounds(2000, 280000, 60000, 10000);
    box().Items().Append(marker);
    ASSERT_FALSE(marker->isDataLabel());
    ed->Action(QStringLiteral("actRectangle"))->trigger();
    ASSERT_EQ(box().Mode(), TDesignBoxMode::dbmDraw);
    box().ScrollIntoView(marker);
    QApplication::processEvents();
    const TRect r = marker->RectPixels();
    const TPoint off = box().PageOffset();
    const QPoint at(r.Left + r.Width() / 2 + off.x - box().horizontalScrollBar()->value(),
                    r.Top + r.Height() / 2 + off.y - box().verticalScrollBar()->value());
    const int fields = def()->NumOfFields();
    prompts.clear();
    QTest::mousePress(box().viewport(), Qt::LeftButton, {}, at);
    QTest::mouseRelease(box().viewport(), Qt::LeftButton, {}, at);
    // The first label under the point names it.
    QString name;
    for (TDesignBoxBaseItem* i : box().Items().ItemsAtPos(r.Left + r.Width() / 2, r.Top + r.Height() / 2))
        if (auto* l = dynamic_cast<TDesignLabelBrick*>(i); l && name.isEmpty())
            name = l->ItemName();
    ASSERT_FALSE(name.isEmpty());
    EXPECT_EQ(prompts, std::vector<std::string>{("Cannot draw on a " + name).toStdString()});
    EXPECT_EQ(def()->NumOfFields(), fields);
}

// The canvas writes in the window's font; opening it reads no printer, and
// its printer metrics, once asked for, are the current printer's, margins hidden.
TEST_F(WorkshopRibbonState, TheCanvasTakesTheWindowsFontAndTheCurrentPrinterWhenAsked)
{
    // The label printer current.
    auto printers = std::make_shared<TFakeDesignPrinters>(1, 203);
    SetDesignPrinterSource(printers);
    struct Uninstall {
        ~Uninstall() { SetDesignPrinterSource(nullptr); }
    } uninstall;
    open();
    EXPECT_EQ(printers->reads, 0);
    EXPECT_EQ(box().Font().Name(), ed->font().family());
    EXPECT_EQ(box().Font().Size(), ed->font().pointSize());
    EXPECT_EQ(box().Font().Style(), TFontStyles{});
    const TDesignPrinterMetrics& m = box().PrinterMetrics();
    EXPECT_EQ(m.PrinterIndex(), 1);
    EXPECT_FALSE(m.ShowMargins());
    EXPECT_EQ(m.PrnDpiX(), 203);
    EXPECT_EQ(printers->reads, 1);
}

// Showing or hiding the data entry leaves the header and the ribbon where
// they were, so a click aimed at one of their controls still lands on it;
// the canvas below takes the room.
TEST_F(WorkshopRibbonState, TheRibbonKeepsItsPlaceWhenTheDataEntryColumnToggles)
{
    open();
    // The first showing finishes queued: the ribbon and the first selection.
    QThreadPool::globalInstance()->waitForDone();
    QApplication::processEvents();
    window->resize(1024, 768);
    QToolButton* onPage = buttonOf("actFitToWindow", ed->pageFindView);
    ASSERT_NE(onPage, nullptr);
    // The side bar and the footer settle (the side bar opens in steps).
    QTest::qWait(400);
    ASSERT_TRUE(window->DataEntryPanelOpen());
    const std::vector<QWidget*> controls{onPage, ed->Ribbon1->FileButton(), ed->Ribbon1->TabBar(), ed->SearchBox1,
                                         ed->spdClose};
    const auto places = [&] {
        std::vector<QRect> r;
        for (QWidget* w : controls)
            r.emplace_back(w->mapToGlobal(QPoint(0, 0)), w->size());
        return r;
    };
    const std::vector<QRect> open = places();
    const int canvasX = ed->pnlDesignBox->mapToGlobal(QPoint(0, 0)).x();
    auto* toggle = window->findChild<QAbstractButton*>(QStringLiteral("btnToggleDataEntry"));
    ASSERT_NE(toggle, nullptr);
    const struct {
        bool shownAfter;
        const char* shotName;
    } steps[] = {{false, "ribbon-data-entry-hidden"}, {true, "ribbon-data-entry-shown"}};
    for (const auto& step : steps) {
        QTest::mouseClick(toggle, Qt::LeftButton);
        QTest::qWait(400);
        ASSERT_EQ(window->DataEntryPanelOpen(), step.shownAfter);
        EXPECT_EQ(ed->pnlDesignBox->mapToGlobal(QPoint(0, 0)).x() != canvasX, !step.shownAfter)
            << "the canvas takes the column's room";
        EXPECT_EQ(places(), open) << step.shotName;
        for (QWidget* w : controls) {
            const QPoint centre = window->mapFromGlobal(w->mapToGlobal(w->rect().center()));
            QWidget* hit = window->childAt(centre);
            EXPECT_TRUE(hit == w || w->isAncestorOf(hit)) << w->objectName().toStdString() << " " << step.shotName;
        }
        shot(QLatin1String(step.shotName));
    }
}

// Hosted above the data entry's columns, the header and the ribbon are no
// longer inside the window, yet typing there keeps the window's shortcuts.
TEST_F(WorkshopRibbonState, TheWindowsShortcutsWorkFromTheHostedRibbon)
{
    open();
    ASSERT_FALSE(ed->isAncestorOf(ed->SearchBox1)) << "the band is hosted by the data entry";
    window->activateWindow();
    QApplication::processEvents();
    for (const char* name : {"actSave", "actPrint"}) {
        QAction* a = ed->Action(QLatin1String(name));
        ASSERT_NE(a, nullptr) << name;
        // Counted, not run: saving or printing would open their dialogs.
        QObject::disconnect(a, &QAction::triggered, nullptr, nullptr);
        int runs = 0;
        QObject::connect(a, &QAction::triggered, [&runs] { ++runs; });
        for (QWidget* focus : std::initializer_list<QWidget*>{ed->SearchBox1, ed->cmbScalePc}) {
            focus->setFocus();
            QApplication::processEvents();
            ASSERT_TRUE(focus->hasFocus() || focus->isAncestorOf(QApplication::focusWidget())) << name;
            QTest::keyClick(QApplication::focusWidget(), QKeySequence(a->shortcut())[0].key(),
                            QKeySequence(a->shortcut())[0].keyboardModifiers());
        }
        EXPECT_EQ(runs, 2) << name;
    }
}

} // namespace
