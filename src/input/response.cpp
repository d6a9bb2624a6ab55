#include "input/response.h"

#include "platform/platform.h"

uint64_t count_onset_us = 0;
uint64_t count_handed_over_us = 0;
uint64_t choice_seen_us = 0;
uint64_t left_seen_us = 0;
uint64_t right_seen_us = 0;

// The stimulus was drawn or started just before the call: show it, so the
// count runs from its onset: for a picture, when the display showed its
// frame (or just before the frame was handed over, where the display reports
// no time), so a count never starts after the stimulus could be seen; for a
// tone, when it is heard. Returns that onset on the clock of delay; the
// count's steps end every millisecond after it.
static uint64_t start_count() {
    const uint64_t called_us = clock_us();
    const uint64_t last_frame_us = frame_handed_over_us();
    flush_display();
    uint64_t onset_us = called_us;  // nothing new to show
    uint64_t handed_over_us = clock_us();
    if (frame_handed_over_us() != last_frame_us) {
        onset_us = frame_onset_us();
        handed_over_us = frame_handed_over_us();
    }
    uint64_t tone_onset_us = 0;
    if (take_tone_onset(tone_onset_us)) onset_us = handed_over_us = tone_onset_us;
    restart_delay_chain_at(onset_us);
    count_onset_us = onset_us;
    count_handed_over_us = handed_over_us;
    return onset_us;
}

// When a press that the look just made saw was taken in: when its key came
// (the backend takes input in as it comes, also during the step's wait),
// but not before the look before, which would have seen a key held since.
static uint64_t seen_since(uint8_t flag, uint64_t last_look_us) {
    const uint64_t now = clock_us();
    const uint64_t pressed = shift_pressed_at_us(flag);
    return pressed < last_look_us ? last_look_us : pressed > now ? now : pressed;
}

static void wait_release() {
    while (shift_flags() & (right_shift_flag | left_shift_flag)) {
    }
}

// A count is one 1 ms delay per step. The step's number is caught up to the
// clock after the look at the keys, so when the program woke late (a busy
// machine) a press is counted with every millisecond that has passed since
// the onset until it was seen, never fewer.

int32_t wait_choice(uint8_t& choice) {
    const uint64_t onset_us = start_count();
    int32_t count = 0;
    uint64_t looked_us = onset_us;
    for (;;) {
        delay(1);
        const bool down = (shift_flags() & right_shift_flag) || (shift_flags() & left_shift_flag);
        count = count_caught_up(count, onset_us);
        if (down) break;
        looked_us = clock_us();
    }
    choice = (shift_flags() & right_shift_flag) ? 0 : 1;
    choice_seen_us = seen_since(choice == 0 ? right_shift_flag : left_shift_flag, looked_us);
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
    choice_seen_us = clock_us();
    wait_release();
    return true;
}

void wait_both_hands(int32_t& left_count, int32_t& right_count) {
    const uint64_t onset_us = start_count();
    left_count = 0;
    right_count = 0;
    int32_t count = 0;
    bool left_seen = false;
    bool right_seen = false;
    uint64_t looked_us = onset_us;
    do {
        delay(1);
        const bool left_down = !left_seen && (shift_flags() & left_shift_flag);
        const bool right_down = !right_seen && (shift_flags() & right_shift_flag);
        count = count_caught_up(count, onset_us);
        if (left_down) {
            left_count = count;
            left_seen = true;
            left_seen_us = seen_since(left_shift_flag, looked_us);
        }
        if (right_down) {
            right_count = count;
            right_seen = true;
            right_seen_us = seen_since(right_shift_flag, looked_us);
        }
        looked_us = clock_us();
    } while (!(left_seen && right_seen));
    wait_release();
}
