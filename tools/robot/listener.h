// The outside listener: hears a PulseAudio source (a null sink's monitor,
// or a sound card's line input with a loopback cable from its output) the
// way a microphone would, independent of how the program times its tone.
//
// - It reads the source with libpulse-simple in reads of 1 ms or 10 ms, at
//   the source's own rate (nothing resampled), and times every sample on
//   the recording's own sample clock: sample k arrived at origin + k / rate,
//   the origin the median over the last second of each read's return time
//   less the samples read. A sound's onset is its first loud sample after 50 ms of quiet. No
//   latency the server reports for the recording is used.
// - It calibrates that against clicks of its own on a playback stream of
//   its own, each played when the server's reports of that stream's timing
//   say (at the report's time, its read index had the reported sink latency
//   to go). The median of heard − played is the listener's own delay, taken
//   off every onset it reports afterwards. The clicks' stream then stays
//   on the sink, silent: how far ahead of the play the monitor gets a
//   sample depends on every stream on the sink (−0.1 ms with the clicks
//   alone, +0.6 ms beside a stream like the program's, +1.4 ms beside a
//   client asking for 1 ms), so the listener hears the program with the
//   streams it was calibrated with.
//
// Its reading thread runs at real-time priority (SCHED_FIFO 30) with the
// process's memory locked, where the machine allows both, and ends with
// listener_stop() or after its time limit. Times are on CLOCK_MONOTONIC.
#pragma once

#include <cstdint>
#include <string>

struct listener_setup {
    std::string source = "pptb_out.monitor";
    std::string sink;          // where the clicks go; empty: the default sink
    unsigned read_ms = 1;      // the length of one read: 1 or 10
    int limit_s = 300;         // the reading thread stops after this
    // The clicks' stream stays on the sink after a calibration, silent,
    // until listener_stop(). Without it the listener hears the program with
    // one stream fewer on the sink than it was calibrated with, and that
    // moves what the monitor gets by about half a millisecond.
    bool keep_clicks = true;
};

// Connects and starts reading; false with a line when it cannot.
bool listener_start(const listener_setup& setup);
void listener_stop();
// The source's rate (the reads' rate), 0 before a start.
unsigned listener_rate_hz();
// Whether the reading thread got real-time priority.
bool listener_realtime();
// Gives the calling thread (the one that presses the keys) the listener's
// real-time priority, with the memory locked; false where either is
// refused, the thread then at the priority it had.
bool listener_take_realtime();

struct listener_calibration {
    int played = 0, heard = 0;
    unsigned click_rate_hz = 0;
    // heard − played, the play time from the server's reports of the
    // clicks' stream: the listener's own delay (its median is taken off)
    double median_ms = 0, min_ms = 0, p99_ms = 0, max_ms = 0;
    // heard − played, the play time from the library's latency at the
    // write (pa_stream_get_latency, interpolated between reports): for
    // comparison only
    double interpolated_median_ms = 0, interpolated_min_ms = 0, interpolated_p99_ms = 0, interpolated_max_ms = 0;
};
// Plays `count` clicks at `rate_hz` (0: the source's rate) and sets the
// listener's delay to the median of heard − played. A second calibration
// plays on the same stream.
listener_calibration listener_calibrate(int count, unsigned rate_hz = 0);
// The delay taken off each onset (ms).
double listener_delay_ms();

// Forgets what was heard so far.
void listener_clear();
// The next onset heard, less the listener's delay (µs on CLOCK_MONOTONIC);
// 0 when none came within limit_ms.
uint64_t listener_next_onset(int limit_ms);
