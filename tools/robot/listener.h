// The outside listener: hears a PulseAudio source (a null sink's monitor,
// or a sound card's line input with a loopback cable from its output) the
// way a microphone would, independent of how the program times its tone.
//
// - It records the source at the source's own rate (nothing resampled)
//   and asks no latency of the recording, so the sink runs with the
//   buffers of the streams that play on it (the program's, as on a
//   station). Every frame is placed on the sink's own clock by the record
//   stream's timing reports (at the report's time, the last frame the
//   monitor had got is played `sink_usec − source_usec` later, less what
//   the monitor still held back for a rewind, which only the stream's own
//   information gives), of the last 40 ms only: a null sink's clock
//   drifts against CLOCK_MONOTONIC (0.15 to 2.4 ms a second). No frame is
//   timed by when it arrives. A sound's onset is its first loud sample
//   after 50 ms of quiet.
// - Its reference clicks (listener_calibrate) play on a stream of its own
//   with the program's buffer, each timed by that stream's own timing
//   reports as the program times its tone; heard − played says how well
//   it hears (within ±0.1 ms on a null sink; on a sound card with a
//   loopback cable, the card's own latency). Nothing of it is taken off
//   what it hears.
//
// Its reading thread and its clicks' thread run at real-time priority
// (SCHED_FIFO 30) with the process's memory locked, where the machine
// allows both; the reading ends with listener_stop() or after its time
// limit. Times are on CLOCK_MONOTONIC.
#pragma once

#include <cstdint>
#include <string>

struct listener_setup {
    std::string source = "pptb_out.monitor";
    std::string sink;          // where the clicks go; empty: the default sink
    int limit_s = 300;         // the reading thread stops after this
    // The clicks' stream stays on the sink after listener_calibrate(),
    // silent, until listener_stop(); false: it leaves the sink, and each
    // calibration starts a new one. What the listener hears does not depend
    // on it. (A clicks' stream kept on the sink while another joined it
    // once seemed put off by its own reports; that was the monitor's
    // hold-back, docs/timing.md. A new one for each check is kept.)
    bool keep_clicks = false;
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
    // clicks' stream: how far the listener is off the sink's clock
    double median_ms = 0, min_ms = 0, p99_ms = 0, max_ms = 0;
    // heard − played, the play time from the library's latency at the
    // write (pa_stream_get_latency, interpolated between reports): for
    // comparison only
    double interpolated_median_ms = 0, interpolated_min_ms = 0, interpolated_p99_ms = 0, interpolated_max_ms = 0;
};
// Plays `count` clicks at `rate_hz` (0: the source's rate) and tells how
// far from where their stream's reports put them the listener heard them.
listener_calibration listener_calibrate(int count, unsigned rate_hz = 0);
// The delay taken off each onset (ms): 0, the listener is on the sink's
// clock.
double listener_delay_ms();

// Forgets what was heard so far.
void listener_clear();
// The next onset heard, on the sink's clock (µs on CLOCK_MONOTONIC); 0
// when none came within limit_ms.
uint64_t listener_next_onset(int limit_ms);
