#pragma once
// What every fuzz target shares: diagnostics are expected by the thousand and go nowhere.
#include <string>

#include "engine/Log.h"

namespace fuzz {

inline void SilenceDiagnostics() {
    static const bool done = [] {
        engine::Log::SetListener([](engine::LogLevel, const std::string&) {});
        return true;
    }();
    (void)done;
}

}  // namespace fuzz
