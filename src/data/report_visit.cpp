// The page of one visit: the person and the visit, the results table as
// the screen shows it, the person's standing in the lab, and each test's
// trials with the marked ones.
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <ctime>

#include "data/register_values.h"
#include "data/repeated_visits.h"
#include "data/report_retest.h"
#include "lab/counted_string.h"
#include "pptb_version.h"
#include "data/report.h"
#include "data/report_html.h"
#include "data/visit_list.h"
#include "lab/visit_columns.h"
#include "data/report_marks.h"
#include "data/report_plots.h"
#include "data/report_standing.h"
#include "lab/result_cells.h"

namespace {

// What each test is, in words, and what its values mean.
const char* test_words(test_id test) {
    switch (test) {
    case test_id::shades:
        return "Colour shades: tells two shades of a colour apart, answering with the left or right SHIFT key.";
    case test_id::speed: return "Speed: tells apart how fast a square grows, answering with the left or right SHIFT key.";
    case test_id::pitch: return "Pitch: tells apart the pitch of a tone, answering with the left or right SHIFT key.";
    case test_id::colour_reaction: return "Reaction to colour: presses SHIFT as soon as a colour is shown, each hand in turn.";
    case test_id::sound_reaction: return "Reaction to sound: presses SHIFT as soon as a tone is heard, each hand in turn.";
    }
    // Reached only by a value that is none of the cases. Without a default label a compiler can
    // warn when a new test has no words here.
    return "";
}
const char* values_words(test_id test) {
    return is_discrimination(test) ? "Score: right minus wrong answers of 12 (high: many right); time: the mean "
                                     "answer time (low: quick)."
                                   : "Left and right: each hand's mean reaction time (low: quick).";
}

// The name as typed (the log's, or visits.csv's begun row) and, when it
// differs, the register's upper-case form beside it.
std::string as_typed(const std::string& typed, const std::string& stored) {
    // An empty typed text means that only the register's form is known. The comparison is exact,
    // so "Control" beside a stored "CONTROL" shows both, while a group typed in capitals shows
    // once.
    if (typed.empty() || typed == stored) return html_text(stored);
    return html_text(typed) + " <span class=\"note\">(in the register: " + html_text(stored) + ")</span>";
}

// The typed name and group come from the visit's own trial rows when there are some, else from its
// begun row in visits.csv, else they stay empty and as_typed falls back on the register. `v` may
// be null.
std::string person_part(const std::vector<person_record>& records, size_t k, const log_visit* v,
                        const report_log& log, const visit_page& page) {
    const person_record& p = records[k];
    std::string typed_name, typed_group;
    // The identity holds the log's cells before `test`: visit_start, name, group, age, gender. The
    // size is tested because cells 1 and 2 are read.
    if (v && v->identity.size() > 2) {
        typed_name = v->identity[1];
        typed_group = v->identity[2];
    } else if (k < log.list.visit_of_record.size() && log.list.visit_of_record[k] >= 0) {
        const std::vector<std::string> c = begun_cells(log.list.visits[size_t(log.list.visit_of_record[k])]);
        // These cells are indexed by the column's own number, unlike the station's cells in
        // station_part, which begin at a later column.
        typed_name = c[size_t(visit_column_name)];
        typed_group = c[size_t(visit_column_group)];
    }
    std::string s = "<p class=\"lab\">" + (page.lab_name.empty() ? std::string("pptb") : html_text(page.lab_name)) +
                    "</p>\n<h1>Results of " + as_typed(typed_name, utf8_text(p.name)) + "</h1>\n";
    // As the results table's heading on the screen.
    s += "<p>Name: " + html_text(utf8_text(p.name)) + "</p>\n<p>Group: " + as_typed(typed_group, utf8_text(p.group)) +
         "</p>\n<p>Date: " + std::to_string(p.day) + "/" + std::to_string(p.month) + "/" + std::to_string(p.year) +
         "</p>\n";
    s += "<p class=\"note\">Age " + std::to_string(p.age) + ", " + html_text(gender_text(p.gender)) + ", visit " +
         std::to_string(p.visit_no) + "; record " + std::to_string(k + 1) + " of " + std::to_string(records.size()) +
         " in people.dat";
    // The date fills characters 0 to 9 and the time characters 11 to 18, so 19 characters are
    // needed before the eight of HH:MM:SS can be cut out.
    if (v && v->identity[0].size() >= 19) s += "; begun at " + html_text(v->identity[0].substr(11, 8));
    return s + ".</p>\n";
}

// The station the visit ran on, from its row in visits.csv.
std::string station_part(const report_log& log, size_t k) {
    const std::vector<std::string> c = station_cells_of_record(log.list, k);
    // The station's cells begin at visit_column_version, so that column's number is taken off; a
    // column before it must not be asked for here.
    auto cell = [&c](visit_column column) { return c[size_t(column - visit_column_version)]; };
    // An empty version stands for a visit without a row, and none of the other cells is looked at
    // then.
    if (cell(visit_column_version).empty()) {
        return "<p class=\"note\">Station: not known (visits.csv has no row of this visit).</p>\n";
    }
    const std::string realtime = cell(visit_column_realtime);
    std::string s = "pptb " + cell(visit_column_version) + "; ";
    // A text that is not one of the four, an empty one included, reads as plain normal priority.
    s += realtime == "on-locked"              ? "real-time priority, memory locked"
         : realtime == "on-unlocked"          ? "real-time priority, memory not locked"
         : realtime == "off-not-allowed"      ? "normal priority (real-time not allowed)"
         : realtime == "off-by-PPTB_REALTIME" ? "normal priority (PPTB_REALTIME=off)"
                                              : "normal priority";
    // The refresh rate and the flip times are told only for frames on the refresh. Any other text
    // but "none" reads as frames shown at once.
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
    // The sentence is put together as plain text and escaped once, here, because its cells come
    // from a file. Markup added to `s` further up would be escaped too and show as text.
    return "<p class=\"note\">Station: " + html_text(s) + ".</p>\n";
}

// The table of the results screen: the same rows, columns and cell texts.
std::string results_part(const person_record& p) {
    const result_cells cells = results_of(p);
    // The heading has two rows: "Test" spans both, and each setting spans two columns, so a row
    // below needs its label and six cells.
    std::string s = "<h2>Results</h2>\n<table class=\"results\">\n<tr><th rowspan=\"2\">Test</th>";
    for (int i = 1; i <= 3; ++i) s += "<th colspan=\"2\">Setting " + std::to_string(i) + "</th>";
    s += "</tr>\n<tr>";
    // One heading serves both kinds of test: the first column is a score or the left hand's time,
    // the second the mean answer time or the right hand's.
    for (int i = 0; i < 3; ++i) s += "<th>Score / <span class=\"rt\">Time</span></th><th>Time</th>";
    s += "</tr>\n";
    for (int row = 0; row < result_row_count; ++row) {
        const bool rt = result_row_is_reaction(row);
        s += std::string("<tr><th") + (rt ? " class=\"rt\"" : "") + ">" + html_text(result_row_label(row)) + "</th>";
        for (const std::string& cell : cells[size_t(row)]) s += "<td class=\"v\">" + html_text(cell) + "</td>";
        s += "</tr>\n";
    }
    s += "</table>\n<p class=\"note\">Score: right minus wrong answers of 12. Times in seconds; "
         "<span class=\"rt\">reaction times</span> left hand, then right. A dash: not tested.</p>\n";
    s += "<dl class=\"rows\">";
    for (const test_facts& f : test_table) {
        s += "<dt>" + html_text(f.row_label) + "</dt><dd>" + test_words(f.test) + " " + values_words(f.test) + "</dd>";
    }
    // The difference rows belong to no single test, so test_table does not bring them. Their words
    // are built from the two tests that each one names, and follow a change of those row labels.
    for (const result_difference& d : result_differences) {
        s += "<dt>" + html_text(d.label) + "</dt><dd>The " + html_text(facts_of(d.choice).row_label) +
             " row's mean time less each hand's " + html_text(facts_of(d.reaction).row_label) +
             " time: how much longer telling apart takes than reacting alone (a dash when it is not longer).</dd>";
    }
    return s + "</dl>\n";
}

// A sample in words: its N, what it is and its day.
std::string sample_words(const norm_sample& n) {
    std::string s = "<li><b>" + html_text(n.name) + "</b>: " + html_text(n.description);
    // Only a frozen set tells its number of people and the version that made it; a live sample is
    // described by the day of the register.
    if (n.frozen) {
        s += "; a frozen norm set of " + std::to_string(n.people) + " people, made " + html_text(n.made) + " by pptb " +
             html_text(n.version);
    } else {
        s += ", as the register was on " + html_text(n.made);
    }
    return s + ".</li>";
}

// T as the page shows it: within 20 to 80 (3 SD either side), beyond as
// "< 20" or "> 80"; the CSV has it whole.
std::string t_text(double t) {
    // Rounding comes before the limits: 19.6 becomes 20 and is shown as "T 20", while 19.4 becomes
    // 19 and is shown as below 20. The entities are already escaped, so the result must not go
    // through html_text again.
    const long whole = std::lround(t);
    if (whole < 20) return "T &lt; 20";
    if (whole > 80) return "T &gt; 80";
    return "T " + std::to_string(whole);
}

std::string norm_cell(const standing_row& r) {
    // Rank and band still have their defaults here, and a PR of 0 would look like a real result;
    // the cell gives the N instead.
    if (!r.enough) return "<td class=\"few\">too few (N " + std::to_string(r.n) + ")</td>";
    std::string s = "<td><b>PR " + std::to_string(r.rank) + "</b>";
    // T can be missing although there are enough values, as it has its own flag.
    if (r.has_t) s += ", " + t_text(r.t);
    return s + " (N " + std::to_string(r.n) + ")<br>" + r.band + "</td>";
}

std::string change_cell(const standing_row& r, const std::vector<person_record>& records, const visit_page& page) {
    // The visits listed include this one, so more than one means that the person came before but
    // the previous visit lacks this value. With one alone it is the first visit.
    if (!r.retest) return page.visits.size() > 1 ? "<td class=\"few\">none before</td>" : "<td class=\"few\">first visit</td>";
    const bool whole = higher_is_better(r.test, r.which);
    std::string change = whole ? std::to_string(std::lround(r.change)) : fixed_text(r.change, 3);
    // A negative number brings its own sign; the plus is added so that a rise is seen as a change
    // and not taken for a value.
    if (r.change > 0) change = "+" + change;
    // Visits without this value are skipped, so the plot can have fewer points than the person has
    // visits.
    std::vector<double> over;
    for (size_t j : page.visits) {
        double x = 0;
        if (stored_value(records[j], r.test, r.setting, r.which, x)) over.push_back(x);
    }
    std::string s = "<td>" + change + " (was " + value_text(r.test, r.which, r.previous) + ")<br>";
    // Without an index the words stand alone with the number of pairs, which may be 0, in place of
    // the RCI.
    s += r.judged ? "RCI " + fixed_text(r.rci, 2) + ": " + r.change_words
                  : std::string(r.change_words) + " (N " + std::to_string(r.retest_n) + ")";
    return s + " " + visits_plot(over) + "</td>";
}

// Writes the explanation, the samples, then the table, a line per value. The page's rows are taken
// as standing_rows left them; nothing is ranked again here.
std::string standing_part(const std::vector<person_record>& records, size_t k, const visit_page& page) {
    const person_record& p = records[k];
    // Three samples that are not frozen are the live ones, whose columns are headed by what they
    // mean for this person. The size is tested first, so the first sample is read only when it
    // exists.
    const bool live = page.samples.size() == 3 && !page.samples[0].frozen;
    std::string s = "<h2>Standing</h2>\n<p class=\"note\">PR, the percentile rank: the share of the people "
                    "compared who did worse, equal ones counting half; a high PR is always good (a high score, "
                    "a quick time). T: the T-score, 50 at the mean of those compared, 10 points a standard "
                    "deviation, high is good (shown from 20 to 80). Bands: PR 0-10 well below average, 11-25 below, 26-75 average, "
                    "76-90 above, 91-100 well above average. Below 10 people there are too few to compare. "
                    "<span class=\"mark\">*</span> marks a mean that includes a marked trial (see Trials), "
                    "with the mean without it.</p>\n<p class=\"note\">Compared with:</p><ul class=\"samples\">";
    for (const norm_sample& n : page.samples) s += sample_words(n);
    s += "</ul>\n";
    bool retest = false;
    // One row with a change is enough to give the whole table its Change column. The heading and
    // the cells both depend on this flag, which keeps the columns in line.
    for (const standing_row& r : page.rows) retest = retest || r.retest;
    if (retest) {
        s += "<p class=\"note\">Change: this visit's value less the previous visit's, and the reliable-change "
             "index RCI (the change over its standard error from the lab's own retest, people with two visits "
             "or more, N pairs); from 1.96 up (or down) the change is reliable. The small plot: the value over "
             "the visits, this one last.</p>\n";
    }
    s += "<table class=\"standing\">\n<tr><th>Test</th><th>Value</th>";
    for (const norm_sample& n : page.samples) {
        // The live sample that is neither "all" nor "group" is headed by gender and age band: an
        // age of 37 gives the gender, then "30-39".
        std::string head = !live                 ? n.name
                           : n.name == "all"     ? std::string("All")
                           : n.name == "group"   ? "Group " + utf8_text(p.group)
                                                 : gender_text(p.gender) + ", " + age_band_text(p.age);
        s += "<th>" + html_text(head) + "</th>";
    }
    if (retest) s += "<th>Change</th>";
    s += "</tr>\n";
    // The rows lie in groups of one value, a row per sample: with three samples the groups begin
    // at 0, 3, 6. So `rows` must have been made with these same samples in this order. Without
    // samples there are no rows either, and the loop is not entered with a step of 0.
    for (size_t i = 0; i < page.rows.size(); i += page.samples.size()) {
        // The value and its change are equal in all the rows of a group, so the first row speaks
        // for them; only the norm cells differ.
        const standing_row& r = page.rows[i];
        s += "<tr><td>" + html_text(facts_of(r.test).row_label) + " " + std::to_string(r.setting) + " " +
             value_name(r.test, r.which) + "</td><td class=\"v\">" + value_text(r.test, r.which, r.value);
        if (r.marked) {
            s += "<span class=\"mark\">*</span>";
            // The star can stand alone: the second mean is written only when there is one without
            // the marked trials.
            if (r.has_unmarked) s += "<br>" + seconds_text(r.unmarked) + " without";
        }
        s += "</td>";
        for (size_t j = 0; j < page.samples.size(); ++j) s += norm_cell(page.rows[i + j]);
        if (retest) s += change_cell(r, records, page);
        s += "</tr>\n";
    }
    s += "</table>\n";
    if (page.rows.empty()) s += "<p>No test was done.</p>\n";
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
        // Only a complete run is kept as counted: 12 rows in order, or 24 with left before right
        // in each trial. That is why the cells below can be written one after another and still
        // stand under their trial numbers.
        const std::vector<trial_row>& run = v.counted[test_index(test)][size_t(setting - 1)];
        if (run.empty()) continue;
        any = true;
        // A discrimination test has one line per setting, whichever key was pressed. A
        // reaction-time test goes through its run twice, once per hand.
        for (int hand = 0; hand < (discrimination ? 1 : 2); ++hand) {
            s += "<tr><th>S" + std::to_string(setting) + (discrimination ? "" : hand == 0 ? " left" : " right") + "</th>";
            for (const trial_row& t : run) {
                // Left and right rows alternate in the run, so each pass picks its 12 out of the
                // 24.
                if (!discrimination && t.left != (hand == 0)) continue;
                bool marked = false;
                for (const trial_mark& m : marks) {
                    // The hand is part of the match because a trial number occurs twice in a
                    // reaction-time run, and a mark on the left hand must not colour the right
                    // one's cell.
                    marked = marked || (m.test == test && m.setting == setting && m.trial == t.trial && m.left == t.left);
                }
                // The cast cuts off any fraction of a millisecond instead of rounding it. The
                // cross needs a discrimination test, as reaction rows have 0 points.
                s += std::string("<td class=\"v") + (marked ? " mark" : "") + "\">" +
                     std::to_string(static_cast<long long>(trial_ms(t))) +
                     (discrimination && t.points < 0 ? "&#x2717;" : "") + "</td>";
            }
            s += "</tr>";
        }
    }
    s += "</table>\n";
    // With no counted run in any setting the heading alone would remain, so nothing is returned.
    return any ? s : "";
}

// Joins two sources: the record says which tests were done, the log gives their trials. `v` is
// null when no visit of the log belongs to the record.
std::string trials_part(const person_record& p, const log_visit* v, const report_log& log) {
    std::string s = "<h2>Trials</h2>\n";
    // A log that was not read ends the part here with its reason, so that its trials are not
    // reported as missing rows.
    if (!log.read) return s + "<p class=\"mark\">No trials: " + html_text(log.problem) + ".</p>\n";
    // The marks are worked out once and handed to the plot, the numbers and the list, so that the
    // three agree.
    const std::vector<trial_mark> marks = v ? marked_trials(*v) : std::vector<trial_mark>{};
    s += "<p class=\"note\">Each trial's time in ms by trial number, from trials.csv; dashed: the stored mean (the right hand's dotted). ";
    s += "<span class=\"rt\">&#x25CF; left hand</span>, <span class=\"right\">&#x25A0; right hand</span>; "
         "&#x25CF; right answer, &#x25CB; wrong answer (&#x2717;). <span class=\"mark\">Marked</span> (ringed, and bold and underlined in the table): an answer below "
         "100 ms or above three times the median of its hand and setting; marked trials are counted in the means "
         "as the program counted them.</p>\n";
    const std::vector<std::pair<test_id, int>> missing = settings_without_trials(p, v);
    if (!missing.empty()) {
        // With a visit in the log only some settings lack their rows; without one the sentence
        // says that the visit has none, and the settings follow.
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
        // Being tested is read from the record, not from the log, so a test whose trial rows are
        // missing still gets its heading and plot.
        for (int setting = 1; setting <= 3; ++setting) tested = tested || setting_of(p, test, setting).tested;
        if (!tested) continue;
        any = true;
        s += "<div class=\"test\" id=\"plot-" + std::string(f.log_name) + "\">\n<h3>" +
             html_text(f.row_label) + "</h3>\n" + trials_plot(test, p, v, marks) + "\n";
        // The plot is also asked for without a visit of the log, but the numbers need one.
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

// The first visit joined to record k, or null. The pointer leads into `log.visits`, so it lasts
// only as long as that list is left unchanged. Visits in no record carry -1 and cannot match.
const log_visit* visit_of_record(const report_log& log, size_t k) {
    for (const log_visit& v : log.visits) {
        if (v.record == long(k)) return &v;
    }
    return nullptr;
}

// The index of the person's latest record, or -1 when the name has none. The name is brought into
// its stored form first, so it may be given as typed.
long latest_visit_of(const std::vector<person_record>& records, const std::string& name) {
    const std::string stored = stored_person_text(name);
    long best = -1;
    for (size_t k = 0; k < records.size(); ++k) {
        if (counted_text(records[k].name) != stored) continue;
        // On equal dates the later record wins, because of the >=: of two visits on one day the
        // one further down the register is the latest. The dates are compared as texts, which
        // needs the year first and a fixed width.
        if (best < 0 || date_text(records[k]) >= date_text(records[size_t(best)])) best = long(k);
    }
    return best;
}

std::string today_text() {
    // SOURCE_DATE_EPOCH, where it is set, is the day (UTC) of a page made
    // again from the same files, as reproducible builds define it.
    std::time_t now = std::time(nullptr);
    std::tm t{};
    const char* fixed = std::getenv("SOURCE_DATE_EPOCH");
    char* end = nullptr;
    // Unset and empty both give -1, which leads to the clock below.
    const long long epoch = fixed && *fixed ? std::strtoll(fixed, &end, 10) : -1;
    // The whole text must be a number: in "123x" the reading stops at the x, and the clock is used
    // instead.
    if (epoch >= 0 && end && *end == '\0') {
        now = static_cast<std::time_t>(epoch);
        // A fixed moment is written in UTC, so that the same files give the same day in any time
        // zone; the clock's day is the local one.
        gmtime_r(&now, &t);
    } else {
        localtime_r(&now, &t);
    }
    // The date takes ten characters and the closing zero, for a year of four digits.
    char text[16];
    std::strftime(text, sizeof text, "%Y-%m-%d", &t);
    return text;
}

// Gathers all that the page needs before any HTML is made. The order matters: the samples and the
// previous visit must be known for the rows, and the rows must exist before they can be marked.
visit_page visit_page_of(const std::vector<person_record>& records, size_t k, const report_log& log,
                         const norm_sample* frozen, const std::string& lab_name, const std::string& today) {
    visit_page page;
    page.lab_name = lab_name;
    page.printed = today;
    // The same repeated visits and index go to the samples, the person's visits and the retest
    // pairs, so that all three judge the register alike.
    const std::vector<long> repeated = repeated_visits(records, record_visit_ids(log.list));
    const visit_index index = index_visits(records);
    // A frozen set takes the place of the live samples, so each value then has one row instead of
    // one per live sample.
    page.samples = frozen ? std::vector<norm_sample>{*frozen} : live_samples(records, repeated, index, k, today);
    page.visits = visits_up_to(records, repeated, index, k);
    // This visit is last in the list, so the one before last is the previous: of records 2, 5, 9
    // it is 5. A list of one gives -1, which standing_rows takes as no previous visit.
    const long previous = page.visits.size() > 1 ? long(page.visits[page.visits.size() - 2]) : -1;
    const retest_pairs pairs = lab_retest_pairs(records, repeated, index, counted_text(records[k].name));
    page.rows = standing_rows(records, k, page.samples, previous, &pairs);
    // Marks need the trials; without a visit of the log the rows keep `marked` false and show no
    // star.
    if (const log_visit* v = visit_of_record(log, k)) mark_standing_rows(page.rows, *v, marked_trials(*v));
    return page;
}

// `page` must come from visit_page_of for the same records and k, as its visits are indexes into
// `records` and its rows are the values of record k.
std::string visit_report_html(const std::vector<person_record>& records, size_t k, const report_log& log,
                              const visit_page& page) {
    const person_record& p = records[k];
    const log_visit* v = visit_of_record(log, k);
    // The line is used twice, given to page_begin and written under the signature, so it is made
    // once to read the same in both places.
    const std::string footer = "Printed " + page.printed + " by pptb-data " + PPTB_VERSION;
    return page_begin("pptb: " + utf8_text(p.name) + ", " + date_text(p), footer) +
           person_part(records, k, v, log, page) + station_part(log, k) + results_part(p) +
           standing_part(records, k, page) + trials_part(p, v, log) +
           "<div class=\"sign\"><p>Examiner: <span class=\"line\"></span></p><p>Signature: <span "
           "class=\"line\"></span></p><p class=\"note\">" + html_text(footer) + "</p></div>\n" + page_end();
}
