#pragma once

// The demo label and demo mode, the About box and the user guide. The label
// "Click here to start the demo mode." sits at the bottom left of the view
// until the first command, the first mouse press on the view or a countdown
// hides it; it never comes back. The countdown starts at the third mouse move
// over the view, stops while the mouse rests on the label and starts afresh
// when it leaves.

#include <QObject>

class TMainShell;
struct TMainParts;

class TMainDemo : public QObject {
    Q_OBJECT

public:
    // A child of the main window; makes the label over the view and its
    // countdown (parts.Demo, parts.DemoAdTimer).
    TMainDemo(TMainShell& main, TMainParts& parts);

    // The action list's handler, run before every command: only the first
    // command hides the label (the handler is detached then).
    void ActionList1Execute();
    // "Demo mode", "About..." and "User guide".
    void aDemoModeExecute();
    void aAboutExecute();
    void aUserGuideExecute();

protected:
    // Keeps the label at its place as the client area changes size.
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void CreateLabel();
    void HideDemoLabel();
    void stDemoClick();
    void stDemoMouseMove();
    void stDemoMouseLeave();
    void VisualizationControl3D1MouseDown();
    void VisualizationControl3D1MouseMove();
    void DemoAdTimerTimer();

    TMainShell& m_main;
    TMainParts& m_parts;
    // The list-wide handler and the view's mouse handlers of the label; each
    // runs once (the move handler at the third move) and is then detached.
    bool m_onActionListExecute = true;
    QMetaObject::Connection m_viewMouseDown;
    QMetaObject::Connection m_viewMouseMove;
    int m_demoMouseMoves = 0;
};
