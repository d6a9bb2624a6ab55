// pptb-data and the trial logs of several stations: merged with their
// registers, checked for repeated headers, short rows and missing trials,
// and text cells that a spreadsheet would run written as text.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <sstream>
#include <sys/stat.h>

#include "csv_reader.h"
#include "data/data_tool.h"
#include "lab/csv_text.h"
#include "lab/person_record.h"
#include "lab/trial_columns.h"
#include "register/trial_log.h"
#include "register/visit_log.h"
#include "report_fixture.h"
#include "lab_file_support.h"
#include "sim_fixture.h"
#include "process_support.h"

namespace {

class data_logs_test : public sim_test {
protected:
    // A visit of the colour RT test's setting 1 by `name` on day `day` of
    // December at `minute` past ten, logged in `lab` as a version before the
    // visit ids logged it, and returned as stored.
    person_record logged_visit(const std::string& lab, const std::string& name, uint16_t day, int minute,
                               int32_t left_ms) {
        sim_options o;
        o.day = day;
        o.start_time_of_day_ms = (10ull * 60 + uint64_t(minute)) * 60 * 1000;
        start(o);
        std::filesystem::current_path(dir_ / lab);
        set_counted_text(current_person.name, name);
        set_counted_text(current_person.group, "grp");
        current_person.age = 30;
        current_person.gender = 1;
        trial_log_visit_started();
        for (int t = 1; t <= 12; ++t) {
            log_hands_trial({test_id::colour_reaction, 1, t, 0, "63 0 0", 700, 0}, left_ms, 0, left_ms + 10, 0);
        }
        std::filesystem::current_path(dir_);
        log_before_ids(lab);
        person_record r{};
        std::string upper = name;
        for (char& c : upper) c = char(std::toupper(static_cast<unsigned char>(c)));
        set_counted_text(r.name, upper);
        set_counted_text(r.group, "GRP");
        r.age = 30;
        r.gender = 1;
        r.year = 2026;
        r.month = 12;
        r.day = day;
        r.visit_no = 1;
        r.rt_colour_results[0] = {to_real6(left_ms / 1000.0), to_real6((left_ms + 10) / 1000.0)};
        return r;
    }

    // A lab in `lab` with one visit by `name` on day `day` of December, as
    // Table stores it: people.dat, trials.csv and visits.csv.
    void lab_with_visit(const std::string& lab, const std::string& name, uint16_t day) {
        std::filesystem::create_directories(dir_ / lab);
        sim_options o;
        o.day = day;
        start(o);
        std::filesystem::current_path(dir_ / lab);
        set_counted_text(current_person.name, name);
        set_counted_text(current_person.group, "grp");
        current_person.age = 30;
        trial_log_visit_started();
        for (int k = 1; k <= 3; ++k) log_hands_trial({test_id::colour_reaction, 1, k, 0, "63 0 0", 700, 0}, 250, 0, 260, 0);
        person_record r{};
        set_counted_text(r.name, name);
        set_counted_text(r.group, "GRP");
        r.age = 30, r.year = 2026, r.month = 12, r.day = day, r.visit_no = 1;
        r.rt_colour_results[0] = {to_real6(0.25), to_real6(0.26)};
        write_file("people.dat", bytes_of({r}));
        visit_log_stored(1, 1);
        std::filesystem::current_path(dir_);
    }
};

}  // namespace

TEST_F(data_logs_test, merge_joins_two_stations_logs_once_each_visit_and_leaves_a_torn_row_out) {
    std::filesystem::create_directories("a");
    std::filesystem::create_directories("b");
    // Station a: anna and bob. Station b: a copy of anna's visit (its
    // register and log were copied over), then carl; its log was cut in
    // the middle of a row.
    const person_record anna = logged_visit("a", "anna", 3, 0, 250);
    const person_record bob = logged_visit("a", "bob", 5, 0, 300);
    write_file("a/people.dat", bytes_of({anna, bob}));
    write_file("b/trials.csv", file_text("a/trials.csv").substr(0, file_text("a/trials.csv").find("bob") - 20));
    const size_t anna_rows = read_back(file_text("b/trials.csv")).size() - 1;
    ASSERT_EQ(anna_rows, 24u);
    const person_record carl = logged_visit("b", "carl", 4, 0, 280);
    write_file("b/people.dat", bytes_of({anna, carl}));
    std::ofstream("b/trials.csv", std::ios::binary | std::ios::app) << "2026-12-04T10:00:00,carl,grp,30,ma";

    std::filesystem::create_directories("new");
    const tool_result merged = tool({"merge", "new/people.dat", "a/people.dat", "b/people.dat"});
    ASSERT_EQ(merged.code, 0) << merged.err;
    EXPECT_NE(merged.out.find("3 visits from 2 files, 1 visit stored twice left out"), std::string::npos) << merged.out;
    EXPECT_NE(merged.err.find("b/trials.csv line 50: 5 cells instead of 18, left out"), std::string::npos)
        << merged.err;
    EXPECT_NE(merged.err.find("b/trials.csv: 1 visit (24 rows) already in an earlier log, left out"), std::string::npos)
        << merged.err;
    const csv log = read_back(file_text("new/trials.csv"));
    ASSERT_EQ(log.size(), 1u + 3 * 24);
    EXPECT_EQ(log[0][0], "visit_start");
    // The merged log has the visit_id column, empty in these rows.
    EXPECT_EQ(log[0].back(), "visit_id");
    for (size_t i = 1; i < log.size(); ++i) {
        EXPECT_EQ(log[i].size(), 18u) << i;
        EXPECT_EQ(log[i].back(), "") << i;
    }

    // Each row is joined to its visit's new record: anna 1, carl 2, bob 3.
    const tool_result trials = tool({"trials", "new"});
    ASSERT_EQ(trials.code, 0) << trials.err;
    EXPECT_EQ(trials.err, "");
    const csv joined = read_back(trials.out);
    ASSERT_EQ(joined.size(), log.size());
    for (size_t i = 1; i < joined.size(); ++i) {
        const std::string& name = joined[i][3];
        EXPECT_EQ(joined[i][0], name == "anna" ? "1" : name == "carl" ? "2" : "3") << i << name;
    }
    EXPECT_EQ(tool({"check", "new"}).out.find("trials are missing"), std::string::npos);

    // Asked to keep them, both copies stay; an existing log beside OUT is
    // never replaced, and nothing is written then.
    std::filesystem::create_directories("kept");
    const tool_result kept = tool({"merge", "--keep-duplicates", "kept/people.dat", "a/people.dat", "b/people.dat"});
    ASSERT_EQ(kept.code, 0) << kept.err;
    EXPECT_NE(kept.out.find("4 visits from 2 files"), std::string::npos);
    EXPECT_EQ(read_back(file_text("kept/trials.csv")).size(), 1u + 4 * 24);
    const tool_result again = tool({"merge", "kept/other.dat", "a/people.dat", "b/people.dat"});
    EXPECT_EQ(again.code, 2);
    EXPECT_NE(again.err.find("kept/trials.csv: exists"), std::string::npos) << again.err;
    EXPECT_FALSE(std::filesystem::exists("kept/other.dat"));
    // A log that does not begin with the header stops the merge before anything is written.
    write_file("b/trials.csv", "not,a,log\r\n");
    std::filesystem::create_directories("bad");
    EXPECT_EQ(tool({"merge", "bad/people.dat", "a/people.dat", "b/people.dat"}).code, 2);
    EXPECT_TRUE(std::filesystem::is_empty("bad"));
}

TEST_F(data_logs_test, trials_and_check_find_a_repeated_header_and_a_short_row_by_their_line) {
    std::filesystem::create_directories("a");
    const person_record anna = logged_visit("a", "anna", 3, 0, 250);
    const person_record bob = logged_visit("a", "bob", 5, 0, 300);
    write_file("people.dat", bytes_of({anna, bob}));
    // Two logs put one after the other (cat a/trials.csv b/trials.csv),
    // then a row cut to three cells.
    const std::string whole = file_text("a/trials.csv");
    const size_t bob_at = whole.find("\r\n2026-12-05") + 2;
    write_file("trials.csv", whole.substr(0, bob_at) + whole.substr(0, whole.find("\r\n") + 2) + whole.substr(bob_at) +
                                 "2026-12-05T10:00:00,bob,grp\r\n");
    const tool_result trials = tool({"trials"});
    EXPECT_EQ(trials.code, 1);
    EXPECT_NE(trials.err.find("trials.csv: line 26: the header again"), std::string::npos) << trials.err;
    EXPECT_NE(trials.err.find("trials.csv: line 51: 3 cells instead of 18"), std::string::npos) << trials.err;
    const csv joined = read_back(trials.out);
    ASSERT_EQ(joined.size(), 1u + 48);
    for (size_t i = 1; i < joined.size(); ++i) EXPECT_EQ(joined[i][0], i <= 24 ? "1" : "2") << i;  // age stays a number
    const tool_result check = tool({"check"});
    EXPECT_EQ(check.code, 1);
    EXPECT_NE(check.out.find("trials.csv line 26: the header again"), std::string::npos) << check.out;
    EXPECT_NE(check.out.find("trials.csv line 51: 3 cells instead of 18"), std::string::npos) << check.out;
}

TEST_F(data_logs_test, a_visit_whose_trials_a_full_disk_cut_is_found_by_check_trials_and_the_report) {
    // With the visit's id, the rows that are there are its own and the
    // rest is counted; in a log from before the ids, its trials are missing
    // (no whole run gives its results).
    for (const bool ids : {true, false}) {
        SCOPED_TRACE(ids ? "with visit ids" : "a log before the ids");
        std::filesystem::remove("trials.csv");
        std::filesystem::remove("visits.csv");
        std::vector<person_record> records = report_fixture::other_visits(3);
        records.push_back(report_fixture::log_full_visit(long(records.size()) + 1));
        write_file("people.dat", bytes_of(records));
        // The disk filled up after 26 of the visit's rows.
        const std::string whole = file_text("trials.csv");
        size_t cut = 0;
        for (int line = 0; line < 27; ++line) cut = whole.find("\r\n", cut) + 2;
        write_file("trials.csv", whole.substr(0, cut));
        if (!ids) log_before_ids(".");
        const tool_result check = tool({"check"});
        EXPECT_EQ(check.code, 1);
        const std::string missing = ids ? "people.dat record 4 (ANN-MARIE O'NEIL, 2026-12-22): 26 of its 252 trial "
                                          "rows are in the log"
                                        : "people.dat record 4 (ANN-MARIE O'NEIL, 2026-12-22): its trials are missing";
        EXPECT_NE(check.out.find(missing), std::string::npos) << check.out;
        const tool_result trials = tool({"trials"});
        EXPECT_EQ(trials.code, 1);
        EXPECT_NE(trials.err.find(missing), std::string::npos) << trials.err;
        const csv joined = read_back(trials.out);
        ASSERT_EQ(joined.size(), 1u + 26);
        EXPECT_EQ(joined[1][0], ids ? "4" : "");
        const tool_result report = tool({"report", "--record", "4"});
        EXPECT_EQ(report.code, 0);
        EXPECT_EQ(report.out.find("This visit has no trial rows in trials.csv") != std::string::npos, !ids);
        // Visits stored before the log's first day are not expected in it.
        EXPECT_EQ(check.out.find("record 1 "), std::string::npos) << check.out;
    }
}

TEST_F(data_logs_test, check_finds_a_visit_stored_twice) {
    person_record a{};
    set_counted_text(a.name, "ANNA");
    a.year = 2026, a.month = 12, a.day = 1, a.visit_no = 1;
    a.rt_colour_results[0] = {to_real6(0.25), to_real6(0.3)};
    person_record b = a;
    b.visit_no = 2;
    write_file("people.dat", bytes_of({a, b}));
    const tool_result check = tool({"check"});
    EXPECT_EQ(check.code, 1);
    EXPECT_NE(check.out.find("people.dat record 2 (ANNA, 2026-12-01): the same visit as record 1"), std::string::npos)
        << check.out;
}

TEST_F(data_logs_test, text_cells_a_spreadsheet_would_run_are_written_as_text_and_numbers_stay_numbers) {
    const std::pair<const char*, const char*> cells[] = {
        {"=1+1", "'=1+1"},         {"+1+1", "'+1+1"},     {"-2+3", "'-2+3"},
        {"@SUM(1)", "'@SUM(1)"},   {"=HYPERLINK(\"http://x\",\"y\")", "\"'=HYPERLINK(\"\"http://x\"\",\"\"y\"\")\""},
        {"\tx", "'\tx"},           {"'quoted", "''quoted"}, {"-12", "-12"},
        {"0.250", "0.250"},        {"+5", "+5"},          {"ANNA", "ANNA"},
        {"", ""},
    };
    for (const auto& [text, written] : cells) EXPECT_EQ(csv_cell(text), written) << text;

    // A person typed as =1+1 of group @SUM(1): the log, the joined trials
    // and the register's CSV all hold the cells as text, and the join still
    // finds the visit.
    set_counted_text(current_person.name, "=1+1");
    set_counted_text(current_person.group, "@SUM(1)");
    current_person.age = 30;
    trial_log_visit_started();
    for (int t = 1; t <= 12; ++t) log_hands_trial({test_id::colour_reaction, 1, t, 0, "63 0 0", 700, 0}, 250, 0, 260, 0);
    person_record r{};
    set_counted_text(r.name, "=1+1");
    set_counted_text(r.group, "@SUM(1)");
    r.age = 30, r.year = 2026, r.month = 12, r.day = 22, r.visit_no = 1;
    r.rt_colour_results[0] = {to_real6(0.25), to_real6(0.26)};
    write_file("people.dat", bytes_of({r}));
    visit_log_stored(1, 1);  // as Table stores it
    const csv log = read_back(file_text("trials.csv"));
    EXPECT_EQ(log[1][1], "'=1+1");
    EXPECT_EQ(log[1][2], "'@SUM(1)");
    const tool_result trials = tool({"trials"});
    ASSERT_EQ(trials.code, 0) << trials.err;
    const csv joined = read_back(trials.out);
    EXPECT_EQ(joined[1][0], "1");
    EXPECT_EQ(joined[1][3], "'=1+1");
    EXPECT_EQ(joined[1][5], "30");
    const csv table = read_back(tool({"csv"}).out);
    EXPECT_EQ(table[1][2], "'=1+1");
    EXPECT_EQ(table[1][3], "'@SUM(1)");
    EXPECT_EQ(table[10][11], "0.250");
}

// The README's lines for R and pandas, run as written on a lab made with
// pptb --new-lab ~/pptb-lab that has one visit of all five tests.
TEST_F(data_logs_test, the_readmes_r_and_pandas_lines_read_a_new_lab) {
    const bool have_r = std::system("command -v Rscript >/dev/null 2>&1") == 0;
    const bool have_pandas = std::system("/usr/bin/python3 -c 'import pandas' >/dev/null 2>&1") == 0;
    if (!have_r || !have_pandas) GTEST_SKIP() << "R (r-base-core) or pandas (python3-pandas) missing";
    const std::string home = (dir_ / "home").string();
    std::filesystem::create_directories(home);
    // Exported, so that the shell's ~ is the scratch home too.
    const std::string env = "export HOME='" + home + "' PATH='" +
                            std::filesystem::path(PPTB_DATA_PROGRAM).parent_path().string() + "':\"$PATH\"; ";
    ASSERT_EQ(std::system((env + "'" PPTB_PROGRAM "' --new-lab ~/pptb-lab >/dev/null").c_str()), 0);
    std::filesystem::current_path(home + "/pptb-lab");
    write_file("people.dat", bytes_of({report_fixture::log_full_visit(1)}));
    std::filesystem::current_path(dir_);

    const std::string readme = file_text(std::string(PPTB_SOURCE_DIR) + "/README.md");
    auto block = [&](const std::string& language) {
        const size_t from = readme.find("```" + language + "\n");
        if (from == std::string::npos) return std::string();
        const size_t start = from + language.size() + 4;
        return readme.substr(start, readme.find("```", start) - start);
    };
    // Every trial a row, the numbers read as numbers.
    const std::string r = block("r"), python = block("python");
    ASSERT_NE(r, "");
    ASSERT_NE(python, "");
    write_file("readme.R", r + "cat(nrow(trials), is.numeric(trials$record), is.numeric(trials$age), "
                               "is.numeric(trials$count), nrow(register), is.numeric(register$left_s), nrow(visits), "
                               "nrow(joined), all(joined$realtime == 'off-not-allowed'), "
                               "nchar(joined$visit_id[1]), '\\n')\n");
    ASSERT_EQ(std::system((env + "Rscript readme.R >r.out 2>r.err").c_str()), 0) << file_text("r.err");
    EXPECT_EQ(file_text("r.out"), "252 TRUE TRUE TRUE 15 TRUE 2 252 TRUE 32 \n");
    write_file("readme.py", python + "print(len(trials), trials['record'].dtype, trials['age'].dtype, "
                                     "trials['count'].dtype, len(register), register['left_s'].dtype, len(visits), "
                                     "len(joined), (joined['realtime'] == 'off-not-allowed').all(), "
                                     "len(joined['visit_id'][0]))\n");
    ASSERT_EQ(std::system((env + "/usr/bin/python3 readme.py >py.out 2>py.err").c_str()), 0) << file_text("py.err");
    EXPECT_EQ(file_text("py.out"), "252 int64 int64 int64 15 float64 2 252 True 32\n");
}

// Each file operation of a merge of two stations' registers and logs
// failing in turn: the new register and the new log are both whole, or
// neither is there (but a new file or the staging directory whose removal
// itself failed), and the inputs are never changed.
TEST_F(data_logs_test, each_file_operation_of_a_merge_with_logs_failing_in_turn_leaves_both_files_or_neither) {
    std::filesystem::create_directories("a");
    std::filesystem::create_directories("b");
    std::filesystem::create_directories("new");
    write_file("a/people.dat", bytes_of({logged_visit("a", "anna", 3, 0, 250)}));
    write_file("b/people.dat", bytes_of({logged_visit("b", "bob", 4, 0, 300)}));
    const std::string inputs = file_text("a/people.dat") + file_text("a/trials.csv") + file_text("b/people.dat") +
                               file_text("b/trials.csv");
    const std::vector<std::string> args = {"merge", "new/people.dat", "a/people.dat", "b/people.dat"};
    ASSERT_EQ(tool(args).code, 0);
    const std::string people = file_text("new/people.dat"), log = file_text("new/trials.csv");
    ASSERT_EQ(read_back(log).size(), 1u + 2 * 24);
    const sim_file_error errors[] = {sim_file_error::disk_full, sim_file_error::io_error,
                                     sim_file_error::access_denied, sim_file_error::short_write};
    for (const sim_file_error e : errors) {
        long n = 1;
        for (; n < 300; ++n) {
            std::filesystem::remove_all("new");
            std::filesystem::create_directories("new");
            sim_fail_file_op(n, e);
            const tool_result run = tool(args);
            const bool hit = sim_file_fault_hit();
            const sim_file_op failed = sim_failed_file_op();
            sim_fail_file_op(0, sim_file_error::io_error);
            SCOPED_TRACE("error " + std::to_string(static_cast<int>(e)) + " at operation " + std::to_string(n) + ": " +
                         run.out + run.err);
            EXPECT_EQ(file_text("a/people.dat") + file_text("a/trials.csv") + file_text("b/people.dat") +
                          file_text("b/trials.csv"),
                      inputs);
            std::vector<std::string> left;
            for (const auto& f : std::filesystem::directory_iterator("new")) {
                const std::string name = f.path().filename().string();
                // A staging directory stays only when its removal failed.
                if (name.rfind(".pptb-merge-", 0) == 0) {
                    EXPECT_EQ(failed, sim_file_op::remove);
                } else if (name.find(".new-") == std::string::npos) {
                    left.push_back(name);
                }
            }
            if (run.code == 0) {
                EXPECT_EQ(file_text("new/people.dat"), people);
                EXPECT_EQ(file_text("new/trials.csv"), log);
            } else {
                EXPECT_EQ(run.code, 2);
                EXPECT_TRUE(left.empty()) << left.size() << " " << (left.empty() ? "" : left[0]);
                EXPECT_NE(run.err.find("cannot be"), std::string::npos);
            }
            if (!hit) break;
        }
        EXPECT_GT(n, 2);
        EXPECT_LT(n, 300);
    }
}

namespace {

ino_t inode_of(const std::string& path) {
    struct stat st {};
    return ::lstat(path.c_str(), &st) == 0 ? st.st_ino : 0;
}

std::map<std::string, std::string> files_in(const std::string& dir) {
    std::map<std::string, std::string> files;
    for (const auto& e : std::filesystem::directory_iterator(dir)) {
        const std::string name = e.path().filename().string();
        files[name] = e.is_directory() ? "(directory)" : file_text(dir + "/" + name);
    }
    return files;
}

}  // namespace

// A merge killed (as by kill -9) just before each of its file operations in
// turn: the output directory holds none of the merged files or all of them
// whole; check names what the killed merge left; and the next merge cleans
// it up and writes the same bytes as a merge that was never killed. A file
// that someone else put at an output's name, and the logs of a merge that was
// done, are never removed.
TEST_F(data_logs_test, a_merge_killed_at_any_moment_leaves_all_of_it_or_none_and_the_next_one_cleans_up) {
    lab_with_visit("a", "ANNA", 3);
    lab_with_visit("b", "BOB", 4);
    // Also on a file system without hard links (FAT), where each output is
    // moved in by a rename.
    for (const bool links : {true, false}) {
        SCOPED_TRACE(links ? "hard links" : "no hard links");
        sim_files_without_links(!links);
        std::filesystem::remove_all("new");
        std::filesystem::create_directories("new");
        const std::vector<std::string> args = {"merge", "new/people.dat", "a/people.dat", "b/people.dat"};
        ASSERT_EQ(tool(args).code, 0);
        const std::map<std::string, std::string> whole = files_in("new");
        ASSERT_EQ(whole.size(), 3u);  // people.dat, trials.csv, visits.csv
        bool planted = false, moved = false;
        long n = 1;
        for (; n < 500; ++n) {
            std::filesystem::remove_all("new");
            std::filesystem::create_directories("new");
            const int code = process_support::run_limited(
                [&] {
                    sim_fail_file_op(n, sim_file_error::killed);
                    return tool(args).code;
                },
                60000);
            if (code == 0) break;  // the merge has fewer operations: it ran whole
            SCOPED_TRACE("killed before operation " + std::to_string(n));
            ASSERT_EQ(code, 137);
            std::map<std::string, std::string> left = files_in("new");
            std::string staging;
            for (auto it = left.begin(); it != left.end();) {
                if (it->first.rfind(".pptb-merge-", 0) == 0) {
                    staging = it->first;
                    it = left.erase(it);
                } else {
                    ++it;
                }
            }
            const bool committed = left.count("people.dat") != 0;
            if (committed) {
                EXPECT_EQ(left, whole);
            } else {
                // Not merged: a log linked already is only a second name of
                // the killed merge's staged file, for the next merge to unlink.
                // Moved there by a rename, it is marked in the staging directory.
                for (const auto& [name, bytes] : left) {
                    EXPECT_TRUE(!staging.empty() &&
                                (links ? inode_of("new/" + name) == inode_of("new/" + staging + "/log-" + name)
                                       : std::filesystem::exists("new/" + staging + "/moved-log-" + name)))
                        << name;
                }
            }
            if (!staging.empty()) {
                const tool_result check = tool({"check", "new"});
                EXPECT_NE(check.out.find(staging + ": "), std::string::npos) << check.out;
                EXPECT_TRUE(check.out.find("was cut short; running it again cleans it up") != std::string::npos ||
                            check.out.find(committed ? "that was done" : "before it wrote anything") != std::string::npos ||
                            check.out.find("with nothing in it to keep") != std::string::npos)
                    << check.out;
            }
            if (!committed && left.count("trials.csv") && !planted) {
                // Someone else's file at the log's name in place of the one
                // linked there: the next merge leaves it, and refuses.
                planted = true;
                std::filesystem::remove("new/trials.csv");
                write_file("new/trials.csv", "someone's own\n");
                const tool_result again = tool(args);
                EXPECT_EQ(again.code, 2);
                EXPECT_NE(again.err.find("new/trials.csv: exists"), std::string::npos) << again.err;
                EXPECT_EQ(file_text("new/trials.csv"), "someone's own\n");
                EXPECT_FALSE(std::filesystem::exists("new/people.dat"));
                EXPECT_FALSE(std::filesystem::exists("new/visits.csv"));
                EXPECT_FALSE(std::filesystem::exists("new/" + staging));
                continue;
            }
            if (committed && !staging.empty() && !moved) {
                // The merge was done and its register moved on since: its logs
                // are the lab's, and are kept.
                moved = true;
                std::filesystem::rename("new/people.dat", "new/moved.dat");
                EXPECT_EQ(tool(args).code, 2);
                EXPECT_FALSE(std::filesystem::exists("new/" + staging));
                EXPECT_EQ(file_text("new/trials.csv"), whole.at("trials.csv"));
                EXPECT_EQ(file_text("new/visits.csv"), whole.at("visits.csv"));
                std::filesystem::rename("new/moved.dat", "new/people.dat");
            }
            const tool_result again = tool(args);
            if (committed) {
                EXPECT_EQ(again.code, 2) << "the merge was done: its register is there";
                EXPECT_EQ(files_in("new"), whole) << "and only the staging directory was removed";
            } else {
                EXPECT_EQ(again.code, 0) << again.err;
                EXPECT_EQ(files_in("new"), whole);
            }
        }
        EXPECT_GT(n, 20);
        EXPECT_LT(n, 500);
        EXPECT_TRUE(planted);
        EXPECT_TRUE(moved);
    }
    sim_files_without_links(false);
}
