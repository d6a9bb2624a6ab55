// Program end and the run-time error report.
#pragma once

#include "base/io_errors.h"

#include <string>

[[noreturn]] void halt(int code);
// A stop with a message: while graphics is open the line is shown in the
// window until a key is pressed or 30 s pass (a lab that starts the program
// from its menu entry sees no console); then graphics is closed, the line
// goes to the console and the program ends with `code`.
[[noreturn]] void halt_with_message(const std::string& cp437_line, int code);
// halt_with_message of "Runtime error N at PLACE", ending with code N.
[[noreturn]] void runtime_error_report(int code, const char* place);
// Ctrl-Break checking: kept for the start-up order; a break is never looked
// for while graphics is open.
void set_cbreak(bool on);
