// The orbit diagram's picture: Rössler's period doublings over c ∈ [2, 6]
// where a plain RK4 loop written here puts the maxima, the axes and colour
// bar drawn, and the density image covering every column without gaps.

#include <gtest/gtest.h>

#include <QImage>
#include <algorithm>
#include <array>
#include <cmath>
#include <vector>

#include "common/ColorMaps.h"
#include "dialogs/OrbitDiagramPicture.h"
#include "dialogs/PlotPicture.h"

namespace {

// The maxima of x of Rössler (a = b = 0.2) from (1, 1, 1): RK4 at h = 0.01,
// a maximum where dx/dt = −y − z turns from positive to negative, placed by
// the parabola through the three grid values round it.
std::vector<double> ReferenceMaxima(double c, double transient, double record)
{
    const double a = 0.2, b = 0.2, h = 0.01;
    using S = std::array<double, 3>;
    const auto f = [&](const S& s) { return S{-s[1] - s[2], s[0] + a * s[1], b + s[2] * (s[0] - c)}; };
    const auto step = [&](const S& s) {
        const auto add = [](const S& u, const S& v, double k) { return S{u[0] + k * v[0], u[1] + k * v[1], u[2] + k * v[2]}; };
        const S k1 = f(s), k2 = f(add(s, k1, h / 2)), k3 = f(add(s, k2, h / 2)), k4 = f(add(s, k3, h));
        S n;
        for (int i = 0; i < 3; ++i)
            n[i] = s[i] + h / 6 * (k1[i] + 2 * k2[i] + 2 * k3[i] + k4[i]);
        return n;
    };
    S s{1, 1, 1};
    for (long i = 0; i < std::lround(transient / h); ++i)
        s = step(s);
    std::vector<double> maxima;
    S previous = s;
    s = step(s);
    for (long i = 0; i < std::lround(record / h); ++i) {
        const S next = step(s);
        if (s[0] >= previous[0] && s[0] > next[0]) {
            const double x0 = previous[0], x1 = s[0], x2 = next[0];
            const double d = x0 - 2 * x1 + x2;
            maxima.push_back(d == 0 ? x1 : x1 - (x2 - x0) * (x2 - x0) / (8 * d));
        }
        previous = s;
        s = next;
    }
    return maxima;
}

// Values closer than `gap` are one branch; each branch's mean.
std::vector<double> Branches(std::vector<double> values, double gap)
{
    std::sort(values.begin(), values.end());
    std::vector<double> branches;
    std::size_t first = 0;
    for (std::size_t k = 1; k <= values.size(); ++k)
        if (k == values.size() || values[k] - values[k - 1] > gap) {
            double sum = 0;
            for (std::size_t j = first; j < k; ++j)
                sum += values[j];
            branches.push_back(sum / double(k - first));
            first = k;
        }
    return branches;
}

bool Lit(QRgb pixel)
{
    // No hit is inferno's black (0, 0, 4).
    return qRed(pixel) + qGreen(pixel) + qBlue(pixel) > 30;
}

// The rows of the runs of lit pixels in column x of the plot (their middles);
// a gap of two pixels or less joins runs.
std::vector<double> LitRuns(const QImage& picture, const QRect& plot, int x)
{
    std::vector<double> runs;
    int start = -1, last = -100;
    for (int y = plot.top(); y <= plot.bottom(); ++y) {
        if (!Lit(picture.pixel(x, y)))
            continue;
        if (y - last > 3) {
            if (start >= 0)
                runs.push_back((start + last) / 2.0);
            start = y;
        }
        last = y;
    }
    if (start >= 0)
        runs.push_back((start + last) / 2.0);
    return runs;
}

TOrbitDiagramSettings RosslerSweep(int count)
{
    TOrbitDiagramSettings settings;
    settings.Parameter = "c";
    settings.From = 2;
    settings.To = 6;
    settings.Count = count;
    settings.Transient = 200;
    settings.RecordTime = 200;
    return settings;
}

}  // namespace

TEST(OrbitDiagramPicture, ShowsRosslersPeriodDoublingsWhereAPlainLoopPutsThem)
{
    TTrajectoryRequest request;
    request.System = "rossler";
    // c = 2 + k/40: 2.5, 3.5 and 4.05 are values of the sweep.
    const TOrbitDiagramSettings settings = RosslerSweep(161);
    const TOrbitDiagram diagram = ComputeOrbitDiagram(request, settings);
    ASSERT_EQ(diagram.Columns.size(), 161u);
    const QImage picture = OrbitDiagramPicture(diagram, settings, 800, 500);
    ASSERT_EQ(picture.size(), QSize(800, 500));
    const QRect plot = PlotArea(picture.size(), true);
    const TPlotAxis values = OrbitValueAxis(diagram);
    const auto rowOf = [&](double v) { return plot.top() + (values.To - v) / (values.To - values.From) * (plot.height() - 1); };

    const struct {
        int K;
        int Period;  // of the orbit: its distinct maxima
    } cases[] = {{20, 1}, {60, 2}, {82, 4}};
    for (const auto& c : cases) {
        const double parameter = 2 + c.K / 40.0;
        SCOPED_TRACE("c = " + std::to_string(parameter));
        const std::vector<double> reference = Branches(ReferenceMaxima(parameter, 200, 200), 0.05);
        ASSERT_EQ(reference.size(), static_cast<std::size_t>(c.Period));
        const int x = plot.left() + static_cast<int>(std::lround(c.K * (plot.width() - 1) / 160.0));
        const std::vector<double> runs = LitRuns(picture, plot, x);
        ASSERT_EQ(runs.size(), reference.size());
        // Both sorted downwards in value (upwards in rows).
        for (std::size_t k = 0; k < runs.size(); ++k)
            EXPECT_NEAR(runs[runs.size() - 1 - k], rowOf(reference[k]), 2.0) << "branch " << k;
    }
    // Past the cascade (c = 4.6) the maxima fill a band: many runs.
    const int chaotic = plot.left() + static_cast<int>(std::lround(104 * (plot.width() - 1) / 160.0));
    EXPECT_GE(LitRuns(picture, plot, chaotic).size(), 8u);
    EXPECT_GE(Branches(ReferenceMaxima(4.6, 200, 200), 0.05).size(), 8u);

    // The frame round the plot is black, the axes have tick labels and names
    // (dark text pixels below and left of it), and the colour bar runs from inferno's
    // black at the bottom to its pale yellow at the top.
    const auto dark = [](QRgb p) { return qRed(p) < 100 && qGreen(p) < 100 && qBlue(p) < 100; };
    for (int y = plot.top(); y <= plot.bottom(); y += 7)
        EXPECT_TRUE(dark(picture.pixel(plot.left() - 1, y))) << y;
    for (int x = plot.left(); x <= plot.right(); x += 7)
        EXPECT_TRUE(dark(picture.pixel(x, plot.bottom() + 1))) << x;
    const auto darkIn = [&](const QRect& area) {
        int n = 0;
        for (int y = area.top(); y <= area.bottom(); ++y)
            for (int x = area.left(); x <= area.right(); ++x)
                n += qGray(picture.pixel(x, y)) < 160;
        return n;
    };
    EXPECT_GT(darkIn(QRect(plot.left(), plot.bottom() + 8, plot.width(), 20)), 20);   // c's ticks
    EXPECT_GT(darkIn(QRect(plot.left(), plot.bottom() + 30, plot.width(), 30)), 5);   // "c"
    EXPECT_GT(darkIn(QRect(20, plot.top(), plot.left() - 30, plot.height())), 50);   // value ticks
    const QRect bar = ColourBarArea(picture.size());
    const TColorMapColor top = SampleColorMap(*FindColorMap("inferno"), 1);
    EXPECT_NEAR(qRed(picture.pixel(bar.center().x(), bar.top())), top.R * 255, 2);
    EXPECT_NEAR(qBlue(picture.pixel(bar.center().x(), bar.top())), top.B * 255, 2);
    EXPECT_TRUE(dark(picture.pixel(bar.center().x(), bar.bottom())));
}

// Every pixel column shows a value, however many values there are per
// column: none is left black between two values, and with fewer values than
// columns each column holds exactly one.
TEST(OrbitDiagramPicture, ValuesCoverEveryColumn)
{
    const struct {
        int Count, Width;
    } cases[] = {{2, 10}, {3, 5}, {200, 594}, {594, 594}, {800, 594}, {20000, 594}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.Count) + " values in " + std::to_string(c.Width) + " columns");
        TOrbitDiagramSettings settings;
        settings.Parameter = "p";
        settings.From = 1;
        settings.To = 3;
        settings.Count = c.Count;
        TOrbitDiagram diagram;
        for (int k = 0; k < c.Count; ++k)
            diagram.Columns.push_back({OrbitParameterValue(settings, k), {0.5L}, false});
        const TOrbitHits hits = CountOrbitHits(diagram, settings, {"", 0, 1}, c.Width, 3);
        int total = 0;
        for (int x = 0; x < c.Width; ++x) {
            EXPECT_EQ(hits.At(x, 0) + hits.At(x, 2), 0);
            EXPECT_GE(hits.At(x, 1), 1) << "column " << x;
            if (c.Count <= c.Width) {
                EXPECT_EQ(hits.At(x, 1), 1) << "column " << x;
            }
            total += hits.At(x, 1);
        }
        if (c.Count > c.Width) {
            EXPECT_EQ(total, c.Count);
        }
    }
}

// A blown-up value is a grey column; a value range zoomed into leaves the
// values outside it out.
TEST(OrbitDiagramPicture, BlownUpColumnsAreGreyAndAZoomedRangeClips)
{
    TOrbitDiagramSettings settings;
    settings.Parameter = "p";
    settings.From = 0;
    settings.To = 1;
    settings.Count = 2;
    TOrbitDiagram diagram;
    diagram.Columns = {{0, {1.0L, 2.0L}, false}, {1, {}, true}};
    const QImage picture = OrbitDiagramPicture(diagram, settings, 400, 300);
    const QRect plot = PlotArea(picture.size(), true);
    EXPECT_EQ(picture.pixel(plot.right(), plot.center().y()), qRgb(128, 128, 128));
    EXPECT_FALSE(Lit(picture.pixel(plot.left() + 5, plot.center().y())));  // between 1 and 2: no hit
    EXPECT_EQ(LitRuns(picture, plot, plot.left()).size(), 2u);
    const QImage zoomed = OrbitDiagramPicture(diagram, settings, 400, 300, TPlotAxis{"", 1.5, 2.5});
    EXPECT_EQ(LitRuns(zoomed, plot, plot.left()).size(), 1u);
}

// With the largest exponent: a third CSV column on every row of its value,
// a row of its own for a value that recorded nothing, and the line drawn
// under the density (above 0 where λ₁ > 0) without moving the density when off.
TEST(OrbitDiagramPicture, LargestExponentIsAThirdColumnAndALineUnderTheDiagram)
{
    TOrbitDiagramSettings settings;
    settings.Parameter = "p";
    settings.From = 0;
    settings.To = 2;
    settings.Count = 3;
    TOrbitDiagram diagram;
    diagram.Coordinate = 0;
    diagram.Columns = {{0, {1.0L, 2.0L}, false, 0.5L}, {1, {}, false, -0.25L}, {2, {3.0L}, true, NAN}};
    EXPECT_EQ(OrbitDiagramCsv(diagram, settings), "p,x\n0,1\n0,2\n2,3\n2,nan\n");
    settings.LargestExponent = true;
    EXPECT_EQ(OrbitDiagramCsv(diagram, settings), "p,x,lambda1\n0,1,0.5\n0,2,0.5\n1,,-0.25\n2,3,nan\n2,nan,nan\n");

    const QSize size(600, 500);
    EXPECT_EQ(OrbitDiagramArea(size, false), PlotArea(size, true));
    const QRect density = OrbitDiagramArea(size, true), below = OrbitExponentArea(size);
    EXPECT_LT(density.bottom() + 40, below.top());
    EXPECT_EQ(below.bottom(), PlotArea(size, true).bottom());
    const QImage picture = OrbitDiagramPicture(diagram, settings, size.width(), size.height());
    const QColor line = OrbitExponentLine(diagram).Colour;
    const auto lineRows = [&](int x) {
        std::vector<int> rows;
        for (int y = below.top(); y <= below.bottom(); ++y)
            if (const QColor c(picture.pixel(x, y));  // antialiased: near the line's colour
                std::abs(c.red() - line.red()) + std::abs(c.green() - line.green()) + std::abs(c.blue() - line.blue()) <= 60)
                rows.push_back(y);
        return rows;
    };
    // λ₁ falls from 0.5 at p = 0 to −0.25 at p = 1: high at the left, low in the middle.
    const std::vector<int> left = lineRows(below.left() + 2), middle = lineRows(below.center().x());
    ASSERT_FALSE(left.empty());
    ASSERT_FALSE(middle.empty());
    EXPECT_LT(left.front(), middle.front() - below.height() / 2);
}
