// Frames on the display's refresh (PPTB_VSYNC=on): every present waits for
// the next refresh, a count starts at the refresh that showed its stimulus,
// and the growing square keeps its schedule in time, drawn at each refresh
// at the size it has reached by then.
#include "battery_fixture.h"
#include "input/response.h"

namespace {
class frames_on_refresh_test : public battery_test {
protected:
    void on_refresh(uint64_t interval_us) {
        sim_options o;
        o.on_refresh = true;
        o.refresh_interval_us = interval_us;
        restart(o);
        mouse_cursor(false);
    }
};
}  // namespace

// The count runs from the flip that showed the stimulus, also when the
// program is held up in the wait for it or after it.
TEST_F(frames_on_refresh_test, a_count_starts_at_the_refresh_that_showed_its_stimulus) {
    struct case_t { uint64_t freeze_at, freeze_ms; };
    const case_t cases[] = {{0, 0}, {2, 5}, {3, 40}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.freeze_at);
        on_refresh(16667);
        std::vector<sim_step> steps = sim_shift_press(right_shift_flag, 150, 80);
        if (c.freeze_ms) steps.insert(steps.begin(), {c.freeze_at, sim_freeze(c.freeze_ms)});
        sim_after_fill(3, steps);
        delay(405);
        set_fill_style(solid_fill, 3);
        bar(0, 0, get_max_x(), get_max_y());
        const uint64_t fill_us = sim_now_us();
        const choice_answer a = wait_choice();
        const sim_present_record& stimulus = sim_present_log().back();
        EXPECT_EQ(stimulus.started_us, fill_us);
        EXPECT_EQ(stimulus.shown_us % 16667, 0u);  // on a refresh
        EXPECT_GT(stimulus.shown_us, fill_us);
        EXPECT_EQ(a.onset_us, stimulus.shown_us);
        EXPECT_EQ(a.handed_over_us, stimulus.returned_us);
        EXPECT_EQ(int64_t(a.count), int64_t(fill_us + 150000 - stimulus.shown_us + 999) / 1000);
    }
}

// At each refresh the square has the size of every step whose time came by
// the start of that refresh's present (its lead, 1 ms here, before the
// refresh); its growth lasts its 64 steps from the trigger at any rate.
TEST_F(frames_on_refresh_test, the_square_grows_on_its_schedule_at_any_refresh_rate) {
    struct case_t { uint64_t interval_us; unsigned step_ms; };
    const case_t cases[] = {{16667, 10}, {16667, 1}, {6944, 3}, {20000, 10}, {8333, 5}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.interval_us << " " << c.step_ms);
        on_refresh(c.interval_us);
        speed_settings[1] = {40, 50, 60, {uint8_t(c.step_ms), 5, 3, 1}};
        struct shown { uint64_t started_us, at_us, refresh; int half; };
        std::vector<shown> frames;
        sim_on_shown([&frames](const sim_present_record& r) {
            int half = 0;
            while (half < 100 && sim_pixel(320 + half + 1, 200) == stimulus_colours[1]) ++half;
            frames.push_back({r.started_us, r.shown_us, r.refresh, half});
        });
        delay(500);
        const size_t writes = sim_port_writes().size();
        EXPECT_NEAR(motion_trial(true, 1, 1).count, 64.0 * c.step_ms / 10, 1);  // hundredths of the time of day
        delay(2 * unsigned(c.interval_us / 1000 + 1));  // the last step is shown
        sim_on_shown({});
        const auto& w = sim_port_writes();
        ASSERT_EQ(w.size(), writes + 32);
        const uint64_t trigger_us = w[writes].time_us;
        EXPECT_EQ((w[writes + 16].time_us - trigger_us) / 1000, 64u * c.step_ms);  // the growth from the trigger
        int last_half = 0;
        uint64_t last_refresh = 0;
        for (const auto& f : frames) {
            if (f.started_us < trigger_us) continue;  // handed over before the growth began
            SCOPED_TRACE(testing::Message() << "shown at " << f.at_us - trigger_us << " refresh " << f.refresh);
            const int64_t by_then = int64_t(f.at_us) - 1000 - int64_t(trigger_us);
            const int want = by_then < 0 ? 0 : int(std::min<int64_t>(64, by_then / (c.step_ms * 1000)));
            EXPECT_EQ(f.half, want);
            // One frame a refresh while the square grows.
            if (last_refresh != 0 && last_half < 64) {
                EXPECT_EQ(f.refresh, last_refresh + 1);
            }
            last_half = f.half;
            last_refresh = f.refresh;
        }
        EXPECT_EQ(last_half, 64);
        set_fill_style(solid_fill, 0);
        bar(250, 100, 400, 300);
    }
}
