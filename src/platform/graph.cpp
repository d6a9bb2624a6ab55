// The graphics library's start-up: the registered driver and fonts, opening
// and closing the screen, and the result codes.
#include "platform/graph.h"

#include "platform/backend.h"
#include "platform/font_places.h"
#include "platform/program_calls.h"
#include "platform/screen.h"

const bgi_image egavga_driver_image = {"EGAVGA", 0};
const bgi_image triplex_font_image = {"TRIP", triplex_font};
const bgi_image small_font_image = {"LITT", small_font};

namespace {
// What the program registered before init_graph; it stays through opening
// and closing the screen.
struct registration_record {
    // Only the driver is noted, because init_graph refuses to open without it; it does not ask
    // about fonts.
    bool driver = false;
};
registration_record registered;
}  // namespace

void graphics_reset() {
    graph = {};
    registered = {};
    fonts_reset();
}

// A failure is both returned and left in graph.result for graph_result; a success leaves the
// earlier result alone.
int register_bgi_driver(const bgi_image* image) {
    if (image == nullptr || !backend_registration_works(image->name)) {
        graph.result = gr_invalid_driver;
        return gr_invalid_driver;
    }
    registered.driver = true;
    return image->number;
}

int register_bgi_font(const bgi_image* image) {
    if (image == nullptr || !backend_registration_works(image->name)) {
        graph.result = gr_invalid_font;
        return gr_invalid_font;
    }
    return image->number;
}

// driver goes both ways: 0 or 9 comes in, and 9 or the error code goes out. On failure mode is not
// touched.
void init_graph(int& driver, int& mode, const std::string& path) {
    if (driver != 0 && driver != 9) {
        graph.result = gr_not_detected;
        driver = gr_not_detected;
        return;
    }
    if (!registered.driver) {
        graph.result = gr_file_not_found;
        driver = gr_file_not_found;
        return;
    }
    // A screen that is already open is not opened again, but the lines below still give it a fresh
    // state.
    if (!graph.open && !backend_open_display()) {
        graph.result = gr_not_detected;
        driver = gr_not_detected;
        return;
    }
    // Replaces the whole record, so what was drawn or set before is gone; anything that must
    // survive an opening belongs in registered.
    graph = {.open = true, .font_path = path};  // a freshly opened screen
    // The answer is not used: a missing font 3 does not fail the opening.
    find_sans_serif_font(path);
    driver = 9;  // VGA
    mode = 2;    // 640x480, 16 colours
    graph.result = gr_ok;
    // Shows the fresh screen now, without waiting for the next poll of the input.
    flush_display();
}

// After a failed opening the first call gives its code and a second gives gr_ok, so a caller keeps
// the value if it also wants the message.
int graph_result() {
    int r = graph.result;
    graph.result = gr_ok;
    return r;
}

std::string graph_error_msg(int code) {
    switch (code) {
    case gr_ok: return "No error";
    case gr_no_init_graph: return "Graphics not initialized";
    case gr_not_detected: return "Graphics hardware not detected";
    case gr_file_not_found: return "Device driver file not found (EGAVGA.BGI)";
    case gr_invalid_driver: return "Invalid device driver file (EGAVGA.BGI)";
    case gr_no_load_mem: return "Not enough memory to load driver";
    case gr_no_scan_mem: return "Out of memory in scan fill";
    case gr_no_flood_mem: return "Out of memory in flood fill";
    case gr_font_not_found: return "Font file not found";
    case gr_no_font_mem: return "Not enough memory to load font";
    case gr_invalid_mode: return "Invalid graphics mode for selected driver";
    case gr_error: return "Graphics error";
    case gr_io_error: return "Graphics I/O error";
    case gr_invalid_font: return "Invalid font file";
    case gr_invalid_font_num: return "Invalid font number";
    // An unlisted code keeps its number in the text.
    default: return "Graphics error (" + std::to_string(code) + ")";
    }
}

// The registration stays, so init_graph can open the screen again without a new one. Closing a
// closed screen does nothing.
void close_graph() {
    if (!graph.open) return;
    backend_close_display();
    graph.open = false;
}

bool graph_is_open() { return graph.open; }
