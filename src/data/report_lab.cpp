// The lab's overview page: visits by month and group, the distribution of
// every stored value, and the list of visits with their marks.
#include <algorithm>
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
            const auto found = counts.find(g);
            const size_t n = found == counts.end() ? 0 : found->second;
            all += n;
            s += "<td class=\"v\">" + (n ? std::to_string(n) : std::string()) + "</td>";
        }
        s += "<td class=\"v\">" + std::to_string(all) + "</td></tr>\n";
    }
    return s + "</table>\n";
}

std::string distributions_part(const std::vector<person_record>& records) {
    std::string s = "<h2>Stored values</h2>\n<p class=\"note\">One dot per visit; the box from the first to the "
                    "third quartile, the red line at the median.</p>\n";
    for (const test_facts& f : test_table) {
        const test_id test = f.test;
        for (int which = 0; which < 2; ++which) {
            std::vector<strip_row> rows;
            double low = 0, high = 0;
            bool any = false;
            std::string figures;
            for (int setting = 1; setting <= 3; ++setting) {
                strip_row row{"Setting " + std::to_string(setting) + " " + value_name(test, which), {}};
                for (const person_record& r : records) {
                    double value = 0;
                    if (stored_value(r, test, setting, which, value)) row.values.push_back(value);
                }
                std::sort(row.values.begin(), row.values.end());
                if (!row.values.empty()) {
                    low = any ? std::min(low, row.values.front()) : row.values.front();
                    high = any ? std::max(high, row.values.back()) : row.values.back();
                    any = true;
                    const bool score = is_discrimination(test) && which == 0;
                    const int d = score ? 1 : 3;
                    figures += "<tr><td>" + std::to_string(setting) + "</td><td class=\"v\">" +
                               std::to_string(row.values.size()) + "</td><td class=\"v\">" +
                               fixed_text(quantile(row.values, 0.25), d) + "</td><td class=\"v\">" +
                               fixed_text(quantile(row.values, 0.5), d) + "</td><td class=\"v\">" +
                               fixed_text(quantile(row.values, 0.75), d) + "</td></tr>";
                }
                rows.push_back(std::move(row));
            }
            if (!any) continue;
            const bool score = is_discrimination(test) && which == 0;
            if (score) {
                low = -12;
                high = 12;
            } else {
                low = 0;
                high = axis_end(high);
            }
            s += "<div class=\"test\"><h3>" + html_text(f.row_label) + ": " + value_name(test, which) +
                 "</h3>\n" + strip_plot(rows, low, high, score ? "" : "s") +
                 "\n<table class=\"trials\"><tr><th>Setting</th><th class=\"v\">N</th><th class=\"v\">Q1</th>"
                 "<th class=\"v\">Median</th><th class=\"v\">Q3</th></tr>" +
                 figures + "</table></div>\n";
        }
    }
    return s;
}

// The list of the visits, a row each, written out as it is made: the page
// of a large lab is not held whole.
void write_visits_part(const std::vector<person_record>& records, const report_log& log, std::ostream& out) {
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
        if (log.read) {
            const visit_summary* v = visit_of[k];
            size_t marked = 0;
            for (size_t t = 0; v && t < size_t(test_count); ++t) marked += v->marked[t];
            if (marked) marks += std::to_string(marked) + " marked trial" + (marked > 1 ? "s" : "");
            // Visits stored before the log was kept are not expected in it.
            const log_visit joined = v ? visit_of_summary(*v) : log_visit{};
            const size_t missing =
                expected_in_log(r, first_day) ? settings_without_trials(r, v ? &joined : nullptr).size() : 0;
            if (missing) {
                marks += std::string(marks.empty() ? "" : "; ") + std::to_string(missing) +
                         " stored setting" + (missing > 1 ? "s" : "") + " without trial rows";
            }
        }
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
        for (const person_record& r : records) {
            first = std::min(first, date_text(r));
            last = std::max(last, date_text(r));
        }
        s += ", from " + first + " to " + last;
    }
    s += ".</p>\n";
    if (!log.read) s += "<p class=\"mark\">No trials: " + html_text(log.problem) + ".</p>\n";
    out << s << months_part(records) << distributions_part(records);
    write_visits_part(records, log, out);
    out << page_end();
}
