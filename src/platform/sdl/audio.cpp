// The tone of the real machine. Its changes are scheduled (tone_schedule.cpp)
// a fixed lead after the time the program asks for them, and each output
// renders them at the samples heard at those times. PPTB_SOUND chooses the
// output (sound_choice.h); by default:
//
// - a PulseAudio server (pulse_output.cpp) when one runs and SDL_AUDIODRIVER
//   does not choose one of SDL's drivers: the server times every sample;
// - otherwise ALSA's default device, a sound card with no server between
//   (alsa_output.cpp): the device times every sample;
// - otherwise an SDL audio device with a small buffer (256 samples, mono),
//   whose callback takes a buffer as heard from the moment it is called (true
//   for SDL's "dummy" and "disk" drivers; a sound card's own latency comes on
//   top there);
// - with none, the tone is silent and a count runs from the call; so it
//   is, from then on, when the server's or the device's stream fails.
//
// The lead is longer than the output's buffer, so a change reaches the audio
// thread before its samples are rendered: the onset and the length of each
// tone are known to the sample.
#include "platform/backend.h"
#include "platform/posix/alsa_output.h"
#include "platform/posix/pulse_output.h"
#include "platform/posix/pulse_probe.h"
#include "platform/posix/sound_choice.h"
#include "platform/sdl/sdl_machine.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

constexpr int wanted_rate_hz = 44100;
constexpr int buffer_samples = 256;
// The lead on a PulseAudio stream: its buffer of 1024 samples (23 ms) and
// the server's own, with room to spare.
constexpr uint64_t pulse_lead_us = 50000;
// The lead on an ALSA device: its buffer twice over, with room to spare.
constexpr uint64_t alsa_room_us = 10000;
// How long the server's reports of an SDL driver's stream are watched for
// how far ahead of the sink it is, and how often at most: a stream that has
// just started on an idle sink is far ahead until the sink has played what
// it rendered ahead, so the reports are taken once two spans agree.
constexpr uint64_t probe_span_us = 100000;
constexpr int probe_spans = 30;
constexpr int64_t probe_agree_us = 500;
// After a change's time, how long a count waits to learn when it was heard
// before it takes the planned time (a device that has stopped).
constexpr uint64_t heard_wait_us = 200000;
// On an ALSA device the stream's thread renders a change only when the
// device takes more, and a device held up (the busy sound server behind
// ALSA's PulseAudio plugin) can keep it waiting for seconds; the tone is
// heard no sooner, so the count waits that long for it.
constexpr uint64_t alsa_render_wait_us = 3000000;

bool tried = false;
int64_t last_retimed_us = 0;
SDL_AudioDeviceID device = 0;
int rate_hz = 0;
int samples = 0;
uint64_t lead_us = 0;
uint64_t last_change = 0;  // number of the last change scheduled
// Why an output asked for by name gives no sound ("" when it does), and
// the output's name.
std::string problem;
std::string asked_output;

void render(void*, Uint8* stream, int length) {
    tone_schedule_render(reinterpret_cast<int16_t*>(stream), length / static_cast<int>(sizeof(int16_t)), rate_hz,
                         backend_now_us());
}

bool open_sdl_device() {
    // SDL's ALSA driver loads the same library.
    alsa_output_quiet_errors();
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        problem = std::string("SDL has no audio driver: ") + SDL_GetError();
        return false;
    }
    SDL_AudioSpec want{};
    want.freq = wanted_rate_hz;
    want.format = AUDIO_S16SYS;
    want.channels = 1;
    want.samples = buffer_samples;
    want.callback = render;
    SDL_AudioSpec have{};
    device = SDL_OpenAudioDevice(nullptr, 0, &want, &have, SDL_AUDIO_ALLOW_FREQUENCY_CHANGE);
    if (device == 0) {
        problem = std::string("SDL opens no audio device: ") + SDL_GetError();
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return false;
    }
    rate_hz = have.freq;
    samples = have.samples;
    // Two buffers: a change asked for just after a callback is still in time
    // for the next one.
    lead_us = 2 * 1000000ull * static_cast<uint64_t>(samples) / static_cast<uint64_t>(rate_hz) + 2000;
    SDL_PauseAudioDevice(device, 0);
    return true;
}

bool open_pulse() {
    if (!pulse_output_open()) return false;
    rate_hz = pulse_output_rate_hz();
    samples = pulse_output_buffer_frames();
    lead_us = pulse_lead_us;
    return true;
}

bool open_alsa(const std::string& name) {
    if (!alsa_output_open(name)) return false;
    rate_hz = alsa_output_rate_hz();
    samples = alsa_output_buffer_frames();
    lead_us = 2 * 1000000ull * static_cast<uint64_t>(samples) / static_cast<uint64_t>(rate_hz) + alsa_room_us;
    return true;
}

// How far ahead of the sink SDL's stream is, as the server reports it;
// -1 when no server reports it. Measured once for each opening of the
// device (the first station state after it), as the same stream keeps it.
int64_t measured_late_us = -2;  // -2: not yet
int64_t measure_sdl_stream_late_us() {
    int64_t last = -1;
    for (int i = 0; i < probe_spans; ++i) {
        uint64_t late = 0;
        if (!pulse_probe_own_latency_us(probe_span_us, late)) return -1;
        const auto now = static_cast<int64_t>(late);
        if (last >= 0 && now - last <= probe_agree_us && last - now <= probe_agree_us) return std::max(now, last);
        last = now;
    }
    return -1;
}

int64_t sdl_stream_late_us() {
    if (measured_late_us == -2) measured_late_us = measure_sdl_stream_late_us();
    return measured_late_us;
}

bool output_failed() { return pulse_output_failed() || alsa_output_failed(); }

}  // namespace

void sdl_audio_open() {
    if (tried) return;
    tried = true;
    tone_schedule_reset();
    problem.clear();
    const char* asked = std::getenv("PPTB_SOUND");
    const char* sdl_driver = std::getenv("SDL_AUDIODRIVER");
    const sound_choice choice = choose_sound(asked, sdl_driver);
    asked_output = choice.path == sound_path::alsa ? "alsa" : asked && *asked ? asked : sdl_driver ? sdl_driver : "";
    switch (choice.path) {
    case sound_path::automatic:
        if (!open_pulse() && !open_alsa("default")) open_sdl_device();
        problem.clear();  // none was asked for by name
        break;
    case sound_path::pulseaudio:
        if (!open_pulse()) problem = "no PulseAudio server answers";
        break;
    case sound_path::alsa:
        if (!open_alsa(choice.alsa_device)) problem = alsa_output_error();
        break;
    case sound_path::sdl: open_sdl_device(); break;
    case sound_path::unknown:
        problem = std::string("PPTB_SOUND=") + asked + " is not pulseaudio, alsa, alsa:DEVICE or sdl";
        break;
    }
}

void sdl_audio_close() {
    if (device != 0) {
        SDL_CloseAudioDevice(device);
        device = 0;
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
    }
    pulse_output_close();
    alsa_output_close();
    rate_hz = samples = 0;
    lead_us = 0;
    measured_late_us = -2;
    last_change = 0;
    tried = false;
}

uint64_t backend_tone(unsigned hz, uint64_t asked_us) {
    if (hz != 0) sdl_audio_open();
    if (rate_hz == 0 || output_failed()) return 0;
    const uint64_t at = asked_us + lead_us;
    last_change = tone_schedule_change(hz, at);
    return last_change ? at : 0;
}

namespace {

// On an ALSA device, the time the change was rendered for is made sure of by
// the first status that shows its frame played: the stream may have run
// empty in between without the device saying so.
uint64_t alsa_placed_again_us(uint64_t heard) {
    uint64_t frame = 0;
    last_retimed_us = 0;
    if (!tone_schedule_heard_frame(last_change, frame)) return heard;
    for (;;) {
        uint64_t placed = 0;
        const device_placing placing =
            alsa_output_failed() ? device_placing::not_yet : alsa_output_place_again(frame, heard, placed);
        if (placing == device_placing::placed) {
            last_retimed_us = static_cast<int64_t>(placed) - static_cast<int64_t>(heard);
            return placed;
        }
        // Counted by the stream: the device ran empty before the frame
        // was heard, and nothing shows when it was.
        if (placing == device_placing::lost) return heard;
        const uint64_t now = backend_now_us();
        if (alsa_output_failed() || now > heard + heard_wait_us) {
            alsa_output_not_placed();
            return heard;
        }
        backend_wait_until(now + 200);
    }
}

}  // namespace

uint64_t backend_tone_heard_us(uint64_t planned_us) {
    uint64_t heard = 0;
    const uint64_t render_wait_us = alsa_output_is_open() ? alsa_render_wait_us : heard_wait_us;
    for (;;) {
        // A change made into a stream that failed is never heard.
        if (output_failed()) return planned_us;
        if (tone_schedule_heard(last_change, heard)) break;
        const uint64_t now = backend_now_us();
        if (now > planned_us + render_wait_us) {
            if (alsa_output_is_open()) alsa_output_not_placed();
            return planned_us;
        }
        backend_wait_until(now + 200);
    }
    if (alsa_output_is_open()) return alsa_placed_again_us(heard);
    if (!pulse_output_is_open()) return heard;
    // On the server, the time the change was rendered for is made sure of by
    // the server's report after the sink took its frame (shortly before it
    // is heard): the stream may have run empty in between.
    uint64_t frame = 0;
    last_retimed_us = 0;
    if (!tone_schedule_heard_frame(last_change, frame)) return heard;
    pulse_output_watch_frame(frame);
    for (;;) {
        if (pulse_output_failed()) return planned_us;
        uint64_t confirmed = 0;
        if (pulse_output_watched_heard(confirmed)) {
            last_retimed_us = static_cast<int64_t>(confirmed) - static_cast<int64_t>(heard);
            return confirmed;
        }
        const uint64_t now = backend_now_us();
        if (now > heard + heard_wait_us) return heard;
        backend_wait_until(now + 200);
    }
}

int64_t sdl_audio_last_retiming_us() { return last_retimed_us; }
int sdl_audio_rate_hz() { return rate_hz; }
uint64_t sdl_audio_lead_us() { return lead_us; }

std::string sdl_sound_device_description() {
    if (rate_hz == 0) return "";
    if (pulse_output_is_open()) return "PulseAudio (" + pulse_output_description() + ")";
    if (alsa_output_is_open()) return "ALSA (" + alsa_output_description() + ")";
    const char* driver = SDL_GetCurrentAudioDriver();
    return std::string("SDL ") + (driver ? driver : "?") + " driver, " + std::to_string(samples) + " samples at " +
           std::to_string(rate_hz) + " Hz";
}

// The sound output for the station state: opened if it was not yet. The
// "dummy" and "disk" drivers play nothing that can be heard.
sound_state backend_sound_state() {
    sdl_audio_open();
    sound_state s;
    s.problem = problem;
    if (rate_hz == 0) {
        if (!problem.empty()) s.driver = asked_output;
        return s;
    }
    s.rate_hz = rate_hz;
    s.buffer_samples = samples;
    s.lead_us = lead_us;
    if (pulse_output_failed()) {
        s.driver = "pulseaudio";
        return s;
    }
    if (pulse_output_is_open()) {
        s.driver = "pulseaudio (pptb's own stream, timed by the server)";
        s.device = pulse_output_sink();
        s.server = pulse_output_server();
        s.present = true;
        return s;
    }
    if (alsa_output_failed()) {
        s.driver = "alsa";
        s.device = alsa_output_device();
        s.problem = alsa_output_error();
        return s;
    }
    if (alsa_output_is_open()) {
        s.driver = "alsa (pptb's own stream, timed by the device)";
        s.device = alsa_output_device();
        s.present = true;
        return s;
    }
    const char* driver = SDL_GetCurrentAudioDriver();
    s.driver = driver ? driver : "";
    s.present = s.driver != "dummy" && s.driver != "disk";
    // SDL's drivers say nothing of when the samples of a callback are
    // heard: only the sound server, where the stream reaches one, knows how
    // far ahead of the sink it is.
    s.timed = !s.present;
    if (!s.timed) s.late_us = sdl_stream_late_us();
    char* name = nullptr;
    SDL_AudioSpec spec{};
    if (SDL_GetDefaultAudioInfo(&name, &spec, 0) == 0 && name) s.device = name;
    else s.device = "default device";
    SDL_free(name);
    return s;
}
