// PipeWire's cycle as the read index of a playback stream's timing reports
// shows it, and which server is PipeWire's.
#include <gtest/gtest.h>

#include <vector>

#include "platform/posix/pipewire_cycle.h"
#include "platform/posix/sound_server.h"

namespace {

struct steps_case {
    const char* what;
    std::vector<int64_t> read_frames;  // the reports' read indexes, in order
    int64_t cycle_frames;
};

TEST(PipewireCycle, TheSmallestStepOfTheReadIndex) {
    const steps_case cases[] = {
        {"no report", {}, 0},
        {"one report: no step yet", {1024}, 0},
        {"a report each cycle", {0, 256, 512, 768}, 256},
        {"two reports in a cycle, one cycle skipped", {0, 256, 256, 768, 1024}, 256},
        {"only skipped cycles so far", {0, 512, 1024}, 512},
        {"the graph at 128 frames beside a client asking for 1 ms", {0, 256, 384, 512}, 128},
        {"resampled to 48000 Hz: 235 or 236 frames", {0, 235, 471, 706, 941}, 235},
        {"a read index that goes back (a stream started afresh) is no step", {5000, 256, 512}, 256},
    };
    for (const auto& c : cases) {
        cycle_steps steps;
        for (const int64_t r : c.read_frames) cycle_steps_add(steps, r);
        EXPECT_EQ(cycle_steps_frames(steps), c.cycle_frames) << c.what;
    }
}

// A quantum that grows (the 1 ms client leaves) is taken once the smaller
// steps are no longer among the last kept.
TEST(PipewireCycle, AGrownQuantumOnceTheSmallerStepsAreOld) {
    cycle_steps steps;
    int64_t read = 0;
    cycle_steps_add(steps, read);
    for (int i = 0; i < 20; ++i) cycle_steps_add(steps, read += 128);
    EXPECT_EQ(cycle_steps_frames(steps), 128);
    for (size_t i = 0; i + 1 < cycle_steps::kept; ++i) cycle_steps_add(steps, read += 256);
    EXPECT_EQ(cycle_steps_frames(steps), 128);
    cycle_steps_add(steps, read += 256);
    EXPECT_EQ(cycle_steps_frames(steps), 256);
}

TEST(PipewireCycle, PipewiresServiceByItsName) {
    EXPECT_TRUE(sound_server_is_pipewire("PulseAudio (on PipeWire 0.3.65)"));
    EXPECT_TRUE(sound_server_is_pipewire("PulseAudio (on PipeWire 1.2.7)"));
    EXPECT_FALSE(sound_server_is_pipewire("pulseaudio"));
    EXPECT_FALSE(sound_server_is_pipewire(""));
}

}  // namespace
