// The tone as a schedule of changes (tone_schedule.cpp): asked for by the
// program's thread, rendered by the audio thread at the samples heard at
// their times. Plain C++, no SDL, so the tests run it as it is.
#pragma once

#include <cstdint>

// Number of the change (from 1), or 0 when the queue is full.
uint64_t tone_schedule_change(unsigned hz, uint64_t at_us);
// When change `number` is heard; false until the audio thread has made it.
bool tone_schedule_heard(uint64_t number, uint64_t& heard_us);
// How late the last change was made (0 up to one sample when in time).
int64_t tone_schedule_last_lateness_us();
// The output's frame (its count of samples from the start) at which change
// `number` was made; false until the audio thread has made it.
bool tone_schedule_heard_frame(uint64_t number, uint64_t& frame);
// Renders `frames` samples, the first heard at first_heard_us and the
// output's frame first_frame.
void tone_schedule_render(int16_t* out, int frames, int rate_hz, uint64_t first_heard_us, uint64_t first_frame = 0);
// Back to silence with nothing asked; only while no audio thread runs.
void tone_schedule_reset();

