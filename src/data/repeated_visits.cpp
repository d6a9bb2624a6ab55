#include "data/repeated_visits.h"

#include <cstddef>
#include <string>
#include <unordered_map>

#include "lab/same_visit.h"

std::vector<long> repeated_visits(const std::vector<person_record>& records, const std::vector<std::string>& ids) {
    std::vector<long> first(records.size(), -1);
    std::unordered_map<std::string, size_t> of_id;
    // The records by the hash of their identity; equal hashes compared whole.
    std::unordered_multimap<size_t, size_t> seen;
    seen.reserve(records.size());
    for (size_t k = 0; k < records.size(); ++k) {
        if (k < ids.size() && !ids[k].empty()) {
            const auto [at, added] = of_id.emplace(ids[k], k);
            if (!added) first[k] = long(at->second);
            continue;
        }
        const std::string key = visit_identity(records[k]);
        const size_t hash = std::hash<std::string>{}(key);
        const auto [from, to] = seen.equal_range(hash);
        for (auto it = from; it != to && first[k] < 0; ++it) {
            if (visit_identity(records[it->second]) == key) first[k] = long(it->second);
        }
        if (first[k] < 0) seen.emplace(hash, k);
    }
    return first;
}
