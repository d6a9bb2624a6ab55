// The tone's stream straight to an ALSA device (alsa_output.cpp), a sound
// card with no sound server between, used when no server runs or when
// PPTB_SOUND=alsa:DEVICE asks for it.
#pragma once

#include "platform/posix/device_clock.h"

#include <cstdint>
#include <string>

// false when the device cannot be opened as the stream needs it; then
// alsa_output_error() says why.
bool alsa_output_open(const std::string& device);
void alsa_output_close();
bool alsa_output_is_open();
// The open stream broke (a write the device refused): no tone is heard on
// it any more.
bool alsa_output_failed();
// Why the last open failed, or why the stream broke ("" when neither).
std::string alsa_output_error();
int alsa_output_rate_hz();
int alsa_output_buffer_frames();
int alsa_output_period_frames();
// How often the stream has run empty since it was opened.
int alsa_output_underruns();
// A tone's first frame (`frame`, rendered to be heard at first_heard_us)
// placed again from the first status that shows it played: not_yet until
// one does; lost when the device reported an underrun between the frame's
// write and its play (device_clock_place). A tone that this places more
// than 0.5 ms away from its first placement (its stream ran empty in
// between without the device saying so) is counted, as is a lost one and
// one that no status placed (alsa_output_not_placed).
device_placing alsa_output_place_again(uint64_t frame, uint64_t first_heard_us, uint64_t& heard_us);
void alsa_output_not_placed();
// How many tones were counted so since the stream was opened.
int alsa_output_moved_tones();
// How many of them were lost to an underrun the device reported.
int alsa_output_lost_tones();
std::string alsa_output_device();  // the device's name as asked for
std::string alsa_output_description();
// alsa-lib writes its errors to the terminal; the program has its own
// messages, and no console while graphics is open.
void alsa_output_quiet_errors();

#ifdef PPTB_BENCH_HOOKS
// Only in the benchmarks' build of the stream (pptb_posix_bench_hooks): the
// stream's thread is held for `us` at its next write, between the status
// and the write (a busy machine that leaves it off its core there), so the
// stream runs empty before the frames rendered then reach the device.
void alsa_output_hold_us(uint64_t us);
#endif
