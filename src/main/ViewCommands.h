#pragma once

// The View menu's commands: the scene's switches (axes, light, smoothing,
// labels, thick and coloured lines, the speed scale, the ball's colour from
// the Options menu), the legend, the status
// bar, full screen, the density view and its look; and the camera moved from
// the menu and the keyboard (back to the start, the whole curve in view,
// nearer, farther), with a changed curve kept in view.

#include <QObject>
#include <QString>

class TDensityView;
class TMainShell;
struct TCameraPose;
struct TExplorationModel;
struct TMainParts;

class TViewCommands : public QObject {
    Q_OBJECT

public:
    TViewCommands(TMainShell& main, TMainParts& parts, TExplorationModel& model);

    void ToggleAxes();
    void ToggleLight();
    void ToggleAntiAliasing();
    void ToggleLargeLabels();
    void ToggleThickLines();
    void ToggleColouredLines();
    void ToggleFittedSpeedScale();
    void ToggleLegend();
    void ToggleStatusBar();
    void ToggleFullScreen();
    void ToggleDensityView();
    // Colour map, tone curve, exposure, gamma and background of the density view.
    void ChooseDensityLook();
    void ChooseBallColour();
    // Made on first use of the density view, hidden.
    TDensityView& DensityView();

    void ResetCamera();
    void FitCamera();
    void ToggleKeepInView();
    void ZoomIn();
    void ZoomOut();
    // After the curve changed under a camera that stays: with "Keep in view"
    // a curve that shows no longer whole is framed; without it, a curve
    // mostly out of view brings the notice that offers "Fit view".
    // `happened`, when given, is said in the notice first.
    void CheckCurveInView(const QString& happened = {});
    // Back to a normal frame from full screen or maximized, and full screen
    // forgets that the frame was maximized ("Reset settings").
    void ShowNormalFrame();

private:
    // The camera as the view has it now, for framing.
    TCameraPose CameraPose() const;
    // The scene's switches handed to the view, and the view drawn.
    void ShowSceneChange();
    // The colours are the computation's: computed again (an opened point
    // set keeps its own).
    void RecolourCurve();

    TMainShell& m_main;
    TMainParts& m_parts;
    TExplorationModel& m_model;
    bool m_wasMaximized = false;  // the frame to go back to from full screen
};
