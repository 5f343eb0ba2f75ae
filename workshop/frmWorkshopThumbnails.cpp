/*
 * Shows one thumbnail per page of a job and reports the page the user picks. A viewport change
 * replaces the queue of pages to draw and restarts a single-shot timer; each tick lays out up to
 * two pages on one hidden design box, keeps the pictures in a cache and hands them to the gallery.
 * FGeneration rises with each viewport change, so a drawing pass can tell that its queue is out of
 * date. Init has to run first, since it supplies the job, the settings and the page count that
 * everything else reads. While a page is laid out, its text and barcode items ask back here for
 * their values, which come from the job's counters.
 */
#include "workshop/frmWorkshopThumbnails.h"

#include "designer/DesignBox.h"
#include "designer/DesignBoxUnits.h"
#include "designitems/DesignBoxHelper.h"
#include "designitems/Design_Ridurado_Barcodes.h"
#include "designitems/Design_Ridurado_Functions.h"
#include "designitems/Design_Ridurado_Items.h"
#include "document/CNTSet.h"
#include "document/CntSetHelpers.h"
#include "document/JobQueries.h"
#include "document/JobSet.h"
#include "workshop/FlowImageGallery.h"
#include "workshop/model/WorkshopGallery.h"
#include "workshop/model/WorkshopSettings.h"

#include <QDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QShowEvent>
#include <QSlider>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

namespace {
// The hidden surface's window and the thumbnail box, in pixels.
constexpr int HiddenSide = 300;
constexpr int ThumbSide = 150;
} // namespace

TfrmWorkshopThumbnails::TfrmWorkshopThumbnails(QWidget* parent)
    : QWidget(parent), fDesignBox(std::make_unique<TDesignBox>())
{
    setObjectName(QStringLiteral("frmWorkshopThumbnails"));
    auto* root = new QVBoxLayout(this);
    root->setContentsMargins(0, 0, 0, 0);
    fThumbs = new TFlowImageGallery(this);
    fThumbs->setObjectName(QStringLiteral("fThumbs"));
    fThumbs->Color = palette().color(QPalette::Window);
    fThumbs->SetScrollBars(fsVertical);
    fThumbs->SetNoImageText(QStringLiteral("Loading"));
    fThumbs->HoverBorderColor = palette().color(QPalette::Dark);
    fThumbs->HoverBorderWidth = 2;
    root->addWidget(fThumbs, 1);

    auto* bottom = new QHBoxLayout();
    btnZoomOut = new QToolButton(this);
    btnZoomOut->setText(QStringLiteral("-"));
    btnZoomOut->setAutoRaise(true);
    btnZoomIn = new QToolButton(this);
    btnZoomIn->setText(QStringLiteral("+"));
    btnZoomIn->setAutoRaise(true);
    fZoom = new QSlider(Qt::Horizontal, this);
    fZoom->setObjectName(QStringLiteral("trackZoom"));
    fZoom->setRange(50, 300);
    fZoom->setPageStep(2);
    fStatus = new QLabel(this);
    fStatus->hide();
    bottom->addWidget(btnZoomOut);
    bottom->addWidget(fZoom, 1);
    bottom->addWidget(btnZoomIn);
    bottom->addWidget(fStatus);
    root->addLayout(bottom);

    // The slider value becomes both width and height, so zooming by hand gives square boxes.
    // LoadPages raises fUpdateCount to set the slider without losing the page's proportions.
    connect(fZoom, &QSlider::valueChanged, this, [this](int v) {
        if (fUpdateCount > 0)
            return;
        fThumbs->SetItemWidth(v);
        fThumbs->SetItemHeight(v);
    });
    // Both buttons go through the slider, which holds the value within 50 to 300 and sends the
    // change on: from 299 a step of 2 ends at 300.
    connect(btnZoomIn, &QToolButton::clicked, this, [this] { fZoom->setValue(fZoom->value() + fZoom->pageStep()); });
    connect(btnZoomOut, &QToolButton::clicked, this, [this] { fZoom->setValue(fZoom->value() - fZoom->pageStep()); });

    fThumbs->OnItemClick = [this](TFlowImageGallery*, int index, const TFlowImageItem&, Qt::KeyboardModifiers, int,
                                  int) {
        // Stored before the callback, so a handler that reads PageIndex() sees the new page.
        fPageIndex = index;
        if (OnSelectpage)
            OnSelectpage(this, index);
    };
    fThumbs->OnItemDblClick = [this](TFlowImageGallery*, int index, const TFlowImageItem&, Qt::KeyboardModifiers, int,
                                     int) {
        fPageIndex = index;
        // When this widget is embedded in a dialog, window() is that dialog and not this widget,
        // so the double click goes to OnDblClickPage and the host decides what to do.
        auto* dialog = qobject_cast<QDialog*>(window());
        if (dialog && static_cast<QWidget*>(dialog) == static_cast<QWidget*>(this) && dialog->isModal())
            dialog->accept();
        else if (OnDblClickPage)
            OnDblClickPage(this, index);
    };

    // The hidden surface: no rulers, a page border, fitted to 300 pixels.
    fDesignBox->RulerOptions().SetVisible(false);
    fDesignBox->SetPageBorder(TBorderStyle::bsSingle);
    // One shot per start: drawing goes on only because ProcessPending starts the timer again while
    // pages are left.
    FDebounce.setSingleShot(true);
    connect(&FDebounce, &QTimer::timeout, this, [this] { HandleFDebounceTimer(); });
}

TfrmWorkshopThumbnails::~TfrmWorkshopThumbnails()
{
    FDebounce.stop();
    // The gallery is a child widget and is deleted by the QWidget base, after the members of this
    // class are gone. A late viewport callback would then reach a destroyed queue and timer.
    fThumbs->OnViewportChanged = nullptr;
}

void TfrmWorkshopThumbnails::Init(TJobSet* job, int pageCount, TWorkshopSettings* settings, int labelsPerPage)
{
    // The job is kept as a bare pointer and stays the caller's. All four fields must be set before
    // LoadPages, which reads them.
    fJob = job;
    fPageCount = std::max(0, pageCount);
    fSettings = settings;
    fLabelsPerPage = labelsPerPage;
    LoadPages();
}

void TfrmWorkshopThumbnails::LoadPages()
{
    // Detached until the gallery is refilled, so that clearing and adding items cannot queue pages
    // from a half-built list.
    fThumbs->OnViewportChanged = nullptr;
    fThumbs->Clear();
    FThumbCache.clear();
    // The values are keyed by counter name alone, and another job may use the same name for other
    // values.
    fDataCache.clear();
    FPending.clear();
    FGeneration = 0;
    FPrefetch = 3;
    if (fJob) {
        fDesignBox->SetPageWidthMM(fJob->PapermuWidth() / 1000);
        fDesignBox->SetPageHeightMM(fJob->PapermuHeight() / 1000);
    }
    const int pageW = DesignMMToPixels(fDesignBox->PageWidthMM());
    const int pageH = DesignMMToPixels(fDesignBox->PageHeightMM());
    // The smaller ratio makes the whole page fit: 600 by 800 pixels gives min(0.5, 0.375), so the
    // page is drawn 225 by 300. A page without a size keeps the previous scale, as the division
    // would fail.
    if (pageW > 0 && pageH > 0)
        fDesignBox->SetScale(std::min(double(HiddenSide) / pageW, double(HiddenSide) / pageH));
    const QSize thumb = workshop::FitPageSize(pageW, pageH, ThumbSide);
    fThumbs->SetItemWidth(thumb.width());
    fThumbs->SetItemHeight(thumb.height());
    // Without the raised count the slider's handler would make the box square, turning a 106 by
    // 150 thumbnail into 106 by 106.
    ++fUpdateCount;
    fZoom->setValue(thumb.width());
    --fUpdateCount;
    for (int i = 0; i < fPageCount; ++i) {
        int first = 0, last = 0;
        // Without a count of labels per page there are no builds to look up, and the caption gets
        // 0 and 0.
        if (fLabelsPerPage > 0)
            TJobSetQueries::GetBuildsOnPage(i, fLabelsPerPage, first, last);
        fThumbs->AddItem(workshop::ThumbnailCaption(i, first, last));
    }
    fThumbs->OnViewportChanged = [this](TFlowImageGallery*, int first, int last) { HandleViewportChanged(first, last); };
    FDebounce.stop();
    FDebounce.setInterval(80);
    // Starts the first drawing without waiting for the gallery to report a viewport. With a
    // prefetch of 3 it asks for pages -3 to 3.
    HandleViewportChanged(0, 0);
}

// Each call starts the wait afresh, so a burst of scrolling leads to one tick, counted from the
// last change.
void TfrmWorkshopThumbnails::restartTimer(int ms)
{
    FDebounce.stop();
    FDebounce.start(ms);
}

// With pages 10 to 14 in view and a prefetch of 3, pages 7 to 17 are asked for.
void TfrmWorkshopThumbnails::HandleViewportChanged(int firstVisible, int lastVisible)
{
    ++FGeneration;
    QueueRange(firstVisible - FPrefetch, lastVisible + FPrefetch);
    restartTimer(80);
}

void TfrmWorkshopThumbnails::QueueRange(int a, int b)
{
    // The queue is replaced, not extended: pages scrolled away before their turn are dropped and
    // queued again when they come back near the view.
    FPending = workshop::ThumbnailQueue(a, b, fPageCount, [this](int p) { return IsCached(p); });
}

void TfrmWorkshopThumbnails::HandleFDebounceTimer()
{
    FDebounce.stop();
    ProcessPending();
}

void TfrmWorkshopThumbnails::ProcessPending()
{
    // FProcessing keeps a nested call, should events run during a layout, from using the hidden
    // surface while a page is on it.
    if (FProcessing || !fJob)
        return;
    FProcessing = true;
    const int generation = FGeneration;
    QImage picture(1, 1, QImage::Format_RGB32);
    // Two pages a call let the event loop run in between: five queued pages take three ticks, 30
    // ms apart.
    for (int n = 0; n < 2 && !FPending.empty(); ++n) {
        // A newer view has queued its own pages and started its own timer.
        if (generation != FGeneration) {
            FProcessing = false;
            return;
        }
        const int page = FPending.front();
        // Taken off before drawing. If the queue were replaced during the layout, erasing
        // afterwards would remove a page of the new queue.
        FPending.erase(FPending.begin());
        try {
            internalLoadTemplate(page);
            fDesignBox->SaveAsBitmap(picture);
        } catch (const std::exception&) {
            // A page the bridge cannot lay out stays blank and is not tried again.
            picture = QImage(fThumbs->ItemWidth(), fThumbs->ItemHeight(), QImage::Format_RGB32);
            picture.fill(Qt::white);
        }
        // The cache gets its own pixels, because picture is used again for the next page.
        FThumbCache[page] = picture.copy();
        fThumbs->SetItemPicture(page, picture);
        fThumbs->InvalidateItem(page);
    }
    // With a newer generation the 80 ms timer is already running and must not be cut short to 30
    // ms.
    if (generation == FGeneration && !FPending.empty())
        restartTimer(30);
    FProcessing = false;
}

void TfrmWorkshopThumbnails::internalLoadTemplate(int page)
{
    if (!fJob || !fSettings)
        return;
    TDesignBox& box = *fDesignBox;
    TDesignBoxUpdateGuard update(box);
    // Everything goes, the stock's artwork and shapes too: they are laid
    // out again below for this page.
    box.Items().Clear();
    TJobSet& j = *fJob;
    TDesignBoxHelper::LoadArtworkItems(box, j.QzPartNum());
    int first = 0, last = 0;
    if (fLabelsPerPage > 0)
        TJobSetQueries::GetBuildsOnPage(page, fLabelsPerPage, first, last);
    TDesignPageLayout layout;
    TDesignBoxHelper::loadTemplateMB(box, j, page, std::max(0, first), fSettings->LabelColour,
                                     fSettings->LabelColouring, fSettings->LabelOutline,
                                     fSettings->GetFullPageColour(), false, layout);
    // GetSortedCutTemplates reads from the box, so this has to follow the call that lays out the
    // page's template.
    TDesignBoxHelper::AddPrePrintItems(box, j.TemplateSet, TDesignBoxHelper::GetSortedCutTemplates(box, true));
    TDesignFieldHandlers handlers;
    handlers.GetText = [this](TDesignBoxItemBaseText* item, QString& text) { text = GetFieldDataText(item); };
    handlers.BarCodeData = [this](TDesignBarCode* item) { return GetGS1BarcodeText(item); };
    TDesignBoxHelper::LoadLabelFields(box, j, true, j.GraphicPool, fSettings->getActiveLabelColour(),
                                      fSettings->FieldOutline, fSettings->FieldColouring, handlers);
    TDesignBoxHelper::AddLabelStockShapes(box, j.QzPartNum(), j.Thermal());
}

// Answers only for an item that is both a dynamic field and a label object and is not a header
// text; others get an empty text.
QString TfrmWorkshopThumbnails::GetFieldDataText(TDesignBoxItemBaseText* item)
{
    auto* base = dynamic_cast<TDesignBoxBaseItem*>(item);
    auto* d = dynamic_cast<IDynamicFieldObject*>(base);
    auto* l = dynamic_cast<ILabelObject*>(base);
    if (!fJob || !d || !l || dynamic_cast<TDesignHeaderText*>(base) || !fJob->CounterSet)
        return QString();
    // The item counts build, list and row from 0 and the lookup from 1: 0, 0, 2 is asked for as 1,
    // 1, 3.
    TCounter* counter = TCounterSetHelper::GetCounterByBuildListRow(*fJob->CounterSet, d->GetBuildIndex() + 1,
                                                                    d->GetListIndex() + 1, d->GetRowIndex() + 1);
    if (!counter)
        return QString();
    auto it = fDataCache.find(counter->UserName());
    if (it == fDataCache.end()) {
        QStringList values;
        try {
            values = TCounterHelper::GetAllStrings(*counter);
        } catch (const std::exception&) {
            // Too many values to hold: the thumbnail shows the field empty.
        }
        // A failed read is stored too, as an empty list, so it is not repeated for each label
        // before the next LoadPages.
        it = fDataCache.emplace(counter->UserName(), values).first;
    }
    const QStringList& values = it->second;
    const int index = l->GetDataIndex();
    if (values.isEmpty() || index < 0)
        return QString();
    // The data repeat when there are more labels than values: with 10 values, index 12 shows the
    // value at 2. The test above rules out a division by zero.
    return values.at(index % values.size());
}

QString TfrmWorkshopThumbnails::GetGS1BarcodeText(TDesignBarCode* item)
{
    auto* base = dynamic_cast<TDesignBoxBaseItem*>(item);
    auto* field = dynamic_cast<TDesignBarCodeField*>(base);
    auto* f = dynamic_cast<IFieldObject*>(base);
    auto* l = dynamic_cast<ILabelObject*>(base);
    if (!fJob || !field || !f || !l || !f->GetBaseField() || dynamic_cast<TDesignHeaderText*>(base) ||
        !fJob->CounterSet)
        return QString();
    TCounter* counter = fJob->CounterSet->GetCounterByUserName(f->GetBaseField()->CounterName());
    const bcFontType type = field->BarcodeType();
    if (!counter || counter->WheelCount() == 0 || (type != bcGS1DataMatrix && type != bcGS1Code128))
        return QString();
    // Only the counter's first wheel supplies the barcode data, and its cogs repeat as the text
    // values do: with 5 cogs, index 7 takes cog 2.
    TWheel* wheel = counter->getWheel(0);
    const int index = l->GetDataIndex();
    if (!wheel || !wheel->HasGS1Data() || wheel->CogCount() == 0 || index < 0)
        return QString();
    return wheel->GetGS1String(index % wheel->CogCount());
}

void TfrmWorkshopThumbnails::SetPageIndex(int index)
{
    if (index == fPageIndex)
        return;
    ShowPage(index);
}

void TfrmWorkshopThumbnails::ShowPage(int index)
{
    // Stored even while hidden, as showEvent centres on fPageIndex: after several calls before the
    // showing, the last page wins.
    fPageIndex = index;
    fThumbs->SetFocusedIndex(index);
    if (!isVisible()) {
        fCentreOnShow = true;
        return;
    }
    fThumbs->EnsureItemVisible(index, true);
}

void TfrmWorkshopThumbnails::showEvent(QShowEvent* e)
{
    QWidget::showEvent(e);
    if (!fCentreOnShow)
        return;
    // Cleared at once, so that hiding and showing again leaves the scroll position alone.
    fCentreOnShow = false;
    // After the layouts have given the gallery its size.
    QTimer::singleShot(0, this, [this] { fThumbs->EnsureItemVisible(fPageIndex, true); });
}
