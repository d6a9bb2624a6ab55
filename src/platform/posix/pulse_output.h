// The tone's stream on a PulseAudio server (pulse_output.cpp), used by the
// real machine's sound when a server answers.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

bool pulse_output_open();  // false when no server answers
void pulse_output_close();
bool pulse_output_is_open();
// The open stream refused a write or broke: no tone is heard on it any more.
bool pulse_output_failed();
int pulse_output_rate_hz();
int pulse_output_buffer_frames();
// How far ahead of what the server plays the stream was at its last write.
uint64_t pulse_output_latency_us();
// How often the stream has run empty since it was opened.
int pulse_output_underruns();
std::string pulse_output_description();
// The server as the station state names it: "PulseAudio 16.1", "PipeWire 0.3.65".
std::string pulse_output_server();
// When the stream's frame `frame` (a tone's onset) is heard, from the
// server's first report after the sink took it: watch it, then ask until
// it is known.
void pulse_output_watch_frame(uint64_t frame);
bool pulse_output_watched_heard(uint64_t& heard_us);
// For each write since the last call (at most 4096): the origin of the
// stream's sample clock as the library's interpolated latency gives it,
// less the one from the server's reports that the stream uses (µs).
std::vector<int64_t> pulse_output_library_gaps_us();
std::string pulse_output_sink();  // the sink's name

#ifdef PPTB_BENCH_HOOKS
// Only in the benchmarks' build of the stream (pptb_posix_bench_hooks): the
// stream's thread does not run for `us` from now (a busy machine that leaves
// it off its core), so the stream runs empty.
void pulse_output_hold_us(uint64_t us);
#endif
