#pragma once

#include "common/NuTypes.h"
#include "controls/HSVControls.h"

// A two-dimensional colour map with a cross-hair. The map is computed as a pixel
// matrix ($00RRGGBB, the layout of a 32-bit image) whenever the value it does
// not show changes or the control is resized.
class THSVMap : public THSVPicker {
    Q_OBJECT

public:
    explicit THSVMap(QWidget* parent = nullptr);

    // The map as a pixel matrix of the given size.
    TNuPM BuildPixmap(int width, int height) const;

protected:
    virtual THSV PixelHSV(int column, int row, int width, int height) const = 0;
    virtual QPoint CrossHair() const = 0;

    QImage BuildImage(QSize size) const override;
    void DrawMarks(QPainter& painter) const override;
};

// Saturation grows to the right and value downwards, at a fixed Hue.
class TSVColorMap : public THSVMap {
public:
    using THSVMap::THSVMap;

protected:
    THSV PixelHSV(int column, int row, int width, int height) const override
    {
        return {Hue(), static_cast<double>(column) / width, static_cast<double>(row) / height};
    }
    QPoint CrossHair() const override;
    void PickAt(QPoint pos, bool clamp) override;
    bool Stale(const THSV& old, const THSV& now) const override { return old.H != now.H; }
};

// Hue grows to the right and saturation downwards, at a fixed Value.
class THSColorMap : public THSVMap {
public:
    using THSVMap::THSVMap;

protected:
    THSV PixelHSV(int column, int row, int width, int height) const override
    {
        return {column * 360.0 / width, static_cast<double>(row) / height, Value()};
    }
    QPoint CrossHair() const override;
    void PickAt(QPoint pos, bool clamp) override;
    bool Stale(const THSV& old, const THSV& now) const override { return old.V != now.V; }
};
