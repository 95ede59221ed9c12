#pragma once

// The main window's commands: their typed identity, their captions, shortcuts
// and check marks, and the menu that shows them. The window connects each one
// to its handler; everything else reaches a command through TMainAction.

#include <QString>
#include <array>
#include <cstddef>
#include <functional>

class QAction;
class QMenuBar;
class QWidget;

enum class TMainAction {
    About,
    AntiAliasing,
    InitialPoint,
    Axes,
    Save,
    ExportAsBitmap,
    Exit,
    Play,
    Pause,
    Stop,
    SetSpeed,
    NRD,
    Reverse,
    Goto,
    Light,
    BallSize,
    Repaint,
    AutoRotate,
    ShowBall,
    SetRotSpeed,
    ThickLines,
    ColouredLines,
    Legend,
    DensityView,
    DensityLook,
    BallColour,
    Fullscreen,
    DemoMode,
    GIF,
    EndGIF,
    Parameters,
    StatusBar,
    OpenPointSet,
    CopyPicture,
    SkipInitial,
    LargeLabels,
    ResetView,
    FitView,
    KeepInView,
    FittedSpeedScale,
    ZoomIn,
    ZoomOut,
    System,
    ParameterPanel,
    AddNearby,
    RemoveNearby,
    SetPerturbation,
    SeparationPlot,
    UserGuide,
    ResetSettings,
    OpenExploration,
    SaveExploration,
    SaveExplorationAs,
    Undo,
    Redo,
    ParameterMap,
    OrbitDiagram,
    PoincareSection,
    AnalysisPanel,
    FixedPointMarkers,
    ParticleCloud,
    ParticleCount,
};
inline constexpr std::size_t kMainActionCount = static_cast<std::size_t>(TMainAction::ParticleCount) + 1;

class TMainActions {
public:
    // Makes every command as an action of `window` (so its shortcut works
    // whether or not a menu shows it), named "aPlay" and so on.
    explicit TMainActions(QWidget& window);

    QAction& operator[](TMainAction action) const { return *m_actions[static_cast<std::size_t>(action)]; }
    const std::array<QAction*, kMainActionCount>& All() const { return m_actions; }

    // Fills the menu bar: Image, View, Options, Animate, Help. `aboutToShow`
    // runs before any of the menus opens.
    void BuildMenu(QMenuBar& menuBar, const std::function<void()>& aboutToShow) const;

private:
    std::array<QAction*, kMainActionCount> m_actions{};
};
