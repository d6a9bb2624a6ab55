#include "data/repeated_visits.h"

#include <cstddef>
#include <string>
#include <unordered_map>

#include "data/register_values.h"

namespace {

// Name, date and every result, as one key.
std::string visit_key(const person_record& r) {
    const char* bytes = reinterpret_cast<const char*>(&r);
    const size_t results = offsetof(person_record, shade_results);
    return counted_text(r.name) + '\n' + date_text(r) + '\n' + std::string(bytes + results, sizeof r - results);
}

}  // namespace

std::vector<long> repeated_visits(const std::vector<person_record>& records) {
    std::vector<long> first(records.size(), -1);
    std::unordered_map<std::string, size_t> seen;
    for (size_t k = 0; k < records.size(); ++k) {
        const auto [at, added] = seen.emplace(visit_key(records[k]), k);
        if (!added) first[k] = long(at->second);
    }
    return first;
}
