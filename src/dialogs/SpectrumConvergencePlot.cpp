#include "dialogs/SpectrumConvergencePlot.h"

#include <QPainter>

std::vector<TPlotLine> SpectrumConvergenceLines(const std::vector<TSpectrumSample>& samples)
{
    std::vector<TPlotLine> lines = {{"λ1", QColor(214, 39, 40), {}, {}},
                                    {"λ2", QColor(44, 160, 44), {}, {}},
                                    {"λ3", QColor(31, 119, 180), {}, {}},
                                    {"sum", QColor(90, 90, 90), {}, {}, Qt::DashLine}};
    for (const TSpectrumSample& sample : samples) {
        const double t = static_cast<double>(sample.Time);
        TNuR sum = 0;
        for (std::size_t i = 0; i < 3; ++i) {
            lines[i].Across.push_back(t);
            lines[i].Up.push_back(static_cast<double>(sample.Exponents[i]));
            sum += sample.Exponents[i];
        }
        lines[3].Across.push_back(t);
        lines[3].Up.push_back(static_cast<double>(sum));
    }
    return lines;
}

void DrawSpectrumConvergence(QPainter& painter, QSize size, const std::vector<TSpectrumSample>& samples)
{
    painter.fillRect(QRect(QPoint(0, 0), size), Qt::white);
    if (samples.empty()) {
        painter.drawText(QRect(QPoint(0, 0), size), Qt::AlignCenter, QStringLiteral("No running estimates yet."));
        return;
    }
    const std::vector<TPlotLine> lines = SpectrumConvergenceLines(samples);
    const QRect plot = PlotArea(size, false);
    // From 0: the estimates start at the first renormalisation.
    const TPlotAxis across{"time measured", 0, static_cast<double>(samples.back().Time)};
    const TPlotAxis up = LinePlotValueAxis(lines, "running estimate", 0);
    DrawPlotLevel(painter, plot, up, 0);
    DrawPlotLines(painter, plot, across, up, lines);
    DrawPlotAxes(painter, plot, across, up);
    DrawPlotKey(painter, plot, lines);
}

TSpectrumConvergencePlot::TSpectrumConvergencePlot(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("SpectrumConvergencePlot"));
    setMinimumSize(kMinPlotWidth, kMinPlotHeight + 40);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
}

void TSpectrumConvergencePlot::SetSamples(std::vector<TSpectrumSample> samples)
{
    m_samples = std::move(samples);
    update();
}

void TSpectrumConvergencePlot::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    DrawSpectrumConvergence(painter, size(), m_samples);
}
