// Start-up, the scene, the first computation, the action list and the menu.

#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QStatusBar>
#include <gtest/gtest.h>

#include "MainTestSupport.h"
#include "view3d/VisualizationControl3D.h"

namespace {

TEST(MainWindowStart, SceneCameraAndStateBeforeAndAfterTheFirstComputation)
{
    TmainFrm window;
    const TVisualizationControl3D& view = window.View();

    // Nothing is computed before the window is activated.
    EXPECT_TRUE(window.PointSet().Vectors.empty());
    ASSERT_EQ(view.DrawJobs.size(), 3u);
    EXPECT_EQ(view.DrawJobs[0].Kind, di3Axes);
    EXPECT_EQ(view.DrawJobs[1].Kind, di3ColoredLineStrip);
    EXPECT_EQ(view.DrawJobs[1].Name, "lorenz");
    EXPECT_EQ(view.DrawJobs[1].Style.Size, 1);
    const TDrawJob3D& ball = view.DrawJobs[2];
    EXPECT_EQ(ball.Kind, di3None);
    EXPECT_EQ(ball.Style.Color, 255u);
    EXPECT_EQ(ball.Vector1, (TNuRArray{0, 0, 0}));
    EXPECT_EQ(ball.Radius, 1.0L);
    EXPECT_EQ(ball.Style.Size, 256);
    EXPECT_EQ(ball.Style.Size2, 256);
    EXPECT_EQ(view.View.XMin, -50);
    EXPECT_EQ(view.View.XMax, 50);
    EXPECT_EQ(view.View.YMin, -50);
    EXPECT_EQ(view.View.YMax, 50);
    EXPECT_EQ(view.View.ZMin, 0);
    EXPECT_EQ(view.View.ZMax, 50);
    EXPECT_EQ(view.Distance, 50);
    EXPECT_EQ(view.Polar, 60);
    EXPECT_EQ(view.Azimuth, -45);
    EXPECT_NEAR(view.Eye[0], 30.62, 0.01);
    EXPECT_NEAR(view.Eye[1], -30.62, 0.01);
    EXPECT_NEAR(view.Eye[2], 25.0, 0.01);
    EXPECT_EQ(view.Center, (TGLVector3f{0, 0, 20}));
    EXPECT_EQ(view.Up, (TGLVector3f{0, 0, 1}));
    EXPECT_EQ(view.MouseSensitivity, 0.2L);
    EXPECT_EQ(window.Scene().FrameIndex, 0);
    EXPECT_EQ(window.Scene().BallSpeed, 10);
    EXPECT_EQ(window.Playback().Direction, 1);
    EXPECT_EQ(window.Scene().RotSpeed, 10);
    EXPECT_FALSE(window.Playback().Playing);
    EXPECT_FALSE(window.Scene().ColouredLines);
    EXPECT_EQ(window.windowTitle(), "Vortiq");

    // Any set name is answered with the window's own point set.
    for (const char* name : {"lorenz", "", "something else"}) {
        PNuSet set = nullptr;
        view.OnPointSetRequest(name, set);
        EXPECT_EQ(set, &window.PointSet()) << name;
    }

    // Timers: name, interval, running at start.
    const struct {
        const char* Name;
        int Interval;
        bool Active;
    } timers[] = {{"AnimationTimer", 30, false}, {"InitTimer", 100, false}, {"RepaintTimer", 500, false},
                  {"DemoAdTimer", 5000, false}, {"MemTimer", 1000, true}};
    for (const auto& timer : timers) {
        QTimer* found = FindTimer(window, timer.Name);
        ASSERT_NE(found, nullptr) << timer.Name;
        EXPECT_EQ(found->interval(), timer.Interval) << timer.Name;
        EXPECT_EQ(found->isActive(), timer.Active) << timer.Name;
    }

    window.show();
    window.activateWindow();
    // Activation starts the one-shot start-up timer; 100 ms later the curve is there.
    ASSERT_TRUE(QTest::qWaitFor([&] { return FindTimer(window, "InitTimer")->isActive(); }, 3000));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !window.PointSet().Vectors.empty(); }, 3000));
    EXPECT_EQ(window.PointSet().Vectors.size(), 100000u);
    EXPECT_FALSE(FindTimer(window, "InitTimer")->isActive());
    EXPECT_EQ(view.width(), 1008);
    EXPECT_EQ(view.height(), 710);

    // Every point white while the curve is not coloured; the picture shows the curve.
    EXPECT_EQ(window.PointSet().Vectors[500][3], 0xFFFFFF);
    const QImage shown = window.View().GetClientBitmap();
    ASSERT_EQ(shown.size(), QSize(1008, 710));
    int white = 0;
    for (int y = 0; y < shown.height(); ++y)
        for (int x = 0; x < shown.width(); ++x)
            white += (shown.pixel(x, y) & 0xFFFFFF) == 0xFFFFFF;
    EXPECT_GT(white, 10000) << "the curve is not drawn";
}

TEST(MainWindowStart, ReactivationRecomputesTheSameCurve)
{
    const auto window = StartedMainWindow();
    const TNuRArray before(window->PointSet().Vectors[99999].begin(), window->PointSet().Vectors[99999].end());
    // Another window takes the activation and the user comes back (as after
    // a dialog, when the window manager hands the activation back).
    QWidget other;
    other.show();
    other.activateWindow();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !window->isActiveWindow(); }, 3000));
    window->activateWindow();
    ASSERT_TRUE(QTest::qWaitFor([&] { return FindTimer(*window, "InitTimer")->isActive(); }, 3000));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !FindTimer(*window, "InitTimer")->isActive(); }, 3000));
    const TNuRArray after(window->PointSet().Vectors[99999].begin(), window->PointSet().Vectors[99999].end());
    EXPECT_EQ(before, after);
}

TEST(MainWindowActions, CaptionsCategoriesAndShortcuts)
{
    TmainFrm window;
    const struct {
        const char* Name;
        const char* Caption;
        const char* Category;
        const char* Shortcuts;  // portable key text, "; " between keys
    } actions[] = {
        {"aAbout", "About", "Help", ""},
        {"aAntiAliasing", "Anti aliasing", "View", ""},
        {"aInitialPoint", "Set initial point...", "Options", "Ctrl+I"},
        {"aAxes", "Show axes", "View", "Ctrl+X"},
        {"aSave", "Save...", "Image", "Ctrl+S"},
        {"aExportAsBitmap", "Export as bitmap...", "Image", "Ctrl+Shift+S"},
        {"aExit", "Exit", "Image", "Alt+F4"},
        {"aPlay", "Play", "Animate", "Ctrl+P"},
        {"aPause", "Pause", "Animate", "Pause; Ctrl+Shift+P"},
        {"aStop", "Stop", "Animate", "Esc"},
        {"aSetSpeed", "Set ball speed...", "Animate", "Ctrl+E; Ctrl+Shift+B"},
        {"aNRD", "Save Numira set...", "Image", "Ctrl+D"},
        {"aReverse", "Reverse", "Animate", "Backspace"},
        {"aGoto", "Go to frame...", "Animate", "Ctrl+G"},
        {"aLight", "Light", "View", "Ctrl+L"},
        {"aBallSize", "Set ball size...", "Animate", "Ctrl+Z"},
        {"aRepaint", "Repaint", "View", "F9"},
        {"aAutoRotate", "Automatic rotation", "Animate", "Ctrl+R"},
        {"aShowBall", "Show ball", "Animate", "Ctrl+B"},
        {"aSetRotSpeed", "Set rotation speed...", "Animate", "Ctrl+Shift+R"},
        {"aThickLines", "Thick lines", "View", "Ctrl+T"},
        {"aColouredLines", "Coloured lines", "View", "Ctrl+C"},
        {"aLegend", "Show legend", "View", "F1"},
        {"aBallColour", "Set ball colour...", "Animate", "Ctrl+F"},
        {"aFullscreen", "Fullscreen", "View", "F11; Alt+Return; Alt+Enter; F4"},
        {"aDemoMode", "aDemoMode", "", "Ctrl+Shift+PgUp"},
        {"aGIF", "Record GIF movie...", "Animate", "Ctrl+A"},
        {"aEndGIF", "Stop recording GIF movie", "Animate", "Ctrl+Shift+A"},
        {"aParameters", "System parameters...", "Options", "Ctrl+M"},
        {"aStatusBar", "Status bar", "View", ""},
        {"aSkipInitial", "Skip initial region", "Options", "Ctrl+K"},
        {"aSystem", "System...", "Options", "Ctrl+Shift+M"},
        {"aParameterPanel", "Parameter panel", "View", "F2"},
        {"aAddNearby", "Add nearby trajectory", "Options", "Ctrl+Shift+T"},
        {"aRemoveNearby", "Remove nearby trajectories", "Options", ""},
        {"aSetPerturbation", "Set perturbation...", "Options", ""},
        {"aSeparationPlot", "Separation plot", "View", ""},
    };
    for (const auto& expected : actions) {
        const QAction* action = FindAction(window, expected.Name);
        ASSERT_NE(action, nullptr) << expected.Name;
        EXPECT_EQ(action->text(), expected.Caption) << expected.Name;
        EXPECT_EQ(action->property("category").toString(), expected.Category) << expected.Name;
        QStringList keys;
        for (const QKeySequence& key : action->shortcuts())
            keys << key.toString(QKeySequence::PortableText);
        EXPECT_EQ(keys.join(QStringLiteral("; ")), expected.Shortcuts) << expected.Name;
    }
    // Idle: a recording can be started, not stopped.
    window.UpdateActions();
    EXPECT_TRUE(FindAction(window, "aGIF")->isEnabled());
    EXPECT_FALSE(FindAction(window, "aGIF")->isChecked());
    EXPECT_FALSE(FindAction(window, "aEndGIF")->isEnabled());
}

TEST(MainWindowActions, MenuItemsInOrderWithTheirSeparators)
{
    TmainFrm window;
    QStringList menus;
    for (const QAction* menuAction : window.menuBar()->actions()) {
        QStringList items;
        for (const QAction* item : menuAction->menu()->actions())
            items << (item->isSeparator() ? QStringLiteral("-") : item->text());
        menus << menuAction->text() + QStringLiteral(": ") + items.join(QStringLiteral(" | "));
    }
    EXPECT_EQ(menus, (QStringList{
                         "Image: Save... | Export as bitmap... | Save Numira set... | - | Exit",
                         "View: Show axes | - | Light | Anti aliasing | Thick lines | - | Coloured lines | Show legend "
                         "| - | Status bar | Parameter panel | Separation plot | - | Fullscreen | Repaint",
                         "Options: System parameters... | Set initial point... | Skip initial region | - | "
                         "System... | - | Add nearby trajectory | Remove nearby trajectories | Set perturbation...",
                         "Animate: Play | Pause | Stop | - | Show ball | Set ball colour... | Set ball speed... | "
                         "Reverse | Go to frame... "
                         "| Set ball size... | - | Automatic rotation | Set rotation speed... | - | Record GIF movie... | "
                         "Stop recording GIF movie",
                         "Help: About",
                     }));
}

TEST(MainWindowActions, ExitClosesTheWindowAlsoWhilePlaying)
{
    const auto window = StartedMainWindow();
    Trigger(*window, "aPlay");
    ASSERT_TRUE(window->Playback().Playing);
    Trigger(*window, "aExit");
    EXPECT_FALSE(window->isVisible());
}

TEST(MainWindowActions, AboutShowsTheVersionAndCloses)
{
    TmainFrm window;
    QString title, text;
    TModalAnswers answers({Dismiss(&title, &text)});
    Trigger(window, "aAbout");
    EXPECT_TRUE(answers.AllAnswered());
    EXPECT_EQ(title, "About Vortiq");
    EXPECT_TRUE(text.contains(QStringLiteral("File version: "))) << text.toStdString();
}

TEST(MainWindowStatusBar, PanelsAndTheMemoryText)
{
    TmainFrm window;
    const QStatusBar* statusBar = window.statusBar();
    EXPECT_TRUE(statusBar->isHidden());
    const int widths[] = {200, 240, 200, 50};
    for (int panel = 0; panel < 4; ++panel) {
        const QWidget* widget = statusBar->findChild<QWidget*>(QStringLiteral("StatusPanel%1").arg(panel));
        ASSERT_NE(widget, nullptr) << panel;
        EXPECT_EQ(widget->width(), widths[panel]) << panel;
    }
    const QLabel* memory = statusBar->findChild<QLabel*>(QStringLiteral("StatusPanel0"));
    EXPECT_EQ(memory->text(), "Memory usage:");
    window.MemTimerTimer();
    // The resident size of this test process, in whole MB, shows even with the bar hidden.
    const QString text = memory->text();
    ASSERT_TRUE(text.startsWith(QStringLiteral("Memory usage: ")) && text.endsWith(QStringLiteral(" MB")))
        << text.toStdString();
    bool isNumber = false;
    const int megabytes = text.mid(14, text.size() - 17).toInt(&isNumber);
    EXPECT_TRUE(isNumber) << text.toStdString();
    EXPECT_GT(megabytes, 5);
    EXPECT_LT(megabytes, 4000);
}

}  // namespace
