// The robot's ears: it listens to the monitor of a PulseAudio sink (the
// null sink of tools/with_pulse.sh) and tells when each tone was played out
// and when it stopped, on CLOCK_MONOTONIC, from the server's own timing of
// the captured samples. It can also play a tone of its own through the same
// server, to measure how well it hears.
#pragma once

#include <cstdint>
#include <string>

struct heard_event {
    bool onset = false;       // true: a tone began; false: it ended
    uint64_t time_us = 0;     // when its first (or last + 1) sample was played
    uint64_t noticed_us = 0;  // when the robot knew of it
};

// Connects to the server (PULSE_SERVER) and starts recording `source`;
// false with a line when it cannot.
bool hearing_start(const std::string& source = "pptb_out.monitor");
void hearing_stop();
// Forgets what was heard so far.
void hearing_clear();
// The next onset or end heard, waiting at most limit_ms; false when none.
bool hearing_next(heard_event& event, int limit_ms);
// Waits for the next onset (ends passed over); its time, or 0 after the limit.
uint64_t hearing_wait_onset(int limit_ms);

// Plays `count` short tones of its own on the default sink and compares
// when the server said each would be played with when the robot heard it.
struct hearing_check {
    int played = 0, heard = 0;
    double error_median_ms = 0, error_min_ms = 0, error_max_ms = 0;    // heard - played
    double notice_median_ms = 0, notice_max_ms = 0;                    // noticed - played
};
hearing_check hearing_self_check(int count);
