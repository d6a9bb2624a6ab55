// A station's sound card through ALSA with no sound server: clicks played by
// the program's own ALSA stream (alsa_output.cpp) on one device, each heard
// on a capture device, with a loopback cable from the card's output to its
// line input.
//
//   bench_loopback_alsa PLAY_DEVICE CAPTURE_DEVICE [CLICKS]
//
// A click is heard when the program's stream says (the device's delay at
// its status's timestamp); the capture is timed the same way from its own
// device's status (the frame the device takes at the timestamp is the one
// `delay` frames after the last one read). heard − played is what lies
// beyond the two devices' reports: the converters, the cable. `aplay -L` and
// `arecord -L` name the devices ("hw:1,0", "plughw:CARD=PCH,DEV=0").
// Under tools/with_pulse.sh, `pptb_null pptb_monitor` play on its null sink
// and hear its monitor through ALSA's PulseAudio plugin.
#include <alsa/asoundlib.h>

#include <time.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include "bench_util.h"
#include "platform/backend.h"
#include "platform/posix/alsa_output.h"
#include "platform/posix/tone_schedule.h"

namespace {

constexpr int click_hz = 1000;
constexpr uint64_t click_us = 5000;
constexpr int16_t loud = 2000;          // a sample beyond this is sound
constexpr int64_t quiet_before_us = 50000;

std::atomic<bool> stopping{false};
std::vector<uint64_t> heard_us;  // onsets on the capture, the program's clock
std::atomic<size_t> heard_count{0};

int64_t timespec_us(const timespec& t) { return static_cast<int64_t>(t.tv_sec) * 1000000 + t.tv_nsec / 1000; }

// The program's clock less CLOCK_MONOTONIC.
int64_t program_minus_monotonic_us() {
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<int64_t>(backend_now_us()) - timespec_us(now);
}

bool open_capture(snd_pcm_t*& pcm, const char* device, unsigned rate, unsigned& channels) {
    if (snd_pcm_open(&pcm, device, SND_PCM_STREAM_CAPTURE, 0) < 0) return false;
    snd_pcm_hw_params_t* hw = nullptr;
    snd_pcm_hw_params_alloca(&hw);
    snd_pcm_hw_params_any(pcm, hw);
    snd_pcm_hw_params_set_access(pcm, hw, SND_PCM_ACCESS_RW_INTERLEAVED);
    if (snd_pcm_hw_params_set_format(pcm, hw, SND_PCM_FORMAT_S16) < 0) return false;
    channels = 1;
    if (snd_pcm_hw_params_set_channels(pcm, hw, 1) < 0) {
        channels = 2;
        if (snd_pcm_hw_params_set_channels(pcm, hw, 2) < 0) return false;
    }
    if (snd_pcm_hw_params_set_rate(pcm, hw, rate, 0) < 0) return false;
    snd_pcm_uframes_t period = 128, buffer = 2048;
    snd_pcm_hw_params_set_period_size_near(pcm, hw, &period, nullptr);
    snd_pcm_hw_params_set_buffer_size_near(pcm, hw, &buffer);
    if (snd_pcm_hw_params(pcm, hw) < 0) return false;
    snd_pcm_sw_params_t* sw = nullptr;
    snd_pcm_sw_params_alloca(&sw);
    snd_pcm_sw_params_current(pcm, sw);
    snd_pcm_sw_params_set_tstamp_mode(pcm, sw, SND_PCM_TSTAMP_ENABLE);
    snd_pcm_sw_params_set_tstamp_type(pcm, sw, SND_PCM_TSTAMP_TYPE_MONOTONIC);
    return snd_pcm_sw_params(pcm, sw) >= 0;
}

// Reads the capture, times each frame from the device's status (the median
// origin of the last 16 reads) and keeps the onsets.
void capture(snd_pcm_t* pcm, unsigned rate, unsigned channels) {
    const int64_t to_program = program_minus_monotonic_us();
    std::vector<int16_t> frames(128 * channels);
    std::vector<int64_t> origins;
    size_t next_origin = 0;
    uint64_t read = 0;
    int64_t last_loud_us = -quiet_before_us * 2;
    auto frame_us = [rate](int64_t n) { return n * 1000000 / static_cast<int64_t>(rate); };
    snd_pcm_status_t* status = nullptr;
    if (snd_pcm_status_malloc(&status) < 0) return;
    snd_pcm_start(pcm);
    while (!stopping) {
        const snd_pcm_sframes_t n = snd_pcm_readi(pcm, frames.data(), 128);
        if (n < 0) {
            snd_pcm_recover(pcm, static_cast<int>(n), 1);
            origins.clear();
            continue;
        }
        if (snd_pcm_status(pcm, status) == 0) {
            snd_htimestamp_t stamp{};
            snd_pcm_status_get_htstamp(status, &stamp);
            const int64_t at = timespec_us(stamp) + to_program;
            const int64_t origin = at - frame_us(static_cast<int64_t>(read) + n + snd_pcm_status_get_delay(status));
            if (origins.size() < 16) origins.push_back(origin);
            else origins[next_origin++ % 16] = origin;
        }
        if (origins.empty()) continue;
        std::vector<int64_t> sorted = origins;
        std::nth_element(sorted.begin(), sorted.begin() + static_cast<long>(sorted.size() / 2), sorted.end());
        const int64_t origin = sorted[sorted.size() / 2];
        for (snd_pcm_sframes_t i = 0; i < n; ++i) {
            int16_t v = frames[static_cast<size_t>(i) * channels];
            if (v == INT16_MIN) v = INT16_MAX;
            if (std::abs(v) < loud) continue;
            const int64_t t = origin + frame_us(static_cast<int64_t>(read) + i);
            if (t - last_loud_us > quiet_before_us && heard_count < heard_us.size())
                heard_us[heard_count++] = static_cast<uint64_t>(t);
            last_loud_us = t;
        }
        read += static_cast<uint64_t>(n);
    }
    snd_pcm_status_free(status);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 3) {
        std::fprintf(stderr, "usage: %s PLAY_DEVICE CAPTURE_DEVICE [CLICKS]\n", argv[0]);
        return 2;
    }
    const int clicks = argc > 3 ? std::max(1, std::atoi(argv[3])) : 50;
    take_priority();
    std::printf("loopback through ALSA: clicks on %s, heard on %s\n", argv[1], argv[2]);
    if (!alsa_output_open(argv[1])) {
        std::printf("  %s\n", alsa_output_error().c_str());
        return 1;
    }
    snd_pcm_t* in = nullptr;
    unsigned channels = 0;
    const auto rate = static_cast<unsigned>(alsa_output_rate_hz());
    if (!open_capture(in, argv[2], rate, channels)) {
        std::printf("  %s: cannot be opened for capture at %u Hz, 16-bit\n", argv[2], rate);
        alsa_output_close();
        return 1;
    }
    std::printf("  output: %s\n", alsa_output_description().c_str());
    heard_us.assign(static_cast<size_t>(clicks) * 4, 0);
    std::thread reader(capture, in, rate, channels);
    // The device's first buffer, and a quiet start (a stream that has just
    // started on an idle null sink is not asked for samples until the sink
    // has played what it rendered ahead, up to 2 s).
    const uint64_t lead = 2 * 1000000ull * static_cast<uint64_t>(alsa_output_buffer_frames()) / rate + 10000;
    backend_wait_until(backend_now_us() + 2500000);
    std::vector<uint64_t> played;
    uint64_t change = 0;
    for (int k = 0; k < clicks; ++k) {
        const uint64_t at = backend_now_us() + lead;
        const uint64_t on = tone_schedule_change(click_hz, at);
        change = tone_schedule_change(0, at + click_us);
        backend_wait_until(at + 250000 + static_cast<uint64_t>(k * 37 % 100) * 1000);
        uint64_t t = 0;
        if (on && tone_schedule_heard(on, t)) played.push_back(t);
    }
    (void)change;
    backend_wait_until(backend_now_us() + 300000);
    stopping = true;
    reader.join();
    snd_pcm_close(in);
    alsa_output_close();
    // Each click with the first onset heard from 20 ms before to 200 ms
    // after it.
    std::vector<double> gaps;
    size_t h = 0;
    const size_t heard = heard_count;
    for (const uint64_t p : played) {
        while (h < heard && heard_us[h] + 20000 < p) ++h;
        if (h < heard && heard_us[h] < p + 200000) gaps.push_back((static_cast<double>(heard_us[h]) - static_cast<double>(p)) / 1000.0);
    }
    std::printf("  %zu of %zu clicks heard\n", gaps.size(), played.size());
    if (!gaps.empty()) print_figures("heard - played:", gaps, "ms");
    return gaps.empty() ? 1 : 0;
}
