#pragma once

// The main window as the classes it delegates to see it: the window itself
// (a parent for their dialogs, its caption), its parts and the exploration
// it shows, and the few operations of the window they call back. They
// include this, not the window's class, which includes them to make them.

#include <QMainWindow>
#include <QString>
#include <string>
#include <utility>
#include <vector>

#include "common/NuTypes.h"
#include "main/ExplorationModel.h"
#include "main/MainActions.h"
#include "main/MainParts.h"
#include "main/OpenedPointSet.h"

struct TExploration;

class TMainShell : public QMainWindow {
public:
    using QMainWindow::QMainWindow;

    // The exploration shown: what the trajectory is computed from, its
    // points, the scene's switches, the ball's playback and the document.
    const TExplorationModel& Model() const { return m_model; }
    // The window's components and the classes it delegates to (the View
    // menu's and the animation's commands, the computation, the recording,
    // the analysis windows, the files).
    const TMainParts& Parts() const { return m_parts; }
    TVisualizationControl3D& View() const { return *m_parts.View; }

    // Runs a command as the action list does: the list-wide handler first, then
    // the command, then the update handlers. An error ends the command in an
    // error box; the program goes on.
    virtual void RunAction(TMainAction id) = 0;
    // Recomputes every action's check mark and enabled state from the state.
    virtual void UpdateActions() = 0;
    // Sets parameters as a command does (one undo step): a cell of the map,
    // a value of the orbit diagram.
    virtual void SetParametersAsCommand(const std::vector<std::pair<std::string, TNuR>>& values) = 0;
    // The exploration shown, as one value, and taking one over: recomputes,
    // or raises ETrajectoryRequestError and keeps everything as it was.
    virtual TExploration Exploration() const = 0;
    virtual void SetExploration(const TExploration& exploration) = 0;
    // Shows a point set read from a file in place of the computed scene.
    virtual void ShowOpenedPointSet(TOpenedPointSet opened) = 0;

    // The window's caption while no recording runs: "Vortiq", followed by the
    // system's name when it is not Lorenz.
    virtual QString WindowCaption() const = 0;
    // The caption and hint panel between recordings: the title, and a word
    // when the trajectory overflows.
    virtual void ShowIdleCaption() = 0;
    // An integer in minimum…maximum from the user into `value`; false when cancelled.
    virtual bool AskInteger(const QString& prompt, int minimum, int maximum, int& value) = 0;

protected:
    TMainParts m_parts;
    TExplorationModel m_model;
};
