/*
 * Turns one stored favourite into readable text by loading its panel and label parts into a pair
 * of designers and asking those for the values. fromJSONObject fills the designers and then builds
 * the strings once, in the unit passed to it; TextLines and renderTo only arrange those stored
 * strings, so a change of unit needs the document read again. Both take their lines from the same
 * fragment table, which keeps the plain text and the drawing alike. The list texts at the end work
 * differently: they read the stored JSON directly and make no designers, so they follow their own
 * rules for which key wins.
 */
#include "panels/model/classPanelCompositeView.h"

#include "foundation/QzJsonCommon.h"
#include "panels/model/Design_PanelStorage.h"
#include "panels/model/Designer_Labels.h"
#include "panels/model/Designer_Panel.h"
#include "platform/gdi/Canvas.h"
#include "platform/json/Json.h"
#include "platform/rtl/Format.h"

#include <algorithm>
#include <cmath>

namespace {

// Clamps before converting to size_t, so an ordinal outside the names, negative or too large,
// gives the first or last name instead of reading past the array. With four names, 9 gives entry 3
// and -1 gives entry 0. The array needs at least one name.
template <size_t N>
const QString& nameOf(const std::array<QString, N>& names, int ordinal)
{
    return names[size_t(std::clamp(ordinal, 0, int(N) - 1))];
}

// Zero takes the plural: "0 Lines", "1 Line", "2 Lines".
QString linesWord(int32_t n) { return n == 1 ? QStringLiteral("Line") : QStringLiteral("Lines"); }

} // namespace

// Constructor and destructor are defined here because the header only forward declares the two
// designers, and unique_ptr needs the complete types to delete them.
TPanelCompositeDisplay::TPanelCompositeDisplay() = default;

TPanelCompositeDisplay::~TPanelCompositeDisplay() { Clear(); }

void TPanelCompositeDisplay::Clear()
{
    // The strip designer goes first: it was constructed with a pointer to the panel designer and
    // must not outlive it.
    fLabels.reset();
    fPanel.reset();
    // A text field added to the class belongs in this list too, or it would keep the previous
    // favourite's value after a Clear.
    for (QString* s : {&fPortsGroup, &fGroupsRow, &fRowsPanel, &fDataOrder, &fLeftRightMargin, &fPortWidth,
                       &fHorzPortSpace, &fHorzGroupSpace, &fRollHeight, &fStripHeight, &fSplitCount, &fMaterial,
                       &fAlign, &fLabelPos, &fPortsAndTitles, &fStartAtLine, &fLines, &fCutMarks, &fSplitHeight,
                       &fStartAt, &fAlignment, &fStripHeight2, &fPortWidthDesc, &fPortOrder, &fLabelPosName})
        s->clear();
    fSplitCountInt = fPortsPerGroup = fGroupsPerRow = fRowsPerPanel = fLabelStripCount = 0;
}

void TPanelCompositeDisplay::fromJSONObject(const plat::JsonObject& aJsonObject,
                                            TDesignMeasurementUnit aMeasurementUnit)
{
    // Designers left from an earlier document are reused. The panel designer has to exist before
    // the strip designer, which takes its pointer.
    if (!fPanel)
        fPanel = std::make_unique<TPatchPanelDesigner>(nullptr, false);
    if (!fLabels)
        fLabels = std::make_unique<TPanelLabelDesigner>(fPanel.get(), nullptr, 50000, false);
    const plat::JsonObject* panel = aJsonObject.getObject(QStringLiteral("panel"));
    const plat::JsonObject* labels = aJsonObject.getObject(QStringLiteral("labels"));
    // With either part absent nothing is read and the texts stay as they were, though HasDesigners
    // is already true from here on.
    if (!panel || !labels)
        return;
    QString oem, version, edition;
    TQzJsonCommon::GetSoftwareInfoFromJson(aJsonObject, oem, version, edition);
    try {
        // A failure in the second read would leave a new panel beside old labels, so any exception
        // clears the whole display before it goes on to the caller.
        fPanel->fromJsonObject(*panel, version, true);
        fLabels->fromJsonObject(*labels, version, true);
    } catch (...) {
        Clear();
        throw;
    }
    UpdateTexts(aMeasurementUnit);
}

// Copies everything the display shows out of the designers, so later drawing never asks them for
// values. Each text is replaced whole, which lets a second document overwrite the first without a
// Clear.
void TPanelCompositeDisplay::UpdateTexts(TDesignMeasurementUnit aMeasurementUnit)
{
    if (!fPanel || !fLabels)
        return;
    const TPatchPanelDesigner& P = *fPanel;
    const TPanelLabelDesigner& L = *fLabels;
    fPortsPerGroup = P.UserPortsPerGroup();
    fGroupsPerRow = P.UserGroupsPerRow();
    fRowsPerPanel = P.UserRowsPerPanel();
    fLabelStripCount = L.StripCount();
    // Without an active build the split count is 0, and the texts say "0 Lines".
    const TDesignerBuildConfig* active = L.ActiveBuildConfig();
    fSplitCountInt = active ? active->SplitCount() : 0;

    fPortOrder = nameOf(PortOrderNames, int(P.PortOrder()));
    fPortWidthDesc = QStringLiteral("Port Width ");
    fPortsGroup = plat::Format("%d Ports per Group", fPortsPerGroup);
    fGroupsRow = plat::Format("%d Groups per Row", fGroupsPerRow);
    fRowsPanel = plat::Format("%d Rows per Panel", fRowsPerPanel);
    fDataOrder = plat::Format("Port numbering: %s", fPortOrder);

    // The strip height is fetched in millimetres for both branches and divided by 25.4 for inches:
    // 12.7 mm becomes 0.5 in. Any unit other than unitMM takes the inch branch.
    const double stripMM = L.StripHeightMM();
    if (aMeasurementUnit == unitMM) {
        fLeftRightMargin = plat::Format("%fmm", P.LeftMarginMM());
        fPortWidth = plat::Format("%fmm", P.PortWidthMM());
        fHorzPortSpace = plat::Format("%fmm", P.HorzPortSpacingMM());
        fHorzGroupSpace = plat::Format("%fmm", P.HorzGroupSpacingMM());
        fRollHeight = plat::Format("%fmm", L.RollHeightMM());
        fStripHeight = plat::Format("%fmm Label (%d strips)", stripMM, fLabelStripCount);
        fStripHeight2 = plat::Format("%fmm", stripMM);
        fSplitCount = plat::Format("%d %s of %0.0fmm per label", fSplitCountInt, linesWord(fSplitCountInt), stripMM);
        fSplitHeight = plat::Format("%0.0fmm", stripMM);
    } else {
        const double stripIn = stripMM / 25.4;
        fLeftRightMargin = plat::Format("%f in", P.LeftMarginIn());
        fPortWidth = plat::Format("%f in", P.PortWidthIn());
        fHorzPortSpace = plat::Format("%f in", P.HorzPortSpacingIn());
        fHorzGroupSpace = plat::Format("%f in", P.HorzGroupSpacingIn());
        fRollHeight = plat::Format("%f in Roll Width", L.RollHeightMM() / 25.4);
        fStripHeight = plat::Format("%f in Label (%d strips)", stripIn, fLabelStripCount);
        fStripHeight2 = plat::Format("%f in", stripIn);
        fSplitCount = plat::Format("%d %s of %0.0fin per label", fSplitCountInt, linesWord(fSplitCountInt), stripIn);
        fSplitHeight = plat::Format("%0.0fin", stripIn);
    }

    fMaterial = nameOf(MaterialNames, int(L.Material()));
    fLabelPosName = nameOf(PanelLabelPositionNames, int(P.LabelPosition()));
    fLabelPos = plat::Format("Label positioned %s", fLabelPosName);

    const TPortsAndTitles pt = P.PortsAndTitles();
    fPortsAndTitles = nameOf(PortsAndTitlesLongNames, int(pt));
    // The title span is added in brackets only where titles are shown, and only when the panel has
    // an active build to read it from; otherwise the plain name stands.
    if (pt == ptPortsAndTitles || pt == ptTitles)
        if (const TDesignerBuildConfig* c = P.ActiveBuildConfig())
            fPortsAndTitles =
                plat::Format("%s (%s)", fPortsAndTitles, nameOf(TitleSpanNames, int(c->TitleLabelSpan())));

    fStartAt = plat::Format("line %d", L.OffsetStripCount() + 1);
    fStartAtLine = QStringLiteral("Start at ") + fStartAt;

    const bool port = L.PortVertLines(), group = L.GroupVertLines();
    fLines = port && group ? QStringLiteral("Port and Group")
             : port        ? QStringLiteral("Port")
             : group       ? QStringLiteral("Group")
                           : QStringLiteral("None");
    // The position in CutMarkNames is used as the TCutMark value, so names and enumeration must
    // keep the same order. Marks appear in that order with a bare comma between them, as in
    // "Group,Panel".
    QStringList marks;
    for (size_t i = 0; i < CutMarkNames.size(); ++i)
        if (L.CutMarks().Contains(TCutMark(i)))
            marks << CutMarkNames[i];
    fCutMarks = marks.isEmpty() ? QStringLiteral("None") : marks.join(QLatin1Char(','));
}

namespace {

// The kind only picks the font in renderTo; TextLines drops it and joins the strings.
enum TDisplayFragment { fragHeading, fragLabel, fragValue };
using TDisplayLine = std::vector<std::pair<TDisplayFragment, QString>>;

} // namespace

// The one definition of the description's wording and line order. It is a free function, so the
// private fields arrive as arguments, many of them neighbouring QStrings that the compiler would
// not tell apart if swapped; both callers must pass them in the same order. Spaces and punctuation
// sit inside the label fragments, because nothing is inserted between fragments later.
static std::vector<TDisplayLine> displayLines(const TPanelCompositeDisplay& d, int32_t portsPerGroup, int32_t groupsPerRow,
                                       int32_t rowsPerPanel, const QString& portOrder, const QString& portWidth,
                                       const QString& portSpace, const QString& groupSpace, const QString& rollHeight,
                                       const QString& strip2, int32_t strips, int32_t splits,
                                       const QString& splitHeight, const QString& labelPos, const QString& startAt)
{
    return {
        {{fragHeading, QStringLiteral("Panel Design")}},
        {{fragValue, QString::number(portsPerGroup)},
         {fragLabel, QStringLiteral(" Ports Per Group, ")},
         {fragValue, QString::number(groupsPerRow)},
         {fragLabel, QStringLiteral(" Groups Per Row, ")},
         {fragValue, QString::number(rowsPerPanel)},
         {fragLabel, QStringLiteral(" Rows Per Panel")}},
        {{fragLabel, QStringLiteral("Port numbering ")}, {fragValue, portOrder}},
        {{fragLabel, QStringLiteral("Port Width ")},
         {fragValue, portWidth},
         {fragLabel, QStringLiteral(",  Port spacing ")},
         {fragValue, portSpace},
         {fragLabel, QStringLiteral(",  Group spacing ")},
         {fragValue, groupSpace}},
        {{fragHeading, QStringLiteral("Label Design")}},
        {{fragValue, d.Material()},
         {fragLabel, QStringLiteral(" ")},
         {fragValue, rollHeight},
         {fragLabel, QStringLiteral(" roll, ")},
         {fragValue, strip2},
         {fragLabel, QStringLiteral(" high strip (")},
         {fragValue, QString::number(strips)},
         {fragLabel, QStringLiteral(" strips)")}},
        {{fragValue, d.PortsAndTitles()},
         {fragLabel, QStringLiteral("; ")},
         {fragValue, QString::number(splits)},
         {fragLabel, plat::Format(" %s of ", linesWord(splits))},
         {fragValue, splitHeight},
         {fragLabel, QStringLiteral(" per label ")}},
        {{fragLabel, QStringLiteral("Label positioned ")},
         {fragValue, labelPos},
         {fragLabel, QStringLiteral(" ; Start at ")},
         {fragValue, startAt}},
        {{fragLabel, QStringLiteral("Lines: ")},
         {fragValue, d.Lines()},
         {fragLabel, QStringLiteral(", Cut Marks: ")},
         {fragValue, d.CutMarks()}},
    };
}

QStringList TPanelCompositeDisplay::TextLines() const
{
    QStringList out;
    if (!HasDesigners())
        return out;
    // For 6 ports, 4 groups and 2 rows the second line becomes "6 Ports Per Group, 4 Groups Per
    // Row, 2 Rows Per Panel".
    for (const TDisplayLine& line : displayLines(*this, fPortsPerGroup, fGroupsPerRow, fRowsPerPanel, fPortOrder, fPortWidth,
                                          fHorzPortSpace, fHorzGroupSpace, fRollHeight, fStripHeight2,
                                          fLabelStripCount, fSplitCountInt, fSplitHeight, fLabelPosName, fStartAt)) {
        QString text;
        for (const auto& f : line)
            text += f.second;
        out << text;
    }
    return out;
}

plat::Size TPanelCompositeDisplay::renderTo(plat::Canvas& aCanvas, const plat::Rect& aClipRect)
{
    aCanvas.pen.PenColor = plat::clWindow;
    aCanvas.pen.Style = plat::psSolid;
    aCanvas.brush.BrushColor = plat::clWindow;
    aCanvas.brush.Style = plat::bsSolid;
    // The background is filled before the check for designers, so an empty display still wipes
    // what was drawn there before.
    aCanvas.FillRect(aClipRect);
    if (!HasDesigners())
        return {0, 0};
    const unsigned savedAlign = aCanvas.TextAlign();
    const plat::Font savedFont = aCanvas.font;
    // With baseline alignment y is the foot of the letters, so fragments in different font sizes
    // on one line stand level. The clear brush keeps each TextOut from painting a box behind its
    // text.
    aCanvas.SetTextAlign(plat::TA_BASELINE);
    aCanvas.brush.Style = plat::bsClear;
    // Line spacing comes from the canvas's own font, measured before any fragment font is set. A
    // text height of 16 gives a pad of 10 (9.6 rounded up) and a line step of 26, so the first
    // baseline is at top + 26.
    const int h = aCanvas.TextHeight(QStringLiteral("Ag"));
    const int pad = int(std::ceil(h * 0.6));
    const int lh = h + pad;
    int n = 1;
    int widest = 0;
    const int left = aClipRect.Left, top = aClipRect.Top;
    int x = left + 12, y = top + lh;
    const std::vector<TDisplayLine> lines =
        displayLines(*this, fPortsPerGroup, fGroupsPerRow, fRowsPerPanel, fPortOrder, fPortWidth, fHorzPortSpace,
                     fHorzGroupSpace, fRollHeight, fStripHeight2, fLabelStripCount, fSplitCountInt, fSplitHeight,
                     fLabelPosName, fStartAt);
    for (size_t i = 0; i < lines.size(); ++i) {
        for (const auto& [kind, text] : lines[i]) {
            // Each fragment starts from the saved font, so the heading's size and the value's bold
            // do not carry over to the next one.
            plat::Font f = savedFont;
            switch (kind) {
            case fragHeading:
                f.SetSize(11);
                f.Style = 0;
                f.FontColor = plat::clBlack;
                break;
            case fragLabel:
                f.Style = 0;
                f.FontColor = plat::RGB(0, 0, 128);
                break;
            case fragValue:
                f.Style = plat::fsBold;
                f.FontColor = plat::clWindowText;
                break;
            }
            // The font must be set before both calls: TextWidth has to measure with the font just
            // drawn, or the next fragment would overlap or leave a gap.
            aCanvas.font = f;
            aCanvas.TextOut(x, y, text);
            x += aCanvas.TextWidth(text);
        }
        aCanvas.font = savedFont;
        widest = std::max(widest, x);
        // Leaves before n is raised, so no dashed line follows the last text and n ends as the
        // number of lines, which the returned height relies on.
        if (i + 1 == lines.size())
            break;
        ++n;
        // The dashed line lies one pad below the baseline just finished. With a step of 26 and a
        // pad of 10, the one after the first line is at top + 36, and the next baseline follows at
        // top + 52.
        const int lineY = top + lh * (n - 1) + pad;
        aCanvas.pen.PenColor = plat::RGB(135, 206, 250);
        aCanvas.pen.Style = plat::psDash;
        aCanvas.pen.Width = 1;
        aCanvas.MoveTo(left, lineY);
        aCanvas.LineTo(aClipRect.Right - aClipRect.Left, lineY);
        x = left + 12;
        y = top + lh * n;
    }
    aCanvas.pen.Style = plat::psSolid;
    aCanvas.SetTextAlign(savedAlign);
    aCanvas.brush.Style = plat::bsSolid;
    // The width is the furthest x reached, so it includes the left edge and the indent of 12; the
    // height adds one pad below the last baseline.
    return {widest, top + lh * n + pad};
}

// ---- list texts ----

QString FavouriteComboText(const TPanelCompositeList& aList, int32_t index)
{
    return plat::Format("%d. %s (%s)", index + 1, aList.Name(index), aList.getDescription(index));
}

QStringList FavouriteListColumns(const TPanelCompositeList& aList, int32_t index,
                                 TDesignMeasurementUnit aMeasurementUnit)
{
    // An empty object stands in for a missing panel or label part, so the lookups below need no
    // null checks. It is static because P and L are references to it.
    static const plat::JsonObject none;
    const plat::JsonObject* pp = aList.GetPanelJsonObject(index);
    const plat::JsonObject* lp = aList.GetLabelJsonObject(index);
    const plat::JsonObject& P = pp ? *pp : none;
    const plat::JsonObject& L = lp ? *lp : none;

    double portWidth = P.contains(QStringLiteral("PortWidthMM")) ? P.getDouble(QStringLiteral("PortWidthMM"))
                                                                 : P.getDouble(QStringLiteral("PortActualWidthMM"));
    double portHeight = P.getDouble(QStringLiteral("PortHeightMM"));
    double rollWidth = L.getDouble(QStringLiteral("RollHeightMM"));
    // The strip designer's own strip height first, as the entry's description reads it.
    double strip = L.contains(QStringLiteral("StripHeightMu"))       ? L.getDouble(QStringLiteral("StripHeightMu")) / 1000
                   : L.contains(QStringLiteral("AutoStripHeightMu")) ? L.getDouble(QStringLiteral("AutoStripHeightMu")) / 1000
                   : L.contains(QStringLiteral("LabelHeightMM"))     ? L.getDouble(QStringLiteral("LabelHeightMM"))
                                                                     : 0.0;
    // 1 means that ports are shown. The panel's own PortLabelSpan is translated first: 1 or 2
    // becomes 0, anything else becomes 1. A value in the active build replaces the result
    // untranslated.
    int portLabel = 1;
    if (P.contains(QStringLiteral("PortLabelSpan"))) {
        const int v = P.getInt(QStringLiteral("PortLabelSpan"));
        portLabel = v == 1 || v == 2 ? 0 : 1;
    }
    int titleOption = 0;
    int splitCount = 0;
    // The builds are stored with the labels, but the index of the active one with the panel, so
    // the two may disagree. Clamping picks the nearest build: of three builds, index 5 reads
    // number 2. The empty test must come first, since clamp needs an upper bound of at least 0.
    if (const plat::JsonArray* configs = L.getArray(QStringLiteral("buildConfigs")); configs && !configs->isEmpty()) {
        const int b = std::clamp(P.getInt(QStringLiteral("ActiveBuildIndex")), 0, configs->count() - 1);
        static const plat::JsonObject noConfig;
        const plat::JsonObject* found = configs->getObject(b);
        const plat::JsonObject& C = found ? *found : noConfig;
        splitCount = C.getInt(QStringLiteral("SplitCount"));
        // The later key wins: TitleLabelSpan replaces TitlePosition from the same build, and a
        // TitlePosition in the panel part, read after this block, replaces both.
        if (C.contains(QStringLiteral("TitlePosition")))
            titleOption = C.getInt(QStringLiteral("TitlePosition"));
        if (C.contains(QStringLiteral("TitleLabelSpan")))
            titleOption = C.getInt(QStringLiteral("TitleLabelSpan"));
        if (C.contains(QStringLiteral("PortLabelSpan")))
            portLabel = C.getInt(QStringLiteral("PortLabelSpan"));
        // The active build's height overrides the one found in the label part. Stored values are
        // thousandths of a millimetre, so 12700 becomes 12.7.
        if (C.contains(QStringLiteral("StripHeightMu")))
            strip = C.getDouble(QStringLiteral("StripHeightMu")) / 1000;
    } else {
        // Without builds the label part itself carries the split count.
        splitCount = L.getInt(QStringLiteral("SplitCount"));
    }
    if (P.contains(QStringLiteral("TitlePosition")))
        titleOption = P.getInt(QStringLiteral("TitlePosition"));
    // Every source above yields millimetres, so the conversion waits until the last override is
    // done; earlier, a build's strip height would remain in millimetres beside an inch suffix.
    if (aMeasurementUnit == unitInch)
        for (double* v : {&portWidth, &portHeight, &rollWidth, &strip})
            *v /= 25.4;
    // Any unit but inch is shown with the millimetre suffix, matching the values left unconverted
    // above.
    const QString suffix = MeasurementUnitAbbreviations[size_t(aMeasurementUnit == unitInch ? unitInch : unitMM)];
    QString portsAndTitles;
    // A stored PortsAndTitles value decides alone. Otherwise it is derived: portLabel 1 with
    // titleOption 0 gives ports, portLabel 1 with another titleOption gives both, and any other
    // portLabel gives titles only.
    if (P.contains(QStringLiteral("PortsAndTitles")))
        portsAndTitles = nameOf(PortsAndTitlesLongNames, P.getInt(QStringLiteral("PortsAndTitles")));
    else if (portLabel == 1)
        portsAndTitles = titleOption == 0 ? PortsAndTitlesLongNames[ptPorts] : PortsAndTitlesLongNames[ptPortsAndTitles];
    else
        portsAndTitles = PortsAndTitlesLongNames[ptTitles];
    // In the roll text, %1:s uses the suffix twice and the plain %0.2f after it continues with the
    // next argument, the strip height, so the argument order matters. Roll 50, strip 12.7 and 2
    // splits give 50.00 and 12.70, each with the suffix, and "2 row(s)".
    return {QString::number(index + 1),
            aList.Name(index),
            aList.getDescription(index),
            plat::Format("%0.2f%1:s roll, %0.2f%1:s strip with %3:d row(s)", rollWidth, suffix, strip, splitCount),
            portsAndTitles,
            plat::Format("%0.2f%s x %0.2f%s", portWidth, suffix, portHeight, suffix)};
}
