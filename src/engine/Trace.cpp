/*
 * Builds a JSON object per emitted event and passes it to whichever outputs are on: a tap
 * function, a file and a ring of recent lines in memory. These outputs and the clock's start are
 * process-wide state. KeepRecent allocates the ring in advance, Emit fills it through Keep, and
 * WriteRecent later copies it out without allocating.
 */
#include "engine/Trace.h"

#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <optional>
#include <vector>

#include "engine/Time.h"

namespace engine {

namespace {
std::FILE* g_file = nullptr;
std::function<void(const nlohmann::ordered_json&)> g_tap;
// While empty, "t" comes from Time::unscaledTime().
std::optional<std::chrono::steady_clock::time_point> g_start;

// Fixed slots allocated once, so a crash writer reads them without allocating.
struct Recent {
    static constexpr std::size_t kSlot = 1024;
    std::vector<char> slots;
    std::vector<std::size_t> lengths;
    std::size_t count = 0;
    std::size_t next = 0;  // total lines kept so far
};
Recent g_recent;

// Needs a ring of at least one slot, since the slot number is taken modulo count; Emit checks this
// before calling.
void Keep(const std::string& text) {
    Recent& r = g_recent;
    // The oldest line is overwritten once the ring is full: with 3 slots and 4 lines kept so far,
    // the new line goes to slot 4 % 3 = 1.
    const std::size_t slot = r.next % r.count;
    char* at = r.slots.data() + slot * Recent::kSlot;
    std::size_t n = text.size();
    // A slot is a line ended by '\n', not a C string.
    // NOLINTBEGIN(bugprone-not-null-terminated-result)
    if (n > Recent::kSlot - 1) {
        static constexpr char kCut[] = "\xE2\x80\xA6";  // …
        // Leaves room for the mark and the line end: 1020 bytes of text, 3 of "…" and 1 of '\n'
        // fill the 1024. sizeof counts the closing zero of kCut, hence the - 1.
        n = Recent::kSlot - 1 - (sizeof kCut - 1);
        std::memcpy(at, text.data(), n);
        std::memcpy(at + n, kCut, sizeof kCut - 1);
        n += sizeof kCut - 1;
    } else {
        std::memcpy(at, text.data(), n);
    }
    // NOLINTEND(bugprone-not-null-terminated-result)
    at[n] = '\n';
    r.lengths[slot] = n + 1;
    ++r.next;
}
}  // namespace

void Trace::KeepRecent(std::size_t count) {
    // Calling this again drops the lines kept so far, and a count of 0 turns the ring off.
    g_recent.count = count;
    g_recent.next = 0;
    g_recent.slots.assign(count * Recent::kSlot, '\0');
    g_recent.lengths.assign(count, 0);
}

void Trace::WriteRecent(int fd) {
    const Recent& r = g_recent;
    if (r.count == 0) return;
    const std::size_t kept = r.next < r.count ? r.next : r.count;
    for (std::size_t i = r.next - kept; i < r.next; ++i) {
        const std::size_t slot = i % r.count;
        const char* at = r.slots.data() + slot * Recent::kSlot;
        std::size_t left = r.lengths[slot];
        // write may take just part of the bytes, so the rest is offered again; an error or a zero
        // result ends the whole dump.
        while (left > 0) {
            const ssize_t n = ::write(fd, at, left);
            if (n <= 0) return;
            at += n;
            left -= static_cast<std::size_t>(n);
        }
    }
}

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
    return g_file != nullptr || static_cast<bool>(g_tap) || g_recent.count > 0;
}

void Trace::SetTap(std::function<void(const nlohmann::ordered_json&)> tap) {
    g_tap = std::move(tap);
}

void Trace::Emit(std::string_view kind, const nlohmann::ordered_json& fields) {
    if (!Active()) return;
    // The ordered type keeps insertion order, so "t", "frame" and "kind" lead the line.
    nlohmann::ordered_json line;
    // Rounded to the microsecond so lines stay short and stable.
    const double seconds =
        g_start ? std::chrono::duration<double>(std::chrono::steady_clock::now() - *g_start).count()
                : Time::unscaledTime();
    // NOLINTNEXTLINE(bugprone-incorrect-roundings): the seconds are never negative.
    line["t"] = static_cast<double>(static_cast<long long>(seconds * 1e6 + 0.5)) / 1e6;
    line["frame"] = Time::frameCount();
    line["kind"] = kind;
    // The default argument is JSON null and adds nothing. A field named like one of the three
    // above replaces its value.
    if (fields.is_object())
        for (auto it = fields.begin(); it != fields.end(); ++it) line[it.key()] = it.value();
    if (g_tap) g_tap(line);
    if (g_file || g_recent.count > 0) {
        // Invalid UTF-8 in a string is replaced instead of making dump throw. The indent of -1
        // keeps the object on one line.
        std::string text =
            line.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace);
        // Kept before the line end is added, because Keep writes its own.
        if (g_recent.count > 0) Keep(text);
        text.push_back('\n');
        if (g_file) {
            std::fwrite(text.data(), 1, text.size(), g_file);
            // Flushed line by line so that a crash does not lose lines still in the stdio buffer.
            std::fflush(g_file);
        }
    }
}

}  // namespace engine
