#include "halt.h"

#include <string>

#include "backend.h"
#include "console.h"
#include "graph.h"

void halt(int code) { backend_halt(code); }

void runtime_error_report(int code, const char* place) {
    close_graph();
    console_write_line("Runtime error " + std::to_string(code) + " at " + place);
    halt(code);
}

void set_cbreak(bool) {}
