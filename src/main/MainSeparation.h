#pragma once

// The separation plot, a dock beside the view: how far the nearby
// trajectories part from the first one over time, refilled with every new
// trajectory while it shows, and the largest Lyapunov exponent measured in
// the background a moment after the parameters stop changing.

#include <QObject>
#include <memory>

class QTimer;
class TBackgroundExecutor;
class TSeparationPlot;
class TMainShell;
struct TExplorationModel;

class TMainSeparation : public QObject {
    Q_OBJECT

public:
    // Makes the plot, a dock of the window, hidden.
    TMainSeparation(TMainShell& main, TExplorationModel& model);
    ~TMainSeparation() override;

    // The command: the plot shown and filled, or hidden.
    void Toggle();
    // Refills the plot from the points shown, while it shows.
    void Show();
    TSeparationPlot& Plot() const { return *m_plot; }

private:
    void ShowLyapunovExponent();

    TMainShell& m_main;
    TExplorationModel& m_model;
    TSeparationPlot* m_plot = nullptr;
    QTimer* m_lyapunovTimer = nullptr;
    std::unique_ptr<TBackgroundExecutor> m_work;  // the RK4 runs and the exponent
};
