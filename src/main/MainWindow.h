#pragma once

// The main window: a shell around the exploration it shows (TExplorationModel)
// and its parts (TMainParts). It makes the 3-D view, the menu, the status bar
// and the classes that carry out its commands (the computation, the View,
// Animate and Options commands, the files, the recording, the analysis
// windows), connects every command to one of them and runs it: an error box
// for a failure, an undo step for a change, the settings kept, the check
// marks brought up to date.

#include <array>
#include <cstdint>
#include <functional>

#include "main/MainShell.h"

class TmainFrm : public TMainShell {
    Q_OBJECT

public:
    explicit TmainFrm(QWidget* parent = nullptr);
    ~TmainFrm() override;

    // Reads the file and shows its exploration; raises EInOutError or
    // EExplorationFileError and keeps everything as it was.
    void OpenExploration(const QString& fileName);
    // Takes the settings kept in `fileName` (UserSettingsFile() for the
    // program) and from now on writes every change of them there, the
    // window's frame and docks when it closes. Call before show(). A window
    // never given a file keeps nothing.
    void KeepSettingsIn(const QString& fileName);
    // Where the memory timer reads the resident size from (bytes); the
    // process's own by default.
    void SetMemoryUsageQuery(std::function<std::uint64_t()> query);

    // What the classes the window delegates to call back (MainShell.h).
    void RunAction(TMainAction id) override;
    void UpdateActions() override;
    void SetParametersAsCommand(const std::vector<std::pair<std::string, TNuR>>& values) override;
    TExploration Exploration() const override;
    void SetExploration(const TExploration& exploration) override;
    void ShowOpenedPointSet(TOpenedPointSet opened) override;
    QString WindowCaption() const override;
    void ShowIdleCaption() override;
    bool AskInteger(const QString& prompt, int minimum, int maximum, int& value) override;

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

    // What each command does, run through RunAction.
    std::array<std::function<void()>, kMainActionCount> m_commands;

    std::function<std::uint64_t()> m_memoryUsageQuery;
};
