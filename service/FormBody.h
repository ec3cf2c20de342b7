#pragma once
// Bodies of application/x-www-form-urlencoded requests: "name=value&name2=value2", with '+'
// for a space and "%XX" escapes.
#include <map>
#include <optional>
#include <string>
#include <string_view>

namespace service {

// The fields, or nullopt with a reason when an escape is malformed or a name is given twice
// (two values for one field would leave it ambiguous which one counts).
std::optional<std::map<std::string, std::string>> ParseForm(std::string_view body,
                                                            std::string* error);

}  // namespace service
