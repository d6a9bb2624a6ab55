// Tone start latency: from sound(hz) to the audio callback rendering the
// new tone, and the length of one audio buffer, which comes on top until it
// is heard. Goal: one audio buffer. Meaningful with a real device or SDL's
// "disk" driver (bench/run.sh uses disk); without a device it says so.
#include "bench_util.h"
#include "platform/backend.h"
#include "platform/sdl/sdl_machine.h"

int main() {
    std::printf("tone start latency (goal: one audio buffer)\n");
    sound(440);  // opens the audio device
    no_sound();
    delay(100);
    const int rate = sdl_audio_rate_hz();
    if (rate == 0) {
        std::printf("  (no audio device: skipped)\n");
        return 0;
    }
    const double buffer_ms = 1000.0 * sdl_audio_buffer_samples() / rate;
    std::vector<double> pickup_ms;
    for (int i = 0; i < 50; ++i) {
        const uint64_t before = sdl_tone_rendered_us();
        const uint64_t asked = backend_now_us();
        sound(400 + 10 * static_cast<unsigned>(i));
        uint64_t rendered = before;
        while (rendered == before && backend_now_us() - asked < 500000) {
            delay(1);
            rendered = sdl_tone_rendered_us();
        }
        if (rendered != before) pickup_ms.push_back(static_cast<double>(rendered - asked) / 1000.0);
        delay(20);
        no_sound();
        delay(15 + i % 7);
    }
    std::printf("  driver %s, %d Hz, buffer %d samples = %.2f ms\n", SDL_GetCurrentAudioDriver(), rate,
                sdl_audio_buffer_samples(), buffer_ms);
    std::printf("  sound() to callback: median %.2f ms, p99 %.2f ms, max %.2f ms (%zu of 50 seen)\n",
                quantile(pickup_ms, 0.5), quantile(pickup_ms, 0.99), quantile(pickup_ms, 1.0), pickup_ms.size());
    std::printf("  so a tone starts within about %.2f ms (median) + the device's own latency\n",
                quantile(pickup_ms, 0.5) + buffer_ms);
    return 0;
}
