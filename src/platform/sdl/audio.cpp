// The tone of the real machine: an SDL audio device with a small buffer
// (256 samples, mono) whose callback renders a square wave at the frequency
// last asked for. A new frequency is picked up by the next buffer, and the
// wave's phase runs on across a retune. SDL_AUDIODRIVER chooses the driver
// (the tests use "disk" or "dummy"); with no device the tone is silent.
#include "platform/backend.h"
#include "platform/sdl/sdl_machine.h"

#include <dlfcn.h>

#include <atomic>
#include <cstring>

namespace {

constexpr int wanted_rate_hz = 44100;
constexpr int buffer_samples = 256;
constexpr int16_t amplitude = 8000;

std::atomic<unsigned> tone_hz{0};
std::atomic<uint64_t> rendered_us{0};
bool tried = false;
SDL_AudioDeviceID device = 0;
int rate_hz = 0;
int samples = 0;

// Owned by the audio thread.
uint32_t phase = 0;  // one period = 2^32
unsigned rendering_hz = 0;

void render(void*, Uint8* stream, int length) {
    auto* out = reinterpret_cast<int16_t*>(stream);
    const int n = length / static_cast<int>(sizeof(int16_t));
    const unsigned hz = tone_hz.load(std::memory_order_acquire);
    if (hz != rendering_hz) {
        rendering_hz = hz;
        if (hz != 0) rendered_us.store(backend_now_us(), std::memory_order_release);
    }
    if (hz == 0) {
        phase = 0;
        std::memset(stream, 0, static_cast<size_t>(length));
        return;
    }
    const auto step = static_cast<uint32_t>((static_cast<uint64_t>(hz) << 32) / static_cast<uint64_t>(rate_hz));
    for (int i = 0; i < n; ++i) {
        out[i] = phase < 0x80000000u ? amplitude : static_cast<int16_t>(-amplitude);
        phase += step;
    }
}

void ignore_alsa_error(const char*, int, const char*, int, const char*, ...) {}

// alsa-lib writes a missing sound card to the terminal; here that only means
// silent tones, and there is no console while graphics is open. SDL loads
// the same library, so its handler is set here before SDL opens it.
void quiet_alsa() {
    void* alsa = dlopen("libasound.so.2", RTLD_LAZY | RTLD_LOCAL);
    if (!alsa) return;
    using error_handler = void (*)(const char*, int, const char*, int, const char*, ...);
    using set_handler = int (*)(error_handler);
    if (auto set = reinterpret_cast<set_handler>(dlsym(alsa, "snd_lib_error_set_handler"))) set(ignore_alsa_error);
    // Stays loaded, with the handler, for the rest of the run.
}

}  // namespace

void sdl_audio_open() {
    if (tried) return;
    tried = true;
    quiet_alsa();
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) return;
    SDL_AudioSpec want{};
    want.freq = wanted_rate_hz;
    want.format = AUDIO_S16SYS;
    want.channels = 1;
    want.samples = buffer_samples;
    want.callback = render;
    SDL_AudioSpec have{};
    device = SDL_OpenAudioDevice(nullptr, 0, &want, &have, SDL_AUDIO_ALLOW_FREQUENCY_CHANGE);
    if (device == 0) {
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return;
    }
    rate_hz = have.freq;
    samples = have.samples;
    SDL_PauseAudioDevice(device, 0);
}

void sdl_audio_close() {
    if (device != 0) {
        SDL_CloseAudioDevice(device);
        device = 0;
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
    }
    rate_hz = samples = 0;
    tried = false;
}

void backend_tone(unsigned hz) {
    if (hz != 0) sdl_audio_open();
    tone_hz.store(hz, std::memory_order_release);
}

uint64_t sdl_tone_rendered_us() { return rendered_us.load(std::memory_order_acquire); }
int sdl_audio_rate_hz() { return rate_hz; }
int sdl_audio_buffer_samples() { return samples; }

// The sound device for the station state: opened if it was not yet. The
// "dummy" and "disk" drivers play nothing that can be heard.
sound_state backend_sound_state() {
    sdl_audio_open();
    sound_state s;
    if (device == 0) return s;
    const char* driver = SDL_GetCurrentAudioDriver();
    s.driver = driver ? driver : "";
    s.present = s.driver != "dummy" && s.driver != "disk";
    char* name = nullptr;
    SDL_AudioSpec spec{};
    if (SDL_GetDefaultAudioInfo(&name, &spec, 0) == 0 && name) s.device = name;
    else s.device = "default device";
    SDL_free(name);
    s.rate_hz = rate_hz;
    s.buffer_samples = samples;
    return s;
}
