// The label designer's canvas interaction on the developers' sample: a click
// on an empty part of a label makes it current, the dimension edits follow a
// drag only on the Size && Position page, the page size reaches the job, the
// object list's handlers, shapes and texts drawn with the mouse (a job field
// on every label of the build), pasted pictures without a file, dropped
// pictures, the paste filter, and the custom division edits.
#include "designer/DesignBoxPicture.h"
#include "designer/ui/DesignBoxWidget.h"
#include "designitems/DesignBoxHelper.h"
#include "designitems/Design_Ridurado_Barcodes.h"
#include "designitems/Design_Ridurado_Items.h"
#include "document/CNTSet.h"
#include "document/GraphicField.h"
#include "document/GraphicPool.h"
#include "document/JobSet.h"
#include "document/LabSet.h"
#include "document/ShapeFields.h"
#include "document/TextField.h"
#include "editing/BuildSettingsControls.h"
#include "editing/DataEntry.h"
#include "editing/EditingClasses.h"
#include "foundation/Features.h"
#include "foundation/regutils.h"
#include "foundation/ui/Confirm.h"
#include "foundation/ui/Ribbon.h"
#include "platform/rtl/Exception.h"
#include "tests/workshop-ui/WorkshopDataEntryTest.h"
#include "tools/qv-job/JobTool.h"
#include "workshop/WorkshopClasses.h"
#include "workshop/frmWorkshop.h"
#include "workshop/model/WorkshopDrawing.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QDoubleSpinBox>
#include <QMouseEvent>
#include <QScrollBar>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

namespace {

// Adds synthetic mouse input and label lookups to the data entry fixture. The helpers take points
// in page pixels and mouse() turns them into viewport coordinates, so a test can work from
// RectPixels() without regard to scrolling.
class WorkshopCanvas : public wstest::WorkshopDataEntryTest {
protected:
    // Leaves out header bricks and bricks without data, so an index into the result counts data
    // labels only, in the order GetLabelBricks gives them.
    std::vector<TDesignLabelBrick*> labels()
    {
        std::vector<TDesignLabelBrick*> r;
        for (TDesignBoxBaseItem* i : TDesignBoxHelper::GetLabelBricks(box(), false))
            if (auto* l = dynamic_cast<TDesignLabelBrick*>(i); l && l->isDataLabel() && !l->GetisHeader())
                r.push_back(l);
        return r;
    }
    // A page point (pixels at the zoom) inside the label on no selectable item.
    QPoint emptyPointOf(TDesignBoxBaseItem* label)
    {
        // Walks a grid of 2 pixels row by row from the top left, staying 2 pixels inside the
        // border, and returns the first point that is free.
        const TRect r = label->RectPixels();
        for (int32_t y = r.Top + 2; y < r.Bottom - 2; y += 2)
            for (int32_t x = r.Left + 2; x < r.Right - 2; x += 2) {
                bool free = true;
                // One selectable item under the point rules it out. Items without canSelect may
                // lie there.
                for (TDesignBoxBaseItem* i : box().Items().ItemsAtPos(x, y))
                    free = free && !i->HasOption(TItemOption::canSelect);
                if (free)
                    return {x, y};
            }
        // ADD_FAILURE marks the test as failed but lets it run on, since the fatal ASSERT macros
        // cannot be used in a function that returns a value. The caller then continues with the
        // point (0, 0).
        ADD_FAILURE() << "no empty point on the label";
        return {};
    }
    // Adds the page's offset on the canvas and takes off what is scrolled away: page x 100 with an
    // offset of 20 and the scroll bar at 50 becomes viewport x 70.
    QPoint toViewport(QPoint page)
    {
        const TPoint off = box().PageOffset();
        return {page.x() + off.x - box().horizontalScrollBar()->value(),
                page.y() + off.y - box().verticalScrollBar()->value()};
    }
    // As Qt defines them, button is the one that changed and held the ones down after the event. A
    // left press has it in both, a move only in held, a release only in button.
    void mouse(QEvent::Type type, QPoint page, Qt::MouseButton button, Qt::MouseButtons held)
    {
        const QPointF at = toViewport(page);
        QMouseEvent e(type, at, box().viewport()->mapToGlobal(at), button, held, Qt::NoModifier);
        // sendEvent delivers at once, so the canvas has handled the event when this returns.
        QApplication::sendEvent(box().viewport(), &e);
    }
    // The move to the midpoint gives the canvas a path instead of one jump: from (10, 10) to (30,
    // 50) it sees (20, 30) first.
    void drag(QPoint from, QPoint to)
    {
        mouse(QEvent::MouseButtonPress, from, Qt::LeftButton, Qt::LeftButton);
        mouse(QEvent::MouseMove, (from + to) / 2, Qt::NoButton, Qt::LeftButton);
        mouse(QEvent::MouseMove, to, Qt::NoButton, Qt::LeftButton);
        mouse(QEvent::MouseButtonRelease, to, Qt::LeftButton, Qt::NoButton);
        // Handles what the release has posted before the test looks at fields and selection.
        QApplication::processEvents();
    }
    void click(QPoint page)
    {
        mouse(QEvent::MouseButtonPress, page, Qt::LeftButton, Qt::LeftButton);
        mouse(QEvent::MouseButtonRelease, page, Qt::LeftButton, Qt::NoButton);
        QApplication::processEvents();
    }
    // The fields of the definition that are not among before.
    std::vector<TQzBaseField*> newFields(const std::vector<TQzBaseField*>& before)
    {
        // Compares pointers, so before must be a copy made ahead of the action: a reference to
        // FieldList would grow along and nothing would look new. It covers the first label
        // definition only, so a field added to the second list's label is not found.
        std::vector<TQzBaseField*> r;
        for (TQzBaseField* f : def()->FieldSet->FieldList)
            if (std::find(before.begin(), before.end(), f) == before.end())
                r.push_back(f);
        return r;
    }

};

// On a page of two lists the label clicked decides the current brick, list and build, and through
// them the label definition that gets the next new item.
TEST_F(WorkshopCanvas, AClickOnAnEmptyPartOfALabelMakesItsLabelAndListCurrent)
{
    open(true);
    // The sample puts every tenth position on its second list.
    TDesignLabelBrick* second = nullptr;
    TDesignLabelBrick* first = nullptr;
    for (TDesignLabelBrick* l : labels()) {
        if (l->GetListIndex() == 1 && !second)
            second = l;
        // A data index above 3 keeps this pick off the first few labels, so clicking it is not
        // simply a return to the first one.
        if (l->GetListIndex() == 0 && l->GetDataIndex() > 3 && !first)
            first = l;
    }
    ASSERT_TRUE(first && second);
    // List 0 must be current at the start, or the switch to list 1 below would prove nothing.
    ASSERT_EQ(ed->CurrentListIndex(), 0);
    click(emptyPointOf(second));
    EXPECT_EQ(ed->CurrentBrick(), second);
    EXPECT_EQ(ed->CurrentListIndex(), 1);
    EXPECT_EQ(ed->CurrentBuild(), 1);
    click(emptyPointOf(first));
    EXPECT_EQ(ed->CurrentBrick(), first);
    EXPECT_EQ(ed->CurrentListIndex(), 0);
    // A click on a field leaves the label to the selection: the field's own.
    TDesignBoxBaseItem* field = nullptr;
    // The loop has no break, so the last match on the label is the one clicked.
    for (TDesignBoxBaseItem* i : TDesignBoxHelper::GetFieldItems(box(), false))
        if (i->Visible() && i->HasOption(TItemOption::canSelect) && container(i) == second)
            field = i;
    ASSERT_NE(field, nullptr);
    const TRect r = field->RectPixels();
    click({(r.Left + r.Right) / 2, (r.Top + r.Bottom) / 2});
    EXPECT_TRUE(field->Selected());
    EXPECT_EQ(ed->CurrentBrick(), second);
    EXPECT_EQ(ed->CurrentListIndex(), 1);

    // What follows: the next new items go to the label clicked last (the
    // page is laid out anew after each, so the label is looked up again).
    const auto secondList = [this] {
        // Finds the first brick of list 1 among the bricks that exist now, because a pointer kept
        // from before a new layout may be stale.
        for (TDesignLabelBrick* l : labels())
            if (l->GetListIndex() == 1)
                return l;
        // The cast gives both return statements the same type. With a bare nullptr the lambda's
        // return type could not be deduced.
        return static_cast<TDesignLabelBrick*>(nullptr);
    };
    click(emptyPointOf(second));
    TLabelDefinition* tenth = job->Labelset->GetLabelDefinition(1);
    // Both counts are kept, so an item that lands on the wrong list's label shows up as a change
    // of firstFields.
    const int tenthFields = tenth->NumOfFields(), firstFields = def()->NumOfFields();
    ed->AddFixedText(nullptr, false);
    ASSERT_EQ(tenth->NumOfFields(), tenthFields + 1) << "the fixed text is on the second list's label";
    EXPECT_EQ(def()->NumOfFields(), firstFields);
    dynamic_cast<TQzTextField*>(tenth->FieldSet->FieldList.front())->SetFixedText(QStringLiteral("T"));
    ed->RefreshPage(false);
    click(emptyPointOf(secondList()));
    ed->AddNewDataField(0);
    // Counted from before both additions: one fixed text and one data field make + 2.
    EXPECT_EQ(tenth->NumOfFields(), tenthFields + 2) << "so is the data field";
    EXPECT_EQ(def()->NumOfFields(), firstFields);
}

// The handlers are called directly with a distance, without a mouse, so the active ribbon page is
// all that differs between the two moves.
TEST_F(WorkshopCanvas, TheDimensionEditsFollowADragOnlyOnTheSizeAndPositionPage)
{
    open();
    TDesignBoxBaseItem* item = itemsOf(def()->FieldSet->getField(0)).front();
    box().Items().DeselectAll();
    item->SetSelected(true);
    ed->SelectItem(item, false);
    ed->Ribbon1->SetActivePage(ed->pageDesign);
    const double left = ed->PropertyPanel().edtLeft->value();
    // The handler is called by hand below, so the test has to stop here if none is set.
    ASSERT_TRUE(box().OnMovingItems);
    box().OnMovingItems(&box(), {item}, TPointF{5, 0});
    EXPECT_DOUBLE_EQ(ed->PropertyPanel().edtLeft->value(), left);
    ed->Ribbon1->SetActivePage(ed->pageObjectProps);
    box().OnMovingItems(&box(), {item}, TPointF{5, 0});
    // The result is left + 5 and not left + 10: the distance is added to the item's unchanged
    // place, and the first call left the edit alone.
    EXPECT_NEAR(ed->PropertyPanel().edtLeft->value(), left + 5, 0.01);
    const double width = ed->PropertyPanel().edtWidth->value();
    box().OnSizingItems(&box(), {item}, TPointF{3, 0});
    EXPECT_NEAR(ed->PropertyPanel().edtWidth->value(), width + 3, 0.01);
}

// Checks both directions: from the canvas page to the job and the edit, then from the edit back to
// the job and the canvas.
TEST_F(WorkshopCanvas, APageThatGrowsTakesTheJobsPaperAndTheRollWidthAlong)
{
    open();
    const int32_t height = job->PapermuHeight();
    // The canvas takes millimetres and the job keeps micrometres, so 250 here has to arrive as
    // 250000 once the resize handler has run.
    box().SetPageWidthMM(250);
    ed->HandleDesignBoxPageResize();
    EXPECT_EQ(job->PapermuWidth(), 250000);
    // Only the width was changed, so the job's height has to stay as it was.
    EXPECT_EQ(job->PapermuHeight(), height);
    ASSERT_NE(ed->spinPageWidth, nullptr);
    EXPECT_EQ(ed->spinPageWidth->value(), 250);
    // The roll width typed: the job and the page follow, the design is changed.
    ed->spinPageWidth->setValue(230);
    // setValue signals a change only when the value differs, which 230 after 250 does, so the job
    // holds 230000 by now.
    EXPECT_EQ(job->PapermuWidth(), 230000);
    EXPECT_EQ(box().PageWidthMM(), 230);
    EXPECT_TRUE(ed->DesignModified());
    // Not on this sheet stock: the roll width stays out of sight.
    EXPECT_TRUE(ed->spinPageWidth->isHidden());
}

// The calls go straight to the data entry's handlers, with item identifiers where the selection is
// concerned, and need no click in the list itself.
TEST_F(WorkshopCanvas, TheObjectListsHandlersSelectFillDeleteAndLayer)
{
    open();
    TQzBaseField* text = def()->FieldSet->getField(0);
    const TDesignBoxItemArray texts = itemsOf(text);
    // Three labels are needed: the items on the second and third are selected together, and the
    // one on the first is moved and deleted later.
    ASSERT_GE(texts.size(), 3u);
    ed->ObjectListSelect({texts[1]->ItemID(), texts[2]->ItemID()});
    EXPECT_EQ(box().getSelectedItemsArray(), (TDesignBoxItemArray{texts[1], texts[2]}));
    EXPECT_EQ(ed->CurrentBaseField(), text);
    // With two items selected, the first identifier passed decides which label becomes current.
    EXPECT_EQ(ed->CurrentBrick(), container(texts[1]));
    EXPECT_FALSE(ed->DontSetObjectList()) << "the flag holds only during the selection";
    // Identifiers of nothing selectable select nothing.
    ed->ObjectListSelect({-5});
    EXPECT_TRUE(box().getSelectedItemsArray().empty());

    // The stale entry shows that the list is replaced and not added to: a job of 250 labels must
    // give 250 values, not 251.
    QStringList values{QStringLiteral("stale")};
    ed->ObjectListGetData(text->CounterName(), values);
    ASSERT_EQ(values.size(), 250);
    EXPECT_EQ(values.front(), QStringLiteral("1"));
    EXPECT_EQ(values.back(), QStringLiteral("250"));
    ed->ObjectListGetData(QStringLiteral("no such counter"), values);
    // An unknown counter has to empty the list, or the 250 values of the previous call would pass
    // for its data.
    EXPECT_TRUE(values.isEmpty());

    // A layer move from the list, then delete (kind 2); other kinds do nothing.
    ed->ObjectListSelect({texts[0]->ItemID()});
    // Move 3 takes the field to the end of FieldList, whichever of its items on the page was
    // passed.
    ed->ObjectListLayerEvent(texts[0], 3);
    EXPECT_EQ(def()->FieldSet->FieldList.back(), text);
    // A null item is refused with an exception, so a caller has to have an item before it asks for
    // a move.
    EXPECT_THROW(ed->ObjectListLayerEvent(nullptr, 4), plat::Exception);
    const int fields = def()->NumOfFields();
    // The item is taken from the selection again instead of from texts, because those pointers may
    // not survive the layout that follows a move.
    TDesignBoxBaseItem* selected = box().getSelectedItemsArray().front();
    ed->ObjectListObjectEvent(selected, 1);
    EXPECT_EQ(def()->NumOfFields(), fields);
    // Cleared so that the count below holds the question asked by the delete alone.
    prompts.clear();
    ed->ObjectListObjectEvent(selected, 2);
    EXPECT_EQ(prompts.size(), 1u);
    EXPECT_EQ(def()->NumOfFields(), fields - 1);
}

// One drag makes one field in the job and one item for it on each label of the page. The second
// half draws outside the labels, where the first data label has to take the new field.
TEST_F(WorkshopCanvas, AStarDrawnOnALabelIsAJobFieldOnEveryLabelOfTheBuild)
{
    open();
    std::vector<TQzBaseField*> before = def()->FieldSet->FieldList;
    QAction* star = ed->Action(QStringLiteral("actStar"));
    ASSERT_NE(star, nullptr);
    star->trigger();
    ASSERT_TRUE(star->isChecked());
    EXPECT_EQ(box().Mode(), TDesignBoxMode::dbmDraw);
    EXPECT_EQ(box().DrawClass(), QStringLiteral("TDesignStarField"));
    // The seventh label, so that a star put on the first label by default would be noticed below.
    TDesignLabelBrick* label = labels().at(6);
    const TRect r = label->RectPixels();
    // The drag covers the second quarter of the width and the middle half of the height: on a
    // label of 200 by 80 pixels it runs from (50, 20) to (100, 60) within the label.
    const QPoint from(r.Left + r.Width() / 4, r.Top + r.Height() / 4);
    const QPoint to(r.Left + r.Width() / 2, r.Top + r.Height() * 3 / 4);
    drag(from, to);
    const std::vector<TQzBaseField*> made = newFields(before);
    ASSERT_EQ(made.size(), 1u);
    auto* field = dynamic_cast<TQzStarField*>(made.front());
    ASSERT_NE(field, nullptr) << made.front()->className().toStdString();
    EXPECT_FALSE(star->isChecked()) << "the tool is released";
    EXPECT_EQ(box().Mode(), TDesignBoxMode::dbmSelect);
    // The star's place relative to its label, as drawn.
    const double mmPerPx = label->WidthMM() / r.Width();
    EXPECT_NEAR(field->muLeft() / 1000.0, (from.x() - r.Left) * mmPerPx, 0.5);
    EXPECT_NEAR(field->muTop() / 1000.0, (from.y() - r.Top) * mmPerPx, 0.5);
    EXPECT_NEAR(field->muWidth() / 1000.0, (to.x() - from.x()) * mmPerPx, 0.5);
    const TDesignBoxItemArray copies = itemsOf(field);
    EXPECT_EQ(copies.size(), size_t(ed->LabelsPerPage()));
    for (TDesignBoxBaseItem* i : copies) {
        EXPECT_TRUE(dynamic_cast<TDesignStarField*>(i));
        // The field's place counts from its label and the item's from the page, so the label's
        // position is taken off. Both are in micrometres and must agree exactly on every copy.
        EXPECT_EQ(i->muPos().x - container(i)->muPos().x, field->muLeft());
        EXPECT_EQ(i->muPos().y - container(i)->muPos().y, field->muTop());
    }
    ASSERT_EQ(box().getSelectedItemsArray().size(), 1u);
    EXPECT_EQ(container(box().getSelectedItemsArray().front()), label) << "the star on the label drawn on is selected";
    EXPECT_TRUE(ed->DesignModified());
    shot(QStringLiteral("draw-star"));

    // Drawn beside every label, it goes on the first data label.
    before = def()->FieldSet->FieldList;
    ed->Action(QStringLiteral("actRectangle"))->trigger();
    TDesignLabelBrick* firstLabel = labels().front();
    // The drag ends 8 pixels left of and above the first label and starts 6 pixels further out:
    // with the label at (40, 40) it runs from (26, 26) to (32, 32) and touches no label.
    const QPoint corner(firstLabel->RectPixels().Left - 8, firstLabel->RectPixels().Top - 8);
    ASSERT_TRUE(corner.x() > 2 && corner.y() > 2) << "the page has a margin";
    drag(corner - QPoint(6, 6), corner);
    // The list was copied again after the star, so the rectangle is the only new field here.
    const std::vector<TQzBaseField*> rect = newFields(before);
    ASSERT_EQ(rect.size(), 1u);
    EXPECT_TRUE(dynamic_cast<TQzRectangleField*>(rect.front()));
    ASSERT_EQ(box().getSelectedItemsArray().size(), 1u);
    EXPECT_EQ(container(box().getSelectedItemsArray().front()), firstLabel);
}

// An item drawn wholly beside its label is kept on it, where the label
// prints it: left beside it, the data entry's next layout would wrap it to
// another place of the label, and the page would print it off the label.
TEST_F(WorkshopCanvas, AnItemDrawnBesideItsLabelIsKeptOnIt)
{
    open();
    // One pass for a shape and one for a text, which opens an editor as soon as it is drawn.
    for (const char* tool : {"actRectangle", "actDrawFixedText"}) {
        const std::vector<TQzBaseField*> before = def()->FieldSet->FieldList;
        ed->Action(QLatin1String(tool))->trigger();
        // Looked up on each pass, since the field added by the pass before may have led to new
        // bricks.
        TDesignLabelBrick* first = labels().front();
        const TRect r = first->RectPixels();
        // With the label at (20, 20) the drag runs from (12, 12) to (17, 17), wholly outside it.
        // The check below keeps its start on the page.
        const QPoint corner(r.Left - 3, r.Top - 3);
        ASSERT_TRUE(corner.x() > 5 && corner.y() > 5) << "the page has a margin";
        drag(corner - QPoint(5, 5), corner);
        // Ends the editing a drawn text begins with, so that the field is examined in its final
        // state.
        box().HideEditor(false);
        const std::vector<TQzBaseField*> made = newFields(before);
        ASSERT_EQ(made.size(), 1u) << tool;
        TQzBaseField* field = made.front();
        // Together the four bounds keep the whole field on the label: on one 100000 wide, a field
        // 20000 wide may start anywhere from 0 to 80000.
        EXPECT_GE(field->muLeft(), 0) << tool;
        EXPECT_GE(field->muTop(), 0) << tool;
        EXPECT_LE(field->muLeft() + field->muWidth(), def()->muWidth) << tool;
        EXPECT_LE(field->muTop() + field->muHeight(), def()->muHeight) << tool;
        for (TDesignBoxBaseItem* i : itemsOf(field)) {
            // The copies must follow the corrected place of the field. An item left where it was
            // drawn would show something else than the job holds.
            EXPECT_EQ(i->muPos().x - container(i)->muPos().x, field->muLeft()) << tool;
            EXPECT_EQ(i->muPos().y - container(i)->muPos().y, field->muTop()) << tool;
        }
    }
}

TEST_F(WorkshopCanvas, ADrawnTextIsAFixedTextEditedInPlaceOnEveryLabel)
{
    open();
    // On a turned label the text turns with it.
    def()->SetRotation(180);
    const std::vector<TQzBaseField*> before = def()->FieldSet->FieldList;
    ed->Action(QStringLiteral("actDrawFixedText"))->trigger();
    EXPECT_EQ(box().DrawClass(), QStringLiteral("TDesignFixedText"));
    const TRect r = labels().front()->RectPixels();
    drag({r.Left + 10, r.Top + 4}, {r.Left + r.Width() / 2, r.Top + r.Height() / 3});
    const std::vector<TQzBaseField*> made = newFields(before);
    ASSERT_EQ(made.size(), 1u);
    auto* text = dynamic_cast<TQzTextField*>(made.front());
    ASSERT_NE(text, nullptr);
    EXPECT_TRUE(text->CounterName().isEmpty()) << "a fixed text has no data";
    EXPECT_EQ(text->Rotation(), 180);
    EXPECT_EQ(itemsOf(text).size(), size_t(ed->LabelsPerPage()));
    EXPECT_EQ(box().Mode(), TDesignBoxMode::dbmEditing) << "the text is typed at once";
    // The keys go to whichever widget has the focus, so this step relies on the editor having
    // taken it when the drag ended.
    QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("Drawn"));
    shot(QStringLiteral("draw-fixed-text"));
    // Closing the editor with false keeps the typed text, which must then be in the field and in
    // its item on each label.
    box().HideEditor(false);
    EXPECT_EQ(text->FixedText(), QStringLiteral("Drawn"));
    for (TDesignBoxBaseItem* i : itemsOf(text))
        EXPECT_EQ(dynamic_cast<IFixedTextFieldObject*>(i)->GetFixedText(), QStringLiteral("Drawn"));
}

// The item holds pixels and no file name, while a picture field refers to its picture by file.
// AfterDrawOrPaste therefore has to write the file and name it in the field.
TEST_F(WorkshopCanvas, APastedPictureWithoutAFileIsKeptInATemporaryFileOfTheUserFolder)
{
    open();
    QImage picture(60, 30, QImage::Format_RGB32);
    picture.fill(Qt::red);
    auto* item = new TDesignGraphicFixed(&box());
    item->SetGraphic(picture);
    TDesignLabelBrick* label = labels().at(2);
    // Placed 1 mm inside the label's corner and 10 by 5 mm large, the same 2 to 1 shape as the
    // picture of 60 by 30 pixels.
    item->SetMuBounds(label->muPos().x + 1000, label->muPos().y + 1000, 10000, 5000);
    // The item has to be on the canvas already when AfterDrawOrPaste turns it into a field.
    box().Items().Append(item);
    const std::vector<TQzBaseField*> before = def()->FieldSet->FieldList;
    ed->AfterDrawOrPaste(item, false);
    const std::vector<TQzBaseField*> made = newFields(before);
    ASSERT_EQ(made.size(), 1u);
    auto* field = dynamic_cast<TQzGraphicField*>(made.front());
    ASSERT_NE(field, nullptr);
    const QString file = field->CounterName();
    EXPECT_EQ(field->WheelName(), file);
    EXPECT_EQ(QFileInfo(file).absolutePath(), QDir(GetUserDataFolder()).absolutePath());
    EXPECT_TRUE(QFileInfo(file).fileName().startsWith(QStringLiteral("Picture-")));
    // Reading the file back shows that it exists, is a valid image and has the full pixel size,
    // not the size on the label.
    EXPECT_EQ(QImage(file).size(), picture.size());
    EXPECT_TRUE(job->GraphicPool->Exists(TGraphicPool::PoolKey(file))) << "the picture joins the job";
    EXPECT_EQ(itemsOf(field).size(), size_t(ed->LabelsPerPage()));
    // A second one gets a file of its own, never a fixed name.
    auto* other = new TDesignGraphicFixed(&box());
    other->SetGraphic(picture);
    other->SetMuBounds(label->muPos().x + 1000, label->muPos().y + 1000, 10000, 5000);
    box().Items().Append(other);
    const std::vector<TQzBaseField*> before2 = def()->FieldSet->FieldList;
    ed->AfterDrawOrPaste(other, false);
    ASSERT_EQ(newFields(before2).size(), 1u);
    // Picture and place are the same as before, so only a new name keeps the two fields from
    // sharing one file.
    EXPECT_NE(newFields(before2).front()->CounterName(), file);
}

TEST_F(WorkshopCanvas, APictureDroppedOnALabelIsAddedToIt)
{
    open();
    QTemporaryDir dir;
    const QString png = dir.filePath(QStringLiteral("logo.png"));
    QImage picture(200, 100, QImage::Format_RGB32);
    picture.fill(Qt::blue);
    ASSERT_TRUE(picture.save(png));
    const std::vector<TQzBaseField*> before = def()->FieldSet->FieldList;
    ASSERT_TRUE(box().OnDropFiles);
    // With no selectable item under the point, the drop is aimed at the label itself and not at a
    // field on it.
    const QPoint at = emptyPointOf(labels().at(3));
    box().OnDropFiles(&box(), at.x(), at.y(), {png});
    const std::vector<TQzBaseField*> made = newFields(before);
    ASSERT_EQ(made.size(), 1u);
    EXPECT_TRUE(dynamic_cast<TQzGraphicField*>(made.front()));
    // In contrast to a pasted picture, the field names the dropped file where it lies.
    EXPECT_EQ(made.front()->CounterName(), png);
    // The message is evaluated only when the check fails, so front() is not called on an empty
    // vector.
    EXPECT_TRUE(prompts.empty()) << prompts.front();
}

TEST_F(WorkshopCanvas, ThePasteFilterDropsDataFieldsAndTurnsHeaderTextsIntoFixedTexts)
{
    open();
    TDesignBoxBaseItemList list(&box(), true);
    list.Append(new TDesignTextField(&box()));
    auto* header = new TDesignHeaderText(&box());
    header->SetText(QStringLiteral("HEADER"));
    list.Append(header);
    list.Append(new TDesignStarField(&box()));
    list.Append(new TDesignBarCodeField(&box()));
    ed->HandleBeforePasteItems(list);
    EXPECT_TRUE(prompts.empty());
    // Of four items two are left. The text and bar code data fields are gone, and the header,
    // which came before the star, is now behind it as a fixed text.
    ASSERT_EQ(list.Count(), 2);
    EXPECT_TRUE(dynamic_cast<TDesignStarField*>(list[0]));
    auto* fixed = dynamic_cast<TDesignFixedText*>(list[1]);
    ASSERT_NE(fixed, nullptr);
    // The header must be replaced by another item, not passed on as it was, with its text carried
    // over.
    EXPECT_FALSE(dynamic_cast<TDesignHeaderText*>(fixed));
    EXPECT_EQ(fixed->GetText(), QStringLiteral("HEADER"));

    // When nothing is left to paste the user is told so, while the mixed list above passed without
    // a message.
    TDesignBoxBaseItemList onlyData(&box(), true);
    onlyData.Append(new TDesignTextField(&box()));
    ed->HandleBeforePasteItems(onlyData);
    EXPECT_EQ(onlyData.Count(), 0);
    EXPECT_EQ(prompts, std::vector<std::string>{"There are no objects in the clipboard that can be pasted"});
}

TEST_F(WorkshopCanvas, OnAPageOfTwoListsNewItemsAndLayerMovesStayOnTheirOwnLabel)
{
    open(true);
    // Label numbers count within a list: both lists have a label 0.
    for (int list : {0, 1}) {
        // Looked up on each pass, because the first one adds a text and refreshes the page.
        TDesignLabelBrick* label = nullptr;
        for (TDesignLabelBrick* l : labels())
            if (!label && l->GetListIndex() == list)
                label = l;
        ASSERT_NE(label, nullptr);
        TDesignBoxBaseItem* field = nullptr;
        for (TDesignBoxBaseItem* i : TDesignBoxHelper::GetFieldItems(box(), false))
            if (!field && i->Visible() && container(i) == label)
                field = i;
        ASSERT_NE(field, nullptr);
        box().Items().DeselectAll();
        field->SetSelected(true);
        ed->SelectItem(field, false);
        // The selection has to be found again after the move. A search by label number alone could
        // end on label 0 of the other list, which is why the list index is checked.
        ed->LayerCommand(3);
        ASSERT_EQ(box().getSelectedItemsArray().size(), 1u) << "list " << list;
        TDesignBoxBaseItem* moved = box().getSelectedItemsArray().front();
        EXPECT_EQ(dynamic_cast<TDesignLabelBrick*>(container(moved))->GetListIndex(), list);
        ed->AddFixedText(nullptr, false);
        ASSERT_EQ(box().getSelectedItemsArray().size(), 1u) << "list " << list;
        TDesignBoxBaseItem* text = box().getSelectedItemsArray().front();
        EXPECT_TRUE(dynamic_cast<TDesignFixedText*>(text));
        EXPECT_EQ(dynamic_cast<TDesignLabelBrick*>(container(text))->GetListIndex(), list);
        // The current label must stay on the same list too, as it decides where the next new item
        // goes.
        EXPECT_EQ(ed->CurrentBrick()->GetListIndex(), list);
        // Typed, so that the next fixed text is a new one, not this one reused.
        dynamic_cast<TQzTextField*>(dynamic_cast<IFieldObject*>(text)->GetBaseField())->SetFixedText(QStringLiteral("L"));
        ed->RefreshPage(false);
    }
}

// Checks the two lookups behind drawing without a data entry: from an action's name to the item
// class it draws, and from an item to the class of its job field.
TEST(WorkshopDrawingRules, DrawActionsAndFieldClasses)
{
    EXPECT_EQ(workshop::DrawClassOfAction(QStringLiteral("actGround")), QStringLiteral("TDesignElectricalGroundField"));
    EXPECT_EQ(workshop::DrawClassOfAction(QStringLiteral("actDrawFixedText")), QStringLiteral("TDesignFixedText"));
    // An action that draws nothing gives an empty name, so a caller can tell it from a drawing
    // tool.
    EXPECT_TRUE(workshop::DrawClassOfAction(QStringLiteral("actCopy")).isEmpty());
    registerWorkshopClasses();
    // Declared before the cases, so that it is destroyed after the items that were built on it.
    TDesignBox box;
    const std::pair<std::unique_ptr<TDesignBoxBaseItem>, const char*> cases[] = {
        {std::make_unique<TDesignStarField>(&box), "TQzStarField"},
        {std::make_unique<TDesignLineField>(&box), "TQzLineFieldEx"},
        {std::make_unique<TDesignElectricalGroundField>(&box), "TQzElectricGroundField"},
        {std::make_unique<TDesignGraphicFixed>(&box), "TQzGraphicField"},
        {std::make_unique<TDesignBarCodeFixed>(&box), "TQzBarCodeField"},
        {std::make_unique<TDesignFixedText>(&box), "TQzTextField"},
        {std::make_unique<TDesignBoxItemTextBox>(&box), "TQzTextBox"},
        {std::make_unique<TDesignBoxItemRectangle>(&box), ""},
    };
    // The last case is a plain rectangle item with no job field class, for which the answer is an
    // empty string.
    for (const auto& c : cases)
        EXPECT_EQ(workshop::FieldClassOfItem(c.first.get()), QLatin1String(c.second)) << c.second;
}

class WorkshopCustomSplits : public WorkshopCanvas {
protected:
    // SetUp reads customSplit when it sets the features. The constructor runs before it, while an
    // assignment in the test body would come too late.
    WorkshopCustomSplits() { customSplit = true; }
};

// A change of rows takes effect at once. A change of columns waits for the answer, and a refusal
// has to restore both the division and the number in the edit.
TEST_F(WorkshopCustomSplits, RowsChangeWithoutAQuestionColumnsAskFirst)
{
    open();
    ASSERT_NE(ed->edDown, nullptr);
    EXPECT_FALSE(ed->edDown->isHidden()) << "shown under the custom-split switch";
    EXPECT_FALSE(ed->RibbonGroup(QStringLiteral("tbCustomSplits"))->isHidden());
    EXPECT_TRUE(ed->spinPageWidth->isHidden()) << "not on stretching stock";
    ed->Ribbon1->SetActivePage(ed->pageDesign);
    ASSERT_EQ(ed->GetSplitDown(), 1);
    ed->edDown->setValue(2);
    // Other questions may have come up, as long as the last one is not about the divisions.
    EXPECT_TRUE(prompts.empty() || prompts.back().find("Change label divisions") == std::string::npos);
    EXPECT_EQ(ed->GetSplitDown(), 2);
    prompts.clear();
    // The answer must be set before the edit changes, since the question is asked and answered
    // within setValue.
    answer = plat::mrNo;
    ed->edAcross->setValue(2);
    ASSERT_FALSE(prompts.empty());
    EXPECT_EQ(prompts.front(), "Change label divisions from 1 to 2?");
    EXPECT_EQ(ed->GetSplitAcross(), 1);
    EXPECT_EQ(ed->edAcross->value(), 1) << "declined, the edit shows the division in force";
    shot(QStringLiteral("custom-divisions"));
}

} // namespace
