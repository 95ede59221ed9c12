// The demo label and demo mode, and the About box.

#include <QAction>
#include <QTimer>

#include "dialogs/AboutBox.h"
#include "main/DemoLabel.h"
#include "main/MainWindow.h"

void TmainFrm::HideDemoLabel()
{
    stDemo->hide();
    Redraw();
}

void TmainFrm::ActionList1Execute()
{
    HideDemoLabel();
}

void TmainFrm::stDemoClick()
{
    HideDemoLabel();
    Action("aDemoMode")->trigger();
}

void TmainFrm::stDemoMouseMove()
{
    DemoAdTimer->stop();
}

void TmainFrm::stDemoMouseLeave()
{
    // Only while the label is still there: a hidden label never comes back.
    if (stDemo->isVisibleTo(this))
        DemoAdTimer->start();
}

void TmainFrm::DemoAdTimerTimer()
{
    DemoAdTimer->stop();
    HideDemoLabel();
}

void TmainFrm::VisualizationControl3D1MouseDown()
{
    HideDemoLabel();
    disconnect(m_ViewMouseDown);
}

void TmainFrm::VisualizationControl3D1MouseMove()
{
    ++m_DemoMouseMoves;
    if (m_DemoMouseMoves > 2) {
        DemoAdTimer->start();
        disconnect(m_ViewMouseMove);
    }
}

void TmainFrm::aDemoModeExecute()
{
    UpdateActions();
    if (Action("aStatusBar")->isChecked())
        Action("aStatusBar")->trigger();
    if (!Action("aFullscreen")->isChecked())
        Action("aFullscreen")->trigger();
    if (!Action("aColouredLines")->isChecked())
        Action("aColouredLines")->trigger();
    if (!Action("aAutoRotate")->isChecked())
        Action("aAutoRotate")->trigger();
    Action("aPlay")->trigger();
}

void TmainFrm::aAboutExecute()
{
    ShowAboutBox(this);
}
