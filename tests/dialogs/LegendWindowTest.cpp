#include <QApplication>
#include <QImage>
#include <gtest/gtest.h>

#include "common/Colors.h"
#include "dialogs/LegendWindow.h"

namespace {

constexpr QRgb kBlue = 0xFF0000FF;
constexpr QRgb kCyan = 0xFF00FFFF;
constexpr QRgb kGreen = 0xFF00FF00;
constexpr QRgb kRed = 0xFFFF0000;
constexpr QRgb kWhite = 0xFFFFFFFF;
constexpr QRgb kBlack = 0xFF000000;

QFont LegendFont()
{
    QFont font(QStringLiteral("Segoe UI"));
    font.setPixelSize(11);
    return font;
}

// The smallest rectangle around the pixels of `area` brighter than mid grey
// (anti-aliased text included); empty when there are none.
QRect BrightPixels(const QImage& image, QRect area)
{
    QRect found;
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            if (qGray(image.pixel(x, y)) > 128)
                found |= QRect(x, y, 1, 1);
    return found;
}

}  // namespace

TEST(LegendScale, DefaultWidthShowsBlueCyanGreenAndRedFromSpeed500)
{
    const std::vector<QRgb> colours = LegendBarColours(330);
    ASSERT_EQ(colours.size(), 330u);
    EXPECT_EQ(LegendSpeed500Column(330), 220);
    const struct {
        int column;
        QRgb colour;
    } cases[] = {{0, kBlue}, {55, kCyan}, {110, kGreen}, {220, kRed}, {329, kRed}};
    for (const auto& c : cases)
        EXPECT_EQ(colours[c.column], c.colour) << "column " << c.column;
    for (int i = 220; i < 330; ++i)
        EXPECT_EQ(colours[i], kRed) << "column " << i;
    EXPECT_NE(colours[219], kRed);
}

// Wider or narrower windows stretch the scale: the speed-500 column stays at
// two thirds of the width, and each column before it keeps the hue of its speed.
TEST(LegendScale, StretchesWithTheWidth)
{
    const struct {
        int width;
        int x500;
    } cases[] = {{330, 220}, {331, 221}, {332, 221}, {600, 400}, {97, 65}, {1000, 667}, {2, 1}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.width);
        EXPECT_EQ(LegendSpeed500Column(c.width), c.x500);
        const std::vector<QRgb> colours = LegendBarColours(c.width);
        ASSERT_EQ(colours.size(), static_cast<std::size_t>(c.width));
        for (int i = 0; i < c.width; ++i) {
            const QRgb pixel = colours[static_cast<std::size_t>(i)];
            const THSV hsv = RGBToHSV(MakeRGB(qRed(pixel) / 255.0, qGreen(pixel) / 255.0, qBlue(pixel) / 255.0));
            const double expectedHue = std::max(240.0 - 360.0 * i / c.width, 0.0);
            // One step of 8-bit rounding moves the hue by at most 60·0.5/255 ≈ 0.12 degrees.
            EXPECT_NEAR(hsv.H, expectedHue, 0.25) << "column " << i;
            EXPECT_EQ(hsv.S, 1.0);
            EXPECT_EQ(hsv.V, 1.0);
        }
    }
}

TEST(LegendPicture, BarLinesAndLabelsStandWhereTheyBelong)
{
    for (const QSize size : {QSize(330, 128), QSize(700, 128), QSize(330, 200)}) {
        SCOPED_TRACE(testing::Message() << size.width() << "x" << size.height());
        const QImage image = RenderLegend(size, LegendFont());
        ASSERT_EQ(image.size(), size);
        const int cw = size.width();
        const int ch = size.height();
        const int x500 = LegendSpeed500Column(cw);
        const std::vector<QRgb> colours = LegendBarColours(cw);

        for (int x = 1; x < cw; ++x) {
            if (x == x500)
                continue;
            EXPECT_EQ(image.pixel(x, 0), colours[x]) << "column " << x;
            EXPECT_EQ(image.pixel(x, ch - 65), colours[x]) << "column " << x;
            EXPECT_EQ(image.pixel(x, ch - 64), kBlack) << "column " << x;
        }
        // The pointer runs down column 0 to row CH − 40, then diagonally
        // towards (8, CH − 32) without reaching it.
        for (int y = 0; y <= ch - 40; ++y)
            EXPECT_EQ(image.pixel(0, y), kWhite) << "row " << y;
        for (int k = 1; k < 8; ++k)
            EXPECT_EQ(image.pixel(k, ch - 40 + k), kWhite) << "diagonal " << k;
        EXPECT_EQ(image.pixel(0, ch - 39), kBlack);
        for (int y = 0; y < ch - 32; ++y)
            EXPECT_EQ(image.pixel(x500, y), kWhite) << "row " << y;

        // "Speed = 0" starts at x = 8 in the lowest 32 rows.
        const QRect speed0 = BrightPixels(image, QRect(1, ch - 32, x500 / 2, 32));
        ASSERT_FALSE(speed0.isEmpty());
        EXPECT_NEAR(speed0.left(), 8, 2);
        // "Speed ≥ 500" starts 8 pixels right of the white line, just below the bar.
        const QRect speedAbove = BrightPixels(image, QRect(x500 + 1, ch - 63, cw - x500 - 1, 31));
        ASSERT_FALSE(speedAbove.isEmpty());
        EXPECT_NEAR(speedAbove.left(), x500 + 8, 2);
        // "Speed = 500" stands centred under the white line.
        const QRect speed500 = BrightPixels(image, QRect(x500 / 2 + 1, ch - 31, cw - x500 / 2 - 1, 31));
        ASSERT_FALSE(speed500.isEmpty());
        EXPECT_NEAR((speed500.left() + speed500.right()) / 2.0, x500, 2.5);
        // Both lower labels are vertically centred in their 32 rows.
        EXPECT_NEAR((speed500.top() + speed500.bottom()) / 2.0, ch - 16, 3);
    }
}

TEST(LegendPicture, DegenerateSizesDrawWhatFitsWithoutError)
{
    for (const QSize size : {QSize(0, 128), QSize(330, 0), QSize(0, 0)})
        EXPECT_TRUE(RenderLegend(size, LegendFont()).isNull()) << size.width() << "x" << size.height();
    for (const QSize size : {QSize(1, 128), QSize(2, 2), QSize(5, 40), QSize(330, 63)}) {
        const QImage image = RenderLegend(size, LegendFont());
        EXPECT_EQ(image.size(), size) << size.width() << "x" << size.height();
    }
}

TEST(LegendWindow, StartsHiddenAsToolWindowAndCentresOnItsOwnerWhenFirstShown)
{
    QWidget owner;
    owner.setGeometry(200, 150, 1008, 710);
    owner.show();
    TfrmLegend legend(&owner);
    EXPECT_FALSE(legend.isVisible());
    EXPECT_EQ(legend.windowTitle(), QStringLiteral("Legend"));
    EXPECT_EQ(legend.size(), QSize(330, 128));
    EXPECT_EQ(legend.windowType(), Qt::Tool);

    legend.show();
    QApplication::processEvents();
    const QPoint offset = legend.frameGeometry().center() - owner.frameGeometry().center();
    EXPECT_LE(offset.manhattanLength(), 2) << offset.x() << ", " << offset.y();

    // Closing with the frame only hides it; it can be shown again.
    EXPECT_TRUE(legend.close());
    EXPECT_FALSE(legend.isVisible());
    legend.show();
    EXPECT_TRUE(legend.isVisible());
}

TEST(LegendWindow, PaintsTheScaleForItsCurrentSize)
{
    TfrmLegend legend;
    for (const QSize size : {QSize(330, 128), QSize(500, 150), QSize(0, 128)}) {
        legend.resize(size);
        const QImage shown = legend.grab().toImage().convertToFormat(QImage::Format_RGB32);
        if (size.width() == 0)
            continue;  // nothing to draw; painting must merely not fail
        EXPECT_EQ(shown, RenderLegend(size, legend.font())) << size.width() << "x" << size.height();
    }
}
