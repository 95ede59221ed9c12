#include <gtest/gtest.h>

#include <QLineEdit>
#include <QLocale>
#include <QMouseEvent>
#include <QTest>
#include <QVBoxLayout>
#include <QWheelEvent>
#include <QWindow>
#include <cmath>
#include <functional>
#include <map>
#include <span>
#include <thread>
#include <vector>

#include "common/Exceptions.h"
#include "common/Vectors.h"
#include "simulation/LorenzSystem.h"
#include "view3d/AxisText.h"
#include "view3d/GLPrimitives.h"
#include "view3d/SceneMath.h"
#include "view3d/VisualizationControl3D.h"

namespace {

constexpr int kWidth = 200;
constexpr int kHeight = 150;

QRgb Rgb(TColor c) { return qRgb(RedOf(c), GreenOf(c), BlueOf(c)); }

int CountPixels(const QImage& image, QRgb color)
{
    int count = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            count += image.pixel(x, y) == color;
    return count;
}

TNuSet PointSet(std::initializer_list<TNuRArray> points, const std::string& name = {})
{
    TNuSet set;
    set.Name = name;
    for (const TNuRArray& p : points)
        set.Vectors.StoreNext(set.Vectors.size(), p);
    return set;
}

TDrawJob3D Job(TDrawItem3D kind, TColor color = 0xFFFFFF, const std::string& name = {})
{
    TDrawJob3D job = DefaultDrawJob3D();
    job.Kind = kind;
    job.Style.Color = color;
    job.Name = name;
    return job;
}

// A view on screen whose point-set requests are answered from `sets` by job name.
class ViewTest : public testing::Test {
protected:
    void SetUp() override
    {
        view = std::make_unique<TVisualizationControl3D>();
        view->resize(kWidth, kHeight);
        view->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(view.get()));
        if (!view->IsGLReady())
            view->InitGL();
        ASSERT_TRUE(view->IsGLReady());
        view->OnPointSetRequest = [this](const std::string& name, PNuSet& set) {
            auto found = sets.find(name);
            set = found == sets.end() ? nullptr : &found->second;
        };
        // Looking down −z with +y up; the default box moves the scene 20 further away.
        view->SetLookAt(0, 0, 30, 0, 0, 0, 0, 1, 0);
    }

    // The axes alone, seen from above the first quadrant at 400 × 300.
    void ShowAxesOnly()
    {
        view->resize(400, 300);
        view->View = {-25, 25, -25, 25, 0, 25};
        view->SetLookAt(0, 0, 0, 0, 0, 5, 0, 0, 1);
        view->Distance = 40;
        view->Polar = 60;
        view->Azimuth = 30;
        view->UpdateEye();
        view->DrawJobs = {Job(di3Axes)};
    }

    QImage Shown()
    {
        view->DrawScene();
        view->SwapFrame();
        return view->GetClientBitmap();
    }

    // Where a world point lands: gluPerspective(45°, W/H, 1, 500) after the
    // box translation and the look-at transform, in image pixels (top row 0).
    QPointF Project(double x, double y, double z) const
    {
        const auto& eye = view->Eye;
        const auto& center = view->Center;
        const auto& up = view->Up;
        const auto norm = [](std::array<double, 3> v) {
            const double n = std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]);
            return std::array<double, 3>{v[0] / n, v[1] / n, v[2] / n};
        };
        const auto cross = [](std::array<double, 3> a, std::array<double, 3> b) {
            return std::array<double, 3>{a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0]};
        };
        const auto dot = [](std::array<double, 3> a, std::array<double, 3> b) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; };
        const std::array<double, 3> f = norm({center[0] - eye[0], center[1] - eye[1], center[2] - eye[2]});
        const std::array<double, 3> s = norm(cross(f, {up[0], up[1], up[2]}));
        const std::array<double, 3> u = cross(s, f);
        const std::array<double, 3> d{x - eye[0], y - eye[1], z - eye[2]};
        const double shift = static_cast<double>(std::fabs(view->View.ZMax) + std::fabs(view->View.ZMin));
        const double ex = dot(s, d), ey = dot(u, d), ez = -dot(f, d) - shift;
        const double w = view->ClientPixelWidth(), h = view->ClientPixelHeight();
        const double focal = 1 / std::tan(22.5 * M_PI / 180);
        const double ndcX = focal / (w / h) * ex / -ez, ndcY = focal * ey / -ez;
        return {(ndcX + 1) / 2 * w, h - (ndcY + 1) / 2 * h};
    }

    // True when some pixel within `radius` of the world point's image has the colour.
    bool ColorNear(const QImage& image, double x, double y, double z, QRgb color, int radius = 1) const
    {
        const QPointF p = Project(x, y, z);
        for (int dy = -radius; dy <= radius; ++dy)
            for (int dx = -radius; dx <= radius; ++dx) {
                const int px = static_cast<int>(std::floor(p.x())) + dx, py = static_cast<int>(std::floor(p.y())) + dy;
                if (image.valid(px, py) && image.pixel(px, py) == color)
                    return true;
            }
        return false;
    }

    std::unique_ptr<TVisualizationControl3D> view;
    std::map<std::string, TNuSet> sets;
};

TEST_F(ViewTest, EmptySceneAndKindsWithoutDrawingShowOnlyTheBackground)
{
    view->SetBgColor(0x336699);
    sets["empty"] = TNuSet{};
    for (const int kind : {0, 12, 14, 27, 255})
        view->AddDrawJob(Job(static_cast<TDrawItem3D>(kind), 0x0000FF), 0);
    view->AddDrawJob(Job(di3LineStrip, 0x0000FF, "empty"), 0);
    view->AddDrawJob(Job(di3Triangle, 0x0000FF, "empty"), 0);
    view->AddDrawJob(Job(di3LineStrip, 0x0000FF, "no such set"), 0);
    const QImage image = Shown();
    ASSERT_EQ(image.size(), QSize(kWidth, kHeight));
    EXPECT_EQ(CountPixels(image, qRgb(0x99, 0x66, 0x33)), kWidth * kHeight);
}

TEST_F(ViewTest, PrimitivesLandWhereTheCameraSays)
{
    const auto job = [](TDrawItem3D kind, TColor color, TNuRArray v1, TNuRArray v2, int size) {
        TDrawJob3D j = Job(kind, color);
        j.Vector1 = std::move(v1);
        j.Vector2 = std::move(v2);
        j.Style.Size = size;
        return j;
    };
    const struct {
        const char* name;
        TDrawJob3D job;
        std::vector<std::array<double, 3>> inside;
    } cases[] = {
        {"point", job(di3Point, 0x00FFFF, {3, -2, 1}, {1, 1}, 5), {{3, -2, 1}}},
        {"line", job(di3Line, 0xFF00FF, {-6, -4, 0}, {6, 4, 2}, 3), {{-3, -2, 0.5}, {0, 0, 1}, {3, 2, 1.5}}},
        {"box", job(di3Box, 0x00FF00, {-2, -1, -1}, {4, 3, 2}, 1), {{0, 0.5, 1}, {-1.5, -0.5, 1}, {1.5, 1.5, 1}}},
        {"box with negative extent", job(di3Box, 0x00FF00, {2, 2, 1}, {-4, -3, -2}, 1), {{0, 0.5, 1}, {-1.5, -0.5, 1}, {1.5, 1.5, 1}}},
    };
    for (const auto& c : cases) {
        view->DrawJobs = {c.job};
        const QImage image = Shown();
        const QRgb color = Rgb(c.job.Style.Color);
        for (const auto& p : c.inside)
            EXPECT_TRUE(ColorNear(image, p[0], p[1], p[2], color)) << c.name << " at " << p[0] << ", " << p[1];
        // Well away from the primitive there is only background.
        EXPECT_TRUE(ColorNear(image, 8, -7, 0, qRgb(0, 0, 0), 0)) << c.name;
        EXPECT_TRUE(ColorNear(image, -8, 7, 0, qRgb(0, 0, 0), 0)) << c.name;
        EXPECT_GT(CountPixels(image, qRgb(0, 0, 0)), kWidth * kHeight / 2) << c.name;
    }
}

TEST_F(ViewTest, ColoredLineStripShowsItsVerticesColours)
{
    // Two red vertices, then two blue ones: the first segment is pure red, the
    // last pure blue and the one between them a blend.
    sets["strip"] = PointSet({{-8, 0, 0, 255}, {-3, 0, 0, 255}, {3, 0, 0, 0xFF0000}, {8, 0, 0, 0xFF0000}});
    TDrawJob3D strip = Job(di3ColoredLineStrip, 0xFFFFFF, "strip");
    strip.Style.Size = 3;
    view->DrawJobs = {strip};
    for (const TGeometryDrawing drawing : {TGeometryDrawing::Cached, TGeometryDrawing::Immediate}) {
        view->SetGeometryDrawing(drawing);
        const QImage image = Shown();
        EXPECT_TRUE(ColorNear(image, -5.5, 0, 0, qRgb(255, 0, 0)));
        EXPECT_TRUE(ColorNear(image, 5.5, 0, 0, qRgb(0, 0, 255)));
        const QPointF middle = Project(0, 0, 0);
        const QRgb blend = image.pixel(static_cast<int>(middle.x()), static_cast<int>(middle.y()));
        EXPECT_GT(qRed(blend), 0);
        EXPECT_GT(qBlue(blend), 0);
        EXPECT_EQ(qGreen(blend), 0);
    }
}

TEST_F(ViewTest, AxesDrawInTheirColoursWithLabels)
{
    ShowAxesOnly();
    const QImage withLabels = Shown();
    EXPECT_TRUE(ColorNear(withLabels, 15.5, 0, 0, qRgb(255, 0, 0)));   // x: red
    EXPECT_TRUE(ColorNear(withLabels, 0, 15.5, 0, qRgb(0, 128, 0)));   // y: green
    EXPECT_TRUE(ColorNear(withLabels, 0, 0, 15.5, qRgb(0, 0, 255)));   // z: blue
    const int white = CountPixels(withLabels, qRgb(255, 255, 255));
    EXPECT_GT(white, 30) << "labels and captions are white";

    for (TAxisStyle3D* axis : {&view->XAxis, &view->YAxis, &view->ZAxis}) {
        axis->Labels = false;
        axis->Caption.clear();
    }
    const QImage withoutLabels = Shown();
    EXPECT_EQ(CountPixels(withoutLabels, qRgb(255, 255, 255)), 0);
    EXPECT_TRUE(ColorNear(withoutLabels, 15.5, 0, 0, qRgb(255, 0, 0)));
}

// Axis labels face the viewer at a size in pixels: the same from the front and
// from behind (not mirrored), the same when zoomed in, taller when large.
TEST_F(ViewTest, LabelsKeepTheirSizeOnScreenFacingTheViewer)
{
    ShowAxesOnly();
    for (TAxisStyle3D* axis : {&view->XAxis, &view->YAxis}) {
        axis->Labels = false;
        axis->Caption.clear();
    }
    view->ZAxis.Caption.clear();
    // The white pixels of the label of z = 10, in a box from its value's image
    // rightwards, as a mask; the point lies on the turning axis, so it lands
    // on the same pixel from every azimuth.
    const auto labelAt10 = [this](const QImage& image) {
        const QPoint at = Project(0, 0, 10).toPoint();
        QImage mask(60, 40, QImage::Format_Mono);
        mask.fill(0);
        int top = mask.height(), bottom = -1;
        for (int y = 0; y < mask.height(); ++y)
            for (int x = 0; x < mask.width(); ++x) {
                const QPoint p = at + QPoint(x, y - mask.height() / 2);
                if (image.rect().contains(p) && image.pixel(p) == qRgb(255, 255, 255)) {
                    mask.setPixel(x, y, 1);
                    top = std::min(top, y);
                    bottom = std::max(bottom, y);
                }
            }
        return std::pair{mask, bottom - top + 1};
    };
    const auto [front, height] = labelAt10(Shown());
    EXPECT_GE(height, 6) << "a readable label of the view's own size";
    EXPECT_LE(height, 14);

    view->Azimuth = 210;
    view->UpdateEye();
    EXPECT_TRUE(labelAt10(Shown()).first == front) << "seen from behind, the label reads the same";

    view->Azimuth = 30;
    view->Distance = 20;
    view->UpdateEye();
    EXPECT_EQ(labelAt10(Shown()).second, height) << "zoomed in, the label keeps its size";

    const QImage normal = Shown();
    EXPECT_FALSE(view->LargeLabels());
    view->SetLargeLabels(true);
    EXPECT_TRUE(view->LargeLabels());
    const QImage large = view->GetClientBitmap();  // shown by the setter itself
    EXPECT_GT(labelAt10(large).second, height * 3 / 2);
    EXPECT_TRUE(view->RenderToBitmap(400, 300) == large);
    view->SetLargeLabels(false);
    EXPECT_TRUE(view->GetClientBitmap() == normal);
}

// A curve of segments shorter than a pixel, as the trajectory is: with
// anti-aliasing it keeps most of its brightness (line smoothing alone fades
// each short segment by its own coverage, to a tenth here, into faint dots)
// and gains soft edges.
TEST_F(ViewTest, AntiAliasingKeepsACurveOfShortSegmentsWhole)
{
    TNuSet& curve = sets["curve"];
    for (int i = 0; i <= 250; ++i) {  // about a quarter of a pixel each, as along the trajectory
        const TNuR t = i / 250.0L;
        curve.Vectors.StoreNext(curve.Vectors.size(), TNuRArray{-9 + 18 * t, -4 + 6 * t + std::sin(6 * t), 0});
    }
    view->DrawJobs = {Job(di3LineStrip, 0xFFFFFF, "curve")};
    const auto brightness = [](const QImage& image, int* partial) {
        double sum = 0;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x) {
                const int g = qGreen(image.pixel(x, y));
                sum += g;
                *partial += g > 0 && g < 255;
            }
        return sum / 255;
    };
    int partialSharp = 0, partialSmooth = 0;
    const double sharp = brightness(Shown(), &partialSharp);
    view->SetAntiAliasing(true);
    const QImage smoothShown = Shown();
    const double smooth = brightness(smoothShown, &partialSmooth);
    EXPECT_TRUE(view->RenderToBitmap(kWidth, kHeight) == smoothShown);
    view->SetAntiAliasing(false);
    EXPECT_EQ(partialSharp, 0);
    EXPECT_GT(partialSmooth, 40);
    EXPECT_GT(smooth, 0.5 * sharp);
    // Smoothing spreads the line and adds no light of its own: the passes
    // that make it are the plain line moved by under a pixel, each of which
    // may end its segments on one pixel more or less.
    EXPECT_LE(smooth, sharp + 1);
}

// The default scene of the program: axes, the 100 000-point coloured curve, the ball.
void BuildProgramScene(TVisualizationControl3D& view, std::map<std::string, TNuSet>& sets)
{
    ComputeLorenzTrajectory(MakeVector3(1, 1, 1), &sets["lorenz"], true, 10, 28, 8.0L / 3, false);
    TDrawJob3D curve = Job(di3ColoredLineStrip, 0xFFFFFF, "lorenz");
    TDrawJob3D ball = Job(di3Sphere, 255);
    const std::span<const TNuR> at = sets["lorenz"].Vectors[700];
    ball.Vector1 = MakeVector3(at[0], at[1], at[2]);
    ball.Radius = 1;
    ball.Style.Size = 256;
    ball.Style.Size2 = 256;
    view.DrawJobs = {Job(di3Axes), curve, ball};
    view.View = {-50, 50, -50, 50, 0, 50};
    view.SetLookAt(1 / std::sqrt(2.0), 1 / std::sqrt(2.0), 1, 0, 0, 20, 0, 0, 1);
    view.Distance = 50;
    view.Polar = 60;
    view.Azimuth = -45;
    view.UpdateEye();
}

TEST_F(ViewTest, OffScreenPictureMatchesTheWindowWithLabelsAndLight)
{
    view->resize(640, 480);
    BuildProgramScene(*view, sets);
    view->Light = true;
    // The light position goes through the camera of the frame before, so the
    // window's light settles one frame after the camera moved.
    view->DrawScene();
    for (const bool antiAliasing : {false, true}) {
        view->SetAntiAliasing(antiAliasing);
        const QImage screen = Shown();
        ASSERT_EQ(screen.size(), QSize(640, 480));
        const QImage picture = view->RenderToBitmap(640, 480);
        ASSERT_EQ(picture.size(), QSize(640, 480));
        EXPECT_EQ(picture.format(), QImage::Format_RGB32);
        EXPECT_TRUE(picture == screen) << "anti-aliasing " << antiAliasing;
        // The window's frames are untouched.
        EXPECT_TRUE(view->GetClientBitmap() == screen);
        EXPECT_TRUE(view->grabFramebuffer().convertToFormat(QImage::Format_RGB32) == screen);
        EXPECT_EQ(view->GetAntiAliasing(), antiAliasing);
    }
    // Unlit, the white tick labels and captions are found in the picture and
    // vanish when switched off.
    view->Light = false;
    view->SetAntiAliasing(false);
    EXPECT_GT(CountPixels(view->RenderToBitmap(640, 480), qRgb(255, 255, 255)), 40);
    for (TAxisStyle3D* axis : {&view->XAxis, &view->YAxis, &view->ZAxis}) {
        axis->Labels = false;
        axis->Caption.clear();
    }
    EXPECT_EQ(CountPixels(view->RenderToBitmap(640, 480), qRgb(255, 255, 255)), 0);

    const QImage other = view->RenderToBitmap(TIntPoint{300, 500});
    EXPECT_EQ(other.size(), QSize(300, 500));
    EXPECT_LT(CountPixels(other, qRgb(0, 0, 0)), 300 * 500);
}

// A recording draws the window only now and then and sets the frame state
// without drawing for the other frames: the lit pictures must be those of a
// recording that draws the window before every frame, pixel for pixel. The
// camera turns and the ball moves each frame; without the frame state the
// light would go through the camera of the frame before and the picture
// differ.
TEST_F(ViewTest, FrameStateWithoutDrawingGivesThePicturesOfDrawnFrames)
{
    view->resize(400, 300);
    BuildProgramScene(*view, sets);
    view->Light = true;
    const TNuSet& curve = sets["lorenz"];
    const auto step = [&](int frame) {
        view->Azimuth = -45 + 7 * frame;
        view->UpdateEye();
        const std::span<const TNuR> at = curve.Vectors[static_cast<std::size_t>(700 + 40 * frame)];
        view->DrawJobs[2].Vector1 = MakeVector3(at[0], at[1], at[2]);
    };
    constexpr int kFrames = 5;
    for (const bool antiAliasing : {false, true}) {
        SCOPED_TRACE(antiAliasing ? "anti-aliasing" : "aliased");
        view->SetAntiAliasing(antiAliasing);
        std::vector<QImage> drawn;
        for (int frame = 0; frame < kFrames; ++frame) {
            step(frame);
            view->DrawScene();
            drawn.push_back(view->RenderToBitmap(256, 192));
        }
        for (int frame = 0; frame < kFrames; ++frame) {
            step(frame);
            // The window is drawn for the first frame only.
            if (frame == 0)
                view->DrawScene();
            else
                view->SetupFrameState();
            EXPECT_TRUE(view->RenderToBitmap(256, 192) == drawn[static_cast<std::size_t>(frame)]) << "frame " << frame;
        }
        step(1);
        EXPECT_FALSE(view->RenderToBitmap(256, 192) == drawn[1]) << "the light follows the camera of the frame before";
    }
}

TEST_F(ViewTest, ZeroOrNegativeSizeGivesNoBitmap)
{
    view->DrawJobs = {Job(di3Axes)};
    for (const auto& [w, h] : {std::pair{0, 480}, {640, 0}, {0, 0}, {-1, 10}})
        EXPECT_TRUE(view->RenderToBitmap(w, h).isNull()) << w << " × " << h;
}

TEST_F(ViewTest, GetClientBitmapReturnsExactlyTheShownFrame)
{
    const auto shownOnScreen = [this] { return view->grabFramebuffer().convertToFormat(QImage::Format_RGB32); };
    const QImage blank = Shown();
    EXPECT_EQ(CountPixels(blank, qRgb(0, 0, 0)), kWidth * kHeight);

    TDrawJob3D point = Job(di3Point, 0x0000FF);
    point.Vector1 = MakeVector3(0, 0, 0);
    point.Style.Size = 9;
    view->AddDrawJob(point, 0);
    EXPECT_TRUE(view->GetClientBitmap() == blank);
    view->DrawJobs.clear();
    view->AddDrawJob(point, 1);  // rendered, not shown
    EXPECT_TRUE(view->GetClientBitmap() == blank);
    EXPECT_TRUE(shownOnScreen() == blank);
    view->SwapFrame();
    const QImage withPoint = view->GetClientBitmap();
    EXPECT_TRUE(ColorNear(withPoint, 0, 0, 0, qRgb(255, 0, 0)));
    EXPECT_TRUE(shownOnScreen() == withPoint);

    // A new frame drawn but not swapped leaves the shown one alone.
    view->DrawJobs[0].Style.Color = 0x00FF00;
    view->DrawScene();
    EXPECT_TRUE(view->GetClientBitmap() == withPoint);
    EXPECT_TRUE(shownOnScreen() == withPoint);
    view->AddDrawJob(Job(di3None), 2);
    EXPECT_TRUE(ColorNear(view->GetClientBitmap(), 0, 0, 0, qRgb(0, 255, 0)));

    // Setting the colour it already has does not draw; a new colour is shown at once.
    view->DrawJobs[0].Style.Color = 0xFF0000;
    const QImage green = view->GetClientBitmap();
    view->SetBgColor(0);
    EXPECT_TRUE(view->GetClientBitmap() == green);
    view->SetBgColor(0x404040);
    EXPECT_EQ(view->GetClientBitmap().pixel(0, 0), qRgb(0x40, 0x40, 0x40));
    EXPECT_TRUE(ColorNear(view->GetClientBitmap(), 0, 0, 0, qRgb(0, 0, 255)));

    const QImage corner = view->ReadBitmap(20, 10);
    ASSERT_EQ(corner.size(), QSize(20, 10));
    EXPECT_TRUE(corner == view->GetClientBitmap().copy(0, kHeight - 10, 20, 10)) << "the lower-left pixels";
}

TEST_F(ViewTest, PaintErrorsAbandonTheRestOfTheFrame)
{
    TDrawJob3D before = Job(di3Point, 0x0000FF);
    before.Vector1 = MakeVector3(-5, 0, 0);
    before.Style.Size = 7;
    TDrawJob3D after = before;
    after.Vector1 = MakeVector3(5, 0, 0);
    after.Style.Color = 0x00FF00;

    view->OnPointSetRequest = nullptr;
    const TDrawItem3D pointSetKinds[] = {di3PointSet, di3Lines, di3LineStrip, di3LineLoop, di3Triangle,
                                         di3TriangleFan, di3TriangleStrip, di3Rectangle, di3Polygon,
                                         di3ColoredPointSet, di3ColoredLines, di3ColoredLineStrip, di3Sparcs,
                                         di3SColoredparcs};
    for (const TDrawItem3D kind : pointSetKinds) {
        view->DrawJobs = {before, Job(kind), after};
        const std::string name = DrawItemName(kind);
        try {
            view->DrawScene();
            ADD_FAILURE() << name << " raised nothing";
        } catch (const EAccessViolation& error) {
            EXPECT_EQ(std::string(error.what()),
                      "VisualizationControl3D.PaintJob (" + name + "): Callback function PointSetRequest not defined.");
        }
        view->SwapFrame();
        const QImage partial = view->GetClientBitmap();
        EXPECT_TRUE(ColorNear(partial, -5, 0, 0, qRgb(255, 0, 0))) << name;
        EXPECT_FALSE(ColorNear(partial, 5, 0, 0, qRgb(0, 255, 0))) << name;
    }

    view->OnPointSetRequest = [this](const std::string& name, PNuSet& set) { set = &sets[name]; };
    sets["four"] = PointSet({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {1, 1, 0}});
    view->DrawJobs = {before, Job(di3Triangle, 0xFFFFFF, "four"), after};
    try {
        view->DrawScene();
        ADD_FAILURE() << "four triangle vertices raised nothing";
    } catch (const EInvalidArgument& error) {
        EXPECT_STREQ(error.what(), "VisualizationControl3D.PaintJob (di3Trangle): Number of vectors not an integral multiple of 3.");
    }
    view->SwapFrame();
    EXPECT_EQ(CountPixels(view->GetClientBitmap(), qRgb(255, 255, 255)), 0) << "nothing of the failing job";

    // Two-component vectors cannot make triangles: the vector error leaves
    // before anything is drawn, and the view keeps working.
    sets["flat"] = PointSet({{0, 0}, {1, 0}, {0, 1}});
    view->DrawJobs = {Job(di3Triangle, 0xFFFFFF, "flat")};
    EXPECT_THROW(view->DrawScene(), ECrossProductNotInR3);
    view->DrawJobs = {after};
    EXPECT_TRUE(ColorNear(Shown(), 5, 0, 0, qRgb(0, 255, 0)));
}

TEST_F(ViewTest, DegenerateInputDrawsNothingWrong)
{
    view->Light = true;
    const struct {
        const char* name;
        std::vector<TDrawJob3D> degenerate;
        std::vector<TDrawJob3D> reference;
    } cases[] = {
        {"arrow with coinciding ends",
         [] {
             TDrawJob3D arrow = Job(di3Arrow, 0x00FFFF);
             arrow.Vector1 = arrow.Vector2 = MakeVector3(1, 2, 3);
             arrow.Style.Size2 = arrow.Style.Size3 = 40;
             return std::vector{arrow};
         }(),
         [] {
             TDrawJob3D line = Job(di3Line, 0x00FFFF);
             line.Vector1 = line.Vector2 = MakeVector3(1, 2, 3);
             return std::vector{line};
         }()},
        {"zero-area triangle before a lit one", {Job(di3Triangle, 0xFFFFFF, "collinear+valid")},
         {Job(di3Triangle, 0xFFFFFF, "valid")}},
        {"arc indices beyond the set", {Job(di3Sparcs, 0xFFFF00, "arcs beyond")}, {Job(di3Sparcs, 0xFFFF00, "arcs")}},
        {"coloured arcs beyond the set", {Job(di3SColoredparcs, 0, "arcs beyond")}, {Job(di3SColoredparcs, 0, "arcs")}},
    };
    sets["collinear+valid"] = PointSet({{0, 0, 0}, {2, 0, 0}, {4, 0, 0}, {-4, -4, 0}, {4, -4, 1}, {0, 4, 2}});
    sets["valid"] = PointSet({{-4, -4, 0}, {4, -4, 1}, {0, 4, 2}});
    const auto arcPoints = {TNuRArray{-8, -4, 0, 255}, TNuRArray{-4, 4, 0, 255}, TNuRArray{0, -4, 0, 0xFF00},
                            TNuRArray{4, 4, 0, 0xFF00}, TNuRArray{8, -4, 0, 0xFF0000}};
    sets["arcs"] = PointSet(arcPoints, "0;2;5");
    sets["arcs beyond"] = PointSet(arcPoints, "-4;2;50");
    for (const TGeometryDrawing drawing : {TGeometryDrawing::Cached, TGeometryDrawing::Immediate}) {
        view->SetGeometryDrawing(drawing);
        for (const auto& c : cases) {
            view->DrawJobs = c.reference;
            const QImage reference = Shown();
            view->DrawJobs = c.degenerate;
            const QImage degenerate = Shown();
            EXPECT_TRUE(degenerate == reference) << c.name;
        }
        view->DrawJobs = {Job(di3Sparcs, 0xFFFF00, "arcs")};
        EXPECT_LT(CountPixels(Shown(), qRgb(0, 0, 0)), kWidth * kHeight - 50) << "the arcs themselves are drawn";
    }
}

TEST_F(ViewTest, CachedGeometryDrawsTheSamePixelsAsOneCallPerVertex)
{
    view->resize(400, 300);
    BuildProgramScene(*view, sets);
    TNuSet& curve = sets["lorenz"];
    sets["part"] = PointSet({{-20, -20, 5, 255}, {20, -20, 10, 0xFF00}, {20, 20, 15, 0xFF0000}, {-20, 20, 20, 0xFFFF},
                             {0, 0, 40, 0xFF00FF}, {10, 0, 30, 0xFFFFFF}},
                            "0;3;6");
    const auto pointJob = [](TDrawItem3D kind, const char* name, int size) {
        TDrawJob3D job = Job(kind, 0x80C0FF, name);
        job.Style.Size = size;
        return job;
    };
    view->DrawJobs.push_back(pointJob(di3ColoredPointSet, "part", 4));
    view->DrawJobs.push_back(pointJob(di3Lines, "part", 2));
    view->DrawJobs.push_back(pointJob(di3LineLoop, "part", 1));
    view->DrawJobs.push_back(pointJob(di3SColoredparcs, "part", 3));
    view->DrawJobs.push_back(pointJob(di3TriangleStrip, "part", 1));
    for (const bool light : {false, true}) {
        view->Light = light;
        view->SetGeometryDrawing(TGeometryDrawing::Immediate);
        const QImage immediate = Shown();
        view->SetGeometryDrawing(TGeometryDrawing::CachedAsAsked);
        const QImage cached = Shown();
        EXPECT_TRUE(cached == immediate) << "light " << light;
        EXPECT_TRUE(Shown() == immediate) << "second cached frame, light " << light;
    }

    // The owner refills the curve in place and says so: the new points show.
    const std::size_t builds = view->PointArrayBuilds();
    const QImage before = Shown();
    EXPECT_EQ(view->PointArrayBuilds(), builds) << "unchanged points are not converted again";
    ComputeLorenzTrajectory(MakeVector3(2, 1, 1), &curve, false, 10, 28, 8.0L / 3, false);
    view->PointSetChanged();
    const QImage after = Shown();
    EXPECT_GT(view->PointArrayBuilds(), builds);
    EXPECT_FALSE(after == before);
    view->SetGeometryDrawing(TGeometryDrawing::Immediate);
    EXPECT_TRUE(Shown() == after);
}

// Long arrays go to OpenGL in batches with a flush between them; the batches
// share their end points, so every kind of point set, arcs crossing a batch's
// end included, draws what one draw call draws; so does a set too large to
// keep converted, converted batch by batch as it is drawn.
TEST_F(ViewTest, PointSetsSentInBatchesDrawTheSamePixelsAsOneDrawCall)
{
    view->resize(400, 300);
    TNuSet spiral;
    constexpr int kPoints = 30001;  // several batches and an odd remainder
    for (int i = 0; i < kPoints; ++i) {
        const double t = i * 0.002;
        spiral.Vectors.StoreNext(spiral.Vectors.size(),
                                 TNuRArray{10 * std::cos(t) * (1 + t / 60), 10 * std::sin(t) * (1 + t / 60),
                                           t / 3 - 10, static_cast<TNuR>((i * 37) % 0xFFFFFF)});
    }
    sets["spiral"] = spiral;
    spiral.Name = "0;8190;8195;20000;30001";
    sets["spiral arcs"] = spiral;
    const TDrawItem3D kinds[] = {di3LineStrip, di3ColoredLineStrip, di3Lines, di3ColoredPointSet, di3SColoredparcs};
    for (const bool antiAliasing : {false, true}) {
        view->SetAntiAliasing(antiAliasing);
        for (const TDrawItem3D kind : kinds) {
            SCOPED_TRACE(testing::Message() << "kind " << static_cast<int>(kind) << ", anti-aliasing " << antiAliasing);
            view->DrawJobs = {Job(kind, 0x80C0FF, kind == di3SColoredparcs ? "spiral arcs" : "spiral")};
            view->SetDrawInBatches(false);
            const QImage oneDraw = Shown();
            view->SetDrawInBatches(true);
            const QImage batches = Shown();
            EXPECT_LT(CountPixels(batches, qRgb(0, 0, 0)), 400 * 300 - 2000) << "the set is drawn";
            EXPECT_TRUE(batches == oneDraw);
            // Too large to keep converted: each batch converted as it is drawn.
            view->SetLargestCachedSet(kPoints - 1);
            const std::size_t builds = view->PointArrayBuilds();
            const QImage converted = Shown();
            EXPECT_EQ(view->PointArrayBuilds(), builds) << "no converted copy is kept";
            EXPECT_TRUE(converted == oneDraw);
            // Built on the thread that computed the set and handed over: drawn
            // as they are, whatever the set's size, and nothing is converted here.
            for (const std::size_t largest : {std::size_t{kPoints - 1}, kLargestCachedPointSet}) {
                view->SetLargestCachedSet(largest);
                view->PointSetChanged();
                const TNuSet& drawn = sets[view->DrawJobs[0].Name];
                TPointArrays prepared;
                std::thread([&] { prepared = BuildPointArrays(drawn); }).join();
                view->AdoptPointArrays(drawn, std::move(prepared));
                const std::size_t before = view->PointArrayBuilds();
                EXPECT_TRUE(Shown() == oneDraw) << "largest kept " << largest;
                EXPECT_EQ(view->PointArrayBuilds(), before);
            }
            view->PointSetChanged();
        }
    }
}

// Arrays handed over for a set stop being drawn once the set's points change,
// even when the owner does not say so: the new points show.
TEST_F(ViewTest, AdoptedPointArraysOfOldPointsAreNotDrawn)
{
    view->resize(400, 300);
    TNuSet& curve = sets["curve"];
    ComputeLorenzTrajectory(MakeVector3(1, 1, 1), &curve, false, 20, 28, 8.0L / 3, false);
    view->DrawJobs = {Job(di3LineStrip, 0x80C0FF, "curve")};
    view->SetLargestCachedSet(100);
    view->AdoptPointArrays(curve, BuildPointArrays(curve));
    const QImage first = Shown();
    ComputeLorenzTrajectory(MakeVector3(-3, 2, 20), &curve, false, 20, 28, 8.0L / 3, false);
    const QImage refilled = Shown();
    view->SetGeometryDrawing(TGeometryDrawing::Immediate);
    EXPECT_TRUE(refilled == Shown());
    EXPECT_FALSE(refilled == first);
}

// A frame keeps the jobs up to a large point set (the axes and the curve) as
// pixels and puts them back while they do not change, drawing only the ball:
// every frame equals the one a view drawing every job shows, whatever changed
// before it.
TEST_F(ViewTest, StillLayerUnderAMovingBallDrawsWhatEveryJobDraws)
{
    view->resize(400, 300);
    BuildProgramScene(*view, sets);
    view->SetStillLayerPoints(1000);
    TVisualizationControl3D plain;
    plain.resize(400, 300);
    plain.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&plain));
    if (!plain.IsGLReady())
        plain.InitGL();
    ASSERT_TRUE(plain.IsGLReady());
    TNuSet& curve = sets["lorenz"];
    const auto moveBall = [&](std::size_t index) {
        const std::span<const TNuR> at = curve.Vectors[index];
        view->DrawJobs[2].Vector1 = MakeVector3(at[0], at[1], at[2]);
    };
    const struct {
        const char* what;
        std::function<void()> change;
        std::function<void(TVisualizationControl3D&)> changeBoth;
    } steps[] = {
        {"first frame", [] {}, {}},
        {"nothing changed", [] {}, {}},
        {"ball moved", [&] { moveBall(900); }, {}},
        {"ball moved again", [&] { moveBall(50'000); }, {}},
        {"light on", [&] { view->Light = true; }, {}},
        {"ball moved, lit", [&] { moveBall(60'000); }, {}},
        {"ball moved, lit, again", [&] { moveBall(61'000); }, {}},
        {"camera turned", [&] { view->Azimuth += 15; view->UpdateEye(); }, {}},
        {"ball moved after the turn", [&] { moveBall(70'000); }, {}},
        {"ball moved after the turn, again", [&] { moveBall(71'000); }, {}},
        {"curve refilled and said so",
         [&] { ComputeLorenzTrajectory(MakeVector3(2, 1, 1), &curve, true, 10, 28, 8.0L / 3, false); },
         [](TVisualizationControl3D& v) { v.PointSetChanged(); }},
        {"curve refilled without a word",
         [&] { ComputeLorenzTrajectory(MakeVector3(3, 1, 1), &curve, true, 10, 28, 8.0L / 3, false); }, {}},
        {"x axis colour", [&] { view->XAxis.LineColor = 0x00FFFF; }, {}},
        {"curve drawn in one colour", [&] { view->DrawJobs[1].Kind = di3LineStrip; view->DrawJobs[1].Style.Color = 0x40C0FF; }, {}},
        {"view box", [&] { view->View.ZMax = 60; }, {}},
        {"background", [] {}, [](TVisualizationControl3D& v) { v.SetBgColor(0x202020); }},
        {"large labels", [] {}, [](TVisualizationControl3D& v) { v.SetLargeLabels(true); }},
        {"anti-aliasing on", [] {}, [](TVisualizationControl3D& v) { v.SetAntiAliasing(true); }},
        {"anti-aliasing off", [] {}, [](TVisualizationControl3D& v) { v.SetAntiAliasing(false); }},
        {"ball moved at the end", [&] { moveBall(99'000); }, {}},
    };
    for (const auto& step : steps) {
        step.change();
        static_cast<TSceneView3D&>(plain) = static_cast<const TSceneView3D&>(*view);
        if (step.changeBoth) {
            step.changeBoth(*view);
            step.changeBoth(plain);
        }
        const QImage kept = Shown();
        plain.DrawScene();
        plain.SwapFrame();
        EXPECT_TRUE(kept == plain.GetClientBitmap()) << step.what;
    }
    // Put back at least for the unchanged frame and the ball's moves while
    // nothing else changed.
    EXPECT_GE(view->StillLayerPutBacks(), 6u);
    EXPECT_EQ(plain.StillLayerPutBacks(), 0u);
}

// The ball, a sphere of 256 × 256 divisions a few dozen pixels wide, is drawn
// with fewer divisions: unlit only pixels along its outline may change; lit,
// the inside may also change by a few shades.
TEST_F(ViewTest, BallDividedForItsSizeOnScreenLooksTheSame)
{
    view->resize(400, 300);
    BuildProgramScene(*view, sets);
    const std::span<const TNuR> at = view->DrawJobs.back().Vector1;
    const double bx = static_cast<double>(at[0]), by = static_cast<double>(at[1]), bz = static_cast<double>(at[2]);
    for (const int distance : {50, 10, 3}) {  // the ball from a few to dozens of pixels wide
        view->Distance = distance;
        view->UpdateEye();
        // The outline on screen: the centre and a point one radius aside, across the line of sight.
        const QPointF c = Project(bx, by, bz);
        const auto& eye = view->Eye;
        double sx = -(by - eye[1]), sy = bx - eye[0];  // horizontal, across the line of sight (z is up)
        const double n = std::hypot(sx, sy);
        sx /= n;
        sy /= n;
        const QPointF aside = Project(bx + sx, by + sy, bz);
        const double radius = std::hypot(aside.x() - c.x(), aside.y() - c.y());
        ASSERT_GT(radius, 3);
        for (const bool light : {false, true}) {
            SCOPED_TRACE(testing::Message() << "distance " << distance << ", light " << light);
            view->Light = light;
            view->SetGeometryDrawing(TGeometryDrawing::CachedAsAsked);
            Shown();  // the light settles one frame after a camera change
            const QImage asked = Shown();
            view->SetGeometryDrawing(TGeometryDrawing::Cached);
            const QImage divided = Shown();
            int changed = 0;
            for (int y = 0; y < asked.height(); ++y)
                for (int x = 0; x < asked.width(); ++x) {
                    const QRgb a = asked.pixel(x, y), d = divided.pixel(x, y);
                    if (a == d)
                        continue;
                    ++changed;
                    const double fromCentre = std::hypot(x + 0.5 - c.x(), y + 0.5 - c.y());
                    const int step = std::max({std::abs(qRed(a) - qRed(d)), std::abs(qGreen(a) - qGreen(d)),
                                               std::abs(qBlue(a) - qBlue(d))});
                    const bool onOutline = std::abs(fromCentre - radius) <= 1.5;
                    EXPECT_TRUE(onOutline || (light && fromCentre < radius && step <= 8))
                        << "pixel " << x << ", " << y << " at " << fromCentre << " px from the centre of a ball of "
                        << radius << " px, changed by " << step;
                }
            EXPECT_LE(changed, 40);
        }
    }
}

TEST_F(ViewTest, CameraStartsAboveTheFirstQuadrant)
{
    TVisualizationControl3D fresh;
    EXPECT_EQ(fresh.Eye, (TGLVector3f{0.70710677f, 0.70710677f, 1.0f}));
    EXPECT_EQ(fresh.Center, (TGLVector3f{0, 0, 0}));
    EXPECT_EQ(fresh.Up, (TGLVector3f{0, 0, 1}));
    EXPECT_FALSE(fresh.IsGLReady());
    EXPECT_FALSE(fresh.TabStop());
    fresh.DrawScene();  // nothing to draw into yet, and no error
    EXPECT_TRUE(fresh.GetClientBitmap().isNull());
}

TEST_F(ViewTest, StartsInsideAHiddenWindow)
{
    // The owner's start: set up OpenGL and add jobs before its window is shown.
    view.reset();
    QWidget window;
    auto* inner = new TVisualizationControl3D(&window);
    inner->setGeometry(0, 0, kWidth, kHeight);
    window.resize(kWidth, kHeight);
    inner->InitGL();
    ASSERT_TRUE(inner->IsGLReady());
    EXPECT_EQ(GLContext, inner->context());
    inner->SetLookAt(0, 0, 30, 0, 0, 0, 0, 1, 0);
    TDrawJob3D point = Job(di3Point, 0x00FF00);
    point.Vector1 = MakeVector3(0, 0, 0);
    point.Style.Size = 9;
    inner->AddDrawJob(point, 2);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    const QImage onScreen = inner->grabFramebuffer().convertToFormat(QImage::Format_RGB32);
    EXPECT_EQ(onScreen.pixel(kWidth / 2, kHeight / 2), qRgb(0, 255, 0));
    EXPECT_TRUE(inner->GetClientBitmap() == onScreen);
}

TEST_F(ViewTest, KeysTurnTheCamera)
{
    view->SetTabStop(true);
    const struct {
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
        TNuR azimuth, polar;
    } cases[] = {
        {Qt::Key_Left, Qt::NoModifier, 1, 0},
        {Qt::Key_Left, Qt::ControlModifier, 22.5L, 0},
        {Qt::Key_Left, Qt::ControlModifier | Qt::ShiftModifier, 22.5L, 0},
        {Qt::Key_Right, Qt::NoModifier, -1, 0},
        {Qt::Key_Right, Qt::ControlModifier, -22.5L, 0},
        {Qt::Key_Up, Qt::NoModifier, 0, -1},
        {Qt::Key_Down, Qt::NoModifier, 0, 1},
        {Qt::Key_Down, Qt::ControlModifier, 0, 22.5L},
        {Qt::Key_A, Qt::NoModifier, 0, 0},
        {Qt::Key_Tab, Qt::NoModifier, 0, 0},
    };
    for (const auto& c : cases) {
        const TNuR azimuth = view->Azimuth, polar = view->Polar;
        QTest::keyClick(view.get(), c.key, c.modifiers);
        EXPECT_EQ(view->Azimuth - azimuth, c.azimuth) << c.key;
        EXPECT_EQ(view->Polar - polar, c.polar) << c.key;
        EXPECT_EQ(view->Eye, EyeFromAngles(view->Distance, view->Polar, view->Azimuth));
    }
    // Each turn shows its frame at once.
    view->DrawJobs = {Job(di3Axes)};
    const QImage before = view->GetClientBitmap();
    QTest::keyClick(view.get(), Qt::Key_Left, Qt::ControlModifier);
    EXPECT_FALSE(view->GetClientBitmap() == before);
}

TEST_F(ViewTest, DragTurnsWithTheLeftButtonOnly)
{
    const auto send = [this](QEvent::Type type, QPoint at, Qt::MouseButton button, Qt::MouseButtons held) {
        QMouseEvent event(type, at, view->mapToGlobal(at), button, held, Qt::NoModifier);
        QCoreApplication::sendEvent(view.get(), &event);
    };
    view->MouseSensitivity = 0.2L;
    const TNuR azimuth = view->Azimuth, polar = view->Polar;
    send(QEvent::MouseButtonPress, {50, 50}, Qt::LeftButton, Qt::LeftButton);
    send(QEvent::MouseMove, {60, 50}, Qt::NoButton, Qt::LeftButton);  // 10 pixels right
    EXPECT_EQ(view->Azimuth, azimuth - 10 * 0.2L);
    EXPECT_EQ(view->Polar, polar);
    send(QEvent::MouseMove, {60, 40}, Qt::NoButton, Qt::LeftButton);  // 10 pixels up
    EXPECT_EQ(view->Polar, polar + 10 * 0.2L);
    send(QEvent::MouseButtonRelease, {60, 40}, Qt::LeftButton, Qt::NoButton);

    const TNuR afterDrag = view->Azimuth;
    send(QEvent::MouseMove, {90, 90}, Qt::NoButton, Qt::NoButton);
    send(QEvent::MouseButtonPress, {20, 30}, Qt::RightButton, Qt::RightButton);
    EXPECT_EQ(view->LastMouseX(), 20);
    EXPECT_EQ(view->LastMouseY(), 30);
    send(QEvent::MouseMove, {80, 10}, Qt::NoButton, Qt::RightButton);
    send(QEvent::MouseButtonRelease, {80, 10}, Qt::RightButton, Qt::NoButton);
    EXPECT_EQ(view->Azimuth, afterDrag);
    EXPECT_EQ(view->Polar, polar + 10 * 0.2L);
}

TEST_F(ViewTest, WheelZoomsWithinItsBounds)
{
    const struct {
        TNuR start;
        int delta;
        TNuR expected;
    } cases[] = {
        {50, 120, 52.4L}, {50, -120, 47.6L}, {1, -120, 0.01L}, {469, 120, 470}, {470, 240, 470}, {50, 0, 50},
    };
    for (const auto& c : cases) {
        view->Distance = c.start;
        QWheelEvent event(QPointF(10, 10), view->mapToGlobal(QPointF(10, 10)), QPoint(), QPoint(0, c.delta),
                          Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
        QCoreApplication::sendEvent(view.get(), &event);
        EXPECT_NEAR(static_cast<double>(view->Distance), static_cast<double>(c.expected), 1e-12) << c.delta;
    }
}

TEST_F(ViewTest, FocusOnlyWithTabStop)
{
    // The view beside an edit that holds the focus; keys go to the focus widget.
    view.reset();
    QWidget window;
    auto* edit = new QLineEdit(&window);
    auto* inner = new TVisualizationControl3D(&window);
    auto* layout = new QVBoxLayout(&window);
    layout->addWidget(edit);
    layout->addWidget(inner);
    window.resize(200, 200);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    window.activateWindow();
    edit->setFocus();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));

    for (const bool tabStop : {false, true}) {
        inner->SetTabStop(tabStop);
        edit->setFocus();
        QTest::mouseClick(inner, Qt::LeftButton, {}, QPoint(20, 20));
        EXPECT_EQ(inner->hasFocus(), tabStop);
        const TNuR azimuth = inner->Azimuth;
        QTest::keyClick(window.windowHandle(), Qt::Key_Left);
        EXPECT_EQ(inner->Azimuth - azimuth, tabStop ? 1 : 0) << "tab stop " << tabStop;
    }
}

TEST(ViewText, LabelsUseTheUsersNumberFormat)
{
    const QLocale saved;
    const struct {
        QLocale::Language language;
        TNuR value;
        const char* expected;
    } cases[] = {
        {QLocale::English, 10, "10"},   {QLocale::English, -20, "-20"}, {QLocale::English, 2.5L, "2.5"},
        {QLocale::German, 2.5L, "2,5"}, {QLocale::German, -40, "-40"},  {QLocale::English, 0.1L + 0.2L, "0.3"},
        {QLocale::English, 12345, "12345"},
    };
    for (const auto& c : cases) {
        QLocale::setDefault(QLocale(c.language));
        EXPECT_EQ(AxisLabelText(c.value), c.expected);
    }
    QLocale::setDefault(saved);
    EXPECT_EQ(ToSingleByteText("x²é"), "x\xB2\xE9");
    EXPECT_EQ(ToSingleByteText("→"), "?");
}

TEST(GLMatrix, ColumnMajorFrom3x3)
{
    const TGLMatrix identity = GLMatrixFrom3x3({{1, 0, 0}, {0, 1, 0}, {0, 0, 1}});
    EXPECT_EQ(identity, (TGLMatrix{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1}));
    const TGLMatrix m = GLMatrixFrom3x3({{1, 2, 3}, {4, 5, 6}, {7, 8, 9}});
    EXPECT_EQ(m, (TGLMatrix{1, 4, 7, 0, 2, 5, 8, 0, 3, 6, 9, 0, 0, 0, 0, 1}));
    EXPECT_EQ(GLMatrix(0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15)[13], 13);
}

}  // namespace
