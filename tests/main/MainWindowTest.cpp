// Start-up, the scene, the first computation, the action list and the menu.

#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QSet>
#include <QStatusBar>
#include <gtest/gtest.h>

#include "MainTestSupport.h"
#include "view3d/VisualizationControl3D.h"

namespace {

TEST(MainWindowStart, SceneCameraAndStateBeforeAndAfterTheFirstComputation)
{
    // The window is built but never shown here, so every value checked before the show below is
    // the state the constructor leaves, not the state after the first computation.
    TmainFrm window;
    const TVisualizationControl3D& view = window.View();

    // Nothing is computed before the window is activated.
    EXPECT_TRUE(window.Model().Points.Vectors.empty());
    // The later checks index the jobs by position: axes first, the curve named "lorenz" second,
    // and the ball third, so adding or reordering a draw job breaks every index below.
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
    // The expected eye matches the camera values checked above: 50·sin60°·cos(−45°) ≈ 30.62,
    // 50·sin60°·sin(−45°) ≈ −30.62 and 50·cos60° = 25, each within 0.01.
    EXPECT_NEAR(view.Eye[0], 30.62, 0.01);
    EXPECT_NEAR(view.Eye[1], -30.62, 0.01);
    EXPECT_NEAR(view.Eye[2], 25.0, 0.01);
    EXPECT_EQ(view.Center, (TGLVector3f{0, 0, 20}));
    EXPECT_EQ(view.Up, (TGLVector3f{0, 0, 1}));
    EXPECT_EQ(view.MouseSensitivity, 0.2L);
    EXPECT_EQ(window.Model().Scene.FrameIndex, 0);
    EXPECT_EQ(window.Model().Scene.BallSpeed, 10);
    EXPECT_EQ(window.Model().Playback.Direction, 1);
    EXPECT_EQ(window.Model().Scene.RotSpeed, 10);
    EXPECT_FALSE(window.Model().Playback.Playing);
    EXPECT_FALSE(window.Model().Scene.ColouredLines);
    EXPECT_EQ(window.windowTitle(), "Vortiq");

    // Any set name is answered with the window's own point set.
    for (const char* name : {"lorenz", "", "something else"}) {
        // The set starts as null so that a request which leaves its output untouched fails the
        // comparison instead of passing by chance.
        PNuSet set = nullptr;
        view.OnPointSetRequest(name, set);
        EXPECT_EQ(set, &window.Model().Points) << name;
    }

    // Timers: name, interval, running at start.
    const struct {
        const char* Name;
        int Interval;
        bool Active;
    } timers[] = {{"AnimationTimer", 30, false}, {"InitTimer", 100, false}, {"RepaintTimer", 500, false},
                  {"DemoAdTimer", 5000, false}, {"MemTimer", 1000, true}};
    // ASSERT_NE ends the test at the first missing timer, because the two checks after it
    // dereference the found pointer.
    for (const auto& timer : timers) {
        QTimer* found = FindTimer(window, timer.Name);
        ASSERT_NE(found, nullptr) << timer.Name;
        EXPECT_EQ(found->interval(), timer.Interval) << timer.Name;
        EXPECT_EQ(found->isActive(), timer.Active) << timer.Name;
    }

    // Showing alone is not enough; the computation is tied to activation, which is why the window
    // is also activated.
    window.show();
    window.activateWindow();
    // Activation starts the one-shot start-up timer; 100 ms later the curve is there.
    ASSERT_TRUE(QTest::qWaitFor([&] { return FindTimer(window, "InitTimer")->isActive(); }, 3000));
    // Waiting first for InitTimer to run and only then for points shows the curve came from that
    // start-up timer; each wait gives up after 3000 ms.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !window.Model().Points.Vectors.empty(); }, 3000));
    // A full computation fills exactly 100000 points, so the last valid index is 99999, which the
    // next test relies on.
    EXPECT_EQ(window.Model().Points.Vectors.size(), 100000u);
    EXPECT_FALSE(FindTimer(window, "InitTimer")->isActive());
    EXPECT_EQ(view.width(), 1008);
    EXPECT_EQ(view.height(), 710);

    // Every point white while the curve is not coloured; the picture shows the curve.
    EXPECT_EQ(window.Model().Points.Vectors[500][3], 0xFFFFFF);
    // The grab must have the view's size checked above, 1008 by 710, or the pixel count would
    // cover a different area.
    const QImage shown = window.View().GetClientBitmap();
    ASSERT_EQ(shown.size(), QSize(1008, 710));
    int white = 0;
    // Masking with 0xFFFFFF drops the alpha byte, so a pixel counts as white whatever its alpha;
    // more than 10000 white pixels shows the curve was drawn.
    for (int y = 0; y < shown.height(); ++y)
        for (int x = 0; x < shown.width(); ++x)
            white += (shown.pixel(x, y) & 0xFFFFFF) == 0xFFFFFF;
    EXPECT_GT(white, 10000) << "the curve is not drawn";
}

TEST(MainWindowStart, ReactivationRecomputesTheSameCurve)
{
    // StartedMainWindow returns only after the first computation, so point 99999 already exists
    // here.
    const auto window = StartedMainWindow();
    // The last point is copied into its own array, so a recomputation that refills Vectors cannot
    // change the value compared later.
    const TNuRArray before(window->Model().Points.Vectors[99999].begin(), window->Model().Points.Vectors[99999].end());
    // Another window takes the activation and the user comes back (as after
    // a dialog, when the window manager hands the activation back).
    QWidget other;
    other.show();
    other.activateWindow();
    // The main window must really lose the activation, or the activateWindow call below would be
    // no change and would not restart InitTimer.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !window->isActiveWindow(); }, 3000));
    window->activateWindow();
    ASSERT_TRUE(QTest::qWaitFor([&] { return FindTimer(*window, "InitTimer")->isActive(); }, 3000));
    // As in the start-up test, InitTimer stopping marks that the recomputation has run; both waits
    // are needed, because before the restart the timer is inactive as well.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !FindTimer(*window, "InitTimer")->isActive(); }, 3000));
    const TNuRArray after(window->Model().Points.Vectors[99999].begin(), window->Model().Points.Vectors[99999].end());
    // An identical last point after 100000 steps means reactivation starts again from the same
    // initial state and parameters.
    EXPECT_EQ(before, after);
}

TEST(MainWindowActions, CaptionsCategoriesAndShortcuts)
{
    // Only the constructor runs; captions, categories and shortcuts must already be set before the
    // window is shown.
    TmainFrm window;
    const struct {
        const char* Name;
        const char* Caption;
        const char* Category;
        const char* Shortcuts;  // portable key text, "; " between keys
    } actions[] = {
        {"aAbout", "&About", "Help", ""},
        {"aAntiAliasing", "A&nti aliasing", "View", ""},
        {"aInitialPoint", "Set &initial point...", "Options", "Ctrl+I"},
        {"aAxes", "Show a&xes", "View", "Ctrl+X"},
        {"aSave", "&Save...", "Image", "Ctrl+S"},
        {"aExportAsBitmap", "&Export as bitmap...", "Image", "Ctrl+Shift+S"},
        {"aExit", "E&xit", "Image", "Alt+F4"},
        {"aPlay", "&Play", "Animate", "Ctrl+P"},
        {"aPause", "P&ause", "Animate", "Pause; Ctrl+Shift+P"},
        {"aStop", "S&top", "Animate", "Esc"},
        {"aSetSpeed", "Set ball &speed...", "Animate", "Ctrl+E; Ctrl+Shift+B"},
        {"aNRD", "Save &Numira set...", "Image", "Ctrl+D"},
        {"aReverse", "&Reverse", "Animate", "Backspace"},
        {"aGoto", "Go to &frame...", "Animate", "Ctrl+G"},
        {"aLight", "&Light", "View", "Ctrl+L"},
        {"aBallSize", "Set ball si&ze...", "Animate", "Ctrl+Z"},
        {"aRepaint", "&Repaint", "View", "F9"},
        {"aAutoRotate", "A&utomatic rotation", "Animate", "Ctrl+R"},
        {"aShowBall", "Show &ball", "Animate", "Ctrl+B"},
        {"aSetRotSpeed", "Set r&otation speed...", "Animate", "Ctrl+Shift+R"},
        {"aThickLines", "&Thick lines", "View", "Ctrl+T"},
        {"aColouredLines", "&Coloured lines", "View", "Ctrl+C"},
        {"aLegend", "Show l&egend", "View", "F1"},
        {"aBallColour", "Set ball &colour...", "Animate", "Ctrl+F"},
        {"aFullscreen", "&Fullscreen", "View", "F11; Alt+Return; Alt+Enter; F4"},
        {"aDemoMode", "aDemoMode", "", "Ctrl+Shift+PgUp"},
        {"aGIF", "Record &GIF movie...", "Animate", "Ctrl+A"},
        {"aEndGIF", "Stop recording GIF &movie", "Animate", "Ctrl+Shift+A"},
        {"aParameters", "&System parameters...", "Options", "Ctrl+M"},
        {"aStatusBar", "&Status bar", "View", ""},
        {"aOpenPointSet", "&Open point set...", "Image", "Ctrl+O"},
        {"aCopyPicture", "&Copy picture", "Image", "Ctrl+Shift+C"},
        {"aSkipInitial", "S&kip initial region", "Options", "Ctrl+K"},
        {"aLargeLabels", "Large la&bels", "View", ""},
        {"aResetView", "Reset &view", "View", "Home"},
        {"aFitView", "F&it view", "View", "F"},
        {"aKeepInView", "&Keep in view", "View", ""},
        {"aZoomIn", "&Zoom in", "View", "+; ="},
        {"aZoomOut", "Zoom &out", "View", "-"},
        {"aSystem", "S&ystem...", "Options", "Ctrl+Shift+M"},
        {"aParameterPanel", "&Parameter panel", "View", "F2"},
        {"aAddNearby", "&Add nearby trajectory", "Options", "Ctrl+Shift+T"},
        {"aRemoveNearby", "&Remove nearby trajectories", "Options", ""},
        {"aSetPerturbation", "Set &perturbation...", "Options", ""},
        {"aSeparationPlot", "Sep&aration plot", "View", ""},
        {"aUserGuide", "&User guide", "Help", "Shift+F1"},
        {"aResetSettings", "R&eset settings", "Options", ""},
        {"aParameterMap", "Parameter &map...", "Options", ""},
        {"aOrbitDiagram", "&Orbit diagram...", "Options", ""},
    };
    for (const auto& expected : actions) {
        const QAction* action = FindAction(window, expected.Name);
        ASSERT_NE(action, nullptr) << expected.Name;
        EXPECT_EQ(action->text(), expected.Caption) << expected.Name;
        // An action without a "category" property yields an invalid QVariant whose string is
        // empty, which is how aDemoMode matches its empty category.
        EXPECT_EQ(action->property("category").toString(), expected.Category) << expected.Name;
        QStringList keys;
        // Shortcuts are joined in the order the action holds them, so for example "Pause;
        // Ctrl+Shift+P" also checks that Pause comes first.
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
        // Each menu bar entry is taken to have a menu; an entry without one would crash here
        // rather than fail.
        for (const QAction* item : menuAction->menu()->actions())
            items << (item->isSeparator() ? QStringLiteral("-") : item->text());
        menus << menuAction->text() + QStringLiteral(": ") + items.join(QStringLiteral(" | "));
    }
    // Each menu opens with Alt and its underlined letter; no letter is used twice in a menu.
    EXPECT_EQ(menus, (QStringList{
                         "&Image: Open exp&loration... | Save explo&ration | Save exploration &as... | "
                         "Recen&t explorations | - | &Open point set... | - | &Save... | &Export as bitmap... | &Copy picture | Save &Numira set... | - | "
                         "E&xit",
                         "&View: Show a&xes | - | &Light | A&nti aliasing | Large la&bels | &Thick lines | - | "
                         "&Coloured lines | Speed scale fitted to the c&urve | Show l&egend | &Density view | Densit&y look... | "
                         "Flo&wing particles | &How many particles... | - | &Status bar | &Parameter panel | Sep&aration plot | Fixed-point &markers | - | "
                         "&Fullscreen | &Repaint | - | Reset &view | F&it view | &Keep in view | &Zoom in | Zoom &out",
                         "&Options: &Undo | Re&do | - | &System parameters... | Set &initial point... | S&kip initial region | - | "
                         "S&ystem... | - | &Add nearby trajectory | &Remove nearby trajectories | Set &perturbation... | "
                         "- | Parameter &map... | &Orbit diagram... | Poin&caré section... | A&nalysis panel | - | R&eset settings",
                         "&Animate: &Play | P&ause | S&top | - | Show &ball | Set ball &colour... | Set ball &speed... | "
                         "&Reverse | Go to &frame... | Set ball si&ze... | - | A&utomatic rotation | "
                         "Set r&otation speed... | - | Record &GIF movie... | Stop recording GIF &movie",
                         "&Help: &User guide | &About",
                     }));
    for (const QAction* menuAction : window.menuBar()->actions()) {
        QSet<QChar> keys;
        for (const QAction* item : menuAction->menu()->actions()) {
            if (item->isSeparator())
                continue;
            const QString text = item->text();
            // Only the first '&' counts, and the letter after it is lowercased, so "&Play" and
            // "&play" would collide.
            const qsizetype amp = text.indexOf(u'&');
            // An item without an underlined letter stops the test, because the letter lookup after
            // it would read the wrong character.
            ASSERT_GE(amp, 0) << text.toStdString();
            EXPECT_FALSE(keys.contains(text[amp + 1].toLower())) << text.toStdString();
            keys.insert(text[amp + 1].toLower());
        }
    }
}

TEST(MainWindowActions, ExitClosesTheWindowAlsoWhilePlaying)
{
    const auto window = StartedMainWindow();
    Trigger(*window, "aPlay");
    ASSERT_TRUE(window->Model().Playback.Playing);
    // The check right after the trigger expects the window to be hidden within the trigger call,
    // even though the animation is playing.
    Trigger(*window, "aExit");
    EXPECT_FALSE(window->isVisible());
}

TEST(MainWindowActions, AboutShowsTheVersionAndCloses)
{
    TmainFrm window;
    QString title, text;
    // The answers must exist before the trigger: the About box runs its own modal loop inside the
    // trigger, and only the 5 ms poll running in that loop can close it.
    TModalAnswers answers({Dismiss(&title, &text)});
    Trigger(window, "aAbout");
    // Both Dismiss outputs are filled before Trigger returns; the text gathers the "text" property
    // of every child of the box, one per line.
    EXPECT_TRUE(answers.AllAnswered());
    EXPECT_EQ(title, "About Vortiq");
    EXPECT_TRUE(text.contains(QStringLiteral("File version: "))) << text.toStdString();
}

// A menu closed with Esc must not swallow the next key: Esc stops the
// animation at its first press, and the arrow keys turn the view again.
TEST(MainWindowKeys, EscAfterAMenuClosedWithEscStopsAtOnce)
{
    const auto window = StartedMainWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
    QMenuBar* bar = window->menuBar();
    // The menu bar keeps the order checked in the menu test, where Animate is the fourth entry;
    // the next line guards that index.
    QAction* animate = bar->actions().at(3);
    ASSERT_EQ(animate->text().remove(u'&'), "Animate");
    const struct {
        const char* Name;
        std::function<void()> Open;
    } ways[] = {
        {"mouse", [&] { QTest::mouseClick(bar, Qt::LeftButton, {}, bar->actionGeometry(animate).center()); }},
        {"Alt+A", [&] { QTest::keyClick(QApplication::focusWidget(), Qt::Key_A, Qt::AltModifier); }},
    };
    for (const auto& way : ways) {
        SCOPED_TRACE(way.Name);
        // Playback is restarted in each round, so the Esc after the menu has an animation to stop.
        Trigger(*window, "aPlay");
        way.Open();
        ASSERT_TRUE(QTest::qWaitFor([&] { return animate->menu()->isVisible(); }, 5000));
        QTest::keyClick(animate->menu(), Qt::Key_Escape);
        ASSERT_TRUE(QTest::qWaitFor([&] { return !animate->menu()->isVisible(); }, 5000));
        // Pending events are processed so the closing menu has handed focus back before the next
        // key is sent to the focus widget.
        QCoreApplication::processEvents();
        ASSERT_NE(QApplication::focusWidget(), nullptr);
        // One Esc on the focus widget must stop playback; if the closed menu kept that key, the
        // check after it fails.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
        EXPECT_FALSE(window->Model().Playback.Playing);
        const TNuR azimuth = window->View().Azimuth;
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Left);
        // One press of the Left arrow turns the view by exactly one unit of azimuth.
        EXPECT_EQ(window->View().Azimuth, azimuth + 1);
    }
}

TEST(MainWindowKeys, AltAndALetterOpensEachMenu)
{
    const auto window = StartedMainWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
    const struct {
        Qt::Key Key;
        const char* Menu;
    } menus[] = {{Qt::Key_I, "menuImage"}, {Qt::Key_V, "menuView"}, {Qt::Key_O, "menuOptions"},
                 {Qt::Key_A, "menuAnimate"}, {Qt::Key_H, "menuHelp"}};
    for (const auto& m : menus) {
        // Menus are looked up by object name, so renaming a menu object fails this test even when
        // its caption is unchanged.
        QMenu* menu = window->findChild<QMenu*>(QString::fromLatin1(m.Menu));
        ASSERT_NE(menu, nullptr) << m.Menu;
        QTest::keyClick(QApplication::focusWidget(), m.Key, Qt::AltModifier);
        EXPECT_TRUE(QTest::qWaitFor([&] { return menu->isVisible(); }, 5000)) << m.Menu;
        QTest::keyClick(menu, Qt::Key_Escape);
        ASSERT_TRUE(QTest::qWaitFor([&] { return !menu->isVisible(); }, 5000)) << m.Menu;
        // Pending events are processed so the closed menu no longer has the keyboard when the next
        // Alt combination is sent.
        QCoreApplication::processEvents();
    }
}

TEST(MainWindowStatusBar, PanelsAndTheMemoryText)
{
    TmainFrm window;
    const QStatusBar* statusBar = window.statusBar();
    // The status bar starts hidden; the panels and the memory text are checked regardless.
    EXPECT_TRUE(statusBar->isHidden());
    // The text panels may grow for their texts; the progress panel may not.
    const int widths[] = {200, 240, 200, 50};
    for (int panel = 0; panel < 4; ++panel) {
        const QWidget* widget = statusBar->findChild<QWidget*>(QStringLiteral("StatusPanel%1").arg(panel));
        ASSERT_NE(widget, nullptr) << panel;
        EXPECT_EQ(widget->minimumWidth(), widths[panel]) << panel;
        // Only panel 2 may have its maximum width equal to its minimum; every other panel must
        // allow a different maximum.
        EXPECT_EQ(widget->maximumWidth() == widths[panel], panel == 2) << panel;
    }
    const QLabel* memory = statusBar->findChild<QLabel*>(QStringLiteral("StatusPanel0"));
    EXPECT_EQ(memory->text(), "Memory usage:");
    // The slot is called directly instead of waiting up to 1000 ms for MemTimer to fire.
    window.MemTimerTimer();
    // The resident size of this test process, in whole MB, shows even with the bar hidden.
    const QString text = memory->text();
    ASSERT_TRUE(text.startsWith(QStringLiteral("Memory usage: ")) && text.endsWith(QStringLiteral(" MB")))
        << text.toStdString();
    bool isNumber = false;
    // "Memory usage: " is 14 characters and " MB" is 3, so 17 are removed; for "Memory usage: 123
    // MB" (20 characters) mid(14, 3) gives "123".
    const int megabytes = text.mid(14, text.size() - 17).toInt(&isNumber);
    EXPECT_TRUE(isNumber) << text.toStdString();
    // The bounds only require a plausible size for a test process, over 5 MB and under 4000 MB.
    EXPECT_GT(megabytes, 5);
    EXPECT_LT(megabytes, 4000);
}

}  // namespace
