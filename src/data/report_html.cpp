/*
 * Builds the frame and the text pieces that the HTML pages are put together from. page_begin
 * writes everything up to the opened body, with the shared style and an optional printed footer
 * inline; the caller adds its own markup and ends with page_end. html_text prepares plain text for
 * use in the markup, and fixed_text formats numbers; nothing is kept between calls.
 */
#include "data/report_html.h"

#include <cstdio>

namespace {

// Print on A4 with 12 mm margins, the page's number at its foot; on screen
// the same width (794 px is A4 at 96 px to the inch), narrower on a phone.
// Blue is the screen's blue of the reaction-time rows. The fonts are named
// (DejaVu, which the package depends on), so that the page looks the same
// on every machine.
const char* const page_style = R"(
@page { size: A4; margin: 12mm 12mm 14mm;
  @bottom-right { content: "Page " counter(page) " of " counter(pages); font: 7pt "DejaVu Sans", sans-serif; } }
html { background: #fff; }
body { margin: 0 auto; padding: 12px; max-width: 698px; font-family: "DejaVu Sans", sans-serif; font-size: 8.5pt;
  color: #000; overflow-wrap: anywhere; }
h1 { font-size: 13pt; margin: 0 0 4px; }
h2 { font-size: 10pt; margin: 10px 0 3px; border-bottom: 1px solid #888; }
h3 { font-size: 9pt; margin: 6px 0 2px; }
p { margin: 2px 0; }
table { border-collapse: collapse; }
th, td { border: 1px solid #000; padding: 0 4px; font-weight: normal; }
th { text-align: left; }
td.v, th.v { text-align: right; font-family: "DejaVu Sans Mono", monospace; font-size: 8.5pt; white-space: pre; }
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
svg { display: block; max-width: 100%; height: auto; }
svg text { font-family: "DejaVu Sans", sans-serif; font-size: 8px; }
svg.visits { display: inline-block; vertical-align: middle; }
.lab { font-size: 10pt; font-weight: bold; margin: 0 0 2px; }
dl.rows { margin: 2px 0; display: grid; grid-template-columns: max-content 1fr; column-gap: 6px; }
dl.rows dt, dl.rows dd { margin: 0; }
ul.samples { margin: 1px 0 3px 16px; }
table.standing { width: 100%; }
table.standing td, table.standing th { vertical-align: top; font-size: 7.5pt; line-height: 1.15; }
.mark { text-decoration: underline; }
.sign { margin-top: 14px; break-inside: avoid; }
.sign p { margin: 10px 0 0; }
.sign .line { display: inline-block; width: 220px; border-bottom: 1px solid #000; }
@media (max-width: 600px) {
  body { padding: 6px; font-size: 8pt; }
  table.standing td, table.standing th { padding: 0 2px; }
  table.trials td, table.trials th { padding: 0 1px; }
  table.trials td.v { min-width: 0; font-size: 6pt; }
  td.v, th.v { font-size: 7.5pt; }
  .sign .line { width: 60%; }
}
)";

}  // namespace

// Works byte by byte; the bytes of a UTF-8 character above ASCII never equal one of the five, so
// such characters pass unchanged. Text must go through once only, since a second pass would escape
// the & of each reference again.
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

std::string page_begin(const std::string& title, const std::string& footer) {
    std::string foot;
    if (!footer.empty()) {
        // The footer as a CSS string, printed at the foot of every page.
        foot = "@page { @bottom-left { content: \"";
        // The text sits in a CSS string inside a style element, where the references of html_text
        // would not be decoded. A quote or backslash gets a backslash before it instead: 5"
        // becomes 5\".
        for (char c : footer) {
            if (c == '"' || c == '\\') foot += '\\';
            // A < is dropped because a closing style tag in the footer would end the style
            // element, and a line feed because it would end the CSS string.
            if (c != '<' && c != '\n') foot += c;
        }
        foot += "\"; font: 7pt \"DejaVu Sans\", sans-serif; } }\n";
    }
    // The policy forbids loads and scripts but allows inline style, without which the page's own
    // style element would be ignored. foot adds a bottom-left box to the page rule of page_style
    // and leaves the page number at the bottom right.
    return "<!DOCTYPE html>\n<html lang=\"en\">\n<head>\n<meta charset=\"utf-8\">\n"
           "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">\n"
           "<meta http-equiv=\"Content-Security-Policy\" content=\"default-src 'none'; style-src 'unsafe-inline'\">\n"
           "<title>" +
           html_text(title) + "</title>\n<style>" + page_style + foot + "</style>\n</head>\n<body>\n";
}

std::string page_end() { return "</body>\n</html>\n"; }

std::string fixed_text(double value, int decimals) {
    // snprintf cuts what does not fit, so a number longer than 63 characters loses its end.
    char text[64];
    std::snprintf(text, sizeof text, "%.*f", decimals, value);
    return text;
}
