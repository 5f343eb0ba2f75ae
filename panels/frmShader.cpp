/*
 * Covers a parent form with a tinted child widget that swallows mouse input, leaving holes over
 * controls picked by object name. CreateShade only configures the shade and hooks the parent's
 * events; UpdateShade must then be called to size, mask and show it. After that, the event filter
 * repeats UpdateShade as the parent changes.
 */
#include "panels/frmShader.h"

#include <QEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QRegion>

TfrmShader::TfrmShader(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("frmShader"));
    setAttribute(Qt::WA_NoSystemBackground);
    setFocusPolicy(Qt::NoFocus);
    setCursor(Qt::ForbiddenCursor);
}

TfrmShader* TfrmShader::CreateShade(QWidget* aParentForm, int alpha, QColor shadeColour, const QStringList& unshaded)
{
    auto* s = new TfrmShader(aParentForm);
    shadeColour.setAlpha(alpha);
    s->fShadeColour = shadeColour;
    s->FUnshadedControls = unshaded;
    aParentForm->installEventFilter(s);
    return s;
}

void TfrmShader::UpdateShade()
{
    QWidget* p = parentWidget();
    if (!p)
        return;
    setGeometry(p->rect());
    // Both this region and the mapTo results use the parent's coordinates, which match the shade's
    // own because it sits at the parent's origin, so nested controls are cut out correctly too.
    QRegion region(rect());
    for (const QString& name : FUnshadedControls)
        for (QWidget* w : p->findChildren<QWidget*>(name))
            if (w != this && w->isVisible())
                region -= QRegion(QRect(w->mapTo(p, QPoint(0, 0)), w->size()));
    // Outside the mask the shade neither paints nor receives the mouse.
    setMask(region);
    raise();
    // The unshaded controls stay above the shade so they take their clicks.
    for (const QString& name : FUnshadedControls)
        for (QWidget* w : p->findChildren<QWidget*>(name))
            if (w != this)
                w->raise();
    if (!isVisible())
        show();
    update();
}

void TfrmShader::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.fillRect(rect(), fShadeColour);
}

void TfrmShader::mousePressEvent(QMouseEvent* e)
{
    ++fSwallowed;
    e->accept();
}

void TfrmShader::mouseReleaseEvent(QMouseEvent* e) { e->accept(); }
void TfrmShader::mouseDoubleClickEvent(QMouseEvent* e) { e->accept(); }
void TfrmShader::wheelEvent(QWheelEvent* e) { e->accept(); }

bool TfrmShader::eventFilter(QObject* o, QEvent* e)
{
    // The visibility test matters because UpdateShade shows the widget, so resizing the parent
    // would otherwise bring back a hidden shade.
    if (o == parentWidget() && (e->type() == QEvent::Resize || e->type() == QEvent::Move) && isVisible())
        UpdateShade();
    return QWidget::eventFilter(o, e);
}
