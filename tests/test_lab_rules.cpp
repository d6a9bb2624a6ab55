// The lab's rules that the program and pptb-data share, each one function
// of src/lab/: a table of cases each, the edges among them.
#include <gtest/gtest.h>

#include <climits>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <sstream>
#include <string>
#include <vector>

#include "data/data_tool.h"
#include "data/repeated_visits.h"
#include "lab/lab_name.h"
#include "lab/real6.h"
#include "lab/register_records.h"
#include "lab/same_visit.h"
#include "lab/setting_mean.h"
#include "lab/torn_row.h"
#include "lab/settings_records.h"
#include "platform/platform.h"
#include "platform/sim/sim.h"
#include "settings/editor_state.h"
#include "lab_file_support.h"
#include "sim_fixture.h"

namespace {

// Whether pptb-data check has a finding on the settings file `name` that
// holds `bytes`, whose text has `part` in it.
bool check_finds(const char* name, const std::string& bytes, const std::string& part) {
    for (const std::string& f : settings_findings(name, bytes)) {
        if (f.find(part) != std::string::npos) return true;
    }
    return false;
}

// A 16-bit field of a record, little-endian.
std::string le16(unsigned v) { return std::string{char(v & 0xff), char(v >> 8)}; }

// Three settings of a file, each `record`.
std::string three(const std::string& record) { return record + record + record; }

bool same_bytes(const real6& a, const real6& b) { return std::memcmp(a.bytes, b.bytes, sizeof a.bytes) == 0; }

class lab_rules_machine : public sim_test {};

}  // namespace

TEST(lab_rules, a_settings_mean_is_the_sum_div_12_in_seconds) {
    struct case_t {
        int32_t total;
        double units;
        double seconds;
    };
    const case_t cases[] = {
        {3606, 1000.0, 0.300},       // 300.5 ms: the remainder is dropped
        {3599, 1000.0, 0.299},       // 299.9 ms
        {3600, 1000.0, 0.300},       // exactly
        {12, 1000.0, 0.001},         // the smallest mean of twelve counts of at least 1
        {11, 1000.0, 0.0},           // under 12: 0
        {0, 1000.0, 0.0},
        {845, 100.0, 0.70},          // the speed test's hundredths: 70.4
        {INT32_MAX, 1000.0, 178956.970},
        {INT32_MAX, 100.0, 1789569.70},
    };
    for (const case_t& c : cases) {
        SCOPED_TRACE(std::to_string(c.total) + " / " + std::to_string(c.units));
        EXPECT_EQ(setting_mean_seconds(c.total, c.units), c.seconds);
        EXPECT_TRUE(same_bytes(to_real6(setting_mean_seconds(c.total, c.units)), to_real6(c.seconds)));
        // The whole count of the mean in seconds is the mean itself, as
        // pptb-data check takes a stored mean apart.
        EXPECT_EQ(count_seconds(c.total / setting_trial_count, c.units), setting_mean_seconds(c.total, c.units));
    }
    EXPECT_EQ(count_seconds(1, 1000.0), 0.001);
    EXPECT_EQ(count_seconds(250, 1000.0), 0.25);
    EXPECT_EQ(count_seconds(7, 100.0), 0.07);
}

TEST(lab_rules, a_visit_number_counts_the_names_visits_up_to_32767) {
    struct case_t {
        int nth;
        int16_t visit_no;
    };
    const case_t cases[] = {{1, 1}, {2, 2}, {32766, 32766}, {32767, 32767}, {32768, 32767}, {100000, 32767},
                            {INT_MAX, 32767}};
    for (const case_t& c : cases) EXPECT_EQ(visit_number(c.nth), c.visit_no) << c.nth;
    EXPECT_EQ(visit_no_max, INT16_MAX);
}

TEST(lab_rules, settings_values_go_from_0_to_their_limit_in_the_editors_and_the_check) {
    EXPECT_EQ(setting_level_max, 63);
    EXPECT_EQ(tone_max_hz, 4000);
    // The editors' one step within 0..63, colour levels and step delays alike.
    struct step_t {
        int level;
        uint8_t key;
        int after;
    };
    const step_t steps[] = {{0, edit_key_down, 0},   {0, edit_key_up, 1},    {62, edit_key_up, 63},
                            {63, edit_key_up, 63},   {63, edit_key_down, 62}, {30, edit_key_left, 30}};
    for (const step_t& c : steps) EXPECT_EQ(stepped_level(c.level, c.key), c.after) << c.level << " " << int(c.key);

    // The check: the limit itself is in range, one more is a finding.
    struct file_t {
        const char* name;
        unsigned limit;
        std::string (*record)(unsigned);  // a setting whose last value is the one given
        const char* finding;
    };
    const file_t files[] = {
        {rt_colour_settings_file, 63, [](unsigned v) { return std::string{1, 1, char(v)}; }, "blue level"},
        {shade_settings_file, 63, [](unsigned v) { return std::string(11, '\x01') + char(v); }, "blue level"},
        {speed_settings_file, 63,
         [](unsigned v) { return std::string{1, 1, 1} + le16(5) + le16(5) + le16(5) + le16(v); },
         "speed 4 step delay"},
        {rt_sound_settings_file, 4000, [](unsigned v) { return le16(v); }, "Hz"},
        {pitch_settings_file, 4000, [](unsigned v) { return le16(1000) + le16(1000) + le16(1000) + le16(v); },
         "tone 4"},
    };
    for (const file_t& f : files) {
        SCOPED_TRACE(f.name);
        EXPECT_EQ(settings_findings(f.name, three(f.record(f.limit))), std::vector<std::string>{});
        const std::string over = std::to_string(f.limit + 1);
        EXPECT_TRUE(check_finds(f.name, three(f.record(f.limit + 1)), f.finding));
        EXPECT_TRUE(check_finds(f.name, three(f.record(f.limit + 1)), over));
        EXPECT_TRUE(check_finds(f.name, three(f.record(f.limit + 1)), "(0.." + std::to_string(f.limit) + ")"));
    }
}

TEST_F(lab_rules_machine, tones_of_18_hz_and_below_are_silent_on_the_speaker_and_in_the_check) {
    const unsigned cases[] = {0, 1, 17, 18, 19, 20, 440, 4000};
    for (unsigned hz : cases) {
        SCOPED_TRACE(hz);
        const bool sounded = hz > 18;
        EXPECT_EQ(tone_is_sounded(hz), sounded);
        // The speaker: from silence and from a tone, a silent one changes nothing.
        no_sound();
        sound(hz);
        EXPECT_EQ(tone_frequency_hz(), sounded ? hz : 0u);
        sound(1000);
        sound(hz);
        EXPECT_EQ(tone_frequency_hz(), sounded ? hz : 1000u);
        // The check of sounds.dat names it (tone 1; the others 1000 Hz).
        const std::string record = le16(hz) + le16(1000) + le16(1000) + le16(1000);
        EXPECT_EQ(check_finds(pitch_settings_file, three(record),
                              "tone 1: " + std::to_string(hz) + " Hz is not sounded (18 Hz and below are silent)"),
                  !sounded);
    }
    no_sound();
    // What the sim heard: only the sounded tones and the tones between them.
    for (const sim_tone_record& t : sim_tones()) EXPECT_TRUE(t.hz == 0 || tone_is_sounded(t.hz)) << t.hz;
}

TEST_F(lab_rules_machine, the_same_visit_is_the_same_name_date_and_results_for_check_and_merge) {
    person_record a{};
    set_counted_text(a.name, "ANNA");
    set_counted_text(a.group, "GRP");
    a.age = 30;
    a.gender = 0;
    a.year = 2026;
    a.month = 12;
    a.day = 22;
    a.visit_no = 2;
    a.shade_results[1] = {4, to_real6(0.5)};
    a.rt_sound_results[2] = {to_real6(0.25), to_real6(0.3)};
    struct case_t {
        const char* what;
        void (*change)(person_record&);
        bool same;
    };
    const case_t cases[] = {
        {"a copy", [](person_record&) {}, true},
        {"another visit number", [](person_record& r) { r.visit_no = 0; }, true},
        {"another group", [](person_record& r) { set_counted_text(r.group, "OTHER"); }, true},
        {"another age and gender", [](person_record& r) { r.age = 31, r.gender = 1; }, true},
        {"other bytes behind the name", [](person_record& r) { r.name.chars[10] = 'X'; }, true},
        {"another name", [](person_record& r) { set_counted_text(r.name, "ANNE"); }, false},
        {"the name in lower case", [](person_record& r) { set_counted_text(r.name, "anna"); }, false},
        {"a longer name", [](person_record& r) { set_counted_text(r.name, "ANNA2"); }, false},
        {"another day", [](person_record& r) { r.day = 23; }, false},
        {"another year", [](person_record& r) { r.year = 2027; }, false},
        {"another score", [](person_record& r) { r.shade_results[1].score = 6; }, false},
        {"the last byte of the results", [](person_record& r) { r.rt_sound_results[2].right_time.bytes[5] ^= 1; },
         false},
        {"a result the other has not", [](person_record& r) { r.pitch_results[0] = {2, to_real6(0.6)}; }, false},
    };
    int n = 0;
    for (const case_t& c : cases) {
        SCOPED_TRACE(c.what);
        person_record b = a;
        c.change(b);
        EXPECT_EQ(same_visit(a, b), c.same);
        EXPECT_EQ(same_visit(b, a), c.same);
        EXPECT_EQ(visit_identity(a) == visit_identity(b), c.same);
        EXPECT_TRUE(same_visit(b, b));
        EXPECT_EQ(repeated_visits({a, b}), (std::vector<long>{-1, c.same ? 0 : -1}));

        // pptb-data check of a register that holds both, and of a rescued
        // file that holds b beside a register that holds a; merge of the two.
        const std::string rescued = "people-unsaved-20261222-120000-" + std::to_string(++n) + ".dat";
        write_file("people.dat", bytes_of({a, b}));
        std::ostringstream out, err;
        check_lab("", out, err);
        EXPECT_EQ(out.str().find("record 2 (ANNA, 2026-12-22): the same visit as record 1") != std::string::npos,
                  c.same)
            << out.str();
        write_file("people.dat", bytes_of({a}));
        write_file(rescued, bytes_of({b}));
        out.str("");
        check_lab("", out, err);
        EXPECT_NE(out.str().find(rescued + (c.same ? ": every visit in it is in people.dat already"
                                                   : ": 1 visit not in people.dat, waiting to be merged")),
                  std::string::npos)
            << out.str();
        out.str("");
        ASSERT_EQ(merge_registers("merged-" + std::to_string(n) + ".dat", {"people.dat", rescued}, out, err), 0)
            << err.str();
        EXPECT_EQ(out.str().find("1 visit stored twice left out") != std::string::npos, c.same) << out.str();
        std::remove(rescued.c_str());
    }
    // A length byte over 25 counts 25 characters, as everywhere.
    person_record x = a, y = a;
    set_counted_text(x.name, std::string(25, 'A'));
    set_counted_text(y.name, std::string(25, 'A'));
    y.name.length = 200;
    EXPECT_TRUE(same_visit(x, y));
}

TEST(lab_rules, a_lab_name_is_the_first_line_with_text_cleaned_and_cut_whole) {
    struct case_row {
        std::string text;
        std::string name;
    };
    const std::string long_name = std::string(79, 'a') + "\xC3\xA9" + "b";  // the é spans bytes 80 and 81
    const case_row cases[] = {
        {"", ""},
        {"\n  \n\t\n", ""},
        {"Sports Lab Graz\n", "Sports Lab Graz"},
        {"\n\r\n  Lab B\t \r\nsecond line\n", "Lab B"},
        {"Lab\x1b[31m red\x07", "Lab[31m red"},
        {"Caf\xC3\xA9 Lab", "Caf\xC3\xA9 Lab"},
        {long_name, std::string(79, 'a')},
    };
    for (const case_row& c : cases) EXPECT_EQ(lab_name_from_text(c.text), c.name) << c.text;
}

// The torn last row of a log, as the stations' append (a window of the
// last 64 KB) and repair (as far back as the last LF) look for it.
TEST_F(lab_rules_machine, a_logs_torn_last_row_is_what_follows_its_last_lf) {
    const std::string row = "2026-12-01,ANNA,GRP,30\r\n";
    const std::string long_cell(70000, 'x');  // a row longer than the window
    struct torn_case {
        std::string bytes;
        std::string torn;  // after the last LF
        bool lacks_lf;
        bool found_in_window;  // with the window: the LF (or the file's beginning) within it
    };
    const std::vector<torn_case> cases = {
        {"", "", false, true},
        {row, "", false, true},
        {row + row, "", false, true},
        {row + "2026-12-01,BE", "2026-12-01,BE", false, true},
        {row + "2026-12-01,\"B,", "2026-12-01,\"B,", false, true},
        {row + "2026-12-01,BERT\r", "2026-12-01,BERT\r", true, true},
        {"\r", "\r", true, true},
        {"x", "x", false, true},
        {"no line end at all", "no line end at all", false, true},
        {long_cell, long_cell, false, false},        // no LF in the window of a larger file
        {row + long_cell, long_cell, false, false},  // the LF outside the window
        {long_cell + "\n" + row, "", false, true},
        {long_cell + "\n" + "y", "y", false, true},
    };
    for (size_t i = 0; i < cases.size(); ++i) {
        const torn_case& c = cases[i];
        SCOPED_TRACE(i);
        write_file("log.csv", c.bytes);
        data_file f;
        ASSERT_EQ(file_open_existing(f, "log.csv", 1, file_access::read_only), 0);
        const long size = long(c.bytes.size());
        torn_row whole, windowed;
        ASSERT_EQ(torn_row_of(f, size, 0, whole), 0);
        ASSERT_EQ(torn_row_of(f, size, torn_row_window, windowed), 0);
        EXPECT_TRUE(whole.bytes == c.torn) << whole.bytes.size() << " bytes";
        EXPECT_EQ(whole.lacks_lf, c.lacks_lf);
        EXPECT_TRUE(whole.found);
        EXPECT_EQ(windowed.found, c.found_in_window);
        // Within the window both agree; beyond it the window holds its end.
        const std::string in_window =
            c.found_in_window ? c.torn : c.torn.substr(c.torn.size() - size_t(torn_row_window));
        EXPECT_TRUE(windowed.bytes == in_window) << windowed.bytes.size() << " bytes";
        (void)file_try_close(f);
    }
    // A short read is an error, never a row taken for whole.
    write_file("log.csv", row + "torn");
    data_file f;
    ASSERT_EQ(file_open_existing(f, "log.csv", 1, file_access::read_only), 0);
    torn_row t;
    EXPECT_EQ(torn_row_of(f, long(row.size()) + 100, 0, t), io_disk_read_error);
    EXPECT_TRUE(t.bytes.empty());
    (void)file_try_close(f);
}
