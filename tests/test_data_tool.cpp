// pptb-data: the register as CSV and as a table, the trials joined to their
// visits, the check of a lab, the merge of registers, and the real program's
// exit codes.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <random>
#include <sstream>
#include <sys/wait.h>
#include <unistd.h>

#include "csv_reader.h"
#include "data/data_tool.h"
#include "lab/csv_text.h"
#include "lab/trial_columns.h"
#include "pptb_version.h"
#include "register/current_person.h"
#include "register/trial_log.h"
#include "register/visit_log.h"
#include "settings/example_settings.h"
#include "settings/settings_files.h"
#include "settings/settings_tables.h"
#include "lab_file_support.h"
#include "sim_fixture.h"

namespace {

// A stored visit: name, group and date, a colour RT setting 1 of the given
// means and a shade setting 2 of score 4, 0.5 s.
person_record visit(const std::string& name, uint16_t year, uint16_t month, uint16_t day, int16_t visit_no = 1) {
    // The record starts all zero, so whatever is not set below counts as not tested: of a visit's
    // fifteen settings (five tests of three) only two hold results. The CSV test counts on that
    // number.
    person_record r{};
    set_counted_text(r.name, name);
    set_counted_text(r.group, "GRP");
    r.age = 30;
    r.gender = 0;
    r.year = year;
    r.month = month;
    r.day = day;
    r.visit_no = visit_no;
    // The arrays count from 0 and the settings from 1, so index 1 here is shade setting 2 and
    // index 0 below is colour RT setting 1.
    r.shade_results[1] = {4, to_real6(0.5)};
    r.rt_colour_results[0] = {to_real6(0.25), to_real6(0.3)};
    return r;
}

// Runs in the simulated lab of sim_test, with the register reset before each test. Tests that need
// a whole lab call clean_lab first and then damage or add to it. The file names are relative, so
// everything happens in the current directory.
class data_tool_test : public sim_test {
protected:
    void SetUp() override {
        sim_test::SetUp();
        register_reset();
    }

    // A lab that check finds clean: the example settings, one stored visit,
    // one export block and the trial log of one trial.
    static void clean_lab() {
        // The settings are filled, saved and reset again: the files are what the tests need, and
        // the tables in memory are not left holding the examples.
        settings_reset();
        example_settings();
        save_settings();
        settings_reset();
        write_file("people.dat", bytes_of({visit("ANNA", 2026, 12, 22)}));
        // A whole export block has 13 lines: three of the person, two of headings, seven result
        // lines from the loop and the closing " , " line. With a line fewer, check would have a
        // finding and the lab would no longer be the clean start that the tests compare with.
        std::string block = "Name : ANNA\r\nGroup : GRP\r\nDate : 22/12/2026\r\n"
                            "Test, Setting 1, ,Setting 2, ,Setting 3\r\n"
                            " ,Score/Time, Time/Time, Score/Time, Time/Time, Score/Time, Time/Time\r\n";
        for (int i = 0; i < 7; ++i) block += "x, 1\r\n";
        write_file("export.txt", block + " , \r\n");
        // The one trial agrees with the stored visit: 250 ms left and 300 ms right are the means
        // 0.25 s and 0.3 s that visit() puts in colour RT setting 1.
        log_hands_trial({test_id::colour_reaction, 1, 1, 0, "63 0 0", 500, 0}, 250, 250000, 300, 300000);
        log_before_ids(".");  // a lab of a version before the visit ids (tests/test_data_visits.cpp has them)
    }

    // Checks the current directory. Both streams go into one text, so a caller can look for a
    // finding without knowing which stream it was written to; the return value is the exit code, 0
    // for no findings and 1 for some.
    static int check(std::string& out) {
        std::ostringstream o, e;
        const int code = check_lab("", o, e);
        out = o.str() + e.str();
        return code;
    }
};

}  // namespace

// Two visits give 31 rows: the header at 0, ANNA's fifteen at 1 to 15 and the second visit's at 16
// to 30. Quotes, a comma and a character beyond ASCII in the second name show that the text
// survives being written and read back.
TEST_F(data_tool_test, csv_is_one_row_per_visit_test_and_setting_with_empty_cells_for_what_was_not_tested) {
    person_record r = visit("M\x81LLER, \"JO\"", 2026, 3, 7, 2);  // MüLLER, "JO"
    r.gender = 1;
    write_file("people.dat", bytes_of({visit("ANNA", 2026, 1, 2), r}));
    std::ostringstream out, err;
    ASSERT_EQ(register_csv("people.dat", out, err), 0);
    EXPECT_EQ(err.str(), "");
    const csv rows = read_back(out.str());
    ASSERT_EQ(rows.size(), 1u + 2 * 15);
    // The name is expected in UTF-8, while the record holds the same letter as the single byte
    // 0x81.
    const std::vector<std::string> shade_2 = {"2", "2", "M\u00fcLLER, \"JO\"", "GRP", "30", "male", "2026-03-07",
                                              "shade", "2", "4", "0.500", "", ""};
    // Keeps the first 13 columns, the ones with the visit and its results; the columns from 13 on
    // are checked on their own below. The min keeps a row that is too short from being read past
    // its end, so it fails the comparison instead.
    auto results = [](const std::vector<std::string>& row) {
        return std::vector<std::string>(row.begin(), row.begin() + std::min<size_t>(row.size(), 13));
    };
    // Shade is the first test, so its setting 2 is the second of the second visit's rows: 15 + 2 =
    // 17.
    EXPECT_EQ(results(rows[15 + 2]), shade_2);
    const std::vector<std::string> rt_1 = {"1", "1", "ANNA", "GRP", "30", "female", "2026-01-02",
                                           "rt_colour", "1", "", "", "0.250", "0.300"};
    // Colour RT is the fourth test: nine rows of shade, speed and pitch come before its setting 1,
    // which makes it row 10 of the first visit.
    EXPECT_EQ(results(rows[10]), rt_1);
    // No visits.csv: no visit id, no station.
    EXPECT_EQ(rows[0][13], "visit_id");
    for (size_t i = 1; i < rows.size(); ++i) {
        ASSERT_EQ(rows[i].size(), rows[0].size());
        for (size_t c = 13; c < rows[i].size(); ++c) EXPECT_EQ(rows[i][c], "") << rows[0][c];
    }
    // Everything else was not tested: its result cells are empty.
    int empty = 0;
    // The four result cells are joined, so a row counts only when all of them are empty. Each
    // visit has 15 - 2 = 13 such rows, 26 in all.
    for (size_t i = 1; i < rows.size(); ++i) empty += (rows[i][9] + rows[i][10] + rows[i][11] + rows[i][12]).empty();
    EXPECT_EQ(empty, 2 * 13);
}

TEST_F(data_tool_test, list_aligns_its_columns_whatever_the_characters) {
    write_file("people.dat", bytes_of({visit("M\x81LLER", 2026, 3, 7), visit("AL", 2026, 3, 8, 1)}));
    std::ostringstream out, err;
    ASSERT_EQ(register_list("people.dat", out, err), 0);
    std::istringstream lines(out.str());
    std::string line;
    std::vector<size_t> date_at;
    // The header line is measured at the word "date", the lines of the visits at the start of
    // their date.
    while (std::getline(lines, line)) {
        // Characters, not bytes, before the date column.
        const size_t bytes = line.find(line.find("date") != std::string::npos ? "date" : "2026-");
        size_t characters = 0;
        // A UTF-8 continuation byte has the top bits 10 and is not counted, so the two-byte letter
        // of MüLLER counts once. Counted in bytes, a correctly aligned line would seem one column
        // off.
        for (size_t i = 0; i < bytes; ++i) characters += (static_cast<unsigned char>(line[i]) & 0xC0) != 0x80;
        date_at.push_back(characters);
    }
    // The header and two visits.
    ASSERT_EQ(date_at.size(), 3u);
    EXPECT_EQ(date_at[0], date_at[1]);
    EXPECT_EQ(date_at[1], date_at[2]);
    EXPECT_NE(out.str().find("shade(1/3) rt_colour(1/3)"), std::string::npos) << out.str();
}

TEST_F(data_tool_test, trials_go_to_their_own_visit_also_two_on_one_day_and_a_killed_visit_keeps_none) {
    // Three visits of anna on one day, each with the colour RT test's
    // setting 1; the second was never stored (the program was killed).
    const int32_t left_ms[3] = {250, 400, 333}, right_ms[3] = {300, 410, 350};
    const char* starts_at[3] = {"10:00", "10:20", "11:00"};
    std::vector<person_record> records;
    for (int v = 0; v < 3; ++v) {
        sim_options o;
        // Minutes after midnight turned into milliseconds: 600 for the first visit, 620 for the
        // second, and 640 plus the extra 20 for the third, which gives the 10:00, 10:20 and 11:00
        // of starts_at.
        o.start_time_of_day_ms = (10ull * 60 + 20ull * v) * 60 * 1000 + (v == 2 ? 20 * 60 * 1000 : 0);
        start(o);
        set_counted_text(current_person.name, "anna");
        set_counted_text(current_person.group, "grp");
        current_person.age = 30;
        trial_log_visit_started();
        // Twelve trials with a row for each hand make the 24 rows per visit expected below.
        for (int t = 1; t <= 12; ++t) {
            log_hands_trial({test_id::colour_reaction, 1, t, 0, "63 0 0", 700, 0}, left_ms[v], 0, right_ms[v], 0);
        }
        // The killed visit leaves its trials in the log but neither a record nor an entry by
        // visit_log_stored. The third visit therefore becomes record 2 and visit 2.
        if (v == 1) continue;
        // The size is read before the push_back, so it counts the visits already stored; after the
        // push_back the same size is the 1-based number of the new record, as visit_log_stored
        // gets it.
        person_record r = visit("ANNA", 2026, 12, 22, int16_t(records.size() + 1));
        // No shade trial was logged, so the shade result that visit() fills in is taken out and
        // the record holds just what the log can account for.
        r.shade_results[1] = {};
        // All twelve answers of a hand are the same, so the mean is that answer: 250 ms is stored
        // as 0.25 s. The means differ between the visits, which lets rows without ids be told
        // apart by their results.
        r.rt_colour_results[0] = {to_real6(left_ms[v] / 1000.0), to_real6(right_ms[v] / 1000.0)};
        records.push_back(r);
        visit_log_stored(long(records.size()), r.visit_no);  // as Table stores it
    }
    write_file("people.dat", bytes_of(records));

    // By the visits' ids, and in a log from before them by what the rows hold.
    for (const bool ids : {true, false}) {
        SCOPED_TRACE(ids ? "with visit ids" : "a log before the ids");
        // The pass with ids has to come first, because this turns the lab's log into the older
        // form for the rest of the test.
        if (!ids) log_before_ids(".");
        std::ostringstream out, err;
        ASSERT_EQ(trials_csv("", out, err), 0);
        EXPECT_EQ(err.str(), "");
        const csv rows = read_back(out.str());
        // The killed visit's 24 rows stay in the answer: 1 + 3 x 24 = 73.
        ASSERT_EQ(rows.size(), 1u + 3 * 24);
        EXPECT_EQ(rows[0][2], "visit_start");
        for (int v = 0; v < 3; ++v) {
            for (int i = 1; i <= 24; ++i) {
                const auto& row = rows[size_t(24 * v + i)];
                SCOPED_TRACE(row[2]);
                // Characters 11 to 15 of a start such as 2026-12-22T10:00:00 are its hour and
                // minute.
                EXPECT_EQ(row[2].substr(11, 5), starts_at[v]);
                // The record number and the visit number are both empty for the killed visit. The
                // third visit shows 2 and not 3, as it is the second one stored.
                EXPECT_EQ(row[0], v == 0 ? "1" : v == 1 ? "" : "2");
                EXPECT_EQ(row[1], v == 0 ? "1" : v == 1 ? "" : "2");
            }
        }
    }
}

TEST_F(data_tool_test, merge_orders_by_date_keeps_each_inputs_order_and_counts_visits_again) {
    // Visits of one name on one day with results of their own (the same
    // results would be one visit stored twice).
    auto scored = [](person_record r, int16_t score) {
        r.shade_results[1].score = score;
        return r;
    };
    const std::string a = bytes_of({visit("ANNA", 2026, 12, 1), visit("BOB", 2026, 12, 3)});
    const std::string b = bytes_of(
        {scored(visit("ANNA", 2026, 12, 1), 6), visit("CARL", 2026, 12, 2), visit("ANNA", 2026, 12, 3)});
    const std::string unsaved = bytes_of({scored(visit("ANNA", 2026, 12, 3, 3), 8)});
    write_file("a.dat", a);
    write_file("b.dat", b);
    write_file("people-unsaved-20261203-101500.dat", unsaved);
    std::ostringstream out, err;
    ASSERT_EQ(merge_registers("all.dat", {"a.dat", "b.dat", "people-unsaved-20261203-101500.dat"}, out, err), 0)
        << err.str();
    EXPECT_EQ(out.str(), "all.dat: 6 visits from 3 files\n");
    EXPECT_EQ(file_text("a.dat"), a);
    EXPECT_EQ(file_text("b.dat"), b);
    EXPECT_EQ(file_text("people-unsaved-20261203-101500.dat"), unsaved);

    const std::string merged = file_text("all.dat");
    ASSERT_EQ(merged.size(), 6 * sizeof(person_record));
    struct expected_t { const char* name; uint16_t day; int16_t visit_no; };
    // On day 1 the ANNA of a.dat comes before that of b.dat, as the inputs were named in that
    // order. Day 3 follows the same rule: BOB from a.dat, ANNA from b.dat, then the unsaved ANNA.
    // The numbers are counted anew over all files, so the ANNA of b.dat that came in as visit 1
    // goes out as 3, and the unsaved one changes from 3 to 4.
    const expected_t expected[] = {{"ANNA", 1, 1}, {"ANNA", 1, 2}, {"CARL", 2, 1},
                                   {"BOB", 3, 1},  {"ANNA", 3, 3}, {"ANNA", 3, 4}};
    for (size_t k = 0; k < 6; ++k) {
        person_record r;
        std::memcpy(&r, merged.data() + k * sizeof r, sizeof r);
        EXPECT_EQ(counted_text(r.name), expected[k].name) << k;
        EXPECT_EQ(r.day, expected[k].day) << k;
        EXPECT_EQ(r.visit_no, expected[k].visit_no) << k;
    }

    // A new file only, and never from a damaged input.
    std::ostringstream out2, err2;
    // The output exists already: the merge is refused with exit code 2 and the file keeps its
    // bytes.
    EXPECT_EQ(merge_registers("all.dat", {"a.dat"}, out2, err2), 2);
    EXPECT_EQ(file_text("all.dat"), merged);
    EXPECT_NE(err2.str().find("never replaces"), std::string::npos);
    // Two whole records and three bytes more. One damaged input is enough to stop the merge,
    // though the input before it is whole, and no output file may appear.
    write_file("torn.dat", a + "xyz");
    EXPECT_EQ(merge_registers("new.dat", {"a.dat", "torn.dat"}, out2, err2), 2);
    EXPECT_FALSE(std::filesystem::exists("new.dat"));
    EXPECT_EQ(data_tool({"merge", "a.dat", "a.dat"}, out2, err2), 2);
}

TEST_F(data_tool_test, check_finds_each_kind_of_damage) {
    clean_lab();
    std::string text;
    // The lab must have no findings to begin with, or a finding seen in a case below could come
    // from something other than the file it damages.
    ASSERT_EQ(check(text), 0) << text;
    EXPECT_EQ(text, ".: no findings\n");

    person_record odd_score = visit("ANNA", 2026, 12, 22);
    odd_score.shade_results[1].score = 5;
    person_record long_name = visit("ANNA", 2026, 12, 22);
    long_name.name.length = 40;
    person_record bad_date = visit("ANNA", 2026, 2, 30);
    person_record bad_gender = visit("ANNA", 2026, 12, 22);
    bad_gender.gender = 7;
    person_record bad_time = visit("ANNA", 2026, 12, 22);
    // 0.2504 s is 250.4 ms, not a whole millisecond. The finding prints three decimals, so it
    // reads 0.250 although the stored value is refused.
    bad_time.rt_colour_results[0].left_time = to_real6(0.2504);
    person_record no_results = visit("ANNA", 2026, 12, 22);
    zero_results(no_results);
    const std::string block_start = "Name : ANNA\r\nGroup : GRP\r\nDate : 22/12/2026\r\n";

    // One damage: `file` is overwritten with `bytes` or, with `remove`, taken away, and `finding`
    // is a piece of the text that check must then print.
    struct case_t {
        const char* file;
        std::string bytes;  // empty with `remove`
        bool remove;
        const char* finding;
    };
    // Byte strings with zeros in them are given with their length, since a plain literal would end
    // at the first zero. The cases that add to trials.csv read it while this table is built, so
    // they extend the log of the undamaged lab.
    const case_t cases[] = {
        {"people.dat", bytes_of({visit("ANNA", 2026, 12, 22)}) + "x", false, "not a whole 206-byte record"},
        {"people.dat", bytes_of({visit("ANNA", 2026, 12, 22), visit("ANNA", 2026, 12, 22)}), false,
         "visit_no 1, but it is visit 2"},
        {"people.dat", bytes_of({odd_score}), false, "score 5 cannot come from twelve answers"},
        {"people.dat", bytes_of({long_name}), false, "name length byte 40"},
        {"people.dat", bytes_of({bad_date}), false, "date 2026-02-30 is not a date"},
        {"people.dat", bytes_of({bad_gender}), false, "gender 7"},
        {"people.dat", bytes_of({bad_time}), false, "left time 0.250 s is not a positive whole number of milliseconds"},
        {"people.dat", bytes_of({no_results}), false, "no results"},
        {"colors.dat", std::string(25, '\x10'), false, "25 bytes, not whole 12-byte records"},
        {"sound.dat", std::string("\xe8\x03", 2), false, "only 1 of 3 settings"},
        {"sounds.dat", std::string(32, '\x01'), false, "4 records; only the first 3 are used"},
        {"speed.dat", "", true, "speed.dat: missing"},
        {"color.dat", std::string("\x3f\0\0\0\0\0\0\x3f\0", 9), false, "color.dat setting 2: all zero"},
        {"color.dat", std::string("\x40\0\0\0\x3f\0\0\0\x3f", 9), false, "red level 64 (0..63)"},
        {"sounds.dat", std::string("\x88\x13\x0a\0\xf4\x01\xf4\x01", 8) + std::string(16, '\x01'), false,
         "tone 1: 5000 Hz (0..4000)"},
        {"sound.dat", std::string("\x0a\0\xe8\x03\xe8\x03", 6), false, "10 Hz is not sounded"},
        {"export.txt", block_start, false, "has only 3 of its 13 lines"},
        {"export.txt", block_start + "Test, Setting 1", false, "no line end"},
        {"export.txt", "Name : ANNA\r\nsomething else\r\n", false, "line 2: not line 2 of an export block"},
        {"trials.csv", "a,b\r\n", false, "not the header of trials.csv"},
        {"trials.csv", "\"open", false, "never closed"},
        {"trials.csv", file_text("trials.csv") + "2026-12-22T10:00:00,A", false, "no line end"},
        {"trials.csv", file_text("trials.csv") + "x,y\r\n", false, "2 cells instead of 18"},
        {"people-unsaved-20261222-120000.dat", bytes_of({visit("BERT", 2026, 12, 22, 0)}), false,
         "1 visit not in people.dat, waiting to be merged"},
        {"people-unsaved-20261222-120000-2.dat", bytes_of({visit("ANNA", 2026, 12, 22, 0)}), false,
         "every visit in it is in people.dat already; the file can be removed"},
    };
    for (const case_t& c : cases) {
        SCOPED_TRACE(std::string(c.file) + ": " + c.finding);
        // The bytes and whether the file was there are both noted before the damage. The
        // people-unsaved files are not part of the clean lab and have to be removed afterwards,
        // not written back empty.
        const std::string kept = file_text(c.file);
        const bool existed = std::filesystem::exists(c.file);
        if (c.remove) {
            std::filesystem::remove(c.file);
        } else {
            write_file(c.file, c.bytes);
        }
        EXPECT_EQ(check(text), 1);
        EXPECT_NE(text.find(c.finding), std::string::npos) << text;
        EXPECT_EQ(text.find("no findings"), std::string::npos);
        if (existed) {
            write_file(c.file, kept);
        } else {
            std::filesystem::remove(c.file);
        }
    }
    // Every case has put its file back; if one had not, its damage would show here.
    EXPECT_EQ(check(text), 0) << text;
}

// The new file of a replacement that a kill left behind is named, only when
// its process (on this host) is gone: a running one's, and another host's,
// may still be written.
TEST_F(data_tool_test, check_names_the_new_file_of_a_save_that_was_cut_short) {
    clean_lab();
    // The array starts as zeros and gethostname gets one byte less than its size, so the name ends
    // in a zero even when it is cut to fit.
    char host[256] = "";
    ::gethostname(host, sizeof host - 1);
    const std::string gone = "people.dat.new-" + std::string(host) + "-999999999-k3x9q2mz";  // above any pid
    write_file(gone, "half");
    // This test's own process id is certainly running, so the file counts as still being written.
    write_file("people.dat.new-" + std::string(host) + "-" + std::to_string(::getpid()) + "-k3x9q2mz", "half");
    write_file("people.dat.new-another-host-1-k3x9q2mz", "half");
    std::string text;
    EXPECT_EQ(check(text), 1);
    // The whole text is compared, which also proves that the two other files are not named.
    EXPECT_EQ(text, gone + ": the new file of a save that was cut short; it can be removed\n");
}

TEST_F(data_tool_test, damaged_and_cut_files_never_crash_the_readers) {
    clean_lab();
    const std::string inputs[] = {file_text("people.dat"), file_text("trials.csv"), file_text("export.txt"),
                                  file_text("colors.dat")};
    // A fixed seed gives the same damage on every run, so a failure can be repeated.
    std::mt19937 random(14);
    for (const std::string& input : inputs) {
        for (int round = 0; round < 200; ++round) {
            // The remainder by size + 1 allows every length from nothing to the whole file. Up to
            // three bytes are then replaced; the check for empty bytes in the loop keeps the next
            // remainder from dividing by zero.
            std::string bytes = input.substr(0, random() % (input.size() + 1));
            for (int flips = int(random() % 4); flips > 0 && !bytes.empty(); --flips) {
                bytes[random() % bytes.size()] = static_cast<char>(random());
            }
            size_t left_over = 0;
            std::vector<person_record> records;
            // Takes the whole records only and leaves a shorter rest out: 205 bytes give none, 413
            // give two. Bytes cut from a CSV or settings file are read as records too, so the
            // fields can hold anything.
            for (size_t k = 0; k + sizeof(person_record) <= bytes.size(); k += sizeof(person_record)) {
                records.emplace_back();
                std::memcpy(&records.back(), bytes.data() + k, sizeof(person_record));
            }
            (void)left_over;
            // The results are not looked at: the test passes when each reader comes back from such
            // input.
            register_csv_text(records);
            register_table_text(records);
            merged_records({records, records});
            register_findings("people.dat", bytes);
            settings_findings("speed.dat", bytes);
            export_findings("export.txt", bytes);
            trials_findings("trials.csv", bytes);
            std::string joined, problem;
            std::vector<std::string> warnings;
            joined_trials_text(bytes, records, joined, warnings, problem);
        }
    }
}

TEST_F(data_tool_test, the_program_answers_with_its_exit_codes) {
    clean_lab();
    // One byte is not a whole 2-byte record, so `check` has a finding and exits with 1, while
    // `csv` of the undamaged register still exits with 0.
    write_file("sound.dat", "x");
    const std::string program = PPTB_DATA_PROGRAM;
    // std::system returns a wait status, from which the exit code must be taken. -1 stands for a
    // shell that did not exit normally and matches no expectation below. Each run overwrites
    // out.txt and err.txt, so they have to be read before the next one.
    auto run = [&](const std::string& args) {
        const int status = std::system((program + " " + args + " >out.txt 2>err.txt").c_str());
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    };
    EXPECT_EQ(run("--version"), 0);
    EXPECT_EQ(file_text("out.txt"), std::string("pptb-data ") + PPTB_VERSION + "\n");
    EXPECT_EQ(run("--help"), 0);
    EXPECT_NE(file_text("out.txt").find("merge [--keep-duplicates] OUT IN..."), std::string::npos);
    EXPECT_EQ(run(""), 2);
    EXPECT_EQ(run("frobnicate"), 2);
    EXPECT_NE(file_text("err.txt").find("unknown command 'frobnicate'"), std::string::npos);
    EXPECT_EQ(run("csv missing.dat"), 2);
    EXPECT_NE(file_text("err.txt").find("missing.dat: no such file"), std::string::npos);
    // An argument too many is a usage error, 2, and not the 1 that the same lab gets for its
    // findings.
    EXPECT_EQ(run("check . extra"), 2);
    EXPECT_EQ(run("check ."), 1);
    EXPECT_NE(file_text("out.txt").find("sound.dat: 1 bytes, not whole 2-byte records"), std::string::npos);
    EXPECT_EQ(run("csv people.dat"), 0);
    EXPECT_EQ(read_back(file_text("out.txt")).size(), 16u);
}

namespace {

// The names in the current directory.
std::vector<std::string> names_here() {
    // A directory is listed in no particular order; sorted, two listings can be compared as they
    // are.
    std::vector<std::string> names;
    for (const auto& e : std::filesystem::directory_iterator(".")) names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

struct command_run {
    int code;
    std::string out, err;
};

// Calls the tool inside this process, unlike the test of the built program, so a fault planned
// with sim_fail_file_op meets the command's own file operations.
command_run run_command(const std::vector<std::string>& args) {
    std::ostringstream out, err;
    const int code = data_tool(args, out, err);
    return {code, out.str(), err.str()};
}

}  // namespace

// csv and list take a lab directory as trials, check and report do, or a
// register file; a lab with no visit yet has an empty register.
TEST_F(data_tool_test, csv_and_list_read_a_lab_directory_or_a_file_and_a_new_lab_gives_the_header) {
    std::filesystem::create_directory("lab");
    std::filesystem::create_directory("new-lab");
    write_file("lab/people.dat", bytes_of({visit("ANNA", 2026, 1, 2)}));
    write_file("lab/b.dat", bytes_of({visit("BEA", 2026, 1, 3), visit("CARL", 2026, 1, 4)}));
    // The CSV of no visits is the header alone, which every successful `csv` answer must begin
    // with.
    const std::string header = register_csv_text({});
    struct read_case {
        std::vector<std::string> args;
        int code;
        size_t csv_visits;  // rows after the header, in 15s
        const char* err;
    };
    const read_case cases[] = {
        {{"lab"}, 0, 1, ""},
        {{"lab/"}, 0, 1, ""},
        {{"lab/b.dat"}, 0, 2, ""},
        {{"new-lab"}, 0, 0, ""},
        {{}, 0, 0, ""},  // the current directory: no people.dat here
        {{"lab/missing.dat"}, 2, 0, "lab/missing.dat: no such file"},
    };
    for (const read_case& c : cases) {
        for (const char* command : {"csv", "list"}) {
            std::vector<std::string> args = {command};
            args.insert(args.end(), c.args.begin(), c.args.end());
            const command_run run = run_command(args);
            const std::string what = std::string(command) + " " + (c.args.empty() ? "" : c.args[0]);
            EXPECT_EQ(run.code, c.code) << what;
            // An empty expected text is found in any string, so this line says something only for
            // the failing case; the successful ones are held to an empty err further down.
            EXPECT_NE(run.err.find(c.err), std::string::npos) << what << ": " << run.err;
            if (c.code != 0) continue;
            EXPECT_EQ(run.err, "") << what;
            if (std::string(command) == "csv") {
                EXPECT_EQ(run.out.substr(0, header.size()), header) << what;
                EXPECT_EQ(read_back(run.out).size(), 1 + 15 * c.csv_visits) << what;
            } else {
                // The list has one line per visit under its header, where the CSV has fifteen.
                EXPECT_EQ(std::count(run.out.begin(), run.out.end(), '\n'), long(1 + c.csv_visits)) << what;
            }
        }
    }
}


// Each file operation of each command failing in turn, with each kind of
// error: the command gives its whole answer or a clear failure, and merge's
// output is the whole register or absent, never a part of it.
TEST_F(data_tool_test, each_file_operation_of_each_command_failing_in_turn_leaves_no_partial_output) {
    clean_lab();
    // A visit with its id in visits.csv, stored as record 1: merge writes
    // the list of visits too.
    set_counted_text(current_person.name, "anna");
    trial_log_visit_started();
    log_hands_trial({test_id::colour_reaction, 1, 1, 0, "63 0 0", 500, 0}, 250, 250000, 300, 300000);
    visit_log_stored(1, 1);
    write_file("b.dat", bytes_of({visit("BOB", 2026, 12, 1), visit("ANNA", 2026, 12, 23)}));
    // Three 12-byte records and one byte over. The fault-free `check` therefore exits with 1,
    // which is why a clean run may give 0 or 1 below.
    write_file("colors.dat", std::string(37, '\x01'));  // a finding of its own
    // The names and bytes are noted once the lab is complete; after each failing run every one of
    // these files must still hold the same bytes.
    const std::vector<std::string> lab = names_here();
    std::map<std::string, std::string> contents;
    for (const std::string& name : lab) contents[name] = file_text(name);

    const std::vector<std::vector<std::string>> commands = {
        {"merge", "all.dat", "people.dat", "b.dat"}, {"check", "."}, {"csv", "people.dat"},
        {"list", "people.dat"}, {"trials", "."}};
    const sim_file_error errors[] = {sim_file_error::disk_full, sim_file_error::io_error,
                                     sim_file_error::access_denied, sim_file_error::short_write};
    for (const auto& args : commands) {
        // Clears a fault left over from the command before, so that this run gives the whole
        // answer the failing ones are measured against.
        sim_fail_file_op(0, sim_file_error::io_error);  // no fault left planned
        const command_run clean = run_command(args);
        ASSERT_LE(clean.code, 1) << clean.err;
        const std::string merged = file_text("all.dat"), merged_visits = file_text("all-visits.csv");
        std::filesystem::remove("all.dat");
        std::filesystem::remove("all-visits.csv");
        for (const sim_file_error e : errors) {
            long n = 1;
            // Fails operation 1, then 2 and so on, until a run ends before reaching operation n.
            // By then each operation the command makes has failed once with this error.
            for (; n < 200; ++n) {
                sim_fail_file_op(n, e);
                const command_run run = run_command(args);
                const bool hit = sim_file_fault_hit();
                SCOPED_TRACE(args[0] + ", error " + std::to_string(static_cast<int>(e)) + " at operation " +
                             std::to_string(n) + ": " + run.out + run.err);
                for (const std::string& name : lab) EXPECT_EQ(file_text(name), contents[name]) << name;
                // Only the exit code and the answer are compared. Text on err alone does not make
                // a run differ, so a failure that costs nothing of the answer may be reported
                // there.
                const bool as_clean = run.code == clean.code && run.out == clean.out;
                if (args[0] == "merge") {
                    // The register and its visits (numbered as it), both or neither.
                    const bool made = std::filesystem::exists("all.dat");
                    EXPECT_EQ(made, run.code == 0);
                    EXPECT_EQ(std::filesystem::exists("all-visits.csv"), made);
                    if (made) {
                        EXPECT_EQ(file_text("all.dat"), merged);
                        EXPECT_EQ(file_text("all-visits.csv"), merged_visits);
                    }
                    // The outputs are removed before the directory is listed, so that what remains
                    // must be exactly the lab from before.
                    std::filesystem::remove("all.dat");
                    std::filesystem::remove("all-visits.csv");
                    // Only the staging directory of the merge, when its
                    // removal failed, can stay beside the whole output.
                    auto left_over = [](const std::string& s) { return s.rfind(".pptb-merge-", 0) == 0; };
                    std::vector<std::string> now = names_here();
                    std::erase_if(now, left_over);
                    EXPECT_EQ(now, lab);
                    for (const std::string& s : names_here()) {
                        if (left_over(s)) {
                            // A staging directory may be left behind only when the operation made
                            // to fail was a removal. It is deleted here so that the next round
                            // starts from the same lab.
                            EXPECT_EQ(sim_failed_file_op(), sim_file_op::remove);
                            std::filesystem::remove_all(s);
                        }
                    }
                } else if (!as_clean && args[0] == "check") {
                    // `check` may go on with the rest of the lab and report the unreadable file as
                    // a finding, 1, or give up with 2; either way it must say what could not be
                    // read.
                    EXPECT_TRUE(run.code == 1 || run.code == 2);
                    EXPECT_NE((run.out + run.err).find("cannot be read"), std::string::npos);
                } else if (!as_clean) {
                    EXPECT_EQ(run.code, 2);
                    EXPECT_EQ(run.out, "") << "nothing of the answer when it is not whole";
                    EXPECT_NE(run.err.find("cannot be"), std::string::npos);
                }
                // Comes after the checks, so the last run, which met no fault, is checked as well.
                if (!hit) break;
            }
            // The break must have ended the loop, not its limit, and at least two operations must
            // have failed; otherwise the rounds would have proved little.
            EXPECT_GT(n, 2);
            EXPECT_LT(n, 200);
        }
    }
}
