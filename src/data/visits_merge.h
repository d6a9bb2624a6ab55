// The lists of visits (visits.csv) of the labs that a merge takes its
// registers from, as one list for the merged register.
#pragma once

#include <string>
#include <vector>

#include "data/merge_staging.h"
#include "lab/person_record.h"

// A record of an input register, by the input and its place there.
struct input_record {
    size_t input;
    size_t index;
};

// What the merge knows of each input's visits: per input, per record, its
// visit id (empty: none), from the visits.csv beside the input.
struct merge_visit_ids {
    std::vector<std::vector<std::string>> ids;
    // Per input, per record: the trial rows its visit ended with, as the
    // list that gave its id says (-1: not known).
    std::vector<std::vector<long>> trial_rows;
    std::vector<std::string> lists;      // the visits.csv files read, each directory once
    std::vector<long> register_of_list;  // per list: the input that is its lab's people.dat, -1 none
    std::vector<std::string> warnings;   // their findings, each with its file
};

// The ids of the inputs' records: a record of a lab's people.dat has the id
// its visits.csv stores it with; a rescued-visit file given as an input has
// the id of the visit rescued into it. False with `problem` when a list
// cannot be read.
bool read_merge_visit_ids(const std::vector<std::string>& inputs, const std::vector<std::vector<person_record>>& registers,
                          merge_visit_ids& visits, std::string& problem);

// The merged visits.csv: each visit once (unless `keep_repeated`), in the
// order of the lists, its stored row (and the rescued row of a rescued-
// visit file that was merged) with the record's new number and visit
// number, `merged` being the merged register and `merged_from` where each
// of its records came from. The stored rows of records left out go. Written
// out as the lists are read; the memory holds each visit's id as 16 bytes.
bool merged_visit_list(const merge_visit_ids& visits, const std::vector<input_record>& merged_from,
                       const std::vector<person_record>& merged, bool keep_repeated, staged_output& text,
                       std::string& problem);
