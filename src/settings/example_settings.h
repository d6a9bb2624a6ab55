// The example settings of a new lab: values that show and sound something
// sensible in every test, documented in docs/lab.md.
#pragma once

// Fills the five settings tables with the example values.
void example_settings();
