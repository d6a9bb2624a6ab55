// The files of rescued visits: a visit that could not be appended to
// people.dat is stored alone in a new file beside it, waiting to be merged.
// Its name is people-unsaved-YYYYMMDD-HHMMSS.dat, the local date and time
// of the rescue, with -2, -3, ... before ".dat" when that name is taken.
#pragma once

#include <string>

// The name of attempt 1, 2, 3, ... at the given local date and time.
std::string unsaved_visit_name(unsigned year, unsigned month, unsigned day, unsigned hour, unsigned minute,
                               unsigned second, int attempt);
// Whether `name` is such a file's name.
bool is_unsaved_visit_name(const std::string& name);
