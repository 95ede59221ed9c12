#include "session/BackgroundExecutor.h"

#include <algorithm>
#include <sys/resource.h>
#include <unistd.h>

void TJobControl::ThrowIfCancelled() const
{
    if (Cancelled())
        throw EJobCancelled{};
}

namespace {

constexpr int kWorkerNice = 10;

}  // namespace

struct TBackgroundExecutor::TJob {
    TJobControl Control;
    std::thread Thread;
    std::mutex Lock;
    bool Ended = false;  // the worker stored its outcome
    bool Delivered = false;
    std::function<void()> HandOver;  // gives the result to `done`, when the work succeeded
    std::exception_ptr Error;
    std::function<void(std::exception_ptr)> Failed;
};

TBackgroundExecutor::TBackgroundExecutor(int pollMs)
{
    m_poll.setInterval(pollMs);
    QObject::connect(&m_poll, &QTimer::timeout, &m_context, [this] {
        if (m_current && m_progressHandler)
            m_progressHandler(m_current->Control.Progress());
    });
}

TBackgroundExecutor::~TBackgroundExecutor()
{
    for (const std::shared_ptr<TJob>& job : m_jobs)
        job->Control.Cancel();
    for (const std::shared_ptr<TJob>& job : m_jobs)
        if (job->Thread.joinable())
            job->Thread.join();
}

void TBackgroundExecutor::Start(TWork work, std::function<void(std::exception_ptr)> failed)
{
    DropCurrent();
    auto job = std::make_shared<TJob>();
    job->Failed = std::move(failed);
    m_current = job;
    m_jobs.push_back(job);
    job->Thread = std::thread([this, job, work = std::move(work)] {
        // The window's thread comes first: it keeps drawing and answering on
        // a machine whose every core computes. (Linux keeps a nice value per
        // thread; threads this one starts take it over.)
        setpriority(PRIO_PROCESS, static_cast<id_t>(gettid()), kWorkerNice);
        std::function<void()> handOver;
        std::exception_ptr error;
        try {
            handOver = work(job->Control);
        } catch (const EJobCancelled&) {
        } catch (...) {
            error = std::current_exception();
        }
        {
            const std::lock_guard<std::mutex> lock(job->Lock);
            job->HandOver = std::move(handOver);
            job->Error = error;
            job->Ended = true;
        }
        // The executor outlives every thread it started (its destructor joins
        // them), and a call queued to its context is dropped with it.
        QMetaObject::invokeMethod(&m_context, [this, job] { Deliver(job); }, Qt::QueuedConnection);
    });
    m_poll.start();
}

void TBackgroundExecutor::DropCurrent()
{
    if (!m_current)
        return;
    m_current->Control.Cancel();
    m_current.reset();
    m_poll.stop();
}

void TBackgroundExecutor::Cancel()
{
    if (!m_current)
        return;
    DropCurrent();
    if (m_idleHandler)
        m_idleHandler();
}

double TBackgroundExecutor::Progress() const { return m_current ? m_current->Control.Progress() : 0.0; }

void TBackgroundExecutor::Wait()
{
    if (!m_current)
        return;
    const std::shared_ptr<TJob> job = m_current;
    if (job->Thread.joinable())
        job->Thread.join();
    Deliver(job);
}

void TBackgroundExecutor::Deliver(const std::shared_ptr<TJob>& job)
{
    std::function<void()> handOver;
    std::exception_ptr error;
    bool newest = false;
    {
        const std::lock_guard<std::mutex> lock(job->Lock);
        if (job->Ended && !job->Delivered) {
            job->Delivered = true;
            newest = job == m_current && !job->Control.Cancelled();
            handOver = std::move(job->HandOver);
            error = job->Error;
        }
    }
    if (newest) {
        m_current.reset();
        m_poll.stop();
    }
    Reap();
    if (!newest)
        return;
    if (m_progressHandler)
        m_progressHandler(1.0);
    // The handlers may start the next job: nothing of this one is used after them.
    if (error) {
        if (job->Failed)
            job->Failed(error);
    } else if (handOver) {
        handOver();
    }
    if (m_idleHandler && !m_current)
        m_idleHandler();
}

void TBackgroundExecutor::Reap()
{
    // Threads whose outcome is stored are about to return: joining them is quick.
    for (auto it = m_jobs.begin(); it != m_jobs.end();) {
        std::shared_ptr<TJob> job = *it;
        bool ended = false;
        {
            const std::lock_guard<std::mutex> lock(job->Lock);
            ended = job->Ended;
        }
        if (ended && job != m_current) {
            if (job->Thread.joinable())
                job->Thread.join();
            it = m_jobs.erase(it);
        } else {
            ++it;
        }
    }
}
