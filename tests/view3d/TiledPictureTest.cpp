// Pictures rendered in tiles against the same picture rendered in one pass,
// drawn without a display: the tiles must join without seams, also where
// thick lines, wide points, the ball, the axis labels and the samples of
// anti-aliasing cross a tile's edge.

#include <gtest/gtest.h>

#include <QImage>
#include <cmath>
#include <vector>

#include "ImageDifference.h"

#include "common/Exceptions.h"
#include "common/Vectors.h"
#include "simulation/LorenzSystem.h"
#include "view3d/HeadlessRenderer.h"
#include "view3d/OffscreenPicture.h"
#include "view3d/SceneMath.h"

namespace {

constexpr int kWidth = 600;
constexpr int kHeight = 400;

TDrawJob3D Job(TDrawItem3D kind, TColor color, const std::string& name = {})
{
    TDrawJob3D job = DefaultDrawJob3D();
    job.Kind = kind;
    job.Style.Color = color;
    job.Name = name;
    return job;
}

// The program's scene seen closer, so that the curve, the axes with their
// labels and a large ball cover every tile border of a 600 × 400 picture.
class TiledPicture : public testing::Test {
protected:
    void SetUp() override
    {
        // The first 20 time units of the program's curve: dense enough to
        // cross every tile border many times, quicker to draw than all 100.
        TNuSet whole;
        ComputeLorenzTrajectory(MakeVector3(1, 1, 1), &whole, true, 10, 28, 8.0L / 3, false);
        for (std::size_t i = 0; i < 20000; ++i)
            m_curve.Vectors.StoreNext(i, whole.Vectors[i]);
        TDrawJob3D curve = Job(di3ColoredLineStrip, 0xFFFFFF, "lorenz");
        curve.Style.Size = 3;
        TDrawJob3D ball = Job(di3Sphere, 255);
        ball.Vector1 = MakeVector3(0, 0, 20);
        ball.Radius = 4;
        ball.Style.Size = ball.Style.Size2 = 256;
        TDrawJob3D point = Job(di3Point, 0x00FFFF);
        point.Vector1 = MakeVector3(10, -10, 25);
        point.Style.Size = 25;
        m_scene.DrawJobs = {Job(di3Axes, 0xFFFFFF), curve, ball, point};
        m_scene.View = {-30, 30, -30, 30, 0, 50};
        m_scene.Eye = EyeFromAngles(std::sqrt(2.0L), 45, 45);
        m_scene.Center = {0, 0, 20};
        m_scene.OnPointSetRequest = [this](const std::string&, PNuSet& set) { set = &m_curve; };
    }

    TNuSet m_curve;
    TSceneView3D m_scene;
};

// Tiles start on multiples of 64 pixels, as every picture's tiles do. What
// still differs is rounding, not seams: a colour interpolated along a line a
// level apart, and with anti-aliasing a few pixels where one of the four
// samples falls the other way (64 levels).
TEST_F(TiledPicture, TilesJoinIntoTheSinglePassPicture)
{
    THeadlessRenderer renderer;
    const struct {
        const char* Name;
        bool Light;
        bool AntiAliasing;
    } scenes[] = {{"plain", false, false}, {"light", true, false}, {"anti-aliasing", false, true},
                  {"light and anti-aliasing", true, true}};
    // 3 × 2 tiles with a narrow last column and a low top row; 5 × 4.
    const int tileSizes[] = {256, 128};
    for (const auto& s : scenes) {
        m_scene.Light = s.Light;
        const QImage single = renderer.Render(m_scene, kWidth, kHeight, s.AntiAliasing);
        ASSERT_EQ(single.size(), QSize(kWidth, kHeight));
        for (const int tileSize : tileSizes) {
            SCOPED_TRACE(std::string(s.Name) + ", tiles of " + std::to_string(tileSize));
            const QImage tiled = renderer.Render(m_scene, kWidth, kHeight, s.AntiAliasing, {}, tileSize);
            const TImageDifference d = CompareImages(tiled, single);
            EXPECT_LE(d.Pixels, s.AntiAliasing ? kWidth * kHeight / 10000 : 2);
            EXPECT_LE(d.Largest, s.AntiAliasing ? 64 : 1);
            EXPECT_GT(d.Psnr, 50);
        }
    }
}

TEST_F(TiledPicture, ProgressCountsEveryTileOnce)
{
    THeadlessRenderer renderer;
    std::vector<std::pair<int, int>> calls;
    const QImage picture =
        renderer.Render(m_scene, kWidth, kHeight, false, [&calls](int done, int total) { calls.emplace_back(done, total); },
                        256);
    EXPECT_FALSE(picture.isNull());
    const std::vector<std::pair<int, int>> expected = {{1, 6}, {2, 6}, {3, 6}, {4, 6}, {5, 6}, {6, 6}};
    EXPECT_EQ(calls, expected);
}

TEST_F(TiledPicture, SizesOpenGLCannotRenderAreRefusedByName)
{
    THeadlessRenderer renderer;
    EXPECT_TRUE(renderer.Render(m_scene, 0, 10, false).isNull());
    try {
        renderer.Render(m_scene, 100000, 10, false);
        FAIL() << "no error";
    } catch (const EInvalidArgument& error) {
        EXPECT_NE(std::string(error.what()).find("100000 × 10"), std::string::npos) << error.what();
    }
}

}  // namespace
