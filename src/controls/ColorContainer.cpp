#include "controls/ColorContainer.h"

#include <QMouseEvent>
#include <QPainter>

#include "common/ColorText.h"
#include "controls/QtHelpers.h"

TColorContainer::TColorContainer(QWidget* parent) : QWidget(parent)
{
    setAttribute(Qt::WA_OpaquePaintEvent);
}

void TColorContainer::SetColor(TColor value)
{
    if (value == m_color)
        return;
    m_color = value;
    update();
}

void TColorContainer::SetBorderColor(TColor value)
{
    if (value == m_borderColor)
        return;
    m_borderColor = value;
    update();
}

void TColorContainer::SetStyle(TColorContainerStyle value)
{
    if (value == m_style)
        return;
    m_style = value;
    update();
}

void TColorContainer::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    if (m_style == ccsSimple) {
        p.fillRect(rect(), ToQColor(m_color));
        return;
    }
    const QWidget* form = window();
    const QColor formColor = form->palette().color(form->backgroundRole());
    const int w = width();
    const int h = height();
    p.setPen(ToQColor(m_borderColor));
    p.setBrush(formColor);
    p.drawRect(0, 0, w - 1, h - 1);
    p.fillRect(QRect(QPoint(w - 32, h / 2 - 8), QPoint(w - 17, h / 2 + 7)), ToQColor(m_color));
    const QFontMetrics metrics(font());
    p.setPen(IsDarkColor(FromQColor(formColor)) ? Qt::white : Qt::black);
    p.drawText(16, (h - metrics.height()) / 2 + metrics.ascent(), QString::fromStdString(TColorToHex(m_color)));
}

void TColorContainer::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
        emit OnClick();
}

void TColorContainer::mouseDoubleClickEvent(QMouseEvent*)
{
    emit OnDblClick();
}
