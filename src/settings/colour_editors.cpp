// The shade editor and the reaction-colour editor.
#include "settings/colour_editors.h"

#include <cstdint>
#include <cstring>

#include "platform/platform.h"
#include "settings/editor_state.h"
#include "settings/settings_files.h"
#include "settings/settings_tables.h"
#include "ui/last_key.h"
#include "ui/mouse.h"

namespace {
constexpr int box_top = 225;
constexpr int shade_box_first_x = 40;  // shade k's box is 155 px right of shade k - 1's
constexpr int shade_spacing = 155;
constexpr int rt_colour_box_x = 280;

// The box of the colour editors, at x, showing three levels.
void draw_colour_box(int x, int red, int green, int blue, bool side_buttons) {
    // The whole band that can hold a box is cleared, so only one box shows.
    set_fill_style(solid_fill, 0);
    bar(25, 220, 625, 275);
    set_line_style(solid_line, 0, norm_width);
    set_fill_style(solid_fill, 8);
    bar(x + 1, box_top + 1, x + 84, 269);
    set_color(7);
    rectangle(x, box_top, x + 85, 270);
    // Button faces, for orientation only: the editors do not use the mouse.
    set_fill_style(solid_fill, 7);
    bar(x + 65, 230, x + 79, 245);  // Up
    bar(x + 65, 250, x + 79, 265);  // Down
    if (side_buttons) {
        bar(x - 15, 240, x - 1, 255);   // Left
        bar(x + 85, 240, x + 99, 255);  // Right
    }
    draw_component_patches(x);
    set_color(0);
    set_line_style(solid_line, 0, thick_width);
    if (editor.component == 'R') rectangle(x + 4, 229, x + 20, 245);
    if (editor.component == 'G') rectangle(x + 24, 229, x + 40, 245);
    if (editor.component == 'B') rectangle(x + 44, 229, x + 60, 245);
    set_text_justify(left_text, top_text);
    out_text_xy(x + 9, 234, "R");
    out_text_xy(x + 29, 234, "G");
    out_text_xy(x + 49, 234, "B");
    out_text_xy(x + 69, 234, "\x18");
    out_text_xy(x + 69, 254, "\x19");
    out_text_xy(x - 9, 244, "\x1b");  // without its face it is black on the black band
    out_text_xy(x + 89, 244, "\x1a");
    out_text_xy(x + 5, 255, int_to_text(red, 2));
    out_text_xy(x + 25, 255, int_to_text(green, 2));
    out_text_xy(x + 45, 255, int_to_text(blue, 2));
}

// The level of the selected component, changed by Up or Down.
void step_level(uint8_t& red, uint8_t& green, uint8_t& blue, uint8_t key) {
    uint8_t& level = editor.component == 'G' ? green : editor.component == 'B' ? blue : red;
    level = static_cast<uint8_t>(stepped_level(level, key));
}

void draw_shade_swatches() {
    for (int k = 1; k <= stimuli_count; ++k) draw_shade_swatch(k);
}

void take_shade_key(uint8_t key) {
    shade_setting& s = shade_settings[editor.setting];
    if (key == edit_key_up || key == edit_key_down) {
        step_level(s.red[editor.item], s.green[editor.item], s.blue[editor.item], key);
    } else if (key == edit_key_left) {
        if (editor.item > 0) --editor.item;
    } else if (key == edit_key_right) {
        if (editor.item < stimuli_count - 1) ++editor.item;
    } else if (char c = component_of_key(key, false)) {
        editor.component = c;
    }
}

// The reaction signal of setting editor.setting, in the middle of the lower screen.
void draw_rt_colour_preview() {
    const rt_colour_setting& s = rt_colour_settings[editor.setting];
    const int entry = stimulus_colours[1];
    set_rgb_palette(entry, s.red, s.green, s.blue);
    set_palette(entry, entry);
    set_fill_style(solid_fill, entry);
    bar(250, 310, 400, 455);
}

void take_rt_colour_key(uint8_t key) {
    rt_colour_setting& s = rt_colour_settings[editor.setting];
    if (key == edit_key_up || key == edit_key_down) {
        step_level(s.red, s.green, s.blue, key);
    } else if (char c = component_of_key(key, false)) {
        editor.component = c;
    }
}
}  // namespace

void draw_shade_swatch(int k) {
    const shade_setting& s = shade_settings[editor.setting];
    const int entry = stimulus_colours[k];
    set_rgb_palette(entry, s.red[k - 1], s.green[k - 1], s.blue[k - 1]);
    set_palette(entry, entry);
    set_fill_style(solid_fill, entry);
    bar(20 + shade_spacing * (k - 1), 320, shade_spacing * k, 465);
}

void draw_shade_control(int x) {
    const shade_setting& s = shade_settings[editor.setting];
    draw_colour_box(x, s.red[editor.item], s.green[editor.item], s.blue[editor.item], true);
}

void show_shade() {
    draw_shade_control(shade_box_first_x + shade_spacing * editor.item);
    draw_shade_swatch(editor.item + 1);
}

void draw_rt_colour_control(int x) {
    const rt_colour_setting& s = rt_colour_settings[editor.setting];
    draw_colour_box(x, s.red, s.green, s.blue, false);
}

void edit_shade_settings() {
    mouse_cursor(false);
    editor.component = 'R';  // kept from one setting to the next
    editor.item = 0;
    editor.setting = 1;
    clear_device();
    std::memset(shade_settings, 0, sizeof shade_settings);
    read_settings_file(shade_settings_file, sizeof(shade_setting), shade_settings);
    draw_shade_swatches();
    draw_shade_control(shade_box_first_x);
    for (;;) {
        input_state.last_key = 0;
        draw_editor_title(editor.text);
        set_text_style(default_font, 0, 0);
        editor.item = 0;
        draw_shade_control(shade_box_first_x);
        while (input_state.last_key != key_esc) {
            if (!take_editor_key() || input_state.last_key == key_esc) continue;
            take_shade_key(input_state.last_key);
            show_shade();  // after every key, whether it changed anything or not
        }
        if (editor.setting == settings_count) break;
        ++editor.setting;
        draw_shade_swatches();
    }
    set_line_style(solid_line, 0, norm_width);
    mouse_cursor(true);
    write_settings_file(shade_settings_file, sizeof(shade_setting), shade_settings);
}

void edit_rt_colour_settings() {
    mouse_cursor(false);
    clear_device();
    std::memset(rt_colour_settings, 0, sizeof rt_colour_settings);
    read_settings_file(rt_colour_settings_file, sizeof(rt_colour_setting), rt_colour_settings);
    editor.setting = 1;
    for (;;) {
        input_state.last_key = 0;
        editor.component = 'R';  // every setting starts with red
        draw_editor_title(editor.text);
        set_text_style(default_font, 0, 0);
        draw_rt_colour_preview();
        draw_rt_colour_control(rt_colour_box_x);
        while (input_state.last_key != key_esc) {
            if (!take_editor_key() || input_state.last_key == key_esc) continue;
            take_rt_colour_key(input_state.last_key);  // Left and Right: one colour per setting, nothing to do
            draw_rt_colour_preview();
            draw_rt_colour_control(rt_colour_box_x);
        }
        if (editor.setting == settings_count) break;
        ++editor.setting;
    }
    mouse_cursor(true);
    set_line_style(solid_line, 0, norm_width);
    write_settings_file(rt_colour_settings_file, sizeof(rt_colour_setting), rt_colour_settings);
}
