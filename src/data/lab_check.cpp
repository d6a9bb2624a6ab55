// pptb-data check: every file of a lab looked at, a line per finding.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <map>
#include <unordered_set>

#include "data/csv_stream.h"
#include "data/data_tool.h"
#include "data/repeated_visits.h"
#include "data/trials_join.h"
#include "data/visit_list.h"
#include "data/lab_files.h"
#include "data/merge_staging.h"
#include "data/register_values.h"
#include "data/unsaved_trials.h"
#include "lab/csv_text.h"
#include "lab/export_block.h"
#include "lab/register_records.h"
#include "lab/same_visit.h"
#include "lab/setting_mean.h"
#include "lab/settings_records.h"
#include "lab/test_table.h"
#include "lab/trial_columns.h"
#include "lab/unsaved_visit.h"
#include "lab/visit_columns.h"
#include "base/directories.h"
#include "base/files.h"

namespace {

// Walks the files of a lab and turns whatever does not hold into one line of text per finding,
// without changing any file. The finders for the register, the settings and the export work on
// bytes already in memory, while the trial log is read through a stream; each returns its lines,
// and check_lab gathers them into one list that it prints at the end. The register is read first,
// because its records and the visit list are then used to check the trial log and to tell which
// rescued visits still wait for a merge. A file that cannot be read becomes a finding and the
// check goes on; only a lab whose names cannot be listed ends it early.
int days_in_month(unsigned year, unsigned month) {
    static const int days[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
    // The month must be 1..12 here, since it indexes the table unchecked. February gets 29 days in
    // a leap year: 2000 divides by 400 and is one, 2100 divides by 100 but not by 400 and is not.
    return month == 2 && leap ? 29 : days[month - 1];
}

// A stored mean is a whole number of the test's count units in seconds, as
// the tests compute it (setting_mean_seconds).
bool whole_units(const real6* stored, double units) {
    const double n = std::round(from_real6(*stored) * units);
    // The range is tested before the cast, because converting a double outside int32_t is
    // undefined. A mean of zero or below fails here as well.
    if (n < 1 || n > 2147483647.0) return false;
    const real6 expected = to_real6(count_seconds(static_cast<int32_t>(n), units));
    return std::memcmp(expected.bytes, stored->bytes, sizeof expected.bytes) == 0;
}

// Adds the findings on the scores and times of one record, each line starting with `at`. Settings
// not tested are passed over, so a partly filled record is no finding, but a record with no tested
// setting at all is.
void check_results(const person_record& r, const std::string& at, std::vector<std::string>& findings) {
    bool any = false;
    for (const test_facts& test : test_table) {
        const double units = test.unit->per_second;
        const char* unit = test.unit->name;
        for (int s = 1; s <= 3; ++s) {
            const setting_values v = setting_of(r, test.test, s);
            if (!v.tested) continue;
            any = true;
            const std::string where = at + test.log_name + " setting " + std::to_string(s) + ": ";
            if (v.discrimination) {
                // When each of twelve answers moves the score by one, up or down, the sum stays
                // even: 9 up and 3 down give 6. A negative odd score is caught too, as -3 % 2 is
                // -1, which is not 0.
                if (v.score < -12 || v.score > 12 || v.score % 2 != 0) {
                    findings.push_back(where + "score " + std::to_string(v.score) +
                                       " cannot come from twelve answers (-12..12, even)");
                }
                if (!whole_units(v.stored_time, units)) {
                    findings.push_back(where + "time " + seconds_text(v.time_s) +
                                       " s is not a positive whole number of " + unit);
                }
            } else {
                // Both times are judged separately, so one setting can give two findings. The
                // pointer itself tells left from right when the message is built.
                for (const real6* t : {v.stored_left, v.stored_right}) {
                    if (!whole_units(t, units)) {
                        findings.push_back(where + (t == v.stored_left ? "left" : "right") + " time " +
                                           seconds_text(from_real6(*t)) + " s is not a positive whole number of " +
                                           unit);
                    }
                }
            }
        }
    }
    if (!any) findings.push_back(at + "no results: every setting of every test is 0 (Table without a test)");
}

// Shared by the register and by rescued-visit files. `numbered` is true for the register alone: a
// rescued file holds visits taken out of their register, so counting names inside it says nothing
// about visit_no, and the hint to run repair does not apply to it. `ids` may be shorter than the
// records or empty.
std::vector<std::string> records_findings(const std::string& name, const std::string& bytes, bool numbered,
                                          const std::vector<std::string>& ids = {}) {
    std::vector<std::string> findings;
    size_t left_over = 0;
    const std::vector<person_record> records = register_records(bytes, left_over);
    std::map<std::string, int> visits_of_name;  // records of each name so far
    for (size_t k = 0; k < records.size(); ++k) {
        const person_record& r = records[k];
        const std::string at = name + " record " + std::to_string(k + 1) + " (" + utf8_text(r.name) + "): ";
        // This looks at the raw length byte, which can claim more characters than the field holds;
        // the name is shown and counted through utf8_text and counted_text instead.
        for (const auto& [what, text] : {std::pair{"name", &r.name}, std::pair{"group", &r.group}}) {
            if (text->length > person_text_max) {
                findings.push_back(at + what + " length byte " + std::to_string(text->length) + " (at most 25)");
            }
        }
        if (counted_length(r.name) == 0) findings.push_back(at + "empty name (Table never stores one)");
        if (r.gender > 1) findings.push_back(at + "gender " + std::to_string(r.gender) + " (1 male, 0 female)");
        if (r.age > 120) findings.push_back(at + "age " + std::to_string(r.age));
        // The order of these tests matters: the month is known to be 1..12 before days_in_month
        // uses it as an index. 30 February passes the first tests and is caught by the last one.
        if (r.year < 1980 || r.year > 2107 || r.month < 1 || r.month > 12 || r.day < 1 ||
            r.day > days_in_month(r.year, r.month)) {
            findings.push_back(at + "date " + date_text(r) + " is not a date");
        }
        // The count is raised before it is used, so the first record of a name is compared with
        // visit_number(1). This depends on the file's order, and a record with a wrong visit_no
        // still counts, so one bad number does not make the later ones look wrong.
        const int expected = visit_number(++visits_of_name[counted_text(r.name)]);
        if (numbered) {
            if (r.visit_no != expected) {
                findings.push_back(at + "visit_no " + std::to_string(r.visit_no) + ", but it is visit " +
                                   std::to_string(expected) + " of this name in the file");
            }
        }
        check_results(r, at, findings);
    }
    // Repeats are looked for over the whole file at once, after the checks of single records. A
    // negative entry means no repeat; otherwise it is the zero-based index of the matching record,
    // hence the + 1 in the message.
    const std::vector<long> repeated = repeated_visits(records, ids);
    for (size_t k = 0; k < records.size(); ++k) {
        if (repeated[k] < 0) continue;
        const bool by_id = k < ids.size() && !ids[k].empty();
        findings.push_back(name + " record " + std::to_string(k + 1) + " (" + utf8_text(records[k].name) + ", " +
                           date_text(records[k]) + "): the same visit as record " + std::to_string(repeated[k] + 1) +
                           (by_id ? " (its visit id)" : " (name, date and results)") +
                           ", stored twice; a merge leaves it out");
    }
    // Reported last and apart from the records, because the whole records before the torn end have
    // been checked as usual.
    if (left_over != 0) {
        findings.push_back(name + ": the last " + std::to_string(left_over) +
                           " bytes are not a whole " + std::to_string(person_record_bytes) +
                           "-byte record (a write was cut short); pptb stops with a "
                           "read error on this file" +
                           (numbered ? "; pptb-data repair LAB cuts it back, keeping the bytes" : ""));
    }
    return findings;
}


void level_findings(const std::string& at, const char* what, unsigned level, std::vector<std::string>& f) {
    if (level > setting_level_max) {
        f.push_back(at + what + " level " + std::to_string(level) + " (0.." + std::to_string(setting_level_max) + ")");
    }
}

// Each channel is judged alone, so a colour can give up to three findings, all with the same
// prefix.
void colour_findings(const std::string& at, unsigned red, unsigned green, unsigned blue, std::vector<std::string>& f) {
    level_findings(at, "red", red, f);
    level_findings(at, "green", green, f);
    level_findings(at, "blue", blue, f);
}

void tone_findings(const std::string& at, unsigned hz, std::vector<std::string>& f) {
    if (hz > tone_max_hz) f.push_back(at + std::to_string(hz) + " Hz (0.." + std::to_string(tone_max_hz) + ")");
    if (!tone_is_sounded(hz)) {
        f.push_back(at + std::to_string(hz) + " Hz is not sounded (" + std::to_string(silent_tone_max_hz) +
                    " Hz and below are silent)");
    }
}

// The findings of one setting (1..3) of a settings file's record.
void setting_findings(const std::string& name, int s, const uint8_t* record, std::vector<std::string>& f) {
    const std::string at = name + " setting " + std::to_string(s) + ": ";
    if (name == shade_settings_file) {
        shade_setting v;
        std::memcpy(&v, record, sizeof v);
        for (int k = 0; k < 4; ++k) {
            colour_findings(at + "shade " + std::to_string(k + 1) + " ", v.red[k], v.green[k], v.blue[k], f);
        }
    } else if (name == rt_colour_settings_file) {
        rt_colour_setting v;
        std::memcpy(&v, record, sizeof v);
        colour_findings(at, v.red, v.green, v.blue, f);
    } else if (name == pitch_settings_file) {
        pitch_setting v;
        std::memcpy(&v, record, sizeof v);
        for (int k = 0; k < 4; ++k) tone_findings(at + "tone " + std::to_string(k + 1) + ": ", v.frequency[k], f);
    } else if (name == rt_sound_settings_file) {
        rt_sound_setting v;
        std::memcpy(&v, record, sizeof v);
        tone_findings(at, v.frequency, f);
    } else if (name == speed_settings_file) {
        speed_setting v;
        std::memcpy(&v, record, sizeof v);
        colour_findings(at, v.red, v.green, v.blue, f);
        for (int k = 0; k < 4; ++k) {
            const unsigned d = v.step_delay[k];
            if (d > setting_level_max) {
                f.push_back(at + "speed " + std::to_string(k + 1) + " step delay " + std::to_string(d) + " ms (0.." +
                            std::to_string(setting_level_max) + ")");
            }
        }
    }
}

// How many records of an unsaved-visit file people.dat does not hold, as
// merge would tell: a file of the visit `rescued_id` by that id among the
// register's `ids`, other records as the same visit as a record without one.
size_t unmerged_visits(const std::string& unsaved, const std::string& people, const std::string& rescued_id,
                       const std::vector<std::string>& ids) {
    size_t left_over = 0;
    const std::vector<person_record> records = register_records(unsaved, left_over);
    // The id can speak for the file only when it holds a single record; with more records, it
    // would not be clear which one it belongs to, and they are compared by content instead.
    if (!rescued_id.empty() && records.size() == 1) {
        return std::find(ids.begin(), ids.end(), rescued_id) == ids.end() ? 1 : 0;
    }
    std::unordered_set<std::string> stored;
    const std::vector<person_record> in_people = register_records(people, left_over);
    for (size_t k = 0; k < in_people.size(); ++k) {
        // Only register records without an id go into the set. A rescued record that equals one
        // with an id is therefore still counted as waiting, since the id marks that one as a visit
        // of its own.
        if (k >= ids.size() || ids[k].empty()) stored.insert(visit_identity(in_people[k]));
    }
    size_t waiting = 0;
    // The comparison yields 0 or 1, so the sum is the number of records whose identity is not in
    // the set.
    for (const person_record& r : records) waiting += stored.count(visit_identity(r)) == 0;
    return waiting;
}

}  // namespace

std::vector<std::string> register_findings(const std::string& name, const std::string& bytes,
                                           const std::vector<std::string>& ids) {
    return records_findings(name, bytes, true, ids);
}

// Judges the file's size first and then each record that is there. A name with no known record
// size gives no findings, and that early return also keeps the size from being used as a divisor
// of zero below.
std::vector<std::string> settings_findings(const std::string& name, const std::string& bytes) {
    std::vector<std::string> f;
    const size_t size = settings_record_size(name.c_str());
    if (size == 0) return f;
    const std::string sized = std::to_string(size) + "-byte records";
    const settings_size_verdict v = settings_size_of(static_cast<long>(bytes.size()), static_cast<unsigned>(size));
    // Only one size finding is given, the first that fits. For a file that is too long, a whole
    // multiple is told as a number of records and the rest as bytes: with 10-byte records, 40
    // bytes read as 4 records, while 45 could only be told as bytes.
    if (v.cut_short) {
        f.push_back(name + ": " + std::to_string(bytes.size()) + " bytes, not whole " + sized +
                    "; pptb stops at start-up with a read error");
    } else if (v.records < settings_count) {
        f.push_back(name + ": only " + std::to_string(v.records) + " of 3 settings; the others are 0");
    } else if (v.extra && bytes.size() % size == 0) {
        f.push_back(name + ": " + std::to_string(bytes.size() / size) + " records; only the first 3 are used");
    } else if (v.extra) {
        f.push_back(name + ": " + std::to_string(bytes.size()) + " bytes, more than 3 " + sized +
                    "; only the first 3 are used");
    }
    for (int s = 0; s < v.records; ++s) {
        // The offset relies on settings_size_of counting only records that lie wholly within
        // `bytes`; with a larger count the loop would read past the end.
        const auto* record = reinterpret_cast<const uint8_t*>(bytes.data()) + size_t(s) * size;
        bool zero = true;
        for (size_t i = 0; i < size; ++i) zero = zero && record[i] == 0;
        // An all-zero record gets this one line instead of a finding for each of its values.
        if (zero) {
            f.push_back(name + " setting " + std::to_string(s + 1) + ": all zero (never set)");
        } else {
            setting_findings(name, s + 1, record, f);
        }
    }
    return f;
}

// Splits the export into lines and matches each against its place in a repeating block. It works
// by position alone, so one line too many or too few shifts everything after it.
std::vector<std::string> export_findings(const std::string& name, const std::string& bytes) {
    std::vector<std::string> f;
    // The end-of-file mark that pptb cuts off before it appends.
    const long window = end_mark_window_start(static_cast<long>(bytes.size()));
    const std::string text = bytes.substr(
        0, static_cast<size_t>(export_text_length(window, bytes.data() + window, bytes.size() - size_t(window))));
    if (text.empty()) return f;
    std::vector<std::string> lines;
    size_t start = 0;
    while (start < text.size()) {
        const size_t end = text.find("\r\n", start);
        if (end == std::string::npos) {
            lines.push_back(text.substr(start));
            // The unfinished line is kept in `lines` before the loop ends, so it is also matched
            // against its place in the block and counted there.
            f.push_back(name + " line " + std::to_string(lines.size()) + ": no line end (a block was cut short)");
            break;
        }
        lines.push_back(text.substr(start, end - start));
        start = end + 2;
    }
    for (size_t i = 0; i < lines.size(); ++i) {
        const size_t line = i % export_block_lines;  // 0 = "Name : "
        // The first line that does not fit ends the check, because later lines would be matched
        // against the wrong places and give a long run of false findings. The test for an
        // incomplete last block is then skipped as well.
        if (!export_line_fits(line, lines[i])) {
            f.push_back(name + " line " + std::to_string(i + 1) + ": not line " + std::to_string(line + 1) +
                        " of an export block; the blocks from here on cannot be told apart");
            return f;
        }
    }
    const size_t blocks_lines = export_block_lines;
    if (lines.size() % blocks_lines != 0) {
        const size_t first = lines.size() - lines.size() % blocks_lines + 1;
        f.push_back(name + ": the last block (from line " + std::to_string(first) + ") has only " +
                    std::to_string(lines.size() % blocks_lines) + " of its " + std::to_string(blocks_lines) +
                    " lines");
    }
    return f;
}

// Checks the log by itself: with no records and an empty visit list, it has no register to compare
// the log with.
std::vector<std::string> trials_findings(const std::string& name, const std::string& bytes) {
    if (bytes.empty()) return {};
    csv_stream in;
    csv_stream_of_text(in, bytes);
    return trials_findings(name, in, {}, visit_list{});
}

std::vector<std::string> trials_findings(const std::string& name, csv_stream& in,
                                         const std::vector<person_record>& records, const visit_list& list) {
    std::vector<std::string> f, warnings;
    std::string problem;
    size_t line = 0;
    std::vector<std::string> first;
    // One row is read just to tell an empty log from one with content. The stream is then rewound,
    // so that trial_log_findings starts at the header again. If either step fails, `problem` is
    // the only finding and the warnings gathered so far are dropped.
    if (next_csv_row(in, first, line, problem) == csv_next::end) return f;  // empty: a new lab's
    if (!csv_stream_rewind(in, problem) || !trial_log_findings(in, records, list, warnings, problem)) {
        f.push_back(name + ": " + problem);
        return f;
    }
    for (const std::string& w : warnings) f.push_back(name + " " + w);
    return f;
}

int check_lab(const std::string& lab_dir, std::ostream& out, std::ostream& err) {
    std::vector<std::string> names;
    std::string problem;
    const std::string shown = lab_dir.empty() ? "." : lab_dir;
    if (!lab_names(lab_dir, names, problem)) {
        err << "pptb-data: " << shown << ": cannot be read: " << problem << "\n";
        return 2;
    }
    std::vector<std::string> findings;
    // Reads one file of the lab; a file that cannot be read is a finding.
    auto read = [&](const std::string& name, std::string& bytes) {
        std::string why;
        switch (read_lab_file(name[0] == '/' ? name : lab_path(lab_dir, name), bytes, why)) {
        case read_outcome::read: return true;
        case read_outcome::missing: return false;
        case read_outcome::unreadable: findings.push_back(name + ": cannot be read: " + why); return false;
        }
        return false;
    };
    auto add = [&](const std::vector<std::string>& more) { findings.insert(findings.end(), more.begin(), more.end()); };

    // The register, and visits.csv with each record's visit.
    std::string bytes, people;
    const bool have_people = read(people_file, people);
    size_t left_over = 0;
    const std::vector<person_record> records = register_records(people, left_over);
    visit_list list;
    {
        std::vector<std::string> list_findings;
        std::string why;
        list.keep_begun = false;  // the names alone: no station is shown
        if (read_visit_list(lab_dir, records, list, list_findings, why)) {
            for (const std::string& f : list_findings) findings.push_back(std::string(visit_log_file) + " " + f);
        } else {
            findings.push_back(std::string(visit_log_file) + ": cannot be read: " + why);
        }
    }
    // This comes after read_visit_list, because the ids passed on are taken from the list it
    // fills. The register's findings are skipped when people.dat is absent, but the checks below
    // still run.
    if (have_people) add(register_findings(people_file, people, record_visit_ids(list)));
    // These files do not go through `read`, since here a missing file is a finding. Empty is told
    // apart before settings_findings, which would otherwise call it a file with 0 of 3 settings.
    for (const settings_file_layout& s : settings_file_layouts) {
        std::string why;
        const read_outcome o = read_lab_file(lab_path(lab_dir, s.name), bytes, why);
        if (o == read_outcome::missing) {
            findings.push_back(std::string(s.name) + ": missing; its test runs with every setting 0");
        } else if (o == read_outcome::unreadable) {
            findings.push_back(std::string(s.name) + ": cannot be read: " + why);
        } else if (bytes.empty()) {
            findings.push_back(std::string(s.name) + ": empty; its test runs with every setting 0");
        } else {
            add(settings_findings(s.name, bytes));
        }
    }
    if (read(export_file, bytes)) add(export_findings(export_file, bytes));
    {
        // The log is read as a stream instead of being loaded whole, and the stream is closed
        // after each of the three outcomes. The records and the visit list go along, so trials and
        // stored visits can be compared.
        std::string why;
        csv_stream log;
        switch (csv_stream_of_file(log, lab_path(lab_dir, trial_log_file), why)) {
        case read_outcome::read: add(trials_findings(trial_log_file, log, records, list)); break;
        case read_outcome::missing: break;
        case read_outcome::unreadable: findings.push_back(std::string(trial_log_file) + ": cannot be read: " + why); break;
        }
        csv_stream_close(log);
    }
    // Rescued visits beside people.dat, and those that the lab could not
    // take, in the user's state directory.
    std::vector<std::string> rescued;
    for (const std::string& name : names) {
        if (is_unsaved_visit_name(name)) rescued.push_back(name);
    }
    std::string lab;
    // If the path cannot be resolved, only the rescued files inside the lab are looked at. Those
    // inside are listed by bare name, and the ones added here by path.
    if (path_resolve(lab_dir.empty() ? "." : lab_dir.c_str(), lab) == 0) {
        for (const std::string& path : rescued_outside_the_lab(lab)) rescued.push_back(path);
    }
    for (const std::string& name : rescued) {
        if (!read(name, bytes)) continue;
        std::string rescued_id;
        for (const listed_visit& v : list.visits) {
            // An entry without a rescue file is excluded explicitly. With no match the id stays
            // empty, and unmerged_visits compares by content.
            if (!v.rescued_in.empty() && v.rescued_in == name) rescued_id = v.id;
        }
        const size_t waiting = unmerged_visits(bytes, people, rescued_id, record_visit_ids(list));
        if (waiting == 0) {
            findings.push_back(name + ": every visit in it is in people.dat already; the file can be removed");
        } else {
            findings.push_back(name + ": " + std::to_string(waiting) + (waiting == 1 ? " visit" : " visits") +
                               " not in people.dat, waiting to be merged (pptb-data merge --into " + shown + " " +
                               (lab_dir.empty() ? name : lab_path(lab_dir, name)) + ")");
        }
        add(records_findings(name, bytes, false));
    }

    // Trial rows kept beside the log when it could not take them.
    for (const std::string& name : names) {
        if (!is_unsaved_trials_name(name) || !read(name, bytes)) continue;
        const std::string header =
            csv_row(std::vector<std::string>(trial_columns, trial_columns + trial_column_count));
        // A file shorter than the header also differs here, because compare looks at no more bytes
        // than there are.
        if (bytes.compare(0, header.size(), header) != 0) {
            findings.push_back(name + ": not a trial log (its first line is not the header of " +
                               std::string(trial_log_file) + ")");
            continue;
        }
        data_file log;
        long size = 0;
        const std::string log_path = lab_path(lab_dir, trial_log_file);
        // A lab without a trials.csv is no error: the log stays unopened with size 0. The later
        // steps test both `error` and the descriptor, and the log is closed before any error is
        // reported, so `continue` leaves nothing open.
        int error = file_exists(log_path.c_str()) ? file_open_existing(log, log_path.c_str(), 1, file_access::read_only)
                                                  : 0;
        if (error == 0 && log.fd >= 0) error = file_try_size(log, size);
        std::vector<std::vector<std::string_view>> fresh;
        if (error == 0) error = rows_not_in_log(log, size, {bytes}, fresh);
        if (log.fd >= 0) (void)file_try_close(log);
        if (error != 0) {
            findings.push_back(name + ": cannot be compared with " + std::string(trial_log_file) + ": " +
                               io_error_text(error));
            continue;
        }
        // One text was passed in, so its new rows are in fresh[0]; only their number is used.
        const size_t waiting = fresh[0].size();
        if (waiting == 0) {
            findings.push_back(name + ": every trial row in it is in " + std::string(trial_log_file) +
                               " already; the file can be removed");
        } else {
            findings.push_back(name + ": " + std::to_string(waiting) + (waiting == 1 ? " trial row" : " trial rows") +
                               " that " + std::string(trial_log_file) + " could not take, waiting to be merged " +
                               "(pptb-data merge --into " + shown + " " + lab_path(lab_dir, name) + ")");
        }
    }

    // What a merge or a save that was killed half-way left in the lab.
    for (const merge_leftover& l : merge_leftovers(lab_dir.empty() ? "." : lab_dir)) {
        // A leftover without a register name is tested first, as the other two messages need that
        // name.
        if (l.register_name.empty()) {
            findings.push_back(l.staging + ": left by a merge that was cut short, with nothing in it to keep; "
                                           "it can be removed");
        } else if (l.committed) {
            findings.push_back(l.staging + ": left by a merge into " + l.register_name +
                               " that was done; running a merge into this directory again cleans it up");
        } else {
            findings.push_back(l.staging + ": a merge into " + l.register_name +
                               " was cut short; running it again cleans it up");
        }
    }
    for (const std::string& name : names) {
        const size_t at = name.find(".new-");
        // The name must have something before the mark, and the part passed on ends before the
        // dash: "people.dat.new-7" has the mark at 10, so the first 14 characters,
        // "people.dat.new", are used. Asking whether the process is gone keeps a save still under
        // way from being reported as removable.
        if (at != std::string::npos && at > 0 && left_by_gone_process(name, name.substr(0, at + 4))) {
            findings.push_back(name + ": the new file of a save that was cut short; it can be removed");
        }
    }

    // Findings are the result of the command and go to `out`, even those about unreadable files;
    // `err` is used only when the lab itself cannot be listed.
    for (const std::string& line : findings) out << line << "\n";
    if (findings.empty()) out << shown << ": no findings\n";
    return findings.empty() ? 0 : 1;
}
