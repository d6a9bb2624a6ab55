// The text box and its editor. The box is one 8-pixel cell per character
// plus a 2-pixel margin, 15 pixels high; text stands on its bottom line at
// y + 12, the cursor mark "_" under the cell that follows the cursor.
#include "register/text_field.h"

#include <algorithm>
#include <cstdint>

#include "platform/platform.h"
#include "ui/last_key.h"
#include "ui/mouse.h"


namespace {

constexpr uint8_t first_typed = 32;
constexpr uint8_t last_typed = 162;  // takes in the accented letters of code page 437

int box_right(int x, int width) { return x + 8 * width + 2; }

// The inside of the box cleared, the text and, when `with_mark`, the cursor.
void redraw(int x, int y, int width, const std::string& text, std::size_t cursor, bool with_mark) {
    mouse_cursor(false);
    set_fill_style(solid_fill, 15);
    bar(x + 1, y + 1, box_right(x, width) - 1, y + 13);
    set_color(0);
    out_text_xy(x + 2, y + 12, text);
    if (with_mark) out_text_xy(x + 8 * static_cast<int>(cursor) + 2, y + 12, "_");
    mouse_cursor(true);
}

// One key of the pass into input_state.last_key; an extended key arrives as 0 and then
// its scan code.
void take_field_key() {
    input_state.last_key = 0;
    person_screens.extended_key = false;
    if (!key_pressed()) return;
    input_state.last_key = read_key();
    if (input_state.last_key == 0) {
        person_screens.extended_key = true;
        input_state.last_key = read_key();
    }
}

}  // namespace

void draw_field(int x, int y, int width, int fill_colour, int text_colour, const std::string& label,
                const std::string& value) {
    set_fill_style(solid_fill, fill_colour);
    bar(x, y, box_right(x, width), y + 14);
    set_color(text_colour);
    rectangle(x, y, box_right(x, width), y + 14);
    set_text_justify(left_text, bottom_text);
    out_text_xy(x + 2, y - 1, label);
    out_text_xy(x + 2, y + 12, value);
}

std::string edit_field(int x, int y, int width, const std::string& initial) {
    std::string text = initial;
    const std::size_t room = width > 1 ? static_cast<std::size_t>(width - 1) : 0;
    // The cursor never passes the last cell of the box, so its mark stays
    // inside also for a text that fills the box (a stored 25-character name).
    std::size_t cursor = std::min(text.size(), room);

    set_fill_style(solid_fill, 15);
    set_text_justify(left_text, bottom_text);
    set_color(0);
    mouse_cursor(false);
    out_text_xy(x + 2, y + 12, text);
    out_text_xy(x + 8 * static_cast<int>(cursor) + 2, y + 12, "_");
    mouse_cursor(true);

    bool done = false;
    while (!done) {
        take_field_key();
        if (!person_screens.extended_key && text.size() < room && input_state.last_key >= first_typed && input_state.last_key <= last_typed) {
            text.insert(cursor, 1, static_cast<char>(input_state.last_key));
            ++cursor;
            redraw(x, y, width, text, cursor, true);
        }
        if (!person_screens.extended_key && input_state.last_key == key_backspace && cursor > 0) {
            text.erase(cursor - 1, 1);
            --cursor;
            redraw(x, y, width, text, cursor, true);
        }
        if (person_screens.extended_key && input_state.last_key == scan_right) {
            if (cursor < text.size() && cursor < room) ++cursor;
            redraw(x, y, width, text, cursor, true);
        }
        if (person_screens.extended_key && input_state.last_key == scan_left) {
            if (cursor > 0) --cursor;
            redraw(x, y, width, text, cursor, true);
        }
        if (person_screens.extended_key && input_state.last_key == scan_delete) {
            if (cursor < text.size()) text.erase(cursor, 1);
            redraw(x, y, width, text, cursor, true);
        }
        if (!person_screens.extended_key && input_state.last_key == key_enter) done = true;

        // A left click outside the box ends the editing; the press stays
        // for the caller. A click inside, the outline included, does nothing.
        read_mouse(input_state.mouse_buttons, input_state.mouse_x, input_state.mouse_y);
        if (input_state.mouse_buttons == mouse_left_button &&
            (input_state.mouse_x < x || input_state.mouse_x > box_right(x, width) || input_state.mouse_y < y || input_state.mouse_y > y + 14)) {
            done = true;
        }
    }
    redraw(x, y, width, text, cursor, false);
    return text;
}
