/*
 * Gives each widget test a fresh TDesignBoxWidget and turns page positions into mouse events on
 * it. SetUp builds, shows and focuses the box and TearDown destroys it, so a fixture that
 * overrides SetUp has to call this one before it uses the box. The points from at and centreOf
 * hold for the box's zoom, page offset and scroll position at the moment of the call; work them
 * out again after any of these change. Clicks and drags are made of single press, move and release
 * events sent to the viewport, not to the box.
 */
#pragma once
// A shown design box widget at 96 dpi for tests that drive it with QTest
// events, and the conversions from page millimetres to viewport points.
#include "designer/DesignBoxItemSizable.h"
#include "designer/DesignBoxShapes.h"
#include "designer/DesignBoxText.h"
#include "designer/ui/DesignBoxWidget.h"
#include "tests/designer/DesignerTestSupport.h"

#include <QApplication>
#include <QDir>
#include <QScrollBar>
#include <QTest>

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

class WidgetTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        registerDesignerDrawingClasses();
        box = std::make_unique<TDesignBoxWidget>();
        box->RulerOptions().SetVisible(false);
        box->SetBorderStyle(TBorderStyle::bsNone);
        box->resize(640, 480);
        box->show();
        box->activateWindow();
        QApplication::setActiveWindow(box.get());
        box->setFocus();
        // Lets the pending show, resize and focus events run, so that the tests start from a
        // settled layout.
        QCoreApplication::processEvents();
    }
    void TearDown() override { box.reset(); }

    QWidget* surface() const { return box->viewport(); }

    // Viewport point of a page position in millimetres at the box's zoom.
    QPoint at(double xMM, double yMM) const
    {
        const double z = box->ScaleFactor();
        const TPoint off = box->PageOffset();
        // Scrolling right moves the page left in the viewport, so the scroll value is taken off.
        const int x = int(std::floor(DesignMuToPixels(DesignMMToMu(xMM)) * z)) + off.x - box->horizontalScrollBar()->value();
        const int y = int(std::floor(DesignMuToPixels(DesignMMToMu(yMM)) * z)) + off.y - box->verticalScrollBar()->value();
        return {x, y};
    }
    // Viewport point of the middle of an item.
    QPoint centreOf(const TDesignBoxBaseItem* item) const
    {
        const TRect r = item->RectPixels().Normalized();
        const TPoint off = box->PageOffset();
        return {(r.Left + r.Right) / 2 + off.x - box->horizontalScrollBar()->value(),
                (r.Top + r.Bottom) / 2 + off.y - box->verticalScrollBar()->value()};
    }

    void press(QPoint p, Qt::KeyboardModifiers mods = {}, Qt::MouseButton b = Qt::LeftButton)
    {
        QTest::mousePress(surface(), b, mods, p);
    }
    void moveTo(QPoint p, Qt::KeyboardModifiers mods = {})
    {
        // Names no button, so a drag depends on an earlier press.
        QTest::mouseEvent(QTest::MouseMove, surface(), Qt::NoButton, mods, p);
    }
    void release(QPoint p, Qt::KeyboardModifiers mods = {}, Qt::MouseButton b = Qt::LeftButton)
    {
        QTest::mouseRelease(surface(), b, mods, p);
    }
    void drag(QPoint from, QPoint to, Qt::KeyboardModifiers mods = {})
    {
        press(from, mods);
        moveTo(to, mods);
        release(to, mods);
    }
    void click(QPoint p, Qt::KeyboardModifiers mods = {}, Qt::MouseButton b = Qt::LeftButton)
    {
        press(p, mods, b);
        release(p, mods, b);
    }

    template <class T = TDesignBoxItemRectangle>
    T* add(float left, float top, float width, float height)
    {
        return AddItem<T>(*box, left, top, width, height);
    }

    static QString shotPath(const QString& name)
    {
        const QString dir = QStringLiteral(QV_BIN_DIR "/designer-shots");
        QDir().mkpath(dir);
        return dir + QLatin1Char('/') + name;
    }

    // Declared before the box, so it is set first and is undone only after the box is gone.
    ScopedScreenDpi dpi{96};
    std::unique_ptr<TDesignBoxWidget> box;
};
