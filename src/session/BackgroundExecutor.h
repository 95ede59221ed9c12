#pragma once

// Long computations off the window's thread: a job runs on a worker thread
// while the window keeps drawing and answering, reports how far it got, and
// can be cancelled. A newer job cancels the older one, and only the newest
// job's result is ever delivered, so the last request always wins however
// fast requests come.
//
//   TBackgroundExecutor executor;
//   executor.SetProgressHandler([&](double done) { bar.setValue(done * 100); });
//   executor.Run<TTrajectoryResult>(
//       [request](TJobControl& job) { return Compute(request, job); },   // worker thread
//       [this](TTrajectoryResult result) { Show(std::move(result)); },  // this thread
//       [this](std::exception_ptr error) { ShowError(error); });         // this thread

#include <QObject>
#include <QTimer>
#include <atomic>
#include <exception>
#include <functional>
#include <list>
#include <memory>
#include <mutex>
#include <thread>

#include "common/WorkControl.h"

// What a job sees of its own run.
class TJobControl {
public:
    bool Cancelled() const { return m_cancelled.load(std::memory_order_relaxed); }
    // Raises EJobCancelled once the job is cancelled: for loops that have
    // nothing to give back half-done.
    void ThrowIfCancelled() const;
    // How far the job got, 0 to 1.
    void SetProgress(double fraction) { m_progress.store(fraction, std::memory_order_relaxed); }
    double Progress() const { return m_progress.load(std::memory_order_relaxed); }
    // For libraries that take a cancel flag of their own.
    const std::atomic<bool>& CancelFlag() const { return m_cancelled; }
    // For work that takes a TWorkControl: its progress and flag are this job's.
    TWorkControl Watch()
    {
        return {&m_cancelled, [this](double fraction) { SetProgress(fraction); }};
    }
    void Cancel() { m_cancelled = true; }

private:
    std::atomic<bool> m_cancelled{false};
    std::atomic<double> m_progress{0};
};

// Raised inside a job by TJobControl::ThrowIfCancelled; never delivered.
struct EJobCancelled {};

class TBackgroundExecutor {
public:
    // Progress of the running job is polled every `pollMs` on the thread that
    // made the executor.
    explicit TBackgroundExecutor(int pollMs = 100);
    // Cancels every job and waits for their threads.
    ~TBackgroundExecutor();
    TBackgroundExecutor(const TBackgroundExecutor&) = delete;
    TBackgroundExecutor& operator=(const TBackgroundExecutor&) = delete;

    // Starts `work` on a thread of its own, cancelling the job before it.
    // When it ends and is still the newest job, `done` gets its result (or
    // `failed` what it raised) on this thread, from the event loop or from
    // Wait(). A cancelled job delivers nothing.
    template <class TResult>
    void Run(std::function<TResult(TJobControl&)> work, std::function<void(TResult)> done,
             std::function<void(std::exception_ptr)> failed)
    {
        auto job = [compute = std::move(work), handOver = std::move(done)](TJobControl& control) {
            auto result = std::make_shared<TResult>(compute(control));
            return std::function<void()>([handOver, result] { handOver(std::move(*result)); });
        };
        Start(std::move(job), std::move(failed));
    }

    // Cancels the running job: nothing of it is delivered.
    void Cancel();
    // Whether a job runs or waits to be delivered.
    bool Busy() const { return static_cast<bool>(m_current); }
    // The newest job's progress, 0 to 1 (0 while idle).
    double Progress() const;
    // Called with Progress() while a job runs, and once with 1 when it is delivered.
    void SetProgressHandler(std::function<void(double)> handler) { m_progressHandler = std::move(handler); }
    // Called whenever a job ends: delivered, failed or cancelled.
    void SetIdleHandler(std::function<void()> handler) { m_idleHandler = std::move(handler); }
    // Waits for the newest job and delivers it now (no event loop runs).
    void Wait();

private:
    struct TJob;
    using TWork = std::function<std::function<void()>(TJobControl&)>;

    void Start(TWork work, std::function<void(std::exception_ptr)> failed);
    // Marks the newest job cancelled and forgets it (its thread ends on its own).
    void DropCurrent();
    // On this thread: delivers `job` if it is still the newest, then forgets
    // its thread.
    void Deliver(const std::shared_ptr<TJob>& job);
    void Reap();

    QObject m_context;  // queued deliveries run on its thread and die with it
    QTimer m_poll;
    std::shared_ptr<TJob> m_current;
    std::list<std::shared_ptr<TJob>> m_jobs;  // every job whose thread is not yet joined
    std::function<void(double)> m_progressHandler;
    std::function<void()> m_idleHandler;
};
