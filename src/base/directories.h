// Directories: a lab directory made or found, its names listed. Part of
// the file layer (files.h): only the machine's file system calls.
#pragma once

#include <string>
#include <vector>

// Creates the directory `name` (its parent must exist) with the permission
// bits `mode` (less the umask): 0, io_file_exists when anything of that name
// exists, or the I/O error number.
int directory_create(const char* name, unsigned mode = 0777);

bool directory_exists(const char* name);

// Whether this process may make a file in the directory `name`.
bool directory_writable(const char* name);

// The names in the directory `dir` ("" for the current one), sorted, "."
// and ".." among them: 0 or the I/O error number.
int directory_names(const std::string& dir, std::vector<std::string>& names);

// The permission bits of the directory (or file) `name`, its sticky bit
// among them: 0 or the I/O error number.
int directory_mode(const char* name, unsigned& mode);

// `path` absolute, with every symlink followed: 0 or the I/O error number.
int path_resolve(const char* path, std::string& resolved);
