// The trial logs of several stations as one: one header, every row whole,
// the visits present in an earlier log left out unless kept.
#pragma once

#include <string>
#include <vector>

#include "data/merge_staging.h"

// The logs at `paths` merged into `merged` (rows of each log in order, the
// logs in the order given), written out as they are read: the memory holds
// a small fixed-size hash of each visit's key, not the rows. A repeated header, a row of the wrong number of
// cells or a last line without its line end is left out and named in
// `warnings`; so is each visit already taken from an earlier log, unless
// `keep_repeated`. False with `problem` when a log cannot be read or does
// not begin with the log's header.
bool merge_trial_logs(const std::vector<std::string>& paths, bool keep_repeated, staged_output& merged,
                      std::vector<std::string>& warnings, std::string& problem);
