#include "input/response.h"

#include "platform.h"

// The stimulus was drawn or started just before the call: show it, so the
// count runs from its onset.
static void start_count() { flush_display(); }

static void wait_release() {
    while (shift_flags() & (right_shift_flag | left_shift_flag)) {
    }
}

int32_t wait_choice(uint8_t& choice) {
    start_count();
    int32_t count = 0;
    for (;;) {
        delay(1);
        ++count;
        if (shift_flags() & right_shift_flag) break;
        if (shift_flags() & left_shift_flag) break;
    }
    choice = (shift_flags() & right_shift_flag) ? 0 : 1;
    wait_release();
    return count;
}

bool poll_choice(uint8_t& choice) {
    if (shift_flags() & right_shift_flag) {
        choice = 0;
    } else if (shift_flags() & left_shift_flag) {
        choice = 1;
    } else {
        return false;
    }
    wait_release();
    return true;
}

void wait_both_hands(int32_t& left_count, int32_t& right_count) {
    start_count();
    left_count = 0;
    right_count = 0;
    int32_t count = 0;
    bool left_seen = false;
    bool right_seen = false;
    do {
        delay(1);
        ++count;
        if (!left_seen && (shift_flags() & left_shift_flag)) {
            left_count = count;
            left_seen = true;
        }
        if (!right_seen && (shift_flags() & right_shift_flag)) {
            right_count = count;
            right_seen = true;
        }
    } while (!(left_seen && right_seen));
    wait_release();
}
