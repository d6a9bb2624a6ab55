// Sound onsets as a person hears them: the reaction-time error of counts
// that a tone starts, and the pitch test's tones and silences as heard.
//
// The program sounds a tone after a random fore-period and counts with its
// own wait_both_hands (then wait_choice); a robot thread hears the tone and
// presses SHIFT through XTest a planned delay after its onset. The error is
// the count minus the time from the tone's true onset to the robot's press.
// Then the real pitch test plays its demonstration (twelve tones of 2000 ms,
// each followed by 1500 ms of silence) and the robot times what it hears.
//
//   bench_sound_onset heard [TRIALS] [onsets]
//                               the outside listener (robot/listener.h)
//                               hears the sink's monitor on the sink's own
//                               clock, under tools/with_pulse.sh (or
//                               tools/with_pipewire.sh), checked by its
//                               reference clicks before and after the trials
//                               (on PipeWire they are heard a graph period
//                               late: their reports leave the cycle out).
//                               "onsets": the reaction times only, not the
//                               pitch test's demonstration; "held": the
//                               same, and in each trial the program's
//                               stream thread is held for 40 ms from 0 to
//                               70 ms after sound() (the tone is heard
//                               about 50 ms after it), so the stream runs
//                               empty before, at or after the onset (on
//                               the ALSA stream: at its next write, after
//                               its status)
//   bench_sound_onset rendered  no sound leaves the machine (SDL's dummy
//                               driver): a sample is heard when the audio
//                               callback renders it, as the output reports
//
// The output is the program's own choice (PPTB_SOUND): its PulseAudio stream
// by default under tools/with_pulse.sh, its ALSA stream with
// PPTB_SOUND=alsa:pptb_null (ALSA's PulseAudio plugin onto the same sink),
// SDL's drivers with PPTB_SOUND=sdl and WITH_PULSE_SDL_AUDIODRIVER=pulseaudio
// or alsa. SDL's drivers do not time the tones: their onset error is printed
// also less how late the station state says the tone is heard.
//
// Run by pptb-bench (bench/pptb_bench.sh) under tools/with_xvfb.sh.
#include <X11/keysym.h>

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>

#include "battery/tests.h"
#include "bench_util.h"
#include "input/response.h"
#include "platform/backend.h"
#include "platform/machine_state.h"
#include "platform/posix/alsa_output.h"
#include "platform/posix/pulse_output.h"
#include "platform/sdl/sdl_machine.h"
#include "robot/hearing.h"
#include "robot/listener.h"
#include "robot/robot.h"
#include "settings/settings_tables.h"

namespace {

constexpr int max_trials = 60;
int trials = max_trials;
bool demonstration = true;
bool held = false;  // the stream's thread held in each trial
constexpr int demo_tones = 12;

bool listening = false;  // heard, not rendered

struct trial_record {
    uint64_t onset_us = 0;       // the tone's true onset
    uint64_t left_sent_us = 0;   // the robot's presses
    uint64_t right_sent_us = 0;
    int32_t left_count = 0;      // the program's counts
    int32_t right_count = 0;
    uint64_t left_seen_us = 0;   // and when it saw each key, from its onset
    uint64_t right_seen_us = 0;
};

trial_record records[2][max_trials];
uint64_t program_onsets[2][max_trials] = {};  // the count's onset, on the robot's clock
std::atomic<bool> robot_ready{false};
std::atomic<bool> robot_failed{false};
uint64_t demo_onsets[demo_tones] = {};
uint64_t demo_ends[demo_tones] = {};
hearing_check self_check;
listener_calibration calibration;
listener_calibration calibration_after;  // the same clicks after the trials

// Changes of the tone so far (a start and an end per tone); the rendered
// mode reads their times from the output's schedule.
uint64_t next_change = 0;
// The program's clock (backend_now_us) runs from its own start; the robot's
// is CLOCK_MONOTONIC.
int64_t program_to_robot_us = 0;

// The next onset (or end) and its time, heard or rendered.
bool next_event(bool want_onset, uint64_t& time_us, int limit_ms) {
    if (listening && want_onset && listener_rate_hz()) {
        time_us = listener_next_onset(limit_ms);
        return time_us != 0;
    }
    if (listening && !want_onset && listener_rate_hz()) return true;  // the listener hears onsets only
    if (listening) {
        heard_event e;
        while (hearing_next(e, limit_ms)) {
            if (e.onset == want_onset) {
                time_us = e.time_us;
                return true;
            }
        }
        return false;
    }
    // Start and end of each tone are changes 2k+1 and 2k+2.
    const uint64_t wanted = next_change + ((next_change % 2 == 0) == want_onset ? 1 : 2);
    const uint64_t end = robot_now_us() + static_cast<uint64_t>(limit_ms) * 1000;
    while (robot_now_us() < end) {
        if (tone_schedule_heard(wanted, time_us)) {
            time_us = static_cast<uint64_t>(static_cast<int64_t>(time_us) + program_to_robot_us);
            next_change = wanted;
            return true;
        }
        robot_sleep_ms(1);
    }
    return false;
}

void robot_participant() {
    if (!robot_connect()) std::exit(1);
    if (listening) {
        calibration = listener_calibrate(30);
        listener_take_realtime();  // the hands at the ears' priority (where allowed)
    }
    robot_ready = true;
    for (int mode = 0; mode < 2; ++mode) {
        for (int i = 0; i < trials; ++i) {
            trial_record& r = records[mode][i];
            if (!next_event(true, r.onset_us, 10000)) {
                std::printf("  (trial %d: no tone heard)\n", i + 1);
                robot_failed = true;
                return;
            }
            // A fraction of a millisecond that differs from trial to trial:
            // the count's steps are whole milliseconds from the onset.
            const uint64_t left_us = (150 + static_cast<uint64_t>((i * 37) % 200)) * 1000 + static_cast<uint64_t>(i * 377 % 1000);
            const uint64_t right_us = left_us + static_cast<uint64_t>((i * 13) % 60) * 1000 + 500;
            if (mode == 0) {
                robot_sleep_until_us(r.onset_us + left_us);
                robot_key(robot_left_shift(), true);
                r.left_sent_us = robot_now_us();
            }
            robot_sleep_until_us(r.onset_us + right_us);
            robot_key(robot_right_shift(), true);
            r.right_sent_us = robot_now_us();
            robot_sleep_ms(60);
            if (mode == 0) robot_key(robot_left_shift(), false);
            robot_key(robot_right_shift(), false);
            if (listening && listener_rate_hz()) listener_clear();
            uint64_t end = 0;
            next_event(false, end, 5000);
        }
    }
    // The reference clicks again: the listener must still be on the
    // sink's clock after the program played.
    if (listening && listener_rate_hz()) calibration_after = listener_calibrate(20);
    if (!demonstration) {
        robot_disconnect();
        return;
    }
    // The pitch test: Enter starts the demonstration; Esc at the start
    // prompt after it leaves the test. Its tones' ends are heard by the
    // robot's own ears (the listener hears onsets only).
    if (listening) {
        listener_stop();
        if (!hearing_start()) std::exit(1);
    }
    robot_sleep_ms(500);
    robot_tap_sym(XK_Return);
    for (int k = 0; k < demo_tones; ++k) {
        if (!next_event(true, demo_onsets[k], 10000) || !next_event(false, demo_ends[k], 10000)) {
            std::printf("  (demonstration tone %d not heard)\n", k + 1);
            break;
        }
    }
    robot_sleep_ms(500);
    robot_tap_sym(XK_Escape);
    robot_disconnect();
}

void report(const char* what, const std::vector<double>& values, const char* unit = "ms") {
    std::printf("  %-32s median %+.2f %s, p99 %+.2f, min %+.2f, max %+.2f (%zu)\n", what, quantile_of(values, 0.5), unit,
                quantile_of(values, 0.99), quantile_of(values, 0.0), quantile_of(values, 1.0), values.size());
}

double ms_between(uint64_t from_us, uint64_t to_us) {
    return (static_cast<double>(to_us) - static_cast<double>(from_us)) / 1000.0;
}

}  // namespace

int main(int argc, char** argv) {
    listening = argc > 1 && std::strcmp(argv[1], "heard") == 0;
    if (argc > 2) trials = std::max(1, std::min(max_trials, std::atoi(argv[2])));
    held = argc > 3 && std::strcmp(argv[3], "held") == 0;
    demonstration = !(argc > 3 && (std::strcmp(argv[3], "onsets") == 0 || held));
    take_priority();
    listener_setup setup;
    if (listening && !listener_start(setup)) return 1;
    std::printf("sound onsets %s (goal: onset error median within 0.5 ms, p99 within 1 ms; counts: median within 1 ms, "
                "p99 within 3 ms; tones 2000 ms, silences 1500 ms, each +-1 ms)\n",
                listening ? "heard on the sink's monitor" : "as the audio output renders them");
    if (!open_screen()) return 0;
    sound(440);  // opens the audio output
    no_sound();
    if (sdl_audio_rate_hz() == 0) {
        std::printf("  (no audio output: skipped)\n");
        return 0;
    }
    // A stream that has just started on a sink that was idle waits until the
    // sink has played what it rendered ahead (up to 2 s on a null sink).
    uint64_t settled = 0;
    for (int i = 0; i < 5000 && !tone_schedule_heard(2, settled); ++i) delay(1);
    delay(500);
    next_change = 2;
    program_to_robot_us = static_cast<int64_t>(robot_now_us()) - static_cast<int64_t>(backend_now_us());
    std::printf("  output: %s; a change is heard %.1f ms after it is asked for; stream latency %.1f ms\n",
                sdl_sound_device_description().c_str(), static_cast<double>(sdl_audio_lead_us()) / 1000.0,
                static_cast<double>(pulse_output_latency_us()) / 1000.0);
    const sound_state output = backend_sound_state();
    std::printf("  sound path: %s; %s\n", output.driver.c_str(),
                output.timed ? "timed by the output"
                             : ("not timed, heard " + sound_late_text(output) + " after the count starts, as the station "
                                "state says")
                                   .c_str());
    pulse_output_library_gaps_us();
    std::thread robot(robot_participant);
    while (!robot_ready) delay(10);
    if (listening) {
        std::printf("  listener: %u Hz, %s; sink %s; its reference clicks (at %u Hz, the program's buffer): %d of %d "
                    "heard\n",
                    listener_rate_hz(), listener_realtime() ? "real-time" : "normal priority",
                    std::getenv("WITH_PULSE_SECOND_CLIENT") && *std::getenv("WITH_PULSE_SECOND_CLIENT") ? "with a second client asking for 1 ms" : "alone",
                    calibration.click_rate_hz, calibration.heard, calibration.played);
        std::printf("    heard - played by the server's reports:       median %+.2f ms, p99 %+.2f, min %+.2f, max %+.2f "
                    "(how far the listener is off the sink's clock)\n",
                    calibration.median_ms, calibration.p99_ms, calibration.min_ms, calibration.max_ms);
        std::printf("    heard - played by the library's latency:      median %+.2f ms, p99 %+.2f, min %+.2f, max %+.2f\n",
                    calibration.interpolated_median_ms, calibration.interpolated_p99_ms, calibration.interpolated_min_ms,
                    calibration.interpolated_max_ms);
    }
    randomize();
    uint64_t sound_called[2][trials] = {};
    bool lost[2][trials] = {};  // the device reported an underrun in the tone's lead: nothing placed it
    std::vector<double> lateness_ms;  // of the onsets, as the output made them
    std::vector<double> retiming_ms;  // by the report after the sink took the onset's frame
    for (int mode = 0; mode < 2 && !robot_failed; ++mode) {
        for (int i = 0; i < trials && !robot_failed; ++i) {
            trial_record& r = records[mode][i];
            delay(static_cast<unsigned>(400 + random(600)));
            sound_called[mode][i] = robot_now_us();
            std::thread holder;
            if (held) {
                const uint64_t from_us = sound_called[mode][i] + static_cast<uint64_t>(i % 8) * 10000;
                holder = std::thread([from_us] {
                    robot_sleep_until_us(from_us);
                    if (alsa_output_is_open()) alsa_output_hold_us(40000);
                    else pulse_output_hold_us(40000);
                });
            }
            const int lost_before = alsa_output_lost_tones();
            sound(1000);
            uint64_t onset_us = 0;
            if (mode == 0) {
                const hands_answer a = wait_both_hands();
                r.left_count = a.left_count;
                r.right_count = a.right_count;
                r.left_seen_us = a.left_seen_us - a.onset_us;
                r.right_seen_us = a.right_seen_us - a.onset_us;
                onset_us = a.onset_us;
            } else {
                const choice_answer a = wait_choice();
                r.right_count = a.count;
                r.right_seen_us = a.seen_us - a.onset_us;
                onset_us = a.onset_us;
            }
            program_onsets[mode][i] = static_cast<uint64_t>(static_cast<int64_t>(onset_us) + program_to_robot_us);
            lost[mode][i] = alsa_output_lost_tones() != lost_before;
            if (holder.joinable()) holder.join();
            lateness_ms.push_back(static_cast<double>(tone_schedule_last_lateness_us()) / 1000.0);
            retiming_ms.push_back(static_cast<double>(sdl_audio_last_retiming_us()) / 1000.0);
            no_sound();
        }
    }
    if (robot_failed) {
        robot.join();
        sdl_audio_close();
        return 1;
    }
    const std::vector<int64_t> gaps = pulse_output_library_gaps_us();
    if (demonstration) {
        for (int s = 1; s <= 3; ++s) pitch_settings[s] = {{400, 600, 800, 1000}};
        clear_device();
        pitch_test();
    }
    robot.join();

    std::vector<double> left_error, right_error, choice_error, onset_after_call, onset_error;
    std::vector<double> placed_error;  // of the tones not lost to an underrun the device reported
    std::vector<double> seen_error;  // onset_to_seen_us of the trial log − the listener's time to the press
    for (int mode = 0; mode < 2; ++mode) {
        for (int i = 0; i < trials; ++i) {
            const trial_record& r = records[mode][i];
            const double right = r.right_count - ms_between(r.onset_us, r.right_sent_us);
            onset_after_call.push_back(ms_between(sound_called[mode][i], r.onset_us));
            onset_error.push_back(ms_between(r.onset_us, program_onsets[mode][i]));
            if (!lost[mode][i]) placed_error.push_back(onset_error.back());
            seen_error.push_back(static_cast<double>(r.right_seen_us) / 1000.0 - ms_between(r.onset_us, r.right_sent_us));
            if (mode == 0)
                seen_error.push_back(static_cast<double>(r.left_seen_us) / 1000.0 - ms_between(r.onset_us, r.left_sent_us));
            if (mode == 0) {
                left_error.push_back(r.left_count - ms_between(r.onset_us, r.left_sent_us));
                right_error.push_back(right);
            } else {
                choice_error.push_back(right);
            }
        }
    }
    if (listening) {
        std::printf("  sound onset error, the program's onset - the listener's (goal: median within 0.5 ms, p99 within 1 ms):\n");
        report("onset error:", onset_error);
        if (alsa_output_is_open() && alsa_output_lost_tones() > 0) report("onset error, tones not lost:", placed_error);
        if (!output.timed && output.late_us >= 0) {
            std::vector<double> corrected;
            for (const double e : onset_error) corrected.push_back(e + static_cast<double>(output.late_us) / 1000.0);
            report("onset error + the state's late:", corrected);
        }
        if (held) {
            // By when the stream's thread was held, after sound().
            for (int k = 0; k < 8; ++k) {
                std::vector<double> group;
                for (size_t n = 0; n < onset_error.size(); ++n)
                    if (static_cast<int>(n) % trials % 8 == k) group.push_back(onset_error[n]);
                const std::string what = "  held from +" + std::to_string(k * 10) + " ms:";
                report(what.c_str(), group);
            }
        }
        std::printf("    the listener's reference clicks after the trials: heard - played median %+.2f ms (before: %+.2f; "
                    "%d of %d heard)\n",
                    calibration_after.median_ms, calibration.median_ms, calibration_after.heard, calibration_after.played);
        std::vector<double> gap_ms;
        for (const int64_t g : gaps) gap_ms.push_back(static_cast<double>(g) / 1000.0);
        if (!gap_ms.empty()) {
            std::printf("  the stream's origin by the library's interpolated latency - by the server's reports, at each write:\n");
            report("library - reports:", gap_ms);
        }
    }
    if (listening) {
        std::printf("  each key seen, from the program's onset (onset_to_seen_us), less the listener's time to the press:\n");
        report("onset_to_seen - listener's:", seen_error);
    }
    std::printf("  (error = the program's count - the time from the tone's onset to the robot's press)\n");
    report("wait_both_hands, left hand:", left_error);
    report("wait_both_hands, right hand:", right_error);
    report("wait_choice:", choice_error);
    report("onset after sound():", onset_after_call);
    report("onset later than planned:", lateness_ms);
    if (pulse_output_is_open() || alsa_output_is_open()) report("onset moved by its second timing:", retiming_ms);
    std::vector<double> lengths, silences;
    for (int k = 0; k < demo_tones; ++k) {
        if (!demo_onsets[k] || !demo_ends[k]) continue;
        lengths.push_back(ms_between(demo_onsets[k], demo_ends[k]));
        if (k + 1 < demo_tones && demo_onsets[k + 1]) silences.push_back(ms_between(demo_ends[k], demo_onsets[k + 1]));
    }
    report("pitch demonstration, tones:", lengths);
    report("pitch demonstration, silences:", silences);
    if (pulse_output_is_open()) std::printf("  the stream ran empty %d times\n", pulse_output_underruns());
    if (alsa_output_is_open())
        std::printf("  the stream ran empty %d times; %d tones placed again more than 0.5 ms away, or not at all (%d of them lost "
                    "to an underrun the device reported)\n",
                    alsa_output_underruns(), alsa_output_moved_tones(), alsa_output_lost_tones());
    if (listening) {
        listener_stop();
        hearing_stop();
    }
    // The output's own thread (the ALSA stream's) ends before the program
    // does, as the program's halt ends it.
    sdl_audio_close();
    close_graph();
    return 0;
}
