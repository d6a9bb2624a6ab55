// The files of kept trial rows (trials-unsaved-*.csv): the rows of a visit
// that trials.csv could not take by Table, under the log's header. merge
// --into appends the rows the log lacks; check counts them.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "base/files.h"

// Each line of `text`, with its line end.
std::vector<std::string_view> lines_of(std::string_view text);

// Of the rows of `files` (their whole bytes, each beginning with the log's
// header), those that the open log `log` of `size` bytes does not hold,
// byte for byte, each once, per file in order. The log is read a piece at
// a time: the memory holds the files' rows, not the log. 0 or the read
// error.
int rows_not_in_log(data_file& log, long size, const std::vector<std::string>& files,
                    std::vector<std::vector<std::string_view>>& fresh);
