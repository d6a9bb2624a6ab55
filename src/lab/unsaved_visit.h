// The files of rescued visits: a visit that could not be appended to
// people.dat is stored alone in a new file, waiting to be merged. Its name
// is people-unsaved-YYYYMMDD-HHMMSS-XXXXXXXX.dat: the local date and time
// of the rescue and eight random letters and digits, so that nobody can
// plant anything at the name beforehand. (Older rescues are named without
// the letters, or with -2, -3, ... before ".dat".)
//
// The rescue goes beside people.dat; when the lab cannot take it, into the
// state directory of the user, $XDG_STATE_HOME/pptb (by default
// ~/.local/state/pptb), with a file of the same name ending in ".lab" beside
// it that holds the lab directory's absolute path and a line end.
#pragma once

#include <string>
#include <vector>

constexpr const char* unsaved_visit_suffix = ".dat";
constexpr const char* unsaved_visit_lab_suffix = ".lab";

// people-unsaved-YYYYMMDD-HHMMSS-, the name before its random letters.
std::string unsaved_visit_stem(unsigned year, unsigned month, unsigned day, unsigned hour, unsigned minute,
                               unsigned second);
// Whether `name` (without a directory) is the name of a rescued visit.
bool is_unsaved_visit_name(const std::string& name);
// Whether `name` is the name of the kept trial rows of a visit that the
// log could not take (trials-unsaved-YYYYMMDD-HHMMSS-XXXXXXXX.csv, made
// by csv_log_keep_aside).
bool is_unsaved_trials_name(const std::string& name);

// The state directory of rescued visits; empty when the user has no home.
std::string rescue_state_dir();
// The rescued visits of the lab at `lab_path` (absolute, symlinks followed)
// in the state directory: the paths of their .dat files, in name order.
std::vector<std::string> rescued_outside_the_lab(const std::string& lab_path);
