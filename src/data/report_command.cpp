// pptb-data report [LAB_DIR] [--record N | --name NAME] [--norms FILE]
// [--csv] [--lab-name TEXT]: the arguments, the lab's files read, the page
// (or the standing's CSV) written.
#include "data/csv_stream.h"
#include "data/data_tool.h"
#include "data/lab_files.h"
#include "data/norm_file.h"
#include "data/report.h"
#include "lab/lab_name.h"
#include "lab/register_records.h"
#include "lab/trial_columns.h"
#include "lab/visit_columns.h"

namespace {

// 2 is the exit status for wrong arguments, and lab_report returns it for unreadable input too.
int report_usage(std::ostream& err, const std::string& why) {
    err << "pptb-data: " << why << "\n" << "Try 'pptb-data --help'.\n";
    return 2;
}

bool record_number(const std::string& text, size_t& number) {
    // Nine digits at most keep the value below 1,000,000,000, so the sum cannot overflow even a
    // 32-bit size_t. A sign, a space or a plain 0 is refused; 007 is accepted as 7.
    if (text.empty() || text.size() > 9) return false;
    number = 0;
    for (char c : text) {
        if (c < '0' || c > '9') return false;
        number = number * 10 + size_t(c - '0');
    }
    return number > 0;
}

}  // namespace

// Checks all the arguments before any file is opened, then reads the norm file, people.dat and the
// trial log in that order. Failure of the first two ends the run with 2; a missing or unreadable
// log is only reported, and the page is made without trials.
int lab_report(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
    std::string lab, record_text, name, norms_path, lab_name_text;
    bool have_lab = false, by_record = false, by_name = false, csv = false, have_norms = false, have_lab_name = false;
    for (size_t i = 0; i < args.size(); ++i) {
        if (args[i] == "--norms" || args[i] == "--lab-name") {
            // The next argument is taken as the value whatever it looks like, so --norms --csv
            // names a file called --csv.
            if (i + 1 == args.size()) return report_usage(err, args[i] + " needs a value");
            const bool norms = args[i] == "--norms";
            if (norms ? have_norms : have_lab_name) return report_usage(err, args[i] + " given twice");
            (norms ? have_norms : have_lab_name) = true;
            (norms ? norms_path : lab_name_text) = args[i + 1];
            ++i;
        } else if (args[i] == "--csv") {
            csv = true;
        } else if (args[i] == "--record" || args[i] == "--name") {
            if (i + 1 == args.size()) return report_usage(err, args[i] + " needs a value");
            // Refuses the two together and either one twice, as both flags are tested.
            if (by_record || by_name) return report_usage(err, "report takes one of --record and --name");
            const bool record = args[i] == "--record";
            (record ? by_record : by_name) = true;
            (record ? record_text : name) = args[i + 1];
            ++i;
        } else if (args[i].size() > 1 && args[i][0] == '-') {
            // A lone '-' is too short for this branch and is taken as the lab directory.
            return report_usage(err, "unknown option '" + args[i] + "'");
        } else if (have_lab) {
            return report_usage(err, "report takes at most one lab directory");
        } else {
            lab = args[i];
            have_lab = true;
        }
    }
    size_t number = 0;
    if (by_record && !record_number(record_text, number)) {
        return report_usage(err, "--record wants a record number from 1, not '" + record_text + "'");
    }
    // Without --record or --name the overview is written, which has no use for these options.
    if ((csv || have_norms || have_lab_name) && !by_record && !by_name) {
        return report_usage(err, "--csv, --norms and --lab-name are for the page of a visit (--record or --name)");
    }
    norm_sample frozen;
    if (have_norms) {
        std::string text, why;
        if (!read_input(norms_path, text, err)) return 2;
        if (!parse_norm_file(text, frozen, why)) {
            err << "pptb-data: " << norms_path << ": not a norm set that pptb-data norms wrote: " << why << "\n";
            return 2;
        }
    }

    const std::string people_path = lab_path(lab, "people.dat");
    std::string people;
    if (!read_input(people_path, people, err)) return 2;
    size_t left_over = 0;
    const std::vector<person_record> records = register_records(people, left_over);
    std::string().swap(people);  // the records hold it now
    if (left_over != 0) err << "pptb-data: " << people_path << ": a partial last record is left out\n";

    // k stays 0 for the overview, which does not use it.
    size_t k = 0;
    if (by_record) {
        // Records are counted from 1 on the command line and from 0 inside: with 5 records,
        // --record 5 becomes k = 4 and --record 6 is refused.
        if (number > records.size()) {
            err << "pptb-data: " << people_path << " has " << records.size() << " records, no record " << number
                << "\n";
            return 2;
        }
        k = number - 1;
    } else if (by_name) {
        const long found = latest_visit_of(records, name);
        if (found < 0) {
            err << "pptb-data: " << people_path << ": no visit of the name '" << name << "'\n";
            return 2;
        }
        k = size_t(found);
    }

    report_log log;
    const std::string log_path = lab_path(lab, trial_log_file);
    std::string problem;
    csv_stream trials;
    switch (csv_stream_of_file(trials, log_path, problem)) {
    case read_outcome::missing: log.problem = "the lab has no trials.csv"; break;
    case read_outcome::unreadable: log.problem = "trials.csv cannot be read: " + problem; break;
    case read_outcome::read: {
        std::vector<std::string> warnings;
        const bool one = by_record || by_name;
        std::vector<std::string> list_warnings;
        log.list.keep_begun = one;  // the overview shows no station
        // The visit list is read before the log because the join uses it. If that fails, whatever
        // was read is dropped and the join goes on with an empty list.
        if (!read_visit_list(lab, records, log.list, list_warnings, problem)) {
            err << "pptb-data: " << lab_path(lab, visit_log_file) << ": cannot be read: " << problem
                << "; trials are joined without it\n";
            log.list = {};
        }
        for (const std::string& w : list_warnings) err << "pptb-data: " << lab_path(lab, visit_log_file) << ": " << w << "\n";
        // The overview keeps a summary of each visit, not its trials.
        log.read = one ? log_visits(trials, records, log.list, long(k), log.visits, warnings, problem)
                       : log_visit_summaries(trials, records, log.list, log.summaries, log.first_day, log.unstored,
                                             warnings, problem);
        // log.read is false after a failed join, so the message below is printed and the overview
        // gives this reason.
        if (!log.read) log.problem = "trials.csv: " + problem;
        for (const std::string& w : warnings) err << "pptb-data: " << log_path << ": " << w << "\n";
        break;
    }
    }
    // Reached from every case of the switch, whether or not the file could be read.
    csv_stream_close(trials);
    if (!log.read) err << "pptb-data: " << log.problem << "; the report shows no trials\n";

    if (by_record || by_name) {
        // A name given on the command line goes before the lab's own.
        const std::string named = have_lab_name ? lab_name_from_text(lab_name_text) : lab_name(lab.empty() ? "." : lab);
        const visit_page page = visit_page_of(records, k, log, have_norms ? &frozen : nullptr, named, today_text());
        // Both outputs come from the same page facts, so the CSV's standing uses the same samples
        // as the HTML.
        if (csv) {
            out << standing_csv(page.rows);
        } else {
            out << visit_report_html(records, k, log, page);
        }
    } else {
        write_lab_report_html(records, log, lab.empty() ? "." : lab, out);
    }
    return 0;
}
