#pragma once
// Holds back user input (keys, mouse, wheel, touch, context menus) while it
// lives and posts it again afterwards. For work that lets pending paint and
// timer events run between its steps: a command started by input could free
// what the work is walking.
#include <QObject>
#include <QPointer>
#include <memory>
#include <utility>
#include <vector>

class QEvent;

namespace plat {

class DeferUserInput : public QObject {
public:
    DeferUserInput();
    ~DeferUserInput() override;
    DeferUserInput(const DeferUserInput&) = delete;
    DeferUserInput& operator=(const DeferUserInput&) = delete;

protected:
    bool eventFilter(QObject* watched, QEvent* e) override;

private:
    std::vector<std::pair<QPointer<QObject>, std::unique_ptr<QEvent>>> m_held;
};

} // namespace plat
