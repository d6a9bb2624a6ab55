// The example settings that a new lab starts with.
#include "settings/example_settings.h"
#include "settings/settings_files.h"
#include "settings/settings_tables.h"
#include "sim_fixture.h"

namespace {
class example_settings_test : public sim_test {};

int shade_level(int s, int k) { return shade_settings[s].green[k]; }
}  // namespace

TEST_F(example_settings_test, every_test_gets_visible_and_audible_stimuli_that_get_harder) {
    // The tables are global, so the reset keeps values left by earlier code from passing as
    // example settings.
    settings_reset();
    example_settings();
    // Start values above a valid first step: levels within 1 to 63 differ by at most 62, so
    // setting 1 passes the comparison.
    int last_shade_step = 64, last_tone_step = 4000;
    for (int s = 1; s <= 3; ++s) {
        int shade_step = shade_level(s, 1) - shade_level(s, 0);
        EXPECT_GT(shade_step, 0);
        // Strictly smaller each time: steps of 20, 10, 10 would fail at setting 3.
        EXPECT_LT(shade_step, last_shade_step) << "setting " << s;
        last_shade_step = shade_step;
        for (int k = 0; k < 4; ++k) {
            EXPECT_GT(shade_level(s, k), 0);
            EXPECT_LE(shade_level(s, k), 63);
            EXPECT_GT(speed_settings[s].step_delay[k], 0);
            EXPECT_LE(speed_settings[s].step_delay[k], 63);
        }
        int tone_step = pitch_settings[s].frequency[1] - pitch_settings[s].frequency[0];
        // With this tone fixed, a shrinking step means frequency[0] rises towards it: 400 then 450
        // gives steps 100 and 50.
        EXPECT_EQ(pitch_settings[s].frequency[1], 500);
        EXPECT_GT(tone_step, 0);
        EXPECT_LT(tone_step, last_tone_step);
        last_tone_step = tone_step;
        const auto& c = rt_colour_settings[s];
        // One non-zero channel is enough.
        EXPECT_GT(c.red + c.green + c.blue, 0);
        EXPECT_GT(rt_sound_settings[s].frequency, 18);
        EXPECT_LE(rt_sound_settings[s].frequency, 4000);
    }
}
