// The sample clock of a stream timed by its device's status (device_clock.h).
#include "platform/posix/device_clock.h"

#include <algorithm>

namespace {
constexpr size_t window = 16;

const device_status_mark& mark_at(const device_clock& clock, size_t n) { return clock.marks[n % clock.marks.size()]; }

size_t first_kept(const device_clock& clock) {
    return clock.marks_count > clock.marks.size() ? clock.marks_count - clock.marks.size() : 0;
}

int64_t frame_on(int64_t origin_us, int64_t frame, int64_t rate_hz) { return origin_us + frame * 1000000 / rate_hz; }
}  // namespace

bool device_clock_known(const device_clock& clock) { return !clock.origins.empty(); }

int64_t device_clock_origin_us(const device_clock& clock) {
    std::vector<int64_t> sorted = clock.origins;
    std::nth_element(sorted.begin(), sorted.begin() + static_cast<long>(sorted.size() / 2), sorted.end());
    return sorted[sorted.size() / 2];
}

void device_clock_forget(device_clock& clock) {
    clock.origins.clear();
    clock.next = 0;
    clock.emptied_since_mark = true;
}

void device_clock_reported_empty(device_clock& clock, int64_t written_frames) {
    device_clock_forget(clock);
    clock.reported_since_mark = std::max(clock.reported_since_mark, written_frames);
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

namespace {
// Keeps what a status showed, after its origin was taken.
void mark_status(device_clock& clock, int64_t written_frames, int64_t delay_frames) {
    device_status_mark& m = clock.marks[clock.marks_count % clock.marks.size()];
    m.written_frames = written_frames;
    m.played_frames = written_frames - std::max<int64_t>(delay_frames, 0);
    m.playing = delay_frames > 0;
    m.clock_us = device_clock_known(clock) ? device_clock_origin_us(clock) : 0;
    m.emptied_before = clock.emptied_since_mark;
    m.reported_written = clock.reported_since_mark;
    m.next_written_us = 0;
    ++clock.marks_count;
    clock.emptied_since_mark = false;
    clock.reported_since_mark = 0;
}
}  // namespace

bool device_clock_status(device_clock& clock, int64_t at_us, int64_t written_frames, int64_t delay_frames, int64_t rate_hz,
                         int64_t buffer_us) {
    bool ran_on = true;
    if (delay_frames <= 0) {
        // Running with nothing left to play: the stream has run empty, and
        // the device does not say so (ALSA's PulseAudio plugin). What is
        // written now waits for it to start again; where, a later status
        // says.
        ran_on = !device_clock_known(clock);
        if (!ran_on) device_clock_forget(clock);
    } else {
        ran_on = device_clock_add(clock, at_us + delay_frames * 1000000 / rate_hz - written_frames * 1000000 / rate_hz, buffer_us);
    }
    mark_status(clock, written_frames, delay_frames);
    return ran_on;
}

void device_clock_mark_written(device_clock& clock, int64_t at_us) {
    if (clock.marks_count == 0) return;
    device_status_mark& m = clock.marks[(clock.marks_count - 1) % clock.marks.size()];
    if (m.next_written_us == 0) m.next_written_us = at_us;
}

namespace {

// The clock of the statuses from mark n on, up to the next time the stream
// ran empty: the first that knows one; 0 when none does yet.
int64_t clock_from(const device_clock& clock, size_t n) {
    for (size_t k = n; k < clock.marks_count; ++k) {
        if (k > n && mark_at(clock, k).emptied_before) return 0;
        if (mark_at(clock, k).clock_us) return mark_at(clock, k).clock_us;
    }
    return 0;
}

// The clock as it last stood before mark n, back to the last time the
// stream ran empty before that; 0 when none is kept.
int64_t clock_before(const device_clock& clock, size_t n) {
    const size_t first = first_kept(clock);
    while (n > first) {
        --n;
        if (mark_at(clock, n).clock_us) return mark_at(clock, n).clock_us;
        if (mark_at(clock, n).emptied_before) return 0;
    }
    return 0;
}

// The first frame that waited for the stream to start again, when it ran
// empty between mark n - 1 and mark n: the frames that mark n - 1 saw
// written were all heard before it ran empty, and so were the ones written
// just after it if they reached the device before those had been heard.
int64_t first_frame_after_empty(const device_clock& clock, size_t n, int64_t rate_hz) {
    const device_status_mark& before = mark_at(clock, n - 1);
    const bool in_time = before.playing && before.clock_us != 0 && before.next_written_us != 0 &&
                         before.next_written_us <= frame_on(before.clock_us, before.written_frames, rate_hz);
    return in_time ? mark_at(clock, n).written_frames : before.written_frames;
}

}  // namespace

device_placing device_clock_place(const device_clock& clock, int64_t frame, int64_t rate_hz, int64_t& heard_us) {
    const size_t first = first_kept(clock);
    for (size_t n = first; n < clock.marks_count; ++n) {
        const device_status_mark& m = mark_at(clock, n);
        // Written before an underrun the device reported, and not seen
        // played before it: the frame went with the buffer, or was heard
        // at a time no status kept shows.
        if (frame < m.reported_written) return device_placing::lost;
        int64_t origin = 0;
        if (n > first && m.emptied_before && frame < first_frame_after_empty(clock, n, rate_hz)) {
            origin = clock_before(clock, n);
        } else if (m.played_frames > frame) {
            origin = clock_from(clock, n);
        } else {
            continue;
        }
        if (!origin) return device_placing::not_yet;
        heard_us = frame_on(origin, frame, rate_hz);
        return device_placing::placed;
    }
    return device_placing::not_yet;
}
