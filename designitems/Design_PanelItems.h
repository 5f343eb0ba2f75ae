/*
 * Declares two strands that meet in single objects. One is the item hierarchy, which runs from the
 * row item to containers, spacers, numbered items and ports; the other is the label binding, which
 * identifies a label by build, list, label number and split row. TPanelPort and
 * TTitleLabelContainer inherit from both, so the same object can be painted as an item and reached
 * as an IPanelLabelItem. Heights are held in thousandths of a millimetre and converted by the
 * accessors ending in MM.
 */
#pragma once
// The items of a panel row: ports and terminal poles that draw their
// connector with the port number, the spaces between ports, groups and at
// the row ends, row breaks, and title label containers.
#include "designitems/Design_BaseDiagram.h"
#include "designitems/Design_BaseItems.h"
#include "designitems/constants_design.h"
#include "designitems/constants_patchPanel.h"

#include <algorithm>
#include <cmath>
#include <memory>

class EPanelDesignerException : public EDesignerException {
public:
    using EDesignerException::EDesignerException;
};

// An item that stands for a label of the job's data.
class IPanelLabelItem {
public:
    virtual ~IPanelLabelItem() = default;
    virtual int32_t GetBuildNumber() const = 0;
    virtual void SetBuildNumber(int32_t v) = 0;
    virtual int32_t GetListIndex() const = 0;
    virtual void SetListIndex(int32_t v) = 0;
    virtual int32_t GetLabelNumber() const = 0;
    virtual void SetLabelNumber(int32_t v) = 0;
    // The build number less one.
    virtual int32_t GetBuildIndex() const = 0;
    virtual int32_t GetLabelIndex() const = 0;
    virtual void SetLabelIndex(int32_t v) = 0;
    virtual int32_t GetSplitDown() const = 0;
    virtual void SetSplitDown(int32_t v) = 0;
    // Has no setter here: a title container answers a fixed 1, while TPanelPort adds a setter of
    // its own.
    virtual int32_t GetSplitAcross() const = 0;
    // TPanelLabelBinding leaves this pair and GetSplitAcross open and so stays abstract; the item
    // classes answer with the fPanelRowNumber of their row item side.
    virtual int32_t GetPanelRowNumber() const = 0;
    virtual void SetPanelRowNumber(int32_t v) = 0;
};

// The data name "Build%d List%d Label%d Row%d".
QString PanelLabelUserName(int32_t build, int32_t list, int32_t label, int32_t splitDown);

// The label binding that bound ports and title containers share.
class TPanelLabelBinding : public IPanelLabelItem {
public:
    // Build and label number have no default and come from the derived class: 1 and 1 for a port,
    // 0 and 0 for a title container.
    TPanelLabelBinding(int32_t buildNumber, int32_t labelNumber)
        : fBuildNumber(buildNumber), fLabelNumber(labelNumber) {}
    int32_t GetBuildNumber() const override { return fBuildNumber; }
    void SetBuildNumber(int32_t v) override { fBuildNumber = v; }
    int32_t GetListIndex() const override { return fListIndex; }
    void SetListIndex(int32_t v) override { fListIndex = v; }
    int32_t GetLabelNumber() const override { return fLabelNumber; }
    void SetLabelNumber(int32_t v) override { fLabelNumber = v; }
    // Computed on each call, so it cannot drift from the build number; build 1 gives 0, and a new
    // title container with build 0 gives -1.
    int32_t GetBuildIndex() const override { return fBuildNumber - 1; }
    int32_t GetLabelIndex() const override { return fLabelIndex; }
    void SetLabelIndex(int32_t v) override { fLabelIndex = v; }
    int32_t GetSplitDown() const override { return fSplitDown; }
    void SetSplitDown(int32_t v) override { fSplitDown = v; }
    // Calls GetSplitDown() instead of reading the field, so a title container's lower limit
    // applies: with a stored 0 its name still ends in Row1.
    QString getUserName() const { return PanelLabelUserName(fBuildNumber, fListIndex, fLabelNumber, GetSplitDown()); }

protected:
    // Copies the stored fields as they are, without the lower limit of GetSplitDown(). The split
    // across and the panel row are not part of it and are left to the item classes.
    void assignBinding(TPanelLabelBinding& d) const
    {
        d.fBuildNumber = fBuildNumber;
        d.fListIndex = fListIndex;
        d.fLabelNumber = fLabelNumber;
        d.fLabelIndex = fLabelIndex;
        d.fSplitDown = fSplitDown;
    }

    int32_t fBuildNumber;
    int32_t fListIndex = 0;
    int32_t fLabelIndex = 0;
    int32_t fLabelNumber;
    int32_t fSplitDown = 1;
};

class TBasePanelContainer : public TBaseCustomRowItem {
public:
    using TBaseCustomRowItem::TBaseCustomRowItem;
    QString ClassName() const override { return QStringLiteral("TBasePanelContainer"); }
};

class TBaseLabelContainer : public TBasePanelContainer {
public:
    using TBasePanelContainer::TBasePanelContainer;
    QString ClassName() const override { return QStringLiteral("TBaseLabelContainer"); }
};

// An item and a label binding in one object; AssignTo copies the binding through assignBinding and
// leaves the rest to the item bases.
class TTitleLabelContainer : public TBaseLabelContainer, public TPanelLabelBinding {
public:
    explicit TTitleLabelContainer(TDesignBox* box);
    QString ClassName() const override { return QStringLiteral("TTitleLabelContainer"); }
    QString GetDescription() const override { return QStringLiteral("Title Label Container"); }
    void AssignTo(TDesignBoxBaseItem& dest) const override;
    void SaveToJson(plat::JsonObject& json) const override;
    void LoadFromJson(const plat::JsonObject& json) override;

    // At least 1, whatever is stored.
    int32_t GetSplitDown() const override { return std::max(1, fSplitDown); }
    int32_t GetSplitAcross() const override { return 1; }
    int32_t GetPanelRowNumber() const override { return fPanelRowNumber; }
    void SetPanelRowNumber(int32_t v) override { fPanelRowNumber = v; }

    int32_t TitleNumber() const { return fLabelNumber; }
    double SplitHeightMM() const { return fSplitHeightMu / 1000.0; }
    // Cut toward zero to whole thousandths: 8.25 mm is stored as 8250 and read back as 8.25.
    void SetSplitHeightMM(double mm) { fSplitHeightMu = static_cast<int32_t>(std::trunc(mm * 1000)); }
    TPanelLabelPosition LabelPosition() const { return fLabelPosition; }
    void SetLabelPosition(TPanelLabelPosition p) { fLabelPosition = p; }

private:
    int32_t fSplitHeightMu = 0;
    TPanelLabelPosition fLabelPosition = lpAbove;
};

// Base of the gaps, margins and row breaks. A derived class paints by passing its hatch and colour
// to PaintHatched; one without its own Paint, such as TRowBreak, keeps the row item's painting.
class TBasePanelSpacerItem : public TBaseCustomRowItem {
public:
    explicit TBasePanelSpacerItem(TDesignBox* box);
    QString ClassName() const override { return QStringLiteral("TBasePanelSpacerItem"); }
    QString GetDescription() const override { return QStringLiteral("Base Panel Spacer"); }

protected:
    // With ShowBackground, a hatched fill without outline under the spacer painting.
    void PaintHatched(plat::Canvas& canvas, plat::BrushStyle hatch, TColor colour);
};

class TRowBreak : public TBasePanelSpacerItem {
public:
    using TBasePanelSpacerItem::TBasePanelSpacerItem;
    QString ClassName() const override { return QStringLiteral("TRowBreak"); }
    QString GetDescription() const override { return QStringLiteral("Row break"); }
    // A break may take up no width at all in its row, which the other spacers here do not declare.
    bool GetAllowZeroWidth() const override { return true; }
};

class TBasePort;

class TPortSpacer : public TBasePanelSpacerItem {
public:
    explicit TPortSpacer(TDesignBox* box);
    QString ClassName() const override { return QStringLiteral("TPortSpacer"); }
    QString GetDescription() const override { return QStringLiteral("Port Space"); }
    // The nearest port before (after) the spacer's Index in the design's
    // item list; nullptr when there is none or no design.
    TBasePort* GetLeftNeighbour() const;
    // Both neighbours are searched for anew on each call, so moving or deleting items needs no
    // update here as long as the index is current.
    TBasePort* GetRightNeighbour() const;

    void Paint(plat::Canvas& canvas) override { PaintHatched(canvas, plat::bsFDiagonal, 0x696969); }
};

class TMarginSpacer : public TBasePanelSpacerItem {
public:
    explicit TMarginSpacer(TDesignBox* box);
    QString ClassName() const override { return QStringLiteral("TMarginSpacer"); }
    QString GetDescription() const override { return QStringLiteral("Panel Margin"); }
    void AssignTo(TDesignBoxBaseItem& dest) const override;
    void SaveToJson(plat::JsonObject& json) const override;
    void LoadFromJson(const plat::JsonObject& json) override;
    TLaterality Laterality() const { return fLaterality; }
    void SetLaterality(TLaterality l) { fLaterality = l; }

    void Paint(plat::Canvas& canvas) override { PaintHatched(canvas, plat::bsFDiagonal, 0x4F4F2F); }

private:
    TLaterality fLaterality = latLeft;
};

class TGroupSpacer : public TBasePanelSpacerItem {
public:
    explicit TGroupSpacer(TDesignBox* box);
    QString ClassName() const override { return QStringLiteral("TGroupSpacer"); }
    QString GetDescription() const override { return QStringLiteral("Group Space"); }

    // Same colour as the port gap but the opposite diagonal, which tells the two apart on screen.
    void Paint(plat::Canvas& canvas) override { PaintHatched(canvas, plat::bsBDiagonal, 0x696969); }
};

class TBaseNumberedRowItem : public TBaseCustomRowItem {
public:
    explicit TBaseNumberedRowItem(TDesignBox* box);
    QString ClassName() const override { return QStringLiteral("TBaseNumberedRowItem"); }
    QString GetDescription() const override { return QStringLiteral("Base Numbered Panel Item"); }
    void AssignTo(TDesignBoxBaseItem& dest) const override;
    void SaveToJson(plat::JsonObject& json) const override;
    void LoadFromJson(const plat::JsonObject& json) override;
    virtual bool GetIsLabelled() const { return true; }

    TLabelGroupPositions GroupPos() const { return fGroupPos; }
    void SetGroupPos(TLabelGroupPositions p) { fGroupPos = p; }
    int32_t GroupIndex() const { return fGroupIndex; }
    void SetGroupIndex(int32_t i) { fGroupIndex = i; }
    int32_t ItemIndex() const { return fItemIndex; }
    void SetItemIndex(int32_t i) { fItemIndex = i; }

protected:
    // Written to JSON as one integer through GroupPositionsToInt and restored by
    // IntToGroupPositions, so the two must stay inverse to each other.
    TLabelGroupPositions fGroupPos;
    int32_t fGroupIndex = 0;
    int32_t fItemIndex = 0;
};

// The type TPortSpacer looks for: an item derived from this counts as a neighbour of a gap, while
// other items are passed over.
class TBasePort : public TBaseNumberedRowItem {
public:
    using TBaseNumberedRowItem::TBaseNumberedRowItem;
    QString ClassName() const override { return QStringLiteral("TBasePort"); }
    QString GetDescription() const override { return QStringLiteral("Base port"); }
    void AssignTo(TDesignBoxBaseItem& dest) const override;
    void SaveToJson(plat::JsonObject& json) const override;
    void LoadFromJson(const plat::JsonObject& json) override;
    int32_t PortNumber() const { return fPortNumber; }
    void SetPortNumber(int32_t n) { fPortNumber = n; }
    int32_t AbsPortNumber() const { return fAbsPortNumber; }
    void SetAbsPortNumber(int32_t n) { fAbsPortNumber = n; }

protected:
    // This is the number drawn on the connector; the absolute number is only stored and copied
    // here.
    int32_t fPortNumber = 0;
    int32_t fAbsPortNumber = 0;
};

// A port that owns its connector picture. Paint draws the background and then calls DrawConnector,
// which a derived class can reuse after a background of its own, as TPanelPort does.
class TBasePanelPort : public TBasePort {
public:
    explicit TBasePanelPort(TDesignBox* box);
    ~TBasePanelPort() override;
    QString ClassName() const override { return QStringLiteral("TBasePanelPort"); }
    QString GetDescription() const override { return QStringLiteral("Base Panel Port"); }
    void AssignTo(TDesignBoxBaseItem& dest) const override;
    void SaveToJson(plat::JsonObject& json) const override;
    void LoadFromJson(const plat::JsonObject& json) override;
    void Paint(plat::Canvas& canvas) override;

    float PortHeightMM() const { return static_cast<float>(fPortHeightMu / 1000.0); }
    void SetPortHeightMM(float mm);
    double LabelHeightMM() const { return fLabelHeightMu / 1000.0; }
    void SetLabelHeightMM(double mm);
    // The connector's height in pixels at the design's zoom.
    int32_t PortHeightPx() const;
    bool ShowNumber() const { return fShowNumber; }
    void SetShowNumber(bool v) { fShowNumber = v; }
    TPanelLabelPosition LabelPosition() const { return fLabelPosition; }
    void SetLabelPosition(TPanelLabelPosition p) { fLabelPosition = p; }
    TTitleLabelSpan TitleLabelSpan() const { return fTitlePosition; }
    void SetTitleLabelSpan(TTitleLabelSpan s) { fTitlePosition = s; }
    TPanelType PanelType() const { return fPanelType; }
    // A change of type destroys the present picture, so a pointer taken from Diagram() before it
    // must be fetched again after the next paint.
    void SetPanelType(TPanelType t);
    int32_t PortSpaceMu() const { return fPortSpaceMu; }
    void SetPortSpaceMu(int32_t v) { fPortSpaceMu = v; }
    int32_t GroupSpaceMu() const { return fGroupSpaceMu; }
    void SetGroupSpaceMu(int32_t v) { fGroupSpaceMu = v; }
    int32_t PortWidthMu() const { return fPortWidthMu; }
    void SetPortWidthMu(int32_t v) { fPortWidthMu = v; }
    // The connector picture, created on the first paint.
    TBaseDiagram* Diagram() const { return fDiagram.get(); }

protected:
    // The connector of the panel type in the item's rectangle with the port number.
    void DrawConnector(plat::Canvas& canvas);

    // Thousandths of a millimetre, 12.75 mm at first. The type is double, unlike the label height,
    // so a fraction held here reaches PortHeightPx and the JSON.
    double fPortHeightMu = 12750;
    int32_t fLabelHeightMu = 4000;
    bool fShowNumber = true;
    TPanelLabelPosition fLabelPosition = lpAbove;
    TTitleLabelSpan fTitlePosition = titleNone;
    // Null until the first paint and again after a change of type; AssignTo does not copy it.
    std::unique_ptr<TBaseDiagram> fDiagram;
    // The two spaces, the port width and the panel type are copied by AssignTo but neither written
    // nor read by this class's JSON methods.
    int32_t fPortSpaceMu = 0;
    int32_t fGroupSpaceMu = 0;
    int32_t fPortWidthMu = 0;
    TPanelType fPanelType = pnlCopper;
};

class TPanelPort : public TBasePanelPort, public TPanelLabelBinding {
public:
    // A new port is bound to build 1 and label 1 with list 0 and split row 1, so its user name is
    // "Build1 List0 Label1 Row1".
    explicit TPanelPort(TDesignBox* box) : TBasePanelPort(box), TPanelLabelBinding(1, 1) {}
    QString ClassName() const override { return QStringLiteral("TPanelPort"); }
    QString GetDescription() const override { return QStringLiteral("Port"); }
    void AssignTo(TDesignBoxBaseItem& dest) const override;
    void SaveToJson(plat::JsonObject& json) const override;
    void LoadFromJson(const plat::JsonObject& json) override;
    void Paint(plat::Canvas& canvas) override;

    int32_t GetSplitAcross() const override { return fSplitAcross; }
    void SetSplitAcross(int32_t v) { fSplitAcross = v; }
    int32_t GetPanelRowNumber() const override { return fPanelRowNumber; }
    void SetPanelRowNumber(int32_t v) override { fPanelRowNumber = v; }

private:
    // Lives here and not in the shared binding, since a title container is not split across.
    int32_t fSplitAcross = 1;
};

void registerDesignPanelItemClasses();
