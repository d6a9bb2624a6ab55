// The pitch test: four tones, one at a time on a black screen, after an
// audible demonstration of each tone with its key. No trigger.
#include "battery/test_results.h"
#include "battery/tests.h"
#include "battery/trial_frame.h"
#include "input/response.h"
#include "platform/platform.h"
#include "register/trial_log.h"
#include "settings/settings_tables.h"
#include "ui/mouse.h"

static void draw_instructions() {
    clear_device();
    set_color(15);
    set_text_style(default_font, 0, 2);
    set_text_justify(center_text, top_text);
    out_text_xy(320, 30, "TEST OF THE ABILITY OF PITCHES");
    out_text_xy(320, 55, "OF A TONE DISCRIMINATION");
    out_text_xy(320, 85, "DEMONSTRATION");
    set_text_style(sans_serif_font, 0, 0);
    out_text_xy(320, 120, "During the demo the correspondence of the left and the right SHIFT keys");
    out_text_xy(320, 135, "of the keyboard to the pitches of a tone presented has to be memorised.");
    out_text_xy(320, 150, "After the demonstration the test will start. During test the accuracy and");
    out_text_xy(320, 165, "speed of decision-making will be assessed.");
    out_text_xy(320, 200, "To start the DEMO press <Enter>");
}

// Every tone starts 2 s after the last answer (the first 2 s after the
// start prompt).
constexpr unsigned fore_period_ms = 2000;

static unsigned frequency(int tone) { return pitch_settings[battery.current_setting].frequency[tone - 1]; }

// Every tone for 2 s with its key's name, then 1.5 s of silence: 42 s that
// cannot be interrupted.
static void play_demonstration() {
    set_text_style(default_font, 0, 0);
    set_text_justify(left_text, top_text);
    for (int k : demonstration_order) {
        out_text_xy(245, 320, key_label(k));
        sound(frequency(k));
        delay(2000);
        no_sound();
        set_fill_style(solid_fill, 0);
        bar(245, 320, 445, 340);
        delay(1500);
    }
}

void pitch_test() {
    mouse_cursor(false);
    for (battery.current_setting = 1; battery.current_setting <= 3; ++battery.current_setting) {
        draw_instructions();
        if (!key_goes_on()) break;
        play_demonstration();
        if (!start_prompt(400)) break;

        clear_device();
        make_trial_order();
        set_text_style(default_font, 0, 0);
        clear_device();
        int32_t total = 0;  // milliseconds
        int32_t score = 0;
        delay(fore_period_ms);
        for (int t = 1; t <= trials_count; ++t) {
            int s = battery.trial_order[t];
            sound(frequency(s));
            const choice_answer a = wait_choice();
            no_sound();
            total += a.count;
            score += answer_points(s, a.choice);
            clear_device();
            log_choice_trial({test_id::pitch, battery.current_setting, t, s, std::to_string(frequency(s)), fore_period_ms,
                              a.onset_us},
                             a.choice, answer_is_right(s, a.choice), a.count, a.seen_us);
            delay(fore_period_ms);
        }

        set_text_justify(left_text, top_text);
        end_discrimination_setting(test_id::pitch, score, total);
        if (!continue_prompt() || battery.current_setting == 3) break;
    }
    mouse_cursor(true);
}
