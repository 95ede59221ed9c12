#pragma once

#include <QFont>
#include <QImage>
#include <QSize>
#include <QWidget>
#include <vector>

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
QImage RenderLegend(QSize clientSize, const QFont& font);

// The legend window: a resizable tool window owned by the main window, hidden
// until shown; closing it with its frame only hides it.
class TfrmLegend : public QWidget {
    Q_OBJECT
public:
    explicit TfrmLegend(QWidget* mainWindow = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void FormPaint();
    void FormResize();

    bool m_placed = false;
};
