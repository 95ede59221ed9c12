/*
 * Runs the work on a worker thread while this thread's nested event loop, with user input held
 * back, polls on a timer until the work has finished, then joins the thread.
 */
#include "main/BackgroundWork.h"

#include <QEventLoop>
#include <QTimer>
#include <atomic>
#include <exception>
#include <thread>

void RunInBackground(const std::function<void()>& work, const std::function<void()>& poll, int intervalMs)
{
    std::atomic<bool> done = false;
    std::exception_ptr error;
    QEventLoop loop;
    QTimer timer;
    timer.setInterval(intervalMs);
    QObject::connect(&timer, &QTimer::timeout, &loop, [&] {
        poll();
        if (done)
            loop.quit();
    });
    std::thread worker([&] {
        try {
            work();
        } catch (...) {
            error = std::current_exception();
        }
        done = true;
    });
    timer.start();
    loop.exec(QEventLoop::ExcludeUserInputEvents);
    worker.join();
    // The loop's last poll may have run just before the work finished, so one more poll shows
    // where it ended.
    poll();
    if (error)
        std::rethrow_exception(error);
}
