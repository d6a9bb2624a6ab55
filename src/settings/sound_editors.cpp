// The pitch editor and the reaction-tone editor.
#include "settings/sound_editors.h"

#include <cstdint>
#include <cstring>

#include "platform/platform.h"
#include "settings/editor_state.h"
#include "settings/settings_files.h"
#include "settings/settings_tables.h"
#include "ui/last_key.h"
#include "ui/mouse.h"

namespace {
constexpr int tone_spacing = 155;
constexpr int rt_tone_box_x = 280;

// Box of tone k (1..4) of the pitch editor: above the tone's light red box.
int tone_box_x(int k) { return 40 + tone_spacing * (k - 1); }

unsigned stepped_frequency(unsigned hz, uint8_t key) {
    if (key == edit_key_up && hz < tone_max_hz) return hz + 1;
    if (key == edit_key_down && hz > 0) return hz - 1;
    return hz;
}

// The number field of the box at x, cleared and written anew so that no
// digit of a longer number is left, then the tone itself. A frequency that
// is not sounded (tone_is_sounded) leaves the speaker as it was.
void show_frequency(int x, unsigned hz) {
    set_color(15);
    set_fill_style(solid_fill, 8);
    bar(x + 1, 250, x + 40, 262);
    editor.text = int_to_text(hz);
    set_text_justify(center_text, top_text);
    out_text_xy(x + 22, 255, editor.text);
    sound(hz);
}

// The four light red boxes under the tone boxes, numbered 1 to 4.
void draw_tone_places() {
    set_color(12);
    set_text_justify(left_text, top_text);
    for (int k = 1; k <= stimuli_count; ++k) {
        rectangle(20 + tone_spacing * (k - 1), 320, tone_spacing * k, 465);
        out_text_xy(85 + tone_spacing * (k - 1), 390, int_to_text(k));
    }
}

void take_pitch_key(uint8_t key) {
    pitch_setting& s = pitch_settings[editor.setting];
    if (key == edit_key_left && editor.item > 1) {
        --editor.item;
        no_sound();
        draw_tone_control(tone_box_x(editor.item));
    } else if (key == edit_key_right && editor.item < stimuli_count) {
        ++editor.item;
        no_sound();
        draw_tone_control(tone_box_x(editor.item));
    } else if (key == edit_key_up || key == edit_key_down) {
        s.frequency[editor.item - 1] = static_cast<uint16_t>(stepped_frequency(s.frequency[editor.item - 1], key));
    }
}

void take_rt_sound_key(uint8_t key) {
    rt_sound_setting& s = rt_sound_settings[editor.setting];
    s.frequency = static_cast<uint16_t>(stepped_frequency(s.frequency, key));
}
}  // namespace

void draw_tone_control(int x) {
    set_fill_style(solid_fill, 0);
    bar(25, 220, 625, 275);
    set_color(7);
    rectangle(x, 225, x + 85, 270);  // in the line style that is set
    set_fill_style(solid_fill, 8);
    bar(x + 1, 226, x + 84, 269);
    // Button faces, for orientation only; Left and Right are drawn in both editors.
    set_fill_style(solid_fill, 7);
    bar(x + 65, 230, x + 79, 245);
    bar(x + 65, 250, x + 79, 265);
    bar(x - 15, 240, x - 1, 255);
    bar(x + 85, 240, x + 99, 255);
    set_color(12);
    set_text_style(default_font, 0, 1);
    set_text_justify(left_text, top_text);
    out_text_xy(x + 4, 234, "Freq.");
    set_color(15);
    out_text_xy(x + 41, 255, "Hz");
    out_text_xy(x + 69, 234, "\x18");
    out_text_xy(x + 69, 254, "\x19");
    out_text_xy(x - 9, 244, "\x1b");
    out_text_xy(x + 89, 244, "\x1a");
}

void show_tone() { show_frequency(tone_box_x(editor.item), pitch_settings[editor.setting].frequency[editor.item - 1]); }

void show_rt_tone() { show_frequency(rt_tone_box_x, rt_sound_settings[editor.setting].frequency); }

void edit_pitch_settings() {
    std::memset(pitch_settings, 0, sizeof pitch_settings);
    read_settings_file(pitch_settings_file, sizeof(pitch_setting), pitch_settings);
    mouse_cursor(false);
    clear_device();
    set_color(15);
    rectangle(1, 1, get_max_x() - 1, get_max_y() - 1);
    draw_tone_places();
    editor.item = 1;
    editor.setting = 1;
    draw_tone_control(tone_box_x(1));
    show_tone();
    for (;;) {
        no_sound();
        input_state.last_key = 0;
        draw_editor_title(int_to_text(editor.setting - 1));  // editor.text holds a frequency
        set_text_style(default_font, 0, 0);
        editor.item = 1;
        draw_tone_control(tone_box_x(1));
        show_tone();
        while (input_state.last_key != key_esc) {
            if (!take_editor_key()) continue;
            take_pitch_key(input_state.last_key);
            show_tone();  // Esc included: the selected tone sounds again
        }
        if (editor.setting == settings_count) break;
        ++editor.setting;
    }
    no_sound();
    mouse_cursor(true);
    write_settings_file(pitch_settings_file, sizeof(pitch_setting), pitch_settings);
}

void edit_rt_sound_settings() {
    mouse_cursor(false);
    clear_device();
    std::memset(rt_sound_settings, 0, sizeof rt_sound_settings);
    read_settings_file(rt_sound_settings_file, sizeof(rt_sound_setting), rt_sound_settings);
    editor.item = 0;  // one tone per setting
    editor.setting = 1;
    for (;;) {
        input_state.last_key = 0;
        no_sound();
        draw_editor_title(int_to_text(editor.setting - 1));
        set_text_style(default_font, 0, 0);
        draw_tone_control(rt_tone_box_x);
        show_rt_tone();
        while (input_state.last_key != key_esc) {
            if (!take_editor_key()) continue;
            take_rt_sound_key(input_state.last_key);  // any other key only refreshes
            show_rt_tone();
        }
        if (editor.setting == settings_count) break;
        ++editor.setting;
    }
    no_sound();
    mouse_cursor(true);
    write_settings_file(rt_sound_settings_file, sizeof(rt_sound_setting), rt_sound_settings);
}
