#pragma once

#include <QFont>
#include <QImage>
#include <QSize>
#include <QWidget>
#include <QString>
#include <optional>
#include <utility>
#include <vector>

#include "common/Colors.h"

// The colour scale of the curve, drawn for a client area of a given size.
// Column i of a client width CW stands for speed 750·i/CW: its hue is
// max(240 − i·360/CW, 0) degrees at full saturation and value, the same rule
// the trajectory colours follow (hue = max(240 − 240·speed/500, 0)).

// Column of speed 500: round(240 / (360/CW)), ties to even; the bar is red from here on.
int LegendSpeed500Column(int clientWidth);

// The bar colour of each column as an opaque pixel (0xFFRRGGBB).
std::vector<QRgb> LegendBarColours(int clientWidth);

// The whole client area: the bar in rows 0 to CH − 65, the white pointer and
// speed-500 line, and the three labels in the 64 rows below. An empty size
// gives a null image.
// `speedRange` puts a trajectory's own scale (its lowest and highest speed)
// in place of 0 and 500 in the labels; the colours are the same.
QImage RenderLegend(QSize clientSize, const QFont& font,
                    const std::optional<std::pair<double, double>>& speedRange = std::nullopt);

// A trajectory as the legend lists it: its colour and its initial point.
struct TLegendTrajectory {
    TColor Colour = 0xFFFFFF;
    QString Start;
    bool operator==(const TLegendTrajectory&) const = default;
};
// The height of the list below the colour scale: one line per trajectory.
inline constexpr int kLegendLineHeight = 16;
// The list alone, `width` wide: a colour swatch and the initial point per line.
QImage RenderTrajectoryList(int width, const std::vector<TLegendTrajectory>& entries, const QFont& font);

// The legend window: a resizable tool window owned by the main window, hidden
// until shown; closing it with its frame only hides it.
class TfrmLegend : public QWidget {
    Q_OBJECT
public:
    explicit TfrmLegend(QWidget* mainWindow = nullptr);
    // The speeds at blue and at red for a system coloured on its own scale;
    // none for the Lorenz scale (0 to 500).
    void SetSpeedRange(const std::optional<std::pair<double, double>>& range);
    const std::optional<std::pair<double, double>>& SpeedRange() const { return m_speedRange; }
    // Lists the trajectories below the scale (none: no list); the window
    // grows or shrinks by the list's height.
    void SetTrajectories(const std::vector<TLegendTrajectory>& entries);
    const std::vector<TLegendTrajectory>& Trajectories() const { return m_trajectories; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void FormPaint();
    void FormResize();

    bool m_placed = false;
    std::optional<std::pair<double, double>> m_speedRange;
    std::vector<TLegendTrajectory> m_trajectories;
};
