// people.dat, the register: a plain sequence of 206-byte person records in
// the order in which the visits were stored, and the rule for its end.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "lab/person_record.h"

constexpr const char* people_file = "people.dat";
constexpr long person_record_bytes = sizeof(person_record);

// The visit number of a name's nth visit in the register (n from 1, the
// records of the same name before it + 1): n, and 32767 from there on, the
// largest that the 16-bit field holds.
constexpr int visit_no_max = 32767;
int16_t visit_number(int nth);

// A register of `size` bytes: its whole records, and the bytes of a partial
// last record after them (a write cut short, or one being made right now).
struct register_size {
    long records;
    long left_over;
};
register_size register_size_of(long size);

// The whole records of a register's bytes; `left_over` as register_size_of
// gives it.
std::vector<person_record> register_records(const std::string& bytes, size_t& left_over);
// The records as the bytes of a register.
std::string register_bytes(const std::vector<person_record>& records);
