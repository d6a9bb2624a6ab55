// The files of a lab as the register tool reads and writes them, through
// the file layer (base/files.h): whole, only when they are regular
// files, never waiting on a pipe or a device.
#pragma once

#include <ostream>
#include <string>
#include <vector>

enum class read_outcome { read, missing, unreadable };

// The whole file into `bytes`. On `unreadable`, `problem` says why.
read_outcome read_lab_file(const std::string& path, std::string& bytes, std::string& problem);

// read_lab_file for an input the command cannot do without: false, with
// the message on `err`, when it is missing or cannot be read.
bool read_input(const std::string& path, std::string& bytes, std::ostream& err);

// Creates a new file (never an existing one) with `bytes`, flushed to the
// disk: the whole file or none (file_create_whole). 0 or the I/O error
// number.
int write_new_file(const std::string& path, const std::string& bytes);
// Why write_new_file failed, in words: the error, and what was refused
// ("all.dat: another file was put in place of the saved one; ...").
std::string new_file_error_text(int error);

// path/name, or name alone when path is empty.
std::string lab_path(const std::string& dir, const std::string& name);
// The directory of a file's path ("." for a bare name).
std::string directory_of(const std::string& path);
// A path (of a file or a directory) as one name, whatever way it was written.
std::string same_path(const std::string& path);

// The names in a directory, sorted; false with `problem` when it cannot be
// read.
bool lab_names(const std::string& dir, std::vector<std::string>& names, std::string& problem);

// An I/O error number in words.
std::string io_error_text(int error);
