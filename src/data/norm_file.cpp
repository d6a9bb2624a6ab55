/*
 * Turns a norm sample into line-based text and reads it back. The writer puts out the magic line,
 * five lines of words, a line for each filled list of values and a closing "end"; the parser walks
 * the same layout and stops at the first thing out of place. One filter for control characters
 * serves both directions: the writer strips them, and the parser refuses text that the filter
 * would change.
 */
#include "data/norm_file.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>

#include "data/report_standing.h"

namespace {

// With no format or precision given, std::to_chars writes the shortest text that reads back as the
// same double, so 0.1 stays "0.1". That takes at most 24 characters, well inside the buffer.
std::string number_text(double v) {
    char text[64];
    const auto end = std::to_chars(text, text + sizeof text, v).ptr;
    return std::string(text, end);
}

// The next field of `line` up to a space, taken off the front.
std::string_view field(std::string_view& line) {
    const size_t at = line.find(' ');
    const std::string_view f = line.substr(0, at);
    line = at == std::string_view::npos ? std::string_view{} : line.substr(at + 1);
    return f;
}

bool whole_number(std::string_view text, size_t& n) {
    // Twelve digits at most keep the sum below from overflowing a 64-bit size_t. An empty field is
    // refused here too, so a missing number never reads as 0.
    if (text.empty() || text.size() > 12) return false;
    n = 0;
    for (char c : text) {
        if (c < '0' || c > '9') return false;
        n = n * 10 + size_t(c - '0');
    }
    return true;
}

bool is_day(std::string_view s) {
    if (s.size() != 10 || s[4] != '-' || s[7] != '-') return false;
    for (size_t i : {0, 1, 2, 3, 5, 6, 8, 9}) {
        if (s[i] < '0' || s[i] > '9') return false;
    }
    return true;
}

}  // namespace

std::string one_line(std::string_view text) {
    std::string out;
    for (char c : text) {
        // The cast keeps the bytes of UTF-8 text from 0x80 up, which a signed char would make
        // negative and so drop. "a\nb" becomes "ab", so a name can't begin a line of its own in
        // the file.
        if (static_cast<unsigned char>(c) >= 0x20 && c != 0x7f) out += c;
    }
    return out;
}

std::string norm_file_text(const norm_sample& s) {
    std::string t = std::string(norm_file_magic) + "\n";
    t += "name " + one_line(s.name) + "\n";
    t += "description " + one_line(s.description) + "\n";
    t += "made " + one_line(s.made) + "\n";
    t += "version " + one_line(s.version) + "\n";
    t += "people " + std::to_string(s.people) + "\n";
    for (const test_facts& f : test_table) {
        for (int setting = 1; setting <= 3; ++setting) {
            for (int which = 0; which < 2; ++which) {
                const std::vector<double>& v = values_of(s.values, f.test, setting, which);
                // An empty list gets no line, because the parser refuses a count of 0.
                if (v.empty()) continue;
                t += std::string("values ") + f.log_name + " " + std::to_string(setting) + " " +
                     value_name(f.test, which) + " " + std::to_string(v.size());
                for (double x : v) t += " " + number_text(x);
                t += "\n";
            }
        }
    }
    return t + "end\n";
}

bool parse_norm_file(std::string_view text, norm_sample& s, std::string& problem) {
    // The check for a list given twice relies on every list starting empty. After a failure s may
    // be left partly filled.
    s = {};
    size_t line_no = 0;
    bool ended = false, have[5] = {};
    auto fail = [&](const std::string& why) {
        problem = (line_no ? "line " + std::to_string(line_no) + ": " : std::string()) + why;
        return false;
    };
    if (text.size() > norm_file_max_bytes) return fail("too big for a norm set");
    while (!text.empty()) {
        const size_t end = text.find('\n');
        // Each line needs its newline, the end line too, so a file cut in the middle of a line is
        // caught even where the rest of that line would parse.
        if (end == std::string_view::npos) {
            ++line_no;
            return fail("cut short (no end of line)");
        }
        std::string_view line = text.substr(0, end);
        text.remove_prefix(end + 1);
        ++line_no;
        if (ended) return fail("text after the end");
        if (line_no == 1) {
            if (line != norm_file_magic) return fail(std::string("not a norm set of this version (wants '") + norm_file_magic + "')");
            continue;
        }
        const std::string_view key = field(line);
        static const char* const words[5] = {"name", "description", "made", "version", "people"};
        const auto word = std::find_if(words, words + 5, [&](const char* w) { return key == w; });
        if (word != words + 5) {
            const size_t i = size_t(word - words);
            if (have[i]) return fail(std::string(*word) + " given twice");
            have[i] = true;
            if (one_line(line) != line) return fail(std::string(*word) + " holds a control character");
            if (i == 0) s.name = line;
            if (i == 1) s.description = line;
            if (i == 2) {
                if (!is_day(line)) return fail("made is not a day YYYY-MM-DD");
                s.made = line;
            }
            if (i == 3) s.version = line;
            if (i == 4 && !whole_number(line, s.people)) return fail("people is not a number");
            continue;
        }
        if (key == "end") {
            if (!line.empty()) return fail("end followed by text");
            ended = true;
            continue;
        }
        if (key != "values") return fail("unknown line '" + one_line(key.substr(0, 40)) + "'");
        const std::string test_name(field(line));
        const test_facts* f = test_named(test_name);
        if (!f) return fail("unknown test '" + one_line(test_name.substr(0, 40)) + "'");
        size_t setting = 0, n = 0;
        if (!whole_number(field(line), setting) || setting < 1 || setting > 3) return fail("setting is not 1, 2 or 3");
        const std::string_view measure = field(line);
        int which = -1;
        for (int w = 0; w < 2; ++w) {
            if (measure == value_name(f->test, w)) which = w;
        }
        if (which < 0) return fail("measure '" + one_line(measure.substr(0, 40)) + "' is not one of " + f->log_name);
        std::vector<double>& values = values_of(s.values, f->test, int(setting), which);
        // An accepted list holds at least one value, since n is 1 or more and must match the size,
        // so a list with values means an earlier line for it.
        if (!values.empty()) return fail(std::string(f->log_name) + " setting " + std::to_string(setting) + " " +
                                         std::string(measure) + " given twice");
        if (!whole_number(field(line), n) || n == 0) return fail("the count of values is not a number from 1");
        // Checked before the reserve, so that a huge count on a short line doesn't ask for that
        // much memory. n values need at least 2n - 1 characters: ten one-digit values take 19, and
        // 19 / 2 + 1 = 10 still passes.
        if (n > line.size() / 2 + 1) return fail("fewer values than the count says");
        values.reserve(n);
        while (!line.empty()) {
            const std::string_view cell = field(line);
            double x = 0;
            const auto [ptr, ec] = std::from_chars(cell.data(), cell.data() + cell.size(), x);
            // from_chars stops at the first character it can't use, so ptr must reach the end of
            // the cell or "1.5x" would pass as 1.5. It also reads "inf" and "nan", which isfinite
            // refuses.
            if (cell.empty() || ec != std::errc() || ptr != cell.data() + cell.size() || !std::isfinite(x)) {
                return fail("'" + one_line(cell.substr(0, 40)) + "' is not a number");
            }
            if (!values.empty() && x < values.back()) return fail("the values are not in ascending order");
            values.push_back(x);
        }
        if (values.size() != n) return fail(std::to_string(values.size()) + " values where the count says " + std::to_string(n));
    }
    if (line_no == 0) return fail("empty");
    line_no = 0;  // what is missing is of the whole file
    if (!ended) return fail("cut short (no end line)");
    for (size_t i = 0; i < 5; ++i) {
        // Must keep the order of the list in the loop above, whose positions set have[i].
        static const char* const words[5] = {"name", "description", "made", "version", "people"};
        if (!have[i]) return fail(std::string("no ") + words[i] + " line");
    }
    if (s.name.empty()) return fail("the set has no name");
    if (live_sample_name(s.name)) return fail("the set's name '" + s.name + "' is a live sample's");
    s.frozen = true;
    return true;
}
