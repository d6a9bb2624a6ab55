// The command line of pptb-data.
#include "data/data_tool.h"
#include "data/push.h"

#include "pptb_install_dirs.h"
#include "pptb_version.h"

namespace {

// The pieces are joined into one string at compile time, so PPTB_DOC_DIR has to be a string
// literal. Nothing ties this text to the dispatch in data_tool: a command or option added there
// has to be described here by hand.
const char* const usage =
    "usage: pptb-data COMMAND [ARGUMENTS]\n"
    "\n"
    "The register tool of a pptb lab. Files are only read, except the new files\n"
    "that merge writes, what merge --into appends and the torn ends that repair\n"
    "cuts back.\n"
    "\n"
    "  csv [LAB_DIR|FILE]      the register (people.dat) as tidy CSV, one row per visit x\n"
    "                          test x setting; only the header in a lab with no visit yet\n"
    "  trials [LAB_DIR]        trials.csv with the record and visit number of each trial\n"
    "                          (exit 1 with findings: a damaged row, a visit without its trials)\n"
    "  check [LAB_DIR]         every file of a lab checked, a line per finding\n"
    "                          (exit 0 when clean, 1 with findings)\n"
    "  repair [LAB_DIR]        the torn last record of people.dat and the torn last row of\n"
    "                          trials.csv and visits.csv cut back, the bytes kept in a new\n"
    "                          file beside each (exit 1 when one could not be repaired)\n"
    "  merge [--keep-duplicates] OUT IN...\n"
    "                          registers and unsaved-visit files merged into the new file OUT,\n"
    "                          ordered by date, visit numbers counted again, a visit stored\n"
    "                          twice merged once; the trials.csv beside the inputs merged\n"
    "                          into a new trials.csv beside OUT\n"
    "  merge --into LAB FILE...\n"
    "                          rescued visits (people-unsaved-*.dat, or registers) appended\n"
    "                          to LAB/people.dat under the stations' lock, numbered as Table\n"
    "                          numbers them, a visit there already left out; the rows of\n"
    "                          trials-unsaved-*.csv appended to LAB/trials.csv\n"
    "  list [LAB_DIR|FILE]     the register (people.dat) as a table\n"
    "  report [LAB_DIR] [--record N | --name NAME] [--csv] [--norms FILE] [--lab-name TEXT]\n"
    "                          a visit's page to hand out (record N of people.dat, or the\n"
    "                          latest visit of NAME), or without either the lab's overview:\n"
    "                          one HTML page on standard output, for a browser or to print;\n"
    "                          --csv: the visit's standing as CSV; --norms FILE: compared\n"
    "                          with a frozen norm set; --lab-name: the lab's name on the page\n"
    "  norms [LAB_DIR] --out FILE [--group G] [--gender M|F] [--age A-B] [--from DATE]\n"
    "        [--to DATE] [--name TEXT]\n"
    "                          the lab's norm sample (each person once) frozen in a new file\n"
    "  norms --database CONNINFO [--site NAME] --out FILE [the same options]\n"
    "                          the sample of every site of a PostgreSQL database that push\n"
    "                          filled (or of site NAME), a person per site; --database, as\n"
    "                          --from is the first day (exit 3 when the database fails)\n"
    "  push [--init] LAB CONNINFO\n"
    "                          the lab's stored visits that the PostgreSQL database CONNINFO\n"
    "                          lacks sent to it, each visit once (--init: make its tables);\n"
    "                          the password from ~/.pgpass, never CONNINFO (exit 1 with a\n"
    "                          visit refused, 3 when the database fails)\n"
    "\n"
    "  --help                  this text\n"
    "  --version               the version\n"
    "\n"
    "LAB_DIR is the current directory when left out; FILE is a register such as people.dat.\n"
    "CSV goes to standard output (UTF-8, RFC 4180). The columns and every file of a lab:\n"
    "  " PPTB_DOC_DIR "/formats.md\n"
    "The checklist of a station: " PPTB_DOC_DIR "/lab.md\n"
    "Exit code 1: check or trials found something, or repair could not repair a file;\n"
    "2: bad arguments or a file that cannot be read.\n";

// Returns the exit code for bad arguments, so that a caller can report and leave in one return
// statement. The message goes to err, which keeps out for the CSV or HTML that a command writes.
int bad_arguments(std::ostream& err, const std::string& why) {
    err << "pptb-data: " << why << "\n" << "Try 'pptb-data --help'.\n";
    return 2;
}

}  // namespace

// Chooses the command from args[0], which is the command and not the program's name, and returns
// the exit code. The order of the checks matters: help and version first, then the commands that
// parse their own options, then the common option check, and last the commands that take plain
// names.
int data_tool(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
    // Has to come before args[0] is read, which an empty list does not have.
    if (args.empty()) return bad_arguments(err, "no command given");
    const std::string& command = args[0];
    const std::vector<std::string> rest(args.begin() + 1, args.end());
    bool help = false;
    // Help is looked for among all the arguments, so "report --help" prints the usage instead of
    // running the report. It wins even where the word stands in the place of an option's value.
    for (const std::string& a : args) help = help || a == "--help" || a == "-h";
    if (help || command == "help") {
        out << usage;
        return 0;
    }
    // Unlike help, this counts only as the first argument; whatever follows it is ignored.
    if (command == "--version") {
        out << "pptb-data " << PPTB_VERSION << "\n";
        return 0;
    }
    // These three get their arguments untouched because they have options of their own; after the
    // common check below, "report --csv" would end as an unknown option.
    if (command == "report") return lab_report(rest, out, err);
    if (command == "norms") return lab_norms(rest, out, err);
    if (command == "push") return push_lab(rest, out, err);
    // --into is recognised only directly after merge. Anywhere else, as in "merge
    // --keep-duplicates --into LAB FILE", it falls through to the option check and is refused.
    if (command == "merge" && !rest.empty() && rest[0] == "--into") {
        // The three are --into itself, the lab directory and one file.
        if (rest.size() < 3) return bad_arguments(err, "merge --into needs the lab directory and at least one file");
        return merge_into(rest[1], std::vector<std::string>(rest.begin() + 2, rest.end()), out, err);
    }
    // merge's one option.
    std::vector<std::string> files;
    bool keep_repeated = false;
    for (const std::string& a : rest) {
        // The option may stand anywhere among merge's arguments. For another command it stays in
        // the list and is refused below.
        if (command == "merge" && a == "--keep-duplicates") {
            keep_repeated = true;
        } else {
            files.push_back(a);
        }
    }
    for (const std::string& a : files) {
        // The length test lets a lone "-" through as a name and keeps a[0] from being read in an
        // empty argument. A file whose name begins with a dash can be given as "./-name".
        if (a.size() > 1 && a[0] == '-') return bad_arguments(err, "unknown option '" + a + "'");
    }
    // Shared by the commands with one optional argument. It counts rest, which for these commands
    // holds the same as files, since only merge takes an option out. run is a template parameter,
    // so each command's function can be passed as it is; it must return int like bad_arguments,
    // because the lambda's return type is deduced from both returns.
    auto at_most_one = [&](const char* what, const std::string& fallback, auto run) {
        if (rest.size() > 1) return bad_arguments(err, command + " takes at most one " + what);
        return run(rest.empty() ? fallback : rest[0], out, err);
    };
    if (command == "csv") return at_most_one("lab directory or register", "", register_csv);
    if (command == "list") return at_most_one("lab directory or register", "", register_list);
    if (command == "trials") return at_most_one("lab directory", "", trials_csv);
    if (command == "check") return at_most_one("lab directory", "", check_lab);
    if (command == "repair") return at_most_one("lab directory", "", repair_lab);
    if (command == "merge") {
        // files[0] is OUT, so two names are the least: one to write and one to read.
        if (files.size() < 2) return bad_arguments(err, "merge needs the new file OUT and at least one register");
        // Stops before merge_registers is called: "merge all.dat a.dat all.dat" ends here with
        // exit code 2.
        for (size_t i = 1; i < files.size(); ++i) {
            if (files[i] == files[0]) return bad_arguments(err, "OUT is also an input: " + files[0]);
        }
        return merge_registers(files[0], std::vector<std::string>(files.begin() + 1, files.end()), out, err,
                               keep_repeated);
    }
    // Reached only when no command matched. The option check came earlier, so "foo -x" is reported
    // as an unknown option and "foo x" as an unknown command.
    return bad_arguments(err, "unknown command '" + command + "'");
}
