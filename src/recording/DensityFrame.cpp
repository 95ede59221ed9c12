#include "recording/DensityFrame.h"

#include <new>
#include <optional>

#include "common/Exceptions.h"
#include "view3d/DensityCamera.h"

TDensityFrame MakeDensityFrame(const TResolvedSystem& system, const TDensityFrameSettings& settings,
                               const TSceneView3D& scene, int W, int H, const TDensityControl& control)
{
    const TColorTable table = ColorTableOf(settings.ColorMap);
    if (table.empty())
        throw EInvalidArgument("unknown colour map \"" + settings.ColorMap + "\"");
    const TDensityCamera camera = DensityCameraOf(scene, W, H);

    // Speed sums only when the picture is coloured by speed: they double the histogram.
    std::optional<TSpeedRange> speedScale;
    if (settings.Tone.ColourBy == TDensityColouring::Speed)
        speedScale = DensitySpeedScale(system);
    std::optional<TDensityHistogram> made;
    try {
        made.emplace(W, H, speedScale);
    } catch (const std::bad_alloc&) {
        throw Exception("not enough memory for the density histogram of " + std::to_string(W) + "x" +
                        std::to_string(H) + " pixels; give a smaller size");
    }
    TDensityHistogram& histogram = *made;
    TDensityFrame frame;
    frame.Run = AccumulateDensity(system, settings.Accumulation, camera, histogram, control);
    if (frame.Run.Cancelled)
        return frame;
    if (frame.Run.Accumulated == 0)
        throw EInvalidArgument(
            frame.Run.EscapedUnits > 0
                ? "no point to draw: the trajectories leave every bound before the density is accumulated"
                : "no point to draw: none of the " + std::to_string(frame.Run.Integrated) +
                      " points falls in the picture; the camera looks past the attractor");
    const bool deep = settings.Tone.Depth == 16;
    QImage& picture = frame.Picture;
    picture = QImage(W, H, deep ? QImage::Format_RGBX64 : QImage::Format_RGB32);
    if (picture.isNull())
        throw Exception("not enough memory for a picture of " + std::to_string(W) + "x" + std::to_string(H));
    ToneMapDensity(histogram, settings.Tone, table, [&](int y, std::span<const std::uint16_t> rgb) {
        if (deep) {
            auto* row = reinterpret_cast<QRgba64*>(picture.scanLine(y));
            for (int x = 0; x < W; ++x)
                row[x] = QRgba64::fromRgba64(rgb[3 * x], rgb[3 * x + 1], rgb[3 * x + 2], 65535);
        } else {
            auto* row = reinterpret_cast<QRgb*>(picture.scanLine(y));
            for (int x = 0; x < W; ++x)
                row[x] = qRgb(rgb[3 * x], rgb[3 * x + 1], rgb[3 * x + 2]);
        }
    });
    return frame;  // the histogram is freed before the picture is encoded
}
