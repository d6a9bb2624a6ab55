// Asks a PulseAudio server, on a connection of its own, for the latency of
// each of this process's sink inputs, again and again over a short span: a
// stream that is written a buffer at a time is furthest ahead just after a
// write, which is when its samples were rendered.
#include "platform/posix/pulse_probe.h"

#include <pulse/pulseaudio.h>

#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <string>

namespace {

constexpr uint64_t answer_limit_us = 2000000;
constexpr long step_ns = 2000000;  // between two reports

uint64_t monotonic_us() {
    timespec t{};
    clock_gettime(CLOCK_MONOTONIC, &t);
    return static_cast<uint64_t>(t.tv_sec) * 1000000 + static_cast<uint64_t>(t.tv_nsec) / 1000;
}

struct probe {
    bool found = false;
    uint64_t most_us = 0;
};

void on_sink_input(pa_context*, const pa_sink_input_info* info, int eol, void* data) {
    if (eol || !info) return;
    auto* p = static_cast<probe*>(data);
    const char* pid = pa_proplist_gets(info->proplist, PA_PROP_APPLICATION_PROCESS_ID);
    if (!pid || std::atol(pid) != static_cast<long>(getpid()) || info->corked) return;
    p->found = true;
    p->most_us = std::max<uint64_t>(p->most_us, info->buffer_usec + info->sink_usec);
}

// Runs the loop until `done` says so or the time is up.
template <typename Done>
bool run_until(pa_mainloop* loop, uint64_t end_us, Done done) {
    while (!done()) {
        if (monotonic_us() > end_us) return false;
        if (pa_mainloop_iterate(loop, 0, nullptr) < 0) return false;
        if (!done()) {
            timespec pause{0, 200000};
            nanosleep(&pause, nullptr);
        }
    }
    return true;
}

}  // namespace

bool pulse_probe_own_latency_us(uint64_t span_us, uint64_t& latency_us) {
    pa_mainloop* loop = pa_mainloop_new();
    if (!loop) return false;
    pa_context* context = pa_context_new(pa_mainloop_get_api(loop), "pptb latency probe");
    probe p;
    const uint64_t start = monotonic_us();
    bool ready = context && pa_context_connect(context, nullptr, PA_CONTEXT_NOAUTOSPAWN, nullptr) >= 0 &&
                 run_until(loop, start + answer_limit_us, [&] {
                     const pa_context_state_t st = pa_context_get_state(context);
                     return st == PA_CONTEXT_READY || !PA_CONTEXT_IS_GOOD(st);
                 }) &&
                 pa_context_get_state(context) == PA_CONTEXT_READY;
    const uint64_t end = monotonic_us() + span_us;
    while (ready && monotonic_us() < end) {
        pa_operation* op = pa_context_get_sink_input_info_list(context, on_sink_input, &p);
        if (!op) break;
        ready = run_until(loop, end + answer_limit_us, [&] { return pa_operation_get_state(op) != PA_OPERATION_RUNNING; });
        pa_operation_unref(op);
        timespec pause{0, step_ns};
        nanosleep(&pause, nullptr);
    }
    if (context) {
        pa_context_disconnect(context);
        pa_context_unref(context);
    }
    pa_mainloop_free(loop);
    if (!p.found) return false;
    latency_us = p.most_us;
    return true;
}
