// The size rule of the settings files.
#include "lab/settings_records.h"

#include <algorithm>
#include <cstring>

settings_size_verdict settings_size_of(long size, unsigned record_size) {
    // A record size of 0, the answer for an unknown name, becomes 1 so the divisions stay defined.
    const long r = record_size == 0 ? 1 : record_size;
    const long read = std::min(std::max(size, 0L), settings_count * r);  // the bytes start-up reads
    // With 12-byte records, 30 bytes give 2 records and cut_short; 40 give 3 and extra.
    return {static_cast<int>(read / r), read % r != 0, size > settings_count * r};
}

unsigned settings_record_size(const char* name) {
    for (const settings_file_layout& s : settings_file_layouts) {
        if (std::strcmp(name, s.name) == 0) return s.record_size;
    }
    return 0;
}
