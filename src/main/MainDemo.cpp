/*
 * Sets up the demo label and its countdown, and runs demo mode by triggering the window's actions.
 * The constructor builds the label inside the client area and hooks the view's mouse press and
 * move signals. It also creates a repeating timer whose timeout hides the label. Every way of
 * hiding the label goes through HideDemoLabel, which also redraws the scene. The event filter on
 * the client area places the label whenever the area is resized. Handlers that should run once
 * detach themselves through the stored connections or the flag.
 */
#include "main/MainDemo.h"

#include <QAction>
#include <QEvent>
#include <QMouseEvent>
#include <QTimer>
#include <algorithm>
#include <utility>

#include "dialogs/AboutBox.h"
#include "dialogs/UserGuide.h"
#include "main/DemoLabel.h"
#include "main/MainActions.h"
#include "main/MainParts.h"
#include "main/MainShell.h"
#include "main/VortiqApplication.h"
#include "main/WindowScene.h"
#include "view3d/VisualizationControl3D.h"

namespace {

// The label sits 8 pixels from the left and 42 from the bottom of the client
// area (at y = 668 in the window's first 710 pixels).
constexpr int kDemoLeft = 8;
constexpr int kDemoBottomOffset = 42;
// Five seconds, since QTimer intervals are in milliseconds.
constexpr int kDemoAdInterval = 5000;

}  // namespace

TMainDemo::TMainDemo(TMainShell& main, TMainParts& parts) : QObject(&main), m_main(main), m_parts(parts)
{
    CreateLabel();
    // The connections are kept so that each handler can detach itself after it has done its work.
    m_viewMouseDown = connect(m_parts.View, &TVisualizationControl3D::OnMouseDown, this,
                              &TMainDemo::VisualizationControl3D1MouseDown);
    m_viewMouseMove = connect(m_parts.View, &TVisualizationControl3D::OnMouseMove, this,
                              &TMainDemo::VisualizationControl3D1MouseMove);

    m_parts.DemoAdTimer = new QTimer(this);
    m_parts.DemoAdTimer->setObjectName(QStringLiteral("DemoAdTimer"));
    m_parts.DemoAdTimer->setInterval(kDemoAdInterval);
    connect(m_parts.DemoAdTimer, &QTimer::timeout, this, [this] {
        // Errors are caught here so they never leave the timer's slot; they are shown in an error
        // box instead.
        try {
            DemoAdTimerTimer();
        } catch (const std::exception& error) {
            ShowErrorBox(&m_main, ErrorText(error));
        }
    });
}

void TMainDemo::CreateLabel()
{
    // As a child of the client area, the label is placed in that area's coordinates.
    m_parts.Demo = new TDemoLabel(QStringLiteral("Click here to start the demo mode."), m_parts.ClientArea);
    QPalette blue = m_parts.Demo->palette();
    blue.setColor(QPalette::Window, QColor(0, 0, 255));
    blue.setColor(QPalette::WindowText, Qt::white);
    m_parts.Demo->setPalette(blue);
    m_parts.Demo->setAutoFillBackground(true);
    QFont bold = m_parts.Demo->font();
    bold.setBold(true);
    bold.setPointSize(8);
    m_parts.Demo->setFont(bold);
    m_parts.Demo->setFrameStyle(QFrame::Panel | QFrame::Raised);
    m_parts.Demo->setAlignment(Qt::AlignCenter);
    // At least 183 by 17 pixels, and wider when the text needs it.
    m_parts.Demo->resize(std::max(183, m_parts.Demo->sizeHint().width()), 17);
    m_parts.Demo->raise();
    // The label gets its place only from resize events that the filter sees.
    m_parts.ClientArea->installEventFilter(this);
    connect(m_parts.Demo, &TDemoLabel::Click, this, &TMainDemo::stDemoClick);
    connect(m_parts.Demo, &TDemoLabel::MouseMove, this, &TMainDemo::stDemoMouseMove);
    connect(m_parts.Demo, &TDemoLabel::MouseLeave, this, &TMainDemo::stDemoMouseLeave);
}

bool TMainDemo::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_parts.ClientArea && event->type() == QEvent::Resize)
        m_parts.Demo->move(kDemoLeft, m_parts.ClientArea->height() - kDemoBottomOffset);
    // The event is always passed on; the filter never consumes anything.
    return QObject::eventFilter(watched, event);
}

void TMainDemo::HideDemoLabel()
{
    m_parts.Demo->hide();
    m_parts.Scene->Redraw();
}

void TMainDemo::ActionList1Execute()
{
    // std::exchange returns the old flag and clears it, so only the first command hides the label.
    if (std::exchange(m_onActionListExecute, false))
        HideDemoLabel();
}

void TMainDemo::stDemoClick()
{
    HideDemoLabel();
    (*m_parts.Actions)[TMainAction::DemoMode].trigger();
}

void TMainDemo::stDemoMouseMove()
{
    // The countdown pauses while the mouse is over the label.
    m_parts.DemoAdTimer->stop();
}

void TMainDemo::stDemoMouseLeave()
{
    // Only while the label is still there: a hidden label never comes back.
    if (m_parts.Demo->isVisibleTo(&m_main))
        m_parts.DemoAdTimer->start();
}

void TMainDemo::DemoAdTimerTimer()
{
    // The timer repeats, so it is stopped to make it fire only once.
    m_parts.DemoAdTimer->stop();
    HideDemoLabel();
}

void TMainDemo::VisualizationControl3D1MouseDown()
{
    HideDemoLabel();
    // Later presses on the view no longer hide the label or redraw.
    disconnect(m_viewMouseDown);
}

void TMainDemo::VisualizationControl3D1MouseMove()
{
    ++m_demoMouseMoves;
    // The first two moves are ignored; the third starts the countdown and detaches this handler.
    if (m_demoMouseMoves > 2) {
        m_parts.DemoAdTimer->start();
        disconnect(m_viewMouseMove);
    }
}

void TMainDemo::aDemoModeExecute()
{
    using A = TMainAction;
    const TMainActions& actions = *m_parts.Actions;
    // Actions are updated first so their checked states match the model before they are read.
    m_main.UpdateActions();
    // Each toggle is triggered only when its state differs from the demo's, so running demo mode
    // twice changes nothing back.
    if (actions[A::StatusBar].isChecked())
        actions[A::StatusBar].trigger();
    if (!actions[A::Fullscreen].isChecked())
        actions[A::Fullscreen].trigger();
    if (!actions[A::ColouredLines].isChecked())
        actions[A::ColouredLines].trigger();
    if (!actions[A::AutoRotate].isChecked())
        actions[A::AutoRotate].trigger();
    // Play is triggered every time, even when already playing.
    actions[A::Play].trigger();
}

void TMainDemo::aAboutExecute()
{
    ShowAboutBox(&m_main);
}

void TMainDemo::aUserGuideExecute()
{
    OpenUserGuide(&m_main);
}
