#pragma once

// The main window: a shell around the exploration it shows (TExplorationModel)
// and its parts (TMainParts). It makes the 3-D view, the menu, the status bar
// and the classes that carry out its commands (the computation, the View,
// Animate and Options commands, the files, the recording, the analysis
// windows), connects every command to one of them and runs it: an error box
// for a failure, an undo step for a change, the settings kept, the check
// marks brought up to date.

#include <QMainWindow>
#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "common/NuTypes.h"
#include "main/ExplorationModel.h"
#include "main/MainActions.h"
#include "main/MainParts.h"
#include "main/OpenedPointSet.h"

class TVisualizationControl3D;

class TmainFrm : public QMainWindow {
    Q_OBJECT

public:
    explicit TmainFrm(QWidget* parent = nullptr);
    ~TmainFrm() override;

    // The exploration shown: what the trajectory is computed from, its
    // points, the scene's switches, the ball's playback and the document.
    const TExplorationModel& Model() const { return m_model; }
    // The window's components and the classes it delegates to (the View
    // menu's and the animation's commands, the computation, the recording,
    // the analysis windows, the files).
    const TMainParts& Parts() const { return m_parts; }
    // The exploration shown, as one value, and taking one over: recomputes,
    // or raises ETrajectoryRequestError and keeps everything as it was.
    TExploration Exploration() const;
    void SetExploration(const TExploration& exploration);
    // Reads the file and shows its exploration; raises EInOutError or
    // EExplorationFileError and keeps everything as it was.
    void OpenExploration(const QString& fileName);
    // Recomputes every action's check mark and enabled state from the state.
    void UpdateActions();
    // Takes the settings kept in `fileName` (UserSettingsFile() for the
    // program) and from now on writes every change of them there, the
    // window's frame and docks when it closes. Call before show(). A window
    // never given a file keeps nothing.
    void KeepSettingsIn(const QString& fileName);

    TVisualizationControl3D& View() const { return *m_parts.View; }
    // The window's caption while no recording runs: "Vortiq", followed by the
    // system's name when it is not Lorenz.
    QString WindowCaption() const;
    // Fills the panel with the parameters, the initial point and, while the
    // section window shows, its plane's offset.
    void ShowValuesInPanel();
    // Sets parameters as a command does (one undo step): a cell of the map,
    // a value of the orbit diagram.
    void SetParametersAsCommand(const std::vector<std::pair<std::string, TNuR>>& values);
    // Runs a command as the action list does: the list-wide handler first, then
    // the command, then the update handlers. An error ends the command in an
    // error box; the program goes on.
    void RunAction(TMainAction id);
    // Where the memory timer reads the resident size from (bytes); the
    // process's own by default.
    void SetMemoryUsageQuery(std::function<std::uint64_t()> query);

    // The window's operations that the classes it delegates to call.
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
    void CreateComponents();
    void ConnectActions();

    // The caption outside a recording: the title, and the opened file's name.
    QString IdleCaption() const;

    void VisualizationControl3D1PointSetRequest(const std::string& SetName, PNuSet& PointSet);

    // The parameter panel, the separation plot and the analysis windows' classes.
    void CreateExplorePanels();

    TMainParts m_parts;
    TExplorationModel m_model;
    // What each command does, run through RunAction.
    std::array<std::function<void()>, kMainActionCount> m_commands;

    std::function<std::uint64_t()> m_memoryUsageQuery;

};
