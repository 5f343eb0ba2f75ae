#pragma once
// TfrmShader: the translucent shade laid over a window while the patch-panel
// designer's start-up panel asks for paper and strip sizes. A child overlay
// covering the shaded window's client area, painted in the shade colour at
// the given alpha; the controls named as unshaded are cut out of it, so
// they show (and take clicks) through it. The shade swallows mouse events
// without taking focus and follows the window's size.
#include <QColor>
#include <QStringList>
#include <QWidget>

class TfrmShader : public QWidget {
public:
    static TfrmShader* CreateShade(QWidget* aParentForm, int alpha, QColor shadeColour, const QStringList& unshaded);
    // Covers the parent's client area again, with the unshaded controls left clear.
    void UpdateShade();
    QColor ShadeColour() const { return fShadeColour; }
    const QStringList& UnshadedControls() const { return FUnshadedControls; }
    int MouseEventsSwallowed() const { return fSwallowed; }

protected:
    void paintEvent(QPaintEvent*) override;
    void mousePressEvent(QMouseEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;
    void mouseDoubleClickEvent(QMouseEvent* e) override;
    void wheelEvent(QWheelEvent* e) override;
    bool eventFilter(QObject* o, QEvent* e) override;

private:
    explicit TfrmShader(QWidget* parent);
    QColor fShadeColour;
    QStringList FUnshadedControls;
    int fSwallowed = 0;
};
