/*
 * Frames are encoded on worker threads and joined to the target image in hand-in order. Append
 * queues a job under one mutex, and one condition variable signals every change: a job queued, a
 * frame filed, a stop. A worker reduces and packs its frame in a TGIFImage of its own, files it in
 * m_done under its index, then moves every finished frame that is next in order into the target.
 * m_inFlight counts a frame from Append until it is appended or dropped, which is what makes
 * Append block. The first failure by index is kept in m_error and rethrown once on the caller's
 * side by ThrowPendingError.
 */
#include "gif/GifParallelEncoder.h"

#include <algorithm>
#include <stdexcept>

// The reduction settings are copied here, so workers never read the target image's fields while
// the caller may still own it.
TGIFParallelEncoder::TGIFParallelEncoder(TGIFImage& image, int threads, TFrameSetup setup)
    : m_image(image), m_setup(std::move(setup)), m_method(image.ReductionMethod), m_ditherKind(image.DitherKind),
      m_depth(image.ReductionDepth), m_refinement(image.PaletteRefinement)
{
    if (threads < 1)
        throw std::invalid_argument("TGIFParallelEncoder needs at least one thread");
    m_workers.reserve(static_cast<std::size_t>(threads));
    // The destructor does not run when a constructor throws, and a joinable std::thread that is
    // destroyed calls std::terminate, so the threads already started are stopped and joined before
    // rethrowing.
    try {
        for (int i = 0; i < threads; ++i)
            m_workers.emplace_back(&TGIFParallelEncoder::WorkerLoop, this);
    } catch (...) {
        Stop();
        throw;
    }
}

TGIFParallelEncoder::~TGIFParallelEncoder() { Stop(); }

int TGIFParallelEncoder::DefaultThreads()
{
    // hardware_concurrency may return 0 when the count is unknown; the max keeps the result at
    // least 1.
    return std::max(1, static_cast<int>(std::thread::hardware_concurrency()));
}

void TGIFParallelEncoder::Stop()
{
    {
        const std::lock_guard lock(m_mutex);
        m_stop = true;
        // Jobs no worker has taken are dropped here. A worker that is already encoding still files
        // its result, then sees m_stop and returns.
        m_jobs.clear();
    }
    m_changed.notify_all();
    for (std::thread& worker : m_workers)
        if (worker.joinable())
            worker.join();
}

int TGIFParallelEncoder::PeakFramesInFlight() const
{
    const std::lock_guard lock(m_mutex);
    return m_peakInFlight;
}

int TGIFParallelEncoder::FramesInFlight() const
{
    const std::lock_guard lock(m_mutex);
    return m_inFlight;
}

// The error is copied under the lock but rethrown outside it. m_errorRaised makes each recorded
// error surface once; a failure at a lower index resets the flag, so that error is raised as well.
void TGIFParallelEncoder::ThrowPendingError()
{
    std::exception_ptr error;
    {
        const std::lock_guard lock(m_mutex);
        if (m_error && !m_errorRaised) {
            error = m_error;
            m_errorRaised = true;
        }
    }
    if (error)
        std::rethrow_exception(error);
}

bool TGIFParallelEncoder::Append(std::unique_ptr<TBitmap> bitmap)
{
    // Held by the job until a worker takes it.
    return Append([held = std::make_shared<std::unique_ptr<TBitmap>>(std::move(bitmap))] { return std::move(*held); });
}

bool TGIFParallelEncoder::Append(TBitmapSource source)
{
    if (m_finished)
        throw std::logic_error("TGIFParallelEncoder::Append after Finish");
    ThrowPendingError();
    bool taken = false;
    {
        std::unique_lock lock(m_mutex);
        // The wait ends when fewer than FrameLimit frames are in flight, or when an error exists.
        // With an error the frame is not queued and false is returned. The second
        // ThrowPendingError raises an error that appeared during the wait, unless it was raised
        // before.
        m_changed.wait(lock, [&] { return m_error || m_inFlight < FrameLimit(); });
        if (!m_error) {
            // m_handedIn gives each frame its place in the output order: 0, 1, 2, ...
            m_jobs.push_back({m_handedIn++, std::move(source)});
            m_peakInFlight = std::max(m_peakInFlight, ++m_inFlight);
            taken = true;
        }
    }
    m_changed.notify_all();
    ThrowPendingError();
    return taken;
}

void TGIFParallelEncoder::Finish()
{
    if (!m_finished) {
        m_finished = true;
        {
            std::unique_lock lock(m_mutex);
            // AppendReadyFrames counts off both appended and dropped frames, so this wait ends
            // even after a failure. m_finished is set first, so a second Finish only rethrows.
            m_changed.wait(lock, [&] { return m_inFlight == 0; });
        }
        Stop();
    }
    ThrowPendingError();
}

void TGIFParallelEncoder::WorkerLoop()
{
    std::unique_lock lock(m_mutex);
    for (;;) {
        m_changed.wait(lock, [&] { return m_stop || !m_jobs.empty(); });
        if (m_stop)
            return;
        TJob job = std::move(m_jobs.front());
        m_jobs.pop_front();
        // The lock is released while encoding, so other workers and Append can go on.
        lock.unlock();

        // The frame is made in an image of its own, with the target's
        // reduction settings, so no two threads touch one image.
        std::unique_ptr<TGIFImage> own;
        std::exception_ptr error;
        try {
            if (OnFrameStart)
                OnFrameStart(job.Index);
            own = std::make_unique<TGIFImage>();
            own->ReductionMethod = m_method;
            own->DitherKind = m_ditherKind;
            own->ReductionDepth = m_depth;
            own->PaletteRefinement = m_refinement;
            std::unique_ptr<TBitmap> bitmap = job.Source();
            // The source callable, and with it the held bitmap for the bitmap overload, is
            // released as soon as the bitmap has been made.
            job.Source = nullptr;
            TGIFFrame* frame = own->AppendFrame(*bitmap);
            bitmap.reset();
            // The reduced picture serves only drawing on screen; the file is
            // written from the packed data, a fraction of the index buffer.
            frame->FreeBitmapAndMask();
            frame->PackIndexData();
        } catch (...) {
            error = std::current_exception();
        }

        lock.lock();
        if (error) {
            // The first failure in hand-in order is the one reported; the
            // frames after it are dropped.
            if (m_failedIndex < 0 || job.Index < m_failedIndex) {
                m_failedIndex = job.Index;
                m_error = error;
                m_errorRaised = false;
            }
            // A failed frame is still filed, as null, so AppendReadyFrames can step past its index
            // and count it off; otherwise every later frame would stay in flight and Finish would
            // never return.
            m_done[job.Index] = nullptr;
        } else {
            m_done[job.Index] = std::move(own);
        }
        // This runs with m_mutex held and may append several frames at once. For example, with
        // frames 3 and 4 already filed, filing frame 2 appends 2, 3 and 4.
        AppendReadyFrames();
        m_changed.notify_all();
    }
}

void TGIFParallelEncoder::AppendReadyFrames()
{
    for (auto next = m_done.find(m_nextToAppend); next != m_done.end(); next = m_done.find(m_nextToAppend)) {
        std::unique_ptr<TGIFImage> own = std::move(next->second);
        m_done.erase(next);
        --m_inFlight;
        ++m_nextToAppend;
        // Every frame from the failed index on is removed and counted off but not appended. With a
        // failure at 5, the image gets frames 0 to 4 only.
        if (m_failedIndex >= 0 && m_nextToAppend - 1 >= m_failedIndex)
            continue;
        try {
            TGIFFrame& source = own->Frames[0];
            TGIFFrame& frame = *m_image.AppendFrame(source);
            // A copy keeps its bounds without growing the logical screen;
            // setting them again grows it as the frame's own import would.
            frame.SetBounds(source.ImageLeft(), source.ImageTop(), source.ImageWidth(), source.ImageHeight());
            // The setup runs on a worker thread while m_mutex is held. Because std::mutex is not
            // recursive, it must not call PeakFramesInFlight or FramesInFlight.
            if (m_setup)
                m_setup(frame, m_nextToAppend - 1);
        } catch (...) {
            // A failure while appending or in the setup becomes the failed index, so the frames
            // after it are dropped by this same loop.
            m_failedIndex = m_nextToAppend - 1;
            m_error = std::current_exception();
            m_errorRaised = false;
        }
    }
}
