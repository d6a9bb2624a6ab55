// The speed editor and its animated preview.
#include "settings/speed_editor.h"

#include <cstring>

#include "platform/platform.h"
#include "settings/editor_state.h"
#include "settings/settings_files.h"
#include "settings/settings_tables.h"
#include "ui/last_key.h"
#include "ui/mouse.h"

namespace {
constexpr int box_top = 225;
constexpr int preview_y = 390;
// Centres of the four preview squares; the third is not evenly spaced.
constexpr int preview_x[stimuli_count + 1] = {0, 88, 243, 378, 553};

// The box of speed editor.item stands 155 px right of the previous speed's.
int speed_box_x() { return 40 + 155 * (editor.item - 1); }

void reset_preview_radii() {
    for (int k = 1; k <= stimuli_count; ++k) editor.preview_radius[k] = 1;
}

// The square's colour register, and the entry that shows it, from the setting.
void set_square_colour() {
    const speed_setting& s = speed_settings[editor.setting];
    const int entry = stimulus_colours[1];
    set_rgb_palette(entry, s.red, s.green, s.blue);
    set_palette(entry, entry);
}

// The selected component after Up or Down: a colour level, or the step
// delay of the selected speed for "S".
void step_speed_value(uint8_t key) {
    speed_setting& s = speed_settings[editor.setting];
    switch (editor.component) {
    case 'G': s.green = static_cast<uint8_t>(stepped_level(s.green, key)); break;
    case 'B': s.blue = static_cast<uint8_t>(stepped_level(s.blue, key)); break;
    case 'S': {
        const uint16_t d = s.step_delay[editor.item - 1];  // a packed field: by value
        s.step_delay[editor.item - 1] = static_cast<uint16_t>(stepped_level(d, key));
        break;
    }
    default: s.red = static_cast<uint8_t>(stepped_level(s.red, key)); break;
    }
}

// One key of the key loop, Esc excepted.
void take_speed_key(uint8_t key) {
    if (key == edit_key_up || key == edit_key_down) {
        step_speed_value(key);
    } else if (key == edit_key_left) {
        if (editor.item > 1) {
            --editor.item;
            draw_speed_control();
        }
    } else if (key == edit_key_right) {
        if (editor.item < stimuli_count) {
            ++editor.item;
            draw_speed_control();
        }
    } else if (char c = component_of_key(key, true)) {
        editor.component = c;
    }
}
}  // namespace

void preview_wait(uint16_t ms) {
    if (ms == 0) return;
    int n = ms;
    do {
        --n;
        delay(1);
    } while (!key_pressed() && n > 0);
    if (key_pressed()) {
        input_state.last_key = read_key();
        editor.preview_key = true;
    }
}

void animate_speed_preview() {
    const int cx = preview_x[editor.item];
    const int cy = preview_y;
    set_square_colour();
    set_color(stimulus_colours[1]);
    set_fill_style(solid_fill, 0);
    do {
        preview_wait(speed_settings[editor.setting].step_delay[editor.item - 1]);
        // Outlines are never erased, so the square looks filled as it grows.
        const int r = editor.preview_radius[editor.item];
        rectangle(cx - r, cy - r, cx + r, cy + r);
        if (r < preview_radius_max) {
            editor.preview_radius[editor.item] = static_cast<int16_t>(r + 1);
        } else {
            editor.preview_radius[editor.item] = 1;
            const int m = preview_radius_max;
            bar(cx - m, cy - m, cx + m, cy + m);  // the full square goes at once
        }
    } while (!key_pressed() && !editor.preview_key);
    // A second key typed after the wait had read one replaces it.
    if (key_pressed()) {
        input_state.last_key = read_key();
        editor.preview_key = true;
    }
}

void show_speed_values() {
    const int x = speed_box_x();
    const speed_setting& s = speed_settings[editor.setting];
    // The four frames in the box's grey erase the old selection.
    set_line_style(solid_line, 0, thick_width);
    set_color(8);
    rectangle(x + 3, 228, x + 21, 247);
    rectangle(x + 23, 228, x + 41, 247);
    rectangle(x + 43, 228, x + 61, 247);
    rectangle(x + 63, 228, x + 81, 247);
    set_fill_style(solid_fill, 8);
    bar(x + 2, 247, x + 80, 267);
    set_color(0);
    switch (editor.component) {
    case 'R': rectangle(x + 3, 228, x + 21, 247); break;
    case 'G': rectangle(x + 23, 228, x + 41, 247); break;
    case 'B': rectangle(x + 43, 228, x + 61, 247); break;
    case 'S': rectangle(x + 63, 228, x + 81, 247); break;
    default: break;
    }
    // The values are written straight from the table: editor.text keeps the
    // title's number.
    set_text_justify(center_text, top_text);
    out_text_xy(x + 10, 255, int_to_text(s.red));
    out_text_xy(x + 31, 255, int_to_text(s.green));
    out_text_xy(x + 52, 255, int_to_text(s.blue));
    out_text_xy(x + 73, 255, int_to_text(s.step_delay[editor.item - 1]));
    set_line_style(solid_line, 0, norm_width);
}

void draw_speed_control() {
    const int x = speed_box_x();
    set_fill_style(solid_fill, 0);
    bar(25, 220, 625, 275);  // only one box is ever visible
    set_color(7);
    rectangle(x, box_top, x + 103, 270);
    set_fill_style(solid_fill, 8);
    bar(x + 1, box_top + 1, x + 102, 269);
    draw_component_patches(x);
    // The step delay's patch and the button faces, for orientation only:
    // the editors do not use the mouse.
    set_fill_style(solid_fill, 7);
    bar(x + 65, 230, x + 79, 245);
    bar(x + 85, 230, x + 99, 245);   // Up
    bar(x + 85, 250, x + 99, 265);   // Down
    bar(x - 15, 240, x - 1, 255);    // Left
    bar(x + 103, 240, x + 117, 255); // Right
    set_color(15);
    set_text_style(default_font, 0, 1);
    set_text_justify(left_text, top_text);
    out_text_xy(x + 9, 234, "R");
    out_text_xy(x + 29, 234, "G");
    out_text_xy(x + 49, 234, "B");
    out_text_xy(x + 69, 234, "S");
    out_text_xy(x + 89, 234, "\x18");
    out_text_xy(x + 89, 254, "\x19");
    out_text_xy(x - 9, 244, "\x1b");
    out_text_xy(x + 107, 244, "\x1a");
    show_speed_values();
}

void edit_speed_settings() {
    std::memset(speed_settings, 0, sizeof speed_settings);
    read_settings_file(speed_settings_file, sizeof(speed_setting), speed_settings);
    mouse_cursor(false);
    clear_device();
    editor.preview_key = false;
    reset_preview_radii();
    editor.item = 1;
    editor.setting = 1;
    editor.component = 'R';
    draw_speed_control();
    for (;;) {
        input_state.last_key = 0;
        editor.component = 'R';  // every setting starts with red, speed 1, small squares
        editor.item = 1;
        reset_preview_radii();
        draw_editor_title(editor.text);
        set_text_style(default_font, 0, 0);
        set_square_colour();
        set_fill_style(solid_fill, 0);
        bar(10, 300, 630, 470);  // the preview area
        draw_speed_control();
        animate_speed_preview();
        // Between keys the editor is always inside the animation, which
        // hands over the key it ended at.
        for (;;) {
            if (!editor.preview_key && !key_pressed()) continue;
            if (!editor.preview_key) input_state.last_key = read_key();
            editor.preview_key = false;
            if (input_state.last_key == key_esc) break;
            take_speed_key(input_state.last_key);
            show_speed_values();
            animate_speed_preview();
        }
        if (editor.setting == settings_count) break;
        ++editor.setting;
    }
    write_settings_file(speed_settings_file, sizeof(speed_setting), speed_settings);
    mouse_cursor(true);
}
