/*
 * Checks and plans GIF recordings and maps each recording output to the word kept for it in files.
 * GIFFrameTotal turns rotations and rotation speed into a frame count; CheckGIFSettings uses it as
 * one of its checks, and PlanGIFRecording throws on any refusal before pairing the settings with
 * that count. A single table serves both directions of the output-word mapping.
 */
#include "recording/RecordingSettings.h"

#include <cmath>
#include <limits>

#include "common/Exceptions.h"

std::optional<int> GIFFrameTotal(TNuR turns, int rotSpeed)
{
    if (rotSpeed <= 0)
        return std::nullopt;
    // For example, 1 turn at speed 10 gives 3600 / 10 = 360 frames, while 0.0001 turns at speed 10
    // gives 0.036, which rounds to 0 and is refused.
    const TNuR frames = std::nearbyint(turns * 3600 / rotSpeed);
    // Written so that NaN fails too.
    if (!(frames >= 1 && frames <= std::numeric_limits<int>::max()))
        return std::nullopt;
    return static_cast<int>(frames);
}

std::optional<TGIFSettingsRefusal> CheckGIFSettings(const TGIFSettings& settings)
{
    using F = TGIFSettingsField;
    // Checks run in a fixed order and only the first failing field is reported, so the dialog
    // shows one refusal at a time.
    if (settings.Width < 1 || settings.Width > 65535)
        return TGIFSettingsRefusal{F::Width, QStringLiteral("The width must lie between 1 and 65535 pixels.")};
    if (settings.Height < 1 || settings.Height > 65535)
        return TGIFSettingsRefusal{F::Height, QStringLiteral("The height must lie between 1 and 65535 pixels.")};
    if (settings.Delay < 0 || settings.Delay > 65535)
        return TGIFSettingsRefusal{
            F::Delay, QStringLiteral("The delay must lie between 0 and 65535 hundredths of a second.")};
    if (settings.Scene.RotSpeed < 1)
        return TGIFSettingsRefusal{F::RotSpeed, QStringLiteral("The rotation speed must be at least 1.")};
    // RotSpeed is at least 1 here, so a refusal at this point comes from the turns alone.
    if (!GIFFrameTotal(settings.Turns, settings.Scene.RotSpeed))
        return TGIFSettingsRefusal{
            F::NumRots, QStringLiteral("The number of rotations gives no recording at this rotation speed: "
                                       "rotations × 3600 / speed must come to between 1 and 2147483647 frames.")};
    if (settings.View == TRecordedView::Density) {
        // The density has no ball to move: only the camera's turn changes its frames.
        if (!settings.Scene.AutoRotate)
            return TGIFSettingsRefusal{
                F::AutoRotate, QStringLiteral("The density is recorded while the camera turns: check Auto rotate.")};
        if (settings.DensityPoints < 1 || settings.DensityPoints > kMaxDensityFramePoints)
            return TGIFSettingsRefusal{F::DensityPoints, QStringLiteral("The points per frame must lie between 1 "
                                                                        "and %1.")
                                                             .arg(kMaxDensityFramePoints)};
    }
    return std::nullopt;
}

TGIFRecordingPlan PlanGIFRecording(const TGIFSettings& settings)
{
    if (const auto refusal = CheckGIFSettings(settings))
        throw EInvalidArgument(refusal->Message.toStdString());
    // Dereferencing is sound because CheckGIFSettings has just accepted the same turns and speed.
    return {settings, *GIFFrameTotal(settings.Turns, settings.Scene.RotSpeed)};
}

namespace {

// Both directions read this one table, so a new output needs only a new entry here.
constexpr std::pair<TRecordingOutput, const char*> kOutputWords[] = {{TRecordingOutput::Gif, "gif"},
                                                                     {TRecordingOutput::Mp4, "mp4"},
                                                                     {TRecordingOutput::WebM, "webm"},
                                                                     {TRecordingOutput::PngFrames, "png-frames"}};

}  // namespace

QString RecordingOutputWord(TRecordingOutput output)
{
    for (const auto& [value, word] : kOutputWords)
        if (value == output)
            return QString::fromLatin1(word);
    return {};
}

std::optional<TRecordingOutput> FindRecordingOutput(const QString& word)
{
    // The match is exact and case-sensitive, so "GIF" finds nothing.
    for (const auto& [value, known] : kOutputWords)
        if (word == QLatin1String(known))
            return value;
    return std::nullopt;
}
