#pragma once
// Building the console's pages as text. Everything that comes from outside (operators' input,
// stored gifts, players' profiles, event parameters) goes through Escape, which is safe both
// between tags and inside quoted attribute values.
#include <string>
#include <string_view>
#include <vector>

namespace console {

std::string Escape(std::string_view text);

// One series of a chart: a name for the legend and a value per category (NaN: no value).
struct Series {
    std::string name;
    std::vector<double> values;
};

// Charts as inline SVG (styled by console.css through the classes s0, s1, … per series).
// Categories are the labels along the x axis.
std::string BarChart(const std::string& title, const std::vector<std::string>& categories,
                     const std::vector<Series>& series, const std::string& unit = "");
std::string LineChart(const std::string& title, const std::vector<std::string>& categories,
                      const std::vector<Series>& series, double maxValue,
                      const std::string& unit = "");

}  // namespace console
