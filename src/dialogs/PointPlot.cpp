#include "dialogs/PointPlot.h"

#include <QMouseEvent>
#include <QPainter>
#include <QWheelEvent>
#include <algorithm>
#include <cmath>

namespace {

constexpr int kNearPixels = 6;     // how close the mouse comes to a point to tell it
constexpr int kDragPixels = 5;     // a smaller rectangle is a click
constexpr double kMargin = 0.05;   // of the points' extent, round them when fitted

QPointF ToPixel(QPointF data, const QRect& area, const TPlotAxis& across, const TPlotAxis& up)
{
    return {area.left() + (data.x() - across.From) / (across.To - across.From) * (area.width() - 1),
            area.bottom() - (data.y() - up.From) / (up.To - up.From) * (area.height() - 1)};
}

QString Number(double value) { return QString::number(value, 'g', 8); }

}  // namespace

TPointPlot::TPointPlot(QWidget* parent) : QWidget(parent)
{
    setMouseTracking(true);
    setMinimumSize(kMinPlotWidth, kMinPlotHeight);
    setAutoFillBackground(false);
}

void TPointPlot::SetPoints(std::vector<QPointF> points, const std::string& acrossName, const std::string& upName,
                           bool fit)
{
    m_points = std::move(points);
    m_across.Name = acrossName;
    m_up.Name = upName;
    if (fit || !m_haveRange || !m_zoomed)
        FitPoints();
    update();
}

void TPointPlot::SetRange(double acrossFrom, double acrossTo, double upFrom, double upTo)
{
    if (!(acrossFrom < acrossTo) || !(upFrom < upTo) || !std::isfinite(acrossTo - acrossFrom) ||
        !std::isfinite(upTo - upFrom))
        return;
    m_across.From = acrossFrom;
    m_across.To = acrossTo;
    m_up.From = upFrom;
    m_up.To = upTo;
    m_haveRange = true;
    update();
}

void TPointPlot::FitPoints()
{
    double x0 = INFINITY, x1 = -INFINITY, y0 = INFINITY, y1 = -INFINITY;
    for (const QPointF& p : m_points) {
        x0 = std::min(x0, p.x());
        x1 = std::max(x1, p.x());
        y0 = std::min(y0, p.y());
        y1 = std::max(y1, p.y());
    }
    if (m_points.empty())
        x0 = x1 = y0 = y1 = 0;
    // A flat extent (one point, a line) gets a unit's width round it.
    const double dx = x1 > x0 ? (x1 - x0) * kMargin : 0.5, dy = y1 > y0 ? (y1 - y0) * kMargin : 0.5;
    SetRange(x0 - dx, x1 + dx, y0 - dy, y1 + dy);
    m_zoomed = false;
}

void TPointPlot::ZoomAbout(QPointF pixel, double factor)
{
    if (!(factor > 0))
        return;
    const QPointF centre = DataAt(pixel);
    SetRange(centre.x() - (centre.x() - m_across.From) / factor, centre.x() + (m_across.To - centre.x()) / factor,
             centre.y() - (centre.y() - m_up.From) / factor, centre.y() + (m_up.To - centre.y()) / factor);
    m_zoomed = true;
}

bool TPointPlot::ZoomToRectangle(QPoint from, QPoint to)
{
    if (std::abs(from.x() - to.x()) < kDragPixels || std::abs(from.y() - to.y()) < kDragPixels)
        return false;
    const QPointF a = DataAt(from), b = DataAt(to);
    SetRange(std::min(a.x(), b.x()), std::max(a.x(), b.x()), std::min(a.y(), b.y()), std::max(a.y(), b.y()));
    m_zoomed = true;
    return true;
}

QPointF TPointPlot::DataAt(QPointF pixel) const
{
    const QRect area = Area();
    return {m_across.From + (pixel.x() - area.left()) / (area.width() - 1) * (m_across.To - m_across.From),
            m_up.From + (area.bottom() - pixel.y()) / (area.height() - 1) * (m_up.To - m_up.From)};
}

QPointF TPointPlot::PixelOf(QPointF value) const { return ToPixel(value, Area(), m_across, m_up); }

std::optional<std::size_t> TPointPlot::PointNear(QPointF pixel) const
{
    std::optional<std::size_t> nearest;
    double best = kNearPixels * kNearPixels;
    for (std::size_t k = 0; k < m_points.size(); ++k) {
        const QPointF d = PixelOf(m_points[k]) - pixel;
        const double distance = d.x() * d.x() + d.y() * d.y();
        if (distance <= best) {
            best = distance;
            nearest = k;
        }
    }
    return nearest;
}

QString TPointPlot::ReadOutAt(QPointF pixel) const
{
    if (!Area().contains(pixel.toPoint()))
        return {};
    const QString across = QString::fromStdString(m_across.Name), up = QString::fromStdString(m_up.Name);
    if (const auto k = PointNear(pixel)) {
        const QPointF p = m_points[*k];
        return QStringLiteral("point %1 of %2: %3 = %4, %5 = %6")
            .arg(*k + 1)
            .arg(m_points.size())
            .arg(across, Number(p.x()), up, Number(p.y()));
    }
    const QPointF at = DataAt(pixel);
    return QStringLiteral("%1 = %2, %3 = %4").arg(across, Number(at.x()), up, Number(at.y()));
}

QImage TPointPlot::Picture(QSize size) const
{
    QImage picture(size.expandedTo({kMinPlotWidth, kMinPlotHeight}), QImage::Format_RGB32);
    QPainter painter(&picture);
    Draw(painter, picture.size());
    return picture;
}

void TPointPlot::Draw(QPainter& painter, QSize size) const
{
    painter.fillRect(QRect(QPoint(0, 0), size), Qt::white);
    const QRect area = PlotArea(size, false);
    painter.save();
    painter.setClipRect(area);
    painter.setRenderHint(QPainter::Antialiasing, true);
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(20, 60, 160));
    const double radius = std::clamp(std::min(size.width(), size.height()) / 300.0, 1.5, 4.0);
    for (const QPointF& p : m_points)
        painter.drawEllipse(ToPixel(p, area, m_across, m_up), radius, radius);
    painter.restore();
    DrawPlotAxes(painter, area, m_across, m_up);
}

void TPointPlot::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    Draw(painter, size());
    if (m_dragFrom) {
        painter.setPen(QPen(Qt::darkGray, 1, Qt::DashLine));
        painter.setBrush(Qt::NoBrush);
        painter.drawRect(QRect(*m_dragFrom, m_dragTo).normalized());
    }
}

void TPointPlot::wheelEvent(QWheelEvent* event)
{
    // One notch (120) zooms by 1.25, towards the mouse.
    const double notches = event->angleDelta().y() / 120.0;
    if (notches != 0)
        ZoomAbout(event->position(), std::pow(1.25, notches));
    event->accept();
}

void TPointPlot::mousePressEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton && Area().contains(event->position().toPoint())) {
        m_dragFrom = event->position().toPoint();
        m_dragTo = *m_dragFrom;
    }
}

void TPointPlot::mouseMoveEvent(QMouseEvent* event)
{
    if (m_dragFrom) {
        m_dragTo = event->position().toPoint();
        update();
    }
    emit ReadOutChanged(ReadOutAt(event->position()));
}

void TPointPlot::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton || !m_dragFrom)
        return;
    const QPoint from = *m_dragFrom;
    m_dragFrom.reset();
    ZoomToRectangle(from, event->position().toPoint());
    update();
}

void TPointPlot::mouseDoubleClickEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton)
        FitPoints();
}

void TPointPlot::leaveEvent(QEvent*)
{
    emit ReadOutChanged(QString());
}
