// The designer's object list: what it lists (each item once, twins once,
// per label group), how it finds a re-created item, its output of a data
// field's lines with the header's colour and fitted font, and its layer
// buttons checked on the printed label's pixels.
#include "designer/ui/DesignBoxWidget.h"
#include "designitems/DesignBoxHelper.h"
#include "designitems/Design_Ridurado_Functions.h"
#include "designitems/Design_Ridurado_Items.h"
#include "document/BarCodeField.h"
#include "document/LabSet.h"
#include "document/TextField.h"
#include "foundation/ui/StringGrid.h"
#include "platform/json/Json.h"
#include "tests/barcodes/Decode2D.h"
#include "tests/workshop-ui/WorkshopHostFixture.h"
#include "tests/workshop-ui/WorkshopLayerSupport.h"
#include "workshop/frmWorkshopObjectList.h"
#include "workshop/model/WorkshopObjectList.h"

#include <QAction>
#include <QLabel>
#include <QScrollBar>
#include <QTreeWidget>

#include <gtest/gtest.h>

using namespace workshop;

namespace {

TEST(ObjectListRules, LayerKindsDoWhatTheirCaptionsSay)
{
    // The list's send to back (0) is LayerCommand's send to back (3), and so on.
    const std::pair<int, int> cases[] = {{olSendToBack, 3}, {olSendBackward, 2}, {olBringForward, 1},
                                         {olBringToFront, 0}, {4, -1}, {-1, -1}};
    for (auto [kind, command] : cases)
        EXPECT_EQ(LayerCommandOfListKind(kind), command) << kind;
}

TEST(ObjectListRules, TextsOfAnEntry)
{
    struct Case {
        const char* json;
        const char* description;
        const char* selected;
        int colour;
    } cases[] = {
        {R"({"itemName":"Data field 1","classDescription":"Text","buildIndex":0,"listIndex":1,"rowIndex":9})",
         "Text", "Build 1 - List 2 - Data field 1 (Text)", 1},
        {R"({"itemName":"Title","classDescription":"Fixed text","isHeader":true,"inHeader":false})",
         "Fixed text - Header", "Title (Fixed text)", -1},
        {R"({"itemName":"Logo","inHeader":true,"rowIndex":-1})", "Header", "Logo", -1},
        {R"({"itemName":"Row","rowIndex":16})", "", "Row", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.json);
        const plat::JsonObject json = plat::JsonObject::parse(QString::fromUtf8(c.json));
        EXPECT_EQ(EntryDescription(json), QString::fromUtf8(c.description));
        EXPECT_EQ(ObjectListSelectedText(json), QString::fromUtf8(c.selected));
        EXPECT_EQ(OutputHeaderColourIndex(json), c.colour);
    }
    EXPECT_EQ(OutputHeaderText(QStringLiteral("Data field 1"), 1), QStringLiteral("Data field 1 - 1 label"));
    EXPECT_EQ(OutputHeaderText(QStringLiteral("Data field 1"), 250), QStringLiteral("Data field 1 - 250 labels"));
}

class WorkshopObjectListTest : public wstest::HostedDesignerTest {
protected:
    TDesignBoxWidget& box() { return ed->DesignBox(); }
    TLabelDefinition* def() { return job->Labelset->GetLabelDefinition(0); }
    TfrmWorkshopObjectList& list() { return *ed->ObjectList(); }
    TQzBaseField* fieldOfClass(bool barcode)
    {
        for (int i = 0; i < def()->NumOfFields(); ++i) {
            TQzBaseField* f = def()->FieldSet->getField(i);
            if ((dynamic_cast<TQzBarCodeField*>(f) != nullptr) == barcode && !f->CounterName().isEmpty())
                return f;
        }
        return nullptr;
    }
    TDesignBoxItemArray itemsOf(const TQzBaseField* field)
    {
        TDesignBoxItemArray r;
        for (TDesignBoxBaseItem* i : TDesignBoxHelper::GetItemsOfField(box(), field))
            if (i->Visible())
                r.push_back(i);
        return r;
    }
    void selectOnly(TDesignBoxBaseItem* item)
    {
        box().Items().DeselectAll();
        item->SetSelected(true);
        ed->SelectItem(item, false);
    }
    // The entries naming a job field.
    int entriesOf(const TQzBaseField* field)
    {
        int n = 0;
        for (QTreeWidgetItem* e : list().Entries())
            n += e->parent() && field &&
                 list().lvObjects->indexOfTopLevelItem(e->parent()) >= 0 &&
                 e->text(0).toLongLong() > 0 && entryField(e) == field->UserName();
        return n;
    }
    QString entryField(QTreeWidgetItem* e)
    {
        for (TDesignBoxBaseItem* i : box().Items())
            if (QString::number(i->ItemID()) == e->text(0))
                if (auto* f = dynamic_cast<IFieldObject*>(i); f && f->GetBaseField())
                    return f->GetBaseField()->UserName();
        return QString();
    }
};

TEST_F(WorkshopObjectListTest, EachFieldOnceInTheGroupOfTheFirstLabelItLiesOn)
{
    open(250);
    ASSERT_NE(ed->ObjectList(), nullptr);
    TQzBaseField* text = fieldOfClass(false);
    TQzBaseField* barcode = fieldOfClass(true);
    // The current build's one list: one group, the label and its two fields.
    ed->UpdateObjectList();
    ASSERT_EQ(list().lvObjects->topLevelItemCount(), 1);
    EXPECT_EQ(list().Entries().size(), 3u);
    EXPECT_EQ(entriesOf(text), 1);
    EXPECT_EQ(entriesOf(barcode), 1);
    // Every label of the page as a container: the twins on the other labels
    // are the same fields, listed once, in the first label's group.
    TDesignBoxItemArray bricks = TDesignBoxHelper::GetLabelBricks(box(), false);
    TDesignBoxItemArrayHelper::SortByPosition(bricks, TDesignOrientation::doVert);
    ASSERT_GT(bricks.size(), 2u);
    // The first label's text stretched over the second label too.
    TDesignBoxBaseItem* first = nullptr;
    for (TDesignBoxBaseItem* i : itemsOf(text))
        if (dynamic_cast<IFieldObject*>(i)->GetContainer() == bricks[0])
            first = i;
    ASSERT_NE(first, nullptr);
    first->SetConstraintMode(TConstraintMode::cmNone);
    SetItemMuBounds(first, first->muPos().x, first->muPos().y,
                    bricks[1]->muPos().x + bricks[1]->muSize().cx - first->muPos().x, first->muSize().cy);
    ASSERT_TRUE(IntersectRect(first->RectPixels(), bricks[1]->RectPixels()));
    list().UpdateFrom(box(), {bricks[0], bricks[1], bricks[2]});
    EXPECT_EQ(list().lvObjects->topLevelItemCount(), 3);
    EXPECT_EQ(entriesOf(text), 1);
    EXPECT_EQ(entriesOf(barcode), 1);
    EXPECT_EQ(list().lvObjects->topLevelItem(0)->childCount(), 3);
    // The label definition is listed once too: the other labels' groups are empty.
    EXPECT_EQ(list().lvObjects->topLevelItem(1)->childCount(), 0);
    EXPECT_EQ(list().lvObjects->topLevelItem(2)->childCount(), 0);
}

TEST_F(WorkshopObjectListTest, ARecreatedItemIsFoundByItsFieldAndItsDataShow)
{
    open(250);
    TQzBaseField* text = fieldOfClass(false);
    selectOnly(itemsOf(text).front());
    QTreeWidgetItem* chosen = list().ChosenEntry();
    ASSERT_NE(chosen, nullptr);
    const QString oldID = chosen->text(0);
    // The data stream: one line per label, numbered; header in build colour 1.
    EXPECT_TRUE(list().grdOutput->isVisibleTo(&list()));
    EXPECT_FALSE(list().lblNoData->isVisibleTo(&list()));
    EXPECT_EQ(list().grdOutput->RowCount(), 250);
    EXPECT_EQ(list().grdOutput->Cell(0, 0), QStringLiteral("1"));
    EXPECT_EQ(list().pnlOutputHeader->text(), WorkshopItemName(*itemsOf(text).front()) + QStringLiteral(" - 250 labels"));
    EXPECT_EQ(list().pnlOutputHeader->palette().color(QPalette::Window), QColor(244, 164, 96));
    EXPECT_EQ(list().SelectedText(), QStringLiteral("Build 1 - List 1 - %1 (%2)")
                                         .arg(WorkshopItemName(*itemsOf(text).front()),
                                              list().Entries().empty() ? QString() : QStringLiteral("Data field")))
        << list().SelectedText().toStdString();
    // Laid out again, the items are new: the entry follows by the field's name.
    ed->RefreshPage(false);
    TDesignBoxBaseItem* fresh = itemsOf(text).front();
    ASSERT_NE(QString::number(fresh->ItemID()), oldID);
    list().SetSelected(fresh);
    ASSERT_EQ(list().ChosenEntry(), chosen);
    EXPECT_EQ(chosen->text(0), QString::number(fresh->ItemID()));
    EXPECT_EQ(list().Entries().size(), 3u);
    ed->pnlDesign->Open(false);
    QTest::qWait(50);
    EXPECT_TRUE(list().isVisible());
    // The list as tall as its rows: the group, the label and its two fields.
    EXPECT_EQ(list().lvObjects->verticalScrollBar()->maximum(), 0) << list().lvObjects->height();
    window->grab().save(wstest::ShotPath(QStringLiteral("object-list-data-field")));
    // Choosing the entry selects the new item on the canvas.
    list().ClearSelected();
    box().Items().DeselectAll();
    chosen->setSelected(true);
    EXPECT_TRUE(fresh->Selected());
}

TEST_F(WorkshopObjectListTest, AFixedTextShowsTheHintAndTheHeaderFitsItsWidth)
{
    open(250);
    ed->AddFixedText(nullptr, false);
    TDesignBoxBaseItem* fixed = box().getSelectedItemsArray().front();
    ed->UpdateObjectList();
    selectOnly(fixed);
    ASSERT_NE(list().ChosenEntry(), nullptr);
    EXPECT_FALSE(list().grdOutput->isVisibleTo(&list()));
    EXPECT_TRUE(list().lblNoData->isVisibleTo(&list()));
    EXPECT_EQ(list().lblNoData->text(), QStringLiteral("A data stream will show here when a data field is selected"));
    // The header: the window's face in bold while it fits, then the narrow
    // face, then regular weight.
    QLabel* header = list().pnlOutputHeader;
    header->setText(QStringLiteral("Build 1 List 1 Data field with a long name - 250 labels"));
    QFont bold = list().font();
    bold.setBold(true);
    QFont narrow = bold;
    narrow.setFamily(QStringLiteral("Arial Narrow"));
    const int wide = QFontMetrics(bold).horizontalAdvance(header->text());
    const int slim = QFontMetrics(narrow).horizontalAdvance(header->text());
    ASSERT_LT(slim, wide);
    const int chrome = header->width() - header->contentsRect().width() + 2 * header->margin();
    struct Case {
        int room;
        bool narrowFace, boldWeight;
    } cases[] = {{wide + 10, false, true}, {(wide + slim) / 2, true, true}, {slim - 10, true, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.room);
        header->setFixedWidth(c.room + chrome);
        list().FitHeaderFont();
        EXPECT_EQ(header->font().family() == QStringLiteral("Arial Narrow"), c.narrowFace);
        EXPECT_EQ(header->font().bold(), c.boldWeight);
    }
}

// The layer buttons on a red fixed text laid over the barcode: in front the
// barcode covers the text and reads, at the back the text shows.
TEST_F(WorkshopObjectListTest, LayerButtonsMoveTheFieldAsTheirCaptionsSay)
{
    open(250);
    TQzBaseField* barcode = fieldOfClass(true);
    ed->AddFixedText(nullptr, false);
    TDesignBoxBaseItem* item = box().getSelectedItemsArray().front();
    auto* text = dynamic_cast<TQzTextField*>(dynamic_cast<IFieldObject*>(item)->GetBaseField());
    ASSERT_NE(text, nullptr);
    wstest::LayRedTextOver(*text, *barcode);
    ed->RefreshPage(false);
    const auto press = [&](QAction* button) {
        selectOnly(itemsOf(barcode).front());
        button->trigger();
    };
    const auto position = [&] {
        const auto& fields = def()->FieldSet->FieldList;
        return int(std::find(fields.begin(), fields.end(), barcode) - fields.begin());
    };
    press(list().actBringToFront);
    const int front = position();
    const QImage inFront = wstest::PrintedFirstLabel(*job);
    EXPECT_EQ(decode2d::ZxingCode128Texts(inFront), QStringList{QStringLiteral("1")});
    press(list().actSendToBack);
    const int back = position();
    const QImage behind = wstest::PrintedFirstLabel(*job);
    const int covered = wstest::RedPixels(inFront), shown = wstest::RedPixels(behind);
    EXPECT_GT(shown, 500) << "at the back, the text is drawn over the bars";
    EXPECT_LT(covered * 10, shown) << "in front, the barcode covers the text";
    ASSERT_NE(front, back);
    const int towardsFront = front < back ? -1 : 1;
    press(list().actBringForward);
    EXPECT_EQ(position(), back + towardsFront) << "one place towards the front";
    press(list().actSendBackward);
    EXPECT_EQ(position(), back) << "one place towards the back";
}

} // namespace
