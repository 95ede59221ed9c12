// The demo label and demo mode, the About box and the user guide.

#include <QAction>
#include <QTimer>

#include "dialogs/AboutBox.h"
#include "dialogs/UserGuide.h"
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
    (*ActionList1)[TMainAction::DemoMode].trigger();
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
    disconnect(m_viewMouseDown);
}

void TmainFrm::VisualizationControl3D1MouseMove()
{
    ++m_demoMouseMoves;
    if (m_demoMouseMoves > 2) {
        DemoAdTimer->start();
        disconnect(m_viewMouseMove);
    }
}

void TmainFrm::aDemoModeExecute()
{
    using A = TMainAction;
    const TMainActions& actions = *ActionList1;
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
