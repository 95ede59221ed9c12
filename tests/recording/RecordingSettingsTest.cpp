/*
 * Checks how a GIF recording's frame total is derived from turns and rotation speed, and which
 * settings the plan accepts. The cases sit at each limit and just beyond it. CheckGIFSettings and
 * PlanGIFRecording must agree: a plan is made exactly when there is no refusal, and otherwise the
 * plan throws with the refusal's message.
 */
#include <gtest/gtest.h>
#include <optional>
#include <string>

#include "common/Exceptions.h"
#include "recording/RecordingSettings.h"

namespace {

// The total is turns · 3600 / speed, rounded half to even: 1.5 · 3600 / 7 = 771.43 gives 771, and
// 2.5 gives 2. It is empty when the total rounds to zero (0.036), when speed or turns are not
// positive, or past the int range; 596523.235 · 3600 = 2147483646 still fits.
TEST(RecordingSettings, FrameTotalRoundsTurnsTimes3600OverSpeedToEven)
{
    const struct {
        long double turns;
        int speed;
        std::optional<int> frames;
    } cases[] = {
        {1, 10, 360},   {1.5L, 7, 771},        {0.5L, 1000, 2},      {0.5L, 720, 2},  // 2.5 to even
        {1.5L, 1200, 4},                                                          // 4.5 to even
        {0.5L, 1200, 2},                                                          // 1.5 to even
        {0.1L, 10000, std::nullopt},                                               // 0.036
        {1, 0, std::nullopt},   {1, -10, std::nullopt}, {-1, 10, std::nullopt},
        {596523.235L, 1, 2147483646}, {1e9L, 1, std::nullopt},
    };
    for (const auto& c : cases)
        EXPECT_EQ(GIFFrameTotal(c.turns, c.speed), c.frames) << static_cast<double>(c.turns) << " " << c.speed;
}

TEST(RecordingSettings, PlanTakesSettingsAtTheLimitsAndRefusesThoseJustBeyond)
{
    // Starts from default settings and applies one change, so each case differs from the defaults
    // in just the fields it names.
    const auto with = [](auto change) {
        TGIFSettings settings;
        change(settings);
        return settings;
    };
    const struct {
        const char* what;
        TGIFSettings settings;
        std::optional<TGIFSettingsField> refused;
    } cases[] = {
        {"defaults", {}, std::nullopt},
        {"1 × 65535, delay 0 and 65535", with([](TGIFSettings& s) { s.Width = 1; s.Height = 65535; s.Delay = 65535; }),
         std::nullopt},
        {"width 0", with([](TGIFSettings& s) { s.Width = 0; }), TGIFSettingsField::Width},
        {"width 65536", with([](TGIFSettings& s) { s.Width = 65536; }), TGIFSettingsField::Width},
        {"height 65536", with([](TGIFSettings& s) { s.Height = 65536; }), TGIFSettingsField::Height},
        {"delay -1", with([](TGIFSettings& s) { s.Delay = -1; }), TGIFSettingsField::Delay},
        {"delay 65536", with([](TGIFSettings& s) { s.Delay = 65536; }), TGIFSettingsField::Delay},
        {"rotation speed 0", with([](TGIFSettings& s) { s.Scene.RotSpeed = 0; }), TGIFSettingsField::RotSpeed},
        {"too few turns", with([](TGIFSettings& s) { s.Turns = 0.0001L; }), TGIFSettingsField::NumRots},
        // The density's points per frame count only when the density is recorded.
        {"curve, 0 density points", with([](TGIFSettings& s) { s.DensityPoints = 0; }), std::nullopt},
        {"density, 1 point", with([](TGIFSettings& s) { s.View = TRecordedView::Density; s.DensityPoints = 1; }),
         std::nullopt},
        {"density, 10^9 points",
         with([](TGIFSettings& s) { s.View = TRecordedView::Density; s.DensityPoints = 1'000'000'000; }), std::nullopt},
        {"density, 0 points", with([](TGIFSettings& s) { s.View = TRecordedView::Density; s.DensityPoints = 0; }),
         TGIFSettingsField::DensityPoints},
        {"density, 10^9 + 1 points",
         with([](TGIFSettings& s) { s.View = TRecordedView::Density; s.DensityPoints = 1'000'000'001; }),
         TGIFSettingsField::DensityPoints},
        {"density without the camera's turn",
         with([](TGIFSettings& s) { s.View = TRecordedView::Density; s.Scene.AutoRotate = false; s.Scene.Ball = true; }),
         TGIFSettingsField::AutoRotate},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const std::optional<TGIFSettingsRefusal> refusal = CheckGIFSettings(c.settings);
        // ASSERT ends the case when the expectations disagree, before refusal is dereferenced
        // below.
        ASSERT_EQ(refusal.has_value(), c.refused.has_value());
        if (!refusal) {
            const TGIFRecordingPlan plan = PlanGIFRecording(c.settings);
            // A valid plan's frame total is the rounded value from GIFFrameTotal for the same
            // turns and speed.
            EXPECT_EQ(plan.FrameTotal, GIFFrameTotal(c.settings.Turns, c.settings.Scene.RotSpeed));
            EXPECT_EQ(plan.Settings.Width, c.settings.Width);
            continue;
        }
        EXPECT_EQ(refusal->Field, *c.refused);
        try {
            (void)PlanGIFRecording(c.settings);
            ADD_FAILURE() << "planned";
        } catch (const EInvalidArgument& error) {
            // The exception carries the same message that the check reports.
            EXPECT_EQ(std::string(error.what()), refusal->Message.toStdString());
        }
    }
}

}  // namespace
