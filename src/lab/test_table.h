// The five tests of the battery and what every part of the system knows of
// each: one row per test. The battery, the trial log, the results table and
// pptb-data all read these rows; a file that holds a test keeps its own form
// (the trial log its name, people.dat the place of its results) and is
// converted here.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "lab/person_record.h"

// In the order of the TESTING menu's "All tests", of people.dat's results
// and of the results table's rows.
enum class test_id : uint8_t { shades, speed, pitch, colour_reaction, sound_reaction };
constexpr int test_count = 5;

// A discrimination test answers each of four stimuli with one SHIFT key
// (a score and a mean time); a reaction-time test counts both hands.
enum class test_kind : uint8_t { discrimination, reaction_time };

// The unit a test counts its trials in.
struct count_unit {
    const char* log_name;  // the trial log's unit cell
    const char* name;      // in words, as pptb-data check names it
    double per_second;     // counts in a second
};
inline constexpr count_unit milliseconds_unit{"ms", "milliseconds", 1000.0};
inline constexpr count_unit hundredths_unit{"cs", "hundredths", 100.0};

struct test_facts {
    test_id test;
    const char* log_name;   // the trial log's test cell, pptb-data's test column
    const char* row_label;  // the row of the results table and of the report
    const char* export_label;  // its line of an export block, before ", " and the values
    test_kind kind;
    const count_unit* unit;
    // The results in people.dat that the test fills, [s - 1] for setting s:
    // the discrimination results of a discrimination test, else the hands'.
    discrimination_result (person_record::*choice_results)[3];
    reaction_time_result (person_record::*hands_results)[3];
};

inline constexpr test_facts test_table[test_count] = {
    {test_id::shades, "shade", "Colour", "The ability of colour shades discrimination", test_kind::discrimination,
     &milliseconds_unit, &person_record::shade_results, nullptr},
    {test_id::speed, "speed", "Speed", "The ability of speed discrimination", test_kind::discrimination,
     &hundredths_unit, &person_record::speed_results, nullptr},
    // The space before the comma is export.txt's.
    {test_id::pitch, "pitch", "Sound", "The ability of pitches of a tone discrimination ", test_kind::discrimination,
     &milliseconds_unit, &person_record::pitch_results, nullptr},
    {test_id::colour_reaction, "rt_colour", "RT Colour", "Colour RT", test_kind::reaction_time, &milliseconds_unit,
     nullptr, &person_record::rt_colour_results},
    {test_id::sound_reaction, "rt_sound", "RT Sound", "Sound RT", test_kind::reaction_time, &milliseconds_unit,
     nullptr, &person_record::rt_sound_results},
};

// The row of a test.
constexpr const test_facts& facts_of(test_id t) { return test_table[static_cast<size_t>(t)]; }
// Its place 0..4 in the table, for arrays kept per test.
constexpr size_t test_index(test_id t) { return static_cast<size_t>(t); }
// The row whose log name is `log_name`; null for a name the log never writes.
const test_facts* test_named(std::string_view log_name);
constexpr bool is_discrimination(test_id t) { return facts_of(t).kind == test_kind::discrimination; }

// The results that a test fills: null for the other kind.
discrimination_result* choice_results_of(person_record& p, test_id t);
const discrimination_result* choice_results_of(const person_record& p, test_id t);
reaction_time_result* hands_results_of(person_record& p, test_id t);
const reaction_time_result* hands_results_of(const person_record& p, test_id t);

// The unit whose log name is `log_name`; milliseconds for any other cell.
const count_unit& count_unit_named(std::string_view log_name);

// The table's rows are in the order of the enum.
constexpr bool test_table_in_order() {
    for (int i = 0; i < test_count; ++i) {
        if (test_index(test_table[i].test) != size_t(i)) return false;
        if ((test_table[i].kind == test_kind::discrimination) != (test_table[i].choice_results != nullptr)) return false;
        if ((test_table[i].kind == test_kind::reaction_time) != (test_table[i].hands_results != nullptr)) return false;
    }
    return true;
}
static_assert(test_table_in_order());
