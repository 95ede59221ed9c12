// The "View" menu: toggles and their check marks, full screen, the legend.

#include <QStatusBar>
#include <algorithm>
#include <string>
#include <gtest/gtest.h>

#include "MainTestSupport.h"
#include "dialogs/LegendWindow.h"
#include "controls/QtHelpers.h"
#include "dialogs/ParametersDialog.h"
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
        {"aLargeLabels", [] { return window().View().LargeLabels(); }, false},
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

// The bounding box of the lit pixels of the shown frame, empty when all are black.
QRect LitPixels(TmainFrm& window)
{
    const QImage picture = window.View().GetClientBitmap().convertToFormat(QImage::Format_RGB32);
    QRect box;
    for (int y = 0; y < picture.height(); ++y)
        for (int x = 0; x < picture.width(); ++x)
            if ((picture.pixel(x, y) & 0xFFFFFF) != 0)
                box |= QRect(x, y, 1, 1);
    return box;
}

// Home, F, + and − through real key presses; the fit judged on the picture.
TEST(ViewCamera, ResetFitAndZoomFromTheKeyboard)
{
    const auto window = StartedMainWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
    TVisualizationControl3D& view = window->View();
    // A click gives the view the keyboard, as it does for a user.
    QTest::mouseClick(&view, Qt::LeftButton, {}, QPoint(10, 10));
    ASSERT_TRUE(QTest::qWaitFor([&] { return view.hasFocus(); }, 5000));
    Trigger(*window, "aAxes");  // only the curve lights pixels
    const auto key = [&](Qt::Key k, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
        QTest::keyClick(&view, k, modifiers);
    };

    key(Qt::Key_Left, Qt::ControlModifier);
    key(Qt::Key_Down);
    key(Qt::Key_Minus);
    EXPECT_EQ(view.Distance, 62.5L);
    key(Qt::Key_Plus);
    EXPECT_EQ(view.Distance, 50);
    key(Qt::Key_Equal);
    EXPECT_EQ(view.Distance, 40);
    key(Qt::Key_Home);
    EXPECT_EQ(view.Distance, 50);
    EXPECT_EQ(view.Polar, 60);
    EXPECT_EQ(view.Azimuth, -45);

    // A curve far larger than the start view, then the default one.
    TModalAnswers answers({SetParameters(QStringLiteral("10"), QStringLiteral("99.96")), SetParameters(QStringLiteral("10"), QStringLiteral("28"))});
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        Trigger(*window, "aParameters");
        // Without a window manager the window gets the keyboard back only when asked.
        window->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
        key(Qt::Key_F);
        const QSize size = view.GetClientBitmap().size();
        const QRect fitted = LitPixels(*window);
        const std::string at = std::to_string(fitted.left()) + ',' + std::to_string(fitted.top()) + ' ' +
                               std::to_string(fitted.width()) + 'x' + std::to_string(fitted.height()) + " in " +
                               std::to_string(size.width()) + 'x' + std::to_string(size.height());
        // Wholly inside, with no edge touched, and reaching near one edge: the
        // look-at point is not the curve's middle, so one side binds.
        ASSERT_FALSE(fitted.isEmpty());
        EXPECT_TRUE(QRect(QPoint(1, 1), size - QSize(2, 2)).contains(fitted)) << at;
        const double nearX = std::min(fitted.left(), size.width() - 1 - fitted.right()) / (size.width() / 2.0);
        const double nearY = std::min(fitted.top(), size.height() - 1 - fitted.bottom()) / (size.height() / 2.0);
        EXPECT_LT(std::min(nearX, nearY), 0.08) << at;
        key(Qt::Key_Home);
    }
    EXPECT_TRUE(answers.AllAnswered());
}

}  // namespace
