// A machine ready for the tests of the battery, and a scripted participant.
#pragma once

#include <cstring>
#include <string>
#include <vector>

#include "battery/motion_trial.h"
#include "battery/tests.h"
#include "battery/trial_frame.h"
#include "register/current_person.h"
#include "lab/real6.h"
#include "settings/settings_tables.h"
#include "sim_fixture.h"
#include "ui/graphics_start.h"
#include "ui/last_key.h"
#include "ui/mouse.h"

// Setting 1 of the colour RT test, red, both hands pressed 200 ms after
// each signal for 60 ms (the same every time, as a robot answers), then
// Esc at its end.
inline void one_rt_setting() {
    rt_colour_settings[1] = {63, 0, 0};
    for (int t = 0; t < trials_count; ++t) {
        sim_after_fill(stimulus_colours[1], {{200, sim_shift_down(left_shift_flag | right_shift_flag)},
                                             {260, sim_shift_up(left_shift_flag | right_shift_flag)}});
    }
    sim_type(0, "\r\x1b", 0);
    colour_rt_test();
}

class battery_test : public sim_test {
protected:
    void SetUp() override {
        sim_test::SetUp();
        ready();
    }
    // A fresh machine with the screen and mouse open and the system's state
    // as at program start.
    void restart(const sim_options& options = {}) {
        start(options);
        ready();
    }
    static void ready() {
        register_reset();
        settings_reset();
        input_state.last_key = 0;
        battery = {};
        init_graphics();
        init_mouse();
        mouse_cursor(true);  // as the TESTING menu leaves it
    }

    using onset = void (*)(const std::vector<sim_step>&);  // sim_after_tone, sim_after_trigger

    // Keys typed at once at the start; they answer the prompts in turn.
    static void type_ahead(const std::string& keys) { sim_type(0, keys, 0); }

    // The SHIFT key that answers stimulus k (right for 2, left for the
    // others); the other key when `correct` is false.
    static uint8_t key_for(int stimulus, bool correct) {
        return (stimulus == 2) == correct ? right_shift_flag : left_shift_flag;
    }

    // Answers the twelve trials of a setting whose onsets come through
    // `after`, each `press_ms[t - 1]` after the onset of trial t, held
    // `hold_ms`. At `at_ms`, between the dealing of the trial order and the
    // first onset, the participant learns which stimulus comes when.
    static void answer_by_order(uint64_t at_ms, onset after, std::vector<uint64_t> press_ms, bool correct,
                                uint64_t hold_ms = 80) {
        sim_inspect(at_ms, [=] {
            for (int t = 1; t <= trials_count; ++t) {
                after(sim_shift_press(key_for(battery.trial_order[t], correct), press_ms[size_t(t - 1)], hold_ms));
            }
        });
    }
    // Onsets that nobody answers (the presentations of a demonstration).
    static void let_pass(onset after, int count) {
        for (int i = 0; i < count; ++i) after({});
    }

    // Every result of current_person set to a pattern no test writes.
    static void mark_results() {
        std::memset(reinterpret_cast<uint8_t*>(&current_person) + offsetof(person_record, shade_results), 0xA5,
                    sizeof current_person - offsetof(person_record, shade_results));
    }
    template <class R>
    static bool marked(const R& result) {
        const auto* p = reinterpret_cast<const uint8_t*>(&result);
        for (size_t i = 0; i < sizeof result; ++i)
            if (p[i] != 0xA5) return false;
        return true;
    }
    static bool same(const real6& a, double b) {
        real6 e = to_real6(b);
        return std::memcmp(a.bytes, e.bytes, sizeof e.bytes) == 0;
    }

    // The frame must be the result screen of a setting with these two lines
    // and the continue prompt, nothing else. Redraws the screen.
    static void expect_result_screen(const std::string& first, const std::string& second) {
        auto shown = sim_frame();
        clear_device();
        set_color(15);
        set_text_style(default_font, 0, 0);
        set_text_justify(left_text, top_text);
        out_text_xy(100, 100, first);
        out_text_xy(100, 120, second);
        out_text_xy(20, 400, "For exit press <Esc>, to continue <Enter>");
        EXPECT_TRUE(shown == sim_frame()) << "not the result screen of \"" << first << "\", \"" << second << "\"";
    }

    // The trigger's level changes: each must be exactly 16 writes of one level.
    struct pulse_edge {
        uint64_t time_us;
        uint8_t level;
    };
    static std::vector<pulse_edge> trigger_edges() {
        std::vector<pulse_edge> edges;
        const auto& w = sim_port_writes();
        for (size_t i = 0; i < w.size(); i += 16) {
            for (size_t j = i; j < i + 16; ++j) {
                if (j >= w.size() || w[j].value != w[i].value || w[j].time_us != w[i].time_us) {
                    ADD_FAILURE() << "port writes from " << i << " are not 16 writes of one level";
                    return edges;
                }
            }
            edges.push_back({w[i].time_us, w[i].value});
        }
        return edges;
    }
};
