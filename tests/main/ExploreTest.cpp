// Exploring through the window: choosing a system, the parameter panel,
// nearby trajectories and the separation plot.

#include <gtest/gtest.h>

#include <QComboBox>
#include <QElapsedTimer>
#include <QToolButton>
#include <QLabel>
#include <QSlider>

#include <limits>

#include "MainTestSupport.h"
#include "dialogs/LegendWindow.h"
#include "dialogs/ParameterPanel.h"
#include "dialogs/SeparationPlot.h"
#include "dialogs/SystemDialog.h"
#include "main/MainStatusBar.h"
#include "main/ViewNotice.h"
#include "main/Trajectories.h"
#include "main/WindowScene.h"
#include "recording/MainScene.h"
#include "simulation/SystemGallery.h"
#include "view3d/SceneMath.h"
#include "view3d/VisualizationControl3D.h"

namespace {

// Each point (x, y, z, colour) of a point set.
std::vector<std::vector<TNuR>> Points(const TNuSet& set)
{
    std::vector<std::vector<TNuR>> points;
    for (const auto p : set.Vectors)
        points.emplace_back(p.begin(), p.end());
    return points;
}

// A single run of `request` as the simulation computes it on its own.
std::vector<std::vector<TNuR>> SingleRun(TTrajectoryRequest request)
{
    request.Trajectories = 1;
    return Points(ComputeTrajectories(request).Trajectories[0].Points);
}

TTrajectoryRequest LorenzFrom(TState start)
{
    TTrajectoryRequest request;
    request.InitialPoint = start;
    return request;
}

// Answers the system dialog: `fill` sets its fields, then OK; `stillOpen`
// receives whether OK left it open (and its message), and it is cancelled then.
TModalAnswer AnswerSystemDialog(std::function<void(TSystemDialog&)> fill, bool* stillOpen = nullptr,
                                QString* message = nullptr)
{
    return [=](QWidget* window) {
        auto* dialog = qobject_cast<TSystemDialog*>(window);
        if (!dialog) {
            ADD_FAILURE() << "not the system dialog: " << window->metaObject()->className();
            window->close();
            return;
        }
        fill(*dialog);
        dialog->accept();
        if (stillOpen)
            *stillOpen = dialog->isVisible();
        if (message)
            *message = dialog->Message();
        if (dialog->isVisible())
            dialog->reject();
    };
}

void ChooseSystem(TSystemDialog& dialog, const QString& shown)
{
    QComboBox& box = dialog.SystemBox();
    const int target = box.findText(shown);
    ASSERT_GE(target, 0) << shown.toStdString();
    box.setFocus();
    // As a user does, through the systems in between: each emits "activated".
    while (box.currentIndex() != target)
        QTest::keyClick(&box, box.currentIndex() < target ? Qt::Key_Down : Qt::Key_Up);
}

TEST(Explore, SystemDialogShowsRosslerNamedAndFramed)
{
    const auto window = StartedMainWindow();
    EXPECT_EQ(window->windowTitle(), "Vortiq");
    TModalAnswers answers({AnswerSystemDialog([](TSystemDialog& d) { ChooseSystem(d, QStringLiteral("Rössler")); })});
    Trigger(*window, "aSystem");
    ASSERT_TRUE(answers.AllAnswered());

    TTrajectoryRequest rossler;
    rossler.System = "rossler";
    EXPECT_EQ(Points(window->Model().Points), SingleRun(rossler));
    EXPECT_EQ(window->windowTitle(), QStringLiteral("Vortiq — Rössler"));
    EXPECT_EQ(window->findChild<TMainStatusBar*>()->SystemPanel().text(), QStringLiteral("Rössler"));
    const TAttractorBox box = FindBuiltInSystem("rossler")->Box;
    EXPECT_EQ(window->View().View.ZMax, box.ZMax);
    EXPECT_EQ(window->View().View.XMin, box.XMin);
    // Coloured on its own speed scale, which the legend names.
    ASSERT_TRUE(window->Parts().Legend->SpeedRange().has_value());
    EXPECT_LT(window->Parts().Legend->SpeedRange()->first, window->Parts().Legend->SpeedRange()->second);

    // Back to Lorenz: the start's caption, box and legend.
    TModalAnswers back({AnswerSystemDialog([](TSystemDialog& d) { ChooseSystem(d, QStringLiteral("Lorenz")); })});
    Trigger(*window, "aSystem");
    EXPECT_EQ(window->windowTitle(), "Vortiq");
    EXPECT_EQ(window->View().View.ZMax, 50);
    EXPECT_FALSE(window->Parts().Legend->SpeedRange().has_value());
    EXPECT_EQ(Points(window->Model().Points), SingleRun(LorenzFrom({1, 1, 1})));
}

TEST(Explore, SystemDialogRefusesABadExpressionAndChangesNothing)
{
    const auto window = StartedMainWindow();
    const auto before = Points(window->Model().Points);
    bool stillOpen = false;
    QString message;
    TModalAnswers answers({AnswerSystemDialog(
        [](TSystemDialog& d) {
            ChooseSystem(d, QStringLiteral("Custom"));
            d.EquationEdit(1).SetText(QStringLiteral("x*(ρ - z"));
        },
        &stillOpen, &message)});
    Trigger(*window, "aSystem");
    ASSERT_TRUE(answers.AllAnswered());
    EXPECT_TRUE(stillOpen);
    EXPECT_TRUE(message.contains(QStringLiteral("dy/dt"))) << message.toStdString();
    EXPECT_EQ(Points(window->Model().Points), before);
    EXPECT_EQ(window->windowTitle(), "Vortiq");

    // The same typed system, well formed, is taken: Lorenz through the expression library.
    TModalAnswers good({AnswerSystemDialog([](TSystemDialog& d) {
        ChooseSystem(d, QStringLiteral("Custom"));
        d.ParametersEdit().SetText(QStringLiteral("σ = 10; ρ = 30; β = 8/3"));
    })});
    Trigger(*window, "aSystem");
    TTrajectoryRequest custom = LorenzFrom({1, 1, 1});
    custom.Equations = "dx = σ*(y - x); dy = x*(ρ - z) - y; dz = x*y - β*z";
    custom.Parameters = {{"σ", 10}, {"ρ", 30}, {"β", 8.0L / 3.0L}};
    custom.Integrator = TIntegrator::Euler;  // as the dialog showed it for Lorenz
    EXPECT_EQ(Points(window->Model().Points), SingleRun(custom));
    EXPECT_EQ(window->windowTitle(), QStringLiteral("Vortiq — Custom"));
}

TEST(Explore, SystemDialogKeepsExactValuesLeftAsShown)
{
    const auto window = StartedMainWindow();
    const auto before = Points(window->Model().Points);
    // β = 8/3 shows with 15 digits; OK without a change must not round it.
    TModalAnswers answers({AnswerSystemDialog([](TSystemDialog&) {})});
    Trigger(*window, "aSystem");
    ASSERT_TRUE(answers.AllAnswered());
    EXPECT_EQ(Points(window->Model().Points), before);
}

TEST(Explore, PanelFieldsSliderAndBadValue)
{
    const auto window = StartedMainWindow();
    TParameterPanel& panel = *window->Parts().ParameterPanel;
    const TNuR distance = window->View().Distance;
    QTest::keyClick(window.get(), Qt::Key_F2);
    ASSERT_TRUE(QTest::qWaitFor([&] { return panel.isVisible(); }, 5000));
    ASSERT_EQ(panel.RowCount(), 6);  // σ, ρ, β, x0, y0, z0
    EXPECT_TRUE(QTest::qWaitFor([&] { return panel.ValueEdit(0).hasFocus(); }, 5000));
    // Tab: the parameters, then x0, y0, z0.
    for (int row = 1; row < 6; ++row) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        EXPECT_EQ(QApplication::focusWidget(), &panel.ValueEdit(row)) << row;
    }

    // ρ typed and confirmed with Enter.
    QLineEdit& rho = panel.ValueEdit(1);
    rho.setFocus();
    rho.selectAll();
    QTest::keyClicks(&rho, QStringLiteral("99.5"));
    QTest::keyClick(&rho, Qt::Key_Return);
    TTrajectoryRequest expected = LorenzFrom({1, 1, 1});
    expected.Parameters = {{"sigma", 10}, {"rho", 99.5L}, {"beta", 8.0L / 3.0L}};
    ASSERT_TRUE(QTest::qWaitFor([&] { return window->Model().Trajectory.Parameter("rho") == 99.5L; }, 10000));
    EXPECT_EQ(Points(window->Model().Points), SingleRun(expected));

    // A bad value is marked and changes nothing.
    const auto before = Points(window->Model().Points);
    for (const char* bad : {"abc", ""}) {
        rho.setFocus();
        rho.selectAll();
        QTest::keyClick(&rho, Qt::Key_Delete);
        QTest::keyClicks(&rho, QString::fromLatin1(bad));
        QTest::keyClick(&rho, Qt::Key_Return);
        QTest::qWait(0);
        EXPECT_FALSE(rho.styleSheet().isEmpty()) << bad;
        EXPECT_FALSE(rho.toolTip().isEmpty()) << bad;
        EXPECT_FALSE(FindTimer(*window, "PanelRecomputeTimer")->isActive());
        EXPECT_EQ(window->Model().Trajectory.Parameter("rho"), 99.5L);
        EXPECT_EQ(Points(window->Model().Points), before);
    }

    // x0 dragged with the mouse: the last position wins and is what is drawn.
    QSlider& x0 = panel.Slider(3);
    const int y = x0.height() / 2;
    QTest::mousePress(&x0, Qt::LeftButton, {}, QPoint(x0.width() / 2, y));
    for (int x = x0.width() / 2; x < x0.width() * 3 / 4; x += 4)
        QTest::mouseMove(&x0, QPoint(x, y));
    QTest::mouseRelease(&x0, Qt::LeftButton, {}, QPoint(x0.width() * 3 / 4, y));
    const TNuR moved = panel.Values()[3].Value;
    EXPECT_GT(moved, 1);
    ASSERT_TRUE(QTest::qWaitFor([&] { return window->Model().Trajectory.InitialPoint()[0] == moved; }, 10000));
    EXPECT_FALSE(FindTimer(*window, "PanelRecomputeTimer")->isActive());
    expected.InitialPoint = TState{moved, 1, 1};
    EXPECT_EQ(Points(window->Model().Points), SingleRun(expected));
    EXPECT_EQ(window->View().Distance, distance);  // the camera stays
    const QImage shown = window->View().GetClientBitmap();
    window->Parts().Scene->Redraw();
    EXPECT_TRUE(window->View().GetClientBitmap() == shown) << "the frame shown is the new curve's";

    QTest::keyClick(window.get(), Qt::Key_F2);
    EXPECT_TRUE(QTest::qWaitFor([&] { return !panel.isVisible(); }, 5000));
}

TEST(Explore, BallKeepsItsFrameClampedToTheNewCurve)
{
    const auto window = StartedMainWindow();
    TModalAnswers answers({TypeIntoBox(QStringLiteral("99990"))});
    Trigger(*window, "aGoto");
    ASSERT_EQ(window->Model().Scene.FrameIndex, 99990);
    Trigger(*window, "aSkipInitial");  // 99 001 points now
    EXPECT_EQ(window->Model().Scene.FrameIndex, 99000);
    const auto last = window->Model().Points.Vectors[99000];
    const TNuRArray ball = TMainSceneJobs(window->View().DrawJobs).Ball().Vector1;
    EXPECT_EQ(ball, (TNuRArray{last[0], last[1], last[2]}));
}

TEST(Explore, NearbyTrajectoriesAreExactSingleRuns)
{
    const auto window = StartedMainWindow();
    const auto first = Points(window->Model().Points);
    for (int k = 0; k < 3; ++k)
        QTest::keyClick(window.get(), Qt::Key_T, Qt::ControlModifier | Qt::ShiftModifier);
    ASSERT_EQ(window->Model().Nearby.size(), 3u);
    EXPECT_EQ(Points(window->Model().Points), first);
    for (int k = 1; k <= 3; ++k)
        EXPECT_EQ(Points(window->Model().Nearby[static_cast<std::size_t>(k - 1)]),
                  SingleRun(LorenzFrom({1 + k * 1e-6L, 1, 1})))
            << k;
    // Each has its own curve and ball; the legend lists all four.
    EXPECT_EQ(TMainSceneJobs(window->View().DrawJobs).NearbyCount(), 3);
    ASSERT_EQ(window->Parts().Legend->Trajectories().size(), 4u);
    EXPECT_TRUE(window->Parts().Legend->Trajectories()[2].Start.startsWith(QStringLiteral("(1.000002")));

    // A new ε applies to all of them.
    TModalAnswers answers({TypeIntoBox(QStringLiteral("0.001"))});
    Trigger(*window, "aSetPerturbation");
    EXPECT_EQ(Points(window->Model().Nearby[1]), SingleRun(LorenzFrom({1 + 2 * 0.001L, 1, 1})));

    Trigger(*window, "aRemoveNearby");
    EXPECT_TRUE(window->Model().Nearby.empty());
    EXPECT_EQ(TMainSceneJobs(window->View().DrawJobs).NearbyCount(), 0);
    EXPECT_TRUE(window->Parts().Legend->Trajectories().empty());
}

// Coloured by speed, each nearby curve keeps its own tint, darker where slow
// and full where fast, so that curves and key match.
TEST(Explore, NearbyCurvesColouredBySpeedKeepTheirTint)
{
    const auto window = StartedMainWindow();
    Trigger(*window, "aColouredLines");
    ASSERT_TRUE(FindAction(*window, "aColouredLines")->isChecked());
    Trigger(*window, "aAddNearby");
    Trigger(*window, "aAddNearby");
    ASSERT_EQ(window->Model().Nearby.size(), 2u);
    for (int k = 1; k <= 2; ++k) {
        SCOPED_TRACE(k);
        const TColor tint = NearbyColour(k);
        TColor darkest = 0xFFFFFF, brightest = 0;
        for (const auto& p : window->Model().Nearby[static_cast<std::size_t>(k - 1)].Vectors) {
            const TColor c = PointColor(p[3]);
            // A shade of the tint: each channel the tint's times one factor.
            const double f = static_cast<double>(GreenOf(c)) / GreenOf(tint);
            ASSERT_NEAR(RedOf(c), RedOf(tint) * f, 2.0);  // both roundings
            ASSERT_NEAR(BlueOf(c), BlueOf(tint) * f, 2.0);
            darkest = GreenOf(c) < GreenOf(darkest) ? c : darkest;
            brightest = GreenOf(c) > GreenOf(brightest) ? c : brightest;
        }
        EXPECT_LT(GreenOf(darkest) * 2, GreenOf(brightest)) << "the speed still shows";
    }
    EXPECT_TRUE(TintedSpeedColour(0xFF0000, NearbyColour(1)) != TintedSpeedColour(0xFF0000, NearbyColour(2)));
}

TEST(Explore, AtMostSixteenTrajectories)
{
    const auto window = StartedMainWindow();
    for (int k = 0; k < kMaxTrajectories - 1; ++k)
        Trigger(*window, "aAddNearby");
    ASSERT_EQ(window->Model().Nearby.size(), std::size_t(kMaxTrajectories - 1));
    QString text;
    TModalAnswers answers({Dismiss(nullptr, &text)});
    Trigger(*window, "aAddNearby");
    EXPECT_TRUE(answers.AllAnswered());
    EXPECT_TRUE(text.contains(QStringLiteral("16"))) << text.toStdString();
    EXPECT_EQ(window->Model().Nearby.size(), std::size_t(kMaxTrajectories - 1));
}

TEST(Explore, SeparationPlotFitsTheGrowthAndShowsTheExponent)
{
    const auto window = StartedMainWindow();
    Trigger(*window, "aAddNearby");
    Trigger(*window, "aSeparationPlot");
    TSeparationPlot& plot = window->Parts().Separation->Plot();
    ASSERT_TRUE(plot.isVisible());
    // Lorenz is drawn with forward Euler: its runs are followed with RK4 in the background.
    ASSERT_TRUE(QTest::qWaitFor([&] { return plot.Series().size() == 1u; }, 30000));
    ASSERT_TRUE(plot.Fits()[0].has_value());
    // Two Lorenz trajectories 1e-6 apart part at about the largest exponent
    // (0.906 per unit time); one finite stretch fits it only roughly.
    const double lambda = plot.Fits()[0]->Slope * std::log(10.0);
    EXPECT_GT(lambda, 0.6);
    EXPECT_LT(lambda, 1.3);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !plot.Summary().endsWith(QStringLiteral("…")); }, 30000));
    EXPECT_TRUE(plot.Summary().contains(QStringLiteral("renormalisation: 0.9"))) << plot.Summary().toStdString();
}

// A curve drawn with forward Euler: the plot shows how the same runs part
// when followed with RK4, and the exponent is the flow's (Rössler's Euler map
// at 0.01 gives about 0).
TEST(Explore, SeparationOfAnEulerCurveFollowsTheFlow)
{
    TTrajectoryRequest request;
    request.System = "rossler";
    request.Integrator = TIntegrator::Euler;
    const auto window = StartedMainWindow(request);
    Trigger(*window, "aAddNearby");
    Trigger(*window, "aSeparationPlot");
    TSeparationPlot& plot = window->Parts().Separation->Plot();
    // The RK4 runs are followed in the background.
    ASSERT_TRUE(QTest::qWaitFor([&] { return plot.Series().size() == 1u; }, 30000));

    TTrajectoryRequest rk4 = window->Model().Trajectory.Request;
    rk4.Integrator = TIntegrator::RungeKutta4;
    const TTrajectoryResult runs = ComputeTrajectories(rk4);
    const TNuVectorList &a = runs.Trajectories[0].Points.Vectors, &b = runs.Trajectories[1].Points.Vectors;
    const TSeparationSeries& series = plot.Series()[0];
    // The plot samples the run on a log scale of time; each sample's time names its step.
    const TNuR step = window->Model().ShownSystem.Step;
    for (std::size_t j : {std::size_t{1}, series.Log10Distance.size() / 2, series.Log10Distance.size() - 1}) {
        const auto i = static_cast<std::size_t>(std::llround(series.Time[j] / static_cast<double>(step))) - 1;
        const TNuR dx = b[i][0] - a[i][0], dy = b[i][1] - a[i][1], dz = b[i][2] - a[i][2];
        EXPECT_NEAR(series.Log10Distance[j], static_cast<double>(std::log10(std::sqrt(dx * dx + dy * dy + dz * dz))), 1e-9)
            << j;
    }

    const QString prefix = QStringLiteral("estimated over a long run with renormalisation: ");
    ASSERT_TRUE(QTest::qWaitFor([&] { return !plot.Summary().endsWith(QStringLiteral("…")); }, 30000));
    const double exponent = plot.Summary().mid(plot.Summary().indexOf(prefix) + prefix.size()).toDouble();
    EXPECT_GT(exponent, 0.05) << plot.Summary().toStdString();
    EXPECT_LT(exponent, 0.1) << plot.Summary().toStdString();
}

// The time of an overflow is counted in the run's own steps: dx/dt = x² from
// x = 1 overflows just after t = 1, at step 0.002 as at any other.
TEST(Explore, OverflowTimeCountsTheRunsOwnStep)
{
    QLocale::setDefault(QLocale::c());
    TTrajectoryRequest request;
    request.Equations = "dx = x*x; dy = 0; dz = 0";
    request.InitialPoint = TState{1, 0, 0};
    request.Integrator = TIntegrator::Euler;
    request.Step = 0.002L;
    request.Steps = 1000;
    const auto window = StartedMainWindow(request);
    const QString prefix = QStringLiteral("The trajectory leaves every bound at t = ");
    const QString title = window->windowTitle();
    ASSERT_TRUE(title.contains(prefix)) << title.toStdString();
    const double time = title.mid(title.indexOf(prefix) + prefix.size()).toDouble();
    EXPECT_GT(time, 1.0) << title.toStdString();
    EXPECT_LT(time, 1.1) << title.toStdString();
}

}  // namespace

namespace {

TEST(Explore, StartsWithTheCommandLinesTrajectory)
{
    TTrajectoryRequest request;
    request.System = "rossler";
    request.Coloured = true;
    const auto started = StartedMainWindow(request);
    TmainFrm& window = *started;
    ASSERT_FALSE(window.Model().Points.Vectors.empty());
    EXPECT_EQ(Points(window.Model().Points), SingleRun(request));
    EXPECT_EQ(window.windowTitle(), QStringLiteral("Vortiq — Rössler"));
    window.UpdateActions();
    EXPECT_TRUE(FindAction(window, "aColouredLines")->isChecked());
}

}  // namespace

// A long computation hands the window its points with their vertex and
// colour arrays built beside them, and the window draws the new curve once;
// the ball's frames then draw only the ball: each conversion or drawing of
// 2 000 000 points holds the window for a while.
TEST(Explore, ALongComputationIsTakenOverWithOneDrawing)
{
    const auto window = StartedMainWindow();
    TVisualizationControl3D& view = window->View();
    // Were the arrays not handed over, the view would build them itself.
    view.SetLargestCachedSet(std::numeric_limits<std::size_t>::max());
    TExploration e = window->Exploration();
    e.Trajectory.Steps = 2'000'000;
    window->SetExploration(e);
    ASSERT_TRUE(window->Parts().Computation->Computing());
    const std::size_t drawings = view.SceneDrawings(), builds = view.PointArrayBuilds();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !window->Parts().Computation->Computing(); }, 120'000));
    EXPECT_EQ(window->Model().Points.Vectors.size(), 2'000'000u);
    EXPECT_EQ(view.SceneDrawings() - drawings, 1u);
    EXPECT_EQ(view.PointArrayBuilds(), builds);
    // The next frames draw the same arrays.
    window->Parts().Scene->Redraw();
    EXPECT_EQ(view.PointArrayBuilds(), builds);
    // With the ball playing, the frames put the axes and the curve back as
    // pixels and draw only the ball.
    const std::size_t putBacks = view.StillLayerPutBacks();
    Trigger(*window, "aPlay");
    EXPECT_TRUE(QTest::qWaitFor([&] { return view.StillLayerPutBacks() >= putBacks + 5; }, 20'000));
}

// A long computation runs in the background: the window keeps animating
// meanwhile, the newest request wins, and Cancel keeps the curve shown with
// the values it was computed from.
TEST(Explore, LongComputationsRunInTheBackground)
{
    const auto window = StartedMainWindow();
    Trigger(*window, "aStatusBar");
    TExploration e = window->Exploration();
    e.Trajectory.Integrator = TIntegrator::RungeKutta4;
    e.Trajectory.Steps = 2'500'000;
    Trigger(*window, "aPlay");
    window->SetExploration(e);
    ASSERT_TRUE(window->Parts().Computation->Computing());
    EXPECT_EQ(window->Model().Points.Vectors.size(), 100'000u);  // shown until the new points arrive
    auto& bar = *window->findChild<TMainStatusBar*>();
    EXPECT_TRUE(bar.CancelWorkButton().isVisible());
    int framesWhileComputing = 0;
    QElapsedTimer clock;
    clock.start();
    while (window->Parts().Computation->Computing() && clock.elapsed() < 120'000) {
        const int frame = window->Model().Scene.FrameIndex;
        QTest::qWait(20);
        if (window->Parts().Computation->Computing() && window->Model().Scene.FrameIndex != frame)
            ++framesWhileComputing;
    }
    ASSERT_FALSE(window->Parts().Computation->Computing());
    EXPECT_GE(framesWhileComputing, 1);
    EXPECT_EQ(window->Model().Points.Vectors.size(), 2'500'000u);
    EXPECT_FALSE(bar.CancelWorkButton().isVisible());

    // Two requests in a row: only the second is shown, then and later.
    TExploration rho30 = e, rho35 = e;
    rho30.Trajectory.Parameters = {{"rho", 30}};
    rho35.Trajectory.Parameters = {{"rho", 35}};
    rho35.Trajectory.Steps = 2'000'000;
    window->SetExploration(rho30);
    window->SetExploration(rho35);
    window->Parts().Computation->Wait();
    QTest::qWait(300);
    EXPECT_EQ(window->Model().Trajectory.Parameter("rho"), 35);
    EXPECT_EQ(window->Model().Points.Vectors.size(), 2'000'000u);

    // Cancelled: the curve and its values stay.
    TExploration longer = rho35;
    longer.Trajectory.Steps = 3'000'000;
    window->SetExploration(longer);
    ASSERT_TRUE(window->Parts().Computation->Computing());
    QTest::mouseClick(&bar.CancelWorkButton(), Qt::LeftButton);
    EXPECT_FALSE(window->Parts().Computation->Computing());
    QTest::qWait(300);
    EXPECT_EQ(window->Model().Points.Vectors.size(), 2'000'000u);
    EXPECT_EQ(window->Exploration().Trajectory.Steps, 2'000'000);
    EXPECT_TRUE(window->Parts().Notice->Text().startsWith(QStringLiteral("Cancelled"))) << window->Parts().Notice->Text().toStdString();
}
