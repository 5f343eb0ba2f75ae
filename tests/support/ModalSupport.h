#pragma once
// Acting on the modal window that shows next: window tests start the
// action, then call the routine that runs the window's modal loop.
#include <QApplication>
#include <QTimer>
#include <QWidget>
#include <functional>
#include <memory>

namespace qvtest {

// Runs act on the next modal window of type T once it is shown (polling
// the modal stack), within about five seconds.
template <class T> void WhenModal(std::function<void(T&)> act, int tries = 250)
{
    // The pending timer owns the poll; the poll only knows itself weakly, or
    // it would own itself and never be freed.
    auto poll = std::make_shared<std::function<void(int)>>();
    *poll = [act, self = std::weak_ptr<std::function<void(int)>>(poll)](int left) {
        if (auto* w = dynamic_cast<T*>(QApplication::activeModalWidget()); w && w->isVisible()) {
            act(*w);
            return;
        }
        if (auto next = self.lock(); next && left > 0)
            QTimer::singleShot(20, [next, left] { (*next)(left - 1); });
    };
    QTimer::singleShot(0, [poll, tries] { (*poll)(tries); });
}

} // namespace qvtest
