/*
 * Passes each message to the listener, if one is set, and then to spdlog if output is enabled.
 */
#include "engine/Log.h"

#include <spdlog/spdlog.h>

namespace engine {

namespace {
#ifdef NDEBUG
bool g_enabled = false;
#else
bool g_enabled = true;
#endif
Log::Listener g_listener;
}  // namespace

void Log::Write(LogLevel level, std::string_view message) {
    if (g_listener) g_listener(level, std::string(message));
    if (!g_enabled) return;
    switch (level) {
        case LogLevel::Info:
            // The message is an argument, not the format string, so braces in it print as they
            // are.
            spdlog::info("{}", message);
            break;
        case LogLevel::Warning:
            spdlog::warn("{}", message);
            break;
        case LogLevel::Error:
            spdlog::error("{}", message);
            break;
    }
}

bool Log::Enabled() {
    return g_enabled;
}
void Log::SetEnabled(bool enabled) {
    g_enabled = enabled;
}

Log::Listener Log::SetListener(Listener listener) {
    // After the swap the parameter holds the old listener.
    std::swap(g_listener, listener);
    return listener;
}

}  // namespace engine
