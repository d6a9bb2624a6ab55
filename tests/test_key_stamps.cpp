// Keys timed by the display server's own time stamps (key_clock.h): a press
// that reached the server while the program was not run is counted to its
// stamp, not to its late take-in; a stamp before the onset is a key held at
// the onset; a server clock found off by more than 1 ms times no keys; and
// the 32-bit millisecond clock's turn over changes nothing.
#include "battery_fixture.h"
#include "input/response.h"
#include "platform/key_clock.h"
#include "platform/machine_state.h"

namespace {
constexpr uint64_t turn_us = (uint64_t(1) << 32) * 1000;

// The end of the server's millisecond that a moment of the sim falls in
// (its clock starting at a whole millisecond): the stamp's time.
uint64_t stamp_end_us(uint64_t at_us) { return at_us / 1000 * 1000 + 999; }
int32_t count_to(uint64_t onset_us, uint64_t seen_us) { return static_cast<int32_t>((seen_us - onset_us + 999) / 1000); }

class key_stamps_test : public battery_test {
protected:
    void stamped_machine(int64_t off_us, uint64_t clock_start_us = 3600000000) {
        sim_options o;
        o.key_stamps = true;
        o.server_clock_off_us = off_us;
        o.server_clock_start_us = clock_start_us;
        restart(o);
    }
    // A red screen 400 ms from now, and the answer to it.
    static choice_answer answer(const std::vector<sim_step>& steps) {
        sim_after_fill(3, steps);
        delay(400);
        set_fill_style(solid_fill, 3);
        bar(0, 0, get_max_x(), get_max_y());
        const choice_answer a = wait_choice();
        clear_device();
        return a;
    }
};
}  // namespace

// The press reaches the server 100 ms after the onset while the program is
// frozen from 80 to 130 ms. With the server's stamps (within 1 ms) it counts
// 100; without them, or with a server clock off by more, the program times
// it when it takes it in, at the freeze's end. The check's verdict is the
// station's key clock.
TEST_F(key_stamps_test, a_press_is_counted_to_its_stamp_when_the_servers_clock_agrees) {
    struct case_t { bool stamps; int64_t off_us; bool server; };
    const case_t cases[] = {
        {false, 0, false},
        {true, 0, true},
        {true, 900, true},     // within 1 ms: still the stamp
        {true, -900, true},
        {true, 2500, false},   // the server's clock 2.5 ms ahead
        {true, -1500, false},  // behind
        {true, 3600000000, false},  // another machine's clock
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.off_us);
        if (c.stamps) stamped_machine(c.off_us);
        else restart();
        const key_clock_state k = machine_key_clock();
        EXPECT_EQ(k.server, c.server);
        EXPECT_EQ(k.stamps, c.stamps);
        std::vector<sim_step> steps = sim_shift_press(right_shift_flag, 100, 80);
        steps.insert(steps.begin(), {80, sim_freeze(50)});
        const choice_answer a = answer(steps);
        const uint64_t pressed_us = a.onset_us + 100000, taken_in_us = a.onset_us + 130000;
        // A check that found the stamps early moves them later by as much.
        const uint64_t early_us = k.off_us < 0 ? static_cast<uint64_t>(-k.off_us) : 0;
        const uint64_t stamp_us =
            stamp_end_us(pressed_us + static_cast<uint64_t>(c.off_us + 3000000) - 3000000) + early_us;
        const uint64_t seen_us = c.server ? std::min(stamp_us, taken_in_us) : taken_in_us;
        EXPECT_EQ(a.seen_us, seen_us);
        EXPECT_EQ(a.count, count_to(a.onset_us, seen_us));
    }
}

// A press the server stamped before the onset but the program got after it
// was held at the onset: counted 1 and seen at the onset. Stamped after the
// onset but before the look at the keys that missed it, it counts to its
// stamp, for each hand on its own.
TEST_F(key_stamps_test, a_stamp_before_the_onset_is_a_key_held_at_it) {
    stamped_machine(0);
    const choice_answer held = answer({{2, sim_shift_down_stamped(right_shift_flag, 5000)},
                                       {80, sim_shift_up(right_shift_flag)}});
    EXPECT_EQ(held.count, 1);
    EXPECT_EQ(held.seen_us, held.onset_us);

    sim_after_fill(3, {{250, sim_shift_down_stamped(left_shift_flag, 40000)},
                       {260, sim_shift_down_stamped(right_shift_flag, 2500)},
                       {400, sim_shift_up(left_shift_flag)},
                       {400, sim_shift_up(right_shift_flag)}});
    delay(600);
    set_fill_style(solid_fill, 3);
    bar(0, 0, get_max_x(), get_max_y());
    const hands_answer a = wait_both_hands();
    EXPECT_EQ(a.left_seen_us, stamp_end_us(a.onset_us + 210000));
    EXPECT_EQ(a.right_seen_us, stamp_end_us(a.onset_us + 257500));
    EXPECT_EQ(a.left_count, count_to(a.onset_us, a.left_seen_us));
    EXPECT_EQ(a.right_count, count_to(a.onset_us, a.right_seen_us));
    EXPECT_LE(a.left_count, 211);
    EXPECT_LE(a.right_count, 259);
}

// The server's millisecond clock turns over every 49.7 days: a stamp just
// before the turn and a take-in just after it (and the other way round) are
// one moment apart, not 49.7 days.
TEST_F(key_stamps_test, the_turn_of_the_32_bit_clock_changes_no_time) {
    struct case_t { uint32_t stamp_ms; uint64_t near_us; uint64_t end_us; };
    const case_t cases[] = {
        {0xffffffffu, turn_us + 2000, turn_us - 1},           // stamped before the turn, taken in after
        {0, turn_us - 500, turn_us + 999},                    // the other way round
        {5, 2 * turn_us + 7000, 2 * turn_us + 5999},          // a later turn
        {1000, 1500000, 1000999},                             // the first turn
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.stamp_ms);
        EXPECT_EQ(server_ms_end_us(c.stamp_ms, c.near_us), c.end_us);
    }
    EXPECT_EQ(server_stamp_off_us(0xffffffffu, turn_us - 700, turn_us + 300), 0);
    EXPECT_EQ(server_stamp_off_us(0xfffffffdu, turn_us - 700, turn_us + 300), -1301);  // 3 ms before the turn
    EXPECT_EQ(server_stamp_off_us(1, turn_us - 700, turn_us + 300), 700);

    // The machine's clock turns 450 ms into the run, between the onset and
    // the press, while the program is frozen.
    stamped_machine(0, turn_us - 450000);
    std::vector<sim_step> steps = sim_shift_press(right_shift_flag, 100, 80);
    steps.insert(steps.begin(), {80, sim_freeze(50)});
    const choice_answer a = answer(steps);
    EXPECT_EQ(a.seen_us, stamp_end_us(a.onset_us + 100000));
    EXPECT_LE(a.count, 101);
    EXPECT_TRUE(machine_key_clock().server);
}
