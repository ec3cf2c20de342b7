#pragma once
// Engine diagnostics. Written through spdlog when enabled (debug builds, or --log); a listener
// sees every message regardless, so tests can assert on diagnostics.
#include <functional>
#include <string>
#include <string_view>

namespace engine {

enum class LogLevel { Info, Warning, Error };

class Log {
public:
    static void Write(LogLevel level, std::string_view message);
    static void Info(std::string_view m) { Write(LogLevel::Info, m); }
    static void Warning(std::string_view m) { Write(LogLevel::Warning, m); }
    static void Error(std::string_view m) { Write(LogLevel::Error, m); }

    static bool Enabled();
    static void SetEnabled(bool enabled);
    using Listener = std::function<void(LogLevel, const std::string&)>;
    // Returns the previous listener so scoped captures can restore it.
    static Listener SetListener(Listener listener);
};

}  // namespace engine
