// The colour shade test: four shades of a colour, one filling the screen at
// a time; the trigger marks each shade from its onset to its answer.
#include "battery/test_results.h"
#include "battery/tests.h"
#include "battery/trial_frame.h"
#include "input/response.h"
#include "input/trigger.h"
#include "platform/platform.h"
#include "register/trial_log.h"
#include "settings/settings_tables.h"
#include "ui/mouse.h"

// Shade i of the current setting into palette entry stimulus_colours[i].
static void set_up_shades() {
    // The arrays count from 0 and the stimuli from 1: shade 1 is red[0], green[0], blue[0] and
    // goes to entry stimulus_colours[1].
    const shade_setting& shades = shade_settings[battery.current_setting];
    for (int i = 1; i <= 4; ++i) {
        set_rgb_palette(stimulus_colours[i], shades.red[i - 1], shades.green[i - 1], shades.blue[i - 1]);
        set_palette(stimulus_colours[i], stimulus_colours[i]);
    }
}

static void draw_instructions() {
    set_text_style(default_font, 0, 2);
    set_text_justify(center_text, top_text);
    out_text_xy(320, 30, "TEST OF THE ABILITY OF COLOUR");
    out_text_xy(320, 55, "SHADES DISCRIMINATION");
    out_text_xy(320, 85, "DEMONSTRATION");
    set_text_style(sans_serif_font, 0, 0);
    out_text_xy(320, 120, "You must press right or left \"shift\" (\x18) as fast as possible");
    out_text_xy(320, 135, "according to the four possible shades of the colour");
}

// The four shades side by side, each with its key below it.
static void draw_demonstration() {
    // The labels take the sans-serif style that draw_instructions leaves in effect, so this runs
    // after it. The left justification set here also serves the start prompt and the result lines.
    set_text_justify(left_text, top_text);
    for (int i = 1; i <= 4; ++i) {
        // The columns repeat every 155 pixels with a gap of 20: shade 1 fills x 20 to 155, shade 2
        // 175 to 310, shade 4 485 to 620.
        int c = 155 * (i - 1);
        out_text_xy(30 + c, 380, key_label(i));
        set_fill_style(solid_fill, stimulus_colours[i]);
        bar(20 + c, 220, 155 * i, 365);
    }
}

// The levels are looked up through battery.current_setting, so a trial has to be logged before the
// setting moves on.
static void log_shade_trial(int t, int s, unsigned fore_period, const choice_answer& a) {
    const shade_setting& shades = shade_settings[battery.current_setting];
    const std::string levels = colour_levels(shades.red[s - 1], shades.green[s - 1], shades.blue[s - 1]);
    log_choice_trial({test_id::shades, battery.current_setting, t, s, levels, fore_period, a.onset_us}, a.choice,
                     answer_is_right(s, a.choice), a.count, a.seen_us);
}

void shade_test() {
    mouse_cursor(false);
    for (battery.current_setting = 1; battery.current_setting <= 3; ++battery.current_setting) {
        clear_device();
        set_color(15);
        set_up_shades();
        draw_instructions();
        draw_demonstration();
        if (!start_prompt(445)) break;

        clear_device();
        // This also seeds the generator from which the waits below are drawn.
        make_trial_order();
        int32_t total = 0;  // milliseconds
        int32_t score = 0;
        for (int t = 1; t <= trials_count; ++t) {
            // 400 to 4399 ms.
            const unsigned fore_period = 400 + static_cast<unsigned>(random(4000));
            delay(fore_period);
            int s = battery.trial_order[t];
            // The fill is chosen before the trigger rises, so that only the drawing of the bar
            // lies between the rise and the wait for the answer.
            set_fill_style(solid_fill, stimulus_colours[s]);
            trigger_high();
            bar(0, 0, get_max_x(), get_max_y());
            const choice_answer a = wait_choice();
            trigger_low();
            clear_device();
            total += a.count;
            // Nine right answers and three wrong ones score 9 - 3 = 6.
            score += answer_points(s, a.choice);
            log_shade_trial(t, s, fore_period, a);
        }

        set_text_style(default_font, 0, 0);
        end_discrimination_setting(test_id::shades, score, total);
        if (!continue_prompt() || battery.current_setting == 3) break;
    }
    mouse_cursor(true);
    // Esc at the start prompt leaves the loop with the sans-serif style still set; this puts the
    // default font back on that way out too.
    set_text_style(default_font, 0, 0);
}
