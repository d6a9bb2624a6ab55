// The tone's output straight to a PulseAudio server (PulseAudio itself, or
// PipeWire's PulseAudio service), when one runs. Unlike SDL's own driver,
// the server says when each written sample will be played out (its timing
// of the stream, which includes the sound card's latency), so the tone's
// changes are placed at the samples heard at their times.
//
// A stream of 44100 Hz mono with a short buffer; the server asks for
// samples from its own thread, and each write renders what is asked for.
#include "platform/backend.h"
#include "platform/posix/pulse_output.h"
#include "platform/posix/tone_schedule.h"

#include <pulse/pulseaudio.h>

#include <algorithm>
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
std::vector<int16_t> scratch;
uint64_t written_frames = 0;
uint64_t latency_us = 0;  // written ahead of what is played, at the last write
int underruns = 0;        // the stream ran empty (a gap in what was heard)

// The stream's sample clock: frame n of the stream is heard at
// origin_us + n / rate. Each write gives an estimate of the origin (now plus
// the server's latency, less the frames written so far); the median of the
// recent ones is taken, so the jitter of a single reading is not. An
// estimate far from the median (the stream paused after running empty)
// starts the clock afresh.
constexpr size_t origin_window = 31;
constexpr int64_t origin_jump_us = 4000;
std::vector<int64_t> origins;
size_t origin_next = 0;

int64_t heard_origin_us(int64_t estimate_us) {
    if (!origins.empty()) {
        std::vector<int64_t> sorted = origins;
        std::nth_element(sorted.begin(), sorted.begin() + static_cast<long>(sorted.size() / 2), sorted.end());
        const int64_t median = sorted[sorted.size() / 2];
        if (estimate_us > median + origin_jump_us || estimate_us < median - origin_jump_us) origins.clear();
    }
    if (origins.size() < origin_window) {
        origins.push_back(estimate_us);
    } else {
        origins[origin_next] = estimate_us;
        origin_next = (origin_next + 1) % origin_window;
    }
    std::vector<int64_t> sorted = origins;
    std::nth_element(sorted.begin(), sorted.begin() + static_cast<long>(sorted.size() / 2), sorted.end());
    return sorted[sorted.size() / 2];
}

int64_t stream_latency_us() {
    pa_usec_t usec = 0;
    int negative = 0;
    if (pa_stream_get_latency(stream, &usec, &negative) < 0) return 0;
    return negative ? -static_cast<int64_t>(usec) : static_cast<int64_t>(usec);
}

void on_write(pa_stream* s, size_t bytes, void*) {
    const size_t frames = bytes / sizeof(int16_t);
    if (scratch.size() < frames) scratch.resize(frames);
    // What is written now is played out when everything already written has
    // been played: latency from now (nothing left after an underrun).
    const int64_t ahead = std::max<int64_t>(stream_latency_us(), 0);
    latency_us = static_cast<uint64_t>(ahead);
    const auto written_us = static_cast<int64_t>(written_frames * 1000000u / rate_hz);
    const int64_t origin = heard_origin_us(static_cast<int64_t>(backend_now_us()) + ahead - written_us);
    const auto first_heard = static_cast<uint64_t>(std::max<int64_t>(origin + written_us, 0));
    tone_schedule_render(scratch.data(), static_cast<int>(frames), rate_hz, first_heard);
    pa_stream_write(s, scratch.data(), frames * sizeof(int16_t), nullptr, 0, PA_SEEK_RELATIVE);
    written_frames += frames;
}

// After running empty the stream plays on from a later time: its sample
// clock starts afresh.
void on_underflow(pa_stream*, void*) {
    ++underruns;
    origins.clear();
    origin_next = 0;
}

void on_context_state(pa_context*, void*) { pa_threaded_mainloop_signal(loop, 0); }
void on_stream_state(pa_stream*, void*) { pa_threaded_mainloop_signal(loop, 0); }

void on_server_info(pa_context*, const pa_server_info* info, void*) {
    if (info) server_name = std::string(info->server_name ? info->server_name : "") + " " + (info->server_version ? info->server_version : "");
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
    latency_us = 0;
    underruns = 0;
    sink_name.clear();
    server_name.clear();
}

bool pulse_output_is_open() { return loop != nullptr; }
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

std::string pulse_output_sink() { return loop ? sink_name : ""; }

std::string pulse_output_description() {
    if (!loop) return "";
    char text[200];
    std::snprintf(text, sizeof text, "%s, sink %s, %u samples at %u Hz", server_name.c_str(), sink_name.c_str(),
                  target_frames, rate_hz);
    return text;
}
