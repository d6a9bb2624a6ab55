// The sample clock of a stream timed by its device's status
// (device_clock.cpp, for alsa_output.cpp): frame n of the stream is heard at
// origin + n / rate. Each status gives the origin anew; the median of the
// last 16 (about 50 ms) is the stream's, recent enough that the card's
// clock cannot drift far from the program's.
//
// A tone's first frame is placed twice: when it is rendered, from the clock
// as it stands then, and again once a status shows it played, from the
// statuses kept since (device_clock_place). A stream that ran empty in
// between without the device saying so plays the frame later than the
// first placement.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

// What one status showed, kept so that a frame can be placed again once it
// has been played.
struct device_status_mark {
    int64_t played_frames = 0;   // written less the delay: the frame heard at the status
    int64_t written_frames = 0;  // written before the status
    int64_t clock_us = 0;        // the clock's origin after the status (0: none)
    bool playing = false;        // frames were waiting to be heard (a delay above 0)
    bool emptied_before = false; // the stream ran empty since the status before
    // The device said it ran empty since the status before (an underrun
    // it reported), with this many frames written by then; 0: it did not.
    int64_t reported_written = 0;
    // When the frames written after the status were handed to the device
    // (0: not yet).
    int64_t next_written_us = 0;
};

struct device_clock {
    std::vector<int64_t> origins;
    size_t next = 0;
    std::vector<device_status_mark> marks = std::vector<device_status_mark>(512);  // about 1.5 s of statuses
    size_t marks_count = 0;  // ever made; the last min(count, size) are kept
    bool emptied_since_mark = false;
    int64_t reported_since_mark = 0;
};

// Takes a status's origin. False when it is later than the kept ones by
// more than the buffer holds (buffer_us): the stream ran empty without the
// device saying so, and the clock starts afresh from this origin.
bool device_clock_add(device_clock& clock, int64_t origin_us, int64_t buffer_us);
bool device_clock_known(const device_clock& clock);
// The stream's origin: the median of the kept ones (known clocks only).
int64_t device_clock_origin_us(const device_clock& clock);
// After the stream ran empty it plays on from a later time.
void device_clock_forget(device_clock& clock);
// The device said the stream ran empty (an underrun it reported) with
// written_frames written: it is started again from an empty buffer, and
// its statuses after that do not show when the frames written before were
// heard, if they were (device_clock_place).
void device_clock_reported_empty(device_clock& clock, int64_t written_frames);

// Takes a status of the running stream, taken at at_us with
// written_frames written and delay_frames of them still to be heard, and
// keeps what it showed. False when it shows that the stream ran empty
// without the device saying so: running with nothing left to play (the
// clock is then unknown until a status with frames to play), or a clock
// later by more than the buffer holds (device_clock_add).
bool device_clock_status(device_clock& clock, int64_t at_us, int64_t written_frames, int64_t delay_frames, int64_t rate_hz,
                         int64_t buffer_us);
// The frames written after the last status reached the device at at_us.
void device_clock_mark_written(device_clock& clock, int64_t at_us);
// When `frame` was heard, from the kept statuses: on the clock of the first
// status that shows it played (or the first after it that knows a clock),
// unless the stream ran empty before that with the frame written in time
// to be heard before it did (then on the clock from before). not_yet while
// no kept status shows it played, or no clock is known for it; lost when
// the device reported an underrun after the frame was written and before
// any status showed it played: nothing places it.
enum class device_placing { not_yet, placed, lost };
device_placing device_clock_place(const device_clock& clock, int64_t frame, int64_t rate_hz, int64_t& heard_us);
