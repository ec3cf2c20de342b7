#pragma once
// The game's diagnostic facade. Silent in release builds unless the game runs with --log;
// the engine log's listener still sees every message, so tests can assert on diagnostics.
// Messages are for developers only and never reach the player.
#include <sstream>
#include <string>
#include <string_view>
#include <type_traits>

#include "engine/Log.h"

class MnDebug {
public:
    template <class T>
    static void Log(const T& message) {
        engine::Log::Info(ToText(message));
    }
    template <class T>
    static void LogError(const T& message) {
        engine::Log::Error(ToText(message));
    }
    template <class T>
    static void LogWarning(const T& message) {
        engine::Log::Warning(ToText(message));
    }

private:
    // Any message that can be written to a stream is accepted, as text or value.
    template <class T>
    static std::string ToText(const T& message) {
        if constexpr (std::is_convertible_v<const T&, std::string_view>) {
            return std::string(std::string_view(message));
        } else {
            std::ostringstream out;
            out << message;
            return out.str();
        }
    }
};
