// View → Flowing particles: the cloud shows over the curve, the animation's
// commands drive it (Play advances it, Stop puts it back on its seeds), a new
// parameter seeds a new cloud, the count is asked for in a box that accepts
// 1 to 10 000 000, and choosing the command again takes the cloud away.

#include <QLabel>
#include <cstdlib>
#include <algorithm>
#include <array>
#include <cstring>
#include <gtest/gtest.h>

#include "MainTestSupport.h"
#include "main/MainParticles.h"
#include "simulation/ParticleCloud.h"
#include "view3d/VisualizationControl3D.h"

namespace {

QImage ShownFrame(TmainFrm& window) { return window.View().GetClientBitmap().convertToFormat(QImage::Format_RGB32); }

// The pixels of the shown frame that differ from `plain`: where the cloud is drawn.
QRect ChangedPixels(TmainFrm& window, const QImage& plain, int* count)
{
    const QImage picture = ShownFrame(window);
    QRect box;
    *count = 0;
    for (int y = 0; y < picture.height(); ++y)
        for (int x = 0; x < picture.width(); ++x)
            if (picture.pixel(x, y) != plain.pixel(x, y)) {
                box |= QRect(x, y, 1, 1);
                ++*count;
            }
    return box;
}

// The largest side of the box round the particles.
float Extent(const TParticleCloud& cloud)
{
    std::array<float, 3> low, high;
    low.fill(1e30f);
    high.fill(-1e30f);
    for (std::int64_t i = 0; i < cloud.Count(); ++i)
        for (std::size_t a = 0; a < 3; ++a) {
            low[a] = std::min(low[a], cloud.Positions(0)[3 * i + a]);
            high[a] = std::max(high[a], cloud.Positions(0)[3 * i + a]);
        }
    return std::max({high[0] - low[0], high[1] - low[1], high[2] - low[2]});
}

std::vector<float> Positions(const TParticleCloud& cloud)
{
    return {cloud.Positions(0), cloud.Positions(0) + 3 * cloud.Count()};
}

void SaveScreenshot(TmainFrm& window, const char* name)
{
    if (const char* folder = std::getenv("VORTIQ_SCREENSHOTS"))
        window.grab().save(QString::fromLocal8Bit(folder) + QLatin1Char('/') + QLatin1String(name));
}

TEST(ParticleCloudWindow, TheAnimationDrivesTheCloudAndANewParameterSeedsItAgain)
{
    const auto window = StartedMainWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
    Trigger(*window, "aStatusBar");
    // The ball would move over the cloud: it stays hidden.
    Trigger(*window, "aPlay");
    Trigger(*window, "aStop");
    if (window->Model().Scene.Ball)
        Trigger(*window, "aShowBall");
    const QImage plain = ShownFrame(*window);

    Trigger(*window, "aParticleCloud");
    EXPECT_TRUE(FindAction(*window, "aParticleCloud")->isChecked());
    const TParticleCloud* cloud = window->Parts().Animation->Particles().Cloud();
    ASSERT_NE(cloud, nullptr);
    EXPECT_EQ(cloud->Count(), kDefaultParticleCount);
    bool statusShown = false;
    for (QLabel* label : window->findChildren<QLabel*>())
        statusShown = statusShown || (label->isVisible() && label->text() == QStringLiteral("Particles: %L1").arg(10000));
    EXPECT_TRUE(statusShown);
    int seededCount = 0;
    const QRect seeded = ChangedPixels(*window, plain, &seededCount);
    EXPECT_GT(seededCount, 20);
    const std::vector<float> seeds = Positions(*cloud);
    const float seededExtent = Extent(*cloud);
    // A ball of 1/100 of the attractor box's largest side across.
    const TAttractorBox& box = window->Model().ShownSystem.Box;
    const double radius = kSeedBallFraction * static_cast<double>(std::max({box.XMax - box.XMin, box.YMax - box.YMin, box.ZMax - box.ZMin}));
    EXPECT_LE(seededExtent, 2 * radius);
    EXPECT_GE(seededExtent, 1.8 * radius);
    SaveScreenshot(*window, "particles-seeded.png");

    // Play: the timer's ticks carry the cloud along, 100 steps each, and it
    // spreads over the attractor on the screen.
    TModalAnswers speed({TypeIntoBox(QStringLiteral("100"))});
    Trigger(*window, "aSetSpeed");
    ASSERT_TRUE(speed.AllAnswered());
    Trigger(*window, "aPlay");
    ASSERT_TRUE(QTest::qWaitFor([&] { return window->Parts().Animation->Particles().Cloud()->Time() > 0; }, 5000));
    Trigger(*window, "aPause");
    if (window->Model().Scene.Ball)
        Trigger(*window, "aShowBall");
    for (int tick = 0; tick < 200; ++tick)
        window->AnimationTimerTimer();
    cloud = window->Parts().Animation->Particles().Cloud();
    EXPECT_GT(cloud->Time(), 20);
    EXPECT_EQ(cloud->TrailFilled(), kTrailLength);
    EXPECT_GT(Extent(*cloud), 15 * seededExtent);
    int spreadCount = 0;
    const QRect spread = ChangedPixels(*window, plain, &spreadCount);
    EXPECT_GT(spread.width() * spread.height(), 20 * seeded.width() * seeded.height());
    EXPECT_GT(spreadCount, 10 * seededCount);
    SaveScreenshot(*window, "particles-spread.png");

    // Stop: back on the seeds.
    Trigger(*window, "aStop");
    cloud = window->Parts().Animation->Particles().Cloud();
    EXPECT_EQ(cloud->Time(), 0);
    EXPECT_EQ(Positions(*cloud), seeds);
    window->AnimationTimerTimer();
    const std::vector<float> oneTickAtSigma10 = Positions(*window->Parts().Animation->Particles().Cloud());

    // σ = 11: a new cloud on the same seeds, carried by the new flow.
    TModalAnswers answers({SetParameters(QStringLiteral("11"))});
    Trigger(*window, "aParameters");
    ASSERT_TRUE(answers.AllAnswered());
    ASSERT_EQ(window->Model().Trajectory.Parameter("sigma"), 11);
    cloud = window->Parts().Animation->Particles().Cloud();
    EXPECT_EQ(cloud->Time(), 0);
    EXPECT_EQ(Positions(*cloud), seeds);
    window->AnimationTimerTimer();
    EXPECT_NE(Positions(*window->Parts().Animation->Particles().Cloud()), oneTickAtSigma10);

    Trigger(*window, "aParticleCloud");
    EXPECT_FALSE(FindAction(*window, "aParticleCloud")->isChecked());
    EXPECT_EQ(window->Parts().Animation->Particles().Cloud(), nullptr);
    EXPECT_EQ(window->View().Layers.count(kParticleLayer), 0u);
}

// The count box takes 1 … 10 000 000 (its hint says so; OK is off outside),
// and a new count seeds a new cloud at once.
TEST(ParticleCloudWindow, TheCountIsAskedForWithinItsRange)
{
    const auto window = StartedMainWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
    Trigger(*window, "aParticleCloud");
    bool zeroAccepted = true, tooManyAccepted = true, accepted = false;
    TModalAnswers answers({TypeIntoBox(QStringLiteral("0"), false, nullptr, &zeroAccepted),
                           TypeIntoBox(QStringLiteral("10000001"), false, nullptr, &tooManyAccepted),
                           TypeIntoBox(QStringLiteral("20000"), true, nullptr, &accepted)});
    Trigger(*window, "aParticleCount");
    EXPECT_EQ(window->Parts().Animation->Particles().Cloud()->Count(), kDefaultParticleCount);
    Trigger(*window, "aParticleCount");
    Trigger(*window, "aParticleCount");
    ASSERT_TRUE(answers.AllAnswered());
    EXPECT_FALSE(zeroAccepted);
    EXPECT_FALSE(tooManyAccepted);
    EXPECT_TRUE(accepted);
    EXPECT_EQ(window->Parts().Animation->Particles().Count(), 20000);
    EXPECT_EQ(window->Parts().Animation->Particles().Cloud()->Count(), 20000);
}

}  // namespace
