#pragma once
// The admin calls the operators' console makes, beside the general ones:
//
//   admin/account          {"uid"} or {"email"}   → {"account": {"uid", "email", "providers"}
//                                                    or null}
//   admin/analyticsAfter   {"after", "limit"}     → {"rows": [{"id", "receivedAt", "uid",
//                                                    "line"}]} (line: the event's JSON text)
#include <nlohmann/json.hpp>
#include <optional>
#include <string>

#include "backend/core/Service.h"

namespace hosted {

class Store;

// The reply to one of these calls, or nullopt when `op` is none of them.
std::optional<Reply> ConsoleQuery(Store& store, const std::string& op, const nlohmann::json& body);

}  // namespace hosted
