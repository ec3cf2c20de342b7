#pragma once
// The attribution stand-in's record of sent events: JSON lines in
// <dataDir>/attribution/events.jsonl, one event a line:
//   {"time":<Unix ms>,"install_id":…,"app_id":…,"name":…,"values":{…}}
// Each line is written with one append and synced before the call returns, so a crash loses at
// most the line being written; a torn last line is skipped when reading.
#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace sdk::attribution {

using EventValues = std::map<std::string, std::string>;

struct LoggedEvent {
    std::int64_t timeMs = 0;
    std::string installId;
    std::string appId;
    std::string name;
    EventValues values;
};

class AttributionLog {
public:
    static std::string PathIn(const std::string& dataDir);

    // Appends one line durably; false with a reason.
    static bool Append(const std::string& path, const LoggedEvent& event, std::string* error);
    // Every readable line, oldest first; empty when there is no log.
    static std::vector<LoggedEvent> Read(const std::string& path);
};

}  // namespace sdk::attribution
