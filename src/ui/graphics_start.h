// Opening the graphics screen at start-up.
#pragma once

// Registers the built-in fonts and display driver and opens the screen.
// When the screen cannot be opened, asks on the console for the directory
// of the driver and font files and tries again; "q" ends the program.
void init_graphics();
