#include "main/MainWindow.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QEvent>
#include <QMenuBar>
#include <QMouseEvent>
#include <QTimer>
#include <QUndoStack>
#include <QVBoxLayout>
#include <utility>

#include "common/PointSet.h"
#include "common/Vectors.h"
#include "dialogs/LegendWindow.h"
#include "main/DensityView.h"
#include "main/ExplorationFiles.h"
#include "main/FileDialogs.h"
#include "main/ImageCommands.h"
#include "main/MainParticles.h"
#include "dialogs/ParameterPanel.h"
#include "dialogs/SeparationPlot.h"
#include "main/DemoLabel.h"
#include "recording/GifRecording.h"
#include "recording/MainScene.h"
#include "session/BackgroundExecutor.h"
#include "main/MainStatusBar.h"
#include "main/Trajectories.h"
#include "view3d/SceneMath.h"
#include "main/MemoryUsage.h"
#include "main/MenuEscape.h"
#include "main/ViewNotice.h"
#include "main/TrajectoryBounds.h"
#include "main/VortiqApplication.h"
#include "main/WindowSettings.h"
#include "view3d/VisualizationControl3D.h"

namespace {

constexpr int kClientWidth = 1008;
constexpr int kClientHeight = 710;
// The demo label sits 8 pixels from the left and 42 from the bottom of the client area.
constexpr int kDemoLeft = 8;
constexpr int kDemoBottomOffset = kClientHeight - 668;
// Check marks and enabled states are refreshed this often while nothing else happens.
constexpr int kUpdateInterval = 100;

}  // namespace

TmainFrm::TmainFrm(QWidget* parent) : QMainWindow(parent)
{
    setObjectName(QStringLiteral("mainFrm"));
    setWindowTitle(QStringLiteral("Vortiq"));
    setAcceptDrops(true);
    m_fileDialogs = std::make_unique<TFileDialogs>(*this);
    m_imageCommands = std::make_unique<TImageCommands>(*this, m_parts, m_model, *m_fileDialogs);
    CreateComponents();
    m_parts.UndoStack = new QUndoStack(this);
    m_parts.Actions = std::make_unique<TMainActions>(*this);
    ConnectActions();
    menuBar()->setObjectName(QStringLiteral("MainMenu1"));
    m_parts.Actions->BuildMenu(*menuBar(), [this] { UpdateActions(); });
    m_explorationFiles = std::make_unique<TExplorationFiles>(*this, m_parts, m_model, *m_fileDialogs);
    ReturnFocusWhenMenusClose(*menuBar(), *m_parts.View);
    FormCreate();
    // Created after the main window, hidden until "Show legend".
    m_parts.Legend = new TfrmLegend(this);
    CreateExplorePanels();
    resize(kClientWidth, kClientHeight + menuBar()->sizeHint().height());
    m_settings = std::make_unique<TWindowSettings>(*this, m_parts, m_model, *m_fileDialogs, *m_explorationFiles);
}

TmainFrm::~TmainFrm() = default;

void TmainFrm::SetMemoryUsageQuery(std::function<std::uint64_t()> query)
{
    m_memoryUsageQuery = std::move(query);
}

void TmainFrm::CreateComponents()
{
    m_parts.ClientArea = new QWidget(this);
    m_parts.ClientArea->setObjectName(QStringLiteral("ClientArea"));
    QPalette colours = m_parts.ClientArea->palette();
    colours.setColor(QPalette::Window, Qt::black);
    colours.setColor(QPalette::WindowText, Qt::white);
    m_parts.ClientArea->setPalette(colours);
    m_parts.ClientArea->setAutoFillBackground(true);
    setCentralWidget(m_parts.ClientArea);

    m_parts.View = new TVisualizationControl3D(m_parts.ClientArea);
    m_parts.View->setObjectName(QStringLiteral("VisualizationControl3D1"));
    auto* layout = new QVBoxLayout(m_parts.ClientArea);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_parts.View);
    m_parts.View->MouseSensitivity = 0.2L;
    m_parts.View->SetTabStop(true);
    m_parts.View->OnPointSetRequest = [this](const std::string& SetName, PNuSet& PointSet) {
        VisualizationControl3D1PointSetRequest(SetName, PointSet);
    };
    m_parts.View->installEventFilter(this);
    m_viewMouseDown = connect(m_parts.View, &TVisualizationControl3D::OnMouseDown, this,
                              &TmainFrm::VisualizationControl3D1MouseDown);
    m_viewMouseMove = connect(m_parts.View, &TVisualizationControl3D::OnMouseMove, this,
                              &TmainFrm::VisualizationControl3D1MouseMove);
    // While recording, a drawing of the view costs until the window is on screen.
    connect(m_parts.View, &TVisualizationControl3D::frameSwapped, this, [this] {
        if (FRecording)
            m_recordingViewPace.Shown(m_recordingClock.elapsed());
    });

    m_parts.Demo = new TDemoLabel(QStringLiteral("Click here to start the demo mode."), m_parts.ClientArea);
    QPalette blue = m_parts.Demo->palette();
    blue.setColor(QPalette::Window, QColor(0, 0, 255));
    blue.setColor(QPalette::WindowText, Qt::white);
    m_parts.Demo->setPalette(blue);
    m_parts.Demo->setAutoFillBackground(true);
    QFont bold = m_parts.Demo->font();
    bold.setBold(true);
    bold.setPointSize(8);
    m_parts.Demo->setFont(bold);
    m_parts.Demo->setFrameStyle(QFrame::Panel | QFrame::Raised);
    m_parts.Demo->setAlignment(Qt::AlignCenter);
    m_parts.Demo->resize(std::max(183, m_parts.Demo->sizeHint().width()), 17);
    m_parts.Demo->raise();
    m_parts.ClientArea->installEventFilter(this);
    m_parts.Notice = new TViewNotice(m_parts.ClientArea);
    connect(m_parts.Demo, &TDemoLabel::Click, this, &TmainFrm::stDemoClick);
    connect(m_parts.Demo, &TDemoLabel::MouseMove, this, &TmainFrm::stDemoMouseMove);
    connect(m_parts.Demo, &TDemoLabel::MouseLeave, this, &TmainFrm::stDemoMouseLeave);

    m_parts.StatusBar = new TMainStatusBar(this);
    setStatusBar(m_parts.StatusBar);
    m_parts.StatusBar->hide();
    m_parts.Work = std::make_unique<TBackgroundExecutor>();
    m_parts.AnalysisWork = std::make_unique<TBackgroundExecutor>();
    m_parts.Work->SetProgressHandler([this](double done) { m_parts.StatusBar->SetWorkProgress(done); });
    m_parts.Work->SetIdleHandler([this] { m_parts.StatusBar->HideWork(); });
    m_parts.StatusBar->SetCancelWork([this] { CancelComputation(); });

    auto makeTimer = [this](const char* name, int interval, void (TmainFrm::*tick)()) {
        auto* timer = new QTimer(this);
        timer->setObjectName(QString::fromLatin1(name));
        timer->setInterval(interval);
        connect(timer, &QTimer::timeout, this, [this, tick] {
            try {
                (this->*tick)();
            } catch (const std::exception& error) {
                ShowErrorBox(this, ErrorText(error));
            }
        });
        return timer;
    };
    m_parts.AnimationTimer = makeTimer("AnimationTimer", 30, &TmainFrm::AnimationTimerTimer);
    m_parts.AnimationTimer->setTimerType(Qt::PreciseTimer);
    m_parts.InitTimer = makeTimer("InitTimer", 100, &TmainFrm::InitTimerTimer);
    m_parts.RepaintTimer = makeTimer("RepaintTimer", 500, &TmainFrm::RepaintTimerTimer);
    m_parts.DemoAdTimer = makeTimer("DemoAdTimer", 5000, &TmainFrm::DemoAdTimerTimer);
    m_parts.MemTimer = makeTimer("MemTimer", 1000, &TmainFrm::MemTimerTimer);
    m_parts.MemTimer->start();
    m_parts.UpdateTimer = makeTimer("UpdateTimer", kUpdateInterval, &TmainFrm::UpdateActions);
    m_parts.UpdateTimer->start();
}

void TmainFrm::ConnectActions()
{
    using A = TMainAction;
    const std::pair<TMainAction, std::function<void()>> handlers[] = {
        {A::About, [this] { aAboutExecute(); }},
        {A::AntiAliasing, [this] { aAntiAliasingExecute(); }},
        {A::InitialPoint, [this] { aInitialPointExecute(); }},
        {A::Axes, [this] { aAxesExecute(); }},
        {A::Save, [this] { m_imageCommands->aSaveExecute(); }},
        {A::ExportAsBitmap, [this] { m_imageCommands->aExportAsBitmapExecute(); }},
        {A::Exit, [this] { close(); }},
        {A::Play, [this] { aPlayExecute(); }},
        {A::Pause, [this] { aPauseExecute(); }},
        {A::Stop, [this] { aStopExecute(); }},
        {A::SetSpeed, [this] { aSetSpeedExecute(); }},
        {A::NRD, [this] { m_imageCommands->aNRDExecute(); }},
        {A::Reverse, [this] { aReverseExecute(); }},
        {A::Goto, [this] { aGotoExecute(); }},
        {A::Light, [this] { aLightExecute(); }},
        {A::BallSize, [this] { aBallSizeExecute(); }},
        {A::Repaint, [this] { aRepaintExecute(); }},
        {A::AutoRotate, [this] { aAutoRotateExecute(); }},
        {A::ShowBall, [this] { aShowBallExecute(); }},
        {A::SetRotSpeed, [this] { aSetRotSpeedExecute(); }},
        {A::ThickLines, [this] { aThickLinesExecute(); }},
        {A::ColouredLines, [this] { aColouredLinesExecute(); }},
        {A::Legend, [this] { aLegendExecute(); }},
        {A::DensityView, [this] { aDensityViewExecute(); }},
        {A::DensityLook, [this] { aDensityLookExecute(); }},
        {A::BallColour, [this] { aBallColourExecute(); }},
        {A::Fullscreen, [this] { aFullscreenExecute(); }},
        {A::DemoMode, [this] { aDemoModeExecute(); }},
        {A::GIF, [this] { aGIFExecute(); }},
        {A::EndGIF, [this] { aEndGIFExecute(); }},
        {A::Parameters, [this] { aParametersExecute(); }},
        {A::StatusBar, [this] { aStatusBarExecute(); }},
        {A::OpenPointSet, [this] { m_imageCommands->aOpenPointSetExecute(); }},
        {A::CopyPicture, [this] { m_imageCommands->aCopyPictureExecute(); }},
        {A::SkipInitial, [this] { aSkipInitialExecute(); }},
        {A::LargeLabels, [this] { aLargeLabelsExecute(); }},
        {A::ResetView, [this] { aResetViewExecute(); }},
        {A::FitView, [this] { aFitViewExecute(); }},
        {A::KeepInView, [this] { aKeepInViewExecute(); }},
        {A::FittedSpeedScale, [this] { aFittedSpeedScaleExecute(); }},
        {A::ZoomIn, [this] { aZoomInExecute(); }},
        {A::ZoomOut, [this] { aZoomOutExecute(); }},
        {A::System, [this] { aSystemExecute(); }},
        {A::ParameterPanel, [this] { aParameterPanelExecute(); }},
        {A::AddNearby, [this] { aAddNearbyExecute(); }},
        {A::RemoveNearby, [this] { aRemoveNearbyExecute(); }},
        {A::SetPerturbation, [this] { aSetPerturbationExecute(); }},
        {A::SeparationPlot, [this] { aSeparationPlotExecute(); }},
        {A::UserGuide, [this] { aUserGuideExecute(); }},
        {A::ResetSettings, [this] { m_settings->aResetSettingsExecute(); }},
        {A::OpenExploration, [this] { m_explorationFiles->aOpenExplorationExecute(); }},
        {A::SaveExploration, [this] { m_explorationFiles->aSaveExplorationExecute(); }},
        {A::SaveExplorationAs, [this] { m_explorationFiles->aSaveExplorationAsExecute(); }},
        {A::Undo, [this] { aUndoExecute(); }},
        {A::Redo, [this] { aRedoExecute(); }},
        {A::ParameterMap, [this] { aParameterMapExecute(); }},
        {A::OrbitDiagram, [this] { aOrbitDiagramExecute(); }},
        {A::PoincareSection, [this] { aPoincareSectionExecute(); }},
        {A::AnalysisPanel, [this] { aAnalysisPanelExecute(); }},
        {A::FixedPointMarkers, [this] { aFixedPointMarkersExecute(); }},
        {A::ParticleCloud, [this] { aParticleCloudExecute(); }},
        {A::ParticleCount, [this] { aParticleCountExecute(); }},
    };
    static_assert(std::size(handlers) == kMainActionCount);
    for (const auto& [id, execute] : handlers) {
        m_commands[static_cast<std::size_t>(id)] = execute;
        connect(&(*m_parts.Actions)[id], &QAction::triggered, this, [this, id = id] { RunAction(id); });
    }

    // Until the first command runs, every command first hides the demo label.
    m_onActionListExecute = [this] { ActionList1Execute(); };
}

void TmainFrm::RunAction(TMainAction id)
{
    const bool recorded = id != TMainAction::Undo && id != TMainAction::Redo;
    const TExploration before = Exploration();
    try {
        // The list-wide handler runs before the first command only: it is
        // detached before it runs.
        if (const std::function<void()> once = std::exchange(m_onActionListExecute, nullptr))
            once();
        m_commands[static_cast<std::size_t>(id)]();
    } catch (const std::exception& error) {
        ShowErrorBox(this, ErrorText(error));
    }
    if (recorded)
        RecordChange(before, false);
    StoreSettings();
    UpdateActions();
}

void TmainFrm::FormCreate()
{
    InitPointSet(m_model.Points);
    m_memoryUsageQuery = GetMemoryUsage;

    TVisualizationControl3D& view = *m_parts.View;
    // The window gets its native handle first: a view context made before the
    // window exists draws, but the window never shows what it drew.
    winId();
    view.InitGL();

    for (const TDrawJob3D& job : MainSceneJobs())
        view.AddDrawJob(job, 2);
    ShowScene();
    view.View = kMainSceneBox;
    LookAtMainScene(view);
    SetCameraAngles(kStartDistance, kStartPolar, kStartAzimuth);
}

void TmainFrm::FormActivate()
{
    m_parts.InitTimer->start();
}

void TmainFrm::FormResize()
{
    Redraw();
}

bool TmainFrm::event(QEvent* event)
{
    if (event->type() == QEvent::WindowActivate)
        FormActivate();
    return QMainWindow::event(event);
}

void TmainFrm::closeEvent(QCloseEvent* event)
{
    // Closing the window ends a running recording first; its frames are
    // saved or dropped as the user answers. (While the end step's dialogs are
    // open, they are modal and the end step finishes first.) A save that is
    // running finishes first as well.
    if (m_savingRecording) {
        event->ignore();
        return;
    }
    if (FGIF && !m_gifEnding)
        EndGIFRecording(true);
    if (!m_explorationFiles->AskToKeepChanges()) {
        event->ignore();
        return;
    }
    m_settings->StoreOnClose();
    QMainWindow::closeEvent(event);
}

bool TmainFrm::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_parts.View && event->type() == QEvent::Resize) {
        // The view fills the client area: a new window size, or the status
        // bar appearing, reaches it here.
        if (m_parts.View->IsGLReady())
            FormResize();
    } else if (watched == m_parts.ClientArea && event->type() == QEvent::Resize) {
        m_parts.Demo->move(kDemoLeft, m_parts.ClientArea->height() - kDemoBottomOffset);
    }
    return QMainWindow::eventFilter(watched, event);
}

void TmainFrm::ShowTrajectories(TTrajectoryResult result, const TTrajectoryInputs& inputs)
{
    m_model.ShownInputs = inputs;
    m_model.Points = std::move(result.Trajectories[0].Points);
    m_model.OpenedSetName.clear();  // from here on the scene and its analyses are the computed ones
    m_model.Nearby.clear();
    for (std::size_t k = 1; k < result.Trajectories.size(); ++k) {
        m_model.Nearby.push_back(std::move(result.Trajectories[k].Points));
        if (m_model.Scene.ColouredLines)
            TintSpeedColours(m_model.Nearby.back().Vectors, NearbyColour(static_cast<int>(k)));
    }
    m_model.SkippedSteps = result.SkippedSteps;
    ShowSystem(result);
    m_model.ResolvedSystem = std::move(result.System);
    ShowNearby();
    ShowSeparation();
    m_parts.View->PointSetChanged();
    KeepBallOnCurve();
    m_model.BoundsText = TrajectoryBoundsText(m_model.Points, m_model.Trajectory.Request.Steps, m_model.ResolvedSystem.Integration.Step);
    if (!FRecording)
        ShowIdleCaption();
}

void TmainFrm::ShowIdleCaption()
{
    const QString caption = IdleCaption();
    setWindowTitle(m_model.BoundsText.isEmpty() ? caption : caption + QStringLiteral(" - ") + m_model.BoundsText);
    m_parts.StatusBar->HintPanel().setText(m_model.BoundsText);
}

void TmainFrm::RefreshTrajectory()
{
    // An opened point set stays until a command computes a trajectory again.
    if (m_model.OpenedSetName.isEmpty())
        ComputeTrajectory();
}

void TmainFrm::Redraw()
{
    m_parts.View->DrawScene();
    m_parts.View->SwapFrame();
}

void TmainFrm::SetCameraAngles(TNuR Distance, TNuR Polar, TNuR Azimuth)
{
    TVisualizationControl3D& view = *m_parts.View;
    view.Distance = Distance;
    view.Polar = Polar;
    view.Azimuth = Azimuth;
    view.UpdateEye();
    Redraw();
}

void TmainFrm::InitTimerTimer()
{
    m_parts.InitTimer->stop();
    // A long first computation (from the command line) runs in the background.
    if (m_model.OpenedSetName.isEmpty())
        RecomputeTrajectory([this] { Redraw(); });
    Redraw();
}

void TmainFrm::VisualizationControl3D1PointSetRequest(const std::string& SetName, PNuSet& PointSet)
{
    PointSet = &m_model.Points;
    for (std::size_t k = 1; k <= m_model.Nearby.size(); ++k)
        if (SetName == NearbySetName(static_cast<int>(k)))
            PointSet = &m_model.Nearby[k - 1];
}

TDrawJob3D& TmainFrm::BallJob() const { return m_parts.View->DrawJobs[kBallJob]; }

void TmainFrm::ShowScene()
{
    ShowSceneState(m_model.Scene, m_model.Framing, *m_parts.View);
    ShowNearby();
}

void TmainFrm::UpdateActions()
{
    // The caption's mark of unsaved changes follows every change.
    // (Qt passes over a title or text that did not change.)
    if (m_model.Document.HasName() && !FRecording && !m_savingRecording && !m_gifEnding)
        ShowIdleCaption();
    const TMainActions& actions = *m_parts.Actions;
    using A = TMainAction;
    const bool running = m_parts.AnimationTimer->isActive();
    actions[A::Undo].setEnabled(m_parts.UndoStack->canUndo());
    actions[A::Redo].setEnabled(m_parts.UndoStack->canRedo());
    actions[A::Play].setChecked(running);
    actions[A::Pause].setEnabled(m_model.Playback.Playing);
    actions[A::Pause].setChecked(m_model.Playback.Playing && !running);
    actions[A::Stop].setEnabled(m_model.Playback.Playing);
    actions[A::Reverse].setChecked(m_model.Playback.Direction == -1);
    actions[A::ShowBall].setChecked(m_model.Scene.Ball);
    actions[A::Axes].setChecked(m_model.Scene.Axes);
    actions[A::Light].setChecked(m_model.Scene.Light);
    actions[A::AntiAliasing].setChecked(m_parts.View->GetAntiAliasing());
    actions[A::LargeLabels].setChecked(m_parts.View->LargeLabels());
    actions[A::FixedPointMarkers].setChecked(m_model.FixedPointMarkers);
    actions[A::KeepInView].setChecked(m_model.KeepInView);
    actions[A::ThickLines].setChecked(m_model.Scene.ThickLines);
    actions[A::ColouredLines].setChecked(m_model.Scene.ColouredLines);
    actions[A::FittedSpeedScale].setChecked(m_model.FittedSpeedScale);
    actions[A::AutoRotate].setChecked(m_model.Scene.AutoRotate);
    actions[A::SkipInitial].setChecked(m_model.Trajectory.SkipInitial());
    actions[A::Legend].setChecked(m_parts.Legend && m_parts.Legend->isVisible());
    actions[A::DensityView].setChecked(m_parts.DensityView && m_parts.DensityView->isVisibleTo(this));
    actions[A::ParticleCloud].setChecked(m_parts.Particles && m_parts.Particles->On());
    actions[A::StatusBar].setChecked(m_parts.StatusBar->isVisibleTo(this));
    actions[A::RemoveNearby].setEnabled(!m_model.Nearby.empty());
    actions[A::SeparationPlot].setChecked(m_parts.SeparationPlot && m_parts.SeparationPlot->isVisibleTo(this));
    actions[A::ParameterPanel].setChecked(m_parts.ParameterPanel && m_parts.ParameterPanel->isVisibleTo(this));
    actions[A::Fullscreen].setChecked(isFullScreen());
    actions[A::GIF].setChecked(FRecording);
    actions[A::GIF].setEnabled(!FRecording);
    actions[A::EndGIF].setEnabled(FRecording);
    // A recording keeps the curve it started with.
    actions[A::OpenPointSet].setEnabled(!FRecording);
}
