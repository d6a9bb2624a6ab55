// Every mutable global of the system and of the platform front back to its
// state at program start, as a fresh process has it. The tests call it
// before each one starts its machine, so a test finds nothing that an
// earlier one left behind, whatever their order.
#pragma once

void system_reset();
