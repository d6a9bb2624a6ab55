// The speaker: one square-wave tone at a time.
#pragma once

void sound(unsigned hz);  // 18 Hz and below leave the tone as it was
void no_sound();
unsigned tone_frequency_hz();  // 0 when silent
void tone_reset();
