// The label designer's item commands in the data entry on the developers'
// sample (a text and a Code 128 data field per label): new data fields,
// fixed texts and barcodes on every label of the build, deletion with its
// questions and refusals, the layer order, and the typed dimensions.
#include "designer/ui/DesignBoxWidget.h"
#include "designitems/DesignBoxHelper.h"
#include "designitems/Design_Ridurado_Barcodes.h"
#include "designitems/Design_Ridurado_Items.h"
#include "document/BarCodeField.h"
#include "document/CNTSet.h"
#include "document/GraphicField.h"
#include "document/JobSet.h"
#include "document/LabSet.h"
#include "document/TextField.h"
#include "editing/BuildSettingsControls.h"
#include "editing/DataEntry.h"
#include "editing/EditingClasses.h"
#include "foundation/Features.h"
#include "foundation/ui/Ribbon.h"
#include "foundation/regutils.h"
#include "foundation/ui/Confirm.h"
#include "platform/rtl/Exception.h"
#include "tests/barcodes/Decode2D.h"
#include "tests/workshop-ui/WorkshopDataEntryTest.h"
#include "tests/workshop-ui/WorkshopLayerSupport.h"
#include "tests/workshop/WorkshopTestJob.h"
#include "tools/qv-job/JobTool.h"
#include "workshop/WorkshopClasses.h"
#include "workshop/frmWorkshop.h"
#include "workshop/model/WorkshopCreation.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QDoubleSpinBox>
#include <QLineEdit>
#include <QMenu>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

namespace {

// Drives the designer's item commands on an open data entry window and checks three things: the
// fields of the label definition, the items that show them on the labels of the page, and the
// questions put to the user. Every test calls open() before it touches def(), box() or ed. The
// fixture collects questions in prompts and replies with answer, so a test clears prompts before
// the step it checks. Lengths are in thousandths of a millimetre. The front of FieldList is the
// front-most layer, its back the rearmost.
class WorkshopCommands : public wstest::WorkshopDataEntryTest {
protected:
    // Takes the first match in getField order. Fixed texts and barcodes have an empty counter name
    // and are passed over, so this finds data fields only. The sample has one of each kind, so the
    // answer is unambiguous until a test adds another data field of that kind; null means there is
    // none.
    TQzBaseField* fieldOfClass(bool barcode)
    {
        for (int i = 0; i < def()->NumOfFields(); ++i) {
            TQzBaseField* f = def()->FieldSet->getField(i);
            // The cast result is reduced to a bool and compared with the wanted kind, so one
            // condition serves both searches.
            if ((dynamic_cast<TQzBarCodeField*>(f) != nullptr) == barcode && !f->CounterName().isEmpty())
                return f;
        }
        return nullptr;
    }
};

TEST_F(WorkshopCommands, ANewQrDataFieldIsCentredAtHalfTheLabelOnEveryLabel)
{
    // The counts are taken after opening and before the command, so the test does not depend on
    // how many fields the sample has.
    open();
    const int fieldsBefore = def()->NumOfFields();
    const int counters = job->CounterSet->NumOfCounters();
    ed->AddNewDataField(workshop::SymbologyQRCode);
    ASSERT_EQ(def()->NumOfFields(), fieldsBefore + 1);
    EXPECT_EQ(job->CounterSet->NumOfCounters(), counters + 1) << "the field has a counter of its own";
    TQzBaseField* qr = nullptr;
    // The new field is recognised by its barcode type; the sample's own barcode is a Code 128 and
    // cannot be mistaken for it.
    for (int i = 0; i < def()->NumOfFields(); ++i)
        if (auto* b = dynamic_cast<TQzBarCodeField*>(def()->FieldSet->getField(i)); b && b->GetBarCodeType() == 6)
            qr = b;
    ASSERT_NE(qr, nullptr);
    // The expected box comes from the model's own function for this label size, so the test holds
    // for whatever size the sample label has.
    const workshop::TMuBox want = workshop::DefaultBarcodeBox(def()->muWidth, def()->muHeight, 6);
    EXPECT_EQ(qr->muWidth(), want.Width);
    EXPECT_EQ(qr->muHeight(), qr->muWidth());
    EXPECT_EQ(qr->muLeft(), want.Left);
    // Every label of the page shows it at the same offset; none on a header.
    const TDesignBoxItemArray items = itemsOf(qr);
    EXPECT_EQ(items.size(), size_t(ed->LabelsPerPage()));
    for (TDesignBoxBaseItem* i : items) {
        // Item positions are measured on the page, so the position of the item's label is taken
        // off before comparing with an offset inside the label.
        EXPECT_EQ(i->muPos().x - container(i)->muPos().x, want.Left);
        EXPECT_EQ(i->muPos().y - container(i)->muPos().y, want.Top);
        EXPECT_FALSE(IsHeaderContainer(container(i)));
    }
    // One item is selected, not one per label, although the field shows on all of them.
    EXPECT_TRUE(box().getSelectedItemsArray().size() == 1 && dynamic_cast<TDesignBarCodeField*>(
                                                               box().getSelectedItemsArray().front()));
    EXPECT_TRUE(ed->DesignModified());
    shot(QStringLiteral("create-qr-data-field"));
}

TEST_F(WorkshopCommands, ANewTextDataFieldRestacksArrangedRowsABarcodeDoesNot)
{
    open();
    TQzBaseField* text = fieldOfClass(false);
    TQzBaseField* barcode = fieldOfClass(true);
    // The two data fields in two full-width rows.
    text->SetmuLeft(0), text->SetmuTop(0), text->SetmuWidth(def()->muWidth), text->SetmuHeight(def()->muHeight / 2);
    // Both fields span the full width and half the height, which is what makes them count as
    // arranged rows that a third text row can join.
    barcode->SetmuLeft(0), barcode->SetmuTop(def()->muHeight / 2), barcode->SetmuWidth(def()->muWidth),
        barcode->SetmuHeight(def()->muHeight / 2);
    // The setters above change the fields directly, so the page is refreshed before the drawings
    // are counted; that drawing must not be part of the count.
    ed->RefreshPage(false);
    const int32_t renders = box().SurfaceRenders();
    ed->AddNewDataField(0);
    // The field, the rows stacked again and the new item selected: one
    // drawing of the page.
    EXPECT_EQ(box().SurfaceRenders() - renders, 1);
    // Two rows of a half become three of a third: a label 12000 high goes from 6000 to 4000 per
    // row. The division drops any remainder, and the rows are expected to do the same.
    const int32_t row = def()->muHeight / 3;
    EXPECT_EQ(text->muHeight(), row);
    EXPECT_EQ(barcode->muHeight(), row);
    // A top of exactly one row height puts the barcode in the second row, so the old order is
    // kept.
    EXPECT_EQ(barcode->muTop(), row);
    for (TDesignBoxBaseItem* i : itemsOf(barcode))
        EXPECT_EQ(i->muSize().cy, row) << "every label's copy re-stacks";
    ed->AddNewDataField(1);
    EXPECT_EQ(text->muHeight(), row) << "a half-size barcode leaves the rows alone";
}

TEST_F(WorkshopCommands, FixedTextTwiceReusesTheEmptyOne)
{
    open();
    const int fields = def()->NumOfFields();
    ed->AddFixedText(nullptr, false);
    ASSERT_EQ(def()->NumOfFields(), fields + 1);
    TDesignBoxBaseItem* first = box().getSelectedItemsArray().front();
    ASSERT_TRUE(dynamic_cast<TDesignFixedText*>(first));
    // The first text is still empty here, which is the condition for using it again.
    ed->AddFixedText(nullptr, false);
    EXPECT_EQ(def()->NumOfFields(), fields + 1);
    // The comparison is by pointer: the very same item must be selected, not a new one that looks
    // alike.
    EXPECT_EQ(box().getSelectedItemsArray(), (TDesignBoxItemArray{first}));
}

TEST_F(WorkshopCommands, AFixedCode128IsHalfTheLabelAndItsCopiesShowOnEveryLabel)
{
    open();
    const int fields = def()->NumOfFields();
    ed->AddFixedBarCodeItem(1);
    ASSERT_EQ(def()->NumOfFields(), fields + 1);
    TQzBaseField* bc = nullptr;
    // An empty counter name tells the fixed barcode from the sample's barcode data field, which
    // has a counter.
    for (int i = 0; i < def()->NumOfFields(); ++i)
        if (dynamic_cast<TQzBarCodeField*>(def()->FieldSet->getField(i)) && def()->FieldSet->getField(i)->CounterName().isEmpty())
            bc = def()->FieldSet->getField(i);
    ASSERT_NE(bc, nullptr);
    // Half the label's width, but not below 4 mm: a label 25000 wide gives 12500, one 6000 wide
    // gives 4000 and not 3000.
    EXPECT_EQ(bc->muWidth(), std::max(def()->muWidth / 2, 4000));
    EXPECT_EQ(itemsOf(bc).size(), size_t(ed->LabelsPerPage()));
    box().HideEditor(true);
}

TEST_F(WorkshopCommands, OfTwoDataFieldsOneMayGoBothAreRefused)
{
    open();
    TQzBaseField* text = fieldOfClass(false);
    TQzBaseField* barcode = fieldOfClass(true);
    ASSERT_EQ(def()->DataFieldCount(), 2);
    // One item of each field is enough, as deletion works on the fields behind the selected items.
    selectOnly({itemsOf(text).front(), itemsOf(barcode).front()});
    // The refusal is for the whole selection: it does not delete one field and keep the other, so
    // the count is still 2 below.
    EXPECT_FALSE(ed->DeleteFields(box().getSelectedItemsArray()));
    ASSERT_EQ(prompts.size(), 1u);
    EXPECT_EQ(prompts.back(), "WARNING: Objects were not deleted, as it would remove all data fields.");
    EXPECT_EQ(def()->DataFieldCount(), 2);
    prompts.clear();
    selectOnly({itemsOf(text).front()});
    // With only the text selected, one data field remains afterwards, so the command asks its
    // question instead of refusing.
    ed->actDeleteItemsExecute();
    ASSERT_EQ(prompts.size(), 1u);
    // The model's question is brought to single spaces without line breaks, the form in which
    // prompts holds it.
    EXPECT_EQ(prompts.front(), workshop::DeleteQuestion(1).simplified().toStdString());
    EXPECT_EQ(def()->DataFieldCount(), 1);
    EXPECT_TRUE(itemsOf(barcode).size() == size_t(ed->LabelsPerPage()));
    // An item that stays in the box but is hidden counts as gone, so the check is for visible text
    // items only.
    for (TDesignBoxBaseItem* i : TDesignBoxHelper::GetFieldItems(box(), false))
        EXPECT_FALSE(i->Visible() && dynamic_cast<TDesignTextField*>(i)) << "no copy of the text is left";
}

TEST_F(WorkshopCommands, AFixedTextGoesFromAllLabelsAfterOneQuestionCountingOneItem)
{
    open();
    ed->AddFixedText(nullptr, false);
    TDesignBoxBaseItem* text = box().getSelectedItemsArray().front();
    auto* field = dynamic_cast<IFieldObject*>(text)->GetBaseField();
    // The copies are collected before the deletion, because their visibility is checked after the
    // field has left the label.
    const TDesignBoxItemArray copies = itemsOf(field);
    ASSERT_EQ(copies.size(), size_t(ed->LabelsPerPage()));
    // Counted with the fixed text in place, so the deletion must give one less, and adding a text
    // again must bring back exactly this number.
    const int fields = def()->NumOfFields();
    // Two copies selected still count as one item.
    selectOnly({copies[0], copies[1]});
    prompts.clear();
    ed->actDeleteItemsExecute();
    EXPECT_EQ(prompts, std::vector<std::string>{workshop::DeleteQuestion(1).simplified().toStdString()});
    EXPECT_EQ(def()->NumOfFields(), fields - 1);
    for (TDesignBoxBaseItem* i : copies)
        EXPECT_FALSE(i->Visible());
    // Declined, nothing goes.
    ed->AddFixedText(nullptr, false);
    // Set after the second text was added, so that only the deletion question gets a No.
    answer = plat::mrNo;
    ed->actDeleteItemsExecute();
    EXPECT_EQ(def()->NumOfFields(), fields);
}

TEST_F(WorkshopCommands, ThreeStackedRowsLessOneRestackToTwoOfHalfHeight)
{
    open();
    TQzBaseField* text = fieldOfClass(false);
    TQzBaseField* barcode = fieldOfClass(true);
    text->SetmuLeft(0), text->SetmuTop(0), text->SetmuWidth(def()->muWidth), text->SetmuHeight(def()->muHeight);
    barcode->SetmuLeft(0), barcode->SetmuTop(0), barcode->SetmuWidth(def()->muWidth),
        barcode->SetmuHeight(def()->muHeight);
    ed->RefreshPage(false);
    // Both fields cover the whole label at first; arranging them gives two rows, and the new text
    // field then makes three.
    ed->AutoArrange(true);
    ed->AddNewDataField(0);
    // Makes sure that three rows were reached; without this, the half height expected at the end
    // could be left over from the two-row state.
    ASSERT_EQ(text->muHeight(), def()->muHeight / 3);
    selectOnly({itemsOf(text).front()});
    ed->actDeleteItemsExecute();
    // With a label 12000 high the barcode goes from 4000 back to 6000 once the text is deleted.
    EXPECT_EQ(barcode->muHeight(), def()->muHeight / 2);
    for (TDesignBoxBaseItem* i : itemsOf(barcode))
        EXPECT_EQ(i->muSize().cy, def()->muHeight / 2);
}

TEST_F(WorkshopCommands, LayerCommandsMoveTheFieldAndAnUnknownKindRaises)
{
    open();
    TQzBaseField* text = fieldOfClass(false);
    selectOnly({itemsOf(text).front()});
    // Kind 3 sends the field to the end of the list, behind all others; kind 0 further down brings
    // it to the start, in front of them.
    ed->LayerCommand(3);
    EXPECT_EQ(def()->FieldSet->FieldList.back(), text);
    ASSERT_FALSE(box().getSelectedItemsArray().empty()) << "the moved field stays selected";
    ed->LayerCommand(0);
    EXPECT_EQ(def()->FieldSet->FieldList.front(), text);
    ASSERT_FALSE(box().getSelectedItemsArray().empty()) << "the moved field stays selected";
    // The field is still selected at this point, so the exception comes from the kind and not from
    // an empty selection.
    EXPECT_THROW(ed->LayerCommand(4), plat::Exception);
    box().Items().DeselectAll();
    prompts.clear();
    // A valid kind without a selection raises nothing; it tells the user and leaves the order
    // alone.
    ed->LayerCommand(0);
    EXPECT_EQ(prompts, std::vector<std::string>{"No field(s) selected"});
}

TEST_F(WorkshopCommands, TypedLeftAppliesOnceAfterTheTypingPauseToEachItemsOwnLabel)
{
    open();
    TQzBaseField* text = fieldOfClass(false);
    const TDesignBoxItemArray items = itemsOf(text);
    selectOnly({items[0], items[1]});
    // The two items must lie on different labels, or the offset check below could not tell each
    // item's own label from a shared one.
    ASSERT_NE(container(items[0]), container(items[1]));
    ed->PropertyPanel().edtLeft->setFocus();
    // The old value is selected so that the typed digits replace it instead of being added to it.
    ed->PropertyPanel().edtLeft->selectAll();
    QTest::keyClicks(ed->PropertyPanel().edtLeft, QStringLiteral("12.5"));
    EXPECT_TRUE(ed->DimensionEditPending());
    EXPECT_NE(text->muLeft(), 12500) << "nothing applies while typing";
    // Waits longer than the typing pause, so the edit applies by itself: 12.5 mm becomes 12500.
    QTest::qWait(650);
    EXPECT_FALSE(ed->DimensionEditPending());
    EXPECT_EQ(text->muLeft(), 12500);
    for (TDesignBoxBaseItem* i : {items[0], items[1]})
        EXPECT_EQ(i->muPos().x - container(i)->muPos().x, 12500);
    // Typed, then another item selected before the pause ends: nothing moves.
    QTest::keyClicks(ed->PropertyPanel().edtLeft, QStringLiteral("7"));
    ASSERT_TRUE(ed->DimensionEditPending());
    // A change of selection drops the pending edit; otherwise the 7 would end up as 7000 on one of
    // the two fields.
    selectOnly({itemsOf(fieldOfClass(true)).front()});
    QTest::qWait(650);
    EXPECT_EQ(text->muLeft(), 12500);
    selectOnly({items[0], items[1]});
    // A spin step applies at once.
    ed->PropertyPanel().edtLeft->stepBy(-1);
    QApplication::processEvents();
    ed->ApplyDimensionEdits(1);
    EXPECT_EQ(items[1]->muPos().x - container(items[1])->muPos().x, text->muLeft());
    ed->PropertyPanel().edtLeft->setValue(3);
    // The value must be in place when this call returns; no typing pause is waited out.
    ed->ApplyDimensionEdits(1);
    for (TDesignBoxBaseItem* i : {items[0], items[1]})
        EXPECT_EQ(i->muPos().x - container(i)->muPos().x, 3000);
    shot(QStringLiteral("create-typed-left"));
}


TEST_F(WorkshopCommands, SplitCodesGiveTheButtonsAndAButtonChangesTheRows)
{
    // Set before open(), since the buttons expected below are those the window has once it is
    // open.
    splits = {QStringLiteral("11,12,20"), QStringLiteral("21,99,22")};
    open();
    QStringList names;
    // The names are gathered toolbar by toolbar, so the expected list also fixes the order. The
    // six codes give just four buttons.
    for (QWidget* bar : std::initializer_list<QWidget*>{ed->tbSplits, ed->tbVerticalSplits})
        for (TAdvSplitToolbarButton* b : bar->findChildren<TAdvSplitToolbarButton*>())
            names << b->objectName();
    EXPECT_EQ(names, (QStringList{QStringLiteral("btnSplit111"), QStringLiteral("btnSplit122"),
                                  QStringLiteral("btnSplit11V4"), QStringLiteral("btnSplit214")}));
    EXPECT_EQ(ed->GetMaxSplits(), 2);
    // Two rows from the button: the fields were laid out freely, so it asks
    // whether to reset them; No keeps them where they are.
    auto* twoRows = ed->Control<TAdvSplitToolbarButton>(QStringLiteral("btnSplit122"));
    ASSERT_NE(twoRows, nullptr);
    answer = plat::mrNo;
    prompts.clear();
    // No declines only the reset of the positions, so the split still becomes two rows and the
    // button ends up checked. In ApplyCustomSplit's question about columns, No stops the change
    // itself.
    twoRows->click();
    EXPECT_EQ(ed->GetSplitDown(), 2);
    EXPECT_EQ(prompts, std::vector<std::string>{"Do you want to reset the positions of existing data fields when "
                                                "changing from 1x1 to 1x2 ?"});
    EXPECT_TRUE(twoRows->isChecked());
    // The page with the split buttons is brought up so that the picture shows them.
    ed->Ribbon1->SetActivePage(ed->Ribbon1->PageOf(ed->tbSplits));
    shot(QStringLiteral("create-split-buttons"));
}

TEST_F(WorkshopCommands, RowsOnlyChangesAskNothingTwoToThreeColumnsAsks)
{
    open();
    TQzBaseField* text = fieldOfClass(false);
    TQzBaseField* barcode = fieldOfClass(true);
    // Arranged rows: changing only the rows asks nothing.
    text->SetmuLeft(0), text->SetmuTop(0), text->SetmuWidth(def()->muWidth), text->SetmuHeight(def()->muHeight);
    barcode->SetmuLeft(0), barcode->SetmuTop(0), barcode->SetmuWidth(def()->muWidth),
        barcode->SetmuHeight(def()->muHeight);
    ed->RefreshPage(false);
    // Turns the two overlapping full-size fields into arranged rows, the state in which a change
    // of rows needs no question.
    ed->AutoArrange(true);
    prompts.clear();
    // The first argument picks the direction, 0 for rows and 1 for columns; the second is the new
    // number of divisions.
    EXPECT_TRUE(ed->ApplyCustomSplit(0, 2));
    // The streamed text is evaluated only when the check fails, so front() is not called on an
    // empty list.
    EXPECT_TRUE(prompts.empty()) << prompts.front();
    EXPECT_EQ(ed->GetSplitDown(), 2);
    // Columns 1 to 2 and 2 to 3 ask first; declined, nothing changes.
    answer = plat::mrNo;
    EXPECT_FALSE(ed->ApplyCustomSplit(1, 2));
    EXPECT_EQ(prompts, std::vector<std::string>{"Change label divisions from 1 to 2?"});
    EXPECT_EQ(ed->GetSplitAcross(), 1);
    // With -1 the question is accepted again, which brings the label to two columns, the start for
    // the step from 2 to 3.
    answer = -1;
    ASSERT_TRUE(ed->ApplyCustomSplit(1, 2));
    ASSERT_EQ(ed->GetSplitAcross(), 2);
    // The accepted change has asked its own question, which must not be mixed up with the next
    // one.
    prompts.clear();
    answer = plat::mrNo;
    EXPECT_FALSE(ed->ApplyCustomSplit(1, 3));
    EXPECT_EQ(prompts, std::vector<std::string>{"Change label divisions from 2 to 3?"});
}

TEST_F(WorkshopCommands, ThreeBarcodesWithOneGs1ConvertTwoAndReportTheSkip)
{
    open();
    // Two fixed barcodes join the sample's barcode data field, which makes the three of the test.
    ed->AddFixedBarCodeItem(1);
    box().HideEditor(true);
    ed->AddFixedBarCodeItem(3);
    box().HideEditor(true);
    // Only the data field has a counter, so this cannot pick one of the two fixed barcodes just
    // added.
    TQzBaseField* gs1 = fieldOfClass(true);
    static_cast<TQzBarCodeField*>(gs1)->SetBarCodeType(workshop::SymbologyGS1Code128);
    ed->RefreshPage(false);
    TDesignBoxItemArray pick;
    std::vector<TQzBaseField*> barcodes;
    for (int i = 0; i < def()->NumOfFields(); ++i)
        if (dynamic_cast<TQzBarCodeField*>(def()->FieldSet->getField(i))) {
            // One item per barcode field goes into the selection, so the number of items equals
            // the number of barcodes.
            barcodes.push_back(def()->FieldSet->getField(i));
            pick.push_back(itemsOf(barcodes.back()).front());
        }
    ASSERT_EQ(pick.size(), 3u);
    selectOnly(pick);
    prompts.clear();
    ed->convertBarCodeAction(6, false);
    // The question comes first and counts only the two that can be converted; the note about the
    // skipped one follows the conversion.
    ASSERT_EQ(prompts.size(), 2u);
    EXPECT_EQ(prompts[0], QString::fromUtf8("Convert 2 barcodes to QR Code®?").toStdString());
    EXPECT_EQ(prompts[1], "Conversion complete (GS1 barcodes were skipped)");
    int qr = 0;
    // Each comparison adds 1 or 0, so qr ends as the number of QR fields; the GS1 barcode must not
    // be among them.
    for (int i = 0; i < def()->NumOfFields(); ++i)
        if (auto* b = dynamic_cast<TQzBarCodeField*>(def()->FieldSet->getField(i)))
            qr += b->GetBarCodeType() == 6;
    EXPECT_EQ(qr, 2);
    EXPECT_EQ(static_cast<TQzBarCodeField*>(gs1)->GetBarCodeType(), workshop::SymbologyGS1Code128);
}

TEST_F(WorkshopCommands, TextOfTheConvertMenuAsksToConvertOneBarcodeToText)
{
    open();
    TQzBaseField* barcode = fieldOfClass(true);
    // The name is copied before the conversion, because the barcode field is replaced and should
    // not be read afterwards.
    const QString counter = barcode->CounterName();
    // Two copies of one field are selected, yet the question must speak of one barcode.
    selectOnly({itemsOf(barcode).front(), itemsOf(barcode)[1]});
    // Tag has to be set before the trigger: with 2 the entry converts the selection, although its
    // object name speaks of adding.
    ed->mnuBarcodes->setProperty("Tag", 2);
    QAction* text = ed->mnuBarcodes->findChild<QAction*>(QStringLiteral("mnuTBarCodeAdd0"));
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(text->text(), QStringLiteral("Text…"));
    prompts.clear();
    text->trigger();
    EXPECT_EQ(prompts, std::vector<std::string>{"Convert 1 barcode to Text?"});
    // The count stays at 2 because the barcode is replaced by a text field, not joined by one.
    EXPECT_EQ(def()->DataFieldCount(), 2);
    int barcodes = 0;
    for (int i = 0; i < def()->NumOfFields(); ++i)
        barcodes += dynamic_cast<TQzBarCodeField*>(def()->FieldSet->getField(i)) != nullptr;
    EXPECT_EQ(barcodes, 0);
    // The text field keeps the barcode's data: its counter.
    bool kept = false;
    // The order of the fields after the conversion is left open, so all of them are searched for
    // the counter.
    for (int i = 0; i < def()->NumOfFields(); ++i)
        kept |= def()->FieldSet->getField(i)->CounterName() == counter;
    EXPECT_TRUE(kept);
    EXPECT_FALSE(itemsOf(def()->FieldSet->getField(0)).empty());
}

TEST_F(WorkshopCommands, TheRibbonsActionsRunTheCommands)
{
    open();
    const int fields = def()->NumOfFields();
    ed->Action(QStringLiteral("actBarCode128Field"))->trigger();
    EXPECT_EQ(def()->NumOfFields(), fields + 1);
    ed->Action(QStringLiteral("actQRCode"))->trigger();
    // The in-place editor is closed so that the later Delete key reaches the canvas as a command
    // for the selected item.
    box().HideEditor(true);
    EXPECT_EQ(def()->NumOfFields(), fields + 2);
    TQzBaseField* text = fieldOfClass(false);
    selectOnly({itemsOf(text).front()});
    // The ribbon's action must have the effect of LayerCommand(3), and actBringToFront that of
    // LayerCommand(0).
    ed->Action(QStringLiteral("actSendToBack"))->trigger();
    EXPECT_EQ(def()->FieldSet->FieldList.back(), text);
    ed->Action(QStringLiteral("actBringToFront"))->trigger();
    EXPECT_EQ(def()->FieldSet->FieldList.front(), text);
    // The Delete key on the canvas, not while a text is edited in place.
    prompts.clear();
    // The text is still selected from the layer commands, so the key asks about one item.
    QTest::keyClick(&box(), Qt::Key_Delete);
    EXPECT_EQ(prompts, std::vector<std::string>{workshop::DeleteQuestion(1).simplified().toStdString()});
    // A new build needs data in the last one.
    prompts.clear();
    ed->Action(QStringLiteral("actAddBuild"))->trigger();
    EXPECT_EQ(ed->BuildCount(), 2) << "the sample's build holds data";
}


// The printed label: a red fixed text where the barcode is. Brought to the
// front, the barcode covers the text and reads; sent to the back, the text
// is drawn over the bars.
TEST_F(WorkshopCommands, BringToFrontPrintsTheBarcodeOverTheFixedTextSendToBackUnder)
{
    open();
    TQzBaseField* barcode = fieldOfClass(true);
    ed->AddFixedText(nullptr, false);
    TDesignBoxBaseItem* item = box().getSelectedItemsArray().front();
    auto* text = dynamic_cast<TQzTextField*>(dynamic_cast<IFieldObject*>(item)->GetBaseField());
    ASSERT_NE(text, nullptr);
    wstest::LayRedTextOver(*text, *barcode);
    ed->RefreshPage(false);
    // LayerCommand works on the selection, so the field's item is selected anew before each move.
    const auto layer = [&](TQzBaseField* field, int kind) {
        selectOnly({itemsOf(field).front()});
        ed->LayerCommand(kind);
    };
    layer(barcode, 0);
    ASSERT_EQ(def()->FieldSet->FieldList.front(), barcode);
    const QImage front = wstest::PrintedFirstLabel(*job);
    // The symbol can be read only if the red text leaves its bars uncovered, so decoding proves
    // the order in print.
    EXPECT_EQ(decode2d::ZxingCode128Texts(front), QStringList{QStringLiteral("1")});
    layer(barcode, 3);
    ASSERT_EQ(def()->FieldSet->FieldList.back(), barcode);
    const QImage back = wstest::PrintedFirstLabel(*job);
    // Both counts come from the same label with only the layer order changed, so the difference is
    // the part of the text the barcode hides.
    const int covered = wstest::RedPixels(front), shown = wstest::RedPixels(back);
    EXPECT_GT(shown, 500) << "behind the barcode, the text is drawn over it";
    // Less than a tenth of the red may remain: with 600 pixels shown behind, at most 59 may be
    // left in front.
    EXPECT_LT(covered * 10, shown) << "in front, the barcode covers the text";
    front.save(QStringLiteral(QV_BIN_DIR) + QStringLiteral("/workshop-shots/create-barcode-in-front-print.png"));
    back.save(QStringLiteral(QV_BIN_DIR) + QStringLiteral("/workshop-shots/create-barcode-behind-print.png"));
}


// A picture fitted to the label covers all of it: it is added behind the
// label's text, which still prints over it.
TEST_F(WorkshopCommands, ANewPictureGoesBehindTheTextOfTheLabel)
{
    open();
    ed->AddFixedText(nullptr, false);
    TDesignBoxBaseItem* item = box().getSelectedItemsArray().front();
    auto* text = dynamic_cast<TQzTextField*>(dynamic_cast<IFieldObject*>(item)->GetBaseField());
    ASSERT_NE(text, nullptr);
    wstest::LayRedTextOver(*text, *text);
    ed->RefreshPage(false);
    // The red count without a picture is the measure for the later print; the check after it makes
    // sure there is enough text to measure.
    const int before = wstest::RedPixels(wstest::PrintedFirstLabel(*job));
    ASSERT_GT(before, 100);

    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("photo.png"));
    QImage photo(800, 400, QImage::Format_RGB32);
    // This green has no red part, so the photo cannot add to the count of red pixels.
    photo.fill(Qt::darkGreen);
    ASSERT_TRUE(photo.save(file));
    ed->AddImageItem(file);
    // The cast gives null if the last field is of another kind, so the check below covers both the
    // layer and the type.
    auto* picture = dynamic_cast<TQzGraphicField*>(def()->FieldSet->FieldList.back());
    ASSERT_NE(picture, nullptr) << "the picture is the back-most field";
    EXPECT_EQ(def()->FieldSet->FieldList.front(), text);
    EXPECT_EQ(picture->muHeight(), def()->muHeight) << "still fitted to the label";
    const QImage printed = wstest::PrintedFirstLabel(*job);
    // More than nine tenths of the text must survive: of 1000 red pixels before, over 900 have to
    // be there with the picture.
    EXPECT_GT(wstest::RedPixels(printed) * 10, before * 9) << "the text is not hidden";
    printed.save(QStringLiteral(QV_BIN_DIR) + QStringLiteral("/workshop-shots/create-picture-behind-text-print.png"));
    // Selected as a new item is.
    ASSERT_FALSE(box().getSelectedItemsArray().empty());
    EXPECT_EQ(dynamic_cast<IFieldObject*>(box().getSelectedItemsArray().front())->GetBaseField(), picture);
}

TEST_F(WorkshopCommands, APictureFromTheImageDialogJoinsThePoolFittedToTheLabelOnEveryLabel)
{
    open();
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("logo.png"));
    QImage logo(2000, 1000, QImage::Format_RGB32);
    logo.fill(Qt::black);
    ASSERT_TRUE(logo.save(file));
    QString startedIn, filter;
    // Stands in for the file dialog: it notes the start folder and the filter and returns the
    // prepared file at once, so the test does not wait for a user.
    TfrmWorkshop::SetPictureDialog([&](QWidget*, const QString&, const QString& folder, const QString& f) {
        startedIn = folder;
        filter = f;
        return file;
    });
    const int fields = def()->NumOfFields();
    // A new user has no pictures folder: the dialog starts at home, not in a
    // folder that is not there (its name would stand in the file name box).
    const QString pictures = QStandardPaths::writableLocation(QStandardPaths::PicturesLocation);
    // rmdir removes only an empty folder, so one with pictures in it stays, and the check below
    // then ends the test.
    QDir().rmdir(pictures);
    ASSERT_FALSE(QFileInfo(pictures).isDir());
    ed->Action(QStringLiteral("actAddImage"))->trigger();
    // The replacement holds references to local variables and is set on the class, so it is taken
    // out before they go out of scope.
    TfrmWorkshop::SetPictureDialog(nullptr);
    EXPECT_EQ(startedIn, QDir::homePath());
    EXPECT_TRUE(filter.startsWith(QStringLiteral("All (*.png *.jpg *.jpeg *.bmp)")));
    // The folder of the chosen file is remembered in the settings, not the folder the dialog
    // started in.
    EXPECT_EQ(ed->Settings().ImageFolder, dir.path());
    ASSERT_EQ(def()->NumOfFields(), fields + 1);
    TQzBaseField* picture = def()->FieldSet->FieldList.back();
    ASSERT_TRUE(dynamic_cast<TQzGraphicField*>(picture));
    // Pixels become millimetres at 96 per inch: 2000 by 1000 pixels are about 529.2 by 264.6 mm,
    // so the picture has to be fitted to the label.
    const workshop::TSizeMM want = workshop::FitPictureMM({2000 * 25.4 / 96, 1000 * 25.4 / 96}, 0.5,
                                                          {def()->muWidth / 1000.0, def()->muHeight / 1000.0});
    // The conversion to whole thousandths cuts off the fraction, so the expected width is cut the
    // same way.
    EXPECT_EQ(picture->muWidth(), int32_t(want.Width * 1000));
    EXPECT_EQ(picture->muHeight(), def()->muHeight) << "as tall as the label";
    EXPECT_EQ(picture->muLeft(), 0);
    EXPECT_EQ(itemsOf(picture).size(), size_t(ed->LabelsPerPage()));
    shot(QStringLiteral("create-picture"));
    // A missing file adds nothing.
    ed->AddImageItem(dir.filePath(QStringLiteral("gone.png")));
    EXPECT_EQ(def()->NumOfFields(), fields + 1);
}

} // namespace
