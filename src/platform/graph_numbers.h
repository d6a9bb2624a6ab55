// The graphics library's numbers: the screen's size, the result codes, the
// fonts, justification and line styles. The library's calls are in graph.h.
#pragma once

#include "platform/picture.h"  // screen_width, screen_height

// Result codes of graph_result.
constexpr int gr_ok = 0;
constexpr int gr_no_init_graph = -1;
constexpr int gr_not_detected = -2;
constexpr int gr_file_not_found = -3;
constexpr int gr_invalid_driver = -4;
constexpr int gr_no_load_mem = -5;
constexpr int gr_no_scan_mem = -6;
constexpr int gr_no_flood_mem = -7;
constexpr int gr_font_not_found = -8;
constexpr int gr_no_font_mem = -9;
constexpr int gr_invalid_mode = -10;
constexpr int gr_error = -11;
constexpr int gr_io_error = -12;
constexpr int gr_invalid_font = -13;
constexpr int gr_invalid_font_num = -14;

// Text justification.
constexpr int left_text = 0;
constexpr int center_text = 1;
constexpr int right_text = 2;
constexpr int bottom_text = 0;
constexpr int top_text = 2;

// Fonts.
constexpr int default_font = 0;    // 8x8 bitmap, code page 437
constexpr int triplex_font = 1;    // stroked, built in
constexpr int small_font = 2;      // stroked, built in
constexpr int sans_serif_font = 3; // stroked, loaded from its file

// Line styles and thickness.
constexpr int solid_line = 0;
constexpr int norm_width = 1;
constexpr int thick_width = 3;

constexpr int solid_fill = 1;
constexpr int copy_put = 0;
