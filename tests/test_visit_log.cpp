// visits.csv and the visit id: a row when a visit begins, with the person
// and the station's state, a row when Table stores or rescues it, and the
// id on every trial row of the visit.
#include <filesystem>
#include <fstream>
#include <iterator>

#include "battery_fixture.h"
#include "csv_reader.h"
#include "lab/trial_columns.h"
#include "lab/visit_columns.h"
#include "pptb_version.h"
#include "register/people_file.h"
#include "register/trial_log.h"
#include "register/visit_log.h"
#include "shell/station.h"

namespace {

// Runs simulated visits and checks the rows they leave in the visit log and the trial log. A test
// begins a visit with person_ok, runs trials with one_rt_setting and closes it with table, in that
// order, then reads both files back through visits and trial_ids. The helpers work on the shared
// current_person and on files in the working directory, so each step builds on what the last one
// left. Later tests change the station's options or damage the files first. A file that cannot be
// opened reads as an empty string here, so a missing log shows up as zero rows.
std::string file_text(const std::string& name) {
    std::ifstream in(name, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

class visit_log_test : public battery_test {
protected:
    // The Person screen's OK for `name` (as typed).
    static void person_ok(const char* name) {
        // The person's fields are filled in before trial_log_visit_started, because the begun row
        // takes its name, group, age and gender cells from them.
        set_counted_text(current_person.name, name);
        set_counted_text(current_person.group, "grp");
        current_person.age = 42;
        current_person.gender = 1;
        clear_results();
        trial_log_visit_started();
    }
    // Table: the visit stored, and the visit in memory the one stored.
    static bool table() {
        // store_visit fills a separate record, which then replaces current_person whether or not
        // the store succeeded; a test that goes on without person_ok therefore starts from the
        // stored form of the person.
        person_record stored{};
        const bool ok = store_visit(current_person, stored);
        current_person = stored;
        return ok;
    }
    // Each read also checks the layout: the first row must equal visit_columns, and every row must
    // have visit_column_count cells, so tests can index cells by column. An empty log skips the
    // header check and comes back with no rows.
    static csv visits() {
        const csv rows = read_back(file_text(visit_log_file));
        if (!rows.empty()) {
            EXPECT_EQ(rows[0], std::vector<std::string>(visit_columns, visit_columns + visit_column_count));
        }
        for (const auto& r : rows) EXPECT_EQ(r.size(), size_t(visit_column_count));
        return rows;
    }
    // The visit ids of the trial rows, in their order.
    static std::vector<std::string> trial_ids() {
        std::vector<std::string> ids;
        const csv rows = read_back(file_text(trial_log_file));
        // Starts at 1 to pass over the header; with an empty log the loop does not run and the
        // list stays empty.
        for (size_t i = 1; i < rows.size(); ++i) ids.push_back(rows[i][column_visit_id]);
        return ids;
    }
};

}  // namespace

TEST_F(visit_log_test, a_visit_has_one_id_from_its_beginning_to_its_record) {
    person_ok("anna");
    one_rt_setting();
    ASSERT_TRUE(table());

    const csv rows = visits();
    // Header, begun and stored. The assertion ends the test here on a short log, before rows[1]
    // and rows[2] are indexed.
    ASSERT_EQ(rows.size(), 3u);
    const std::vector<std::string>& begun = rows[1];
    const std::string id = begun[visit_column_id];
    EXPECT_TRUE(is_visit_id(id)) << id;
    EXPECT_EQ(begun[visit_column_event], "begun");
    EXPECT_EQ(begun[visit_column_start], "2026-12-22T10:00:00");
    EXPECT_EQ(begun[visit_column_name], "anna") << "as typed, before Table upper-cases it";
    EXPECT_EQ(begun[visit_column_group], "grp");
    EXPECT_EQ(begun[visit_column_age], "42");
    EXPECT_EQ(begun[visit_column_gender], "male");
    EXPECT_EQ(begun[visit_column_version], PPTB_VERSION);
    // The joined text is empty only if all three cells are, so one comparison covers them; they
    // are filled in by the stored row.
    EXPECT_EQ(begun[visit_column_record] + begun[visit_column_visit_no] + begun[visit_column_trial_rows], "");

    const std::vector<std::string>& stored = rows[2];
    EXPECT_EQ(stored[visit_column_id], id);
    EXPECT_EQ(stored[visit_column_event], "stored");
    EXPECT_EQ(stored[visit_column_record], "1");
    EXPECT_EQ(stored[visit_column_visit_no], "1");
    EXPECT_EQ(stored[visit_column_trial_rows], "24");
    EXPECT_EQ(stored[visit_column_name] + stored[visit_column_version], "") << "said once, when it began";

    const std::vector<std::string> ids = trial_ids();
    ASSERT_EQ(ids.size(), 24u);
    for (const std::string& t : ids) EXPECT_EQ(t, id);
}

TEST_F(visit_log_test, each_visit_gets_its_own_id_also_tests_run_again_after_table) {
    // Two equal visits of one person on one day, then the TESTING menu once
    // more without the Person screen: three visits, three records.
    person_ok("anna");
    one_rt_setting();
    ASSERT_TRUE(table());
    person_ok("anna");
    one_rt_setting();
    ASSERT_TRUE(table());
    one_rt_setting();
    ASSERT_TRUE(table());

    const csv rows = visits();
    // One header plus a begun and a stored row for each of three visits.
    ASSERT_EQ(rows.size(), 1u + 6);
    std::vector<std::string> ids;
    for (int v = 0; v < 3; ++v) {
        // Visit v has its begun row at 1 + 2v and its stored row right after: rows 1 and 2 for v =
        // 0, rows 5 and 6 for v = 2.
        const std::vector<std::string>& begun = rows[size_t(1 + 2 * v)];
        const std::vector<std::string>& stored = rows[size_t(2 + 2 * v)];
        EXPECT_EQ(begun[visit_column_event], "begun");
        EXPECT_EQ(stored[visit_column_event], "stored");
        EXPECT_EQ(stored[visit_column_id], begun[visit_column_id]);
        EXPECT_EQ(stored[visit_column_record], std::to_string(v + 1));
        EXPECT_EQ(stored[visit_column_trial_rows], "24");
        ids.push_back(begun[visit_column_id]);
    }
    EXPECT_NE(ids[0], ids[1]);
    EXPECT_NE(ids[1], ids[2]);
    EXPECT_NE(ids[0], ids[2]);
    // Begun without an OK: the trial rows' visit_start is still the last OK's.
    EXPECT_EQ(rows[5][visit_column_start], rows[3][visit_column_start]);

    const std::vector<std::string> trial = trial_ids();
    ASSERT_EQ(trial.size(), 72u);
    // Each visit logs 24 trials, so the integer division picks the visit: rows 0 to 23 compare
    // with ids[0], 24 to 47 with ids[1], 48 to 71 with ids[2].
    for (size_t i = 0; i < trial.size(); ++i) EXPECT_EQ(trial[i], ids[i / 24]) << "row " << i + 1;
}

TEST_F(visit_log_test, the_begun_row_holds_the_station_state) {
    struct station_case {
        const char* what;
        sim_options options;
        // Only the cells a case is about; columns not listed are not checked for it.
        std::vector<std::pair<visit_column, std::string>> cells;
    };
    sim_options realtime_on;
    realtime_on.realtime_allowed = realtime_on.realtime_on = true;
    // Copied from realtime_on so that the memory lock is the only difference between the two
    // cases.
    sim_options realtime_unlocked = realtime_on;
    realtime_unlocked.memory_lockable = false;
    sim_options turned_off;
    turned_off.realtime_allowed = turned_off.realtime_turned_off = true;
    sim_options on_refresh;
    on_refresh.on_refresh = true;
    // 1,000,000 / 16683 us gives 59.941 Hz, the text expected in the refresh cell.
    on_refresh.refresh_interval_us = 16683;
    sim_options no_sound_no_port;
    no_sound_no_port.sound = false;
    no_sound_no_port.port = false;
    no_sound_no_port.port_denied = true;
    sim_options scaled;
    // At 1920x1080 a 640x480 picture fits twice as 1280x960; three times would need 1440 lines.
    // With scale_fit the height limits it instead: 1080 / 480 = 2.25, and 640 x 2.25 = 1440, hence
    // 1440x1080.
    scaled.screen_width = 1920;
    scaled.screen_height = 1080;
    sim_options fit = scaled;
    fit.scale_fit = true;
    sim_options latency;
    latency.tone_latency_us = 13605;
    sim_options stamped;
    stamped.key_stamps = true;
    sim_options stamped_off = stamped;
    // Having key stamps is not enough for "server": with the clock 4000 us off, the expected key
    // clock falls back to "taken-in".
    stamped_off.server_clock_off_us = -4000;
    sim_options untimed;
    untimed.sound_timed = false;
    untimed.sound_late_us = 4637;
    sim_options unmeasured;
    // sound_late_us stays at its default, so the lateness cell is expected to be empty rather than
    // a number, while sound_timed still says "no".
    unmeasured.sound_timed = false;
    const station_case cases[] = {
        {"the sim's own",
         {},
         {{visit_column_realtime, "off-not-allowed"}, {visit_column_frames, "at-once"}, {visit_column_refresh_hz, ""},
          {visit_column_flip_times, ""}, {visit_column_sound_driver, "sim"}, {visit_column_sound_device, "speaker"},
          {visit_column_sound_rate_hz, "44100"}, {visit_column_sound_buffer_samples, "256"},
          {visit_column_sound_lead_ms, "0.000"}, {visit_column_trigger_port, "/dev/parport0"},
          {visit_column_trigger, "ok"}, {visit_column_display, "sim 640x480"}, {visit_column_picture, "640x480"},
          {visit_column_scale, "1x"}, {visit_column_key_clock, "taken-in"}, {visit_column_sound_timed, "yes"},
          {visit_column_sound_late_ms, ""}}},
        {"real-time with its memory locked", realtime_on, {{visit_column_realtime, "on-locked"}}},
        {"real-time without", realtime_unlocked, {{visit_column_realtime, "on-unlocked"}}},
        {"asked off", turned_off, {{visit_column_realtime, "off-by-PPTB_REALTIME"}}},
        {"frames on the refresh",
         on_refresh,
         {{visit_column_frames, "on-refresh"}, {visit_column_refresh_hz, "59.941"}, {visit_column_flip_times, "yes"}}},
        {"no sound, a port without access",
         no_sound_no_port,
         {{visit_column_sound_driver, ""}, {visit_column_sound_rate_hz, ""}, {visit_column_sound_lead_ms, ""},
          {visit_column_trigger, "denied"}, {visit_column_sound_timed, ""}, {visit_column_sound_late_ms, ""}}},
        {"twice the size", scaled,
         {{visit_column_display, "sim 1920x1080"}, {visit_column_picture, "1280x960"}, {visit_column_scale, "2x"}}},
        {"filling the screen", fit, {{visit_column_picture, "1440x1080"}, {visit_column_scale, "fit"}}},
        {"a sound output's lead", latency, {{visit_column_sound_lead_ms, "13.605"}}},
        {"keys by the server's stamps", stamped, {{visit_column_key_clock, "server"}}},
        {"a server's clock 4 ms behind", stamped_off, {{visit_column_key_clock, "taken-in"}}},
        {"an output that does not time its tones", untimed,
         {{visit_column_sound_timed, "no"}, {visit_column_sound_late_ms, "4.637"}}},
        {"... and nothing measured how late", unmeasured,
         {{visit_column_sound_timed, "no"}, {visit_column_sound_late_ms, ""}}},
    };
    for (const station_case& c : cases) {
        SCOPED_TRACE(c.what);
        // The log is removed before each case, so that it holds just the header and this case's
        // begun row, as the size check below requires.
        std::filesystem::remove(visit_log_file);
        restart(c.options);
        person_ok("anna");
        const csv rows = visits();
        ASSERT_EQ(rows.size(), 2u);
        // The column value indexes both the row and visit_columns, which puts the column's name in
        // a failure message.
        for (const auto& [column, text] : c.cells) EXPECT_EQ(rows[1][column], text) << visit_columns[column];
    }
}

TEST_F(visit_log_test, a_rescued_visit_names_its_file) {
    // The temporary stream closes at the end of the statement, so the bytes are on disk before
    // table tries to store the visit and fails on them.
    std::ofstream(people_file, std::ios::binary) << std::string(100, 'x');  // not whole records
    person_ok("anna");
    one_rt_setting();
    ASSERT_FALSE(table());
    // Without this check, two empty strings would pass the comparison with the rescued_in cell
    // below.
    ASSERT_FALSE(unstored_visit.saved_in.empty());
    const csv rows = visits();
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_EQ(rows[2][visit_column_event], "rescued");
    EXPECT_EQ(rows[2][visit_column_id], rows[1][visit_column_id]);
    EXPECT_EQ(rows[2][visit_column_rescued_in], unstored_visit.saved_in);
    // A rescued visit has no record number, but its trial rows are still counted.
    EXPECT_EQ(rows[2][visit_column_record], "");
    EXPECT_EQ(rows[2][visit_column_trial_rows], "24");
}

TEST_F(visit_log_test, a_log_of_visits_that_cannot_be_written_never_holds_a_trial_back) {
    sim_options options;
    options.write_protected = {visit_log_file};
    restart(options);
    station_reset();
    station_refresh();
    EXPECT_TRUE(station.trial_log_failed);
    EXPECT_EQ(station.trial_log_problem, "visits.csv not writable");
    EXPECT_FALSE(station_can_run_visit());

    // The file cannot be made: every trial is still logged, with its id.
    restart();
    // A directory under the log's name makes opening it as a file for writing fail.
    std::filesystem::create_directory(visit_log_file);
    person_ok("anna");
    one_rt_setting();
    ASSERT_TRUE(table());
    // Must come before the next line, which builds a std::string from the pointer; a null one
    // would be undefined behaviour.
    ASSERT_NE(visit_log_problem(), nullptr);
    // Compares the whole console output with a one-element list, so a second message for the later
    // stored row would fail the test.
    EXPECT_EQ(sim_console_output(), std::vector<std::string>{visit_log_problem()}) << "said once";
    const std::vector<std::string> ids = trial_ids();
    ASSERT_EQ(ids.size(), 24u);
    EXPECT_TRUE(is_visit_id(ids[0]));
    station_refresh();
    EXPECT_EQ(station.trial_log_problem, "visits.csv write failed");
}

TEST_F(visit_log_test, a_row_torn_by_a_crash_is_kept_aside) {
    person_ok("anna");
    // Taken before the damage, to show later that the sound rows were kept byte for byte.
    const std::string whole = file_text(visit_log_file);
    // Appends part of a row, with an open quote and no line end, and closes the file before the
    // next row is written.
    std::ofstream(visit_log_file, std::ios::binary | std::ios::app) << "0123,begun,\"cut";
    one_rt_setting();
    ASSERT_TRUE(table());
    const csv rows = visits();
    // Header, begun and stored: the torn piece neither counts as a row nor runs into the stored
    // one.
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_EQ(file_text(visit_log_file).compare(0, whole.size(), whole), 0);
    int kept = 0;
    for (const auto& e : std::filesystem::directory_iterator(".")) {
        const std::string n = e.path().filename().string();
        // rfind with position 0 can match only at the start of the name, so this is a prefix test.
        if (n.rfind("visits-torn-", 0) == 0) {
            ++kept;
            EXPECT_EQ(file_text(n), "0123,begun,\"cut");
        }
    }
    // Exactly one file: the piece is set aside once, and not again by later writes.
    EXPECT_EQ(kept, 1);
}
