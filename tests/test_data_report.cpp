// pptb-data report: the standing worked out by hand, the marked trials, the
// page of a visit and the lab's overview.
#include <gtest/gtest.h>

#include <cmath>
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

class data_report_test : public sim_test {};

std::string report_of(const std::vector<std::string>& args, int& code, std::string& err) {
    std::ostringstream out, e;
    code = lab_report(args, out, e);
    err = e.str();
    return out.str();
}

}  // namespace

TEST(percentile, ranks_t_scores_and_bands_worked_out_by_hand) {
    // A score: higher is better. 2 below, 1 equal of 4: (2 + 0.5) / 4.
    EXPECT_DOUBLE_EQ(percentile_rank({1, 2, 3, 4}, 3, true), 62.5);
    // A time: lower is better, so 1 worse (4), 1 equal: (1 + 0.5) / 4.
    EXPECT_DOUBLE_EQ(percentile_rank({1, 2, 3, 4}, 3, false), 37.5);
    // The fastest of twelve ranks high, not low.
    const std::vector<double> twelve = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12};
    EXPECT_NEAR(percentile_rank(twelve, 1, false), 100.0 * 11.5 / 12, 1e-9);
    EXPECT_NEAR(percentile_rank(twelve, 12, false), 100.0 * 0.5 / 12, 1e-9);
    // Ties: all equal is the middle, either way.
    EXPECT_DOUBLE_EQ(percentile_rank({5, 5, 5}, 5, true), 50.0);
    EXPECT_DOUBLE_EQ(percentile_rank({5, 5, 5}, 5, false), 50.0);
    EXPECT_DOUBLE_EQ(percentile_rank({1, 5, 5, 9}, 5, false), 50.0);
    EXPECT_DOUBLE_EQ(percentile_rank({7}, 7, true), 50.0);
    EXPECT_DOUBLE_EQ(percentile_rank({}, 7, true), 0.0);
    // Mean 3, SD sqrt(10 / 4) = 1.5811: 4 is z 0.6325, T 56.3 as a score
    // and 43.7 as a time.
    const mean_sd m = mean_and_sd({1, 2, 3, 4, 5});
    EXPECT_DOUBLE_EQ(m.mean, 3.0);
    EXPECT_NEAR(m.sd, std::sqrt(2.5), 1e-12);
    double t = 0;
    ASSERT_TRUE(t_score(m, 4, true, t));
    EXPECT_NEAR(t, 50 + 10 / std::sqrt(2.5), 1e-9);
    ASSERT_TRUE(t_score(m, 4, false, t));
    EXPECT_NEAR(t, 50 - 10 / std::sqrt(2.5), 1e-9);
    EXPECT_FALSE(t_score(mean_and_sd({5, 5, 5}), 5, true, t));  // no spread
    EXPECT_FALSE(t_score(mean_and_sd({5}), 5, true, t));
    // The bands' edges.
    const std::vector<std::pair<int, std::string>> bands = {
        {0, "well below average"}, {10, "well below average"}, {11, "below average"}, {25, "below average"},
        {26, "average"}, {75, "average"}, {76, "above average"}, {90, "above average"}, {91, "well above average"},
        {100, "well above average"}};
    for (const auto& [rank, band] : bands) EXPECT_EQ(band_of(rank), band) << rank;
    EXPECT_DOUBLE_EQ(quantile({1, 2, 3, 4}, 0.25), 1.75);
    EXPECT_DOUBLE_EQ(quantile({1, 2, 3, 4}, 0.5), 2.5);
    EXPECT_DOUBLE_EQ(quantile({1, 2, 3, 4}, 0.75), 3.25);
    EXPECT_DOUBLE_EQ(quantile({1, 2, 3, 4, 100}, 0.5), 3.0);
    EXPECT_DOUBLE_EQ(quantile({8}, 0.25), 8.0);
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
    const size_t trials_at = page.find("<h2>Trials");
    for (size_t at = page.find("<li>", trials_at); at != std::string::npos; at = page.find("<li>", at + 1)) ++marks;
    EXPECT_EQ(marks, 2u);
    // The slow answer is in the stored mean, and so on the page.
    const result_cells cells = results_of(records.back());
    EXPECT_NE(page.find(">" + cells[3][0] + "<"), std::string::npos) << cells[3][0];
    EXPECT_GT(from_real6(records.back().rt_colour_results[0].left_time), 0.9);
    for (const char* test : {"shade", "speed", "pitch", "rt_colour", "rt_sound"}) {
        EXPECT_NE(page.find(std::string("id=\"plot-") + test + "\""), std::string::npos) << test;
    }
    EXPECT_NE(page.find("ANN-MARIE O&#39;NEIL"), std::string::npos);
    // The name as typed, the register's form beside it.
    EXPECT_NE(page.find("Results of Ann-Marie O&#39;Neil <span class=\"note\">(in the register: ANN-MARIE O&#39;NEIL)"),
              std::string::npos);
    // The slow answer's mean is marked in the standing too, with the mean
    // of the other eleven left-hand trials beside it: (11 x 270 + 437) / 11
    // = 309.7 ms.
    const std::string stored = cells[3][0];
    EXPECT_NE(page.find(">RT Colour 1 left</td><td class=\"v\">" + stored + "<span class=\"mark\">*</span><br>0.310 without"),
              std::string::npos);
    // The right hand of setting 2 (an 80 ms answer) is marked too; setting
    // 3 is not.
    EXPECT_NE(page.find(">RT Colour 2 right</td><td class=\"v\">" + cells[3][3] + "<span class=\"mark\">*"), std::string::npos);
    EXPECT_NE(page.find(">RT Colour 3 left</td><td class=\"v\">" + cells[3][4] + "</td>"), std::string::npos);
    // Its mean (0.99 s) is far slower than the others' (0.25 to 0.34 s): T
    // far below 20, shown as "T < 20".
    const size_t row = page.find(">RT Colour 1 left</td>");
    EXPECT_NE(page.substr(row, page.find("</tr>", row) - row).find("T &lt; 20"), std::string::npos);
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
    write_file("people.dat", bytes_of({report_fixture::timed("P", "A", 0, 34, 0.3)}));
    const std::vector<std::vector<std::string>> bad = {
        {"--record"}, {"--record", "0"}, {"--record", "x"}, {"--record", "99"}, {"--name", "nobody"},
        {"--record", "1", "--name", "P"}, {"a", "b"}, {"--colour"}, {"--csv"}, {"--norms", "n.txt"},
        {"--lab-name", "X"}, {"--record", "1", "--norms"}, {"--record", "1", "--norms", "missing.txt"},
        {"--record", "1", "--lab-name", "X", "--lab-name", "Y"}};
    for (const auto& args : bad) {
        int code = 0;
        std::string err;
        EXPECT_EQ(report_of(args, code, err), "");
        EXPECT_EQ(code, 2) << args[0];
        EXPECT_NE(err, "");
    }
}
