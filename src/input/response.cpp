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

// When a press that the look just made saw came: its key's time (the
// display server's stamp of it, or when the program took it in), never
// after the look. A press stamped before the onset was held at the onset,
// and is seen there. One taken in before the look before was held since that
// look, which would have seen it, and is seen at that look; a stamp after
// the look before is the press's own time even so, as that look could not
// see a press still on its way to the program.
static uint64_t seen_since(uint8_t flag, uint64_t onset_us, uint64_t last_look_us) {
    const uint64_t now = clock_us();
    const uint64_t pressed = shift_pressed_at_us(flag);
    const uint64_t earliest = shift_press_stamped(flag) ? onset_us : last_look_us;
    return pressed < earliest ? earliest : pressed > now ? now : pressed;
}

// The count of a press seen at seen_us: the whole milliseconds from the
// onset to it, a started millisecond counted whole, at least 1.
static int32_t count_to(uint64_t onset_us, uint64_t seen_us) {
    const uint64_t ms = seen_us > onset_us ? (seen_us - onset_us + 999) / 1000 : 1;
    return ms < 1 ? 1 : ms > uint64_t(INT32_MAX) ? INT32_MAX : int32_t(ms);
}

static void wait_release() {
    while (shift_flags() & (right_shift_flag | left_shift_flag)) {
    }
}

// The keys are looked at after every 1 ms delay, whose chain is caught up to
// the clock after each look (a busy machine). A press is counted from its
// seen time: every millisecond from the onset until it came, never fewer,
// and never later than the look that found it.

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
    a.seen_us = seen_since(a.choice == 0 ? right_shift_flag : left_shift_flag, a.onset_us, looked_us);
    a.count = count_to(a.onset_us, a.seen_us);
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
            left_seen = true;
            a.left_seen_us = seen_since(left_shift_flag, a.onset_us, looked_us);
            a.left_count = count_to(a.onset_us, a.left_seen_us);
        }
        if (right_down) {
            right_seen = true;
            a.right_seen_us = seen_since(right_shift_flag, a.onset_us, looked_us);
            a.right_count = count_to(a.onset_us, a.right_seen_us);
        }
        looked_us = clock_us();
    } while (!(left_seen && right_seen));
    wait_release();
    return a;
}
