// pptb-data norms [LAB_DIR | --database CONNINFO [--site NAME]] --out FILE
// [--group G] [--gender M|F] [--age A-B] [--from DATE] [--to DATE]
// [--name TEXT]: the sample of a lab, or of every site of a database (each
// person once, by the first visit that has each value) frozen in a new
// file, whole or absent.
#include "data/data_tool.h"
#include "data/lab_files.h"
#include "data/norm_file.h"
#include "data/norms_database.h"
#include "data/pg_link.h"
#include "data/register_values.h"
#include "data/repeated_visits.h"
#include "data/report.h"
#include "data/visit_list.h"
#include "lab/lab_name.h"
#include "lab/register_records.h"
#include "lab/visit_columns.h"
#include "pptb_version.h"

namespace {

// Returns the exit code 2 itself, so that a failed check can report and leave in one statement.
int norms_usage(std::ostream& err, const std::string& why) {
    err << "pptb-data: " << why << "\n" << "Try 'pptb-data --help'.\n";
    return 2;
}

// The length test comes first because the fixed positions after it need ten characters. This form
// is what lets passes compare days as text.
bool is_day(const std::string& s) {
    if (s.size() != 10 || s[4] != '-' || s[7] != '-') return false;
    for (size_t i : {0, 1, 2, 3, 5, 6, 8, 9}) {
        if (s[i] < '0' || s[i] > '9') return false;
    }
    return true;
}

// Takes "20-29" and "20-20" but not "29-20", "-29" or "20-". A second dash ends up in the upper
// part and is refused there as no digit. The limit of 7 characters just fits "100-255" and keeps
// the sums far from overflow. low and high may have been changed even when the result is false.
bool age_range(const std::string& text, int& low, int& high) {
    const size_t dash = text.find('-');
    if (dash == std::string::npos || dash == 0 || dash + 1 == text.size() || text.size() > 7) return false;
    auto number = [](const std::string& s, int& n) {
        n = 0;
        for (char c : s) {
            if (c < '0' || c > '9') return false;
            n = n * 10 + (c - '0');
        }
        return !s.empty() && n <= 255;
    };
    return number(text.substr(0, dash), low) && number(text.substr(dash + 1), high) && low <= high;
}

// The file's name without its folder and its last extension.
std::string stem_of(const std::string& path) {
    // Without a slash find_last_of gives npos, and npos + 1 wraps to 0, so the whole path is the
    // name. "a/b.tar.gz" gives "b.tar", and ".norms" stays whole because its dot is at position 0.
    std::string name = path.substr(path.find_last_of('/') + 1);
    const size_t dot = name.rfind('.');
    if (dot != std::string::npos && dot > 0) name.resize(dot);
    return name;
}

// The stored visits of the lab, as one site; `of_what` names it for the
// set's description. 0, or 2 when people.dat cannot be read.
int lab_visits(const std::string& lab, std::vector<site_visits>& sites, std::string& of_what, std::ostream& err) {
    const std::string people_path = lab_path(lab, "people.dat");
    std::string people;
    if (!read_input(people_path, people, err)) return 2;
    size_t left_over = 0;
    site_visits visits;
    visits.records = register_records(people, left_over);
    // Swapping with a temporary releases the file's bytes now that the records are read out of
    // them; clear() need not give the memory back.
    std::string().swap(people);
    if (left_over != 0) err << "pptb-data: " << people_path << ": a partial last record is left out\n";
    visit_list list;
    list.keep_begun = false;
    std::vector<std::string> warnings;
    std::string problem;
    if (!read_visit_list(lab, visits.records, list, warnings, problem)) {
        err << "pptb-data: " << lab_path(lab, visit_log_file) << ": cannot be read: " << problem
            << "; visits stored twice are found without it\n";
        // A visit log that can't be read is not fatal. The list is emptied so that nothing half
        // read from it reaches the visit ids.
        list = {};
    }
    for (const std::string& w : warnings) err << "pptb-data: " << lab_path(lab, visit_log_file) << ": " << w << "\n";
    visits.ids = record_visit_ids(list);
    const std::string named = lab_name(lab.empty() ? "." : lab);
    // Falls back from the lab's own name to the directory as given, then to "." when no directory
    // was given.
    visits.site = named.empty() ? (lab.empty() ? "." : lab) : named;
    of_what = " of the lab " + visits.site;
    sites.push_back(std::move(visits));
    return 0;
}

// The stored visits of every site of the database (of `site` alone when
// not empty); `of_what` names the sites and the database, never CONNINFO.
// 0; 2 a password in CONNINFO or no such site; 3 the database failed.
int database_visits(const std::string& conninfo, const std::string& site, std::vector<site_visits>& sites,
                    std::string& of_what, std::ostream& err) {
    const std::string bad = conninfo_problem(conninfo);
    if (!bad.empty()) {
        err << "pptb-data: " << bad << "\n";
        return 2;
    }
    database_read read;
    std::string problem;
    const int code = read_database_visits(conninfo, site, read, problem);
    if (code != 0) {
        err << "pptb-data: norms from the database stopped: " << problem << "; no norm set is written\n";
        return code;
    }
    // A site asked for by name is put in with no records, so that the description names it instead
    // of saying that the database holds no visits.
    if (read.sites.empty() && !site.empty()) read.sites.push_back({site, {}, {}});
    std::string names;
    for (const site_visits& s : read.sites) names += (names.empty() ? "" : ", ") + s.site;
    // Must be built before read.sites is moved away below. Sites A and B of database D give " of
    // the sites A, B of the database D (a person per site)".
    of_what = read.sites.empty() ? " of the database " + read.database + ", which holds no visits"
                                 : (read.sites.size() == 1 ? " of the site " : " of the sites ") + names +
                                       " of the database " + read.database + " (a person per site)";
    sites = std::move(read.sites);
    return 0;
}

}  // namespace

// Runs in stages: the arguments are read, then checked, then the visits are loaded, sampled,
// described and written. Every check of an option comes before the first read of a lab or
// database, and the output file is touched only at the end. Returns 0, 2 for a refused argument, a
// failed lab read or a failed write, or the code that database_visits gave.
int lab_norms(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
    std::string lab, out_path, name, group, gender, age, from, to, database, site;
    bool have_lab = false;
    struct option_t {
        const char* flag;
        std::string* value;
    };
    // The checks below address given by position in this table (2 is --group, 7 is --database, 8
    // is --site), so a new option belongs at the end, or those numbers must change too.
    const option_t options[] = {{"--out", &out_path}, {"--name", &name}, {"--group", &group},
                                {"--gender", &gender}, {"--age", &age},  {"--from", &from},
                                {"--to", &to},        {"--database", &database}, {"--site", &site}};
    std::vector<bool> given(std::size(options), false);
    for (size_t i = 0; i < args.size(); ++i) {
        size_t o = 0;
        while (o < std::size(options) && args[i] != options[o].flag) ++o;
        if (o < std::size(options)) {
            // The next argument is taken as the value whatever it looks like, so a value may begin
            // with a dash.
            if (i + 1 == args.size()) return norms_usage(err, args[i] + " needs a value");
            if (given[o]) return norms_usage(err, args[i] + " given twice");
            given[o] = true;
            *options[o].value = args[++i];
        } else if (args[i].size() > 1 && args[i][0] == '-') {
            return norms_usage(err, "unknown option '" + args[i] + "'");
        } else if (have_lab) {
            return norms_usage(err, "norms takes at most one lab directory");
        } else {
            lab = args[i];
            have_lab = true;
        }
    }
    if (out_path.empty()) return norms_usage(err, "norms needs --out FILE, the new norm set");
    if (given[7] && have_lab) return norms_usage(err, "norms takes a lab directory or --database, not both");
    if (given[8] && !given[7]) return norms_usage(err, "--site is for the sites of --database CONNINFO");
    // An empty site would otherwise mean every site of the database.
    if (given[8] && site.empty()) return norms_usage(err, "--site wants the name of a site");
    norm_filter filter;
    // passes compares the group with the text held in the records, so the option is brought into
    // that stored form first.
    if (given[2]) filter.group = stored_person_text(group);
    if (given[3]) {
        if (gender != "M" && gender != "F") return norms_usage(err, "--gender wants M or F, not '" + gender + "'");
        filter.gender = gender == "M" ? 1 : 0;
    }
    if (given[4] && !age_range(age, filter.age_low, filter.age_high)) {
        return norms_usage(err, "--age wants years A-B (20-29), not '" + age + "'");
    }
    filter.from = from;
    filter.to = to;
    // --from is the first day; a database is --database (its CONNINFO never printed).
    if (given[5] && !is_day(from) && (from.find('=') != std::string::npos || from.find("://") != std::string::npos)) {
        return norms_usage(err, "--from wants the first day YYYY-MM-DD; a database is read with --database CONNINFO");
    }
    if (given[5] && !is_day(from)) return norms_usage(err, "--from wants a day YYYY-MM-DD, not '" + from + "'");
    if (given[6] && !is_day(to)) return norms_usage(err, "--to wants a day YYYY-MM-DD, not '" + to + "'");
    // Tested after one_line, since a name made only of control characters would end up empty, and
    // parse_norm_file refuses a set without a name.
    if (given[1] && one_line(name).empty()) return norms_usage(err, "--name wants a name for the set");
    if (given[1] && live_sample_name(one_line(name))) {
        return norms_usage(err, "--name '" + name + "' is the name of a live sample (all, group, gender_age)");
    }

    std::vector<site_visits> sites;
    std::string of_what;
    const int code = given[7] ? database_visits(database, site, sites, of_what, err) : lab_visits(lab, sites, of_what, err);
    if (code != 0) return code;

    norm_sample sample;
    take_sites_sample(sites, filter, sample);
    sample.name = one_line(given[1] ? name : stem_of(out_path));
    // Reached only by a name taken from the output path, as a given one was checked above.
    // "all.txt" would give "all", which parse_norm_file refuses as a live sample's name, so the
    // set is called "norms".
    if (sample.name.empty() || live_sample_name(sample.name)) sample.name = "norms";
    sample.made = today_text();
    sample.version = PPTB_VERSION;
    std::string d = std::to_string(sample.people) + " people" + of_what + ", each by the first visit";
    if (given[2]) d += ", group " + filter.group;
    if (given[3]) d += std::string(", ") + (filter.gender == 1 ? "male" : "female");
    if (given[4]) d += ", aged " + std::to_string(filter.age_low) + "-" + std::to_string(filter.age_high);
    if (given[5]) d += ", visits from " + from;
    if (given[6]) d += ", visits to " + to;
    // The group, site and database names in d may hold control characters, and the parser refuses
    // a description that has any.
    sample.description = one_line(d);

    const std::string text = norm_file_text(sample);
    const int error = write_new_file(out_path, text);
    if (error != 0) {
        err << "pptb-data: " << out_path << ": the norm set is not written: " << new_file_error_text(error) << "\n";
        return 2;
    }
    out << out_path << ": the norm set '" << sample.name << "' of " << sample.people << " people\n";
    return 0;
}
