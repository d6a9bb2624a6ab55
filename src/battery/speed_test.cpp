// The speed test: a square grows from the centre at one of four speeds; the
// trigger marks every presentation, demonstration included.
#include "battery/motion_trial.h"
#include "battery/test_results.h"
#include "battery/tests.h"
#include "battery/trial_frame.h"
#include "input/response.h"
#include "platform/platform.h"
#include "settings/settings_tables.h"
#include "register/trial_log.h"
#include "ui/mouse.h"

static void draw_instructions() {
    set_color(15);
    clear_device();
    set_text_justify(center_text, top_text);
    set_text_style(default_font, 0, 2);
    out_text_xy(320, 30, "TEST OF THE ABILITY OF");
    out_text_xy(320, 55, "SPEED DISCRIMINATION");
    out_text_xy(320, 85, "DEMONSTRATION");
    // Below the area where the square grows.
    set_text_style(sans_serif_font, 0, 0);
    out_text_xy(320, 320, "During the demo the correspondence of the left and the right SHIFT (\x18)");
    out_text_xy(320, 335, "keys of the keyboard to various speeds of the moving object shown");
    out_text_xy(320, 350, "has to be memorised. After the demonstration the test will start.");
    out_text_xy(320, 365, "During test the accuracy and speed of decision-making will be assessed.");
    out_text_xy(320, 400, "To start the DEMO press <Enter>");
}

// Every speed with its key's name; a SHIFT key only cuts a growth short.
static void show_demonstration() {
    // The instruction screen is not cleared first: square and label appear in the free area
    // between its title and its text.
    set_text_style(default_font, 0, 0);
    set_text_justify(left_text, top_text);
    for (int k : demonstration_order) {
        // motion_trial leaves the square's colour as the drawing colour, so white is set again for
        // each label.
        set_color(15);
        out_text_xy(280, 280, key_label(k));
        motion_trial(true, static_cast<int16_t>(k), battery.current_setting);
        delay(500);
        set_fill_style(solid_fill, 0);
        // The square reaches 64 pixels from (320, 200), so it spans x 256 to 384 and y 136 to 264,
        // inside this rectangle; the instructions around it stay.
        bar(250, 100, 400, 300);  // square and label
        delay(2000);
    }
}

void speed_test() {
    mouse_cursor(false);
    for (battery.current_setting = 1; battery.current_setting <= 3; ++battery.current_setting) {
        draw_instructions();
        // The last line of the instructions is the prompt for this key.
        if (!key_goes_on()) break;
        show_demonstration();
        set_color(15);
        if (!start_prompt(445)) break;

        // This also seeds the generator for the waits below.
        make_trial_order();
        clear_device();
        int32_t total = 0;  // hundredths of a second
        int32_t score = 0;
        for (int t = 1; t <= trials_count; ++t) {
            const unsigned fore_period = 400 + static_cast<unsigned>(random(2000));
            delay(fore_period);
            int s = battery.trial_order[t];
            // The count starts one step delay before the first outline is drawn. A trial waits
            // until a SHIFT key has been seen, however long that takes.
            const motion_answer a = motion_trial(false, static_cast<int16_t>(s), battery.current_setting);
            // Twelve times of 150 hundredths add up to 1800, a mean of 1.5 s.
            total += a.count;
            score += answer_points(s, a.choice);
            const std::string step_delay = std::to_string(speed_settings[battery.current_setting].step_delay[s - 1]);
            clear_device();
            log_choice_trial({test_id::speed, battery.current_setting, t, s, step_delay, fore_period, a.onset_us}, a.choice,
                             answer_is_right(s, a.choice), a.count, a.seen_us);
        }

        // The trials leave the square's colour set. Font and justification of the result lines are
        // still those that show_demonstration chose.
        set_color(15);
        end_discrimination_setting(test_id::speed, score, total);
        // Asked after setting 3 too, so that its results stay up until a key; the break then keeps
        // current_setting within 1 to 3.
        if (!continue_prompt() || battery.current_setting == 3) break;
    }
    mouse_cursor(true);
}
