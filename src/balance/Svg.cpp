/*
 * Turns a Chart into the text of one SVG image. RenderSvg first goes through the series and guides
 * to settle the axis ranges and tick steps, then builds px and py, which map data values to
 * pixels, and writes every data-bound element through them. SVG paints later elements over earlier
 * ones, so the writing order is the stacking order: background, grid, frame, guides, series,
 * legend. The chart's titles, labels and names pass through Escape, while series colours are
 * written as given.
 */
#include "balance/Svg.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <sstream>

namespace balance {

namespace {

// Works character by character, so the ampersands it adds are not escaped again: "a<b & c" becomes
// "a&lt;b &amp; c".
std::string Escape(const std::string& text) {
    std::string out;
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
            default:
                out += c;
        }
    }
    return out;
}

// Used for pixel positions, where a tenth of a pixel is precise enough and keeps the output short.
std::string Num(double v) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%.1f", v);
    return buf;
}

// Ticks are made by adding a step repeatedly, so a value meant to be 1 may arrive a hair off; the
// tolerance still prints it as "1". Fractions get two significant digits, such as "0.25".
std::string Label(double v) {
    char buf[32];
    if (std::fabs(v - std::round(v)) < 1e-9)
        std::snprintf(buf, sizeof buf, "%.0f", v);
    else
        std::snprintf(buf, sizeof buf, "%.2g", v);
    return buf;
}

// A step of 1, 2 or 5 times a power of ten giving about `count` ticks over the span.
double NiceStep(double span, int count) {
    // The logarithm below needs a positive span.
    if (span <= 0) return 1;
    // A span of 37 with 5 ticks gives raw 7.4 and power 1; 1, 2 and 5 are too small, so the step
    // is 10. A span of 0.9 gives raw 0.18 and power 0.1, so the step is 0.2.
    const double raw = span / count;
    const double power = std::pow(10.0, std::floor(std::log10(raw)));
    for (double m : {1.0, 2.0, 5.0, 10.0})
        if (raw <= m * power) return m * power;
    // Raw is below ten times its power, so only a rounding slip in the logarithm gets here.
    return 10 * power;
}

}  // namespace

std::string RenderSvg(const Chart& chart) {
    // The margins hold the text outside the plot: y ticks and label on the left, guide labels on
    // the right, title above, x ticks and label below.
    const double left = 64, right = 56, top = 40, bottom = 48;
    const double w = chart.width - left - right, h = chart.height - top - bottom;

    // The extremes start inverted so that the first point replaces them. yLo starts at 0 instead,
    // so values from 20 to 37 still get an axis from zero unless yMin says otherwise.
    double xMin = 1e300, xMax = -1e300, yLo = 0, yHi = -1e300;
    for (const Series& s : chart.series) {
        for (auto [x, y] : s.points) {
            xMin = std::min(xMin, x);
            xMax = std::max(xMax, x);
            yLo = std::min(yLo, y);
            yHi = std::max(yHi, y);
        }
        for (auto [lo, hi] : s.band) {
            yLo = std::min(yLo, lo);
            yHi = std::max(yHi, hi);
        }
    }
    // A guide above the data raises the top so that its line stays inside the plot.
    for (const auto& g : chart.guides) yHi = std::max(yHi, g.first);
    // Without points the axis runs from 0 to 1, and a single x such as 5 gets 5 to 6; px would
    // otherwise divide by zero when there are no bars.
    if (xMin > xMax) xMin = 0, xMax = 1;
    if (xMax == xMin) xMax = xMin + 1;
    // Fixed limits replace the measured ones before the check below, so the y span stays positive
    // with them too.
    if (chart.yMin) yLo = *chart.yMin;
    if (chart.yMax) yHi = *chart.yMax;
    if (yHi <= yLo) yHi = yLo + 1;
    const double yStep = NiceStep(yHi - yLo, 5);
    // A free top is rounded up to a whole step: 37 over a zero base has step 10 and becomes 40. A
    // fixed yMax is left as it is.
    if (!chart.yMax) yHi = std::ceil(yHi / yStep) * yStep;
    // When every x is whole, ticks are at least 1 apart: a span of 3 would give a step of 0.5,
    // which is raised to 1.
    bool wholeX = true;
    for (const Series& s : chart.series)
        for (auto [x, y] : s.points) wholeX = wholeX && x == std::floor(x);
    const double xStep =
        wholeX ? std::max(1.0, NiceStep(xMax - xMin, 8)) : NiceStep(xMax - xMin, 8);

    bool bars = false;
    for (const Series& s : chart.series) bars = bars || s.kind == Series::Kind::Bars;
    // Half a unit on each side leaves room for the outer bars, which are centred on their x:
    // levels 1 to 10 span 0.5 to 10.5.
    const double xPad = bars ? 0.5 : 0.0;
    auto px = [&](double x) { return left + (x - xMin + xPad) / (xMax - xMin + 2 * xPad) * w; };
    // SVG's y grows downwards, so yLo lands on the bottom edge of the frame and yHi on the top.
    auto py = [&](double y) { return top + h - (y - yLo) / (yHi - yLo) * h; };

    std::ostringstream o;
    o << "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"" << chart.width << "\" height=\""
      << chart.height << "\" viewBox=\"0 0 " << chart.width << ' ' << chart.height
      << "\" font-family=\"sans-serif\" font-size=\"12\">\n";
    o << "<rect width=\"100%\" height=\"100%\" fill=\"#ffffff\"/>\n";
    o << "<text x=\"" << chart.width / 2 << "\" y=\"22\" text-anchor=\"middle\" font-size=\"15\""
      << " font-weight=\"bold\">" << Escape(chart.title) << "</text>\n";
    // Grid and ticks.
    for (double y = yLo; y <= yHi + yStep * 1e-6; y += yStep) {
        o << "<line x1=\"" << Num(left) << "\" x2=\"" << Num(left + w) << "\" y1=\"" << Num(py(y))
          << "\" y2=\"" << Num(py(y)) << "\" stroke=\"#e4e4e4\"/>\n";
        o << "<text x=\"" << Num(left - 6) << "\" y=\"" << Num(py(y) + 4)
          << "\" text-anchor=\"end\">" << Label(y) << "</text>\n";
    }
    // Starts at the first multiple of the step not below xMin: 3 to 47 with step 10 gives 10, 20,
    // 30 and 40. The small slack keeps the last tick when the additions round just past xMax.
    for (double x = std::ceil(xMin / xStep) * xStep; x <= xMax + xStep * 1e-6; x += xStep) {
        o << "<line x1=\"" << Num(px(x)) << "\" x2=\"" << Num(px(x)) << "\" y1=\"" << Num(top + h)
          << "\" y2=\"" << Num(top + h + 4) << "\" stroke=\"#444\"/>\n";
        o << "<text x=\"" << Num(px(x)) << "\" y=\"" << Num(top + h + 17)
          << "\" text-anchor=\"middle\">" << Label(x) << "</text>\n";
    }
    o << "<rect x=\"" << Num(left) << "\" y=\"" << Num(top) << "\" width=\"" << Num(w)
      << "\" height=\"" << Num(h) << "\" fill=\"none\" stroke=\"#444\"/>\n";
    o << "<text x=\"" << Num(left + w / 2) << "\" y=\"" << chart.height - 8
      << "\" text-anchor=\"middle\">" << Escape(chart.xLabel) << "</text>\n";
    o << "<text transform=\"translate(16," << Num(top + h / 2)
      << ") rotate(-90)\" text-anchor=\"middle\">" << Escape(chart.yLabel) << "</text>\n";
    for (const auto& [value, label] : chart.guides) {
        o << "<line x1=\"" << Num(left) << "\" x2=\"" << Num(left + w) << "\" y1=\""
          << Num(py(value)) << "\" y2=\"" << Num(py(value))
          << "\" stroke=\"#d62728\" stroke-dasharray=\"6 4\"/>\n";
        o << "<text x=\"" << Num(left + w + 2) << "\" y=\"" << Num(py(value) + 4)
          << "\" fill=\"#d62728\" font-size=\"10\">" << Escape(label) << "</text>\n";
    }

    // Series: bands first, then bars, lines and points.
    const int barSeries = static_cast<int>(
        std::count_if(chart.series.begin(), chart.series.end(),
                      [](const Series& s) { return s.kind == Series::Kind::Bars; }));
    int barIndex = 0;
    for (const Series& s : chart.series) {
        // A band is drawn only with one entry per point, because it borrows the points' x. The
        // outline follows the upper edge forwards and the lower edge back, which closes the shape.
        if (!s.band.empty() && s.band.size() == s.points.size()) {
            o << "<polygon fill=\"" << s.colour << "\" fill-opacity=\"0.18\" points=\"";
            for (std::size_t i = 0; i < s.points.size(); ++i)
                o << Num(px(s.points[i].first)) << ',' << Num(py(s.band[i].second)) << ' ';
            // Tests before decrementing, so the unsigned index reaches 0 and stops there.
            for (std::size_t i = s.points.size(); i-- > 0;)
                o << Num(px(s.points[i].first)) << ',' << Num(py(s.band[i].first)) << ' ';
            o << "\"/>\n";
        }
        if (s.kind == Series::Kind::Bars) {
            // A slot is the width of one x unit; the bar series share 80% of it side by side. With
            // a 40-pixel slot and two series, each bar is 16 wide, and they start 16 pixels left
            // of the centre and at the centre.
            const double slot = w / (xMax - xMin + 2 * xPad);
            const double bw = std::max(1.0, slot * 0.8 / std::max(1, barSeries));
            for (auto [x, y] : s.points) {
                const double x0 = px(x) - slot * 0.4 + barIndex * bw;
                // Bars grow from zero, or from the lower edge when the axis starts above it. A
                // negative value hangs below zero, so the smaller y is taken as the top and the
                // height is made positive.
                const double y0 = py(std::max(y, yLo)), yz = py(std::max(0.0, yLo));
                o << "<rect x=\"" << Num(x0) << "\" y=\"" << Num(std::min(y0, yz)) << "\" width=\""
                  << Num(bw) << "\" height=\"" << Num(std::fabs(yz - y0)) << "\" fill=\""
                  << s.colour << "\"/>\n";
            }
            ++barIndex;
        } else if (s.kind == Series::Kind::Line && !s.points.empty()) {
            o << "<polyline fill=\"none\" stroke=\"" << s.colour
              << "\" stroke-width=\"2\" points=\"";
            for (auto [x, y] : s.points) o << Num(px(x)) << ',' << Num(py(y)) << ' ';
            o << "\"/>\n";
        } else {
            // An empty line series also ends up here and writes nothing.
            for (auto [x, y] : s.points)
                o << "<circle cx=\"" << Num(px(x)) << "\" cy=\"" << Num(py(y))
                  << "\" r=\"3\" fill=\"" << s.colour << "\"/>\n";
        }
    }
    // Legend, top left inside the plot.
    double ly = top + 14;
    for (const Series& s : chart.series) {
        // Unnamed series leave no gap, since ly moves down only after an entry is written.
        if (s.name.empty()) continue;
        o << "<rect x=\"" << Num(left + 10) << "\" y=\"" << Num(ly - 9) << "\" width=\"12\""
          << " height=\"10\" fill=\"" << s.colour << "\"/>\n";
        o << "<text x=\"" << Num(left + 28) << "\" y=\"" << Num(ly) << "\">" << Escape(s.name)
          << "</text>\n";
        ly += 16;
    }
    o << "</svg>\n";
    return o.str();
}

}  // namespace balance
