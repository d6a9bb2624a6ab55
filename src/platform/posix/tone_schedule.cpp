// The tone as a schedule of changes, rendered by the audio thread at the
// samples that are heard at their times.
//
// The program asks for a change (a frequency, or silence) to be heard at a
// time on the clock; the audio output knows when each sample it renders
// will be played out, and switches the square wave at the first sample that
// is heard at or after that time. So a tone is heard from its time to the
// time of the change that ends it, to one sample, whatever the buffers do,
// and the program can count from its onset. A change that reaches the
// audio thread after its time (the device fell behind) is made at the first
// sample still to come, and its true time is reported.
#include "platform/posix/tone_schedule.h"

#include <atomic>
#include <cstring>

namespace {

constexpr int16_t amplitude = 8000;
constexpr unsigned queue_size = 64;  // changes in flight; one or two in practice

struct change {
    unsigned hz;
    uint64_t at_us;
};

// One writer (the program's thread), one reader (the audio thread).
change queue[queue_size];
std::atomic<unsigned> queue_head{0};  // next to write
std::atomic<unsigned> queue_tail{0};  // next to read
std::atomic<uint64_t> asked_changes{0};
std::atomic<uint64_t> made_changes{0};
std::atomic<uint64_t> heard_at_us[queue_size];  // when change n is heard, at n % queue_size
std::atomic<uint64_t> heard_at_frame[queue_size];  // and at which frame of the output
std::atomic<int64_t> last_lateness_us{0};

// Owned by the audio thread.
uint32_t phase = 0;  // one period = 2^32
unsigned playing_hz = 0;

}  // namespace

uint64_t tone_schedule_change(unsigned hz, uint64_t at_us) {
    const unsigned head = queue_head.load(std::memory_order_relaxed);
    if (head - queue_tail.load(std::memory_order_acquire) >= queue_size) return 0;  // the audio thread has stopped
    queue[head % queue_size] = {hz, at_us};
    queue_head.store(head + 1, std::memory_order_release);
    return asked_changes.fetch_add(1, std::memory_order_relaxed) + 1;
}

bool tone_schedule_heard(uint64_t number, uint64_t& heard_us) {
    const uint64_t made = made_changes.load(std::memory_order_acquire);
    if (made < number || made - number >= queue_size) return false;
    heard_us = heard_at_us[number % queue_size].load(std::memory_order_relaxed);
    return true;
}

bool tone_schedule_heard_frame(uint64_t number, uint64_t& frame) {
    const uint64_t made = made_changes.load(std::memory_order_acquire);
    if (made < number || made - number >= queue_size) return false;
    frame = heard_at_frame[number % queue_size].load(std::memory_order_relaxed);
    return true;
}

int64_t tone_schedule_last_lateness_us() { return last_lateness_us.load(std::memory_order_relaxed); }

void tone_schedule_render(int16_t* out, int frames, int rate_hz, uint64_t first_heard_us, uint64_t first_frame) {
    unsigned tail = queue_tail.load(std::memory_order_relaxed);
    const unsigned head = queue_head.load(std::memory_order_acquire);
    uint32_t step = playing_hz ? static_cast<uint32_t>((static_cast<uint64_t>(playing_hz) << 32) / static_cast<uint64_t>(rate_hz)) : 0;
    for (int i = 0; i < frames; ++i) {
        const uint64_t heard_us = first_heard_us + static_cast<uint64_t>(i) * 1000000u / static_cast<uint64_t>(rate_hz);
        while (tail != head && queue[tail % queue_size].at_us <= heard_us) {
            const change& c = queue[tail % queue_size];
            if (c.hz != playing_hz) {
                // A new tone starts its wave afresh; a retune keeps the phase.
                if (playing_hz == 0) phase = 0;
                playing_hz = c.hz;
                step = playing_hz ? static_cast<uint32_t>((static_cast<uint64_t>(playing_hz) << 32) / static_cast<uint64_t>(rate_hz)) : 0;
            }
            last_lateness_us.store(static_cast<int64_t>(heard_us - c.at_us), std::memory_order_relaxed);
            const uint64_t number = made_changes.load(std::memory_order_relaxed) + 1;
            heard_at_us[number % queue_size].store(heard_us, std::memory_order_relaxed);
            heard_at_frame[number % queue_size].store(first_frame + static_cast<uint64_t>(i), std::memory_order_relaxed);
            made_changes.store(number, std::memory_order_release);
            ++tail;
        }
        if (playing_hz == 0) {
            out[i] = 0;
        } else {
            out[i] = phase < 0x80000000u ? amplitude : static_cast<int16_t>(-amplitude);
            phase += step;
        }
    }
    queue_tail.store(tail, std::memory_order_release);
}

void tone_schedule_reset() {
    // Only while no audio thread runs.
    queue_head.store(0);
    queue_tail.store(0);
    asked_changes.store(0);
    made_changes.store(0);
    phase = 0;
    playing_hz = 0;
}
