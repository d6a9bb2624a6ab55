// The sample clock of a stream timed by its device's status (device_clock.h).
#include "platform/posix/device_clock.h"

#include <algorithm>

namespace {
constexpr size_t window = 16;
}

bool device_clock_known(const device_clock& clock) { return !clock.origins.empty(); }

int64_t device_clock_origin_us(const device_clock& clock) {
    std::vector<int64_t> sorted = clock.origins;
    std::nth_element(sorted.begin(), sorted.begin() + static_cast<long>(sorted.size() / 2), sorted.end());
    return sorted[sorted.size() / 2];
}

void device_clock_forget(device_clock& clock) {
    clock.origins.clear();
    clock.next = 0;
}

bool device_clock_add(device_clock& clock, int64_t origin_us, int64_t buffer_us) {
    // A device that hides its underruns (ALSA's PulseAudio plugin, whose
    // server stream runs empty while the writing thread is held up) goes on
    // running with a later clock. Later by more than the buffer holds, the
    // stream has run empty: the median would take half the window to
    // follow, and the tones rendered meanwhile would be placed early by the
    // whole gap.
    const bool ran_on = !device_clock_known(clock) || origin_us - device_clock_origin_us(clock) <= buffer_us;
    if (!ran_on) device_clock_forget(clock);
    if (clock.origins.size() < window) clock.origins.push_back(origin_us);
    else clock.origins[clock.next++ % window] = origin_us;
    return ran_on;
}
