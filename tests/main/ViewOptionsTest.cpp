// The "View" menu: toggles and their check marks, full screen, the legend.

#include <QStatusBar>
#include <gtest/gtest.h>

#include "MainTestSupport.h"
#include "dialogs/LegendWindow.h"
#include "view3d/VisualizationControl3D.h"

namespace {

class ViewOptions : public testing::Test {
protected:
    static void SetUpTestSuite() { s_window = StartedMainWindow().release(); }
    static void TearDownTestSuite()
    {
        delete s_window;
        s_window = nullptr;
    }
    static TmainFrm& window() { return *s_window; }
    static inline TmainFrm* s_window = nullptr;
};

bool AllPointsWhite(const TmainFrm& window)
{
    for (const std::span<const TNuR> point : window.PointSet().Vectors)
        if (point[3] != 0xFFFFFF)
            return false;
    return true;
}

TEST_F(ViewOptions, EachToggleFlipsItsStateAndTheCheckMarkFollows)
{
    const struct {
        const char* Action;
        std::function<bool()> State;
        bool AtStart;
    } toggles[] = {
        {"aAxes", [] { return window().View().DrawJobs[0].Kind == di3Axes; }, true},
        {"aLight", [] { return window().View().Light; }, false},
        {"aAntiAliasing", [] { return window().View().GetAntiAliasing(); }, false},
        {"aThickLines", [] { return window().View().DrawJobs[1].Style.Size == 2; }, false},
        {"aColouredLines", [] { return window().Scene().ColouredLines; }, false},
        {"aLegend", [] { return window().Legend().isVisible(); }, false},
        {"aStatusBar", [] { return window().statusBar()->isVisibleTo(&window()); }, false},
    };
    for (const auto& toggle : toggles) {
        QAction* action = FindAction(window(), toggle.Action);
        window().UpdateActions();
        EXPECT_EQ(toggle.State(), toggle.AtStart) << toggle.Action;
        EXPECT_EQ(action->isChecked(), toggle.AtStart) << toggle.Action;
        for (const bool expected : {!toggle.AtStart, toggle.AtStart}) {
            action->trigger();
            EXPECT_EQ(toggle.State(), expected) << toggle.Action;
            EXPECT_EQ(action->isChecked(), expected) << toggle.Action;
        }
    }
    // Thick lines go back to width 1; the ball's sphere settings are untouched.
    EXPECT_EQ(window().View().DrawJobs[1].Style.Size, 1);
    EXPECT_EQ(window().View().DrawJobs[2].Style.Size, 256);
}

TEST_F(ViewOptions, ColouredLinesRecomputesTheCurveColouredBySpeed)
{
    ASSERT_TRUE(AllPointsWhite(window()));
    Trigger(window(), "aColouredLines");
    EXPECT_EQ(window().PointSet().Vectors.size(), 100000u);
    EXPECT_FALSE(AllPointsWhite(window()));
    Trigger(window(), "aColouredLines");
    EXPECT_TRUE(AllPointsWhite(window()));
}

TEST_F(ViewOptions, LegendClosedWithItsFrameLosesItsCheckMark)
{
    Trigger(window(), "aLegend");
    ASSERT_TRUE(window().Legend().isVisible());
    window().Legend().close();
    window().UpdateActions();
    EXPECT_FALSE(FindAction(window(), "aLegend")->isChecked());
    EXPECT_FALSE(window().Legend().isVisible());
}

TEST_F(ViewOptions, FullscreenAndBackRestoresTheWindowState)
{
    for (const bool maximised : {false, true}) {
        maximised ? window().showMaximized() : window().showNormal();
        Trigger(window(), "aFullscreen");
        EXPECT_TRUE(window().isFullScreen()) << maximised;
        EXPECT_TRUE(FindAction(window(), "aFullscreen")->isChecked());
        // One redraw half a second after the frame changed.
        EXPECT_TRUE(FindTimer(window(), "RepaintTimer")->isActive());
        window().RepaintTimerTimer();
        EXPECT_FALSE(FindTimer(window(), "RepaintTimer")->isActive());
        Trigger(window(), "aFullscreen");
        EXPECT_FALSE(window().isFullScreen()) << maximised;
        EXPECT_EQ(window().isMaximized(), maximised);
        EXPECT_FALSE(FindAction(window(), "aFullscreen")->isChecked());
    }
    window().showNormal();
}

TEST_F(ViewOptions, EveryFullscreenKeyTogglesFullscreen)
{
    window().activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window()));
    const struct {
        Qt::Key Key;
        Qt::KeyboardModifiers Modifiers;
    } keys[] = {{Qt::Key_F11, Qt::NoModifier}, {Qt::Key_Return, Qt::AltModifier}, {Qt::Key_F4, Qt::NoModifier}};
    for (const auto& key : keys) {
        QTest::keyClick(&window(), key.Key, key.Modifiers);
        EXPECT_TRUE(window().isFullScreen()) << key.Key;
        QTest::keyClick(&window(), key.Key, key.Modifiers);
        EXPECT_FALSE(window().isFullScreen()) << key.Key;
    }
}

}  // namespace
