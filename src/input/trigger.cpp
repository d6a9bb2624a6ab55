#include "input/trigger.h"

#include "platform/platform.h"

// Sixteen writes keep the level on the lines for the time of sixteen port
// accesses; the port address is looked up afresh for each. A machine
// without a printer port has address 0, and nothing is written.
static void write_level(uint8_t level) {
    for (int16_t n = 0; n <= 15; ++n) {
        uint16_t port = lpt1_base();
        if (port != 0) port_out(port, level);
    }
}

void trigger_high() { write_level(255); }
void trigger_low() { write_level(0); }
