// The lab's overview page: visits by month and group, the distribution of
// every stored value, and the list of visits with their marks.
#include <algorithm>
#include <cmath>
#include <map>
#include <ostream>
#include <set>

#include "data/register_values.h"
#include "data/report.h"
#include "data/report_html.h"
#include "data/report_marks.h"
#include "data/report_plots.h"
#include "data/report_standing.h"
#include "lab/result_cells.h"
#include "base/quantile.h"

namespace {

// Counts in one pass, then writes a row for each month and a column for each group found in any
// month, so the columns line up. The maps and the set keep both sorted, and a month as YYYY-MM
// sorts by time. A month without visits gets no row.
std::string months_part(const std::vector<person_record>& records) {
    std::map<std::string, std::map<std::string, size_t>> by_month;
    std::set<std::string> groups;
    for (const person_record& r : records) {
        const std::string month = date_text(r).substr(0, 7), group = utf8_text(r.group);
        ++by_month[month][group];
        groups.insert(group);
    }
    std::string s = "<h2>Visits by month and group</h2>\n<table>\n<tr><th>Month</th>";
    for (const std::string& g : groups) s += "<th class=\"v\">" + html_text(g.empty() ? "(none)" : g) + "</th>";
    s += "<th class=\"v\">All</th></tr>\n";
    for (const auto& [month, counts] : by_month) {
        size_t all = 0;
        s += "<tr><td>" + html_text(month) + "</td>";
        for (const std::string& g : groups) {
            // find, not [], since counts is const here; a group absent that month leaves an empty
            // cell in place of 0.
            const auto found = counts.find(g);
            const size_t n = found == counts.end() ? 0 : found->second;
            all += n;
            s += "<td class=\"v\">" + (n ? std::to_string(n) : std::string()) + "</td>";
        }
        s += "<td class=\"v\">" + std::to_string(all) + "</td></tr>\n";
    }
    return s + "</table>\n";
}

// A mean and SD of values as they come (Welford's sums): a few bytes
// whatever the number of visits.
struct running_stats {
    size_t n = 0;
    double mean = 0, m2 = 0;
};

void add_value(running_stats& s, double x) {
    ++s.n;
    // d is taken from the old mean and multiplied by the distance from the new one; in another
    // order m2 would be wrong. For 2, 4, 6 the mean goes 2, 3, 4 and m2 goes 0, 2, 8, so the SD is
    // the root of 8 / 2, which is 2.
    const double d = x - s.mean;
    s.mean += d / double(s.n);
    s.m2 += d * (x - s.mean);
}

// The sample SD (N - 1); none below two values.
bool sd_of(const running_stats& s, double& sd) {
    // Below two values the division would be by zero, or by a wrapped-around size_t for none; sd
    // is then left as it was.
    if (s.n < 2) return false;
    sd = std::sqrt(s.m2 / double(s.n - 1));
    return true;
}

// N, mean and SD as cells, with `d` decimals.
std::string stats_cells(const running_stats& s, int d) {
    // A single value shows its mean and a dash for the SD.
    double sd = 0;
    return "<td class=\"v\">" + std::to_string(s.n) + "</td><td class=\"v\">" + fixed_text(s.mean, d) +
           "</td><td class=\"v\">" + (sd_of(s, sd) ? fixed_text(sd, d) : std::string("–")) + "</td>";
}

// What a value is measured in, for the axis and the tables' heads.
std::string unit_words(bool score) { return score ? "score: right minus wrong answers" : "time in seconds"; }

// Makes one block for each test and each of its two values: a strip plot, a table of all visits
// and a table by group and gender. For each setting all the records are gone through again, so the
// work grows with tests times records.
std::string distributions_part(const std::vector<person_record>& records) {
    std::string s = "<h2>Stored values</h2>\n<p class=\"note\">One dot per visit; the box from the first to the "
                    "third quartile, the red line at the median. Mean and SD (the sample's, N &minus; 1) beside "
                    "the quartiles, then by group and by gender; times in seconds, scores as right minus wrong "
                    "answers (&minus;12 to 12).</p>\n";
    for (const test_facts& f : test_table) {
        const test_id test = f.test;
        for (int which = 0; which < 2; ++which) {
            // A discrimination test has the score as value 0 and the time as value 1; the other
            // tests have two times. Scores get one decimal, times three.
            const bool score = is_discrimination(test) && which == 0;
            const int d = score ? 1 : 3;
            std::vector<strip_row> rows;
            double high = 0;
            bool any = false;
            std::string figures, by;
            for (int setting = 1; setting <= 3; ++setting) {
                strip_row row{"Setting " + std::to_string(setting) + " " + value_name(test, which), {}};
                running_stats all;
                std::map<std::string, running_stats> of_group;
                std::map<std::string, running_stats> of_gender;
                for (const person_record& r : records) {
                    double value = 0;
                    // A setting without a stored value is left out altogether, so it does not pull
                    // the mean down as a zero.
                    if (!stored_value(r, test, setting, which, value)) continue;
                    row.values.push_back(value);
                    add_value(all, value);
                    add_value(of_group[utf8_text(r.group)], value);
                    add_value(of_gender[gender_text(r.gender)], value);
                }
                // Sorted for the quartiles, and so that back() is the largest value for the axis.
                std::sort(row.values.begin(), row.values.end());
                if (!row.values.empty()) {
                    high = any ? std::max(high, row.values.back()) : row.values.back();
                    any = true;
                    figures += "<tr><td>" + std::to_string(setting) + "</td>" + stats_cells(all, d) +
                               "<td class=\"v\">" + fixed_text(quantile(row.values, 0.25), d) +
                               "</td><td class=\"v\">" + fixed_text(quantile(row.values, 0.5), d) +
                               "</td><td class=\"v\">" + fixed_text(quantile(row.values, 0.75), d) + "</td></tr>";
                    for (const auto& [group, st] : of_group) {
                        by += "<tr><td>" + std::to_string(setting) + "</td><td>group " +
                              html_text(group.empty() ? "(none)" : group) + "</td>" + stats_cells(st, d) + "</tr>";
                    }
                    for (const auto& [gender, st] : of_gender) {
                        by += "<tr><td>" + std::to_string(setting) + "</td><td>" + html_text(gender) + "</td>" +
                              stats_cells(st, d) + "</tr>";
                    }
                }
                // Added even when empty, so the plot keeps its three rows; the tables leave such a
                // setting out.
                rows.push_back(std::move(row));
            }
            if (!any) continue;
            const double low = score ? -12 : 0;
            // The score axis is the same for every test; a time axis runs from 0 to an end that
            // axis_end derives from the largest value over the three settings.
            high = score ? 12 : axis_end(high);
            const std::string unit = score ? "" : " (s)";
            s += "<div class=\"test\"><h3>" + html_text(f.row_label) + ": " + value_name(test, which) + "</h3>\n" +
                 strip_plot(rows, low, high, score ? "" : "s", unit_words(score)) +
                 "\n<table class=\"trials\"><tr><th>Setting</th><th class=\"v\">N</th><th class=\"v\">Mean" + unit +
                 "</th><th class=\"v\">SD" + unit + "</th><th class=\"v\">Q1" + unit +
                 "</th><th class=\"v\">Median" + unit + "</th><th class=\"v\">Q3" + unit + "</th></tr>" + figures +
                 "</table>\n<table class=\"trials\"><tr><th>Setting</th><th>Group or gender</th>"
                 "<th class=\"v\">N</th><th class=\"v\">Mean" + unit + "</th><th class=\"v\">SD" + unit +
                 "</th></tr>" + by + "</table></div>\n";
        }
    }
    return s;
}

// "2 marked trials (RT Colour 1, RT Sound 1)": how many, and in which test.
std::string marked_text(const visit_summary& v) {
    // The result is empty when nothing is marked, which the caller relies on to leave the cell
    // blank and to decide on the separator.
    size_t marked = 0;
    std::string tests;
    for (const test_facts& f : test_table) {
        const size_t n = v.marked[test_index(f.test)];
        if (n == 0) continue;
        marked += n;
        tests += std::string(tests.empty() ? "" : ", ") + f.row_label + " " + std::to_string(n);
    }
    if (marked == 0) return {};
    return std::to_string(marked) + " marked trial" + (marked > 1 ? "s" : "") + " (" + tests + ")";
}

// The visits begun that reached no record: those of the log (with their
// start and rows), and those of visits.csv with no row in the log.
std::string incomplete_part(const report_log& log) {
    std::string rows;
    // One flag for each listed visit, set when the log's loop has shown it, so the second loop
    // does not show it again.
    std::vector<bool> named(log.list.visits.size(), false);
    auto fate = [&log](long listed) -> std::string {
        // listed is an index into log.list.visits, or negative when visits.csv has no such visit;
        // it must be tested before the indexing.
        if (listed < 0) return "in no record (visits.csv lacks it, and no record has its results)";
        const listed_visit& v = log.list.visits[size_t(listed)];
        // The order matters: a rescued visit is reported as rescued whatever its trial_rows says,
        // and only one with neither counts as never stored.
        if (!v.rescued_in.empty()) return "rescued into " + v.rescued_in + ", waiting for pptb-data merge --into";
        if (v.trial_rows >= 0) return "ended, but its stored row names no record of this visit (see pptb-data check)";
        return "never stored: the program was ended before Table, or the visit is still running";
    };
    for (const unstored_visit& v : log.unstored) {
        if (v.listed >= 0) named[size_t(v.listed)] = true;
        rows += "<tr><td>" + html_text(v.start) + "</td><td>" + html_text(v.name) + "</td><td class=\"v\">" +
                std::to_string(v.rows) + "</td><td>" + html_text(fate(v.listed)) + "</td></tr>\n";
    }
    for (size_t i = 0; i < log.list.visits.size(); ++i) {
        const listed_visit& v = log.list.visits[i];
        // Passes over visits that reached a record and those shown above; what is left has no row
        // in the log, hence the 0.
        if (v.record >= 0 || named[i]) continue;
        rows += "<tr><td>(visits.csv line " + std::to_string(v.line) + ")</td><td>" + html_text(v.begun_name) +
                "</td><td class=\"v\">0</td><td>" + html_text(fate(long(i))) + "</td></tr>\n";
    }
    std::string s = "<h2>Incomplete visits</h2>\n";
    if (rows.empty()) return s + "<p>None: every visit begun reached people.dat.</p>\n";
    return s + "<p class=\"note\">Visits begun that reached no record of people.dat.</p>\n<table class=\"trials\">\n"
               "<tr><th>Begun</th><th>Name</th><th class=\"v\">Trial rows</th><th>What became of it</th></tr>\n" +
           rows + "</table>\n";
}

// The list of the visits, a row each, written out as it is made: the page
// of a large lab is not held whole.
void write_visits_part(const std::vector<person_record>& records, const report_log& log, std::ostream& out) {
    // An index from record to summary, built once so that each row finds its visit without a
    // search. The pointers go into log.summaries, which must not change meanwhile; with two
    // summaries for one record the later one stands.
    std::vector<const visit_summary*> visit_of(records.size(), nullptr);
    for (const visit_summary& v : log.summaries) {
        if (v.record >= 0 && size_t(v.record) < records.size()) visit_of[size_t(v.record)] = &v;
    }
    const std::string& first_day = log.first_day;
    out << "<h2>Visits</h2>\n<table class=\"trials\">\n<tr><th class=\"v\">Record</th><th>Date</th>"
                    "<th>Name</th><th>Group</th><th class=\"v\">Age</th><th>Gender</th><th class=\"v\">Visit</th>"
                    "<th>Marks</th></tr>\n";
    for (size_t k = 0; k < records.size(); ++k) {
        const person_record& r = records[k];
        std::string marks;
        // Without a log read the marks stay empty; otherwise records could be counted as lacking
        // trials that nobody could look up.
        if (log.read) {
            const visit_summary* v = visit_of[k];
            if (v) marks = marked_text(*v);
            // Visits stored before the log was kept are not expected in it.
            const log_visit joined = v ? visit_of_summary(*v) : log_visit{};
            // joined lives for this row only, and its address is passed when there is a summary;
            // null says that no visit of the log belongs to the record.
            const size_t missing =
                expected_in_log(r, first_day) ? settings_without_trials(r, v ? &joined : nullptr).size() : 0;
            if (missing) {
                // A record may have both marks, joined as: 1 marked trial (RT Sound 1); 2 stored
                // settings without trial rows.
                marks += std::string(marks.empty() ? "" : "; ") + std::to_string(missing) +
                         " stored setting" + (missing > 1 ? "s" : "") + " without trial rows";
            }
        }
        // The first column counts from 1, the number that --record takes.
        out << "<tr><td class=\"v\">" + std::to_string(k + 1) + "</td><td>" + date_text(r) + "</td><td>" +
             html_text(utf8_text(r.name)) + "</td><td>" + html_text(utf8_text(r.group)) + "</td><td class=\"v\">" +
             std::to_string(r.age) + "</td><td>" + html_text(gender_text(r.gender)) + "</td><td class=\"v\">" +
             std::to_string(r.visit_no) + "</td><td class=\"mark\">" + html_text(marks) + "</td></tr>\n";
    }
    out << "</table>\n";
}

}  // namespace

void write_lab_report_html(const std::vector<person_record>& records, const report_log& log, const std::string& lab,
                           std::ostream& out) {
    std::string s = page_begin("pptb lab " + lab);
    s += "<h1>pptb lab: " + html_text(lab) + "</h1>\n<p>" + std::to_string(records.size()) + " visits in people.dat";
    if (!records.empty()) {
        std::string first = date_text(records[0]), last = first;
        // The order of the records is not relied on, so all are compared; as YYYY-MM-DD the texts
        // compare as dates do.
        for (const person_record& r : records) {
            first = std::min(first, date_text(r));
            last = std::max(last, date_text(r));
        }
        s += ", from " + first + " to " + last;
    }
    s += ".</p>\n";
    if (!log.read) s += "<p class=\"mark\">No trials: " + html_text(log.problem) + ".</p>\n";
    out << s << months_part(records) << distributions_part(records);
    // Left out when no log was read: with nothing in log.unstored and log.list the part would
    // state that every visit reached people.dat.
    if (log.read) out << incomplete_part(log);
    write_visits_part(records, log, out);
    out << page_end();
}
