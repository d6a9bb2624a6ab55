// The lab's name: the first line of lab-name.txt in the lab directory, as
// the lab wrote it (UTF-8). The person's page and the lab's reports print
// it; a central store names a site by it.
#pragma once

#include <string>
#include <string_view>

constexpr const char* lab_name_file = "lab-name.txt";
// The longest name kept, in bytes; a longer one is cut at a whole character.
constexpr size_t lab_name_max_bytes = 80;

// The name in a lab-name.txt's text: its first line that is not blank, with
// the blanks around it and any control character taken out, cut to
// lab_name_max_bytes. Empty when there is none.
std::string lab_name_from_text(std::string_view text);
// The name of the lab in `lab_dir`; empty when the lab has no name file or it
// cannot be read.
std::string lab_name(const std::string& lab_dir);
