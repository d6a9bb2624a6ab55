// The speaker: one square-wave tone at a time.
#pragma once

#include <cstdint>

void sound(unsigned hz);  // a tone that is not sounded (tone_is_sounded) leaves the tone as it was
void no_sound();
// The clock time at which the tone last started or retuned is heard, once,
// for the count that it starts; false when no tone has started since the
// last call, or when there is no audio output to hear it on.
bool take_tone_onset(uint64_t& onset_us);
unsigned tone_frequency_hz();  // 0 when silent
void tone_reset();
