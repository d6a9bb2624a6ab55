// pptb-data, the register tool of a lab: the register and the trial log as
// tidy CSV, a check of every file of a lab, the repair of a torn append, the
// merge of registers, and the register as a table for a terminal. Each
// command writes its result to `out` and its messages to `err`, and returns
// the exit code: 0 done (or a clean check), 1 a check with findings (or a
// repair that failed), 2 bad arguments or unreadable input.
#pragma once

#include <ostream>
#include <string>
#include <vector>

#include "lab/person_record.h"

// The whole program: the arguments after the program's name.
int data_tool(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);

// The register of a lab directory (its people.dat; a lab with no visit yet
// has an empty one) or of a register file; the current directory's when
// `lab_dir_or_file` is empty.
int register_csv(const std::string& lab_dir_or_file, std::ostream& out, std::ostream& err);
int register_list(const std::string& lab_dir_or_file, std::ostream& out, std::ostream& err);
int trials_csv(const std::string& lab_dir, std::ostream& out, std::ostream& err);
int check_lab(const std::string& lab_dir, std::ostream& out, std::ostream& err);
// repair [LAB_DIR]: under the stations' lock, the torn last record of
// people.dat and the torn last row of trials.csv and visits.csv cut back to
// the last whole one, the cut bytes kept in a new file beside each; a line
// per file repaired. 0 done or nothing to do, 1 something could not be
// repaired, 2 the lab cannot be read.
int repair_lab(const std::string& lab_dir, std::ostream& out, std::ostream& err);
// report [LAB_DIR] [--record N | --name NAME]: the page of a visit, or the
// lab's overview, as HTML.
int lab_report(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);
// norms [LAB_DIR] --out FILE [filters]: the lab's sample frozen in a new
// norm set for report --norms (norm_file.h).
int lab_norms(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);
// merge: also the trials.csv beside each input into a new trials.csv beside
// OUT; visits stored twice are merged once unless `keep_repeated`.
int merge_registers(const std::string& out_path, const std::vector<std::string>& inputs, std::ostream& out,
                    std::ostream& err, bool keep_repeated = false);
// merge --into LAB FILE...: the visits of rescued-visit files and registers
// appended to LAB's people.dat under the stations' lock (those there already
// left out), each with its stored row in visits.csv; trials-unsaved files'
// rows appended to trials.csv. 0 done, 2 bad or unreadable input, a damaged
// lab file or a failed write (then nothing of the visits is added).
int merge_into(const std::string& lab_dir, const std::vector<std::string>& files, std::ostream& out,
               std::ostream& err);

// ---- the same on bytes in memory (the commands and the fuzz targets) ----

// One row per visit x test x setting, with the header.
struct visit_list;
// With `list`, each record's visit id and the station's cells of its visit.
std::string register_csv_text(const std::vector<person_record>& records, const visit_list& list);
std::string register_csv_text(const std::vector<person_record>& records);
// The aligned table of `list`.
std::string register_table_text(const std::vector<person_record>& records);

// trials.csv with `record` and `visit_no` in front; rows that cannot be
// used are left out and named in `warnings`. False with `problem` when the
// text is not CSV with the log's header.
bool joined_trials_text(const std::string& trials, const std::vector<person_record>& records, std::string& joined,
                        std::vector<std::string>& warnings, std::string& problem);

// The findings of `check` for one file's bytes, a line each, every line
// starting with `name`. `ids`: the visit id of each record of the register
// (visits.csv), for the visits stored twice.
std::vector<std::string> register_findings(const std::string& name, const std::string& bytes,
                                           const std::vector<std::string>& ids = {});
std::vector<std::string> settings_findings(const std::string& name, const std::string& bytes);
std::vector<std::string> export_findings(const std::string& name, const std::string& bytes);
std::vector<std::string> trials_findings(const std::string& name, const std::string& bytes);
// The same from a stream, with the visits of `records` whose trials the
// log lacks and the visits of the log never stored (by visits.csv's `list`).
struct csv_stream;
struct visit_list;
std::vector<std::string> trials_findings(const std::string& name, csv_stream& in,
                                         const std::vector<person_record>& records, const visit_list& list);

// The records of all inputs ordered by date, each input's order kept within
// a day (inputs in the order given), visit numbers counted again as
// append_visit counts them.
std::vector<person_record> merged_records(const std::vector<std::vector<person_record>>& inputs);
