#include "dialogs/LinePlot.h"

#include <QFontMetrics>
#include <QPainterPath>
#include <algorithm>
#include <cmath>

namespace {

constexpr int kStroke = 24, kKeyPadding = 6;  // pixels

QPointF PlotPoint(const QRect& plot, const TPlotAxis& across, const TPlotAxis& up, double a, double u)
{
    return {plot.left() + (a - across.From) / (across.To - across.From) * (plot.width() - 1),
            plot.bottom() - (u - up.From) / (up.To - up.From) * (plot.height() - 1)};
}

}  // namespace

TPlotAxis LinePlotValueAxis(const std::vector<TPlotLine>& lines, const std::string& name, std::optional<double> include)
{
    double low = include.value_or(INFINITY), high = include.value_or(-INFINITY);
    for (const TPlotLine& line : lines)
        for (const double v : line.Up)
            if (std::isfinite(v)) {
                low = std::min(low, v);
                high = std::max(high, v);
            }
    if (!(low < high)) {
        const double centre = std::isfinite(low) ? low : include.value_or(0);
        return {name, centre - 1, centre + 1};
    }
    const double pad = (high - low) * 0.05;
    return {name, low - pad, high + pad};
}

void DrawPlotLines(QPainter& painter, const QRect& plot, const TPlotAxis& across, const TPlotAxis& up,
                   const std::vector<TPlotLine>& lines)
{
    if (!(across.To > across.From) || !(up.To > up.From))
        return;
    painter.save();
    painter.setClipRect(plot);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setBrush(Qt::NoBrush);
    for (const TPlotLine& line : lines) {
        QPainterPath path;
        bool drawing = false;
        const std::size_t n = std::min(line.Across.size(), line.Up.size());
        for (std::size_t k = 0; k < n; ++k) {
            if (!std::isfinite(line.Across[k]) || !std::isfinite(line.Up[k])) {
                drawing = false;
                continue;
            }
            const QPointF p = PlotPoint(plot, across, up, line.Across[k], line.Up[k]);
            if (drawing)
                path.lineTo(p);
            else
                path.moveTo(p);
            drawing = true;
        }
        painter.setPen(QPen(line.Colour, 1.5, line.Style));
        painter.drawPath(path);
    }
    painter.restore();
}

void DrawPlotLevel(QPainter& painter, const QRect& plot, const TPlotAxis& up, double value)
{
    if (!(up.To > up.From) || value < up.From || value > up.To)
        return;
    const int y = plot.bottom() - static_cast<int>(std::lround((value - up.From) / (up.To - up.From) * (plot.height() - 1)));
    painter.save();
    painter.setPen(QPen(QColor(128, 128, 128), 1, Qt::DashLine));
    painter.drawLine(plot.left(), y, plot.right(), y);
    painter.restore();
}

void DrawPlotKey(QPainter& painter, const QRect& plot, const std::vector<TPlotLine>& lines)
{
    if (lines.empty())
        return;
    painter.save();
    QFont font = painter.font();
    font.setPixelSize(std::clamp(plot.height() / 14, 11, 16));
    painter.setFont(font);
    const QFontMetrics metrics(font);
    int width = 0;
    for (const TPlotLine& line : lines)
        width += kStroke + kKeyPadding + metrics.horizontalAdvance(QString::fromStdString(line.Name)) + 2 * kKeyPadding;
    int x = plot.right() - width;
    const int middle = plot.top() - kKeyPadding - metrics.height() / 2;
    for (const TPlotLine& line : lines) {
        const QString name = QString::fromStdString(line.Name);
        painter.setPen(QPen(line.Colour, 2, line.Style));
        painter.drawLine(x, middle, x + kStroke, middle);
        x += kStroke + kKeyPadding;
        painter.setPen(Qt::black);
        painter.drawText(QRect(x, middle - metrics.height() / 2, metrics.horizontalAdvance(name) + kKeyPadding,
                               metrics.height()),
                         Qt::AlignLeft | Qt::AlignVCenter, name);
        x += metrics.horizontalAdvance(name) + 2 * kKeyPadding;
    }
    painter.restore();
}
