#include <QApplication>
#include <QCursor>
#include <QDialog>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

#include "controls/NuButton2.h"
#include "controls/QtHelpers.h"

namespace {

double Lightness(TColor c) { return RGBToHSL(TColorToRGB(c)).L; }
double HueOf(TColor c) { return RGBToHSL(TColorToRGB(c)).H; }
bool IsGrey(TColor c) { return RedOf(c) == GreenOf(c) && GreenOf(c) == BlueOf(c); }

// Channels are bytes, so a derived lightness is exact to about half a step.
constexpr double kByteStep = 1.0 / 255;

TColor PixelAt(const QImage& image, int x, int y)
{
    return FromQColor(image.pixelColor(x, y));
}

}  // namespace

TEST(NuButton2, ColoursFollowTheBorderColourThroughHSL)
{
    TNuButton2 button;
    const double l0 = Lightness(TNuButton2::kDefaultBorderColor);
    const double h0 = HueOf(TNuButton2::kDefaultBorderColor);
    EXPECT_EQ(button.FrameColour(), TNuButton2::kDefaultBorderColor);
    EXPECT_NEAR(Lightness(button.FaceColour()), 0.2 * l0, kByteStep);
    EXPECT_NEAR(Lightness(button.HoverFaceColour()), 0.4 * l0, kByteStep);
    EXPECT_NEAR(Lightness(button.Glow(95)), 0.4 * l0 + 0.0025, kByteStep);
    EXPECT_NEAR(Lightness(button.Glow(0)), std::min(0.4 * l0 + 0.35875, 1.0), kByteStep);
    for (int i = 1; i < TNuButton2::kGlowSteps; ++i)
        EXPECT_GE(Lightness(button.Glow(i - 1)), Lightness(button.Glow(i))) << i;

    // Down turns every derived colour to the opposite hue, and back.
    button.SetDown(true);
    EXPECT_NEAR(HueOf(button.FrameColour()), std::fmod(std::round(h0) + 180, 360), 1.5);
    EXPECT_NEAR(HueOf(button.Glow(0)), std::fmod(std::round(h0) + 180, 360), 1.5);
    // A new border colour shows the normal hue although the button stays down.
    button.SetBorderColor(0x0000FF);
    EXPECT_TRUE(button.Down());
    EXPECT_EQ(button.FrameColour(), 0x0000FFu);

    // Disabled: grey of the same lightness.
    button.SetBorderColor(TNuButton2::kDefaultBorderColor);
    button.SetEnabled(false);
    EXPECT_TRUE(IsGrey(button.FrameColour()));
    EXPECT_TRUE(IsGrey(button.FaceColour()));
    EXPECT_NEAR(Lightness(button.FrameColour()), l0, kByteStep);
    EXPECT_NEAR(Lightness(button.FaceColour()), 0.2 * l0, kByteStep);
}

TEST(NuButton2, HalfBorderIsHalfTheWidthRoundedUp)
{
    TNuButton2 button;
    EXPECT_EQ(button.HalfBorder(), 1);
    for (const auto& [width, half] : {std::pair{3, 2}, {2, 1}, {1, 1}, {0, 0}, {6, 3}}) {
        button.SetBorderWidth(width);
        EXPECT_EQ(button.HalfBorder(), half) << width;
    }
}

TEST(NuButton2, ShapeHasTheCutCornerAndTheBar)
{
    QWidget form;
    form.setStyleSheet(QStringLiteral("background: black"));
    TNuButton2 cut(&form), plain(&form);
    plain.move(0, 60);
    plain.SetIndentSize(0);
    const int h = cut.height();
    const QImage a = cut.grab().toImage();
    const QImage b = plain.grab().toImage();
    // Just inside the lower-left corner: background where the corner is cut.
    EXPECT_EQ(PixelAt(a, 3, h - 3), 0u);
    EXPECT_EQ(PixelAt(b, 3, h - 3), cut.FaceColour());
    // The bar along the top and the face in the middle.
    EXPECT_EQ(PixelAt(a, 64, 4), cut.FrameColour());
    EXPECT_EQ(PixelAt(a, 64, 40), cut.FaceColour());
}

TEST(NuButton2, GlowIsBrightestAtThePointer)
{
    QWidget form;
    TNuButton2 button(&form);
    form.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
    const QPoint centre(40, 30);
    QCursor::setPos(button.mapToGlobal(centre));
    // The window system reports the pointer's arrival (its enter and leave
    // events) in its own time; let those arrive before the move under test.
    ASSERT_TRUE(QTest::qWaitFor([&] { return button.underMouse(); }, 3000));
    // A round trip to the window system delivers whatever else it has sent.
    QApplication::sync();
    QCoreApplication::processEvents();
    QTest::mouseMove(&button, centre);
    ASSERT_TRUE(button.Hovered());
    EXPECT_TRUE(button.HoverTimer().isActive());
    EXPECT_EQ(button.HoverTimer().interval(), 10);
    const QImage image = button.grab().toImage();
    // Circle r covers the pixels closer than about r to the pointer, so the
    // pixel d away shows the colour of the smallest circle that reaches it.
    const auto glowIndexAt = [&](int dx) {
        const TColor c = PixelAt(image, centre.x() + dx, centre.y());
        for (int r = 0; r < TNuButton2::kGlowSteps; ++r)
            if (button.Glow(r) == c)
                return r;
        return -1;
    };
    EXPECT_LE(glowIndexAt(0), 1);
    EXPECT_NEAR(glowIndexAt(20), 20, 1);
    EXPECT_NEAR(glowIndexAt(50), 50, 1);
    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(&button, &leave);
    EXPECT_FALSE(button.Hovered());
    EXPECT_FALSE(button.HoverTimer().isActive());
}

TEST(NuButton2, ClickEnterAndSpaceEndTheDialogWithTheModalResult)
{
    const auto run = [](auto&& act) {
        QDialog dialog;
        TNuButton2 button(&dialog);
        button.ModalResult = 1;
        QSignalSpy clicks(&button, &TNuButton2::OnClick);
        QTimer::singleShot(0, &dialog, [&] {
            button.setFocus();
            act(button);
            if (dialog.isVisible())
                dialog.done(77);  // the action did not end the dialog
        });
        const int result = dialog.exec();
        return std::pair{result, static_cast<int>(clicks.count())};
    };
    EXPECT_EQ(run([](TNuButton2& b) { QTest::keyClick(&b, Qt::Key_Space); }), std::pair(1, 1));
    EXPECT_EQ(run([](TNuButton2& b) { QTest::keyClick(&b, Qt::Key_Return); }), std::pair(1, 1));
    EXPECT_EQ(run([](TNuButton2& b) { QTest::mouseClick(&b, Qt::LeftButton); }), std::pair(1, 1));
    EXPECT_EQ(run([](TNuButton2& b) {
                  b.SetEnabled(false);
                  QTest::keyClick(&b, Qt::Key_Space);
                  QTest::mouseClick(&b, Qt::LeftButton);
                  b.Click();
              }),
              std::pair(77, 0));
    // A release outside the button is no click.
    EXPECT_EQ(run([](TNuButton2& b) {
                  QTest::mousePress(&b, Qt::LeftButton);
                  QTest::mouseRelease(&b, Qt::LeftButton, {}, QPoint(500, 500));
              }),
              std::pair(77, 0));
}

TEST(NuButton2, ReclickingRepeatsWhileHeld)
{
    TNuButton2 button;
    button.Reclicking = true;
    QTest::mousePress(&button, Qt::LeftButton);
    ASSERT_TRUE(button.RepeatTimer().isActive());
    EXPECT_EQ(button.RepeatTimer().interval(), 100);
    QTest::mouseRelease(&button, Qt::LeftButton);
    EXPECT_FALSE(button.RepeatTimer().isActive());

    // Ticks raise OnDepressed; a 1 ms interval keeps the wait short.
    button.ReclickInterval = 1;
    QSignalSpy depressed(&button, &TNuButton2::OnDepressed);
    QTest::mousePress(&button, Qt::LeftButton);
    EXPECT_TRUE(depressed.wait(1000));
    EXPECT_TRUE(depressed.wait(1000));
    QTest::mouseRelease(&button, Qt::LeftButton);
    // Released: the repeat timer is off, so no tick can follow.
    EXPECT_FALSE(button.RepeatTimer().isActive());

    button.Reclicking = false;
    QTest::mousePress(&button, Qt::LeftButton);
    EXPECT_FALSE(button.RepeatTimer().isActive());
}
