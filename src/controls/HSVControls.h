#pragma once

#include <QImage>
#include <QWidget>

#include "common/Colors.h"

// What the colour dialog asks of every picking control: its colour as H, S, V
// (H in degrees, S and V in 0…1), and a way to show another one.
class IHSVControl {
public:
    virtual ~IHSVControl() = default;
    virtual THSV GetHSV() const = 0;
    // Stores all three and repaints when any differs.
    virtual void SetHSV(const THSV& hsv) = 0;
};

// Common ground of the picking controls: the three values and OnChange, which
// only the user raises (pointer or menu), never a setter.
class THSVPicker : public QWidget, public IHSVControl {
    Q_OBJECT

public:
    explicit THSVPicker(QWidget* parent = nullptr);

    double Hue() const { return m_hsv.H; }
    double Saturation() const { return m_hsv.S; }
    double Value() const { return m_hsv.V; }
    void SetHue(double value);
    void SetSaturation(double value);
    void SetValue(double value);

    THSV GetHSV() const override { return m_hsv; }
    void SetHSV(const THSV& hsv) override;

    // Marks stand out: black on light colours (Value > 0.5), white on dark ones.
    QColor MarkerColor() const { return m_hsv.V > 0.5 ? Qt::black : Qt::white; }

signals:
    void OnChange();

protected:
    // The image behind the marks; rebuilt when Stale() says so.
    virtual QImage BuildImage(QSize size) const = 0;
    virtual bool Stale(const THSV& old, const THSV& now) const = 0;
    virtual void DrawMarks(QPainter& painter) const = 0;
    // The values the pointer at `pos` picks; `clamp` keeps them in range.
    virtual void PickAt(QPoint pos, bool clamp) = 0;

    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;

    THSV m_hsv{0, 1, 1};
    // Strips react to the left button only, maps to any; strips ignore the press
    // that a double click reports.
    bool m_anyButton = false;

private:
    void Store(const THSV& hsv);

    QImage m_image;
    bool m_imageValid = false;
};

// A horizontal strip whose columns run through one of the three values.
class THSVStrip : public THSVPicker {
    Q_OBJECT

public:
    explicit THSVStrip(QWidget* parent = nullptr);

protected:
    // The colour of column i of w, and the strip's own value as a column.
    virtual THSV ColumnHSV(int i, int w) const = 0;
    virtual double MarkerX(int w) const = 0;
    virtual void SetFromX(int x, int w) = 0;

    QImage BuildImage(QSize size) const override;
    void DrawMarks(QPainter& painter) const override;
    void PickAt(QPoint pos, bool clamp) override;
};
