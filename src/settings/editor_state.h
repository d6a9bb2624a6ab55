// The state that all five settings editors share, the keys they answer to,
// and the parts of their common frame: the title of a setting and the
// taking of a waiting key.
#pragma once

#include <cstdint>
#include <string>

#include "lab/settings_records.h"

struct editor_state {
    uint8_t setting = 0;   // the setting being edited, 1..3
    uint8_t item = 0;      // the selected shade (0..3), tone or speed (1..4)
    char component = 0;    // the selected component: 'R', 'G', 'B' (or 'S', the step delay)
    std::string text;      // the setting number of the title; the sound editors' frequency text
    // The speed editor's preview: preview_radius[k], k = 1..4, the half-size
    // that speed k's square has reached (element 0 unused), kept while the
    // operator moves between speeds; preview_key when the preview has
    // already read a key into input_state.last_key.
    int16_t preview_radius[stimuli_count + 1] = {};
    bool preview_key = false;
};
extern editor_state editor;

// The editors act on one byte: an arrow key arrives as 0 and then its scan
// code, so the letters with those codes act exactly like the arrows, and the
// 0 byte is a key with no effect.
constexpr uint8_t edit_key_up = 72;     // 'H'
constexpr uint8_t edit_key_down = 80;   // 'P'
constexpr uint8_t edit_key_left = 75;   // 'K'
constexpr uint8_t edit_key_right = 77;  // 'M'

// The title of setting editor.setting: "Settings " + previous_number is drawn
// again in black to erase the previous title, then editor.text := the setting
// number and the new title and "To save press <Esc>" are written in white,
// in the Small font. Leaves the Small font set.
void draw_editor_title(const std::string& previous_number);

// The red, green and blue patches of a value box whose left edge is at x.
void draw_component_patches(int x);

// When a key is waiting, reads one byte of it into input_state.last_key and returns
// true; otherwise leaves input_state.last_key as it is.
bool take_editor_key();

// The component key: 'R', 'G', 'B' or 'S' for those letters in either case
// (the S only where `with_step_delay`), otherwise 0.
char component_of_key(uint8_t key, bool with_step_delay);

// A 6-bit level (or step delay) after Up or Down: one step, kept in
// 0..setting_level_max.
int stepped_level(int level, uint8_t key);
