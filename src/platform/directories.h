// Directories: a lab directory made or found.
#pragma once

// Creates the directory `name` (its parent must exist) with the permission
// bits `mode` (less the umask): 0, io_file_exists when anything of that name
// exists, or the I/O error number.
int directory_create(const char* name, unsigned mode = 0777);

bool directory_exists(const char* name);
