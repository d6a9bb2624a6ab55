// The tone's output straight to a PulseAudio server (PulseAudio itself, or
// PipeWire's PulseAudio service), when one runs. Unlike SDL's own driver,
// the server says when each written sample will be played out (its timing
// of the stream, which includes the sound card's latency), so the tone's
// changes are placed at the samples heard at their times.
//
// A stream of 44100 Hz mono with a short buffer; the server asks for
// samples from its own thread, and each write renders what is asked for.
#include "platform/backend.h"
#include "platform/posix/pipewire_cycle.h"
#include "platform/posix/pulse_output.h"
#include "platform/posix/sound_server.h"
#include "platform/posix/tone_schedule.h"

#include <pulse/pulseaudio.h>

#include <time.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <string>
#include <vector>

namespace {

constexpr uint32_t rate_hz = 44100;
// The server keeps about this much written ahead of what it plays (23 ms),
// asking for a quarter of it at a time: enough that a busy machine does not
// leave the stream empty. The buffer's length does not change when a tone is
// heard, only how long before that the change must be asked for.
constexpr uint32_t target_frames = 1024;
constexpr uint32_t request_frames = 256;

pa_threaded_mainloop* loop = nullptr;
pa_context* context = nullptr;
pa_stream* stream = nullptr;
std::string sink_name;
std::string server_name;
std::string server_label;  // "PulseAudio 16.1", "PipeWire 0.3.65"
// PipeWire's PulseAudio service counts the quantum it has just handed its
// graph as read, but not in the delay it reports (pipewire_cycle.h): there
// every report's origin is one cycle early, and the cycle is added.
bool on_pipewire = false;
cycle_steps cycle;
// The service asks for samples when a request's worth (256 frames) is
// missing: on a 48000 Hz graph that is every other cycle (235 of the
// stream's frames a cycle), and reports asked only after writes would never
// see a single cycle's step. So on PipeWire a report is also asked for
// every 2 ms.
constexpr pa_usec_t pipewire_report_us = 2000;
pa_time_event* report_timer = nullptr;
std::vector<int16_t> scratch;
uint64_t written_frames = 0;
uint64_t latency_us = 0;  // written ahead of what is played, at the last write
int underruns = 0;        // the stream ran empty (a gap in what was heard)
// A write was refused or the stream broke: what it was given is not heard,
// nor is anything after, so its frames no longer count what is heard.
std::atomic<bool> failed{false};

// The stream's sample clock: frame n of the stream is heard at
// origin_us + n / rate. The origin comes from the server's own reports of
// the stream's timing (pa_timing_info), asked for after every write: the
// frame at `read_index` had `sink_usec` to go before it was heard, which
// includes the sink's buffer and the stream's resampling on the way to it.
// The server takes those two in its audio thread and its `timestamp` just
// after, in its main thread: a report's origin is never early, and late by
// however long the main thread took to run (tens of microseconds on a
// quiet machine, milliseconds on a loaded one). So the earliest origin of
// the last 15 reports (about 90 ms) is the stream's. Nothing of it is
// estimated on the client: no transport time, no interpolation between
// reports. After the stream ran empty it plays on from a later time, and
// the clock starts afresh. (PipeWire's PulseAudio service stamps a report
// when it answers, after the cycle its positions are of: late, never early,
// once its cycle is counted.)
constexpr size_t origin_window = 15;
std::vector<int64_t> origins;
size_t origin_next = 0;
bool origin_known = false;
int64_t origin_us = 0;
bool timing_asked = false;
// A frame whose time is asked for (a tone's onset) is timed by the report
// in which the sink had taken it, with the clock as it was then: the
// reports of the last second are kept. When the stream ran empty between
// the report before and that one, the frame was taken before it ran empty
// (on the clock from before), unless a report while it stood empty showed
// the frame still waiting (then it plays on the new clock).
struct report_mark {
    int64_t read_frames;
    int64_t origin_us;   // the clock after this report (0: none yet)
    bool playing;
    bool emptied_before; // the stream ran empty since the report before
};
std::vector<report_mark> marks(256);
size_t marks_count = 0;  // ever made; the last min(count, size) are kept
bool emptied_since_report = false;
bool watching = false;
bool watched_known = false;
uint64_t watched_frame = 0;
uint64_t watched_heard_us = 0;

int64_t frames_us(int64_t frames) { return frames * 1000000 / static_cast<int64_t>(rate_hz); }

const report_mark& mark_at(size_t n) { return marks[n % marks.size()]; }

// The clock of the last playing report before mark n, 0 when none is kept.
int64_t clock_before(size_t n) {
    const size_t first = marks_count > marks.size() ? marks_count - marks.size() : 0;
    while (n > first) {
        --n;
        if (mark_at(n).playing && mark_at(n).origin_us) return mark_at(n).origin_us;
    }
    return 0;
}

// Times the watched frame from the kept reports, when one shows it taken.
void time_watched_frame() {
    if (!watching) return;
    const size_t first = marks_count > marks.size() ? marks_count - marks.size() : 0;
    for (size_t n = first; n < marks_count; ++n) {
        const report_mark& m = mark_at(n);
        if (m.read_frames <= static_cast<int64_t>(watched_frame)) continue;
        int64_t clock = m.origin_us;
        const bool waited = n > first && !mark_at(n - 1).playing && mark_at(n - 1).read_frames <= static_cast<int64_t>(watched_frame);
        if (!m.playing || (m.emptied_before && !waited)) clock = clock_before(n);
        if (!clock) clock = origin_us;
        watched_heard_us = static_cast<uint64_t>(std::max<int64_t>(clock + frames_us(static_cast<int64_t>(watched_frame)), 0));
        watching = false;
        watched_known = true;
        return;
    }
}

// For comparison: how far the origin that the library's latency gives
// (pa_stream_get_latency at the write: the last report, interpolated, with
// its estimate of the transport time) is from the server's reports.
std::vector<int64_t> library_gaps(4096);
size_t library_gap_next = 0;

void add_origin(int64_t estimate_us) {
    if (origins.size() < origin_window) {
        origins.push_back(estimate_us);
    } else {
        origins[origin_next] = estimate_us;
        origin_next = (origin_next + 1) % origin_window;
    }
    origin_us = *std::min_element(origins.begin(), origins.end());
    origin_known = true;
}

// The server's time (its reports are on the wall clock) on the program's
// clock.
int64_t wall_to_program_us() {
    timespec wall{};
    clock_gettime(CLOCK_REALTIME, &wall);
    const int64_t wall_us = static_cast<int64_t>(wall.tv_sec) * 1000000 + wall.tv_nsec / 1000;
    return static_cast<int64_t>(backend_now_us()) - wall_us;
}

void on_timing(pa_stream* s, int success, void*) {
    timing_asked = false;
    const pa_timing_info* info = success ? pa_stream_get_timing_info(s) : nullptr;
    if (!info || info->read_index_corrupt || !info->synchronized_clocks) return;
    const int64_t read_frames = info->read_index / static_cast<int64_t>(sizeof(int16_t));
    // While the stream does not play (it stands empty, to be filled again)
    // its read index stands still: no clock in that.
    if (info->playing) {
        const int64_t at_us = static_cast<int64_t>(info->timestamp.tv_sec) * 1000000 + info->timestamp.tv_usec + wall_to_program_us();
        if (on_pipewire) cycle_steps_add(cycle, read_frames);
        const int64_t handed = on_pipewire ? cycle_steps_frames(cycle) : 0;
        // On PipeWire a report is a clock only once the cycle is known.
        if (!on_pipewire || handed > 0)
            add_origin(at_us + static_cast<int64_t>(info->sink_usec) + frames_us(handed) - frames_us(read_frames));
    }
    marks[marks_count % marks.size()] = {read_frames, info->playing && origin_known ? origin_us : 0, info->playing != 0,
                                         emptied_since_report};
    ++marks_count;
    emptied_since_report = false;
    time_watched_frame();
}

int64_t stream_latency_us() {
    pa_usec_t usec = 0;
    int negative = 0;
    if (pa_stream_get_latency(stream, &usec, &negative) < 0) return 0;
    return negative ? -static_cast<int64_t>(usec) : static_cast<int64_t>(usec);
}

void ask_timing(pa_stream* s) {
    if (timing_asked) return;
    if (pa_operation* op = pa_stream_update_timing_info(s, on_timing, nullptr)) {
        timing_asked = true;
        pa_operation_unref(op);
    }
}

void on_report_timer(pa_mainloop_api* api, pa_time_event* e, const struct timeval*, void*) {
    if (stream && !failed) ask_timing(stream);
    struct timeval next{};
    pa_timeval_add(pa_gettimeofday(&next), pipewire_report_us);
    api->time_restart(e, &next);
}

void on_write(pa_stream* s, size_t bytes, void*) {
    if (failed) return;
    const size_t frames = bytes / sizeof(int16_t);
    if (scratch.size() < frames) scratch.resize(frames);
    const int64_t written_us = frames_us(static_cast<int64_t>(written_frames));
    // Before the server's first report: what is written now is played when
    // everything written before has been, the library's latency from now.
    const int64_t ahead = stream_latency_us();
    latency_us = static_cast<uint64_t>(std::max<int64_t>(ahead, 0));
    const int64_t by_library = static_cast<int64_t>(backend_now_us()) + std::max<int64_t>(ahead, 0) - written_us;
    const int64_t origin = origin_known ? origin_us : by_library;
    if (origin_known) {
        library_gaps[library_gap_next % library_gaps.size()] = by_library - origin_us;
        ++library_gap_next;
    }
    const auto first_heard = static_cast<uint64_t>(std::max<int64_t>(origin + written_us, 0));
    tone_schedule_render(scratch.data(), static_cast<int>(frames), rate_hz, first_heard, written_frames);
    if (pa_stream_write(s, scratch.data(), frames * sizeof(int16_t), nullptr, 0, PA_SEEK_RELATIVE) < 0) {
        failed = true;
        return;
    }
    written_frames += frames;
    ask_timing(s);
}

// After running empty the stream plays on from a later time: its sample
// clock starts afresh with the next report.
void on_underflow(pa_stream*, void*) {
    ++underruns;
    emptied_since_report = true;
    origins.clear();
    origin_next = 0;
    origin_known = false;
}

void on_context_state(pa_context*, void*) { pa_threaded_mainloop_signal(loop, 0); }
void on_stream_state(pa_stream* s, void*) {
    if (!PA_STREAM_IS_GOOD(pa_stream_get_state(s))) failed = true;
    pa_threaded_mainloop_signal(loop, 0);
}

void on_server_info(pa_context*, const pa_server_info* info, void*) {
    if (info) {
        const std::string name = info->server_name ? info->server_name : "";
        const std::string version = info->server_version ? info->server_version : "";
        server_name = name + " " + version;
        server_label = sound_server_label(name, version);
        on_pipewire = sound_server_is_pipewire(name);
    }
    pa_threaded_mainloop_signal(loop, 0);
}

// A server that does not answer within this time is taken as none.
constexpr pa_usec_t answer_limit_us = 2000000;
bool gave_up = false;

void on_give_up(pa_mainloop_api*, pa_time_event*, const struct timeval*, void*) {
    gave_up = true;
    pa_threaded_mainloop_signal(loop, 0);
}

// With the mainloop locked: waits until the context is ready.
bool context_ready() {
    for (;;) {
        const pa_context_state_t st = pa_context_get_state(context);
        if (st == PA_CONTEXT_READY) return true;
        if (!PA_CONTEXT_IS_GOOD(st) || gave_up) return false;
        pa_threaded_mainloop_wait(loop);
    }
}

bool stream_ready() {
    for (;;) {
        const pa_stream_state_t st = pa_stream_get_state(stream);
        if (st == PA_STREAM_READY) return true;
        if (!PA_STREAM_IS_GOOD(st) || gave_up) return false;
        pa_threaded_mainloop_wait(loop);
    }
}

bool connect_and_start() {
    if (pa_context_connect(context, nullptr, PA_CONTEXT_NOAUTOSPAWN, nullptr) < 0 || !context_ready()) return false;
    if (pa_operation* op = pa_context_get_server_info(context, on_server_info, nullptr)) {
        while (pa_operation_get_state(op) == PA_OPERATION_RUNNING && !gave_up) pa_threaded_mainloop_wait(loop);
        pa_operation_unref(op);
    }
    const pa_sample_spec spec{PA_SAMPLE_S16LE, rate_hz, 1};
    stream = pa_stream_new(context, "pptb tone", &spec, nullptr);
    if (!stream) return false;
    pa_stream_set_state_callback(stream, on_stream_state, nullptr);
    pa_stream_set_write_callback(stream, on_write, nullptr);
    pa_stream_set_underflow_callback(stream, on_underflow, nullptr);
    pa_buffer_attr attr{};
    attr.maxlength = static_cast<uint32_t>(-1);
    attr.tlength = target_frames * sizeof(int16_t);
    attr.minreq = request_frames * sizeof(int16_t);
    // Playback starts with the first request written (the server asks for
    // less than a whole buffer at first).
    attr.prebuf = request_frames * sizeof(int16_t);
    attr.fragsize = static_cast<uint32_t>(-1);
    const auto flags = static_cast<pa_stream_flags_t>(PA_STREAM_ADJUST_LATENCY | PA_STREAM_INTERPOLATE_TIMING |
                                                      PA_STREAM_AUTO_TIMING_UPDATE);
    if (pa_stream_connect_playback(stream, nullptr, &attr, flags, nullptr, nullptr) < 0 || !stream_ready()) return false;
    if (const char* name = pa_stream_get_device_name(stream)) sink_name = name;
    if (on_pipewire) {
        pa_mainloop_api* api = pa_threaded_mainloop_get_api(loop);
        struct timeval first{};
        pa_timeval_add(pa_gettimeofday(&first), pipewire_report_us);
        report_timer = api->time_new(api, &first, on_report_timer, nullptr);
    }
    return true;
}

bool connect_stream() {
    gave_up = false;
    pa_mainloop_api* api = pa_threaded_mainloop_get_api(loop);
    struct timeval limit{};
    pa_timeval_add(pa_gettimeofday(&limit), answer_limit_us);
    pa_time_event* timer = api->time_new(api, &limit, on_give_up, nullptr);
    const bool ok = connect_and_start();
    api->time_free(timer);
    return ok;
}

}  // namespace

bool pulse_output_open() {
    if (loop) return true;
    loop = pa_threaded_mainloop_new();
    if (!loop) return false;
    context = pa_context_new(pa_threaded_mainloop_get_api(loop), "pptb");
    if (!context) {
        pulse_output_close();
        return false;
    }
    pa_context_set_state_callback(context, on_context_state, nullptr);
    pa_threaded_mainloop_lock(loop);
    bool ok = pa_threaded_mainloop_start(loop) >= 0 && connect_stream();
    pa_threaded_mainloop_unlock(loop);
    if (!ok) pulse_output_close();
    return ok;
}

void pulse_output_close() {
    if (!loop) return;
    pa_threaded_mainloop_stop(loop);
    if (report_timer) {
        pa_mainloop_api* api = pa_threaded_mainloop_get_api(loop);
        api->time_free(report_timer);
        report_timer = nullptr;
    }
    if (stream) {
        pa_stream_disconnect(stream);
        pa_stream_unref(stream);
        stream = nullptr;
    }
    if (context) {
        pa_context_disconnect(context);
        pa_context_unref(context);
        context = nullptr;
    }
    pa_threaded_mainloop_free(loop);
    loop = nullptr;
    written_frames = 0;
    origins.clear();
    origin_next = 0;
    origin_known = false;
    timing_asked = false;
    watching = watched_known = false;
    marks_count = 0;
    emptied_since_report = false;
    latency_us = 0;
    underruns = 0;
    failed = false;
    sink_name.clear();
    server_name.clear();
    server_label.clear();
    on_pipewire = false;
    cycle = {};
}

bool pulse_output_is_open() { return loop != nullptr; }
bool pulse_output_failed() { return loop != nullptr && failed; }
int pulse_output_rate_hz() { return loop ? static_cast<int>(rate_hz) : 0; }
int pulse_output_buffer_frames() { return loop ? static_cast<int>(target_frames) : 0; }

uint64_t pulse_output_latency_us() {
    if (!loop) return 0;
    pa_threaded_mainloop_lock(loop);
    const uint64_t l = latency_us;
    pa_threaded_mainloop_unlock(loop);
    return l;
}

int pulse_output_underruns() {
    if (!loop) return 0;
    pa_threaded_mainloop_lock(loop);
    const int n = underruns;
    pa_threaded_mainloop_unlock(loop);
    return n;
}

void pulse_output_watch_frame(uint64_t frame) {
    if (!loop) return;
    pa_threaded_mainloop_lock(loop);
    watching = true;
    watched_known = false;
    watched_frame = frame;
    time_watched_frame();
    pa_threaded_mainloop_unlock(loop);
}

bool pulse_output_watched_heard(uint64_t& heard_us) {
    if (!loop) return false;
    pa_threaded_mainloop_lock(loop);
    const bool known = watched_known;
    heard_us = watched_heard_us;
    pa_threaded_mainloop_unlock(loop);
    return known;
}

std::vector<int64_t> pulse_output_library_gaps_us() {
    std::vector<int64_t> gaps;
    if (!loop) return gaps;
    pa_threaded_mainloop_lock(loop);
    const size_t n = std::min(library_gap_next, library_gaps.size());
    gaps.assign(library_gaps.begin(), library_gaps.begin() + static_cast<long>(n));
    library_gap_next = 0;
    pa_threaded_mainloop_unlock(loop);
    return gaps;
}

std::string pulse_output_sink() { return loop ? sink_name : ""; }

#ifdef PPTB_BENCH_HOOKS
void pulse_output_hold_us(uint64_t us) {
    if (!loop) return;
    pa_threaded_mainloop_lock(loop);  // its callbacks run with the lock held
    const uint64_t end = backend_now_us() + us;
    timespec pause{0, 100000};
    while (backend_now_us() < end) nanosleep(&pause, nullptr);
    pa_threaded_mainloop_unlock(loop);
}
#endif

std::string pulse_output_server() { return loop ? server_label : ""; }

std::string pulse_output_description() {
    if (!loop) return "";
    char text[200];
    std::snprintf(text, sizeof text, "%s, sink %s, %u samples at %u Hz", server_name.c_str(), sink_name.c_str(),
                  target_frames, rate_hz);
    return text;
}
