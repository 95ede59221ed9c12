// The analysis panel in the window: the Lorenz spectrum and fixed points at
// the classic values against closed forms and published values, and the
// panel following a change of the exploration.

#include <gtest/gtest.h>

#include <QLabel>
#include <QTableWidget>
#include <cmath>

#include "MainTestSupport.h"
#include "dialogs/AnalysisPanel.h"
#include "dialogs/SpectrumConvergencePlot.h"
#include "view3d/VisualizationControl3D.h"

namespace {

TAnalysisPanel& OpenPanel(TmainFrm& window)
{
    Trigger(window, "aAnalysisPanel");
    auto* panel = window.findChild<TAnalysisPanel*>();
    EXPECT_NE(panel, nullptr);
    EXPECT_TRUE(panel->isVisible());
    return *panel;
}

bool WaitForResults(const TAnalysisPanel& panel)
{
    return QTest::qWaitFor([&] { return !panel.Computing() && panel.Spectrum().has_value(); }, 120000);
}

// Pixels within a small distance of `colour` (the lines are antialiased).
int PixelsNear(const QImage& image, QColor colour)
{
    int count = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            const QColor c = image.pixelColor(x, y);
            if (std::abs(c.red() - colour.red()) + std::abs(c.green() - colour.green()) +
                    std::abs(c.blue() - colour.blue()) <= 30)
                ++count;
        }
    return count;
}

}  // namespace

TEST(AnalysisPanel, LorenzSpectrumAndFixedPointsAtTheClassicValues)
{
    auto window = StartedMainWindow();
    TAnalysisPanel& panel = OpenPanel(*window);
    ASSERT_TRUE(WaitForResults(panel));

    // The exponents sum to the trace of the Jacobian, −(σ + 1 + β), and the
    // largest is the published 0.906 (within the spread of finite runs).
    const auto& e = panel.Spectrum()->Exponents;
    EXPECT_NEAR(static_cast<double>(e[0] + e[1] + e[2]), -(10 + 1 + 8.0 / 3), 1e-3);
    EXPECT_NEAR(static_cast<double>(e[0]), 0.906, 0.05);
    EXPECT_NEAR(static_cast<double>(e[1]), 0, 0.02);
    EXPECT_TRUE(panel.SpectrumText().text().contains(QStringLiteral("Kaplan–Yorke dimension 2.0")))
        << panel.SpectrumText().text().toStdString();

    // The running estimates are plotted, ending on the exponents shown.
    TSpectrumConvergencePlot& plot = panel.ConvergencePlot();
    EXPECT_TRUE(plot.isVisible());
    ASSERT_EQ(plot.Samples().size(), 200u);
    EXPECT_EQ(plot.Samples().back().Exponents, e);
    EXPECT_NEAR(static_cast<double>(plot.Samples().back().Time), 1000, 1e-9);
    const QImage picture = plot.grab().toImage();
    for (const TPlotLine& line : SpectrumConvergenceLines(plot.Samples()))
        EXPECT_GT(PixelsNear(picture, line.Colour), 20) << line.Name;

    // The origin and C± = (±√(β(ρ−1)), ±√(β(ρ−1)), ρ−1); at the origin the
    // eigenvalues are (−(σ+1) ± √((σ+1)² + 4σ(ρ−1)))/2 and −β.
    const double c = std::sqrt(8.0 / 3 * 27);
    const double root = std::sqrt(11.0 * 11 + 4 * 10 * 27);
    const std::vector<TFixedPoint>& points = panel.FixedPoints();
    ASSERT_EQ(points.size(), 3u);
    const double expected[3][3] = {{-c, -c, 27}, {0, 0, 0}, {c, c, 27}};
    for (int k = 0; k < 3; ++k)
        for (int i = 0; i < 3; ++i)
            EXPECT_NEAR(static_cast<double>(points[k].Point[i]), expected[k][i], 1e-9) << k << ", " << i;
    const auto& origin = points[1].Eigenvalues;
    EXPECT_NEAR(static_cast<double>(origin[0].real()), (-11 + root) / 2, 1e-9);
    EXPECT_NEAR(static_cast<double>(origin[1].real()), -8.0 / 3, 1e-9);
    EXPECT_NEAR(static_cast<double>(origin[2].real()), (-11 - root) / 2, 1e-9);
    EXPECT_EQ(points[1].Type, TFixedPointType::Saddle);
    EXPECT_EQ(points[0].Type, TFixedPointType::SaddleFocus);

    QTableWidget& table = panel.FixedPointTable();
    ASSERT_EQ(table.rowCount(), 3);
    EXPECT_EQ(table.item(1, 4)->text(), QStringLiteral("saddle"));
    EXPECT_EQ(table.item(2, 2)->text(), QStringLiteral("27"));
    EXPECT_EQ(table.item(1, 0)->text(), QStringLiteral("0"));
    EXPECT_TRUE(table.item(0, 3)->text().contains(QStringLiteral("0.0939"))) << table.item(0, 3)->text().toStdString();

    // ρ = 20 (below the onset of chaos at 24.74): C± attract, so no positive exponent.
    TExploration exploration = window->Exploration();
    exploration.Trajectory.Parameters = {{"rho", 20}};
    window->SetExploration(exploration);
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return !panel.Computing() && !panel.FixedPoints().empty() && panel.FixedPoints()[2].Point[2] == 19; },
        120000));
    ASSERT_TRUE(panel.Spectrum().has_value());
    EXPECT_LT(static_cast<double>(panel.Spectrum()->Exponents[0]), 0.01);
    EXPECT_EQ(plot.Samples().back().Exponents, panel.Spectrum()->Exponents);
    EXPECT_EQ(panel.FixedPoints()[2].Type, TFixedPointType::StableFocus);
}

TEST(AnalysisPanel, FixedPointMarkersShowInTheViewWhileSwitchedOn)
{
    auto window = StartedMainWindow();
    TVisualizationControl3D& view = window->View();
    const char* const layer = "fixed-points";  // the markers' scene layer
    QAction* markers = FindAction(*window, "aFixedPointMarkers");
    ASSERT_NE(markers, nullptr);
    EXPECT_FALSE(markers->isChecked());
    EXPECT_EQ(view.Layers.count(layer), 0u);

    // On without the panel: computed all the same, the panel staying hidden.
    Trigger(*window, "aFixedPointMarkers");
    EXPECT_TRUE(markers->isChecked());
    ASSERT_TRUE(QTest::qWaitFor([&] { return view.Layers.count(layer) && view.Layers.at(layer).Points.size() == 3; },
                                60000));
    auto* panel = window->findChild<TAnalysisPanel*>();
    ASSERT_NE(panel, nullptr);
    EXPECT_FALSE(panel->isVisible());
    const double c = std::sqrt(8.0 / 3 * 27);
    const auto& points = view.Layers.at(layer).Points;
    EXPECT_NEAR(points[0][0], -c, 1e-9);
    EXPECT_NEAR(points[2][1], c, 1e-9);
    EXPECT_NEAR(points[2][2], 27, 1e-9);

    // They follow the exploration: ρ = 20 puts C± at z = 19.
    TExploration exploration = window->Exploration();
    exploration.Trajectory.Parameters = {{"rho", 20}};
    window->SetExploration(exploration);
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return view.Layers.count(layer) && std::fabs(view.Layers.at(layer).Points[2][2] - 19) < 1e-9; }, 60000));

    Trigger(*window, "aFixedPointMarkers");
    EXPECT_FALSE(markers->isChecked());
    EXPECT_EQ(view.Layers.count(layer), 0u);
}
