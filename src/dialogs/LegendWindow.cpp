#include "dialogs/LegendWindow.h"

#include <QPaintEvent>
#include <QPainter>
#include <QResizeEvent>
#include <QShowEvent>
#include <cmath>
#include <cstdlib>

#include "common/Colors.h"

namespace {

constexpr int kCreationWidth = 330;
constexpr int kCreationHeight = 128;
constexpr QRgb kWhite = 0xFFFFFFFF;
constexpr QRgb kBlack = 0xFF000000;

// Degrees of hue per column, in extended precision like the rest of the
// colour arithmetic of the scale.
long double HueStep(int clientWidth) { return 360.0L / clientWidth; }

void PlotPixel(QImage& image, int x, int y, QRgb colour)
{
    if (image.rect().contains(x, y))
        image.setPixel(x, y, colour);
}

// A one-pixel line from `from` towards `to`, the end point itself not drawn,
// so that two joined segments meet in exactly one pixel.
void DrawLineTo(QImage& image, QPoint from, QPoint to, QRgb colour)
{
    const int dx = std::abs(to.x() - from.x());
    const int dy = std::abs(to.y() - from.y());
    const int sx = from.x() < to.x() ? 1 : -1;
    const int sy = from.y() < to.y() ? 1 : -1;
    int error = dx - dy;
    int x = from.x();
    int y = from.y();
    while (x != to.x() || y != to.y()) {
        PlotPixel(image, x, y, colour);
        const int twice = 2 * error;
        if (twice > -dy) {
            error -= dy;
            x += sx;
        }
        if (twice < dx) {
            error += dx;
            y += sy;
        }
    }
}

// A rectangle given by its corners, right and bottom excluded.
QRect Corners(int left, int top, int right, int bottom) { return QRect(left, top, right - left, bottom - top); }

}  // namespace

int LegendSpeed500Column(int clientWidth)
{
    if (clientWidth <= 0)
        return 0;
    return static_cast<int>(std::nearbyint(240.0L / HueStep(clientWidth)));
}

std::vector<QRgb> LegendBarColours(int clientWidth)
{
    std::vector<QRgb> colours;
    if (clientWidth <= 0)
        return colours;
    colours.reserve(static_cast<std::size_t>(clientWidth));
    const long double step = HueStep(clientWidth);
    // The hue walks down by repeated subtraction, held as a double between
    // columns, and stops at 0 (red) instead of wrapping round to magenta.
    double hue = 240.0;
    for (int i = 0; i < clientWidth; ++i) {
        colours.push_back(0xFF000000u | RGBToHex24(HSVToRGB(MakeHSV(hue, 1.0, 1.0))));
        const long double next = hue - step;
        hue = next > 0 ? static_cast<double>(next) : 0.0;
    }
    return colours;
}

QImage RenderLegend(QSize clientSize, const QFont& font, const std::optional<std::pair<double, double>>& speedRange)
{
    const int cw = clientSize.width();
    const int ch = clientSize.height();
    if (cw <= 0 || ch <= 0)
        return {};
    QImage image(cw, ch, QImage::Format_RGB32);
    image.fill(kBlack);

    const std::vector<QRgb> colours = LegendBarColours(cw);
    for (int i = 0; i < cw; ++i)
        DrawLineTo(image, QPoint(i, 0), QPoint(i, ch - 64), colours[static_cast<std::size_t>(i)]);

    // Pointer from the left end of the bar down to the "Speed = 0" label.
    DrawLineTo(image, QPoint(0, 0), QPoint(0, ch - 40), kWhite);
    DrawLineTo(image, QPoint(0, ch - 40), QPoint(8, ch - 32), kWhite);
    const int x500 = LegendSpeed500Column(cw);
    DrawLineTo(image, QPoint(x500, 0), QPoint(x500, ch - 32), kWhite);

    QPainter painter(&image);
    painter.setFont(font);
    painter.setPen(QColor(kWhite));
    const int singleLeft = Qt::TextSingleLine | Qt::AlignLeft | Qt::AlignVCenter;
    const QString low = speedRange ? QString::number(speedRange->first, 'g', 3) : QStringLiteral("0");
    const QString high = speedRange ? QString::number(speedRange->second, 'g', 3) : QStringLiteral("500");
    painter.drawText(Corners(8, ch - 32, cw, ch), singleLeft, QStringLiteral("Speed = ") + low);
    painter.drawText(Corners(x500 + 8, ch - 64, cw, ch - 32), singleLeft, QStringLiteral("Speed \u2265 ") + high);
    const QString speed500 = QStringLiteral("Speed = ") + high;
    const int w = painter.fontMetrics().horizontalAdvance(speed500);
    painter.drawText(Corners(x500 - w, ch - 32, x500 + w, ch), Qt::TextSingleLine | Qt::AlignCenter, speed500);
    return image;
}

TfrmLegend::TfrmLegend(QWidget* mainWindow)
    : QWidget(mainWindow, Qt::Tool)
{
    setObjectName(QStringLiteral("frmLegend"));
    setWindowTitle(QStringLiteral("Legend"));
    QPalette colours = palette();
    colours.setColor(QPalette::Window, Qt::black);
    colours.setColor(QPalette::WindowText, Qt::white);
    setPalette(colours);
    QFont legendFont(QStringLiteral("Segoe UI"));
    legendFont.setPixelSize(11);
    setFont(legendFont);
    // Every pixel comes from the finished image, so the background need not be cleared first.
    setAttribute(Qt::WA_OpaquePaintEvent);
    resize(kCreationWidth, kCreationHeight);
}

void TfrmLegend::paintEvent(QPaintEvent* /*event*/) { FormPaint(); }

void TfrmLegend::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    FormResize();
}

void TfrmLegend::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    if (m_placed)
        return;
    m_placed = true;
    if (QWidget* owner = parentWidget()) {
        QRect placed = frameGeometry();
        placed.moveCenter(owner->frameGeometry().center());
        move(placed.topLeft());
    }
}

void TfrmLegend::FormPaint()
{
    // Drawn off screen first and copied in one piece, so the window never flickers.
    const int listHeight = kLegendLineHeight * static_cast<int>(m_trajectories.size());
    const QImage image = RenderLegend(QSize(width(), height() - listHeight), font(), m_speedRange);
    if (image.isNull())
        return;
    QPainter painter(this);
    painter.drawImage(0, 0, image);
    if (listHeight > 0)
        painter.drawImage(0, image.height(), RenderTrajectoryList(width(), m_trajectories, font()));
}

void TfrmLegend::FormResize() { update(); }

void TfrmLegend::SetTrajectories(const std::vector<TLegendTrajectory>& entries)
{
    if (entries == m_trajectories)
        return;
    const int grow = kLegendLineHeight * (static_cast<int>(entries.size()) - static_cast<int>(m_trajectories.size()));
    m_trajectories = entries;
    resize(width(), height() + grow);
    update();
}

QImage RenderTrajectoryList(int width, const std::vector<TLegendTrajectory>& entries, const QFont& font)
{
    const int height = kLegendLineHeight * static_cast<int>(entries.size());
    if (width <= 0 || height <= 0)
        return {};
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(kBlack);
    QPainter painter(&image);
    painter.setFont(font);
    for (std::size_t i = 0; i < entries.size(); ++i) {
        const int top = static_cast<int>(i) * kLegendLineHeight;
        const TColor c = entries[i].Colour;
        painter.fillRect(8, top + 4, 24, kLegendLineHeight - 8, QColor(RedOf(c), GreenOf(c), BlueOf(c)));
        painter.setPen(QColor(kWhite));
        painter.drawText(Corners(40, top, width, top + kLegendLineHeight), Qt::TextSingleLine | Qt::AlignLeft | Qt::AlignVCenter,
                         QStringLiteral("%1: %2").arg(i).arg(entries[i].Start));
    }
    return image;
}

void TfrmLegend::SetSpeedRange(const std::optional<std::pair<double, double>>& range)
{
    if (range == m_speedRange)
        return;
    m_speedRange = range;
    update();
}
