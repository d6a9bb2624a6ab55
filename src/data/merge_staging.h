// A merge's outputs land together: each is written whole into a staging
// directory of the merging process beside them (OUTDIR/.pptb-merge-HOST-
// PID-XXXXXXXX, 0700), then linked under its name, the logs first and the
// register last: the register's link is the merge's commit point. A killed
// merge leaves its staging directory behind; the next merge into that
// directory, or check, finds it by the rule of a new file of a gone process.
#pragma once

#include <string>
#include <vector>

#include "base/files.h"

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
// An output (`is_register` marks the commit point) written into the
// staging directory a piece at a time, so that
// the merge never holds it whole: a new file of the staging directory,
// given its staged name when it is closed whole.
struct staged_output {
    data_file file;
    std::string fresh;    // the new file's path while it is written
    std::string path;     // its staged path
    std::string pending;  // bytes not written yet
    int error = 0;        // the first failure of a write
};
// Begins the output `path` (in out_dir); 0 or the error number.
int merge_stage_open(merge_staging& s, const std::string& path, bool is_register, staged_output& o);
// Adds bytes at its end (written out once enough are pending).
void merge_stage_add(staged_output& o, const std::string& bytes);
// Writes the rest, flushes it and gives it its staged name; on failure the
// new file is removed. 0 or the error number (also of an earlier write).
int merge_stage_close(merge_staging& s, staged_output& o);
// An output given up (the merge failed while it was written).
void merge_stage_drop(staged_output& o);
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
