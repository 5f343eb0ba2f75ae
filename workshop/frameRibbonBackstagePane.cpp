/*
 * Lays out a pane of file commands beside a column of RFID panels and passes the user's choices on
 * through callbacks. Button clicks go to save or closeAction, which call onSave and
 * onBackStageClose if these are set; printing calls OnPrintJob and then closes. updateControls
 * refreshes the texts and ends in UpdateRFIDPanel, which reads the tag and shows one panel or
 * none. isThermal has to be set before either is called, as the visibility of the panels is worked
 * out only there. Whether a run is active comes from a hook shared by all panes, or else from
 * PrintBusy.
 */
#include "workshop/frameRibbonBackstagePane.h"

#include "platform/rtl/Format.h"
#include "printing/Material.h"
#include "printing/RFIDUtils.h"
#include "printing/options/PrintServices.h"

#include <QCommandLinkButton>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QStyle>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

QFrame* bevel(QWidget* parent)
{
    auto* f = new QFrame(parent);
    f->setFrameShape(QFrame::HLine);
    f->setFrameShadow(QFrame::Sunken);
    return f;
}

QLabel* label(QWidget* parent, const char* name, bool bold = false)
{
    auto* l = new QLabel(parent);
    l->setObjectName(QLatin1String(name));
    l->setWordWrap(true);
    if (bold) {
        QFont f = l->font();
        f.setBold(true);
        f.setPointSize(f.pointSize() + 2);
        l->setFont(f);
    }
    return l;
}

// "%n %s": the quantity with thousands separators and two decimals, then
// the material's unit word.
QString quantityText(double value, const QString& unit)
{
    return plat::Format(QStringLiteral("%n %s"), value, unit);
}

} // namespace

// The function-local static gives every pane the same hook. It is returned by reference so that a
// caller can assign it, and it starts empty, which makes UpdateRFIDPanel fall back to PrintBusy.
std::function<bool()>& TframeRibbonBackstagePane::PrintRunActive()
{
    static std::function<bool()> active;
    return active;
}

TframeRibbonBackstagePane::TframeRibbonBackstagePane(QWidget* parent) : QFrame(parent)
{
    setObjectName(QStringLiteral("fBackstage"));
    // A child widget does not fill its own background by default, so without this whatever the
    // pane covers would show through.
    setAutoFillBackground(true);
    setFrameShape(QFrame::NoFrame);
    auto* root = new QVBoxLayout(this);
    auto* header = new QHBoxLayout();
    btnBack = new QToolButton(this);
    btnBack->setObjectName(QStringLiteral("btnBack"));
    btnBack->setToolTip(QStringLiteral("Back"));
    btnBack->setAutoRaise(true);
    btnBack->setIconSize(QSize(32, 32));
    lblHeader = label(this, "lblHeader", true);
    header->addWidget(btnBack);
    header->addWidget(lblHeader, 1);
    root->addLayout(header);

    auto* body = new QHBoxLayout();
    auto* left = new QVBoxLayout();
    // Adds each button to the left column as it creates it, so the order of the calls below is the
    // order on screen. The bevels between them are added by hand.
    auto link = [this, left](const char* name, const QString& text, const QString& note) {
        auto* b = new QCommandLinkButton(text, note, this);
        b->setObjectName(QLatin1String(name));
        b->setAutoDefault(false);
        b->setMinimumWidth(320);
        left->addWidget(b);
        return b;
    };
    btnSave = link("btnSave", QStringLiteral("Save"), QStringLiteral("Save currrent job"));
    btnSaveAs = link("btnSaveAs", QStringLiteral("Save as..."), QStringLiteral("Save current job to a specified file"));
    bvlFile = bevel(this);
    left->addWidget(bvlFile);
    btnPrint = link("btnPrint", QStringLiteral("Print Labels…"), QStringLiteral("Print a full job or range of labels"));
    bvlClose = bevel(this);
    left->addWidget(bvlClose);
    btnClose = link("btnClose", QStringLiteral("Close"), QStringLiteral("Close this menu and return to Vuzer Ovodirod"));
    left->addStretch(1);
    bvlExport = bevel(this);
    left->addWidget(bvlExport);
    // The maker's separate designer program does not exist here: the
    // design is only exported.
    btnExportDesign = link("btnExportDesign", QStringLiteral("Export Design..."),
                           QStringLiteral("Exports the current template"));
    pnlExport = new QWidget(this);
    auto* strip = new QHBoxLayout(pnlExport);
    strip->setContentsMargins(0, 0, 0, 0);
    btnPNG = new QPushButton(QStringLiteral("PNG"), pnlExport);
    btnPNG->setObjectName(QStringLiteral("btnPNG"));
    btnJPEG = new QPushButton(QStringLiteral("JPEG"), pnlExport);
    btnJPEG->setObjectName(QStringLiteral("btnJPEG"));
    for (QPushButton* b : {btnPNG, btnJPEG}) {
        b->setAutoDefault(false);
        strip->addWidget(b);
    }
    strip->addStretch(1);
    left->addWidget(pnlExport);
    body->addLayout(left);

    auto* right = new QVBoxLayout();
    pnlRFIDInfo = new QFrame(this);
    pnlRFIDInfo->setObjectName(QStringLiteral("pnlRFIDInfo"));
    auto* grid = new QGridLayout(pnlRFIDInfo);
    lblRFIDHeader = label(pnlRFIDInfo, "lblRFIDHeader", true);
    grid->addWidget(lblRFIDHeader, 0, 0, 1, 2);
    lblOrderCaption = label(pnlRFIDInfo, "lblOrderCaption");
    lblBatchCaption = label(pnlRFIDInfo, "lblBatchCaption");
    lblQuantityCaption = label(pnlRFIDInfo, "lblQuantityCaption");
    lblRemainingCaption = label(pnlRFIDInfo, "lblRemainingCaption");
    lblOrderCode = label(pnlRFIDInfo, "lblOrderCode");
    lblBatchCode = label(pnlRFIDInfo, "lblBatchCode");
    lblQuantity = label(pnlRFIDInfo, "lblQuantity");
    lblRemaining = label(pnlRFIDInfo, "lblRemaining");
    int row = 1;
    // Row 0 holds the header across both columns, so the pairs start at row 1: order code in 1,
    // batch code in 2, quantity in 3 and remaining in 4.
    for (auto [caption, value] : {std::pair{lblOrderCaption, lblOrderCode}, std::pair{lblBatchCaption, lblBatchCode},
                                  std::pair{lblQuantityCaption, lblQuantity},
                                  std::pair{lblRemainingCaption, lblRemaining}}) {
        grid->addWidget(caption, row, 0);
        grid->addWidget(value, row, 1);
        ++row;
    }
    grid->setColumnStretch(1, 1);
    pnlPrinting = new QFrame(this);
    pnlPrinting->setObjectName(QStringLiteral("pnlPrinting"));
    auto* printing = new QVBoxLayout(pnlPrinting);
    lblPrintingTitle = label(pnlPrinting, "lblPrintingTitle", true);
    lblPrintingNotice = label(pnlPrinting, "lblPrintingNotice");
    printing->addWidget(lblPrintingTitle);
    printing->addWidget(lblPrintingNotice);
    pnlNoTag = new QFrame(this);
    pnlNoTag->setObjectName(QStringLiteral("pnlNoTag"));
    auto* noTag = new QVBoxLayout(pnlNoTag);
    lblNoTagTitle = label(pnlNoTag, "lblNoTagTitle", true);
    lblNoTagTitle->setText(QStringLiteral("No RFID Tag Detected"));
    lblNoTagNotice = label(pnlNoTag, "lblNoTagNotice");
    lblNoTagNotice->setText(
        QStringLiteral("If you believe you have an RFID reader and valid tag loaded, pleased contact Support"));
    noTag->addWidget(lblNoTagTitle);
    noTag->addWidget(lblNoTagNotice);
    // The panels share one column and start hidden; UpdateRFIDPanel decides which of them appears.
    for (QWidget* p : {pnlRFIDInfo, pnlPrinting, pnlNoTag}) {
        p->hide();
        right->addWidget(p);
    }
    right->addStretch(1);
    body->addLayout(right, 1);
    root->addLayout(body, 1);

    connect(btnBack, &QToolButton::clicked, this, [this] { closeAction(); });
    connect(btnClose, &QPushButton::clicked, this, [this] { closeAction(); });
    // The number is the kind that onSave receives, and the flag closes the pane afterwards. Saving
    // and exporting the design close it; the two image buttons leave it open.
    connect(btnSave, &QPushButton::clicked, this, [this] { save(1, true); });
    connect(btnSaveAs, &QPushButton::clicked, this, [this] { save(0, true); });
    connect(btnExportDesign, &QPushButton::clicked, this, [this] { save(2, true); });
    connect(btnJPEG, &QPushButton::clicked, this, [this] { save(3, false); });
    connect(btnPNG, &QPushButton::clicked, this, [this] { save(4, false); });
    // The handler returns before the pane is told to close, and the pane closes even when no
    // handler is set.
    connect(btnPrint, &QPushButton::clicked, this, [this] {
        if (OnPrintJob)
            OnPrintJob(this);
        closeAction();
    });
    // Each call links one widget to the next, so the calls have to follow the chain. Back ends up
    // last, although it was created first and would otherwise lead the tab order.
    setTabOrder(btnSave, btnSaveAs);
    setTabOrder(btnSaveAs, btnPrint);
    setTabOrder(btnPrint, btnClose);
    setTabOrder(btnClose, btnExportDesign);
    setTabOrder(btnExportDesign, btnPNG);
    setTabOrder(btnPNG, btnJPEG);
    setTabOrder(btnJPEG, btnBack);
}

QString TframeRibbonBackstagePane::Header() const { return lblHeader->text(); }

void TframeRibbonBackstagePane::SetHeader(const QString& text) { lblHeader->setText(text); }

void TframeRibbonBackstagePane::closeAction()
{
    if (onBackStageClose)
        onBackStageClose(this);
}

// Reports the choice first and closes second. The two steps do not depend on each other: with no
// onSave set, save(1, true) still closes the pane.
void TframeRibbonBackstagePane::save(int kind, bool close)
{
    if (onSave)
        onSave(this, kind);
    if (close)
        closeAction();
}

void TframeRibbonBackstagePane::updateControls()
{
    // The casts give the braced list a single element type, which the loop needs to deduce it;
    // pnlExport is already a QWidget pointer.
    for (QWidget* w : {static_cast<QWidget*>(btnSave), static_cast<QWidget*>(btnSaveAs),
                       static_cast<QWidget*>(btnExportDesign), pnlExport, static_cast<QWidget*>(bvlFile),
                       static_cast<QWidget*>(bvlClose), static_cast<QWidget*>(bvlExport)})
        w->setVisible(true);
    // Asking the style here and not in the constructor gives the icon of the style in use each
    // time the pane is prepared.
    btnBack->setIcon(style()->standardIcon(QStyle::SP_ArrowBack));
    lblRFIDHeader->setText(QStringLiteral("RFID Tag Information"));
    lblOrderCaption->setText(QStringLiteral("Order code:"));
    lblBatchCaption->setText(QStringLiteral("Batch code:"));
    lblQuantityCaption->setText(QStringLiteral("Quantity"));
    lblRemainingCaption->setText(QStringLiteral("Remaining:"));
    lblPrintingNotice->setText(QStringLiteral("RFID tag data will be available once current print run is complete"));
    lblPrintingTitle->setText(QStringLiteral("Printing in Progress"));
    UpdateRFIDPanel();
}

// Picks the panel from three facts: the RFID feature is present, a tag was read, and a print run
// is active. Feature and tag without a run show the tag data, feature and tag during a run show
// the printing notice, and any other case goes to the last branch. Each branch also hides the
// other two panels, since one may still be visible from an earlier call.
void TframeRibbonBackstagePane::UpdateRFIDPanel()
{
    const bool feature = PrintServices().HasFeature(featRFID);
    TMaterial* tag = nullptr;
    // The tests stop at the first that fails, so a read is tried only with the feature present and
    // RFIDUtils set. A failed read leaves tag null, which counts as no tag below.
    if (feature && RFIDUtils && RFIDUtils->ReadRFIDTag())
        tag = RFIDUtils->GetCurrentTag();
    // The first pair of brackets fetches the hook and the second calls it. PrintBusy is read only
    // when the hook is empty.
    const bool printing = PrintRunActive() ? PrintRunActive()() : PrintBusy.load();
    if (feature && tag && !printing) {
        // The labels are filled even when isThermal is false; the panel itself then stays hidden.
        lblRemaining->setText(quantityText(tag->GetUnitQty(tag->GetRemaining()), tag->UnitText()));
        lblQuantity->setText(quantityText(tag->GetUnitQty(), tag->UnitText()));
        lblOrderCode->setText(tag->OrderCode());
        lblBatchCode->setText(tag->BatchCode());
        pnlRFIDInfo->setVisible(isThermal);
        pnlPrinting->hide();
        pnlNoTag->hide();
    } else if (feature && tag) {
        pnlPrinting->setVisible(isThermal);
        pnlNoTag->hide();
        pnlRFIDInfo->hide();
    } else {
        // The notice needs both conditions. Without the feature, or for a job that is not thermal,
        // no panel shows at all.
        pnlNoTag->setVisible(feature && isThermal);
        pnlPrinting->hide();
        pnlRFIDInfo->hide();
    }
}
