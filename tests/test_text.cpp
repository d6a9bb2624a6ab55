// Text output: the glyphs of font 0, justification, sizes, the stroked fonts
// and the loading of font 3 from its file.
#include <algorithm>
#include <array>
#include <cmath>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "platform/font_places.h"
#include "platform/hershey.h"
#include "platform/screen.h"
#include "sim_fixture.h"
#include "platform/text.h"
#include "ui/graphics_start.h"

namespace {

// The ink of a drawing: its pixel count and bounding box.
struct ink {
    int pixels = 0;
    int left = screen_width, top = screen_height, right = -1, bottom = -1;
    int width() const { return right - left + 1; }
    int height() const { return bottom - top + 1; }
};

ink ink_on_screen() {
    ink k;
    for (int y = 0; y < screen_height; ++y) {
        for (int x = 0; x < screen_width; ++x) {
            if (!graph.pixels[y][x]) continue;
            ++k.pixels;
            k.left = std::min(k.left, x);
            k.right = std::max(k.right, x);
            k.top = std::min(k.top, y);
            k.bottom = std::max(k.bottom, y);
        }
    }
    return k;
}

std::vector<uint8_t> frame() {
    return std::vector<uint8_t>(&graph.pixels[0][0], &graph.pixels[0][0] + sizeof graph.pixels);
}

// Clears the screen and draws text in the given style in colour 15.
void draw(int font, int size, int horiz, int vert, int x, int y, const std::string& text) {
    clear_device();
    set_color(15);
    set_text_style(font, 0, size);
    set_text_justify(horiz, vert);
    out_text_xy(x, y, text);
}

std::string file_text(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void write_file(const std::string& path, const std::string& text) {
    std::ofstream(path, std::ios::binary) << text;
}

// The instruction lines of the tests, drawn in font 3 (0x18 is the arrow).
const std::vector<std::string> instruction_lines = {
    "You must press right or left \"shift\" (\x18) as fast as possible",
    "according to the four possible shades of the colour",
    "During the demo the correspondence of the left and the right SHIFT keys",
    "of the keyboard to the pitches of a tone presented has to be memorised.",
    "After the demonstration the test will start. During test the accuracy and",
    "speed of decision-making will be assessed.",
    "During the demo the correspondence of the left and the right SHIFT (\x18)",
    "keys of the keyboard to various speeds of the moving object shown",
    "has to be memorised. After the demonstration the test will start.",
    "During test the accuracy and speed of decision-making will be assessed.",
    "After the occurrence of each colour you have to",
    "simultaneously press the left and the right",
    "SHIFT (\x18) keys as quickly as possible.",
    "Don\xB4t press before the signal!",
    "To start the test press <Enter> - for exit <Esc>",
};

class text_test : public sim_test {
protected:
    // Opens the screen with `sans` as font 3's file in the current
    // directory (none when empty).
    void open_screen(const std::string& sans = {}) {
        if (!sans.empty()) write_file(sans_serif_font_file, sans);
        init_graphics();
    }
    std::string good_sans() const { return file_text(PPTB_SANS_FONT_FILE); }
};

}  // namespace

TEST_F(text_test, font_0_has_a_glyph_for_every_byte_but_the_blanks) {
    open_screen();
    for (int c = 0; c < 256; ++c) {
        draw(default_font, 0, left_text, top_text, 100, 100, std::string(1, char(c)));
        const ink k = ink_on_screen();
        if (c == 0x00 || c == 0x20 || c == 0xFF) {
            EXPECT_EQ(k.pixels, 0) << "byte " << c;
            continue;
        }
        ASSERT_GT(k.pixels, 0) << "byte " << c;
        EXPECT_GE(k.left, 100) << "byte " << c;
        EXPECT_GE(k.top, 100) << "byte " << c;
        EXPECT_LE(k.right, 107) << "byte " << c;
        EXPECT_LE(k.bottom, 107) << "byte " << c;
    }
}

TEST_F(text_test, font_0_glyphs_have_their_code_page_437_shapes) {
    open_screen();
    // Lit pixels per row and column of one glyph cell at (0, 0).
    auto profile = [](int c) {
        draw(default_font, 0, left_text, top_text, 0, 0, std::string(1, char(c)));
        std::array<int, 8> rows{}, cols{};
        for (int y = 0; y < 8; ++y)
            for (int x = 0; x < 8; ++x)
                if (graph.pixels[y][x]) ++rows[y], ++cols[x];
        return std::pair{rows, cols};
    };
    auto widest = [](const std::array<int, 8>& a) {
        return int(std::max_element(a.begin(), a.end()) - a.begin());
    };
    auto first_lit = [](const std::array<int, 8>& a) {
        return int(std::find_if(a.begin(), a.end(), [](int n) { return n > 0; }) - a.begin());
    };
    // Arrows and triangles: the head is the widest part, on the side they point to.
    EXPECT_LT(widest(profile(0x18).first), 3);   // up arrow
    EXPECT_GT(widest(profile(0x19).first), 3);   // down arrow
    EXPECT_GT(widest(profile(0x1A).second), 3);  // right arrow
    EXPECT_LT(widest(profile(0x1B).second), 3);  // left arrow
    EXPECT_LT(widest(profile(0x10).second), 3);  // right-pointing triangle: wide base on the left
    EXPECT_GT(widest(profile(0x11).second), 3);  // left-pointing triangle
    EXPECT_GT(widest(profile(0x1E).first), 3);   // up-pointing triangle: wide base at the bottom
    EXPECT_LT(widest(profile(0x1F).first), 3);   // down-pointing triangle
    EXPECT_NE(profile(0x10), profile(0x1A));     // a triangle is no arrow
    // Box drawing joins its neighbours: the lines reach the cell's edges.
    auto [h_rows, h_cols] = profile(0xC4);  // horizontal line
    EXPECT_EQ(std::count(h_cols.begin(), h_cols.end(), 0), 0);
    auto [v_rows, v_cols] = profile(0xB3);  // vertical line
    EXPECT_EQ(std::count(v_rows.begin(), v_rows.end(), 0), 0);
    auto [t_rows, t_cols] = profile(0xB4);  // vertical line with a branch to the left
    EXPECT_EQ(std::count(t_rows.begin(), t_rows.end(), 0), 0);
    EXPECT_GT(t_cols[0], 0);
    EXPECT_EQ(t_cols[7], 0);
    auto [full_rows, full_cols] = profile(0xDB);  // full block
    EXPECT_EQ(full_rows, (std::array<int, 8>{8, 8, 8, 8, 8, 8, 8, 8}));
    // Accented letters carry their accent above a letter: ink starts higher
    // than that of the plain letter.
    for (auto [accented, plain] : std::array<std::pair<int, int>, 6>{
             {{0x82, 'e'}, {0x84, 'a'}, {0x81, 'u'}, {0xA0, 'a'}, {0x94, 'o'}, {0xA4, 'n'}}}) {
        EXPECT_LT(first_lit(profile(accented).first), first_lit(profile(plain).first)) << accented;
    }
}

TEST_F(text_test, justification_places_the_text_box) {
    open_screen(good_sans());
    const std::string text = "Ab|g";
    for (int font : {default_font, triplex_font, small_font, sans_serif_font}) {
        set_text_style(font, 0, 0);
        const int w = text_width(text), h = text_height(text);
        if (font == default_font) {
            EXPECT_EQ(w, 32);
            EXPECT_EQ(h, 8);
        }
        for (int horiz : {left_text, center_text, right_text}) {
            for (int vert : {top_text, center_text, bottom_text}) {
                const int left = 320 - (horiz == center_text ? w / 2 : horiz == right_text ? w : 0);
                const int top = vert == top_text ? 240 : vert == center_text ? 240 - h / 2 : 240 - h + 1;
                draw(font, 0, left_text, top_text, left, top, text);
                const std::vector<uint8_t> expected = frame();
                draw(font, 0, horiz, vert, 320, 240, text);
                EXPECT_EQ(frame(), expected) << "font " << font << " justify " << horiz << "," << vert;
                if (font == default_font) {
                    const ink k = ink_on_screen();
                    EXPECT_GE(k.left, left);
                    EXPECT_LE(k.right, left + w - 1);
                    EXPECT_GE(k.top, top);
                    EXPECT_LE(k.bottom, top + h - 1);
                }
            }
        }
    }
}

TEST_F(text_test, bitmap_text_sits_in_title_bars_buttons_and_circles) {
    open_screen();
    // A window title centred at (x + w div 2, y + 8) inside its 16-px bar:
    // its 56 x 8 cells span x 262..317, y 84..91.
    draw(default_font, 0, center_text, center_text, 200 + 90, 80 + 8, "Warning");
    ink k = ink_on_screen();
    EXPECT_GE(k.left, 262);
    EXPECT_LE(k.right, 317);
    EXPECT_GE(k.top, 84);
    EXPECT_LE(k.bottom, 91);
    // The gender mark "*" at (287, 204), left/bottom, inside the circle of
    // radius 5 around (290, 200).
    draw(default_font, 0, left_text, bottom_text, 287, 204, "*");
    for (int y = 190; y < 215; ++y)
        for (int x = 280; x < 300; ++x)
            if (graph.pixels[y][x]) {
                EXPECT_LT(std::hypot(x - 290, y - 200), 5.0) << x << "," << y;
            }
    EXPECT_GT(ink_on_screen().pixels, 0);
}

TEST_F(text_test, size_n_scales_font_0_pixels_to_n_by_n) {
    open_screen();
    const std::string text = "Hi\x18\xB4";
    draw(default_font, 1, left_text, top_text, 10, 20, text);
    const std::vector<uint8_t> single = frame();
    const int single_pixels = ink_on_screen().pixels;
    for (int n : {2, 3}) {
        draw(default_font, n, left_text, top_text, 10, 20, text);
        EXPECT_EQ(text_width(text), 8 * n * 4);
        EXPECT_EQ(text_height(text), 8 * n);
        for (int y = 0; y < 8 * n; ++y)
            for (int x = 0; x < 32 * n; ++x)
                ASSERT_EQ(graph.pixels[20 + y][10 + x], single[(20 + y / n) * screen_width + 10 + x / n])
                    << "size " << n << " at " << x << "," << y;
        EXPECT_EQ(ink_on_screen().pixels, n * n * single_pixels);
    }
    // Size 0 acts as size 1.
    draw(default_font, 0, left_text, top_text, 10, 20, text);
    EXPECT_EQ(frame(), single);
}

TEST_F(text_test, triplex_and_small_are_built_in_and_fit_their_screens) {
    open_screen();  // no font file anywhere
    // Triplex headings are about 25 px high.
    draw(triplex_font, 0, center_text, top_text, 320, 20, "TESTING");
    const ink heading = ink_on_screen();
    EXPECT_NEAR(heading.height(), 25, 2);
    EXPECT_NEAR(text_height("TESTING"), 25, 2);
    EXPECT_EQ(heading.top, 20);
    // Size 4 equals size 0; size 8 doubles it.
    const int width_0 = text_width("Settings");
    set_text_style(triplex_font, 0, 4);
    EXPECT_EQ(text_width("Settings"), width_0);
    set_text_style(triplex_font, 0, 8);
    EXPECT_NEAR(text_height("S"), 2 * heading.height(), 2);

    // Small lines 10 px apart do not touch, descenders included.
    draw(small_font, 0, center_text, center_text, 320, 215, "Programmers: Jaggy Query");
    const ink small = ink_on_screen();
    EXPECT_LE(small.height(), 10);
    EXPECT_GE(small.height(), 8);
    // The results table's headings fit their columns: "Score /" at 110 before
    // "Time" at 160, and that "Time" before the column line at 188.
    set_text_style(small_font, 0, 0);
    EXPECT_LT(text_width("Score /"), 50);
    EXPECT_LT(text_width("Time"), 28);
    EXPECT_LE(text_height("Time"), 15);  // within the 20-px heading row at 95
}

TEST_F(text_test, sans_serif_lines_fit_the_instruction_screens) {
    open_screen(good_sans());
    set_text_style(sans_serif_font, 0, 0);
    ASSERT_EQ(text_height("A"), 11);  // stroked, not font 0
    int widest = 0;
    for (const std::string& line : instruction_lines) widest = std::max(widest, text_width(line));
    EXPECT_LT(widest, 640);
    EXPECT_GT(widest, 500);  // still a readable size
    for (const std::string& line : instruction_lines) {
        draw(sans_serif_font, 0, center_text, top_text, 320, 120, line);
        const ink k = ink_on_screen();
        EXPECT_GE(k.left, 0) << line;
        EXPECT_LE(k.right, 639) << line;
    }
    // Lines 15 px apart do not touch: ascenders, descenders and the arrow
    // take at most 15 rows (only brackets reach further).
    draw(sans_serif_font, 0, center_text, top_text, 320, 120, "SHIFT \x18 Hdlbkfgjpqy, decision-making;");
    EXPECT_LE(ink_on_screen().height(), 15);
    EXPECT_GE(ink_on_screen().height(), 13);
}

TEST_F(text_test, stroked_fonts_draw_other_bytes_as_stretched_font_0_glyphs) {
    open_screen(good_sans());
    for (int font : {triplex_font, small_font, sans_serif_font}) {
        set_text_style(font, 0, 0);
        const int h = text_height("x");
        for (int c : {0x18, 0x10, 0x7F, 0x81, 0x94, 0xA5, 0xB3, 0xDB}) {
            draw(font, 0, left_text, top_text, 100, 100, std::string(1, char(c)));
            const ink k = ink_on_screen();
            ASSERT_GT(k.pixels, 0) << "font " << font << " byte " << c;
            EXPECT_GE(k.top, 100);
            EXPECT_LE(k.bottom, 100 + h - 1);
            EXPECT_LE(k.right, 100 + text_width(std::string(1, char(c))) - 1);
        }
        // The full block fills the whole text box.
        draw(font, 0, left_text, top_text, 100, 100, "\xDB");
        EXPECT_EQ(ink_on_screen().height(), h) << "font " << font;
        // Blanks stay blank.
        draw(font, 0, left_text, top_text, 100, 100, std::string("\x00\x20\xFF", 3));
        EXPECT_EQ(ink_on_screen().pixels, 0) << "font " << font;
    }
}

// "Don\xB4t press before the signal!": in the stroked fonts 0xB4 is the
// acute accent the text means, a short stroke down to the left at the top
// of the capitals, spaced like an apostrophe; font 0 keeps the box-drawing
// piece of code page 437.
TEST_F(text_test, byte_b4_is_an_acute_accent_in_the_stroked_fonts) {
    open_screen(good_sans());
    for (int font : {triplex_font, small_font, sans_serif_font}) {
        SCOPED_TRACE(font);
        set_text_style(font, 0, 0);
        const int h = text_height("x");
        EXPECT_EQ(text_width("\xB4"), text_width("'"));
        EXPECT_EQ(text_width("Don\xB4t"), text_width("Don't"));
        draw(font, 0, left_text, top_text, 100, 100, "\xB4");
        const ink k = ink_on_screen();
        ASSERT_GT(k.pixels, 1);
        EXPECT_GE(k.top, 100);
        EXPECT_LE(k.bottom, 100 + h / 2);  // in the upper half of the box only
        EXPECT_LE(k.pixels, k.width() + k.height());  // one thin stroke
        EXPECT_GE(k.left, 100);
        EXPECT_LT(k.right, 100 + text_width("'"));
        // Down to the left: the top row's ink lies right of the bottom row's.
        int top_x = -1, bottom_x = screen_width;
        for (int x = k.left; x <= k.right; ++x) {
            if (graph.pixels[k.top][x]) top_x = std::max(top_x, x);
            if (graph.pixels[k.bottom][x]) bottom_x = std::min(bottom_x, x);
        }
        EXPECT_GT(top_x, bottom_x);
    }
    // Font 0: the vertical line with its branch to the left.
    draw(default_font, 0, left_text, top_text, 100, 100, "\xB4");
    EXPECT_EQ(ink_on_screen().height(), 8);
}

TEST_F(text_test, font_3_without_a_good_file_draws_as_font_0_at_size_1) {
    const std::string good = good_sans();
    std::string absurd = good;
    absurd[absurd.find('\n') + 12] = '\x7F';  // a coordinate out of range
    std::string unterminated_count = good;
    unterminated_count.replace(0, 8, "   12 99");  // more pairs than the record holds
    std::string huge;
    while (huge.size() <= hershey_max_file_bytes) huge += good;

    struct case_t {
        const char* what;
        std::string file;  // "" = no file
    };
    const std::vector<case_t> cases = {
        {"missing", ""},
        {"empty", std::string("\n")},
        {"truncated", good.substr(0, good.size() / 2)},
        {"garbage", std::string("\x89PNG\r\n\x1a\n\0\0\0\rIHDR garbage", 24)},
        {"absurd coordinates", absurd},
        {"wrong pair count", unterminated_count},
        {"huge", huge},
    };
    const std::string text = "Don\xB4t press (\x18)";
    for (const case_t& c : cases) {
        sim_start();
        std::filesystem::remove(sans_serif_font_file);
        open_screen(c.file);
        draw(default_font, 1, center_text, top_text, 320, 250, text);
        const std::vector<uint8_t> expected = frame();
        for (int size : {0, 1, 4}) {
            draw(sans_serif_font, size, center_text, top_text, 320, 250, text);
            EXPECT_EQ(frame(), expected) << c.what << " size " << size;
            EXPECT_EQ(text_width(text), 8 * int(text.size())) << c.what;
            EXPECT_EQ(text_height(text), 8) << c.what;
        }
    }
    EXPECT_FALSE(load_sans_serif_font("/nonexistent/directory"));
    EXPECT_FALSE(load_sans_serif_font(std::string(300, 'x')));
}

TEST_F(text_test, font_3_loads_from_the_directory_given_when_the_screen_opens) {
    std::filesystem::create_directory("bgi");
    write_file("bgi/sans.jhf", good_sans());
    EXPECT_FALSE(load_sans_serif_font(""));
    EXPECT_TRUE(load_sans_serif_font("bgi"));
    EXPECT_TRUE(load_sans_serif_font("bgi/"));
    set_text_style(sans_serif_font, 0, 0);
    EXPECT_EQ(text_height("A"), 11);
    // Back to the state before the screen opened: font 3 is gone.
    fonts_reset();
    EXPECT_EQ(text_height("A"), 8);

    // A good file in the current directory is used at start-up.
    open_screen(good_sans());
    draw(sans_serif_font, 0, left_text, top_text, 10, 10, "Wave");
    const std::vector<uint8_t> stroked = frame();
    draw(default_font, 1, left_text, top_text, 10, 10, "Wave");
    EXPECT_NE(frame(), stroked);
}
