// Workshop items: their block of workshop properties in design documents,
// cut templates and label bricks, field items bound to job fields, and the
// shared routines (colour coding, old-style shapes, keeping fields in
// their label, z-order).
#include "designer/DesignBox.h"
#include "designer/DesignBoxPaint.h"
#include "designer/DesignBoxRegistry.h"
#include "designer/DesignBoxUnits.h"
#include "designitems/DesignItemsClasses.h"
#include "designitems/Design_Ridurado_Barcodes.h"
#include "designitems/Design_Ridurado_Items.h"
#include "document/GraphicField.h"
#include "document/JobInfo.h"
#include "document/LabSet.h"
#include "document/ShapeFields.h"
#include "document/TextField.h"
#include "foundation/PrnRec.h"
#include "platform/json/Json.h"

#include <QFile>
#include <QImage>
#include <QPainter>

#include "tests/designitems/DesignRoundTrip.h"

#include <gtest/gtest.h>

namespace {

// The fixture holds no state between tests. Each test builds its own TDesignBox and items, so the
// only thing they share is what the suite set-up below has done.
class WorkshopItems : public ::testing::Test {
protected:
    // Runs once, before the first test of the suite. Both steps are process-wide: creating items
    // by class name relies on the registration, and the pixel figures in the tests assume 96
    // pixels to 25.4 mm.
    static void SetUpTestSuite()
    {
        registerDesignItemsClasses();
        SetScreenPixelsPerInch(96);
    }
};

// Saves into a fresh object, so the keys and values seen by a test come from this one call of
// SaveToJson and from nothing saved earlier.
plat::JsonObject jsonOf(const TDesignBoxBaseItem& item)
{
    plat::JsonObject json;
    item.SaveToJson(json);
    return json;
}

// The callers compare whole lists, so the order of the keys counts as well as their presence.
QStringList keysOf(const plat::JsonObject& json)
{
    return json.keys();
}

} // namespace

TEST_F(WorkshopItems, EveryRegisteredClassSavesLoadsAndSavesAgainUnchanged)
{
    // One item of every workshop class, bound to no job field.
    const QStringList classes = {
        "TDesignCutTemplate",    "TDesignLabelBrick",     "TDesignTextField",       "TDesignFixedText",
        "TDesignHeaderText",     "TDesignGraphicField",   "TDesignGraphicFixed",    "TDesignRectangleField",
        "TDesignEllipseField",   "TDesignTriangleField",  "TDesignPolygonField",    "TDesignArrowField",
        "TDesignDividerField",   "TDesignStarField",      "TDesignLineField",       "TDesignGridField",
        "TDesignThunderboltField", "TDesignElectricalGroundField", "TDesignBarCodeFixed", "TDesignBarCodeField",
        "TDesignBoxItemRectangleQz", "TDesignBoxItemEllipseQz", "TDesignBoxItemTriangleQz", "TDesignBoxItemPolygonQz",
        "TDesignBoxItemArrowQz", "TDesignBoxItemStarQz",  "TDesignBoxItemDividerQz", "TDesignBoxItemLineQz",
        "TDesignBoxItemGridQz",  "TDesignBoxItemGraphicQz", "TDesignBoxItemTextQz", "TDesignBoxItemVirtualTextQz",
        "TDesignBaseTemplate",   "TDesignBarCode"};
    TDesignBox box;
    QImage picture(8, 6, QImage::Format_RGB32);
    picture.fill(qRgb(70, 130, 180));
    box.BeginUpdate();
    int n = 0;
    // The loop reaches each item through dynamic_cast, so a class gets values just for the
    // interfaces it implements and skips the other blocks. The values derive from n, so that
    // neighbouring items differ and a value saved under the wrong item would show.
    for (const QString& cls : classes) {
        TDesignBoxBaseItem* item = CreateDesignItem(cls, &box);
        // Must stop the test here, because the item is dereferenced on the next line. An
        // unregistered class name is the likely cause of a null.
        ASSERT_NE(item, nullptr) << cls.toStdString();
        EXPECT_EQ(item->ClassName(), cls);
        // Lays the items out five to a row, 30 mm apart across and 20 mm down. Item 7 falls in
        // column 2 of row 1, giving left 62, top 22, right 85 and bottom 35, so no two items
        // overlap.
        box.Items().Add(item, TRectF{float(2 + n % 5 * 30), float(2 + n / 5 * 20), float(25 + n % 5 * 30),
                                     float(15 + n / 5 * 20)});
        if (auto* t = dynamic_cast<TDesignBoxItemBaseText*>(item))
            t->SetText(QStringLiteral("Item %1").arg(n));
        if (auto* nm = dynamic_cast<INamedObject*>(item))
            nm->Setusername(QStringLiteral("user%1").arg(n));
        if (auto* d = dynamic_cast<IDataObject*>(item)) {
            d->SetBuildIndex(n % 3);
            d->SetListIndex(n % 2);
        }
        // Runs through -2, -1, 0 and 1, so the negative indexes that stand for headers and markers
        // are saved as well as ordinary rows.
        if (auto* l = dynamic_cast<ILabelObject*>(item))
            l->SetDataIndex(n % 4 - 2);
        // The longest string is never empty here, because a fixed text reports sizeToMax as false
        // without one, and the true value would then not be exercised.
        if (auto* q = dynamic_cast<IQzDesignText*>(item)) {
            q->SetMaxString(QStringLiteral("WWW%1").arg(n));
            q->SetSizeToMax(true);
        }
        if (auto* dyn = dynamic_cast<IDynamicFieldObject*>(item)) {
            dyn->SetRowIndex(n % 5);
            dyn->SetCounterName(QStringLiteral("Counter%1").arg(n));
            dyn->SetUseBuildColours(n % 2 == 0);
        }
        // Both barcode types used here occur: TDesignBarCodeFixed is item 18 and gets bcCode128,
        // TDesignBarCodeField is item 19 and gets bcCode2D. Inserting a class earlier in the list
        // shifts these numbers.
        if (auto* b = dynamic_cast<TDesignBarCode*>(item))
            b->SetBarcodeType(n % 2 ? bcCode2D : bcCode128);
        if (auto* g = dynamic_cast<TDesignBoxItemBaseGraphic*>(item)) {
            g->SetGraphic(picture);
            g->SnapshotSize(); // a picture item gets no original size of its own when added
        }
        ++n;
    }
    box.Endupdate(false);
    // Checked before the round trip, since an item missing from the box would otherwise leave its
    // class untested without any failure.
    ASSERT_EQ(box.Items().Count(), classes.size());
    ExpectDesignRoundTripsUnchanged(box, QStringLiteral("designitems"));
}

TEST_F(WorkshopItems, WorkshopKeysFollowTheInterfacesInOrder)
{
    TDesignBox box;
    // Lists just the tail of each object. The keys written ahead of it by the canvas classes are
    // not compared, so they can change without touching these cases.
    struct Case {
        const char* cls;
        QStringList keys; // the workshop keys at the end of the object, in order
    } cases[] = {
        {"TDesignCutTemplate",
         {"isHeader", "userName", "classDescription", "buildIndex", "listIndex", "itemIndex", "isLabelListDef",
          "isAGrid", "isHeaderDef", "isLineDef"}},
        {"TDesignLabelBrick",
         {"isHeader", "userName", "classDescription", "buildIndex", "listIndex", "labelIndex", "dataIndex"}},
        {"TDesignTextField",
         {"userName", "classDescription", "labelIndex", "dataIndex", "buildIndex", "listIndex", "rowIndex",
          "useBuildColours", "counterName", "maxString", "sizeToMax", "zOrder", "altered", "baseFieldID",
          "showOutlines"}},
        {"TDesignFixedText",
         {"userName", "classDescription", "buildIndex", "listIndex", "fixedText", "maxString", "sizeToMax",
          "zOrder", "altered", "baseFieldID"}},
        {"TDesignStarField", {"userName", "classDescription", "buildIndex", "listIndex", "zOrder", "altered", "baseFieldID"}},
    };
    for (const Case& c : cases) {
        // These items are never added to the box, so the test holds them itself and frees each one
        // at the end of its pass.
        std::unique_ptr<TDesignBoxBaseItem> item(CreateDesignItem(QLatin1String(c.cls), &box));
        const QStringList keys = keysOf(jsonOf(*item));
        // Guards the subtraction below: with fewer keys than expected the start position would be
        // negative.
        ASSERT_GE(keys.size(), c.keys.size()) << c.cls;
        // Takes as many keys from the end as the case lists. For TDesignStarField that is the last
        // 7, so a new workshop key written after "baseFieldID" shifts the window and fails the
        // case.
        EXPECT_EQ(keys.mid(keys.size() - c.keys.size()), c.keys) << c.cls;
    }
    // Without a job field the identity is zero, while the item's own query is empty.
    TDesignTextField field(&box);
    EXPECT_EQ(jsonOf(field).getString(QStringLiteral("baseFieldID")), QStringLiteral("00000000"));
    EXPECT_TRUE(GetItemBaseFieldID(field).isEmpty());
    TQzTextField job(nullptr);
    field.SetBaseField(&job);
    // Once a job field is set, the query gives eight upper-case characters, the same width as the
    // zero identity that is saved without one.
    const QString id = GetItemBaseFieldID(field);
    EXPECT_EQ(id.size(), 8);
    EXPECT_NE(id, QStringLiteral("00000000"));
    EXPECT_EQ(id, id.toUpper());
    TQzTextField other(nullptr);
    // Two separate fields must not share an identity, otherwise a saved baseFieldID could not tell
    // them apart.
    EXPECT_NE(FieldIDToText(&other), id);

    // A canvas item without workshop interfaces adds no key; a pre-print item neither.
    TDesignBoxItemRectangle plain(&box);
    TDesignRectanglePrePrint pre(&box);
    // The plain rectangle is the baseline. Comparing the complete lists proves that the pre-print
    // class adds nothing anywhere in the object, not merely at its end.
    EXPECT_EQ(keysOf(jsonOf(pre)), keysOf(jsonOf(plain)));
}

TEST_F(WorkshopItems, MissingKeysLeaveValues)
{
    TDesignBox box;
    TDesignTextField f(&box);
    // Every value set here differs from what the JSON below carries or is absent from it, so a
    // reader that reset missing keys to defaults would be caught.
    f.SetMaxString(QStringLiteral("OLD"));
    f.SetSizeToMax(true);
    f.SetRowIndex(3);
    f.SetCounterName(QStringLiteral("C1"));
    f.SetShowOutlines(true);
    f.SetZOrder(4);
    plat::JsonObject json;
    json.set(QStringLiteral("maxString"), QStringLiteral("NEW")); // no "sizeToMax"
    json.set(QStringLiteral("rowIndex"), 7); // its group is read only with "useBuildColours"
    // Calls the shared reader directly, without the item's own LoadFromJson, so only the workshop
    // keys are in play. "maxString" is taken on its own, while "rowIndex" 7 is ignored and the row
    // stays 3.
    ReadWorkshopItemJson(f, json);
    EXPECT_EQ(f.GetMaxString(), QStringLiteral("NEW"));
    EXPECT_TRUE(f.GetSizeToMax());
    EXPECT_EQ(f.GetRowIndex(), 3);
    EXPECT_EQ(f.GetCounterName(), QStringLiteral("C1"));
    EXPECT_EQ(f.GetZOrder(), 4);
    f.LoadFromJson(plat::JsonObject{}); // no "showOutlines"
    EXPECT_TRUE(f.ShowOutlines());

    TDesignCutTemplate t(&box);
    t.SetIndex(5);
    t.SetisAGrid(true);
    // Carries two flags but no "itemIndex". Both flags are then ignored: isAGrid stays true
    // although the object says false, and isLineDef stays false although it says true.
    plat::JsonObject noIndex;
    noIndex.set(QStringLiteral("isAGrid"), false);
    noIndex.set(QStringLiteral("isLineDef"), true);
    t.LoadFromJson(noIndex);
    EXPECT_EQ(t.Index(), 5);
    EXPECT_TRUE(t.isAGrid());
    EXPECT_FALSE(t.isLineDef());
}

TEST_F(WorkshopItems, LabelBrickNamesHeaderAndMarkers)
{
    TDesignBox box;
    // Data indexes -4 and -5 both name a job end, -2 and -3 both a build offset. The build is
    // stored from zero but shown from one, so build 2 reads "Build 3". For -1 and for ordinary
    // rows the user name is shown.
    struct {
        int dataIndex, build;
        const char* name;
    } cases[] = {{-4, 2, "job end marker - Build 3"},
                 {-5, 0, "job end marker - Build 1"},
                 {-2, 0, "build offset marker - Build 1"},
                 {-3, 4, "build offset marker - Build 5"},
                 {-1, 0, "Header"},
                 {3, 0, "Header"}};
    for (const auto& c : cases) {
        TDesignLabelBrick b(&box);
        // Set for every case, markers included, to show that a marker's generated name wins over
        // the user name.
        b.Setusername(QStringLiteral("Header"));
        b.SetDataIndex(c.dataIndex);
        b.SetBuildIndex(c.build);
        EXPECT_EQ(b.ItemName(), QLatin1String(c.name)) << c.dataIndex;
    }
    TDesignLabelBrick b(&box);
    b.SetDataIndex(5);
    // Making the brick a header replaces its data index 5 with -1, and a header still counts as a
    // data label. After the header flag is cleared, the index given at line end is the one
    // reported, here 2.
    b.SetisHeader(true);
    EXPECT_EQ(b.GetDataIndex(), -1);
    EXPECT_TRUE(b.isDataLabel());
    b.SetDataIndex(2);
    b.SetisHeader(false);
    EXPECT_EQ(b.GetDataIndex(), 2);
    EXPECT_TRUE(b.Options().IsEmpty()); // cannot be sized, moved, deleted, selected or edited
}

TEST_F(WorkshopItems, LabelBricksPaintUprightAndMarkersHatched)
{
    // Paints one brick in a box and image of its own, so that two results can be compared pixel by
    // pixel without anything left over from an earlier call.
    auto paint = [](int dataIndex, bool shading, int angle) {
        TDesignBox box;
        auto* b = new TDesignLabelBrick(&box);
        box.Items().Add(b, TRectF{10, 10, 50, 30});
        b->Brush().SetColor(plat::RGB(200, 220, 255));
        b->SetDataIndex(dataIndex);
        b->SetShowShading(shading);
        b->SetAngle(angle);
        QImage img(300, 200, QImage::Format_RGB32);
        // Black differs from both the brush colour and the hatch grey looked for below, so
        // unpainted background cannot be mistaken for either.
        img.fill(Qt::black);
        plat::Canvas canvas(&img);
        b->Paint(canvas);
        // Painting is ended before the image is handed back, so the caller reads finished pixels.
        canvas.End();
        return img;
    };
    // The middle of the brick, which spans 10 to 50 mm by 10 to 30 mm. At 96 pixels per inch, 30
    // mm and 20 mm truncate to pixel (113, 75), well inside the 300 x 200 image.
    const QPoint inside(int(30 * 96 / 25.4), int(20 * 96 / 25.4));
    // A data label keeps its own brush even with shading on.
    EXPECT_EQ(paint(5, true, 0).pixel(inside), qRgb(200, 220, 255));
    // A marker is hatched only with shading on.
    auto hasGrey = [](const QImage& img) {
        // Searches the whole image for the exact grey, because hatch lines leave gaps and a single
        // sampled point could fall between them.
        for (int y = 0; y < img.height(); ++y)
            for (int x = 0; x < img.width(); ++x)
                if (img.pixel(x, y) == qRgb(128, 128, 128))
                    return true;
        return false;
    };
    EXPECT_TRUE(hasGrey(paint(-4, true, 0)));
    EXPECT_FALSE(hasGrey(paint(-4, false, 0)));
    // A turned brick is painted as the unturned one.
    EXPECT_EQ(paint(1, true, 90), paint(1, true, 0));
    QImage shots(600, 130, QImage::Format_RGB32);
    shots.fill(Qt::darkGray);
    {
        // The inner block destroys the painter before the image is saved, so drawing on it has
        // finished by then.
        QPainter p(&shots);
        int x = 0;
        for (int di : {2, -1, -2, -3, -4, -5}) {
            // The crop covers pixels 20 to 210 by 20 to 140, which frames the brick at about 38 to
            // 189 by 38 to 113. Six tiles of 100 pixels fill the 600-pixel sheet.
            p.drawImage(QRect(x, 0, 100, 130), paint(di, true, 0).copy(20, 20, 190, 120));
            x += 100;
        }
    }
    // The sheet is for looking at; no expectation depends on it or on whether it could be written.
    shots.save(QStringLiteral(QV_BIN_DIR "/designitems-label-bricks.png"));
}

TEST_F(WorkshopItems, DataFieldIndexesNotifyOnlyOnChange)
{
    // Counts notifications by overriding Changed. The override does not call the base version, so
    // the field's usual reaction to a change does not run in this test.
    struct CountingField : TDesignTextField {
        using TDesignTextField::TDesignTextField;
        void Changed() override { ++changes; }
        int changes = 0;
    };
    TDesignBox box;
    auto* f = new CountingField(&box);
    box.Items().Add(f, TRectF{1, 1, 20, 8});
    int& changes = f->changes;
    struct {
        const char* what;
        std::function<void(int)> set;
    } setters[] = {
        {"build", [&](int v) { f->SetBuildIndex(v); }}, {"list", [&](int v) { f->SetListIndex(v); }},
        {"row", [&](int v) { f->SetRowIndex(v); }},     {"label", [&](int v) { f->SetLabelIndex(v); }},
        {"data", [&](int v) { f->SetDataIndex(v); }},
    };
    for (const auto& s : setters) {
        // Brings the index to a known 0 whatever its default was. The repeat of 0 must then leave
        // the count alone, and moving to 2 must raise it; by how much is left open, as one setter
        // may notify more than once.
        s.set(0);
        const int before = changes;
        s.set(0);
        EXPECT_EQ(changes, before) << s.what;
        s.set(2);
        EXPECT_GT(changes, before) << s.what;
    }
    // The loop has left the other indexes at 2. Rows 9 and -1 both give the colour of index 1, and
    // the negative row is stored as it was given, not clamped.
    f->SetRowIndex(9);
    EXPECT_EQ(f->BuildColour(), getBuildColour(1));
    f->SetRowIndex(-1);
    EXPECT_EQ(f->GetRowIndex(), -1);
    EXPECT_EQ(f->BuildColour(), getBuildColour(1));
    EXPECT_EQ(getBuildColour(0), plat::RGB(244, 164, 96));
    EXPECT_EQ(getBuildColour(15), plat::RGB(255, 255, 194));

    // Build colours keep the item's own brush colour for later.
    f->Brush().SetColor(plat::RGB(1, 2, 3));
    // Switching build colours on puts the build colour into the brush and makes it solid, while
    // BrushColour() goes on reporting the item's own (1, 2, 3). Switching off puts that colour
    // back, so the two must not be treated as the same value.
    f->SetUseBuildColours(true);
    EXPECT_EQ(f->Brush().Color(), f->BuildColour());
    EXPECT_EQ(f->Brush().Style(), TBrushStyle::bsSolid);
    EXPECT_EQ(f->BrushColour(), plat::RGB(1, 2, 3));
    f->SetUseBuildColours(false);
    EXPECT_EQ(f->Brush().Color(), plat::RGB(1, 2, 3));
}

TEST_F(WorkshopItems, FixedTextMarksItsFieldAlteredOnlyForANewText)
{
    TQzTextField job(nullptr);
    TDesignBox box;
    TDesignFixedText t(&box);
    t.SetBaseField(&job);
    // Setting a text writes it through to the job field and flags that field. The flag is then
    // cleared by hand, so that a second setting of the same "A" can be seen to leave it alone.
    t.SetFixedText(QStringLiteral("A"));
    EXPECT_TRUE(job.Altered);
    EXPECT_EQ(job.FixedText(), QStringLiteral("A"));
    job.Altered = false;
    t.SetFixedText(QStringLiteral("A"));
    EXPECT_FALSE(job.Altered);
    // The request is remembered, though it reads back as false while there is no longest string.
    // Giving "WW" later makes it true without setting it again.
    t.SetSizeToMax(true);
    EXPECT_FALSE(t.GetSizeToMax()); // no max string
    t.SetMaxString(QStringLiteral("WW"));
    EXPECT_TRUE(t.GetSizeToMax());
    // The altered flag lives in the job field, for every field item.
    TQzThunderboltField bolt(nullptr);
    TDesignThunderboltField item(&box);
    item.SetBaseField(&bolt);
    bolt.Altered = true;
    EXPECT_TRUE(item.GetAltered());
    item.SetAltered(false);
    EXPECT_FALSE(bolt.Altered);
}

TEST_F(WorkshopItems, ContainerConstraint)
{
    TDesignBox box;
    auto* label = new TDesignLabelBrick(&box);
    box.Items().Add(label, TRectF{10, 10, 50, 40});
    auto* shape = new TDesignStarField(&box);
    box.Items().Add(shape, TRectF{60, 50, 70, 60}); // wholly outside, right and below
    auto* text = new TDesignTextField(&box);
    box.Items().Add(text, TRectF{0, 0, 5, 5});
    // The text field is kept inside by the canvas itself.
    text->SetContainer(label);
    EXPECT_EQ(text->ConstraintMode(), TConstraintMode::cmContains);
    shape->SetContainer(label);
    EXPECT_EQ(shape->ConstraintMode(), TConstraintMode::cmIntersects);
    EXPECT_FALSE(shape->ConstrainToContainer()); // a constraint mode is set: the canvas keeps it
    // With the mode cleared, ConstrainToContainer does the work itself and returns true when it
    // had to move the item.
    shape->SetConstraintMode(TConstraintMode::cmNone);
    EXPECT_TRUE(shape->ConstrainToContainer());
    // The shape is 10 mm square and the label ends at 50 mm across and 40 mm down, so the corner
    // goes to 50 - 10 = 40 and 40 - 10 = 30.
    EXPECT_DOUBLE_EQ(shape->LeftMM(), 40); // right edge on the container's right edge
    EXPECT_DOUBLE_EQ(shape->TopMM(), 30);
    // Overlapping by a little: left alone.
    shape->SetPos(49.999, 20);
    EXPECT_FALSE(shape->ConstrainToContainer());
    EXPECT_DOUBLE_EQ(shape->LeftMM(), 49.999);
    // Now the shape ends at -10 mm across and -5 mm down, wholly left of and above the label, so
    // it is brought to the label's top left corner at (10, 10).
    shape->SetPos(-20, -15);
    EXPECT_TRUE(shape->ConstrainToContainer());
    EXPECT_DOUBLE_EQ(shape->LeftMM(), 10);
    EXPECT_DOUBLE_EQ(shape->TopMM(), 10);
}

TEST_F(WorkshopItems, ZOrderRenumbersTheLabelsFields)
{
    TFieldSet set(nullptr);
    std::vector<TQzTextField*> fields;
    // Each field goes into FieldList with a position equal to its place in the list, so the set
    // starts out numbered 0, 1, 2 without gaps.
    for (int i = 0; i < 3; ++i) {
        auto* f = new TQzTextField(&set);
        f->setParent(&set);
        f->SetPosition(i);
        set.FieldList.push_back(f);
        fields.push_back(f);
    }
    TDesignBox box;
    TDesignFixedText t(&box);
    t.SetBaseField(fields[0]);
    // A z-order past the end is brought back into range: 5 becomes 2, the last place among three
    // fields, and the field that was at 1 drops to 0. A negative value likewise ends at 0.
    t.SetZOrder(5);
    EXPECT_EQ(fields[0]->Position(), 2); // moved behind the others and renumbered
    EXPECT_EQ(fields[1]->Position(), 0);
    EXPECT_EQ(t.GetZOrder(), 2);
    t.SetZOrder(-1);
    EXPECT_EQ(fields[0]->Position(), 0);
}

TEST_F(WorkshopItems, ColourCodingAndCharacterMarks)
{
    TJobInfo job(nullptr);
    TDesignBox box;
    TDesignTextField t(&box);
    // Resistor coding needs both a colour-coded job and scheme 0. The same text item serves all
    // cases, so the second one also proves that the mark set by the first is taken away again.
    // Scheme and background are copied even when the job is not colour coded.
    struct {
        bool coded;
        int scheme;
        bool resistor;
    } cases[] = {{true, 0, true}, {true, 2, false}, {false, 0, false}};
    for (const auto& c : cases) {
        job.FColourCoded = c.coded;
        job.FColourType = c.scheme;
        job.FColourBG = plat::RGB(1, 2, 3);
        ApplyJobColourCoding(&t, &job);
        EXPECT_EQ(t.TextMods().Contains(TDesignTextMod::tmResistorCoding), c.resistor) << c.scheme;
        EXPECT_EQ(t.ColourScheme(), c.scheme);
        EXPECT_EQ(t.ColourSchemeBG(), plat::RGB(1, 2, 3));
    }
    TPrnRec rec;
    rec.Underline6 = true;
    rec.SubZero = true;
    ApplyPrintCharMods(&t, &rec);
    // Compares the whole set, so a mark that the print record did not ask for would fail too.
    // SubZero arrives as the slashed zero.
    EXPECT_EQ(t.CharMods(), (TDesignCharMods{TDesignCharMod::cmUnderline6, TDesignCharMod::cmSlashZero}));
}

TEST_F(WorkshopItems, LegacyShapes)
{
    TDesignBox box;
    auto* r = new TDesignRectangleField(&box);
    box.Items().Add(r, TRectF{0, 0, 90 * 25.4f / 96, 30 * 25.4f / 96}); // 90 x 30 pixels
    TQzShapeField old(nullptr);
    old.SetShapeColor(plat::RGB(10, 20, 30));
    // The two flags together choose the corner rounding. Rectangle alone gives square corners,
    // ellipse alone gives 30 pixels, the full height of the item, and both give 10 pixels, about
    // 2.646 mm.
    struct {
        bool rect, ellipse;
        int px;
    } cases[] = {{true, true, 10}, {true, false, 0}, {false, true, 30}};
    for (const auto& c : cases) {
        old.SetShapeRectAngle(c.rect);
        old.SetShapeElipse(c.ellipse);
        ApplyLegacyShape(r, &old);
        EXPECT_NEAR(r->RoundnessMm(), DesignPixelsToMM(96, float(c.px)), 0.002) << c.px;
        // An old-style shape is drawn as an outline: its colour goes to the pen and the brush is
        // cleared.
        EXPECT_EQ(r->Brush().Style(), TBrushStyle::bsClear);
        EXPECT_EQ(r->Pen().Color(), plat::RGB(10, 20, 30));
    }
    // Written back, an old-style field takes only its colour and line width.
    r->SetBaseField(&old);
    // The colour written back is read from the brush, not the pen. The pen still holds (10, 20,
    // 30) at this point, yet the field ends up with (9, 9, 9).
    r->Brush().SetColor(plat::RGB(9, 9, 9));
    r->Pen().SetWidth(4);
    old.SetRotation(0);
    r->toField();
    EXPECT_EQ(old.ShapeColor(), plat::RGB(9, 9, 9));
    EXPECT_EQ(old.muShapeLineWidth(), DesignPixelsToMu(4, 96));
    EXPECT_TRUE(r->QzLegacy());
}

TEST_F(WorkshopItems, WorkshopNamesAndDescriptions)
{
    TDesignBox box;
    TDesignBoxItemGridQz grid(&box);
    // This class supplies a readable name of its own, whereas the star below falls back to its
    // class name until a user name is set.
    EXPECT_EQ(grid.ItemName(), QStringLiteral("Grid"));
    TDesignStarField star(&box);
    EXPECT_EQ(star.ItemName(), QStringLiteral("TDesignStarField"));
    star.Setusername(QStringLiteral("Big star"));
    EXPECT_EQ(star.ItemName(), QStringLiteral("Big star"));
    // The shape numbers run from 0 to 10 and are matched to class and description one by one, so
    // reordering them breaks a case here.
    struct {
        const char* cls;
        const char* description;
        int shape;
    } shapes[] = {{"TDesignRectangleField", "Rectangle", 0},  {"TDesignEllipseField", "Ellipse", 1},
                  {"TDesignTriangleField", "Triangle", 2},    {"TDesignPolygonField", "Polygon", 3},
                  {"TDesignLineField", "Line", 4},            {"TDesignDividerField", "Divider", 5},
                  {"TDesignArrowField", "Arrow", 6},          {"TDesignStarField", "Star", 7},
                  {"TDesignGridField", "Grid", 8},            {"TDesignThunderboltField", "Electrical Warning Symbol", 9},
                  {"TDesignElectricalGroundField", "Electrical Ground", 10}};
    for (const auto& s : shapes) {
        std::unique_ptr<TDesignBoxBaseItem> item(CreateDesignItem(QLatin1String(s.cls), &box));
        EXPECT_EQ(dynamic_cast<INamedObject*>(item.get())->getClassDescription(), QLatin1String(s.description));
        EXPECT_EQ(dynamic_cast<IShapeObject*>(item.get())->getShapeType(), s.shape);
    }
    // Pictures read the older class name and write the newer one.
    EXPECT_EQ(RegisteredDesignItemClassName(QStringLiteral("TDesignBoxItemPicture")),
              QStringLiteral("TDesignBoxItemPicture"));
    std::unique_ptr<TDesignBoxBaseItem> pic(CreateDesignItem(QStringLiteral("TDesignBoxItemPicture"), &box));
    ASSERT_NE(pic, nullptr);
    EXPECT_EQ(pic->ClassName(), QStringLiteral("TDesignBoxItemGraphic"));
    EXPECT_EQ(jsonOf(*pic).getString(QStringLiteral("obj")), QStringLiteral("TDesignBoxItemGraphic"));
}

TEST_F(WorkshopItems, EveryFieldClassOnALabelPage)
{
    // One item of every field class inside a label brick, painted as the page shows them.
    TDesignBox box;
    // The page is 130 x 70 mm and the label fills it apart from a 2 mm margin.
    box.SetPageWidthMM(130);
    box.SetPageHeightMM(70);
    box.BeginUpdate();
    auto* label = new TDesignLabelBrick(&box);
    box.Items().Add(label, TRectF{2, 2, 128, 68});
    label->Brush().SetColor(plat::RGB(255, 250, 230));
    const QStringList classes = {"TDesignTextField",      "TDesignFixedText",        "TDesignHeaderText",
                                 "TDesignBarCodeFixed",   "TDesignBarCodeField",     "TDesignGraphicFixed",
                                 "TDesignGraphicField",   "TDesignRectangleField",   "TDesignEllipseField",
                                 "TDesignTriangleField",  "TDesignPolygonField",     "TDesignArrowField",
                                 "TDesignDividerField",   "TDesignStarField",        "TDesignLineField",
                                 "TDesignGridField",      "TDesignThunderboltField", "TDesignElectricalGroundField"};
    QImage picture(40, 30, QImage::Format_RGB32);
    picture.fill(qRgb(70, 130, 180));
    int i = 0;
    for (const QString& cls : classes) {
        TDesignBoxBaseItem* item = CreateDesignItem(cls, &box);
        // Six columns 20 mm apart and three rows 21 mm apart hold the 18 classes. The last, i =
        // 17, starts at (105, 47) and ends at (123, 63), still inside the label's 128 x 68. A
        // nineteenth class would start a row at 68 and fall outside.
        const float x = float(5 + (i % 6) * 20), y = float(5 + (i / 6) * 21);
        box.Items().Add(item, TRectF{x, y, x + 18, y + 16});
        if (auto* t = dynamic_cast<TDesignBoxItemBaseText*>(item))
            t->SetText(QStringLiteral("Text %1").arg(i));
        if (auto* b = dynamic_cast<TDesignBarCode*>(item)) {
            b->SetBarcodeType(i % 2 ? bcCode2D : bcDataMatrix);
            b->SetText(QStringLiteral("QV-%1").arg(i));
        }
        if (auto* g = dynamic_cast<TDesignBoxItemBaseGraphic*>(item))
            g->SetGraphic(picture);
        // Text items are left out explicitly because they can pass the filled-shape cast too, and
        // they should keep their own brush and pen.
        if (auto* s = dynamic_cast<TDesignBoxItemFilledShape*>(item); s && !dynamic_cast<TDesignBoxItemBaseText*>(item)) {
            s->Brush().SetColor(plat::RGB(255, 200, 120));
            s->Pen().SetColor(plat::RGB(40, 40, 160));
        }
        // The result of the cast is used directly, so a class added to the list above must
        // implement IFieldObject.
        dynamic_cast<IFieldObject*>(item)->SetContainer(label);
        ++i;
    }
    box.Endupdate(false);
    // The temporary paint state lives until the end of this full statement, which is long enough
    // for the render call that refers to it.
    const QImage img = RenderDesignPage(box, *std::make_unique<TDesignPaintState>());
    img.save(QStringLiteral(QV_BIN_DIR "/designitems-field-classes.png"));
    // Checks the size of the page image only. 130 mm at 96 pixels per inch is about 491 pixels, so
    // 400 leaves some margin.
    EXPECT_GT(img.width(), 400);
}

TEST_F(WorkshopItems, FontFitsTheLongestStringNotTheText)
{
    TDesignBox box;
    auto* f = new TDesignTextField(&box);
    box.Items().Add(f, TRectF{0, 0, 40, 10});
    f->SetTextAutoSize(TDesignTextAutoSize::tasFont);
    f->SetText(QStringLiteral("7"));
    f->SetMaxString(QStringLiteral("WWWWWWWW"));
    // Fitting to the longest string sets the font size once and turns automatic sizing off, so the
    // size does not follow whatever short text the item happens to show.
    f->SetSizeToMax(true); // fits at once
    EXPECT_EQ(f->TextAutoSize(), TDesignTextAutoSize::tasNone);
    const int fitted = f->Font().Size();
    QImage img(10, 10, QImage::Format_RGB32);
    plat::Canvas canvas(&img);
    // The same rectangle fitted to the short text alone would give a far larger font.
    TDesignFont alone = f->Font();
    // The same 40 x 10 mm rectangle as the item, given in thousandths of a millimetre. The font is
    // a copy, so the item's own fitted size is not disturbed.
    alone.sizeToRect(QStringLiteral("7"), canvas, 1.0, 40000, 10000);
    EXPECT_LT(fitted, alone.FitSize());
    EXPECT_EQ(f->FitSize(), fitted);
    // A stretched item is left alone; a fixed text fits its own text.
    f->SetTextAutoSize(TDesignTextAutoSize::tasStretch);
    FitTextItemFont(f, canvas, true);
    EXPECT_EQ(f->TextAutoSize(), TDesignTextAutoSize::tasStretch);
    TDesignFixedText fixed(&box);
    FitTextItemFont(&fixed, canvas, true);
    EXPECT_EQ(fixed.TextAutoSize(), TDesignTextAutoSize::tasFont);
}

TEST_F(WorkshopItems, PicturesAndDataComeFromTheirEvents)
{
    TDesignBox box;
    auto* g = new TDesignGraphicFixed(&box);
    box.Items().Add(g, TRectF{0, 0, 20, 10});
    int calls = 0;
    // The handler writes an encoded PNG into the stream, and the count shows how often the item
    // asks for it. The picture keeps the streamed 12 x 6 pixels and does not take on the item's 20
    // x 10 mm shape.
    g->SetWriteToStream([&](TDesignBoxBaseItem*, QIODevice& stream) {
        ++calls;
        QImage img(12, 6, QImage::Format_RGB32);
        img.fill(qRgb(10, 200, 30));
        img.save(&stream, "PNG");
    });
    QImage page(200, 100, QImage::Format_RGB32);
    plat::Canvas canvas(&page);
    g->Paint(canvas);
    g->Paint(canvas);
    EXPECT_EQ(calls, 1); // streamed once, when it had no picture
    EXPECT_EQ(g->Picture().size(), QSize(12, 6));

    auto* t = new TDesignTextField(&box);
    box.Items().Add(t, TRectF{0, 20, 20, 30});
    QString value = QStringLiteral("Row 1");
    // The handler captures value by reference, so changing the variable afterwards changes what
    // the next request returns. RefreshData makes that request, which is why the text becomes "Row
    // 2".
    t->SetOnGetText([&](TDesignBoxItemBaseText*, QString& s) { s = value; });
    value = QStringLiteral("Row 2");
    t->RefreshData();
    EXPECT_EQ(t->GetText(), QStringLiteral("Row 2"));

    auto* b = new TDesignBarCodeField(&box);
    box.Items().Add(b, TRectF{0, 40, 20, 60});
    b->SetOnGetBarCodeData([&](TDesignBarCode*) { return value + QStringLiteral("-data"); });
    b->RefreshData();
    EXPECT_EQ(b->GetBarCodeData(), QStringLiteral("Row 2-data"));
    // A handler for reading the text is not enough to make the item linked; it also needs one for
    // writing. GetText then returns the handler's value without a RefreshData call in between.
    b->SetOnGetText([&](TDesignBoxItemBaseText*, QString& s) { s = value; });
    EXPECT_FALSE(b->isLinked());
    b->SetOnSetText([](TDesignBoxItemBaseText*, const QString&) {});
    EXPECT_TRUE(b->isLinked());
    EXPECT_EQ(b->GetText(), QStringLiteral("Row 2"));
    // A barcode field follows the same rule as the label brick: as a header its data index is -1,
    // and it still counts as a data label.
    b->SetisHeader(true);
    EXPECT_EQ(b->GetDataIndex(), -1);
    EXPECT_TRUE(b->isDataLabel());
}
