// The demo label and the demo mode.

#include <QLabel>
#include <QMouseEvent>
#include <QStatusBar>
#include <gtest/gtest.h>

#include "MainTestSupport.h"
#include "recording/MainScene.h"
#include "view3d/VisualizationControl3D.h"

namespace {

// Finds the demo label by its object name; the result is nullptr if there is none.
QLabel* DemoLabel(const TmainFrm& window)
{
    return window.findChild<QLabel*>(QStringLiteral("stDemo"));
}

// Sends a synthetic mouse event at the widget's centre: moves carry no button, presses use the
// right button.
void SendMouse(QWidget* widget, QEvent::Type type)
{
    const QPointF at(widget->width() / 2.0, widget->height() / 2.0);
    const Qt::MouseButton button = type == QEvent::MouseMove ? Qt::NoButton : Qt::RightButton;
    // The global position is mapped from the same local point, so the two agree.
    QMouseEvent event(type, at, widget->mapToGlobal(at), button, button, Qt::NoModifier);
    QApplication::sendEvent(widget, &event);
}

// Lets the countdown run out now instead of after its 5 s.
void EndCountdown(TmainFrm& window)
{
    QTimer* countdown = FindTimer(window, "DemoAdTimer");
    // An interval of 0 fires on the next pass of the event loop. The wait below spins the loop
    // until the countdown is no longer active, which happens once it has fired.
    countdown->start(0);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !countdown->isActive(); }, 5000));
}

// Checks each part of the demo state: status bar hidden, full screen, coloured lines, rotation,
// animation running with the ball, and the label gone.
void ExpectDemoState(TmainFrm& window, const std::string& from)
{
    EXPECT_TRUE(window.statusBar()->isHidden()) << from;
    EXPECT_TRUE(window.isFullScreen()) << from;
    EXPECT_TRUE(window.Model().Scene.ColouredLines) << from;
    EXPECT_TRUE(FindAction(window, "aAutoRotate")->isChecked()) << from;
    EXPECT_TRUE(window.Model().Playback.Playing) << from;
    EXPECT_TRUE(FindTimer(window, "AnimationTimer")->isActive()) << from;
    EXPECT_EQ(TMainSceneJobs(window.View().DrawJobs).Ball().Kind, di3Sphere) << from;
    EXPECT_TRUE(DemoLabel(window)->isHidden()) << from;
}

// Each start gets a fresh window. The third one turns options on beforehand, to show that demo
// mode sets them rather than toggling them.
TEST(DemoMode, BringsEveryOptionToTheDemoStateWhateverItWas)
{
    const struct {
        const char* Name;
        std::vector<const char*> Before;  // actions run first
    } starts[] = {
        {"the start state", {}},
        {"status bar shown", {"aStatusBar"}},
        {"already full screen, coloured and rotating", {"aFullscreen", "aColouredLines", "aAutoRotate"}},
    };
    for (const auto& start : starts) {
        const auto window = StartedMainWindow();
        for (const char* action : start.Before)
            Trigger(*window, action);
        Trigger(*window, "aDemoMode");
        ExpectDemoState(*window, start.Name);
    }
}

TEST(DemoMode, TheLabelShowsAtStartAndItsClickStartsTheDemo)
{
    const auto window = StartedMainWindow();
    QLabel* label = DemoLabel(*window);
    ASSERT_NE(label, nullptr);
    EXPECT_TRUE(label->isVisible());
    EXPECT_EQ(label->text(), "Click here to start the demo mode.");
    // The label's expected place and height in a freshly started window.
    EXPECT_EQ(label->x(), 8);
    EXPECT_EQ(label->y(), 668);
    EXPECT_EQ(label->height(), 17);
    QTest::mouseClick(label, Qt::LeftButton);
    ExpectDemoState(*window, "a click on the label");
}

TEST(DemoMode, TheLabelGoesAtTheFirstCommandOrMousePressAndNeverReturns)
{
    const struct {
        const char* Name;
        std::function<void(TmainFrm&)> Do;
    } ways[] = {
        {"a command", [](TmainFrm& w) { Trigger(w, "aRepaint"); }},
        {"a key", [](TmainFrm& w) { QTest::keyClick(&w, Qt::Key_T, Qt::ControlModifier); }},
        {"a mouse press on the view", [](TmainFrm& w) { SendMouse(&w.View(), QEvent::MouseButtonPress); }},
        {"the countdown", [](TmainFrm& w) { EndCountdown(w); }},
    };
    for (const auto& way : ways) {
        const auto window = StartedMainWindow();
        // The window must be active before the key click, so the key reaches it.
        ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
        ASSERT_TRUE(DemoLabel(*window)->isVisible()) << way.Name;
        way.Do(*window);
        EXPECT_TRUE(DemoLabel(*window)->isHidden()) << way.Name;
        // Leaving where the label was does not bring it back.
        QEvent leave(QEvent::Leave);
        QApplication::sendEvent(DemoLabel(*window), &leave);
        Trigger(*window, "aRepaint");
        EXPECT_TRUE(DemoLabel(*window)->isHidden()) << way.Name;
    }
}

TEST(DemoMode, TheCountdownStartsAtTheThirdMoveOverTheViewAndStopsOverTheLabel)
{
    const auto window = StartedMainWindow();
    QTimer* countdown = FindTimer(*window, "DemoAdTimer");
    // Two moves over the view leave the countdown idle; the third starts it.
    SendMouse(&window->View(), QEvent::MouseMove);
    SendMouse(&window->View(), QEvent::MouseMove);
    EXPECT_FALSE(countdown->isActive());
    SendMouse(&window->View(), QEvent::MouseMove);
    EXPECT_TRUE(countdown->isActive());

    // Resting on the label stops it; leaving the label starts it afresh.
    SendMouse(DemoLabel(*window), QEvent::MouseMove);
    EXPECT_FALSE(countdown->isActive());
    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(DemoLabel(*window), &leave);
    EXPECT_TRUE(countdown->isActive());
    // The restarted countdown runs its full 5000 ms.
    EXPECT_EQ(countdown->interval(), 5000);
    EndCountdown(*window);
    EXPECT_FALSE(countdown->isActive());
    EXPECT_TRUE(DemoLabel(*window)->isHidden());
}

}  // namespace
