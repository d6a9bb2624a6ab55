#include "platform/key_clock.h"

namespace {
struct key_clock_record {
    bool checked = false;
    int64_t off_us = 0;
    uint64_t checked_at_us = 0;
};
key_clock_record clock_check;

constexpr uint64_t turn_ms = uint64_t(1) << 32;
}  // namespace

uint64_t server_ms_end_us(uint32_t server_ms, uint64_t near_us) {
    const uint64_t near_ms = near_us / 1000;
    // The stamp's turn: the full millisecond count with these low 32 bits
    // nearest to near_ms.
    uint64_t full_ms = (near_ms & ~(turn_ms - 1)) | server_ms;
    if (full_ms > near_ms && full_ms - near_ms > turn_ms / 2 && full_ms >= turn_ms) full_ms -= turn_ms;
    else if (full_ms < near_ms && near_ms - full_ms > turn_ms / 2) full_ms += turn_ms;
    return full_ms * 1000 + 999;
}

int64_t server_stamp_off_us(uint32_t server_ms, uint64_t before_us, uint64_t after_us) {
    const uint64_t end = server_ms_end_us(server_ms, after_us);
    const uint64_t start = end - 999;
    if (end < before_us) return -static_cast<int64_t>(before_us - end);
    if (start > after_us) return static_cast<int64_t>(start - after_us);
    return 0;
}

void key_clock_note_check(int64_t off_us, uint64_t at_us) { clock_check = {true, off_us, at_us}; }

bool key_clock_check_due(uint64_t now_us) {
    return !clock_check.checked || now_us - clock_check.checked_at_us >= key_clock_check_every_us;
}

bool key_clock_within(int64_t off_us) { return off_us >= -key_clock_tolerance_us && off_us <= key_clock_tolerance_us; }

bool key_clock_agrees() { return clock_check.checked && key_clock_within(clock_check.off_us); }

int64_t key_clock_off_us() { return clock_check.off_us; }

uint64_t key_time_from_stamp_us(uint32_t server_ms, uint64_t taken_in_us, uint64_t epoch_us) {
    if (!key_clock_agrees()) return 0;
    // A server whose stamps the check found early (a coarse clock that lags
    // behind by up to its tick) has every stamp moved later by as much.
    const uint64_t early = clock_check.off_us < 0 ? static_cast<uint64_t>(-clock_check.off_us) : 0;
    uint64_t at = server_ms_end_us(server_ms, taken_in_us) + early;
    if (at > taken_in_us) at = taken_in_us;
    return at > epoch_us ? at - epoch_us : 0;
}

void key_clock_reset() { clock_check = {}; }
