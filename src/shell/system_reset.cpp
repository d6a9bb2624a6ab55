// Each global of the system, layer by layer, at its start value. A global
// added to the system gets its line here.
#include "shell/system_reset.h"

#include <cstring>

#include "battery/motion_trial.h"
#include "battery/trial_frame.h"
#include "input/response.h"
#include "input/trigger.h"
#include "platform/platform.h"
#include "register/current_person.h"
#include "register/person_browser.h"
#include "register/person_menu.h"
#include "register/text_field.h"
#include "settings/editor_state.h"
#include "settings/settings_tables.h"
#include "settings/speed_editor.h"
#include "shell/main_menu.h"
#include "shell/station.h"
#include "ui/last_key.h"
#include "ui/mouse.h"

void system_reset() {
    platform_reset();

    // ui
    last_key = 0;
    mouse_buttons = 0;
    mouse_x = 0;
    mouse_y = 0;

    // input
    trigger_counter = 0;

    // battery
    std::memset(trial_order, 0, sizeof trial_order);
    current_setting = 0;

    // settings
    settings_reset();
    edit_setting = 0;
    edit_item = 0;
    edit_component = 0;
    edit_text.clear();
    std::memset(preview_radius, 0, sizeof preview_radius);
    preview_key = false;

    // register (the visit, its trial log and a visit not yet stored; the
    // browser's and people.dat's working records are set anew by each call
    // that uses them)
    register_reset();
    field_focus = 0;
    record_loaded = false;
    extended_key = false;

    // shell
    station_reset();
    exit_requested = false;
}
