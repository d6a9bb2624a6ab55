// The printer port. lpt1_base is the base address of the first printer port
// as the BIOS keeps it, 0 when the machine has none; port_out writes one byte
// to an I/O port (only the data register of LPT1 is backed by hardware).
#pragma once

#include <cstdint>

uint16_t lpt1_base();
void port_out(uint16_t port, uint8_t value);

constexpr uint16_t lpt1_address = 0x378;
