// Build-time generator of a built-in stroked font (fonts 1 and 2) from a
// Hershey .jhf file, parsed by the same code that loads font 3 at run time.
//
//   stroked_font OUTPUT.cpp VARIABLE FONT.jhf
//
// Writes the glyph and point tables and `const hershey_font_view VARIABLE`.
// A file that does not parse fails the build.
#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>

#include "platform/hershey.h"

int main(int argc, char** argv) {
    if (argc != 4) {
        std::fprintf(stderr, "usage: stroked_font OUTPUT.cpp VARIABLE FONT.jhf\n");
        return 2;
    }
    const std::string output = argv[1], variable = argv[2], input = argv[3];
    std::ifstream in(input, std::ios::binary);
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    hershey_font font;
    if (!in || !parse_hershey(text, font)) {
        std::fprintf(stderr, "stroked_font: %s is missing or not a Hershey font\n", input.c_str());
        return 1;
    }

    std::string out = "// Generated at build time from " + input + "; do not edit.\n"
                      "#include \"platform/font_data.h\"\n\n"
                      "namespace {\n\n"
                      "const hershey_point points[] = {\n";
    char item[64];
    for (std::size_t i = 0; i < font.points.size(); ++i) {
        std::snprintf(item, sizeof item, "{%d, %d},", font.points[i].x, font.points[i].y);
        out += (i % 8 == 0 ? "    " : " ");
        out += item;
        if (i % 8 == 7 || i + 1 == font.points.size()) out += '\n';
    }
    if (font.points.empty()) out += "    {0, 0},\n";
    out += "};\n\nconst hershey_glyph glyphs[hershey_glyph_count] = {\n";
    for (int g = 0; g < hershey_glyph_count; ++g) {
        const hershey_glyph& h = font.glyphs[g];
        std::snprintf(item, sizeof item, "    {%d, %d, %u, %u},  // '%c'\n", h.left, h.right,
                      unsigned(h.first), unsigned(h.count), char(hershey_first_char + g));
        out += item;
    }
    out += "};\n\n}  // namespace\n\n"
           "const hershey_font_view " + variable + " = {glyphs, points, " +
           std::to_string(font.points.size()) + "};\n";

    std::ofstream file(output, std::ios::binary);
    file << out;
    if (!file) {
        std::fprintf(stderr, "stroked_font: cannot write %s\n", output.c_str());
        return 1;
    }
    return 0;
}
