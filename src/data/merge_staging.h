// A merge's outputs land together: each is written whole into a staging
// directory of the merging process beside them (OUTDIR/.pptb-merge-HOST-
// PID-XXXXXXXX, 0700), then linked under its name, the logs first and the
// register last: the register's link is the merge's commit point. A killed
// merge leaves its staging directory behind; the next merge into that
// directory, or check, finds it by the rule of a new file of a gone process.
#pragma once

#include <string>
#include <vector>

// The stem of a staging directory's name.
constexpr const char* merge_staging_name = ".pptb-merge";

struct merge_staging {
    std::string dir;                  // the staging directory, empty before it is made
    std::vector<std::string> staged;  // the names in it
    std::vector<std::string> linked;  // the outputs linked under their names so far
};

// Makes the staging directory beside the outputs in `out_dir`. 0 or the
// error number.
int merge_stage_begin(merge_staging& s, const std::string& out_dir);
// Writes the whole bytes of the output `path` (in out_dir) into the staging
// directory; `is_register` marks the commit point. 0 or the error number.
int merge_stage_file(merge_staging& s, const std::string& path, const std::string& bytes, bool is_register);
// Links the staged output `path` under its name (never replacing anything)
// and, for the register, flushes the directory. 0, io_file_exists, or the
// error number.
int merge_stage_link(merge_staging& s, const std::string& path, bool is_register);
// After a failure: every output linked so far unlinked again (only while it
// is still the staged file), and the staging directory removed.
void merge_stage_abandon(merge_staging& s);
// After the commit: the staging directory removed (a failure here loses
// nothing; the next merge removes what is left).
void merge_stage_end(merge_staging& s);

// A staging directory in a lab left by a merge whose process is gone.
struct merge_leftover {
    std::string staging;        // its name in the directory
    std::string register_name;  // the register it was to write, empty when not staged yet
    bool committed = false;     // the register was linked in: only the staging directory is left
};
std::vector<merge_leftover> merge_leftovers(const std::string& dir);
// The leftovers of killed merges in `dir` cleaned up: what a merge that had
// not committed linked under its outputs' names is unlinked (only where it
// is still the staged file, never a file someone else put there), then
// each staging directory is removed.
void merge_clean_leftovers(const std::string& dir);
