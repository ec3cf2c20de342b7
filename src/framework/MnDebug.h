#pragma once
// The game's diagnostic facade: silent in release builds unless the game runs with --log.
#include <sstream>
#include <string>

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
    template <class T>
    static std::string ToText(const T& message) {
        if constexpr (std::is_convertible_v<const T&, std::string>) {
            return std::string(message);
        } else {
            std::ostringstream out;
            out << message;
            return out.str();
        }
    }
};
