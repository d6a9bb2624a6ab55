// Visits stored twice, as two stations' registers merged twice or one
// register merged with itself leave them: a record with a visit id repeats
// the earlier one of the same id; one without (stored before the ids, or
// without its visits.csv) the earlier one without an id that is same_visit
// (the same name, date and results, whatever their visit numbers).
#pragma once

#include <string>
#include <vector>

#include "lab/person_record.h"

// For each record, the index of the first earlier record it repeats, or -1.
// `ids`: each record's visit id (empty: none); shorter than the records, or
// empty, for records without.
std::vector<long> repeated_visits(const std::vector<person_record>& records,
                                  const std::vector<std::string>& ids = {});
// The same over the records of several registers taken one after the
// other (an index counts through all of them), each with its ids.
std::vector<long> repeated_visits_of(const std::vector<std::vector<person_record>>& registers,
                                     const std::vector<std::vector<std::string>>& ids);
