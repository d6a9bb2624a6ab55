// The real machine's tone on a private PulseAudio server (tools/with_pulse.sh)
// whose stream refuses its writes from a moment on, as a stream does when
// its connection breaks: pa_stream_write is wrapped at link time. A tone
// asked for then is never taken as heard on the stream's own clock (its
// count runs from the planned time), the tones after it are silent, and the
// station state says there is no sound.
//
// With PPTB_SOUND=alsa:DEVICE the same for the program's ALSA stream, whose
// device refuses its writes (snd_pcm_writei wrapped; the device is the
// server's null sink through ALSA's PulseAudio plugin); and first a device
// that does not exist: no sound, and the station state says why.
#include "platform/backend.h"
#include "platform/machine_state.h"
#include "platform/posix/tone_schedule.h"
#include "platform/sdl/sdl_machine.h"

#include <pulse/pulseaudio.h>

#include <alsa/asoundlib.h>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace {
std::atomic<bool> refusing{false};
std::atomic<int> refused{0};
int failures = 0;

void expect(bool ok, const std::string& what) {
    std::printf("%s: %s\n", ok ? "ok" : "FAILED", what.c_str());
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

extern "C" snd_pcm_sframes_t __real_snd_pcm_writei(snd_pcm_t* pcm, const void* buffer, snd_pcm_uframes_t size);
extern "C" snd_pcm_sframes_t __wrap_snd_pcm_writei(snd_pcm_t* pcm, const void* buffer, snd_pcm_uframes_t size) {
    if (refusing) {
        ++refused;
        return -EIO;
    }
    return __real_snd_pcm_writei(pcm, buffer, size);
}

namespace {
// An ALSA device that is not there: no sound, with the device's name and
// the reason in the station state, and every tone silent.
void missing_alsa_device(const std::string& asked) {
    setenv("PPTB_SOUND", "alsa:pptb_missing", 1);
    const sound_state missing = backend_sound_state();
    std::printf("station state: driver \"%s\", problem \"%s\"\n", missing.driver.c_str(), missing.problem.c_str());
    expect(!missing.present && missing.driver == "alsa", "a missing ALSA device gives no sound");
    expect(missing.problem.find("pptb_missing") != std::string::npos &&
               missing.problem.find("cannot be opened") != std::string::npos,
           "the station state names the device and why");
    expect(backend_tone(1000, backend_now_us()) == 0, "a tone is silent (no time it is heard)");
    sdl_audio_close();
    setenv("PPTB_SOUND", asked.c_str(), 1);
}
}  // namespace

int main() {
    const char* asked = std::getenv("PPTB_SOUND");
    const bool alsa = asked && std::string(asked).rfind("alsa:", 0) == 0;
    if (alsa) missing_alsa_device(asked);
    const char* driver = alsa ? "alsa" : "pulseaudio";
    const sound_state before = backend_sound_state();
    if (!before.present || before.driver.rfind(driver, 0) != 0) {
        std::printf("FAILED: the tone does not go to %s (driver \"%s\", %s)\n", driver, before.driver.c_str(),
                    before.problem.c_str());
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
    expect(after.driver == driver, "it names the driver that failed");
    if (alsa) expect(!after.problem.empty(), "and why: " + after.problem);
    sdl_audio_close();
    return failures == 0 ? 0 : 1;
}
