// The sample clock of a stream timed by its device's status
// (device_clock.cpp, for alsa_output.cpp): frame n of the stream is heard at
// origin + n / rate. Each status gives the origin anew; the median of the
// last 16 (about 50 ms) is the stream's, recent enough that the card's
// clock cannot drift far from the program's.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

struct device_clock {
    std::vector<int64_t> origins;
    size_t next = 0;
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
