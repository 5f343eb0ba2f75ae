/*
 * Shows a please-wait window with a message and a turning ring while the caller works on the same
 * thread. ShowLoading creates the window and hands it to the caller, who passes progress texts to
 * SetLoadingMsg. Repainting and the ring's timer depend on events being run, which during the work
 * happens in those calls; between them the ring stands still.
 */
#include "import/ui/frmLoading1.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QTimer>
#include <QVBoxLayout>
#include <cmath>

namespace {
// paintEvent has the matching step of 30 degrees (360 / 12) written out, so both must change
// together.
constexpr int kSectors = 12;
}

TActivityIndicator::TActivityIndicator(QWidget* parent) : QWidget(parent), m_timer(new QTimer(this))
{
    setFixedSize(48, 48);
    m_timer->setInterval(150);
    QObject::connect(m_timer, &QTimer::timeout, this, [this] {
        // At 150 ms a frame, 12 frames make one turn in 1.8 seconds.
        m_frame = (m_frame + 1) % kSectors;
        update();
    });
}

void TActivityIndicator::Start() { m_timer->start(); }
// The frame is kept, so a later Start goes on from the same sector.
void TActivityIndicator::Stop() { m_timer->stop(); }
bool TActivityIndicator::Animating() const { return m_timer->isActive(); }

void TActivityIndicator::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.translate(width() / 2.0, height() / 2.0);
    const double r = std::min(width(), height()) / 2.0 - 2;
    for (int i = 0; i < kSectors; ++i) {
        // The lit sector fades over the ones behind it.
        const int age = (m_frame - i + kSectors) % kSectors;
        QColor c(0x1E, 0x64, 0xC8);
        // Age 0 is opaque and age 5 half so; age 11 would come out at -0.1, which the floor of
        // 0.15 prevents.
        c.setAlphaF(std::max(0.15, 1.0 - age / double(kSectors - 2)));
        p.setPen(QPen(c, r / 3.2, Qt::SolidLine, Qt::FlatCap));
        // Qt counts in sixteenths of a degree, anticlockwise from three o'clock. Sector 0 runs
        // clockwise from 80 to 60 degrees, leaving 10 degrees free before the next.
        p.drawArc(QRectF(-r * 0.8, -r * 0.8, r * 1.6, r * 1.6), int((90 - i * 30 - 10) * 16), int(-20 * 16));
    }
}

TfrmLoading::TfrmLoading(QWidget* AOwner) : TBaseForm(AOwner)
{
    setWindowTitle(QStringLiteral("Please wait"));
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint);
    setFixedSize(474, 146);
    auto* v = new QVBoxLayout(this);
    v->setContentsMargins(0, 0, 0, 0);
    v->setSpacing(0);
    auto* band = new QWidget(this);
    // A plain child widget paints no background of its own, so the white palette colour needs
    // this.
    band->setAutoFillBackground(true);
    QPalette pal = band->palette();
    pal.setColor(QPalette::Window, Qt::white);
    band->setPalette(pal);
    band->setFixedHeight(52);
    auto* bl = new QHBoxLayout(band);
    lblTitle = new QLabel(QStringLiteral("Loading\u2026please wait"), band);
    lblTitle->setAlignment(Qt::AlignCenter);
    QFont tf(QStringLiteral("Segoe UI"));
    tf.setPixelSize(17);
    lblTitle->setFont(tf);
    lblTitle->setStyleSheet(QStringLiteral("color: #800000"));
    bl->addWidget(lblTitle);
    v->addWidget(band);
    auto* row = new QHBoxLayout;
    row->setContentsMargins(24, 8, 24, 8);
    activityInd = new TActivityIndicator(this);
    lblMessage = new QLabel(QStringLiteral("Loading record 100\u2026"), this);
    QFont mf(QStringLiteral("Segoe UI"));
    mf.setPixelSize(15);
    lblMessage->setFont(mf);
    lblMessage->setAlignment(Qt::AlignVCenter | Qt::AlignLeft);
    row->addWidget(activityInd);
    row->addSpacing(12);
    row->addWidget(lblMessage, 1);
    v->addLayout(row, 1);
}

TfrmLoading* TfrmLoading::ShowLoading(QWidget* AOwner, const QString& aCaption, const QString& aTitle,
                                      const QString& aMessage)
{
    auto* w = new TfrmLoading(AOwner);
    w->setWindowTitle(aCaption);
    w->lblTitle->setText(aTitle);
    w->SetLoadingMsg(aMessage);
    w->setModal(false);
    w->show();
    w->raise();
    QApplication::processEvents();
    return w;
}

QString TfrmLoading::LoadingMsg() const { return lblMessage->text(); }

void TfrmLoading::SetLoadingMsg(const QString& v)
{
    lblMessage->setText(v);
    // This runs all pending events, user input included, so other handlers may run before the call
    // returns.
    QApplication::processEvents();
}

void TfrmLoading::showEvent(QShowEvent* e)
{
    TBaseForm::showEvent(e);
    activityInd->Start();
}
