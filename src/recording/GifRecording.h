#pragma once

// Recording the animation: the progress texts, the memory limit, and
// TGIFRecording, which the window's recording session owns while a recording
// runs and feeds one rendered picture per animation tick.
//
// A recording does not know its output (GIF, video, PNG frames) until the
// save at its end, so it keeps every picture once, as rendered and losslessly
// compressed (TRenderedFrames), and makes the output from them when saving.
// The compression runs on the calling thread: on a worker thread it made the
// recording no faster here (the renderer already keeps every core busy). A
// GIF is made at its first save: the pictures are unpacked, reduced and
// LZW-packed on one worker per core (TGIFParallelEncoder), in order and byte
// for byte the file that AppendFrame on one thread writes. While recording,
// the GIF is already begun in the background: frames are handed to the
// encoder's workers whenever they have room (the recording never waits for
// them), and the save goes on from the first frame they were not given. A
// save of another output drops that work. The workers run at normal
// priority: at the lowest (nice 19) they starved on a busy machine, and the
// save then waited for the frames they held.
//
// TGIFEncoding::WhileRecording is the road of before, kept so that
// benchmarks can measure the two in one build: every picture is also reduced
// and packed for the GIF while the recording runs. The environment variable
// VORTIQ_GIF_ENCODING=while-recording picks it for a recording made from a plan.

#include <QImage>
#include <QString>
#include <cstdint>
#include <functional>
#include <memory>

#include "gif/GifModel.h"
#include "gif/GifParallelEncoder.h"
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
// At most this many k-means passes when a recording refines its palettes; the
// passes stop as soon as no entry moves (after 3 or 4 on the default scene).
inline constexpr int kGIFRefinePasses = 16;

// "Vortiq [Recording GIF]" at the start.
QString GIFRecordingCaption(const QString& title);
// "Vortiq [Recording GIF (12%)]" after every frame.
QString GIFRecordingCaption(const QString& title, int percent);
// "Recording frame 3 of 8...".
QString GIFRecordingFrameText(int count, int total);
// "Vortiq [Saving (38%)]" while the output is made from the frames.
QString GIFSavingCaption(const QString& title, int percent);
// "Saving frame 3 of 8..." while the output is made from the frames.
QString GIFSavingFrameText(int done, int total);
// "Press Shift+Ctrl+A to abort." with the shortcut's display text.
QString GIFAbortHint(const QString& shortcutText);
// round(count × 100 / total), the quotient in extended precision, ties to
// even: 1 of 8 frames is 12 %, 3 of 8 are 38 %. total must be positive.
int GIFPercent(int count, int total);
// True above kGIFMemoryLimitMB whole megabytes (1401 MB and more).
bool GIFMemoryExceeded(std::uint64_t usageBytes);

enum class TGIFEncoding { AtSave, WhileRecording };
// AtSave, unless VORTIQ_GIF_ENCODING=while-recording.
TGIFEncoding DefaultGIFEncoding();

class TGIFRecording {
public:
    // Told the number of frames done so far while a save runs; called on
    // whichever thread does the work.
    using TProgress = std::function<void(int framesDone)>;

    // paletteRefinement: k-means passes over each frame's octree palette (0: none).
    TGIFRecording(int width, int height, int delay, int frameTotal, TGIFEncoding encoding = TGIFEncoding::AtSave,
                  int paletteRefinement = 0);
    // The plan's settings, its palette refinement and changed areas included.
    explicit TGIFRecording(const TGIFRecordingPlan& plan, TGIFEncoding encoding = DefaultGIFEncoding());
    // Stops the encoder's workers; the frames are discarded.
    ~TGIFRecording();
    TGIFRecording(const TGIFRecording&) = delete;
    TGIFRecording& operator=(const TGIFRecording&) = delete;

    int Width() const { return m_width; }
    int Height() const { return m_height; }
    int Delay() const { return m_delay; }
    int FrameTotal() const { return m_frameTotal; }
    TGIFEncoding Encoding() const { return m_encoding; }
    // Frames taken so far (on the road of before, some may still be in the encoder's hands).
    int FrameCount() const { return m_frameCount; }
    int Percent() const { return GIFPercent(m_frameCount, m_frameTotal); }
    bool Complete() const { return m_frameCount >= m_frameTotal; }

    // The recording step: renders the view off screen at the recording's size
    // and appends the picture.
    void RecordFrame(TVisualizationControl3D& view);
    // Appends one picture of the recording's size as the next frame. On the
    // road of before, raises an error of an earlier frame's encoding once;
    // after an error no further frame is taken.
    void AppendImage(const QImage& image);

    // Ends the taking of frames: waits for the pictures still being packed
    // (and, on the road of before, for the encoder) and raises an error not
    // raised before; the frames taken before it stay. Further calls do
    // nothing.
    void Finish();
    // True when a frame was kept; only these recordings are saved.
    bool HasFrames() const;

    // Writes the recording as a GIF: each picture reduced to 256 colours
    // (octree, Floyd-Steinberg), the loop extension (loop forever) and the
    // comment on the first frame, a Graphic Control Extension with the delay
    // on every frame, and, when the settings ask for it, the frames after the
    // first stored as their changed areas (StoreChangedAreasOnly). The file is
    // written through a temporary file in the same folder that replaces the
    // target only when complete. On failure (EInOutError with the system's
    // message, or a codec error) no new file is left behind and the frames
    // stay, so the save can be tried again. Finishes the recording first.
    void SaveToFile(const QString& fileName, const TProgress& progress = {});
    void SaveToStream(TStream& stream, const TProgress& progress = {});
    // The pictures as rendered, one per frame, for the other outputs (video,
    // PNG files); only after Finish.
    const TRenderedFrames& Rendered() const;
    // Stops the GIF begun in the background and drops it, so that another
    // output has the cores; a later GIF save makes it from the start.
    void DropEarlyGIF();
    // Frames handed to the GIF begun in the background so far.
    int EarlyGIFFrames() const { return m_earlyHandedIn; }

    // The most frames in flight at once in the last GIF encoding, and the
    // encoder's limit (0 before any).
    int PeakFramesInFlight() const { return m_peakInFlight; }
    int FrameLimit() const { return m_frameLimit; }

private:
    std::unique_ptr<TGIFImage> NewImage() const;
    // firstIndex: the index of the first frame the encoder is given.
    std::unique_ptr<TGIFParallelEncoder> MakeEncoder(TGIFImage& image, const TProgress& progress,
                                                     int firstIndex = 0) const;
    // Hands kept frames to the background GIF while its workers have room.
    void HandInEarlyFrames();
    // The background GIF with every frame handed in, or null (none or failed).
    std::unique_ptr<TGIFImage> TakeEarlyGIF();
    // Builds the GIF from the kept pictures, unless it exists.
    void MakeImage(const TProgress& progress);
    // The comment and, when asked for, the changed areas, once every frame is in.
    void CompleteImage(TGIFImage& image) const;
    void NoteEncoder(const TGIFParallelEncoder& encoder);

    const int m_width;
    const int m_height;
    const int m_delay;
    const int m_frameTotal;
    const int m_refinement;
    const TGIFEncoding m_encoding;
    bool m_changedAreasOnly = false;
    int m_frameCount = 0;
    bool m_finished = false;
    int m_peakInFlight = 0;
    int m_frameLimit = 0;
    // Every frame as rendered; the outputs are made from these.
    TRenderedFrames m_rendered;
    // The GIF, once made (from the start on the road of before).
    std::unique_ptr<TGIFImage> m_image;
    std::unique_ptr<TGIFParallelEncoder> m_encoder;  // the road of before, until Finish
    // The GIF begun in the background while recording, until the save.
    std::unique_ptr<TGIFImage> m_early;
    std::unique_ptr<TGIFParallelEncoder> m_earlyEncoder;
    int m_earlyHandedIn = 0;
};
