#include "platform/hershey.h"

// The .jhf format, one glyph record after another:
//   columns 0-4   glyph number (ignored), digits or blanks
//   columns 5-7   number of coordinate pairs, the left/right pair included
//   then the pairs, two characters each, a coordinate being the character
//   minus 'R'; the first pair is the glyph's left and right edge, " R" lifts
//   the pen. Long records may wrap onto the next lines.
namespace {

constexpr int coordinate_min = '!' - 'R';  // -49
constexpr int coordinate_max = '~' - 'R';  // 44

class reader {
public:
    explicit reader(std::string_view text) : text_(text) {}

    bool at_end() const { return pos_ >= text_.size(); }

    // Skips the line ends (and blank lines) before a record.
    void skip_line_ends() {
        while (!at_end() && (text_[pos_] == '\n' || text_[pos_] == '\r')) ++pos_;
    }

    // The next character of a record's data, line ends skipped.
    bool data_char(char& c) {
        skip_line_ends();
        if (at_end()) return false;
        c = text_[pos_++];
        return true;
    }

    // A right-aligned decimal field of `width` characters on the current line.
    bool number_field(int width, int& value, bool need_digit) {
        if (pos_ + static_cast<std::size_t>(width) > text_.size()) return false;
        value = 0;
        bool digits = false;
        for (int i = 0; i < width; ++i) {
            const char c = text_[pos_++];
            if (c >= '0' && c <= '9') {
                value = value * 10 + (c - '0');
                digits = true;
            } else if (c != ' ' || digits) {
                return false;
            }
        }
        return digits || !need_digit;
    }

    // After a record: trailing blanks, then a line end or the end of the text.
    bool end_of_record() {
        while (!at_end() && (text_[pos_] == ' ' || text_[pos_] == '\t')) ++pos_;
        return at_end() || text_[pos_] == '\n' || text_[pos_] == '\r';
    }

private:
    std::string_view text_;
    std::size_t pos_ = 0;
};

bool coordinate(char c, int& value) {
    value = c - 'R';
    return value >= coordinate_min && value <= coordinate_max;
}

}  // namespace

bool parse_hershey(std::string_view text, hershey_font& font) {
    if (text.empty() || text.size() > hershey_max_file_bytes) return false;
    font.points.clear();
    reader in(text);
    for (int g = 0; g < hershey_glyph_count; ++g) {
        in.skip_line_ends();
        int number = 0, pairs = 0;
        if (!in.number_field(5, number, false) || !in.number_field(3, pairs, true)) return false;
        if (pairs < 1) return false;

        char l = 0, r = 0;
        int left = 0, right = 0;
        if (!in.data_char(l) || !in.data_char(r)) return false;
        if (!coordinate(l, left) || !coordinate(r, right) || left > right) return false;

        hershey_glyph& glyph = font.glyphs[g];
        glyph.left = static_cast<int8_t>(left);
        glyph.right = static_cast<int8_t>(right);
        glyph.first = static_cast<uint32_t>(font.points.size());
        for (int p = 1; p < pairs; ++p) {
            char cx = 0, cy = 0;
            if (!in.data_char(cx) || !in.data_char(cy)) return false;
            if (cx == ' ' && cy == 'R') {
                font.points.push_back({hershey_pen_up, hershey_pen_up});
                continue;
            }
            int x = 0, y = 0;
            if (!coordinate(cx, x) || !coordinate(cy, y)) return false;
            font.points.push_back({static_cast<int8_t>(x), static_cast<int8_t>(y)});
        }
        glyph.count = static_cast<uint32_t>(font.points.size() - glyph.first);
        if (!in.end_of_record()) return false;
    }
    return true;
}
