// The editors' shared state and the parts of their common frame.
#include "settings/editor_state.h"

#include "platform/platform.h"
#include "ui/last_key.h"

// The editors pass their selection to these helpers through this one object. An editor draws the
// title, then polls for a key byte and turns it into a component or a level step.
editor_state editor;

void draw_editor_title(const std::string& previous_number) {
    set_text_style(small_font, 0, 0);
    set_text_justify(center_text, top_text);
    set_color(0);
    // Erasing works because the old title is redrawn with the same font, alignment and position.
    out_text_xy(320, 30, "Settings " + previous_number);
    // Callers pass editor.text itself as previous_number, so it may change only after the old
    // title is erased.
    editor.text = int_to_text(editor.setting);
    set_color(15);
    out_text_xy(320, 30, "Settings " + editor.text);
    out_text_xy(320, 40, "To save press <Esc>");
}

void draw_component_patches(int x) {
    set_fill_style(solid_fill, 4);
    bar(x + 5, 230, x + 19, 245);
    set_fill_style(solid_fill, 2);
    bar(x + 25, 230, x + 39, 245);
    set_fill_style(solid_fill, 1);
    bar(x + 45, 230, x + 59, 245);
}

bool take_editor_key() {
    if (!key_pressed()) return false;
    input_state.last_key = read_key();
    return true;
}

char component_of_key(uint8_t key, bool with_step_delay) {
    switch (key) {
    case 'r': case 'R': return 'R';
    case 'g': case 'G': return 'G';
    case 'b': case 'B': return 'B';
    case 's': case 'S': return with_step_delay ? 'S' : 0;
    default: return 0;
    }
}

int stepped_level(int level, uint8_t key) {
    if (key == edit_key_up && level < setting_level_max) return level + 1;
    if (key == edit_key_down && level > 0) return level - 1;
    // At either limit the level comes back unchanged, without wrapping.
    return level;
}
