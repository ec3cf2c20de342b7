#pragma once
// Analytics: named events with typed parameters, user properties and the user id. Each is
// appended as one JSON line to <dataDir>/backend/analytics.jsonl before the call returns (so it
// outlives a killed process), synced to disk within a second, and sent to the hosted side in
// order (kept in the device's outbox until taken); events are also written to the run's trace as
// {"kind":"analytics","name":…,"params":{…}} with the parameters in the order given.
//
// Names follow the usual analytics rules: 1–40 characters, a letter first, then letters,
// digits and '_'. An event with a bad name is dropped; a parameter with a bad name is left out
// of its event. Both are reported as warnings.
#include <chrono>
#include <concepts>
#include <cstdint>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace sdk::backend {

namespace detail {
struct Core;
}

using ParameterValue = std::variant<std::string, std::int64_t, double>;

struct Parameter {
    Parameter(std::string name, std::string value)
        : name(std::move(name)), value(std::move(value)) {}
    Parameter(std::string name, const char* value)
        : name(std::move(name)), value(std::string(value)) {}
    template <std::integral I>
    requires(!std::same_as<I, bool>) Parameter(std::string name, I value)
        : name(std::move(name)), value(static_cast<std::int64_t>(value)) {}
    template <std::floating_point F>
    Parameter(std::string name, F value)
        : name(std::move(name)), value(static_cast<double>(value)) {}

    std::string name;
    ParameterValue value;
};

class Analytics {
public:
    static constexpr const char* kFileName = "analytics.jsonl";

    // Made by Backend.
    explicit Analytics(detail::Core& core);
    ~Analytics();
    Analytics(const Analytics&) = delete;
    Analytics& operator=(const Analytics&) = delete;

    void LogEvent(std::string_view name, const std::vector<Parameter>& parameters = {});
    // An empty value clears the property.
    void SetUserProperty(std::string_view name, std::string_view value);
    // Carried by every later event; empty clears it.
    void SetUserId(std::string_view id);
    // While disabled nothing is recorded.
    void SetAnalyticsCollectionEnabled(bool enabled) { m_enabled = enabled; }

    // Sends the lines still in the outbox while the device is online.
    void Send();

private:
    static constexpr std::size_t kBatchSize = 200;
    void Append(const std::string& line);
    void Sync();

    static constexpr std::chrono::seconds kSyncInterval{1};

    detail::Core& m_core;
    bool m_sending = false;
    bool m_sendScheduled = false;
    std::string m_path;
    int m_fd = -1;
    bool m_enabled = true;
    bool m_unsynced = false;
    std::chrono::steady_clock::time_point m_lastSync{};
    std::string m_userId;
};

}  // namespace sdk::backend
