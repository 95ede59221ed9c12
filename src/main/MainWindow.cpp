#include "main/MainWindow.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QEvent>
#include <QLabel>
#include <QMenuBar>
#include <QMouseEvent>
#include <QTimer>
#include <QUndoStack>
#include <QVBoxLayout>
#include <utility>

#include "common/PointSet.h"
#include "dialogs/LegendWindow.h"
#include "dialogs/MultiInputBox.h"
#include "main/DensityView.h"
#include "main/ExplorationFiles.h"
#include "main/FileDialogs.h"
#include "main/ImageCommands.h"
#include "main/MainParticles.h"
#include "dialogs/ParameterPanel.h"
#include "dialogs/SeparationPlot.h"
#include "main/AnalysisWindows.h"
#include "main/BallAnimation.h"
#include "main/MainComputation.h"
#include "main/ExplorationControl.h"
#include "main/MainDemo.h"
#include "main/MainSeparation.h"
#include "main/RecordingSession.h"
#include "main/ViewCommands.h"
#include "main/WindowSettings.h"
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
#include "main/WindowScene.h"
#include "main/WindowSettings.h"
#include "view3d/VisualizationControl3D.h"

namespace {

constexpr int kClientWidth = 1008;
constexpr int kClientHeight = 710;
// Check marks and enabled states are refreshed this often while nothing else happens.
constexpr int kUpdateInterval = 100;

}  // namespace

TmainFrm::TmainFrm(QWidget* parent) : TMainShell(parent)
{
    setObjectName(QStringLiteral("mainFrm"));
    setWindowTitle(QStringLiteral("Vortiq"));
    setAcceptDrops(true);
    m_parts.Recording = std::make_unique<TRecordingSession>(*this, m_parts, m_model);
    m_parts.Animation = new TBallAnimation(*this, m_parts, m_model);
    m_parts.FileDialogs = std::make_unique<TFileDialogs>(*this);
    m_parts.ImageCommands = std::make_unique<TImageCommands>(*this, m_parts, m_model, *m_parts.FileDialogs);
    CreateComponents();
    m_parts.UndoStack = new QUndoStack(this);
    m_parts.Actions = std::make_unique<TMainActions>(*this);
    ConnectActions();
    menuBar()->setObjectName(QStringLiteral("MainMenu1"));
    m_parts.Actions->BuildMenu(*menuBar(), [this] { UpdateActions(); });
    m_parts.ExplorationFiles = std::make_unique<TExplorationFiles>(*this, m_parts, m_model, *m_parts.FileDialogs);
    ReturnFocusWhenMenusClose(*menuBar(), *m_parts.View);
    FormCreate();
    // Created after the main window, hidden until "Show legend".
    m_parts.Legend = new TfrmLegend(this);
    CreateExplorePanels();
    resize(kClientWidth, kClientHeight + menuBar()->sizeHint().height());
    m_parts.Settings = std::make_unique<TWindowSettings>(*this, m_parts, m_model, *m_parts.FileDialogs, *m_parts.ExplorationFiles);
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
    m_parts.Scene = std::make_unique<TWindowScene>(m_parts, m_model);
    connect(m_parts.View, &TVisualizationControl3D::frameSwapped, this, [this] { m_parts.Recording->ViewShown(); });

    m_parts.DemoMode = new TMainDemo(*this, m_parts);
    m_parts.Notice = new TViewNotice(m_parts.ClientArea);

    m_parts.ViewCommands = new TViewCommands(*this, m_parts, m_model);
    m_parts.StatusBar = new TMainStatusBar(this);
    setStatusBar(m_parts.StatusBar);
    m_parts.StatusBar->hide();
    m_parts.Work = std::make_unique<TBackgroundExecutor>();
    m_parts.Work->SetProgressHandler([this](double done) { m_parts.StatusBar->SetWorkProgress(done); });
    m_parts.Work->SetIdleHandler([this] { m_parts.StatusBar->HideWork(); });
    m_parts.Computation = new TMainComputation(*this, m_parts, m_model);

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
    m_parts.MemTimer = makeTimer("MemTimer", 1000, &TmainFrm::MemTimerTimer);
    m_parts.MemTimer->start();
    m_parts.UpdateTimer = makeTimer("UpdateTimer", kUpdateInterval, &TmainFrm::UpdateActions);
    m_parts.UpdateTimer->start();
}

// The parameter panel, the separation plot and the analysis windows' classes.
void TmainFrm::CreateExplorePanels()
{
    m_parts.Control = new TExplorationControl(*this, m_parts, m_model);
    m_parts.Separation = new TMainSeparation(*this, m_model);
    m_parts.Analysis = new TAnalysisWindows(*this, m_parts, m_model);
}

void TmainFrm::OpenExploration(const QString& fileName)
{
    m_parts.ExplorationFiles->OpenExploration(fileName);
}

void TmainFrm::KeepSettingsIn(const QString& fileName)
{
    m_parts.Settings->KeepSettingsIn(fileName);
}

void TmainFrm::ConnectActions()
{
    using A = TMainAction;
    const std::pair<TMainAction, std::function<void()>> handlers[] = {
        {A::About, [this] { m_parts.DemoMode->aAboutExecute(); }},
        {A::AntiAliasing, [this] { m_parts.ViewCommands->ToggleAntiAliasing(); }},
        {A::InitialPoint, [this] { m_parts.Control->SetInitialPoint(); }},
        {A::Axes, [this] { m_parts.ViewCommands->ToggleAxes(); }},
        {A::Save, [this] { m_parts.ImageCommands->aSaveExecute(); }},
        {A::ExportAsBitmap, [this] { m_parts.ImageCommands->aExportAsBitmapExecute(); }},
        {A::Exit, [this] { close(); }},
        {A::Play, [this] { m_parts.Animation->Play(); }},
        {A::Pause, [this] { m_parts.Animation->Pause(); }},
        {A::Stop, [this] { m_parts.Animation->Stop(); }},
        {A::SetSpeed, [this] { m_parts.Animation->SetSpeed(); }},
        {A::NRD, [this] { m_parts.ImageCommands->aNRDExecute(); }},
        {A::Reverse, [this] { m_parts.Animation->Reverse(); }},
        {A::Goto, [this] { m_parts.Animation->GoTo(); }},
        {A::Light, [this] { m_parts.ViewCommands->ToggleLight(); }},
        {A::BallSize, [this] { m_parts.Animation->SetBallSize(); }},
        {A::Repaint, [this] { m_parts.Scene->Redraw(); }},
        {A::AutoRotate, [this] { m_parts.Animation->ToggleAutoRotate(); }},
        {A::ShowBall, [this] { m_parts.Animation->ToggleBall(); }},
        {A::SetRotSpeed, [this] { m_parts.Animation->SetRotationSpeed(); }},
        {A::ThickLines, [this] { m_parts.ViewCommands->ToggleThickLines(); }},
        {A::ColouredLines, [this] { m_parts.ViewCommands->ToggleColouredLines(); }},
        {A::Legend, [this] { m_parts.ViewCommands->ToggleLegend(); }},
        {A::DensityView, [this] { m_parts.ViewCommands->ToggleDensityView(); }},
        {A::DensityLook, [this] { m_parts.ViewCommands->ChooseDensityLook(); }},
        {A::BallColour, [this] { m_parts.ViewCommands->ChooseBallColour(); }},
        {A::Fullscreen, [this] { m_parts.ViewCommands->ToggleFullScreen(); }},
        {A::DemoMode, [this] { m_parts.DemoMode->aDemoModeExecute(); }},
        {A::GIF, [this] { m_parts.Recording->aGIFExecute(); }},
        {A::EndGIF, [this] { m_parts.Recording->aEndGIFExecute(); }},
        {A::Parameters, [this] { m_parts.Control->SetParameters(); }},
        {A::StatusBar, [this] { m_parts.ViewCommands->ToggleStatusBar(); }},
        {A::OpenPointSet, [this] { m_parts.ImageCommands->aOpenPointSetExecute(); }},
        {A::CopyPicture, [this] { m_parts.ImageCommands->aCopyPictureExecute(); }},
        {A::SkipInitial, [this] { m_parts.Control->ToggleSkipInitial(); }},
        {A::LargeLabels, [this] { m_parts.ViewCommands->ToggleLargeLabels(); }},
        {A::ResetView, [this] { m_parts.ViewCommands->ResetCamera(); }},
        {A::FitView, [this] { m_parts.ViewCommands->FitCamera(); }},
        {A::KeepInView, [this] { m_parts.ViewCommands->ToggleKeepInView(); }},
        {A::FittedSpeedScale, [this] { m_parts.ViewCommands->ToggleFittedSpeedScale(); }},
        {A::ZoomIn, [this] { m_parts.ViewCommands->ZoomIn(); }},
        {A::ZoomOut, [this] { m_parts.ViewCommands->ZoomOut(); }},
        {A::System, [this] { m_parts.Control->ChooseSystem(); }},
        {A::ParameterPanel, [this] { m_parts.Control->ToggleParameterPanel(); }},
        {A::AddNearby, [this] { m_parts.Control->AddNearby(); }},
        {A::RemoveNearby, [this] { m_parts.Control->RemoveNearby(); }},
        {A::SetPerturbation, [this] { m_parts.Control->SetPerturbation(); }},
        {A::SeparationPlot, [this] { m_parts.Separation->Toggle(); }},
        {A::UserGuide, [this] { m_parts.DemoMode->aUserGuideExecute(); }},
        {A::ResetSettings, [this] { m_parts.Settings->aResetSettingsExecute(); }},
        {A::OpenExploration, [this] { m_parts.ExplorationFiles->aOpenExplorationExecute(); }},
        {A::SaveExploration, [this] { m_parts.ExplorationFiles->aSaveExplorationExecute(); }},
        {A::SaveExplorationAs, [this] { m_parts.ExplorationFiles->aSaveExplorationAsExecute(); }},
        {A::Undo, [this] { m_parts.Control->Undo(); }},
        {A::Redo, [this] { m_parts.Control->Redo(); }},
        {A::ParameterMap, [this] { m_parts.Analysis->ShowParameterMap(); }},
        {A::OrbitDiagram, [this] { m_parts.Analysis->ShowOrbitDiagram(); }},
        {A::PoincareSection, [this] { m_parts.Analysis->ShowPoincareSection(); }},
        {A::AnalysisPanel, [this] { m_parts.Analysis->ShowAnalysisPanel(); }},
        {A::FixedPointMarkers, [this] { m_parts.Analysis->ToggleFixedPointMarkers(); }},
        {A::ParticleCloud, [this] { m_parts.Animation->ToggleParticles(); }},
        {A::ParticleCount, [this] { m_parts.Animation->SetParticleCount(); }},
    };
    static_assert(std::size(handlers) == kMainActionCount);
    for (const auto& [id, execute] : handlers) {
        m_commands[static_cast<std::size_t>(id)] = execute;
        connect(&(*m_parts.Actions)[id], &QAction::triggered, this, [this, id = id] { RunAction(id); });
    }
}

void TmainFrm::RunAction(TMainAction id)
{
    const bool recorded = id != TMainAction::Undo && id != TMainAction::Redo;
    const TExploration before = Exploration();
    try {
        // The list-wide handler: the first command hides the demo label.
        m_parts.DemoMode->ActionList1Execute();
        m_commands[static_cast<std::size_t>(id)]();
    } catch (const std::exception& error) {
        ShowErrorBox(this, ErrorText(error));
    }
    if (recorded)
        m_parts.Control->RecordChange(before, false);
    m_parts.Settings->StoreSettings();
    UpdateActions();
}

void TmainFrm::SetParametersAsCommand(const std::vector<std::pair<std::string, TNuR>>& values)
{
    // As a command: one undo step, the panel and the actions brought up to date.
    const TExploration before = Exploration();
    TTrajectoryInputs inputs = m_model.Trajectory;
    for (const auto& [name, value] : values)
        inputs.SetParameter(name, value);
    try {
        m_parts.Computation->Apply(inputs);
    } catch (const std::exception& error) {
        ShowErrorBox(this, ErrorText(error));
    }
    m_parts.Control->RecordChange(before, false);
    m_parts.Settings->StoreSettings();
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
    m_parts.Scene->Show();
    view.View = kMainSceneBox;
    LookAtMainScene(view);
    m_parts.Scene->SetCameraAngles(kStartDistance, kStartPolar, kStartAzimuth);
}

bool TmainFrm::event(QEvent* event)
{
    if (event->type() == QEvent::WindowActivate)
        m_parts.InitTimer->start();  // computes and draws the trajectory a moment later
    return QMainWindow::event(event);
}

void TmainFrm::closeEvent(QCloseEvent* event)
{
    // Closing the window ends a running recording first; its frames are
    // saved or dropped as the user answers.
    if (!m_parts.Recording->EndBeforeClose() || !m_parts.ExplorationFiles->AskToKeepChanges()) {
        event->ignore();
        return;
    }
    m_parts.Settings->StoreOnClose();
    QMainWindow::closeEvent(event);
}

bool TmainFrm::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_parts.View && event->type() == QEvent::Resize) {
        // The view fills the client area: a new window size, or the status
        // bar appearing, reaches it here.
        if (m_parts.View->IsGLReady())
            m_parts.Scene->Redraw();
    }
    return QMainWindow::eventFilter(watched, event);
}

QString TmainFrm::WindowCaption() const
{
    const QString program = QApplication::applicationDisplayName();
    if (m_model.Trajectory.IsLorenz())
        return program;
    return program + QStringLiteral(" — ") + QString::fromStdString(m_model.ShownSystem.DisplayName);
}

void TmainFrm::ShowIdleCaption()
{
    const QString caption = IdleCaption();
    setWindowTitle(m_model.BoundsText.isEmpty() ? caption : caption + QStringLiteral(" - ") + m_model.BoundsText);
    m_parts.StatusBar->HintPanel().setText(m_model.BoundsText);
}

void TmainFrm::InitTimerTimer()
{
    m_parts.InitTimer->stop();
    // A long first computation (from the command line) runs in the background.
    if (m_model.OpenedSetName.isEmpty())
        m_parts.Computation->Recompute([this] { m_parts.Scene->Redraw(); });
    m_parts.Scene->Redraw();
}

bool TmainFrm::AskInteger(const QString& prompt, int minimum, int maximum, int& value)
{
    return TMultiInputBox::IntegerInputBox(this, QApplication::applicationDisplayName(), prompt, minimum, maximum,
                                           value);
}

void TmainFrm::AnimationTimerTimer()
{
    m_parts.Animation->Tick();
}

void TmainFrm::RepaintTimerTimer()
{
    m_parts.RepaintTimer->stop();
    m_parts.Scene->Redraw();
}

void TmainFrm::MemTimerTimer()
{
    const std::uint64_t usage = m_memoryUsageQuery();
    m_parts.StatusBar->MemoryPanel().setText(QString::fromStdString(MemoryUsageText(usage)));
    m_parts.Recording->GIFMemoryWatchdog(usage);
}

void TmainFrm::VisualizationControl3D1PointSetRequest(const std::string& SetName, PNuSet& PointSet)
{
    PointSet = &m_model.Points;
    for (std::size_t k = 1; k <= m_model.Nearby.size(); ++k)
        if (SetName == NearbySetName(static_cast<int>(k)))
            PointSet = &m_model.Nearby[k - 1];
}

void TmainFrm::UpdateActions()
{
    // The caption's mark of unsaved changes follows every change.
    // (Qt passes over a title or text that did not change.)
    if (m_model.Document.HasName() && m_parts.Recording->Idle())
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
    actions[A::SeparationPlot].setChecked(m_parts.Separation->Plot().isVisibleTo(this));
    actions[A::ParameterPanel].setChecked(m_parts.ParameterPanel && m_parts.ParameterPanel->isVisibleTo(this));
    actions[A::Fullscreen].setChecked(isFullScreen());
    actions[A::GIF].setChecked(m_parts.Recording->Recording());
    actions[A::GIF].setEnabled(!m_parts.Recording->Recording());
    actions[A::EndGIF].setEnabled(m_parts.Recording->Recording());
    // A recording keeps the curve it started with.
    actions[A::OpenPointSet].setEnabled(!m_parts.Recording->Recording());
}
