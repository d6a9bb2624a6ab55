// Reaction-time error of the real machine, measured with a robot
// participant: the screen turns red as in the colour reaction-time test, and
// the robot (a thread with its own X connection) watches the screen and
// presses SHIFT a planned delay after it sees the colour. The program's count
// is compared with the time from the onset (the flush that starts the count)
// to the robot's press (the moment before it is sent), per trial, and the
// program's own unrounded time of each press (from its count's start to the
// key's time) with the robot's delay from the colour seen to the press; the
// robot's detection latency (onset to the colour seen on the X screen) is
// shown on its own. The robot presses at every part of a millisecond, so the
// count's rounding up adds 0 to 1 ms.
//
//   bench_rt_robot [TRIALS]   (run by pptb-bench under tools/with_xvfb.sh;
//                              TRIALS per routine, at most 60, 60 by default)
#include <atomic>
#include <thread>

#include "bench_util.h"
#include "input/response.h"
#include "lab/visit_columns.h"
#include "platform/backend.h"
#include "platform/machine_state.h"
#include "robot/participant.h"
#include "robot/robot.h"

namespace {

constexpr int max_trials = 60;
int trials = max_trials;
constexpr uint32_t red = 0xAA0000;  // colour 4 of the standard palette

struct trial_record {
    std::atomic<uint64_t> onset_us{0};  // the count starts (program)
    uint64_t seen_us = 0;                // the robot saw the colour
    uint64_t left_sent_us = 0;           // the robot's presses
    uint64_t right_sent_us = 0;
    int32_t left_count = 0;              // the program's counts
    int32_t right_count = 0;
    uint64_t count_onset_us = 0;         // and its times (the clock of delay):
    uint64_t left_seen_us = 0;           // its count's start and the keys' times
    uint64_t right_seen_us = 0;
};

trial_record records[2][max_trials];
std::atomic<bool> robot_ready{false};

// Both hands (wait_both_hands), then one hand (wait_choice, right SHIFT).
void robot_participant() {
    if (!robot_connect()) std::exit(1);
    robot_ready = true;
    for (int mode = 0; mode < 2; ++mode) {
        for (int i = 0; i < trials; ++i) {
            trial_record& r = records[mode][i];
            const uint64_t seen = robot_wait_pixel(320, 240, red, 10000);
            if (!seen) robot_give_up("no stimulus");
            r.seen_us = seen;
            const uint64_t left_ms = 150 + static_cast<uint64_t>((i * 37) % 200);
            const uint64_t right_ms = left_ms + static_cast<uint64_t>((i * 13) % 60);
            const uint64_t left_us = left_ms * 1000 + robot_press_phase_us(i);
            const uint64_t right_us = right_ms * 1000 + robot_press_phase_us(i + 5);
            // A press's time is taken just before it is sent: the program
            // cannot see it earlier, so a negative error is a real undercount.
            if (mode == 0) {
                robot_sleep_until_us(seen + left_us);
                r.left_sent_us = robot_now_us();
                robot_key(robot_left_shift(), true);
            }
            robot_sleep_until_us(seen + right_us);
            r.right_sent_us = robot_now_us();
            robot_key(robot_right_shift(), true);
            robot_sleep_ms(60);
            if (mode == 0) robot_key(robot_left_shift(), false);
            robot_key(robot_right_shift(), false);
            if (!robot_wait_pixel(320, 240, 0x000000, 5000)) robot_give_up("the stimulus stayed on");
        }
    }
    robot_disconnect();
}


}  // namespace

int main(int argc, char** argv) {
    if (argc > 1) trials = std::clamp(std::atoi(argv[1]), 1, max_trials);
    std::printf("reaction-time error with a robot participant (goal: min >= 0, median within 1 ms, p99 within 2 ms)\n");
    take_priority();
    if (!open_screen()) return 0;
    std::thread robot(robot_participant);
    while (!robot_ready) delay(10);
    randomize();
    for (int mode = 0; mode < 2; ++mode) {
        for (int i = 0; i < trials; ++i) {
            trial_record& r = records[mode][i];
            clear_device();
            delay(static_cast<unsigned>(400 + random(600)));
            set_fill_style(solid_fill, 4);
            bar(0, 0, get_max_x(), get_max_y());
            flush_display();  // the routines flush again: nothing is pending then
            r.onset_us = robot_now_us();  // CLOCK_MONOTONIC, as the robot's times
            if (mode == 0) {
                const hands_answer a = wait_both_hands();
                r.left_count = a.left_count;
                r.right_count = a.right_count;
                r.count_onset_us = a.onset_us;
                r.left_seen_us = a.left_seen_us;
                r.right_seen_us = a.right_seen_us;
            } else {
                const choice_answer a = wait_choice();
                r.right_count = a.count;
                r.count_onset_us = a.onset_us;
                r.right_seen_us = a.seen_us;
            }
        }
    }
    clear_device();
    flush_display();
    robot.join();

    std::vector<double> detection, left_error, right_error, choice_error, left_time, right_time, choice_time;
    // The program's time of a press less the robot's delay to it (ms).
    const auto time_error = [](uint64_t seen_us, uint64_t onset_us, uint64_t sent_us, uint64_t robot_seen_us) {
        return (static_cast<double>(seen_us) - static_cast<double>(onset_us) - static_cast<double>(sent_us) +
                static_cast<double>(robot_seen_us)) / 1000.0;
    };
    for (int mode = 0; mode < 2; ++mode) {
        for (int i = 0; i < trials; ++i) {
            const trial_record& r = records[mode][i];
            const double onset = static_cast<double>(r.onset_us.load());
            detection.push_back((static_cast<double>(r.seen_us) - onset) / 1000.0);
            const double right = static_cast<double>(r.right_count) - (static_cast<double>(r.right_sent_us) - onset) / 1000.0;
            const double right_own = time_error(r.right_seen_us, r.count_onset_us, r.right_sent_us, r.seen_us);
            if (mode == 0) {
                left_error.push_back(static_cast<double>(r.left_count) -
                                     (static_cast<double>(r.left_sent_us) - onset) / 1000.0);
                right_error.push_back(right);
                left_time.push_back(time_error(r.left_seen_us, r.count_onset_us, r.left_sent_us, r.seen_us));
                right_time.push_back(right_own);
            } else {
                choice_error.push_back(right);
                choice_time.push_back(right_own);
            }
        }
    }
    std::printf("  (error = the program's count - the time from the onset to the robot's press)\n");
    print_figures("wait_both_hands, left hand:", left_error, "ms");
    print_figures("wait_both_hands, right hand:", right_error, "ms");
    print_figures("wait_choice:", choice_error, "ms");
    std::printf("  (the program's time = its count's start to the key's time, unrounded; less the robot's delay\n"
                "   from the colour seen to the press)\n");
    print_figures("program's time, left hand:", left_time, "ms");
    print_figures("program's time, right hand:", right_time, "ms");
    print_figures("program's time, wait_choice:", choice_time, "ms");
    print_figures("robot's detection latency:", detection, "ms");
    // As visits.csv's key_clock names it.
    std::printf("  keys timed by: %s\n", machine_key_clock().server ? visit_keys_by_server : visit_keys_taken_in);
    close_graph();
    return 0;
}
