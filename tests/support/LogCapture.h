#pragma once
// Every diagnostic of the engine's log while alive, with its level; the listener that was
// installed before comes back when it goes.
#include <string>
#include <utility>
#include <vector>

#include "engine/Log.h"

namespace test_support {

class LogCapture {
public:
    LogCapture() {
        _previous = engine::Log::SetListener(
            [this](engine::LogLevel level, const std::string& m) { lines.emplace_back(level, m); });
    }
    ~LogCapture() { engine::Log::SetListener(std::move(_previous)); }
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    // Lines containing `part`.
    int Count(const std::string& part) const {
        int n = 0;
        for (const auto& line : lines) n += line.second.find(part) != std::string::npos;
        return n;
    }
    bool Contains(const std::string& part) const { return Count(part) > 0; }
    std::vector<std::string> Errors() const {
        std::vector<std::string> out;
        for (const auto& [level, message] : lines)
            if (level == engine::LogLevel::Error) out.push_back(message);
        return out;
    }
    int ErrorCount() const { return static_cast<int>(Errors().size()); }
    // Warnings and errors, one a line, for a failure message.
    std::string Problems() const {
        std::string out;
        for (const auto& [level, message] : lines)
            if (level != engine::LogLevel::Info) out += message + "\n";
        return out;
    }
    void Clear() { lines.clear(); }

    std::vector<std::pair<engine::LogLevel, std::string>> lines;

private:
    engine::Log::Listener _previous;
};

}  // namespace test_support
