#pragma once
// The game's only door to the backend's realtime JSON database: the player's profile, the
// configuration and the inbox signal live there under slash-separated paths.
//
// Reads answer through a callback with the raw JSON text and a status; they never throw.
// Writes, updates and removes are sent without waiting: the backend's local persistence keeps
// them on the device (also across a restart) until the hosted side has taken them, so the
// caller is never told about delivery. Listeners are kept under keys of the form
// "<path>:<count>", so one path can carry several.
//
// Made by FirebaseManager once the backend has started. The object may outlive the backend
// (the inbox shares it); after Detach every call does nothing and reads answer FAULT.
// Main thread only.
#include <cstdint>
#include <functional>
#include <map>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

#include "sdk/backend/Database.h"
#include "services/IInboxChangeSource.h"

namespace Platform {

class Database : public IInboxChangeSource {
public:
    enum class STATUS { FAULT = 0, SUCCESS = 1 };

    // `json` is none when the path holds nothing; "null" after a failure.
    using ReadCallback = std::function<void(const std::optional<std::string>& json, STATUS)>;
    // The value's JSON text, "null" when the path holds nothing or the event carries an error.
    using ValueCallback = std::function<void(const std::string& json)>;

    // Takes the backend's database; its local persistence is always on, so reads of kept or
    // listened paths are served from the device's copy while offline.
    explicit Database(sdk::backend::Database& database);
    ~Database() override;
    Database(const Database&) = delete;
    Database& operator=(const Database&) = delete;

    // Keeps a local copy of the path fresh even while nothing listens.
    void KeepSynced(const std::string& refs, bool isSynced);

    // Once, on a later frame: (raw JSON or none, SUCCESS), or ("null", FAULT) on any failure
    // (permission refused, offline without a local copy, invalid path).
    void Read(const std::string& refs, ReadCallback callback);
    sdk::backend::Task<sdk::backend::DataSnapshot> ReadAsync(const std::string& refs);

    // Hears the current value on a later frame and every change after it, until ReadOnOff.
    // A listener whose event carried an error hears "null" and keeps its key.
    std::string ReadOn(const std::string& refs, ValueCallback callback);
    // An unknown or already removed key does nothing.
    void ReadOnOff(const std::string& key);

    // Replaces the value by the JSON text; text that does not parse is refused (logged).
    void Write(const std::string& refs, const std::string& json);
    void WriteValue(const std::string& refs, const std::string& value);
    void WriteValue(const std::string& refs, const char* value);
    void WriteValue(const std::string& refs, int value);
    void WriteValue(const std::string& refs, std::int64_t value);
    void WriteValue(const std::string& refs, double value);
    void WriteValue(const std::string& refs, bool value);
    void WriteValue(const std::string& refs, const std::map<std::string, nlohmann::json>& value);
    void WriteValue(const std::string& refs, const std::vector<nlohmann::json>& value);

    // Merges the children into the value at the path; other children stay. The text form must
    // be a JSON object (anything else is refused, logged, and the task fails).
    void UpdateValue(const std::string& refs, const std::map<std::string, nlohmann::json>& map);
    void UpdateValue(const std::string& refs, const std::string& json);
    sdk::backend::Task<void> UpdteaValueAsync(const std::string& refs,
                                              const std::map<std::string, nlohmann::json>& map);
    sdk::backend::Task<void> UpdteaValueAsync(const std::string& refs, const std::string& json);

    void Remove(const std::string& refs);
    sdk::backend::Task<void> RemoveAsync(const std::string& refs);

    void GoOnline();
    void GoOffline();

    // Drops the backend before it goes away: listeners are removed and later calls do nothing.
    void Detach();

    // The inbox's change signal: the same listeners as ReadOn / ReadOnOff.
    std::string Listen(const std::string& path, Callback onValue) override {
        return ReadOn(path, std::move(onValue));
    }
    void StopListening(const std::string& key) override { ReadOnOff(key); }

    // The running number of listeners ever registered (the count part of the next key).
    int readOnCount = 0;

private:
    struct Registration {
        sdk::backend::DatabaseReference ref;
        sdk::backend::ListenerId id = 0;
    };

    sdk::backend::DatabaseReference Ref(const std::string& refs) const;
    // Fire-and-forget: a failure is only reported in the diagnostics.
    void Send(const std::string& what, const std::string& refs, sdk::backend::Task<void> task);

    sdk::backend::Database* mDatabase = nullptr;
    std::map<std::string, Registration> mReadOnReference;
};

}  // namespace Platform
