/*
 * Provides panel design items and designer settings whose answers a test fixes in advance. Labels
 * and cut marks are real design items that also implement the panel interfaces, so they can be put
 * in a design box and then queried by the rebuild. Strip, roll and margin sizes come from the
 * designer's public fields, which a test may change between rebuilds. Plain integer lengths are
 * micrometres.
 */
#pragma once
// Small stand-ins of the panel designers' label items, cut marks and
// designer, enough for the template rebuild to read a panel design.
#include "designer/DesignBox.h"
#include "designitems/Design_BaseItems.h"
#include "designitems/PanelDesignerInterfaces.h"

class TTestStripLabel : public TBaseQzDesignItem, public IPanelStripLabel {
public:
    TTestStripLabel(TDesignBox* box, int32_t index, int32_t build, int32_t list, int32_t across = 1,
                    int32_t down = 1)
        : TBaseQzDesignItem(box), fLabelIndex(index), fBuild(build), fList(list), fAcross(across), fDown(down)
    {
        // Replaces whatever options the base constructor left with a default set, so each label
        // starts alike.
        SetOptions(TItemOptions{});
    }
    QString ClassName() const override { return QStringLiteral("TTestStripLabel"); }
    int32_t GetLabelIndex() const override { return fLabelIndex; }
    int32_t GetBuildNumber() const override { return fBuild; }
    // The index counts from 0 while the build number counts from 1: build 1 gives 0, build 21
    // gives 20. Neither value is range checked here, so a test can hand the rebuild a build it
    // must refuse.
    int32_t GetBuildIndex() const override { return fBuild - 1; }
    int32_t GetListIndex() const override { return fList; }
    int32_t GetSplitAcross() const override { return fAcross; }
    int32_t GetSplitDown() const override { return fDown; }

private:
    int32_t fLabelIndex, fBuild, fList, fAcross, fDown;
};

class TTestCutMark : public TBaseLabelLineItem, public IPanelCutMark {
public:
    TTestCutMark(TDesignBox* box, TPanelCutMarkKind kind, TCutMarkPenStyle pen = cpsDashDot)
        : TBaseLabelLineItem(box), fKind(kind), fPen(pen)
    {
    }
    QString ClassName() const override { return QStringLiteral("TTestCutMark"); }
    TPanelCutMarkKind GetCutMarkKind() const override { return fKind; }
    TCutMarkPenStyle GetActivePenStyle() const override { return fPen; }

private:
    TPanelCutMarkKind fKind;
    TCutMarkPenStyle fPen;
};

struct TTestPanelDesigner : IPanelLabelDesigner {
    // The defaults agree with each other: 2000 margin + 2 strips of 12000 + 2000 margin = 28000
    // roll height. Nothing recomputes them, so a test that changes the strip count must also set
    // the roll height; five strips need 64000.
    int32_t stripHeight = 12000, adjustment = 0, rollHeight = 28000, pageWidth = 300000, panelWidth = 300000,
            templateWidth = 300000, leftMargin = 2000, rightMargin = 2000, leftOffset = 0, strips = 2,
            offsetStrips = 0, cutMarkWidth = 350, feedOut = 10000;
    TCutMarks cutMarks{cmGroup, cmJobStart, cmJobEnd, cmPanel};
    bool horzLines = true, portVertLines = false, groupVertLines = false;

    int32_t StripHeightMu() const override { return stripHeight; }
    // The adjustment is signed: -12000 on a 12000 strip gives a height of 0.
    int32_t ActualStripHeightMu() const override { return stripHeight + adjustment; }
    // Three strips with one offset strip leave two.
    int32_t NetStripCount() const override { return strips - offsetStrips; }
    int32_t RollHeightMu() const override { return rollHeight; }
    int32_t PageWidthMu() const override { return pageWidth; }
    int32_t PanelWidthMu() const override { return panelWidth; }
    int32_t TemplateWidthMu() const override { return templateWidth; }
    int32_t LeftMarginMu() const override { return leftMargin; }
    int32_t RightMarginMu() const override { return rightMargin; }
    int32_t LeftOffsetMu() const override { return leftOffset; }
    int32_t StripCount() const override { return strips; }
    int32_t OffsetStripCount() const override { return offsetStrips; }
    TCutMarks CutMarks() const override { return cutMarks; }
    int32_t CutMarkWidthMu() const override { return cutMarkWidth; }
    int32_t FeedOutMu() const override { return feedOut; }
    bool HorzLines() const override { return horzLines; }
    bool PortVertLines() const override { return portVertLines; }
    bool GroupVertLines() const override { return groupVertLines; }
};

// Adds an item to the design at a micrometre rectangle.
template <class Item>
Item* PlaceOnDesign(TDesignBox& box, Item* item, int32_t left, int32_t top, int32_t width, int32_t height)
{
    // Dividing by 1000.0 keeps the fraction, so 4900 becomes 4.9 mm; integer division would give
    // 4.
    box.Items().Add(item, {float(left / 1000.0), float(top / 1000.0), float((left + width) / 1000.0),
                           float((top + height) / 1000.0)});
    // Follows Add so that the exact micrometres are set last, free of the float rounding in the
    // millimetre rectangle.
    item->SetMuBounds(left, top, width, height);
    return item;
}
