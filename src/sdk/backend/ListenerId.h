#pragma once
#include <cstdint>

namespace sdk::backend {

// The handle of a registered listener, for removing it again. Never 0; removing an unknown or
// already removed handle does nothing.
using ListenerId = std::uint64_t;

}  // namespace sdk::backend
