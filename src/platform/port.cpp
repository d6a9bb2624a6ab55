#include "platform/port.h"

#include "platform/backend.h"

uint16_t lpt1_base() { return backend_port_present() ? lpt1_address : 0; }

void port_out(uint16_t port, uint8_t value) {
    // Only the data register of the first printer port reaches hardware.
    if (port != 0 && port == lpt1_base()) backend_port_write(value);
}
