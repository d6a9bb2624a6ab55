/*
 * Finds the records that repeat an earlier one, in one pass over the registers with a single
 * running index k. A record with an id is looked up by that id alone, one without by its visit
 * identity, and the two kinds never match each other. Both public functions only wrap their
 * arguments as pointers and call repeated_in.
 */
#include "data/repeated_visits.h"

#include <cstddef>
#include <string>
#include <string_view>
#include <unordered_map>

#include "lab/same_visit.h"

namespace {

// The registers and their ids by pointer: nothing is copied.
std::vector<long> repeated_in(const std::vector<const std::vector<person_record>*>& registers,
                              const std::vector<const std::vector<std::string>*>& ids) {
    size_t count = 0;
    for (const std::vector<person_record>* r : registers) count += r->size();
    std::vector<long> first(count, -1);
    std::vector<const person_record*> record_at;  // by the place in all of them
    record_at.reserve(count);
    std::unordered_map<std::string_view, size_t> of_id;
    // The records by the hash of their identity; equal hashes compared whole.
    std::unordered_multimap<size_t, size_t> seen;
    size_t k = 0;
    for (size_t i = 0; i < registers.size(); ++i) {
        for (size_t j = 0; j < registers[i]->size(); ++j, ++k) {
            const person_record& r = (*registers[i])[j];
            record_at.push_back(&r);
            // There may be fewer id lists than registers, or a list shorter than its records;
            // whatever is not covered counts as having no id.
            if (i < ids.size() && j < ids[i]->size() && !(*ids[i])[j].empty()) {
                const auto [at, added] = of_id.emplace((*ids[i])[j], k);
                // The map keeps the first holder of an id, so a third copy also points to the
                // first: places 0, 4 and 7 give -1, 0, 0.
                if (!added) first[k] = long(at->second);
                continue;
            }
            const std::string key = visit_identity(r);
            const size_t hash = std::hash<std::string>{}(key);
            const auto [from, to] = seen.equal_range(hash);
            for (auto it = from; it != to && first[k] < 0; ++it) {
                if (visit_identity(*record_at[it->second]) == key) first[k] = long(it->second);
            }
            // Only a record that repeats nothing is entered, so later copies find the first one
            // and not each other.
            if (first[k] < 0) seen.emplace(hash, k);
        }
    }
    return first;
}

}  // namespace

std::vector<long> repeated_visits_of(const std::vector<std::vector<person_record>>& registers,
                                     const std::vector<std::vector<std::string>>& ids) {
    std::vector<const std::vector<person_record>*> r;
    std::vector<const std::vector<std::string>*> i;
    static const std::vector<std::string> none;
    for (size_t k = 0; k < registers.size(); ++k) {
        r.push_back(&registers[k]);
        i.push_back(k < ids.size() ? &ids[k] : &none);
    }
    return repeated_in(r, i);
}

std::vector<long> repeated_visits(const std::vector<person_record>& records, const std::vector<std::string>& ids) {
    return repeated_in({&records}, {&ids});
}
