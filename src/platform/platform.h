// The whole platform front, for the system's modules.
#pragma once

#include "clock.h"
#include "console.h"
#include "convert.h"
#include "display.h"
#include "files.h"
#include "graph.h"
#include "halt.h"
#include "keyboard.h"
#include "machine_state.h"
#include "mouse_driver.h"
#include "port.h"
#include "tone.h"

// Puts every part of the front back to its state at program start.
void platform_reset();
