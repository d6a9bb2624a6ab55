#include "robot/hearing.h"

#include <pulse/pulseaudio.h>
#include <time.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <mutex>
#include <vector>

namespace {

constexpr uint32_t rate_hz = 44100;
// A sample at least this loud is sound; the program's square wave has
// amplitude 8000.
constexpr int loud = 2000;
// A tone has ended after this much quiet (a square wave of 19 Hz or more is
// never quiet for longer than a few samples).
constexpr uint32_t quiet_end_frames = rate_hz / 200;  // 5 ms
// Fragments of 10 ms: the robot hears soon after the server renders (and
// times each sample on the sample clock, whatever the fragment). Shorter
// ones would make the sink run with a shorter buffer than the program asks
// for, and the program's stream would run empty more often than it does on
// a station.
constexpr uint32_t fragment_bytes = rate_hz / 100 * 2;

uint64_t now_us() {
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return static_cast<uint64_t>(ts.tv_sec) * 1000000u + static_cast<uint64_t>(ts.tv_nsec) / 1000u;
}

pa_threaded_mainloop* loop = nullptr;
pa_context* context = nullptr;
pa_stream* record = nullptr;

std::mutex heard_mutex;
std::condition_variable heard_cv;
std::deque<heard_event> heard;

// Owned by the mainloop thread.
bool sounding = false;
uint32_t quiet_frames = 0;
uint64_t last_loud_us = 0;

void push(const heard_event& e) {
    {
        std::lock_guard<std::mutex> lock(heard_mutex);
        heard.push_back(e);
    }
    heard_cv.notify_all();
}

// Signed latency of a stream (see pa_stream_get_latency); 0 when unknown.
int64_t stream_latency_us(pa_stream* s) {
    pa_usec_t usec = 0;
    int negative = 0;
    if (pa_stream_get_latency(s, &usec, &negative) < 0) return 0;
    return negative ? -static_cast<int64_t>(usec) : static_cast<int64_t>(usec);
}

// A stream's sample clock: frame n is played at origin + n / rate. Each
// reading of the server's latency gives an estimate of the origin; the
// median of the recent ones smooths the jitter of single readings, and an
// estimate far off (frames dropped, a pause) starts afresh.
struct sample_clock {
    std::vector<int64_t> estimates;
    size_t next = 0;
    int64_t origin(int64_t estimate) {
        if (!estimates.empty() && (estimate > median() + 4000 || estimate < median() - 4000)) {
            estimates.clear();
            next = 0;
        }
        if (estimates.size() < 31) {
            estimates.push_back(estimate);
        } else {
            estimates[next] = estimate;
            next = (next + 1) % estimates.size();
        }
        return median();
    }
    int64_t median() const {
        std::vector<int64_t> v = estimates;
        std::nth_element(v.begin(), v.begin() + static_cast<long>(v.size() / 2), v.end());
        return v[v.size() / 2];
    }
};

sample_clock record_clock;
uint64_t frames_read = 0;

int64_t frames_us(uint64_t frames) { return static_cast<int64_t>(frames * 1000000u / rate_hz); }

void on_read(pa_stream* s, size_t, void*) {
    for (;;) {
        if (pa_stream_readable_size(s) == 0) return;
        const uint64_t noticed = now_us();
        // The first unread sample was played latency ago (a monitor's latency
        // is negative while the sink still holds what it has rendered).
        const int64_t origin = record_clock.origin(static_cast<int64_t>(noticed) - stream_latency_us(s) - frames_us(frames_read));
        const void* data = nullptr;
        size_t bytes = 0;
        if (pa_stream_peek(s, &data, &bytes) < 0 || bytes == 0) return;
        const size_t frames = bytes / 2;
        for (size_t i = 0; i < frames; ++i) {
            int16_t v = 0;
            if (data) std::memcpy(&v, static_cast<const uint8_t*>(data) + 2 * i, 2);
            const uint64_t t = static_cast<uint64_t>(origin + frames_us(frames_read + i));
            if (v >= loud || v <= -loud) {
                if (!sounding) push({true, t, noticed});
                sounding = true;
                quiet_frames = 0;
                last_loud_us = t;
            } else if (sounding && ++quiet_frames >= quiet_end_frames) {
                sounding = false;
                push({false, last_loud_us + 1000000u / rate_hz, noticed});
            }
        }
        frames_read += frames;
        pa_stream_drop(s);
    }
}

void on_state(pa_context*, void*) { pa_threaded_mainloop_signal(loop, 0); }
void on_stream_state(pa_stream*, void*) { pa_threaded_mainloop_signal(loop, 0); }

// Waits (mainloop locked) until the stream is ready; false on failure.
bool wait_ready(pa_stream* s) {
    for (;;) {
        pa_stream_state_t st = pa_stream_get_state(s);
        if (st == PA_STREAM_READY) return true;
        if (!PA_STREAM_IS_GOOD(st)) return false;
        pa_threaded_mainloop_wait(loop);
    }
}

const pa_sample_spec mono{PA_SAMPLE_S16LE, rate_hz, 1};
constexpr auto timing_flags =
    static_cast<pa_stream_flags_t>(PA_STREAM_ADJUST_LATENCY | PA_STREAM_INTERPOLATE_TIMING | PA_STREAM_AUTO_TIMING_UPDATE);

}  // namespace

bool hearing_start(const std::string& source) {
    loop = pa_threaded_mainloop_new();
    context = pa_context_new(pa_threaded_mainloop_get_api(loop), "pptb robot");
    pa_context_set_state_callback(context, on_state, nullptr);
    pa_threaded_mainloop_lock(loop);
    if (pa_threaded_mainloop_start(loop) < 0 || pa_context_connect(context, nullptr, PA_CONTEXT_NOAUTOSPAWN, nullptr) < 0) {
        pa_threaded_mainloop_unlock(loop);
        std::fprintf(stderr, "hearing: no PulseAudio server\n");
        return false;
    }
    for (;;) {
        pa_context_state_t st = pa_context_get_state(context);
        if (st == PA_CONTEXT_READY) break;
        if (!PA_CONTEXT_IS_GOOD(st)) {
            pa_threaded_mainloop_unlock(loop);
            std::fprintf(stderr, "hearing: cannot connect to the PulseAudio server\n");
            return false;
        }
        pa_threaded_mainloop_wait(loop);
    }
    record = pa_stream_new(context, "pptb robot ears", &mono, nullptr);
    pa_stream_set_state_callback(record, on_stream_state, nullptr);
    pa_stream_set_read_callback(record, on_read, nullptr);
    pa_buffer_attr attr{};
    attr.maxlength = static_cast<uint32_t>(-1);
    attr.fragsize = fragment_bytes;
    attr.tlength = attr.prebuf = attr.minreq = static_cast<uint32_t>(-1);
    bool ok = pa_stream_connect_record(record, source.c_str(), &attr, timing_flags) == 0 && wait_ready(record);
    pa_threaded_mainloop_unlock(loop);
    if (!ok) {
        std::fprintf(stderr, "hearing: cannot record %s\n", source.c_str());
        return false;
    }
    // A sink that was idle has rendered far ahead (up to 2 s on a null sink);
    // until it has played that, its timing is not yet that of a short
    // buffer. Its monitor's latency tells.
    for (int i = 0; i < 80; ++i) {
        pa_threaded_mainloop_lock(loop);
        const int64_t latency = stream_latency_us(record);
        pa_threaded_mainloop_unlock(loop);
        if (latency > -50000 && latency < 50000 && i > 0) break;
        timespec pause{0, 50000000};
        nanosleep(&pause, nullptr);
    }
    return true;
}

void hearing_stop() {
    if (!loop) return;
    pa_threaded_mainloop_lock(loop);
    if (record) {
        pa_stream_disconnect(record);
        pa_stream_unref(record);
        record = nullptr;
    }
    pa_context_disconnect(context);
    pa_context_unref(context);
    context = nullptr;
    pa_threaded_mainloop_unlock(loop);
    pa_threaded_mainloop_stop(loop);
    pa_threaded_mainloop_free(loop);
    loop = nullptr;
}

void hearing_clear() {
    std::lock_guard<std::mutex> lock(heard_mutex);
    heard.clear();
}

bool hearing_next(heard_event& event, int limit_ms) {
    std::unique_lock<std::mutex> lock(heard_mutex);
    if (!heard_cv.wait_for(lock, std::chrono::milliseconds(limit_ms), [] { return !heard.empty(); })) return false;
    event = heard.front();
    heard.pop_front();
    return true;
}

uint64_t hearing_wait_onset(int limit_ms) {
    const uint64_t end = now_us() + static_cast<uint64_t>(limit_ms) * 1000u;
    heard_event e;
    for (uint64_t t = now_us(); t < end; t = now_us()) {
        if (!hearing_next(e, static_cast<int>((end - t) / 1000u) + 1)) return 0;
        if (e.onset) return e.time_us;
    }
    return 0;
}

// ---- the robot's own tone ----

namespace {

struct own_tone {
    pa_stream* stream = nullptr;
    uint64_t written = 0;           // frames
    uint64_t tone_from = 0;         // frame index where the next tone begins
    uint64_t tone_to = 0;
    bool tone_written = false;
    uint64_t planned_us = 0;        // when the server said it would be played
};
own_tone own;
sample_clock play_clock;

void on_write(pa_stream* s, size_t bytes, void*) {
    std::vector<int16_t> out(bytes / 2);
    for (size_t i = 0; i < out.size(); ++i) {
        const uint64_t f = own.written + i;
        const bool on = f >= own.tone_from && f < own.tone_to;
        out[i] = on ? static_cast<int16_t>((f / 50) % 2 ? 8000 : -8000) : 0;
    }
    // What is written now plays out when all written before it has played.
    const int64_t origin = play_clock.origin(static_cast<int64_t>(now_us()) + std::max<int64_t>(stream_latency_us(s), 0) -
                                             frames_us(own.written));
    const uint64_t first = own.written;
    pa_stream_write(s, out.data(), out.size() * 2, nullptr, 0, PA_SEEK_RELATIVE);
    own.written += out.size();
    if (!own.tone_written && own.tone_from >= first && own.tone_from < own.written) {
        own.planned_us = static_cast<uint64_t>(origin + frames_us(own.tone_from));
        own.tone_written = true;
    }
}

double median(std::vector<double> v) {
    if (v.empty()) return 0;
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

}  // namespace

hearing_check hearing_self_check(int count) {
    hearing_check result;
    if (!loop) return result;
    pa_threaded_mainloop_lock(loop);
    own = {};
    play_clock = {};
    own.tone_from = own.tone_to = UINT64_MAX;
    own.stream = pa_stream_new(context, "pptb robot tone", &mono, nullptr);
    pa_stream_set_state_callback(own.stream, on_stream_state, nullptr);
    pa_stream_set_write_callback(own.stream, on_write, nullptr);
    pa_buffer_attr attr{};
    attr.maxlength = static_cast<uint32_t>(-1);
    attr.tlength = 256 * 2;
    attr.prebuf = attr.minreq = attr.fragsize = static_cast<uint32_t>(-1);
    const bool ok = pa_stream_connect_playback(own.stream, nullptr, &attr, timing_flags, nullptr, nullptr) == 0 &&
                    wait_ready(own.stream);
    pa_threaded_mainloop_unlock(loop);
    // As for the ears: the server's timing of a new stream settles first.
    for (int i = 0; ok && i < 80; ++i) {
        timespec pause{0, 50000000};
        nanosleep(&pause, nullptr);
        pa_threaded_mainloop_lock(loop);
        const int64_t latency = stream_latency_us(own.stream);
        if (latency > 0 && latency < 50000 && i > 2) play_clock = {};
        pa_threaded_mainloop_unlock(loop);
        if (latency > 0 && latency < 50000 && i > 2) break;
    }
    std::vector<double> error_ms, notice_ms;
    for (int i = 0; ok && i < count; ++i) {
        timespec pause{0, 150000000};
        nanosleep(&pause, nullptr);
        hearing_clear();
        pa_threaded_mainloop_lock(loop);
        own.tone_written = false;
        own.tone_from = own.written + rate_hz / 100 + static_cast<uint64_t>(i * 37 % 300);
        own.tone_to = own.tone_from + rate_hz / 10;
        pa_threaded_mainloop_unlock(loop);
        ++result.played;
        heard_event e;
        bool got = false;
        while (hearing_next(e, 1000)) {
            if (e.onset) {
                got = true;
                break;
            }
        }
        pa_threaded_mainloop_lock(loop);
        const uint64_t planned = own.planned_us;
        const bool written = own.tone_written;
        pa_threaded_mainloop_unlock(loop);
        if (!got || !written) continue;
        ++result.heard;
        error_ms.push_back((static_cast<double>(e.time_us) - static_cast<double>(planned)) / 1000.0);
        notice_ms.push_back((static_cast<double>(e.noticed_us) - static_cast<double>(planned)) / 1000.0);
    }
    pa_threaded_mainloop_lock(loop);
    if (own.stream) {
        pa_stream_disconnect(own.stream);
        pa_stream_unref(own.stream);
        own.stream = nullptr;
    }
    pa_threaded_mainloop_unlock(loop);
    if (!error_ms.empty()) {
        result.error_median_ms = median(error_ms);
        result.error_min_ms = *std::min_element(error_ms.begin(), error_ms.end());
        result.error_max_ms = *std::max_element(error_ms.begin(), error_ms.end());
        result.notice_median_ms = median(notice_ms);
        result.notice_max_ms = *std::max_element(notice_ms.begin(), notice_ms.end());
    }
    hearing_clear();
    return result;
}
