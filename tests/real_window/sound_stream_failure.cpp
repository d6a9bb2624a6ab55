// The real machine's tone on a private PulseAudio server (tools/with_pulse.sh)
// whose stream refuses its writes from a moment on, as a stream does when
// its connection breaks: pa_stream_write is wrapped at link time. A tone
// asked for then is never taken as heard on the stream's own clock (its
// count runs from the planned time), the tones after it are silent, and the
// station state says there is no sound.
#include "platform/backend.h"
#include "platform/machine_state.h"
#include "platform/posix/tone_schedule.h"
#include "platform/sdl/sdl_machine.h"

#include <pulse/pulseaudio.h>

#include <atomic>
#include <cstdio>

namespace {
std::atomic<bool> refusing{false};
std::atomic<int> refused{0};
int failures = 0;

void expect(bool ok, const char* what) {
    std::printf("%s: %s\n", ok ? "ok" : "FAILED", what);
    if (!ok) ++failures;
}
}  // namespace

extern "C" int __real_pa_stream_write(pa_stream* s, const void* data, size_t bytes, pa_free_cb_t free_cb,
                                      int64_t offset, pa_seek_mode_t seek);
extern "C" int __wrap_pa_stream_write(pa_stream* s, const void* data, size_t bytes, pa_free_cb_t free_cb,
                                      int64_t offset, pa_seek_mode_t seek) {
    if (refusing) {
        ++refused;
        return -PA_ERR_BADSTATE;
    }
    return __real_pa_stream_write(s, data, bytes, free_cb, offset, seek);
}

int main() {
    const sound_state before = backend_sound_state();
    if (!before.present || before.driver.rfind("pulseaudio", 0) != 0) {
        std::printf("FAILED: the tone does not go to the PulseAudio server (driver \"%s\")\n", before.driver.c_str());
        return 1;
    }
    // A stream just started on an idle null sink is asked for samples only
    // once the sink has played what it rendered ahead (up to 2 s).
    const uint64_t working = backend_tone(1000, backend_now_us());
    uint64_t made_us = 0;
    for (int i = 0; i < 5000 && !tone_schedule_heard(1, made_us); ++i) backend_wait_until(backend_now_us() + 1000);
    expect(working != 0 && made_us != 0, "a tone on the working stream is made");
    backend_tone(0, backend_now_us());

    refusing = true;
    const uint64_t planned = backend_tone(1000, backend_now_us());
    expect(planned != 0, "the tone asked for as the writes start to be refused is planned");
    const uint64_t heard = planned != 0 ? backend_tone_heard_us(planned) : 0;
    expect(refused > 0, "the stream's writes were refused");
    expect(heard == planned, "its onset is the planned time, not a time on the failed stream's clock");
    expect(backend_tone(500, backend_now_us()) == 0, "a later tone is silent (no time it is heard)");
    const sound_state after = backend_sound_state();
    expect(!after.present, "the station state has no sound");
    expect(after.driver == "pulseaudio", "it names the driver that failed");
    sdl_audio_close();
    return failures == 0 ? 0 : 1;
}
