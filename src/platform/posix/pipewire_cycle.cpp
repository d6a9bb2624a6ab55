/*
 * Turns successive read indexes into steps kept in a ring, and answers with their minimum.
 */
#include "platform/posix/pipewire_cycle.h"

#include <algorithm>

void cycle_steps_add(cycle_steps& c, int64_t read_frames) {
    const int64_t step = c.last_read < 0 ? 0 : read_frames - c.last_read;
    // Moved even when the step is dropped, so after a restart steps count from the new index.
    c.last_read = read_frames;
    if (step <= 0) return;  // the same cycle again, or a stream started afresh
    c.steps[c.count % cycle_steps::kept] = step;
    ++c.count;
}

int64_t cycle_steps_frames(const cycle_steps& c) {
    const size_t n = std::min(c.count, cycle_steps::kept);
    if (n == 0) return 0;
    return *std::min_element(c.steps, c.steps + n);
}
