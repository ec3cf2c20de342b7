#pragma once
// Date-times of the profile and the clocks, and their one text form: the local wall-clock time
// "yyyy-MM-dd HH:mm:ss", written and parsed by the game itself (never by the locale). Parsing
// keeps whole seconds.
#include <chrono>
#include <optional>
#include <string>
#include <string_view>

using DateTime = std::chrono::system_clock::time_point;

namespace DateTimeText {

std::string Format(DateTime time);
// nullopt when the text is not in the game's form.
std::optional<DateTime> Parse(std::string_view text);

}  // namespace DateTimeText
