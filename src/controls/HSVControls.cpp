/*
 * Gives the picking controls their shared behaviour. Every setter goes through Store, which
 * ignores identical values, asks the subclass through Stale whether the cached background must be
 * rebuilt, and repaints without emitting OnChange. paintEvent rebuilds the image only when it is
 * invalid or the wrong size, then draws the marks on a copy so that the cache stays free of them.
 * The mouse handlers pass the point to PickAt and emit OnChange. THSVStrip fills its image column
 * by column from ColumnHSV and turns x into a value through SetFromX.
 */
#include "controls/HSVControls.h"

#include <QMouseEvent>
#include <QPainter>

#include "controls/QtHelpers.h"

THSVPicker::THSVPicker(QWidget* parent) : QWidget(parent)
{
    setAttribute(Qt::WA_OpaquePaintEvent);
}

void THSVPicker::Store(const THSV& hsv)
{
    if (hsv.H == m_hsv.H && hsv.S == m_hsv.S && hsv.V == m_hsv.V)
        return;
    if (Stale(m_hsv, hsv))
        m_imageValid = false;
    m_hsv = hsv;
    update();
}

void THSVPicker::SetHue(double value) { Store({value, m_hsv.S, m_hsv.V}); }
void THSVPicker::SetSaturation(double value) { Store({m_hsv.H, value, m_hsv.V}); }
void THSVPicker::SetValue(double value) { Store({m_hsv.H, m_hsv.S, value}); }
void THSVPicker::SetHSV(const THSV& hsv) { Store(hsv); }

void THSVPicker::paintEvent(QPaintEvent*)
{
    if (!m_imageValid || m_image.size() != size()) {
        m_image = BuildImage(size());
        m_imageValid = true;
    }
    QImage frame = m_image;
    QPainter onFrame(&frame);
    DrawMarks(onFrame);
    onFrame.end();
    QPainter(this).drawImage(0, 0, frame);
}

void THSVPicker::resizeEvent(QResizeEvent*)
{
    m_imageValid = false;
}

void THSVPicker::mousePressEvent(QMouseEvent* event)
{
    if (!m_anyButton && event->button() != Qt::LeftButton)
        return;
    // Strips clamp a press into range, while maps pass clamp false on a press.
    PickAt(event->position().toPoint(), !m_anyButton);
    update();
    emit OnChange();
}

void THSVPicker::mouseMoveEvent(QMouseEvent* event)
{
    if (event->buttons() == Qt::NoButton || (!m_anyButton && !event->buttons().testFlag(Qt::LeftButton)))
        return;
    PickAt(event->position().toPoint(), true);
    update();
    emit OnChange();
}

void THSVPicker::mouseDoubleClickEvent(QMouseEvent* event)
{
    // The press a double click reports picks again on a map; a strip ignores it.
    if (m_anyButton)
        mousePressEvent(event);
}

THSVStrip::THSVStrip(QWidget* parent) : THSVPicker(parent)
{
    resize(492, 40);
}

QImage THSVStrip::BuildImage(QSize size) const
{
    QImage image(size, QImage::Format_RGB32);
    const int w = size.width();
    for (int i = 0; i < w; ++i) {
        const QRgb rgb = RGBToHex24(HSVToRGB(ColumnHSV(i, w)));
        for (int y = 0; y < size.height(); ++y)
            image.setPixel(i, y, rgb);
    }
    return image;
}

void THSVStrip::DrawMarks(QPainter& painter) const
{
    const int x = RoundEven(MarkerX(width()));
    painter.setPen(MarkerColor());
    painter.drawLine(x, 0, x, height() - 1);
}

void THSVStrip::PickAt(QPoint pos, bool)
{
    // The width passed is at least 1, even before the strip has a size.
    SetFromX(pos.x(), std::max(width(), 1));
}
