/*
 * Implements the copying, JSON storage and painting of panel row items. AssignTo, SaveToJson and
 * LoadFromJson run as chains in which a class handles its own fields and hands the rest to its
 * base, so a new field that must survive copying and storage needs a line in each. Ports paint
 * their background first and then call DrawConnector for the picture, which is created on demand
 * and dropped when the panel type changes. Port gaps find neighbouring ports through the design's
 * item list, which needs a design and a current index.
 */
#include "designitems/Design_PanelItems.h"

#include "designer/DesignBox.h"
#include "designer/DesignBoxCanvas.h"
#include "designer/DesignBoxItemList.h"
#include "designer/DesignBoxRegistry.h"
#include "designer/DesignBoxUnits.h"
#include "platform/json/Json.h"

#include <cmath>

using dbjson::Mode;

// Each arg() fills the lowest marker left, so the calls must stay in the order of the
// placeholders: 2, 0, 5 and 1 give "Build2 List0 Label5 Row1".
QString PanelLabelUserName(int32_t build, int32_t list, int32_t label, int32_t splitDown)
{
    return QStringLiteral("Build%1 List%2 Label%3 Row%4").arg(build).arg(list).arg(label).arg(splitDown);
}

namespace {

// Numbered items and title containers start with the font the design's canvas draws with.
void takeCanvasFont(TDesignBox* box, TDesignFont& font)
{
    if (box)
        font.Assign(box->Canvas().Font());
}

} // namespace

// ---- title container ----

TTitleLabelContainer::TTitleLabelContainer(TDesignBox* box) : TBaseLabelContainer(box), TPanelLabelBinding(0, 0)
{
    takeCanvasFont(box, FFont);
    SetOptions({});
}

void TTitleLabelContainer::AssignTo(TDesignBoxBaseItem& dest) const
{
    // A target of another type fails the cast and gets only what the base class copies.
    if (auto* d = dynamic_cast<TTitleLabelContainer*>(&dest)) {
        assignBinding(*d);
        d->fSplitHeightMu = fSplitHeightMu;
        d->fLabelPosition = fLabelPosition;
    }
    TBaseLabelContainer::AssignTo(dest);
}

void TTitleLabelContainer::SaveToJson(plat::JsonObject& json) const
{
    TBaseLabelContainer::SaveToJson(json);
    FFont.SaveToJson(json);
    json.add(QStringLiteral("listIndex"), fListIndex);
    json.add(QStringLiteral("splitHeightMu"), fSplitHeightMu);
    json.add(QStringLiteral("buildNumber"), fBuildNumber);
    json.add(QStringLiteral("labelNumber"), fLabelNumber);
    json.add(QStringLiteral("labelIndex"), fLabelIndex);
    json.add(QStringLiteral("labelPosition"), static_cast<int>(fLabelPosition));
}

void TTitleLabelContainer::LoadFromJson(const plat::JsonObject& json)
{
    TBaseLabelContainer::LoadFromJson(json);
    // The list index may also be stored under "listNumber"; that key is tried only when the first
    // read reports failure.
    if (!dbjson::readInt(json, QStringLiteral("listIndex"), fListIndex, Mode::Tolerant))
        dbjson::readInt(json, QStringLiteral("listNumber"), fListIndex, Mode::Tolerant);
    dbjson::readMu(json, QStringLiteral("splitHeightMu"), fSplitHeightMu, Mode::Tolerant);
    dbjson::readInt(json, QStringLiteral("buildNumber"), fBuildNumber, Mode::Tolerant);
    dbjson::readInt(json, QStringLiteral("labelNumber"), fLabelNumber, Mode::Tolerant);
    dbjson::readInt(json, QStringLiteral("labelIndex"), fLabelIndex, Mode::Tolerant);
    readOrdinal(json, QStringLiteral("labelPosition"), fLabelPosition, int(lpNone) + 1);
}

// ---- spacers ----

TBasePanelSpacerItem::TBasePanelSpacerItem(TDesignBox* box) : TBaseCustomRowItem(box)
{
    fVisible = false;
    SetOptions({});
}

void TBasePanelSpacerItem::PaintHatched(plat::Canvas& canvas, plat::BrushStyle hatch, TColor colour)
{
    if (fShowBackground) {
        canvas.pen = plat::Pen{colour, 1, plat::psClear};
        canvas.brush = plat::Brush{colour, hatch};
        canvas.Rectangle(toPlatRect(RectPixels().Normalized()));
    }
    PaintAsSpacer(canvas);
}

TPortSpacer::TPortSpacer(TDesignBox* box) : TBasePanelSpacerItem(box)
{
    FText = QStringLiteral("Panel Item Gap");
}

TBasePort* TPortSpacer::GetLeftNeighbour() const
{
    if (!FDesignBox)
        return nullptr;
    const auto& items = FDesignBox->Items();
    // Walks down from the item before this one and passes over whatever is not a port, row breaks
    // included, so the neighbour may belong to another row. An index past the end is pulled back
    // to the last item: index 10 with four items starts at 3. Index 0 starts at -1 and finds
    // nothing.
    for (int32_t i = std::min(fIndex - 1, items.Count() - 1); i >= 0; --i)
        if (auto* port = dynamic_cast<TBasePort*>(items[i]))
            return port;
    return nullptr;
}

TBasePort* TPortSpacer::GetRightNeighbour() const
{
    if (!FDesignBox)
        return nullptr;
    const auto& items = FDesignBox->Items();
    // Mirrors the search to the left: an index below zero starts at item 0, and from the last item
    // onwards the loop ends at once.
    for (int32_t i = std::max(fIndex + 1, 0); i < items.Count(); ++i)
        if (auto* port = dynamic_cast<TBasePort*>(items[i]))
            return port;
    return nullptr;
}

TMarginSpacer::TMarginSpacer(TDesignBox* box) : TBasePanelSpacerItem(box)
{
    FText = QStringLiteral("Margin");
}

void TMarginSpacer::AssignTo(TDesignBoxBaseItem& dest) const
{
    if (auto* d = dynamic_cast<TMarginSpacer*>(&dest))
        d->fLaterality = fLaterality;
    TBasePanelSpacerItem::AssignTo(dest);
}

void TMarginSpacer::SaveToJson(plat::JsonObject& json) const
{
    TBasePanelSpacerItem::SaveToJson(json);
    json.add(QStringLiteral("laterality"), static_cast<int>(fLaterality));
}

void TMarginSpacer::LoadFromJson(const plat::JsonObject& json)
{
    TBasePanelSpacerItem::LoadFromJson(json);
    readOrdinal(json, QStringLiteral("laterality"), fLaterality, int(latRight) + 1);
}

TGroupSpacer::TGroupSpacer(TDesignBox* box) : TBasePanelSpacerItem(box)
{
    FText = QStringLiteral("Panel Group Gap");
}

// ---- numbered items and ports ----

TBaseNumberedRowItem::TBaseNumberedRowItem(TDesignBox* box) : TBaseCustomRowItem(box)
{
    takeCanvasFont(box, FFont);
}

void TBaseNumberedRowItem::AssignTo(TDesignBoxBaseItem& dest) const
{
    if (auto* d = dynamic_cast<TBaseNumberedRowItem*>(&dest)) {
        d->fGroupPos = fGroupPos;
        d->fGroupIndex = fGroupIndex;
        d->fItemIndex = fItemIndex;
    }
    TBaseCustomRowItem::AssignTo(dest);
}

void TBaseNumberedRowItem::SaveToJson(plat::JsonObject& json) const
{
    TBaseCustomRowItem::SaveToJson(json);
    FFont.SaveToJson(json);
    json.add(QStringLiteral("itemIndex"), fItemIndex);
    json.add(QStringLiteral("groupPos"), GroupPositionsToInt(fGroupPos));
    json.add(QStringLiteral("groupIndex"), fGroupIndex);
}

void TBaseNumberedRowItem::LoadFromJson(const plat::JsonObject& json)
{
    TBaseCustomRowItem::LoadFromJson(json);
    dbjson::readInt(json, QStringLiteral("itemIndex"), fItemIndex, Mode::Tolerant);
    // The set travels as one integer. It is read into a local first, so the positions already held
    // stay when the key cannot be read.
    int32_t pos = 0;
    if (dbjson::readInt(json, QStringLiteral("groupPos"), pos, Mode::Tolerant))
        fGroupPos = IntToGroupPositions(pos);
    dbjson::readInt(json, QStringLiteral("groupIndex"), fGroupIndex, Mode::Tolerant);
}

void TBasePort::AssignTo(TDesignBoxBaseItem& dest) const
{
    if (auto* d = dynamic_cast<TBasePort*>(&dest)) {
        d->fPortNumber = fPortNumber;
        d->fAbsPortNumber = fAbsPortNumber;
    }
    TBaseNumberedRowItem::AssignTo(dest);
}

void TBasePort::SaveToJson(plat::JsonObject& json) const
{
    TBaseNumberedRowItem::SaveToJson(json);
    json.add(QStringLiteral("portNumber"), fPortNumber);
    json.add(QStringLiteral("absPortNumber"), fAbsPortNumber);
}

void TBasePort::LoadFromJson(const plat::JsonObject& json)
{
    TBaseNumberedRowItem::LoadFromJson(json);
    // The port number may also sit under "number", tried only when "portNumber" cannot be read.
    if (!dbjson::readInt(json, QStringLiteral("portNumber"), fPortNumber, Mode::Tolerant))
        dbjson::readInt(json, QStringLiteral("number"), fPortNumber, Mode::Tolerant);
    dbjson::readInt(json, QStringLiteral("absPortNumber"), fAbsPortNumber, Mode::Tolerant);
}

TBasePanelPort::TBasePanelPort(TDesignBox* box) : TBasePort(box)
{
    FText.clear();
    FWidth = 15750;
}

TBasePanelPort::~TBasePanelPort() = default;

void TBasePanelPort::SetPortHeightMM(float mm)
{
    // Fractions of a thousandth are cut, not rounded: 12.75 is exact as a float and gives 12750,
    // while 12.7 is held slightly below its value and gives 12699.
    const double mu = std::trunc(double(mm) * 1000);
    if (mu != fPortHeightMu)
        fPortHeightMu = mu;
}

void TBasePanelPort::SetLabelHeightMM(double mm)
{
    const auto mu = static_cast<int32_t>(std::trunc(mm * 1000));
    if (mu != fLabelHeightMu)
        fLabelHeightMu = mu;
}

int32_t TBasePanelPort::PortHeightPx() const
{
    // The stored height is a double, so 12750 becomes 12.75 mm without integer division. Scaling
    // comes before the cut: 48.6 pixels at scale 2 give 97, not 96.
    return static_cast<int32_t>(std::trunc(DesignMMToPixels(fPortHeightMu / 1000) * GetScale()));
}

void TBasePanelPort::SetPanelType(TPanelType t)
{
    if (t == fPanelType)
        return;
    fPanelType = t;
    fDiagram.reset(); // the next paint creates the picture of the new type
}

void TBasePanelPort::AssignTo(TDesignBoxBaseItem& dest) const
{
    if (auto* d = dynamic_cast<TBasePanelPort*>(&dest)) {
        d->fPortHeightMu = fPortHeightMu;
        d->fLabelHeightMu = fLabelHeightMu;
        d->fShowNumber = fShowNumber;
        d->fLabelPosition = fLabelPosition;
        d->fTitlePosition = fTitlePosition;
        d->fPortSpaceMu = fPortSpaceMu;
        d->fGroupSpaceMu = fGroupSpaceMu;
        d->fPortWidthMu = fPortWidthMu;
        // Goes through the setter so that a target with another panel type drops its old picture;
        // the picture itself is not copied, as each port owns its own.
        d->SetPanelType(fPanelType);
    }
    TBasePort::AssignTo(dest);
}

void TBasePanelPort::SaveToJson(plat::JsonObject& json) const
{
    TBasePort::SaveToJson(json);
    // Whole heights are written as integers, so 12750.0 appears as 12750 while 12750.5 keeps its
    // fraction. The limit of 1e15 lies below 2^53, up to which a double holds whole numbers
    // exactly, and keeps the cast within long long; infinity and NaN fail the test and take the
    // other branch.
    if (fPortHeightMu == std::trunc(fPortHeightMu) && std::abs(fPortHeightMu) < 1e15)
        json.add(QStringLiteral("portHeightMu"), static_cast<long long>(fPortHeightMu));
    else
        json.add(QStringLiteral("portHeightMu"), fPortHeightMu);
    json.add(QStringLiteral("labelHeightMu"), fLabelHeightMu);
    json.add(QStringLiteral("showNumber"), fShowNumber);
    json.add(QStringLiteral("labelPosition"), static_cast<int>(fLabelPosition));
    json.add(QStringLiteral("titlePosition"), static_cast<int>(fTitlePosition));
}

void TBasePanelPort::LoadFromJson(const plat::JsonObject& json)
{
    TBasePort::LoadFromJson(json);
    // readMu fills a 32-bit integer while the member is a double, hence the detour; a failed read
    // leaves the member as it was.
    int32_t height = 0;
    if (dbjson::readMu(json, QStringLiteral("portHeightMu"), height, Mode::Tolerant))
        fPortHeightMu = height;
    dbjson::readMu(json, QStringLiteral("labelHeightMu"), fLabelHeightMu, Mode::Tolerant);
    dbjson::readBool(json, QStringLiteral("showNumber"), fShowNumber, Mode::Tolerant);
    readOrdinal(json, QStringLiteral("labelPosition"), fLabelPosition, int(lpNone) + 1);
    readOrdinal(json, QStringLiteral("titlePosition"), fTitlePosition, int(titlePerRow) + 1);
}

void TBasePanelPort::DrawConnector(plat::Canvas& canvas)
{
    // Created on the first call and then kept. The name table is indexed by the panel type, so a
    // new type needs an entry there and a diagram class registered under that name.
    if (!fDiagram)
        fDiagram = CreateDiagram(PanelDiagramClassNames[fPanelType]);
    if (!fDiagram)
        return;
    canvas.brush.Style = plat::bsSolid;
    // The jack's bitmap is compared by size and caption but not by scale, which sets its font
    // size, so it is dropped here and rebuilt for the current scale.
    fDiagram->Invalidate();
    // The width comes from the item's rectangle but the height from the port height, so the
    // picture need not end at the item's lower edge.
    const TRect r = RectPixels().Normalized();
    // The number shows whatever ShowNumber holds.
    fDiagram->Draw(canvas, {r.Left, r.Top}, {r.Width(), PortHeightPx()}, GetScale(), QString::number(fPortNumber),
                   true);
}

void TBasePanelPort::Paint(plat::Canvas& canvas)
{
    PaintAsSpacer(canvas);
    DrawConnector(canvas);
}

// ---- bound port ----

void TPanelPort::AssignTo(TDesignBoxBaseItem& dest) const
{
    if (auto* d = dynamic_cast<TPanelPort*>(&dest)) {
        assignBinding(*d);
        // The shared binding has no fSplitAcross, so this class copies it itself.
        d->fSplitAcross = fSplitAcross;
    }
    TBasePanelPort::AssignTo(dest);
}

void TPanelPort::SaveToJson(plat::JsonObject& json) const
{
    TBasePanelPort::SaveToJson(json);
    json.add(QStringLiteral("splitDown"), fSplitDown);
    json.add(QStringLiteral("splitAcross"), fSplitAcross);
    json.add(QStringLiteral("buildNumber"), fBuildNumber);
    json.add(QStringLiteral("listIndex"), fListIndex);
    json.add(QStringLiteral("labelIndex"), fLabelIndex);
    json.add(QStringLiteral("labelNumber"), fLabelNumber);
}

void TPanelPort::LoadFromJson(const plat::JsonObject& json)
{
    TBasePanelPort::LoadFromJson(json);
    // Ports of older documents carry no label binding: theirs stays as built.
    if (!json.contains(QStringLiteral("splitDown")))
        return;
    // One key decides for the whole binding: with "splitDown" present the values are read one by
    // one, and without it a fresh port keeps the constructor's build 1, list 0, label 1 and split
    // 1.
    dbjson::readInt(json, QStringLiteral("splitDown"), fSplitDown, Mode::Tolerant);
    dbjson::readInt(json, QStringLiteral("splitAcross"), fSplitAcross, Mode::Tolerant);
    dbjson::readInt(json, QStringLiteral("buildNumber"), fBuildNumber, Mode::Tolerant);
    dbjson::readInt(json, QStringLiteral("listIndex"), fListIndex, Mode::Tolerant);
    dbjson::readInt(json, QStringLiteral("labelIndex"), fLabelIndex, Mode::Tolerant);
    dbjson::readInt(json, QStringLiteral("labelNumber"), fLabelNumber, Mode::Tolerant);
}

void TPanelPort::Paint(plat::Canvas& canvas)
{
    // Takes PaintBase for the background where the base class takes PaintAsSpacer; the connector
    // has to follow so that it ends up on top.
    PaintBase(canvas);
    DrawConnector(canvas);
}

void registerDesignPanelItemClasses()
{
    // Each string equals the ClassName() of its class, so a rename has to touch both places.
    RegisterDesignItemClass<TBasePanelContainer>(QStringLiteral("TBasePanelContainer"));
    RegisterDesignItemClass<TBaseLabelContainer>(QStringLiteral("TBaseLabelContainer"));
    RegisterDesignItemClass<TTitleLabelContainer>(QStringLiteral("TTitleLabelContainer"));
    RegisterDesignItemClass<TBasePanelSpacerItem>(QStringLiteral("TBasePanelSpacerItem"));
    RegisterDesignItemClass<TRowBreak>(QStringLiteral("TRowBreak"));
    RegisterDesignItemClass<TPortSpacer>(QStringLiteral("TPortSpacer"));
    RegisterDesignItemClass<TMarginSpacer>(QStringLiteral("TMarginSpacer"));
    RegisterDesignItemClass<TGroupSpacer>(QStringLiteral("TGroupSpacer"));
    // Registering a class registers its ancestors too.
    RegisterDesignItemClass<TBaseNumberedRowItem>(QStringLiteral("TBaseNumberedRowItem"));
    RegisterDesignItemClass<TBasePort>(QStringLiteral("TBasePort"));
    RegisterDesignItemClass<TBasePanelPort>(QStringLiteral("TBasePanelPort"));
    RegisterDesignItemClass<TPanelPort>(QStringLiteral("TPanelPort"));
}
