// The trigger for outside recording equipment: all eight data lines of the
// first printer port high from a stimulus onset until its answer is taken.
#pragma once

#include <cstdint>

void trigger_high();  // data lines to 255
void trigger_low();   // data lines to 0
