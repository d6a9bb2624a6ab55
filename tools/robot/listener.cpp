#include "listener.h"

#include <pthread.h>
#include <pulse/pulseaudio.h>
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
// A frame is placed on the sink's clock by the reports of the last 40 ms:
// the null sink's clock drifts against CLOCK_MONOTONIC by up to 2.4 ms a
// second, so an older report would put it up to 0.1 ms off.
constexpr int64_t recent_reports_us = 40000;

uint64_t now_us() {
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return static_cast<uint64_t>(ts.tv_sec) * 1000000u + static_cast<uint64_t>(ts.tv_nsec) / 1000u;
}

// The server's reports are on the wall clock; the listener's times on
// CLOCK_MONOTONIC.
int64_t wall_to_monotonic_us() {
    timespec wall{}, mono{};
    clock_gettime(CLOCK_REALTIME, &wall);
    clock_gettime(CLOCK_MONOTONIC, &mono);
    return (static_cast<int64_t>(mono.tv_sec) - wall.tv_sec) * 1000000 + (mono.tv_nsec - wall.tv_nsec) / 1000;
}

int64_t report_time_us(const pa_timing_info& info) {
    return static_cast<int64_t>(info.timestamp.tv_sec) * 1000000 + info.timestamp.tv_usec + wall_to_monotonic_us();
}

listener_setup setup_in_use;
std::atomic<unsigned> rate{0};
std::atomic<bool> reading{false};
std::atomic<bool> realtime{false};

std::mutex heard_mutex;
std::condition_variable heard_cv;
std::deque<uint64_t> onsets;  // on the sink's clock (µs, CLOCK_MONOTONIC)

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

// Starts a mainloop's thread at real-time priority where that is allowed
// (`got` says whether it was): the thread takes the calling thread's
// priority when it is started, so the caller has it for the time of the
// call. The recording's thread and the clicks' thread both run so: a
// clicks' stream that runs empty (its writer, or more often the sound
// server, held up by a load) leaves that click unjudged.
bool start_realtime(pa_threaded_mainloop* loop, bool& got) {
    int policy = 0;
    sched_param old{};
    pthread_getschedparam(pthread_self(), &policy, &old);
    got = take_realtime();
    const bool started = pa_threaded_mainloop_start(loop) >= 0;
    pthread_setschedparam(pthread_self(), policy, &old);
    return started;
}

// ---- the server's reports as a clock ----

// One report's clock: frame n of the stream is heard (played, for the
// clicks; played by the sink the monitor belongs to, for the recording) at
// origin_us + n / rate. The server takes a report's positions and
// latencies in its audio thread and its `timestamp` just after, in its
// main thread: a report is never early, and late by however long the main
// thread took. So of the recent reports the earliest origin is the clock.
struct report_clock {
    struct estimate {
        int64_t at_us;      // when the report was made
        int64_t origin_us;
    };
    std::deque<estimate> recent;
    void add(int64_t at_us, int64_t origin_us) {
        recent.push_back({at_us, origin_us});
        while (recent.size() > 3 && recent.back().at_us - recent.front().at_us > recent_reports_us) recent.pop_front();
    }
    bool known() const { return !recent.empty(); }
    int64_t origin() const {
        int64_t o = recent.front().origin_us;
        for (const estimate& e : recent) o = std::min(o, e.origin_us);
        return o;
    }
    void clear() { recent.clear(); }
};

int64_t frames_us(int64_t frames, unsigned at_rate) { return frames * 1000000 / static_cast<int64_t>(at_rate); }

// ---- the recording ----

// The source recorded as the server sends it: no latency, no fragment size
// asked for, so the sink runs with the buffers of the streams that play on
// it (the program's, as on a station). Each frame is placed by the record
// stream's timing reports: at a report's `timestamp` the frame at the
// server's `write_index` was the last the monitor had got, and the sink
// plays it `sink_usec` (what the sink has rendered ahead) less
// `source_usec` (what was on its way from the sink to the stream) later.
// The report's `read_index` is where the listener had read to (the server
// counts what it sent, the library takes off what it holds), which ties
// the server's positions to the frames the listener counts. Nothing is
// timed by when it arrives: a null sink's monitor gets a whole block when
// the block's first frame is due, so a frame may arrive up to a block
// early, and the block is as long as the shortest latency a stream on the
// sink asks for.
//
// What the reports leave out: the monitor's source output holds back what
// the sink has rendered but may still replace by a rewind (PulseAudio's
// delay queue, up to the sink's latency at each push), and passes it on
// with the next block. That hold-back is in no record report: it is only
// in the stream's own information (`buffer_usec`, with what the server has
// not yet sent). Usually it is 0, but once a rewind has moved the sink's
// rendering against its timer (a stream through ALSA's PulseAudio plugin
// joining the sink does) it stays at 0.2 to 2.7 ms for seconds: the last
// frame the monitor had is that much older than `sink_usec` says. So the
// stream's information is asked for after every read too, and the least
// hold-back of the last 40 ms (what was not yet sent only adds to it) is
// taken off. On PipeWire it reads 0.
// One answer of the recording's information: when it came, and what the
// monitor held back then (µs).
struct held_answer {
    int64_t at_us;
    int64_t held_us;
};

struct recording {
    pa_threaded_mainloop* loop = nullptr;
    pa_context* context = nullptr;
    pa_stream* stream = nullptr;
    int64_t frames_read = 0;
    uint32_t quiet = 0;                // frames of quiet before the next one
    std::vector<int64_t> waiting;      // onsets (frames) to be placed by the next report
    std::vector<int64_t> placing;      // onsets to be placed by the report asked for
    report_clock clock;
    bool asked = false;
    std::deque<held_answer> held;
    bool asked_held = false;
    uint64_t end_us = 0;               // the time limit
    bool stopped = false;              // failed or at its limit
};
recording rec;

// What the monitor holds back now (µs): the least of the recent answers;
// -1 before the first.
int64_t held_back_us() {
    if (rec.held.empty()) return -1;
    int64_t h = rec.held.front().held_us;
    for (const held_answer& a : rec.held) h = std::min(h, a.held_us);
    return h;
}

void on_record_held(pa_context*, const pa_source_output_info* info, int eol, void*) {
    if (eol || !info) {
        rec.asked_held = false;
        return;
    }
    const int64_t at = static_cast<int64_t>(now_us());
    rec.held.push_back({at, static_cast<int64_t>(info->buffer_usec)});
    while (rec.held.size() > 3 && rec.held.back().at_us - rec.held.front().at_us > recent_reports_us) rec.held.pop_front();
}

void ask_record_held(pa_stream* s) {
    if (rec.asked_held) return;
    if (pa_operation* op = pa_context_get_source_output_info(rec.context, pa_stream_get_index(s), on_record_held, nullptr)) {
        rec.asked_held = true;
        pa_operation_unref(op);
    }
}

void on_record_timing(pa_stream* s, int success, void*);

void ask_record_timing(pa_stream* s) {
    if (rec.asked) return;
    if (pa_operation* op = pa_stream_update_timing_info(s, on_record_timing, nullptr)) {
        rec.asked = true;
        // What was heard before the question is placed by its answer.
        rec.placing.insert(rec.placing.end(), rec.waiting.begin(), rec.waiting.end());
        rec.waiting.clear();
        pa_operation_unref(op);
    }
}

void on_record_timing(pa_stream* s, int success, void*) {
    rec.asked = false;
    const pa_timing_info* info = success ? pa_stream_get_timing_info(s) : nullptr;
    const unsigned r = rate;
    const int64_t held = held_back_us();
    if (info && !info->read_index_corrupt && !info->write_index_corrupt && held >= 0) {
        const int64_t frame_bytes = static_cast<int64_t>(sizeof(int16_t));
        // The last frame the monitor had got, in the listener's count.
        const int64_t last = rec.frames_read + (info->write_index - info->read_index) / frame_bytes;
        const int64_t heard_us = report_time_us(*info) + static_cast<int64_t>(info->sink_usec) -
                                 static_cast<int64_t>(info->source_usec) - held;
        rec.clock.add(report_time_us(*info), heard_us - frames_us(last, r));
    }
    if (rec.clock.known() && !rec.placing.empty()) {
        const int64_t origin = rec.clock.origin();
        {
            std::lock_guard<std::mutex> lock(heard_mutex);
            for (const int64_t f : rec.placing) onsets.push_back(static_cast<uint64_t>(origin + frames_us(f, r)));
        }
        rec.placing.clear();
        heard_cv.notify_all();
    }
    if (!rec.waiting.empty()) ask_record_timing(s);
}

void on_record_read(pa_stream* s, size_t, void*) {
    const unsigned r = rate;
    const uint32_t quiet_needed = r * quiet_before_onset_ms / 1000;
    while (pa_stream_readable_size(s) > 0) {
        const void* data = nullptr;
        size_t bytes = 0;
        if (pa_stream_peek(s, &data, &bytes) < 0 || bytes == 0) break;
        const size_t frames = bytes / sizeof(int16_t);
        for (size_t i = 0; i < frames; ++i) {
            int16_t v = 0;  // a hole in the recording is quiet
            if (data) std::memcpy(&v, static_cast<const uint8_t*>(data) + i * sizeof(int16_t), sizeof v);
            if (v < loud && v > -loud) {
                if (rec.quiet < quiet_needed) ++rec.quiet;
                continue;
            }
            if (rec.quiet >= quiet_needed) rec.waiting.push_back(rec.frames_read + static_cast<int64_t>(i));
            rec.quiet = 0;
        }
        rec.frames_read += static_cast<int64_t>(frames);
        pa_stream_drop(s);
    }
    // A report after every read: the clock is never older than the
    // reads, and what was heard is placed by the next answer.
    ask_record_held(s);
    ask_record_timing(s);
    if (now_us() >= rec.end_us && !rec.stopped) {
        rec.stopped = true;
        pa_stream_cork(s, 1, nullptr, nullptr);
        reading = false;
    }
}

void on_record_context_state(pa_context*, void*) { pa_threaded_mainloop_signal(rec.loop, 0); }
void on_record_stream_state(pa_stream* s, void*) {
    if (!PA_STREAM_IS_GOOD(pa_stream_get_state(s))) reading = false;
    pa_threaded_mainloop_signal(rec.loop, 0);
}

struct rate_query {
    unsigned rate = 0;
    bool done = false;
};

void on_source_info(pa_context*, const pa_source_info* info, int eol, void* data) {
    auto* q = static_cast<rate_query*>(data);
    if (eol || !info) {
        q->done = true;
    } else {
        q->rate = info->sample_spec.rate;
    }
    pa_threaded_mainloop_signal(rec.loop, 0);
}

// With the mainloop locked: connects, finds the source's rate and starts
// recording at it; false with a line when it cannot.
bool recording_open(const std::string& source) {
    const uint64_t limit = now_us() + 3000000;
    if (pa_context_connect(rec.context, nullptr, PA_CONTEXT_NOAUTOSPAWN, nullptr) < 0) {
        std::fprintf(stderr, "listener: no PulseAudio server\n");
        return false;
    }
    while (pa_context_get_state(rec.context) != PA_CONTEXT_READY) {
        if (!PA_CONTEXT_IS_GOOD(pa_context_get_state(rec.context)) || now_us() > limit) {
            std::fprintf(stderr, "listener: cannot connect to the PulseAudio server\n");
            return false;
        }
        pa_threaded_mainloop_wait(rec.loop);
    }
    rate_query q;
    if (pa_operation* op = pa_context_get_source_info_by_name(rec.context, source.c_str(), on_source_info, &q)) {
        while (!q.done && now_us() < limit) pa_threaded_mainloop_wait(rec.loop);
        pa_operation_unref(op);
    }
    if (q.rate == 0) {
        std::fprintf(stderr, "listener: no source %s\n", source.c_str());
        return false;
    }
    rate = q.rate;
    const pa_sample_spec spec{PA_SAMPLE_S16LE, q.rate, 1};
    rec.stream = pa_stream_new(rec.context, "listener", &spec, nullptr);
    if (!rec.stream) return false;
    pa_stream_set_state_callback(rec.stream, on_record_stream_state, nullptr);
    pa_stream_set_read_callback(rec.stream, on_record_read, nullptr);
    // Fragments of the program's requests (256 frames at 44100 Hz): no
    // latency asked of the source, so PulseAudio's sink keeps the buffer
    // of the streams that play on it; PipeWire's graph runs at the
    // shortest period any stream asks for, and the program's stream asks
    // for this one. Without a size PipeWire sends what it has recorded
    // about once a second.
    pa_buffer_attr attr{};
    attr.maxlength = attr.tlength = attr.prebuf = attr.minreq = static_cast<uint32_t>(-1);
    attr.fragsize = static_cast<uint32_t>(static_cast<uint64_t>(256) * q.rate / 44100 * sizeof(int16_t));
    const auto flags = static_cast<pa_stream_flags_t>(PA_STREAM_AUTO_TIMING_UPDATE);
    if (pa_stream_connect_record(rec.stream, source.c_str(), &attr, flags) < 0) {
        std::fprintf(stderr, "listener: cannot record %s\n", source.c_str());
        return false;
    }
    for (;;) {
        const pa_stream_state_t st = pa_stream_get_state(rec.stream);
        if (st == PA_STREAM_READY) return true;
        if (!PA_STREAM_IS_GOOD(st) || now_us() > limit) {
            std::fprintf(stderr, "listener: cannot record %s\n", source.c_str());
            return false;
        }
        pa_threaded_mainloop_wait(rec.loop);
    }
}

void recording_close() {
    if (!rec.loop) return;
    pa_threaded_mainloop_stop(rec.loop);
    if (rec.stream) {
        pa_stream_disconnect(rec.stream);
        pa_stream_unref(rec.stream);
    }
    pa_context_disconnect(rec.context);
    pa_context_unref(rec.context);
    pa_threaded_mainloop_free(rec.loop);
    rec = {};
}

uint64_t next_detected(int limit_ms) {
    std::unique_lock<std::mutex> lock(heard_mutex);
    if (!heard_cv.wait_for(lock, std::chrono::milliseconds(limit_ms), [] { return !onsets.empty(); })) return 0;
    const uint64_t t = onsets.front();
    onsets.pop_front();
    return t;
}

void clicks_close();

}  // namespace

bool listener_start(const listener_setup& setup) {
    if (rec.loop) return true;
    setup_in_use = setup;
    rec = {};
    rec.end_us = now_us() + static_cast<uint64_t>(setup.limit_s) * 1000000u;
    rec.loop = pa_threaded_mainloop_new();
    rec.context = pa_context_new(pa_threaded_mainloop_get_api(rec.loop), "pptb listener");
    pa_context_set_state_callback(rec.context, on_record_context_state, nullptr);
    bool got = false;
    const bool started = start_realtime(rec.loop, got);
    realtime = got;
    if (!started) {
        recording_close();
        return false;
    }
    pa_threaded_mainloop_lock(rec.loop);
    listener_clear();
    reading = true;
    const bool ok = recording_open(setup.source);
    pa_threaded_mainloop_unlock(rec.loop);
    if (!ok) {
        reading = false;
        recording_close();
        rate = 0;
        return false;
    }
    // A program that ends through exit() (as Xlib ends it when its X server
    // goes away) stops the recording first, not under its running thread.
    static const bool stopped_at_exit = std::atexit(listener_stop) == 0;
    (void)stopped_at_exit;
    return true;
}

void listener_stop() {
    clicks_close();
    recording_close();
    reading = false;
    rate = 0;
}

unsigned listener_rate_hz() { return rate; }
bool listener_realtime() { return realtime; }
bool listener_take_realtime() { return take_realtime(); }
double listener_delay_ms() { return 0; }

void listener_clear() {
    std::lock_guard<std::mutex> lock(heard_mutex);
    onsets.clear();
}

uint64_t listener_next_onset(int limit_ms) { return next_detected(limit_ms); }

// ---- the reference clicks ----

namespace {

// A playback stream of its own with the program's buffer (1024 frames,
// asked for a quarter at a time): silence, and now and then a
// click of 20 ms of 1000 Hz. Each click's play time comes from this
// stream's own timing reports, as the program times its tone: at a
// report's `timestamp` the frame at `read_index` had `sink_usec` to go; of
// the reports made within 40 ms of the click's play, the earliest. For
// comparison, also from the library's latency at the write
// (pa_stream_get_latency, interpolated between reports).
struct click_stream {
    pa_threaded_mainloop* loop = nullptr;
    pa_context* context = nullptr;
    pa_stream* stream = nullptr;
    unsigned rate = 0;
    int64_t written = 0;             // frames
    int64_t click_from = -1;         // frame of the next click's onset
    std::vector<report_clock::estimate> reported;  // its play time by each report
    int64_t interpolated_us = 0;     // by the library's latency at its write
    bool emptied = false;            // the stream ran empty since the click was set
    bool asked = false;
};
click_stream clicks;

void on_click_timing(pa_stream* s, int success, void*) {
    clicks.asked = false;
    const pa_timing_info* info = success ? pa_stream_get_timing_info(s) : nullptr;
    if (!info || !info->playing || info->read_index_corrupt || clicks.click_from < 0) return;
    const int64_t read_frames = info->read_index / static_cast<int64_t>(sizeof(int16_t));
    const int64_t at = report_time_us(*info);
    clicks.reported.push_back(
        {at, at + static_cast<int64_t>(info->sink_usec) + frames_us(clicks.click_from - read_frames, clicks.rate)});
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
                                     frames_us(clicks.click_from - clicks.written, clicks.rate);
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

void on_click_underflow(pa_stream*, void*) { clicks.emptied = true; }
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
                pa_stream_set_underflow_callback(clicks.stream, on_click_underflow, nullptr);
                // The program's buffer and requests in frames (src/platform/
                // posix/pulse_output.cpp), at the clicks' own rate. At the
                // sink's rate that is where this stream's reports are
                // exact: with requests of a length that is no whole number
                // of 256 frames at the sink's rate (278 frames at 48000 Hz,
                // or 256 at 44100 Hz resampled to 48000) the reports put a
                // click 0.2 to 0.25 ms before the sink plays it, whatever
                // else plays on the sink.
                pa_buffer_attr attr{};
                attr.maxlength = static_cast<uint32_t>(-1);
                attr.tlength = 1024 * sizeof(int16_t);
                attr.minreq = attr.prebuf = 256 * sizeof(int16_t);
                attr.fragsize = static_cast<uint32_t>(-1);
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
    const unsigned wanted = rate_hz ? rate_hz : rate.load();
    if (clicks.loop && clicks.rate != wanted) clicks_close();
    result.click_rate_hz = wanted;
    if (!clicks.loop) {
        clicks = {};
        clicks.rate = wanted;
        clicks.loop = pa_threaded_mainloop_new();
        clicks.context = pa_context_new(pa_threaded_mainloop_get_api(clicks.loop), "pptb listener clicks");
        pa_context_set_state_callback(clicks.context, on_click_state, nullptr);
        pa_threaded_mainloop_lock(clicks.loop);
        bool got = false;
        const bool ok = start_realtime(clicks.loop, got) &&
                        pa_context_connect(clicks.context, nullptr, PA_CONTEXT_NOAUTOSPAWN, nullptr) >= 0 && clicks_ready();
        pa_threaded_mainloop_unlock(clicks.loop);
        if (!ok) {
            std::fprintf(stderr, "listener: cannot play clicks\n");
            clicks_close();
            return result;
        }
        // A sink that was idle has rendered far ahead (up to 2 s on a null
        // sink): the clicks wait until their reports say it plays with the
        // short buffer (at most 3 s), and 200 ms more.
        for (int i = 0; i < 300; ++i) {
            pa_threaded_mainloop_lock(clicks.loop);
            const pa_timing_info* info = pa_stream_get_timing_info(clicks.stream);
            const bool short_buffer = info && info->playing && info->sink_usec < 50000;
            pa_threaded_mainloop_unlock(clicks.loop);
            if (short_buffer) break;
            timespec pause{0, 10000000};
            nanosleep(&pause, nullptr);
        }
        timespec settle{0, 200000000};
        nanosleep(&settle, nullptr);
    }
    std::vector<double> errors, interpolated;
    for (int k = 0; k < count; ++k) {
        listener_clear();
        pa_threaded_mainloop_lock(clicks.loop);
        clicks.reported.clear();
        clicks.interpolated_us = 0;
        clicks.emptied = false;
        // 30 to 40 ms after what is written: in the part still to be asked for.
        clicks.click_from = clicks.written + static_cast<int64_t>(clicks.rate) * (30 + k * 37 % 11) / 1000;
        pa_threaded_mainloop_unlock(clicks.loop);
        ++result.played;
        const uint64_t heard = next_detected(1000);
        timespec rest{0, (150 + k % 7 * 10) * 1000000L};  // the click ends; reports on it come in
        nanosleep(&rest, nullptr);
        pa_threaded_mainloop_lock(clicks.loop);
        const std::vector<report_clock::estimate> reported = clicks.reported;
        const int64_t by_library = clicks.interpolated_us;
        const bool emptied = clicks.emptied;
        clicks.click_from = -1;
        pa_threaded_mainloop_unlock(clicks.loop);
        if (!heard || emptied) continue;
        // The reports near the click's play: the sink's clock drifts.
        int64_t played = 0;
        for (const report_clock::estimate& e : reported) {
            if (e.origin_us - e.at_us > recent_reports_us || e.at_us - e.origin_us > recent_reports_us) continue;
            if (!played || e.origin_us < played) played = e.origin_us;
        }
        if (!played) continue;
        const double e = (static_cast<double>(heard) - static_cast<double>(played)) / 1000.0;
        if (e < -40 || e > 60) continue;
        errors.push_back(e);
        if (by_library) interpolated.push_back((static_cast<double>(heard) - static_cast<double>(by_library)) / 1000.0);
    }
    if (!setup_in_use.keep_clicks) clicks_close();
    result.heard = static_cast<int>(errors.size());
    if (!errors.empty()) figures(errors, result.median_ms, result.min_ms, result.p99_ms, result.max_ms);
    if (!interpolated.empty())
        figures(interpolated, result.interpolated_median_ms, result.interpolated_min_ms, result.interpolated_p99_ms,
                result.interpolated_max_ms);
    listener_clear();
    return result;
}
