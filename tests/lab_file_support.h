// Files of a scratch lab for the register tool's tests: read whole, written
// whole, and people.dat's bytes of some records.
#pragma once

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "lab/person_record.h"

inline std::string file_text(const std::string& name) {
    std::ifstream in(name, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}
inline void write_file(const std::string& name, const std::string& bytes) {
    std::ofstream(name, std::ios::binary | std::ios::trunc) << bytes;
}
inline std::string bytes_of(const std::vector<person_record>& records) {
    return std::string(reinterpret_cast<const char*>(records.data()), records.size() * sizeof(person_record));
}
