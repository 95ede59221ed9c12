#pragma once

// The main window's components: the view, its panels and child windows, the
// timers and the background executors. Qt's parent chain of the window owns
// the widgets and timers; the classes the window delegates to reach them here.

#include <memory>

class QMenu;
class QTimer;
class QUndoStack;
class QWidget;
class TAnalysisPanel;
class TBackgroundExecutor;
class TDemoLabel;
class TDensityView;
class TMainActions;
class TMainParticles;
class TMainSection;
class TMainStatusBar;
class TOrbitDiagramWindow;
class TParameterMapWindow;
class TParameterPanel;
class TSeparationPlot;
class TViewNotice;
class TVisualizationControl3D;
class TfrmLegend;

struct TMainParts {
    TMainParts();
    ~TMainParts();

    std::unique_ptr<TMainActions> Actions;  // the commands and their menu
    QWidget* ClientArea = nullptr;
    TVisualizationControl3D* View = nullptr;
    TDemoLabel* Demo = nullptr;
    TMainStatusBar* StatusBar = nullptr;
    TViewNotice* Notice = nullptr;
    TfrmLegend* Legend = nullptr;               // a child window, hidden until "Show legend"
    TParameterPanel* ParameterPanel = nullptr;  // docks, hidden at start
    TSeparationPlot* SeparationPlot = nullptr;
    TDensityView* DensityView = nullptr;        // made on first use
    TParameterMapWindow* MapWindow = nullptr;   // child windows, made on first use
    TOrbitDiagramWindow* OrbitWindow = nullptr;
    TMainParticles* Particles = nullptr;        // made on first use
    TMainSection* Section = nullptr;            // made with the section window
    TAnalysisPanel* AnalysisPanel = nullptr;    // a dock, made on first use
    QMenu* RecentMenu = nullptr;
    QUndoStack* UndoStack = nullptr;

    QTimer* AnimationTimer = nullptr;
    QTimer* InitTimer = nullptr;
    QTimer* RepaintTimer = nullptr;
    QTimer* DemoAdTimer = nullptr;
    QTimer* MemTimer = nullptr;
    QTimer* UpdateTimer = nullptr;
    QTimer* PanelRecompute = nullptr;
    QTimer* LyapunovTimer = nullptr;

    std::unique_ptr<TBackgroundExecutor> Work;          // the trajectory, opened files
    std::unique_ptr<TBackgroundExecutor> AnalysisWork;  // the separation plot's runs and exponent
};
