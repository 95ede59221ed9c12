#pragma once

// Changing the exploration: the system, its parameters (from the Options
// menu and live from the parameter panel), the initial point, skipping the
// initial region and the nearby trajectories; and undoing and redoing those
// changes. Every change goes to the window as new trajectory inputs; a
// command or a panel change that changed the exploration becomes one step
// (the changes of one drag in the panel are one step).

#include <QElapsedTimer>
#include <QObject>

class TMainShell;
struct TExploration;
struct TExplorationModel;
struct TMainParts;

class TExplorationControl : public QObject {
    Q_OBJECT

public:
    // Makes the parameter panel, a dock of the window, hidden.
    TExplorationControl(TMainShell& main, TMainParts& parts, TExplorationModel& model);

    void ChooseSystem();
    void SetParameters();
    void SetInitialPoint();
    void ToggleSkipInitial();
    void AddNearby();
    void RemoveNearby();
    void SetPerturbation();
    void ToggleParameterPanel();
    // Fills the panel with the parameters, the initial point and, while the
    // section window shows, its plane's offset.
    void ShowValuesInPanel();

    // A step of the undo history when the exploration differs from `before`.
    void RecordChange(const TExploration& before, bool fromPanel);
    void Undo();
    void Redo();

private:
    void RecomputeFromPanel();

    TMainShell& m_main;
    TMainParts& m_parts;
    TExplorationModel& m_model;
    QElapsedTimer m_panelStepClock;
    int m_panelStepId = 1;
};
