// The tone's stream on a PulseAudio server (pulse_output.cpp), used by the
// real machine's sound when a server answers.
#pragma once

#include <cstdint>
#include <string>

bool pulse_output_open();  // false when no server answers
void pulse_output_close();
bool pulse_output_is_open();
int pulse_output_rate_hz();
int pulse_output_buffer_frames();
// How far ahead of what the server plays the stream was at its last write.
uint64_t pulse_output_latency_us();
// How often the stream has run empty since it was opened.
int pulse_output_underruns();
std::string pulse_output_description();
std::string pulse_output_sink();  // the sink's name
