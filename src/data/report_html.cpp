/*
 * Supplies the frame and the text helpers that the report pages are put together from. A page is
 * the string of page_begin, then its sections, then page_end. Text from records or the command
 * line has to pass through html_text on its way into the markup.
 */
#include "data/report_html.h"

#include <cstdio>

namespace {

// Print on A4 with 12 mm margins; on screen the same width (794 px is A4 at
// 96 px to the inch). Blue is the screen's blue of the reaction-time rows.
const char* const page_style = R"(
@page { size: A4; margin: 12mm; }
html { background: #fff; }
body { margin: 0 auto; padding: 12px; width: 698px; font-family: sans-serif; font-size: 8.5pt; color: #000; }
h1 { font-size: 13pt; margin: 0 0 4px; }
h2 { font-size: 10pt; margin: 10px 0 3px; border-bottom: 1px solid #888; }
h3 { font-size: 9pt; margin: 6px 0 2px; }
p { margin: 2px 0; }
table { border-collapse: collapse; }
th, td { border: 1px solid #000; padding: 0 4px; font-weight: normal; }
th { text-align: left; }
td.v, th.v { text-align: right; font-family: monospace; font-size: 8.5pt; white-space: pre; }
.rt { color: #0000a8; }
.right { color: #a80000; }
.note { color: #444; }
.mark { color: #c00000; font-weight: bold; }
.few { color: #666; }
table.trials td, table.trials th { font-size: 7pt; padding: 0 2px; border-color: #999; }
table.trials td.v { min-width: 24px; font-size: 7pt; }
ul { margin: 1px 0 2px 16px; padding: 0; }
li { margin: 0; }
.test { break-inside: avoid; page-break-inside: avoid; }
svg { display: block; }
svg text { font-family: sans-serif; font-size: 8px; }
)";

}  // namespace

// Works on one character at a time, so the & of a reference just written is not escaped again: "<"
// becomes "&lt;" and not "&amp;lt;".
std::string html_text(std::string_view text) {
    std::string out;
    for (char c : text) {
        switch (c) {
        case '&': out += "&amp;"; break;
        case '<': out += "&lt;"; break;
        case '>': out += "&gt;"; break;
        case '"': out += "&quot;"; break;
        case '\'': out += "&#39;"; break;
        default: out += c;
        }
    }
    return out;
}

// Escapes the title itself, so callers pass it as plain text. The policy blocks every load and
// lets in only inline styles, which the style element needs; a script or an outside image added to
// a page would not work.
std::string page_begin(const std::string& title) {
    return "<!DOCTYPE html>\n<html lang=\"en\">\n<head>\n<meta charset=\"utf-8\">\n"
           "<meta http-equiv=\"Content-Security-Policy\" content=\"default-src 'none'; style-src 'unsafe-inline'\">\n"
           "<title>" +
           html_text(title) + "</title>\n<style>" + page_style + "</style>\n</head>\n<body>\n";
}

// Closes only body and html, so each section must close its own elements.
std::string page_end() { return "</body>\n</html>\n"; }

std::string fixed_text(double value, int decimals) {
    char text[64];
    std::snprintf(text, sizeof text, "%.*f", decimals, value);
    return text;
}
