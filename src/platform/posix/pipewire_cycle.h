// The graph's cycle of PipeWire's PulseAudio service, as a playback
// stream's timing reports show it (pipewire_cycle.cpp).
//
// In each cycle of its graph the service hands the graph one quantum of the
// stream (the graph's period, 256 frames while pptb plays alone, fewer when
// a client asks for less) and counts it read at once; but the delay it
// reports (`sink_usec`) is the graph's delay from the start of that cycle
// to the sink's output, which the frames just handed still have ahead of
// them. So the frame at a report's read index is heard one quantum after
// the report says. The quantum is not in the protocol; it is the step by
// which the read index moves from one cycle to the next: the smallest step
// among the last reports (a report can come twice in a cycle or skip one,
// never in half of one; pulse_output.cpp asks for one every 2 ms there, so
// that single cycles are among them).
#pragma once

#include <cstddef>
#include <cstdint>

struct cycle_steps {
    static constexpr size_t kept = 15;  // about 90 ms of reports at 256 frames
    int64_t steps[kept] = {};
    size_t count = 0;       // steps ever added; the last min(count, kept) are kept
    int64_t last_read = -1; // the read index of the report before; -1 before the first
};

// A report's read index, in frames.
void cycle_steps_add(cycle_steps& c, int64_t read_frames);
// The frames of one cycle: the smallest step kept; 0 before any.
int64_t cycle_steps_frames(const cycle_steps& c);
