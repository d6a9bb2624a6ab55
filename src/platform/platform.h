// The whole platform front, for the system's modules.
#pragma once

#include "platform/clock.h"
#include "platform/console.h"
#include "base/convert.h"
#include "platform/display.h"
#include "base/files.h"
#include "platform/halting_files.h"
#include "platform/graph.h"
#include "platform/halt.h"
#include "platform/keyboard.h"
#include "platform/machine_state.h"
#include "platform/mouse_driver.h"
#include "platform/port.h"
#include "platform/program_calls.h"
#include "platform/tone.h"

// Puts every part of the front back to its state at program start.
void platform_reset();
