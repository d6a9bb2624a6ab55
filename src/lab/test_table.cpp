/*
 * Looks up rows of the test table by log name or by test, and follows a row's member pointer to
 * the results it fills in a given record.
 */
#include "lab/test_table.h"

const test_facts* test_named(std::string_view log_name) {
    for (const test_facts& f : test_table) {
        if (log_name == f.log_name) return &f;
    }
    return nullptr;
}

// The member pointer selects an array of three inside `p`, which decays to a pointer to setting 1,
// so the result is valid only as long as the record is.
discrimination_result* choice_results_of(person_record& p, test_id t) {
    const test_facts& f = facts_of(t);
    return f.choice_results != nullptr ? p.*f.choice_results : nullptr;
}

const discrimination_result* choice_results_of(const person_record& p, test_id t) {
    const test_facts& f = facts_of(t);
    return f.choice_results != nullptr ? p.*f.choice_results : nullptr;
}

reaction_time_result* hands_results_of(person_record& p, test_id t) {
    const test_facts& f = facts_of(t);
    return f.hands_results != nullptr ? p.*f.hands_results : nullptr;
}

const reaction_time_result* hands_results_of(const person_record& p, test_id t) {
    const test_facts& f = facts_of(t);
    return f.hands_results != nullptr ? p.*f.hands_results : nullptr;
}

const count_unit& count_unit_named(std::string_view log_name) {
    return log_name == hundredths_unit.log_name ? hundredths_unit : milliseconds_unit;
}
