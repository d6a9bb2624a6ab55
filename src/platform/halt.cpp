#include "platform/halt.h"

#include <string>

#include "platform/backend.h"
#include "platform/console.h"
#include "platform/graph.h"

void halt(int code) { backend_halt(code); }

void runtime_error_report(int code, const char* place) {
    close_graph();
    console_write_line("Runtime error " + std::to_string(code) + " at " + place);
    halt(code);
}

void set_cbreak(bool) {}
