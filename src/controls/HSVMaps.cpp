/*
 * Draws two-dimensional HSV colour maps with a cross-hair and turns pointer positions into colour
 * picks. BuildPixmap asks the subclass for the HSV of every pixel through PixelHSV and packs each
 * one as a 24-bit RGB word. BuildImage copies that matrix row by row into a 32-bit image for the
 * THSVPicker base to paint. DrawMarks draws a full-width and a full-height line through the point
 * that CrossHair returns. TSVColorMap maps x to saturation and y to value at the current hue;
 * THSColorMap maps x to hue in degrees and y to saturation at the current value.
 */
#include "controls/HSVMaps.h"

#include <algorithm>

#include <QPainter>

#include "controls/QtHelpers.h"

THSVMap::THSVMap(QWidget* parent) : THSVPicker(parent)
{
    m_anyButton = true;
    setCursor(Qt::CrossCursor);
}

TNuPM THSVMap::BuildPixmap(int width, int height) const
{
    TNuPM pm;
    // Negative sizes become an empty matrix instead of a negative count passed to resize.
    pm.Width = std::max(width, 0);
    pm.Height = std::max(height, 0);
    // The product is taken in size_t, so a large width times height does not overflow int.
    pm.Pixels.resize(static_cast<std::size_t>(pm.Width) * pm.Height);
    for (int row = 0; row < pm.Height; ++row) {
        std::uint32_t* line = pm.row(row);
        for (int column = 0; column < pm.Width; ++column)
            line[column] = RGBToHex24(HSVToRGB(PixelHSV(column, row, pm.Width, pm.Height)));
    }
    return pm;
}

QImage THSVMap::BuildImage(QSize size) const
{
    const TNuPM pm = BuildPixmap(size.width(), size.height());
    QImage image(size, QImage::Format_RGB32);
    for (int row = 0; row < pm.Height; ++row)
        std::copy_n(pm.row(row), pm.Width, reinterpret_cast<std::uint32_t*>(image.scanLine(row)));
    return image;
}

void THSVMap::DrawMarks(QPainter& painter) const
{
    const QPoint at = CrossHair();
    painter.setPen(MarkerColor());
    painter.drawLine(0, at.y(), width() - 1, at.y());
    painter.drawLine(at.x(), 0, at.x(), height() - 1);
}

QPoint TSVColorMap::CrossHair() const
{
    // Saturation and value are fractions from 0 to 1; on a 200-pixel-wide map, S = 0.5 puts the
    // vertical line at x = 100.
    return {RoundEven(width() * Saturation()), RoundEven(height() * Value())};
}

// The press itself is not clamped: it can only happen inside the map.
void TSVColorMap::PickAt(QPoint pos, bool clamp)
{
    // The max with 1 keeps a zero-sized control from dividing by zero.
    double s = static_cast<double>(pos.x()) / std::max(width(), 1);
    double v = static_cast<double>(pos.y()) / std::max(height(), 1);
    // Without clamping, a drag that leaves the map can give fractions below 0 or above 1.
    if (clamp) {
        s = std::clamp(s, 0.0, 1.0);
        v = std::clamp(v, 0.0, 1.0);
    }
    SetHSV({Hue(), s, v});
}

QPoint THSColorMap::CrossHair() const
{
    // Hue in degrees is scaled to the width: H = 90 on a 360-pixel map gives x = 90.
    return {RoundEven(width() * Hue() / 360), RoundEven(height() * Saturation())};
}

void THSColorMap::PickAt(QPoint pos, bool clamp)
{
    // The right edge maps to 360 degrees; x = 50 on a 200-pixel map gives 90.
    double h = pos.x() * 360.0 / std::max(width(), 1);
    double s = static_cast<double>(pos.y()) / std::max(height(), 1);
    if (clamp) {
        h = std::clamp(h, 0.0, 360.0);
        s = std::clamp(s, 0.0, 1.0);
    }
    SetHSV({h, s, Value()});
}
