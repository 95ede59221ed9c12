#pragma once

// The main window's components: the view, its panels and child windows, the
// timers and the background executors. Qt's parent chain of the window owns
// the widgets and timers; the classes the window delegates to reach them here.

#include <memory>

class QMenu;
class TExplorationFiles;
class TFileDialogs;
class TImageCommands;
class TWindowSettings;
class QTimer;
class QUndoStack;
class QWidget;
class TAnalysisWindows;
class TBallAnimation;
class TBackgroundExecutor;
class TDemoLabel;
class TMainComputation;
class TExplorationControl;
class TDensityView;
class TMainActions;
class TMainDemo;
class TMainParticles;
class TMainSeparation;
class TMainStatusBar;
class TRecordingSession;
class TParameterPanel;
class TViewNotice;
class TViewCommands;
class TWindowScene;
class TVisualizationControl3D;
class TfrmLegend;

struct TMainParts {
    TMainParts();
    ~TMainParts();

    std::unique_ptr<TMainActions> Actions;  // the commands and their menu
    QWidget* ClientArea = nullptr;
    TVisualizationControl3D* View = nullptr;
    std::unique_ptr<TWindowScene> Scene;  // what the view draws, kept in line with the exploration
    TDemoLabel* Demo = nullptr;
    TMainStatusBar* StatusBar = nullptr;
    TViewNotice* Notice = nullptr;
    TfrmLegend* Legend = nullptr;               // a child window, hidden until "Show legend"
    TParameterPanel* ParameterPanel = nullptr;  // a dock, hidden at start
    TDensityView* DensityView = nullptr;        // made on first use
    TMainParticles* Particles = nullptr;        // made on first use
    // The classes the window delegates to.
    TMainComputation* Computation = nullptr;
    TExplorationControl* Control = nullptr;
    TBallAnimation* Animation = nullptr;
    TMainDemo* DemoMode = nullptr;
    std::unique_ptr<TRecordingSession> Recording;
    std::unique_ptr<TFileDialogs> FileDialogs;
    std::unique_ptr<TImageCommands> ImageCommands;
    std::unique_ptr<TExplorationFiles> ExplorationFiles;
    std::unique_ptr<TWindowSettings> Settings;
    TAnalysisWindows* Analysis = nullptr;
    TMainSeparation* Separation = nullptr;
    TViewCommands* ViewCommands = nullptr;
    QMenu* RecentMenu = nullptr;
    QUndoStack* UndoStack = nullptr;

    QTimer* AnimationTimer = nullptr;
    QTimer* InitTimer = nullptr;
    QTimer* RepaintTimer = nullptr;
    QTimer* DemoAdTimer = nullptr;
    QTimer* MemTimer = nullptr;
    QTimer* UpdateTimer = nullptr;
    QTimer* PanelRecompute = nullptr;

    std::unique_ptr<TBackgroundExecutor> Work;          // the trajectory, opened files
};
