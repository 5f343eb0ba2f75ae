/*
 * Builds and runs a small modal dialog that edits its own copy of a whitespace record. Each
 * control writes its change straight into fValues, and UpdateControls then redraws labels, enabled
 * state and warning from that copy. Every way of closing by button ends in done(), which on OK may
 * also store the values as defaults before exec() returns. The caller's record is written by
 * EditDatamatrixWhitespace alone, and only after OK.
 */
#include "barcodes/ui/frmDataMatrixWhiteOptions.h"

#include <QCheckBox>
#include <QCursor>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QGuiApplication>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QSlider>
#include <QStyle>
#include <QVBoxLayout>

#include "barcodes/BarData.h"

TfrmDataMatrixWhiteOptions::TfrmDataMatrixWhiteOptions(QWidget* owner, const TDatamatrixWhitespace& record,
                                                       bool programDefaults)
    : QDialog(owner), fValues(record), fProgramDefaults(programDefaults)
{
    setWindowTitle(QStringLiteral("Quibrel Vextane: Datamatrix Darkness Control"));
    auto* layout = new QVBoxLayout(this);
    auto* heading = new QLabel(QStringLiteral("Datamatrix White Pixel Area Control"), this);
    // font() gives a copy, so the changes count only once setFont puts it back.
    QFont hf = heading->font();
    hf.setBold(true);
    hf.setPointSizeF(hf.pointSizeF() * 1.3);
    heading->setFont(hf);
    layout->addWidget(heading);
    auto* sub = new QLabel(
        QStringLiteral("Use these options to increase brightness in areas of enclosed white space in a datamatrix barcode"),
        this);
    sub->setWordWrap(true);
    layout->addWidget(sub);

    chkActive = new QCheckBox(QStringLiteral("Activate Datamatrix White Pixel Area Control"), this);
    layout->addWidget(chkActive);

    auto* grid = new QGridLayout;
    lblThreshold = new QLabel(QStringLiteral("Increase whitespace for datamatrix barcodes below"), this);
    trackHeightMM = new QSlider(Qt::Horizontal, this);
    trackHeightMM->setRange(4, 10);
    // Qt's default page step of 10 would jump across the whole range of 4 to 10; with 1, a click
    // beside the handle moves a single step.
    trackHeightMM->setPageStep(1);
    lblHeightInfo = new QLabel(this);
    lblAmount = new QLabel(QStringLiteral("Increase enclosed whitespace pixels by"), this);
    trackAmount = new QSlider(Qt::Horizontal, this);
    trackAmount->setRange(0, 3);
    trackAmount->setPageStep(1);
    lblPixelInfo = new QLabel(this);
    grid->addWidget(lblThreshold, 0, 0);
    grid->addWidget(trackHeightMM, 0, 1);
    grid->addWidget(lblHeightInfo, 0, 2);
    grid->addWidget(lblAmount, 1, 0);
    grid->addWidget(trackAmount, 1, 1);
    grid->addWidget(lblPixelInfo, 1, 2);
    layout->addLayout(grid);

    rowMessage = new QWidget(this);
    auto* row = new QHBoxLayout(rowMessage);
    row->setContentsMargins(0, 0, 0, 0);
    auto* icon = new QLabel(rowMessage);
    icon->setPixmap(style()->standardIcon(QStyle::SP_MessageBoxWarning).pixmap(24, 24));
    row->addWidget(icon);
    row->addWidget(new QLabel(QStringLiteral("These options could render the datamatrix barcode unreadable by scanners"),
                              rowMessage),
                   1);
    layout->addWidget(rowMessage);

    chkSaveAsDefaults = new QCheckBox(QStringLiteral("Set as default values for new jobs"), this);
    layout->addWidget(chkSaveAsDefaults);
    // When the program-wide defaults themselves are edited there is no choice to offer, so the box
    // is ticked and hidden.
    if (fProgramDefaults) {
        chkSaveAsDefaults->setChecked(true);
        chkSaveAsDefaults->setVisible(false);
    }

    auto* buttons = new QDialogButtonBox(this);
    buttons->addButton(QStringLiteral("OK"), QDialogButtonBox::AcceptRole);
    buttons->addButton(QStringLiteral("Cancel"), QDialogButtonBox::RejectRole);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(buttons);

    // The controls are loaded before the signals are connected, so none of the handlers below run
    // for these calls. That is why the slider values are read back by hand and UpdateControls is
    // called once at the end. A stored threshold of 15, for example, becomes 10 in both the slider
    // and fValues, so OK returns 10 even if nothing was touched.
    chkActive->setChecked(fValues.active);
    trackHeightMM->setValue(std::clamp(fValues.ThresholdMM, 4, 10));
    trackAmount->setValue(std::clamp(fValues.AmountPixels, 0, 3));
    fValues.ThresholdMM = trackHeightMM->value();
    fValues.AmountPixels = trackAmount->value();
    connect(chkActive, &QCheckBox::toggled, this, [this](bool on) {
        fValues.active = on;
        UpdateControls();
    });
    connect(trackHeightMM, &QSlider::valueChanged, this, [this](int v) {
        fValues.ThresholdMM = v;
        UpdateControls();
    });
    connect(trackAmount, &QSlider::valueChanged, this, [this](int v) {
        fValues.AmountPixels = v;
        UpdateControls();
    });
    UpdateControls();
}

// Reads fValues only, so a handler must store its new value before calling this.
void TfrmDataMatrixWhiteOptions::UpdateControls()
{
    const bool on = fValues.active;
    lblHeightInfo->setText(QStringLiteral("%1mm").arg(fValues.ThresholdMM));
    lblPixelInfo->setText(QStringLiteral("%1 %2").arg(fValues.AmountPixels).arg(
        fValues.AmountPixels == 1 ? QStringLiteral("pixel") : QStringLiteral("pixels")));
    for (QWidget* w : {static_cast<QWidget*>(lblThreshold), static_cast<QWidget*>(lblHeightInfo),
                       static_cast<QWidget*>(trackHeightMM), static_cast<QWidget*>(lblAmount),
                       static_cast<QWidget*>(lblPixelInfo), static_cast<QWidget*>(trackAmount)})
        w->setEnabled(on); // disabled labels are drawn grey
    for (QSlider* t : {trackHeightMM, trackAmount})
        t->setTickPosition(on ? QSlider::TicksBelow : QSlider::NoTicks);
    // The amount runs from 0 to 3, so the warning shows at 3 only. It does not depend on the
    // active switch: an inactive record with 3 pixels still shows it.
    rowMessage->setVisible(fValues.AmountPixels > 2);
}

void TfrmDataMatrixWhiteOptions::PlaceAt(const QPoint& pointer)
{
    // The size must be settled first, because the centring and the screen checks below use width()
    // and size().
    adjustSize();
    // With the pointer at x = 500 and a width of 400, the left edge lands at 300.
    QRect r(QPoint(pointer.x() - width() / 2, pointer.y()), size());
    // screenAt gives null when the point lies on no screen; the primary screen is used then.
    if (const QScreen* screen = QGuiApplication::screenAt(pointer) ? QGuiApplication::screenAt(pointer)
                                                                   : QGuiApplication::primaryScreen()) {
        const QRect avail = screen->availableGeometry();
        // Right and bottom are corrected before left and top, so a dialog larger than the screen
        // keeps its top left corner visible. On a screen spanning 0 to 799, a width of 900 is
        // first moved to left = -100 and then back to 0.
        if (r.right() > avail.right())
            r.moveRight(avail.right());
        if (r.bottom() > avail.bottom())
            r.moveBottom(avail.bottom());
        if (r.left() < avail.left())
            r.moveLeft(avail.left());
        if (r.top() < avail.top())
            r.moveTop(avail.top());
    }
    move(r.topLeft());
}

// QDialog's accept() and reject() both come through here, which makes it the one place to store
// defaults. The base call must stay last, as it closes the dialog and ends exec().
void TfrmDataMatrixWhiteOptions::done(int r)
{
    // Cancel never touches the defaults, even with the box ticked.
    if (r == QDialog::Accepted && (chkSaveAsDefaults->isChecked() || fProgramDefaults)) {
        DatamatrixWhitespaceDefaults().Assign(fValues);
        fValues.SaveDefaults();
        // Taken by reference, so that the assignments change the shared default and not a copy.
        auto& d = TBarCodeWithHeight::DefaultPixelReduction(); // what new barcode objects start from
        d.active = fValues.active;
        d.pixels = fValues.AmountPixels;
        d.thresholdMu = fValues.ThresholdMu();
    }
    QDialog::done(r);
}

bool EditDatamatrixWhitespace(QWidget* owner, TDatamatrixWhitespace& record, bool programDefaults)
{
    TfrmDataMatrixWhiteOptions dialog(owner, record, programDefaults);
    dialog.PlaceAt(QCursor::pos());
    if (dialog.exec() != QDialog::Accepted)
        return false;
    // By now done() has already stored any defaults; this step only updates the caller's record.
    record.Assign(dialog.Values());
    return true;
}
