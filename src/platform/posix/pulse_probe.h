// What a PulseAudio server says of this process's playback streams
// (pulse_probe.cpp), for outputs that do not time their tones themselves:
// SDL's drivers, whose streams reach the server directly or through ALSA's
// PulseAudio plugin.
#pragma once

#include <cstdint>

// How far ahead of what the sink plays out this process's streams on the
// server are (the stream's buffer and the sink's latency, as the server
// reports each stream): the most of reports over span_us, in µs. False when
// no server answers or none of its streams is this process's.
bool pulse_probe_own_latency_us(uint64_t span_us, uint64_t& latency_us);
