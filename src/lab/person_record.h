// The record of one visit, the same byte for byte in memory and in
// people.dat (206 bytes, packed, little-endian).
//
// The result arrays hold settings 1..3 and are laid out as in the file, so
// the result of setting s is element [s - 1]. Multi-byte fields of the packed
// record are read and written by value; they cannot be bound to a reference.
#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>

#include "lab/counted_string.h"
#include "lab/real6.h"

static_assert(std::endian::native == std::endian::little, "records are stored little-endian");

// One setting of a discrimination test (shades, speed, pitch).
struct __attribute__((packed)) discrimination_result {
    int16_t score;  // right answers minus wrong ones, -12..12
    real6 time;     // mean decision time, s
};
static_assert(sizeof(discrimination_result) == 8 && offsetof(discrimination_result, time) == 2);

// One setting of a reaction-time test (colour, sound).
struct __attribute__((packed)) reaction_time_result {
    real6 left_time;   // mean left-hand reaction time, s
    real6 right_time;  // mean right-hand reaction time, s
};
static_assert(sizeof(reaction_time_result) == 12 && offsetof(reaction_time_result, right_time) == 6);

struct __attribute__((packed)) person_record {
    string25 name;    // stored upper-cased
    uint8_t age;      // years
    uint8_t gender;   // 1 male, 0 female
    string25 group;   // stored upper-cased
    uint16_t year;    // date of the visit, four digits
    uint16_t month;   // 1..12
    uint16_t day;     // 1..31
    int16_t visit_no; // ordinal among the records of the same name, from 1
    discrimination_result shade_results[3];     // [s - 1]: setting s
    discrimination_result speed_results[3];
    discrimination_result pitch_results[3];
    reaction_time_result rt_colour_results[3];
    reaction_time_result rt_sound_results[3];
};
static_assert(sizeof(person_record) == 206);
static_assert(offsetof(person_record, name) == 0);
static_assert(offsetof(person_record, age) == 26);
static_assert(offsetof(person_record, gender) == 27);
static_assert(offsetof(person_record, group) == 28);
static_assert(offsetof(person_record, year) == 54);
static_assert(offsetof(person_record, month) == 56);
static_assert(offsetof(person_record, day) == 58);
static_assert(offsetof(person_record, visit_no) == 60);
static_assert(offsetof(person_record, shade_results) == 62);
static_assert(offsetof(person_record, shade_results) + 1 * sizeof(discrimination_result) == 70);
static_assert(offsetof(person_record, shade_results) + 2 * sizeof(discrimination_result) == 78);
static_assert(offsetof(person_record, speed_results) == 86);
static_assert(offsetof(person_record, speed_results) + 1 * sizeof(discrimination_result) == 94);
static_assert(offsetof(person_record, speed_results) + 2 * sizeof(discrimination_result) == 102);
static_assert(offsetof(person_record, pitch_results) == 110);
static_assert(offsetof(person_record, pitch_results) + 1 * sizeof(discrimination_result) == 118);
static_assert(offsetof(person_record, pitch_results) + 2 * sizeof(discrimination_result) == 126);
static_assert(offsetof(person_record, rt_colour_results) == 134);
static_assert(offsetof(person_record, rt_colour_results) + 1 * sizeof(reaction_time_result) == 146);
static_assert(offsetof(person_record, rt_colour_results) + 2 * sizeof(reaction_time_result) == 158);
static_assert(offsetof(person_record, rt_sound_results) == 170);
static_assert(offsetof(person_record, rt_sound_results) + 1 * sizeof(reaction_time_result) == 182);
static_assert(offsetof(person_record, rt_sound_results) + 2 * sizeof(reaction_time_result) == 194);

// Every result of the record 0 (not tested): the bytes from shade_results
// to the end.
void zero_results(person_record& r);
// The results of `from` into `to`.
void copy_results(person_record& to, const person_record& from);
