// Program end and the run-time error report.
#pragma once

#include "platform/io_errors.h"

[[noreturn]] void halt(int code);
// Closes graphics, writes "Runtime error N at PLACE" and ends with code N.
[[noreturn]] void runtime_error_report(int code, const char* place);
// Ctrl-Break checking: kept for the start-up order; a break is never looked
// for while graphics is open.
void set_cbreak(bool on);
