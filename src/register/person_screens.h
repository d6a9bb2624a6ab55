// What the Person screen, its text fields and the browser keep between
// calls.
#pragma once

#include <cstdint>

struct person_screens_state {
    // The Person screen's field edited next without a click: 0 name,
    // 1 group, 2 age; -1 none (after a gender was clicked).
    int16_t field_focus = 0;
    // True after the browser took a stored visit over with Yes, false after
    // No; the Person screen's Look.. reacts only while it is true.
    bool record_loaded = false;
    // The key last read by edit_field was an extended key;
    // input_state.last_key then holds its scan code.
    bool extended_key = false;
};
extern person_screens_state person_screens;
