/*
 * Stores events as JSON lines and reads them back. Append builds one line, makes the folder if
 * needed, then opens, writes, syncs and closes the file on each call, so no descriptor is kept
 * between calls. Read parses line by line and passes over what it can't use.
 */
#include "sdk/attribution/AttributionLog.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <system_error>

namespace sdk::attribution {

std::string AttributionLog::PathIn(const std::string& dataDir) {
    return dataDir + "/attribution/events.jsonl";
}

bool AttributionLog::Append(const std::string& path, const LoggedEvent& event, std::string* error) {
    nlohmann::ordered_json line = {{"time", event.timeMs},
                                   {"install_id", event.installId},
                                   {"app_id", event.appId},
                                   {"name", event.name},
                                   {"values", event.values}};
    // Indent -1 keeps the JSON on one line, and line breaks inside values are escaped, so one
    // event is one line. The replace handler swaps invalid UTF-8 for a replacement character,
    // where the default would throw.
    std::string text = line.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace);
    text.push_back('\n');

    std::error_code ec;
    // A failure here isn't checked, because the open below then fails and gives the reason.
    std::filesystem::create_directories(std::filesystem::path(path).parent_path(), ec);
    int fd = ::open(path.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0600);
    if (fd < 0) {
        if (error) *error = "cannot open " + path + ": " + std::strerror(errno);
        return false;
    }
    // One write call, so lines from one process never interleave.
    ssize_t n;
    do {
        n = ::write(fd, text.data(), text.size());
    } while (n < 0 && errno == EINTR);
    const bool written = n == static_cast<ssize_t>(text.size());
    // The sync is tried only after a complete write; success needs both.
    const bool synced = written && ::fsync(fd) == 0;
    // Saved because close may change errno before the message is built.
    const int savedErrno = errno;
    ::close(fd);
    if (!synced && error)
        *error = "cannot append to " + path + ": " +
                 (written ? std::strerror(savedErrno) : "short write");
    return synced;
}

std::vector<LoggedEvent> AttributionLog::Read(const std::string& path) {
    std::vector<LoggedEvent> out;
    std::ifstream in(path);
    std::string text;
    while (std::getline(in, text)) {
        nlohmann::json j = nlohmann::json::parse(text, nullptr, false);
        // Only the name is required; other fields that are absent or of the wrong type keep their
        // defaults.
        if (!j.is_object() || !j.contains("name") || !j["name"].is_string()) continue;
        LoggedEvent e;
        e.name = j["name"].get<std::string>();
        if (j.contains("time") && j["time"].is_number_integer()) e.timeMs = j["time"];
        if (j.contains("install_id") && j["install_id"].is_string()) e.installId = j["install_id"];
        if (j.contains("app_id") && j["app_id"].is_string()) e.appId = j["app_id"];
        if (j.contains("values") && j["values"].is_object())
            for (auto it = j["values"].begin(); it != j["values"].end(); ++it)
                if (it->is_string()) e.values[it.key()] = it->get<std::string>();
        out.push_back(std::move(e));
    }
    return out;
}

}  // namespace sdk::attribution
