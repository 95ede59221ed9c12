#include "main/DemoLabel.h"

#include <QMouseEvent>

TDemoLabel::TDemoLabel(const QString& text, QWidget* parent) : QLabel(text, parent)
{
    setObjectName(QStringLiteral("stDemo"));
    // Moves without a button held count too: resting the mouse on the label
    // is what keeps it from vanishing.
    setMouseTracking(true);
}

void TDemoLabel::mouseReleaseEvent(QMouseEvent* event)
{
    // A click is a press and a release over the label with the left button.
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
        emit Click();
    QLabel::mouseReleaseEvent(event);
}

void TDemoLabel::mouseMoveEvent(QMouseEvent* event)
{
    emit MouseMove();
    QLabel::mouseMoveEvent(event);
}

void TDemoLabel::leaveEvent(QEvent* event)
{
    emit MouseLeave();
    QLabel::leaveEvent(event);
}
