// The Settings screen.
#include "settings/settings_menu.h"

#include "platform/platform.h"
#include "settings/colour_editors.h"
#include "settings/sound_editors.h"
#include "settings/speed_editor.h"
#include "ui/buttons.h"
#include "ui/last_key.h"
#include "ui/main_menu_screen.h"
#include "ui/mouse.h"

namespace {
constexpr int button_x = 210, button_w = 220, button_h = 40;
constexpr int editor_count = 5;
constexpr int back_y = 370;

// The editors' buttons, in the order of their numbers 1..5 (the order in
// which "All tests" runs the tests); split starts the caption's second line.
struct editor_button {
    int y;
    const char* caption;
    uint8_t split;
};
constexpr editor_button editor_buttons[editor_count + 1] = {
    {0, "", 0},
    {70, "Ability of colour shades discrimination", 25},
    {130, "Abiliy of speed discrimination", 17},
    {190, "Ability of sound pitches discrimination", 25},
    {250, "RT colour", 0},
    {310, "RT sound", 0},
};

bool clicked(int y) { return button_clicked(button_x, y, button_w, button_h, 1); }
}  // namespace

void edit_settings(uint8_t n) {
    switch (n) {
    case 1: edit_shade_settings(); break;
    case 2: edit_speed_settings(); break;
    case 3: edit_pitch_settings(); break;
    case 4: edit_rt_colour_settings(); break;
    case 5: edit_rt_sound_settings(); break;
    default: break;
    }
}

void draw_settings_menu() {
    mouse_cursor(false);
    set_fill_style(solid_fill, 7);
    bar(0, 0, get_max_x(), get_max_y());
    set_text_style(triplex_font, 0, 0);
    set_text_justify(center_text, top_text);
    set_color(4);
    out_text_xy(320, 20, "Settings");
    set_text_style(default_font, 0, 0);
    for (int n = 1; n <= editor_count; ++n) {
        const editor_button& b = editor_buttons[n];
        draw_button(button_x, b.y, button_w, button_h, b.caption, 8, 15, b.split);
    }
    draw_button(button_x, back_y, button_w, button_h, "Back", 8, 15, 0);
    mouse_cursor(true);
}

void settings_menu() {
    draw_settings_menu();
    // The keyboard is not read here: only Back leaves the screen.
    for (;;) {
        for (int n = 1; n <= editor_count; ++n) {
            if (clicked(editor_buttons[n].y)) {
                edit_settings(static_cast<uint8_t>(n));
                draw_settings_menu();  // the editor has used the whole screen
            }
        }
        if (clicked(back_y)) break;
    }
    input_state.last_key = 0;
    mouse_cursor(false);
    set_fill_style(solid_fill, 7);
    bar(200, 19, 450, 450);  // the title and all six buttons
    draw_main_menu_buttons();
    mouse_cursor(true);
}
