#pragma once

// Appending true-colour frames to an image on worker threads: each frame is
// reduced to its palette and LZW-compressed (TGIFFrame::PackIndexData) by
// whichever worker takes it, and the frames join the image strictly in the
// order they were handed in, so the file is byte for byte the one that
// AppendFrame on one thread and a save would write.
//
//     TGIFParallelEncoder encoder(movie, TGIFParallelEncoder::DefaultThreads(),
//                                 [](TGIFFrame& frame, int index) {  // in order, on the image
//                                     if (index == 0)
//                                         TGIFAppExtNSLoop::Create(frame).LoopCount = 0;
//                                     TGIFGraphicControlExtension::Create(frame).SetDelayTime(3);
//                                 });
//     for (...) encoder.Append(std::move(bitmap));  // blocks while the workers are behind
//     encoder.Finish();                              // every frame is in the image
//     movie.SaveToFile("out.gif");
//
// Memory stays bounded: at most threads + 2 frames are in flight (handed in
// and not yet in the image), so Append blocks while that many are.
// The image must not be touched by anyone else until Finish returns.

#include <condition_variable>
#include <exception>
#include <functional>
#include <deque>
#include <map>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "gif/GifModel.h"

class TGIFParallelEncoder {
public:
    // Called for each frame once it is in the image, in order (on a worker thread).
    using TFrameSetup = std::function<void(TGIFFrame& frame, int index)>;

    // The reduction settings (method, dither, depth, palette refinement) are
    // those of the image when the encoder is made.
    TGIFParallelEncoder(TGIFImage& image, int threads, TFrameSetup setup = {});
    // Stops the workers; frames not yet in the image are discarded.
    ~TGIFParallelEncoder();
    TGIFParallelEncoder(const TGIFParallelEncoder&) = delete;
    TGIFParallelEncoder& operator=(const TGIFParallelEncoder&) = delete;

    // One worker per core (at least one).
    static int DefaultThreads();
    int Threads() const { return static_cast<int>(m_workers.size()); }
    int FrameLimit() const { return Threads() + 2; }

    // Hands in the next frame (a true-colour or indexed bitmap). Blocks while
    // FrameLimit frames are in flight. Raises the error of an earlier frame
    // once; after an error no further frame is taken (false) and later frames
    // are discarded, so the image never has a gap.
    bool Append(std::unique_ptr<TBitmap> bitmap);
    // The same for a frame that the worker makes itself (for instance by
    // unpacking a stored picture), so that making it runs in parallel too.
    using TBitmapSource = std::function<std::unique_ptr<TBitmap>()>;
    bool Append(TBitmapSource source);
    // Waits until every frame handed in is in the image (or discarded after an
    // error) and stops the workers; raises an error not raised before.
    void Finish();

    // The most frames in flight at any time so far.
    int PeakFramesInFlight() const;
    // Frames handed in and not yet in the image: Append blocks only when
    // this is FrameLimit.
    int FramesInFlight() const;
    // Called by a worker before it starts on a frame (for tests: may block).
    std::function<void(int index)> OnFrameStart;

private:
    struct TJob {
        int Index;
        TBitmapSource Source;
    };
    void WorkerLoop();
    // Appends the finished frames that are next in order; m_mutex is held.
    void AppendReadyFrames();
    void ThrowPendingError();
    void Stop();

    TGIFImage& m_image;
    const TFrameSetup m_setup;
    TReductionMethod m_method;
    TDitherKind m_ditherKind;
    int m_depth;
    int m_refinement;

    mutable std::mutex m_mutex;
    std::condition_variable m_changed;
    std::deque<TJob> m_jobs;  // waiting, oldest first
    std::map<int, std::unique_ptr<TGIFImage>> m_done;  // encoded, each frame in an image of its own
    int m_handedIn = 0;
    int m_nextToAppend = 0;
    int m_inFlight = 0;
    int m_peakInFlight = 0;
    int m_failedIndex = -1;
    bool m_stop = false;
    bool m_finished = false;
    std::exception_ptr m_error;
    bool m_errorRaised = false;
    std::vector<std::thread> m_workers;
};
