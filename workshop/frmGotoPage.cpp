/*
 * Lets the user choose a page by number, by thumbnail or by a jump to the longest or shortest
 * data. TPageNav::Execute copies its values into a fresh dialog, runs it and takes the page back
 * only on confirmation. Inside the dialog SetPageNumber keeps the stored number, the spin box and
 * the thumbnails in step; the thumbnails count pages from 0, the rest from 1. The page count has
 * to be set before the page number, and both before the thumbnails load.
 */
#include "workshop/frmGotoPage.h"

#include "foundation/ui/DialogButtons.h"
#include "foundation/ui/Ui.h"
#include "workshop/frmWorkshopThumbnails.h"
#include "workshop/model/WorkshopSettings.h"

#include <QCommandLinkButton>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

TfrmGotoPage::TfrmGotoPage(QWidget* parent) : TBaseForm(parent), fSettings(std::make_unique<TWorkshopSettings>())
{
    setWindowTitle(QStringLiteral("Go to page"));
    setWindowFlag(Qt::Tool);
    setSizeGripEnabled(true);
    resize(640, 420);
    // The thumbnails render with settings of their own.
    fSettings->LabelColouring = false;
    fSettings->FieldColouring = false;
    fSettings->FieldOutline = false;
    fSettings->LabelOutline = true;
    fSettings->LabelColour = plat::clWhite;

    auto* root = new QVBoxLayout(this);
    lblHeader = new QLabel(QStringLiteral("Navigate to Page"), this);
    QFont f = lblHeader->font();
    f.setPointSize(f.pointSize() + 4);
    f.setBold(true);
    lblHeader->setFont(f);
    root->addWidget(lblHeader);
    auto* body = new QHBoxLayout();
    auto* left = new QVBoxLayout();
    left->addWidget(new QLabel(QStringLiteral("Enter page number & click OK"), this));
    edPage = new QSpinBox(this);
    edPage->setObjectName(QStringLiteral("edPage"));
    edPage->setRange(1, 1);
    left->addWidget(edPage);
    left->addWidget(new QLabel(QStringLiteral(".. or select from the thumbnails."), this));
    auto* longest = new QCommandLinkButton(QStringLiteral("Go to longest data"),
                                           QStringLiteral("Navigate to the page or label with the longest data"), this);
    auto* shortest = new QCommandLinkButton(QStringLiteral("Go to shortest data"),
                                            QStringLiteral("Navigate to the page or label with the shortest data"),
                                            this);
    btnLongest = longest;
    btnShortest = shortest;
    btnLongest->setObjectName(QStringLiteral("btnLongest"));
    btnShortest->setObjectName(QStringLiteral("btnShortest"));
    btnLongest->setAutoDefault(false);
    btnShortest->setAutoDefault(false);
    left->addWidget(btnLongest);
    left->addWidget(btnShortest);
    left->addStretch();
    body->addLayout(left);
    pnlThumbnails = new QFrame(this);
    pnlThumbnails->setObjectName(QStringLiteral("pnlThumbnails"));
    static_cast<QFrame*>(pnlThumbnails)->setFrameShape(QFrame::StyledPanel);
    pnlThumbnails->setMinimumWidth(300);
    auto* thumbsLayout = new QVBoxLayout(pnlThumbnails);
    thumbsLayout->setContentsMargins(0, 0, 0, 0);
    Thumbnails = new TfrmWorkshopThumbnails(pnlThumbnails);
    thumbsLayout->addWidget(Thumbnails);
    Thumbnails->OnSelectpage = [this](QObject*, int page) { ThumbnailClick(page); };
    Thumbnails->OnDblClickPage = [this](QObject*, int page) { ThumbnailDoubleClick(page); };
    OnShowThumbnail = [this](int page) { Thumbnails->SetPageIndex(page); };
    body->addWidget(pnlThumbnails, 1);
    root->addLayout(body, 1);
    AddOkCancelRow(*root, this, btnOK, btnCancel,
                   {.okCaption = QStringLiteral("OK"), .cancelCaption = QStringLiteral("Cancel"), .okName = "btnOK",
                    .images = false, .plainPush = true});

    connect(btnLongest, &QPushButton::clicked, this, [this] { longestShortest(OnLongestClick); });
    connect(btnShortest, &QPushButton::clicked, this, [this] { longestShortest(OnShortestClick); });
    connect(edPage, qOverload<int>(&QSpinBox::valueChanged), this, [this](int v) {
        // SetPageNumber moves the thumbnails itself, so its own change to the box must not move
        // them from here as well.
        if (fFilling || v == fPageNumber)
            return;
        fPageNumber = v;
        if (OnShowThumbnail)
            OnShowThumbnail(v - 1);
    });
    setTabOrder(edPage, btnLongest);
    setTabOrder(btnLongest, btnShortest);
    setTabOrder(btnShortest, btnOK);
    setTabOrder(btnOK, btnCancel);
}

// Defined here because the header only declares TWorkshopSettings, and the unique_ptr needs the
// complete type to delete it.
TfrmGotoPage::~TfrmGotoPage() = default;

// Passes on the page count and LabelsPerPage as they stand now, so both must be set before the
// call. Page number 1 becomes index 0 for ShowPage.
void TfrmGotoPage::LoadThumbnails(TJobSet* job)
{
    Thumbnails->Init(job, fPageCount, fSettings.get(), LabelsPerPage);
    Thumbnails->ShowPage(fPageNumber - 1);
}

void TfrmGotoPage::SetPageNumber(int n)
{
    fPageNumber = n;
    fFilling = true;
    edPage->setValue(n);
    fFilling = false;
    if (OnShowThumbnail)
        OnShowThumbnail(n - 1);
}

void TfrmGotoPage::SetPageCount(int n)
{
    if (n == fPageCount)
        return;
    fPageCount = n;
    // With no pages the box still allows 1. Lowering the maximum can also move the page: at page 8
    // a new count of 5 makes the box clamp to 5, its change handler stores 5, and the thumbnails
    // go to index 4.
    edPage->setMaximum(std::max(1, n));
}

// The click travels back to the thumbnails through OnShowThumbnail: index 4 becomes page number 5,
// which is shown as index 4 again.
void TfrmGotoPage::ThumbnailClick(int page) { SetPageNumber(page + 1); }

void TfrmGotoPage::ThumbnailDoubleClick(int page)
{
    // The number is stored before the dialog ends, so that Execute reads the page that was
    // double-clicked.
    SetPageNumber(page + 1);
    SetModalResult(plat::mrOk);
}

void TfrmGotoPage::longestShortest(const TPageNavEvent& event)
{
    // Without a handler the button does nothing; with one, the handler has
    // already moved the page and the dialog ends unconfirmed.
    if (!event)
        return;
    event(this);
    // Execute does not count mrNo as confirmation, so it leaves its PageNumber alone and does not
    // overwrite what the handler set.
    SetModalResult(plat::mrNo);
}

std::function<void(TfrmGotoPage&, TJobSet*)>& TPageNav::ThumbnailsHook()
{
    static std::function<void(TfrmGotoPage&, TJobSet*)> hook;
    return hook;
}

QWidget* DialogOwnerForm(QObject* owner)
{
    auto* w = qobject_cast<QWidget*>(owner);
    return w ? w->window() : nullptr;
}

bool TPageNav::Execute(TJobSet* job)
{
    TfrmGotoPage dialog(DialogOwnerForm(parent()));
    // The count goes first because it widens the spin box from its initial range of 1 to 1.
    // Setting page 5 before that would leave the box at 1.
    dialog.SetPageCount(PageCount);
    dialog.SetPageNumber(PageNumber);
    dialog.LabelsPerPage = LabelsPerpage;
    dialog.BuildCount = BuildCount;
    // The handler is wrapped so that it receives this component as the sender and not the dialog.
    // When none is set the dialog's stays empty, and its button does nothing.
    if (OnLongestClick)
        dialog.OnLongestClick = [this](QObject*) { OnLongestClick(this); };
    if (OnShortestClick)
        dialog.OnShortestClick = [this](QObject*) { OnShortestClick(this); };
    // A hook replaces the normal loading and is called even with a null job; the dialog's own
    // loading runs only when there is a job.
    if (ThumbnailsHook())
        ThumbnailsHook()(dialog, job);
    else if (job)
        dialog.LoadThumbnails(job);
    const int r = dialog.ShowModal();
    const bool ok = r == plat::mrOk || r == plat::mrYes || r == plat::mrAll || r == plat::mrYesToAll;
    if (ok) {
        PageNumber = dialog.PageNumber();
        PageCount = dialog.PageCount();
    }
    return ok;
}
