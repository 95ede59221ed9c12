#pragma once

// The main window: the 3-D view of the trajectory, its menu and commands, the
// ball animation, the status bar, the exports, the GIF recording and the demo
// label.

#include <QMainWindow>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "common/NuTypes.h"

class QAction;
class QLabel;
class QMenu;
class QProgressBar;
class QStatusBar;
class QTimer;
class TDemoLabel;
class TfrmLegend;
class TGIFRecording;
class TVisualizationControl3D;
struct TDrawJob3D;

class TmainFrm : public QMainWindow {
    Q_OBJECT

public:
    explicit TmainFrm(QWidget* parent = nullptr);
    ~TmainFrm() override;

    // Recomputes the trajectory from the current parameters and flags into
    // FPointSet; does not redraw.
    void ComputeTrajectory();
    // Paints the scene into the back frame and shows it.
    void Redraw();
    // Places the camera on its sphere and redraws.
    void SetCameraAngles(TNuR Distance, TNuR Polar, TNuR Azimuth);
    // Recomputes every action's check mark and enabled state from the state.
    void UpdateActions();

    TVisualizationControl3D& View() const { return *VisualizationControl3D1; }
    TfrmLegend& Legend() const { return *frmLegend; }
    const TNuSet& PointSet() const { return FPointSet; }
    int FrameIndex() const { return FFrameIndex; }
    int BallSpeed() const { return FBallSpeed; }
    int Direction() const { return FDirection; }
    int RotSpeed() const { return FRotSpeed; }
    bool Playing() const { return FPlaying; }
    bool ColouredLines() const { return FColouredLines; }
    bool SkipInitial() const { return FSkipInitial; }
    const TNuRArray& InitialPoint() const { return FInitialPoint; }
    TNuR Sigma() const { return FSigma; }
    TNuR Rho() const { return FRho; }
    TNuR Beta() const { return FBeta; }
    // How many times the program beeped (the animation beeps when it turns at the first point).
    int BeepCount() const { return m_BeepCount; }
    bool Recording() const { return FRecording; }
    // The recording while one runs or ends, else null.
    const TGIFRecording* GIF() const { return FGIF.get(); }
    // Where the memory timer reads the resident size from (bytes); the
    // process's own by default.
    void SetMemoryUsageQuery(std::function<std::uint64_t()> query);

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

private:
    using THandler = void (TmainFrm::*)();

    void FormCreate();
    void FormActivate();
    void FormResize();
    void CreateComponents();
    void CreateStatusBar();
    void CreateActions();
    void CreateMenu();
    QAction* AddAction(const char* name, const QString& caption, const QString& category,
                       const QList<QKeySequence>& shortcuts, THandler execute, bool checkable = false);
    QAction* Action(const char* name) const;
    // Runs a command as the action list does: the list-wide handler first, then
    // the command, then the update handlers. An error ends the command in an
    // error box; the program goes on.
    void RunAction(THandler execute);
    void ActionList1Execute();

    TDrawJob3D& AxesJob() const;
    TDrawJob3D& CurveJob() const;
    TDrawJob3D& BallJob() const;
    void PlaceBallAtFrame();
    void RotateStep(int speed);
    void Beep();
    bool AskInteger(const QString& prompt, int minimum, int maximum, int& value);
    QString AskSaveFileName(const QString& defaultSuffix, const QStringList& filters);

    void VisualizationControl3D1PointSetRequest(const std::string& SetName, PNuSet& PointSet);
    void StatusBar1DrawPanel();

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
    void EndGIFRecording();
    void RecordGIFFrame();
    void GIFMemoryWatchdog(std::uint64_t usageBytes);
    void ReturnToIdleAfterRecording();
    // View
    void aAxesExecute();
    void aLightExecute();
    void aAntiAliasingExecute();
    void aThickLinesExecute();
    void aColouredLinesExecute();
    void aLegendExecute();
    void aStatusBarExecute();
    void aFullscreenExecute();
    void aRepaintExecute();
    // Options and the ball's colour
    void aParametersExecute();
    void aInitialPointExecute();
    void aSkipInitialExecute();
    void aBallColourExecute();
    // Image
    void aSaveExecute();
    void aExportAsBitmapExecute();
    void aNRDExecute();
    void aExitExecute();
    // Help and demo
    void aAboutExecute();
    void aDemoModeExecute();
    void HideDemoLabel();
    void stDemoClick();
    void stDemoMouseMove();
    void stDemoMouseLeave();
    void VisualizationControl3D1MouseDown();
    void VisualizationControl3D1MouseMove();

    // Components (owned by Qt's parent chain of this window).
    QWidget* m_ClientArea = nullptr;
    TVisualizationControl3D* VisualizationControl3D1 = nullptr;
    TDemoLabel* stDemo = nullptr;
    QStatusBar* StatusBar1 = nullptr;
    std::vector<QLabel*> m_StatusPanels;
    QWidget* m_ProgressPanel = nullptr;
    QProgressBar* ProgressBar1 = nullptr;
    std::vector<QAction*> ActionList1;
    QTimer* AnimationTimer = nullptr;
    QTimer* InitTimer = nullptr;
    QTimer* RepaintTimer = nullptr;
    QTimer* DemoAdTimer = nullptr;
    QTimer* MemTimer = nullptr;
    QTimer* m_UpdateTimer = nullptr;
    TfrmLegend* frmLegend = nullptr;  // a child window of this one

    // The list-wide execute handler and the view's mouse handlers of the demo
    // label; each runs once and is then detached.
    std::function<void()> m_OnActionListExecute;
    QMetaObject::Connection m_ViewMouseDown;
    QMetaObject::Connection m_ViewMouseMove;
    int m_DemoMouseMoves = 0;
    QString m_SaveFolder;
    int m_BeepCount = 0;
    std::function<std::uint64_t()> m_MemoryUsageQuery;
    // The end step runs a save dialog with its own event loop; meanwhile the
    // memory timer and the stop command must not start a second end step.
    bool m_GIFEnding = false;

    TNuRArray FInitialPoint;
    int FFrameIndex = 0;
    int FBallSpeed = 0;
    int FDirection = 0;
    bool FPlaying = false;
    bool FFirstPlay = false;
    int FRotSpeed = 0;
    bool FColouredLines = false;
    bool FSkipInitial = false;
    bool FWasMaximized = false;
    bool FRecording = false;
    // The image being recorded with its frame count and total, size and delay;
    // it exists from the start of a recording to the end of its end step.
    std::unique_ptr<TGIFRecording> FGIF;
    TNuR FSigma = 0;
    TNuR FRho = 0;
    TNuR FBeta = 0;
    TNuSet FPointSet;
};
