#pragma once

// The analysis panel: the Lyapunov spectrum of the exploration's trajectory
// (three exponents, largest first, and the Kaplan–Yorke dimension) and the
// system's fixed points with their eigenvalues and type, each computed on a
// worker thread whenever the exploration changes (the newest request wins).
// Beneath the exponents, a plot of their running estimates against the time
// measured, drawn when the spectrum is delivered.
//
//   TAnalysisPanel panel(mainWindow);
//   panel.SetRequest(request);    // computes both
//   // panel.Spectrum(), panel.FixedPoints() once !panel.Computing()
//
// The spectrum is `vortiq --lyapunov-spectrum`'s with its defaults (transient
// 100, time 1000, from the initial point); the fixed points are
// `--fixed-points`'.

#include <QDockWidget>
#include <optional>
#include <vector>

#include "analysis/FixedPoints.h"
#include "analysis/LyapunovSpectrum.h"
#include "session/BackgroundExecutor.h"
#include "simulation/Trajectory.h"

class QLabel;
class QTableWidget;
class TSpectrumConvergencePlot;

class TAnalysisPanel : public QDockWidget {
    Q_OBJECT

public:
    explicit TAnalysisPanel(QWidget* parent = nullptr);
    ~TAnalysisPanel() override;

    void SetRequest(const TTrajectoryRequest& request);
    bool Computing() const { return m_spectrumWork.Busy() || m_fixedPointWork.Busy(); }

    // The results shown: none before the first, or after a failure.
    const std::optional<TLyapunovSpectrum>& Spectrum() const { return m_spectrum; }
    const std::vector<TFixedPoint>& FixedPoints() const { return m_fixedPoints; }
    QLabel& SpectrumText() const { return *m_spectrumText; }
    TSpectrumConvergencePlot& ConvergencePlot() const { return *m_convergence; }
    QTableWidget& FixedPointTable() const { return *m_table; }

signals:
    // New fixed points were shown (none after a failure).
    void FixedPointsChanged();

private:
    void ShowSpectrum();
    void ShowFixedPoints();

    std::optional<TLyapunovSpectrum> m_spectrum;
    QString m_spectrumError;
    std::vector<TFixedPoint> m_fixedPoints;
    TBackgroundExecutor m_spectrumWork;
    TBackgroundExecutor m_fixedPointWork;
    QLabel* m_spectrumText = nullptr;
    TSpectrumConvergencePlot* m_convergence = nullptr;
    QLabel* m_fixedPointText = nullptr;
    QTableWidget* m_table = nullptr;
};
