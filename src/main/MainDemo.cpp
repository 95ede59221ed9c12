// The demo label and demo mode, the About box and the user guide.

#include <QAction>
#include <QTimer>

#include "dialogs/AboutBox.h"
#include "dialogs/UserGuide.h"
#include "main/DemoLabel.h"
#include "main/MainWindow.h"

void TmainFrm::HideDemoLabel()
{
    m_parts.Demo->hide();
    Redraw();
}

void TmainFrm::ActionList1Execute()
{
    HideDemoLabel();
}

void TmainFrm::stDemoClick()
{
    HideDemoLabel();
    (*m_parts.Actions)[TMainAction::DemoMode].trigger();
}

void TmainFrm::stDemoMouseMove()
{
    m_parts.DemoAdTimer->stop();
}

void TmainFrm::stDemoMouseLeave()
{
    // Only while the label is still there: a hidden label never comes back.
    if (m_parts.Demo->isVisibleTo(this))
        m_parts.DemoAdTimer->start();
}

void TmainFrm::DemoAdTimerTimer()
{
    m_parts.DemoAdTimer->stop();
    HideDemoLabel();
}

void TmainFrm::VisualizationControl3D1MouseDown()
{
    HideDemoLabel();
    disconnect(m_viewMouseDown);
}

void TmainFrm::VisualizationControl3D1MouseMove()
{
    ++m_demoMouseMoves;
    if (m_demoMouseMoves > 2) {
        m_parts.DemoAdTimer->start();
        disconnect(m_viewMouseMove);
    }
}

void TmainFrm::aDemoModeExecute()
{
    using A = TMainAction;
    const TMainActions& actions = *m_parts.Actions;
    UpdateActions();
    if (actions[A::StatusBar].isChecked())
        actions[A::StatusBar].trigger();
    if (!actions[A::Fullscreen].isChecked())
        actions[A::Fullscreen].trigger();
    if (!actions[A::ColouredLines].isChecked())
        actions[A::ColouredLines].trigger();
    if (!actions[A::AutoRotate].isChecked())
        actions[A::AutoRotate].trigger();
    actions[A::Play].trigger();
}

void TmainFrm::aAboutExecute()
{
    ShowAboutBox(this);
}

void TmainFrm::aUserGuideExecute()
{
    OpenUserGuide(this);
}
