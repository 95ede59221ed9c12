#pragma once

// The main window's status bar: the memory usage, the recording's progress
// text, the progress bar, the recording's abort hint and the system shown, in
// that order; while a computation runs in the background, its progress and a
// Cancel button at the right.

#include <QStatusBar>
#include <functional>

class QLabel;
class QProgressBar;
class QToolButton;

class TMainStatusBar : public QStatusBar {
public:
    explicit TMainStatusBar(QWidget* parent);

    QLabel& MemoryPanel() const { return *m_memory; }
    QLabel& RecordingPanel() const { return *m_recording; }
    QLabel& HintPanel() const { return *m_hint; }
    // The system shown, when it is not Lorenz.
    QLabel& SystemPanel() const { return *m_system; }
    // The points of the density view, while it is shown.
    QLabel& DensityPanel() const { return *m_density; }
    // Drawn over its own panel, between the recording text and the hint.
    QProgressBar& Progress() const { return *m_progress; }
    // A background computation: what it does and how far it got (0 to 1),
    // shown until HideWork(); the Cancel button calls `cancel`.
    void ShowWork(const QString& what, double fraction);
    void SetWorkProgress(double fraction);
    void HideWork();
    void SetCancelWork(std::function<void()> cancel) { m_cancelWork = std::move(cancel); }
    QToolButton& CancelWorkButton() const { return *m_cancelButton; }
    QProgressBar& WorkProgress() const { return *m_workProgress; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // Keeps the progress bar over its panel.
    void StatusBar1DrawPanel();

    QLabel* m_memory = nullptr;
    QLabel* m_recording = nullptr;
    QWidget* m_progressPanel = nullptr;
    QLabel* m_hint = nullptr;
    QLabel* m_system = nullptr;
    QLabel* m_density = nullptr;
    QProgressBar* m_progress = nullptr;
    QLabel* m_work = nullptr;
    QProgressBar* m_workProgress = nullptr;
    QToolButton* m_cancelButton = nullptr;
    std::function<void()> m_cancelWork;
};
