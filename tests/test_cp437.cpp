// Typed text into code page 437: every code point, the nearest letters, and
// UTF-8 that is not well formed.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/cp437.h"

namespace {

// The UTF-8 form of a code point, written out by the rules of the encoding.
std::string encode(char32_t c) {
    std::string s;
    if (c < 0x80) {
        s += static_cast<char>(c);
    } else if (c < 0x800) {
        s += static_cast<char>(0xC0 | (c >> 6));
        s += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        s += static_cast<char>(0xE0 | (c >> 12));
        s += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        s += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        s += static_cast<char>(0xF0 | (c >> 18));
        s += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
        s += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        s += static_cast<char>(0x80 | (c & 0x3F));
    }
    return s;
}

bool is_surrogate(char32_t c) { return c >= 0xD800 && c <= 0xDFFF; }

// The length of the character whose encoding begins at s[i], or 0 when no
// code point is encoded exactly so there: the bytes are read by the lead
// byte's length and must be the very encoding of the value they carry.
std::size_t encoded_length_at(const std::string& s, std::size_t i) {
    const auto lead = static_cast<unsigned char>(s[i]);
    const std::size_t length = lead < 0x80 ? 1 : lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC0 ? 2 : 0;
    if (length == 0 || s.size() - i < length) return 0;
    char32_t c = length == 1 ? lead : lead & (0x7F >> length);
    for (std::size_t k = 1; k < length; ++k) c = (c << 6) | (static_cast<unsigned char>(s[i + k]) & 0x3F);
    if (c > 0x10FFFF || is_surrogate(c) || encode(c) != s.substr(i, length)) return 0;
    return length;
}

// What typing the bytes should give: each exactly encoded character as it
// converts alone, every other byte left out.
std::string expected_of(const std::string& s) {
    std::string out;
    for (std::size_t i = 0; i < s.size();) {
        if (const std::size_t n = encoded_length_at(s, i)) {
            out += utf8_to_cp437(s.substr(i, n));
            i += n;
        } else {
            ++i;
        }
    }
    return out;
}

}  // namespace

TEST(cp437_text, round_trips_every_printable_byte_through_utf8) {
    for (int b = 32; b < 256; ++b) {
        std::string s(1, static_cast<char>(b));
        EXPECT_EQ(utf8_to_cp437(cp437_to_utf8(s)), s) << b;
    }
    EXPECT_EQ(cp437_to_utf8("M\x84lu"), "Mälu");
    EXPECT_EQ(utf8_to_cp437("Müller €"), "M\x81ller ");  // no byte for the euro sign
}

// Every code point gives at most one byte: its own where code page 437 has
// it, and what nearest_cp437 says otherwise. All of them up to U+2FFF (code
// page 437's own reach to U+266B), then every 61st and the ends of each plane.
TEST(cp437_text, every_code_point_gives_its_byte_its_nearest_or_nothing) {
    int wrong = 0;
    std::vector<char32_t> points;
    for (char32_t c = 1; c < 0x3000; ++c) points.push_back(c);
    for (char32_t c = 0x3000; c <= 0x10FFFF; c += 61) points.push_back(c);
    for (char32_t plane = 0; plane <= 0x10; ++plane) {
        points.push_back(plane << 16);
        points.push_back((plane << 16) | 0xFFFF);
    }
    for (const char32_t c : points) {
        if (is_surrogate(c)) continue;
        const std::string got = utf8_to_cp437(encode(c));
        const int own = c < 0x80 ? static_cast<int>(c) : unicode_to_cp437(c);
        const int want = own >= 0 ? own : nearest_cp437(c);
        const std::string expected = want >= 0 ? std::string(1, static_cast<char>(want)) : std::string();
        if (got != expected && ++wrong <= 10) ADD_FAILURE() << "U+" << std::hex << static_cast<unsigned>(c);
    }
    EXPECT_EQ(wrong, 0);
}

TEST(cp437_text, letters_that_code_page_437_lacks_become_their_nearest) {
    struct row {
        const char* utf8;
        const char* cp437;
    };
    const std::vector<row> rows = {
        {"õ", "\x93"},        {"Õ", "O"},        {"või", "v\x93i"},  // as the program's own Estonian
        {"š", "s"},           {"Š", "S"},        {"ž", "z"},         {"Ž", "Z"},
        {"ł", "l"},           {"Ł", "L"},        {"ą", "a"},         {"Ę", "E"},
        {"ő", "\x94"},        {"Ű", "\x9a"},     {"ǘ", "\x81"},      {"ș", "s"},
        {"ț", "t"},           {"ø", "o"},        {"Ø", "O"},         {"ð", "d"},
        {"ı", "i"},           {"œ", "o"},        {"ẞ", "\xe1"},      {"ệ", "\x88"},
        {"ü", "\x81"},        {"é", "\x82"},     {"ß", "\xe1"},      {"ä", "\x84"},
        {"’", "'"},           {"“”", "\"\""},    {"–", "-"},         {"´", "'"},
        {"Tõnu Šimkus", "T\x93nu Simkus"},
        // Neither letters with a nearest byte nor marks: left out.
        {"€", ""},            {"Ж", ""},         {"😀", ""},         {"þ", ""},
    };
    for (const row& r : rows) EXPECT_EQ(utf8_to_cp437(r.utf8), r.cp437) << r.utf8;
}

TEST(cp437_text, malformed_utf8_is_left_out_as_a_whole) {
    struct row {
        std::string utf8;
        std::string cp437;
        const char* what;
    };
    const std::vector<row> rows = {
        {"\xC1\x81", "", "overlong A"},
        {"\xC0\x80", "", "overlong NUL"},
        {"\xE0\x81\x81", "", "overlong A in three bytes"},
        {"\xE0\x9F\xBF", "", "overlong U+07FF"},
        {"\xF0\x80\x81\x81", "", "overlong A in four bytes"},
        {"\xF0\x8F\xBF\xBF", "", "overlong U+FFFF"},
        {"\xED\xA0\x80", "", "a surrogate"},
        {"\xF4\x90\x80\x80", "", "above U+10FFFF"},
        {"\xF5\x80\x80\x80", "", "lead byte F5"},
        {"\xFF", "", "byte FF"},
        {"\x80", "", "a stray continuation byte"},
        {"A\xC3", "A", "cut short at the end"},
        {"\xC3" "A", "A", "cut short by a letter"},
        {"\xE2\x82" "A", "A", "three bytes cut short by a letter"},
        {"\xE2\x82\xC3\xA9", "\x82", "cut short by a well-formed é"},
        {"\xC3\xA9\xC1\x81\xC3\xBC", "\x82\x81", "overlong between two letters"},
    };
    for (const row& r : rows) EXPECT_EQ(utf8_to_cp437(r.utf8), r.cp437) << r.what;
}

// All texts of two bytes, and texts of three and four bytes built from lead
// bytes and the bytes around the edges of the encoding's ranges (and a
// letter, a continuation byte and a lead byte last).
TEST(cp437_text, short_texts_convert_as_their_well_formed_characters) {
    int wrong = 0;
    const auto check = [&wrong](const std::string& s) {
        if (utf8_to_cp437(s) == expected_of(s)) return;
        if (++wrong <= 10) {
            std::string hex;
            for (unsigned char b : s) hex += " " + std::to_string(b);
            ADD_FAILURE() << "bytes" << hex;
        }
    };
    for (int a = 0; a < 256; ++a)
        for (int b = 0; b < 256; ++b) check({static_cast<char>(a), static_cast<char>(b)});
    const std::vector<int> edges = {0x00, 0x41, 0x7F, 0x80, 0x8F, 0x90, 0x9F, 0xA0, 0xA9,
                                    0xBF, 0xC0, 0xC2, 0xC3, 0xDF, 0xE0, 0xED, 0xF0, 0xF4, 0xF5, 0xFF};
    for (int a = 0xC0; a < 256; ++a)
        for (int b : edges)
            for (int c : edges) {
                check({static_cast<char>(a), static_cast<char>(b), static_cast<char>(c)});
                for (int d : {0x41, 0x80, 0xBF, 0xC3})
                    check({static_cast<char>(a), static_cast<char>(b), static_cast<char>(c), static_cast<char>(d)});
            }
    EXPECT_EQ(wrong, 0);
}
