// Each global of the system, layer by layer, at its start value. The
// system's state is kept in a few records whose fields start with their
// start values, each reset whole here; a new global state is a field of one
// of them, or a record that gets its line here.
#include "shell/system_reset.h"

#include "battery/trial_frame.h"
#include "platform/platform.h"
#include "register/current_person.h"
#include "register/person_screens.h"
#include "settings/editor_state.h"
#include "settings/settings_tables.h"
#include "shell/station.h"
#include "ui/input_state.h"

void system_reset() {
    platform_reset();
    input_state = {};  // ui: the key and the mouse last read
    battery = {};      // the test now running
    settings_reset();  // the settings tables
    editor = {};       // the settings editors
    // register: the visit, its trial log and a visit not yet stored (the
    // browser's and people.dat's working records are set anew by each call
    // that uses them), and what the Person screens keep
    register_reset();
    person_screens = {};
    station_reset();
}
