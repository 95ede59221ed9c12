#pragma once

// A 2-D plot of points with axes, ticks and names (PlotPicture's), that the
// user explores: the wheel zooms about the point under the mouse, a dragged
// rectangle becomes the shown range, a double click shows all points again,
// and hovering tells the point under the mouse.
//
//   TPointPlot plot;
//   plot.SetPoints({{1, 2}, {3, 4}}, "x", "y");   // the range fits the points
//   connect(&plot, &TPointPlot::ReadOutChanged, label, &QLabel::setText);
//   QImage picture = plot.Picture({1200, 900});    // what the widget shows, larger

#include <QImage>
#include <QPointF>
#include <QString>
#include <QWidget>
#include <optional>
#include <string>
#include <vector>

#include "dialogs/PlotPicture.h"

class TPointPlot : public QWidget {
    Q_OBJECT

public:
    explicit TPointPlot(QWidget* parent = nullptr);

    // New points; the shown range fits them, unless `fit` is false and the
    // user zoomed: then it stays where the user put it.
    void SetPoints(std::vector<QPointF> points, const std::string& acrossName, const std::string& upName,
                   bool fit = true);
    const std::vector<QPointF>& Points() const { return m_points; }

    // The shown range; the names are the axes'.
    const TPlotAxis& Across() const { return m_across; }
    const TPlotAxis& Up() const { return m_up; }
    // A range with from < to on both axes; else nothing changes.
    void SetRange(double acrossFrom, double acrossTo, double upFrom, double upTo);
    // All points with a margin (the unit square round a single point or none).
    void FitPoints();
    // Zooms by `factor` (> 1 nearer) about a point of the widget, which stays where it is.
    void ZoomAbout(QPointF pixel, double factor);
    // The range of the rectangle between two points of the widget; false
    // (nothing changes) when it is too small to mean a rectangle.
    bool ZoomToRectangle(QPoint from, QPoint to);

    // Data coordinates of a point of the widget, and back.
    QPointF DataAt(QPointF pixel) const;
    QPointF PixelOf(QPointF value) const;
    // The index of the point drawn nearest `pixel`, within a few pixels.
    std::optional<std::size_t> PointNear(QPointF pixel) const;
    // What hovering at `pixel` shows: the point under it, else the coordinates there.
    QString ReadOutAt(QPointF pixel) const;

    // The plot drawn into a picture of its own size.
    QImage Picture(QSize size) const;

signals:
    void ReadOutChanged(const QString& text);

protected:
    void paintEvent(QPaintEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    void Draw(QPainter& painter, QSize size) const;
    QRect Area() const { return PlotArea(size(), false); }

    std::vector<QPointF> m_points;
    TPlotAxis m_across{"", 0, 1}, m_up{"", 0, 1};
    bool m_haveRange = false;
    bool m_zoomed = false;  // by the user, since the range last fitted the points
    std::optional<QPoint> m_dragFrom;
    QPoint m_dragTo;
};
