// The sound reaction-time test: after a random wait a tone sounds until
// both SHIFT keys are up again; each hand's time to its key is counted.
#include "battery/reaction_instructions.h"
#include "battery/test_results.h"
#include "battery/tests.h"
#include "battery/trial_frame.h"
#include "input/response.h"
#include "platform/machine_state.h"
#include "platform/platform.h"
#include "register/trial_log.h"
#include "settings/settings_tables.h"
#include "ui/mouse.h"

namespace {
// On an output that does not say when a tone is heard (SDL's drivers) the
// counts run from SDL's call for the tone: said before the test starts.
void warn_of_untimed_sound() {
    const sound_state s = machine_sound();
    if (!s.present || s.timed) return;
    set_text_justify(center_text, top_text);
    set_text_style(default_font, 0, 0);
    out_text_xy(320, 330, "WARNING: this sound output does not time its tones.");
    out_text_xy(320, 345, "Each time counts from before the tone is heard: too long by " + sound_late_text(s) + ".");
    out_text_xy(320, 360, "(PPTB_SOUND unset or alsa:DEVICE times them.)");
}
}  // namespace

void sound_rt_test() {
    mouse_cursor(false);
    for (battery.current_setting = 1; battery.current_setting <= 3; ++battery.current_setting) {
        clear_device();
        randomize();
        set_color(15);
        draw_reaction_instructions("REACTION TIME FOR SOUND STIMULI", "After the occurrence of signal you have to");
        warn_of_untimed_sound();
        set_text_justify(left_text, top_text);
        set_text_style(default_font, 0, 0);
        if (!start_prompt(445)) break;

        clear_device();  // and black through all twelve trials
        int32_t left_total = 0;  // milliseconds
        int32_t right_total = 0;
        for (int t = 1; t <= trials_count; ++t) {
            const unsigned fore_period = 400 + static_cast<unsigned>(random(2000));
            delay(fore_period);
            const unsigned frequency = rt_sound_settings[battery.current_setting].frequency;
            sound(frequency);
            const hands_answer a = wait_both_hands();
            no_sound();
            log_hands_trial({test_id::sound_reaction, battery.current_setting, t, 0, std::to_string(frequency), fore_period,
                             a.onset_us},
                            a.left_count, a.left_seen_us, a.right_count, a.right_seen_us);
            left_total += a.left_count;
            right_total += a.right_count;
        }

        set_color(15);
        set_text_justify(left_text, top_text);
        end_reaction_setting(test_id::sound_reaction, left_total, right_total);
        if (!continue_prompt() || battery.current_setting == 3) break;
    }
    mouse_cursor(true);
}
