#include "controls/BlinkLabel.h"

TBlinkLabel::TBlinkLabel(QWidget* parent) : QLabel(parent)
{
    m_timer.setInterval(1000);
    connect(&m_timer, &QTimer::timeout, this, [this] { setVisible(!isVisible()); });
}

void TBlinkLabel::SetBlink(bool value)
{
    if (value)
        m_timer.start();
    else
        m_timer.stop();
}
