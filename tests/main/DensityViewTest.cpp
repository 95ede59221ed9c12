// View → Density view: the density picture refines over the curve view,
// counts its points in the status bar, starts again when the camera turns,
// takes a new look or colours by speed, and goes away with its panel when
// chosen again.

#include <QComboBox>
#include <QDoubleSpinBox>
#include <QLabel>
#include <QSignalSpy>
#include <QTimer>
#include <algorithm>
#include <cstdlib>
#include <gtest/gtest.h>

#include "MainTestSupport.h"
#include "main/DensityLookDialog.h"
#include "main/DensityView.h"
#include "main/MainStatusBar.h"
#include "view3d/VisualizationControl3D.h"

namespace {

// Counts pixels with a grey level above 16, clearly brighter than black, which is the default
// background.
int LitPixels(const QImage& image)
{
    int lit = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            lit += qGray(image.pixel(x, y)) > 16 ? 1 : 0;
    return lit;
}

TEST(DensityView, RefinesOverTheViewAndStartsAgainWhenTheCameraTurns)
{
    const auto window = StartedMainWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
    Trigger(*window, "aStatusBar");
    Trigger(*window, "aDensityView");
    TDensityView* density = window->Parts().DensityView;
    ASSERT_NE(density, nullptr);
    EXPECT_TRUE(density->isVisible());
    EXPECT_TRUE(FindAction(*window, "aDensityView")->isChecked());
    TVisualizationControl3D& view = window->View();
    // The density picture lies exactly over the 3D view.
    EXPECT_EQ(density->geometry(), view.geometry());

    // Two chunks shown: the picture refines rather than waiting for the end.
    ASSERT_TRUE(QTest::qWaitFor([&] { return density->PointsShown() >= 2 << 18; }, 60000));
    const QImage first = density->Picture();
    EXPECT_EQ(first.size(), view.size());
    EXPECT_GT(LitPixels(first), 2000);
    EXPECT_TRUE(window->findChild<TMainStatusBar*>()->DensityPanel().text().startsWith(QStringLiteral("Density: ")));
    // Saves a screenshot only when VORTIQ_SCREENSHOTS names a folder.
    if (const char* folder = std::getenv("VORTIQ_SCREENSHOTS"))
        window->grab().save(QString::fromLocal8Bit(folder) + QStringLiteral("/density-view.png"));

    // A restart shows up as a PointsChanged emission carrying 0.
    QSignalSpy restarted(density, &TDensityView::PointsChanged);
    // Turning the camera 60 degrees in azimuth and updating the eye makes the accumulation start
    // again.
    view.Azimuth += 60;
    view.UpdateEye();
    ASSERT_TRUE(QTest::qWaitFor([&] {
        return !restarted.isEmpty() && restarted.front().front().toLongLong() == 0;
    }, 5000));
    ASSERT_TRUE(QTest::qWaitFor([&] { return density->PointsShown() > 0; }, 60000));
    EXPECT_NE(density->Picture(), first);
    if (const char* folder = std::getenv("VORTIQ_SCREENSHOTS"))
        window->grab().save(QString::fromLocal8Bit(folder) + QStringLiteral("/density-view-turned.png"));

    // Choosing the view a second time hides it, unchecks the action and hides its status bar
    // panel.
    Trigger(*window, "aDensityView");
    EXPECT_FALSE(density->isVisible());
    EXPECT_FALSE(FindAction(*window, "aDensityView")->isChecked());
    EXPECT_FALSE(window->findChild<TMainStatusBar*>()->DensityPanel().isVisible());
}

// Density look...: a new colour map and background re-colour the points
// accumulated so far; the accumulation goes on rather than starting again.
TEST(DensityView, ANewLookRecoloursThePointsSoFar)
{
    const auto window = StartedMainWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
    Trigger(*window, "aDensityView");
    TDensityView* density = window->Parts().DensityView;
    ASSERT_TRUE(QTest::qWaitFor([&] { return density->PointsShown() >= 2 << 18; }, 60000));
    const QImage before = density->Picture();
    // The default background is black, as the top-left pixel shows.
    EXPECT_EQ(before.pixel(0, 0), qRgb(0, 0, 0));
    const std::int64_t pointsBefore = density->PointsShown();

    QSignalSpy shown(density, &TDensityView::PointsChanged);
    // Trigger blocks in the modal dialog, so this single-shot runs inside the dialog's event loop:
    // it checks, fills in and accepts the dialog.
    QTimer::singleShot(0, [&] {
        auto* dialog = window->findChild<TDensityLookDialog*>();
        ASSERT_NE(dialog, nullptr);
        EXPECT_EQ(dialog->ColorMap().currentText(), QStringLiteral("inferno"));
        dialog->ColorMap().setCurrentText(QStringLiteral("greys"));
        // Index 1 is the White background, as checked below.
        dialog->Background().setCurrentIndex(1);
        dialog->Gamma().setValue(50);  // beyond the range: held at its top
        dialog->accept();
    });
    Trigger(*window, "aDensityLook");
    EXPECT_EQ(density->Look().ColorMap, "greys");
    EXPECT_EQ(density->Look().Tone.Background, TDensityBackground::White);
    EXPECT_EQ(density->Look().Tone.Gamma, kMaxGamma);

    // Waits until the corner pixel turns white, showing that the new background was applied.
    ASSERT_TRUE(QTest::qWaitFor([&] { return density->Picture().pixel(0, 0) == qRgb(255, 255, 255); }, 10000));
    const QImage after = density->Picture();
    int grey = 0, coloured = 0;
    // Samples every third pixel and counts it grey when all three channels are equal.
    for (int y = 0; y < after.height(); y += 3)
        for (int x = 0; x < after.width(); x += 3) {
            const QRgb p = after.pixel(x, y);
            (qRed(p) == qGreen(p) && qGreen(p) == qBlue(p) ? grey : coloured) += 1;
        }
    EXPECT_EQ(coloured, 0);
    EXPECT_GT(grey, 0);
    // Each emission after the new look is at least the count before it, so the points were kept
    // and the accumulation went on.
    for (const QList<QVariant>& points : shown)
        EXPECT_GE(points.front().toLongLong(), pointsBefore) << "the accumulation did not start again";
}

// Colour by: speed starts again keeping the points' speeds, and every lit
// pixel then has a speed colour: a full hue, one channel at 0 over black.
TEST(DensityView, ColouringBySpeedStartsAgainWithTheCurvesSpeedColours)
{
    const auto window = StartedMainWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
    Trigger(*window, "aDensityView");
    TDensityView* density = window->Parts().DensityView;
    ASSERT_TRUE(QTest::qWaitFor([&] { return density->PointsShown() >= 2 << 18; }, 60000));

    QSignalSpy shown(density, &TDensityView::PointsChanged);
    QTimer::singleShot(0, [&] {
        auto* dialog = window->findChild<TDensityLookDialog*>();
        ASSERT_NE(dialog, nullptr);
        EXPECT_TRUE(dialog->ColorMap().isEnabled());
        // Choosing Speed disables the colour map box.
        dialog->ColourBy().setCurrentIndex(dialog->ColourBy().findText(QStringLiteral("Speed")));
        EXPECT_FALSE(dialog->ColorMap().isEnabled());
        dialog->accept();
    });
    Trigger(*window, "aDensityLook");
    EXPECT_EQ(density->Look().Tone.ColourBy, TDensityColouring::Speed);
    // Colouring by speed restarts the accumulation, seen as an emission carrying 0.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !shown.isEmpty() && shown.front().front().toLongLong() == 0; }, 5000));
    ASSERT_TRUE(QTest::qWaitFor([&] { return density->PointsShown() > 0; }, 60000));
    const QImage picture = density->Picture();
    int lit = 0, blueMost = 0;
    for (int y = 0; y < picture.height(); y += 2)
        for (int x = 0; x < picture.width(); x += 2) {
            const QRgb p = picture.pixel(x, y);
            // Every sampled pixel has some channel at 1 or below, including dark ones.
            EXPECT_LE(std::min({qRed(p), qGreen(p), qBlue(p)}), 1) << x << "," << y;
            // Pixels whose brightest channel is under 32 are too dark to judge and are skipped.
            if (std::max({qRed(p), qGreen(p), qBlue(p)}) < 32)
                continue;
            ++lit;
            // Counts pixels where blue is strictly the largest channel.
            blueMost += qBlue(p) > qRed(p) && qBlue(p) > qGreen(p) ? 1 : 0;
        }
    EXPECT_GT(lit, 200);
    EXPECT_GT(blueMost, lit / 10);  // Lorenz's slow points, on its scale 0 … 500
    if (const char* folder = std::getenv("VORTIQ_SCREENSHOTS"))
        window->grab().save(QString::fromLocal8Bit(folder) + QStringLiteral("/density-view-speed.png"));
}

}  // namespace
