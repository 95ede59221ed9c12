// The background executor: the newest job alone is delivered, on the thread
// that started it; cancelled jobs deliver nothing; errors come back; Wait()
// delivers without an event loop; the destructor stops what still runs.

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <chrono>
#include <stdexcept>
#include <thread>
#include <vector>

#include "session/BackgroundExecutor.h"

namespace {

QCoreApplication& App()
{
    static int argc = 1;
    static char name[] = "BackgroundExecutorTest";
    static char* argv[] = {name, nullptr};
    static QCoreApplication app(argc, argv);
    return app;
}

// Runs the event loop until `done` holds or `limitMs` pass.
template <class F>
bool ProcessUntil(F done, int limitMs = 10000)
{
    QElapsedTimer clock;
    clock.start();
    while (!done() && clock.elapsed() < limitMs) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return done();
}

// Long enough for the late deliveries of cancelled jobs to arrive, if any did.
void Drain() { ProcessUntil([] { return false; }, 300); }

// A job that counts until cancelled, reporting progress, then gives `value`.
std::function<int(TJobControl&)> UntilCancelledOr(int value, int maxSteps)
{
    return [value, maxSteps](TJobControl& job) {
        for (int i = 0; i < maxSteps; ++i) {
            job.ThrowIfCancelled();
            job.SetProgress(static_cast<double>(i) / maxSteps);
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return value;
    };
}

}  // namespace

TEST(BackgroundExecutor, OnlyTheNewestJobIsDeliveredOnTheStartingThread)
{
    App();
    TBackgroundExecutor executor(5);
    std::vector<int> delivered;
    std::vector<double> progress;
    int idle = 0;
    const std::thread::id here = std::this_thread::get_id();
    bool onStartingThread = true;
    executor.SetProgressHandler([&](double p) { progress.push_back(p); });
    executor.SetIdleHandler([&] { ++idle; });
    const auto done = [&](int v) {
        onStartingThread = onStartingThread && std::this_thread::get_id() == here;
        delivered.push_back(v);
    };
    const auto failed = [&](std::exception_ptr) { delivered.push_back(-1); };
    // Requests faster than any can finish: each cancels the one before.
    for (int v = 1; v <= 5; ++v)
        executor.Run<int>(UntilCancelledOr(v, v == 5 ? 200 : 100000), done, failed);
    EXPECT_TRUE(executor.Busy());
    ASSERT_TRUE(ProcessUntil([&] { return !executor.Busy(); }));
    Drain();
    EXPECT_EQ(delivered, std::vector<int>{5});
    EXPECT_TRUE(onStartingThread);
    EXPECT_EQ(idle, 1);
    ASSERT_GE(progress.size(), 2U);
    EXPECT_DOUBLE_EQ(progress.back(), 1.0);
    EXPECT_GT(progress[progress.size() - 2], 0.0);  // polled while running
}

TEST(BackgroundExecutor, CancelErrorsAndWait)
{
    App();
    TBackgroundExecutor executor;
    int delivered = 0;
    std::string error;
    int idle = 0;
    executor.SetIdleHandler([&] { ++idle; });
    const auto failed = [&](std::exception_ptr e) {
        try {
            std::rethrow_exception(e);
        } catch (const std::exception& x) {
            error = x.what();
        }
    };

    // Cancelled: nothing delivered, idle once, the thread ends by itself.
    executor.Run<int>(UntilCancelledOr(1, 100000), [&](int) { ++delivered; }, failed);
    executor.Cancel();
    EXPECT_FALSE(executor.Busy());
    EXPECT_EQ(idle, 1);
    Drain();
    EXPECT_EQ(delivered, 0);

    // An error raised by the work comes back to `failed`.
    executor.Run<int>([](TJobControl&) -> int { throw std::runtime_error("no such system"); },
                      [&](int) { ++delivered; }, failed);
    executor.Wait();
    EXPECT_EQ(error, "no such system");
    EXPECT_EQ(delivered, 0);

    // Wait() delivers at once, and the queued delivery that follows is a no-op.
    executor.Run<int>(UntilCancelledOr(7, 20), [&](int v) { delivered += v; }, failed);
    executor.Wait();
    EXPECT_EQ(delivered, 7);
    EXPECT_FALSE(executor.Busy());
    Drain();
    EXPECT_EQ(delivered, 7);
}

TEST(BackgroundExecutor, DestructorStopsARunningJob)
{
    App();
    bool delivered = false;
    QElapsedTimer clock;
    clock.start();
    {
        TBackgroundExecutor executor;
        executor.Run<int>(UntilCancelledOr(1, 1000000), [&](int) { delivered = true; }, {});
    }
    EXPECT_LT(clock.elapsed(), 5000);
    Drain();
    EXPECT_FALSE(delivered);
}
