/*
 * Builds HTML text: an escaper for outside strings and two chart functions that return inline SVG.
 * A chart settles the top of its y axis, then lets Frame draw the title, grid, labels and legend
 * and report the width of one category's slot. BarChart and LineChart add their marks in the same
 * coordinates and close the elements Frame left open. The layout constants and the cycle of six
 * series classes must stay the same in all three, or marks, grid and legend disagree.
 */
#include "console/server/Html.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace console {

// Each input character is looked at once, so the ampersand of an emitted entity is not escaped
// again. Text that is already escaped would be, so call this once per value.
std::string Escape(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (char c : text) {
        switch (c) {
            case '&':
                out += "&amp;";
                break;
            case '<':
                out += "&lt;";
                break;
            case '>':
                out += "&gt;";
                break;
            case '"':
                out += "&quot;";
                break;
            case '\'':
                out += "&#39;";
                break;
            default:
                out += c;
        }
    }
    return out;
}

namespace {

// The margins leave a plot area 660 wide (720 - 48 - 12) and 184 high (260 - 28 - 48), in viewBox
// units.
constexpr double kWidth = 720;
constexpr double kHeight = 260;
constexpr double kLeft = 48;
constexpr double kRight = 12;
constexpr double kTop = 28;
constexpr double kBottom = 48;

std::string Number(double v) {
    char text[32];
    std::snprintf(text, sizeof text, "%.1f", v);
    return text;
}

// Whole numbers, within a tiny rounding tolerance, lose their decimal: 50 gives "50", 12.34 gives
// "12.3".
std::string ValueText(double v, const std::string& unit) {
    char text[32];
    if (std::abs(v - std::round(v)) < 1e-9)
        std::snprintf(text, sizeof text, "%.0f", v);
    else
        std::snprintf(text, sizeof text, "%.1f", v);
    return text + unit;
}

// Frame, title, y grid with labels and the x labels; the plot area is returned through the refs.
std::string Frame(const std::string& title, const std::vector<std::string>& categories,
                  const std::vector<Series>& series, double maxValue, const std::string& unit,
                  double* slot) {
    std::string svg = "<figure class=\"chart\"><svg viewBox=\"0 0 " + Number(kWidth) + " " +
                      Number(kHeight) + "\" role=\"img\" aria-label=\"" + Escape(title) +
                      "\"><text class=\"title\" x=\"" + Number(kLeft) + "\" y=\"18\">" +
                      Escape(title) + "</text>";
    const double plotH = kHeight - kTop - kBottom;
    for (int i = 0; i <= 4; ++i) {
        // SVG's y grows downwards, so i = 0 is the bottom line at 212 and i = 4 the top one at 28.
        const double y = kTop + plotH * (1 - i / 4.0);
        svg += "<line class=\"grid\" x1=\"" + Number(kLeft) + "\" x2=\"" + Number(kWidth - kRight) +
               "\" y1=\"" + Number(y) + "\" y2=\"" + Number(y) + "\"/><text class=\"axis\" x=\"" +
               Number(kLeft - 4) + "\" y=\"" + Number(y + 4) + "\" text-anchor=\"end\">" +
               Escape(ValueText(maxValue * i / 4.0, unit)) + "</text>";
    }
    const double plotW = kWidth - kLeft - kRight;
    *slot = categories.empty() ? plotW : plotW / static_cast<double>(categories.size());
    // Crowded axes show every n-th label.
    const std::size_t every = std::max<std::size_t>(1, categories.size() / 16 + 1);
    // With 40 categories the step is 40 / 16 + 1 = 3, so labels 0, 3, 6 and so on appear; up to 15
    // categories all do.
    for (std::size_t i = 0; i < categories.size(); i += every) {
        const double x = kLeft + *slot * (static_cast<double>(i) + 0.5);
        svg += "<text class=\"axis\" x=\"" + Number(x) + "\" y=\"" +
               Number(kHeight - kBottom + 16) + "\" text-anchor=\"middle\">" +
               Escape(categories[i]) + "</text>";
    }
    double lx = kLeft;
    for (std::size_t s = 0; s < series.size(); ++s) {
        const std::string cls = "s" + std::to_string(s % 6);
        svg += "<rect class=\"" + cls + "\" x=\"" + Number(lx) + "\" y=\"" + Number(kHeight - 18) +
               "\" width=\"10\" height=\"10\"/><text class=\"axis\" x=\"" + Number(lx + 14) +
               "\" y=\"" + Number(kHeight - 9) + "\">" + Escape(series[s].name) + "</text>";
        // Text can't be measured here, so the next entry is placed by an estimate of 7 units per
        // byte: "gold" advances 24 + 28 = 52.
        lx += 24 + 7.0 * static_cast<double>(series[s].name.size());
    }
    return svg;
}

// The top of the y axis: four grid steps of 1, 2 or 5 × 10^k (at least 1) that hold every value.
double MaxOf(const std::vector<Series>& series) {
    // With no series, or only NaN and negative values, m stays 0 and the axis top becomes 4.
    double m = 0;
    for (const Series& s : series)
        for (double v : s.values)
            if (!std::isnan(v)) m = std::max(m, v);
    // A maximum of 130 gives rough 32.5 and power 10; steps of 10 and 20 are too small, 50 fits,
    // so the axis ends at 200.
    const double rough = std::max(1.0, m / 4);
    const double power = std::pow(10.0, std::floor(std::log10(rough)));
    double step = power * 10;
    for (double f : {1.0, 2.0, 5.0, 10.0})
        if (rough <= f * power) {
            step = f * power;
            break;
        }
    return step * 4;
}

}  // namespace

std::string BarChart(const std::string& title, const std::vector<std::string>& categories,
                     const std::vector<Series>& series, const std::string& unit) {
    const double maxValue = MaxOf(series);
    double slot = 0;
    std::string svg = Frame(title, categories, series, maxValue, unit, &slot);
    const double plotH = kHeight - kTop - kBottom;
    // Three categories and two series give slots of 220 and bars 88 wide, with 22 free on either
    // side. The max avoids dividing by zero when there are no series.
    const double barW = slot * 0.8 / static_cast<double>(std::max<std::size_t>(1, series.size()));
    for (std::size_t s = 0; s < series.size(); ++s) {
        const std::string cls = "s" + std::to_string(s % 6);
        for (std::size_t i = 0; i < categories.size() && i < series[s].values.size(); ++i) {
            const double v = series[s].values[i];
            if (std::isnan(v)) continue;
            // MaxOf covers every value, so no bar rises above the plot: 130 on an axis of 200 is
            // 119.6 high.
            const double h = plotH * v / maxValue;
            const double x =
                kLeft + slot * static_cast<double>(i) + slot * 0.1 + barW * static_cast<double>(s);
            svg += "<rect class=\"" + cls + "\" x=\"" + Number(x) + "\" y=\"" +
                   Number(kTop + plotH - h) + "\" width=\"" + Number(barW) + "\" height=\"" +
                   Number(h) + "\"><title>" +
                   Escape(series[s].name + " " + categories[i] + ": " + ValueText(v, unit)) +
                   "</title></rect>";
        }
    }
    return svg + "</svg></figure>";
}

std::string LineChart(const std::string& title, const std::vector<std::string>& categories,
                      const std::vector<Series>& series, double maxValue, const std::string& unit) {
    // A positive maxValue fixes the scale; zero or less picks it from the data.
    if (maxValue <= 0) maxValue = MaxOf(series);
    double slot = 0;
    std::string svg = Frame(title, categories, series, maxValue, unit, &slot);
    const double plotH = kHeight - kTop - kBottom;
    for (std::size_t s = 0; s < series.size(); ++s) {
        const std::string cls = "s" + std::to_string(s % 6);
        std::string points;
        for (std::size_t i = 0; i < categories.size() && i < series[s].values.size(); ++i) {
            const double v = series[s].values[i];
            // A NaN adds no point, so the line joins its neighbours straight across the gap.
            if (std::isnan(v)) continue;
            const double x = kLeft + slot * (static_cast<double>(i) + 0.5);
            // A value above a fixed maximum is held at the top edge, while its tooltip still shows
            // the real number.
            const double y = kTop + plotH * (1 - std::min(v, maxValue) / maxValue);
            points += Number(x) + "," + Number(y) + " ";
            svg += "<circle class=\"" + cls + "\" cx=\"" + Number(x) + "\" cy=\"" + Number(y) +
                   "\" r=\"2.5\"><title>" +
                   Escape(series[s].name + " " + categories[i] + ": " + ValueText(v, unit)) +
                   "</title></circle>";
        }
        if (!points.empty())
            svg += "<polyline class=\"line " + cls + "\" points=\"" + points + "\"/>";
    }
    return svg + "</svg></figure>";
}

}  // namespace console
