// The tone's output straight to an ALSA device: a sound card with no sound
// server between (or any PCM alsa-lib knows, such as its PulseAudio plugin).
// The device says how far ahead of what it plays out the stream is (its
// delay, which includes the card's own latency where its driver reports
// it) and when it said so (the status's timestamp, on CLOCK_MONOTONIC), so
// each written sample is placed at the time it is heard, as on the server.
//
// 16-bit samples at 44100 Hz (or the rate the device takes), mono or, where
// the device has no mono, the same sample on two channels; periods of 128
// frames, four to the buffer (11.6 ms). A thread of its own waits for a
// period's room and renders what fits.
#include "platform/posix/alsa_output.h"

#include "platform/backend.h"
#include "platform/posix/device_clock.h"
#include "platform/posix/tone_schedule.h"

#include <alsa/asoundlib.h>

#include <time.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <thread>
#include <vector>

namespace {

constexpr unsigned wanted_rate_hz = 44100;
constexpr snd_pcm_uframes_t wanted_period_frames = 128;
constexpr unsigned wanted_periods = 4;
// A tone placed again further than this from where it was rendered (the
// onset error that the timing goal allows at the median) is counted.
constexpr int64_t moved_limit_us = 500;

snd_pcm_t* pcm = nullptr;
std::string device_name;
std::string error_text;  // of the last open, or of the break
unsigned rate_hz = 0;
unsigned channels = 0;
snd_pcm_uframes_t period_frames = 0;
snd_pcm_uframes_t buffer_frames = 0;
bool monotonic_stamps = false;  // the status's timestamps are on CLOCK_MONOTONIC
std::thread worker;
std::atomic<bool> stopping{false};
std::atomic<bool> failed{false};
std::atomic<int> underruns{0};
std::atomic<int> moved_tones{0};
std::atomic<int> lost_tones{0};

// The stream's clock (device_clock.h) with the statuses kept, written by the
// stream's thread and read by the program's when it places a tone again.
std::mutex clock_lock;
device_clock stream_clock;
// Owned by the stream's thread: how many frames were written.
uint64_t written_frames = 0;
std::vector<int16_t> mono;
std::vector<int16_t> interleaved;

int64_t frames_us(int64_t frames) { return frames * 1000000 / static_cast<int64_t>(rate_hz); }

int64_t timespec_us(const timespec& t) { return static_cast<int64_t>(t.tv_sec) * 1000000 + t.tv_nsec / 1000; }

// A time of the status's clock on the program's clock.
int64_t stamp_to_program_us(const timespec& stamp) {
    timespec now{};
    clock_gettime(monotonic_stamps ? CLOCK_MONOTONIC : CLOCK_REALTIME, &now);
    return static_cast<int64_t>(backend_now_us()) - (timespec_us(now) - timespec_us(stamp));
}

// The device said the stream ran empty: what it plays next is heard from a
// later time, and what was written before may not be heard at all.
void forget_origins() {
    ++underruns;
    const std::lock_guard<std::mutex> hold(clock_lock);
    device_clock_reported_empty(stream_clock, static_cast<int64_t>(written_frames));
}

// The frame `written_frames` on the clock (with clock_lock held).
int64_t next_on_clock_us() { return device_clock_origin_us(stream_clock) + frames_us(static_cast<int64_t>(written_frames)); }

// When the next frame to be written is heard, on the program's clock.
int64_t next_frame_heard_us() {
    snd_pcm_status_t* status = nullptr;
    snd_pcm_status_alloca(&status);
    const int64_t now = static_cast<int64_t>(backend_now_us());
    const bool got = snd_pcm_status(pcm, status) >= 0;
    const std::lock_guard<std::mutex> hold(clock_lock);
    if (!got) return device_clock_known(stream_clock) ? next_on_clock_us() : now;
    snd_htimestamp_t stamp{};
    snd_pcm_status_get_htstamp(status, &stamp);
    const int64_t at = stamp.tv_sec == 0 && stamp.tv_nsec == 0 ? now : stamp_to_program_us(stamp);
    const snd_pcm_sframes_t delay = snd_pcm_status_get_delay(status);
    const int64_t heard = at + frames_us(std::max<snd_pcm_sframes_t>(delay, 0));
    // Before the device starts, what is written waits for the start: no
    // clock in that.
    if (snd_pcm_status_get_state(status) != SND_PCM_STATE_RUNNING) return device_clock_known(stream_clock) ? next_on_clock_us() : heard;
    if (!device_clock_status(stream_clock, at, static_cast<int64_t>(written_frames), delay, static_cast<int64_t>(rate_hz),
                             frames_us(static_cast<int64_t>(buffer_frames))))
        ++underruns;
    // With nothing left to play, what is written now is heard no sooner
    // than now.
    if (!device_clock_known(stream_clock)) return heard;
    return next_on_clock_us();
}

void break_stream(const char* what, int error) {
    error_text = std::string(what) + ": " + snd_strerror(error);
    failed.store(true, std::memory_order_release);
}

// After an underrun (or a suspend) the stream is started again; false when
// the device will not.
bool recover(int error) {
    if (error == -EPIPE || error == -ESTRPIPE) {
        forget_origins();
        if (snd_pcm_recover(pcm, error, 1) == 0) return true;
    }
    break_stream("the device stopped", error);
    return false;
}

#ifdef PPTB_BENCH_HOOKS
std::atomic<uint64_t> hold_next_write_us{0};

void hold_if_asked() {
    const uint64_t us = hold_next_write_us.exchange(0);
    if (us == 0) return;
    timespec pause{static_cast<time_t>(us / 1000000), static_cast<long>(us % 1000000 * 1000)};
    nanosleep(&pause, nullptr);
}
#else
void hold_if_asked() {}
#endif

void write_frames(snd_pcm_uframes_t frames) {
    if (mono.size() < frames) mono.resize(frames);
    const int64_t first_heard = next_frame_heard_us();
    tone_schedule_render(mono.data(), static_cast<int>(frames), static_cast<int>(rate_hz),
                         static_cast<uint64_t>(std::max<int64_t>(first_heard, 0)), written_frames);
    hold_if_asked();
    const int16_t* data = mono.data();
    if (channels > 1) {
        interleaved.resize(frames * channels);
        for (snd_pcm_uframes_t i = 0; i < frames; ++i)
            for (unsigned c = 0; c < channels; ++c) interleaved[i * channels + c] = mono[i];
        data = interleaved.data();
    }
    // Counted before the write: frames that an underrun drops from it
    // were rendered for their places all the same.
    written_frames += frames;
    snd_pcm_uframes_t done = 0;
    while (done < frames && !stopping) {
        const snd_pcm_sframes_t n = snd_pcm_writei(pcm, data + done * channels, frames - done);
        if (n == -EAGAIN) continue;
        if (n < 0) {
            // What was rendered is not heard where it was placed.
            if (!recover(static_cast<int>(n))) return;
            break;
        }
        done += static_cast<snd_pcm_uframes_t>(n);
    }
    const std::lock_guard<std::mutex> hold(clock_lock);
    device_clock_mark_written(stream_clock, static_cast<int64_t>(backend_now_us()));
}

// A device that takes every frame at once (ALSA's "null", a file) would have
// the thread write without end: after a few writes that leave less than a
// period to play, it waits a period's time.
constexpr int instant_writes_limit = 4;

void pace_instant_device(int& instant_writes) {
    snd_pcm_sframes_t delay = 0;
    if (snd_pcm_delay(pcm, &delay) < 0 || delay >= static_cast<snd_pcm_sframes_t>(period_frames)) {
        instant_writes = 0;
        return;
    }
    if (++instant_writes < instant_writes_limit) return;
    const int64_t us = frames_us(static_cast<int64_t>(period_frames));
    timespec pause{0, static_cast<long>(us * 1000)};
    nanosleep(&pause, nullptr);
}

void run() {
    int instant_writes = 0;
    while (!stopping && !failed.load(std::memory_order_relaxed)) {
        const snd_pcm_sframes_t avail = snd_pcm_avail_update(pcm);
        if (avail < 0) {
            if (!recover(static_cast<int>(avail))) return;
            continue;
        }
        if (static_cast<snd_pcm_uframes_t>(avail) < period_frames) {
            const int ready = snd_pcm_wait(pcm, 100);
            if (ready < 0 && !recover(ready)) return;
            continue;
        }
        const auto room = static_cast<snd_pcm_uframes_t>(avail);
        write_frames(std::min(room - room % period_frames, buffer_frames));
        if (snd_pcm_state(pcm) == SND_PCM_STATE_PREPARED) {
            const int started = snd_pcm_start(pcm);
            if (started < 0 && !recover(started)) return;
        }
        pace_instant_device(instant_writes);
    }
}

bool fail_open(const char* what, int error) {
    error_text = device_name + ": " + what + ": " + snd_strerror(error);
    if (pcm) snd_pcm_close(pcm);
    pcm = nullptr;
    return false;
}

bool set_hardware() {
    snd_pcm_hw_params_t* hw = nullptr;
    snd_pcm_hw_params_alloca(&hw);
    int e = snd_pcm_hw_params_any(pcm, hw);
    if (e < 0) return fail_open("no configuration", e);
    if ((e = snd_pcm_hw_params_set_access(pcm, hw, SND_PCM_ACCESS_RW_INTERLEAVED)) < 0) return fail_open("no interleaved writes", e);
    if ((e = snd_pcm_hw_params_set_format(pcm, hw, SND_PCM_FORMAT_S16)) < 0) return fail_open("no 16-bit samples (try plughw:)", e);
    channels = 1;
    if (snd_pcm_hw_params_set_channels(pcm, hw, 1) < 0) {
        channels = 2;
        if ((e = snd_pcm_hw_params_set_channels(pcm, hw, 2)) < 0) return fail_open("neither mono nor stereo (try plughw:)", e);
    }
    unsigned rate = wanted_rate_hz;
    if ((e = snd_pcm_hw_params_set_rate_near(pcm, hw, &rate, nullptr)) < 0) return fail_open("no sample rate", e);
    snd_pcm_uframes_t period = wanted_period_frames;
    if ((e = snd_pcm_hw_params_set_period_size_near(pcm, hw, &period, nullptr)) < 0) return fail_open("no period size", e);
    snd_pcm_uframes_t buffer = period * wanted_periods;
    if ((e = snd_pcm_hw_params_set_buffer_size_near(pcm, hw, &buffer)) < 0) return fail_open("no buffer size", e);
    if ((e = snd_pcm_hw_params(pcm, hw)) < 0) return fail_open("refused the configuration", e);
    snd_pcm_hw_params_get_period_size(hw, &period, nullptr);
    snd_pcm_hw_params_get_buffer_size(hw, &buffer);
    rate_hz = rate;
    period_frames = std::max<snd_pcm_uframes_t>(period, 1);
    buffer_frames = std::max(buffer, period_frames);
    return true;
}

bool set_software() {
    snd_pcm_sw_params_t* sw = nullptr;
    snd_pcm_sw_params_alloca(&sw);
    int e = snd_pcm_sw_params_current(pcm, sw);
    if (e < 0) return fail_open("no software configuration", e);
    snd_pcm_sw_params_set_avail_min(pcm, sw, period_frames);
    // Started by the thread once the first buffer is written.
    snd_pcm_sw_params_set_start_threshold(pcm, sw, buffer_frames * 2);
    snd_pcm_sw_params_set_tstamp_mode(pcm, sw, SND_PCM_TSTAMP_ENABLE);
    monotonic_stamps = snd_pcm_sw_params_set_tstamp_type(pcm, sw, SND_PCM_TSTAMP_TYPE_MONOTONIC) == 0;
    if ((e = snd_pcm_sw_params(pcm, sw)) < 0) return fail_open("refused the software configuration", e);
    return true;
}

void ignore_alsa_error(const char*, int, const char*, int, const char*, ...) {}

}  // namespace

void alsa_output_quiet_errors() { snd_lib_error_set_handler(ignore_alsa_error); }

bool alsa_output_open(const std::string& device) {
    if (pcm) return true;
    alsa_output_quiet_errors();
    device_name = device;
    error_text.clear();
    const int e = snd_pcm_open(&pcm, device.c_str(), SND_PCM_STREAM_PLAYBACK, 0);
    if (e < 0) {
        pcm = nullptr;
        return fail_open("cannot be opened", e);
    }
    if (!set_hardware() || !set_software()) return false;
    stream_clock = {};
    written_frames = 0;
    stopping = false;
    failed = false;
    underruns = 0;
    moved_tones = 0;
    lost_tones = 0;
    worker = std::thread(run);
    // A program that ends through exit() with the stream open (Xlib ends
    // it so when its X server goes away) stops the thread first: left
    // joinable, it would end the program in std::terminate.
    static const bool closed_at_exit = std::atexit(alsa_output_close) == 0;
    (void)closed_at_exit;
    return true;
}

void alsa_output_close() {
    if (!pcm) return;
    stopping = true;
    if (worker.joinable()) worker.join();
    snd_pcm_drop(pcm);
    snd_pcm_close(pcm);
    pcm = nullptr;
    rate_hz = channels = 0;
    period_frames = buffer_frames = 0;
    failed = false;
}

bool alsa_output_is_open() { return pcm != nullptr; }
bool alsa_output_failed() { return pcm != nullptr && failed.load(std::memory_order_acquire); }
std::string alsa_output_error() {
    if (pcm && !failed.load(std::memory_order_acquire)) return "";
    return error_text;
}
int alsa_output_rate_hz() { return static_cast<int>(rate_hz); }
int alsa_output_buffer_frames() { return static_cast<int>(buffer_frames); }
int alsa_output_period_frames() { return static_cast<int>(period_frames); }
int alsa_output_underruns() { return underruns; }
int alsa_output_moved_tones() { return moved_tones; }
int alsa_output_lost_tones() { return lost_tones; }

device_placing alsa_output_place_again(uint64_t frame, uint64_t first_heard_us, uint64_t& heard_us) {
    if (!pcm) return device_placing::not_yet;
    int64_t placed = 0;
    device_placing placing = device_placing::not_yet;
    {
        const std::lock_guard<std::mutex> hold(clock_lock);
        placing = device_clock_place(stream_clock, static_cast<int64_t>(frame), static_cast<int64_t>(rate_hz), placed);
    }
    if (placing == device_placing::lost) {
        ++lost_tones;
        ++moved_tones;
    }
    if (placing != device_placing::placed) return placing;
    heard_us = static_cast<uint64_t>(std::max<int64_t>(placed, 0));
    const int64_t moved = placed - static_cast<int64_t>(first_heard_us);
    if (moved > moved_limit_us || moved < -moved_limit_us) ++moved_tones;
    return placing;
}

void alsa_output_not_placed() { ++moved_tones; }

#ifdef PPTB_BENCH_HOOKS
void alsa_output_hold_us(uint64_t us) { hold_next_write_us = us; }
#endif

std::string alsa_output_device() { return device_name; }

std::string alsa_output_description() {
    if (!pcm) return "";
    char text[200];
    std::snprintf(text, sizeof text, "device %s, %lu samples at %u Hz in periods of %lu%s", device_name.c_str(),
                  static_cast<unsigned long>(buffer_frames), rate_hz, static_cast<unsigned long>(period_frames),
                  channels > 1 ? ", on two channels" : "");
    return text;
}
