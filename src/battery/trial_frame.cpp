/*
 * Holds the state that the tests share, deals the trial order into it and turns a key at a prompt
 * into go on or leave. current_setting is moved by the tests' own loops, not here.
 */
#include "battery/trial_frame.h"

#include "platform/platform.h"
#include "ui/last_key.h"

battery_state battery;

void make_trial_order() {
    randomize();
    for (int t = 1; t <= trials_count; ++t) battery.trial_order[t] = 0;  // 0: free
    for (int round = 1; round <= 3; ++round) {
        for (uint8_t k = 1; k <= 4; ++k) {
            int p;
            // A taken slot is drawn again; twelve numbers for twelve slots leave a free one for
            // each.
            do {
                p = random(trials_count) + 1;
            } while (battery.trial_order[p] != 0);
            battery.trial_order[p] = k;
        }
    }
}

const char* key_label(int stimulus) { return stimulus == 2 ? "Right shift" : "Left shift"; }

bool key_goes_on() {
    input_state.last_key = read_key();
    return input_state.last_key != key_esc;
}

bool start_prompt(int y) {
    out_text_xy(60, y, "To start the test press <Enter> - for exit <Esc>");
    return key_goes_on();
}

bool continue_prompt() {
    out_text_xy(20, 400, "For exit press <Esc>, to continue <Enter>");
    return key_goes_on();
}
