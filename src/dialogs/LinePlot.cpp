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
    font.setPixelSize(std::clamp(plot.height() / 14, 10, 16));
    painter.setFont(font);
    const QFontMetrics metrics(font);
    int textWidth = 0;
    for (const TPlotLine& line : lines)
        textWidth = std::max(textWidth, metrics.horizontalAdvance(QString::fromStdString(line.Name)));
    const int rowHeight = metrics.height();
    const QRect key(plot.right() - kKeyPadding - (kStroke + 3 * kKeyPadding + textWidth), plot.top() + kKeyPadding,
                    kStroke + 3 * kKeyPadding + textWidth, static_cast<int>(lines.size()) * rowHeight + 2 * kKeyPadding);
    painter.setPen(QPen(Qt::black, 1));
    painter.setBrush(QColor(255, 255, 255, 230));
    painter.drawRect(key);
    for (std::size_t k = 0; k < lines.size(); ++k) {
        const int top = key.top() + kKeyPadding + static_cast<int>(k) * rowHeight;
        const int middle = top + rowHeight / 2;
        painter.setPen(QPen(lines[k].Colour, 2, lines[k].Style));
        painter.drawLine(key.left() + kKeyPadding, middle, key.left() + kKeyPadding + kStroke, middle);
        painter.setPen(Qt::black);
        painter.drawText(QRect(key.left() + 2 * kKeyPadding + kStroke, top, textWidth + kKeyPadding, rowHeight),
                         Qt::AlignLeft | Qt::AlignVCenter, QString::fromStdString(lines[k].Name));
    }
    painter.restore();
}
