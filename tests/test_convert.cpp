// Numbers to text and text to integers.
#include <gtest/gtest.h>

#include "base/convert.h"

// Checks number formatting and parsing against exact strings, since padding, sign and rounding all
// show in the text. The width is a minimum: short results are padded on the left, longer ones such
// as "-10" in width 2 are kept whole.
TEST(convert, integers_in_a_field) {
    EXPECT_EQ(int_to_text(8, 2), " 8");
    EXPECT_EQ(int_to_text(-4, 2), "-4");
    EXPECT_EQ(int_to_text(-10, 2), "-10");
    EXPECT_EQ(int_to_text(123), "123");
}

TEST(convert, reals_with_width_and_decimals) {
    EXPECT_EQ(real_to_text(0.528, 6, 3), " 0.528");
    EXPECT_EQ(real_to_text(12.345, 6, 3), "12.345");
    EXPECT_EQ(real_to_text(0.3, 6, 3), " 0.300");
    EXPECT_EQ(real_to_text(123.4567, 6, 3), "123.457");
    EXPECT_EQ(real_to_text(-0.25, 6, 3), "-0.250");
    // A negative value that rounds to zero is still negative; zero is not.
    EXPECT_EQ(real_to_text(-0.0001, 6, 3), "-0.000");
    EXPECT_EQ(real_to_text(-0.0004999, 6, 3), "-0.000");
    // Just past half of the last decimal, 0.0005, so it rounds away from zero.
    EXPECT_EQ(real_to_text(-0.0005001, 6, 3), "-0.001");
    EXPECT_EQ(real_to_text(-0.0, 6, 3), " 0.000");
    EXPECT_EQ(real_to_text(0.0, 6, 3), " 0.000");
    EXPECT_EQ(real_to_text(-0.4, 2, 0), "-0");
}

TEST(convert, text_to_integer_rules) {
    struct case_t { const char* text; bool ok; int32_t value; };
    // Leading spaces are accepted but trailing ones are not, and $ starts a hexadecimal number in
    // either case. INT32_MIN must parse although its magnitude exceeds INT32_MAX.
    const case_t cases[] = {
        {"12", true, 12},     {" 12", true, 12},   {"12 ", false, 0},  {"", false, 0},
        {"$1F", true, 31},    {"$1f", true, 31},   {"3x", false, 0},   {"300", true, 300},
        {"-1", true, -1},     {"+7", true, 7},     {"0", true, 0},     {"255", true, 255},
        {"-", false, 0},      {"$", false, 0},     {"  ", false, 0},   {"99999999999", false, 0},
        {"-2147483648", true, INT32_MIN},
    };
    for (const auto& c : cases) {
        int32_t v = -99;
        EXPECT_EQ(text_to_integer(c.text, v), c.ok) << '"' << c.text << '"';
        // On failure the content of v is left unchecked.
        if (c.ok) {
            EXPECT_EQ(v, c.value) << '"' << c.text << '"';
        }
    }
}
