#include "engine/Trace.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <optional>

#include "engine/Time.h"

namespace engine {

namespace {
std::FILE* g_file = nullptr;
std::function<void(const nlohmann::ordered_json&)> g_tap;
std::optional<std::chrono::steady_clock::time_point> g_start;
}  // namespace

void Trace::CountFrom(std::chrono::steady_clock::time_point start) {
    g_start = start;
}

bool Trace::Open(const std::string& path, std::string* error) {
    Close();
    g_file = std::fopen(path.c_str(), "w");
    if (!g_file) {
        if (error) *error = "cannot write trace file '" + path + "': " + std::strerror(errno);
        return false;
    }
    return true;
}

void Trace::Close() {
    if (g_file) {
        std::fclose(g_file);
        g_file = nullptr;
    }
}

bool Trace::IsOpen() {
    return g_file != nullptr;
}

bool Trace::Active() {
    return g_file != nullptr || static_cast<bool>(g_tap);
}

void Trace::SetTap(std::function<void(const nlohmann::ordered_json&)> tap) {
    g_tap = std::move(tap);
}

void Trace::Emit(std::string_view kind, const nlohmann::ordered_json& fields) {
    if (!g_file && !g_tap) return;
    nlohmann::ordered_json line;
    // Rounded to the microsecond so lines stay short and stable.
    const double seconds =
        g_start ? std::chrono::duration<double>(std::chrono::steady_clock::now() - *g_start).count()
                : Time::unscaledTime();
    line["t"] = static_cast<double>(static_cast<long long>(seconds * 1e6 + 0.5)) / 1e6;
    line["frame"] = Time::frameCount();
    line["kind"] = kind;
    if (fields.is_object())
        for (auto it = fields.begin(); it != fields.end(); ++it) line[it.key()] = it.value();
    if (g_tap) g_tap(line);
    if (g_file) {
        std::string text =
            line.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace);
        text.push_back('\n');
        std::fwrite(text.data(), 1, text.size(), g_file);
        std::fflush(g_file);
    }
}

}  // namespace engine
