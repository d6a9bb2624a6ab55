// The files of a lab as the register tool reads them: whole, only when they
// are regular files, never waiting on a pipe or a device.
#pragma once

#include <ostream>
#include <string>
#include <vector>

#include "register/person_record.h"

enum class read_outcome { read, missing, unreadable };

// The whole file into `bytes`. On `unreadable`, `problem` says why.
read_outcome read_lab_file(const std::string& path, std::string& bytes, std::string& problem);

// read_lab_file for an input the command cannot do without: false, with
// the message on `err`, when it is missing or cannot be read.
bool read_input(const std::string& path, std::string& bytes, std::ostream& err);

// The whole records of a register's bytes; `left_over` is the number of
// bytes of a last, partial record (0 when the file is whole records).
std::vector<person_record> register_records(const std::string& bytes, size_t& left_over);

// Creates a new file (never an existing one) with `bytes`, flushed to the
// disk with its directory. False with `problem` when it cannot; nothing is left behind then.
bool write_new_file(const std::string& path, const std::string& bytes, std::string& problem);

// path/name, or name alone when path is empty.
std::string lab_path(const std::string& dir, const std::string& name);

// The names in a directory; false with `problem` when it cannot be read.
bool directory_names(const std::string& dir, std::vector<std::string>& names, std::string& problem);

// A rescued visit's file (register/rescued_visits.h): a visit that could
// not be appended to people.dat, waiting to be merged.
bool is_unsaved_visit_file(const std::string& name);
