#include "ui/graphics_start.h"

#include <string>

#include "platform/platform.h"

// "Enter the full path to the BGI files or "q" to quit:" (code page 437).
static const char* const path_prompt = "Sisesta t\x84ielik tee BGI failideni v\x93i \"q\", et l\x93petada:";

void init_graphics() {
    if (register_bgi_font(&triplex_font_image) < 0) halt(0);
    if (register_bgi_font(&small_font_image) < 0) halt(0);
    if (register_bgi_driver(&egavga_driver_image) < 0) {
        console_write_line("Error registering driver: " + graph_error_msg(graph_result()));
        halt(1);
    }
    std::string path;
    for (;;) {
        int driver = 0;
        int mode = 0;
        init_graph(driver, mode, path);
        int result = graph_result();
        if (result == gr_ok) return;
        console_write_line(graph_error_msg(result));
        console_write_line(path_prompt);
        // Nobody can answer once the input has ended: stop instead of asking
        // for ever.
        // The directory is used as typed (UTF-8): it is a Linux path.
        if (!console_read_bytes_line(path)) halt(1);
        if (path == "q") halt(0);
    }
}
