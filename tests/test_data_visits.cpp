// pptb-data on labs with visit ids: equal visits of one person on one day
// joined each to its own record, also after a merge; a register merged with
// a copy of itself; a visit killed before Table named by check.
#include <algorithm>
#include <filesystem>
#include <map>
#include <set>
#include <sstream>

#include "battery_fixture.h"
#include "csv_reader.h"
#include "data/data_tool.h"
#include "lab/csv_text.h"
#include "lab/trial_columns.h"
#include "lab/visit_columns.h"
#include "lab_file_support.h"
#include "register/people_file.h"
#include "register/trial_log.h"

namespace fs = std::filesystem;

namespace {

class data_visits_test : public battery_test {
protected:
    // A visit in `lab` as the program makes it: the Person screen's OK, one
    // setting of the colour RT test answered 200 ms after each signal by
    // both hands (the same every time, as a robot answers), then Table.
    // With `killed`, the program is killed after five trials instead.
    // True when Table stored the visit.
    bool visit(const std::string& lab, const char* name, bool killed = false) {
        restart();
        fs::current_path(dir_ / lab);
        set_counted_text(current_person.name, name);
        set_counted_text(current_person.group, "grp");
        current_person.age = 30;
        clear_results();
        trial_log_visit_started();
        if (killed) {
            for (int t = 1; t <= 5; ++t) log_hands_trial({test_id::colour_reaction, 1, t, 0, "63 0 0", 700, 0}, 200, 0, 200, 0);
        } else {
            one_rt_setting();
            person_record stored{};
            const bool ok = store_visit(current_person, stored);
            fs::current_path(dir_);
            return ok;
        }
        fs::current_path(dir_);
        return false;
    }
    // The record of each row of `pptb-data trials` on `lab`, by its visit id.
    static std::map<std::string, std::set<std::string>> records_of_ids(const std::string& lab) {
        const tool_result trials = tool({"trials", lab});
        EXPECT_EQ(trials.code, 0) << trials.err;
        std::map<std::string, std::set<std::string>> records;
        const csv rows = read_back(trials.out);
        for (size_t i = 1; i < rows.size(); ++i) records[rows[i][2 + column_visit_id]].insert(rows[i][0]);
        return records;
    }
    // The record each stored row of the lab's visits.csv names, by visit id.
    static std::map<std::string, std::string> stored_of_ids(const std::string& lab) {
        std::map<std::string, std::string> stored;
        for (const auto& row : read_back(file_text(lab + "/visits.csv"))) {
            if (row[visit_column_event] == "stored") stored[row[visit_column_id]] = row[visit_column_record];
        }
        return stored;
    }
};

}  // namespace

TEST_F(data_visits_test, equal_visits_of_one_day_are_each_joined_to_their_own_record_also_after_a_merge) {
    fs::create_directories("a");
    visit("a", "anna");
    visit("a", "anna");
    ASSERT_EQ(file_text("a/people.dat").size(), 2 * sizeof(person_record));
    ASSERT_EQ(file_text("a/people.dat").substr(0, 60), file_text("a/people.dat").substr(sizeof(person_record), 60))
        << "the same name, date and results";

    // Each visit's 24 rows go to its own record, and check sees no visit
    // stored twice.
    const auto in_a = records_of_ids("a");
    ASSERT_EQ(in_a.size(), 2u);
    const auto stored_a = stored_of_ids("a");
    for (const auto& [id, records] : in_a) {
        EXPECT_EQ(records, std::set<std::string>{stored_a.at(id)}) << id;
    }
    EXPECT_NE(stored_a.begin()->second, std::next(stored_a.begin())->second);
    const tool_result check_a = tool({"check", "a"});
    EXPECT_EQ(check_a.out.find("stored twice"), std::string::npos) << check_a.out;
    EXPECT_EQ(check_a.out.find("visits.csv"), std::string::npos) << check_a.out;
    EXPECT_EQ(check_a.out.find("trials.csv"), std::string::npos) << check_a.out;

    // Station b: a copy of a's files, then a third equal visit of its own
    // and one of bob. The merge leaves out the copies by their ids and keeps
    // the equal visit with its own id.
    fs::create_directories("b");
    for (const char* f : {"people.dat", "trials.csv", "visits.csv"}) fs::copy_file(fs::path("a") / f, fs::path("b") / f);
    visit("b", "anna");
    visit("b", "bob");
    fs::create_directories("new");
    const tool_result merged = tool({"merge", "new/people.dat", "a/people.dat", "b/people.dat"});
    ASSERT_EQ(merged.code, 0) << merged.err;
    EXPECT_NE(merged.out.find("4 visits from 2 files, 2 visits stored twice left out"), std::string::npos)
        << merged.out;
    EXPECT_NE(merged.err.find("ANNA, 2026-12-22: the same visit (its id) is merged already"), std::string::npos)
        << merged.err;
    EXPECT_NE(merged.out.find("new/visits.csv: the visits of 2 labs"), std::string::npos) << merged.out;

    // In the merged lab every visit's rows go to its new record, which
    // visits.csv names.
    const auto in_new = records_of_ids("new");
    const auto stored_new = stored_of_ids("new");
    ASSERT_EQ(in_new.size(), 4u);
    ASSERT_EQ(stored_new.size(), 4u);
    std::set<std::string> numbers;
    for (const auto& [id, records] : in_new) {
        EXPECT_EQ(records, std::set<std::string>{stored_new.at(id)}) << id;
        numbers.insert(stored_new.at(id));
    }
    EXPECT_EQ(numbers, (std::set<std::string>{"1", "2", "3", "4"}));
    for (const auto& [id, record] : stored_a) EXPECT_EQ(stored_new.at(id), record) << "a's visits come first";
    const tool_result check_new = tool({"check", "new"});
    EXPECT_EQ(check_new.out.find("stored twice"), std::string::npos) << check_new.out;
    EXPECT_EQ(check_new.out.find("trials.csv"), std::string::npos) << check_new.out;
    EXPECT_EQ(check_new.out.find("visits.csv"), std::string::npos) << check_new.out;

    // pptb-data csv: each record with its visit id and its station.
    const csv table = read_back(tool({"csv", "new/people.dat"}).out);
    ASSERT_EQ(table.size(), 1u + 4 * 15);
    ASSERT_EQ(table[0][13], "visit_id");
    for (size_t i = 1; i < table.size(); ++i) {
        EXPECT_EQ(stored_new.at(table[i][13]), table[i][0]);
        EXPECT_EQ(table[i][15], "off-not-allowed") << table[0][15];
    }
}

TEST_F(data_visits_test, a_visit_killed_before_table_is_a_finding_of_check_by_name) {
    visit(".", "anna");
    visit(".", "carl", true);
    const tool_result check = tool({"check"});
    EXPECT_EQ(check.code, 1);
    EXPECT_NE(check.out.find("(carl, begun 2026-12-22T10:00:00): 10 trial rows that never reached people.dat (the "
                             "program was ended before Table, or the visit is still running)"),
              std::string::npos)
        << check.out;
    EXPECT_EQ(check.out.find("anna"), std::string::npos) << check.out;
    // trials keeps its rows, joined to no record.
    const tool_result trials = tool({"trials"});
    EXPECT_EQ(trials.code, 0) << trials.err;
    const csv rows = read_back(trials.out);
    ASSERT_EQ(rows.size(), 1u + 24 + 10);
    for (size_t i = 25; i < rows.size(); ++i) EXPECT_EQ(rows[i][0] + rows[i][1], "") << i;
}

// A list of visits from before its last column (key_clock), and today's
// program appending to it: every row reads, each visit is joined to its own
// record, check finds nothing in it, and a merge writes today's columns.
TEST_F(data_visits_test, a_list_from_before_its_last_column_still_reads) {
    visit(".", "anna");
    std::string older;
    for (std::vector<std::string> row : read_back(file_text("visits.csv"))) {
        row.resize(visit_column_count_least);
        older += csv_row(row);
    }
    write_file("visits.csv", older);
    visit(".", "bert");
    const csv rows = read_back(file_text("visits.csv"));
    ASSERT_EQ(rows.size(), 5u);
    EXPECT_EQ(rows[0].size(), size_t(visit_column_count_least));
    EXPECT_EQ(rows[3].size(), size_t(visit_column_count));
    const tool_result check = tool({"check"});
    EXPECT_EQ(check.out.find("visits.csv"), std::string::npos) << check.out;
    EXPECT_EQ(check.out.find("never reached"), std::string::npos) << check.out;
    const std::map<std::string, std::set<std::string>> records = records_of_ids(".");
    ASSERT_EQ(records.size(), 2u);
    for (const auto& [id, of_id] : records) EXPECT_EQ(of_id.size(), 1u) << id;
    fs::create_directory("merged");
    const tool_result merged = tool({"merge", "merged/people.dat", "people.dat"});
    ASSERT_EQ(merged.code, 0) << merged.err;
    const csv merged_rows = read_back(file_text("merged/visits.csv"));
    ASSERT_EQ(merged_rows.size(), 5u);
    for (const auto& row : merged_rows) EXPECT_EQ(row.size(), size_t(visit_column_count));
}

TEST_F(data_visits_test, a_stored_row_that_names_another_record_is_not_trusted) {
    visit(".", "anna");
    visit(".", "bob");
    // visits.csv edited: anna's visit said to be record 2 (bob's).
    std::string list = file_text("visits.csv");
    const size_t first_stored = list.find(",stored,");
    const size_t record_at = list.find(",1,1,24,", first_stored);
    ASSERT_NE(record_at, std::string::npos) << list;
    list.replace(record_at, 8, ",2,1,24,");
    write_file("visits.csv", list);
    const tool_result check = tool({"check"});
    EXPECT_EQ(check.code, 1);
    EXPECT_NE(check.out.find("is stored as people.dat record 2, which is not this visit; not joined by its id"),
              std::string::npos)
        << check.out;
    // Anna's record is then without its trials, and bob's keeps its own.
    EXPECT_NE(check.out.find("people.dat record 1 (ANNA, 2026-12-22): its trials are missing"), std::string::npos)
        << check.out;
    EXPECT_EQ(check.out.find("record 2 (BOB"), std::string::npos) << check.out;
}

TEST_F(data_visits_test, a_rescued_visit_is_merged_by_its_id_and_then_known_as_stored) {
    ASSERT_TRUE(visit(".", "anna"));
    // The register damaged by a cut write: Table rescues the next visit,
    // one equal to the first, beside it.
    const std::string whole = file_text("people.dat");
    write_file("people.dat", whole + "cut");
    ASSERT_FALSE(visit(".", "anna"));
    write_file("people.dat", whole);
    std::string rescue;
    for (const auto& e : fs::directory_iterator(".")) {
        if (e.path().filename().string().rfind("people-unsaved-", 0) == 0) rescue = e.path().filename().string();
    }
    ASSERT_FALSE(rescue.empty());
    const tool_result before = tool({"check"});
    EXPECT_NE(before.out.find(rescue + ": 1 visit not in people.dat, waiting to be merged"), std::string::npos)
        << before.out;

    // Merged beside the lab's register, as the guide says; its list of
    // visits goes beside it, numbered as it.
    const tool_result merged = tool({"merge", "people-new.dat", "people.dat", rescue});
    ASSERT_EQ(merged.code, 0) << merged.err;
    EXPECT_NE(merged.out.find("2 visits from 2 files"), std::string::npos) << merged.out;
    EXPECT_NE(merged.out.find("people-new-visits.csv: the visits of 1 lab, numbered as people-new.dat: put it in "
                              "place of visits.csv together with it"),
              std::string::npos)
        << merged.out;
    fs::rename("people-new.dat", "people.dat");
    fs::rename("people-new-visits.csv", "visits.csv");
    const auto stored = stored_of_ids(".");
    ASSERT_EQ(stored.size(), 2u);
    for (const auto& [id, records] : records_of_ids(".")) EXPECT_EQ(records, std::set<std::string>{stored.at(id)});
    const tool_result after = tool({"check"});
    EXPECT_NE(after.out.find(rescue + ": every visit in it is in people.dat already; the file can be removed"),
              std::string::npos)
        << after.out;
    EXPECT_EQ(after.out.find("stored twice"), std::string::npos) << after.out;
}

// visits.csv of an earlier version has fewer columns (up to rescued_in): it
// still reads, also with this version's longer rows appended under its old
// header, and a merge of it writes every column.
TEST_F(data_visits_test, a_list_of_an_earlier_version_without_the_later_columns_still_reads) {
    fs::create_directories("a");
    visit("a", "anna");
    std::string earlier;
    for (const auto& row : read_back(file_text("a/visits.csv"))) {
        std::vector<std::string> cells(row.begin(), row.begin() + visit_column_count_least);
        for (size_t i = 0; i < cells.size(); ++i) earlier += (i ? "," : "") + cells[i];
        earlier += "\r\n";
    }
    write_file("a/visits.csv", earlier);
    visit("a", "bob");  // rows of every column under the earlier header
    const tool_result check = tool({"check", "a"});
    EXPECT_EQ(check.out.find("visits.csv"), std::string::npos) << check.out;
    EXPECT_EQ(check.out.find("trials.csv"), std::string::npos) << check.out;
    const auto in_a = records_of_ids("a");
    const auto stored_a = stored_of_ids("a");
    ASSERT_EQ(in_a.size(), 2u);
    for (const auto& [id, records] : in_a) EXPECT_EQ(records, std::set<std::string>{stored_a.at(id)}) << id;

    // csv gives each record its station, the later columns empty for the
    // visit of the earlier list.
    const csv table = read_back(tool({"csv", "a/people.dat"}).out);
    ASSERT_GE(table.size(), 2u);
    const auto timed_at = std::find(table[0].begin(), table[0].end(), "sound_timed") - table[0].begin();
    ASSERT_EQ(size_t(timed_at), table[0].size() - 2) << "at the end, sound_late_ms after it";
    EXPECT_EQ(table[0].back(), "sound_late_ms");
    std::map<std::string, std::set<std::string>> timed_of_record;
    for (size_t i = 1; i < table.size(); ++i) timed_of_record[table[i][0]].insert(table[i][size_t(timed_at)]);
    EXPECT_EQ(timed_of_record["1"], std::set<std::string>{""});
    EXPECT_EQ(timed_of_record["2"], std::set<std::string>{"yes"});

    fs::create_directories("new");
    const tool_result merged = tool({"merge", "new/people.dat", "a/people.dat"});
    ASSERT_EQ(merged.code, 0) << merged.err;
    const csv rows = read_back(file_text("new/visits.csv"));
    ASSERT_EQ(rows.size(), 5u);
    for (const auto& row : rows) EXPECT_EQ(row.size(), size_t(visit_column_count));
    EXPECT_EQ(rows[0].back(), visit_columns[visit_column_count - 1]);
    EXPECT_EQ(tool({"check", "new"}).out.find("visits.csv"), std::string::npos);
}
