#pragma once

// Recording the animation as a looping GIF, a video or PNG frames: the start
// with its settings dialog, the frame taken on every tick, the end step with
// the save dialog and the save with its progress, and the memory watchdog.
// The window owns one session for its lifetime; its animation tick, memory
// timer, update handler and close ask the session what they need:
//
//     const bool drawn = session.TickDrawsView();
//     if (drawn)
//         window.Redraw();
//     if (session.Recording())
//         session.RecordGIFFrame(drawn);
//
// A recording of the density takes no frame from the ticks: its frames are
// made one after the other by a background job, as the command line makes
// them, while the window keeps answering; Esc or the stop command ends it.

#include <QElapsedTimer>
#include <QImage>
#include <QString>
#include <cstdint>
#include <memory>

#include "recording/RecordingSettings.h"
#include "recording/RecordingViewPace.h"

class QShortcut;
class TBackgroundExecutor;
class TGIFRecording;
class TMainShell;
struct TGIFRecordingPlan;
struct TExplorationModel;
struct TMainParts;

class TRecordingSession {
public:
    TRecordingSession(TMainShell& main, TMainParts& parts, TExplorationModel& model);
    ~TRecordingSession();
    TRecordingSession(const TRecordingSession&) = delete;
    TRecordingSession& operator=(const TRecordingSession&) = delete;

    bool Recording() const { return FRecording; }
    // The recording while one runs or ends, else null.
    const TGIFRecording* GIF() const { return FGIF.get(); }
    // No recording runs, ends or saves: the caption is the window's own.
    bool Idle() const { return !FRecording && !m_gifEnding && !m_savingRecording; }
    // The recording dialog's output values last confirmed; the settings and
    // the exploration keep them.
    TGIFSettings& Output() { return m_recordingOutput; }
    const TGIFSettings& Output() const { return m_recordingOutput; }

    // "Record GIF movie..." and "End GIF recording".
    void aGIFExecute();
    void aEndGIFExecute();
    // Ends the recording and offers to save its frames; with
    // `askBeforeSaving` it first asks whether to save them at all.
    void EndGIFRecording(bool askBeforeSaving = false);
    // Before the window closes: a running recording ends first, its frames
    // saved or dropped as the user answers. False while the frames are being
    // written: the window cannot close then.
    bool EndBeforeClose();

    // The animation tick: whether it draws the view (always outside a
    // recording; during one, when the pace says so, and the drawing's start
    // is noted), then the frame it takes. viewDrawn: the view was drawn for
    // this frame.
    bool TickDrawsView();
    void RecordGIFFrame(bool viewDrawn);
    // The view's drawing reached the screen.
    void ViewShown();
    // The memory timer's reading: a recording that takes too much ends.
    void GIFMemoryWatchdog(std::uint64_t usageBytes);

private:
    struct TDensityFrames;

    // The density's system, look and cameras for `plan`, taken from the
    // window now; raises when the system cannot be resolved.
    std::unique_ptr<TDensityFrames> DensityFramesFor(const TGIFRecordingPlan& plan) const;
    // Starts the job that makes the next frame of the density.
    void MakeNextDensityFrame();
    void AppendDensityFrame(const QImage& picture);
    // No more frames are made: the density's job is cancelled.
    void StopDensityFrames();
    // A frame could not be taken: the recording ends with `message`, and the
    // frames before it can be saved.
    void EndAfterFrameError(const QString& message);
    // The caption, progress bar and panel 1 after a frame.
    void ShowFramesRecorded();
    void ReturnToIdleAfterRecording();
    void SaveRecordedFrames(const QString& fileName, TRecordingOutput output);

    TMainShell& m_main;
    TMainParts& m_parts;
    TExplorationModel& m_model;

    TGIFSettings m_recordingOutput;
    bool FRecording = false;
    // The image being recorded with its frame count and total, size and delay;
    // it exists from the start of a recording to the end of its end step.
    std::unique_ptr<TGIFRecording> FGIF;
    // The end step runs a save dialog with its own event loop; meanwhile the
    // memory timer and the stop command must not start a second end step.
    bool m_gifEnding = false;
    // While the frames are written the window cannot close.
    bool m_savingRecording = false;
    // When the view is drawn during a recording, on a clock started with it.
    TRecordingViewPace m_recordingViewPace;
    QElapsedTimer m_recordingClock;
    // While the density is recorded: what its frames are made of, the job
    // that makes them and the Esc key that ends them.
    std::unique_ptr<TDensityFrames> m_density;
    std::unique_ptr<TBackgroundExecutor> m_densityWork;
    QShortcut* m_densityEscape = nullptr;  // a child of the window
    // The progress bar's steps per frame: more than one only for the density.
    int m_progressSteps = 1;
};
