#pragma once
// Charts drawn as plain SVG text: lines, bars and shaded bands over numbered axes, with a title
// and a legend. Self-contained: no fonts or scripts from elsewhere.
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace balance {

struct Series {
    enum class Kind { Line, Bars, Points };
    std::string name;
    std::string colour = "#3366cc";
    Kind kind = Kind::Line;
    std::vector<std::pair<double, double>> points;  // (x, y), in x order
    // A shaded band from low to high around the series (same x as points); empty: none.
    std::vector<std::pair<double, double>> band;
};

struct Chart {
    std::string title;
    std::string xLabel, yLabel;
    std::vector<Series> series;
    std::optional<double> yMin, yMax;  // fixed range; otherwise from the data (from 0)
    // Horizontal guide lines, e.g. a target (value, label).
    std::vector<std::pair<double, std::string>> guides;
    int width = 720, height = 360;
};

std::string RenderSvg(const Chart& chart);

}  // namespace balance
