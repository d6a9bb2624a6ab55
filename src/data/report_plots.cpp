/*
 * Builds SVG pictures as strings: a visit's trials by setting, rows of values as dots with a
 * quartile box, and one value's course over visits. trials_plot first works out a single time axis
 * from all three settings, then has panel draw each setting against it. strip_plot and visits_plot
 * stand alone and scale to the range they are given or find. Pieces are appended in drawing order,
 * so what comes later in a string lies on top of what came before.
 */
#include "data/report_plots.h"

#include <algorithm>
#include <cmath>
#include <set>

#include "data/register_values.h"
#include "data/report_html.h"
#include "base/quantile.h"

namespace {

// In SVG units. The margins leave a plot area of 190 by 72 in each panel, with room at the left
// for the time labels, above for the title and below for the trial numbers.
constexpr double panel_w = 226, panel_h = 100, gap = 10;
constexpr double plot_left = 30, plot_right = 6, plot_top = 14, plot_bottom = 14;
const char* const left_colour = "#0000a8";
const char* const right_colour = "#a80000";

std::string num(double x) { return fixed_text(x, 1); }

// The text is escaped here, so callers pass it plain. anchor and fill go into the markup as they
// are.
std::string text_at(double x, double y, const std::string& text, const char* anchor = "start",
                    const char* fill = "#000") {
    return "<text x=\"" + num(x) + "\" y=\"" + num(y) + "\" text-anchor=\"" + anchor + "\" fill=\"" + fill + "\">" +
           html_text(text) + "</text>";
}

// extra is joined straight onto the stroke attribute, so it must begin with a space.
std::string line_at(double x1, double y1, double x2, double y2, const char* stroke, const char* extra = "") {
    return "<line x1=\"" + num(x1) + "\" y1=\"" + num(y1) + "\" x2=\"" + num(x2) + "\" y2=\"" + num(y2) +
           "\" stroke=\"" + stroke + "\"" + extra + "/>";
}

bool is_marked(const std::vector<trial_mark>& marks, test_id test, int setting, const trial_row& t) {
    for (const trial_mark& m : marks) {
        if (m.test == test && m.setting == setting && m.trial == t.trial && m.left == t.left) return true;
    }
    return false;
}

std::string setting_title(const setting_values& sv, int setting) {
    std::string title = "Setting " + std::to_string(setting);
    if (!sv.tested) return title + ": not tested";
    if (sv.discrimination) return title + ": score " + std::to_string(sv.score) + ", mean " + seconds_text(sv.time_s) + " s";
    return title + ": left " + seconds_text(sv.left_s) + " s, right " + seconds_text(sv.right_s) + " s";
}

// One setting's panel at x0.
std::string panel(test_id test, int setting, double x0, const person_record& r, const log_visit* v,
                  const std::vector<trial_mark>& marks, double top_ms) {
    const setting_values sv = setting_of(r, test, setting);
    const std::vector<trial_row> none;
    const std::vector<trial_row>& run = v ? v->counted[test_index(test)][size_t(setting - 1)] : none;
    const double w = panel_w - plot_left - plot_right, h = panel_h - plot_top - plot_bottom;
    const double px = x0 + plot_left, py = plot_top;
    // Twelve equal columns with each trial in the middle of its own: at a width of 190, trial 1
    // lies 7.9 from the left edge and trial 12 lies 182.1.
    auto x_of = [&](int trial) { return px + (trial - 0.5) * w / 12.0; };
    // SVG's y grows downwards, hence the subtraction from the bottom edge: with top_ms 1000, 250
    // ms lies 18 above it. Longer times stay on the top edge. top_ms must be above zero;
    // trials_plot passes at least 100.
    auto y_of = [&](double ms) { return py + h - std::min(ms, top_ms) / top_ms * h; };

    std::string s = text_at(x0 + plot_left, 9, setting_title(sv, setting));
    s += "<rect x=\"" + num(px) + "\" y=\"" + num(py) + "\" width=\"" + num(w) + "\" height=\"" + num(h) +
         "\" fill=\"none\" stroke=\"#888\"/>";
    for (int k = 0; k <= 2; ++k) {
        const double ms = top_ms * k / 2.0;
        s += text_at(px - 2, y_of(ms) + 3, std::to_string(std::lround(ms)), "end", "#444");
        // Only the middle value needs a line, as the frame already draws the bottom and the top.
        if (k == 1) s += line_at(px, y_of(ms), px + w, y_of(ms), "#ddd");
    }
    for (int trial = 1; trial <= 12; ++trial) {
        if (trial == 1 || trial % 3 == 0) s += text_at(x_of(trial), py + h + 9, std::to_string(trial), "middle", "#444");
    }
    // The title, frame and labels are done by now, so an untested setting still fills its place in
    // the row of panels.
    if (!sv.tested) return s;
    if (run.empty()) {
        return s + text_at(px + w / 2, py + h / 2, "no trial rows in trials.csv", "middle", "#c00000");
    }

    // The stored means.
    const char* dash = " stroke-dasharray=\"4 2\"";
    // The record holds its means in seconds and the axis is in milliseconds, hence the factor of
    // 1000.
    if (sv.discrimination) {
        s += line_at(px, y_of(sv.time_s * 1000), px + w, y_of(sv.time_s * 1000), "#000", dash);
    } else {
        s += line_at(px, y_of(sv.left_s * 1000), px + w, y_of(sv.left_s * 1000), left_colour, dash);
        // The right hand's dotted, so the two differ without colour too.
        s += line_at(px, y_of(sv.right_s * 1000), px + w, y_of(sv.right_s * 1000), right_colour,
                     " stroke-dasharray=\"1.5 1.5\"");
    }
    // The trials, in the order of the run.
    for (int hand = 0; hand < (sv.discrimination ? 1 : 2); ++hand) {
        std::string points;
        for (const trial_row& t : run) {
            if (sv.discrimination || t.left == (hand == 0)) {
                // The hands are moved 1.5 to either side so that their points for one trial number
                // do not cover each other. The markers below use the same shift and must keep to
                // it, or they would leave their line.
                points += num(x_of(t.trial) + (sv.discrimination ? 0 : hand == 0 ? -1.5 : 1.5)) + "," +
                          num(y_of(trial_ms(t))) + " ";
            }
        }
        s += "<polyline points=\"" + points + "\" fill=\"none\" stroke=\"" +
             (sv.discrimination ? "#888" : hand == 0 ? left_colour : right_colour) + "\" stroke-width=\"0.7\"/>";
    }
    for (const trial_row& t : run) {
        const double ms = trial_ms(t);
        const double x = x_of(t.trial) + (sv.discrimination ? 0 : t.left ? -1.5 : 1.5), y = y_of(ms);
        if (sv.discrimination) {
            // Filled: a right answer; open: a wrong one.
            s += "<circle cx=\"" + num(x) + "\" cy=\"" + num(y) + "\" r=\"2.6\" stroke=\"#000\" fill=\"" +
                 (t.points > 0 ? "#000" : "#fff") + "\"/>";
        } else if (t.left) {
            s += "<circle cx=\"" + num(x) + "\" cy=\"" + num(y) + "\" r=\"2.2\" fill=\"" + left_colour + "\"/>";
        } else {
            // A rect is placed by its corner, so moving it by half its side centres it on the
            // point.
            s += "<rect x=\"" + num(x - 2) + "\" y=\"" + num(y - 2) + "\" width=\"4\" height=\"4\" fill=\"" +
                 right_colour + "\"/>";
        }
        // The point itself has been held at the top edge, so its real time is written beside it.
        if (ms > top_ms) s += text_at(x + 4, y + 6, std::to_string(std::lround(ms)) + " ms", "start", "#c00000");
        if (is_marked(marks, test, setting, t)) {
            s += "<circle cx=\"" + num(x) + "\" cy=\"" + num(y) + "\" r=\"5\" fill=\"none\" stroke=\"#c00000\" "
                 "stroke-width=\"1.2\"/>";
        }
    }
    return s;
}

}  // namespace

double axis_end(double x) {
    // Zero and negative numbers have no logarithm to take a power of ten from.
    if (x <= 0) return 1;
    const double power = std::pow(10.0, std::floor(std::log10(x)));
    for (double step : {1.0, 2.0, 5.0, 10.0}) {
        // For 340 the power is 100, and 500 is the first step that reaches it. The small tolerance
        // keeps an x that rounding has put a hair above a round number from jumping to the next
        // step.
        if (step * power >= x * (1 - 1e-12)) return step * power;
    }
    return 10 * power;
}

std::string trials_plot(test_id test, const person_record& r, const log_visit* v, const std::vector<trial_mark>& marks) {
    // One axis for the three settings: up to the slowest trial, but no
    // further than four times the slowest median, so that one very slow
    // answer does not flatten the others (it is drawn at the top, with its
    // time).
    double slowest = 0, slowest_median = 0;
    if (v) {
        for (const std::vector<trial_row>& run : v->counted[test_index(test)]) {
            for (const trial_row& t : run) slowest = std::max(slowest, trial_ms(t));
            slowest_median = std::max({slowest_median, hand_median_ms(run, true), hand_median_ms(run, false)});
        }
    }
    for (int s = 1; s <= 3; ++s) {
        // The stored means count as well, so a visit without rows in the log still gets an axis
        // that fits them.
        const setting_values sv = setting_of(r, test, s);
        slowest = std::max({slowest, sv.time_s * 1000, sv.left_s * 1000, sv.right_s * 1000});
    }
    // With a slowest median of 300 ms, an answer of 8500 ms is cut to 1200, and the axis ends at
    // 2000. Without a median there is nothing to cap by.
    if (slowest_median > 0) slowest = std::min(slowest, 4 * slowest_median);
    // The floor of 100 ms keeps the axis from ending at zero, which the panels would divide by.
    const double top_ms = axis_end(std::max(slowest, 100.0));

    const double width = 3 * panel_w + 2 * gap;
    std::string s = "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"" + num(width) + "\" height=\"" +
                    num(panel_h) + "\" viewBox=\"0 0 " + num(width) + " " + num(panel_h) + "\" role=\"img\">";
    for (int setting = 1; setting <= 3; ++setting) {
        s += panel(test, setting, (setting - 1) * (panel_w + gap), r, v, marks, top_ms);
    }
    return s + "</svg>";
}

std::string strip_plot(const std::vector<strip_row>& rows, double low, double high, const std::string& unit,
                       const std::string& axis_title) {
    constexpr double label_w = 120, width = 690, row_h = 22, axis_h = 28;
    const double w = width - label_w - 10;
    const double height = rows.size() * row_h + axis_h;
    auto x_of = [&](double value) {
        // Values outside the range are drawn at its ends. When low and high are equal everything
        // goes to the middle, which avoids a division by zero.
        return label_w + (high > low ? (std::clamp(value, low, high) - low) / (high - low) : 0.5) * w;
    };
    std::string s = "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"" + num(width) + "\" height=\"" + num(height) +
                    "\" viewBox=\"0 0 " + num(width) + " " + num(height) + "\" role=\"img\">";
    for (size_t i = 0; i < rows.size(); ++i) {
        const strip_row& row = rows[i];
        const double y = i * row_h + row_h / 2;
        s += text_at(0, y + 3, row.label + " (N " + std::to_string(row.values.size()) + ")");
        s += line_at(label_w, y, label_w + w, y, "#eee");
        // An empty row keeps its label and base line, but has no quartiles to draw.
        if (row.values.empty()) continue;
        // One dot a visit, spread over three lines; dots on the same place
        // are drawn once.
        std::set<std::pair<long, int>> drawn;
        for (size_t k = 0; k < row.values.size(); ++k) {
            // The lanes -1, 0 and 1 take turns, so neighbours in the ascending values fall on
            // different lines.
            const int lane = int(k % 3) - 1;
            // Places are compared in half units within a lane: x 200.1 and 200.2 both round to
            // 400, so the second dot is left out. The box below still counts every value.
            if (!drawn.insert({std::lround(x_of(row.values[k]) * 2), lane}).second) continue;
            s += "<circle cx=\"" + num(x_of(row.values[k])) + "\" cy=\"" + num(y + lane * 4) +
                 "\" r=\"1.6\" fill=\"#0000a8\" fill-opacity=\"0.5\"/>";
        }
        // The values are not sorted here, so the caller must hand them over in ascending order.
        const double q1 = quantile(row.values, 0.25), median = quantile(row.values, 0.5),
                     q3 = quantile(row.values, 0.75);
        s += "<rect x=\"" + num(x_of(q1)) + "\" y=\"" + num(y - 8) + "\" width=\"" + num(x_of(q3) - x_of(q1)) +
             "\" height=\"16\" fill=\"none\" stroke=\"#000\"/>";
        s += line_at(x_of(median), y - 9, x_of(median), y + 9, "#c00000", " stroke-width=\"2\"");
    }
    const double axis_y = rows.size() * row_h;
    s += line_at(label_w, axis_y, label_w + w, axis_y, "#000");
    for (int k = 0; k <= 4; ++k) {
        const double value = low + (high - low) * k / 4.0;
        const int decimals = unit == "s" ? 3 : 0;
        s += text_at(x_of(value), axis_y + 11, fixed_text(value, decimals) + (k == 4 ? " " + unit : ""), "middle", "#444");
    }
    s += text_at(label_w + w / 2, axis_y + 24, axis_title, "middle", "#444");
    return s + "</svg>";
}

std::string visits_plot(const std::vector<double>& values) {
    // Besides having no course to show, a single value would make x_of divide by zero, and an
    // empty list has no smallest or largest element to read.
    if (values.size() < 2) return "";
    constexpr double w = 64, h = 16, pad = 3;
    const double low = *std::min_element(values.begin(), values.end());
    const double high = *std::max_element(values.begin(), values.end());
    auto x_of = [&](size_t i) { return pad + (w - 2 * pad) * double(i) / double(values.size() - 1); };
    // The largest value lies at y 3 and the smallest at 13; values that are all equal run along
    // the middle.
    auto y_of = [&](double v) { return high > low ? h - pad - (h - 2 * pad) * (v - low) / (high - low) : h / 2; };
    std::string s = "<svg class=\"visits\" xmlns=\"http://www.w3.org/2000/svg\" width=\"" + num(w) + "\" height=\"" +
                    num(h) + "\" viewBox=\"0 0 " + num(w) + " " + num(h) + "\" role=\"img\"><polyline points=\"";
    for (size_t i = 0; i < values.size(); ++i) s += num(x_of(i)) + "," + num(y_of(values[i])) + " ";
    s += "\" fill=\"none\" stroke=\"#000\" stroke-width=\"0.8\"/>";
    for (size_t i = 0; i < values.size(); ++i) {
        const bool last = i + 1 == values.size();
        // Drawn after the line, so the white filling of the earlier dots hides the line beneath
        // them.
        s += "<circle cx=\"" + num(x_of(i)) + "\" cy=\"" + num(y_of(values[i])) + "\" r=\"1.8\" stroke=\"#000\" fill=\"" +
             (last ? "#000" : "#fff") + "\"/>";
    }
    return s + "</svg>";
}
