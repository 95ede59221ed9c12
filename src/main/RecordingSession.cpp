#include "main/RecordingSession.h"

#include <QApplication>
#include <QProgressBar>
#include <QScopeGuard>
#include <QShortcut>
#include <QTimer>
#include <atomic>
#include <limits>

#include "controls/QtHelpers.h"
#include "main/FileDialogs.h"
#include "main/BackgroundWork.h"
#include "dialogs/GifSettingsDialog.h"
#include "main/DiscardQuestion.h"
#include "main/DensityView.h"
#include "main/WindowScene.h"
#include "recording/DensityFrame.h"
#include "recording/DensityRecording.h"
#include "recording/GifRecording.h"
#include "session/BackgroundExecutor.h"
#include "recording/RecordingOutputs.h"
#include "recording/RecordingViewPace.h"
#include "main/MainActions.h"
#include "main/MainParts.h"
#include "main/MainStatusBar.h"
#include "main/ExplorationModel.h"
#include "main/BallAnimation.h"
#include "main/MainComputation.h"
#include "main/MainShell.h"
#include "main/WindowSettings.h"
#include "main/MemoryUsage.h"
#include "main/VortiqApplication.h"
#include "view3d/VisualizationControl3D.h"

namespace {

// The tick interval while recording: frames are taken as fast as they render.
constexpr int kRecordingInterval = 1;
constexpr int kAnimationInterval = 30;
// While the density is recorded the progress bar counts hundredths of frames.
constexpr int kDensityProgressSteps = 100;

}  // namespace

// What the frames of a density recording are made of, fixed at its start.
struct TRecordingSession::TDensityFrames {
    TResolvedSystem System;
    TDensityFrameSettings Frame;
    TDensityRecordingCamera Cameras;
};

TRecordingSession::TRecordingSession(TMainShell& main, TMainParts& parts, TExplorationModel& model)
    : m_main(main), m_parts(parts), m_model(model), m_densityWork(std::make_unique<TBackgroundExecutor>())
{
    // Esc stops the animation; while the density's frames are made there is
    // no animation, and Esc ends the recording instead.
    m_densityEscape = new QShortcut(QKeySequence(Qt::Key_Escape), &m_main);
    m_densityEscape->setContext(Qt::WindowShortcut);
    m_densityEscape->setEnabled(false);
    const auto end = [this] { m_main.RunAction(TMainAction::EndGIF); };
    QObject::connect(m_densityEscape, &QShortcut::activated, &m_main, end);
    QObject::connect(m_densityEscape, &QShortcut::activatedAmbiguously, &m_main, end);
    // A frame of many points takes long: the bar moves on within it.
    m_densityWork->SetProgressHandler([this](double fraction) {
        if (m_density)
            m_parts.StatusBar->Progress().setValue(static_cast<int>(
                (FGIF->FrameCount() + fraction) * m_progressSteps));
    });
}

TRecordingSession::~TRecordingSession() = default;

void TRecordingSession::aGIFExecute()
{
    TGIFfrm form;
    form.ShowOutput(m_recordingOutput);
    form.ShowContent(m_model.Scene);
    if (form.exec() != ModalResults::mrOk)
        return;

    m_parts.Animation->Stop();
    // Every field is converted and checked before anything is taken over, so
    // a field that is not a number leaves all settings as they were.
    const TGIFRecordingPlan plan = ReadGIFSettings(form);
    auto recording = std::make_unique<TGIFRecording>(plan);
    std::unique_ptr<TDensityFrames> density;
    if (plan.Settings.View == TRecordedView::Density)
        density = DensityFramesFor(plan);

    m_model.Scene = plan.Settings.Scene;
    m_recordingOutput = plan.Settings;
    m_parts.Scene->Show();
    // The colouring may have changed. The first point is taken as given,
    // also beyond the curve's end (it counts on modulo the point count).
    const int firstFrame = m_model.Scene.FrameIndex;
    m_parts.Computation->Refresh();
    m_model.Scene.FrameIndex = firstFrame;

    // The density's frames are made in the background: the window answers meanwhile.
    QApplication::setOverrideCursor(density ? Qt::BusyCursor : Qt::WaitCursor);
    m_main.setWindowTitle(GIFRecordingCaption(m_main.WindowCaption()));
    m_parts.StatusBar->RecordingPanel().setText(QString::fromLatin1(kGIFRecordingStarted));
    // The density's hint names the shorter key, so that it fits where the curve's does.
    const QAction& end = (*m_parts.Actions)[TMainAction::EndGIF];
    m_parts.StatusBar->HintPanel().setText(
        GIFAbortHint((density ? m_densityEscape->key() : end.shortcut()).toString(QKeySequence::NativeText)));
    QProgressBar& progress = m_parts.StatusBar->Progress();
    progress.setPalette(QPalette());  // out of an earlier recording's error state
    // (A density recording of more frames than the bar counts in hundredths counts whole frames.)
    m_progressSteps = density && plan.FrameTotal <= std::numeric_limits<int>::max() / kDensityProgressSteps
                          ? kDensityProgressSteps
                          : 1;
    progress.setRange(0, plan.FrameTotal * m_progressSteps);
    progress.setValue(0);
    progress.show();
    FGIF = std::move(recording);
    FRecording = true;
    if (density) {
        m_density = std::move(density);
        m_densityEscape->setEnabled(true);
        MakeNextDensityFrame();
        return;
    }
    m_recordingViewPace = TRecordingViewPace(FGIF->Encoding() == TGIFEncoding::WhileRecording);
    m_recordingClock.start();
    m_parts.AnimationTimer->setInterval(kRecordingInterval);
    m_parts.AnimationTimer->start();
}

std::unique_ptr<TRecordingSession::TDensityFrames> TRecordingSession::DensityFramesFor(
    const TGIFRecordingPlan& plan) const
{
    // The exploration and the density's look as the window has them, seen
    // from the view's camera; the command line makes the same frames from
    // the same values.
    const TDensityLook look = m_parts.DensityView ? m_parts.DensityView->Look() : TDensityLook{};
    TDensityFrameSettings frame;
    frame.Accumulation.Points = plan.Settings.DensityPoints;
    frame.Accumulation.Seed = kDefaultDensitySeed;
    frame.ColorMap = look.ColorMap;
    frame.Tone = look.Tone;
    frame.Tone.Depth = 8;  // a recording keeps 8 bits a channel
    const TVisualizationControl3D& view = *m_parts.View;
    return std::make_unique<TDensityFrames>(
        TDensityFrames{ResolveSystem(m_model.Trajectory.Request), frame,
                       TDensityRecordingCamera(view, view.Distance, view.Polar, view.Azimuth, plan.Settings.Scene)});
}

void TRecordingSession::MakeNextDensityFrame()
{
    // The job works on copies: a cancelled job may still run while the
    // session has moved on.
    const TSceneView3D seen = m_density->Cameras.Next();
    const TResolvedSystem system = m_density->System;
    const TDensityFrameSettings frame = m_density->Frame;
    const int width = FGIF->Width(), height = FGIF->Height();
    m_densityWork->Run<QImage>(
        [seen, system, frame, width, height](TJobControl& job) {
            TDensityControl control;
            control.Cancel = &job.CancelFlag();
            control.Progress = [&job](std::int64_t done, std::int64_t total) {
                job.SetProgress(static_cast<double>(done) / static_cast<double>(total));
            };
            TDensityFrame made = MakeDensityFrame(system, frame, seen, width, height, control);
            job.ThrowIfCancelled();
            return std::move(made.Picture);
        },
        [this](QImage picture) { AppendDensityFrame(picture); },
        [this](std::exception_ptr error) {
            try {
                std::rethrow_exception(error);
            } catch (const std::exception& e) {
                EndAfterFrameError(ErrorText(e));
            } catch (...) {
                EndAfterFrameError(QStringLiteral("An unknown error occurred."));
            }
        });
}

void TRecordingSession::AppendDensityFrame(const QImage& picture)
{
    try {
        FGIF->AppendImage(picture);
    } catch (const std::exception& error) {
        EndAfterFrameError(ErrorText(error));
        return;
    }
    ShowFramesRecorded();
    if (FGIF->Complete())
        EndGIFRecording();
    else
        MakeNextDensityFrame();
}

void TRecordingSession::StopDensityFrames()
{
    m_densityWork->Cancel();
    m_density.reset();
    m_densityEscape->setEnabled(false);
}

void TRecordingSession::EndAfterFrameError(const QString& message)
{
    // A frame that cannot be taken now will not be taken later either.
    FRecording = false;
    m_parts.AnimationTimer->stop();
    StopDensityFrames();
    ShowErrorBox(&m_main, message);
    m_main.RunAction(TMainAction::EndGIF);
}

void TRecordingSession::ShowFramesRecorded()
{
    m_parts.StatusBar->Progress().setValue(FGIF->FrameCount() * m_progressSteps);
    m_main.setWindowTitle(GIFRecordingCaption(m_main.WindowCaption(), FGIF->Percent()));
    m_parts.StatusBar->RecordingPanel().setText(GIFRecordingFrameText(FGIF->FrameCount(), FGIF->FrameTotal()));
}

bool TRecordingSession::TickDrawsView()
{
    // The density's frames do not come from the ticks.
    if (!FRecording || m_density)
        return true;
    if (!m_recordingViewPace.Due(m_recordingClock.elapsed()))
        return false;
    m_recordingViewPace.Started(m_recordingClock.elapsed());
    return true;
}

void TRecordingSession::ViewShown()
{
    // While recording, a drawing of the view costs until the window is on screen.
    if (FRecording)
        m_recordingViewPace.Shown(m_recordingClock.elapsed());
}

void TRecordingSession::RecordGIFFrame(bool viewDrawn)
{
    if (m_density)
        return;
    try {
        // The frame starts from the state a drawing of its scene leaves.
        if (!viewDrawn)
            m_parts.View->SetupFrameState();
        FGIF->RecordFrame(*m_parts.View);
    } catch (const std::exception& error) {
        EndAfterFrameError(ErrorText(error));
        return;
    }
    ShowFramesRecorded();
    if (FGIF->Complete())
        EndGIFRecording();
}

void TRecordingSession::aEndGIFExecute()
{
    EndGIFRecording();
}

void TRecordingSession::EndGIFRecording(bool askBeforeSaving)
{
    if (!FGIF || m_gifEnding)
        return;
    m_gifEnding = true;
    StopDensityFrames();
    // Saved, cancelled or failed: the window returns to the idle state.
    const auto backToIdle = qScopeGuard([this] {
        FGIF.reset();
        ReturnFreedMemory();
        ReturnToIdleAfterRecording();
    });
    m_parts.Animation->Stop();
    m_parts.AnimationTimer->setInterval(kAnimationInterval);
    try {
        FGIF->Finish();
    } catch (const std::exception& error) {
        // A late frame failed to encode: the frames before it are complete
        // and can still be saved.
        ShowErrorBox(&m_main, ErrorText(error));
    }
    // Without a frame there is nothing to comment on or to save. Frames are
    // dropped only when the user says so.
    bool save = !askBeforeSaving || (FGIF->HasFrames() && AskToSaveRecordedFrames(&m_main, FGIF->FrameCount()));
    while (save && FGIF->HasFrames()) {
        QString filter;
        // The dialog opens on the output chosen before recording; another one
        // can still be picked there.
        const QString fileName = m_parts.FileDialogs->AskSaveFileName(
            TFolderKind::Recording, RecordingDefaultSuffix(m_recordingOutput.Output), RecordingSaveFilters(), &filter);
        if (fileName.isEmpty()) {
            save = AskToSaveRecordedFrames(&m_main, FGIF->FrameCount());
            continue;
        }
        try {
            SaveRecordedFrames(fileName, RecordingOutputFor(fileName, filter));
            m_parts.FileDialogs->RememberFolder(TFolderKind::Recording, fileName);
            m_parts.Settings->StoreSettings();
            break;
        } catch (const std::exception& error) {
            // Nothing half-written was left and the frames are kept: the user
            // may choose another place or another output.
            ShowErrorBox(&m_main, ErrorText(error));
        }
    }
}

bool TRecordingSession::EndBeforeClose()
{
    // (While the end step's dialogs are open, they are modal and the end step
    // finishes first.) A save that is running finishes first as well.
    if (m_savingRecording)
        return false;
    if (FGIF && !m_gifEnding)
        EndGIFRecording(true);
    return true;
}

void TRecordingSession::SaveRecordedFrames(const QString& fileName, TRecordingOutput output)
{
    // The output is made from the kept frames now, on a worker thread; the
    // caption, the progress bar and panel 1 count the frames done.
    const int total = FGIF->Rendered().Count();
    std::atomic<int> done = 0;
    QProgressBar& progress = m_parts.StatusBar->Progress();
    progress.setRange(0, total);
    const auto showProgress = [&] {
        m_main.setWindowTitle(GIFSavingCaption(m_main.WindowCaption(), GIFPercent(done, total)));
        m_parts.StatusBar->RecordingPanel().setText(GIFSavingFrameText(done, total));
        progress.setValue(done);
    };
    showProgress();
    m_savingRecording = true;
    // After a failed save the dialog comes back over the recording's own state.
    const auto saved = qScopeGuard([this, &progress] {
        m_savingRecording = false;
        m_main.setWindowTitle(GIFRecordingCaption(m_main.WindowCaption(), FGIF->Percent()));
        progress.setRange(0, FGIF->FrameTotal());
        progress.setValue(FGIF->FrameCount());
        m_parts.StatusBar->RecordingPanel().setText(GIFRecordingFrameText(FGIF->FrameCount(), FGIF->FrameTotal()));
    });
    RunInBackground([&] { SaveRecording(*FGIF, fileName, output, [&done](int frames) { done = frames; }); },
                    showProgress);
}

void TRecordingSession::ReturnToIdleAfterRecording()
{
    QApplication::restoreOverrideCursor();
    m_parts.StatusBar->Progress().hide();
    m_parts.StatusBar->Progress().setValue(0);
    m_parts.StatusBar->RecordingPanel().clear();
    m_main.ShowIdleCaption();
    FRecording = false;
    m_gifEnding = false;
}

void TRecordingSession::GIFMemoryWatchdog(std::uint64_t usageBytes)
{
    if (!FRecording || m_gifEnding || !GIFMemoryExceeded(usageBytes))
        return;
    QProgressBar& progress = m_parts.StatusBar->Progress();
    QPalette error = progress.palette();
    error.setColor(QPalette::Highlight, Qt::red);
    progress.setPalette(error);
    progress.repaint();
    // The frames recorded so far can still be saved.
    EndAfterFrameError(QString::fromLatin1(kGIFMemoryAbort));
}
