// The person's standing against norm samples, worked out by hand: the
// default sample (each other person once, by the first visit, visits stored
// twice left out), the change since the previous visit with its
// reliable-change index, frozen norm sets, and the standing as CSV.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>

#include "data/norm_file.h"
#include "data/norm_sample.h"
#include "data/report.h"
#include "data/report_retest.h"
#include "lab/lab_name.h"
#include "lab_file_support.h"
#include "report_fixture.h"
#include "pptb_version.h"
#include "sim_fixture.h"

namespace {

class data_norms_test : public sim_test {};

// The register worked out by hand. The page is of record 0: ME, group A,
// female (0), 34, 0.300 s on 2026-05-01, with earlier visits of 0.350
// (April) and 0.400 (March).
//   all: the first visits of P1..P10, ME left out, P1's second visit and
//     P2's visit stored twice left out: 0.200 0.250 0.300 0.300 0.350
//     0.400 0.450 0.500 0.550 0.600, N 10. Slower than 0.300 (worse): 6,
//     equal 2: PR (6 + 1) / 10 = 70, average. Mean 0.390, SD
//     sqrt(0.159 / 9) = 0.13292: z = -0.677, T 56.8 -> 57.
//   group A: P1..P4, N 4: too few. Female 30-39: P1 P4 P5..P9, N 7: too few.
//   change: 0.300 - 0.350 = -0.050; the lab's retest: P1's two visits
//     only (P2's second is the same visit stored twice): N 1, too few.
//   right hand: all 0.500, PR 50, no T (no spread).
std::vector<person_record> register_by_hand() {
    std::vector<person_record> r = {report_fixture::timed("ME", "A", 0, 34, 0.300, 5), report_fixture::timed("ME", "A", 0, 34, 0.350, 4),
                                    report_fixture::timed("ME", "A", 0, 34, 0.400, 3)};
    const struct { const char* name; const char* group; uint8_t gender, age; double left; } people[] = {
        {"P1", "A", 0, 31, 0.200}, {"P2", "A", 1, 35, 0.250}, {"P3", "A", 0, 52, 0.300}, {"P4", "A", 0, 30, 0.300},
        {"P5", "B", 0, 30, 0.350}, {"P6", "B", 0, 30, 0.400}, {"P7", "B", 0, 33, 0.450}, {"P8", "B", 0, 38, 0.500},
        {"P9", "C", 0, 39, 0.550}, {"P10", "B", 0, 40, 0.600}};
    for (const auto& p : people) r.push_back(report_fixture::timed(p.name, p.group, p.gender, p.age, p.left, 1, 5));
    r.push_back(report_fixture::timed("P1", "A", 0, 31, 0.220, 6));
    r.push_back(r[4]);  // P2's visit stored twice
    person_record untested = report_fixture::timed("Q1", "A", 0, 34, 0.0, 2);
    untested.rt_colour_results[0] = {};
    r.push_back(untested);
    return r;
}

const standing_row* row_of(const std::vector<standing_row>& rows, const char* norm, int which = 0) {
    for (const standing_row& r : rows) {
        if (r.test == test_id::colour_reaction && r.setting == 1 && r.which == which && r.norm == norm) return &r;
    }
    return nullptr;
}

report_log no_log() { return {}; }

}  // namespace

TEST(norm_sample, each_other_person_once_by_the_first_visit_worked_out_by_hand) {
    const std::vector<person_record> records = register_by_hand();
    const visit_page page = visit_page_of(records, 0, no_log(), nullptr, "", "2026-12-30");
    ASSERT_EQ(page.samples.size(), 3u);
    EXPECT_EQ(values_of(page.samples[0].values, test_id::colour_reaction, 1, 0).size(), 10u);
    const standing_row* all = row_of(page.rows, "all");
    ASSERT_NE(all, nullptr);
    EXPECT_EQ(all->n, 10u);
    EXPECT_NEAR(all->exact_rank, 70.0, 1e-9);
    EXPECT_EQ(all->rank, 70);
    EXPECT_STREQ(all->band, "average");
    ASSERT_TRUE(all->has_t);
    EXPECT_NEAR(all->t, 50 - 10 * (0.300 - 0.390) / std::sqrt(0.159 / 9), 1e-4);
    EXPECT_EQ(std::lround(all->t), 57);
    const standing_row* group = row_of(page.rows, "group");
    ASSERT_NE(group, nullptr);
    EXPECT_EQ(group->n, 4u);
    EXPECT_FALSE(group->enough);
    EXPECT_EQ(row_of(page.rows, "gender_age")->n, 7u);
    // The right hand: all equal.
    const standing_row* right = row_of(page.rows, "all", 1);
    ASSERT_NE(right, nullptr);
    EXPECT_EQ(right->rank, 50);
    EXPECT_FALSE(right->has_t);
    // Three visits: the change is from the one before, not the first.
    EXPECT_EQ(page.visits, (std::vector<size_t>{2, 1, 0}));
    EXPECT_TRUE(all->retest);
    EXPECT_NEAR(all->previous, 0.350, 1e-6);
    EXPECT_NEAR(all->change, -0.050, 1e-6);
    EXPECT_EQ(all->retest_n, 1u);
    EXPECT_FALSE(all->judged);
    EXPECT_STREQ(all->change_words, "too few to judge");
    // The page of the first visit has no change.
    EXPECT_FALSE(row_of(visit_page_of(records, 2, no_log(), nullptr, "", "2026-12-30").rows, "all")->retest);
}

TEST(norm_sample, the_reliable_change_index_worked_out_by_hand) {
    // First visits 1..10, the second of each pair swapped with its
    // neighbour's: both means 5.5, both SDs sqrt(82.5 / 9), covariance
    // 77.5 / 9, so r = 77.5 / 82.5 and S_diff = sqrt(2 x 82.5 / 9 x 5 /
    // 82.5) = sqrt(10 / 9). From 1 to 4: RCI 3 / sqrt(10 / 9) = 2.846.
    std::vector<std::pair<double, double>> pairs;
    for (int i = 1; i <= 10; ++i) pairs.push_back({double(i), double(i % 2 ? i + 1 : i - 1)});
    const retest_value r = retest_of(pairs, 1, 4);
    EXPECT_EQ(r.pairs, 10u);
    ASSERT_TRUE(r.judged);
    EXPECT_NEAR(r.reliability, 77.5 / 82.5, 1e-12);
    EXPECT_NEAR(r.s_diff, std::sqrt(10.0 / 9.0), 1e-12);
    EXPECT_NEAR(r.rci, 3 / std::sqrt(10.0 / 9.0), 1e-12);
    EXPECT_STREQ(change_words(r, true), "reliably better");
    EXPECT_STREQ(change_words(r, false), "reliably worse");
    EXPECT_STREQ(change_words(retest_of(pairs, 1, 3), true), "no reliable change");  // 1.897
    // Nine pairs are too few; ten the same values are no spread.
    pairs.pop_back();
    EXPECT_STREQ(change_words(retest_of(pairs, 1, 3), true), "too few to judge");
    EXPECT_STREQ(change_words(retest_of(std::vector<std::pair<double, double>>(10, {1.0, 1.0}), 1, 3), true),
                 "cannot be judged");
}

TEST_F(data_norms_test, the_page_and_its_csv_show_the_change_since_the_visit_before_the_last) {
    // ME: 0.600, 0.500, then 0.250 on the page; P1..P10: i / 10 s, then
    // their neighbour's (the pairs above, a tenth): S_diff sqrt(10 / 9) / 10;
    // from 0.500 to 0.250: RCI -0.25 / 0.10541 = -2.37, a reliably quicker
    // time.
    std::vector<person_record> r = {report_fixture::timed("ME", "A", 0, 34, 0.600, 1, 10), report_fixture::timed("ME", "A", 0, 34, 0.500, 2, 10),
                                    report_fixture::timed("ME", "A", 0, 34, 0.250, 3, 10)};
    for (int i = 1; i <= 10; ++i) {
        const std::string name = "P" + std::to_string(i);
        r.push_back(report_fixture::timed(name.c_str(), "B", 1, 50, i / 10.0, 1, 1));
        r.push_back(report_fixture::timed(name.c_str(), "B", 1, 50, (i % 2 ? i + 1 : i - 1) / 10.0, 2, 1));
    }
    write_file("people.dat", bytes_of(r));
    const tool_result csv_run = tool({"report", ".", "--record", "3", "--csv"});
    ASSERT_EQ(csv_run.code, 0) << csv_run.err;
    const csv rows = read_back(csv_run.out);
    ASSERT_GE(rows.size(), 2u);
    EXPECT_EQ(rows[0], (std::vector<std::string>{"test", "setting", "measure", "value", "norm", "n", "percentile_rank",
                                                 "t_score", "band", "previous", "change", "rci"}));
    // all: ten first visits 0.1..1.0; 0.250 is slower than 2, quicker than
    // 8: PR 80, above average. Mean 0.55, SD 0.30277: T 50 + 10 x 0.9909 =
    // 59.9.
    EXPECT_EQ(rows[1], (std::vector<std::string>{"rt_colour", "1", "left", "0.250", "all", "10", "80", "60",
                                                 "above average", "0.500", "-0.250", "-2.37"}));
    // Three rows a value (all, group, gender_age), two values.
    EXPECT_EQ(rows.size(), 1u + 2 * 3);
    EXPECT_EQ(rows[2][4], "group");
    EXPECT_EQ(rows[2][6], "");  // ME's group alone: too few
    const tool_result page = tool({"report", ".", "--record", "3", "--lab-name", "Sports lab <North>"});
    ASSERT_EQ(page.code, 0) << page.err;
    for (const char* text : {"RCI -2.37: reliably better", "-0.250 (was 0.500)", "<svg class=\"visits\"",
                             "<b>PR 80</b>, T 60 (N 10)<br>above average", "Sports lab &lt;North&gt;", "Examiner:",
                             "name=\"viewport\"", "counter(pages)"}) {
        EXPECT_NE(page.out.find(text), std::string::npos) << text;
    }
}

TEST_F(data_norms_test, a_frozen_set_does_not_move_when_the_lab_grows) {
    std::vector<person_record> records = register_by_hand();
    write_file("people.dat", bytes_of(records));
    write_file(lab_name_file, "Sports lab North\n");
    const tool_result made = tool({"norms", ".", "--out", "spring.txt"});
    ASSERT_EQ(made.code, 0) << made.err;
    EXPECT_EQ(made.out, "spring.txt: the norm set 'spring' of 11 people\n");
    const std::string frozen_text = file_text("spring.txt");
    norm_sample frozen;
    std::string problem;
    ASSERT_TRUE(parse_norm_file(frozen_text, frozen, problem)) << problem;
    EXPECT_EQ(frozen.name, "spring");
    EXPECT_EQ(frozen.people, 11u);  // ME is in the lab, and so in the set; Q1 has no value
    EXPECT_EQ(frozen.version, PPTB_VERSION);
    EXPECT_EQ(frozen.made, today_text());
    EXPECT_EQ(frozen.description, "11 people of the lab Sports lab North, each by the first visit");
    EXPECT_EQ(norm_file_text(frozen), frozen_text);  // every value read back exactly
    EXPECT_EQ(values_of(frozen.values, test_id::colour_reaction, 1, 0).size(), 11u);  // with ME's first, 0.400

    // Five new people, all quicker than ME: the live rank falls, the
    // frozen one stays.
    for (int i = 0; i < 5; ++i) records.push_back(report_fixture::timed(("N" + std::to_string(i)).c_str(), "A", 0, 34, 0.100, 7));
    write_file("people.dat", bytes_of(records));
    const tool_result live = tool({"report", ".", "--record", "1", "--csv"});
    const tool_result against = tool({"report", ".", "--record", "1", "--csv", "--norms", "spring.txt"});
    ASSERT_EQ(live.code, 0) << live.err;
    ASSERT_EQ(against.code, 0) << against.err;
    // Live: 15 values, 6 slower, 2 equal: (6 + 1) / 15 = 46.7.
    EXPECT_EQ(read_back(live.out)[1][6], "47");
    // Frozen: the 11 values of the set, 7 slower (with ME's 0.400), 2
    // equal: (7 + 1) / 11 = 72.7, as before the new visits.
    const csv rows = read_back(against.out);
    ASSERT_EQ(rows.size(), 3u);  // one row a value
    EXPECT_EQ(rows[1][4], "spring");
    EXPECT_EQ(rows[1][5], "11");
    EXPECT_EQ(rows[1][6], "73");
    // The page names the set, its N and its day.
    const tool_result page = tool({"report", ".", "--record", "1", "--norms", "spring.txt"});
    EXPECT_NE(page.out.find("a frozen norm set of 11 people, made " + today_text()), std::string::npos);
    // The lab's name from its lab-name.txt.
    EXPECT_NE(page.out.find("<p class=\"lab\">Sports lab North</p>"), std::string::npos);

    // The filters: group A, female, 30-39 are P1, P4, ME and the five new
    // people; from April to June: ME's April visit and P1's June one.
    ASSERT_EQ(tool({"norms", ".", "--out", "a.txt", "--group", "a", "--gender", "F", "--age", "30-39", "--name",
                    "A women"}).code, 0);
    ASSERT_TRUE(parse_norm_file(file_text("a.txt"), frozen, problem)) << problem;
    EXPECT_EQ(frozen.name, "A women");
    EXPECT_EQ(values_of(frozen.values, test_id::colour_reaction, 1, 0).size(), 8u);
    EXPECT_NE(frozen.description.find("group A, female, aged 30-39"), std::string::npos);
    ASSERT_EQ(tool({"norms", ".", "--out", "april.txt", "--from", "2026-04-01", "--to", "2026-06-30"}).code, 0);
    ASSERT_TRUE(parse_norm_file(file_text("april.txt"), frozen, problem)) << problem;
    EXPECT_EQ(values_of(frozen.values, test_id::colour_reaction, 1, 0).size(), 2u);

    // An existing file is never replaced; bad arguments are refused.
    const tool_result again = tool({"norms", ".", "--out", "spring.txt"});
    EXPECT_EQ(again.code, 2);
    EXPECT_NE(again.err.find("spring.txt: the norm set is not written"), std::string::npos) << again.err;
    EXPECT_EQ(file_text("spring.txt"), frozen_text);
    for (const std::vector<std::string>& bad :
         std::vector<std::vector<std::string>>{{"norms", "."}, {"norms", "--out"}, {"norms", "--out", "x", "--gender", "X"},
                                               {"norms", "--out", "x", "--age", "40-30"}, {"norms", "--out", "x", "--from", "May"},
                                               {"norms", "--out", "x", "--bogus"}, {"norms", "--out", "x", "--name", "all"}, {"norms", "a", "b", "--out", "x"}}) {
        const tool_result run = tool(bad);
        EXPECT_EQ(run.code, 2) << bad.back();
        EXPECT_FALSE(std::filesystem::exists("x"));
    }
}

TEST_F(data_norms_test, a_bad_or_hostile_norm_file_is_refused_with_one_line) {
    write_file("people.dat", bytes_of(register_by_hand()));
    const std::string head = "pptb-norms 1\nname n\ndescription d\nmade 2026-12-30\nversion 1\npeople 3\n";
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"", "line 0"},  // see below: empty
        {"pptb-norms 2\n", "not a norm set of this version"},
        {head, "cut short (no end line)"},
        {head + "values rt_colour 1 left 2 0.1 0.2\nend", "cut short (no end of line)"},
        {head + "end\nend\n", "text after the end"},
        {head + "colour 1\nend\n", "unknown line 'colour'"},
        {head + "values shade 4 score 1 3\nend\n", "setting is not 1, 2 or 3"},
        {head + "values colour 1 score 1 3\nend\n", "unknown test 'colour'"},
        {head + "values shade 1 left 1 3\nend\n", "measure 'left' is not one of shade"},
        {head + "values shade 1 score 1 1 2\nend\n", "2 values where the count says 1"},
        {head + "values shade 1 score 99999999999 1\nend\n", "fewer values than the count says"},
        {head + "values shade 1 score 2 2 1\nend\n", "not in ascending order"},
        {head + "values shade 1 score 2 1 nan\nend\n", "'nan' is not a number"},
        {head + "values shade 1 score 1 inf\nend\n", "'inf' is not a number"},
        {head + "values shade 1 score 1 0x1\nend\n", "'0x1' is not a number"},
        {head + "values shade 1 score 1 1\nvalues shade 1 score 1 1\nend\n", "given twice"},
        {head + "name m\nend\n", "name given twice"},
        {"pptb-norms 1\nname \x1b[2J\nend\n", "control character"},
        {"pptb-norms 1\nname n\nend\n", "no description line"},
        {"pptb-norms 1\nname all\ndescription d\nmade 2026-12-30\nversion 1\npeople 3\nend\n", "is a live sample's"},
        {"pptb-norms 1\nname n\ndescription d\nmade today\nend\n", "made is not a day"},
        {std::string("pptb-norms 1\0\n", 14), "not a norm set of this version"},
    };
    for (const auto& [text, why] : cases) {
        write_file("n.txt", text);
        const tool_result run = tool({"report", ".", "--record", "1", "--norms", "n.txt"});
        EXPECT_EQ(run.code, 2) << why;
        EXPECT_EQ(run.out, "") << why;
        EXPECT_EQ(std::count(run.err.begin(), run.err.end(), '\n'), 1) << run.err;
        EXPECT_EQ(run.err.rfind("pptb-data: n.txt: not a norm set that pptb-data norms wrote: ", 0), 0u) << run.err;
        if (!text.empty()) {
            EXPECT_NE(run.err.find(why), std::string::npos) << run.err;
        }
    }
}

TEST_F(data_norms_test, a_failed_write_leaves_the_whole_set_or_none) {
    write_file("people.dat", bytes_of(register_by_hand()));
    const std::string people = file_text("people.dat");
    ASSERT_EQ(tool({"norms", ".", "--out", "clean.txt"}).code, 0);
    const std::string clean = file_text("clean.txt");
    std::filesystem::remove("clean.txt");
    const sim_file_error errors[] = {sim_file_error::disk_full, sim_file_error::io_error, sim_file_error::access_denied,
                                     sim_file_error::short_write};
    for (const sim_file_error e : errors) {
        long n = 1;
        for (; n < 100; ++n) {
            sim_fail_file_op(n, e);
            const tool_result run = tool({"norms", ".", "--out", "clean.txt"});
            const bool hit = sim_file_fault_hit();
            SCOPED_TRACE("error " + std::to_string(int(e)) + " at operation " + std::to_string(n) + ": " + run.err);
            const bool made = std::filesystem::exists("clean.txt");
            EXPECT_EQ(made, run.code == 0);
            if (made) {
                EXPECT_EQ(file_text("clean.txt"), clean);
            } else {
                EXPECT_NE(run.err, "");
            }
            EXPECT_EQ(file_text("people.dat"), people);
            std::filesystem::remove("clean.txt");
            std::vector<std::string> left;
            for (const auto& entry : std::filesystem::directory_iterator(".")) {
                const std::string name = entry.path().filename().string();
                if (name != "people.dat" && !entry.is_directory()) left.push_back(name);
            }
            // Only the new file that a failed removal could not take away.
            for (const std::string& name : left) {
                EXPECT_EQ(name.rfind("clean.txt.new-", 0), 0u) << name;
                EXPECT_EQ(sim_failed_file_op(), sim_file_op::remove) << name;
                std::filesystem::remove(name);
            }
            if (!hit) break;
        }
        EXPECT_GT(n, 2);
        EXPECT_LT(n, 100);
    }
    sim_fail_file_op(0, sim_file_error::io_error);
}
