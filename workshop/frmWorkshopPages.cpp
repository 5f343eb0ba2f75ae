// The designer's page: laying a page of the job out on the canvas, the data
// providers of its field items, rebuilding it, and stepping through pages
// (scroll bar, slider, go-to-page) and to builds and data lines.
#include "workshop/frmWorkshop.h"

#include "designer/ui/DesignBoxWidget.h"
#include "designitems/DesignBoxHelper.h"
#include "designitems/Design_Ridurado_Functions.h"
#include "document/CNTSet.h"
#include "document/CntSetHelpers.h"
#include "document/DataStreams.h"
#include "document/JobQueries.h"
#include "document/JobSet.h"
#include "document/ListData.h"
#include "document/TmpSet.h"
#include "document/CntSetHelpers.h"
#include "document/GraphicPool.h"
#include "document/LabSet.h"
#include "platform/rtl/Format.h"
#include "workshop/frmGotoPage.h"
#include "workshop/model/WorkshopPaging.h"

#include <QCursor>
#include <QFile>
#include <QLabel>
#include <QScrollBar>
#include <QStringDecoder>
#include <QToolButton>

#include <algorithm>

// --- loading the page -------------------------------------------------------

void TfrmWorkshop::loadTemplate()
{
    BeginUpdate();
    TDesignBoxUpdateGuard update(*FDesignBox);
    // Pairs the BeginUpdate above on every way out. It is declared after the canvas guard and so
    // destroyed before it: the window's update ends while the canvas is still held.
    struct EndWindowUpdate {
        TfrmWorkshop* w;
        ~EndWindowUpdate() { w->EndUpdate(); }
    } end{this};
    TJobSet& j = job();
    SetDesignDocumentProperties(FDesignBox->DocumentProperties(), j);
    // From thousandths of a millimetre to millimetres: 210000 becomes 210.
    FDesignBox->SetPageWidthMM(j.PapermuWidth() / 1000);
    FDesignBox->SetPageHeightMM(j.PapermuHeight() / 1000);
    if (j.Thermal()) {
        FDesignBox->SetPageStyle(TBrushStyle::bsBDiagonal);
        FDesignBox->SetPageColor(plat::RGB(220, 220, 220));
    } else {
        FDesignBox->SetPageStyle(TBrushStyle::bsSolid);
        FDesignBox->SetPageColor(plat::RGB(255, 255, 255));
    }
    internalLoadTemplate(true);
    if (j.Thermal()) {
        TUserTemplateListSet* utls = j.GetUserTemplateListset();
        // With templates of the user's own the view goes to the label, otherwise the whole page is
        // fitted into the window.
        if (utls && utls->GetCount() > 0)
            ZoomToLabel();
        else
            FDesignBox->SetFitToWindow(true);
    } else {
        FDesignBox->SetScale(1.0);
    }
    // Whatever was chosen above, the scale does not stay under 1.0: a page fitted at 0.6 goes back
    // to 1.0.
    if (FDesignBox->Scale() < 1.0)
        FDesignBox->SetScale(1.0);
    if (TDesignBoxBaseItem* cut = TDesignBoxHelper::GetFirstCutTemplate(*FDesignBox)) {
        const TRect px = cut->RectPixels();
        // Pasted graphics are limited to the first cut template less two pixels each way: 300 by
        // 200 allows 298 by 198.
        FDesignBox->Defaults().MaxGraphicPasteWidth = px.Width() - 2;
        FDesignBox->Defaults().MaxGraphicPasteHeight = px.Height() - 2;
    }
    FDesignBox->PageOptions().StretchWidth = TWorkshopSettings::StretchesPageWidth(j.QzPartNum());
    ShowCustomSplitControls();
    // On a later page the current build moves to the first one there. The range counts from 0 and
    // builds from 1, so a first of 4 selects build 5, and -1 means that no range is known.
    if (fPageIndex > 0) {
        int first = -1, last = -1;
        getBuildRangeOfPage(first, last);
        if (first >= 0)
            SetCurrentBuild(first + 1);
    }
    LogWorkshopTrace(this, QStringLiteral("Applying settings"));
    ApplyViewSettings();
    LogWorkshopTrace(this, QStringLiteral("Updating header, objectList, pagination, scale and build controls"));
    UpdateRibbonHeader();
    UpdateZoomDisplay();
    // Comes after the layout and the choice of build, because the list is made from the items on
    // the canvas and the current build.
    UpdateObjectList();
    UpdatePagination();
    RebuildBuildsToolbar();
    LogWorkshopTrace(this, QStringLiteral("-- End of Load Template --"));
}

// Puts the parts on the canvas in order: artwork, label templates, pre-print items, fields, stock
// shapes. loadTemplate passes true for a full load. RefreshPage passes false, as it clears only
// fields and templates, and the artwork and stock shapes must not be added a second time.
void TfrmWorkshop::internalLoadTemplate(bool withExtras)
{
    TJobSet& j = job();
    if (withExtras)
        fPrePrint = TDesignBoxHelper::LoadArtworkItems(*FDesignBox, j.QzPartNum());
    TDesignPageLayout layout;
    // A job the bridge cannot lay out keeps the layout it had.
    if (TDesignBoxHelper::loadTemplateMB(*FDesignBox, j, fPageIndex, CurrentBuild() - 1, fSettings->LabelColour,
                                         fSettings->LabelColouring, fSettings->LabelOutline,
                                         fSettings->GetFullPageColour(), fSettings->ShowDataShading, layout)) {
    fHeaderList = layout.HeaderList;
    fTemplatesAcross = layout.TemplatesAcross;
    fTemplatesDown = layout.TemplatesDown;
    fStartAtRow = layout.StartRow;
    fTemplateInfo.labelsAcross = layout.TemplatesAcross;
    fTemplatesDown = layout.TemplatesDown;
    fTemplateInfo.labelsDown = layout.TemplatesDown;
    fTemplateInfo.LabelHeightMu = layout.TemplateInfo[2];
    fTemplateInfo.LabelWidthMu = layout.TemplateInfo[3];
    // 3 across and 8 down make 24. Other methods read 0 as no layout yet and do nothing.
    fLabelsPerPage = fTemplatesAcross * fTemplatesDown;
    }
    // Needs the cut templates on the canvas, so it follows the layout step.
    const TDesignBoxItemArray prePrint = TDesignBoxHelper::AddPrePrintItems(
        *FDesignBox, j.TemplateSet, TDesignBoxHelper::GetSortedCutTemplates(*FDesignBox, true));
    fUserObjects = TDesignBoxHelper::LoadLabelFields(*FDesignBox, j, true, j.GraphicPool,
                                                     fSettings->getActiveLabelColour(), fSettings->FieldOutline,
                                                     fSettings->FieldColouring, FieldHandlers());
    if (withExtras) {
        faddOnObjects = TDesignBoxHelper::AddLabelStockShapes(*FDesignBox, j.QzPartNum(), j.Thermal());
        // Added to the artwork list assigned at the top, so that assignment has to stay ahead of
        // this.
        fPrePrint.insert(fPrePrint.end(), faddOnObjects.begin(), faddOnObjects.end());
        fPrePrint.insert(fPrePrint.end(), prePrint.begin(), prePrint.end());
    }
}

// The items fetch and store their data through these functions. Each one captures the window,
// which therefore has to outlive the items that hold them.
TDesignFieldHandlers TfrmWorkshop::FieldHandlers()
{
    TDesignFieldHandlers handlers;
    handlers.GetText = [this](TDesignBoxItemBaseText* item, QString& text) { GetItemData(item, text); };
    handlers.SetText = [this](TDesignBoxItemBaseText* item, const QString& text) { SetItemData(item, text); };
    handlers.BarCodeData = [this](TDesignBarCode* item) { return GetItemBarcodeData(item); };
    handlers.WriteToStream = [this](TDesignBoxBaseItem* item, QIODevice& stream) { WriteItemPicture(item, stream); };
    return handlers;
}

void TfrmWorkshop::RefreshPage(bool keepSelection)
{
    if (!FUpdateTemplate)
        return;
    // Not lowered again at the end, so it counts refreshes and not nested calls.
    ++fRefreshCount;
    TDesignBoxUpdateGuard update(*FDesignBox);
    // Must come before fCurrentBrick is reset, since SaveSelection takes the label index from it.
    if (keepSelection)
        SaveSelection();
    // Dropped before the templates are cleared, so it does not point at a brick that is gone.
    fCurrentBrick = nullptr;
    TDesignBoxHelper::ClearFields(*FDesignBox, true);
    TDesignBoxHelper::ClearTemplates(*FDesignBox, true);
    internalLoadTemplate(false);
    fCurrentBrick = dynamic_cast<TDesignLabelBrick*>(
        TDesignBoxHelper::GetFirstLabelBrick(*FDesignBox, CurrentBuild() - 1, false));
    if (keepSelection)
        RestoreSelection();
}

void TfrmWorkshop::SaveSelection()
{
    // Remembers the job's field and not the canvas item, because a refresh replaces the items
    // while the field stays.
    fSelectedField = nullptr;
    fSelItemPos = {-1, -1};
    fSelItemSize = {-1, -1};
    fSelLabelIndex = fCurrentBrick ? fCurrentBrick->GetLabelIndex() : -1;
    TDesignBoxItemArray selected = FDesignBox->getItemsArray(false);
    selected.erase(std::remove_if(selected.begin(), selected.end(),
                                  [](TDesignBoxBaseItem* i) { return !i->Selected(); }),
                   selected.end());
    // With several items selected, their position on the page decides which one is remembered.
    TDesignBoxItemArrayHelper::SortByPosition(selected, TDesignOrientation::doVert);
    for (TDesignBoxBaseItem* i : selected) {
        auto* d = dynamic_cast<IDynamicFieldObject*>(i);
        auto* f = dynamic_cast<IFieldObject*>(i);
        // Only a field of the current build, list and split counts. The item's build index starts
        // at 0, so index 1 belongs to build 2.
        if (d && f && f->GetBaseField() && d->GetBuildIndex() + 1 == CurrentBuild() &&
            d->GetListIndex() == CurrentListIndex() && d->GetRowIndex() == CurrentSplitIndex()) {
            fSelectedField = f->GetBaseField();
            fSelItemPos = QPoint(i->muPos().x, i->muPos().y);
            fSelItemSize = QSize(i->muSize().cx, i->muSize().cy);
            return;
        }
    }
    // Nothing suitable was selected, so the first data field of the current build stands in. The
    // saved position and size then stay at -1.
    const TDesignBoxItemArray fields =
        TDesignBoxHelper::FindDataFields(*FDesignBox, CurrentBuild() - 1, CurrentListIndex(), CurrentSplitIndex());
    if (!fields.empty())
        if (auto* f = dynamic_cast<IFieldObject*>(fields.front()))
            fSelectedField = f->GetBaseField();
}

void TfrmWorkshop::RestoreSelection()
{
    if (!fSelectedField) {
        NothingSelected();
        return;
    }
    const TDesignBoxItemArray items = TDesignBoxHelper::GetItemsOfField(*FDesignBox, fSelectedField);
    TDesignBoxBaseItem* pick = nullptr;
    for (TDesignBoxBaseItem* i : items) {
        auto* f = dynamic_cast<IFieldObject*>(i);
        auto* brick = f ? dynamic_cast<TDesignLabelBrick*>(f->GetContainer()) : nullptr;
        // A field can appear on many labels, and the copy on the label that was current before is
        // preferred.
        if (brick && brick->GetLabelIndex() == fSelLabelIndex) {
            pick = i;
            break;
        }
    }
    // That label may not be on the page now, so the first copy of the field is taken instead.
    if (!pick && !items.empty())
        pick = items.front();
    if (!pick) {
        NothingSelected();
        return;
    }
    TDesignBoxUpdateGuard update(*FDesignBox);
    pick->SetOptions(FieldItemOptions());
    SelectItem(pick);
}

// --- the data providers -----------------------------------------------------

namespace {

// Finds the data stream behind an item by its build, list and row. Headers and items that are not
// dynamic label fields give null and leave dataIndex alone, so callers set it to -1 first. The
// stream can be null even when the index was filled in, which is why callers test both.
TSplitDataStream* streamOf(TDataStreamCollection& streams, TDesignBoxBaseItem* item, int32_t& dataIndex)
{
    auto* d = dynamic_cast<IDynamicFieldObject*>(item);
    auto* l = dynamic_cast<ILabelObject*>(item);
    if (!d || !l || dynamic_cast<TDesignHeaderText*>(item))
        return nullptr;
    dataIndex = l->GetDataIndex();
    return streams.GetSplitStream(d->GetBuildIndex(), d->GetListIndex(), d->GetRowIndex());
}

} // namespace

void TfrmWorkshop::GetItemData(TDesignBoxItemBaseText* item, QString& text)
{
    // Emptied first, so an item without a stream gets no text instead of keeping what the caller
    // passed in.
    text.clear();
    int32_t index = -1;
    TSplitDataStream* s = streamOf(DataStreams(), item, index);
    if (s && index >= 0)
        text = s->GetData(index);
}

void TfrmWorkshop::SetItemData(TDesignBoxItemBaseText* item, const QString& text)
{
    int32_t index = -1;
    TSplitDataStream* s = streamOf(DataStreams(), item, index);
    // Text for an item with no stream or no valid index is dropped silently.
    if (!s || index < 0)
        return;
    BeginUpdate();
    s->SetData(index, text);
    EndUpdate();
}

QString TfrmWorkshop::GetItemBarcodeData(TDesignBarCode* item)
{
    auto* field = dynamic_cast<TDesignBarCodeField*>(item);
    if (!field || dynamic_cast<TDesignHeaderText*>(static_cast<TDesignBoxBaseItem*>(item)))
        return QString();
    const bcFontType type = field->BarcodeType();
    // Only these two GS1 types get their data here. For the rest the answer is an empty string.
    if (type != bcGS1DataMatrix && type != bcGS1Code128)
        return QString();
    TCounter* counter = job().CounterSet ? job().CounterSet->GetCounterByUserName(field->GetCounterName()) : nullptr;
    if (!counter || counter->WheelCount() == 0)
        return QString();
    // Only the counter's first wheel is asked for GS1 data.
    TWheel* wheel = counter->getWheel(0);
    if (!wheel || !wheel->HasGS1Data() || wheel->CogCount() == 0)
        return QString();
    const int32_t index = field->GetDataIndex();
    TBuildDataStream* build = DataStreams().GetItem(field->GetBuildIndex());
    // Tested before the remainder below, which would otherwise turn an index past the build's end
    // into a valid cog.
    if (index < 0 || !build || index >= build->MaxSplitLength())
        return QString();
    // The cogs repeat along the labels: with 10 cogs, index 23 reads cog 3. CogCount was found not
    // to be zero above, so the division is defined.
    return wheel->GetGS1String(index % wheel->CogCount());
}

void TfrmWorkshop::WriteItemPicture(TDesignBoxBaseItem* item, QIODevice& stream)
{
    // The first kind that fits supplies the name, so a graphic that is also a dynamic field uses
    // its counter name and not its file name.
    QString name;
    if (auto* d = dynamic_cast<IDynamicFieldObject*>(item))
        name = d->GetCounterName();
    else if (auto* g = dynamic_cast<TDesignBoxItemBaseGraphic*>(item))
        name = g->FileName();
    else if (auto* f = dynamic_cast<IFieldObject*>(item); f && f->GetBaseField())
        name = f->GetBaseField()->CounterName();
    // Nothing is written when the pool already has the picture, or when the job has no pool.
    if (name.isEmpty() || !job().GraphicPool || job().GraphicPool->Exists(name))
        return;
    QFile file(name);
    // A file that cannot be opened leaves the stream untouched.
    if (file.open(QIODevice::ReadOnly))
        stream.write(file.readAll());
}

// --- pages ------------------------------------------------------------------

void TfrmWorkshop::DataStreamsAfterFillOutput(TDataStreamCollection& streams,
                                              const std::vector<TSplitDataStream*>& splits)
{
    TfrmBaseBuildSettings::DataStreamsAfterFillOutput(streams, splits);
    if (fLabelsPerPage == 0)
        return;
    // Reported before the test of FUpdateTemplate, so listeners hear of changed fields even when
    // the page is not redrawn.
    if (AfterFieldsChanged && job().CounterSet)
        for (TSplitDataStream* s : splits)
            if (TCounter* c = s ? job().CounterSet->GetCounterByUserName(s->CounterName) : nullptr)
                AfterFieldsChanged(this, TCounterHelper::GetFieldsUsing(*c, *job().Labelset->LabelDefinitionSet));
    if (!FUpdateTemplate || splits.empty())
        return;
    TDesignBoxUpdateGuard update(*FDesignBox);
    // Off while the refresh selects the field again, and on once everything is up to date.
    fFocusDataEntry = false;
    RefreshPage(true);
    // The refresh made new items, so the field options have to be applied again.
    TDesignBoxHelper::SetFieldOptions(*FDesignBox, FieldItemOptions());
    UpdateDataMatrixShapeSizes();
    UpdatePagination();
    RefreshDataEntryActions();
    fFocusDataEntry = true;
}

void TfrmWorkshop::SetPageIndex(int index)
{
    // The same page is not laid out twice. GotoBuild gets round this by setting fPageIndex to -1.
    if (index == fPageIndex)
        return;
    // Comes first because RefreshPage lays out the page that fPageIndex names.
    TfrmBaseBuildSettings::SetPageIndex(index);
    RefreshPage(true);
    UpdatePagination();
    PageChanged();
}

void TfrmWorkshop::getBuildRangeOfPage(int& first, int& last) const
{
    // Both stay at -1 while there is no layout, and callers test first for that.
    first = -1;
    last = -1;
    if (fLabelsPerPage > 0)
        TJobSetQueries::GetBuildsOnPage(fPageIndex, fLabelsPerPage, first, last);
}

void TfrmWorkshop::PageChanged()
{
    if (fPageUpdateCount > 0)
        return;
    fCurrentBrick = nullptr;
    EnsureCurrentLabel();
    {
        TDesignBoxUpdateGuard update(*FDesignBox);
        TDesignBoxHelper::RedrawTextItems(*FDesignBox);
        TDesignBoxHelper::InvalidateBarCodes(*FDesignBox);
        int first = -1, last = -1;
        getBuildRangeOfPage(first, last);
        int build = CurrentBuild() - 1;
        // Keeps the build if the page shows it: with builds 2 to 4 on the page, 3 stays and 5
        // becomes 2.
        if (first >= 0 && (build < first || build > last))
            build = first;
        ShowCurrentBuild(build + 1);
        // Only when nothing is selected, so a selection restored by RefreshPage is kept.
        if (FDesignBox->SelCount() == 0)
            if (TDesignBoxBaseItem* f = TDesignBoxHelper::FindDataFieldItem(*FDesignBox, build, 0))
                SelectItem(f);
    }
    if (AfterPageChange)
        AfterPageChange(this, fPageIndex + 1);
}

void TfrmWorkshop::UpdatePagination()
{
    // ShowPages can move the scroll bar, and sbPagesScroll ignores that while an update is
    // running.
    BeginUpdate();
    fPageCount = GetPageCount();
    // Fewer labels can remove the page being shown: index 4 with 3 pages left becomes 2.
    if (fPageIndex > fPageCount - 1)
        fPageIndex = fPageCount - 1;
    fFooter->ShowPages(fPageIndex, fPageCount);
    const int build = fCurrentBrick ? fCurrentBrick->GetBuildIndex() + 1 : CurrentBuild();
    // Shown only with one label per page and a current build whose largest count is 0.
    pnlNonPrintingWarning->setVisible(fLabelsPerPage == 1 && job().CounterSet &&
                                      TCounterSetHelper::MaxCountOfBuild(*job().CounterSet, build) == 0);
    EndUpdate();
}

void TfrmWorkshop::sbPagesScroll(int value)
{
    if (IsUpdating())
        return;
    // The bar counts pages from 1, the index from 0.
    SetPageIndex(value - 1);
    // While the pointer is over the bar, the page it went to shows above it.
    fFooter->ShowPageHint();
}

QString TfrmWorkshop::trackPagesGetTrackHint() const
{
    // Without a job the count from the last UpdatePagination is used.
    return plat::Format(QStringLiteral("Page %d/%d"), fFooter->trackPages->value(),
                        CurrentJob() ? CurrentJob()->PageCount(true) : fPageCount);
}

void TfrmWorkshop::ShowGotoPage()
{
    TPageNav nav(this);
    nav.PageNumber = fPageIndex + 1;
    nav.PageCount = fPageCount;
    nav.LabelsPerpage = fLabelsPerPage;
    nav.BuildCount = BuildCount();
    nav.OnLongestClick = [this](QObject*) { actGoToLongestExecute(); };
    nav.OnShortestClick = [this](QObject*) { actGoToShortestExecute(); };
    // The page changes only if the dialog is accepted, and its number goes back to an index from
    // 0.
    if (nav.Execute(CurrentJob()))
        SetPageIndex(nav.PageNumber - 1);
}

void TfrmWorkshop::GotoBuild(int build, bool force)
{
    if (fLabelsPerPage == 0)
        return;
    {
        TDesignBoxUpdateGuard update(*FDesignBox);
        const int page = workshop::BuildFirstPage(TJobSetQueries::GetBuildOffsets(job()), build, fLabelsPerPage);
        // No real page has index -1, so SetPageIndex sees a change and lays the page out again
        // even if it is the current one.
        if (force)
            fPageIndex = -1;
        // If the build has no page, a forced call still goes to page 0, because fPageIndex must
        // not be left at -1.
        if (page >= 0 && page != fPageIndex)
            SetPageIndex(page);
        else if (force)
            SetPageIndex(0);
        // The old selection is cleared only once a field was found, so a build without one keeps
        // it.
        if (TDesignBoxBaseItem* f = TDesignBoxHelper::FindDataFieldItem(*FDesignBox, build - 1, 0)) {
            FDesignBox->Items().DeselectAll();
            SelectItem(f);
        }
    }
    UpdateObjectList();
}

void TfrmWorkshop::NavigateToDataItem(int build, int list, int index, int r)
{
    TfrmBaseBuildSettings::NavigateToDataItem(build, list, index, r);
    const int page = workshop::DataItemPage(job(), build, list, index, fLabelsPerPage);
    // A negative page means the data item has none, and the present page stays.
    if (page >= 0)
        SetPageIndex(page);
}

void TfrmWorkshop::LoadCutTemplateFromFile(const QString& fileName)
{
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly))
        return;
    const QByteArray bytes = file.readAll();
    // Without a recognisable encoding at the start of the data the text is read as UTF-8.
    QStringDecoder decode(QStringDecoder::encodingForData(bytes).value_or(QStringDecoder::Utf8));
    const QString text = decode(bytes);
    int32_t w = 0, h = 0;
    if (!TDesignBox::getPageInfo(text, w, h))
        return;
    TDesignBoxUpdateGuard update(*FDesignBox);
    for (TDesignBoxBaseItem* cut : TDesignBoxHelper::GetCutTemplates(*FDesignBox, true))
        if (int32_t(cut->WidthMM()) == w && int32_t(cut->HeightMM()) == h)
            FDesignBox->LoadItems(text, cut->LeftMM(), cut->TopMM());
}
