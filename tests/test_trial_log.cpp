// trials.csv: a whole visit with all five tests, row by row; the log's
// failures; and the register tool on the lab that the visit leaves.
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <sstream>
#include <sys/stat.h>

#include "battery_fixture.h"
#include "csv_reader.h"
#include "process_support.h"
#include "data/data_tool.h"
#include "input/response.h"
#include "pptb_version.h"
#include "register/export.h"
#include "register/people_file.h"
#include "lab/trial_columns.h"
#include "register/trial_log.h"
#include "register/visit_log.h"
#include "settings/example_settings.h"
#include "settings/settings_files.h"
#include "shell/main_menu.h"
#include "shell/station.h"
#include "shell/testing_menu.h"

namespace {

// Reads the whole file in binary, so line ends are compared as they stand. A file that can't be
// opened gives an empty string, which the row-count or size checks then catch.
std::string file_text(const std::string& name) {
    std::ifstream in(name, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Replaces the file with these bytes. The stream is a temporary, so the data is flushed and the
// file closed before the next statement runs.
void write_file_bytes(const std::string& name, const std::string& bytes) {
    std::ofstream(name, std::ios::binary | std::ios::trunc) << bytes;
}


// Centres of the buttons: main menu, Person window, TESTING menu, results table.
constexpr int menu_x = 320, person_y = 90, testing_y = 210;
constexpr int male_x = 305, gender_y = 201, ok_x = 390, ok_y = 230;
constexpr int all_tests_y = 365, table_y = 420, back_x = 320, table_buttons_y = 322;

// What the participant did in one trial, in the order of the trials.
struct answer {
    uint8_t keys;               // the key of a discrimination trial
    uint64_t after_ms;          // its press after the onset (left hand's in RT)
    uint64_t right_after_ms;    // the right hand's press (RT)
};

// Turns lists of answers into scripted key presses. Each answer is bound to one onset, in order,
// so the same list later serves as the expected content of the rows.
class trial_log_test : public battery_test {
protected:
    // One press per onset, the key and time varying from trial to trial.
    static std::vector<answer> choices(int n, uint64_t base_ms, uint64_t step_ms) {
        // The time pattern restarts every twelve trials, so each setting gets the same twelve
        // times: choices(36, 300, 7) gives 300 to 377 ms, then 300 again for trial 13. Every third
        // press is the right key, four in each setting.
        std::vector<answer> a;
        for (int i = 0; i < n; ++i) {
            a.push_back({i % 3 == 0 ? right_shift_flag : left_shift_flag, base_ms + step_ms * uint64_t(i % 12), 0});
        }
        return a;
    }
    // The left time grows over all trials while the right one cycles through seven values, so the
    // two hands can't be swapped unnoticed. With (36, 180, 150) the right hand always comes first
    // (150 to 162 ms against 180 or more); with (36, 200, 260) the left leads early on and the
    // right later.
    static std::vector<answer> hands(int n, uint64_t left_ms, uint64_t right_ms) {
        std::vector<answer> a;
        for (int i = 0; i < n; ++i) a.push_back({0, left_ms + 3 * uint64_t(i), right_ms + 2 * uint64_t(i % 7)});
        return a;
    }
    // Kept as a constant because the speed test's count runs to the release: its expected value is
    // the press time plus this.
    static constexpr uint64_t hold_ms = 60;
    // One call for each answer: the nth call belongs to the nth onset of that kind, so the calls
    // must follow the order of the trials.
    static void press_each(onset after, const std::vector<answer>& answers) {
        for (const answer& a : answers) after(sim_shift_press(a.keys, a.after_ms, hold_ms));
    }
    // Each hand has its own press and release 50 ms later, in one script for the onset. The steps
    // are listed by hand, not by time, since either hand may be first.
    static void both_hands_each(onset after, const std::vector<answer>& answers) {
        for (const answer& a : answers) {
            after({{a.after_ms, sim_shift_down(left_shift_flag)},
                   {a.after_ms + 50, sim_shift_up(left_shift_flag)},
                   {a.right_after_ms, sim_shift_down(right_shift_flag)},
                   {a.right_after_ms + 50, sim_shift_up(right_shift_flag)}});
        }
    }
};

// Compares the stored bytes, not the values with a tolerance: the number must convert to exactly
// the real6 that the record holds.
bool same_real(const real6& a, double b) {
    const real6 e = to_real6(b);
    return std::memcmp(a.bytes, e.bytes, sizeof e.bytes) == 0;
}

}  // namespace

TEST_F(trial_log_test, a_whole_visit_row_by_row) {
    example_settings();
    save_settings();
    restart();

    // The participant: every onset of each kind in the order the five tests
    // produce them. The trigger marks the shades and every presentation of
    // the speed test; tones are the pitch test's (its demonstration first)
    // and the sound RT test's; the colour RT signal is palette entry 3, which
    // the shade test also fills for its three shade-1 trials per setting.
    const std::vector<answer> shade = choices(36, 300, 7);
    const std::vector<answer> speed = choices(36, 700, 20);
    const std::vector<answer> pitch = choices(36, 400, 5);
    const std::vector<answer> rt_colour = hands(36, 200, 260);
    const std::vector<answer> rt_sound = hands(36, 180, 150);
    press_each(sim_after_trigger, shade);
    for (int s = 0; s < 3; ++s) {
        let_pass(sim_after_trigger, demonstration_length);
        press_each(sim_after_trigger, std::vector<answer>(speed.begin() + 12 * s, speed.begin() + 12 * s + 12));
    }
    for (int s = 0; s < 3; ++s) {
        let_pass(sim_after_tone, demonstration_length);
        press_each(sim_after_tone, std::vector<answer>(pitch.begin() + 12 * s, pitch.begin() + 12 * s + 12));
    }
    both_hands_each(sim_after_tone, rt_sound);
    let_pass([](const std::vector<sim_step>& s) { sim_after_fill(stimulus_colours[1], s); }, 9);
    both_hands_each([](const std::vector<sim_step>& s) { sim_after_fill(stimulus_colours[1], s); }, rt_colour);

    sim_at(100, sim_key(key_enter));  // the Info window
    sim_click(200, menu_x, person_y);
    sim_type(500, "anna, \"A\"\rgrp\r42\r");
    sim_click(1000, male_x, gender_y);
    sim_click(1200, ok_x, ok_y);
    sim_click(1500, menu_x, testing_y);
    sim_type(1800, std::string(36, '\r'), 5);  // every prompt of the five tests
    sim_click(2200, menu_x, all_tests_y);
    sim_click(1500100, menu_x, table_y);
    sim_click(1501000, back_x, table_buttons_y);
    sim_at(1502000, sim_key(key_esc));
    sim_at(1502500, sim_key('j'));
    ASSERT_EQ(sim_run([] { run_program(); }), 0);
    ASSERT_TRUE(sim_script_done());

    // ---- the log, row by row ----
    const csv rows = read_back(file_text(trial_log_file));
    ASSERT_EQ(rows.size(), 1u + 36 * 3 + 72 * 2);
    EXPECT_EQ(rows[0], std::vector<std::string>(trial_columns, trial_columns + trial_column_count));

    struct block { const char* test; const std::vector<answer>* answers; bool hands; const char* unit; };
    const block blocks[] = {{"shade", &shade, false, "ms"},     {"speed", &speed, false, "cs"},
                            {"pitch", &pitch, false, "ms"},     {"rt_colour", &rt_colour, true, "ms"},
                            {"rt_sound", &rt_sound, true, "ms"}};
    const std::string visit_start = rows[1][column_visit_start];
    EXPECT_EQ(visit_start, "2026-12-22T10:00:01") << "the local time of the OK";
    person_record computed{};  // the results as the rows give them
    size_t r = 1;
    for (int test = 0; test < 5; ++test) {
        const block& b = blocks[test];
        for (int s = 1; s <= 3; ++s) {
            int64_t total = 0, left_total = 0, right_total = 0, score = 0, stimuli[5] = {};
            for (int t = 1; t <= 12; ++t) {
                const answer& a = (*b.answers)[size_t(12 * (s - 1) + t - 1)];
                for (int hand = 0; hand < (b.hands ? 2 : 1); ++hand, ++r) {
                    SCOPED_TRACE(std::string(b.test) + " setting " + std::to_string(s) + " trial " +
                                 std::to_string(t) + " row " + std::to_string(r + 1));
                    ASSERT_LT(r, rows.size());
                    const std::vector<std::string>& row = rows[r];
                    ASSERT_EQ(row.size(), size_t(trial_column_count));
                    EXPECT_EQ(row[column_visit_start], visit_start);
                    EXPECT_EQ(row[column_name], "anna, \"A\"") << "as typed, before Table upper-cases it";
                    EXPECT_EQ(row[column_group], "grp");
                    EXPECT_EQ(row[column_age], "42");
                    EXPECT_EQ(row[column_gender], "male");
                    EXPECT_EQ(row[column_test], b.test);
                    EXPECT_EQ(row[column_setting], std::to_string(s));
                    EXPECT_EQ(row[column_trial], std::to_string(t));
                    EXPECT_EQ(row[column_unit], b.unit);
                    EXPECT_EQ(row[column_version], PPTB_VERSION);
                    const long count = std::stol(row[column_count]);
                    const long seen_us = std::stol(row[column_onset_to_seen_us]);
                    const long fore = std::stol(row[column_fore_period_ms]);
                    if (b.hands) {
                        EXPECT_EQ(row[column_stimulus], "");
                        EXPECT_EQ(row[column_correct], "");
                        EXPECT_EQ(row[column_response], hand == 0 ? "left" : "right");
                        const uint64_t pressed = hand == 0 ? a.after_ms : a.right_after_ms;
                        EXPECT_EQ(count, long(pressed));
                        (hand == 0 ? left_total : right_total) += count;
                        EXPECT_EQ(row[column_stimulus_value],
                                  test == 3 ? colour_levels(rt_colour_settings[s].red, rt_colour_settings[s].green,
                                                            rt_colour_settings[s].blue)
                                            : std::to_string(rt_sound_settings[s].frequency));
                        EXPECT_GE(fore, 400);
                        EXPECT_LE(fore, 2399);
                    } else {
                        const int k = std::stoi(row[column_stimulus]);
                        ASSERT_TRUE(k >= 1 && k <= 4);
                        ++stimuli[k];
                        const bool right = a.keys == right_shift_flag;
                        EXPECT_EQ(row[column_response], right ? "right" : "left");
                        EXPECT_EQ(row[column_correct], (k == 2) == right ? "1" : "0");
                        score += (k == 2) == right ? 1 : -1;
                        total += count;
                        std::string value;
                        if (test == 0) {
                            const shade_setting& v = shade_settings[s];
                            value = colour_levels(v.red[k - 1], v.green[k - 1], v.blue[k - 1]);
                        } else if (test == 1) {
                            value = std::to_string(speed_settings[s].step_delay[k - 1]);
                        } else {
                            value = std::to_string(pitch_settings[s].frequency[k - 1]);
                        }
                        EXPECT_EQ(row[column_stimulus_value], value);
                        if (test == 1) {
                            // Hundredths of the time of day, to the key's release; while the
                            // square grows, the key is seen after the step under way.
                            EXPECT_NEAR(double(count), double(a.after_ms + hold_ms) / 10, 1.0);
                            EXPECT_GE(seen_us, long(a.after_ms) * 1000);
                            EXPECT_LE(seen_us, long(a.after_ms + speed_settings[s].step_delay[k - 1] + 1) * 1000);
                        } else {
                            EXPECT_EQ(count, long(a.after_ms));
                        }
                        if (test == 2) {
                            EXPECT_EQ(fore, 2000);
                        } else {
                            EXPECT_GE(fore, 400);
                            EXPECT_LE(fore, test == 0 ? 4399 : 2399);
                        }
                    }
                    // The key is seen at the end of the step that counted it.
                    const uint64_t pressed = b.hands && hand == 1 ? a.right_after_ms : a.after_ms;
                    if (test != 1) {
                        EXPECT_NEAR(double(seen_us), double(pressed) * 1000, 1500.0);
                    }
                }
            }
            if (!b.hands) {
                for (int k = 1; k <= 4; ++k) EXPECT_EQ(stimuli[k], 3) << "stimulus " << k;
                discrimination_result* results = test == 0 ? computed.shade_results
                                                 : test == 1 ? computed.speed_results
                                                             : computed.pitch_results;
                results[s - 1] = {int16_t(score), to_real6(double(total / 12) / (test == 1 ? 100.0 : 1000.0))};
            } else {
                reaction_time_result* results = test == 3 ? computed.rt_colour_results : computed.rt_sound_results;
                results[s - 1] = {to_real6(double(left_total / 12) / 1000.0),
                                  to_real6(double(right_total / 12) / 1000.0)};
            }
        }
    }

    // ---- each stored mean and score is that of its twelve rows ----
    const std::string stored = file_text(people_file);
    ASSERT_EQ(stored.size(), sizeof(person_record));
    person_record record;
    std::memcpy(&record, stored.data(), sizeof record);
    EXPECT_EQ(counted_text(record.name), "ANNA, \"A\"");
    EXPECT_EQ(std::memcmp(reinterpret_cast<const uint8_t*>(&record) + offsetof(person_record, shade_results),
                          reinterpret_cast<const uint8_t*>(&computed) + offsetof(person_record, shade_results),
                          sizeof record - offsetof(person_record, shade_results)),
              0);

    // ---- the fore-periods are the waits before the tones ----
    const auto& tones = sim_tones();
    std::vector<const std::vector<std::string>*> sound_rows;
    for (size_t i = 1; i < rows.size(); ++i) {
        if (rows[i][column_test] == "rt_sound" && rows[i][column_response] == "left") sound_rows.push_back(&rows[i]);
    }
    ASSERT_GE(tones.size(), 72u);
    for (size_t t = 1; t < 36; ++t) {
        if (t % 12 == 0) continue;  // after a prompt
        const auto& on = tones[tones.size() - 72 + 2 * t];
        const auto& off = tones[tones.size() - 72 + 2 * t - 1];
        EXPECT_NEAR(double(on.time_us - off.time_us) / 1000, std::stod((*sound_rows[t])[column_fore_period_ms]), 1.0)
            << "sound trial " << t + 1;
    }

    // ---- the register tool on this lab ----
    std::ostringstream out, err;
    ASSERT_EQ(register_csv(people_file, out, err), 0) << err.str();
    const csv tidy = read_back(out.str());
    ASSERT_EQ(tidy.size(), 1u + 15);
    EXPECT_EQ(std::vector<std::string>(tidy[0].begin(), tidy[0].begin() + 14),
              (std::vector<std::string>{"record", "visit_no", "name", "group", "age", "gender", "date", "test",
                                        "setting", "score", "time_s", "left_s", "right_s", "visit_id"}));
    // One visit id on every trial row, and the record's.
    const std::string id = rows[1][column_visit_id];
    EXPECT_EQ(id.size(), 32u);
    for (size_t i = 1; i < rows.size(); ++i) EXPECT_EQ(rows[i][column_visit_id], id) << "row " << i + 1;
    for (size_t i = 1; i < tidy.size(); ++i) {
        const auto& row = tidy[i];
        const int test = int(i - 1) / 3, s = int(i - 1) % 3 + 1;
        SCOPED_TRACE(row[7] + " " + row[8]);
        EXPECT_EQ(row[0], "1");
        EXPECT_EQ(row[1], "1");
        EXPECT_EQ(row[2], "ANNA, \"A\"");
        EXPECT_EQ(row[5], "male");
        EXPECT_EQ(row[6], "2026-12-22");
        EXPECT_EQ(row[7], blocks[test].test);
        EXPECT_EQ(row[8], std::to_string(s));
        EXPECT_EQ(row[13], id);
        if (test < 3) {
            const discrimination_result& d = (test == 0 ? record.shade_results
                                              : test == 1 ? record.speed_results
                                                          : record.pitch_results)[s - 1];
            EXPECT_EQ(row[9], std::to_string(d.score));
            EXPECT_TRUE(same_real(d.time, std::stod(row[10])));
            EXPECT_EQ(row[11] + row[12], "");
        } else {
            const reaction_time_result& h = (test == 3 ? record.rt_colour_results : record.rt_sound_results)[s - 1];
            EXPECT_EQ(row[9] + row[10], "");
            EXPECT_TRUE(same_real(h.left_time, std::stod(row[11])));
            EXPECT_TRUE(same_real(h.right_time, std::stod(row[12])));
        }
    }

    std::ostringstream joined, join_err;
    ASSERT_EQ(trials_csv("", joined, join_err), 0) << join_err.str();
    EXPECT_EQ(join_err.str(), "");
    const csv with_record = read_back(joined.str());
    ASSERT_EQ(with_record.size(), rows.size());
    EXPECT_EQ(with_record[0][0], "record");
    EXPECT_EQ(with_record[0][1], "visit_no");
    for (size_t i = 1; i < with_record.size(); ++i) {
        ASSERT_EQ(with_record[i].size(), size_t(trial_column_count + 2));
        EXPECT_EQ(with_record[i][0], "1") << "row " << i + 1;
        EXPECT_EQ(with_record[i][1], "1");
        EXPECT_EQ(std::vector<std::string>(with_record[i].begin() + 2, with_record[i].end()), rows[i]);
    }

    std::ostringstream check_out, check_err;
    EXPECT_EQ(check_lab("", check_out, check_err), 0) << check_out.str();
}

TEST_F(trial_log_test, a_log_that_cannot_be_written_never_stops_the_tests) {
    struct case_t {
        const char* what;
        void (*prepare)();
        // Works only as a switch: 0 selects the limit of 1000 bytes set in the loop, not a disk
        // with no room at all.
        long long disk_free;  // -1: unlimited
    };
    const case_t cases[] = {
        {"a directory", [] { std::filesystem::create_directory(trial_log_file); }, -1},
        {"a pipe", [] { ASSERT_EQ(::mkfifo(trial_log_file, 0600), 0); }, -1},
        {"a full disk after some trials", [] {}, 0},
    };
    for (const case_t& c : cases) {
        SCOPED_TRACE(c.what);
        // Clears away what the case before left, be it a directory, a pipe or a file.
        std::filesystem::remove_all(trial_log_file);
        sim_options o;
        if (c.disk_free == 0) {
            // The header and a few trials fit, with the start of one more.
            o.disk_free_bytes = 1000;
        }
        restart(o);
        c.prepare();
        one_rt_setting();

        EXPECT_TRUE(sim_script_done()) << "all twelve trials ran";
        EXPECT_TRUE(same(current_person.rt_colour_results[0].left_time, 0.2)) << "the results are stored";
        // Must be an ASSERT, since a std::string is built from the pointer next.
        ASSERT_NE(trial_log_problem(), nullptr);
        EXPECT_NE(std::string(trial_log_problem()).find("trials.csv"), std::string::npos);
        // One line on the console for the run, however many trials could not be logged.
        ASSERT_EQ(sim_console_output().size(), 1u) << "reported once";
        EXPECT_EQ(sim_console_output()[0], trial_log_problem());
        if (c.disk_free == 0) {
            // The trial that did not fit was cut back: whole trials of two rows.
            const csv rows = read_back(file_text(trial_log_file));
            // At least one trial was written and not all twelve. The odd count means the header
            // plus pairs, so no trial is left with only one hand.
            EXPECT_GT(rows.size(), 2u);
            EXPECT_LT(rows.size(), 25u);
            EXPECT_EQ(rows.size() % 2, 1u);
        }
    }
}

// What a person sees and when, and what is stored, in one setting of the
// colour RT test.
struct seen_run {
    std::vector<sim_shown_record> shown;
    std::vector<sim_tone_record> tones;
    real6 left, right;
};

static seen_run rt_setting_seen() {
    one_rt_setting();
    return {sim_shown(), sim_tones(), current_person.rt_colour_results[0].left_time,
            current_person.rt_colour_results[0].right_time};
}

static bool same_run(const seen_run& a, const seen_run& b) {
    return a.shown == b.shown && a.tones.size() == b.tones.size() &&
           std::memcmp(a.left.bytes, b.left.bytes, sizeof a.left.bytes) == 0 &&
           std::memcmp(a.right.bytes, b.right.bytes, sizeof a.right.bytes) == 0;
}

// A log that cannot be written never delays what the person sees or the
// next trial: with its lock held by another station, and with each of its
// file operations failing in turn, every frame is shown at the time of a
// run whose log is written. Rows that a failure kept back go with the next
// trial's, so the log holds the trials in order, from the first.
TEST_F(trial_log_test, a_log_that_cannot_be_written_never_delays_a_trial) {
    sim_options o;
    o.keep_shown = true;
    restart(o);
    const seen_run written = rt_setting_seen();
    ASSERT_EQ(read_back(file_text(trial_log_file)).size(), 1u + 24);

    {
        SCOPED_TRACE("the lock held by another station");
        restart(o);
        std::filesystem::remove(trial_log_file);
        process_support::lock_holder holder;
        ASSERT_TRUE(holder.start(trial_log_file));
        sim_options locked_options = o;
        locked_options.lock_wait_ms = 20;  // the real wait; the program's own costs its virtual time
        restart(locked_options);
        const seen_run locked = rt_setting_seen();
        EXPECT_EQ(holder.release_it(), 0);
        EXPECT_TRUE(same_run(locked, written));
        if (!locked.shown.empty() && !written.shown.empty()) {
            EXPECT_EQ(locked.shown.back().time_us, written.shown.back().time_us);
        }
        EXPECT_NE(trial_log_problem(), nullptr);
        EXPECT_EQ(sim_console_output().size(), 1u) << "reported once";
        EXPECT_EQ(file_text(trial_log_file), "");
    }

    // Every kind of error costs the same time (none); the kinds' cut-backs
    // are the test above's.
    for (const sim_file_error e : {sim_file_error::io_error, sim_file_error::short_write}) {
        for (long n = 1; n < 200; ++n) {
            SCOPED_TRACE("error " + std::to_string(int(e)) + " at operation " + std::to_string(n));
            restart(o);
            std::filesystem::remove(trial_log_file);
            sim_fail_file_op(n, e);
            const seen_run failed = rt_setting_seen();
            EXPECT_TRUE(same_run(failed, written));
            if (!sim_file_fault_hit()) break;
            const csv rows = read_back(file_text(trial_log_file));
            for (size_t i = 1; i < rows.size(); ++i)
                EXPECT_EQ(rows[i][column_trial], std::to_string((i + 1) / 2)) << "row " << i;
            EXPECT_LE(rows.size(), 1u + 24);  // the last close may fail after the rows are flushed
        }
    }
}

TEST_F(trial_log_test, rows_are_appended_to_an_existing_log_under_its_header_and_demonstrations_write_nothing) {
    one_rt_setting();
    EXPECT_EQ(trial_log_problem(), nullptr);
    const std::string first = file_text(trial_log_file);
    EXPECT_EQ(read_back(first).size(), 1u + 24);
    // The test was called directly, without the Person window, so there is no visit whose start
    // could be logged.
    EXPECT_EQ(read_back(first)[1][column_visit_start], "") << "no visit begun";

    // A second run: no second header. The shade test's demonstration adds
    // nothing when its start prompt is left with Esc.
    restart();
    sim_type(0, "\x1b", 0);
    shade_test();
    // Compared byte for byte: neither the restart nor the demonstration may touch the log.
    EXPECT_EQ(file_text(trial_log_file), first);
    one_rt_setting();
    const csv rows = read_back(file_text(trial_log_file));
    // Both runs' 24 rows under one header; the loop then makes sure that no second header hides
    // among them.
    ASSERT_EQ(rows.size(), 1u + 48);
    for (size_t i = 1; i < rows.size(); ++i) EXPECT_NE(rows[i][0], "visit_start");
}

TEST_F(trial_log_test, a_last_line_torn_by_a_crash_is_cut_off_and_kept_before_new_rows) {
    one_rt_setting();
    const std::string whole = file_text(trial_log_file);
    // Twenty bytes are less than a row, so only the last one is damaged: it loses its line end and
    // some of its fields.
    const std::string torn = whole.substr(0, whole.size() - 20);  // the last row cut short
    // Offset just past the last line end, where the torn row begins. What lies before it must
    // survive untouched; what follows must move to the side file.
    const size_t last_row = torn.rfind('\n') + 1;
    restart();
    write_file_bytes(trial_log_file, torn);
    one_rt_setting();
    const std::string after = file_text(trial_log_file);
    ASSERT_EQ(after.compare(0, last_row, torn, 0, last_row), 0);
    const csv rows = read_back(after);
    // The header, the 23 whole rows of the first run and the 24 of the second. The torn row was a
    // right hand's, so its trial keeps only the left.
    ASSERT_EQ(rows.size(), 1u + 23 + 24) << "the torn row is no longer in the log";
    for (size_t i = 1; i < rows.size(); ++i) EXPECT_EQ(rows[i].size(), rows[0].size()) << "row " << i;
    // It is kept beside the log, as it was.
    std::vector<std::string> kept;
    for (const auto& e : std::filesystem::directory_iterator(".")) {
        const std::string n = e.path().filename().string();
        // rfind from position 0 tests for the prefix alone. The rest of the name is left open, but
        // there must be exactly one such file.
        if (n.rfind("trials-torn-", 0) == 0) kept.push_back(n);
    }
    ASSERT_EQ(kept.size(), 1u);
    EXPECT_EQ(file_text(kept[0]), torn.substr(last_row));
}

TEST_F(trial_log_test, a_test_cut_short_keeps_every_finished_trial) {
    // Five shades answered, then nobody answers: the program is stopped
    // (as a kill would) in the sixth trial.
    shade_settings[1] = {{10, 20, 30, 40}, {0, 0, 0, 0}, {0, 0, 0, 0}};
    for (int t = 0; t < 5; ++t) sim_after_trigger(sim_shift_press(left_shift_flag, 300 + uint64_t(t)));
    sim_type(0, "\r", 0);
    // With no more input queued the wait for a key can't end, and the simulation throws. The test
    // never reaches its normal end, so rows saved up until then would be missing from the file.
    EXPECT_THROW(shade_test(), sim_stall);
    const csv rows = read_back(file_text(trial_log_file));
    ASSERT_EQ(rows.size(), 1u + 5);
    for (int t = 1; t <= 5; ++t) {
        EXPECT_EQ(rows[size_t(t)][column_trial], std::to_string(t));
        // The presses were at 300 + t with t from 0; here t counts from 1, so trial 1 has 300.
        EXPECT_EQ(rows[size_t(t)][column_count], std::to_string(299 + t));
    }
}

// A picture's logged onset is its count's start: the display's report of
// the frame shown, or without one the time just before the hand-off. So
// onset_to_seen_us is what the count rounds up to whole milliseconds, also
// where the hand-off takes long or the frame waits for a refresh.
TEST_F(trial_log_test, a_pictures_onset_to_seen_is_its_count_before_the_rounding) {
    struct case_t { uint64_t present_us; bool reported, on_refresh; };
    const case_t cases[] = {{2300, false, false}, {2300, true, false}, {0, true, true}};
    for (const case_t& c : cases) {
        SCOPED_TRACE(testing::Message() << c.present_us << " " << c.reported << " " << c.on_refresh);
        sim_options o;
        o.present_us = c.present_us;
        o.reports_shown = c.reported;
        o.on_refresh = c.on_refresh;
        restart(o);
        std::filesystem::remove(trial_log_file);
        shade_settings[1] = {{10, 20, 30, 40}, {0, 0, 0, 0}, {0, 0, 0, 0}};
        for (int t = 0; t < 5; ++t) sim_after_trigger(sim_shift_press(left_shift_flag, 300 + 7 * uint64_t(t), 60));
        sim_type(0, "\r", 0);
        EXPECT_THROW(shade_test(), sim_stall);
        const csv rows = read_back(file_text(trial_log_file));
        ASSERT_EQ(rows.size(), 1u + 5);
        for (size_t r = 1; r < rows.size(); ++r) {
            const long count = std::stol(rows[r][column_count]);
            const long seen_us = std::stol(rows[r][column_onset_to_seen_us]);
            EXPECT_EQ(count, std::max(1L, (seen_us + 999) / 1000)) << "row " << r;
        }
    }
}

// Each file operation of the log failing in turn, and Table: the log holds
// whole rows after the old ones, and every row that it could not take is
// written later or saved in a file of its own with the log's header, so
// each of the twelve trials is there once, in trials.csv or in that file.
TEST_F(trial_log_test, each_file_operation_of_the_log_failing_in_turn_loses_no_row) {
    one_rt_setting();
    const std::string before = file_text(trial_log_file);
    const sim_file_error errors[] = {sim_file_error::disk_full, sim_file_error::io_error,
                                     sim_file_error::access_denied, sim_file_error::short_write};
    for (const sim_file_error e : errors) {
        long n = 1;
        for (; n < 400; ++n) {
            SCOPED_TRACE("error " + std::to_string(int(e)) + " at operation " + std::to_string(n));
            restart();
            write_file_bytes(trial_log_file, before);
            sim_fail_file_op(n, e);
            one_rt_setting();
            trial_log_visit_ends();  // Table
            const bool hit = sim_file_fault_hit();
            EXPECT_TRUE(sim_script_done()) << "the twelve trials ran";
            EXPECT_TRUE(same(current_person.rt_colour_results[0].left_time, 0.2));
            // A fault in visits.csv (the visit's first row) is the log's too;
            // each file says so once (a short write fills the disk for both).
            const int problems = (trial_log_problem() != nullptr) + (visit_log_problem() != nullptr);
            EXPECT_EQ(problems > 0, hit);
            EXPECT_EQ(sim_console_output().size(), size_t(problems));
            // The old log and whole trials of two rows after it.
            const std::string after = file_text(trial_log_file);
            ASSERT_EQ(after.compare(0, before.size(), before), 0);
            const csv rows = read_back(after);
            EXPECT_EQ(rows.size() % 2, 1u);
            std::vector<std::string> trials;
            for (size_t i = 1 + 24; i < rows.size(); ++i) trials.push_back(rows[i][column_trial]);
            if (unlogged_trials.rows > 0 && unlogged_trials.saved_in.empty()) {
                // Only a disk that stays full (after the short write) has no
                // room for them anywhere: the table says so.
                EXPECT_EQ(e, sim_file_error::short_write);
                EXPECT_EQ(unlogged_trials.error, 101);
                EXPECT_EQ(trials.size() + size_t(unlogged_trials.rows), 24u);
                continue;
            }
            if (unlogged_trials.rows > 0) {
                const csv kept = read_back(file_text(unlogged_trials.saved_in));
                ASSERT_FALSE(kept.empty());
                EXPECT_EQ(kept[0], rows[0]) << "the log's header";
                EXPECT_EQ(kept.size(), 1u + size_t(unlogged_trials.rows));
                for (size_t i = 1; i < kept.size(); ++i) trials.push_back(kept[i][column_trial]);
                std::filesystem::remove(unlogged_trials.saved_in);
            }
            std::sort(trials.begin(), trials.end(), [](const std::string& a, const std::string& b) {
                return std::stoi(a) < std::stoi(b);
            });
            std::vector<std::string> every;
            for (int t = 1; t <= 12; ++t) every.insert(every.end(), 2, std::to_string(t));
            EXPECT_EQ(trials, every) << "each trial once, both hands";
            if (!hit) break;
        }
        EXPECT_GT(n, 12) << "every trial uses the file";
        EXPECT_LT(n, 400) << "every operation was made to fail";
    }
}

// Rows that the log cannot take at all: at Table they are saved beside it,
// and the results table says how many and where, below the table.
TEST_F(trial_log_test, rows_the_log_cannot_take_are_saved_beside_it_and_the_table_says_so) {
    const auto table_frame = [] {
        trial_log_visit_started();
        one_rt_setting();
        set_counted_text(current_person.name, "ANNA");
        std::vector<uint8_t> frame;
        const uint64_t now = sim_now_ms();
        sim_click(now + 100, menu_x, table_y);
        sim_inspect(now + 1500, [&frame] { frame = sim_frame(); });
        sim_click(now + 2000, back_x, table_buttons_y);
        EXPECT_EQ(sim_run([] { testing_menu(); }), -1);
        return frame;
    };
    const std::vector<uint8_t> reference = table_frame();
    EXPECT_EQ(unlogged_trials.rows, 0);

    restart();
    std::filesystem::remove(trial_log_file);
    std::filesystem::create_directory(trial_log_file);
    const std::vector<uint8_t> frame = table_frame();
    EXPECT_EQ(unlogged_trials.rows, 24);
    EXPECT_EQ(unlogged_trials.saved_in.rfind("trials-unsaved-", 0), 0u) << unlogged_trials.saved_in;
    const csv kept = read_back(file_text(unlogged_trials.saved_in));
    ASSERT_EQ(kept.size(), 1u + 24);
    EXPECT_EQ(kept[0][0], trial_columns[0]);
    EXPECT_EQ(kept[24][column_trial], "12");
    EXPECT_EQ(file_text(people_file).size(), 2 * sizeof(person_record)) << "both visits stored";

    ASSERT_EQ(frame.size(), reference.size());
    bool same_table = true, said = false;
    for (size_t i = 0; i < frame.size(); ++i) {
        const size_t y = i / screen_width;
        if (y < 300) same_table = same_table && frame[i] == reference[i];
        else if (y >= 340) said = said || frame[i] != reference[i];
    }
    EXPECT_TRUE(same_table);
    EXPECT_TRUE(said) << "the rows not logged, below the table";
}

TEST_F(trial_log_test, a_failed_write_is_in_the_station_state) {
    station_reset();
    station_refresh();
    EXPECT_FALSE(station.trial_log_failed);
    trial_log_visit_started();  // its row in visits.csv
    sim_fail_file_op(1, sim_file_error::disk_full, sim_file_op::write);
    one_rt_setting();
    ASSERT_NE(trial_log_problem(), nullptr);
    station_refresh();
    EXPECT_TRUE(station.trial_log_failed);
    EXPECT_EQ(station.trial_log_problem, "trials.csv write failed");
    EXPECT_FALSE(station_can_run_visit());
    const std::vector<std::string> report = station_report();
    EXPECT_NE(std::find(report.begin(), report.end(), "trial log: trials.csv write failed - FAIL"), report.end());
    station_reset();
}

// A user who may only read the lab's files holds read locks on people.dat,
// trials.csv and export.txt through a whole visit: the stations' lock is
// not theirs to hold, so every row is logged, the visit is stored and
// Export writes its block, without a wait.
TEST_F(trial_log_test, a_reader_holding_read_locks_stalls_and_suppresses_nothing) {
    ASSERT_EQ(::chmod(".", 0755), 0);
    const auto visit = [](const char* name) {
        trial_log_visit_started();
        one_rt_setting();
        set_counted_text(current_person.name, name);
        person_record stored{};
        EXPECT_TRUE(store_visit(current_person, stored));
        current_person = stored;
        EXPECT_EQ(sim_run([] { EXPECT_TRUE(export_results()); }), -1);
    };
    visit("ANNA");  // the files and their lock files are there
    for (const char* name : {people_file, trial_log_file, export_file}) ASSERT_EQ(::chmod(name, 0644), 0);
    const std::string export_before = file_text(export_file);

    process_support::read_lock_holder reader;
    ASSERT_TRUE(reader.start({people_file, trial_log_file, export_file}));
    restart();
    visit("BERT");
    EXPECT_EQ(reader.release_it(), 0);

    EXPECT_EQ(trial_log_problem(), nullptr);
    EXPECT_EQ(sim_console_output().size(), 0u);
    EXPECT_EQ(read_back(file_text(trial_log_file)).size(), 1u + 2 * 24) << "every row of both visits";
    EXPECT_EQ(file_text(people_file).size(), 2 * sizeof(person_record));
    EXPECT_EQ(unstored_visit.error, 0);
    EXPECT_GT(file_text(export_file).size(), export_before.size());
}
