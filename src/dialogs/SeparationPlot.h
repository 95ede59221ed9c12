#pragma once

// The separation plot: log10 of the distance between the first trajectory and
// each nearby one against time, the straight line fitted over each growth
// phase, and the largest Lyapunov exponent.
//
// A plain painted widget rather than a charting library: a few hundred points
// per series, one fitted line each and a line of text need no more than
// QPainter, and the plot then paints the same way in the window, in tests and
// under Xvfb without another module to install.

#include <QDockWidget>
#include <QString>
#include <optional>
#include <vector>

#include "common/Colors.h"

struct TSeparationSeries {
    TColor Colour = 0xFFFFFF;
    std::vector<double> Time;
    std::vector<double> Log10Distance;  // −inf where the trajectories meet
};

// The straight line y = Intercept + Slope·t through the growth phase: from
// where the separation last leaves the decade above its lowest value up to
// the first point within a factor 10 of the largest (where it saturates at
// the attractor's size).
struct TGrowthFit {
    double Start = 0, End = 0;  // the times fitted
    double Slope = 0;           // decades per unit time
    double Intercept = 0;
};
// Empty when the phase holds fewer than 10 finite points.
std::optional<TGrowthFit> FitGrowthPhase(const std::vector<double>& time, const std::vector<double>& log10Distance);

class TSeparationPlot : public QDockWidget {
    Q_OBJECT

public:
    explicit TSeparationPlot(QWidget* parent = nullptr);

    void SetSeries(std::vector<TSeparationSeries> series);
    // The largest Lyapunov exponent of the system shown, when known.
    void SetLyapunovExponent(std::optional<double> exponent);

    const std::vector<TSeparationSeries>& Series() const { return m_series; }
    const std::vector<std::optional<TGrowthFit>>& Fits() const { return m_fits; }
    // The line of text above the plot: the fitted slope and the exponents.
    QString Summary() const;

private:
    class TCanvas;
    TCanvas* m_canvas = nullptr;
    std::vector<TSeparationSeries> m_series;
    std::vector<std::optional<TGrowthFit>> m_fits;
    std::optional<double> m_lyapunov;
};
