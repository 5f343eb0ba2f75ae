#pragma once
// TfrmWorkshopThumbnails: one thumbnail per page of the job in an image
// gallery, to pick a page. Pages render lazily: only those in and near the
// view, the middle first, two per timer tick after the gallery has been
// quiet for 80 ms; each is rendered once for the life of the window, on a
// hidden design surface of its own. The go-to-page dialog embeds it.
#include <QImage>
#include <QStringList>
#include <QTimer>
#include <QWidget>

#include <functional>
#include <map>
#include <memory>
#include <vector>

class QLabel;
class QSlider;
class QToolButton;
class TDesignBox;
class TDesignBoxItemBaseText;
class TDesignBarCode;
class TFlowImageGallery;
class TJobSet;
class TWorkshopSettings;

class TfrmWorkshopThumbnails : public QWidget {
public:
    explicit TfrmWorkshopThumbnails(QWidget* parent = nullptr);
    ~TfrmWorkshopThumbnails() override;

    // The settings stay the caller's and must outlive the window.
    void Init(TJobSet* job, int pageCount, TWorkshopSettings* settings, int labelsPerPage);
    int PageIndex() const { return fPageIndex; }
    // A different page becomes the focused thumbnail, centred in the view.
    void SetPageIndex(int index);
    // The same, also when it is the current page (after loading).
    void ShowPage(int index);
    std::function<void(QObject* sender, int page)> OnSelectpage, OnDblClickPage;

    TFlowImageGallery* Gallery() const { return fThumbs; }
    QSlider* ZoomBar() const { return fZoom; }
    QToolButton *btnZoomOut = nullptr, *btnZoomIn = nullptr;

    // ---- lazy rendering ----
    void HandleViewportChanged(int firstVisible, int lastVisible);
    void QueueRange(int a, int b);
    void ProcessPending();
    const std::vector<int>& Pending() const { return FPending; }
    bool IsCached(int page) const { return FThumbCache.count(page) > 0; }
    int Generation() const { return FGeneration; }
    const QTimer& Debounce() const { return FDebounce; }
    // Lays page out on the hidden surface (also for tests).
    void internalLoadTemplate(int page);
    TDesignBox& HiddenDesignBox() { return *fDesignBox; }

    // The data providers of the hidden surface's field items.
    QString GetFieldDataText(TDesignBoxItemBaseText* item);
    QString GetGS1BarcodeText(TDesignBarCode* item);

protected:
    void showEvent(QShowEvent* e) override;

private:
    void LoadPages();
    void HandleFDebounceTimer();
    void restartTimer(int ms);

    TFlowImageGallery* fThumbs = nullptr;
    QSlider* fZoom = nullptr;
    QLabel* fStatus = nullptr;
    std::unique_ptr<TDesignBox> fDesignBox;
    TJobSet* fJob = nullptr;
    int fPageCount = 0;
    int fLabelsPerPage = 0;
    TWorkshopSettings* fSettings = nullptr;
    int fPageIndex = 0;
    std::map<int, QImage> FThumbCache;
    std::map<QString, QStringList> fDataCache;
    std::vector<int> FPending;
    int FGeneration = 0;
    int FPrefetch = 3;
    bool FProcessing = false;
    QTimer FDebounce;
    int fUpdateCount = 0;
    // Centring waits for the first showing: before it the view has no size.
    bool fCentreOnShow = false;
};
