#pragma once

// The main window: the 3-D view of the trajectory, its menu and commands, the
// ball animation, the status bar, the exports, the GIF recording and the demo
// label.

#include <QElapsedTimer>
#include <QMainWindow>
#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "common/NuTypes.h"
#include "recording/AnimationStep.h"
#include "main/ExplorationDocument.h"
#include "main/ExplorationModel.h"
#include "main/MainParts.h"
#include "main/MainActions.h"
#include "main/OpenedPointSet.h"
#include "main/StoredSettings.h"
#include "recording/MainScene.h"
#include "recording/RecordingViewPace.h"
#include "main/TrajectoryInputs.h"
#include "recording/SceneState.h"

class QMenu;
class QTimer;
class TBackgroundExecutor;
class QUndoStack;
class TDemoLabel;
class TExplorationFiles;
class TFileDialogs;
class TImageCommands;
class TWindowSettings;
class TfrmLegend;
class TDensityView;
class TGIFRecording;
class TParameterMapWindow;
class TOrbitDiagramWindow;
class TMainSection;
class TMainParticles;
class TAnalysisPanel;
class TParameterPanel;
class TSeparationPlot;
class TMainStatusBar;
class TVisualizationControl3D;
class TViewNotice;
struct TCameraPose;
enum class TRecordingOutput;
struct TDrawJob3D;

class TmainFrm : public QMainWindow {
    Q_OBJECT

public:
    explicit TmainFrm(QWidget* parent = nullptr);
    ~TmainFrm() override;

    // Recomputes the trajectory from the current parameters and flags into
    // the model's points, in place of an opened point set, at once (cancelling a
    // computation running in the background); does not redraw.
    void ComputeTrajectory();
    // Whether a long computation runs in the background, and waiting for it
    // (it is shown when this returns).
    bool Computing() const;
    void WaitForComputation();
    // The opened point set's name as the caption shows it, empty while the
    // curve is a computed trajectory.
    const QString& OpenedPointSetName() const { return m_model.OpenedSetName; }
    // Paints the scene into the back frame and shows it.
    void Redraw();
    // Places the camera on its sphere and redraws.
    void SetCameraAngles(TNuR Distance, TNuR Polar, TNuR Azimuth);
    // What the first computation computes (the command line's trajectory
    // options): the window colours the curve by speed when it asks for it.
    // Raises ETrajectoryRequestError for a request that cannot be computed.
    void SetStartRequest(const TTrajectoryRequest& request);
    // The exploration shown, as one value, and taking one over: recomputes,
    // or raises ETrajectoryRequestError and keeps everything as it was.
    TExploration Exploration() const;
    void SetExploration(const TExploration& exploration);
    // Reads the file and shows its exploration; raises EInOutError or
    // EExplorationFileError and keeps everything as it was.
    void OpenExploration(const QString& fileName);
    const TExplorationDocument& Document() const { return m_model.Document; }
    // Recomputes every action's check mark and enabled state from the state.
    void UpdateActions();
    // Takes the settings kept in `fileName` (UserSettingsFile() for the
    // program) and from now on writes every change of them there, the
    // window's frame and docks when it closes. Call before show(). A window
    // never given a file keeps nothing.
    void KeepSettingsIn(const QString& fileName);

    TVisualizationControl3D& View() const { return *m_parts.View; }
    TfrmLegend& Legend() const { return *m_parts.Legend; }
    // Created on first use of "Density view"; null before.
    TDensityView* DensityView() const { return m_parts.DensityView; }
    // The particle cloud of View → Flowing particles, made on first use.
    TMainParticles& Particles();
    const TNuSet& PointSet() const { return m_model.Points; }
    // The nearby trajectories' points: trajectory k ≥ 1 at index k − 1.
    const std::vector<TNuSet>& NearbyPointSets() const { return m_model.Nearby; }
    // What the scene shows and how the ball and camera move.
    const TSceneState& Scene() const { return m_model.Scene; }
    const TPlayback& Playback() const { return m_model.Playback; }
    // What the trajectory is computed from.
    const TTrajectoryInputs& Trajectory() const { return m_model.Trajectory; }
    // The system shown, as its name, equations and parameter values in use.
    const TSystemDescriptor& ShownSystem() const { return m_model.ShownSystem; }
    // The window's caption while no recording runs: "Vortiq", followed by the
    // system's name when it is not Lorenz.
    QString WindowCaption() const;
    // How many times the program beeped (the animation beeps when it turns at the first point).
    int BeepCount() const { return m_beepCount; }
    bool Recording() const { return FRecording; }
    // The recording while one runs or ends, else null.
    const TGIFRecording* GIF() const { return FGIF.get(); }
    // The dock panel of the parameters and the initial point (hidden at start).
    TParameterPanel& ParameterPanel() const { return *m_parts.ParameterPanel; }
    // Fills the panel with the parameters, the initial point and, while the
    // section window shows, its plane's offset.
    void ShowValuesInPanel();
    // The dock panel of the separation between the trajectories (hidden at start).
    TSeparationPlot& SeparationPlot() const { return *m_parts.SeparationPlot; }
    // The parameter map's window, made the first time "Parameter map..." runs.
    TParameterMapWindow* MapWindow() const { return m_parts.MapWindow; }
    // The orbit diagram's window, made the first time "Orbit diagram..." runs.
    TOrbitDiagramWindow* OrbitDiagramWindow() const { return m_parts.OrbitWindow; }
    // The notice over the top of the view (hidden until a command has something to say).
    TViewNotice& Notice() const { return *m_parts.Notice; }
    // Where the memory timer reads the resident size from (bytes); the
    // process's own by default.
    void SetMemoryUsageQuery(std::function<std::uint64_t()> query);

    // What the classes the window delegates to use of it.
    // The file dialogs and the folders they start in, for a delegate's own
    // dialogs (a recording's save dialog).
    TFileDialogs& FileDialogs() const { return *m_fileDialogs; }
    // Writes the kept settings when they differ from those last written.
    void StoreSettings();
    // The recording dialog's output values last confirmed: the settings and
    // the exploration keep them.
    TGIFSettings& RecordingOutput() { return m_recordingOutput; }
    // Back to a normal frame from fullscreen or maximized, and fullscreen
    // forgets that the frame was maximized ("Reset settings").
    void ShowNormalFrame();
    // Hands what the scene shows to the view's draw jobs (the ball's place
    // aside); does not redraw or recompute the colours.
    void ShowScene();
    // Computes the trajectory again unless an opened point set is shown.
    void RefreshTrajectory();
    // The caption and hint panel between recordings: the title, and a word
    // when the trajectory overflows.
    void ShowIdleCaption();
    // Shows a point set read from a file in place of the computed scene.
    void ShowOpenedPointSet(TOpenedPointSet opened);
    // An integer in minimum…maximum from the user into `value`; false when cancelled.
    bool AskInteger(const QString& prompt, int minimum, int maximum, int& value);

public slots:
    void AnimationTimerTimer();
    void InitTimerTimer();
    void RepaintTimerTimer();
    void DemoAdTimerTimer();
    void MemTimerTimer();

protected:
    bool event(QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    // A .vortiq, .nrd or .csv file dropped on the window is opened.
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    void FormCreate();
    void FormActivate();
    void FormResize();
    void CreateComponents();
    void ConnectActions();
    // Runs a command as the action list does: the list-wide handler first, then
    // the command, then the update handlers. An error ends the command in an
    // error box; the program goes on.
    void RunAction(TMainAction id);
    void ActionList1Execute();

    // Computes the trajectory of the model's inputs and shows it, then runs `then`:
    // at once when it is quick, else in the background while the window goes
    // on (a newer request cancels it). Raises ETrajectoryRequestError, before
    // anything changes, for a request that cannot be computed.
    void RecomputeTrajectory(const std::function<void()>& then);
    // Shows the points computed from `inputs`.
    void ShowTrajectories(TTrajectoryResult result, const TTrajectoryInputs& inputs);
    // The Cancel button of a background computation: the curve shown stays,
    // and so do the values it was computed from.
    void CancelComputation();
    // The caption outside a recording: the title, and the opened file's name.
    QString IdleCaption() const;
    TDrawJob3D& BallJob() const;
    void PlaceBallAtFrame();
    // After a recompute: the frame index is clamped to the new curve and the
    // ball moved to that point, whether or not the animation runs.
    void KeepBallOnCurve();
    void Beep();

    void VisualizationControl3D1PointSetRequest(const std::string& SetName, PNuSet& PointSet);

    // Animate
    void aPlayExecute();
    void aPauseExecute();
    void aStopExecute();
    void aReverseExecute();
    void aShowBallExecute();
    void aAutoRotateExecute();
    void aSetSpeedExecute();
    void aSetRotSpeedExecute();
    void aGotoExecute();
    void aBallSizeExecute();
    // GIF recording
    void aGIFExecute();
    void aEndGIFExecute();
    // Ends the recording and offers to save its frames; with
    // `askBeforeSaving` it first asks whether to save them at all.
    void EndGIFRecording(bool askBeforeSaving = false);
    // viewDrawn: the view was drawn for this frame.
    void RecordGIFFrame(bool viewDrawn);
    void GIFMemoryWatchdog(std::uint64_t usageBytes);
    void ReturnToIdleAfterRecording();
    void SaveRecordedFrames(const QString& fileName, TRecordingOutput output);
    // View
    void aAxesExecute();
    void aLightExecute();
    void aAntiAliasingExecute();
    void aLargeLabelsExecute();
    // The camera: back to the start, the whole curve in view, nearer, farther.
    void aResetViewExecute();
    void aFitViewExecute();
    void aKeepInViewExecute();
    void aFittedSpeedScaleExecute();
    // The camera as the view has it now, for framing.
    TCameraPose CameraPose() const;
    // After the curve changed under a camera that stays: with "Keep in view"
    // a curve that shows no longer whole is framed; without it, a curve
    // mostly out of view brings the notice that offers "Fit view".
    // `happened`, when given, is said in the notice first.
    void CheckCurveInView(const QString& happened = {});
    void aZoomInExecute();
    void aZoomOutExecute();
    void aThickLinesExecute();
    void aColouredLinesExecute();
    void aLegendExecute();
    void aDensityViewExecute();
    // Colour map, tone curve, exposure, gamma and background of the density view.
    void aDensityLookExecute();
    TDensityView& MakeDensityView();
    void aParticleCloudExecute();
    void aParticleCountExecute();
    void aStatusBarExecute();
    void aFullscreenExecute();
    void aRepaintExecute();
    // Options and the ball's colour
    void aParametersExecute();
    void aInitialPointExecute();
    void aSkipInitialExecute();
    void aBallColourExecute();
    void aSystemExecute();
    // The parameter panel: made hidden; its changes recompute once the events
    // queued meanwhile are handled, from the latest values.
    void CreateExplorePanels();
    void aParameterPanelExecute();
    void PanelValuesChanged();
    void RecomputeFromPanel();
    // Nearby trajectories: the commands, and their curves, balls and legend
    // entries brought in line with the nearby trajectories and the scene.
    void aAddNearbyExecute();
    void aRemoveNearbyExecute();
    void aSetPerturbationExecute();
    void ShowNearby();
    void PlaceNearbyBalls();
    // The separation plot: shown or hidden, and refilled after each
    // recompute while it shows; its Lyapunov exponent follows a moment later.
    void aSeparationPlotExecute();
    void ShowSeparation();
    void ShowLyapunovExponent();
    // The parameter map: its window, shown beside this one and kept in step
    // with the exploration; a click on a cell sets its two parameters as a
    // command does (one undo step).
    void aParameterMapExecute();
    void MakeMapWindow();
    // Sets parameters as a command does (one undo step): a cell of the map,
    // a value of the orbit diagram.
    void SetParametersAsCommand(const std::vector<std::pair<std::string, TNuR>>& values);
    void ShowRequestInMap();
    // The exploration's map (MainMap.cpp): the one shown, and an opened one
    // put in the window (made, computed, shown when it was open; none closes it).
    std::optional<TExplorationMap> ExplorationMap() const;
    void ShowExplorationMap(const std::optional<TExplorationMap>& map);
    // The orbit diagram: the same, for one parameter (MainOrbitDiagram.cpp).
    void aOrbitDiagramExecute();
    void ShowRequestInOrbitDiagram();
    void aPoincareSectionExecute();
    void aAnalysisPanelExecute();
    void aFixedPointMarkersExecute();
    // The panel made (hidden) the first time, and kept computing while it shows or the markers do.
    TAnalysisPanel& AnalysisPanel();
    void ShowFixedPointMarkers();
    // Takes over a new request: recomputes, reframes the scene when the system
    // changed, and repaints, then runs `then` (later, when the computation
    // runs in the background). Raises ETrajectoryRequestError and keeps
    // everything as it was when the request cannot be computed.
    void ApplyTrajectoryInputs(const TTrajectoryInputs& inputs, const std::function<void()>& then = {});
    // Names the system in the caption, the status bar and the legend and
    // frames the scene for it.
    void ShowSystem(const TTrajectoryResult& result);
    // Undo and redo: a command or a panel change that changed the exploration
    // becomes a step.
    void RecordChange(const TExploration& before, bool fromPanel);
    void aUndoExecute();
    void aRedoExecute();
    // Help and demo
    void aAboutExecute();
    void aUserGuideExecute();
    void aDemoModeExecute();
    void HideDemoLabel();
    void stDemoClick();
    void stDemoMouseMove();
    void stDemoMouseLeave();
    void VisualizationControl3D1MouseDown();
    void VisualizationControl3D1MouseMove();

    TMainParts m_parts;
    TExplorationModel m_model;
    // What each command does, run through RunAction.
    std::array<std::function<void()>, kMainActionCount> m_commands;

    // The list-wide execute handler and the view's mouse handlers of the demo
    // label; each runs once and is then detached.
    std::function<void()> m_onActionListExecute;
    QMetaObject::Connection m_viewMouseDown;
    QMetaObject::Connection m_viewMouseMove;
    int m_demoMouseMoves = 0;
    std::unique_ptr<TFileDialogs> m_fileDialogs;
    // The recording dialog's output values last confirmed.
    TGIFSettings m_recordingOutput;
    std::unique_ptr<TExplorationFiles> m_explorationFiles;
    std::unique_ptr<TWindowSettings> m_settings;
    std::unique_ptr<TImageCommands> m_imageCommands;
    int m_beepCount = 0;
    std::function<std::uint64_t()> m_memoryUsageQuery;
    // The end step runs a save dialog with its own event loop; meanwhile the
    // memory timer and the stop command must not start a second end step.
    bool m_gifEnding = false;
    // While the frames are written the window cannot close.
    bool m_savingRecording = false;
    // When the view is drawn during a recording, on a clock started with it.
    TRecordingViewPace m_recordingViewPace;
    QElapsedTimer m_recordingClock;

    bool FWasMaximized = false;
    bool FRecording = false;
    // The image being recorded with its frame count and total, size and delay;
    // it exists from the start of a recording to the end of its end step.
    std::unique_ptr<TGIFRecording> FGIF;
    QElapsedTimer m_panelStepClock;
    int m_panelStepId = 1;
};
