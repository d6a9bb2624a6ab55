// Visits stored twice (same_visit: the same name, date and results,
// whatever their visit numbers), as two stations' registers merged twice or
// one register merged with itself leave them.
#pragma once

#include <vector>

#include "lab/person_record.h"

// For each record, the index of the first earlier record it repeats, or -1.
std::vector<long> repeated_visits(const std::vector<person_record>& records);
