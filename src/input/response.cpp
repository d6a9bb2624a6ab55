#include "input/response.h"

#include "platform/platform.h"

// The stimulus was drawn or started just before the call: show it, so the
// count runs from its onset: for a picture, when the display showed its
// frame (or just before the frame was handed over, where the display reports
// no time), so a count never starts after the stimulus could be seen; for a
// tone, when it is heard. Gives that onset on the clock of delay (the
// count's steps end every millisecond after it) and when the hand-off
// returned.
static void start_count(uint64_t& onset_us, uint64_t& handed_over_us) {
    const uint64_t called_us = clock_us();
    const uint64_t last_frame_us = frame_handed_over_us();
    flush_display();
    onset_us = called_us;  // nothing new to show
    handed_over_us = clock_us();
    if (frame_handed_over_us() != last_frame_us) {
        onset_us = frame_onset_us();
        handed_over_us = frame_handed_over_us();
    }
    uint64_t tone_onset_us = 0;
    if (take_tone_onset(tone_onset_us)) onset_us = handed_over_us = tone_onset_us;
    restart_delay_chain_at(onset_us);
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

choice_answer wait_choice() {
    choice_answer a;
    start_count(a.onset_us, a.handed_over_us);
    uint64_t looked_us = a.onset_us;
    for (;;) {
        delay(1);
        const bool down = (shift_flags() & right_shift_flag) || (shift_flags() & left_shift_flag);
        a.count = count_caught_up(a.count, a.onset_us);
        if (down) break;
        looked_us = clock_us();
    }
    a.choice = (shift_flags() & right_shift_flag) ? 0 : 1;
    a.seen_us = seen_since(a.choice == 0 ? right_shift_flag : left_shift_flag, looked_us);
    wait_release();
    return a;
}

key_look poll_choice() {
    key_look look;
    if (shift_flags() & right_shift_flag) {
        look.choice = 0;
    } else if (shift_flags() & left_shift_flag) {
        look.choice = 1;
    } else {
        return look;
    }
    look.down = true;
    look.seen_us = clock_us();
    wait_release();
    return look;
}

hands_answer wait_both_hands() {
    hands_answer a;
    start_count(a.onset_us, a.handed_over_us);
    int32_t count = 0;
    bool left_seen = false;
    bool right_seen = false;
    uint64_t looked_us = a.onset_us;
    do {
        delay(1);
        const bool left_down = !left_seen && (shift_flags() & left_shift_flag);
        const bool right_down = !right_seen && (shift_flags() & right_shift_flag);
        count = count_caught_up(count, a.onset_us);
        if (left_down) {
            a.left_count = count;
            left_seen = true;
            a.left_seen_us = seen_since(left_shift_flag, looked_us);
        }
        if (right_down) {
            a.right_count = count;
            right_seen = true;
            a.right_seen_us = seen_since(right_shift_flag, looked_us);
        }
        looked_us = clock_us();
    } while (!(left_seen && right_seen));
    wait_release();
    return a;
}
