#pragma once

// The separation plot: log10 of the distance between the first trajectory and
// each nearby one against time, the straight line fitted over each growth
// phase, and the largest Lyapunov exponent estimated on its own.
//
// A plain painted widget rather than a charting library: a few hundred points
// per series, one fitted line each and a line of text need no more than
// QPainter, and the plot then paints the same way in the window, in tests and
// under Xvfb without another module to install.

#include <QDockWidget>
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>
#include <utility>
#include <vector>

#include "analysis/SeparationGrowth.h"

// `text` broken at spaces into lines no wider than `width` as `measure`
// gives it; a word wider than the line has a line of its own. Paragraphs
// (split at '\n') start new lines.
QStringList WrapWords(const QString& text, int width, const std::function<int(const QString&)>& measure);

class TSeparationPlot : public QDockWidget {
    Q_OBJECT

public:
    explicit TSeparationPlot(QWidget* parent = nullptr);

    void SetSeries(std::vector<TSeparationSeries> series);
    // The largest Lyapunov exponent of the system shown, when known.
    void SetLyapunovExponent(std::optional<double> exponent);
    // Nothing to plot, and why (such as an opened point set, which has no
    // nearby trajectories and no system): the series and exponent are dropped
    // and the text says only this, until SetSeries.
    void ShowNothing(const QString& why);

    const std::vector<TSeparationSeries>& Series() const { return m_series; }
    const std::vector<std::optional<TGrowthFit>>& Fits() const { return m_fits; }
    // The text above the plot: what the dashed fit gives and the estimated
    // exponent, each named; wrapped to the plot's width when shown.
    QString Summary() const;
    // The time the axis spans.
    std::pair<double, double> TimeSpan() const { return SeparationTimeSpan(m_series, m_fits); }

private:
    class TCanvas;
    TCanvas* m_canvas = nullptr;
    std::vector<TSeparationSeries> m_series;
    std::vector<std::optional<TGrowthFit>> m_fits;
    std::optional<double> m_lyapunov;
    QString m_nothing;
};
