#pragma once

// Recording the animation as a looping animated GIF: the progress texts, the
// memory limit, and TGIFRecording, which the main window owns while a
// recording runs and feeds one rendered picture per animation tick.
//
// Frames are appended strictly in the order they were rendered. With
// TGIFEncoding::Pipelined the colour reduction of a frame runs on one worker
// thread while the next frame renders, so a tick waits only when the worker
// is kGIFPendingFrames pictures behind; that bound also caps the memory the
// waiting pictures hold. The file is byte for byte that of the synchronous road.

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
#include "recording/RecordingSettings.h"
#include "recording/RenderedFrames.h"

class TVisualizationControl3D;

inline constexpr const char* kGIFRecordingStarted = "Recording GIF...";
inline constexpr const char* kGIFMemoryAbort =
    "The calculation was aborted because too much memory was being used for it.";
inline constexpr const char* kGIFComment = "Made with Numira components.";
inline constexpr const char* kGIFSaveFilter = "GIF animation (*.gif)";
inline constexpr const char* kGIFDefaultSuffix = "gif";
// A recording ends when the resident memory exceeds this many MB (2^20 bytes).
inline constexpr std::uint64_t kGIFMemoryLimitMB = 1400;
// Rendered pictures that may wait for the encoding worker.
inline constexpr int kGIFPendingFrames = 2;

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

enum class TGIFEncoding { Synchronous, Pipelined };

class TGIFRecording {
public:
    TGIFRecording(int width, int height, int delay, int frameTotal,
                  TGIFEncoding encoding = TGIFEncoding::Pipelined);
    explicit TGIFRecording(const TGIFRecordingPlan& plan, TGIFEncoding encoding = TGIFEncoding::Pipelined);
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
    // extensions) and, when the settings ask for it, stores the frames after
    // the first as their changed areas (StoreChangedAreasOnly). Raises a worker error not raised before, after the image is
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
    // The pictures as rendered, one per frame of the image, for the other
    // outputs (video, PNG files); only after Finish.
    const TRenderedFrames& Rendered() const;

private:
    void Encode(const QImage& image);
    void WorkerLoop();
    void ThrowPendingError();
    void StopWorker();

    const int m_width;
    const int m_height;
    const int m_delay;
    const int m_frameTotal;
    int m_frameCount = 0;
    bool m_finished = false;
    bool m_changedAreasOnly = false;
    TRenderedFrames m_rendered;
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
};
