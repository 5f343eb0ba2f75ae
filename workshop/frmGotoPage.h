#pragma once
// The go-to-page dialog and its component: a page number with a spin box,
// the jumps to the longest and shortest data, and the page thumbnails
// (pnlThumbnails holds the thumbnails window; TPageNav loads it for the job).
#include "foundation/ui/BaseForm.h"

#include <QObject>

#include <functional>
#include <memory>

class QLabel;
class QPushButton;
class QSpinBox;
class TJobSet;
class TWorkshopSettings;
class TfrmWorkshopThumbnails;

using TPageNavEvent = std::function<void(QObject* sender)>;

class TfrmGotoPage : public TBaseForm {
public:
    explicit TfrmGotoPage(QWidget* parent);
    ~TfrmGotoPage() override;

    int PageNumber() const { return fPageNumber; }
    void SetPageNumber(int n);
    int PageCount() const { return fPageCount; }
    void SetPageCount(int n);
    int LabelsPerPage = 0;
    int BuildCount = 0;
    TPageNavEvent OnLongestClick, OnShortestClick;
    // A page of the thumbnails was clicked (0-based), or double-clicked.
    void ThumbnailClick(int page);
    void ThumbnailDoubleClick(int page);
    // Moves the thumbnails to a page (0-based, centred); the gallery fills it.
    std::function<void(int page)> OnShowThumbnail;

    // The dialog's own settings for the thumbnails (never stored).
    TWorkshopSettings& ThumbnailSettings() { return *fSettings; }

    QLabel* lblHeader = nullptr;
    QSpinBox* edPage = nullptr;
    QPushButton *btnLongest = nullptr, *btnShortest = nullptr;
    plat::Button *btnOK = nullptr, *btnCancel = nullptr;
    QWidget* pnlThumbnails = nullptr;
    TfrmWorkshopThumbnails* Thumbnails = nullptr;
    // Loads the thumbnails of the job's pages and moves to the current page.
    void LoadThumbnails(TJobSet* job);

private:
    void longestShortest(const TPageNavEvent& event);
    int fPageNumber = 1;
    int fPageCount = 1;
    bool fFilling = false;
    std::unique_ptr<TWorkshopSettings> fSettings;
};

// The component the workshop commands call.
class TPageNav : public QObject {
public:
    explicit TPageNav(QObject* owner) : QObject(owner) {}
    int PageNumber = 1;
    int PageCount = 1;
    int LabelsPerpage = 0;
    int BuildCount = 0;
    TPageNavEvent OnLongestClick, OnShortestClick;
    // Fills the thumbnails of a dialog for the job; empty: the dialog's own
    // thumbnails window loads the job's pages.
    static std::function<void(TfrmGotoPage& dialog, TJobSet* job)>& ThumbnailsHook();
    // True when the user confirmed a page.
    bool Execute(TJobSet* job);
};

// The owner form of a dialog component: the form of its owner when that is
// a control, else null (the dialog is centred on the screen).
QWidget* DialogOwnerForm(QObject* owner);
