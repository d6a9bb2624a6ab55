// people.dat through the Find... window, and the visit taken over from it
// through the results table and its export. The first byte of the input
// chooses the clicks: bits 0-1 the pages forward, bits 2-7 modulo 20 the
// row (0-9, then Yes) or No (10-19); the other bytes are people.dat.
#include "fuzz_support.h"
#include "register/export.h"
#include "register/people_file.h"
#include "register/person_form.h"
#include "register/results_table.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    const int pages = data[0] & 3, choice = (data[0] >> 2) % 20;
    fuzz::fresh_machine(true);
    fuzz::write_file(people_file, data + 1, size - 1);
    draw_person_form(false, true);
    uint64_t t = 100;
    for (int i = 0; i < pages; ++i, t += 100) sim_click(t, 255, 230);  // Next page
    if (choice < 10) {
        sim_click(t, 250, 97 + 12 * choice + 6);
        sim_click(t + 100, 360, 230);  // Yes
    } else {
        sim_click(t, 305, 230);  // No
    }
    if (!fuzz::run([] { browse_persons(current_person); }) || !person_screens.record_loaded) return 0;

    sim_click(sim_now_ms() + 100, 200, 322);  // Export
    sim_click(sim_now_ms() + 300, 320, 322);  // Back
    if (fuzz::run([] { results_table(); })) {
        fuzz::require(!fuzz::file_bytes(export_file).empty(), "the export is written");
    }
    return 0;
}
