#pragma once
// One favourite (a panel composite document) as a short description of its
// panel and label design, drawn as lines of text on any canvas; and the
// texts of the favourites lists (combo box lines and list-view columns),
// which the windows' fillers (panels/PanelFavouritesFill) put into controls.
#include "designitems/constants_design.h"
#include "platform/gdi/Graphics.h"

#include <QString>
#include <QStringList>

#include <memory>

class TPatchPanelDesigner;
class TPanelLabelDesigner;
class TPanelCompositeList;
namespace plat {
class Canvas;
class JsonObject;
} // namespace plat

// Names of TCutMark members.
inline const std::array<QString, 4> CutMarkNames{QStringLiteral("Group"), QStringLiteral("Job Start"),
                                                 QStringLiteral("Job End"), QStringLiteral("Panel")};

class TPanelCompositeDisplay {
public:
    TPanelCompositeDisplay();
    ~TPanelCompositeDisplay();
    TPanelCompositeDisplay(const TPanelCompositeDisplay&) = delete;
    TPanelCompositeDisplay& operator=(const TPanelCompositeDisplay&) = delete;

    // Makes the designers when missing and, when the document has "panel"
    // and "labels", reads them and builds the texts. A designer document
    // that fails throws (plat::Exception); the display is then cleared.
    void fromJSONObject(const plat::JsonObject& aJsonObject, TDesignMeasurementUnit aMeasurementUnit);
    // Draws the description into the rectangle; the size used.
    plat::Size renderTo(plat::Canvas& aCanvas, const plat::Rect& aClipRect);
    // Frees both designers, empties the texts and zeroes the numbers.
    void Clear();
    bool HasDesigners() const { return fPanel && fLabels; }

    const QString& PortsGroup() const { return fPortsGroup; }
    const QString& GroupsRow() const { return fGroupsRow; }
    const QString& RowsPanel() const { return fRowsPanel; }
    const QString& DataOrder() const { return fDataOrder; }
    const QString& LeftRightMargin() const { return fLeftRightMargin; }
    const QString& PortWidth() const { return fPortWidth; }
    const QString& HorzPortSpace() const { return fHorzPortSpace; }
    const QString& HorzGroupSpace() const { return fHorzGroupSpace; }
    const QString& RollHeight() const { return fRollHeight; }
    const QString& StripHeight() const { return fStripHeight; }
    const QString& SplitCount() const { return fSplitCount; }
    const QString& Material() const { return fMaterial; }
    const QString& Align() const { return fAlign; }
    const QString& LabelPos() const { return fLabelPos; }
    const QString& PortsAndTitles() const { return fPortsAndTitles; }
    const QString& StartAtLine() const { return fStartAtLine; }
    const QString& Lines() const { return fLines; }
    const QString& CutMarks() const { return fCutMarks; }
    // The lines renderTo draws, as plain text (tests, accessibility).
    QStringList TextLines() const;

private:
    void UpdateTexts(TDesignMeasurementUnit aMeasurementUnit);

    std::unique_ptr<TPatchPanelDesigner> fPanel;
    std::unique_ptr<TPanelLabelDesigner> fLabels;
    QString fPortsGroup, fGroupsRow, fRowsPanel, fDataOrder, fLeftRightMargin, fPortWidth, fHorzPortSpace,
        fHorzGroupSpace, fRollHeight, fStripHeight, fSplitCount, fMaterial, fAlign, fLabelPos, fPortsAndTitles,
        fStartAtLine, fLines, fCutMarks, fSplitHeight, fStartAt, fAlignment;
    int32_t fSplitCountInt = 0;
    QString fStripHeight2, fPortWidthDesc;
    int32_t fPortsPerGroup = 0, fGroupsPerRow = 0, fRowsPerPanel = 0;
    QString fPortOrder;
    int32_t fLabelStripCount = 0;
    QString fLabelPosName;
};

// "%d. %s (%s)": number k (from 1), name, getDescription.
QString FavouriteComboText(const TPanelCompositeList& aList, int32_t index);
// The six columns of the favourites list view: number, name, description,
// roll, ports and titles, port size.
QStringList FavouriteListColumns(const TPanelCompositeList& aList, int32_t index,
                                 TDesignMeasurementUnit aMeasurementUnit);
