#include "tone.h"

#include "backend.h"
#include "poll.h"

static unsigned current_hz = 0;

void sound(unsigned hz) {
    if (hz <= 18) return;  // the speaker cannot sound so low: nothing changes
    // What was drawn before the tone is shown first, so the tone and a count
    // that follows it start together.
    present_if_pending();
    current_hz = hz;
    backend_tone(hz);
}

void no_sound() {
    current_hz = 0;
    backend_tone(0);
}

unsigned tone_frequency_hz() { return current_hz; }
void tone_reset() { current_hz = 0; }
