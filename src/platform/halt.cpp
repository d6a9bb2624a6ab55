/*
 * Ends the program through the backend, with a run-time error written to the console first.
 */
#include "platform/halt.h"

#include <string>

#include "platform/backend.h"
#include "platform/console.h"
#include "platform/files.h"
#include "platform/graph.h"

void halt(int code) { backend_halt(code); }

void runtime_error_report(int code, const char* place) {
    // Graphics is closed before either line is written to the console.
    close_graph();
    // A symlink that was not followed says so first.
    if (code == io_access_denied && file_refusal() != nullptr) console_write_line(file_refusal());
    console_write_line("Runtime error " + std::to_string(code) + " at " + place);
    halt(code);
}

void set_cbreak(bool) {}
