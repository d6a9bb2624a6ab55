// The frame of the register tool's HTML pages: one self-contained page,
// its style inline, no script, nothing fetched, laid out for A4 paper.
#pragma once

#include <string>
#include <string_view>

// Text with &, <, >, " and ' written as references.
std::string html_text(std::string_view text);

// The page's beginning up to the opened body, and its end; `footer` is
// printed at the foot of every page.
std::string page_begin(const std::string& title, const std::string& footer = "");
std::string page_end();

// A number with `decimals` decimals ("0.250").
std::string fixed_text(double value, int decimals);
