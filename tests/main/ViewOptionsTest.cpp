// The "View" menu: toggles and their check marks, full screen, the legend.

#include <QLabel>
#include <QPushButton>
#include <QStatusBar>
#include <algorithm>
#include <array>
#include <cmath>
#include <string>
#include <gtest/gtest.h>

#include "MainTestSupport.h"
#include "dialogs/LegendWindow.h"
#include "controls/QtHelpers.h"
#include "dialogs/ParametersDialog.h"
#include "recording/MainScene.h"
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
    for (const std::span<const TNuR> point : window.Model().Points.Vectors)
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
        {"aAxes", [] { return TMainSceneJobs(window().View().DrawJobs).Axes().Kind == di3Axes; }, true},
        {"aLight", [] { return window().View().Light; }, false},
        {"aAntiAliasing", [] { return window().View().GetAntiAliasing(); }, false},
        {"aLargeLabels", [] { return window().View().LargeLabels(); }, false},
        {"aThickLines", [] { return TMainSceneJobs(window().View().DrawJobs).Curve().Style.Size == 2; }, false},
        {"aColouredLines", [] { return window().Model().Scene.ColouredLines; }, false},
        {"aLegend", [] { return window().Parts().Legend->isVisible(); }, false},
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
    EXPECT_EQ(TMainSceneJobs(window().View().DrawJobs).Curve().Style.Size, 1);
    EXPECT_EQ(TMainSceneJobs(window().View().DrawJobs).Ball().Style.Size, 256);
}

TEST_F(ViewOptions, ColouredLinesRecomputesTheCurveColouredBySpeed)
{
    ASSERT_TRUE(AllPointsWhite(window()));
    Trigger(window(), "aColouredLines");
    EXPECT_EQ(window().Model().Points.Vectors.size(), 100000u);
    EXPECT_FALSE(AllPointsWhite(window()));
    Trigger(window(), "aColouredLines");
    EXPECT_TRUE(AllPointsWhite(window()));
}

// Lorenz's speeds fill only part of its fixed 0…500 scale; fitted, its
// slowest point is blue, its fastest red, and the legend names the two
// speeds. The speeds are recomputed here from the points: each point carries
// the colour of |f| where its step began (the first at the initial point).
TEST_F(ViewOptions, FittedSpeedScaleColoursFromTheSlowestToTheFastestPoint)
{
    const TNuR blue = 0xFF0000, red = 0x0000FF;  // $00BBGGRR
    const auto colours = [] {
        std::vector<TNuR> c;
        for (const std::span<const TNuR> point : window().Model().Points.Vectors)
            c.push_back(point[3]);
        return c;
    };
    Trigger(window(), "aColouredLines");
    const std::vector<TNuR> fixed = colours();
    EXPECT_EQ(std::count(fixed.begin(), fixed.end(), red), 0) << "Lorenz reaches 500 on the fixed scale";
    EXPECT_FALSE(window().Parts().Legend->SpeedRange().has_value());

    Trigger(window(), "aFittedSpeedScale");
    window().UpdateActions();
    EXPECT_TRUE(FindAction(window(), "aFittedSpeedScale")->isChecked());
    const std::vector<TNuR> fitted = colours();
    ASSERT_EQ(fitted.size(), 100000u);
    std::array<TNuR, 3> from = {1, 1, 1};
    std::size_t slowest = 0, fastest = 0;
    TNuR low = INFINITY, high = 0;
    for (std::size_t i = 0; i < fitted.size(); ++i) {
        const auto [x, y, z] = from;
        const TNuR speed = std::sqrt(std::pow(10 * (y - x), 2) + std::pow(x * (28 - z) - y, 2) +
                                     std::pow(x * y - 8.0L / 3 * z, 2));
        if (speed < low)
            low = speed, slowest = i;
        if (speed > high)
            high = speed, fastest = i;
        const std::span<const TNuR> point = window().Model().Points.Vectors[i];
        from = {point[0], point[1], point[2]};
    }
    EXPECT_EQ(fitted[slowest], blue);
    EXPECT_EQ(fitted[fastest], red);
    ASSERT_TRUE(window().Parts().Legend->SpeedRange().has_value());
    EXPECT_NEAR(window().Parts().Legend->SpeedRange()->first, static_cast<double>(low), 1e-9 * static_cast<double>(high));
    EXPECT_NEAR(window().Parts().Legend->SpeedRange()->second, static_cast<double>(high), 1e-9 * static_cast<double>(high));

    Trigger(window(), "aFittedSpeedScale");
    EXPECT_EQ(colours(), fixed);
    EXPECT_FALSE(window().Parts().Legend->SpeedRange().has_value());
    Trigger(window(), "aColouredLines");
}

TEST_F(ViewOptions, LegendClosedWithItsFrameLosesItsCheckMark)
{
    Trigger(window(), "aLegend");
    ASSERT_TRUE(window().Parts().Legend->isVisible());
    window().Parts().Legend->close();
    window().UpdateActions();
    EXPECT_FALSE(FindAction(window(), "aLegend")->isChecked());
    EXPECT_FALSE(window().Parts().Legend->isVisible());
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

// The unit vector the camera looks along.
std::array<double, 3> LineOfSight(const TVisualizationControl3D& view)
{
    std::array<double, 3> d{};
    for (int a = 0; a < 3; ++a)
        d[static_cast<std::size_t>(a)] = static_cast<double>(view.Center[static_cast<std::size_t>(a)]) - view.Eye[static_cast<std::size_t>(a)];
    const double length = std::hypot(d[0], d[1], d[2]);
    for (double& c : d)
        c /= length;
    return d;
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
        // Turned away from the start first: F must keep whatever direction the user chose.
        key(Qt::Key_Left);
        key(Qt::Key_Up);
        const std::array<double, 3> looking = LineOfSight(view);
        key(Qt::Key_F);
        const std::array<double, 3> fittedLook = LineOfSight(view);
        for (int a = 0; a < 3; ++a)
            EXPECT_NEAR(fittedLook[a], looking[a], 1e-5) << a;
        EXPECT_EQ(view.Up, (TGLVector3f{0, 0, 1}));
        const QSize size = view.GetClientBitmap().size();
        const QRect fitted = LitPixels(*window);
        const std::string at = std::to_string(fitted.left()) + ',' + std::to_string(fitted.top()) + ' ' +
                               std::to_string(fitted.width()) + 'x' + std::to_string(fitted.height()) + " in " +
                               std::to_string(size.width()) + 'x' + std::to_string(size.height());
        // Wholly inside, with no edge touched, about centred (the box's middle
        // is, the perspective shifts its far and near sides), and filling the
        // picture in one direction.
        ASSERT_FALSE(fitted.isEmpty());
        EXPECT_TRUE(QRect(QPoint(1, 1), size - QSize(2, 2)).contains(fitted)) << at;
        const int left = fitted.left(), right = size.width() - 1 - fitted.right();
        const int top = fitted.top(), bottom = size.height() - 1 - fitted.bottom();
        EXPECT_LT(std::abs(left - right), size.width() / 8) << at;
        EXPECT_LT(std::abs(top - bottom), size.height() / 8) << at;
        const double fill = std::max(fitted.width() / double(size.width()), fitted.height() / double(size.height()));
        EXPECT_GT(fill, 0.85) << at;
        key(Qt::Key_Home);
    }
    EXPECT_TRUE(answers.AllAnswered());
}


// A parameter change that takes the curve out of view: a notice offers Fit
// view and its button frames the curve; with Keep in view the curve is
// framed at once and nothing needs saying.
TEST(ViewCamera, ACurveThatLeavesTheViewIsOfferedTheFitOrKeptInView)
{
    const auto window = StartedMainWindow();
    Trigger(*window, "aAxes");  // only the curve lights pixels
    const auto notice = [&] { return window->findChild<QWidget*>(QStringLiteral("ViewNotice")); };
    ASSERT_NE(notice(), nullptr);
    EXPECT_FALSE(notice()->isVisible());
    const auto setRho = [&](const char* rho) {
        TModalAnswers answers({SetParameters(QStringLiteral("10"), QString::fromLatin1(rho))});
        Trigger(*window, "aParameters");
        ASSERT_TRUE(answers.AllAnswered());
    };
    const auto wholeInView = [&] {
        const QRect lit = LitPixels(*window);
        const QSize size = window->View().GetClientBitmap().size();
        return !lit.isEmpty() && QRect(QPoint(1, 1), size - QSize(2, 2)).contains(lit);
    };

    setRho("99.96");
    EXPECT_FALSE(wholeInView());
    ASSERT_TRUE(notice()->isVisible());
    const auto* text = notice()->findChild<QLabel*>(QStringLiteral("ViewNoticeText"));
    auto* offer = notice()->findChild<QPushButton*>(QStringLiteral("ViewNoticeOffer"));
    ASSERT_TRUE(text && offer);
    EXPECT_TRUE(text->text().contains(QStringLiteral("out of view"))) << text->text().toStdString();
    EXPECT_TRUE(offer->isVisible());
    QTest::mouseClick(offer, Qt::LeftButton);
    EXPECT_FALSE(notice()->isVisible());
    EXPECT_TRUE(wholeInView());

    // Kept in view: back to the start's camera and ρ = 28, then the large curve again.
    ASSERT_NE(FindAction(*window, "aKeepInView"), nullptr);
    Trigger(*window, "aResetView");
    setRho("28");
    Trigger(*window, "aKeepInView");
    window->UpdateActions();
    EXPECT_TRUE(FindAction(*window, "aKeepInView")->isChecked());
    const TNuR distance = window->View().Distance;
    setRho("99.96");
    EXPECT_NE(window->View().Distance, distance);
    EXPECT_TRUE(wholeInView());
    EXPECT_FALSE(notice()->isVisible());
}

}  // namespace
