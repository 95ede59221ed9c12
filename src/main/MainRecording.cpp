// Recording the animation as a looping GIF: the start with its settings
// dialog, the frame taken on every tick, the end step with the save dialog,
// and the memory watchdog.

#include <QAction>
#include <QApplication>
#include <QLabel>
#include <QProgressBar>
#include <QScopeGuard>
#include <QTimer>
#include <cmath>

#include "controls/QtHelpers.h"
#include "dialogs/GifSettingsDialog.h"
#include "main/GifRecording.h"
#include "main/MainWindow.h"
#include "main/VortiqApplication.h"
#include "view3d/VisualizationControl3D.h"

namespace {

// The tick interval while recording: frames are taken as fast as they render.
constexpr int kRecordingInterval = 1;
constexpr int kAnimationInterval = 30;

QString Title()
{
    return QApplication::applicationDisplayName();
}

}  // namespace

void TmainFrm::aGIFExecute()
{
    TGIFfrm form;
    const TDrawJob3D& ball = BallJob();
    TGIFSettings content;
    content.Ball = ball.Kind == di3Sphere;
    content.BallColour = ball.Style.Color;
    content.BallSize = static_cast<int>(std::nearbyint(ball.Radius));  // ties to even
    content.BallSpeed = FBallSpeed;
    content.InitialFrame = FFrameIndex;
    content.AutoRotate = Action("aAutoRotate")->isChecked();
    content.RotSpeed = FRotSpeed;
    content.ColouredLines = FColouredLines;
    content.ThickLines = CurveJob().Style.Size == 2;
    content.Light = VisualizationControl3D1->Light;
    content.Axes = AxesJob().Kind == di3Axes;
    form.ShowContent(content);
    if (form.exec() != ModalResults::mrOk)
        return;

    aStopExecute();
    // Every field is converted and checked before anything is taken over, so
    // a field that is not a number leaves all settings as they were.
    const TGIFRecordingPlan plan = ReadGIFSettings(form);
    auto recording = std::make_unique<TGIFRecording>(plan);

    const TGIFSettings& settings = plan.Settings;
    TDrawJob3D& shownBall = BallJob();
    shownBall.Kind = settings.Ball ? di3Sphere : di3None;
    shownBall.Style.Color = settings.BallColour;
    shownBall.Radius = settings.BallSize;
    FBallSpeed = settings.BallSpeed;
    FFrameIndex = settings.InitialFrame;
    Action("aAutoRotate")->setChecked(settings.AutoRotate);
    FRotSpeed = settings.RotSpeed;
    FColouredLines = settings.ColouredLines;
    CurveJob().Style.Size = settings.ThickLines ? 2 : 1;
    VisualizationControl3D1->Light = settings.Light;
    AxesJob().Kind = settings.Axes ? di3Axes : di3None;

    QApplication::setOverrideCursor(Qt::WaitCursor);
    setWindowTitle(GIFRecordingCaption(Title()));
    m_StatusPanels[1]->setText(QString::fromLatin1(kGIFRecordingStarted));
    // m_StatusPanels holds panels 0, 1 and 3; panel 2 is the progress bar's.
    m_StatusPanels[2]->setText(GIFAbortHint(Action("aEndGIF")->shortcut().toString(QKeySequence::NativeText)));
    ProgressBar1->setPalette(QPalette());  // out of an earlier recording's error state
    ProgressBar1->setRange(0, plan.FrameTotal);
    ProgressBar1->setValue(0);
    ProgressBar1->show();
    ComputeTrajectory();  // the colouring may have changed
    FGIF = std::move(recording);
    FRecording = true;
    AnimationTimer->setInterval(kRecordingInterval);
    AnimationTimer->start();
}

void TmainFrm::RecordGIFFrame()
{
    try {
        FGIF->RecordFrame(*VisualizationControl3D1);
    } catch (const std::exception& error) {
        // A frame that cannot be taken now will not be taken at the next tick
        // either: the recording ends, and the frames before it can be saved.
        FRecording = false;
        AnimationTimer->stop();
        ShowErrorBox(this, ErrorText(error));
        RunAction(&TmainFrm::aEndGIFExecute);
        return;
    }
    ProgressBar1->setValue(FGIF->FrameCount());
    setWindowTitle(GIFRecordingCaption(Title(), FGIF->Percent()));
    m_StatusPanels[1]->setText(GIFRecordingFrameText(FGIF->FrameCount(), FGIF->FrameTotal()));
    if (FGIF->Complete())
        EndGIFRecording();
}

void TmainFrm::aEndGIFExecute()
{
    EndGIFRecording();
}

void TmainFrm::EndGIFRecording()
{
    if (!FGIF || m_GIFEnding)
        return;
    m_GIFEnding = true;
    // Saved, cancelled or failed: the window returns to the idle state.
    const auto backToIdle = qScopeGuard([this] {
        FGIF.reset();
        ReturnToIdleAfterRecording();
    });
    aStopExecute();
    AnimationTimer->setInterval(kAnimationInterval);
    try {
        FGIF->Finish();
    } catch (const std::exception& error) {
        // A late frame failed to encode: the frames before it are complete
        // and can still be saved.
        ShowErrorBox(this, ErrorText(error));
    }
    // Without a frame there is nothing to comment on or to save.
    while (FGIF->HasFrames()) {
        const QString fileName = AskSaveFileName(QString::fromLatin1(kGIFDefaultSuffix),
                                                 {QString::fromLatin1(kGIFSaveFilter)});
        if (fileName.isEmpty())
            break;  // cancelled: the recording is dropped
        try {
            FGIF->SaveToFile(fileName);
            break;
        } catch (const std::exception& error) {
            // Nothing half-written was left and the frames are kept: the user
            // may choose another place.
            ShowErrorBox(this, ErrorText(error));
        }
    }
}

void TmainFrm::ReturnToIdleAfterRecording()
{
    QApplication::restoreOverrideCursor();
    ProgressBar1->hide();
    ProgressBar1->setValue(0);
    setWindowTitle(Title());
    m_StatusPanels[1]->clear();
    m_StatusPanels[2]->clear();
    FRecording = false;
    m_GIFEnding = false;
}

void TmainFrm::GIFMemoryWatchdog(std::uint64_t usageBytes)
{
    if (!FRecording || m_GIFEnding || !GIFMemoryExceeded(usageBytes))
        return;
    QPalette error = ProgressBar1->palette();
    error.setColor(QPalette::Highlight, Qt::red);
    ProgressBar1->setPalette(error);
    ProgressBar1->repaint();
    FRecording = false;
    AnimationTimer->stop();
    ShowErrorBox(this, QString::fromLatin1(kGIFMemoryAbort));
    // The frames recorded so far can still be saved.
    RunAction(&TmainFrm::aEndGIFExecute);
}
