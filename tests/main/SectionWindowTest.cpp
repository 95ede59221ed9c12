// The Poincaré section in the window: crossings on the plane and at the times
// a plain loop finds, the command line's crossings, the exports read back,
// zoom and hover in the plot, the newest request winning, the exploration
// followed, and the plane in the 3-D view while the window shows.

#include <gtest/gtest.h>

#include <QAction>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QFile>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QProcess>
#include <QTemporaryDir>
#include <QWheelEvent>
#include <cmath>
#include <cstdlib>
#include <sstream>

#include "MainTestSupport.h"
#include "analysis/AnalysisSystem.h"
#include "dialogs/ParameterPanel.h"
#include "dialogs/PointPlot.h"
#include "dialogs/SectionWindow.h"
#include "main/MainSection.h"
#include "view3d/VisualizationControl3D.h"

namespace {

TSectionWindow& OpenSection(TmainFrm& window)
{
    Trigger(window, "aPoincareSection");
    auto* section = window.findChild<TSectionWindow*>();
    EXPECT_NE(section, nullptr);
    EXPECT_TRUE(section->isVisible());
    return *section;
}

bool WaitForSection(const TSectionWindow& section)
{
    return QTest::qWaitFor([&] { return !section.Computing() && section.HasSection(); }, 60000);
}

QByteArray ReadAll(const QString& fileName)
{
    QFile file(fileName);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Lorenz at σ = 10, ρ = 28, β = 8/3 with the classic fourth-order
// Runge–Kutta step, written out here as a reference.
using TPoint = std::array<long double, 3>;
TPoint Lorenz(const TPoint& p)
{
    return {10 * (p[1] - p[0]), p[0] * (28 - p[2]) - p[1], p[0] * p[1] - 8.0L / 3 * p[2]};
}
TPoint RungeKutta(const TPoint& p, long double h)
{
    const auto at = [&p](const TPoint& k, long double f) {
        return TPoint{p[0] + f * k[0], p[1] + f * k[1], p[2] + f * k[2]};
    };
    const TPoint k1 = Lorenz(p), k2 = Lorenz(at(k1, h / 2)), k3 = Lorenz(at(k2, h / 2)), k4 = Lorenz(at(k3, h));
    TPoint next;
    for (int i = 0; i < 3; ++i)
        next[i] = p[i] + h / 6 * (k1[i] + 2 * k2[i] + 2 * k3[i] + k4[i]);
    return next;
}

struct TReferenceCrossing {
    long double Time;
    TPoint Point;
};
// Upward crossings of z = level up to `until`: a grid step whose z goes from
// below to at or above the level, bisected on the length of a single step from its start.
std::vector<TReferenceCrossing> ReferenceCrossings(TPoint p, long double h, long double level, long double until)
{
    std::vector<TReferenceCrossing> crossings;
    for (long k = 0; (k + 1) * h <= until; ++k) {
        const TPoint next = RungeKutta(p, h);
        if (p[2] < level && next[2] >= level) {
            long double lo = 0, hi = h;
            for (int i = 0; i < 200 && lo < hi; ++i) {
                const long double mid = (lo + hi) / 2;
                if (mid == lo || mid == hi)
                    break;
                (RungeKutta(p, mid)[2] < level ? lo : hi) = mid;
            }
            crossings.push_back({k * h + hi, RungeKutta(p, hi)});
        }
        p = next;
    }
    return crossings;
}

std::vector<std::array<long double, 4>> ParseCsv(const QByteArray& bytes)
{
    std::vector<std::array<long double, 4>> rows;
    std::istringstream in(bytes.toStdString());
    std::string line;
    std::getline(in, line);
    EXPECT_EQ(line, "t,x,y,z");
    while (std::getline(in, line)) {
        std::array<long double, 4> row{};
        const char* at = line.c_str();
        for (long double& field : row) {
            char* end = nullptr;
            field = std::strtold(at, &end);
            EXPECT_NE(end, at) << line;
            at = *end == ',' ? end + 1 : end;
        }
        rows.push_back(row);
    }
    return rows;
}

}  // namespace

TEST(SectionWindow, LorenzAtZ27CrossesOnThePlaneWhereAPlainLoopDoesAndAsTheCommandLine)
{
    auto window = StartedMainWindow();
    TSectionWindow& section = OpenSection(*window);
    EXPECT_EQ(section.PlaneKind().currentIndex(), 2);  // z =
    EXPECT_EQ(section.Offset().value(), 27);
    EXPECT_EQ(section.Direction().currentData().toInt(), static_cast<int>(TCrossingDirection::Up));
    ASSERT_TRUE(WaitForSection(section)) << section.Message().toStdString();

    const std::vector<TCrossing>& crossings = section.Crossings();
    ASSERT_GT(crossings.size(), 100u);
    for (const TCrossing& c : crossings)
        ASSERT_LE(std::fabs(c.Point[2] - 27), 1e-9L * 27) << "t = " << static_cast<double>(c.Time);
    EXPECT_TRUE(section.Message().startsWith(QString::number(crossings.size()) + QStringLiteral(" crossings")))
        << section.Message().toStdString();

    // Up to t = 20 the plain loop's trajectory stays within rounding of the
    // window's (later, chaos parts them), so each crossing must match.
    const TAnalysisSystem system = MakeAnalysisSystem(window->Model().Trajectory.Request);
    const TState start = system.Resolved.InitialPoint;
    const std::vector<TReferenceCrossing> reference =
        ReferenceCrossings({start[0], start[1], start[2]}, system.Resolved.Integration.Step, 27, 20);
    ASSERT_GT(reference.size(), 5u);
    for (std::size_t k = 0; k < reference.size(); ++k) {
        SCOPED_TRACE(k);
        EXPECT_NEAR(static_cast<double>(crossings[k].Time), static_cast<double>(reference[k].Time), 1e-9);
        for (std::size_t i = 0; i < 2; ++i)
            EXPECT_NEAR(static_cast<double>(crossings[k].Point[i]), static_cast<double>(reference[k].Point[i]), 1e-7);
    }
    EXPECT_GT(crossings[reference.size()].Time, 20);

    // The exports, read back; the data are the command line's bytes.
    QTemporaryDir folder;
    const QString csv = folder.filePath(QStringLiteral("section.csv")), png = folder.filePath(QStringLiteral("section.png"));
    ASSERT_TRUE(section.ExportCsv(csv)) << section.Message().toStdString();
    const QByteArray bytes = ReadAll(csv);
    const auto rows = ParseCsv(bytes);
    ASSERT_EQ(rows.size(), crossings.size());
    for (std::size_t k = 0; k < rows.size(); ++k)
        ASSERT_TRUE(rows[k][0] == crossings[k].Time && rows[k][1] == crossings[k].Point[0] &&
                    rows[k][2] == crossings[k].Point[1] && rows[k][3] == crossings[k].Point[2])
            << "row " << k << " does not read back as the crossing";
    ASSERT_TRUE(section.ExportPicture(png)) << section.Message().toStdString();
    const QImage picture(png);
    EXPECT_EQ(picture.size(), QSize(1200, 900));
    EXPECT_EQ(picture.convertToFormat(QImage::Format_RGB32), section.Plot().Picture({1200, 900}));

    const QString commandLine = folder.filePath(QStringLiteral("command-line.csv"));
    QProcess program;
    program.start(QStringLiteral(VORTIQ_EXECUTABLE),
                  {QStringLiteral("--poincare"), QStringLiteral("z=27"), QStringLiteral("--save-data"), commandLine});
    ASSERT_TRUE(program.waitForFinished(120000));
    ASSERT_EQ(program.exitCode(), 0) << program.readAllStandardError().toStdString();
    EXPECT_EQ(ReadAll(commandLine), bytes);

    // A failed export names the file and leaves nothing behind.
    const QString missing = folder.filePath(QStringLiteral("no-such-folder/section.csv"));
    EXPECT_FALSE(section.ExportCsv(missing));
    EXPECT_TRUE(section.Message().contains(missing)) << section.Message().toStdString();
    EXPECT_FALSE(QFile::exists(missing));
}

TEST(SectionWindow, TheWheelAndARectangleZoomAndHoverTellsThePoint)
{
    auto window = StartedMainWindow();
    TSectionWindow& section = OpenSection(*window);
    ASSERT_TRUE(WaitForSection(section));
    TPointPlot& plot = section.Plot();
    EXPECT_EQ(plot.Across().Name, "x");
    EXPECT_EQ(plot.Up().Name, "y");
    // The fitted range holds every point.
    for (const QPointF& p : plot.Points())
        ASSERT_TRUE(p.x() > plot.Across().From && p.x() < plot.Across().To && p.y() > plot.Up().From &&
                    p.y() < plot.Up().To);

    const double width = plot.Across().To - plot.Across().From, height = plot.Up().To - plot.Up().From;
    const QPointF centre = plot.rect().center();
    const QPointF under = plot.DataAt(centre);
    QWheelEvent wheel(centre, plot.mapToGlobal(centre), {}, {0, 120}, Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase,
                      false);
    QApplication::sendEvent(&plot, &wheel);
    EXPECT_NEAR(plot.Across().To - plot.Across().From, width / 1.25, 1e-9 * width);
    EXPECT_NEAR(plot.Up().To - plot.Up().From, height / 1.25, 1e-9 * height);
    EXPECT_NEAR(plot.DataAt(centre).x(), under.x(), 1e-9 * width);  // the point under the mouse stays

    const QRect area = PlotArea(plot.size(), false);
    const QPoint from = area.topLeft() + QPoint(area.width() / 4, area.height() / 4);
    const QPoint to = area.topLeft() + QPoint(area.width() / 2, area.height() * 3 / 4);
    const QPointF a = plot.DataAt(from), b = plot.DataAt(to);
    QTest::mousePress(&plot, Qt::LeftButton, {}, from);
    QTest::mouseMove(&plot, to);
    QTest::mouseRelease(&plot, Qt::LeftButton, {}, to);
    EXPECT_NEAR(plot.Across().From, a.x(), 1e-9 * width);
    EXPECT_NEAR(plot.Across().To, b.x(), 1e-9 * width);
    EXPECT_NEAR(plot.Up().From, b.y(), 1e-9 * height);
    EXPECT_NEAR(plot.Up().To, a.y(), 1e-9 * height);
    // A click is no rectangle.
    QTest::mouseClick(&plot, Qt::LeftButton, {}, from);
    EXPECT_NEAR(plot.Across().From, a.x(), 1e-9 * width);
    // A new offset keeps the user's zoom; after a double click it fits the new points.
    section.Offset().setValue(25);
    ASSERT_TRUE(WaitForSection(section));
    EXPECT_EQ(section.Plane().Offset, 25);
    EXPECT_EQ(plot.Across().From, a.x());
    EXPECT_EQ(plot.Up().To, a.y());

    QTest::mouseDClick(&plot, Qt::LeftButton, {}, from);
    section.Offset().setValue(27);
    ASSERT_TRUE(WaitForSection(section));
    EXPECT_NEAR(plot.Across().To - plot.Across().From, width, 1e-9 * width);

    // Hovering over the first crossing names it and its coordinates.
    const QPoint first = plot.PixelOf(plot.Points()[0]).toPoint();
    QTest::mouseMove(&plot, first);
    const QString readOut = section.ReadOut().text();
    EXPECT_TRUE(readOut.contains(QStringLiteral(" of %1: x = ").arg(plot.Points().size()))) << readOut.toStdString();
    EXPECT_EQ(plot.PointNear(first).has_value(), true);
}

TEST(SectionWindow, TheNewestOffsetWinsAndTheSectionFollowsTheExploration)
{
    auto window = StartedMainWindow();
    TSectionWindow& section = OpenSection(*window);
    ASSERT_TRUE(WaitForSection(section));
    int shown = 0;
    QObject::connect(&section, &TSectionWindow::SectionChanged, [&] { ++shown; });

    // Two offsets typed in a row: only the second is delivered.
    section.Offset().setValue(20);
    section.Offset().setValue(30);
    ASSERT_TRUE(WaitForSection(section));
    EXPECT_EQ(shown, 1);
    EXPECT_EQ(section.Plane().Offset, 30);
    ASSERT_FALSE(section.Crossings().empty());
    for (const TCrossing& c : section.Crossings())
        ASSERT_LE(std::fabs(c.Point[2] - 30), 1e-9L * 30);

    // A general plane x − z = −10, both ways: every crossing on it.
    section.NormalA().setText(QStringLiteral("1"));
    section.NormalB().setText(QStringLiteral("0"));
    section.NormalC().setText(QStringLiteral("-1"));
    section.Offset().setValue(-10);
    section.Direction().setCurrentIndex(section.Direction().findData(static_cast<int>(TCrossingDirection::Both)));
    section.PlaneKind().setCurrentIndex(3);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !section.Computing() && section.Plane().Normal == TState{1, 0, -1}; }, 60000));
    ASSERT_FALSE(section.Crossings().empty());
    for (const TCrossing& c : section.Crossings())
        ASSERT_LE(std::fabs(c.Point[0] - c.Point[2] + 10), 1e-9L * 40);
    EXPECT_EQ(section.Plot().Across().Name, "u");

    // a, b and c all 0 are named and change nothing.
    const std::size_t before = section.Crossings().size();
    section.NormalA().setText(QStringLiteral("0"));
    section.NormalC().setText(QStringLiteral("0"));
    EXPECT_FALSE(section.Compute());
    EXPECT_TRUE(section.Message().contains(QStringLiteral("a, b and c"))) << section.Message().toStdString();
    EXPECT_FALSE(section.Computing());
    EXPECT_EQ(section.Crossings().size(), before);

    // New parameters in the exploration: the section is that of the new trajectory.
    section.PlaneKind().setCurrentIndex(2);
    section.Offset().setValue(27);
    ASSERT_TRUE(WaitForSection(section));
    const TCrossing firstBefore = section.Crossings().front();
    TExploration exploration = window->Exploration();
    exploration.Trajectory.Parameters = {{"rho", 35}};
    window->SetExploration(exploration);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !section.Computing() && section.Crossings().front().Time != firstBefore.Time; },
                                60000));
    TSectionSettings settings;
    settings.Plane = ParsePlane("z=27");
    const TAnalysisSystem system = MakeAnalysisSystem(window->Model().Trajectory.Request);
    settings.Time = static_cast<TNuR>(window->Model().Trajectory.Request.Steps) * system.Resolved.Integration.Step;
    settings.Direction = static_cast<TCrossingDirection>(section.Direction().currentData().toInt());
    const TSectionResult expected = ComputeSection(system, system.Resolved.InitialPoint, settings);
    ASSERT_EQ(section.Crossings().size(), expected.Crossings.size());
    EXPECT_EQ(section.Crossings().front().Time, expected.Crossings.front().Time);
}

TEST(SectionWindow, ThePlaneAndCrossingsShowInTheSceneWhileTheWindowShows)
{
    auto window = StartedMainWindow();
    TVisualizationControl3D& view = window->View();
    EXPECT_EQ(view.Layers.count(kSectionLayer), 0u);
    TSectionWindow& section = OpenSection(*window);
    ASSERT_TRUE(WaitForSection(section));
    ASSERT_EQ(view.Layers.count(kSectionLayer), 1u);
    const TSceneLayer& layer = view.Layers.at(kSectionLayer);
    EXPECT_EQ(layer.Points.size(), section.Crossings().size());
    // z = 27 cut through the box: its four corners at the box's x and y limits.
    ASSERT_EQ(layer.Polygon.size(), 4u);
    for (const auto& corner : layer.Polygon) {
        EXPECT_EQ(corner[2], 27);
        EXPECT_EQ(std::fabs(corner[0]), static_cast<double>(view.View.XMax));
        EXPECT_EQ(std::fabs(corner[1]), static_cast<double>(view.View.YMax));
    }
    const QImage with = view.GetClientBitmap();

    section.close();
    EXPECT_EQ(view.Layers.count(kSectionLayer), 0u);
    EXPECT_NE(view.GetClientBitmap(), with);  // the view was drawn again without it

    Trigger(*window, "aPoincareSection");
    ASSERT_TRUE(WaitForSection(section));
    EXPECT_EQ(view.Layers.count(kSectionLayer), 1u);
}

// While the section window shows, the parameter panel has a row for the
// plane's offset: dragging it moves the plane (the curve stays, no undo step),
// the window's own offset shows in it, and closing the window removes it.
TEST(SectionWindow, ThePlanesOffsetIsARowOfTheParameterPanel)
{
    auto window = StartedMainWindow();
    Trigger(*window, "aParameterPanel");
    TParameterPanel& panel = *window->Parts().ParameterPanel;
    const int rows = panel.RowCount();
    TSectionWindow& section = OpenSection(*window);
    ASSERT_TRUE(WaitForSection(section));
    ASSERT_EQ(panel.RowCount(), rows + 1);
    const int plane = rows;
    EXPECT_EQ(panel.Values().back().Name, "plane z");
    EXPECT_EQ(panel.Values().back().Value, 27);
    const auto [low, high] = section.OffsetRange();
    EXPECT_EQ(panel.MinEdit(plane).text().toDouble(), low);
    EXPECT_EQ(panel.MaxEdit(plane).text().toDouble(), high);

    const TTrajectoryRequest request = window->Model().Trajectory.Request;
    const auto* undo = window->findChild<QAction*>(QStringLiteral("aUndo"));
    ASSERT_NE(undo, nullptr);
    ASSERT_FALSE(undo->isEnabled());
    panel.Slider(plane).setValue(TParameterPanel::kSliderSteps * 3 / 4);
    const double dragged = low + (high - low) * 0.75;
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return !section.Computing() && std::fabs(static_cast<double>(section.Plane().Offset) - dragged) < 0.01; },
        60000));
    for (const TCrossing& c : section.Crossings())
        ASSERT_LE(std::fabs(static_cast<double>(c.Point[2]) - dragged), 0.01);
    EXPECT_TRUE(SameRequest(window->Model().Trajectory.Request, request));
    EXPECT_FALSE(undo->isEnabled()) << "moving the plane is not a change of the exploration";

    // The window's own offset shows in the panel.
    section.Offset().setValue(20);
    ASSERT_TRUE(WaitForSection(section));
    ASSERT_TRUE(QTest::qWaitFor([&] { return panel.Values().back().Value == 20; }, 5000));

    section.close();
    EXPECT_EQ(panel.RowCount(), rows);
}
