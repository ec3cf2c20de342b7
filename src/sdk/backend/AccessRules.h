#pragma once
// Who may touch which part of the hosted tree. A signed-in user may read and write its own
// branches "app/users/<uid>" and "app/inbox/users/<uid>" (and everything below them) and may
// read "app/config"; nothing else is open to clients, and a signed-out client may touch nothing.
// The admin API bypasses these rules.
#include <string>

namespace sdk::backend::detail {

bool CanRead(const std::string& uid, const std::string& path);
bool CanWrite(const std::string& uid, const std::string& path);

}  // namespace sdk::backend::detail
