// The page of one visit: the person and the visit, the results table as
// the screen shows it, the person's standing in the lab, and each test's
// trials with the marked ones.
#include <algorithm>

#include "data/register_values.h"
#include "data/report.h"
#include "data/report_html.h"
#include "data/visit_list.h"
#include "lab/visit_columns.h"
#include "data/report_marks.h"
#include "data/report_plots.h"
#include "data/report_standing.h"
#include "lab/result_cells.h"

namespace {

std::string person_part(const std::vector<person_record>& records, size_t k, const log_visit* v) {
    const person_record& p = records[k];
    std::string s = "<h1>pptb: results of " + html_text(utf8_text(p.name)) + "</h1>\n";
    // As the results table's heading on the screen.
    s += "<p>Name: " + html_text(utf8_text(p.name)) + "</p>\n<p>Group: " + html_text(utf8_text(p.group)) +
         "</p>\n<p>Date: " + std::to_string(p.day) + "/" + std::to_string(p.month) + "/" + std::to_string(p.year) +
         "</p>\n";
    s += "<p class=\"note\">Age " + std::to_string(p.age) + ", " + html_text(gender_text(p.gender)) + ", visit " +
         std::to_string(p.visit_no) + "; record " + std::to_string(k + 1) + " of " + std::to_string(records.size()) +
         " in people.dat";
    if (v && v->identity[0].size() >= 19) s += "; begun at " + html_text(v->identity[0].substr(11, 8));
    return s + ".</p>\n";
}

// The station the visit ran on, from its row in visits.csv.
std::string station_part(const report_log& log, size_t k) {
    const std::vector<std::string> c = station_cells_of_record(log.list, k);
    auto cell = [&c](visit_column column) { return c[size_t(column - visit_column_version)]; };
    if (cell(visit_column_version).empty()) {
        return "<p class=\"note\">Station: not known (visits.csv has no row of this visit).</p>\n";
    }
    const std::string realtime = cell(visit_column_realtime);
    std::string s = "pptb " + cell(visit_column_version) + "; ";
    s += realtime == "on-locked"              ? "real-time priority, memory locked"
         : realtime == "on-unlocked"          ? "real-time priority, memory not locked"
         : realtime == "off-not-allowed"      ? "normal priority (real-time not allowed)"
         : realtime == "off-by-PPTB_REALTIME" ? "normal priority (PPTB_REALTIME=off)"
                                              : "normal priority";
    const std::string frames = cell(visit_column_frames);
    if (frames == "on-refresh") {
        s += "; frames on the refresh";
        if (!cell(visit_column_refresh_hz).empty()) s += " at " + cell(visit_column_refresh_hz) + " Hz";
        s += cell(visit_column_flip_times) == "yes" ? ", timed by the display's flips" : ", no flip times";
    } else {
        s += frames == "none" ? "; no display" : "; frames shown at once";
    }
    if (cell(visit_column_sound_driver).empty()) {
        s += "; no sound";
    } else {
        s += "; sound " + cell(visit_column_sound_driver) + ", " + cell(visit_column_sound_device) + ", " +
             cell(visit_column_sound_rate_hz) + " Hz, buffer " + cell(visit_column_sound_buffer_samples) +
             " samples, heard " + cell(visit_column_sound_lead_ms) + " ms after it is asked for";
    }
    s += "; trigger " + cell(visit_column_trigger_port) + " " + cell(visit_column_trigger);
    if (!cell(visit_column_display).empty()) {
        s += "; display " + cell(visit_column_display) + ", picture " + cell(visit_column_picture) + " (" +
             cell(visit_column_scale) + ")";
    }
    return "<p class=\"note\">Station: " + html_text(s) + ".</p>\n";
}

// The table of the results screen: the same rows, columns and cell texts.
std::string results_part(const person_record& p) {
    const result_cells cells = results_of(p);
    std::string s = "<h2>Results</h2>\n<table class=\"results\">\n<tr><th rowspan=\"2\">Test</th>";
    for (int i = 1; i <= 3; ++i) s += "<th colspan=\"2\">Setting " + std::to_string(i) + "</th>";
    s += "</tr>\n<tr>";
    for (int i = 0; i < 3; ++i) s += "<th>Score / <span class=\"rt\">Time</span></th><th>Time</th>";
    s += "</tr>\n";
    for (int row = 0; row < result_row_count; ++row) {
        const bool rt = result_row_is_reaction(row);
        s += std::string("<tr><th") + (rt ? " class=\"rt\"" : "") + ">" + html_text(result_row_label(row)) + "</th>";
        for (const std::string& cell : cells[size_t(row)]) s += "<td class=\"v\">" + html_text(cell) + "</td>";
        s += "</tr>\n";
    }
    return s + "</table>\n<p class=\"note\">Score: right minus wrong answers of 12. Times in seconds; "
               "<span class=\"rt\">reaction times</span> left hand, then right.</p>\n";
}

std::string standing_part(const std::vector<person_record>& records, size_t k) {
    const person_record& p = records[k];
    std::string s = "<h2>Standing in the lab</h2>\n<p class=\"note\">The percentile of each stored value among the "
                    "lab's visits that have it: the share with a lower value, equal ones counting half (a high "
                    "percentile is a high score, or a slow time). N counts the visits compared, this one among "
                    "them; below 10 they are too few to compare.</p>\n";
    s += "<table class=\"standing\">\n<tr><th>Test</th><th>Setting</th><th></th><th class=\"v\">Value</th>"
         "<th>Group " + html_text(utf8_text(p.group)) + "</th><th>" + html_text(gender_text(p.gender)) + ", " +
         age_band_text(p.age) + "</th><th>All visits</th></tr>\n";
    bool any = false;
    for (const test_facts& f : test_table) {
        const test_id test = f.test;
        for (int setting = 1; setting <= 3; ++setting) {
            for (int which = 0; which < 2; ++which) {
                double value = 0;
                if (!stored_value(p, test, setting, which, value)) continue;
                any = true;
                const visit_standing st = standing_of(records, k, test, setting, which);
                const bool score = is_discrimination(test) && which == 0;
                s += "<tr><td>" + html_text(f.row_label) + "</td><td>" + std::to_string(setting) +
                     "</td><td>" + value_name(test, which) + "</td><td class=\"v\">" +
                     (score ? std::to_string(int(value)) : seconds_text(value)) + "</td>";
                for (const standing* one : {&st.group, &st.gender_age, &st.all}) {
                    const bool few = one->compared < 10;
                    s += std::string("<td") + (few ? " class=\"few\"" : "") + ">" + standing_text(*one) + "</td>";
                }
                s += "</tr>\n";
            }
        }
    }
    s += "</table>\n";
    if (!any) s += "<p>No test was done.</p>\n";
    return s;
}

// A test's trials as numbers: a row per setting (and hand), the marked
// ones in red, wrong answers with a cross.
std::string trial_numbers(test_id test, const log_visit& v, const std::vector<trial_mark>& marks) {
    const bool discrimination = is_discrimination(test);
    std::string s = "<table class=\"trials\"><tr><th>ms</th>";
    for (int t = 1; t <= 12; ++t) s += "<th class=\"v\">" + std::to_string(t) + "</th>";
    s += "</tr>";
    bool any = false;
    for (int setting = 1; setting <= 3; ++setting) {
        const std::vector<trial_row>& run = v.counted[test_index(test)][size_t(setting - 1)];
        if (run.empty()) continue;
        any = true;
        for (int hand = 0; hand < (discrimination ? 1 : 2); ++hand) {
            s += "<tr><th>S" + std::to_string(setting) + (discrimination ? "" : hand == 0 ? " left" : " right") + "</th>";
            for (const trial_row& t : run) {
                if (!discrimination && t.left != (hand == 0)) continue;
                bool marked = false;
                for (const trial_mark& m : marks) {
                    marked = marked || (m.test == test && m.setting == setting && m.trial == t.trial && m.left == t.left);
                }
                s += std::string("<td class=\"v") + (marked ? " mark" : "") + "\">" +
                     std::to_string(static_cast<long long>(trial_ms(t))) +
                     (discrimination && t.points < 0 ? "&#x2717;" : "") + "</td>";
            }
            s += "</tr>";
        }
    }
    s += "</table>\n";
    return any ? s : "";
}

std::string trials_part(const person_record& p, const log_visit* v, const report_log& log) {
    std::string s = "<h2>Trials</h2>\n";
    if (!log.read) return s + "<p class=\"mark\">No trials: " + html_text(log.problem) + ".</p>\n";
    const std::vector<trial_mark> marks = v ? marked_trials(*v) : std::vector<trial_mark>{};
    s += "<p class=\"note\">Each trial's time in ms by trial number, from trials.csv; dashed: the stored mean. ";
    s += "<span class=\"rt\">&#x25CF; left hand</span>, <span class=\"right\">&#x25A0; right hand</span>; "
         "&#x25CF; right answer, &#x25CB; wrong answer (&#x2717;). <span class=\"mark\">Marked</span>: an answer below "
         "100 ms or above three times the median of its hand and setting; marked trials are counted in the means "
         "as the program counted them.</p>\n";
    const std::vector<std::pair<test_id, int>> missing = settings_without_trials(p, v);
    if (!missing.empty()) {
        s += "<p class=\"mark\">" +
             std::string(v ? "Trial rows missing in trials.csv for " : "This visit has no trial rows in trials.csv: ");
        for (size_t i = 0; i < missing.size(); ++i) {
            s += (i ? ", " : "") + std::string(facts_of(missing[i].first).row_label) + " setting " +
                 std::to_string(missing[i].second);
        }
        s += ".</p>\n";
    }
    bool any = false;
    for (const test_facts& f : test_table) {
        const test_id test = f.test;
        bool tested = false;
        for (int setting = 1; setting <= 3; ++setting) tested = tested || setting_of(p, test, setting).tested;
        if (!tested) continue;
        any = true;
        s += "<div class=\"test\" id=\"plot-" + std::string(f.log_name) + "\">\n<h3>" +
             html_text(f.row_label) + "</h3>\n" + trials_plot(test, p, v, marks) + "\n";
        if (v) s += trial_numbers(test, *v, marks);
        std::string listed;
        for (const trial_mark& m : marks) {
            if (m.test == test) listed += "<li>" + html_text(mark_text(m)) + "</li>";
        }
        if (!listed.empty()) s += "<p class=\"mark\">Marked trials:</p><ul class=\"marks\">" + listed + "</ul>\n";
        s += "</div>\n";
    }
    if (!any) s += "<p>No test was done.</p>\n";
    return s;
}

}  // namespace

const log_visit* visit_of_record(const report_log& log, size_t k) {
    for (const log_visit& v : log.visits) {
        if (v.record == long(k)) return &v;
    }
    return nullptr;
}

long latest_visit_of(const std::vector<person_record>& records, const std::string& name) {
    const std::string stored = stored_person_text(name);
    long best = -1;
    for (size_t k = 0; k < records.size(); ++k) {
        if (counted_text(records[k].name) != stored) continue;
        if (best < 0 || date_text(records[k]) >= date_text(records[size_t(best)])) best = long(k);
    }
    return best;
}

std::string visit_report_html(const std::vector<person_record>& records, size_t k, const report_log& log) {
    const person_record& p = records[k];
    const log_visit* v = visit_of_record(log, k);
    return page_begin("pptb: " + utf8_text(p.name) + ", " + date_text(p)) + person_part(records, k, v) +
           station_part(log, k) + results_part(p) + standing_part(records, k) + trials_part(p, v, log) + page_end();
}
