// A new lab in one command: a directory with the example settings.
#pragma once

#include <string>

// Creates the lab directory `dir` (or takes the directory that is there) and
// writes each of the five example settings files that it lacks; a file that
// exists is never written over. Prints a line for each file. Exit code 0
// when the lab holds all five settings files afterwards, 1 otherwise.
int new_lab(const std::string& dir);
