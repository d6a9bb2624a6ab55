// pptb-data csv and list: the register as tidy CSV and as a table.
#include <algorithm>
#include <cstdio>

#include "base/directories.h"
#include "data/data_tool.h"
#include "data/lab_files.h"
#include "data/register_values.h"
#include "data/visit_list.h"
#include "lab/csv_text.h"
#include "lab/register_records.h"
#include "lab/test_table.h"

// Reads a register and writes it either as CSV, one row for each setting of each test of each
// visit, or as an aligned table with one line for each visit. Both commands find and read the
// register through register_input_of and read_register, then hand the records to a function that
// only builds text. The CSV also takes the visit id and station cells from the list of visits; the
// table does without that list. Results go to `out`, messages to `err`, and a failed read ends in
// 2 with nothing written to `out`.
std::string register_csv_text(const std::vector<person_record>& records, const visit_list& list) {
    std::vector<std::string> header = {"record", "visit_no", "name", "group", "age", "gender", "date", "test",
                                       "setting", "score", "time_s", "left_s", "right_s", "visit_id"};
    for (const std::string& c : station_column_names()) header.push_back(c);
    std::string text = csv_row(header);
    for (size_t k = 0; k < records.size(); ++k) {
        const person_record& r = records[k];
        // The cells that repeat on each of the visit's rows, made once.
        const std::vector<std::string> visit = {std::to_string(k + 1), std::to_string(r.visit_no),
                                                utf8_text(r.name),     utf8_text(r.group),
                                                std::to_string(r.age), gender_text(r.gender),
                                                date_text(r)};
        // The visit's id and the station it ran on (visits.csv).
        std::vector<std::string> station = {k < list.visit_of_record.size() && list.visit_of_record[k] >= 0
                                                ? list.visits[size_t(list.visit_of_record[k])].id
                                                : std::string()};
        for (const std::string& c : station_cells_of_record(list, k)) station.push_back(c);
        for (const test_facts& test : test_table) {
            for (int setting = 1; setting <= 3; ++setting) {
                const setting_values v = setting_of(r, test.test, setting);
                // The row follows the header: visit cells, test, setting, the four values, then
                // the id and station.
                std::vector<std::string> cells = visit;
                cells.push_back(test.log_name);
                cells.push_back(std::to_string(setting));
                // A setting fills score and time_s or left_s and right_s, never both pairs; an
                // untested one leaves all four empty but keeps its row.
                const bool d = v.tested && v.discrimination, t = v.tested && !v.discrimination;
                cells.push_back(d ? std::to_string(v.score) : "");
                cells.push_back(d ? seconds_text(v.time_s) : "");
                cells.push_back(t ? seconds_text(v.left_s) : "");
                cells.push_back(t ? seconds_text(v.right_s) : "");
                cells.insert(cells.end(), station.begin(), station.end());
                text += csv_row(cells);
            }
        }
    }
    return text;
}

std::string register_csv_text(const std::vector<person_record>& records) {
    // The empty list leaves each visit_id cell empty; the header is the same as with a list.
    return register_csv_text(records, visit_list{});
}

namespace {

// The register that csv and list read: a lab directory's people.dat
// (none yet in a new lab, which is an empty register), or the file named.
// The current directory's when `given` is empty.
struct register_input {
    std::string path;
    // Tells read_register whether a missing file is an empty register or an error.
    bool of_lab = false;
};

register_input register_input_of(const std::string& given) {
    // A path that is not an existing directory counts as a file, so a mistyped lab directory is
    // reported as a missing file and not shown as an empty lab.
    if (given.empty() || directory_exists(given.c_str())) return {lab_path(given, people_file), true};
    return {given, false};
}

// Reads a register for csv and list; 0, or 2 with a message.
int read_register(const register_input& input, std::vector<person_record>& records, std::ostream& err) {
    std::string bytes, problem;
    switch (read_lab_file(input.path, bytes, problem)) {
    case read_outcome::read: break;
    case read_outcome::missing:
        // `records` is left as it came, so callers pass an empty vector.
        if (input.of_lab) return 0;  // no visit stored yet
        err << "pptb-data: " << input.path << ": no such file\n";
        return 2;
    case read_outcome::unreadable:
        err << "pptb-data: " << input.path << ": cannot be read: " << problem << "\n";
        return 2;
    }
    size_t left_over = 0;
    records = register_records(bytes, left_over);
    // Only a warning: the whole records before the torn end are still shown and the result is 0.
    if (left_over != 0) {
        err << "pptb-data: " << input.path << ": the last " << left_over
            << " bytes are not a whole record and are left out (pptb-data check tells more)\n";
    }
    return 0;
}

// Pads to `width` characters; a code page 437 text counts its bytes.
std::string padded(const std::string& utf8, size_t characters, size_t width, bool right = false) {
    // `characters` comes from the caller because utf8.size() counts bytes: an accented letter is
    // one character but two bytes in UTF-8. A text wider than `width` is not cut, and the test
    // keeps the unsigned subtraction from wrapping round to a huge count.
    const std::string blanks(characters < width ? width - characters : 0, ' ');
    return right ? blanks + utf8 : utf8 + blanks;
}

}  // namespace

int register_csv(const std::string& given, std::ostream& out, std::ostream& err) {
    const register_input input = register_input_of(given);
    const std::string& people_path = input.path;
    std::vector<person_record> records;
    // The records come first, since the list of visits is read against them.
    if (read_register(input, records, err) != 0) return 2;
    visit_list list;
    std::vector<std::string> warnings;
    std::string problem;
    const std::string list_path = visit_list_of_register(people_path);
    // Stops here rather than write rows with empty ids and stations, which would look like visits
    // that have none.
    if (!read_visit_list_file(list_path, records, list, warnings, problem)) {
        err << "pptb-data: " << list_path << ": cannot be read: " << problem << "\n";
        return 2;
    }
    // Warnings go to `err`, so `out` holds nothing but CSV when it is sent to a file.
    for (const std::string& w : warnings) err << "pptb-data: " << list_path << ": " << w << "\n";
    out << register_csv_text(records, list);
    return 0;
}

std::string register_table_text(const std::vector<person_record>& records) {
    // Widths: the longest name and group, at least their headings.
    size_t name_w = 4, group_w = 5;
    for (const person_record& r : records) {
        // Measured by counted_length, the same count that the rows pass to padded; the length of
        // the UTF-8 text would make the column too wide for accented names.
        name_w = std::max<size_t>(name_w, size_t(counted_length(r.name)));
        group_w = std::max<size_t>(group_w, size_t(counted_length(r.group)));
    }
    // The widths 6, 5, 3, 6 and 10 appear again in the rows below and must change together with
    // them. A longer value pushes the rest of its line to the right.
    std::string text = padded("record", 6, 6, true) + "  " + padded("visit", 5, 5, true) + "  " +
                       padded("name", 4, name_w) + "  " + padded("group", 5, group_w) + "  " + "age" + "  " +
                       padded("gender", 6, 6) + "  " + padded("date", 4, 10) + "  tests\n";
    for (size_t k = 0; k < records.size(); ++k) {
        const person_record& r = records[k];
        std::string tests;
        for (const test_facts& test : test_table) {
            int done = 0;
            // Counts the tested settings of the three. With two done the test shows as its name
            // and (2/3), with three as the bare name, with none it is skipped.
            for (int s = 1; s <= 3; ++s) done += setting_of(r, test.test, s).tested;
            if (done == 0) continue;
            if (!tests.empty()) tests += ' ';
            tests += test.log_name;
            if (done < 3) {
                tests += '(';
                tests += std::to_string(done);
                tests += "/3)";
            }
        }
        const std::string record = std::to_string(k + 1), visit = std::to_string(r.visit_no);
        const std::string age = std::to_string(r.age), gender = gender_text(r.gender);
        // Numbers are set to the right, texts to the left. A visit with no tested setting gets "-"
        // in the last column.
        text += padded(record, record.size(), 6, true) + "  " + padded(visit, visit.size(), 5, true) + "  " +
                padded(utf8_text(r.name), size_t(counted_length(r.name)), name_w) + "  " +
                padded(utf8_text(r.group), size_t(counted_length(r.group)), group_w) + "  " +
                padded(age, age.size(), 3, true) + "  " + padded(gender, gender.size(), 6) + "  " +
                padded(date_text(r), date_text(r).size(), 10) + "  " + (tests.empty() ? "-" : tests) + "\n";
    }
    return text;
}

// The list of visits is not read here, so one that cannot be read stops the CSV but not this
// table. An empty register gives the heading line alone.
int register_list(const std::string& given, std::ostream& out, std::ostream& err) {
    std::vector<person_record> records;
    if (read_register(register_input_of(given), records, err) != 0) return 2;
    out << register_table_text(records);
    return 0;
}
