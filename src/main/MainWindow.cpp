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
    CreateComponents();
    m_undoStack = new QUndoStack(this);
    ActionList1 = std::make_unique<TMainActions>(*this);
    ConnectActions();
    menuBar()->setObjectName(QStringLiteral("MainMenu1"));
    ActionList1->BuildMenu(*menuBar(), [this] { UpdateActions(); });
    // The recent explorations follow "Save exploration as..." in the Image menu.
    QAction& saveAs = (*ActionList1)[TMainAction::SaveExplorationAs];
    if (auto* image = menuBar()->findChild<QMenu*>(QStringLiteral("menuImage"))) {
        const QList<QAction*> items = image->actions();
        const qsizetype at = items.indexOf(&saveAs);
        m_recentMenu = new QMenu(QStringLiteral("Recen&t explorations"), image);
        m_recentMenu->setObjectName(QStringLiteral("menuRecentExplorations"));
        m_recentMenu->menuAction()->setObjectName(QStringLiteral("aRecentExplorations"));
        image->insertMenu(at + 1 < items.size() ? items[at + 1] : nullptr, m_recentMenu);
        ShowRecentExplorations();
    }
    ReturnFocusWhenMenusClose(*menuBar(), *VisualizationControl3D1);
    FormCreate();
    // Created after the main window, hidden until "Show legend".
    frmLegend = new TfrmLegend(this);
    CreateExplorePanels();
    resize(kClientWidth, kClientHeight + menuBar()->sizeHint().height());
    m_startSize = size();
    m_startDockState = saveState();
}

TmainFrm::~TmainFrm() = default;

void TmainFrm::SetMemoryUsageQuery(std::function<std::uint64_t()> query)
{
    m_memoryUsageQuery = std::move(query);
}

void TmainFrm::CreateComponents()
{
    m_clientArea = new QWidget(this);
    m_clientArea->setObjectName(QStringLiteral("ClientArea"));
    QPalette colours = m_clientArea->palette();
    colours.setColor(QPalette::Window, Qt::black);
    colours.setColor(QPalette::WindowText, Qt::white);
    m_clientArea->setPalette(colours);
    m_clientArea->setAutoFillBackground(true);
    setCentralWidget(m_clientArea);

    VisualizationControl3D1 = new TVisualizationControl3D(m_clientArea);
    VisualizationControl3D1->setObjectName(QStringLiteral("VisualizationControl3D1"));
    auto* layout = new QVBoxLayout(m_clientArea);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(VisualizationControl3D1);
    VisualizationControl3D1->MouseSensitivity = 0.2L;
    VisualizationControl3D1->SetTabStop(true);
    VisualizationControl3D1->OnPointSetRequest = [this](const std::string& SetName, PNuSet& PointSet) {
        VisualizationControl3D1PointSetRequest(SetName, PointSet);
    };
    VisualizationControl3D1->installEventFilter(this);
    m_viewMouseDown = connect(VisualizationControl3D1, &TVisualizationControl3D::OnMouseDown, this,
                              &TmainFrm::VisualizationControl3D1MouseDown);
    m_viewMouseMove = connect(VisualizationControl3D1, &TVisualizationControl3D::OnMouseMove, this,
                              &TmainFrm::VisualizationControl3D1MouseMove);
    // While recording, a drawing of the view costs until the window is on screen.
    connect(VisualizationControl3D1, &TVisualizationControl3D::frameSwapped, this, [this] {
        if (FRecording)
            m_recordingViewPace.Shown(m_recordingClock.elapsed());
    });

    stDemo = new TDemoLabel(QStringLiteral("Click here to start the demo mode."), m_clientArea);
    QPalette blue = stDemo->palette();
    blue.setColor(QPalette::Window, QColor(0, 0, 255));
    blue.setColor(QPalette::WindowText, Qt::white);
    stDemo->setPalette(blue);
    stDemo->setAutoFillBackground(true);
    QFont bold = stDemo->font();
    bold.setBold(true);
    bold.setPointSize(8);
    stDemo->setFont(bold);
    stDemo->setFrameStyle(QFrame::Panel | QFrame::Raised);
    stDemo->setAlignment(Qt::AlignCenter);
    stDemo->resize(std::max(183, stDemo->sizeHint().width()), 17);
    stDemo->raise();
    m_clientArea->installEventFilter(this);
    m_notice = new TViewNotice(m_clientArea);
    connect(stDemo, &TDemoLabel::Click, this, &TmainFrm::stDemoClick);
    connect(stDemo, &TDemoLabel::MouseMove, this, &TmainFrm::stDemoMouseMove);
    connect(stDemo, &TDemoLabel::MouseLeave, this, &TmainFrm::stDemoMouseLeave);

    StatusBar1 = new TMainStatusBar(this);
    setStatusBar(StatusBar1);
    StatusBar1->hide();
    m_work = std::make_unique<TBackgroundExecutor>();
    m_analysisWork = std::make_unique<TBackgroundExecutor>();
    m_work->SetProgressHandler([this](double done) { StatusBar1->SetWorkProgress(done); });
    m_work->SetIdleHandler([this] { StatusBar1->HideWork(); });
    StatusBar1->SetCancelWork([this] { CancelComputation(); });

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
    AnimationTimer = makeTimer("AnimationTimer", 30, &TmainFrm::AnimationTimerTimer);
    AnimationTimer->setTimerType(Qt::PreciseTimer);
    InitTimer = makeTimer("InitTimer", 100, &TmainFrm::InitTimerTimer);
    RepaintTimer = makeTimer("RepaintTimer", 500, &TmainFrm::RepaintTimerTimer);
    DemoAdTimer = makeTimer("DemoAdTimer", 5000, &TmainFrm::DemoAdTimerTimer);
    MemTimer = makeTimer("MemTimer", 1000, &TmainFrm::MemTimerTimer);
    MemTimer->start();
    m_updateTimer = makeTimer("UpdateTimer", kUpdateInterval, &TmainFrm::UpdateActions);
    m_updateTimer->start();
}

void TmainFrm::ConnectActions()
{
    using A = TMainAction;
    const std::pair<TMainAction, std::function<void()>> handlers[] = {
        {A::About, [this] { aAboutExecute(); }},
        {A::AntiAliasing, [this] { aAntiAliasingExecute(); }},
        {A::InitialPoint, [this] { aInitialPointExecute(); }},
        {A::Axes, [this] { aAxesExecute(); }},
        {A::Save, [this] { aSaveExecute(); }},
        {A::ExportAsBitmap, [this] { aExportAsBitmapExecute(); }},
        {A::Exit, [this] { aExitExecute(); }},
        {A::Play, [this] { aPlayExecute(); }},
        {A::Pause, [this] { aPauseExecute(); }},
        {A::Stop, [this] { aStopExecute(); }},
        {A::SetSpeed, [this] { aSetSpeedExecute(); }},
        {A::NRD, [this] { aNRDExecute(); }},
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
        {A::OpenPointSet, [this] { aOpenPointSetExecute(); }},
        {A::CopyPicture, [this] { aCopyPictureExecute(); }},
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
        {A::ResetSettings, [this] { aResetSettingsExecute(); }},
        {A::OpenExploration, [this] { aOpenExplorationExecute(); }},
        {A::SaveExploration, [this] { aSaveExplorationExecute(); }},
        {A::SaveExplorationAs, [this] { aSaveExplorationAsExecute(); }},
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
        connect(&(*ActionList1)[id], &QAction::triggered, this, [this, id = id] { RunAction(id); });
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
    InitPointSet(FPointSet);
    m_memoryUsageQuery = GetMemoryUsage;

    TVisualizationControl3D& view = *VisualizationControl3D1;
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
    InitTimer->start();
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
    if (!AskToKeepChanges()) {
        event->ignore();
        return;
    }
    StoreSettings();
    if (!m_settingsFile.isEmpty())
        WriteWindowLayout(m_settingsFile, *this);
    QMainWindow::closeEvent(event);
}

bool TmainFrm::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == VisualizationControl3D1 && event->type() == QEvent::Resize) {
        // The view fills the client area: a new window size, or the status
        // bar appearing, reaches it here.
        if (VisualizationControl3D1->IsGLReady())
            FormResize();
    } else if (watched == m_clientArea && event->type() == QEvent::Resize) {
        stDemo->move(kDemoLeft, m_clientArea->height() - kDemoBottomOffset);
    }
    return QMainWindow::eventFilter(watched, event);
}

void TmainFrm::ShowTrajectories(TTrajectoryResult result, const TTrajectoryInputs& inputs)
{
    m_shownInputs = inputs;
    FPointSet = std::move(result.Trajectories[0].Points);
    m_openedSetName.clear();  // from here on the scene and its analyses are the computed ones
    m_nearby.clear();
    for (std::size_t k = 1; k < result.Trajectories.size(); ++k) {
        m_nearby.push_back(std::move(result.Trajectories[k].Points));
        if (m_scene.ColouredLines)
            TintSpeedColours(m_nearby.back().Vectors, NearbyColour(static_cast<int>(k)));
    }
    m_skippedSteps = result.SkippedSteps;
    ShowSystem(result);
    m_resolvedSystem = std::move(result.System);
    ShowNearby();
    ShowSeparation();
    VisualizationControl3D1->PointSetChanged();
    KeepBallOnCurve();
    m_boundsText = TrajectoryBoundsText(FPointSet, m_trajectory.Request.Steps, m_resolvedSystem.Integration.Step);
    if (!FRecording)
        ShowIdleCaption();
}

void TmainFrm::ShowIdleCaption()
{
    const QString caption = IdleCaption();
    setWindowTitle(m_boundsText.isEmpty() ? caption : caption + QStringLiteral(" - ") + m_boundsText);
    StatusBar1->HintPanel().setText(m_boundsText);
}

void TmainFrm::RefreshTrajectory()
{
    // An opened point set stays until a command computes a trajectory again.
    if (m_openedSetName.isEmpty())
        ComputeTrajectory();
}

void TmainFrm::Redraw()
{
    VisualizationControl3D1->DrawScene();
    VisualizationControl3D1->SwapFrame();
}

void TmainFrm::SetCameraAngles(TNuR Distance, TNuR Polar, TNuR Azimuth)
{
    TVisualizationControl3D& view = *VisualizationControl3D1;
    view.Distance = Distance;
    view.Polar = Polar;
    view.Azimuth = Azimuth;
    view.UpdateEye();
    Redraw();
}

void TmainFrm::InitTimerTimer()
{
    InitTimer->stop();
    // A long first computation (from the command line) runs in the background.
    if (m_openedSetName.isEmpty())
        RecomputeTrajectory([this] { Redraw(); });
    Redraw();
}

void TmainFrm::VisualizationControl3D1PointSetRequest(const std::string& SetName, PNuSet& PointSet)
{
    PointSet = &FPointSet;
    for (std::size_t k = 1; k <= m_nearby.size(); ++k)
        if (SetName == NearbySetName(static_cast<int>(k)))
            PointSet = &m_nearby[k - 1];
}

TDrawJob3D& TmainFrm::BallJob() const { return VisualizationControl3D1->DrawJobs[kBallJob]; }

void TmainFrm::ShowScene()
{
    ShowSceneState(m_scene, m_framing, *VisualizationControl3D1);
    ShowNearby();
}

void TmainFrm::UpdateActions()
{
    // The caption's mark of unsaved changes follows every change.
    // (Qt passes over a title or text that did not change.)
    if (m_document.HasName() && !FRecording && !m_savingRecording && !m_gifEnding)
        ShowIdleCaption();
    const TMainActions& actions = *ActionList1;
    using A = TMainAction;
    const bool running = AnimationTimer->isActive();
    actions[A::Undo].setEnabled(m_undoStack->canUndo());
    actions[A::Redo].setEnabled(m_undoStack->canRedo());
    actions[A::Play].setChecked(running);
    actions[A::Pause].setEnabled(m_playback.Playing);
    actions[A::Pause].setChecked(m_playback.Playing && !running);
    actions[A::Stop].setEnabled(m_playback.Playing);
    actions[A::Reverse].setChecked(m_playback.Direction == -1);
    actions[A::ShowBall].setChecked(m_scene.Ball);
    actions[A::Axes].setChecked(m_scene.Axes);
    actions[A::Light].setChecked(m_scene.Light);
    actions[A::AntiAliasing].setChecked(VisualizationControl3D1->GetAntiAliasing());
    actions[A::LargeLabels].setChecked(VisualizationControl3D1->LargeLabels());
    actions[A::FixedPointMarkers].setChecked(m_fixedPointMarkers);
    actions[A::KeepInView].setChecked(m_keepInView);
    actions[A::ThickLines].setChecked(m_scene.ThickLines);
    actions[A::ColouredLines].setChecked(m_scene.ColouredLines);
    actions[A::FittedSpeedScale].setChecked(m_fittedSpeedScale);
    actions[A::AutoRotate].setChecked(m_scene.AutoRotate);
    actions[A::SkipInitial].setChecked(m_trajectory.SkipInitial());
    actions[A::Legend].setChecked(frmLegend && frmLegend->isVisible());
    actions[A::DensityView].setChecked(m_densityView && m_densityView->isVisibleTo(this));
    actions[A::ParticleCloud].setChecked(m_particles && m_particles->On());
    actions[A::StatusBar].setChecked(StatusBar1->isVisibleTo(this));
    actions[A::RemoveNearby].setEnabled(!m_nearby.empty());
    actions[A::SeparationPlot].setChecked(m_separationPlot && m_separationPlot->isVisibleTo(this));
    actions[A::ParameterPanel].setChecked(m_parameterPanel && m_parameterPanel->isVisibleTo(this));
    actions[A::Fullscreen].setChecked(isFullScreen());
    actions[A::GIF].setChecked(FRecording);
    actions[A::GIF].setEnabled(!FRecording);
    actions[A::EndGIF].setEnabled(FRecording);
    // A recording keeps the curve it started with.
    actions[A::OpenPointSet].setEnabled(!FRecording);
}
