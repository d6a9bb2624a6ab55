// pptb-data merge --into LAB: rescued visits and registers taken back into
// the live people.dat, numbered as Table numbers them, each with its stored
// row in visits.csv; what is there already left out; a station storing
// visits meanwhile loses nothing; a failing write adds all or nothing.
#include <filesystem>
#include <map>
#include <set>
#include <sstream>

#include "battery_fixture.h"
#include "csv_reader.h"
#include "data/data_tool.h"
#include "data/register_values.h"
#include "lab/register_records.h"
#include "lab/trial_columns.h"
#include "lab/visit_columns.h"
#include "lab_file_support.h"
#include "process_support.h"
#include "register/people_file.h"
#include "register/trial_log.h"

namespace fs = std::filesystem;

namespace {

// Reads a register back as records. The count of left-over bytes is dropped, so a test that cares
// about a torn end compares the file's bytes instead.
std::vector<person_record> records_of(const std::string& path) {
    size_t left_over = 0;
    return register_records(file_text(path), left_over);
}

// Makes visits through the same store_visit that a station uses, so the rescue files and
// visits.csv rows the merge reads are real ones. Tests run with dir_ as the working directory, and
// their relative paths hold because the helpers return there.
class merge_into_test : public battery_test {
protected:
    // A visit in `lab` as the program makes it (one setting of the colour
    // RT test, then Table); true when Table stored it.
    bool visit(const std::string& lab, const char* name) {
        restart();
        // The lab's files are found by relative names, so the lab has to be the working directory
        // while the visit is logged and stored. The result is kept in ok so that dir_ is the
        // working directory again before returning, also when storing failed.
        fs::current_path(dir_ / lab);
        set_counted_text(current_person.name, name);
        set_counted_text(current_person.group, "grp");
        current_person.age = 30;
        clear_results();
        trial_log_visit_started();
        one_rt_setting();
        person_record stored{};
        const bool ok = store_visit(current_person, stored);
        fs::current_path(dir_);
        return ok;
    }
    // A visit of `name` that Table rescues, people.dat being damaged by a
    // cut write at that moment: the name of its rescued-visit file.
    std::string rescued_visit(const char* name) {
        // The three bytes added make people.dat end in a part of a record, so Table refuses to
        // store there and rescues the visit. Putting the old bytes back leaves a whole register
        // that lacks the visit, while visits.csv keeps its "rescued" row, from which rescued_id
        // finds the id.
        const std::string whole = file_text("people.dat");
        write_file("people.dat", whole + "cut");
        EXPECT_FALSE(visit(".", name));
        write_file("people.dat", whole);
        std::string rescue;
        for (const auto& e : fs::directory_iterator(".")) {
            const std::string file = e.path().filename().string();
            // Directory order is not defined, and one earlier name is remembered in seen_. That
            // tells the new rescue file from the old one for up to two rescues in a test, as many
            // as are made here; a third would need a set of names.
            if (file.rfind("people-unsaved-", 0) == 0 && file != seen_) rescue = file;
        }
        seen_ = rescue;
        return rescue;
    }
    // Each stored row of visits.csv: its record, visit number and file, by visit id.
    static std::map<std::string, std::vector<std::string>> stored_rows(const std::string& lab) {
        std::map<std::string, std::vector<std::string>> stored;
        for (const auto& row : read_back(file_text(lab + "/visits.csv"))) {
            if (row[visit_column_event] == "stored") {
                // A second stored row with the same id would replace the first, so the size of the
                // map counts distinct visits, not rows.
                stored[row[visit_column_id]] = {row[visit_column_record], row[visit_column_visit_no],
                                                row[visit_column_rescued_in]};
            }
        }
        return stored;
    }
    // The visit id under which a rescue file was noted in visits.csv, or an empty string when no
    // row names the file. It goes by the file because several visits here share the name anna, so
    // the name would not pick out one of them.
    static std::string rescued_id(const std::string& file) {
        for (const auto& row : read_back(file_text("visits.csv"))) {
            if (row[visit_column_event] == "rescued" && row[visit_column_rescued_in] == file) return row[visit_column_id];
        }
        return "";
    }
    std::string seen_;
};

}  // namespace

TEST_F(merge_into_test, a_rescued_visit_is_taken_back_numbered_as_table_and_a_second_time_left_out_by_its_id) {
    ASSERT_TRUE(visit(".", "anna"));
    const std::string rescue = rescued_visit("anna");
    ASSERT_FALSE(rescue.empty());
    const std::string rescued = file_text(rescue);
    // Another station stores a visit of anna meanwhile: the rescued one is her third.
    ASSERT_TRUE(visit(".", "anna"));

    const tool_result into = tool({"merge", "--into", ".", rescue});
    ASSERT_EQ(into.code, 0) << into.err;
    EXPECT_NE(into.out.find(rescue + ": 1 visit taken into ./people.dat"), std::string::npos) << into.out;
    const std::vector<person_record> records = records_of("people.dat");
    ASSERT_EQ(records.size(), 3u);
    EXPECT_EQ(counted_text(records[2].name), "ANNA");
    // One anna was stored before the rescue and one after it, so the number 3 has to be worked out
    // from the register as it stands at the merge, not from the time of the rescue.
    EXPECT_EQ(records[2].visit_no, 3);
    const std::string id = rescued_id(rescue);
    ASSERT_FALSE(id.empty());
    // The cells are record 3, visit number 3 and the input's name. Were the id missing, the lookup
    // would give an empty vector and the comparison would fail.
    EXPECT_EQ(stored_rows(".")[id], (std::vector<std::string>{"3", "3", rescue}));
    EXPECT_EQ(file_text(rescue), rescued) << "the input is never changed";

    // pptb-data trials joins its rows to the new record; check finds
    // nothing more to merge and nothing stored twice.
    const tool_result trials = tool({"trials", "."});
    EXPECT_EQ(trials.code, 0) << trials.err;
    std::set<std::string> joined;
    const csv rows = read_back(trials.out);
    for (size_t i = 1; i < rows.size(); ++i) {
        // The joined table puts two columns before those of the log, hence the 2: the name is cell
        // 1 in trials.csv and cell 3 here. Collecting the record numbers in a set shows that the
        // visit's rows went to one record, and that there were some.
        if (rows[i][2 + column_visit_id] == id) joined.insert(rows[i][0]);
    }
    EXPECT_EQ(joined, std::set<std::string>{"3"});
    const tool_result check = tool({"check"});
    std::string findings;  // but the settings files, which this lab has not
    for (std::istringstream lines(check.out); std::getline(lines, findings);) {
        if (findings.find(".dat: missing; its test runs with every setting 0") != std::string::npos) continue;
        EXPECT_EQ(findings, rescue + ": every visit in it is in people.dat already; the file can be removed");
    }

    // Taken back again: left out by its id, nothing written.
    const std::string people = file_text("people.dat"), list = file_text("visits.csv");
    const tool_result again = tool({"merge", "--into", ".", rescue});
    EXPECT_EQ(again.code, 0) << again.err;
    EXPECT_NE(again.err.find("ANNA, " + date_text(records[2]) + ": the same visit (its id) is in people.dat already"),
              std::string::npos)
        << again.err;
    EXPECT_NE(again.out.find("./people.dat: 0 visits added, 1 visit there already left out"), std::string::npos)
        << again.out;
    EXPECT_EQ(file_text("people.dat"), people);
    EXPECT_EQ(file_text("visits.csv"), list);
}

TEST_F(merge_into_test, a_register_is_taken_in_by_its_ids_or_without_them_by_name_date_and_results) {
    fs::create_directories("b");
    // Both labs have a carl whose visit has an id of its own, so b's counts as a further visit and
    // not as a copy: it becomes record 2, visit number 2.
    ASSERT_TRUE(visit("b", "carl"));
    ASSERT_TRUE(visit(".", "carl"));
    const tool_result into = tool({"merge", "--into", ".", "b/people.dat"});
    ASSERT_EQ(into.code, 0) << into.err;
    std::vector<person_record> records = records_of("people.dat");
    ASSERT_EQ(records.size(), 2u);
    EXPECT_EQ(records[1].visit_no, 2);
    const auto stored = stored_rows(".");
    EXPECT_EQ(stored.size(), 2u) << "b's visit stored here by its id";
    std::set<std::string> from;
    for (const auto& [id, row] : stored) from.insert(row[2]);
    EXPECT_EQ(from, (std::set<std::string>{"", fs::weakly_canonical("b/people.dat").string()}))
        << "a file outside the lab named by its path";
    EXPECT_EQ(tool({"merge", "--into", ".", "b/people.dat"}).out,
              "b/people.dat: 0 visits taken into ./people.dat, 1 visit there already left out\n"
              "./people.dat: 0 visits added, 1 visit there already left out\n");

    // A register without a list of visits: its visits have no id, and are
    // left out when a record without one holds the same.
    fs::create_directories("c");
    ASSERT_TRUE(visit("c", "dora"));
    // Without the list dora's record carries no id, so the second merge can recognise it just by
    // what the record holds.
    fs::remove("c/visits.csv");
    ASSERT_EQ(tool({"merge", "--into", ".", "c/people.dat"}).code, 0);
    ASSERT_EQ(records_of("people.dat").size(), 3u);
    const tool_result again = tool({"merge", "--into", ".", "c/people.dat"});
    EXPECT_EQ(again.code, 0);
    EXPECT_NE(again.err.find("the same visit (name, date and results)"), std::string::npos) << again.err;
    EXPECT_EQ(records_of("people.dat").size(), 3u);
}

TEST_F(merge_into_test, trial_rows_the_log_could_not_take_are_appended_once_and_check_names_them_until_then) {
    ASSERT_TRUE(visit(".", "anna"));
    const std::string log = file_text("trials.csv");
    const std::string header = log.substr(0, log.find('\n') + 1);
    const std::string row = "2026-12-22T10:00:00,eve,grp,30,female,colour_rt,1,1,red,63 0 0,both,1,200,ms,0,700,x,\r\n";
    const std::string kept = "trials-unsaved-20261222-100000-ab12cd34.csv";
    // The kept file is the header, the log's first trial row and eve's new row. The length runs
    // from the end of the header through that row's line feed: with a header of 100 bytes and the
    // line feed at 159, it is 159 + 1 - 100 = 60 bytes. One of the two rows is thus in trials.csv
    // already, which is why check counts 1.
    write_file(kept, header + log.substr(header.size(), log.find('\n', header.size()) + 1 - header.size()) + row);
    // Named by check with what to do: one row of it the log lacks.
    const tool_result before = tool({"check", "."});
    EXPECT_NE(before.out.find(kept + ": 1 trial row that trials.csv could not take, waiting to be merged "
                                     "(pptb-data merge --into . ./" + kept + ")"),
              std::string::npos)
        << before.out;
    const tool_result into = tool({"merge", "--into", ".", kept});
    ASSERT_EQ(into.code, 0) << into.err;
    EXPECT_EQ(file_text("trials.csv"), log + row) << "the row there already is left out";
    EXPECT_EQ(tool({"merge", "--into", ".", kept}).code, 0);
    EXPECT_EQ(file_text("trials.csv"), log + row);
    const tool_result after = tool({"check", "."});
    EXPECT_NE(after.out.find(kept + ": every trial row in it is in trials.csv already; the file can be removed"),
              std::string::npos)
        << after.out;
    // One that is not a trial log is named as such; another name is not one of them.
    write_file(kept, "not,a,log\r\n");
    write_file("trials-unsaved-notes.csv", "not,a,log\r\n");
    const tool_result damaged = tool({"check", "."});
    EXPECT_NE(damaged.out.find(kept + ": not a trial log (its first line is not the header of trials.csv)"),
              std::string::npos)
        << damaged.out;
    EXPECT_EQ(damaged.out.find("trials-unsaved-notes.csv"), std::string::npos) << damaged.out;
}

TEST_F(merge_into_test, a_damaged_lab_or_input_stops_it_before_anything_is_written) {
    ASSERT_TRUE(visit(".", "anna"));
    const std::string rescue = rescued_visit("anna");
    const std::string people = file_text("people.dat"), list = file_text("visits.csv");
    struct case_t {
        const char* what;
        std::string people, list;
        std::vector<std::string> args;
        const char* says;
    };
    const case_t cases[] = {
        {"torn people.dat", people + "cut", list, {"merge", "--into", ".", rescue}, "run pptb-data repair first"},
        {"torn visits.csv", people, list + "abc", {"merge", "--into", ".", rescue}, "run pptb-data repair first"},
        {"missing input", people, list, {"merge", "--into", ".", "nothing.dat"}, "no such file"},
        {"no file", people, list, {"merge", "--into", "."}, "needs the lab directory"},
    };
    for (const case_t& c : cases) {
        // Both files are written anew for each case, so damage from one does not reach the next.
        // They are compared with the case's own bytes afterwards: a refused merge must leave even
        // the torn end as it was, for repair to deal with.
        write_file("people.dat", c.people);
        write_file("visits.csv", c.list);
        const tool_result r = tool(c.args);
        EXPECT_EQ(r.code, 2) << c.what;
        EXPECT_NE(r.err.find(c.says), std::string::npos) << c.what << ": " << r.err;
        EXPECT_EQ(file_text("people.dat"), c.people) << c.what;
        EXPECT_EQ(file_text("visits.csv"), c.list) << c.what;
    }
}

TEST_F(merge_into_test, a_station_storing_visits_meanwhile_loses_none_and_numbers_stay_unique) {
    // While another process stores visits, registers of two visits without
    // ids (on days of their own) are taken in one after the other, from the
    // station's first record until it is done.
    constexpr int stored = 150, each = 2, most = 3000;
    // The empty register has to exist before the loop starts, since fs::file_size throws on a
    // missing file.
    write_file("people.dat", "");
    const pid_t station = process_support::spawn([] {
        for (int i = 0; i < stored; ++i) {
            set_counted_text(current_person.name, i % 2 == 0 ? "anna" : "bert");
            current_person.age = static_cast<uint8_t>(i % 100);
            person_record r{};
            if (!store_visit(current_person, r)) return 1;
        }
        return 0;
    });
    ASSERT_GT(station, 0);
    int code = -1, taken = 0;
    bool started = false;
    for (int n = 0; n < most; ++n) {
        int status = 0;
        // WNOHANG makes this a poll: it returns 0 while the station still runs, and the merges go
        // on. Once it returns the pid the station is reaped and must not be waited for again, so
        // the wait after the loop is for a loop that used up its turns.
        if (::waitpid(station, &status, WNOHANG) == station) {
            code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
            break;
        }
        started = started || fs::file_size("people.dat") > 0;
        if (!started) continue;
        std::vector<person_record> rs;
        for (int i = 0; i < each; ++i) {
            person_record r{};
            // The names are the station's own, so both processes compete for the next visit number
            // of anna and bert.
            set_counted_text(r.name, i % 2 == 0 ? "anna" : "bert");
            set_counted_text(r.group, "in");
            // Each turn gets a month of its own, so no visit is left out as a copy of an earlier
            // one: n = 13 gives 2001-02, days 1 and 2.
            r.year = static_cast<uint16_t>(2000 + n / 12);
            r.month = static_cast<uint16_t>(1 + n % 12);
            r.day = static_cast<uint16_t>(1 + i);
            rs.push_back(r);
        }
        write_file("in.dat", register_bytes(rs));
        const tool_result r = tool({"merge", "--into", ".", "in.dat"});
        ASSERT_EQ(r.code, 0) << r.err;
        taken += each;
    }
    if (code == -1) code = process_support::wait_for(station, 60000);
    EXPECT_EQ(code, 0);

    const std::vector<person_record> records = records_of("people.dat");
    ASSERT_EQ(records.size(), size_t(taken + stored));
    std::map<std::string, int> visits;
    for (size_t i = 0; i < records.size(); ++i) {
        // Counted in file order, each name must run 1, 2, 3 without a gap or a repeat, whichever
        // process wrote the record. Two writers that had read the same register before adding to
        // it would show up here as a number used twice.
        EXPECT_EQ(records[i].visit_no, ++visits[counted_text(records[i].name)]) << "record " << i;
    }
}

TEST_F(merge_into_test, each_file_operation_failing_in_turn_adds_the_whole_visits_with_their_rows_or_nothing) {
    ASSERT_TRUE(visit(".", "anna"));
    const std::string first = rescued_visit("anna");
    const std::string second = rescued_visit("bert");
    const std::string people = file_text("people.dat"), list = file_text("visits.csv");
    const sim_file_error errors[] = {sim_file_error::disk_full, sim_file_error::io_error,
                                     sim_file_error::access_denied, sim_file_error::short_write};
    for (const sim_file_error e : errors) {
        long n = 1;
        for (; n < 200; ++n) {
            // Both files go back to their state before the merge, or the visits taken in by an
            // earlier turn would be left out as already there.
            write_file("people.dat", people);
            write_file("visits.csv", list);
            start({});
            sim_fail_file_op(n, e);
            const tool_result run = tool({"merge", "--into", ".", first, second});
            const bool hit = sim_file_fault_hit();
            sim_fail_file_op(0, sim_file_error::io_error);
            SCOPED_TRACE("error " + std::to_string(static_cast<int>(e)) + " at operation " + std::to_string(n) + ": " +
                         run.out + run.err);
            const std::string now = file_text("people.dat");
            // The register decides which outcome is checked. Unchanged, the list must be unchanged
            // too and the exit code must tell of the failure; grown, it must hold both visits and
            // the code must be 0. A visit without its row, or one visit of the two, fails either
            // way.
            if (now == people) {
                EXPECT_EQ(file_text("visits.csv"), list);
                EXPECT_NE(run.code, 0);
            } else {
                EXPECT_EQ(run.code, 0);
                EXPECT_EQ(now.size(), people.size() + 2 * sizeof(person_record));
                // Anna's first visit and the two rescued ones.
                EXPECT_EQ(stored_rows(".").size(), 3u) << "the rows of both visits with them";
            }
            // No fault was hit, so the merge has fewer than n operations and this run was a whole
            // one. The bounds below check that at least five operations were made to fail and that
            // the loop ended here, not at its limit.
            if (!hit) break;
        }
        EXPECT_GT(n, 5);
        EXPECT_LT(n, 200);
    }
}
