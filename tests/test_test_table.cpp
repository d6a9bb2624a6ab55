// The test table: each row against what the files and the battery hold of
// its test, written out here once more by hand.
#include <cstring>

#include "battery/test_results.h"
#include "battery_fixture.h"
#include "csv_reader.h"
#include "data/register_values.h"
#include "lab/test_table.h"
#include "lab/trial_columns.h"
#include "lab_file_support.h"
#include "register/trial_log.h"

namespace {

struct table_case {
    test_id test;
    const char* log_name;
    const char* row_label;
    bool discrimination;
    const char* unit;       // the trial log's unit cell
    double per_second;      // counts in a second
    size_t results_at;      // where setting 1's result lies in people.dat's record
};

// In the order of "All tests" and of people.dat.
const table_case cases[] = {
    {test_id::shades, "shade", "Colour", true, "ms", 1000.0, 62},
    {test_id::speed, "speed", "Speed", true, "cs", 100.0, 86},
    {test_id::pitch, "pitch", "Sound", true, "ms", 1000.0, 110},
    {test_id::colour_reaction, "rt_colour", "RT Colour", false, "ms", 1000.0, 134},
    {test_id::sound_reaction, "rt_sound", "RT Sound", false, "ms", 1000.0, 170},
};
static_assert(std::size(cases) == size_t(test_count));

size_t result_size(const table_case& c) {
    return c.discrimination ? sizeof(discrimination_result) : sizeof(reaction_time_result);
}

class test_table_run : public battery_test {};

}  // namespace

TEST(test_table, each_row_is_its_test_and_its_log_name_finds_it_again) {
    for (size_t i = 0; i < std::size(cases); ++i) {
        const table_case& c = cases[i];
        SCOPED_TRACE(c.log_name);
        const test_facts& f = facts_of(c.test);
        EXPECT_EQ(&f, &test_table[i]) << "the table's order";
        EXPECT_EQ(test_index(c.test), i);
        EXPECT_STREQ(f.log_name, c.log_name);
        EXPECT_STREQ(f.row_label, c.row_label);
        EXPECT_EQ(is_discrimination(c.test), c.discrimination);
        EXPECT_STREQ(f.unit->log_name, c.unit);
        EXPECT_EQ(f.unit->per_second, c.per_second);
        EXPECT_EQ(test_named(c.log_name), &f);
        EXPECT_EQ(&count_unit_named(c.unit), f.unit);
    }
    for (const char* other : {"", "shades", "SHADE", "rt colour", "rt_sound "}) {
        EXPECT_EQ(test_named(other), nullptr) << '"' << other << '"';
    }
    EXPECT_EQ(&count_unit_named("s"), &milliseconds_unit) << "a unit the log never writes";
}

// The battery's end of a setting stores its result in exactly the bytes of
// the row's results for that setting, its mean in the row's unit; the
// register tool reads the same value back through the table.
TEST_F(test_table_run, the_battery_stores_each_test_where_its_row_says_in_its_unit) {
    for (const table_case& c : cases) {
        for (uint8_t s = 1; s <= 3; ++s) {
            SCOPED_TRACE(std::string(c.log_name) + " setting " + std::to_string(s));
            mark_results();
            battery.current_setting = s;
            // Means of 1234 and 321 counts; the remainder of 7 is dropped.
            if (c.discrimination) {
                end_discrimination_setting(c.test, 6, 12 * 1234 + 7);
            } else {
                end_reaction_setting(c.test, 12 * 1234 + 7, 12 * 321);
            }
            const auto* bytes = reinterpret_cast<const uint8_t*>(&current_person);
            const size_t from = c.results_at + (s - 1u) * result_size(c), to = from + result_size(c);
            for (size_t i = offsetof(person_record, shade_results); i < sizeof current_person; ++i) {
                if (i < from || i >= to) {
                    ASSERT_EQ(bytes[i], 0xA5) << "byte " << i << " is another result's";
                }
            }
            const setting_values v = setting_of(current_person, c.test, s);
            EXPECT_EQ(v.discrimination, c.discrimination);
            if (c.discrimination) {
                const auto& stored = *reinterpret_cast<const discrimination_result*>(bytes + from);
                EXPECT_EQ(int(stored.score), 6);
                EXPECT_TRUE(same(stored.time, 1234 / c.per_second));
                EXPECT_EQ(choice_results_of(current_person, c.test) + (s - 1), &stored);
                EXPECT_EQ(hands_results_of(current_person, c.test), nullptr);
                EXPECT_EQ(v.score, 6);
                EXPECT_EQ(v.stored_time, &stored.time);
            } else {
                const auto& stored = *reinterpret_cast<const reaction_time_result*>(bytes + from);
                EXPECT_TRUE(same(stored.left_time, 1234 / c.per_second));
                EXPECT_TRUE(same(stored.right_time, 321 / c.per_second));
                EXPECT_EQ(hands_results_of(current_person, c.test) + (s - 1), &stored);
                EXPECT_EQ(choice_results_of(current_person, c.test), nullptr);
                EXPECT_EQ(v.stored_left, &stored.left_time);
                EXPECT_EQ(v.stored_right, &stored.right_time);
            }
        }
    }
}

// A trial of each test names its test and unit in the log as the row does,
// and the name leads back to the row.
TEST_F(test_table_run, the_log_names_each_test_and_its_unit_as_its_row_does) {
    set_counted_text(current_person.name, "ann");
    trial_log_visit_started();
    for (const table_case& c : cases) {
        if (c.discrimination) {
            log_choice_trial({c.test, 1, 1, 2, "1", 500, 0}, 0, true, 40, 0);
        } else {
            log_hands_trial({c.test, 1, 1, 0, "1", 500, 0}, 40, 0, 50, 0);
        }
    }
    csv rows;
    ASSERT_TRUE(test_read_csv(file_text(trial_log_file), rows));
    size_t r = 1;
    for (const table_case& c : cases) {
        for (int hand = 0; hand < (c.discrimination ? 1 : 2); ++hand, ++r) {
            ASSERT_LT(r, rows.size());
            EXPECT_EQ(rows[r][column_test], c.log_name);
            EXPECT_EQ(rows[r][column_unit], c.unit);
            EXPECT_EQ(test_named(rows[r][column_test]), &facts_of(c.test));
        }
    }
    EXPECT_EQ(r, rows.size());
}
