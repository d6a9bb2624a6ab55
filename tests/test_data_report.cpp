// pptb-data report: the standing worked out by hand, the marked trials, the
// page of a visit and the lab's overview.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <sstream>

#include "data/data_tool.h"
#include "base/quantile.h"
#include "data/percentile.h"
#include "data/report.h"
#include "data/report_marks.h"
#include "data/report_standing.h"
#include "lab/person_record.h"
#include "lab/result_cells.h"
#include "report_fixture.h"
#include "lab_file_support.h"
#include "sim_fixture.h"

namespace {

// A visit with only RT colour setting 1's left hand timed (and a right
// hand, which the standing of the left hand does not use).
person_record timed(const char* group, uint8_t gender, uint8_t age, double left) {
    person_record r{};
    set_counted_text(r.name, "P");
    set_counted_text(r.group, group);
    r.gender = gender;
    r.age = age;
    r.year = 2026;
    r.month = 5;
    r.day = 1;
    r.rt_colour_results[0] = {to_real6(left), to_real6(0.5)};
    return r;
}

// The register worked out by hand. The visit compared is the first: group
// A, female (0), 34 years, 0.300 s.
//   group A: 0.300 0.250 0.300 0.400            N 4: too few
//   female, 30-39: 0.300 0.250 (A) 0.200 0.220 0.260 0.280 0.310 0.330
//     0.350 0.500 (B) 0.300 (C)                 N 11: 5 below, 2 equal:
//     (5 + 2/2) / 11 = 54.5 %                   -> 55
//   all: those 11, 0.300 (A, male), 0.400 (A, female 52), 0.100 (B, female
//     40): N 14, 6 below, 3 equal: (6 + 1.5) / 14 = 53.6 % -> 54
//   not counted: a visit without that test, one with only the right hand.
std::vector<person_record> register_by_hand() {
    std::vector<person_record> r = {timed("A", 0, 34, 0.300), timed("A", 0, 31, 0.250), timed("A", 1, 35, 0.300),
                                    timed("A", 0, 52, 0.400)};
    for (double left : {0.200, 0.220, 0.260, 0.280, 0.310, 0.330, 0.350, 0.500}) r.push_back(timed("B", 0, 30, left));
    r.push_back(timed("C", 0, 39, 0.300));
    r.push_back(timed("B", 0, 40, 0.100));
    person_record untested = timed("A", 0, 34, 0.0);
    untested.rt_colour_results[0] = {};
    r.push_back(untested);
    r.push_back(timed("A", 0, 34, 0.0));  // right hand only
    return r;
}

class data_report_test : public sim_test {};

std::string report_of(const std::vector<std::string>& args, int& code, std::string& err) {
    std::ostringstream out, e;
    code = lab_report(args, out, e);
    err = e.str();
    return out.str();
}

}  // namespace

TEST(percentile, ranks_and_quartiles_worked_out_by_hand) {
    EXPECT_DOUBLE_EQ(percentile_rank({1, 2, 3, 4}, 3), 62.5);  // 2 below, 1 equal
    EXPECT_DOUBLE_EQ(percentile_rank({5, 5, 5}, 5), 50.0);
    EXPECT_DOUBLE_EQ(percentile_rank({7}, 7), 50.0);
    EXPECT_DOUBLE_EQ(percentile_rank({}, 7), 0.0);
    EXPECT_DOUBLE_EQ(quantile({1, 2, 3, 4}, 0.25), 1.75);
    EXPECT_DOUBLE_EQ(quantile({1, 2, 3, 4}, 0.5), 2.5);
    EXPECT_DOUBLE_EQ(quantile({1, 2, 3, 4}, 0.75), 3.25);
    EXPECT_DOUBLE_EQ(quantile({1, 2, 3, 4, 100}, 0.5), 3.0);
    EXPECT_DOUBLE_EQ(quantile({8}, 0.25), 8.0);
}

TEST(percentile, a_visits_standing_among_group_gender_and_age_band_and_all) {
    const std::vector<person_record> r = register_by_hand();
    const visit_standing st = standing_of(r, 0, test_id::colour_reaction, 1, 0);
    EXPECT_EQ(st.group.compared, 4u);
    EXPECT_DOUBLE_EQ(st.group.percentile, 50.0);
    EXPECT_EQ(standing_text(st.group), "too few to compare (N 4)");
    EXPECT_EQ(st.gender_age.compared, 11u);
    EXPECT_NEAR(st.gender_age.percentile, 100.0 * 6 / 11, 1e-9);
    EXPECT_EQ(standing_text(st.gender_age), "55 (N 11)");
    EXPECT_EQ(st.all.compared, 14u);
    EXPECT_NEAR(st.all.percentile, 100.0 * 7.5 / 14, 1e-9);
    EXPECT_EQ(standing_text(st.all), "54 (N 14)");
    // Ten is enough to compare with, nine is not.
    EXPECT_EQ(standing_text({50, 10}), "50 (N 10)");
    EXPECT_EQ(standing_text({50, 9}), "too few to compare (N 9)");
    EXPECT_EQ(age_band_text(34), "30-39");
    EXPECT_EQ(age_band(39), age_band(30));
    EXPECT_NE(age_band(40), age_band(39));
}

TEST_F(data_report_test, the_page_of_a_visit_holds_its_standing_results_trials_and_marks) {
    write_file("people.dat", bytes_of(register_by_hand()));
    int code = 0;
    std::string err;
    const std::string page = report_of({"--record", "1"}, code, err);
    ASSERT_EQ(code, 0) << err;
    EXPECT_NE(err.find("no trials.csv"), std::string::npos) << err;
    for (const char* text : {"too few to compare (N 4)", "55 (N 11)", "54 (N 14)", "No trials: the lab has no trials.csv"}) {
        EXPECT_NE(page.find(text), std::string::npos) << text;
    }
    // Self-contained: nothing fetched, no script.
    for (const char* text : {"<script", "src=", "href=", "url(", "@import"}) {
        EXPECT_EQ(page.find(text), std::string::npos) << text;
    }
}

TEST_F(data_report_test, marked_trials_are_the_fast_and_the_slow_ones_and_still_counted) {
    std::vector<person_record> records = report_fixture::other_visits();
    records.push_back(report_fixture::log_full_visit(long(records.size()) + 1));
    write_file("people.dat", bytes_of(records));
    int code = 0;
    std::string err;
    const std::string page = report_of({"--name", "ann-marie o'neil"}, code, err);
    ASSERT_EQ(code, 0) << err;
    EXPECT_EQ(err, "");
    EXPECT_NE(page.find("setting 1, trial 5, left: 8500 ms, over three times the median"), std::string::npos);
    EXPECT_NE(page.find("setting 2, trial 3, right: 80 ms, below 100 ms"), std::string::npos);
    size_t marks = 0;
    for (size_t at = page.find("<li>"); at != std::string::npos; at = page.find("<li>", at + 1)) ++marks;
    EXPECT_EQ(marks, 2u);
    // The slow answer is in the stored mean, and so on the page.
    const result_cells cells = results_of(records.back());
    EXPECT_NE(page.find(">" + cells[3][0] + "<"), std::string::npos) << cells[3][0];
    EXPECT_GT(from_real6(records.back().rt_colour_results[0].left_time), 0.9);
    for (const char* test : {"shade", "speed", "pitch", "rt_colour", "rt_sound"}) {
        EXPECT_NE(page.find(std::string("id=\"plot-") + test + "\""), std::string::npos) << test;
    }
    EXPECT_NE(page.find("ANN-MARIE O&#39;NEIL"), std::string::npos);
}

TEST_F(data_report_test, the_lab_overview_counts_visits_by_month_and_group_and_lists_their_marks) {
    std::vector<person_record> records = report_fixture::other_visits();
    records.push_back(report_fixture::log_full_visit(long(records.size()) + 1));
    write_file("people.dat", bytes_of(records));
    int code = 0;
    std::string err;
    const std::string page = report_of({}, code, err);
    ASSERT_EQ(code, 0) << err;
    // December: the full visit and other visits 4, 8, ..., 28 (k % 4 == 3);
    // PSYCH among those: k = 3, 15, 27.
    EXPECT_NE(page.find("<tr><td>2026-12</td><td class=\"v\">3</td><td class=\"v\">5</td><td class=\"v\">8</td></tr>"),
              std::string::npos)
        << page.substr(0, 3000);
    EXPECT_NE(page.find("2 marked trials"), std::string::npos);
    // Only the visits from the log's first day on (12-22) are expected in
    // it: others 24 and 28 (December 24 and 28), not the older ones.
    size_t without = 0;
    for (size_t at = page.find("without trial rows"); at != std::string::npos; at = page.find("without trial rows", at + 1)) {
        ++without;
    }
    EXPECT_EQ(without, 2u);
    EXPECT_NE(page.find("7 stored settings without trial rows"), std::string::npos);
    EXPECT_NE(page.find("RT Colour: left"), std::string::npos);
}

TEST_F(data_report_test, bad_arguments_and_unknown_visits_are_exit_code_2) {
    write_file("people.dat", bytes_of(register_by_hand()));
    const std::vector<std::vector<std::string>> bad = {
        {"--record"}, {"--record", "0"}, {"--record", "x"}, {"--record", "99"}, {"--name", "nobody"},
        {"--record", "1", "--name", "P"}, {"a", "b"}, {"--colour"}};
    for (const auto& args : bad) {
        int code = 0;
        std::string err;
        EXPECT_EQ(report_of(args, code, err), "");
        EXPECT_EQ(code, 2) << args[0];
        EXPECT_NE(err, "");
    }
}
