#include "platform/tone.h"

#include "platform/backend.h"
#include "platform/clock.h"
#include "platform/present.h"
#include "lab/settings_records.h"

namespace {
struct tone_record {
    unsigned current_hz = 0;
    // The onset of the tone last started, until a count takes it.
    bool onset_pending = false;
    uint64_t planned_onset_us = 0;
};
tone_record speaker;
}  // namespace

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
    if (!tone_is_sounded(hz)) return;  // nothing changes
    const bool starts = hz != speaker.current_hz;
    speaker.current_hz = hz;
    const uint64_t heard_us = ask_change(hz);
    if (starts) {
        speaker.onset_pending = heard_us != 0;
        speaker.planned_onset_us = heard_us;
    }
}

void no_sound() {
    speaker.current_hz = 0;
    speaker.onset_pending = false;
    ask_change(0);
}

bool take_tone_onset(uint64_t& onset_us) {
    if (!speaker.onset_pending) return false;
    speaker.onset_pending = false;
    onset_us = backend_tone_heard_us(speaker.planned_onset_us);
    return true;
}

unsigned tone_frequency_hz() { return speaker.current_hz; }

void tone_reset() { speaker = {}; }
