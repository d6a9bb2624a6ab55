// The robot as the participant of the real program's colour reaction-time
// test: it watches the screen for each signal and presses both SHIFT keys
// at planned delays after it saw it; then it reads the program's counts
// from the lab's trials.csv and compares them with its own delays.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// One trial as the robot made it: when it saw the signal and when it sent
// each press (timed just before sending: the program cannot see it
// earlier), on CLOCK_MONOTONIC.
struct robot_rt_trial {
    uint64_t seen_us = 0;
    uint64_t left_sent_us = 0;
    uint64_t right_sent_us = 0;
    // With refresh times: how long after the display's last refresh the
    // signal was seen (up to 3 ms before one counts as at it, negative).
    int64_t seen_after_refresh_us = 0;
};

// The part of a millisecond that the robot's press k adds to its whole
// milliseconds (µs): k mod 10 tenths and 37 µs, so that presses fall at every
// phase of the program's rounding up to whole milliseconds, not at one.
uint64_t robot_press_phase_us(int k);

// Answers the twelve signals of setting 0..2 (colour `rgb` at the centre of
// the screen), the left hand 200 + 10 t + 80 s ms and the right 450 + 5 t +
// 80 s ms after each signal was seen, each and its part of a millisecond
// (the left hand's press t, the right's t + 5). With `refresh_interval_us`, it also
// takes a refresh's time just after each signal (robot_refresh_grid) and
// notes how long after a refresh the signal was seen.
std::vector<robot_rt_trial> robot_answer_colour_rt_setting(int setting, uint32_t rgb, uint64_t refresh_interval_us = 0);

// The counts (left, right in turn) of the rt_colour rows of trials.csv, in
// their order; empty when it cannot be read.
std::vector<int> robot_logged_colour_rt_counts(const std::string& trials_csv);
// The same rows' onset_to_seen_us, in ms: the program's own time of each
// press from the trial's onset, unrounded.
std::vector<double> robot_logged_colour_rt_times_ms(const std::string& trials_csv);

// Each press's count (or time, ms) minus the robot's own delay (ms), left
// then right for every trial; a negative value is an undercount.
std::vector<double> robot_count_errors(const std::vector<robot_rt_trial>& trials, const std::vector<double>& counts);

// min, median, p99 and max of the values in one line, in ms with
// `decimals` places.
std::string robot_figures(std::vector<double> values, int decimals = 2);

// The display's refresh grid as the X server's Present extension gives it
// (on the root window), over `refreshes` refreshes: the last one's time
// (CLOCK_MONOTONIC) and the interval. False when the server gives no
// refresh times.
bool robot_refresh_grid(uint64_t& refresh_us, uint64_t& interval_us, int refreshes = 30);
// How far after the last refresh of the grid `time_us` lies (µs).
uint64_t robot_since_refresh(uint64_t time_us, uint64_t refresh_us, uint64_t interval_us);
