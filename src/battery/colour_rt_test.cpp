// The colour reaction-time test: after a random wait the screen turns to
// the setting's colour; each hand's time to its SHIFT key is counted.
#include "battery/reaction_instructions.h"
#include "battery/test_results.h"
#include "battery/tests.h"
#include "battery/trial_frame.h"
#include "input/response.h"
#include "platform/platform.h"
#include "register/trial_log.h"
#include "settings/settings_tables.h"
#include "ui/mouse.h"

// The loop is left only by a break, so the pointer hidden here is shown again after Esc as well as
// after setting 3.
void colour_rt_test() {
    const int signal = stimulus_colours[1];
    mouse_cursor(false);
    for (battery.current_setting = 1; battery.current_setting <= 3; ++battery.current_setting) {
        set_color(15);
        clear_device();
        // Nothing on the instruction screen is drawn in the signal's entry.
        set_rgb_palette(signal, rt_colour_settings[battery.current_setting].red, rt_colour_settings[battery.current_setting].green,
                        rt_colour_settings[battery.current_setting].blue);
        draw_reaction_instructions("REACTION TIME FOR COLOUR STIMULI",
                                   "After the occurrence of each colour you have to");
        set_text_style(default_font, 0, 0);
        set_text_justify(left_text, top_text);
        if (!start_prompt(445)) break;

        clear_device();
        int32_t left_total = 0;  // milliseconds
        int32_t right_total = 0;
        randomize();
        set_palette(signal, signal);
        // The fill is chosen before the first trial, so that once a wait is over the bar is the
        // only drawing left before the answer is awaited.
        set_fill_style(solid_fill, signal);
        for (int t = 1; t <= trials_count; ++t) {
            // random(2000) gives 0 to 1999, so the wait lasts 400 to 2399 ms.
            const unsigned fore_period = 400 + static_cast<unsigned>(random(2000));
            delay(fore_period);
            bar(0, 0, get_max_x(), get_max_y());
            const hands_answer a = wait_both_hands();
            clear_device();
            const rt_colour_setting& c = rt_colour_settings[battery.current_setting];
            // The 0 stands where the choice tests log the stimulus number: a setting here has one
            // colour, told by its levels.
            log_hands_trial({test_id::colour_reaction, battery.current_setting, t, 0, colour_levels(c.red, c.green, c.blue),
                             fore_period, a.onset_us},
                            a.left_count, a.left_seen_us, a.right_count, a.right_seen_us);
            left_total += a.left_count;
            right_total += a.right_count;
        }

        end_reaction_setting(test_id::colour_reaction, left_total, right_total);
        // The prompt is asked first, so the results of setting 3 also wait for a key. The break
        // then comes before the loop's increment and leaves current_setting at 3, not 4.
        if (!continue_prompt() || battery.current_setting == 3) break;
    }
    mouse_cursor(true);
}
