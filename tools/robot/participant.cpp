/*
 * Answers the colour signals as a test subject would and measures how far the program's logged
 * times lie from the robot's own. robot_answer_colour_rt_setting records when it saw each signal
 * and sent each press; the two log readers fetch the same presses from trials.csv, and
 * robot_count_errors matches both by position, two cells to a trial. The pixel and key calls need
 * robot_connect first, whereas the refresh grid opens an X connection of its own for each
 * measurement.
 */
#include "participant.h"

#include <xcb/present.h>
#include <xcb/xcb.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>

#include "base/quantile.h"
#include "data/csv_read.h"
#include "lab/test_table.h"
#include "lab/trial_columns.h"
#include "robot.h"

// Runs from 37 to 937 µs and repeats after ten: k = 3 and k = 13 both give 337. A negative k would
// wrap to a huge unsigned value, so k counts from 0.
uint64_t robot_press_phase_us(int k) { return static_cast<uint64_t>(k % 10) * 100u + 37u; }

std::vector<robot_rt_trial> robot_answer_colour_rt_setting(int setting, uint32_t rgb, uint64_t refresh_interval_us) {
    std::vector<robot_rt_trial> trials;
    for (int trial = 0; trial < 12; ++trial) {
        robot_rt_trial r;
        r.seen_us = robot_wait_pixel(320, 240, rgb, 10000);
        if (!r.seen_us) robot_give_up("no signal in setting " + std::to_string(setting + 1) + ", trial " + std::to_string(trial + 1));
        // Far enough apart that swapped hands or settings cannot pass for
        // each other within a check's margin.
        // A refresh's time right after the signal (well before the first
        // press): the grid's interval is then extrapolated over a refresh
        // or two only.
        uint64_t refresh = 0, interval = 0;
        // The interval measured over this single refresh is dropped; the modulo below uses the
        // caller's refresh_interval_us.
        if (refresh_interval_us != 0 && robot_refresh_grid(refresh, interval, 1)) {
            // Seen a little before the server's time of a refresh (the
            // robot's look began before the copy; the server's refresh
            // timer keeps whole milliseconds): counted as at that refresh.
            int64_t after = static_cast<int64_t>(robot_since_refresh(r.seen_us, refresh, refresh_interval_us));
            // With an interval of 16667 µs, 15000 lies past 13667 and becomes -1667, while 13000
            // stays as it is.
            if (after > static_cast<int64_t>(refresh_interval_us) - 3000) after -= static_cast<int64_t>(refresh_interval_us);
            r.seen_after_refresh_us = after;
        }
        // Setting 1, trial 3: left 200 + 30 + 80 ms and 337 µs, so 310337 µs; right 450 + 15 + 80
        // ms and 837 µs, so 545837 µs. The hands draw closer as trials go on, but in trial 11 the
        // right still comes 195.5 ms after the left, so the sleeps stay in order.
        const uint64_t left_us = static_cast<uint64_t>(200 + 10 * trial + 80 * setting) * 1000u + robot_press_phase_us(trial);
        const uint64_t right_us =
            static_cast<uint64_t>(450 + 5 * trial + 80 * setting) * 1000u + robot_press_phase_us(trial + 5);
        robot_sleep_until_us(r.seen_us + left_us);
        // The real sending time is kept, not the planned one, so a late wake-up does not show as
        // an error of the program.
        r.left_sent_us = robot_now_us();
        robot_key(robot_left_shift(), true);
        robot_sleep_until_us(r.seen_us + right_us);
        r.right_sent_us = robot_now_us();
        robot_key(robot_right_shift(), true);
        robot_sleep_ms(80);
        robot_key(robot_left_shift(), false);
        robot_key(robot_right_shift(), false);
        // Without this wait for black, the next trial could take the same signal for a new one.
        if (!robot_wait_pixel(320, 240, 0x000000, 5000)) robot_give_up("the signal stayed on");
        trials.push_back(r);
    }
    return trials;
}

namespace {
// One column of the rt_colour rows of trials.csv, in their order.
std::vector<std::string> colour_rt_cells(const std::string& trials_csv, trial_column column) {
    std::ifstream in(trials_csv, std::ios::binary);
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    csv_rows rows;
    bool ended = false;
    std::string problem;
    std::vector<std::string> cells;
    // A parse failure gives no cells at all, not the rows read up to it.
    if (!read_csv(text, rows, ended, problem)) return cells;
    for (const auto& row : rows) {
        // The size is tested first, since a short row could not be indexed by column.
        if (row.size() != size_t(trial_column_count) || row[column_test] != facts_of(test_id::colour_reaction).log_name) continue;
        cells.push_back(row[column]);
    }
    return cells;
}
}  // namespace

std::vector<int> robot_logged_colour_rt_counts(const std::string& trials_csv) {
    std::vector<int> counts;
    for (const std::string& cell : colour_rt_cells(trials_csv, column_count)) counts.push_back(std::atoi(cell.c_str()));
    return counts;
}

std::vector<double> robot_logged_colour_rt_times_ms(const std::string& trials_csv) {
    std::vector<double> times;
    for (const std::string& cell : colour_rt_cells(trials_csv, column_onset_to_seen_us))
        times.push_back(std::atof(cell.c_str()) / 1000.0);
    return times;
}

std::vector<double> robot_count_errors(const std::vector<robot_rt_trial>& trials, const std::vector<double>& counts) {
    std::vector<double> errors;
    // Stops at the shorter list and takes whole pairs only: 12 trials with 23 counts give 22
    // errors. A count of 311 for a delay of 310.4 ms gives +0.6.
    for (size_t t = 0; t < trials.size() && 2 * t + 1 < counts.size(); ++t) {
        const robot_rt_trial& r = trials[t];
        errors.push_back(counts[2 * t] - static_cast<double>(r.left_sent_us - r.seen_us) / 1000.0);
        errors.push_back(counts[2 * t + 1] - static_cast<double>(r.right_sent_us - r.seen_us) / 1000.0);
    }
    return errors;
}

std::string robot_figures(std::vector<double> values, int decimals) {
    if (values.empty()) return "none";
    // Puts the least value in front and the greatest at the back; the vector is a copy, so the
    // caller's order stays.
    std::sort(values.begin(), values.end());
    char line[160];
    std::snprintf(line, sizeof line, "min %+.*f, median %+.*f, p99 %+.*f, max %+.*f ms (%zu)", decimals, values.front(),
                  decimals, quantile(values, 0.5), decimals, quantile(values, 0.99), decimals, values.back(),
                  values.size());
    return line;
}

namespace {
// The completion of a refresh notice: its time and count.
bool notify(xcb_connection_t* c, xcb_special_event_t* events, xcb_window_t root, uint32_t serial, uint64_t target,
            uint64_t& ust, uint64_t& msc) {
    // A target count already reached, such as 0, is answered without waiting for a later refresh.
    // The flush sends the buffered request; otherwise the loop would wait for an answer to
    // nothing.
    xcb_present_notify_msc(c, root, serial, target, 0, 0);
    xcb_flush(c);
    const long deadline = robot_now_ms() + 2000;
    while (robot_now_ms() < deadline) {
        xcb_generic_event_t* e = xcb_poll_for_special_event(c, events);
        if (!e) {
            robot_sleep_ms(1);
            continue;
        }
        const auto* g = reinterpret_cast<xcb_present_generic_event_t*>(e);
        bool done = false;
        if (g->evtype == XCB_PRESENT_EVENT_COMPLETE_NOTIFY) {
            const auto* complete = reinterpret_cast<xcb_present_complete_notify_event_t*>(e);
            // A late answer to an earlier request has another serial; it is freed and passed over.
            if (complete->serial == serial) {
                ust = complete->ust;
                msc = complete->msc;
                done = true;
            }
        }
        std::free(e);
        if (done) return true;
    }
    return false;
}
}  // namespace

bool robot_refresh_grid(uint64_t& refresh_us, uint64_t& interval_us, int refreshes) {
    xcb_connection_t* c = xcb_connect(nullptr, nullptr);
    if (!c || xcb_connection_has_error(c)) return false;
    const xcb_query_extension_reply_t* ext = xcb_get_extension_data(c, &xcb_present_id);
    bool ok = ext && ext->present;
    if (ok) {
        const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(c)).data->root;
        const uint32_t eid = xcb_generate_id(c);
        // Registered before the events are selected, so that the notices go to this queue, the one
        // notify polls.
        xcb_special_event_t* events = xcb_register_for_special_xge(c, &xcb_present_id, eid, nullptr);
        xcb_present_select_input(c, eid, root, XCB_PRESENT_EVENT_MASK_COMPLETE_NOTIFY);
        uint64_t ust = 0, msc = 0, first_ust = 0, first_msc = 0, last_ust = 0, last_msc = 0;
        // The first notice gives the current count, the second starts on the next refresh, and the
        // third ends `refreshes` later. The last test also keeps the division below from a zero
        // divisor.
        ok = notify(c, events, root, 1, 0, ust, msc) && notify(c, events, root, 2, msc + 1, first_ust, first_msc) &&
             notify(c, events, root, 3, first_msc + static_cast<uint64_t>(refreshes), last_ust, last_msc) &&
             last_msc > first_msc;
        if (ok) {
            // Counts 1001 and 1031 at 5000000 and 5500000 µs give 500000 / 30 = 16666 µs.
            interval_us = (last_ust - first_ust) / (last_msc - first_msc);
            refresh_us = last_ust;
        }
        xcb_unregister_for_special_event(c, events);
    }
    xcb_disconnect(c);
    return ok;
}

uint64_t robot_since_refresh(uint64_t time_us, uint64_t refresh_us, uint64_t interval_us) {
    if (interval_us == 0) return 0;
    if (time_us >= refresh_us) return (time_us - refresh_us) % interval_us;
    // For a time before the known refresh the grid is run backwards: 10000 µs before it, at an
    // interval of 16667, is 6667 after the previous one. The outer modulo turns a full interval
    // into 0.
    return (interval_us - (refresh_us - time_us) % interval_us) % interval_us;
}
