#pragma once

#include <QLabel>
#include <QTimer>

// A label that, while Blink is on, shows and hides itself every Interval ms.
class TBlinkLabel : public QLabel {
    Q_OBJECT

public:
    explicit TBlinkLabel(QWidget* parent = nullptr);

    bool Blink() const { return m_timer.isActive(); }
    void SetBlink(bool value);
    int Interval() const { return m_timer.interval(); }
    void SetInterval(int value) { m_timer.setInterval(value); }

private:
    QTimer m_timer;
};
