// A frozen norm set: the sample of `pptb-data norms` as a text file, so
// that a report compared with it does not move when the lab's register
// grows (docs/formats.md, "pptb-data norms").
#pragma once

#include <string>
#include <string_view>

#include "data/norm_sample.h"

// The first line of every norm set.
constexpr const char* norm_file_magic = "pptb-norms 1";
// The largest norm set read, in bytes.
constexpr size_t norm_file_max_bytes = 256u << 20;

// The file's text: the set's words and every value, exactly (each number
// reads back as the same double).
std::string norm_file_text(const norm_sample& sample);
// The set from a file's text. False with `problem` ("line 4: ...") when it
// is not a whole norm set of this version.
bool parse_norm_file(std::string_view text, norm_sample& sample, std::string& problem);
// A text for one line of the file: control characters taken out.
std::string one_line(std::string_view text);
