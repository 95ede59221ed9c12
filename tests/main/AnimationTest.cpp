// The ball animation: the Play/Pause/Stop states, the tick's index arithmetic,
// rotation, and the boxes of the "Animate" menu.

#include <QLabel>
#include <gtest/gtest.h>

#include "MainTestSupport.h"
#include "controls/QtHelpers.h"
#include "dialogs/ParametersDialog.h"
#include "recording/MainScene.h"
#include "view3d/VisualizationControl3D.h"

namespace {

// One started main window is shared by every test of the suite, so whatever one test leaves set
// reaches the next. SetUp resets the playback, and tests restore any box value they changed.
class Animation : public testing::Test {
protected:
    // release() hands the window to the raw static pointer; TearDownTestSuite is where it is
    // deleted.
    static void SetUpTestSuite() { s_window = StartedMainWindow().release(); }
    static void TearDownTestSuite()
    {
        delete s_window;
        s_window = nullptr;
    }
    void SetUp() override
    {
        ASSERT_NE(s_window, nullptr);
        // Every test starts stopped, forwards, at the first point.
        Trigger(window(), "aPlay");
        // Play then Stop brings the shared window to the stopped state, whether the last test left
        // it running, paused or already stopped. As the state table test shows, Stop also puts
        // FrameIndex back to 0.
        Trigger(window(), "aStop");
        // aReverse toggles the direction, so it is only triggered when a previous test left the
        // direction at -1.
        if (window().Model().Playback.Direction == -1)
            Trigger(window(), "aReverse");
    }

    static TmainFrm& window() { return *s_window; }
    // Returns a reference into the view's draw jobs, so later reads see the ball as it is then,
    // without fetching it again.
    static const TDrawJob3D& ball() { return TMainSceneJobs(window().View().DrawJobs).Ball(); }
    // Answers the Go to frame box with index, then checks that the box was answered and that
    // FrameIndex took the value.
    static void GoTo(int index)
    {
        // The answer is queued before the action runs, so it is there when the modal box opens.
        TModalAnswers answers({TypeIntoBox(QString::number(index))});
        Trigger(window(), "aGoto");
        ASSERT_TRUE(answers.AllAnswered());
        ASSERT_EQ(window().Model().Scene.FrameIndex, index);
    }
    // Copies the first three coordinates of the curve point at index into the same TNuRArray form
    // as the ball's Vector1, so the two compare directly. The index must lie within
    // Points.Vectors.
    static TNuRArray PointAt(int index)
    {
        const std::span<const TNuR> p = window().Model().Points.Vectors[static_cast<std::size_t>(index)];
        return {p[0], p[1], p[2]};
    }

    static inline TmainFrm* s_window = nullptr;
};

// Each step triggers its action, or none for the first check, and then compares six flags.
// Example: from running, aPause gives paused (Playing stays true, the timer stops, Pause is
// checked, Play unchecked), and a second aPause resumes.
TEST_F(Animation, PlayPauseStopStateTable)
{
    struct TState {
        bool Playing, Running, PauseChecked, PauseEnabled, StopEnabled, PlayChecked;
    };
    // Playing stays true while paused; only Running, the timer, tells paused from running.
    const TState stopped{false, false, false, false, false, false};
    const TState running{true, true, false, true, true, true};
    const TState paused{true, false, true, true, true, false};
    const struct {
        const char* Action;  // nullptr: the state right now
        TState Expected;
    } steps[] = {
        {nullptr, stopped}, {"aPause", stopped},  // disabled while stopped
        {"aPlay", running}, {"aPause", paused},   {"aPause", running}, {"aPause", paused},
        {"aPlay", running},  // Play while paused resumes
        {"aStop", stopped}, {"aStop", stopped},   {"aPlay", running},  {"aStop", stopped},
    };
    for (const auto& step : steps) {
        if (step.Action)
            Trigger(window(), step.Action);
        const std::string at = step.Action ? step.Action : "start";
        const TState& e = step.Expected;
        EXPECT_EQ(window().Model().Playback.Playing, e.Playing) << at;
        EXPECT_EQ(FindTimer(window(), "AnimationTimer")->isActive(), e.Running) << at;
        EXPECT_EQ(FindAction(window(), "aPause")->isChecked(), e.PauseChecked) << at;
        EXPECT_EQ(FindAction(window(), "aPause")->isEnabled(), e.PauseEnabled) << at;
        EXPECT_EQ(FindAction(window(), "aStop")->isEnabled(), e.StopEnabled) << at;
        EXPECT_EQ(FindAction(window(), "aPlay")->isChecked(), e.PlayChecked) << at;
    }
    EXPECT_EQ(window().Model().Scene.FrameIndex, 0);
    // The first Play showed the ball; a later Play leaves a hidden ball hidden.
    EXPECT_EQ(ball().Kind, di3Sphere);
    // aShowBall hides the ball. The Play and Stop that follow must not show it again.
    Trigger(window(), "aShowBall");
    EXPECT_EQ(ball().Kind, di3None);
    EXPECT_FALSE(FindAction(window(), "aShowBall")->isChecked());
    Trigger(window(), "aPlay");
    Trigger(window(), "aStop");
    EXPECT_EQ(ball().Kind, di3None);
    // Shown again, so later tests on the shared window find the ball visible.
    Trigger(window(), "aShowBall");
    EXPECT_TRUE(FindAction(window(), "aShowBall")->isChecked());
}

// Each case starts stopped and forwards at Start, may reverse, then calls the timer slot once per
// tick with a step of 10. Forwards from 99995: 99995 + 10 wraps past the last point to 5, then 15.
// Backwards from 3: 3 - 10 falls below 0, so the index is held at 0, one beep sounds and the
// direction turns to +1; the next tick gives 10. Backwards from 10: the first tick lands exactly
// on 0 with no turn; the second turns with a beep.
TEST_F(Animation, TickIndexArithmeticWrapsForwardsAndTurnsAtTheFirstPoint)
{
    const struct {
        int Start;
        bool Backwards;
        std::vector<int> Indices;     // after each tick
        std::vector<int> Beeps;       // total beeps of this case after each tick
        std::vector<int> Directions;  // after each tick
    } cases[] = {
        {99995, false, {5, 15}, {0, 0}, {1, 1}},
        {3, true, {0, 10}, {1, 1}, {1, 1}},
        {10, true, {0, 0, 10}, {0, 1, 1}, {-1, 1, 1}},
        {99999, true, {99989}, {0}, {-1}},
    };
    for (const auto& c : cases) {
        // Called again for each case, because the cases share the window and the previous case may
        // have moved or turned it.
        SetUp();
        GoTo(c.Start);
        if (c.Backwards)
            Trigger(window(), "aReverse");
        EXPECT_EQ(FindAction(window(), "aReverse")->isChecked(), c.Backwards);
        // BeepCount counts over the window's whole life, so this case's beeps are measured from
        // here.
        const int beepsBefore = window().Parts().Animation->BeepCount();
        for (std::size_t tick = 0; tick < c.Indices.size(); ++tick) {
            // Calling the slot directly runs exactly one tick at once, whether or not the timer is
            // running.
            window().AnimationTimerTimer();
            const std::string at = "from " + std::to_string(c.Start) + ", tick " + std::to_string(tick + 1);
            EXPECT_EQ(window().Model().Scene.FrameIndex, c.Indices[tick]) << at;
            EXPECT_EQ(window().Parts().Animation->BeepCount() - beepsBefore, c.Beeps[tick]) << at;
            EXPECT_EQ(window().Model().Playback.Direction, c.Directions[tick]) << at;
            EXPECT_EQ(ball().Vector1, PointAt(c.Indices[tick])) << at;
        }
        // The Reverse check is read after UpdateActions, which brings the action states in line
        // with a direction turned inside a tick.
        window().UpdateActions();
        EXPECT_EQ(FindAction(window(), "aReverse")->isChecked(), c.Directions.back() == -1);
    }
}

// Going to a frame while playing pauses: Playing stays true, the timer stops, Pause is checked.
TEST_F(Animation, GoToFrameShowsTheBallAndPausesAPlayingAnimation)
{
    Trigger(window(), "aPlay");
    GoTo(1234);
    EXPECT_EQ(ball().Kind, di3Sphere);
    EXPECT_EQ(ball().Vector1, PointAt(1234));
    EXPECT_TRUE(window().Model().Playback.Playing);
    EXPECT_FALSE(FindTimer(window(), "AnimationTimer")->isActive());
    EXPECT_TRUE(FindAction(window(), "aPause")->isChecked());

    // Stop resets the index but leaves the ball where it is until the next tick.
    Trigger(window(), "aStop");
    EXPECT_EQ(window().Model().Scene.FrameIndex, 0);
    EXPECT_EQ(ball().Vector1, PointAt(1234));
    // The tick moves from the reset index 0 by one step of 10, and only then places the ball.
    window().AnimationTimerTimer();
    EXPECT_EQ(window().Model().Scene.FrameIndex, 10);
    EXPECT_EQ(ball().Vector1, PointAt(10));
}

// In a window of its own: the parameters dialog shows beta rounded, so
// confirming it changes the curve for good.
TEST(AnimationAfterARecompute, TheBallMovesOntoTheNewCurveAtOnce)
{
    const auto window = StartedMainWindow();
    const TDrawJob3D& ball = TMainSceneJobs(window->View().DrawJobs).Ball();
    // These lambdas repeat the fixture's helpers for this test's own window. goTo does not check
    // FrameIndex, because a shorter curve can change where the index ends up.
    const auto pointAt = [&](int index) {
        const std::span<const TNuR> p = window->Model().Points.Vectors[static_cast<std::size_t>(index)];
        return TNuRArray{p[0], p[1], p[2]};
    };
    const auto goTo = [&](int index) {
        TModalAnswers answers({TypeIntoBox(QString::number(index))});
        Trigger(*window, "aGoto");
        ASSERT_TRUE(answers.AllAnswered());
    };

    // The last point of the full curve is past the end of the shorter one.
    goTo(99999);
    // aSkipInitial leaves 99001 points, so the index 99999 lies past the end and is held at 99000,
    // the last point. Toggling back keeps 99000, which exists in both curves.
    Trigger(*window, "aSkipInitial");
    ASSERT_EQ(window->Model().Points.Vectors.size(), 99001u);
    EXPECT_EQ(window->Model().Scene.FrameIndex, 99000);
    EXPECT_EQ(ball.Vector1, pointAt(99000));
    Trigger(*window, "aSkipInitial");
    EXPECT_EQ(window->Model().Scene.FrameIndex, 99000);
    EXPECT_EQ(ball.Vector1, pointAt(99000));

    // New parameters while paused, and after Stop.
    Trigger(*window, "aPlay");
    goTo(1234);
    const TNuRArray before = ball.Vector1;
    // The two answers are used in order by the two aParameters triggers: sigma 11 while paused at
    // 1234, then 12 after Stop.
    TModalAnswers answers({SetParameters(QStringLiteral("11")), SetParameters(QStringLiteral("12"))});
    Trigger(*window, "aParameters");
    EXPECT_EQ(window->Model().Scene.FrameIndex, 1234);
    EXPECT_EQ(ball.Vector1, pointAt(1234));
    // The ball is already on the recomputed point at the same index, without a tick.
    EXPECT_NE(ball.Vector1, before);
    Trigger(*window, "aStop");
    ASSERT_EQ(window->Model().Scene.FrameIndex, 0);
    Trigger(*window, "aParameters");
    EXPECT_TRUE(answers.AllAnswered());
    EXPECT_EQ(window->Model().Trajectory.Parameter("sigma"), 12);
    EXPECT_EQ(ball.Vector1, pointAt(0));
}

// Each tick adds RotSpeed / 10 to the azimuth: 1 at the default speed 10, and 2.5 at speed 25.
TEST_F(Animation, AutomaticRotationTurnsTheCameraByATenthOfTheSpeedPerTick)
{
    TVisualizationControl3D& view = window().View();
    ASSERT_FALSE(FindAction(window(), "aAutoRotate")->isChecked());
    const TNuR start = view.Azimuth;
    window().AnimationTimerTimer();
    // With aAutoRotate unchecked, a tick leaves the azimuth unchanged.
    EXPECT_EQ(view.Azimuth, start);

    Trigger(window(), "aAutoRotate");
    EXPECT_TRUE(FindAction(window(), "aAutoRotate")->isChecked());
    window().AnimationTimerTimer();
    EXPECT_EQ(view.Azimuth, start + 1);
    TModalAnswers answers({TypeIntoBox(QStringLiteral("25"))});
    Trigger(window(), "aSetRotSpeed");
    EXPECT_EQ(window().Model().Scene.RotSpeed, 25);
    window().AnimationTimerTimer();
    EXPECT_EQ(view.Azimuth, start + 1 + 2.5L);
    // The eye must equal what UpdateEye computes from the new azimuth, showing that the tick
    // already moved it.
    const TGLVector3f expectedEye = view.Eye;
    view.UpdateEye();
    EXPECT_EQ(view.Eye, expectedEye) << "the eye follows the azimuth";

    // Rotation off and speed back to 10, for later tests on the shared window.
    Trigger(window(), "aAutoRotate");
    TModalAnswers restore({TypeIntoBox(QStringLiteral("10"))});
    Trigger(window(), "aSetRotSpeed");
}

TEST_F(Animation, InputBoxesOfferTheirRangesAndChangeOnlyOnOK)
{
    const struct {
        const char* Action;
        const char* Text;
        bool OKEnabled;
    } cases[] = {
        {"aSetSpeed", "0", false},        {"aSetSpeed", "1", true},          {"aSetSpeed", "10000", true},
        {"aSetSpeed", "10001", false},    {"aSetSpeed", "", false},          {"aSetRotSpeed", "1000", true},
        {"aSetRotSpeed", "1001", false},  {"aBallSize", "0", false},         {"aBallSize", "100", true},
        {"aBallSize", "101", false},      {"aGoto", "99999", true},          {"aGoto", "100000", false},
        {"aGoto", "0", true},
    };
    for (const auto& c : cases) {
        // Starts as the opposite of the expectation, so a box that never reports its OK state
        // fails the check.
        bool okEnabled = !c.OKEnabled;
        // false cancels the box after typing, and okEnabled receives whether OK was enabled for
        // that text.
        TModalAnswers answers({TypeIntoBox(QString::fromLatin1(c.Text), false, nullptr, &okEnabled)});
        Trigger(window(), c.Action);
        ASSERT_TRUE(answers.AllAnswered()) << c.Action;
        EXPECT_EQ(okEnabled, c.OKEnabled) << c.Action << " \"" << c.Text << '"';
    }
    // Cancel changed nothing.
    EXPECT_EQ(window().Model().Scene.BallSpeed, 10);
    EXPECT_EQ(window().Model().Scene.RotSpeed, 10);
    EXPECT_EQ(ball().Radius, 1);
    EXPECT_EQ(window().Model().Scene.FrameIndex, 0);

    QString speedShown, sizeShown;
    // true confirms the box; the third argument receives the text the box showed on opening, which
    // is the current value.
    TModalAnswers answers({TypeIntoBox(QStringLiteral("25"), true, &speedShown),
                           TypeIntoBox(QStringLiteral("3"), true, &sizeShown)});
    Trigger(window(), "aSetSpeed");
    Trigger(window(), "aBallSize");
    EXPECT_EQ(speedShown, "10");
    EXPECT_EQ(sizeShown, "1");
    EXPECT_EQ(window().Model().Scene.BallSpeed, 25);
    EXPECT_EQ(ball().Radius, 3);
    // One tick from frame 0 now moves by the new speed 25.
    window().AnimationTimerTimer();
    EXPECT_EQ(window().Model().Scene.FrameIndex, 25);

    // Puts speed 10 and radius 1 back for the later tests.
    TModalAnswers restore({TypeIntoBox(QStringLiteral("10")), TypeIntoBox(QStringLiteral("1"))});
    Trigger(window(), "aSetSpeed");
    Trigger(window(), "aBallSize");
}

TEST_F(Animation, EveryNumberBoxStatesItsRange)
{
    const struct {
        const char* Action;
        const char* Range;
    } boxes[] = {
        {"aSetSpeed", "A whole number from 1 to 10000."},
        {"aSetRotSpeed", "A whole number from 1 to 1000."},
        {"aGoto", "A whole number from 0 to 99999."},
        {"aBallSize", "A whole number from 1 to 100."},
    };
    for (const auto& box : boxes) {
        QString range;
        // Reads the RangeLabel child if one exists; a hidden label gives "(hidden)", which fails
        // the comparison. The box is then dismissed.
        TModalAnswers answers({[&](QWidget* window) {
            if (const auto* label = window->findChild<QLabel*>(QStringLiteral("RangeLabel")))
                range = label->isVisible() ? label->text() : QStringLiteral("(hidden)");
            Dismiss()(window);
        }});
        Trigger(window(), box.Action);
        ASSERT_TRUE(answers.AllAnswered()) << box.Action;
        EXPECT_EQ(range, box.Range) << box.Action;
    }
}

// Before the first computation the point set is empty: Go to frame confirmed
// unchanged and a tick must not touch a point that does not exist.
TEST(AnimationBeforeTheFirstComputation, GoToFrameAndTickOnAnEmptyCurve)
{
    // Not started, so no curve is computed.
    TmainFrm window;  // never activated: nothing is computed
    ASSERT_TRUE(window.Model().Points.Vectors.empty());
    // Confirms the Go to frame box with the value it offers.
    TModalAnswers answers({ConfirmUnchanged()});
    Trigger(window, "aGoto");
    ASSERT_TRUE(answers.AllAnswered());
    const TDrawJob3D& ball = TMainSceneJobs(window.View().DrawJobs).Ball();
    EXPECT_EQ(ball.Kind, di3Sphere);
    // With no points the ball still shows as a sphere, at the origin.
    EXPECT_EQ(ball.Vector1, (TNuRArray{0, 0, 0}));
    EXPECT_EQ(window.Model().Scene.FrameIndex, 0);
    window.AnimationTimerTimer();
    // The tick leaves the index at 0.
    EXPECT_EQ(window.Model().Scene.FrameIndex, 0);
    EXPECT_EQ(ball.Vector1, (TNuRArray{0, 0, 0}));
}

}  // namespace
