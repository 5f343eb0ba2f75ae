#include "designitems/Design_Ridurado_Items.h"

#include "designer/DesignBox.h"
#include "designer/DesignBoxRegistry.h"
#include "platform/json/Json.h"

#include <QCoreApplication>

namespace {

QString tr(const char* text) { return QCoreApplication::translate("designitems", text); }

} // namespace

// ---- variants ----

TDesignBoxItemTextQz::TDesignBoxItemTextQz(TDesignBox* box) : TWorkshopJson<TDesignBoxItemText>(box)
{
    BeginStyleUpdate();
    FPen.SetColor(clWhite);
    FPen.SetStyle(TPenStyle::psClear);
    FBrush.SetStyle(TBrushStyle::bsSolid);
    EndStyleUpdate();
}

// ---- templates ----

void TDesignBaseTemplate::Setusername(const QString& v)
{
    if (v == fUserName)
        return;
    fUserName = v;
    Changed();
}

QString TDesignBaseTemplate::getClassDescription() const { return tr("Label Area"); }

TDesignCutTemplate::TDesignCutTemplate(TDesignBox* box) : TDesignBaseTemplate(box)
{
    fStaticPenWidth = true;
}

void TDesignCutTemplate::SaveToJson(plat::JsonObject& json) const
{
    TDesignBaseTemplate::SaveToJson(json);
    json.set(QStringLiteral("itemIndex"), fIndex);
    json.set(QStringLiteral("isLabelListDef"), FisLabelListDef);
    json.set(QStringLiteral("isAGrid"), FisAGrid);
    json.set(QStringLiteral("isHeaderDef"), FisHeaderDef);
    json.set(QStringLiteral("isLineDef"), FisLineDef);
}

void TDesignCutTemplate::LoadFromJson(const plat::JsonObject& json)
{
    TDesignBaseTemplate::LoadFromJson(json);
    const plat::JsonValue* index = json.find(QStringLiteral("itemIndex"));
    if (!index)
        return;
    if (index->isNumber())
        fIndex = index->isInt() ? int32_t(index->toInt64()) : int32_t(index->toDouble());
    auto flag = [&json](const char* key, bool& out) {
        if (const plat::JsonValue* v = json.find(QLatin1String(key)); v && v->isBool())
            out = v->toBool();
    };
    flag("isLabelListDef", FisLabelListDef);
    flag("isAGrid", FisAGrid);
    flag("isHeaderDef", FisHeaderDef);
    flag("isLineDef", FisLineDef);
}

TDesignLabelBrick::TDesignLabelBrick(TDesignBox* box) : TDesignBaseTemplate(box)
{
    BeginStyleUpdate();
    FPen.SetColor(clWhite);
    FBrush.SetColor(clWhite);
    FPen.SetStyle(TPenStyle::psSolid);
    EndStyleUpdate();
    fOptions = TItemOptions{};
    fStaticPenWidth = true;
    FSelectionStyle.SetGrabHandleCanSize(TDesignSelectionGrabHandleStyle::ghsNone);
    FSelectionStyle.SetGrabHandleNoSize(TDesignSelectionGrabHandleStyle::ghsNone);
}

void TDesignLabelBrick::SetisHeader(bool v)
{
    fIsHeader = v;
    if (v)
        fDataIndex = diHeader;
}

void TDesignLabelBrick::SetShowShading(bool v)
{
    if (v == fShowShading)
        return;
    fShowShading = v;
    Changed();
}

QString TDesignLabelBrick::ItemName() const
{
    const char* marker = nullptr;
    if (fDataIndex == -5 || fDataIndex == -4)
        marker = "job end marker";
    else if (fDataIndex == -3 || fDataIndex == -2)
        marker = "build offset marker";
    if (!marker)
        return WorkshopItemName(*this);
    return QStringLiteral("%1 - %2 %3").arg(tr(marker), QStringLiteral("Build")).arg(fBuildIndex + 1);
}

void TDesignLabelBrick::Paint(plat::Canvas& canvas)
{
    // A label is always drawn upright; its angle stays a value the bridge reads.
    BeginStyleUpdate();
    const TDesignPen pen = FPen;
    const TDesignBrush brush = FBrush;
    FPen.SetWidth(1);
    fStaticPenWidth = true;
    if (fShowShading && IsMarkerIndex(fDataIndex)) {
        FBrush.SetStyle(TBrushStyle::bsBDiagonal);
        FBrush.SetColor(plat::RGB(128, 128, 128));
        FPen.SetStyle(TPenStyle::psClear);
    }
    const int32_t angle = fAngle;
    fAngle = 0;
    TDesignBoxItemRectangleQz::Paint(canvas);
    fAngle = angle;
    FPen.Assign(pen);
    FBrush.Assign(brush);
    EndStyleUpdate();
}

// ---- registration ----

void registerDesignItemsItemClasses()
{
    RegisterDesignItemClass<TDesignBoxItemRectangleQz>(QStringLiteral("TDesignBoxItemRectangleQz"));
    RegisterDesignItemClass<TDesignBoxItemEllipseQz>(QStringLiteral("TDesignBoxItemEllipseQz"));
    RegisterDesignItemClass<TDesignBoxItemTriangleQz>(QStringLiteral("TDesignBoxItemTriangleQz"));
    RegisterDesignItemClass<TDesignBoxItemPolygonQz>(QStringLiteral("TDesignBoxItemPolygonQz"));
    RegisterDesignItemClass<TDesignBoxItemArrowQz>(QStringLiteral("TDesignBoxItemArrowQz"));
    RegisterDesignItemClass<TDesignBoxItemStarQz>(QStringLiteral("TDesignBoxItemStarQz"));
    RegisterDesignItemClass<TDesignBoxItemDividerQz>(QStringLiteral("TDesignBoxItemDividerQz"));
    RegisterDesignItemClass<TDesignBoxItemLineQz>(QStringLiteral("TDesignBoxItemLineQz"));
    RegisterDesignItemClass<TDesignBoxItemGridQz>(QStringLiteral("TDesignBoxItemGridQz"));
    RegisterDesignItemClass<TDesignBoxItemGraphicQz>(QStringLiteral("TDesignBoxItemGraphicQz"));
    RegisterDesignItemClass<TDesignBoxItemTextQz>(QStringLiteral("TDesignBoxItemTextQz"));
    RegisterDesignItemClass<TDesignBoxItemVirtualTextQz>(QStringLiteral("TDesignBoxItemVirtualTextQz"));
    RegisterDesignItemClass<TDesignBaseTemplate>(QStringLiteral("TDesignBaseTemplate"));
    RegisterDesignItemClass<TDesignCutTemplate>(QStringLiteral("TDesignCutTemplate"));
    RegisterDesignItemClass<TDesignLabelBrick>(QStringLiteral("TDesignLabelBrick"));
}
