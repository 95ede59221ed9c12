#pragma once

#include <QWidget>

#include "common/Colors.h"

enum TColorContainerStyle { ccsSimple, ccsNormal };

// A box that shows one colour: filled with it (ccsSimple), or as a framed
// swatch with its hexadecimal text (ccsNormal).
class TColorContainer : public QWidget {
    Q_OBJECT

public:
    static constexpr TColor kDefaultBorderColor = 5362943;  // $51D4FF

    explicit TColorContainer(QWidget* parent = nullptr);

    TColor Color() const { return m_color; }
    void SetColor(TColor value);
    TColor BorderColor() const { return m_borderColor; }
    void SetBorderColor(TColor value);
    TColorContainerStyle Style() const { return m_style; }
    void SetStyle(TColorContainerStyle value);

signals:
    void OnClick();
    void OnDblClick();

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;

private:
    TColor m_color = 0;
    TColor m_borderColor = kDefaultBorderColor;
    TColorContainerStyle m_style = ccsSimple;
};
