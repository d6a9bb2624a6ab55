#include "input/trigger.h"

#include "platform/platform.h"

int16_t trigger_counter = 0;

// Sixteen writes keep the level on the lines for the time of sixteen port
// accesses; the port address is looked up afresh for each. A machine
// without a printer port has address 0, and nothing is written.
static void write_level(uint8_t level) {
    for (trigger_counter = 0; trigger_counter <= 15; ++trigger_counter) {
        uint16_t port = lpt1_base();
        if (port != 0) port_out(port, level);
    }
}

void trigger_high() { write_level(255); }
void trigger_low() { write_level(0); }
