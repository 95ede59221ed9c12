// Explorations as documents through the real window: saved, closed and opened
// again in a new window with the same points and picture, the caption's name
// and mark, the question before unsaved changes are lost, the recent files,
// and a damaged file that leaves the exploration as it was.

#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QSlider>
#include <cstring>
#include <fstream>
#include <gtest/gtest.h>

#include "MainTestSupport.h"
#include "TempDir.h"
#include "dialogs/ParameterPanel.h"
#include "main/WindowScene.h"
#include "session/ExplorationFile.h"
#include "view3d/VisualizationControl3D.h"

namespace {

QString Q(const std::string& s) { return QString::fromStdString(s); }

// Two sets match only if they have the same number of points and each of the four values of every
// point agrees in its first 10 bytes, so a reopened curve must be reproduced exactly.
bool SamePoints(const TNuSet& a, const TNuSet& b)
{
    if (a.Vectors.size() != b.Vectors.size())
        return false;
    for (std::size_t k = 0; k < a.Vectors.size(); ++k)
        for (int i = 0; i < 4; ++i)
            if (std::memcmp(&a.Vectors[k][i], &b.Vectors[k][i], 10) != 0)
                return false;
    return true;
}

// Answers the question before changes are lost with `button`; `asked` counts it.
TModalAnswer AnswerSaveChanges(QMessageBox::StandardButton button, int* asked, bool* saveIsDefault = nullptr)
{
    // The pointers are captured by value, so the counters must outlive the dialog; any other modal
    // window fails the test and is closed so that it cannot block the run.
    return [=](QWidget* window) {
        auto* box = qobject_cast<QMessageBox*>(window);
        if (!box || box->objectName() != QStringLiteral("SaveChangesQuestion")) {
            ADD_FAILURE() << "not the question: " << window->metaObject()->className();
            window->close();
            return;
        }
        ++*asked;
        // The default button is the one that Enter presses, so the test checks that Enter saves
        // rather than loses the changes.
        if (saveIsDefault)
            *saveIsDefault = box->defaultButton() == box->button(QMessageBox::Save);
        box->button(button)->click();
    };
}

TEST(Exploration, SavedClosedAndReopenedItShowsTheSameCurveAndView)
{
    TempDir dir;
    const QString file = Q(dir.File("study.vortiq"));
    QImage before;
    TNuSet pointsBefore;
    {
        TTrajectoryRequest rossler;
        rossler.System = "rossler";
        rossler.Integrator = TIntegrator::RungeKutta4;
        // Starting with Rössler and RK4 instead of the starting Lorenz makes the saved file carry
        // a system and an integrator of its own.
        auto window = StartedMainWindow(rossler);
        Trigger(*window, "aLight");
        Trigger(*window, "aColouredLines");
        Trigger(*window, "aAddNearby");
        // Turning the camera changes the rendered picture, so the bitmap compared after reopening
        // also checks that the view was saved.
        window->Parts().Scene->SetCameraAngles(3, 60, -30);
        EXPECT_EQ(window->windowTitle(), QStringLiteral("Vortiq — Rössler"));
        {
            TModalAnswers answers({SaveAs(file)});
            Trigger(*window, "aSaveExploration");  // asks for a name the first time
            ASSERT_TRUE(answers.AllAnswered());
        }
        window->UpdateActions();
        EXPECT_EQ(window->windowTitle(), QStringLiteral("Vortiq — Rössler - study.vortiq"));
        EXPECT_EQ(window->findChild<QMenu*>(QStringLiteral("menuRecentExplorations"))->actions().size(), 1);
        // The points and a 320×240 rendering taken right after saving are what the reopened window
        // must equal.
        pointsBefore = window->Model().Points;
        before = window->View().RenderToBitmap(320, 240);
        // A change marks the caption; closing asks, Save first.
        Trigger(*window, "aThickLines");
        EXPECT_TRUE(window->windowTitle().endsWith(QStringLiteral("study.vortiq *"))) << window->windowTitle().toStdString();
        int asked = 0;
        bool saveIsDefault = false;
        {
            TModalAnswers answers({AnswerSaveChanges(QMessageBox::Cancel, &asked, &saveIsDefault)});
            window->close();
        }
        EXPECT_EQ(asked, 1);
        EXPECT_TRUE(saveIsDefault);
        EXPECT_TRUE(window->isVisible()) << "Cancel keeps the window";
        {
            // Discard lets the window close without writing, so the file still holds the state
            // from before thick lines.
            TModalAnswers answers({AnswerSaveChanges(QMessageBox::Discard, &asked)});
            window->close();
        }
        EXPECT_EQ(asked, 2);
    }
    auto window = StartedMainWindow();
    {
        TModalAnswers answers({SaveAs(file)});
        Trigger(*window, "aOpenExploration");
        ASSERT_TRUE(answers.AllAnswered());
    }
    EXPECT_TRUE(SamePoints(window->Model().Points, pointsBefore));
    EXPECT_EQ(window->Model().Nearby.size(), 1u);
    EXPECT_TRUE(window->Model().Scene.Light);
    EXPECT_FALSE(window->Model().Scene.ThickLines) << "the change after saving was discarded";
    // Equal pixels show that the light, the coloured lines, the nearby curve and the camera all
    // came back together.
    EXPECT_EQ(window->View().RenderToBitmap(320, 240), before);
    window->UpdateActions();
    EXPECT_EQ(window->windowTitle(), QStringLiteral("Vortiq — Rössler - study.vortiq"));
    window->close();
}

TEST(Exploration, ADamagedFileIsNamedAndTheExplorationStaysAsItWas)
{
    TempDir dir;
    auto window = StartedMainWindow();
    // These are the points before any failed open; each case must leave them untouched.
    const TNuSet points = window->Model().Points;
    // Each case pairs a file's content with words the error must contain: text cut off mid-key, a
    // system name that does not exist, and a higher version.
    const struct {
        const char* Name;
        std::string Content;
        const char* Expected;
    } cases[] = {
        {"cut.vortiq", "{\"format\": \"vortiq-exploration\", \"vers", "not a valid exploration"},
        {"nosystem.vortiq",
         "{\"format\": \"vortiq-exploration\", \"version\": \"1.0\", \"system\": {\"name\": \"nosuch\"}}",
         "Unknown system"},
        {"newer.vortiq", "{\"format\": \"vortiq-exploration\", \"version\": \"9.0\"}", "made by a newer Vortiq"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        // The temporary ofstream is flushed and closed at the end of this statement, before the
        // window reads the file.
        std::ofstream(dir.File(c.Name)) << c.Content;
        QString text;
        // Two dialogs come in order: the file chooser, then the error message, whose text Dismiss
        // stores in text.
        TModalAnswers answers({SaveAs(Q(dir.File(c.Name))), Dismiss(nullptr, &text)});
        Trigger(*window, "aOpenExploration");
        ASSERT_TRUE(answers.AllAnswered());
        EXPECT_TRUE(text.contains(QLatin1String(c.Name))) << text.toStdString();
        EXPECT_TRUE(text.contains(QLatin1String(c.Expected))) << text.toStdString();
        EXPECT_TRUE(SamePoints(window->Model().Points, points));
        // A file that failed to open must not become the document's name, so a later Save still
        // asks for one.
        EXPECT_FALSE(window->Model().Document.HasName());
    }
    window->close();
}

// Undo and redo through their keys restore the exact earlier trajectories;
// Ctrl+Z stays the ball's size; one drag in the panel is one step.
TEST(Exploration, UndoAndRedoThroughTheKeys)
{
    auto window = StartedMainWindow();
    const TNuSet start = window->Model().Points;
    {
        TModalAnswers answers({SetParameters(QStringLiteral("11"))});
        Trigger(*window, "aParameters");
        // The new value is applied asynchronously, so the test waits until sigma reads 11 before
        // taking the points.
        ASSERT_TRUE(QTest::qWaitFor([&] { return window->Model().Trajectory.Parameter("sigma") == 11; }, 5000));
    }
    const TNuSet eleven = window->Model().Points;
    // Skipping the initial stretch gives a third, different point set, so each undo step can be
    // told apart from the others.
    Trigger(*window, "aSkipInitial");
    const TNuSet skipped = window->Model().Points;
    ASSERT_FALSE(SamePoints(skipped, eleven));

    // No window manager gives the focus back after the dialog.
    window->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
    // Each Alt+Backspace steps back once: first to the points for sigma 11, then to the start with
    // sigma 10.
    QTest::keyClick(window.get(), Qt::Key_Backspace, Qt::AltModifier);
    EXPECT_TRUE(SamePoints(window->Model().Points, eleven));
    QTest::keyClick(window.get(), Qt::Key_Backspace, Qt::AltModifier);
    EXPECT_TRUE(SamePoints(window->Model().Points, start));
    EXPECT_EQ(window->Model().Trajectory.Parameter("sigma"), 10);
    window->UpdateActions();
    // With the history back at its first state, undo is disabled.
    EXPECT_FALSE(FindAction(*window, "aUndo")->isEnabled());
    // Ctrl+Y and Alt+Shift+Backspace each redo one step, which ends on the skipped points again.
    QTest::keyClick(window.get(), Qt::Key_Y, Qt::ControlModifier);
    EXPECT_TRUE(SamePoints(window->Model().Points, eleven));
    QTest::keyClick(window.get(), Qt::Key_Backspace, Qt::AltModifier | Qt::ShiftModifier);
    EXPECT_TRUE(SamePoints(window->Model().Points, skipped));

    // The design's Ctrl+Z asks for the ball's size and changes no curve.
    {
        QString title;
        TModalAnswers answers({Dismiss(&title)});
        QTest::keyClick(window.get(), Qt::Key_Z, Qt::ControlModifier);
        EXPECT_TRUE(answers.AllAnswered());
    }
    // The dialog took the focus, so the window is activated again before more keys are sent to it.
    window->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
    EXPECT_TRUE(SamePoints(window->Model().Points, skipped));

    // A drag of x0 in the panel: many recomputes, one step back.
    QTest::keyClick(window.get(), Qt::Key_F2);
    TParameterPanel& panel = *window->Parts().ParameterPanel;
    ASSERT_TRUE(QTest::qWaitFor([&] { return panel.isVisible(); }, 5000));
    QSlider& x0 = panel.Slider(3);
    const int y = x0.height() / 2;
    QTest::mousePress(&x0, Qt::LeftButton, {}, QPoint(x0.width() / 2, y));
    // Moves in 4-pixel steps from half to three quarters of the slider's width, and qWait(1) lets
    // each move be handled, so the drag triggers several recomputes.
    for (int x = x0.width() / 2; x < x0.width() * 3 / 4; x += 4) {
        QTest::mouseMove(&x0, QPoint(x, y));
        QTest::qWait(1);
    }
    QTest::mouseRelease(&x0, Qt::LeftButton, {}, QPoint(x0.width() * 3 / 4, y));
    // Recomputes from the panel go through PanelRecomputeTimer, and the drag has been applied once
    // that timer is idle.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !FindTimer(*window, "PanelRecomputeTimer")->isActive(); }, 5000));
    ASSERT_NE(window->Model().Trajectory.InitialPoint()[0], 1);
    // A single undo after the whole drag brings x0 back to 1, which shows the drag was recorded as
    // one step.
    QTest::keyClick(window.get(), Qt::Key_Backspace, Qt::AltModifier);
    EXPECT_EQ(window->Model().Trajectory.InitialPoint()[0], 1);
    EXPECT_TRUE(SamePoints(window->Model().Points, skipped));
    EXPECT_EQ(panel.Values()[3].Value, 1) << "the panel shows the values restored";
    window->close();
}

}  // namespace
