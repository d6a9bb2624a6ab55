#include "platform/tone.h"

#include "platform/backend.h"
#include "platform/clock.h"
#include "platform/present.h"

static unsigned current_hz = 0;
// The onset of the tone last started, until a count takes it.
static bool onset_pending = false;
static uint64_t planned_onset_us = 0;

// The time a change is asked for: the timed sequence's time (the end of the
// delay just past, when the program comes straight from one), taken before
// anything else can make the program late, so a tone and the silence after
// it keep their lengths however long a present takes. What was drawn with
// the change is shown when the change is heard, not the output's lead
// before.
static uint64_t ask_change(unsigned hz) {
    const uint64_t at_us = delay_chain_time_us();
    const uint64_t heard_us = backend_tone(hz, at_us);
    if (heard_us != 0) present_at(heard_us);
    return heard_us;
}

void sound(unsigned hz) {
    if (hz <= 18) return;  // the speaker cannot sound so low: nothing changes
    const bool starts = hz != current_hz;
    current_hz = hz;
    const uint64_t heard_us = ask_change(hz);
    if (starts) {
        onset_pending = heard_us != 0;
        planned_onset_us = heard_us;
    }
}

void no_sound() {
    current_hz = 0;
    onset_pending = false;
    ask_change(0);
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
