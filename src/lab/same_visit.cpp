#include "lab/same_visit.h"

#include <cstddef>

std::string visit_identity(const person_record& r) {
    const char* bytes = reinterpret_cast<const char*>(&r);
    const std::string name = counted_text(r.name);
    // The name's length first, so that it cannot run into the date.
    std::string key(1, static_cast<char>(name.size()));
    key += name;
    const size_t date = offsetof(person_record, year), results = offsetof(person_record, shade_results);
    key.append(bytes + date, offsetof(person_record, visit_no) - date);  // year, month, day
    key.append(bytes + results, sizeof r - results);
    return key;
}

bool same_visit(const person_record& a, const person_record& b) { return visit_identity(a) == visit_identity(b); }
