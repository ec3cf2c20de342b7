#pragma once
// The run's trace: one JSON object a line with "t" (seconds: the engine's unscaled clock, or
// real seconds since a given start), "frame" and "kind", then the fields of its kind. Silent
// when no trace file is open.
#include <chrono>
#include <functional>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>

namespace engine {

class Trace {
public:
    // Opens (truncates) the file; false with a reason when it can't be written.
    static bool Open(const std::string& path, std::string* error);
    static void Close();
    static bool IsOpen();
    // Someone is listening (a file or a tap): callers can skip building lines otherwise.
    static bool Active();
    static void Emit(std::string_view kind, const nlohmann::ordered_json& fields = {});
    // From now on "t" counts real seconds since `start` (a window run's process start, so the
    // start-up before the first frame shows) instead of the engine's clock.
    static void CountFrom(std::chrono::steady_clock::time_point start);
    // Keeps the last `count` lines in memory (for crash reports), with or without a file; lines
    // longer than a slot are cut and end in "…".
    static void KeepRecent(std::size_t count);
    // Writes the kept lines, oldest first, to the file descriptor with write(2) alone, so a
    // signal handler may call it.
    static void WriteRecent(int fd);
    // For tests: every emitted line is also handed here.
    static void SetTap(std::function<void(const nlohmann::ordered_json&)> tap);
};

}  // namespace engine
