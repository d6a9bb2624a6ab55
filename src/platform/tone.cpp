#include "platform/tone.h"

#include "platform/backend.h"
#include "platform/clock.h"
#include "platform/poll.h"

static unsigned current_hz = 0;
// The onset of the tone last started, until a count takes it.
static bool onset_pending = false;
static uint64_t planned_onset_us = 0;

void sound(unsigned hz) {
    if (hz <= 18) return;  // the speaker cannot sound so low: nothing changes
    // What was drawn before the tone is shown first, so the tone and a count
    // that follows it start together.
    present_if_pending();
    const bool starts = hz != current_hz;
    current_hz = hz;
    const uint64_t heard_us = backend_tone(hz, delay_chain_time_us());
    if (starts) {
        onset_pending = heard_us != 0;
        planned_onset_us = heard_us;
    }
}

void no_sound() {
    current_hz = 0;
    onset_pending = false;
    backend_tone(0, delay_chain_time_us());
}

bool take_tone_onset(uint64_t& onset_us) {
    if (!onset_pending) return false;
    onset_pending = false;
    onset_us = backend_tone_heard_us(planned_onset_us);
    return true;
}

unsigned tone_frequency_hz() { return current_hz; }

void tone_reset() {
    current_hz = 0;
    onset_pending = false;
    planned_onset_us = 0;
}
