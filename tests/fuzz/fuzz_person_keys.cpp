// Keys typed ahead into the Person screen (see fuzz::type_ahead), then OK
// clicked and the button of a warning window, if one comes.
#include "fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::fresh_machine(true);
    const uint64_t now = sim_now_ms();
    fuzz::type_ahead(now, data, size);
    sim_click(now + 5, 390, 230);    // OK
    sim_click(now + 100, 290, 160);  // the warning's button
    if (fuzz::run([] { person_menu(); })) {
        fuzz::require(counted_length(current_person.name) > 0 && counted_length(current_person.group) > 0,
                      "a person is accepted with a name and a group");
    }
    return 0;
}
