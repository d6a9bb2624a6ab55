// Answers with the SHIFT keys, timed in steps of the 1 ms delay.
#pragma once

#include <cstdint>

// What a wait for the SHIFT keys saw, in monotonic microseconds where it
// is a time. The onset is when the count started, the onset that the trial
// log keeps; handed_over_us is when the stimulus frame's hand-off to the
// display returned (the tone's onset for a tone).
struct choice_answer {
    int32_t count = 0;            // 1 ms steps until a key was down, at least 1
    uint8_t choice = 0;           // 0 right SHIFT (also when both are down), 1 left
    uint64_t onset_us = 0;
    uint64_t handed_over_us = 0;
    uint64_t seen_us = 0;         // when the key was seen down
};
struct hands_answer {
    int32_t left_count = 0;       // 1 ms steps until each hand's key was down
    int32_t right_count = 0;
    uint64_t onset_us = 0;
    uint64_t handed_over_us = 0;
    uint64_t left_seen_us = 0;    // when each key was seen down
    uint64_t right_seen_us = 0;
};
// One look at the keys.
struct key_look {
    bool down = false;            // a SHIFT key was down
    uint8_t choice = 0;           // then: 0 right (also when both are), 1 left
    uint64_t seen_us = 0;         // and when the look saw it
};

// Counts from the onset of the stimulus just drawn or sounded until a SHIFT
// key is down; returns after both keys are up again.
choice_answer wait_choice();
// One look: at once when no SHIFT key is down; otherwise the key, once both
// keys are up again.
key_look poll_choice();
// Counts until each hand's SHIFT key is down; returns after both have been
// down and both are up again.
hands_answer wait_both_hands();
