// pptb-data report's lab overview: means and SDs beside the quartiles, by
// group and by gender, on a small register worked out by hand; what the
// axes are in; the test a marked trial is in; the visits begun that never
// reached a record.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "data/data_tool.h"
#include "lab/csv_text.h"
#include "lab/person_record.h"
#include "lab/trial_columns.h"
#include "lab/visit_columns.h"
#include "lab_file_support.h"
#include "report_fixture.h"
#include "sim_fixture.h"

namespace {

// A visit with RT Colour setting 1 timed: `left`, and 0.500 s right.
person_record timed(const char* group, uint8_t gender, double left) {
    person_record r{};
    set_counted_text(r.name, "P");
    set_counted_text(r.group, group);
    r.gender = gender;
    r.age = 30;
    r.year = 2026;
    r.month = 5;
    r.day = 1;
    r.rt_colour_results[0] = {to_real6(left), to_real6(0.5)};
    return r;
}

// The register worked out by hand (RT Colour setting 1, left hand):
//   A: 0.300 (female), 0.250 (female), 0.300 (male), 0.400 (female)
//   B (female): 0.200 0.220 0.260 0.280 0.310 0.330 0.350 0.500 0.100
//   C (female): 0.300
//   all 14: sum 4.10, mean 0.29286; sum of squares 1.3144, SS 1.3144 -
//     4.10^2 / 14 = 0.11369, SD sqrt(0.11369 / 13) = 0.0935 -> 0.293, 0.094
//   B (9): sum 2.55, mean 0.28333; SS 0.09940, SD sqrt(0.09940 / 8) = 0.1115
//   C (1) and male (1): 0.300, no SD
//   female (13): sum 3.80, mean 0.29231; SS 0.11363, SD 0.0973
//   right hand: 0.500 fourteen times, SD 0
std::vector<person_record> register_by_hand() {
    std::vector<person_record> r = {timed("A", 0, 0.300), timed("A", 0, 0.250), timed("A", 1, 0.300),
                                    timed("A", 0, 0.400)};
    for (double left : {0.200, 0.220, 0.260, 0.280, 0.310, 0.330, 0.350, 0.500, 0.100}) r.push_back(timed("B", 0, left));
    r.push_back(timed("C", 0, 0.300));
    return r;
}

class data_overview_test : public sim_test {};

std::string overview(std::string& err) {
    std::ostringstream out, e;
    const int code = lab_report({}, out, e);
    err = e.str();
    EXPECT_EQ(code, 0) << err;
    return out.str();
}

}  // namespace

TEST_F(data_overview_test, means_and_sds_by_group_and_gender_beside_the_quartiles_and_the_visits_never_stored) {
    write_file("people.dat", bytes_of(register_by_hand()));
    // A visit with two trial rows that never reached Table, and one begun
    // with none.
    const std::string id_eve = "0123456789abcdef0123456789abcdef", id_finn = "fedcba9876543210fedcba9876543210";
    std::string log = csv_row(std::vector<std::string>(trial_columns, trial_columns + trial_column_count));
    for (int t = 1; t <= 2; ++t) {
        log += "2026-05-02T10:00:00,eve,B,30,female,rt_colour,1," + std::to_string(t) +
               ",,63 0 0,left,,250,ms,250000,1500,1.1," + id_eve + "\r\n";
    }
    write_file("trials.csv", log);
    std::string list = csv_row(std::vector<std::string>(visit_columns, visit_columns + visit_column_count));
    for (const auto& [id, name] : {std::pair{id_eve, "eve"}, std::pair{id_finn, "finn"}}) {
        std::vector<std::string> begun(visit_column_count);
        begun[visit_column_id] = id;
        begun[visit_column_event] = visit_begun;
        begun[visit_column_start] = "2026-05-02T10:00:00";
        begun[visit_column_name] = name;
        begun[visit_column_group] = "B";
        list += csv_row(begun);
    }
    write_file("visits.csv", list);
    std::string err;
    const std::string page = overview(err);
    const std::string v = "</td><td class=\"v\">";
    auto has = [&page](const std::string& part) { return page.find(part) != std::string::npos; };
    EXPECT_TRUE(has("<tr><td>1</td><td class=\"v\">14" + v + "0.293" + v + "0.094" + v)) << page;
    EXPECT_TRUE(has("<tr><td>1</td><td>group B</td><td class=\"v\">9" + v + "0.283" + v + "0.111</td></tr>"));
    EXPECT_TRUE(has("<tr><td>1</td><td>group C</td><td class=\"v\">1" + v + "0.300" + v + "–</td></tr>"));
    EXPECT_TRUE(has("<tr><td>1</td><td>female</td><td class=\"v\">13" + v + "0.292" + v + "0.097</td></tr>"));
    EXPECT_TRUE(has("<tr><td>1</td><td>male</td><td class=\"v\">1" + v + "0.300" + v + "–</td></tr>"));
    EXPECT_TRUE(has("<tr><td>1</td><td class=\"v\">14" + v + "0.500" + v + "0.000" + v + "0.500"));
    EXPECT_TRUE(has("<th class=\"v\">Mean (s)</th><th class=\"v\">SD (s)</th>"));
    EXPECT_TRUE(has(">time in seconds</text>")) << "the axis says what it shows";
    // eve's two rows reached no record; finn has none in the log.
    EXPECT_TRUE(has("<h2>Incomplete visits</h2>"));
    EXPECT_TRUE(has("<tr><td>2026-05-02T10:00:00</td><td>eve</td><td class=\"v\">2</td><td>never stored: the program "
                    "was ended before Table, or the visit is still running</td></tr>"))
        << page.substr(page.find("Incomplete"), 1500);
    EXPECT_TRUE(has("<tr><td>(visits.csv line 3)</td><td>FINN</td><td class=\"v\">0</td><td>never stored"))
        << page.substr(page.find("Incomplete"), 1500);
}

TEST_F(data_overview_test, a_marked_trial_is_named_by_its_test_and_a_score_axis_by_its_words) {
    std::vector<person_record> records = report_fixture::other_visits();
    records.push_back(report_fixture::log_full_visit(long(records.size()) + 1));
    write_file("people.dat", bytes_of(records));
    std::string err;
    const std::string page = overview(err);
    EXPECT_NE(page.find("2 marked trials (RT Colour 2)"), std::string::npos) << page.substr(page.find("<h2>Visits"), 4000);
    EXPECT_NE(page.find(">score: right minus wrong answers</text>"), std::string::npos);
    EXPECT_NE(page.find("<h2>Incomplete visits</h2>\n<p>None: every visit begun reached people.dat.</p>"),
              std::string::npos);
}
