#pragma once

// Recording the animation as a looping animated GIF: the progress texts, the
// memory limit, and TGIFRecording, which the main window owns while a
// recording runs and feeds one rendered picture per animation tick.
//
// Frames are appended strictly in the order they were rendered, and every
// road writes the same file, byte for byte:
// - TGIFEncoding::Parallel (the default) reduces and compresses the frames on
//   one worker per core (TGIFParallelEncoder) while the next frame renders; a
//   tick waits only when cores + 2 frames are in flight, and a frame is held
//   as its compressed data, a fraction of the index buffer.
// - TGIFEncoding::Pipelined reduces on one worker thread, with at most
//   kGIFPendingFrames pictures waiting for it; compression waits for the save.
// - TGIFEncoding::Synchronous does everything on the calling thread.
// The environment variable VORTIQ_GIF_ENCODING (parallel, pipelined,
// synchronous) picks the road of a recording made from a plan, so that a
// benchmark can measure the roads against each other in one build.

#include <QImage>
#include <QString>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <exception>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

#include "gif/GifModel.h"
#include "gif/GifParallelEncoder.h"
#include "recording/RecordingSettings.h"

class TVisualizationControl3D;

inline constexpr const char* kGIFRecordingStarted = "Recording GIF...";
inline constexpr const char* kGIFMemoryAbort =
    "The calculation was aborted because too much memory was being used for it.";
inline constexpr const char* kGIFComment = "Made with Numira components.";
inline constexpr const char* kGIFSaveFilter = "GIF animation (*.gif)";
inline constexpr const char* kGIFDefaultSuffix = "gif";
// A recording ends when the resident memory exceeds this many MB (2^20 bytes).
inline constexpr std::uint64_t kGIFMemoryLimitMB = 1400;
// Rendered pictures that may wait for the encoding worker (the pipelined road).
inline constexpr int kGIFPendingFrames = 2;
// k-means passes over the octree palette when a recording refines its palettes.
inline constexpr int kGIFRefinePasses = 4;

// "Vortiq [Recording GIF]" at the start.
QString GIFRecordingCaption(const QString& title);
// "Vortiq [Recording GIF (12%)]" after every frame.
QString GIFRecordingCaption(const QString& title, int percent);
// "Recording frame 3 of 8...".
QString GIFRecordingFrameText(int count, int total);
// "Press Shift+Ctrl+A to abort." with the shortcut's display text.
QString GIFAbortHint(const QString& shortcutText);
// round(count × 100 / total), the quotient in extended precision, ties to
// even: 1 of 8 frames is 12 %, 3 of 8 are 38 %. total must be positive.
int GIFPercent(int count, int total);
// True above kGIFMemoryLimitMB whole megabytes (1401 MB and more).
bool GIFMemoryExceeded(std::uint64_t usageBytes);

enum class TGIFEncoding { Synchronous, Pipelined, Parallel };
// Parallel, unless VORTIQ_GIF_ENCODING names another road.
TGIFEncoding DefaultGIFEncoding();

class TGIFRecording {
public:
    // paletteRefinement: k-means passes over each frame's octree palette (0: none).
    TGIFRecording(int width, int height, int delay, int frameTotal,
                  TGIFEncoding encoding = TGIFEncoding::Parallel, int paletteRefinement = 0);
    // The plan's settings, its palette refinement included.
    explicit TGIFRecording(const TGIFRecordingPlan& plan, TGIFEncoding encoding = DefaultGIFEncoding());
    // Stops the worker; the frames are discarded.
    ~TGIFRecording();
    TGIFRecording(const TGIFRecording&) = delete;
    TGIFRecording& operator=(const TGIFRecording&) = delete;

    int Width() const { return m_width; }
    int Height() const { return m_height; }
    int Delay() const { return m_delay; }
    int FrameTotal() const { return m_frameTotal; }
    // Frames taken so far (some may still be in the worker's hands).
    int FrameCount() const { return m_frameCount; }
    int Percent() const { return GIFPercent(m_frameCount, m_frameTotal); }
    bool Complete() const { return m_frameCount >= m_frameTotal; }

    // The recording step: renders the view off screen at the recording's size
    // and appends the picture.
    void RecordFrame(TVisualizationControl3D& view);
    // Appends one picture of the recording's size as the next frame: colour
    // reduction to 256 colours (octree, Floyd-Steinberg), the loop extension
    // (loop forever) on the first frame, a Graphic Control Extension with the
    // delay on every frame. Raises an error of an earlier frame's encoding
    // once; after an error no further frame is taken.
    void AppendImage(const QImage& image);

    // Ends the taking of frames: waits for the worker and, when a frame
    // exists, adds the comment to the first frame (after its loop and control
    // extensions). Raises a worker error not raised before, after the image is
    // complete; the frames appended before it stay. Further calls do nothing.
    void Finish();
    // True when the image holds a frame; only these recordings are saved.
    bool HasFrames() const;

    // Writes the finished image to the file through a temporary file in the
    // same folder that replaces the target only when complete. On failure
    // (EInOutError with the system's message, or a codec error) no new file is
    // left behind and the frames stay, so the save can be tried again.
    void SaveToFile(const QString& fileName);
    void SaveToStream(TStream& stream);
    // The image; while a worker runs it must not be touched, so only after Finish.
    const TGIFImage& Image() const;
    // The most frames in flight at once on the parallel road (0 on the others).
    int PeakFramesInFlight() const { return m_parallel ? m_parallel->PeakFramesInFlight() : 0; }
    int FrameLimit() const { return m_parallel ? m_parallel->FrameLimit() : 0; }

private:
    void Encode(const QImage& image);
    void WorkerLoop();
    void ThrowPendingError();
    void StopWorker();
    bool Encoding() const { return !m_finished && (m_worker.joinable() || m_parallel); }

    const int m_width;
    const int m_height;
    const int m_delay;
    const int m_frameTotal;
    int m_frameCount = 0;
    bool m_finished = false;
    std::unique_ptr<TGIFImage> m_image;

    // Worker state, guarded by m_mutex.
    std::mutex m_mutex;
    std::condition_variable m_changed;
    std::deque<QImage> m_pending;
    bool m_encoding = false;
    bool m_stop = false;
    std::exception_ptr m_error;
    bool m_errorRaised = false;
    std::thread m_worker;

    // The parallel road; made after the image and gone before it.
    std::unique_ptr<TGIFParallelEncoder> m_parallel;
};
