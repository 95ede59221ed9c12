#pragma once

#include <array>

#include <QColor>
#include <QImage>
#include <QTimer>
#include <QWidget>

#include "common/Colors.h"

// A flat, self-drawn push button: a coloured frame with a solid bar along the
// top and a cut lower-left corner, a glow that follows the pointer, and a
// centred caption. A click, Enter or Space raises OnClick and hands
// ModalResult to the dialog the button sits on.
class TNuButton2 : public QWidget {
    Q_OBJECT

public:
    static constexpr TColor kDefaultBorderColor = 0xFF7C51;
    static constexpr int kGlowSteps = 96;
    static constexpr int kHoverInterval = 10;  // ms between glow repaints

    explicit TNuButton2(QWidget* parent = nullptr);
    ~TNuButton2() override;

    QString Caption() const { return m_caption; }
    void SetCaption(const QString& value);
    bool Enabled() const { return isEnabled(); }
    void SetEnabled(bool value);
    QColor FontColor() const { return m_fontColor; }
    void SetFontColor(const QColor& value);
    // The background around the shape: the parent's while ParentColor is on.
    TColor Color() const;
    void SetColor(TColor value);
    bool ParentColor() const { return m_parentColor; }
    void SetParentColor(bool value);
    bool Down() const { return m_down; }
    void SetDown(bool value);
    TColor BorderColor() const { return m_borderColor; }
    void SetBorderColor(TColor value);
    int BorderWidth() const { return m_borderWidth; }
    void SetBorderWidth(int value);
    int IndentSize() const { return m_indentSize; }
    void SetIndentSize(int value);
    int BarSize() const { return m_barSize; }
    void SetBarSize(int value);
    int ReclickInterval = 100;
    bool Reclicking = false;
    int ModalResult = 0;

    int HalfBorder() const { return m_halfBorder; }
    TColor FrameColour() const { return m_frameColour; }
    TColor FaceColour() const { return m_faceColour; }
    TColor HoverFaceColour() const { return m_hoverFaceColour; }
    TColor Glow(int index) const { return m_glow.at(index); }
    bool Hovered() const { return m_hovered; }
    const QTimer& HoverTimer() const { return m_hoverTimer; }
    QTimer& RepeatTimer() { return m_repeatTimer; }

    // OnClick, then the modal result to the dialog; nothing while disabled.
    void Click();

signals:
    void OnClick();
    void OnDepressed();

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void ComputeColours(int hueShift);
    void PaintBuffer();

    QString m_caption;
    QColor m_fontColor = Qt::white;
    TColor m_color = 0;
    bool m_parentColor = true;
    bool m_down = false;
    TColor m_borderColor = kDefaultBorderColor;
    int m_borderWidth = 2;
    int m_indentSize = 16;
    int m_barSize = 8;

    int m_halfBorder = 1;
    TColor m_faceColour = 0;
    TColor m_hoverFaceColour = 0;
    QImage m_buffer;
    QTimer m_repeatTimer;
    TColor m_frameColour = 0;
    bool m_hovered = false;
    bool m_pressed = false;
    QTimer m_hoverTimer;
    std::array<TColor, kGlowSteps> m_glow{};
};
