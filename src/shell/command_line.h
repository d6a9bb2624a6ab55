// The program's command line. Without arguments the program runs as a lab
// uses it; an option prints something on the console and ends the program.
#pragma once

// Returns only when there are no arguments.
void take_command_line(int argc, const char* const* argv);
