#include "platform/halt.h"

#include <string>
#include <vector>

#include "platform/backend.h"
#include "platform/clock.h"
#include "platform/console.h"
#include "base/files.h"
#include "platform/graph.h"
#include "platform/program_calls.h"

namespace {

// The line in the window, for a station whose console nobody sees: white
// on black in the 8x8 font at twice its size, so it stays readable however
// the picture is scaled, broken at blanks into rows of up to 38 characters.
constexpr int glyph_size = 2, row_characters = 38, row_height = 24;
constexpr uint64_t shown_at_most_us = 30 * 1000000ULL;

std::vector<std::string> rows_of(const std::string& line) {
    std::vector<std::string> rows;
    std::string rest = line;
    while (rest.size() > size_t(row_characters)) {
        size_t cut = rest.rfind(' ', row_characters);
        if (cut == std::string::npos || cut == 0) cut = row_characters;
        rows.push_back(rest.substr(0, cut));
        rest = rest.substr(rest[cut] == ' ' ? cut + 1 : cut);
    }
    rows.push_back(rest);
    return rows;
}

// Until a key is pressed (one typed before does not count) or 30 s pass.
void show_in_window(const std::vector<std::string>& lines) {
    if (!graph_is_open()) return;
    set_rgb_palette(0, 0, 0, 0);
    set_rgb_palette(63, 63, 63, 63);
    set_palette(0, 0);
    set_palette(15, 63);
    set_fill_style(solid_fill, 0);
    bar(0, 0, get_max_x(), get_max_y());
    set_color(15);
    set_text_style(default_font, 0, glyph_size);
    set_text_justify(center_text, center_text);
    std::vector<std::string> rows;
    for (const std::string& line : lines)
        for (const std::string& row : rows_of(line)) rows.push_back(row);
    const int top = (get_max_y() + 1) / 2 - int(rows.size()) * row_height / 2 + row_height / 2;
    for (size_t i = 0; i < rows.size(); ++i) out_text_xy((get_max_x() + 1) / 2, top + int(i) * row_height, rows[i]);
    while (key_pressed()) read_key();
    const uint64_t start = clock_us();
    while (!key_pressed() && clock_us() - start < shown_at_most_us) {
    }
}

}  // namespace

void halt(int code) { backend_halt(code); }

void halt_with_message(const std::string& cp437_line, int code) {
    show_in_window({cp437_line});
    close_graph();
    console_write_line(cp437_line);
    halt(code);
}

void runtime_error_report(int code, const char* place) {
    const std::string line = "Runtime error " + std::to_string(code) + " at " + place;
    // A refusal (a symlink not followed, another file put in place of a
    // saved one) says so first.
    const char* refusal = code == io_access_denied ? file_refusal() : nullptr;
    show_in_window(refusal ? std::vector<std::string>{refusal, line} : std::vector<std::string>{line});
    close_graph();
    if (refusal) console_write_line(refusal);
    console_write_line(line);
    halt(code);
}

void set_cbreak(bool) {}
