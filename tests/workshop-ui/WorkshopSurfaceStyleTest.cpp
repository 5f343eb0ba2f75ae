// The label designer builds its page through the drawing surface, clearing
// its pen and brush first: a picture on a coloured label draws no white box
// around itself, on the page and in the page's rendering for print.
#include "designer/DesignBoxPicture.h"
#include "designer/DesignBoxUnits.h"
#include "designer/ui/DesignBoxWidget.h"
#include "designitems/Design_Ridurado_Items.h"
#include "document/GraphicField.h"
#include "document/GraphicPool.h"
#include "document/JobSet.h"
#include "document/LabSet.h"
#include "platform/gdi/Bitmap.h"
#include "tests/workshop/WorkshopTestJob.h"
#include "tests/workshop-ui/WorkshopWindowFixture.h"

#include <QImage>

#include <gtest/gtest.h>

namespace {

class WorkshopSurfaceStyle : public wstest::DesignerWindowTest {};

TEST_F(WorkshopSurfaceStyle, LabelAreasAndPicturesKeepTheSurfacesClearStyle)
{
    job = std::make_unique<TJobSet>(nullptr);
    wstest::MakeDesignerJob(*job, 3);
    // A tall picture in a wide field: drawn at its proportions, it leaves
    // most of the field to the label behind it.
    QImage pic(10, 40, QImage::Format_RGB32);
    pic.fill(qRgb(70, 130, 180));
    plat::Bitmap bmp;
    bmp.Assign(pic);
    job->GraphicPool->AddNamedImage(QStringLiteral("tall"), bmp);
    TLabelDefinition* def = job->Labelset->LabelDefinitionSet->GetLabelDefinition(0);
    ASSERT_NE(def, nullptr);
    auto* field = static_cast<TQzGraphicField*>(def->MakeGraphicField(22000, 500, 12000, 4000, QString()));
    field->SetCounterName(QStringLiteral("tall"));
    field->SetStretch(false);
    openWindow();
    // Coloured labels.
    ed->Settings().SetLabelColouring(true);
    ed->Settings().SetLabelColour(plat::RGB(255, 255, 192));
    ed->RefreshPage(false);
    QApplication::processEvents();

    TDesignBoxItemBaseGraphic* picture = nullptr;
    for (TDesignBoxBaseItem* item : box().Items())
        if (auto* g = dynamic_cast<TDesignBoxItemBaseGraphic*>(item); g && !picture)
            picture = g;
    ASSERT_NE(picture, nullptr);
    EXPECT_EQ(picture->Brush().Style(), TBrushStyle::bsClear);
    shot(*window, QStringLiteral("surface-style"));

    // The page as printed: right of the picture, the field shows what the
    // label shows beside the field.
    QImage page;
    box().SaveAsBitmap(page);
    ASSERT_FALSE(page.isNull());
    const TRect r = picture->UnscaledRectPixels();
    const double z = double(page.width()) / DesignMMToPixels(box().PageWidthMM());
    auto at = [&](int x, int y) { return page.pixel(int(x * z), int(y * z)) & 0xFFFFFF; };
    const int y = (r.Top + r.Bottom) / 2;
    ASSERT_NE(at(r.Right + 6, y), 0xFFFFFFu) << "the label is coloured";
    EXPECT_EQ(at(r.Right - 3, y), at(r.Right + 6, y)) << "a white box behind the picture";
    EXPECT_NE(at(r.Left + 1, y), at(r.Right - 3, y)) << "the picture itself";
}

} // namespace
