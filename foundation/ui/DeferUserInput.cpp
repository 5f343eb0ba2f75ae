/*
 * Installs itself as a filter on the whole application, so input meant for a widget is copied and
 * swallowed before the widget sees it. The destructor posts the copies in arrival order to targets
 * that still exist.
 */
#include "foundation/ui/DeferUserInput.h"

#include <QCoreApplication>
#include <QEvent>

namespace plat {

namespace {

bool IsUserInput(QEvent::Type t)
{
    switch (t) {
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::MouseMove:
    case QEvent::Wheel:
    case QEvent::TouchBegin:
    case QEvent::TouchUpdate:
    case QEvent::TouchEnd:
    case QEvent::ShortcutOverride:
    case QEvent::ContextMenu:
        return true;
    default:
        return false;
    }
}

} // namespace

DeferUserInput::DeferUserInput() { QCoreApplication::instance()->installEventFilter(this); }

DeferUserInput::~DeferUserInput()
{
    QCoreApplication::instance()->removeEventFilter(this);
    for (auto& [target, event] : m_held)
        if (target)
            QCoreApplication::postEvent(target, event.release());
}

bool DeferUserInput::eventFilter(QObject* watched, QEvent* e)
{
    // Native window objects must still get their input, as Qt derives the widget events from it.
    if (!IsUserInput(e->type()) || !watched->isWidgetType())
        return false;
    m_held.emplace_back(watched, std::unique_ptr<QEvent>(e->clone()));
    return true;
}

} // namespace plat
