#pragma once

#include <QLabel>

// The label that invites the user to the demo mode. It reports a click, every
// mouse move over it and the mouse leaving it; the main window decides what
// each means.
class TDemoLabel : public QLabel {
    Q_OBJECT

public:
    explicit TDemoLabel(const QString& text, QWidget* parent = nullptr);

signals:
    void Click();
    void MouseMove();
    void MouseLeave();

protected:
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void leaveEvent(QEvent* event) override;
};
