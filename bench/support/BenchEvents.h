#pragma once

// For benchmarks that drive a window: the event loop runs until `done`
// holds, waking at least every 50 ms to look.
#include <QApplication>
#include <functional>

inline void WaitUntil(const std::function<bool()>& done)
{
    while (!done())
        QApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 50);
}
