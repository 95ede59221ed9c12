/*
 * Implements the self-drawn button. Setters store a property and request a repaint. ComputeColours
 * derives the frame, face and glow colours from BorderColor. PaintBuffer renders the whole face
 * into an off-screen image, which paintEvent then copies to the widget. A left-button press
 * followed by a release inside the button calls Click, and Enter, Return and Space call it too.
 * The hover timer repaints so the glow follows the pointer. The repeat timer emits OnDepressed
 * while a Reclicking button is held.
 */
#include "controls/NuButton2.h"

#include <algorithm>

#include <QCursor>
#include <QDialog>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPolygon>
#include <QRegion>

#include "controls/QtHelpers.h"

TNuButton2::TNuButton2(QWidget* parent) : QWidget(parent)
{
    setFocusPolicy(Qt::StrongFocus);
    setMouseTracking(true);
    // Opaque painting is possible because PaintBuffer fills every pixel before drawing anything on
    // top.
    setAttribute(Qt::WA_OpaquePaintEvent);
    setCursor(Qt::PointingHandCursor);
    QFont f = font();
    f.setPixelSize(16);
    setFont(f);
    resize(128, 48);

    // The interval is read again at each press, so later changes to ReclickInterval take effect.
    m_repeatTimer.setInterval(ReclickInterval);
    connect(&m_repeatTimer, &QTimer::timeout, this, &TNuButton2::OnDepressed);
    m_hoverTimer.setInterval(kHoverInterval);
    // qOverload selects the argument-free update() among QWidget's overloads.
    connect(&m_hoverTimer, &QTimer::timeout, this, qOverload<>(&QWidget::update));
    // The colour set exists before the first paint, with no hue shift.
    ComputeColours(0);
}

TNuButton2::~TNuButton2() = default;

void TNuButton2::SetCaption(const QString& value)
{
    if (value == m_caption)
        return;
    m_caption = value;
    update();
}

void TNuButton2::SetEnabled(bool value)
{
    if (value == isEnabled())
        return;
    // setEnabled raises an EnabledChange event; changeEvent then recomputes the colours and the
    // cursor.
    setEnabled(value);
}

void TNuButton2::SetFontColor(const QColor& value)
{
    m_fontColor = value;
    update();
}

TColor TNuButton2::Color() const
{
    // While ParentColor is on, the background follows the colour of the parent's background role.
    // Without a parent, m_color is used instead.
    if (m_parentColor && parentWidget())
        return FromQColor(parentWidget()->palette().color(parentWidget()->backgroundRole()));
    return m_color;
}

void TNuButton2::SetColor(TColor value)
{
    m_color = value;
    // Choosing an explicit colour turns ParentColor off; otherwise the new colour would never
    // show.
    m_parentColor = false;
    update();
}

void TNuButton2::SetParentColor(bool value)
{
    m_parentColor = value;
    update();
}

void TNuButton2::SetDown(bool value)
{
    if (value == m_down)
        return;
    m_down = value;
    // A down button shows the complementary hue by turning the hue 180 degrees.
    ComputeColours(value ? 180 : 0);
    update();
}

// Changing the base colour shows the normal hue again, also while Down.
void TNuButton2::SetBorderColor(TColor value)
{
    if (value == m_borderColor)
        return;
    m_borderColor = value;
    ComputeColours(0);
    update();
}

void TNuButton2::SetBorderWidth(int value)
{
    if (value == m_borderWidth)
        return;
    m_borderWidth = value;
    // This is half the pen width, rounded up; width 3 gives 2. The frame polygon's vertices sit
    // this far inside, so the pen, which is centred on the edge, stays within the widget.
    m_halfBorder = (value + 1) / 2;
    update();
}

void TNuButton2::SetIndentSize(int value)
{
    if (value == m_indentSize)
        return;
    m_indentSize = value;
    update();
}

void TNuButton2::SetBarSize(int value)
{
    if (value == m_barSize)
        return;
    m_barSize = value;
    update();
}

// Frame, face and glow share the hue and saturation of BorderColor (turned by
// hueShift; grey while disabled). With L₀ its lightness: frame L₀, face 0.2·L₀,
// hovered face 0.4·L₀, and the glow steps up from 0.4·L₀ by (i/96 + 1)·0.0025
// per step, so Glow[95] is 0.4·L₀ + 0.0025 and Glow[0] 0.4·L₀ + 0.35875 (at most 1).
void TNuButton2::ComputeColours(int hueShift)
{
    THSL hsl = RGBToHSL(TColorToRGB(m_borderColor));
    // The hue is rounded to whole degrees before it is turned; for example, 350 + 180 = 530 wraps
    // to 170.
    hsl.H = (RoundEven(hsl.H) + hueShift) % 360;
    if (!isEnabled())
        hsl.S = 0;
    m_frameColour = HSLToTColor(hsl);
    hsl.L = 0.2 * hsl.L;
    m_faceColour = HSLToTColor(hsl);
    hsl.L = 2 * hsl.L;
    m_hoverFaceColour = HSLToTColor(hsl);
    for (int i = 0; i < kGlowSteps; ++i) {
        // The lightness builds up from step to step, because each step adds to the previous one.
        hsl.L = std::min(hsl.L + (i / 96.0 + 1) * 0.0025, 1.0);
        // Entries are stored from the end, so the smallest circle drawn in PaintBuffer gets the
        // lightest colour.
        m_glow[kGlowSteps - 1 - i] = HSLToTColor(hsl);
    }
}

void TNuButton2::PaintBuffer()
{
    // The buffer is reallocated only when the size has changed; otherwise it is painted over in
    // place.
    if (m_buffer.size() != size())
        m_buffer = QImage(size(), QImage::Format_RGB32);
    const int w = width();
    const int h = height();
    const int hb = m_halfBorder;
    const int bw = m_borderWidth;
    QPainter p(&m_buffer);
    p.fillRect(rect(), ToQColor(Color()));

    // Focus and hover light the face in the same way.
    const TColor face = (hasFocus() || m_hovered) ? m_hoverFaceColour : m_faceColour;
    QPen framePen(ToQColor(m_frameColour), bw);
    framePen.setJoinStyle(Qt::MiterJoin);
    // With a zero border width no frame is stroked, since a QPen of width 0 would still draw a
    // one-pixel cosmetic line.
    p.setPen(bw > 0 ? framePen : QPen(Qt::NoPen));
    p.setBrush(ToQColor(face));
    // The outline is a pentagon: the top and right edges, then the bottom edge as far as
    // IndentSize, then a diagonal cut to the left edge at IndentSize above the bottom.
    p.drawPolygon(QPolygon({QPoint(hb, hb), QPoint(w - hb, hb), QPoint(w - hb, h - hb), QPoint(m_indentSize, h - hb),
                            QPoint(hb, h - m_indentSize)}));
    // The bar is painted after the frame, so it covers the frame's top edge across the full width.
    p.fillRect(0, 0, w, m_barSize, ToQColor(m_frameColour));

    // The glow and the caption stay inside the frame, below the bar.
    const QRegion inside =
        QRegion(QRect(QPoint(bw, m_barSize), QPoint(w - bw - 1, h - bw - 1))) &
        QRegion(QPolygon({QPoint(bw, m_barSize), QPoint(w - bw, m_barSize), QPoint(w - bw, h - bw),
                          QPoint(m_indentSize + 1, h - bw), QPoint(bw, h - m_indentSize)}));
    p.setClipRegion(inside);
    if (m_hovered && isEnabled()) {
        // Smaller, lighter circles cover the larger ones: brightest at the pointer.
        const QPoint centre = mapFromGlobal(QCursor::pos());
        // The radius runs from 95 down to 0, and each smaller, lighter disc is drawn over the
        // larger ones.
        for (int r = kGlowSteps - 1; r >= 0; --r) {
            const QColor c = ToQColor(m_glow[r]);
            p.setPen(c);
            p.setBrush(c);
            // drawEllipse takes the bounding box, so r acts as the radius: r = 10 gives a 20 × 20
            // box centred on the pointer.
            p.drawEllipse(QRect(centre.x() - r, centre.y() - r, 2 * r, 2 * r));
        }
    }
    p.setFont(font());
    p.setPen(m_fontColor);
    const QFontMetrics metrics(font());
    // The caption is centred horizontally. The baseline is the top of a vertically centred text
    // box plus the font's ascent.
    p.drawText((w - metrics.horizontalAdvance(m_caption)) / 2, (h - metrics.height()) / 2 + metrics.ascent(),
               m_caption);
}

void TNuButton2::paintEvent(QPaintEvent*)
{
    PaintBuffer();
    QPainter(this).drawImage(0, 0, m_buffer);
}

void TNuButton2::resizeEvent(QResizeEvent*)
{
    // A resize always allocates a fresh buffer of the new size.
    m_buffer = QImage(size(), QImage::Format_RGB32);
}

void TNuButton2::Click()
{
    if (!isEnabled())
        return;
    emit OnClick();
    // window() is the top-level widget, and only a QDialog receives the modal result.
    if (auto* dialog = qobject_cast<QDialog*>(window())) {
        // A zero result keeps the dialog open, as it means "no result yet".
        if (ModalResult != 0)
            dialog->done(ModalResult);
        else
            dialog->setResult(0);
    }
}

void TNuButton2::mousePressEvent(QMouseEvent* event)
{
    QWidget::mousePressEvent(event);
    if (!isEnabled())
        return;
    // Only a left-button press counts, so a right or middle press followed by a release never
    // clicks.
    m_pressed = event->button() == Qt::LeftButton;
    // With the StrongFocus set in the constructor, a press takes the focus.
    if (focusPolicy() & Qt::ClickFocus)
        setFocus(Qt::MouseFocusReason);
    if (Reclicking) {
        m_repeatTimer.setInterval(ReclickInterval);
        m_repeatTimer.start();
    }
}

void TNuButton2::mouseReleaseEvent(QMouseEvent* event)
{
    QWidget::mouseReleaseEvent(event);
    m_repeatTimer.stop();
    // A press dragged off the button and released outside it does not click.
    const bool click = m_pressed && event->button() == Qt::LeftButton && rect().contains(event->position().toPoint());
    m_pressed = false;
    if (click)
        Click();
}

void TNuButton2::mouseMoveEvent(QMouseEvent* event)
{
    QWidget::mouseMoveEvent(event);
    // Only the first move after entering starts hovering, so further moves do not restart the
    // timer.
    if (isEnabled() && !m_hovered) {
        m_hovered = true;
        update();
        // From now on the timer repaints every kHoverInterval milliseconds, so the glow tracks the
        // pointer.
        m_hoverTimer.start();
    }
}

void TNuButton2::leaveEvent(QEvent* event)
{
    QWidget::leaveEvent(event);
    m_hoverTimer.stop();
    m_hovered = false;
    update();
}

void TNuButton2::keyPressEvent(QKeyEvent* event)
{
    switch (event->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Space:
        // The key is accepted so the parent does not handle it again.
        event->accept();
        Click();
        break;
    default:
        // Escape and the rest go on to the form.
        event->ignore();
        break;
    }
}

void TNuButton2::focusInEvent(QFocusEvent* event)
{
    QWidget::focusInEvent(event);
    // Focus changes the face colour, so both focus events repaint.
    update();
}

void TNuButton2::focusOutEvent(QFocusEvent* event)
{
    QWidget::focusOutEvent(event);
    update();
}

void TNuButton2::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::EnabledChange) {
        // Recomputing with no hue shift greys the colours while disabled and also clears the
        // turned hue of a down button.
        ComputeColours(0);
        setCursor(isEnabled() ? Qt::PointingHandCursor : Qt::ForbiddenCursor);
        if (!isEnabled()) {
            m_hoverTimer.stop();
            // A disabled button neither keeps glowing nor keeps repeating.
            m_repeatTimer.stop();
        }
        update();
    }
    QWidget::changeEvent(event);
}
