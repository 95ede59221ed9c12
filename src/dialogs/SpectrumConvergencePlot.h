#pragma once

// The running estimates of a Lyapunov spectrum against the time measured:
// λ1, λ2, λ3 and their sum as lines with axes and a key, so the user sees
// whether they have settled (the last points are the exponents shown).
//
//   TSpectrumConvergencePlot plot(panel);
//   plot.SetSamples(spectrum.Convergence);   // repaints
//
// Text needs a QGuiApplication.

#include <QWidget>
#include <vector>

#include "analysis/LyapunovSpectrum.h"
#include "dialogs/LinePlot.h"

// λ1, λ2, λ3 (red, green, blue) and their sum (grey, dashed) at each sample.
std::vector<TPlotLine> SpectrumConvergenceLines(const std::vector<TSpectrumSample>& samples);

// The plot filling `size` from the top left of the painter's device.
void DrawSpectrumConvergence(QPainter& painter, QSize size, const std::vector<TSpectrumSample>& samples);

class TSpectrumConvergencePlot : public QWidget {
public:
    explicit TSpectrumConvergencePlot(QWidget* parent = nullptr);

    // No samples: the plot says there is nothing to show yet.
    void SetSamples(std::vector<TSpectrumSample> samples);
    const std::vector<TSpectrumSample>& Samples() const { return m_samples; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    std::vector<TSpectrumSample> m_samples;
};
