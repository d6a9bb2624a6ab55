// people.dat through the page reader of the browser and the visit count of
// a new visit of the first stored name.
#include <climits>

#include "fuzz_support.h"
#include "register/people_file.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::fresh_machine(false);
    fuzz::write_file(people_file, data, size);
    // Page 0, -1 and INT32_MAX are numbers no page has or whose file offset would overflow 32
    // bits; each gets its own run, so a halt on one does not skip the rest.
    for (int32_t page : {1, 2, 5, 0, -1, INT32_MAX}) {
        fuzz::run([page] {
            // Starts above a page's worth, so a reader that leaves it unset fails the check below.
            uint8_t count = 99;
            person_record records[page_records_count];
            read_people_page(page, count, records);
            fuzz::require(count <= page_records_count, "at most a page of records");
            for (int i = 0; i < page_records_count; ++i) {
                const person_record& r = records[i];
                fuzz::require(r.name.length <= person_text_max && r.group.length <= person_text_max,
                              "lengths over 25 come back as 25");
                const person_record empty{};
                fuzz::require(i < count || std::memcmp(&r, &empty, sizeof r) == 0, "the rest of a page is empty");
            }
        });
    }
    // The same bytes open people.dat, so the name matches its first record; a shorter input leaves
    // the remaining fields as the reset set them.
    std::memcpy(&current_person, data, std::min(size, sizeof current_person));
    const bool stored = counted_length(current_person.name) > 0;
    if (fuzz::run([] { append_visit(); })) {
        // A torn tail stays: 500 bytes become 706 with a name, and stay 500 without.
        fuzz::require(fuzz::file_bytes(people_file).size() == size + (stored ? sizeof(person_record) : 0),
                      "one whole record appended");
        fuzz::require(current_person.visit_no >= 1, "visits are numbered from 1");
    }
    return 0;
}
