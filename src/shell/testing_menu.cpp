#include "shell/testing_menu.h"

#include <optional>

#include "battery/tests.h"
#include "platform/platform.h"
#include "register/current_person.h"
#include "register/people_file.h"
#include "register/results_table.h"
#include "register/trial_log.h"
#include "ui/buttons.h"
#include "ui/last_key.h"
#include "ui/main_menu_screen.h"
#include "ui/mouse.h"

namespace {

constexpr int button_x = 185, button_w = 270, button_h = 40;
constexpr int table_y = 400;

struct test_button {
    const char* caption;
    int y;
    uint8_t split;
    std::optional<test_id> test;  // none: all tests
};

// Top to bottom, as the loop tests them.
constexpr test_button test_buttons[] = {
    {"Ability of colour shades discrimination", 70, 18, test_id::shades},
    {"Abiliy of speed discrimination", 125, 0, test_id::speed},
    {"Ability of sound pitches discrimination", 180, 17, test_id::pitch},
    {"RT colour", 235, 0, test_id::colour_reaction},
    {"RT sound", 290, 0, test_id::sound_reaction},
    {"All tests", 345, 0, std::nullopt},
};

// Uses the same position and size constants as the drawing, so picture and click area stay
// together. Mask 1 accepts the left button alone.
bool clicked(int y) { return button_clicked(button_x, y, button_w, button_h, 1); }

// A button's test, or all of them in the order of the test table.
void run_tests(const test_button& b) {
    if (b.test) {
        run_test(*b.test);
        return;
    }
    for (const test_facts& f : test_table) run_test(f.test);
}

}  // namespace

void draw_testing_menu() {
    mouse_cursor(false);
    set_fill_style(solid_fill, 7);
    bar(0, 0, get_max_x(), get_max_y());
    set_color(4);
    set_text_style(triplex_font, 0, 0);
    set_text_justify(center_text, top_text);
    out_text_xy(320, 20, "TESTING");
    set_text_style(default_font, 0, 0);
    for (const test_button& b : test_buttons) draw_button(button_x, b.y, button_w, button_h, b.caption, 8, 15, b.split);
    draw_button(button_x, table_y, button_w, button_h, "Table", 8, 15, 0);
    mouse_cursor(true);
}

void testing_menu() {
    draw_testing_menu();
    for (;;) {
        for (const test_button& b : test_buttons) {
            if (clicked(b.y)) {
                run_tests(b);
                draw_testing_menu();
            }
        }
        if (clicked(table_y)) break;
    }
    input_state.last_key = 0;
    // A visit that could not be stored still shows its results, with the
    // error and where the visit was saved; the error report follows Back.
    // From here on the visit in memory is the one stored: the results table,
    // Export and the next Person screen show its upper-cased name and group.
    trial_log_visit_ends();  // the trial rows not written yet, before the visit's row in visits.csv
    person_record visit{};
    const bool stored = store_visit(current_person, visit);
    current_person = visit;
    results_table();
    if (!stored) report_unstored_visit();
    mouse_cursor(false);
    set_fill_style(solid_fill, 7);
    bar(219, 19, 441, 450);
    draw_main_menu_buttons();
    mouse_cursor(true);
}
