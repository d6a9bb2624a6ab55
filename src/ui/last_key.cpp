/*
 * Holds the shared input record and polls the keyboard.
 */
#include "ui/last_key.h"

#include "platform/platform.h"

operator_input input_state;

void take_last_key() {
    // Without this, an old key would count again.
    input_state.last_key = 0;
    if (key_pressed()) input_state.last_key = read_key();
}
