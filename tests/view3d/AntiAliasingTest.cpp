// Anti-aliased pictures against the aliased picture of the same scene, drawn
// without a display: smoothing may spread a line over its neighbours but must
// never take a line pixel away, nor draw a row fainter than the rows around it.

#include <gtest/gtest.h>

#include <QImage>
#include <cmath>
#include <vector>

#include "common/Vectors.h"
#include "simulation/LorenzSystem.h"
#include "view3d/HeadlessRenderer.h"
#include "view3d/SceneMath.h"

namespace {

// The program's curve, one pixel wide and white, on black, without axes:
// only the curve's own pixels can be lit.
class AntiAliasing : public testing::Test {
protected:
    void SetUp() override
    {
        ComputeLorenzTrajectory(MakeVector3(1, 1, 1), &m_curve, true, 10, 28, 8.0L / 3, false);
        TDrawJob3D curve = DefaultDrawJob3D();
        curve.Kind = di3LineStrip;
        curve.Style.Color = 0xFFFFFF;
        curve.Style.Size = 1;
        curve.Name = "lorenz";
        m_scene.DrawJobs = {curve};
        m_scene.View = {-30, 30, -30, 30, 0, 50};
        m_scene.Eye = EyeFromAngles(2.2L, 30, 60);
        m_scene.Center = {0, 0, 25};
        m_scene.OnPointSetRequest = [this](const std::string&, PNuSet& set) { set = &m_curve; };
    }

    static int Grey(QRgb pixel) { return (qRed(pixel) + qGreen(pixel) + qBlue(pixel)) / 3; }

    TNuSet m_curve;
    TSceneView3D m_scene;
};

// 1200 × 900 is one tile, taller than 512 rows: the picture in which
// multisampled lines lost whole rows of samples and left specks.
TEST_F(AntiAliasing, SmoothingNeverDarkensAPixelOrARowOfTheCurve)
{
    constexpr int kWidth = 1200, kHeight = 900;
    THeadlessRenderer renderer;
    const QImage aliased = renderer.Render(m_scene, kWidth, kHeight, false);
    const QImage smooth = renderer.Render(m_scene, kWidth, kHeight, true);
    ASSERT_EQ(smooth.size(), QSize(kWidth, kHeight));

    // A pixel that the plain line lights fully but the smoothed picture
    // leaves black: a speck on the curve.
    int lit = 0, specks = 0;
    std::vector<double> rowMeans(kHeight, 0);
    for (int y = 0; y < kHeight; ++y) {
        const auto* plain = reinterpret_cast<const QRgb*>(aliased.constScanLine(y));
        const auto* smoothed = reinterpret_cast<const QRgb*>(smooth.constScanLine(y));
        for (int x = 0; x < kWidth; ++x) {
            if (Grey(plain[x]) > 200) {
                ++lit;
                specks += Grey(smoothed[x]) == 0;
            }
            rowMeans[y] += Grey(smoothed[x]) / double(kWidth);
        }
    }
    ASSERT_GT(lit, 10000) << "the curve was not drawn";
    EXPECT_LE(specks, lit / 10000) << "of " << lit << " pixels of the curve";

    // A row of the curve's area fainter than the mean of the three rows on
    // either side: a line across the picture.
    std::vector<int> faintRows;
    for (int y = 3; y + 3 < kHeight; ++y) {
        double around = 0;
        for (int d = 1; d <= 3; ++d)
            around += (rowMeans[y - d] + rowMeans[y + d]) / 6;
        if (around > 5 && rowMeans[y] < 0.8 * around)
            faintRows.push_back(y);
    }
    EXPECT_TRUE(faintRows.empty()) << "first faint row " << faintRows.front() << " of " << faintRows.size();
}

}  // namespace
