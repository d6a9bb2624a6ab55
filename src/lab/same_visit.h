// The same visit: when two records of a register, or of a register and a
// rescued-visit file, hold one visit stored twice. pptb-data check names a
// visit stored twice and a rescued visit that people.dat holds already, and
// merge takes such a visit once, all by this rule (docs/formats.md, "The
// same visit"), so that what check says of a file is what merge does with it.
#pragma once

#include <string>

#include "lab/person_record.h"

// Two records are the same visit when they have the same name (its counted
// text, as visits are numbered by it), the same date and the same results,
// byte for byte. Nothing else counts: not the visit number (a merge numbers
// the visits again, a rescue may have left 0), nor the group, age and
// gender typed with the name, nor the bytes behind a name's length.
bool same_visit(const person_record& a, const person_record& b);
// What same_visit compares, as one text: equal for the same visit and only
// for it (a key for a hash of many records).
std::string visit_identity(const person_record& r);
