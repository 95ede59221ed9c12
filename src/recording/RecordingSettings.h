#pragma once

// The settings of a GIF recording, the checks that refuse settings which
// cannot make one, and the number of frames they make. The settings dialog
// fills and checks them; the engine and the main window take them over.

#include <QString>
#include <cstdint>
#include <optional>

#include "common/NuTypes.h"
#include "recording/SceneState.h"

// What a finished recording is saved as: the GIF, a video (MP4 with H.264,
// WebM with VP9) or a folder of PNG files, one per frame.
enum class TRecordingOutput { Gif, Mp4, WebM, PngFrames };
// The word a settings or exploration file keeps for an output ("gif", "mp4",
// "webm", "png-frames"), and back; none for another word.
QString RecordingOutputWord(TRecordingOutput output);
std::optional<TRecordingOutput> FindRecordingOutput(const QString& word);

// What a recording shows: the curve as the view draws it, or the density of
// many points seen by the turning camera, each frame accumulating its own.
enum class TRecordedView { Curve, Density };
// Each frame of a density recording accumulates its own points: fewer by
// default than a picture's, so that a turn of a hundred frames takes minutes,
// not hours.
inline constexpr std::int64_t kDefaultDensityFramePoints = 1'000'000;
// The most the recording dialog takes: 10^9 points take minutes a frame here.
inline constexpr std::int64_t kMaxDensityFramePoints = 1'000'000'000;
// The seed of the density's starting points when none is given (the command
// line's --seed): the window's recorded frames use it too.
inline constexpr std::uint64_t kDefaultDensitySeed = 1;

// Every value of a recording. The defaults are the settings dialog's own.
struct TGIFSettings {
    // Output
    int Width = 512;
    int Height = 512;
    int Delay = 3;  // centiseconds per frame
    TNuR Turns = 1;
    // Refines each frame's palette with a few k-means passes: closer colours
    // for a little more encoding time. Off keeps the files as they always were.
    bool RefinePalette = false;
    // Frames after the first are stored as the rectangle that changed, with
    // the pixels that did not change transparent.
    bool ChangedAreasOnly = false;
    // Chosen before recording; the save dialog opens on it. The two GIF
    // options above mean nothing to the other outputs.
    TRecordingOutput Output = TRecordingOutput::Gif;
    TRecordedView View = TRecordedView::Curve;
    std::int64_t DensityPoints = kDefaultDensityFramePoints;  // with View Density
    // Content: what the animation shows while it is recorded.
    TSceneState Scene;

    bool operator==(const TGIFSettings&) const = default;
};

// Frames for the given turns: round(turns × 3600 / rotSpeed) in extended
// precision, ties to even. Every tick turns the camera by rotSpeed / 10
// degrees, so this is the number of ticks of the whole turns. None when the
// speed is not positive or the count is not a frame count (below 1, above
// 2^31 − 1, or not a number).
std::optional<int> GIFFrameTotal(TNuR turns, int rotSpeed);

enum class TGIFSettingsField { Width, Height, Delay, RotSpeed, NumRots, AutoRotate, DensityPoints };
struct TGIFSettingsRefusal {
    TGIFSettingsField Field;
    QString Message;
};
// Why the settings cannot make a recording, or none when they can: sizes
// outside 1…65535 (a GIF stores them in 16 bits), a delay above 65535
// centiseconds (the 16-bit delay field), a rotation speed of 0, turns
// that give no frame count, and for the density a recording without the
// camera's turn or with points per frame outside 1…kMaxDensityFramePoints.
std::optional<TGIFSettingsRefusal> CheckGIFSettings(const TGIFSettings& settings);

// The settings with the number of frames they make.
struct TGIFRecordingPlan {
    TGIFSettings Settings;
    int FrameTotal = 0;
};
// Raises EInvalidArgument with the refusal text of CheckGIFSettings, so that
// nothing is handed back (and nothing applied) for settings that cannot record.
TGIFRecordingPlan PlanGIFRecording(const TGIFSettings& settings);
