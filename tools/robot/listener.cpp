#include "listener.h"

#include <pthread.h>
#include <pulse/pulseaudio.h>
#include <pulse/simple.h>
#include <sched.h>
#include <sys/mman.h>
#include <time.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <mutex>
#include <thread>
#include <vector>

#include "base/quantile.h"

namespace {

// A sample at least this loud is sound (the program's tone and the clicks
// have amplitude 8000).
constexpr int loud = 2000;
// An onset is a loud sample after at least 50 ms of quiet: a tone cut by a
// gap (its stream ran empty) is not heard as starting again.
constexpr unsigned quiet_before_onset_ms = 50;
constexpr int realtime_level = 30;

uint64_t now_us() {
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return static_cast<uint64_t>(ts.tv_sec) * 1000000u + static_cast<uint64_t>(ts.tv_nsec) / 1000u;
}

listener_setup setup_in_use;
unsigned rate = 0;
std::thread reader;
std::atomic<bool> stopping{false};
std::atomic<bool> reading{false};
std::atomic<bool> realtime{false};
double delay_ms = 0;

std::mutex heard_mutex;
std::condition_variable heard_cv;
std::deque<uint64_t> onsets;  // as detected, the listener's delay not yet taken off

// ---- the source's rate, asked of the server ----

struct rate_query {
    const char* name;
    unsigned rate = 0;
    bool done = false;
};

void on_source(pa_context*, const pa_source_info* info, int eol, void* data) {
    auto* q = static_cast<rate_query*>(data);
    if (eol || !info) {
        q->done = true;
        return;
    }
    q->rate = info->sample_spec.rate;
}

unsigned source_rate(const std::string& source) {
    pa_mainloop* loop = pa_mainloop_new();
    pa_context* context = pa_context_new(pa_mainloop_get_api(loop), "pptb listener query");
    rate_query q{source.c_str()};
    pa_operation* op = nullptr;
    const uint64_t end = now_us() + 3000000;
    if (pa_context_connect(context, nullptr, PA_CONTEXT_NOAUTOSPAWN, nullptr) >= 0) {
        while (!q.done && now_us() < end) {
            pa_mainloop_iterate(loop, 0, nullptr);
            const pa_context_state_t st = pa_context_get_state(context);
            if (!PA_CONTEXT_IS_GOOD(st)) break;
            if (st == PA_CONTEXT_READY && !op) op = pa_context_get_source_info_by_name(context, q.name, on_source, &q);
            timespec pause{0, 1000000};
            nanosleep(&pause, nullptr);
        }
    }
    if (op) pa_operation_unref(op);
    pa_context_disconnect(context);
    pa_context_unref(context);
    pa_mainloop_free(loop);
    return q.rate;
}

// ---- real-time priority for the calling thread, memory locked ----

bool take_realtime() {
    int policy = 0;
    sched_param old{};
    if (pthread_getschedparam(pthread_self(), &policy, &old) != 0) return false;
    sched_param param{};
    param.sched_priority = realtime_level;
    if (pthread_setschedparam(pthread_self(), SCHED_FIFO, &param) != 0) return false;
    // Without the memory locked a page fault may hold the thread up at any
    // moment: back to the priority it had, as false says.
    if (mlockall(MCL_CURRENT | MCL_FUTURE | MCL_ONFAULT) != 0) {
        std::perror("listener: mlockall");
        pthread_setschedparam(pthread_self(), policy, &old);
        return false;
    }
    return true;
}

// ---- the reading thread ----

// The recording's sample clock: sample k was delivered at origin + k / rate.
// Each read gives an estimate of the origin (its return time, less the
// samples read so far); a read is never delivered before its samples were
// rendered, and often a little after (the reads come in fragments, a busy
// machine wakes the listener late), so the median of the estimates of the
// last second is taken. A sound card's clock that runs a little off the
// system's is followed; samples lost (the recording overran) move the
// median within half a second.
struct sample_clock {
    std::vector<int64_t> window;
    size_t next = 0, size = 0;
    int64_t add(int64_t estimate) {
        if (window.size() < size) {
            window.push_back(estimate);
        } else {
            window[next] = estimate;
            next = (next + 1) % size;
        }
        std::vector<int64_t> sorted = window;
        std::nth_element(sorted.begin(), sorted.begin() + static_cast<long>(sorted.size() / 2), sorted.end());
        return sorted[sorted.size() / 2];
    }
};

void read_source(pa_simple* in) {
    const size_t frames = rate * setup_in_use.read_ms / 1000;
    std::vector<int16_t> buffer(frames);
    const uint32_t quiet_needed = rate * quiet_before_onset_ms / 1000;
    uint32_t quiet = quiet_needed;
    const uint64_t end = now_us() + static_cast<uint64_t>(setup_in_use.limit_s) * 1000000u;
    sample_clock clock;
    clock.size = 1000 / setup_in_use.read_ms;
    uint64_t read_frames = 0;
    auto frames_us = [](uint64_t f) { return static_cast<int64_t>(f * 1000000u / rate); };
    int error = 0;
    while (!stopping && now_us() < end) {
        if (pa_simple_read(in, buffer.data(), frames * sizeof(int16_t), &error) < 0) {
            std::fprintf(stderr, "listener: read failed: %s\n", pa_strerror(error));
            break;
        }
        const int64_t returned = static_cast<int64_t>(now_us());
        read_frames += frames;
        const int64_t origin = clock.add(returned - frames_us(read_frames));
        for (size_t i = 0; i < frames; ++i) {
            const int v = buffer[i];
            if (v < loud && v > -loud) {
                if (quiet < quiet_needed) ++quiet;
                continue;
            }
            if (quiet >= quiet_needed) {
                const int64_t at = origin + frames_us(read_frames - frames + i);
                {
                    std::lock_guard<std::mutex> lock(heard_mutex);
                    onsets.push_back(static_cast<uint64_t>(at));
                }
                heard_cv.notify_all();
            }
            quiet = 0;
        }
    }
    reading = false;
}

void reader_main(pa_simple* in) {
    realtime = take_realtime();
    read_source(in);
    pa_simple_free(in);
}

uint64_t next_detected(int limit_ms) {
    std::unique_lock<std::mutex> lock(heard_mutex);
    if (!heard_cv.wait_for(lock, std::chrono::milliseconds(limit_ms), [] { return !onsets.empty(); })) return 0;
    const uint64_t t = onsets.front();
    onsets.pop_front();
    return t;
}

}  // namespace

bool listener_start(const listener_setup& setup) {
    if (reader.joinable()) return true;
    setup_in_use = setup;
    rate = source_rate(setup.source);
    if (rate == 0) {
        std::fprintf(stderr, "listener: no source %s\n", setup.source.c_str());
        return false;
    }
    const pa_sample_spec spec{PA_SAMPLE_S16LE, rate, 1};
    pa_buffer_attr attr{};
    attr.maxlength = static_cast<uint32_t>(-1);
    attr.tlength = attr.prebuf = attr.minreq = static_cast<uint32_t>(-1);
    attr.fragsize = static_cast<uint32_t>(rate * setup.read_ms / 1000 * sizeof(int16_t));
    // The server's connection thread is started here and takes this
    // thread's priority: real-time for the time of the call.
    int policy = 0;
    sched_param old{};
    pthread_getschedparam(pthread_self(), &policy, &old);
    take_realtime();
    int error = 0;
    pa_simple* in = pa_simple_new(nullptr, "pptb listener", PA_STREAM_RECORD, setup.source.c_str(), "listener", &spec,
                                  nullptr, &attr, &error);
    pthread_setschedparam(pthread_self(), policy, &old);
    if (!in) {
        std::fprintf(stderr, "listener: cannot record %s: %s\n", setup.source.c_str(), pa_strerror(error));
        return false;
    }
    stopping = false;
    reading = true;
    delay_ms = 0;
    listener_clear();
    reader = std::thread(reader_main, in);
    // A program that ends through exit() (as Xlib ends it when its X server
    // goes away) stops the reader first: the thread left joinable would end
    // it in std::terminate.
    static const bool stopped_at_exit = std::atexit(listener_stop) == 0;
    (void)stopped_at_exit;
    return true;
}

namespace {
void clicks_close();
}  // namespace
void listener_stop() {
    clicks_close();
    if (!reader.joinable()) return;
    stopping = true;
    reader.join();
    rate = 0;
}

unsigned listener_rate_hz() { return rate; }
bool listener_realtime() { return realtime; }
bool listener_take_realtime() { return take_realtime(); }
double listener_delay_ms() { return delay_ms; }

void listener_clear() {
    std::lock_guard<std::mutex> lock(heard_mutex);
    onsets.clear();
}

uint64_t listener_next_onset(int limit_ms) {
    const uint64_t t = next_detected(limit_ms);
    if (t == 0) return 0;
    return static_cast<uint64_t>(static_cast<double>(t) - delay_ms * 1000.0);
}

// ---- the listener's own clicks ----

namespace {

// A playback stream of its own: silence, and now and then a click of 20 ms
// of 1000 Hz. Each click's play time comes from the server's reports of
// this stream's timing (at `timestamp`, the frame at `read_index` had
// `sink_usec` to go), and, for comparison, from the library's latency at
// the write (pa_stream_get_latency, interpolated between reports).
struct click_stream {
    pa_threaded_mainloop* loop = nullptr;
    pa_context* context = nullptr;
    pa_stream* stream = nullptr;
    unsigned rate = 0;
    int64_t written = 0;             // frames
    int64_t click_from = -1;         // frame of the next click's onset
    std::vector<int64_t> reported;   // its play time by each report (µs, CLOCK_MONOTONIC)
    int64_t interpolated_us = 0;     // by the library's latency at its write
    bool asked = false;
};
click_stream clicks;

int64_t wall_to_monotonic_us() {
    timespec wall{}, mono{};
    clock_gettime(CLOCK_REALTIME, &wall);
    clock_gettime(CLOCK_MONOTONIC, &mono);
    return (static_cast<int64_t>(mono.tv_sec) - wall.tv_sec) * 1000000 + (mono.tv_nsec - wall.tv_nsec) / 1000;
}

int64_t click_frames_us(int64_t frames) { return frames * 1000000 / static_cast<int64_t>(clicks.rate); }

void on_click_timing(pa_stream* s, int success, void*) {
    clicks.asked = false;
    const pa_timing_info* info = success ? pa_stream_get_timing_info(s) : nullptr;
    if (!info || !info->playing || info->read_index_corrupt || !info->synchronized_clocks || clicks.click_from < 0) return;
    const int64_t read_frames = info->read_index / static_cast<int64_t>(sizeof(int16_t));
    const int64_t at = static_cast<int64_t>(info->timestamp.tv_sec) * 1000000 + info->timestamp.tv_usec + wall_to_monotonic_us();
    clicks.reported.push_back(at + static_cast<int64_t>(info->sink_usec) + click_frames_us(clicks.click_from - read_frames));
}

void on_click_write(pa_stream* s, size_t bytes, void*) {
    std::vector<int16_t> out(bytes / sizeof(int16_t));
    const int64_t length = clicks.rate / 50;
    for (size_t i = 0; i < out.size(); ++i) {
        const int64_t f = clicks.written + static_cast<int64_t>(i) - clicks.click_from;
        const bool on = clicks.click_from >= 0 && f >= 0 && f < length;
        out[i] = on ? static_cast<int16_t>((f * 2000 / clicks.rate) % 2 ? -8000 : 8000) : 0;
    }
    if (clicks.click_from >= clicks.written && clicks.click_from < clicks.written + static_cast<int64_t>(out.size())) {
        pa_usec_t latency = 0;
        int negative = 0;
        if (pa_stream_get_latency(s, &latency, &negative) == 0) {
            const int64_t ahead = negative ? -static_cast<int64_t>(latency) : static_cast<int64_t>(latency);
            clicks.interpolated_us = static_cast<int64_t>(now_us()) + std::max<int64_t>(ahead, 0) +
                                     click_frames_us(clicks.click_from - clicks.written);
        }
    }
    pa_stream_write(s, out.data(), out.size() * sizeof(int16_t), nullptr, 0, PA_SEEK_RELATIVE);
    clicks.written += static_cast<int64_t>(out.size());
    if (!clicks.asked) {
        if (pa_operation* op = pa_stream_update_timing_info(s, on_click_timing, nullptr)) {
            clicks.asked = true;
            pa_operation_unref(op);
        }
    }
}

void on_click_state(pa_context*, void*) { pa_threaded_mainloop_signal(clicks.loop, 0); }
void on_click_stream_state(pa_stream*, void*) { pa_threaded_mainloop_signal(clicks.loop, 0); }

// With the mainloop locked.
bool clicks_ready() {
    const uint64_t end = now_us() + 3000000;
    while (now_us() < end) {
        const pa_context_state_t cs = pa_context_get_state(clicks.context);
        if (!PA_CONTEXT_IS_GOOD(cs)) return false;
        if (cs == PA_CONTEXT_READY) {
            if (!clicks.stream) {
                const pa_sample_spec spec{PA_SAMPLE_S16LE, clicks.rate, 1};
                clicks.stream = pa_stream_new(clicks.context, "listener clicks", &spec, nullptr);
                pa_stream_set_state_callback(clicks.stream, on_click_stream_state, nullptr);
                pa_stream_set_write_callback(clicks.stream, on_click_write, nullptr);
                // A 50 ms buffer: more than a program asks for, so the clicks
                // do not make the sink run with a shorter buffer than it does
                // without them (the monitor gets what the sink renders ahead).
                pa_buffer_attr attr{};
                attr.maxlength = static_cast<uint32_t>(-1);
                attr.tlength = static_cast<uint32_t>(clicks.rate / 20 * sizeof(int16_t));
                attr.prebuf = attr.minreq = attr.fragsize = static_cast<uint32_t>(-1);
                const auto flags = static_cast<pa_stream_flags_t>(PA_STREAM_ADJUST_LATENCY | PA_STREAM_INTERPOLATE_TIMING |
                                                                  PA_STREAM_AUTO_TIMING_UPDATE);
                const char* sink = setup_in_use.sink.empty() ? nullptr : setup_in_use.sink.c_str();
                if (pa_stream_connect_playback(clicks.stream, sink, &attr, flags, nullptr, nullptr) < 0) return false;
            }
            const pa_stream_state_t ss = pa_stream_get_state(clicks.stream);
            if (ss == PA_STREAM_READY) return true;
            if (!PA_STREAM_IS_GOOD(ss)) return false;
        }
        pa_threaded_mainloop_wait(clicks.loop);
    }
    return false;
}

void clicks_close() {
    if (!clicks.loop) return;
    pa_threaded_mainloop_stop(clicks.loop);
    if (clicks.stream) {
        pa_stream_disconnect(clicks.stream);
        pa_stream_unref(clicks.stream);
    }
    pa_context_disconnect(clicks.context);
    pa_context_unref(clicks.context);
    pa_threaded_mainloop_free(clicks.loop);
    clicks = {};
}

void figures(std::vector<double> v, double& median, double& min, double& p99, double& max) {
    std::sort(v.begin(), v.end());
    median = quantile(v, 0.5);
    min = quantile(v, 0);
    p99 = quantile(v, 0.99);
    max = quantile(v, 1);
}

}  // namespace

listener_calibration listener_calibrate(int count, unsigned rate_hz) {
    listener_calibration result;
    if (!reading) return result;
    const unsigned wanted = rate_hz ? rate_hz : rate;
    if (clicks.loop && clicks.rate != wanted) clicks_close();
    result.click_rate_hz = wanted;
    if (!clicks.loop) {
        clicks = {};
        clicks.rate = wanted;
        clicks.loop = pa_threaded_mainloop_new();
        clicks.context = pa_context_new(pa_threaded_mainloop_get_api(clicks.loop), "pptb listener clicks");
        pa_context_set_state_callback(clicks.context, on_click_state, nullptr);
        pa_threaded_mainloop_lock(clicks.loop);
        const bool ok = pa_threaded_mainloop_start(clicks.loop) >= 0 &&
                        pa_context_connect(clicks.context, nullptr, PA_CONTEXT_NOAUTOSPAWN, nullptr) >= 0 && clicks_ready();
        pa_threaded_mainloop_unlock(clicks.loop);
        if (!ok) {
            std::fprintf(stderr, "listener: cannot play clicks\n");
            clicks_close();
            return result;
        }
    }
    timespec settle{0, 500000000};  // the stream's timing settles
    nanosleep(&settle, nullptr);
    std::vector<double> errors, interpolated;
    for (int k = 0; k < count; ++k) {
        listener_clear();
        pa_threaded_mainloop_lock(clicks.loop);
        clicks.reported.clear();
        clicks.interpolated_us = 0;
        // 20 to 30 ms after what is written: in the part still to be asked for.
        clicks.click_from = clicks.written + static_cast<int64_t>(clicks.rate) * (20 + k * 37 % 11) / 1000;
        pa_threaded_mainloop_unlock(clicks.loop);
        ++result.played;
        const uint64_t heard = next_detected(1000);
        timespec rest{0, (150 + k % 7 * 10) * 1000000L};  // the click ends; reports on it come in
        nanosleep(&rest, nullptr);
        pa_threaded_mainloop_lock(clicks.loop);
        std::vector<int64_t> reported = clicks.reported;
        const int64_t by_library = clicks.interpolated_us;
        clicks.click_from = -1;
        pa_threaded_mainloop_unlock(clicks.loop);
        if (!heard || reported.empty()) continue;
        // A report's time is taken just after its positions, never before:
        // the earliest is the truest.
        const double played = static_cast<double>(*std::min_element(reported.begin(), reported.end()));
        const double e = (static_cast<double>(heard) - played) / 1000.0;
        if (e < -40 || e > 60) continue;
        errors.push_back(e);
        if (by_library) interpolated.push_back((static_cast<double>(heard) - static_cast<double>(by_library)) / 1000.0);
    }
    // The clicks' stream stays on the sink, silent, until listener_stop():
    // what the sink's monitor gets ahead of the play depends on every
    // stream on the sink, so the listener hears with the streams it was
    // calibrated with.
    if (!setup_in_use.keep_clicks) clicks_close();
    result.heard = static_cast<int>(errors.size());
    if (!errors.empty()) {
        figures(errors, result.median_ms, result.min_ms, result.p99_ms, result.max_ms);
        delay_ms = result.median_ms;
    }
    if (!interpolated.empty())
        figures(interpolated, result.interpolated_median_ms, result.interpolated_min_ms, result.interpolated_p99_ms,
                result.interpolated_max_ms);
    listener_clear();
    return result;
}
